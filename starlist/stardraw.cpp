#include "starlist/stardraw.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/fatal.h"
#include "foundation/vec.h"
#include "starlist/starlist.h"

namespace {

constexpr int kSelectBufferWords = 1024;
// Largest point-size table index whose size still has a bucket: ceil(sqrt(3969)) = 63.
constexpr int kLargestBucketIndex = 3968;

// What every record of one frame is evaluated against.
struct Frame {
    EyeTerm eye;
    double viewDir[3];  // unit
    double up[3];       // the camera's up vector as the modelview matrix holds it
    float pixelAngle;   // radians per pixel
    double aspectCorr;
};

// A record that passed the evaluation.
struct StarEval {
    RelStar rel;
    int size;
    int intensity;
};

bool inRange(const RangeSelection& r, double v)
{
    return r.min <= v && v <= r.max;
}

// The checks shared by every mode up to the point size: false when the record is skipped.
// Stores the record's apparent magnitude once its position relative to the eye is known.
bool evaluateStar(StarList& list, StarObj& s, const Frame& f, bool picking, StarEval* e)
{
    const StarParameter& p = list.params;
    if (p.Absmag_Range_selection.on && !inRange(p.Absmag_Range_selection, s.absVMag))
        return false;
    if (p.sptypeSelectionOn && !list.passSpectralFilter(s.spClass[0], s.spNum))
        return false;

    RelStar& r = e->rel;
    relativeToEye(s.pos, f.eye, &r);
    if (r.sum[0] * f.viewDir[0] + r.sum[1] * f.viewDir[1] + r.sum[2] * f.viewDir[2] < 0.0)
        return false;
    if (r.zero)
        r.rel.p = -DBL_MAX;
    const double logDist = r.rel.p;
    if (list.logScaleRangeOn && !(list.logScaleNear <= logDist && logDist <= list.logScaleFar))
        return false;
    s.viewMag = list.apparentMag(s.relAbsMag, float(logDist));
    // A star exactly at the eye has no direction to be seen in.
    if (r.zero)
        return false;
    if (p.Vmag_Range_selection.on && !inRange(p.Vmag_Range_selection, s.viewMag))
        return false;

    if (list.starPointParams(&e->size, &e->intensity, s.viewMag, p.starScale, f.pixelAngle) != 0) {
        if (!picking)
            return false;
        // Too faint to see, still there to be picked.
        e->size = 1;
        e->intensity = 0;
    }
    return true;
}

// Points go out in one open batch; a point whose size is not the current one waits in its
// size's bucket, so that the batch is broken for a size change only when a bucket is full
// and once per bucket at the end.
class PointBatch {
public:
    PointBatch(StarList& list, int* currentSize) : list_(list), current_(currentSize) { glBegin(GL_POINTS); }

    void emit(int size, const double pos[3], const ColorRGBA& c)
    {
        if (size != *current_) {
            int& n = list_.bucketCount[size];
            if (n < list_.bucketCapacity) {
                PointRec& r = list_.buckets[size][n++];
                r.pos[0] = pos[0];
                r.pos[1] = pos[1];
                r.pos[2] = pos[2];
                r.color = c;
                return;
            }
            *current_ = size;
            restart(size);
            list_.drawPointBucket(list_.buckets[size], n);
            n = 0;
        }
        glColor4f(c.r, c.g, c.b, c.a);
        glVertex3dv(pos);
    }

    void finish()
    {
        for (int size = 0; size < kNumBuckets; ++size) {
            int& n = list_.bucketCount[size];
            if (n == 0)
                continue;
            restart(size);
            list_.drawPointBucket(list_.buckets[size], n);
            n = 0;
        }
        glEnd();
    }

private:
    static void restart(int size)
    {
        glEnd();
        glPointSize(0.5f * float(size));
        glBegin(GL_POINTS);
    }

    StarList& list_;
    int* current_;
};

}  // namespace

void buildRenderTables(StarList& list, const char* glVersion)
{
    for (int i = 0; i < 4096; ++i)
        list.ptSizeTable[i] = static_cast<std::uint8_t>(std::ceil(std::sqrt(double(i + 1))));
    list.intensityTable[0] = 1.0f;
    for (int s = 1; s < 64; ++s)
        list.intensityTable[s] = float(1.0 / (double(s) * s));

    auto startsWith = [glVersion](const char* head) {
        return glVersion && std::strncmp(glVersion, head, std::strlen(head)) == 0;
    };
    if (startsWith("CRIME") || startsWith("IR") || startsWith("1.3.0")) {
        list.glVersionFlag = 0;
    } else {
        list.intensityTable[1] = 0.25f;
        list.glVersionFlag = -1;
    }
}

double starDrawDecades(double d)
{
    return d > 3.5 ? 3.5 + (d - 3.5) / 72.0 : d;
}

void placeStar(const PowerVec& rel, double scale, double out[3])
{
    const double f = std::pow(10.0, starDrawDecades(rel.p - scale));
    out[0] = rel.x * f;
    out[1] = rel.y * f;
    out[2] = rel.z * f;
}

EyeTerm prepareEye(PowerVec eye)
{
    EyeTerm e;
    e.scale = eye.p;
    e.neg = powerVecScale(eye, -1.0);
    e.zero = powerVecNormalize(powerVecData(e.neg)) < 0;
    e.unitAtNegP = std::pow(10.0, e.neg.p - e.scale);
    return e;
}

void relativeToEye(const PowerVec& star, const EyeTerm& eye, RelStar* out)
{
    // Catalogue positions are kept normalised; others are normalised first, as the sum of
    // two power-scaled positions does.
    double a[3] = {star.x, star.y, star.z};
    double ap = star.p;
    const double a2 = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
    bool aZero = false;
    if (!(std::fabs(a2 - 1.0) <= 1e-12)) {
        const double len = std::sqrt(a2);
        if (len < kPowerVecZero) {
            aZero = true;
        } else {
            ap += std::log10(len);
            a[0] /= len;
            a[1] /= len;
            a[2] /= len;
        }
    }
    const PowerVec& b = eye.neg;

    double commonP;
    if (aZero || (!eye.zero && b.p > ap + 15.0)) {
        // The eye alone: the star at the origin, or too near it to count.
        out->sum[0] = b.x;
        out->sum[1] = b.y;
        out->sum[2] = b.z;
        commonP = b.p;
        out->factor = eye.unitAtNegP;
    } else if (eye.zero || ap > b.p + 15.0) {
        out->sum[0] = a[0];
        out->sum[1] = a[1];
        out->sum[2] = a[2];
        commonP = ap;
        out->factor = std::pow(10.0, ap - eye.scale);
    } else if (ap > b.p) {
        // The farther of the two is expressed in the power of the nearer; within 1e-7
        // decades it is left as it is.
        if (ap - b.p < kPowerVecZero) {
            commonP = ap;
            out->factor = std::pow(10.0, ap - eye.scale);
            out->sum[0] = a[0] + b.x;
            out->sum[1] = a[1] + b.y;
            out->sum[2] = a[2] + b.z;
        } else {
            const double f = std::pow(10.0, ap - b.p);
            commonP = b.p;
            out->factor = eye.unitAtNegP;
            out->sum[0] = a[0] * f + b.x;
            out->sum[1] = a[1] * f + b.y;
            out->sum[2] = a[2] * f + b.z;
        }
    } else {
        commonP = ap;
        double g = 1.0;
        if (b.p - ap >= kPowerVecZero)
            g = std::pow(10.0, b.p - ap);
        out->factor = eye.unitAtNegP / g;
        out->sum[0] = a[0] + b.x * g;
        out->sum[1] = a[1] + b.y * g;
        out->sum[2] = a[2] + b.z * g;
    }

    const double len = std::sqrt(out->sum[0] * out->sum[0] + out->sum[1] * out->sum[1] + out->sum[2] * out->sum[2]);
    out->zero = len < kPowerVecZero;
    if (out->zero) {
        out->rel = PowerVec{out->sum[0], out->sum[1], out->sum[2], commonP};
        return;
    }
    out->rel = PowerVec{out->sum[0] / len, out->sum[1] / len, out->sum[2] / len, commonP + std::log10(len)};
}

void starVertex(const RelStar& r, double scale, double out[3])
{
    if (r.rel.p - scale > 3.5) {
        placeStar(r.rel, scale, out);
        return;
    }
    out[0] = r.sum[0] * r.factor;
    out[1] = r.sum[1] * r.factor;
    out[2] = r.sum[2] * r.factor;
}

void StarList::initRenderTables()
{
    buildRenderTables(*this, reinterpret_cast<const char*>(glGetString(GL_VERSION)));
}

int StarList::starPointParams(int* size, int* intensity, float mag, float inStarScale, float pixelAngle)
{
    const float angle = float(magToGlowAngle(mag, 10.0, inStarScale));
    float r = angle / pixelAngle;
    if (!(r >= 0.001f)) {  // NaN as well
        *size = 0;
        return 1;
    }
    r = float(2.0 * params.texScale * double(r));
    const float q = r * r - 1.0f;

    // Decided on the float before any integer is formed: a bright near star or a large star
    // scale gives values far beyond the integer range.
    const int largeK = (largeThreshold + 255) / 256;
    if (largeThreshold <= 0 || !(q < float(largeK))) {
        *size = 32;
        *intensity = 255;
        return 0;
    }
    int k = int(q);  // toward zero: 0 for q in (-1, 1)
    if (k < 0)
        k = 0;
    if (256 * k >= largeThreshold) {
        *size = 32;
        *intensity = 255;
        return 0;
    }
    // Large-point sizes of 32 and more reach indices whose size has no bucket.
    if (k > kLargestBucketIndex)
        k = kLargestBucketIndex;
    const int v = 256 * k;
    const int s = ptSizeTable[k];
    int in = int(float(v) * intensityTable[s]);
    if (in > 255)
        in = 255;
    *size = s;
    *intensity = in;
    return 0;
}

int StarList::starPointParamsDithered(int* size, int* intensity, int value, int seed, int faintSize,
                                      int faintIntensity)
{
    if (value <= faintThreshold) {
        const unsigned u = static_cast<unsigned>(seed);
        if (value <= ditherTable[(u * u + u) & 255u]) {
            *size = 0;
            return 1;
        }
        *size = faintSize;
        *intensity = faintIntensity;
    } else if (value < largeThreshold) {
        int k = value / 256;
        if (k > 4095)
            k = 4095;
        *size = ptSizeTable[k];
        *intensity = *size < kNumBuckets ? int(float(value) * intensityTable[*size]) : 0;
    } else {
        *size = 2 * ptLarge;
        *intensity = 255;
    }
    if (*size < 1 || *size > 63 || *intensity < 1 || *intensity > 255) {
        *size = 63;
        *intensity = 255;
    }
    return 0;
}

ColorRGBA StarList::colorOfStar(const StarObj* star, int flags, int intensity)
{
    ColorRGBA c = blackColor;
    if (flags & (kStarFileColor | kStarMapColor | kStarWhite | kStarDistColor)) {
        c = whiteColor;
        if (flags & kStarFileColor)
            c = mulColor(c, ColorRGBA{star->fileColor[0], star->fileColor[1], star->fileColor[2], star->fileColor[3]});
        if ((flags & kStarMapColor) && (bvColorMap || spColorMap))
            c = mulColor(c, ColorRGBA{star->mapColor[0], star->mapColor[1], star->mapColor[2], star->mapColor[3]});
        if (flags & kStarDistColor)
            c = mulColor(c, logDistToColor(star->pos.p));
    }
    if (intensity < 0)
        intensity = 0;
    if (intensity > 255)
        intensity = 255;
    c.a = float(gammaTable[intensity] & 0xFC) / 255.0f;
    if (exposureOn) {
        c.r = std::pow(c.r, params.exposure);
        c.g = std::pow(c.g, params.exposure);
        c.b = std::pow(c.b, params.exposure);
    }
    if (tuneOn) {
        c.r = std::fmin(c.r * params.tuneIntensity, 1.0f);
        c.g = std::fmin(c.g * params.tuneIntensity, 1.0f);
        c.b = std::fmin(c.b * params.tuneIntensity, 1.0f);
    }
    return c;
}

int StarList::passSpectralFilter(char spClass, float spNum)
{
    int k;
    switch (spClass) {
    case 'O': k = 0; break;
    case 'B': k = 1; break;
    case 'A': k = 2; break;
    case 'F': k = 3; break;
    case 'G': k = 4; break;
    case 'K': k = 5; break;
    case 'M': k = 6; break;
    default: k = 7; break;
    }
    if (!params.Sptype_selection.on[k])
        return 1;
    const float* r = params.Sptype_selection.range[k];
    return r[0] <= spNum && spNum <= r[1] ? 1 : 0;
}

void StarList::drawPointBucket(const PointRec* recs, int n)
{
    for (int i = 0; i < n; ++i) {
        glColor4f(recs[i].color.r, recs[i].color.g, recs[i].color.b, recs[i].color.a);
        glVertex3dv(recs[i].pos);
    }
}

void StarList::drawStarSprite(const double pos[3], const double up[3], const ColorRGBA* colour, double pixelAngle,
                              int size, double aspectCorr)
{
    const double dist = length3(pos);
    // Without a measured texture there is no size to give the quad.
    if (!(dist > 0.0) || !(energyRadius > 0.0))
        return;
    const int src = params.texture_source;
    // The Airy and FFT images have their centre on a pixel, the others between pixels.
    const double t0 = (src == kTextureSourceAiry || src == kTextureSourceFFT) ? 1.0 / 64.0 : 0.0;
    glColor4f(colour->r, colour->g, colour->b, colour->a);
    const double h = std::tan(size * 0.25 * pixelAngle) * dist / energyRadius / 2.0;
    const double w = h * aspectCorr;

    // The star's frame: y up, z from the eye to the star, x across. The corners are put
    // through it here rather than on the matrix stack, which costs Mesa a revalidation for
    // every sprite; the quad is the same.
    double y[3] = {up[0], up[1], up[2]};
    normalize3(y);
    const double z[3] = {pos[0] / dist, pos[1] / dist, pos[2] / dist};
    double x[3];
    cross3(y, z, x);
    auto corner = [&](double u, double v, double cx, double cy) {
        glTexCoord2d(u, v);
        glVertex3d(pos[0] + x[0] * cx + y[0] * cy, pos[1] + x[1] * cx + y[1] * cy, pos[2] + x[2] * cx + y[2] * cy);
    };
    glBegin(GL_QUAD_STRIP);
    corner(t0, t0, -w, -h);
    corner(1.0, t0, w, -h);
    corner(t0, 1.0, -w, h);
    corner(1.0, 1.0, w, h);
    glEnd();
}

void StarList::drawStars(double scale, int flags, int viewportW, int viewportH)
{
    if (params.texScale < 1e-7)
        return;

    GLint callerMatrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &callerMatrixMode);
    glMatrixMode(GL_MODELVIEW);

    Frame f;
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    double inv[16];
    std::memcpy(inv, m, sizeof inv);
    // A column-major array inverted as a row-major one is still the inverse.
    invert4d(inv);
    f.eye = prepareEye(PowerVec{inv[12], inv[13], inv[14], scale});
    f.viewDir[0] = -m[2];
    f.viewDir[1] = -m[6];
    f.viewDir[2] = -m[10];
    normalize3(f.viewDir);
    f.up[0] = m[1];
    f.up[1] = m[5];
    f.up[2] = m[9];

    glPushMatrix();
    m[12] = m[13] = m[14] = 0.0;
    glLoadMatrixd(m);

    double proj[16];
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    double w = viewportW, h = viewportH;
    if (viewportW < 1 || viewportH < 1) {
        GLint vp[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, vp);
        w = vp[2];
        h = vp[3];
    }
    f.aspectCorr = (h / w) * (proj[5] / proj[0]);
    double pixelAngle = 1.0 / (0.5 * h * proj[5]);
    if (!(pixelAngle >= 1e-7))
        pixelAngle = 1e-7;
    f.pixelAngle = float(pixelAngle);

    int currentSize = 2;
    glPointSize(1.0f);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_POINT_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDepthMask((flags & kStarDepthWrite) ? GL_TRUE : GL_FALSE);

    // Tables per catalogue object: a second object in the process needs its own.
    if (ptSizeTable[0] == 0)
        initRenderTables();

    // The texture setters delete the texture; the next frame builds it again.
    if (params.texture_source != kTextureSourceNo && starTexture == 0 && createStarTexture(&starTexture) < 0)
        fatalExit(1);
    // Sprites need a texture and its measured energy radius; without them (always for the
    // source "No") the stars are drawn as points.
    const bool sprites = !pickingMode && (flags & kStarTextured) && params.texture_source != kTextureSourceNo &&
                         starTexture != 0 && std::isfinite(energyRadius) && energyRadius > 0.0;

    for (int i = 0; i < kNumBuckets; ++i)
        bucketCount[i] = 0;

    int lo = 0, hi = numStars - 1;
    if (params.zRange_selection.on) {
        lo = zFirst < 0 ? 0 : zFirst;
        hi = zLast < hi ? zLast : hi;
    }
    if (!pickingMode && withSun && lo <= hi && std::strncmp(stars[lo].name, "Sun", sizeof stars[lo].name) == 0)
        ++lo;

    StarEval e;
    double v[3];
    if (pickingMode) {
        for (int i = hi; i >= lo; --i) {
            if (!evaluateStar(*this, stars[i], f, true, &e))
                continue;
            starVertex(e.rel, scale, v);
            glPointSize(0.5f * float(e.size));
            glLoadName(GLuint(i));
            glBegin(GL_POINTS);
            glVertex3dv(v);
            glEnd();
        }
    } else if (!sprites) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        PointBatch batch(*this, &currentSize);
        for (int i = hi; i >= lo; --i) {
            StarObj& s = stars[i];
            if (!evaluateStar(*this, s, f, false, &e))
                continue;
            const ColorRGBA c = colorOfStar(&s, flags, e.intensity);
            starVertex(e.rel, scale, v);
            batch.emit(e.size, v, c);
        }
        batch.finish();
    } else {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, starTexture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        for (int i = hi; i >= lo; --i) {
            StarObj& s = stars[i];
            s.drawSize = 0;
            if (!evaluateStar(*this, s, f, false, &e))
                continue;
            if (e.size < params.pxsizeTex) {
                s.drawSize = e.size;
                s.drawIntensity = e.intensity;
                s.drawPos = e.rel.rel;
                continue;
            }
            const ColorRGBA c = colorOfStar(&s, flags, e.intensity);
            starVertex(e.rel, scale, v);
            drawStarSprite(v, f.up, &c, pixelAngle, e.size, f.aspectCorr);
        }

        glDisable(GL_TEXTURE_2D);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        PointBatch batch(*this, &currentSize);
        for (int i = hi; i >= lo; --i) {
            StarObj& s = stars[i];
            if (s.drawSize == 0)
                continue;
            const ColorRGBA c = colorOfStar(&s, flags, s.drawIntensity);
            placeStar(s.drawPos, scale, v);
            batch.emit(s.drawSize, v, c);
        }
        batch.finish();
    }

    glPopMatrix();
    glPopAttrib();
    glMatrixMode(callerMatrixMode);
}

int StarList::pickStar(int x, int y, double scale, StarObj* out, float pickSize, const int viewport[4])
{
    pickingMode = 1;
    GLint vp[4];
    if (viewport) {
        for (int i = 0; i < 4; ++i)
            vp[i] = viewport[i];
    } else {
        glGetIntegerv(GL_VIEWPORT, vp);
    }

    GLuint buf[kSelectBufferWords];
    glSelectBuffer(kSelectBufferWords, buf);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);

    glMatrixMode(GL_PROJECTION);
    double proj[16];
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glPushMatrix();
    glLoadIdentity();
    gluPickMatrix(double(x), double(vp[3] - y), 5.0 * pickSize, 5.0 * pickSize, vp);
    glMultMatrixd(proj);
    glMatrixMode(GL_MODELVIEW);

    drawStars(scale, 0, vp[2], -1);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopName();
    glFlush();
    const int hits = glRenderMode(GL_RENDER);

    // Nearest first depth wins; on a tie the earlier hit (the star drawn first) stays.
    // A negative count is an overflowing buffer: its records are not read.
    int chosen = -1;
    GLuint best = 0;
    std::size_t at = 0;
    for (int h = 0; h < hits; ++h) {
        if (at + 3 > std::size_t(kSelectBufferWords))
            break;
        const GLuint names = buf[at];
        const GLuint minDepth = buf[at + 1];
        if (at + 3 + names > std::size_t(kSelectBufferWords))
            break;
        if (names > 0 && (chosen < 0 || minDepth < best)) {
            best = minDepth;
            chosen = int(buf[at + 3]);
        }
        at += 3 + names;
    }
    pickingMode = 0;

    if (hits <= 0 || chosen < 0 || chosen >= numStars)
        return 0;
    if (out)
        *out = stars[chosen];
    return hits;
}

void StarList::swapBytes(void* data, int count, int size)
{
    if (count <= 0 || size <= 0)
        return;
    auto* work = static_cast<unsigned char*>(allocFn(std::size_t(size)));
    if (!work) {
        std::fprintf(stderr, "Err: StarList::swapBytes : Can't allocate memory.\n");
        return;
    }
    auto* p = static_cast<unsigned char*>(data);
    for (int i = 0; i < count; ++i, p += size) {
        std::memcpy(work, p, std::size_t(size));
        for (int b = 0; b < size; ++b)
            p[b] = work[size - 1 - b];
    }
    freeFn(work);
}
