/*
 * Turns a doubly linked list of key frames into a continuous path of views. A frame number is
 * resolved to a key index and an offset from 0 to 1 in the segment after that key; the view is
 * then interpolated between the two keys through their stored guide frames and, last, bent to the
 * constraints of the sessions. Guides are computed ahead from a key and its neighbours, so they
 * must be set up again after a key's view or links change. The lookups rely on index matching the
 * position in the list and on nFrameFrm describing the segment that ends at its key.
 */
#include <cmath>

#include "foundation/powervec.h"
#include "foundation/vec.h"
#include "movie/movierecord.h"
#include "movie/viewinterp.h"

namespace {

// Key-frame offsets closer than this to a segment end give the key view itself.
constexpr double kOffsetEps = 1e-7;
// Unit directions to both neighbours closer than this are taken as the same direction.
constexpr double kTangentEps = 1e-9;

KeyFrame* nodeAt(KeyFrame* head, int index)
{
    KeyFrame* kf = head;
    for (int i = 0; kf && i < index; ++i)
        kf = kf->next;
    return kf;
}

// Frames spanned by the segment that ends at kf.
double segmentFrames(const KeyFrame* kf) { return kf->nFrameFrm + 1.0; }

// Unit direction from one point to another; false (dir untouched) when they coincide.
bool directionTo(PowerVec from, PowerVec to, double dir[3])
{
    PowerVec d = powerVecSub(to, from);
    if (powerVecNormalize(powerVecData(d)) < 0)
        return false;
    dir[0] = d.x;
    dir[1] = d.y;
    dir[2] = d.z;
    return true;
}

// Turns the view at the point: the direction to it, the up vector made orthogonal.
void lookAtPoint(ViewRecord* view, PowerVec point)
{
    // At the point itself directionTo fails and the old direction stays. The two products remove
    // from viewUp its part along viewDir: direction (0, 0, -1) with up (0, 1, 1) gives side (1, 0,
    // 0) and up (0, 1, 0).
    directionTo(view->viewPos, point, view->viewDir);
    double side[3];
    cross3(view->viewDir, view->viewUp, side);
    cross3(side, view->viewDir, view->viewUp);
    normalize3(view->viewUp);
}

}  // namespace

int MovieRecord::getNumFrames()
{
    if (nKeyFrames == 0 || !keyFrames)
        return 0;
    long long n = 1;
    // The first key is one frame, and each later key adds its in-between frames and itself; the
    // first key's nFrameFrm isn't counted. Values of 0, 9 and 4 give 1 + 10 + 5 = 16, so frames
    // run from 0 to 15.
    for (KeyFrame* kf = keyFrames->next; kf; kf = kf->next)
        n += kf->nFrameFrm + 1LL;
    return n > 2147483647LL ? 2147483647 : static_cast<int>(n);
}

int MovieRecord::frameToKeyFrame(double frame, int* keyFrameID, double* offset)
{
    const int n = getNumFrames();
    // Written so that NaN fails too.
    if (!(frame >= 0.0 && frame <= n - 1.0))
        return -1;
    if (nKeyFrames == 1) {
        *keyFrameID = 0;
        *offset = 0.0;
        return 1;
    }
    double rest = frame;
    KeyFrame* kf = keyFrames;
    // Segment lengths are taken off until the rest lies inside one. With segments of 10 and 5
    // frames, frame 12 leaves 2 after the first, giving key 1 and offset 2 / 5 = 0.4. Frame 10
    // counts as the start of key 1, since the test is strict, and the last frame runs out of the
    // loop to the last key.
    for (; kf->next; kf = kf->next) {
        const double s = segmentFrames(kf->next);
        if (s > rest) {
            *keyFrameID = kf->index;
            *offset = rest / s;
            return 1;
        }
        rest -= s;
    }
    *keyFrameID = kf->index;
    *offset = 0.0;
    return 1;
}

int MovieRecord::keyFrameToFrame(int keyFrameID, double offset, double* frame)
{
    if (keyFrameID < 0 || keyFrameID > nKeyFrames - 1 || !(offset >= 0.0 && offset <= 1.0))
        return -1;
    if (keyFrameID == nKeyFrames - 1 && offset > kOffsetEps)
        return -1;
    if (nKeyFrames == 1) {
        *frame = 0.0;
        return 1;
    }
    if (keyFrameID == nKeyFrames - 1) {
        *frame = getNumFrames() - 1.0;
        return 1;
    }
    // The inverse of frameToKeyFrame: with segments of 10 and 5, key 1 at offset 0.4 gives 10 +
    // 0.4 * 5 = 12. Key 0 at offset 1 gives 10, the same frame as key 1 at offset 0.
    double f = 0.0;
    KeyFrame* kf = keyFrames;
    for (; kf->index < keyFrameID; kf = kf->next)
        f += segmentFrames(kf->next);
    *frame = f + offset * segmentFrames(kf->next);
    return 1;
}

int MovieRecord::getView(double frame, ViewRecord* out)
{
    int id;
    double offset;
    if (frameToKeyFrame(frame, &id, &offset) < 0)
        return -1;
    return interpolateView(id, offset, out);
}

int MovieRecord::interpolateView(int keyFrameID, double offset, ViewRecord* out)
{
    if (keyFrameID < 0 || keyFrameID > nKeyFrames - 1 || !(offset >= 0.0 && offset <= 1.0))
        return -1;
    if (keyFrameID == nKeyFrames - 1 && offset >= kOffsetEps)
        return -1;
    KeyFrame* cur = nodeAt(keyFrames, keyFrameID);
    if (!cur)
        return -1;
    KeyFrame* nxt = cur->next;
    if (!nxt) {
        *out = cur->view;
        return 1;
    }
    if (offset < kOffsetEps) {
        *out = cur->view;
        return 1;
    }
    // Offsets this near an end return the key's view as stored, without applyViewConstraints. Such
    // views follow the sessions only as far as applySessions has already changed the keys.
    if (offset > 0.999999) {
        *out = nxt->view;
        return 1;
    }

    // Time warp of the segment in frame counts, so that spline field of view and aspect
    // keep their pace across the key frames.
    const double w3 = segmentFrames(nxt);
    const double wPrev = (!cur->isBreak && cur->prev) ? -segmentFrames(cur) : 0.0;
    const double wNext = (!nxt->isBreak && nxt->next) ? w3 + segmentFrames(nxt->next) : w3;
    // Time runs from 0 at cur to w3 at nxt, with a guide value from each key between them. With
    // segments of 10 frames all round, level 1 and factors of 1, the guides are 20 / 6 = 3.33 and
    // 10 - 3.33 = 6.67, evenly spaced. At a break or path end the neighbour's time equals the
    // key's own, so scalarGuides uses its one-sided form.
    double warp[4] = {0.0, 0.0, 0.0, w3};
    scalarGuides(wPrev, 0.0, w3, cur->posFactor[0], cur->posFactor[1], cur->posFactor[2], nullptr,
                 &warp[1], 2);
    scalarGuides(0.0, w3, wNext, nxt->posFactor[0], nxt->posFactor[1], nxt->posFactor[2], &warp[2],
                 nullptr, 1);

    interpViewSegment(&cur->view, &cur->guideOut, &nxt->guideIn, &nxt->view, warp, offset,
                      cur->interpMethod, cur->interpMethodQuat, cur->interpMethodFovy,
                      cur->interpMethodAspect, out);
    applyViewConstraints(cur, out);
    return 1;
}

void MovieRecord::applySessions(KeyFrame* kf)
{
    static const int kMethodOfSession[8] = {
        kInterpLinearPos,  kInterpSplinePos,     kInterpLinearQuat,   kInterpSplineQuat,
        kInterpLinearFovy, kInterpSplineFovy,    kInterpLinearAspect, kInterpSplineAspect,
    };
    // Head-ups come after every turn to a fixed point, so that a key under both keeps looking
    // at the point with a level horizon whatever the order the sessions ended in.
    bool atPoint = false;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < nSessions; ++i) {
            const MovieSession& s = sessions[i];
            const bool headUp = s.sessionID == kSessionFixHeadUp;
            if (headUp != (pass == 1))
                continue;
            // A key's methods and session indices govern the segment after it, so the end key is
            // left out of inside. Its view still has to obey the constraint: a session from 2 to 5
            // marks keys 2 to 4 but also turns key 5.
            const bool inside = s.beginKF <= kf->index && kf->index < s.endKF;
            const bool covered = s.beginKF <= kf->index && kf->index <= s.endKF;
            switch (s.sessionID) {
            case kSessionLinPos:
            case kSessionSplPos:
                if (inside)
                    kf->interpMethod = kMethodOfSession[s.sessionID];
                break;
            case kSessionLinQuat:
            case kSessionSplQuat:
                if (inside)
                    kf->interpMethodQuat = kMethodOfSession[s.sessionID];
                break;
            case kSessionLinFov:
            case kSessionSplFov:
                if (inside)
                    kf->interpMethodFovy = kMethodOfSession[s.sessionID];
                break;
            case kSessionLinAspect:
            case kSessionSplAspect:
                if (inside)
                    kf->interpMethodAspect = kMethodOfSession[s.sessionID];
                break;
            case kSessionFixAtPt:
                if (covered) {
                    if (inside)
                        kf->fixAtPtSession = i;
                    lookAtPoint(&kf->view, s.fixedPt);
                    atPoint = true;
                }
                break;
            case kSessionFixHeadUp:
                if (covered) {
                    if (inside)
                        kf->fixHeadUpSession = i;
                    copy3(kf->view.viewUp, s.headUp);
                    double side[3];
                    cross3(kf->view.viewDir, kf->view.viewUp, side);
                    // The end key of a point session has no index recorded, so atPoint is needed
                    // too. A key held to a point keeps its direction and adapts the up vector;
                    // otherwise the head-up is kept exactly and the direction loses its part along
                    // it, so (0.6, 0.8, 0) under (0, 1, 0) becomes (1, 0, 0).
                    if (atPoint || kf->fixAtPtSession >= 0) {
                        cross3(side, kf->view.viewDir, kf->view.viewUp);
                        normalize3(kf->view.viewUp);
                    } else {
                        cross3(kf->view.viewUp, side, kf->view.viewDir);
                        normalize3(kf->view.viewDir);
                    }
                }
                break;
            default:  // RotateAbout is recorded only
                break;
            }
        }
    }
}

void MovieRecord::applyViewConstraints(KeyFrame* kf, ViewRecord* view)
{
    if (kf->fixHeadUpSession >= 0 && kf->fixHeadUpSession < nSessions) {
        // The session's own head-up: the key's up vector is no longer it once a FixAtPt
        // session has turned the key, and the horizon would then tilt between the keys.
        copy3(view->viewUp, sessions[kf->fixHeadUpSession].headUp);
        double side[3];
        cross3(view->viewDir, view->viewUp, side);
        cross3(view->viewUp, side, view->viewDir);
        normalize3(view->viewDir);
    }
    // This comes after the head-up so that the point decides the direction, while the head-up just
    // set serves as the reference for a level horizon.
    if (kf->fixAtPtSession >= 0 && kf->fixAtPtSession < nSessions)
        lookAtPoint(view, sessions[kf->fixAtPtSession].fixedPt);
}

void MovieRecord::scalarGuides(double p, double c, double n, double level, double inF, double outF,
                               double* in, double* out, int mode)
{
    const double dp = std::fabs(p - c);
    const double dn = std::fabs(n - c);
    const double d = n - p;
    double gIn, gOut;
    if (dp < 1e-7) {
        gOut = c + outF * d / 6.0;
        gIn = c;
    } else if (dn < 1e-7) {
        gOut = c;
        gIn = c - inF * d / 6.0;
    } else {
        // level blends two rules: 1 takes a sixth of the span from p to n, 0 takes half the
        // shorter distance to a neighbour. For p = 0, c = 10, n = 40 and factors of 1, level 1
        // gives guides 3.33 and 16.67, level 0 gives 5 and 15.
        const double m = dp < dn ? dp : dn;
        const double sn = n > c ? 1.0 : -1.0;
        const double sp = p > c ? 1.0 : -1.0;
        gOut = c + outF * (level * d / 6.0 + (1.0 - level) / 2.0 * m * sn);
        gIn = c + inF * (-level * d / 6.0 + (1.0 - level) / 2.0 * m * sp);
    }
    if (mode != 2 && in)
        *in = gIn;
    if (mode != 1 && out)
        *out = gOut;
}

void MovieRecord::computeGuideFrames(KeyFrame* prev, KeyFrame* cur, KeyFrame* next, int mode)
{
    const bool doIn = mode != 2;
    const bool doOut = mode != 1;
    ViewRecord& gIn = cur->guideIn;
    ViewRecord& gOut = cur->guideOut;

    // Position.
    {
        const double level = cur->posFactor[0], inF = cur->posFactor[1], outF = cur->posFactor[2];
        const PowerVec pp = prev->view.viewPos, pc = cur->view.viewPos, pn = next->view.viewPos;
        const PowerVec d = powerVecSub(pn, pp);
        PowerVec in, out;
        if (powerVecEqual(pp, pc) || powerVecEqual(pc, pn)) {
            in = powerVecAdd(pc, powerVecScale(d, -inF / 6.0));
            out = powerVecAdd(pc, powerVecScale(d, outF / 6.0));
        } else {
            PowerVec a = powerVecSub(pp, pc);
            PowerVec b = powerVecSub(pn, pc);
            powerVecNormalize(powerVecData(a));
            powerVecNormalize(powerVecData(b));
            const double av[3] = {a.x, a.y, a.z};
            const double bv[3] = {b.x, b.y, b.z};
            // The part of a across the bisector of a and b is (a - b) / 2 for unit vectors.
            // Taken as the difference it stays exact for keys in a line (a = -b), where the
            // bisector would be made of rounding noise; keys on one side (a = b) have none.
            double tan[3];
            sub3(av, bv, tan);
            if (length3(tan) < kTangentEps)
                tan[0] = tan[1] = tan[2] = 0.0;
            normalize3(tan);
            // tan points backwards, from next towards prev, hence the plus sign for the in guide
            // and the minus for the out guide. The shorter distance sets its length: with
            // neighbours at -2 and 10 on a line through 0 and factors of 1, level 0 puts the
            // guides at -1 and 1, level 1 at -2 and 2.
            const PowerVec T = {tan[0], tan[1], tan[2], a.p < b.p ? a.p : b.p};
            in = powerVecAdd(powerVecAdd(pc, powerVecScale(T, (1.0 - level) * inF / 2.0)),
                             powerVecScale(d, -inF * level / 6.0));
            out = powerVecAdd(powerVecAdd(pc, powerVecScale(T, -(1.0 - level) * outF / 2.0)),
                              powerVecScale(d, outF * level / 6.0));
        }
        if (doIn)
            gIn.viewPos = in;
        if (doOut)
            gOut.viewPos = out;
    }

    // Orientation.
    {
        const double inF = cur->quatFactor[1], outF = cur->quatFactor[2];
        double q0[4], q1[4], q2[4];
        viewToQuat(&prev->view, q0);
        viewToQuat(&cur->view, q1);
        viewToQuat(&next->view, q2);
        // q and -q are the same rotation. Matching the signs along the three keys keeps the power
        // below from taking the long way round.
        if (quatDot(q0, q1) < 0.0)
            quatNegate(q1);
        if (quatDot(q1, q2) < 0.0)
            quatNegate(q2);
        double r[4];
        double c0[4];
        quatCopy(c0, q0);
        quatConjugate(c0);
        quatMultiply(c0, q2, r);
        if (doOut) {
            double e[4], g[4];
            quatCopy(e, r);
            // r is the whole turn from prev to next, and a sixth of it, times the factor, is added
            // to cur. If next is turned 60 degrees from prev, a factor of 1 puts the out guide 10
            // degrees ahead; the conjugate below puts the in guide as far behind.
            quatPower(e, outF / 6.0);
            quatMultiply(q1, e, g);
            quatToView(g, gOut.viewDir, gOut.viewUp);
        }
        if (doIn) {
            double e[4], g[4];
            quatCopy(e, r);
            quatConjugate(e);
            quatPower(e, inF / 6.0);
            quatMultiply(q1, e, g);
            quatToView(g, gIn.viewDir, gIn.viewUp);
        }
    }

    // Field of view and aspect.
    scalarGuides(prev->view.fovy, cur->view.fovy, next->view.fovy, cur->fovFactor[0],
                 cur->fovFactor[1], cur->fovFactor[2], &gIn.fovy, &gOut.fovy, mode);
    scalarGuides(prev->view.aspect, cur->view.aspect, next->view.aspect, cur->aspectFactor[0],
                 cur->aspectFactor[1], cur->aspectFactor[2], &gIn.aspect, &gOut.aspect, mode);
}

void MovieRecord::setupGuideFrames(KeyFrame* kf)
{
    const bool needIn = !kf->userGuideIn;
    const bool needOut = !kf->userGuideOut;
    if (!needIn && !needOut)
        return;
    KeyFrame* prev = kf->prev;
    KeyFrame* next = kf->next;
    if (!prev && !next) {
        if (needIn)
            kf->guideIn = kf->view;
        if (needOut)
            kf->guideOut = kf->view;
        return;
    }
    if (!next) {
        if (needIn)
            computeGuideFrames(prev, kf, kf, 1);
        return;
    }
    if (!prev) {
        if (needOut)
            computeGuideFrames(kf, kf, next, 2);
        return;
    }
    if (!kf->isBreak) {
        computeGuideFrames(prev, kf, next, needIn && needOut ? 3 : (needIn ? 1 : 2));
        return;
    }
    // At a break each side sees just its own neighbour: kf stands in for the other one, so the
    // path before it has no effect on the path after it.
    if (needIn)
        computeGuideFrames(prev, kf, kf, 1);
    if (needOut)
        computeGuideFrames(kf, kf, next, 2);
}

int MovieRecord::deleteKeyFrame(int index)
{
    if (nKeyFrames <= 0 || !keyFrames || index < 0 || index > nKeyFrames - 1)
        return -1;
    KeyFrame* kf = nodeAt(keyFrames, index);
    if (!kf)
        return -1;
    KeyFrame* prev = kf->prev;
    KeyFrame* next = kf->next;
    if (prev)
        prev->next = next;
    else
        keyFrames = next;
    if (next)
        next->prev = prev;
    for (KeyFrame* k = next; k; k = k->next)
        --k->index;
    --nKeyFrames;
    // The new first key has no segment before it. When an inner key goes, the joined segment keeps
    // only next's frames: counts of 0, 9 and 4 without the middle key shrink the path from 16
    // frames to 6.
    if (!prev && next)
        next->nFrameFrm = 0;
    // Guides depend on the direct neighbours alone, so these two keys are enough. This must follow
    // the relinking, because setupGuideFrames reads prev and next.
    if (prev)
        setupGuideFrames(prev);
    if (next)
        setupGuideFrames(next);
    freeFn(kf);
    return 1;
}
