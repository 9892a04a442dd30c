/*
 * Moves the camera between ViewRecord values, the GL matrices and the shared globals fovy, aspect
 * and currLogScale. A record from the movie or the default goes through setView into GL, and
 * getCurrentView rebuilds one from the modelview matrix and those globals, so that
 * applyCurrentView can renew the projection from the same camera. reshape renews viewport and
 * projection but leaves the modelview alone. GL and GLUT act on the current window, so functions
 * that switch to the main window put the previous one back.
 */
#include "tools/kelvanor/core/view.h"

#include "foundation/powervec.h"
#include "foundation/vec.h"
#include "tools/kelvanor/core/viewerstate.h"
#include "tools/kelvanor/panel/panel.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Width over height of the drawing area: the part of the window the panel sub-window leaves
// to the view, or the whole window without it. A zero height counts as 1.
double drawingAreaAspect()
{
    // Prefilled with the whole window, since the result of panelViewportArea is not looked at
    // here.
    int area[4] = {0, 0, windowWidth, windowHeight};
    panelViewportArea(area);
    const int h = area[3] > 0 ? area[3] : 1;
    return static_cast<double>(area[2]) / h;
}

}  // namespace

ViewRecord getDefaultView()
{
    ViewRecord v{};
    // The fourth component is a power of ten: 3 times 10^0 becomes distance 1 with power log10(3),
    // about 0.477, once setView normalises it.
    v.viewPos = {0.0, 0.0, 3.0, 0.0};
    v.viewDir[0] = 0.0;
    v.viewDir[1] = 0.0;
    v.viewDir[2] = -1.0;
    v.viewUp[0] = 0.0;
    v.viewUp[1] = 1.0;
    v.viewUp[2] = 0.0;
    v.fovy = 60.0;
    v.aspect = drawingAreaAspect();
    fixAspect = 1;
    return v;
}

void setView(const ViewRecord* view)
{
    int previous = glutGetWindow();
    if (mainWindow > 0)
        glutSetWindow(mainWindow);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // glFrustum takes extents on the near plane, hence the half angle: 60 degrees gives tan(30) *
    // 0.01, about 0.00577. Each sheared case keeps one quarter of the full frustum, so that
    // quarter fills the viewport.
    double top = std::tan(view->fovy / 2.0 * kPi / 180.0) * kNearPlane;
    double right = top * view->aspect;
    switch (shearQuadrant) {
    case 1:
        std::printf("sheared view (zoom to left-top)\n");
        glFrustum(-right, 0, 0, top, kNearPlane, kFarPlane);
        break;
    case 2:
        std::printf("sheared view (zoom to right-top)\n");
        glFrustum(0, right, 0, top, kNearPlane, kFarPlane);
        break;
    case 3:
        std::printf("sheared view (zoom to left-bottom)\n");
        glFrustum(-right, 0, -top, 0, kNearPlane, kFarPlane);
        break;
    case 4:
        std::printf("sheared view (zoom to right-bottom)\n");
        glFrustum(0, right, -top, 0, kNearPlane, kFarPlane);
        break;
    default:
        gluPerspective(view->fovy, view->aspect, kNearPlane, kFarPlane);
        break;
    }

    fovy = view->fovy;
    aspect = view->aspect;

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    PowerVec eye = view->viewPos;
    powerVecNormalize(powerVecData(eye));
    currLogScale = eye.p;
    gluLookAt(eye.x, eye.y, eye.z, eye.x + view->viewDir[0], eye.y + view->viewDir[1],
              eye.z + view->viewDir[2], view->viewUp[0], view->viewUp[1], view->viewUp[2]);

    if (previous > 0)
        glutSetWindow(previous);
    glFlush();
}

// Inverts a rigid transform: the eye is minus the transposed rotation times the translation, which
// holds only while the matrix has no scale or shear. Direction and up are read from its rows.
ViewRecord getCurrentView(const double m[16])
{
    ViewRecord v{};
    const double t[3] = {m[12], m[13], m[14]};
    v.viewPos.x = -(t[0] * m[0] + t[1] * m[1] + t[2] * m[2]);
    v.viewPos.y = -(t[0] * m[4] + t[1] * m[5] + t[2] * m[6]);
    v.viewPos.z = -(t[0] * m[8] + t[1] * m[9] + t[2] * m[10]);
    v.viewPos.p = currLogScale;
    v.viewDir[0] = -m[2];
    v.viewDir[1] = -m[6];
    v.viewDir[2] = -m[10];
    v.viewUp[0] = m[1];
    v.viewUp[1] = m[5];
    v.viewUp[2] = m[9];
    v.fovy = fovy;
    v.aspect = aspect;
    return v;
}

// The main window must be current on entry, because the matrix is read before setView switches
// windows.
void applyCurrentView()
{
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    const ViewRecord view = getCurrentView(m);
    setView(&view);
}

ViewRecord movieViewOrDefault(double frame)
{
    ViewRecord v{};
    if (theMovie && theMovie->getView(frame, &v) == 1)
        return v;
    // This fallback also sets fixAspect; a view from the movie leaves it as it was.
    return getDefaultView();
}

void stepFovy(double* fovyValue, double delta)
{
    double f = *fovyValue;
    // u is 0 at 0.1 degree in both branches, so a step can cross over smoothly: 1.0 with delta
    // -1.7 gives u = -0.8 and 0.1 * exp(-0.1), about 0.0905. The lower limit keeps the logarithm
    // finite on the next call.
    double u = f <= 0.1 ? 8.0 * std::log(f / 0.1) : f - 0.1;
    u += delta;
    if (u <= 0.0) {
        f = 0.1 * std::exp(u / 8.0);
        if (f < 1e-7)
            f = 1e-7;
    } else {
        f = u + 0.1;
        if (f > 179.9)
            f = 179.9;
    }
    *fovyValue = f;
}

void reshape(int width, int height)
{
    int previous = glutGetWindow();
    if (mainWindow > 0)
        glutSetWindow(mainWindow);

    // With the panel sub-window the view gets the part of the window the panel leaves.
    int area[4];
    if (panelViewportArea(area)) {
        glViewport(area[0], area[1], area[2], area[3]);
        glutPostRedisplay();
        windowWidth = area[2];
        windowHeight = area[3];
    } else {
        glViewport(0, 0, width, height);
        windowWidth = width;
        windowHeight = height;
    }

    // Must follow the size updates above, which drawingAreaAspect reads.
    if (fixAspect == 1) {
        aspect = drawingAreaAspect();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(fovy, aspect, kNearPlane, kFarPlane);
        glMatrixMode(GL_MODELVIEW);
    }

    if (previous > 0)
        glutSetWindow(previous);
}

void rotatePointAbout(const float m[16], float p[3], float cx, float cy, float cz)
{
    // Offsets are saved first because p is overwritten in place.
    const float d[3] = {p[0] - cx, p[1] - cy, p[2] - cz};
    // Upper-left 3 x 3 of a column-major matrix: row r, column c at m[c * 4 + r].
    p[0] = cx + m[0] * d[0] + m[4] * d[1] + m[8] * d[2];
    p[1] = cy + m[1] * d[0] + m[5] * d[1] + m[9] * d[2];
    p[2] = cz + m[2] * d[0] + m[6] * d[1] + m[10] * d[2];
}

void clearModelviewTranslation()
{
    int previous = glutGetWindow();
    if (mainWindow > 0)
        glutSetWindow(mainWindow);
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    m[12] = m[13] = m[14] = 0.0;
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(m);
    if (previous > 0)
        glutSetWindow(previous);
}

// Multiplies a pure rotation onto the current matrix. up need not be perpendicular to dir, but
// must not be parallel to it.
void lookAtMatrix(const double dir[3], const double up[3])
{
    double back[3] = {-dir[0], -dir[1], -dir[2]};
    normalize3(back);
    double side[3];
    cross3(up, back, side);
    normalize3(side);
    double newUp[3];
    cross3(back, side, newUp);
    normalize3(newUp);
    // Rows side, up, back: column-major storage.
    const double m[16] = {side[0], newUp[0], back[0], 0.0,
                          side[1], newUp[1], back[1], 0.0,
                          side[2], newUp[2], back[2], 0.0,
                          0.0,     0.0,      0.0,     1.0};
    glMultMatrixd(m);
}

void applyMovieViewAt(double frame)
{
    ViewRecord v = movieViewOrDefault(frame);
    lookAtMatrix(v.viewDir, v.viewUp);
}

double rampWeight(double x, double a, double b, double c, double d)
{
    if (x < a)
        return 0.0;
    if (x < b)
        return (x - a) / (b - a);
    if (x < c)
        return 1.0;
    // Both differences are negative: c = 5, d = 9, x = 8 gives -1 / -4 = 0.25.
    if (x < d)
        return (x - d) / (c - d);
    return 0.0;
}

double clampLerp(double x, double a, double b, double low, double high)
{
    if (x < a)
        return low;
    // With a equal to b this returns before the division by zero.
    if (x >= b)
        return high;
    return low + (high - low) * (x - a) / (b - a);
}
