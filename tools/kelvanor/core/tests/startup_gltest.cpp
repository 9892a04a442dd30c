// The start-up sequence of the program on a real display: the window opens at the movie's
// frame size, and its view becomes 640 by 640 once the scene is set up, with the control
// panel beside it.

#include "movie/movierecord.h"
#include "testsupport/gltest.h"
#include "tools/kelvanor/core/scene.h"
#include "tools/kelvanor/core/startup.h"
#include "tools/kelvanor/core/viewerstate.h"
#include "tools/kelvanor/panel/panelstate.h"
#include "toolkit/glui.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

TEST(Startup, WindowSizesFirstViewAndTitle)
{
    if (!haveDisplay())
        std::exit(kSkipExitCode);
    std::string program = "kelvanor";
    std::string script = KEL_TEST_DATA_DIR "/movie91.script";
    std::string stars = KEL_TEST_DATA_DIR "/scene/stars.star";
    setenv("TOPDIR", KEL_TEST_DATA_DIR "/scene", 1);
    char* argv[] = {&program[0], &script[0], &stars[0], nullptr};

    EXPECT_EQ(startViewer(3, argv), 2);
    EXPECT_EQ(windowWidth, 320);
    EXPECT_EQ(windowHeight, 200);
    openMainWindow(3, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 320);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 200);
    EXPECT_EQ(glutGetWindow(), mainWindow);

    initGL(1, argv + 2);
    EXPECT_EQ(windowWidth, 640);
    EXPECT_EQ(windowHeight, 640);
    EXPECT_EQ(panelEnabled, 1);
    EXPECT_EQ(useMenus, 0);
    EXPECT_EQ(std::string(windowTitle), "kelvanor 1.9 [" + stars + "]");
    EXPECT_EQ(currentFrame, 0.0);
    EXPECT_NEAR(currLogScale, std::log10(3.0), 1e-12);  // frame 0 of the movie at (0, 0, 3)
    EXPECT_EQ(fovy, 60.0);
    EXPECT_EQ(aspect, 1.6);

    testing::internal::CaptureStdout();
    finishMainWindow();
    std::string out = testing::internal::GetCapturedStdout();
    // The test server reports a mouse with more than three buttons.
    EXPECT_NE(out.find("warning: 3 buttons mouse is prefered for this application.\n\n"),
              std::string::npos);

    // The control panel widens the window by its 207 pixels; the view keeps 640 by 640.
    ASSERT_NE(panelGlui, nullptr);
    auto mainSize = [](int which) {
        glutSetWindow(mainWindow);
        return glutGet(which);
    };
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((mainSize(GLUT_WINDOW_WIDTH) != 847 || windowWidth != 640 || windowHeight != 640) &&
           std::chrono::steady_clock::now() < until) {
        glutMainLoopEvent();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(mainSize(GLUT_WINDOW_WIDTH), 847);
    EXPECT_EQ(mainSize(GLUT_WINDOW_HEIGHT), 640);
    EXPECT_EQ(panelGlui->win_w, 207);
    EXPECT_EQ(windowWidth, 640);
    EXPECT_EQ(windowHeight, 640);
    EXPECT_EQ(aspect, 1.0);  // the reshape follows the drawing area

    // A script without key frames has no view for frame 0: the default view is applied.
    delete theMovie;
    theMovie = nullptr;
    std::snprintf(scriptFileName, sizeof scriptFileName, "%s", KEL_TEST_DATA_DIR "/nokeys.script");
    initViewer();
    ASSERT_NE(theMovie, nullptr);
    EXPECT_EQ(windowWidth, 400);
    EXPECT_EQ(windowHeight, 300);
    currLogScale = 0.0;
    fovy = 10.0;
    deleteScene();
    initGL(1, argv + 2);
    EXPECT_EQ(currentFrame, 0.0);
    EXPECT_NEAR(currLogScale, std::log10(3.0), 1e-12);
    EXPECT_EQ(fovy, 60.0);
    EXPECT_DOUBLE_EQ(aspect, 400.0 / 300.0);
    delete theMovie;
    theMovie = nullptr;
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutDestroyWindow(mainWindow);
}

}  // namespace
