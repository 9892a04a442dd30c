// Editing of a movie record and arc-length measurement of its path.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/powervec.h"
#include "foundation/vec.h"
#include "movie/movierecord.h"
#include "movie/viewinterp.h"

namespace {

// Offsets and lengths closer than this count as equal.
constexpr double kLengthEps = 1e-7;
// Subdivision stops here whatever the chords say; no smooth curve needs it.
constexpr int kMaxSplineDepth = 20;

enum Channel { kPos, kQuat, kFov, kAspect };

// Lets one getter and one setter serve all four channels. The default case stands for kAspect.
double* factorOf(KeyFrame* kf, Channel c)
{
    switch (c) {
    case kPos: return kf->posFactor;
    case kQuat: return kf->quatFactor;
    case kFov: return kf->fovFactor;
    default: return kf->aspectFactor;
    }
}

// For an index out of range the three outputs are left untouched.
int getFactors(MovieRecord& rec, int index, Channel c, double* level, double* in, double* out)
{
    KeyFrame* kf = rec.getKeyFrame(index);
    if (!kf)
        return -1;
    const double* f = factorOf(kf, c);
    *level = f[0];
    *in = f[1];
    *out = f[2];
    return 1;
}

// The values are not checked for range; a bad index changes nothing.
int setFactors(MovieRecord& rec, int index, Channel c, double level, double in, double out)
{
    KeyFrame* kf = rec.getKeyFrame(index);
    if (!kf)
        return -1;
    double* f = factorOf(kf, c);
    f[0] = level;
    f[1] = in;
    f[2] = out;
    return 1;
}

void bezierAt(const double* const c[4], double t, double out[3])
{
    bezier3(c[0], c[1], c[2], c[3], t, out);
}

// Measures by bisection: the chord of [t0, t1] is compared with the two chords through the
// midpoint, and the interval is split until they agree within 0.1%. With chord 10, halves adding
// up to 10.008 are accepted, while 10.02 is split. chord must be the distance between the points
// at t0 and t1, so a and b are passed down as the chords of the halves.
double splineLengthDepth(const double* const c[4], double t0, double t1, double chord, int depth)
{
    const double m = 0.5 * (t0 + t1);
    double p0[3], pm[3], p1[3];
    bezierAt(c, t0, p0);
    bezierAt(c, m, pm);
    bezierAt(c, t1, p1);
    const double a = dist3(p0, pm);
    const double b = dist3(pm, p1);
    const double sum = a + b;
    // Both must be tiny. This avoids 0 / 0 on a collapsed curve, while a loop that returns to its
    // start, with chord 0 but a real sum, is still split.
    if (chord < kLengthEps && sum < kLengthEps)
        return sum;
    // A NaN or infinite ratio never passes the test below, so without this exit the recursion
    // would branch down to the depth limit, to about a million leaves.
    if (!std::isfinite(sum) || !std::isfinite(chord))
        return sum;
    double ratio = sum / chord;
    // The detour through the midpoint cannot be shorter than the true chord, so a ratio below 1
    // comes from rounding or from the chord passed in. Inverting it measures the deviation the
    // same way.
    if (ratio < 1.0)
        ratio = 1.0 / ratio;
    if (std::fabs(ratio - 1.0) < 0.001 || depth >= kMaxSplineDepth)
        return sum;
    return splineLengthDepth(c, t0, m, a, depth + 1) + splineLengthDepth(c, m, t1, b, depth + 1);
}

}  // namespace

// Walks from the head, so the cost grows with the index. In an empty record index 0 is already out
// of range.
KeyFrame* MovieRecord::getKeyFrame(int index)
{
    if (index < 0 || index > nKeyFrames - 1)
        return nullptr;
    KeyFrame* kf = keyFrames;
    for (int i = 0; kf && i < index; ++i)
        kf = kf->next;
    return kf;
}

// A result of 0 can also mean a valid key with no in-between frames; getKeyFrame tells the two
// apart.
int MovieRecord::getNumInBetween(int index)
{
    KeyFrame* kf = getKeyFrame(index);
    return kf ? kf->nFrameFrm : 0;
}

int MovieRecord::getLastFrame() { return getNumFrames() - 1; }

int MovieRecord::getPosFactors(int index, double* level, double* in, double* out)
{
    return getFactors(*this, index, kPos, level, in, out);
}

int MovieRecord::getQuatFactors(int index, double* level, double* in, double* out)
{
    return getFactors(*this, index, kQuat, level, in, out);
}

int MovieRecord::getFovFactors(int index, double* level, double* in, double* out)
{
    return getFactors(*this, index, kFov, level, in, out);
}

int MovieRecord::getAspectFactors(int index, double* level, double* in, double* out)
{
    return getFactors(*this, index, kAspect, level, in, out);
}

int MovieRecord::setPosFactors(int index, double level, double in, double out)
{
    return setFactors(*this, index, kPos, level, in, out);
}

int MovieRecord::setQuatFactors(int index, double level, double in, double out)
{
    return setFactors(*this, index, kQuat, level, in, out);
}

int MovieRecord::setFovFactors(int index, double level, double in, double out)
{
    return setFactors(*this, index, kFov, level, in, out);
}

int MovieRecord::setAspectFactors(int index, double level, double in, double out)
{
    return setFactors(*this, index, kAspect, level, in, out);
}

int MovieRecord::setKeyFrameView(int index, const ViewRecord* view)
{
    KeyFrame* kf = getKeyFrame(index);
    if (!kf || !view)
        return -1;
    kf->view = *view;
    setupGuideFrames(kf);
    // The guides of a key are computed from its neighbours too, so a changed view reaches one node
    // in each direction.
    if (kf->prev)
        setupGuideFrames(kf->prev);
    if (kf->next)
        setupGuideFrames(kf->next);
    return 1;
}

int MovieRecord::setNumInBetween(int index, int n)
{
    KeyFrame* kf = getKeyFrame(index);
    // Zero is allowed and leaves a segment of one step. A negative count is refused because the
    // drawing code divides by nFrameFrm + 1, which would be 0 for -1.
    if (!kf || n < 0)
        return -1;
    kf->nFrameFrm = n;
    return 1;
}

// The method codes differ across the channels, so the code alone picks the field to set. Combined
// codes such as 1 + 4 match no case and change nothing.
int MovieRecord::setInterpMethod(int method)
{
    switch (method) {
    case kInterpLinearPos:
    case kInterpSplinePos:
        interpMethod = method;
        return 1;
    case kInterpLinearQuat:
    case kInterpSplineQuat:
        interpMethodQuat = method;
        return 1;
    case kInterpLinearFovy:
    case kInterpSplineFovy:
        interpMethodFovy = method;
        return 1;
    case kInterpLinearAspect:
    case kInterpSplineAspect:
        interpMethodAspect = method;
        return 1;
    default:
        return -1;
    }
}

int MovieRecord::set_num_dp(int n)
{
    if (n < 0) {
        std::fprintf(stderr, "Err (MovieRecord::set_num_dp): in_num_dp should be non-negative.\n");
        return -1;
    }
    num_dp = n;
    return 1;
}

int MovieRecord::recordKeyFrame(ViewRecord view, int nInBetween)
{
    KeyFrame* last = keyFrames;
    while (last && last->next)
        last = last->next;
    // A negative count would make the segment span no frame at all.
    if (last && nInBetween < 0)
        return -1;
    // Nothing in the record has changed up to here, so a failed allocation leaves it as it was.
    KeyFrame* kf = static_cast<KeyFrame*>(allocFn(sizeof(KeyFrame)));
    if (!kf) {
        std::fprintf(stderr, "Err : MovieRecord::recordKeyFrame : Can't allocate memory for KeyFrames!\n");
        return -1;
    }
    // Clears the links, the break mark and the user guide flags, so only fields with other
    // defaults are set below.
    std::memset(kf, 0, sizeof *kf);
    kf->index = nKeyFrames;
    kf->view = view;
    // A single key has no neighbours to derive guides from, so both start as the view itself.
    kf->guideIn = view;
    kf->guideOut = view;
    for (int k = 0; k < 3; ++k) {
        const double def = k == 0 ? 0.0 : 1.0;
        kf->posFactor[k] = kf->quatFactor[k] = kf->fovFactor[k] = kf->aspectFactor[k] = def;
    }
    // These methods take effect once another key follows, because they belong to the segment
    // starting here.
    kf->interpMethod = interpMethod;
    kf->interpMethodQuat = interpMethodQuat;
    kf->interpMethodFovy = interpMethodFovy;
    kf->interpMethodAspect = interpMethodAspect;
    // Zero is a valid session index, so the cleared value would not mean "no session".
    kf->fixAtPtSession = -1;
    kf->fixHeadUpSession = -1;
    ++nKeyFrames;
    if (!last) {
        kf->nFrameFrm = 0;
        keyFrames = kf;
        return 1;
    }
    kf->nFrameFrm = nInBetween;
    kf->prev = last;
    last->next = kf;
    // setupGuideFrames receives only the node and has to reach its neighbours through the links,
    // so it runs after both are set. The former last key is done again because it now has a
    // successor.
    setupGuideFrames(last);
    setupGuideFrames(kf);
    return 1;
}

// The first match wins. If the name is unknown, *value keeps what the caller put there.
bool MovieRecord::lookupDefinition(const char* name, double* value)
{
    for (int i = 0; i < nDefinitions; ++i) {
        if (std::strcmp(definitionNames[i], name) == 0) {
            *value = definitionValues[i];
            return true;
        }
    }
    std::fprintf(stderr, "Warning: cannot find definition [%s]\n", name);
    return false;
}

void MovieRecord::printDefinitions()
{
    for (int i = 0; i < nDefinitions; ++i)
        std::fprintf(stderr, "definitions[%s=%f]\n", definitionNames[i], definitionValues[i]);
}

int MovieRecord::printKeyFrame(int index)
{
    const KeyFrame* kf = getKeyFrame(index);
    if (!kf)
        return -1;
    std::fprintf(stderr, "KeyFrame %d", index);
    if (kf->isBreak)
        std::fprintf(stderr, " Break");
    writeFactors(stderr, kf);
    std::fprintf(stderr, "\n");
    std::fprintf(stderr, "-----------\n");
    printViewDefault(stderr, &kf->view);
    std::fprintf(stderr, "nFrameFrm  = %d\n", kf->nFrameFrm);
    std::fprintf(stderr, "\n");
    std::fputs(kf->userGuideIn ? "GuideFrame In (from user's SCP)\n" : "GuideFrame In\n", stderr);
    printViewDefault(stderr, &kf->guideIn);
    std::fputs(kf->userGuideOut ? "GuideFrame Out (from user's SCP)\n" : "GuideFrame Out\n", stderr);
    printViewDefault(stderr, &kf->guideOut);
    return 1;
}

// The offsets may come in either order, since they are swapped when needed. Equal or nearly equal
// ones give 0, so a negative result always means an error.
double MovieRecord::computeLength(int keyFrameID, double offset1, double offset2, double scale)
{
    // A segment is named by the key it starts at, so with 4 keys the valid numbers are 0 to 2.
    // This also guarantees that cur->next exists below.
    if (keyFrameID < 0 || keyFrameID > nKeyFrames - 2) {
        std::fprintf(stderr, "Err : computeLength (keyFrameID is out of range [0,%d-1])\n\n",
                     nKeyFrames - 1);
        return -1.0;
    }
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    if (!(offset1 >= 0.0 && offset1 <= 1.0)) {
        std::fprintf(stderr, "Err : computeLength (offset1 is out of range [0,1])\n\n");
        return -1.0;
    }
    if (!(offset2 >= 0.0 && offset2 <= 1.0)) {
        std::fprintf(stderr, "Err : computeLength (offset2 is out of range [0,1])\n\n");
        return -1.0;
    }
    if (offset2 < offset1) {
        const double t = offset1;
        offset1 = offset2;
        offset2 = t;
    }
    if (offset2 - offset1 < kLengthEps)
        return 0.0;
    const KeyFrame* cur = getKeyFrame(keyFrameID);
    const KeyFrame* nxt = cur->next;
    if (cur->interpMethod == kInterpLinearPos) {
        // The straight blend covers its chord in proportion to the offsets.
        double chord[3];
        powerVecToVec3(powerVecSub(nxt->view.viewPos, cur->view.viewPos), scale, chord);
        // With a chord of 8 and offsets 0.25 and 0.75 the result is 4.
        return length3(chord) * (offset2 - offset1);
    }
    // The control points relative to the key position, taken apart in power-scaled form
    // before they become plain numbers.
    const PowerVec origin = cur->view.viewPos;
    const PowerVec controls[4] = {origin, cur->guideOut.viewPos, nxt->guideIn.viewPos,
                                  nxt->view.viewPos};
    double c[4][3] = {{0, 0, 0}};
    // Starts at 1 because the key position relative to itself is the zero vector already in c[0].
    for (int i = 1; i < 4; ++i)
        powerVecToVec3(powerVecSub(controls[i], origin), scale, c[i]);
    // splineLength needs the straight distance between the two ends as its first estimate to
    // compare against.
    double p1[3], p2[3];
    bezier3(c[0], c[1], c[2], c[3], offset1, p1);
    bezier3(c[0], c[1], c[2], c[3], offset2, p2);
    return splineLength(c[0], c[1], c[2], c[3], offset1, offset2, dist3(p1, p2));
}

double MovieRecord::splineLength(const double c0[3], const double c1[3], const double c2[3],
                                 const double c3[3], double t0, double t1, double chord)
{
    // Measured from the first control point: lengths stay the same, and a path far from the
    // origin is no longer lost in the rounding of its large coordinates.
    double d[4][3];
    const double* const in[4] = {c0, c1, c2, c3};
    for (int i = 0; i < 4; ++i)
        sub3(in[i], c0, d[i]);
    const double* const c[4] = {d[0], d[1], d[2], d[3]};
    return splineLengthDepth(c, t0, t1, chord, 0);
}

// Bisects the offset, relying on the length from the start never shrinking as the offset grows. On
// a straight segment of length 8, asking for 2 tries 0.5 (4, too long), then 0.25 (2, a hit). A
// length beyond the segment ends up close to offset 1. An invalid segment returns the zeroed view.
ViewRecord MovieRecord::offsetForLength(int keyFrameID, double length, double scale)
{
    ViewRecord view{};
    if (keyFrameID < 0 || keyFrameID > nKeyFrames - 2) {
        computeLength(keyFrameID, 0.0, 1.0, scale);  // its message
        return view;
    }
    double lo = 0.0, hi = 1.0, offset = 0.5;
    for (;;) {
        offset = 0.5 * (lo + hi);
        const double l = computeLength(keyFrameID, 0.0, offset, scale);
        if (l == length)
            break;
        if (l < length)
            lo = offset;
        else
            hi = offset;
        // The interval starts at 1 and halves each time, so this ends the search after 24 rounds
        // at the latest.
        if (hi - lo <= kLengthEps) {
            offset = 0.5 * (lo + hi);
            break;
        }
    }
    interpolateView(keyFrameID, offset, &view);
    return view;
}
