/*
 * Draws a particle set with OpenGL, as points or as textured quads facing the eye. The render
 * entry points choose blending and tint, and renderImpl derives the eye from the modelview matrix,
 * may cull the whole set, and then walks the array, the BSP tree or a distance-sorted index.
 * Positions are drawn relative to the eye with distances kept as base-10 logarithms, which lets
 * very different scales share one scene. The drawing steps write eyeRel into the particles and
 * share tuneColor, sortIndex and lastEye through the set.
 */
#include "common_package/particle/src/particle.h"

#include "common_package/particle/src/particleutil.h"
#include "foundation/fatal.h"
#include "foundation/vec.h"

#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kRadToDeg = 180.0 / 3.141592653589793;

// Beyond 10^3.5 display units distances are compressed, so far objects stay inside the
// depth range; sprites are also kept out beyond the near plane below 10^-1.5.
constexpr double kFarLog = 3.5;
constexpr double kFarCompress = 72.0;
constexpr double kNearLog = -1.5;
constexpr double kNearCompress = 720.0;

// eyeRel of a particle: unit direction from the eye and log10 of the distance (-DBL_MAX at
// the eye itself, where the direction stays 0).
PowerVec eyeRelative(PowerVec pos, PowerVec eye)
{
    PowerVec d = powerVecSub(pos, eye);
    if (powerVecNormalize(powerVecData(d)) < 0)
        return PowerVec{0.0, 0.0, 0.0, -DBL_MAX};
    return d;
}

}  // namespace

void ParticleList::render(int mode, double scale)
{
    renderImpl(mode, scale, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void ParticleList::renderTuned(int mode, double scale, const float inTuneColor[4])
{
    assert(inTuneColor != nullptr);
    std::memcpy(tuneColor, inTuneColor, sizeof tuneColor);
    renderImpl(mode, scale, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The tint goes back to white, since render does not set it and would otherwise inherit this
    // one.
    tuneColor[0] = tuneColor[1] = tuneColor[2] = tuneColor[3] = 1.0f;
}

void ParticleList::renderBlended(int mode, double scale, GLenum srcBlend, GLenum dstBlend,
                                 const float inTuneColor[4])
{
    assert(inTuneColor != nullptr);
    std::memcpy(tuneColor, inTuneColor, sizeof tuneColor);
    renderImpl(mode, scale, srcBlend, dstBlend);
    tuneColor[0] = tuneColor[1] = tuneColor[2] = tuneColor[3] = 1.0f;
}

void ParticleList::renderImpl(int mode, double scale, GLenum srcBlend, GLenum dstBlend)
{
    double M[16], inv[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, M);
    std::memcpy(inv, M, sizeof inv);
    invert4d(inv);
    // The translation column of the inverted modelview matrix is the eye position; scale becomes
    // its power-of-ten exponent, so one display unit stands for 10^scale.
    const PowerVec eye{inv[12], inv[13], inv[14], scale};
    // The camera looks down its negative z axis, which in world space is the negated third row of
    // the matrix. It is normalized because the matrix may include a scale.
    double viewDir[3] = {-M[2], -M[6], -M[10]};
    normalize3(viewDir);

    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    double R[16];
    std::memcpy(R, M, sizeof R);
    // Without the translation the eye sits at the origin, matching the eye-relative vertices sent
    // later. The subtraction is thus done in PowerVec arithmetic, not by GL on huge coordinates.
    R[12] = R[13] = R[14] = 0.0;
    glLoadMatrixd(R);

    double P[16];
    GLint viewport[4];
    glGetDoublev(GL_PROJECTION_MATRIX, P);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Width of one pixel at unit distance: a viewport 800 wide with P[0] = 1 gives 0.0025.
    const double pixel = 1.0 / (viewport[2] * 0.5 * P[0]);

    if (cullingOn) {
        if (!sphereValid)
            computeBoundSphere();
        PowerVec toCentre = powerVecSub(sphereCentre, eye);
        const bool atCentre = powerVecNormalize(powerVecData(toCentre)) < 0;
        const double L = atCentre ? -DBL_MAX : toCentre.p;
        // Logarithm of radius over distance. It is negative only when the eye is outside the
        // sphere; from inside, including at the centre, the set is not culled.
        const double r = sphereRadiusLog - L;
        if (r < 0.0) {
            // Half the angle the sphere covers: radius 1 at distance 10 gives r = -1 and
            // asin(0.1), about 5.7 degrees.
            const double alpha = std::asin(std::pow(10.0, r));
            const double dot = toCentre.x * viewDir[0] + toCentre.y * viewDir[1] + toCentre.z * viewDir[2];
            const double beta = dot >= 1.0 ? 0.0 : std::acos(dot < -1.0 ? -1.0 : dot);
            const double aspect = P[5] / P[0];
            // Half angle of the cone through the corners of the view, about 54.7 degrees when P[0]
            // and P[5] are both 1. The cone encloses the whole view, so the test may keep a hidden
            // set but does not drop one that reaches into the picture.
            const double gamma = std::atan(std::sqrt(aspect * aspect + 1.0) / P[5]);
            if (alpha + gamma < beta) {
                // The attributes are not pushed yet, so only the matrix and its mode are restored
                // here.
                glPopMatrix();
                glMatrixMode(static_cast<GLenum>(matrixMode));
                return;
            }
        }
    }

    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT |
                 GL_POINT_BIT | GL_TEXTURE_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(srcBlend, dstBlend);
    glDisable(GL_CULL_FACE);
    glEnable(GL_COLOR_MATERIAL);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    // The low two bits of mode select the style. Plain points ignore the depth flags and keep the
    // caller's depth state.
    const int style = mode & 3;
    if (style != kParticlePoints) {
        if (mode & kParticleDepthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        if (mode & kParticleNoDepthWrite)
            glDepthMask(GL_FALSE);
    }
    GLfloat currentSize = 1.0f;
    switch (style) {
    case kParticlePoints:
    case kParticleBSPPoints: {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        releaseSortIndex();
        glGetFloatv(GL_POINT_SIZE, &currentSize);
        // Point sizes are tracked in half pixels, the unit drawParticlePoint compares with.
        int pointSize = static_cast<int>(currentSize * 2.0f);
        glBegin(GL_POINTS);
        if (style == kParticleBSPPoints) {
            drawBSP(bspRoot, style, eye, viewDir, &pointSize, pixel);
        } else {
            for (int i = 0; i < numParticles; ++i) {
                if (particles[i].valid)
                    drawParticlePoint(&particles[i], eye, viewDir, &pointSize, pixel);
            }
        }
        glEnd();
        break;
    }
    case kParticleBSPSprites: {
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        releaseSortIndex();
        int pointSize = 0;
        drawBSP(bspRoot, style, eye, viewDir, &pointSize, pixel);
        break;
    }
    default:
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        qSortRender(eye, viewDir);
        break;
    }
    glPopAttrib();
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(matrixMode));
}

// Must be called between glBegin(GL_POINTS) and glEnd, because it may close and reopen that batch.
void ParticleList::drawParticlePoint(Particle* p, PowerVec eye, const double viewDir[3],
                                     int* pointSize, double pixel)
{
    p->eyeRel = eyeRelative(p->currPos, eye);
    const PowerVec& d = p->eyeRel;
    const double w = d.p;
    if (d.x * viewDir[0] + d.y * viewDir[1] + d.z * viewDir[2] < 0.0)
        return;
    if (zRangeOn && !(logScaleNear <= w && w <= logScaleFar))
        return;
    // Angle covered by the particle, with the division by distance done as a subtraction of
    // logarithms. For size 0.04, sizeExp 0, particleScale 1 and distance 10 it is about 0.004;
    // with pixel 0.0025 that makes s = 3, a point of 1.5 pixels.
    const double theta = 2.0 * std::atan(std::pow(10.0, p->sizeExp - w) * p->size * particleScale * 0.5);
    // Half pixels; under one half pixel the point keeps the smallest size GL draws.
    int s = static_cast<int>(2.0 * theta / pixel);
    if (s < 1)
        s = 1;
    // GL does not accept glPointSize inside a batch, so the batch is split, but only when the size
    // changes.
    if (s != *pointSize) {
        *pointSize = s;
        glEnd();
        glPointSize(static_cast<GLfloat>(s * 0.5));
        glBegin(GL_POINTS);
    }
    double wd = w - eye.p;
    // A logarithm of 10.7 becomes 3.5 + 7.2 / 72 = 3.6. Farther particles still land farther away,
    // so depth order survives.
    if (wd >= kFarLog)
        wd = kFarLog + (wd - kFarLog) / kFarCompress;
    const double f = std::pow(10.0, wd);
    glColor4f(p->color[0] * tuneColor[0], p->color[1] * tuneColor[1], p->color[2] * tuneColor[2],
              p->color[3] * tuneColor[3]);
    glVertex3d(d.x * f, d.y * f, d.z * f);
}

void ParticleList::drawParticleSprite(Particle* p, PowerVec eye, const double viewDir[3])
{
    p->eyeRel = eyeRelative(p->currPos, eye);
    const PowerVec& d = p->eyeRel;
    const double w = d.p;
    // The limit is looser than for points: a centre up to about 154 degrees off the view direction
    // is kept, as a large quad can still reach into view.
    if (d.x * viewDir[0] + d.y * viewDir[1] + d.z * viewDir[2] < -0.9)
        return;
    if (zRangeOn && !(logScaleNear <= w && w <= logScaleFar))
        return;
    // A ratio that is not positive would make the quad infinite.
    if (!(p->texRatio > 0.0f))
        return;
    const double scale = eye.p;
    double e = p->sizeExp - scale;
    double wd = w - scale;
    if (wd >= kFarLog) {
        const double c = kFarLog + (wd - kFarLog) / kFarCompress;
        // Size and distance shift by the same amount in logarithms, so their ratio, and with it
        // the apparent size, stays the same.
        e += c - wd;
        wd = c;
    } else if (wd < kNearLog) {
        const double c = kNearLog + (wd - kNearLog) / kNearCompress;
        e += c - wd;
        wd = c;
    }
    const double dist = std::pow(10.0, wd);
    const double px = d.x * dist, py = d.y * dist, pz = d.z * dist;
    if (e > kFarLog)
        e = kFarLog;
    // Half the side of the quad. Dividing by texRatio enlarges it when the spot fills only part of
    // the image: a ratio of 0.5 doubles the quad.
    const double h = p->size * particleScale * std::pow(10.0, e) / 2.0 / p->texRatio;
    if (h / dist < spriteThreshold)
        return;
    glColor4f(p->color[0] * tuneColor[0], p->color[1] * tuneColor[1], p->color[2] * tuneColor[2],
              p->color[3] * tuneColor[3]);
    glBindTexture(GL_TEXTURE_2D, p->texName);
    glPushMatrix();
    glTranslated(px, py, pz);
    // Turns the quad's z axis onto the direction d; the rotation axis is the cross product of z
    // and d. The clamp keeps rounding from pushing acos out of its domain.
    glRotated(std::acos(d.z < -1.0 ? -1.0 : (d.z > 1.0 ? 1.0 : d.z)) * kRadToDeg, -d.y, d.x, 0.0);
    glBegin(GL_QUAD_STRIP);
    glTexCoord2d(0.0, 0.0);
    glVertex3d(-h, -h, 0.0);
    glTexCoord2d(1.0, 0.0);
    glVertex3d(h, -h, 0.0);
    glTexCoord2d(0.0, 1.0);
    glVertex3d(-h, h, 0.0);
    glTexCoord2d(1.0, 1.0);
    glVertex3d(h, h, 0.0);
    glEnd();
    glPopMatrix();
}

void ParticleList::qSortRender(PowerVec eye, const double viewDir[3])
{
    if (numParticles <= 0)
        return;
    bool due = false;
    if (!sortIndex) {
        sortIndex = static_cast<int*>(allocFn(sizeof(int) * std::size_t(numParticles)));
        if (!sortIndex) {
            std::fprintf(stderr, "qSortRender : Ouch! No memory left for me\n\n");
            fatalExit(1);
        }
        due = true;
    } else {
        // The order is reused while the eye, including its exponent, stays equal to lastEye.
        // Calling releaseSortIndex forces a new sort.
        due = powerVecEqual(eye, lastEye) == 0;
    }
    if (due) {
        lastEye = eye;
        auto* keys = static_cast<double*>(allocFn(sizeof(double) * std::size_t(numParticles)));
        if (!keys) {
            std::fprintf(stderr, "qSortRender : Ouch! No memory left for me\n\n");
            fatalExit(1);
        }
        for (int i = 0; i < numParticles; ++i) {
            particles[i].eyeRel = eyeRelative(particles[i].currPos, eye);
            keys[i] = particles[i].eyeRel.p;
            sortIndex[i] = i;
        }
        qSortIndex(sortIndex, keys, 0, numParticles - 1, numParticles);
        freeFn(keys);
    }
    // Keys ascend with distance, so walking backwards draws the farthest sprite first, as blending
    // requires.
    for (int i = numParticles - 1; i >= 0; --i) {
        Particle* p = &particles[sortIndex[i]];
        if (p->valid)
            drawParticleSprite(p, eye, viewDir);
    }
}

// Far side first: from the eye's side of each plane, the other side is drawn before.
// Iterative; at most one pending sibling per level, and a tree over n particles is at most
// n - 1 levels deep.
void ParticleList::drawBSP(BSPNode* node, int style, PowerVec eye, const double viewDir[3],
                           int* pointSize, double pixel)
{
    if (!node)
        return;
    // Three particles give at most two levels and three pending nodes, within the four slots
    // allocated.
    auto* stack = static_cast<BSPNode**>(allocFn(sizeof(BSPNode*) * (std::size_t(numParticles) + 1)));
    if (!stack) {
        std::fprintf(stderr, "Err : ParticleList::drawBSP : Can't allocate memory!\n");
        return;
    }
    int top = 0;
    stack[top++] = node;
    while (top > 0) {
        BSPNode* n = stack[--top];
        if (n->isLeaf) {
            Particle* p = &particles[n->particleIndex];
            if (p->valid) {
                if (style == kParticleBSPPoints)
                    drawParticlePoint(p, eye, viewDir, pointSize, pixel);
                else
                    drawParticleSprite(p, eye, viewDir);
            }
            continue;
        }
        BSPNode* first = n->front;
        BSPNode* second = n->back;
        if (planeSide(eye, n->plane)) {
            first = n->back;
            second = n->front;
        }
        // The stack returns the last push first, so the far side goes on top and its whole subtree
        // is drawn before the near side is popped.
        if (second)
            stack[top++] = second;
        if (first)
            stack[top++] = first;
    }
    freeFn(stack);
}

// Index and key move together, so keys[i] remains the distance of particle index[i].
void swapIndex(int* index, double* keys, int i, int j)
{
    const int ti = index[i];
    index[i] = index[j];
    index[j] = ti;
    const double tk = keys[i];
    keys[i] = keys[j];
    keys[j] = tk;
}

// The smaller side is sorted by recursion and the larger by the loop, so the depth stays
// within log2 of the length.
void qSortIndex(int* index, double* keys, int lo, int hi, int n)
{
    while (lo < hi) {
        // The first key is the pivot. For 5 8 2 9 3 the scans swap 8 and 3, then cross, and the
        // pivot trades places with 2, giving 2 3 5 9 8. Both scans stop at keys equal to the
        // pivot, which keeps runs of duplicates evenly split.
        const double pivot = keys[lo];
        int i = lo, j = hi + 1;
        do {
            do {
                ++i;
            } while (i < n && keys[i] < pivot);
            do {
                --j;
            } while (j >= 0 && keys[j] > pivot);
            if (i < j)
                swapIndex(index, keys, i, j);
        } while (i <= j);
        // The pivot is now in its final place and belongs to neither side, so each pass shrinks
        // the range.
        swapIndex(index, keys, lo, j);
        if (j - lo < hi - j) {
            qSortIndex(index, keys, lo, j - 1, n);
            lo = j + 1;
        } else {
            qSortIndex(index, keys, j + 1, hi, n);
            hi = j - 1;
        }
    }
}
