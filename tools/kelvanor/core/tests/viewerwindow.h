#pragma once

// A 640 x 640 test window set up as the viewer's main window, with the viewer's GL state and
// the scene of the test catalogue (its star settings under the data root of the fixture).

#include "testsupport/gltest.h"
#include "tools/kelvanor/core/startup.h"
#include "tools/kelvanor/core/view.h"
#include "tools/kelvanor/core/viewerstate.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstdlib>

// The fixture tree: stars.star, movie3.script and data/stardata/kelvanor.txt.
#define KEL_SCENE_DIR KEL_TEST_DATA_DIR "/scene"

inline void openViewerWindow()
{
    static bool open = false;
    if (open)
        return;
    open = true;
    mainWindow = openTestWindow(640, 640);
    windowWidth = 640;
    windowHeight = 640;
    setenv("TOPDIR", KEL_SCENE_DIR, 1);
    static char stars[] = KEL_SCENE_DIR "/stars.star";
    char* files[] = {stars, nullptr};
    initGL(1, files);
    // The scene makes closing the main window end the program; a test keeps running.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
}

// The test catalogue's and test movie's first camera: at the Sun, down galactic +x, +z up,
// 60 degrees.
inline void lookDownX()
{
    ViewRecord v = getDefaultView();
    v.viewPos = {0.0, 0.0, 0.0, 13.0};
    v.viewDir[0] = 1.0;
    v.viewDir[1] = v.viewDir[2] = 0.0;
    v.viewUp[0] = v.viewUp[1] = 0.0;
    v.viewUp[2] = 1.0;
    v.fovy = 60.0;
    v.aspect = 1.0;
    setView(&v);
}

inline void modelview(double m[16]) { glGetDoublev(GL_MODELVIEW_MATRIX, m); }
inline void projection(double m[16]) { glGetDoublev(GL_PROJECTION_MATRIX, m); }

// Largest element difference of two 4 x 4 matrices.
inline double matrixDiff(const double a[16], const double b[16])
{
    double d = 0.0;
    for (int i = 0; i < 16; ++i)
        d = std::fmax(d, std::fabs(a[i] - b[i]));
    return d;
}
