/*
 * Draws the measuring aids around a miniature window's centre, converting 10^k metres into window
 * units with the factor 10^(k - logScale). Cubes and cylinder are scaled through the modelview,
 * while a drop line computes the same size in numbers, so its upper end meets the height of the
 * cylinder's top. Cylinder and drop lines both turn into the node's coordinate system, where the
 * cylinder stands along z. Matrix pushes and pops are paired on each path, so the caller's
 * modelview survives. The display lists come from the node and must already exist in the GL
 * context that is current.
 */
#include "tools/kelvanor/wim/scaleaids.h"

#include "foundation/powervec.h"
#include "foundation/vec.h"
#include "tools/kelvanor/core/overlays.h"
#include "tools/kelvanor/wim/scalewim.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>

// Each column is a supergalactic axis in galactic coordinates; x points to (-0.7357, 0.6773, 0).
// The inverse of a rotation is its transpose, which is kGalacticToSupergalacticPoint, so the two
// must change together.
const double kSupergalacticMatrix[16] = {
    -0.735742574804, 0.677261296414, 0.0,            0.0,
    -0.074553778365, -0.080991471307, 0.9939225904,  0.0,
    0.673145302109,  0.731271165817, 0.110081262225, 0.0,
    0.0,             0.0,            0.0,            1.0};

// Undoes the three equatorial rotations of turnIntoCoordSystem; new angles there need a new matrix
// here.
const double kGalacticToEquatorialPoint[16] = {
    -0.05480243, -0.8734206,  -0.48387307, 0.0,
    0.49396852,  -0.44486144, 0.74705648,  0.0,
    -0.867751,   -0.19807756, 0.45582178,  0.0,
    0.0,         0.0,         0.0,         1.0};

const double kGalacticToSupergalacticPoint[16] = {
    -0.735742574804, -0.074553778365, 0.673145302109, 0.0,
    0.677261296414,  -0.080991471307, 0.731271165817, 0.0,
    0.0,             0.9939225904,    0.110081262225, 0.0,
    0.0,             0.0,             0.0,            1.0};

namespace {

constexpr float kCylinderBlue[3] = {0.0f, 0.66f, 1.0f};
// Eight pixels on, eight off, so the complement fills exactly the gaps.
constexpr unsigned short kDropStipple = 0x00FF;

// Cuts towards zero: 3.9 gives 3 and -0.5 gives 0.
int truncInt(double x) { return static_cast<int>(x); }

}  // namespace

void turnIntoCoordSystem(int coordSystem)
{
    // GL applies the last issued rotation to a vertex first: 77.14 degrees about z, then the tilt
    // about x, then 32.93 about z.
    if (coordSystem == kCoordEquatorial) {
        glRotated(32.931377, 0, 0, 1);
        glRotated(-62.88218, 1, 0, 0);
        glRotated(77.14166, 0, 0, 1);
    } else if (coordSystem == kCoordSupergalactic) {
        glMultMatrixd(kSupergalacticMatrix);
    }
}

// The inverse of turnIntoCoordSystem for one point: galactic (-0.7357, 0.6773, 0) becomes
// supergalactic (1, 0, 0), which the turned modelview draws at the original place.
void pointInCoordSystem(int coordSystem, const double p[3], double out[3])
{
    if (coordSystem == kCoordEquatorial) {
        multMat3Vec3(p, kGalacticToEquatorialPoint, out);
    } else if (coordSystem == kCoordSupergalactic) {
        multMat3Vec3(p, kGalacticToSupergalacticPoint, out);
    } else {
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
    }
}

void multMat3Vec3(const double v[3], const double m[16], double out[3])
{
    // out must not be the same array as v, because out[0] is written before v[0] is read for the
    // other rows.
    for (int i = 0; i < 3; ++i)
        out[i] = m[i] * v[0] + m[4 + i] * v[1] + m[8 + i] * v[2];
}

void drawPowerCubes(ScaleWIM* node)
{
    // The eye is in window units, so logScale goes in as the exponent; after normalizing, the
    // exponent is read as the log10 of the eye's distance in metres.
    double v[4] = {wimEyePos[0], wimEyePos[1], wimEyePos[2], node->logScale};
    powerVecNormalize(v);
    const double logDist = v[3];
    const int ownDecade = truncInt(logDist);
    // powerCubeFades must not return more cubes than fit here.
    CubeFade cubes[7];
    const int n = powerCubeFades(logDist, cubes);
    for (int i = 0; i < n; ++i) {
        const int k = cubes[i].k;
        const float alpha = 0.7f * static_cast<float>(cubes[i].alpha);
        glPushMatrix();
        // With logScale 3 the cube k = 5 is 100 units wide.
        const double s = std::pow(10.0, k - node->logScale);
        glScaled(s, s, s);
        glLineWidth(2.0f);
        if (k == ownDecade && node->powerGridOn)
            drawPowerGrid(node, k, alpha);
        else
            drawLabelledCube(k, alpha, "m");
        glPopMatrix();
    }
    glLineWidth(1.0f);
}

void drawPowerGrid(ScaleWIM* node, int k, float alpha)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_POLYGON_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_EXP2);
    const float fogColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glFogfv(GL_FOG_COLOR, fogColour);
    glFogf(GL_FOG_START, 0.0f);
    glFogf(GL_FOG_END, 5.0f);
    // With EXP2 a cube at eye depth 5 keeps exp(-(0.21 * 5)^2), about 0.33, of its colour; the
    // rest is black.
    glFogf(GL_FOG_DENSITY, 0.21f);
    glHint(GL_FOG_HINT, GL_FASTEST);

    // Fading darkens the colour and leaves the opacity at 0.7.
    glColor4f(0.7f * alpha, 0.3f * alpha, 0.3f * alpha, 0.7f);
    // 21 x 21 half-size cubes in the plane y = 0, their centres 10^k metres apart.
    for (int z = -10; z <= 10; ++z) {
        for (int x = -10; x <= 10; ++x) {
            glPushMatrix();
            glTranslated(x, 0, z);
            glScaled(0.5, 0.5, 0.5);
            glCallList(node->cubeList);
            glPopMatrix();
        }
    }
    // Fog ends here so that the frame and the label do not darken with distance.
    glDisable(GL_FOG);

    // The parameter is chosen before enabling, because enabling writes the current colour into
    // whichever one is set at that moment.
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glColor4f(0.5f * alpha, 0.58f * alpha, 1.0f * alpha, 0.7f);
    glCallList(node->frameCubeList);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);

    glPushMatrix();
    glRotated(-90.0, 0, 0, 1);
    glTranslated(0.0, -0.65, -0.7);
    glRotated(90.0, 1, 0, 0);
    drawPowerLabel(k, 0.0015f, "m");
    glPopMatrix();
    glPopAttrib();
}

void drawPowerCylinder(int k, ScaleWIM* node)
{
    glPushMatrix();
    turnIntoCoordSystem(node->coordSystem);
    const double s = std::pow(10.0, k - node->logScale);
    glScaled(s, s, s);
    // The quarter turn about x carries the ring's own y axis, its axis of symmetry, onto z of the
    // coordinate system.
    glPushMatrix();
    glRotated(90.0, 1, 0, 0);
    drawPowerCylinderRing(node);
    glPopMatrix();
    // Together these moves put the label at (0, 0.62, 0), outside the tube's radius of 0.5.
    glRotated(-90.0, 0, 0, 1);
    glRotated(90.0, 0, 1, 0);
    glTranslated(0.0, 0.0, -0.62);
    glRotated(90.0, 1, 0, 0);
    glColor4f(kCylinderBlue[0], kCylinderBlue[1], kCylinderBlue[2], 0.7f);
    drawPowerLabel(k, 0.001f, "m");
    glPopMatrix();
}

void drawPowerCylinderRing(ScaleWIM* node)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    const int noted = glutGetWindow();
    if (node->windowId > 0 && noted != node->windowId)
        glutSetWindow(node->windowId);
    double m[16], inv[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    for (int i = 0; i < 16; ++i)
        inv[i] = m[i];
    if (!invert4d(inv)) {
        std::fprintf(stderr, "Error: cannot invert modelview matrix!\n");
        // The window goes back before the pop, so that the pop meets the attribute stack that was
        // pushed on entry.
        if (noted > 0 && glutGetWindow() != noted)
            glutSetWindow(noted);
        glPopAttrib();
        return;
    }
    // The tube's axis and the direction across it as the eye sees them, the latter back in
    // the tube's own coordinates: s runs from 0 to 1 across the tube's silhouette.
    double axis[3] = {inv[1], inv[5], inv[9]};
    normalize3(axis);
    // The translation column is the tube's centre seen from the eye; its cross product with the
    // axis is perpendicular to both, pointing across the silhouette.
    const double toCentre[3] = {m[12], m[13], m[14]};
    double across[3];
    cross3(toCentre, axis, across);
    normalize3(across);
    const double ex[3] = {inv[0], inv[4], inv[8]};
    const double ey[3] = {inv[1], inv[5], inv[9]};
    const double ez[3] = {inv[2], inv[6], inv[10]};
    double n[3] = {dot3(across, ex), dot3(across, ey), dot3(across, ez)};
    normalize3(n);
    // GL multiplies an eye plane by the inverse of the modelview in force now, so s = n . p + 0.5
    // in the tube's own coordinates. With n = (1, 0, 0), x = -0.5, 0 and 0.5 give s = 0, 0.5 and
    // 1.
    const double plane[4] = {n[0], n[1], n[2], 0.5};
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    glTexGendv(GL_S, GL_EYE_PLANE, plane);

    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The translucent tube is tested against depth but leaves none, so things drawn later inside
    // or behind it still show.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POLYGON_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    // The modelview scales, which would otherwise change the length of the normals.
    glEnable(GL_NORMALIZE);
    glCallList(node->cylinderList);

    glColor4f(kCylinderBlue[0], kCylinderBlue[1], kCylinderBlue[2], 0.3f);
    char text[16];
    for (int angle = 0; angle < 360; angle += 30) {
        std::snprintf(text, sizeof text, "%d", angle);
        glPushMatrix();
        glRotated(angle, 0, 0, 1);
        glTranslated(0.47, 0.0, 0.0);
        glLineWidth(2.0f);
        drawBillboardText(text, 0.0004f, kAlignCentre, 0);
        glPopMatrix();
    }
    if (noted > 0 && glutGetWindow() != noted)
        glutSetWindow(noted);
    glPopAttrib();
}

void drawDropLine(const double p[3], ScaleWIM* node, const float colour[4], bool stippled)
{
    const int k = node->cylinderExponent;
    if (k <= 0)
        return;
    // For k = 4 and logScale 3 this is 10 / 2 = 5 units.
    const double radius = std::pow(10.0, k - node->logScale) / 2.0;  // also the half height
    double q[3];
    glPushMatrix();
    turnIntoCoordSystem(node->coordSystem);
    // The modelview is already turned, so the point needs the opposite turn to stay at p while the
    // line runs along the cylinder's z.
    pointInCoordSystem(node->coordSystem, p, q);
    const double top[3] = {q[0], q[1], radius};
    if (std::sqrt(q[0] * q[0] + q[1] * q[1]) <= radius) {
        glPushAttrib(GL_CURRENT_BIT | GL_POINT_BIT | GL_LINE_BIT);
        glColor4fv(colour);
        glLineWidth(0.5f);
        if (stippled) {
            glEnable(GL_LINE_STIPPLE);
            // Two passes over the same segment: the first draws the pattern in the given colour,
            // the second its complement in white. The pattern restarts with each segment, so both
            // begin at the top and the dashes alternate.
            glLineStipple(1, kDropStipple);
            glBegin(GL_LINES);
            glVertex3dv(top);
            glVertex3dv(q);
            glEnd();
            glLineStipple(1, static_cast<unsigned short>(~kDropStipple));
            glColor3ub(255, 255, 255);
            glBegin(GL_LINES);
            glVertex3dv(top);
            glVertex3dv(q);
            glEnd();
            glDisable(GL_LINE_STIPPLE);
        } else {
            glBegin(GL_LINES);
            glVertex3dv(top);
            glVertex3dv(q);
            glEnd();
        }
        // The dot takes the colour current by now: white after the stippled passes, the given
        // colour otherwise.
        glPointSize(4.0f);
        glBegin(GL_POINTS);
        glVertex3dv(top);
        glEnd();
        glPopAttrib();
    }
    glPopMatrix();
}
