/*
 * Draws a frame of a scale window and keeps the star lists that it shows. drawWIM first fixes the
 * centre, the eye and the Sun's distance in shared state, and the drawing functions then read
 * these, so nothing may be placed before that. Positions are powers-of-ten vectors that toWIMFrame
 * turns into window units of 10^logScale metres, and the distance from eye to Sun decides through
 * wimSceneAt which objects appear. A pick pass runs the same drawing in selection mode with names
 * on the stack and hands the hits to the input. Setting the spacecraft's view rebuilds the nearest
 * stars and then the tree edges that touch them.
 */
#include "tools/kelvanor/wim/wimframe.h"

#include "common_package/glm/src/glm.h"
#include "foundation/fatal.h"
#include "foundation/vec.h"
#include "starlist/labels.h"
#include "starlist/starlist.h"
#include "movie/viewinterp.h"
#include "tools/kelvanor/core/ephemeris.h"
#include "tools/kelvanor/core/orrery.h"
#include "tools/kelvanor/core/overlays.h"
#include "tools/kelvanor/core/scene.h"
#include "tools/kelvanor/core/viewerstate.h"
#include "tools/kelvanor/wim/scaleaids.h"
#include "tools/kelvanor/wim/scalewim.h"
#include "tools/kelvanor/wim/wiminput.h"
#include "tools/kelvanor/wim/wimoverlays.h"
#include "tools/kelvanor/wim/wimstate.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// The first three numbers are multiplied by ten to the power of the fourth, in metres: 1.0 with
// power 20.4233 is about 2.65e20 m. The first three need not have unit length; Andromeda's have a
// length of about 2.6.
const PowerVec kMilkyWayPos{1.0, 0.0, 0.0, 20.4233};
const PowerVec kLmcPos{0.15539, -0.824, -0.5448, 21.2287};
const PowerVec kSmcPos{0.73454, -0.2066, -0.6463, 21.2985};
const PowerVec kAndromedaPos{-1.252664, 2.102175, -0.978318, 22.0};
// Zeros in the first three components mean the Sun's own position, the origin of the positions
// here, whatever the power is.
const PowerVec kFarHomePos{0, 0, 0, 20};
const PowerVec kSolarHomePos{0, 0, 0, 13};

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kPullIn = 900.0;     // window units: farther points are drawn at this distance
// Passed as both the lowest and the highest exponent. The cube loop of drawObjectMarker then runs
// once, for k = -9999, which fails the distance test, so no cube is drawn.
constexpr int kNoCubes = -9999;
// Must agree with the 127 in pyramidRampAlpha, which makes the last of the 128 entries exactly 0.
constexpr int kPyramidRampSize = 128;
constexpr double kCraftNear = 0.6;    // a spacecraft nearer the centre is drawn farther out
// In window units, like kCraftNear. It has to be the larger of the two, or the offset spacecraft
// would still sit inside the crowded zone.
constexpr double kCraftOffset = 1.2;

// Rows of the rotation from the ephemeris' equatorial frame into the galactic frame.
constexpr double kEquatorialToGalactic[12] = {
    -0.05480243, -0.8734206,  -0.48387307, 0.0,
    0.49396852,  -0.44486144, 0.74705648,  0.0,
    -0.867751,   -0.19807756, 0.45582178,  0.0};

// Local scale cubes of the planets' markers, Mercury to Pluto.
constexpr int kPlanetCubes[9][2] = {{9, 11}, {9, 11}, {8, 11}, {9, 11}, {9, 11},
                                    {9, 11}, {9, 12}, {9, 12}, {9, 12}};

constexpr float kHomeColour[3] = {0.9f, 0.6f, 0.9f};


void colour3(const float c[3]) { glColor3f(c[0], c[1], c[2]); }

// A name of the pick pass, or -1 in a normal frame.
int nameOf(bool pick, int id) { return pick ? id : -1; }

// Column-major 3 x 3 rotation about a coordinate axis (0 x, 2 z), as glRotated turns.
void axisRotation(int axis, double degrees, double r[9])
{
    const double c = std::cos(degrees * kDeg), s = std::sin(degrees * kDeg);
    for (int i = 0; i < 9; ++i)
        r[i] = (i % 4 == 0) ? 1.0 : 0.0;
    // The two other axes in cyclic order give the right sign of the sine for x, y and z alike. For
    // axis 2 they are 0 and 1, so x turns towards y.
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    r[a * 3 + a] = c;
    r[a * 3 + b] = s;
    r[b * 3 + a] = -s;
    r[b * 3 + b] = c;
}

// The selection pass set-up on top of a projection: a pick box of side box pixels around
// the press.
void beginSelection(GLuint* buffer, const ScaleWIM* node, double box, const double projection[16])
{
    // The steps have a fixed order: OpenGL wants the buffer before selection mode starts, and
    // glInitNames is ignored outside that mode. The pushed projection is popped by endSelection,
    // so the two must be called in pairs.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glSelectBuffer(kWimSelectSize, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The pick matrix has to come before the projection in the product. The press is counted from
    // the top of the window and OpenGL counts from the bottom, hence the subtraction: a press at
    // 100 in a viewport 400 high becomes 300.
    gluPickMatrix(node->pressX, viewport[3] - node->pressY, box, box, viewport);
    glMultMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
}

int endSelection()
{
    // Takes back the projection pushed by beginSelection. Leaving selection mode is also what
    // yields the number of hit records; OpenGL returns a negative number if the buffer was too
    // small.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glFlush();
    return glRenderMode(GL_RENDER);
}

// The hits go to the input, which may open a child window (and leave it current) or turn
// the main camera: the rest of the pass stays in this window.
void processHitsHere(const GLuint* buffer, int hits, ScaleWIM* node)
{
    const int here = glutGetWindow();
    processWIMHits(buffer, hits, node);
    if (here > 0 && glutGetWindow() != here)
        glutSetWindow(here);
}

void line(const double a[3], const double b[3])
{
    glBegin(GL_LINES);
    glVertex3dv(a);
    glVertex3dv(b);
    glEnd();
}

}  // namespace

// ---- the arithmetic

WimScene wimSceneAt(double d)
{
    // d is the log10 of the distance in metres from eye to Sun, and a limit itself still belongs
    // to the nearer range. At 15 the galaxies and stars are shown with the solar system as one
    // home mark; at 21 the solar system is gone and the stars have become the home mark, but the
    // galaxies remain.
    WimScene s;
    s.galaxies = d > 23.5 ? GalaxyRange::HomeOnly : GalaxyRange::Galaxies;
    s.stars = d > 20.5 ? StarRange::HomeOnly : StarRange::Stars;
    if (d > 19.0)
        s.solarSystem = SolarRange::None;
    else if (d > 13.6)
        s.solarSystem = SolarRange::HomeOnly;
    else
        s.solarSystem = SolarRange::SunAndPlanets;
    return s;
}

void wimStarLabel(const StarObj& star, char out[32])
{
    // A name starting with a minus sign counts as no name, so the catalogue number is shown, such
    // as HD48915. The precision of 31 leaves room for the terminator and also stops the read after
    // 31 characters.
    if (star.name[0] == '-')
        std::snprintf(out, 32, "HD%d", static_cast<int>(star.hd));
    else
        std::snprintf(out, 32, "%.31s", star.name);
}

double wimPixelSize(const double projection[16], int height)
{
    // The height of one pixel at unit distance from the eye. With a height of 400 and a field of
    // view of 90 degrees, projection[5] is 1 and the result is 1 / 200 = 0.005. A zero height
    // gives infinity and takes the floor instead, so callers can divide by the result.
    const double s = 1.0 / (height * 0.5 * projection[5]);
    return std::isfinite(s) && s >= 1e-7 ? s : 1e-7;
}

void craftAngles(int coordSystem, const double right[3], const double up[3], const double back[3],
                 double* heading, double* pitch)
{
    (void)right;
    (void)up;
    // Only the back column of inverse-system-rotation times the camera frame is needed.
    double v[3];
    // The view looks along minus back, so the signs below are turned round. In equatorial mode the
    // three rotations are joined into one matrix before back is multiplied by it; the galactic
    // system needs no turn.
    if (coordSystem == kCoordEquatorial) {
        double a[9], b[9], c[9], ab[9], abc[9];
        axisRotation(2, -77.14166, a);
        axisRotation(0, 62.88218, b);
        axisRotation(2, -32.931377, c);
        // Column-major products: a b is, row-major, b a.
        multMatrixN(b, a, ab, 3);
        multMatrixN(c, ab, abc, 3);
        for (int i = 0; i < 3; ++i)
            v[i] = abc[i] * back[0] + abc[3 + i] * back[1] + abc[6 + i] * back[2];
    } else if (coordSystem == kCoordSupergalactic) {
        multMat3Vec3(back, kGalacticToSupergalacticPoint, v);
    } else {
        v[0] = back[0], v[1] = back[1], v[2] = back[2];
    }
    // Rounding can push the quotient just past 1, where asin and acos return NaN, hence the
    // clamping. A vector of no length leaves the pitch untouched.
    const double len = length3(v);
    if (len > 0.0)
        *pitch = std::asin(std::max(-1.0, std::min(1.0, -v[2] / len))) / kDeg;
    // Looking almost straight up or down, within about 0.18 degrees for a unit vector, there is no
    // stable heading, so the caller's last value stays. acos covers only half a turn and the sign
    // of v[1] picks the other half: back = (0, 1, 0) gives 90 and then 360 - 90 = 270.
    const double h2 = v[0] * v[0] + v[1] * v[1];
    if (h2 > 1e-5) {
        const double h = std::acos(std::max(-1.0, std::min(1.0, -v[0] / std::sqrt(h2)))) / kDeg;
        *heading = v[1] > 0.0 ? 360.0 - h : h;
    }
}

float pyramidRampAlpha(int i)
{
    // Falls with the square of the distance from the tip: entry 0 gives 16 * 0.2 * 0.2 = 0.64 and
    // entry 127 gives 0, so the pyramid fades out without an edge at its open end.
    const double d = 127.0 - i;
    return static_cast<float>(16.0 * d * d / (635.0 * 635.0));
}

void multMat34Vec3(double v[3], const double m[12])
{
    // The result overwrites v, so the inputs are copied first. The matrix is stored by rows of
    // four and its fourth column is not applied. Only three numbers are written, so a PowerVec
    // passed in keeps its power.
    const double x = v[0], y = v[1], z = v[2];
    for (int r = 0; r < 3; ++r)
        v[r] = m[4 * r] * x + m[4 * r + 1] * y + m[4 * r + 2] * z;
}

double logDistance(const PowerVec* a, const PowerVec* b)
{
    PowerVec c = *b;
    powerVecRescale(powerVecData(c), a->p);
    const double d[3] = {c.x - a->x, c.y - a->y, c.z - a->z};
    return std::log10(length3(d));
}

// ---- the frame

float toWIMFrame(PowerVec p, double out[3], ScaleWIM* node)
{
    // Needs node->center and wimEyePos of the current pass. The difference is taken as powers of
    // ten and only then brought to the window's scale, where one unit is 10^logScale metres.
    PowerVec rel = powerVecSub(p, node->center);
    powerVecRescale(powerVecData(rel), node->logScale);
    const double d[3] = {rel.x - wimEyePos[0], rel.y - wimEyePos[1], rel.z - wimEyePos[2]};
    const double len = length3(d);
    if (len <= kPullIn) {
        out[0] = rel.x, out[1] = rel.y, out[2] = rel.z;
        return 1.0f;
    }
    // A far point moves along its line of sight, so it stays at the same place on the screen. A
    // point 9000 units away is drawn at 900 and 0.1 is returned; sizes multiplied by that factor
    // keep their apparent size.
    for (int i = 0; i < 3; ++i)
        out[i] = wimEyePos[i] + kPullIn * d[i] / len;
    return static_cast<float>(kPullIn / len);
}

void drawWIM(ScaleWIM* node, bool pickObjects, bool pickLabels)
{
    if (!node)
        return;
    // The two pick flags each switch off the other half of the drawing, so a pass with both set
    // would find nothing. Ask for one at a time.
    const bool normal = !pickObjects && !pickLabels;
    double projection[16];
    // Kept for the whole pass: the pick matrix is put in front of it, the pixel size is read from
    // it, and it is loaded again at the end after the overlays have replaced it.
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glMatrixMode(GL_MODELVIEW);

    // A window under 400 pixels would get a pick box of no size, which picks everywhere.
    const int d = std::max(1, std::max(node->width, node->height) / 400);
    GLuint selection[kWimSelectSize];
    // Picking is more generous for objects than for labels. In a window of 800 pixels d is 2, so
    // objects get a box of 10 pixels a side and labels further down get 4.
    if (pickObjects)
        beginSelection(selection, node, 5.0 * d, projection);

    // The centre is chosen anew on each pass, so a moving spacecraft carries the window along. The
    // name None marks that nothing is picked, and the initial centre is used then.
    if (node->centerMode == kCenterSpacecraft)
        node->center = spacecraftView.viewPos;
    else if (node->centerMode == kCenterPicked && std::strcmp(node->pickedName, "None") != 0)
        node->center = node->pickedPos;
    else
        node->center = node->initCenter;
    powerVecRescale(powerVecData(node->center), node->logScale);

    // The eye must be known before the first toWIMFrame, which measures its pull-in distance from
    // it. The modelview matrix therefore has to hold the camera when drawWIM is called.
    double modelview[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    eyeOfModelview(modelview, wimEyePos);
    double sun[3];
    const float sunShrink = toWIMFrame(PowerVec{0, 0, 0, node->logScale}, sun, node);
    toWIMFrame(spacecraftView.viewPos, wimCraftPos, node);
    toWIMFrame(pickedStar.catalogPos, wimPickedStarPos, node);
    // The true distance, also when the Sun is drawn pulled in.
    const double toSun[3] = {sun[0] - wimEyePos[0], sun[1] - wimEyePos[1], sun[2] - wimEyePos[2]};
    // Dividing by the shrink factor undoes the pull-in. For a Sun drawn at 900 units with factor
    // 0.1 at scale 13, this is log10(9000) + 13, about 16.95, and the scene is then chosen for
    // that distance.
    wimEyeSunLogDist = std::log10(length3(toSun) / sunShrink) + node->logScale;

    if (normal) {
        // Axes and power cubes turn with the chosen coordinate system. The matrix is popped before
        // the markers, whose positions are galactic whatever system is shown.
        glPushMatrix();
        turnIntoCoordSystem(node->coordSystem);
        const char* prefix = node->coordSystem == kCoordEquatorial       ? "E"
                             : node->coordSystem == kCoordSupergalactic ? "SG"
                                                                         : "G";
        if (node->axesOn)
            drawAxes(1, prefix, 1.0f);
        if (node->powerCubesOn)
            drawPowerCubes(node);
        glPopMatrix();
        if (node->sphereGridOn && node->perspective)
            drawSkyGrid(node->coordSystem, 0);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
    }

    if (!pickLabels) {
        drawGalaxies(pickObjects, node);
        drawWIMStars(pickObjects, node);
        drawWIMSolarSystem(pickObjects, node);
    }
    if (normal) {
        drawSpacecraft(&spacecraftView, node);
        if (node->cylinderExponent > 0)
            drawPowerCylinder(node->cylinderExponent, node);
    }
    // The selection has to be closed here, while the projection pushed for it is still on top of
    // the stack and before the overlays load their own.
    if (pickObjects)
        processHitsHere(selection, endSelection(), node);

    // Taken from the saved projection, since the overlay projection set next has no field of view
    // to measure.
    const double s = wimPixelSize(projection, node->height);
    const double m = std::max(node->width, node->height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // From here one unit is one pixel with the origin at the lower left. Depth reaches half the
    // longer side both ways.
    glOrtho(0, node->width, 0, node->height, -m / 2, m / 2);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    if (pickLabels) {
        // The overlay projection is read back so that the pick matrix can be put in front of it,
        // as was done with the camera's for the objects.
        double overlay[16];
        glGetDoublev(GL_PROJECTION_MATRIX, overlay);
        beginSelection(selection, node, 2.0 * d, overlay);
    }
    if (!pickObjects) {
        if (node->textsOn)
            drawWIMInfo(pickLabels, node);
        if (node->keyChartOn)
            drawKeyChart(pickLabels, node, s);
        if (node->sliderOn)
            drawLogScaleSlider(pickLabels, node);
        if (normal && node->helpOn)
            drawWIMHelp(node);
    }
    // Comes before the saved projection is loaded, because endSelection pops a matrix and would
    // otherwise bring the overlay projection back.
    if (pickLabels)
        processHitsHere(selection, endSelection(), node);

    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// ---- markers

void drawObjectMarker(const PowerVec* pos, ScaleWIM* node, const char* name, int minExp, int maxExp,
                      double labelScale, int glName, float magnitude, int symbolType)
{
    if (!node)
        return;
    // What is drawn until the matching pop carries this name, so a hit on the label counts for the
    // object too. -1 means a normal frame with no name.
    if (glName != -1)
        glPushName(static_cast<GLuint>(glName));
    double q[3];
    const float f = toWIMFrame(*pos, q, node);
    const double dq[3] = {q[0] - wimEyePos[0], q[1] - wimEyePos[1], q[2] - wimEyePos[2]};
    const double e = length3(dq);
    const double o = length3(q);
    // The exponent of the distance to the eye, compared below with the exponents of the cubes: e =
    // 10 at scale 10 gives 11.
    const double logDist = std::log10(e) + node->logScale;
    const bool picked = name && std::strcmp(name, node->pickedName) == 0;

    glPushMatrix();
    glTranslated(q[0], q[1], q[2]);
    // Symbols are kept out of pick passes because drawMagnitudeSymbol loads a projection of its
    // own, which would drop the pick matrix and register hits far from the press.
    if (node->keyChartOn && symbolType != 0 && glName == -1) {
        drawMagnitudeSymbol(magnitude, symbolType);
    } else if (e > 10.0 || o < 0.01) {
        glBegin(GL_POINTS);
        glVertex3d(0, 0, 0);
        glEnd();
    } else {
        // Sizes proportional to the eye distance look the same from near and far. The cube, the
        // label and the ring share this scheme.
        glPushMatrix();
        glScaled(0.004 * e, 0.004 * e, 0.004 * e);
        glDepthFunc(GL_LEQUAL);
        glCallList(node->cubeList);
        glDepthFunc(GL_LESS);
        glPopMatrix();
    }
    if (name)
        drawBillboardText(name, static_cast<float>(0.00018 * e * labelScale), kAlignLeft, 0);
    if (picked)
        drawArrowRing(node, static_cast<float>(0.04 * e));
    // Only cubes of a size that suits the distance are drawn. With minExp 9, maxExp 11, logDist 11
    // and scale 10, k must lie between 9 and 12, so cubes 10 and 11 appear with sides 1 and 10
    // times the window unit. The factor f shrinks them along with a pulled-in object.
    if (minExp < logDist) {
        for (int k = minExp; k <= maxExp; ++k) {
            if (!(logDist - 2 < k && k < logDist + 1))
                continue;
            glPushMatrix();
            const double scale = std::pow(10.0, k - node->logScale) * f;
            glScaled(scale, scale, scale);
            drawLabelledCube(k, 0.7f, "m");
            glPopMatrix();
        }
    }
    // The drop line takes q in window coordinates, so the marker's translation has to be gone
    // before it is drawn.
    glPopMatrix();
    if (name) {
        static const float kPickedDrop[4] = {0.0f, 0.9f, 0.0f, 1.0f};
        static const float kDrop[4] = {0.0f, 0.66f, 1.0f, 0.5f};
        drawDropLine(q, node, picked ? kPickedDrop : kDrop, picked);
    }
    if (glName != -1)
        glPopName();
}

void drawMagnitudeSymbol(float magnitude, int symbolType)
{
    double modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
        modelview[i] = (i % 5 == 0) ? 1.0 : 0.0;
    double wx = 0, wy = 0, wz = 0;
    // Finds the pixel where the marker's origin lands, so that the symbol can be drawn flat in
    // screen coordinates.
    gluProject(0, 0, 0, modelview, projection, viewport, &wx, &wy, &wz);
    const double s = wimPixelSize(projection, viewport[3]);
    // Holds usable limits in advance; the query then replaces them with the range of point sizes
    // the driver supports.
    GLfloat range[2] = {1.0f, 1.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, range);

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // With near 0 and far 1, a vertex at -wz gets back its window depth wz. A marker outside the
    // depth range, such as one behind the eye, is clipped instead of showing up on the screen.
    glOrtho(0, viewport[2], 0, viewport[3], 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glColor4f(1, 1, 1, 0.7f);
    if (symbolType == 1) {
        // Sizes are in pixels and a brighter star has a smaller magnitude. With s = 0.001 and wide
        // enough driver limits, magnitude -1.46 gets 20 pixels and each further magnitude takes
        // off 3, so 1.54 gets 20 - 9 = 11. The division by 7.46 fits the steps from -1.46 to 6
        // into the driver's range.
        const double big = std::min(0.02 / s, static_cast<double>(range[1]));
        const double step = std::min(0.003 / s, (range[1] - range[0]) / 7.46);
        // Stars fainter than the scale reaches keep the smallest point.
        const double size = std::max(static_cast<double>(range[0]), std::round(big - (magnitude + 1.46) * step));
        glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
        glEnable(GL_POINT_SMOOTH);
        glPointSize(static_cast<float>(size));
        glBegin(GL_POINTS);
        glVertex3d(wx, wy, -wz);
        glEnd();
    } else if (symbolType == 2) {
        // Half the side of the square in pixels. With s = 0.001 a galaxy of magnitude 3 gets a
        // side of 20 pixels, and each magnitude fainter makes it 3 pixels smaller.
        const double half = (0.02 / s - (magnitude - 3.0) * 0.003 / s) / 2.0;
        glEnable(GL_LINE_SMOOTH);
        glBegin(GL_LINE_LOOP);
        glVertex3d(wx - half, wy - half, -wz);
        glVertex3d(wx + half, wy - half, -wz);
        glVertex3d(wx + half, wy + half, -wz);
        glVertex3d(wx - half, wy + half, -wz);
        glEnd();
    }
    // Attributes do not include the matrices themselves, so both stacks are popped by hand.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

void drawArrowRing(ScaleWIM* node, float size)
{
    // The model's textures belong to the OpenGL context that is current when they load, so the
    // node's own window is made current first. Each way out gives the caller's window back.
    const int noted = glutGetWindow();
    if (node->windowId > 0 && noted != node->windowId)
        glutSetWindow(node->windowId);
    // Loaded at the first use and kept in the node. After a failed read the pointer stays null, so
    // the next call tries again.
    if (!node->arrowModel) {
        char path[64];
        std::snprintf(path, sizeof path, "%s/objdata/arrow.obj", "data");
        node->arrowModel = glmReadOBJ(path);
        if (!node->arrowModel) {
            std::fprintf(stderr, "Err: reading arrow model [%s]\n", path);
            if (noted > 0 && glutGetWindow() != noted)
                glutSetWindow(noted);
            return;
        }
        glmLoadTextures(node->arrowModel);
    }
    glPushMatrix();
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // Replaces the rotation by a plain scale and keeps the translation, so the ring faces the
    // screen whichever way the camera is turned.
    m[0] = size, m[1] = 0, m[2] = 0;
    m[4] = 0, m[5] = size, m[6] = 0;
    m[8] = 0, m[9] = 0, m[10] = 1;
    glLoadMatrixd(m);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glColor4f(1, 1, 1, 1);
    // Four arrows at 45, 135, 225 and 315 degrees, each shifted half a unit from the centre along
    // its own turned axis.
    for (int i = 0; i < 4; ++i) {
        glPushMatrix();
        glRotated(i * 90.0 + 45.0, 0, 0, 1);
        glTranslated(-0.5, 0, 0);
        glScaled(0.6, 0.6, 1);
        glmDraw(node->arrowModel, GLM_TEXTURE | GLM_COLOR);
        glPopMatrix();
    }
    glPopAttrib();
    glPopMatrix();
    if (noted > 0 && glutGetWindow() != noted)
        glutSetWindow(noted);
}

// ---- the objects

void drawGalaxies(bool pick, ScaleWIM* node)
{
    // A hit carries two names, the category pushed here and then the object's number. The category
    // must be popped on each way out, or it would stay under the names of the next group.
    if (pick)
        glPushName(kPickGalaxies);
    if (wimSceneAt(wimEyeSunLogDist).galaxies == GalaxyRange::HomeOnly) {
        if (!pick)
            colour3(kHomeColour);
        drawObjectMarker(&kFarHomePos, node, "Home", kNoCubes, kNoCubes, 1.0, nameOf(pick, 1), 6.0f, 0);
    } else {
        // Past scale 21.3 the same point is labelled Home and reports number 1 instead of 2.
        // Symbol type 0 draws no magnitude symbol, so the 6.0 passed with it has no effect.
        const bool milkyWay = node->logScale <= 21.3;
        if (!pick)
            colour3(kHomeColour);
        drawObjectMarker(&kMilkyWayPos, node, milkyWay ? "Milky Way" : "Home", kNoCubes, kNoCubes, 1.0,
                         nameOf(pick, milkyWay ? 2 : 1), 6.0f, 0);
        struct Galaxy {
            const PowerVec* pos;
            const char* name;
            int id;
            float colour[3];
            float magnitude;
        };
        static const Galaxy galaxies[] = {
            {&kLmcPos, "LMC", 3, {0.5f, 0.5f, 0.8f}, 0.9f},
            {&kSmcPos, "SMC", 4, {0.5f, 0.5f, 0.8f}, 2.7f},
            {&kAndromedaPos, "Andromeda", 5, {0.8f, 0.5f, 0.8f}, 4.36f},
        };
        for (const Galaxy& g : galaxies) {
            if (!pick)
                colour3(g.colour);
            drawObjectMarker(g.pos, node, g.name, 20, 21, 1.0, nameOf(pick, g.id), g.magnitude, 2);
        }
    }
    if (pick)
        glPopName();
}

void drawWIMStars(bool pick, ScaleWIM* node)
{
    if (pick)
        glPushName(kPickStars);
    if (wimSceneAt(wimEyeSunLogDist).stars == StarRange::HomeOnly) {
        if (!pick)
            colour3(kHomeColour);
        drawObjectMarker(&kFarHomePos, node, "Home", kNoCubes, kNoCubes, 1.0, nameOf(pick, 1), 6.0f, 0);
        if (pick)
            glPopName();
        return;
    }
    // The picked star is drawn by its own mark in a normal frame.
    auto isPicked = [&](const StarObj& s) { return !pick && starPicked && s.hd == pickedStar.hd; };
    auto draw = [&](const StarObj& s, double labelScale, int id) {
        char label[32];
        wimStarLabel(s, label);
        glColor3f(0.6f, 0.6f, 0.4f);
        drawObjectMarker(&s.catalogPos, node, label, kNoCubes, kNoCubes, labelScale, nameOf(pick, id),
                         s.absVMag, 1);
    };
    if (node->brightStarsOn && brightStars) {
        // The number in a hit is the base plus the index into the list, so the list must not be
        // rebuilt between the pass and the reading of its hits.
        for (int i = 0; i < num_bright_stars; ++i) {
            const StarObj& s = brightStars[i];
            if (!isPicked(s))
                draw(s, s.name[0] == '-' ? 0.8 : 0.85, kFirstBrightId + i);
        }
    }
    if (node->nearbyStarsOn) {
        for (int i = 0; i < nearestCount; ++i) {
            const StarObj& s = nearestStars[i];
            // Leaves out what is drawn elsewhere: the Sun belongs to the solar system, and the
            // bright stars have their own loop. When that loop is switched off, the bright ones
            // near the spacecraft are drawn here.
            if (std::strcmp(s.name, "Sun") == 0 || (node->brightStarsOn && s.absVMag < kBrightMagnitude) ||
                isPicked(s))
                continue;
            draw(s, 0.75, kFirstNearestId + i);
        }
    }
    if (pick) {
        glPopName();
        return;
    }
    drawPickedStarMark(node);
    if (node->mstOn && nearestMSTCount > 0 && starList) {
        glColor3f(0.4f, 0.4f, 0.3f);
        // The edges hold indices into the whole star list, not into nearestStars, so both ends are
        // fetched again. An edge with an end that cannot be read is left out.
        for (int i = 0; i < nearestMSTCount; ++i) {
            StarObj a{}, b{};
            if (starList->getStar(&a, nearestMSTEdges[i][0]) != 1 || starList->getStar(&b, nearestMSTEdges[i][1]) != 1)
                continue;
            double pa[3], pb[3];
            toWIMFrame(a.catalogPos, pa, node);
            toWIMFrame(b.catalogPos, pb, node);
            line(pa, pb);
        }
    }
}

void drawWIMSolarSystem(bool pick, ScaleWIM* node)
{
    if (pick)
        glPushName(kPickSolarSystem);
    const SolarRange range = wimSceneAt(wimEyeSunLogDist).solarSystem;
    if (range == SolarRange::SunAndPlanets) {
        const std::time_t t = static_cast<std::time_t>(orreryClockTime(static_cast<std::int64_t>(std::time(nullptr))));
        glPointSize(3.0f);
        glPushMatrix();
        if (!pick)
            glColor3f(0.8f, 0.8f, 0.6f);
        drawObjectMarker(&kSolarHomePos, node, "Sun", kNoCubes, kNoCubes, 1.0, nameOf(pick, 2), 6.0f, 0);
        if (pick)
            wimSunPickPos = kSolarHomePos;
        // Without an ephemeris the loop does not run and the Sun stands alone. A planet whose
        // position cannot be computed is skipped, and its stored pick position stays as it was.
        for (int i = 0; ephemeris && i < kNumPlanets; ++i) {
            double metres[3];
            if (ephemeris->getPosition(i, t, metres) != 0)
                continue;
            // The ephemeris gives metres, hence the power 0. Changing the scale first and rotating
            // afterwards is fine, as a rotation does not touch the power.
            PowerVec pos{metres[0], metres[1], metres[2], 0.0};
            powerVecRescale(powerVecData(pos), node->logScale);
            multMat34Vec3(powerVecData(pos), kEquatorialToGalactic);
            if (!pick)
                colour3(planetColors[i]);
            drawObjectMarker(&pos, node, planetNames[i], kPlanetCubes[i][0], kPlanetCubes[i][1], 1.0,
                             nameOf(pick, i + 3), 6.0f, 0);
            wimPlanetPickPos[i] = pos;
        }
        glPopMatrix();
        glPointSize(1.0f);
    } else if (range == SolarRange::HomeOnly) {
        if (!pick)
            colour3(kHomeColour);
        drawObjectMarker(&kSolarHomePos, node, "Home", kNoCubes, kNoCubes, 1.0, nameOf(pick, 1), 6.0f, 0);
        if (pick)
            wimHomePickPos = kSolarHomePos;
    }
    if (pick)
        glPopName();
}

void drawPickedStarMark(ScaleWIM* node)
{
    if (!starPicked)
        return;
    glColor4f(0.9f, 0.6f, 0.6f, 1.0f);
    char label[32];
    wimStarLabel(pickedStar, label);
    drawObjectMarker(&pickedStar.catalogPos, node, label, kNoCubes, kNoCubes, 1.0, -1, pickedStar.absVMag, 1);
    // Light and depth testing are off only for the line to the spacecraft, so it shows through
    // objects in front of it. Both ends were computed earlier by drawWIM.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    line(wimPickedStarPos, wimCraftPos);
    glPopAttrib();
}

void drawSpacecraft(const ViewRecord* view, ScaleWIM* node)
{
    const double toCraft[3] = {wimCraftPos[0] - wimEyePos[0], wimCraftPos[1] - wimEyePos[1],
                               wimCraftPos[2] - wimEyePos[2]};
    double e = length3(toCraft);
    // In a window centred on the spacecraft it is meant to sit in the middle, so it is not moved
    // out there.
    const bool offsetMode = node->centerMode != kCenterSpacecraft;
    if (offsetMode) {
        const double c = length3(wimCraftPos);
        if (c < kCraftNear && !craftOffsetOn) {
            // A spacecraft exactly at the centre has no direction of its own to move out along.
            const double dir[3] = {c > 0.0 ? wimCraftPos[0] / c : 1.0, c > 0.0 ? wimCraftPos[1] / c : 0.0,
                                   c > 0.0 ? wimCraftPos[2] / c : 0.0};
            // The offset is fixed once, on coming nearer than 0.6, and held until the distance is
            // 0.6 or more again. The drawn spacecraft therefore does not swing about while the
            // true one crosses the centre. From 0.3 along x it is drawn at 1.2 along x.
            for (int i = 0; i < 3; ++i)
                craftOffsetPos[i] = kCraftOffset * dir[i];
            craftOffsetOn = 1;
        } else if (c >= kCraftNear) {
            craftOffsetOn = 0;
        }
    }
    e = std::min(e, kPullIn);

    double dir[3], up[3], right[3];
    viewFrame(view, dir, up, right);
    const double back[3] = {-dir[0], -dir[1], -dir[2]};
    // Column by column the camera's right, up and back axes, so in the local frame the spacecraft
    // looks along minus z.
    const double k[16] = {right[0], right[1], right[2], 0, up[0], up[1], up[2], 0,
                          back[0],  back[1],  back[2],  0, 0,     0,     0,     1};
    craftAngles(node->coordSystem, right, up, back, &craftHeading, &craftPitch);

    glPushMatrix();
    const double* at = offsetMode && craftOffsetOn ? craftOffsetPos : wimCraftPos;
    glTranslated(at[0], at[1], at[2]);
    if (node->compassOn) {
        drawCompass(node, node->coordSystem, right, up, back);
    } else {
        glMultMatrixd(k);
        const double l = 0.025 * e;
        glPointSize(4.0f);
        glColor3f(1.0f, 0.6f, 0.2f);
        glBegin(GL_POINTS);
        glVertex3d(0, 0, 0);
        glEnd();
        glLineWidth(1.0f);
        glBegin(GL_LINES);
        glColor3f(0.8f, 0.2f, 0.2f);
        glVertex3d(0, 0, 0);
        glVertex3d(l, 0, 0);
        glColor3f(0.2f, 0.8f, 0.2f);
        glVertex3d(0, 0, 0);
        glVertex3d(0, l, 0);
        glColor3f(0.2f, 0.2f, 0.8f);
        glVertex3d(0, 0, 0);
        glVertex3d(0, 0, l);
        glEnd();

        // Half height and half width of the view at one and a half axis lengths. A vertical field
        // of view of 90 degrees makes h equal to lp.
        const double lp = 1.5 * l;
        const double h = std::tan(view->fovy / 2.0 * kDeg) * lp;
        const double w = view->aspect * h;
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        float ramp[kPyramidRampSize];
        for (int i = 0; i < kPyramidRampSize; ++i)
            ramp[i] = pyramidRampAlpha(i);
        GLuint texture = makeAlphaRamp(ramp, kPyramidRampSize, GL_CLAMP);
        glEnable(GL_TEXTURE_1D);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        // The texture coordinate is -z / (4 lp): 0 at the tip and 1 at the open end, which spreads
        // the alpha ramp over the full length of the pyramid.
        const double plane[4] = {0, 0, -1.0 / (4.0 * lp), 0};
        glTexGendv(GL_S, GL_OBJECT_PLANE, plane);
        glEnable(GL_TEXTURE_GEN_S);
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        // The translucent sides are tested against depth but do not write it, so they cannot hide
        // what is drawn behind them later.
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
        glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
        glEnable(GL_POINT_SMOOTH);
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_POLYGON_SMOOTH);
        glColor4f(0.7f, 0.7f, 0.7f, 1.0f);
        // The faded pyramid is four times as long as the outline drawn below. The first corner is
        // repeated to close the fan.
        glBegin(GL_TRIANGLE_FAN);
        glVertex3d(0, 0, 0);
        glVertex3d(4 * w, -4 * h, -4 * lp);
        glVertex3d(4 * w, 4 * h, -4 * lp);
        glVertex3d(-4 * w, 4 * h, -4 * lp);
        glVertex3d(-4 * w, -4 * h, -4 * lp);
        glVertex3d(4 * w, -4 * h, -4 * lp);
        glEnd();
        glPopAttrib();
        glDeleteTextures(1, &texture);

        glColor3f(0.7f, 0.7f, 0.7f);
        // One continuous stroke over the four base edges and the four edges to the tip. The edge
        // from the third to the fourth corner is passed twice so that the line need not be lifted.
        const double outline[10][3] = {{w, -h, -lp}, {w, h, -lp},   {-w, h, -lp}, {-w, -h, -lp},
                                       {w, -h, -lp}, {0, 0, 0},     {-w, h, -lp}, {-w, -h, -lp},
                                       {0, 0, 0},    {w, h, -lp}};
        glBegin(GL_LINE_STRIP);
        for (const auto& v : outline)
            glVertex3dv(v);
        glEnd();
    }
    glPopMatrix();
    if (node->cylinderExponent > 0) {
        static const float kCraftDrop[4] = {0.9f, 0.9f, 0.9f, 0.7f};
        drawDropLine(wimCraftPos, node, kCraftDrop, false);
    }
    // Links the displaced drawing to the true position, which is marked by the red point.
    if (offsetMode && craftOffsetOn) {
        glColor3f(1, 1, 1);
        line(wimCraftPos, craftOffsetPos);
        glPointSize(3.0f);
        glColor3f(1, 0, 0);
        glBegin(GL_POINTS);
        glVertex3dv(wimCraftPos);
        glEnd();
        glPointSize(1.0f);
    }
}

// ---- the star lists

void build_bright_starlist()
{
    if (!starList)
        return;
    // Indices run up to and including this number. The first pass counts and the second copies
    // with the same test, so the array is filled exactly.
    const int last = starList->getNumStars();
    StarObj s{};
    int count = 0;
    for (int i = 1; i <= last; ++i)
        if (starList->getStar(&s, i) == 1 && s.absVMag < kBrightMagnitude)
            ++count;
    std::printf("num_bright_stars = %d\n", count);
    // Releases the list of an earlier call. Pointer and count are cleared together, so a return
    // without bright stars leaves an empty list that the drawing can read.
    std::free(brightStars);
    brightStars = nullptr;
    num_bright_stars = 0;
    if (count == 0)
        return;
    brightStars = static_cast<StarObj*>(std::malloc(sizeof(StarObj) * static_cast<size_t>(count)));
    if (!brightStars) {
        std::fprintf(stderr, "Err (build_bright_starlist): failed to allocate memory.\n");
        fatalExit(1);
    }
    for (int i = 1; i <= last; ++i)
        if (starList->getStar(&s, i) == 1 && s.absVMag < kBrightMagnitude)
            brightStars[num_bright_stars++] = s;
}

void setSpacecraftView(const ViewRecord* view)
{
    // The view has to be stored first, because the search measures from spacecraftView. Each call
    // goes through the whole star list.
    spacecraftView = *view;
    findNearestStars();
}

void findNearestStars()
{
    double dist[kNumNearestStars];
    for (double& d : dist)
        d = DBL_MAX;
    nearestCount = 0;
    if (!starList)
        return;
    const PowerVec eye = spacecraftView.viewPos;
    const int last = starList->getNumStars();
    int slot = -1;  // the farthest kept entry, once known
    StarObj s{};
    for (int i = 0; i <= last; ++i) {
        if (starList->getStar(&s, i) != 1)
            continue;
        // Works on a copy brought to the eye's power, so the components can be subtracted
        // directly. The distances share one unit and serve only for comparison.
        PowerVec c = s.catalogPos;
        powerVecRescale(powerVecData(c), eye.p);
        const double dv[3] = {c.x - eye.x, c.y - eye.y, c.z - eye.z};
        const double d = length3(dv);
        // The first stars are taken unseen until the list is full; after that a star must be
        // nearer than the farthest one kept.
        if (nearestCount < kNumNearestStars) {
            nearestStars[nearestCount] = s;
            nearestIndices[nearestCount] = i;
            dist[nearestCount] = d;
            ++nearestCount;
            continue;
        }
        // The farthest entry is looked up again only after a replacement. With distances 3, 9 and
        // 5 kept, a star at 4 replaces the 9, and the next search finds the 5. The list stays
        // unsorted, and on a tie the earlier star remains.
        if (slot < 0) {
            slot = 0;
            for (int k = 1; k < kNumNearestStars; ++k)
                if (dist[k] > dist[slot])
                    slot = k;
        }
        if (d < dist[slot]) {
            nearestStars[slot] = s;
            nearestIndices[slot] = i;
            dist[slot] = d;
            slot = -1;
        }
    }
    // Comes last, since it matches the tree's edges against the finished nearestIndices.
    build_MST();
}

void build_MST()
{
    nearestMSTCount = 0;
    const std::int32_t* edges = starList ? starList->getMST() : nullptr;
    if (!edges) {
        std::fprintf(stderr, "Warning (build_MST): MST not available in starList.\n");
        return;
    }
    // A tree over n points has n - 1 edges, stored as consecutive pairs of star indices. One end
    // among the nearest stars is enough to keep an edge, so lines also lead out of the group.
    const int numEdges = starList->mstNumPoints - 1;
    for (int e = 0; e < numEdges; ++e) {
        const int from = edges[2 * e], to = edges[2 * e + 1];
        for (int j = 0; j < nearestCount; ++j) {
            if (nearestIndices[j] != from && nearestIndices[j] != to)
                continue;
            // Edges beyond the capacity of the table are dropped silently.
            if (nearestMSTCount < kMaxNearestMSTEdges) {
                nearestMSTEdges[nearestMSTCount][0] = from;
                nearestMSTEdges[nearestMSTCount][1] = to;
                ++nearestMSTCount;
            }
        }
    }
}
