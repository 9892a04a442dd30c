/*
 * Draws line overlays for a star table and averages the velocities of its selected stars. Vertices
 * and colours are worked out in small functions apart from the GL calls, and each drawing method
 * feeds them into one GL_LINES batch. Trails and error bars are first filtered by the selections
 * in params. The tree must be built or loaded before it is drawn, and its edge array and point
 * count change together. Trails are drawn relative to the eye, while the tree and the error bars
 * start from the catalogue origin under the caller's modelview matrix.
 */
#include "starlist/startrails.h"

#include <GL/gl.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "starlist/labels.h"
#include "starlist/mst.h"
#include "starlist/starlist.h"

// The catalogue's overlays: its spanning tree, the stars' velocity trails with their error
// crosses, and the distance error bars; and the average velocity of the selected stars.

namespace {

// Drawing units from the catalogue origin beyond which no tree edge is drawn.
constexpr double kTreeReach = 1000.0;

bool inRange(const RangeSelection& r, double v)
{
    // Both ends belong to the window, and a NaN value fails the test.
    return r.min <= v && v <= r.max;
}

// The spectral, absolute- and apparent-magnitude selections, each when it is on.
bool passesSelections(StarList& list, const StarObj& s)
{
    const StarParameter& p = list.params;
    if (p.sptypeSelectionOn && !list.passSpectralFilter(s.spClass[0], s.spNum))
        return false;
    if (p.Absmag_Range_selection.on && !inRange(p.Absmag_Range_selection, s.absVMag))
        return false;
    if (p.Vmag_Range_selection.on && !inRange(p.Vmag_Range_selection, s.viewMag))
        return false;
    return true;
}

// The record window of the log-distance selection, or the whole table.
void recordRange(const StarList& list, int* lo, int* hi)
{
    *lo = 0;
    *hi = list.numStars - 1;
    // A run of record numbers can stand for a distance window only while the table is in distance
    // order. Clamping keeps the run inside the table: zFirst 5 and zLast 200 in a table of 100
    // give 5 to 99. An empty table gives hi = -1, so the callers' loops do not run.
    if (list.params.zRange_selection.on) {
        if (list.zFirst > *lo)
            *lo = list.zFirst;
        if (list.zLast < *hi)
            *hi = list.zLast;
    }
}

void normalizeOrFar(PowerVec& v)
{
    // A vector without a direction gets an exponent so low that pow(10, p) is 0, which puts its
    // vertex exactly at the eye.
    if (powerVecNormalize(powerVecData(v)) < 0)
        v.p = -DBL_MAX;
}

void colour(const ColorRGBA& c)
{
    glColor4f(c.r, c.g, c.b, c.a);
}

}  // namespace

ColorRGBA mstEndColor(double length)
{
    // Length 10 gives l = 1 and f = (2/3)^2, about 0.44, applied to colour and alpha alike. Length
    // 0 gives minus infinity and so the full colour. Past 1000 the square would grow again, so
    // callers must stay within that length, as drawMST does with kTreeReach.
    const double l = std::log10(length);
    if (l < 0.0)
        return ColorRGBA{0.7f, 0.7f, 0.3f, 1.0f};
    const double f = (3.0 - l) / 3.0 * ((3.0 - l) / 3.0);
    return ColorRGBA{float(0.7 * f), float(0.7 * f), float(0.3 * f), float(f)};
}

void placeClamped(const PowerVec& rel, double scale, double out[3])
{
    // Positions are a direction and a base-10 exponent, so subtracting scale divides by the
    // drawing unit. With rel.p 20 and scale 16, d is 4 and is held at 3.5; the direction is kept.
    double d = rel.p - scale;
    if (d > kFarObjectDecades)
        d = kFarObjectDecades;
    const double f = std::pow(10.0, d);
    out[0] = rel.x * f;
    out[1] = rel.y * f;
    out[2] = rel.z * f;
}

void trailVertices(const StarObj& s, const EyeTerm& eye, double scale, double years, bool withCross,
                   double errorYears, TrailVertices* out)
{
    RelStar r;
    relativeToEye(s.pos, eye, &r);
    if (r.zero)
        r.rel.p = -DBL_MAX;
    starVertex(r, scale, out->head);

    // A negative number of years steps back along the motion, from the present position to the
    // earlier one.
    PowerVec tail = powerVecAdd(r.rel, powerVecScale(s.velM, -years));
    normalizeOrFar(tail);
    placeClamped(tail, scale, out->tail);

    out->arm[0] = out->arm[1] = out->arm[2] = 0.0;
    if (!withCross)
        return;
    // velErr scales each component separately, so it acts as a fraction of the velocity along that
    // axis. This bends the vector off its direction, hence the normalising after the sum.
    PowerVec err = powerVecScale(s.velM, errorYears);
    err.x *= s.velErr[0];
    err.y *= s.velErr[1];
    err.z *= s.velErr[2];
    PowerVec q = powerVecAdd(r.rel, err);
    normalizeOrFar(q);
    // The cross is measured where it is held, against the star held the same way: measured
    // against the pulled-in head, a far star would get a cross without any error.
    double at[3], held[3];
    placeClamped(q, scale, at);
    placeClamped(r.rel, scale, held);
    for (int k = 0; k < 3; ++k)
        out->arm[k] = at[k] - held[k];
}

bool distErrorBar(const StarObj& s, double scale, double nearEnd[3], double farEnd[3])
{
    const double err = s.distErr;
    // The error is a fraction of the distance. Written as a negation, the test also turns away
    // NaN; the end points stay unwritten whenever false is returned.
    if (!(err >= 0.001))
        return false;
    PowerVec v = s.pos;
    v.p -= scale;
    powerVecNormalize(powerVecData(v));
    if (!(v.p > -1.0 && v.p < kFarObjectDecades))
        return false;
    const double f = std::pow(10.0, v.p);
    const double dir[3] = {v.x, v.y, v.z};
    for (int k = 0; k < 3; ++k) {
        // An error of 100% or more would put the near end behind the origin, so it stops there. At
        // 10 units, an error of 0.1 gives a bar from about 9 to 11.
        nearEnd[k] = err < 1.0 ? dir[k] * (1.0 - err) * f : 0.0;
        farEnd[k] = dir[k] * (1.0 + err) * f;
    }
    return true;
}

int StarList::buildMST(const char* saveFile)
{
    if (numStars <= 0)
        return -1;
    // The old tree goes first, so a failed build leaves none rather than a stale one. An empty
    // table returns earlier and keeps what was there.
    if (mstEdges)
        freeFn(mstEdges);
    mstEdges = nullptr;
    mstNumPoints = 0;

    const int n = numStars;
    auto* points = static_cast<double*>(allocFn(sizeof(double) * 3 * std::size_t(n)));
    if (!points) {
        std::fprintf(stderr, "Err: StarList::buildMST : Can't allocate memory.\n");
        return -1;
    }
    // Units of 10^15 metres keep the catalogue's distances near 1.
    for (int i = 0; i < n; ++i)
        powerVecToVec3(stars[i].pos, 15.0, points + 3 * i);

    // The edge array must come from the table's own allocator, because freeFn releases it later.
    // This has to precede computeMST.
    setMSTAllocator(allocFn, freeFn);
    // A single record has no edge and so no tree.
    if (n >= 2) {
        mstEdges = computeMST(points, n, 3);
        if (!mstEdges)
            std::fprintf(stderr, "Err: StarList::buildMST : Can't allocate memory.\n");
    }
    if (mstEdges) {
        mstNumPoints = n;
        if (saveFile)
            save_MST(saveFile, mstEdges, n);
    }
    freeFn(points);
    return mstEdges ? 1 : -1;
}

int StarList::loadMST(const char* file)
{
    if (mstEdges)
        freeFn(mstEdges);
    mstEdges = nullptr;
    mstNumPoints = 0;

    setMSTAllocator(allocFn, freeFn);
    int m = 0;
    std::int32_t* edges = load_MST(file, &m);
    if (!edges)
        return -1;
    // Edges are pairs of record numbers, so a tree is accepted only for a table of the same size.
    // The old tree is already gone by now.
    if (m != numStars) {
        std::fprintf(stderr, "Err (loadMST): number of points in [%s] does not match the number points I have.\n",
                     file);
        freeFn(edges);
        return -1;
    }
    mstEdges = edges;
    mstNumPoints = m;
    return 1;
}

void StarList::drawMST(double scale, int flags)
{
    // A tree made for another table names records that may not exist.
    if (!mstEdges || mstNumPoints != numStars)
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_POINT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDepthMask((flags & kStarDepthWrite) ? GL_TRUE : GL_FALSE);
    glColor3f(0.7f, 0.7f, 0.3f);
    glBegin(GL_LINES);
    // A tree over n points has n - 1 edges, each stored as two consecutive record numbers.
    for (int e = 0; e < mstNumPoints - 1; ++e) {
        double a[3], b[3];
        powerVecToVec3(stars[mstEdges[2 * e]].pos, scale, a);
        powerVecToVec3(stars[mstEdges[2 * e + 1]].pos, scale, b);
        const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
        // An edge is dropped whole if either end is out of reach; the negation drops NaN lengths
        // too.
        if (!(la <= kTreeReach && lb <= kTreeReach))
            continue;
        colour(mstEndColor(la));
        glVertex3dv(a);
        colour(mstEndColor(lb));
        glVertex3dv(b);
    }
    glEnd();
    glPopAttrib();
}

void StarList::drawStarVelocities(double scale, double years, int showErrors, double errorScale, int onlyHD)
{
    GLint callerMatrixMode = GL_MODELVIEW;
    // The attribute groups pushed below do not include the matrix mode, so it is kept by hand and
    // restored last, after the modelview matrix is popped.
    glGetIntegerv(GL_MATRIX_MODE, &callerMatrixMode);
    glMatrixMode(GL_MODELVIEW);

    // The eye must be read before loadRotationOnly replaces the matrix. The vertices already have
    // the eye subtracted, so a translation left in the matrix would shift them twice.
    const EyeFrame f = currentEyeFrame(scale);
    const EyeTerm& eye = f.eye;
    glPushMatrix();
    loadRotationOnly(f.m);
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_POINT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);

    // The crosses show the error of the motion from the catalogue's year to the shown one.
    const double delta = double(params.starAtYear) - double(params.datasetAtYear);  // any two years
    // With equal years the error has had no time to grow and no cross is drawn. Years 2000 and
    // 1991 give a delta of 9, which errorScale then enlarges.
    const bool withCross = showErrors && delta != 0.0;
    const double errorYears = delta * errorScale;

    int lo, hi;
    recordRange(*this, &lo, &hi);
    glBegin(GL_LINES);
    for (int i = hi; i >= lo; --i) {
        const StarObj& s = stars[i];
        // An onlyHD of -1 lets every star through; any other value keeps just the stars with that
        // number.
        if (onlyHD != -1 && s.hd != onlyHD)
            continue;
        if (!passesSelections(*this, s))
            continue;
        TrailVertices t;
        trailVertices(s, eye, scale, years, withCross, errorYears, &t);
        glColor4f(0.8f, 0.8f, 0.2f, 0.6f);
        glVertex3dv(t.head);
        glColor4f(0.4f, 0.4f, 0.1f, 0.3f);
        glVertex3dv(t.tail);
        if (!withCross)
            continue;
        // Each arm is drawn both ways from the head, so its sign does not matter: red along x,
        // green along y, blue along z.
        const double* h = t.head;
        glColor4f(0.8f, 0.2f, 0.2f, 0.6f);
        glVertex3d(h[0] + t.arm[0], h[1], h[2]);
        glVertex3d(h[0] - t.arm[0], h[1], h[2]);
        glColor4f(0.2f, 0.8f, 0.2f, 0.6f);
        glVertex3d(h[0], h[1] + t.arm[1], h[2]);
        glVertex3d(h[0], h[1] - t.arm[1], h[2]);
        glColor4f(0.2f, 0.2f, 0.8f, 0.6f);
        glVertex3d(h[0], h[1], h[2] + t.arm[2]);
        glVertex3d(h[0], h[1], h[2] - t.arm[2]);
    }
    glEnd();

    glPopMatrix();
    glPopAttrib();
    glMatrixMode(callerMatrixMode);
}

void StarList::drawStarDistErr(double scale)
{
    glColor4f(0.8f, 0.2f, 0.2f, 0.5f);
    int lo, hi;
    recordRange(*this, &lo, &hi);
    // The distance window may start past the Sun, so the first record is checked by name before it
    // is skipped.
    if (withSun && lo <= hi && std::strncmp(stars[lo].name, "Sun", sizeof stars[lo].name) == 0)
        ++lo;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glPointSize(2.0f);
    glBegin(GL_LINES);
    for (int i = hi; i >= lo; --i) {
        const StarObj& s = stars[i];
        if (!passesSelections(*this, s))
            continue;
        double a[3], b[3];
        if (!distErrorBar(s, scale, a, b))
            continue;
        glVertex3dv(a);
        glVertex3dv(b);
    }
    glEnd();
    glPopAttrib();
}

int StarList::averageSelectedVelocity(int useVmag, int useZRange, int useSptype, double out[3])
{
    out[0] = out[1] = out[2] = 0.0;
    int lo = 0, hi = numStars - 1;
    // A selection counts only when the caller asks for it and its own switch in params is on.
    if (useZRange && params.zRange_selection.on) {
        lo = zFirst > 0 ? zFirst : 0;
        hi = zLast < hi ? zLast : hi;
    }
    // Here the Sun is taken to be record 0 and is left out without a look at its name.
    if (withSun && lo == 0)
        lo = 1;
    const bool bySptype = useSptype && params.sptypeSelectionOn;
    const bool byVmag = useVmag && params.Vmag_Range_selection.on;
    double sum[3] = {0.0, 0.0, 0.0};
    int count = 0;
    for (int i = lo; i <= hi; ++i) {
        const StarObj& s = stars[i];
        if (bySptype && !passSpectralFilter(s.spClass[0], s.spNum))
            continue;
        if (byVmag && !inRange(params.Vmag_Range_selection, s.viewMag))
            continue;
        for (int k = 0; k < 3; ++k)
            sum[k] += s.vel[k];
        ++count;
    }
    // With no star selected, out keeps the zeros set at the start and the division by zero is
    // avoided; the returned count tells the caller which case it was.
    if (count > 0) {
        for (int k = 0; k < 3; ++k)
            out[k] = sum[k] / count;
    }
    return count;
}
