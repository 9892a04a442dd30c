// A miniature window's frame, picks, keys, mouse, animation and history as a real GLUT
// window on the test display, its callbacks called directly.

#include "tools/kelvanor/wim/wimframe.h"

#include "platform/clock.h"
#include "common_package/glm/src/glm.h"
#include "starlist/starlist.h"
#include "testsupport/gltest.h"
#include "tools/kelvanor/core/input.h"
#include "tools/kelvanor/core/view.h"
#include "tools/kelvanor/core/viewerstate.h"
#include "tools/kelvanor/wim/scalewim.h"
#include "tools/kelvanor/wim/wiminput.h"
#include "tools/kelvanor/wim/wimstate.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

std::int64_t g_wallMillis = 5000000;
std::int64_t fakeWall() { return g_wallMillis; }
int g_modifiers = 0;
int fakeModifiers() { return g_modifiers; }

class WimFrameWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(chdir(KEL_SOURCE_DIR), 0);
        mainWindow = openTestWindow(64, 64);
        setPlatformWallSource(fakeWall);
        setModifierSource(fakeModifiers);
        g_modifiers = 0;
        wimsShown = 1;
        starPicked = 0;
        pickedStar = StarObj{};
        labelDragging = 0;
        spacecraftView = ViewRecord{{0, 0, 0, 0}, {0, 0, -1}, {0, 1, 0}, 45.0, 1.0};
    }
    void TearDown() override
    {
        while (!rootWIMs.empty())
            destroyWIM(rootWIMs.front()->windowId);
        glutMainLoopEvent();
        glutSetWindow(mainWindow);
        setPlatformWallSource(nullptr);
        setModifierSource(nullptr);
        starList = nullptr;
        std::free(brightStars);
        brightStars = nullptr;
        num_bright_stars = 0;
        nearestCount = 0;
        nearestMSTCount = 0;
        animatedWIM = nullptr;
    }
    ScaleWIM* open(double logScale)
    {
        glutInitWindowPosition(200, 60);
        id = createWIM(nullptr, logScale, PowerVec{0, 0, 0, 0}, "Sun");
        ScaleWIM* n = static_cast<ScaleWIM*>(glutGetWindowData());
        EXPECT_NE(n, nullptr);
        n->compassOn = 0;  // the compass stays out of the pixels the tests read
        return n;
    }
    void loadStars()
    {
        list_ = std::make_unique<StarList>();
        static char file[] = KEL_TEST_DATA_DIR "/bright.star";
        char* files[] = {file};
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ASSERT_EQ(list_->readStarFiles(1, files, 1, true), 1);
        starList = list_.get();
        build_bright_starlist();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    }
    // Where a position in metres lies in the window (GL's y from the bottom).
    void project(ScaleWIM* n, PowerVec pos, double* wx, double* wy)
    {
        double m[16], p[16], q[3], wz;
        GLint vp[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        glGetDoublev(GL_PROJECTION_MATRIX, p);
        glGetIntegerv(GL_VIEWPORT, vp);
        eyeOfModelviewHere(m);
        n->center = n->initCenter;
        powerVecRescale(powerVecData(n->center), n->logScale);
        toWIMFrame(pos, q, n);
        gluProject(q[0], q[1], q[2], m, p, vp, wx, wy, &wz);
    }
    static void eyeOfModelviewHere(const double m[16])
    {
        for (int c = 0; c < 3; ++c)
            wimEyePos[c] = -(m[4 * c] * m[12] + m[4 * c + 1] * m[13] + m[4 * c + 2] * m[14]);
    }
    // A selection pass at a window point (GL's y from the bottom).
    void pickAt(ScaleWIM* n, double wx, double wy, int mode)
    {
        n->pressX = static_cast<int>(std::lround(wx));
        n->pressY = n->height - static_cast<int>(std::lround(wy));
        n->pickMode = mode;
        if (mode == 2)
            n->labelPickRequest = 1;
        else
            n->objectPickRequest = 1;
        glutSetWindow(n->windowId);
        wimDisplay();
    }
    int id = 0;
    std::unique_ptr<StarList> list_;
};

TEST_F(WimFrameWindow, PickingAGalaxyTwiceOpensAWindowCentredOnIt)
{
    ScaleWIM* n = open(21.0);  // the eye 10^21.7 m from the Sun: the galaxies are drawn
    double x, y;
    project(n, kLmcPos, &x, &y);
    testing::internal::CaptureStdout();
    pickAt(n, x, y, 1);
    EXPECT_STREQ(n->pickedName, "LMC");
    EXPECT_EQ(std::memcmp(&n->pickedPos, &kLmcPos, sizeof(PowerVec)), 0);
    EXPECT_EQ(rootWIMs.size(), 1u);
    EXPECT_EQ(n->children, nullptr);
    // The next frame rings the picked galaxy with the bundled arrows.
    testing::internal::CaptureStderr();
    wimDisplay();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("Err:"), std::string::npos) << err;
    EXPECT_NE(n->arrowModel, nullptr);

    pickAt(n, x, y, 1);
    EXPECT_EQ(glutGetWindow(), id) << "the pass ends in its own window";
    ASSERT_NE(n->children, nullptr);
    ASSERT_EQ(n->children->size(), 1u);
    const ScaleWIM* child = n->children->front();
    EXPECT_STREQ(child->name, "LMC");
    EXPECT_STREQ(child->initCenterName, "LMC");
    EXPECT_EQ(child->logScale, 21.0);
    EXPECT_EQ(std::memcmp(&child->initCenter, &kLmcPos, sizeof(PowerVec)), 0);

    // A pick of nothing forgets the picked object.
    pickAt(n, 3, 3, 1);
    EXPECT_STREQ(n->pickedName, "None");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(WimFrameWindow, PickingABrightStarSetsThePickedStarAndAgainTurnsTheCamera)
{
    loadStars();
    ScaleWIM* n = open(17.0);
    StarObj brilliant{};
    ASSERT_EQ(starList->getStarByHD(&brilliant, 101), 1);
    double x, y;
    project(n, brilliant.catalogPos, &x, &y);
    testing::internal::CaptureStdout();
    pickAt(n, x, y, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Object Picked is a bright star: HD101\n");
    EXPECT_EQ(starPicked, 1);
    EXPECT_EQ(pickedStar.hd, 101);
    EXPECT_EQ(std::string(hdNumberText).find("101") != std::string::npos, true) << hdNumberText;

    orbiting = 0;
    glutSetWindow(mainWindow);
    ViewRecord v = getDefaultView();
    v.viewPos = PowerVec{0, 0, 0, 16};
    v.viewDir[0] = 0, v.viewDir[1] = 1, v.viewDir[2] = 0;
    v.viewUp[0] = 0, v.viewUp[1] = 0, v.viewUp[2] = 1;
    setView(&v);
    testing::internal::CaptureStdout();
    pickAt(n, x, y, 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(orbiting, 1) << "the second pick turns the main camera toward it";
    EXPECT_EQ(glutGetWindow(), id);
    orbiting = 0;

    // A star pick of an empty place changes nothing.
    pickAt(n, 3, 3, 0);
    EXPECT_EQ(pickedStar.hd, 101);
}

TEST_F(WimFrameWindow, ScreenLabelsArePickedAndDragged)
{
    ScaleWIM* n = open(12.0);
    n->keyChartOn = 1;
    // A left press on the info panel (its box spans x 7..212, y 393 down to 333).
    const int x = 50, glY = 370;
    const int y = n->height - 1 - glY;
    wimMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
    EXPECT_EQ(n->labelPickRequest, 1);
    wimDisplay();
    EXPECT_EQ(n->labelPickRequest, 0);
    EXPECT_EQ(labelDragging, 1);
    EXPECT_EQ(draggedLabel, 2);
    const float before[2] = {n->infoPos[0], n->infoPos[1]};
    wimMotion(x + 20, y - 10);  // 20 right, 10 up
    EXPECT_FLOAT_EQ(n->infoPos[0], before[0] + 20.0f / 400.0f);
    EXPECT_FLOAT_EQ(n->infoPos[1], before[1] + 10.0f / 400.0f);
    wimMouse(GLUT_LEFT_BUTTON, GLUT_UP, x + 20, y - 10);
    EXPECT_EQ(labelDragging, 0);

    // The slider handle: a drag along the slider changes the scale.
    wimDisplay();  // a normal frame sets the slider length
    EXPECT_FLOAT_EQ(n->sliderLength, 200.0f);
    const double u = 200.0 * (12.0 - 0.01) / 26.99;
    pickAt(n, 100 + u, 100 + u * 0.15 + 5, 2);
    EXPECT_EQ(draggedLabel, 5);
    n->buttons = 1;
    n->modifiers = 0;
    n->lastX = 0, n->lastY = 0;
    wimMotion(10, n->height - 1);
    EXPECT_NEAR(n->logScale, 12.0 + 10 * 26.99 / 200.0, 1e-9);
    // The key chart and the slider box.
    pickAt(n, 30, 120, 2);
    EXPECT_EQ(draggedLabel, 1);
    pickAt(n, 180, 100, 2);
    EXPECT_EQ(draggedLabel, 4);
    // Nowhere: no drag.
    pickAt(n, 390, 10, 2);
    EXPECT_EQ(labelDragging, 0);
    n->buttons = 0;
}

TEST_F(WimFrameWindow, TheSliderShowsTheThreeScaleZonesAndTheHandle)
{
    ScaleWIM* n = open(12.0);
    n->textsOn = 0;
    n->powerCubesOn = 0;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawWIM(n, false, false);
    auto at = [](double place) { return static_cast<int>(100 + 200.0 * (place - 0.01) / 26.99); };
    // The middle of each zone, on the slider's centre line: 0.6 of the zone's colour.
    EXPECT_TRUE(nearColour(backPixel(at(10.95), 100), {153, 0, 0}));
    EXPECT_TRUE(nearColour(backPixel(at(17.75), 100), {0, 153, 0}));
    EXPECT_TRUE(nearColour(backPixel(at(21.55), 100), {0, 0, 153}));
    // Between the zones the wedge is empty; the handle sits above and below logScale 12.
    EXPECT_TRUE(nearColour(backPixel(at(14.7), 100), {0, 0, 0}));
    const double u = 200.0 * (12.0 - 0.01) / 26.99, v = u * 0.15;
    EXPECT_TRUE(nearColour(backPixel(static_cast<int>(100 + u), static_cast<int>(100 + v + 6)), {128, 128, 255}));
    EXPECT_TRUE(nearColour(backPixel(static_cast<int>(100 + u), static_cast<int>(100 - v - 6)), {128, 128, 255}));
    // A zone fades out toward its ends.
    const Rgb edge = backPixel(at(9.0) + 1, 100);
    EXPECT_LT(edge.r, 60);
}

TEST_F(WimFrameWindow, ASpacecraftNearTheCentreIsDrawnFartherOut)
{
    ScaleWIM* n = open(12.0);
    craftOffsetOn = 0;
    spacecraftView.viewPos = PowerVec{0.5, 0, 0, 12};
    spacecraftView.viewDir[0] = 1, spacecraftView.viewDir[1] = 0, spacecraftView.viewDir[2] = 0;
    spacecraftView.viewUp[0] = 0, spacecraftView.viewUp[1] = 0, spacecraftView.viewUp[2] = 1;
    drawWIM(n, false, false);
    EXPECT_EQ(craftOffsetOn, 1);
    EXPECT_NEAR(craftOffsetPos[0], 1.2, 1e-12);
    EXPECT_NEAR(craftOffsetPos[1], 0.0, 1e-12);
    EXPECT_NEAR(wimCraftPos[0], 0.5, 1e-12);
    EXPECT_NEAR(craftHeading, 0.0, 1e-9);
    EXPECT_NEAR(craftPitch, 0.0, 1e-9);
    spacecraftView.viewPos = PowerVec{0.7, 0, 0, 12};
    drawWIM(n, false, false);
    EXPECT_EQ(craftOffsetOn, 0);
    // Centred on the spacecraft: never offset.
    n->centerMode = kCenterSpacecraft;
    spacecraftView.viewPos = PowerVec{0.1, 0, 0, 12};
    drawWIM(n, false, false);
    EXPECT_EQ(craftOffsetOn, 0);
    EXPECT_NEAR(wimCraftPos[0], 0.0, 1e-12);

    // The bundled compass model is read once and drawn.
    n->centerMode = kCenterInitial;
    n->compassOn = 1;
    testing::internal::CaptureStderr();
    drawWIM(n, false, false);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("Err:"), std::string::npos) << err;
    EXPECT_EQ(err.find("warning"), std::string::npos) << err;
    ASSERT_NE(n->compassModel, nullptr);
    glmDelete(n->compassModel);
    n->compassModel = nullptr;

    // With its model missing, the frame goes on after the message.
    char empty[] = "/tmp/wimframe_XXXXXX";
    ASSERT_NE(mkdtemp(empty), nullptr);
    ASSERT_EQ(chdir(empty), 0);
    testing::internal::CaptureStderr();
    drawWIM(n, false, false);
    err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(chdir(KEL_SOURCE_DIR), 0);
    rmdir(empty);
    EXPECT_NE(err.find("Err: reading compass model [data/objdata/compass.obj]\n"), std::string::npos) << err;
    GLint depthWrites = 0;
    glGetIntegerv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_TRUE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(WimFrameWindow, KeysToggleCycleAndMoveTheMainCamera)
{
    ScaleWIM* n = open(12.0);
    EXPECT_EQ(n->coordSystem, kCoordGalactic);
    const int cycle[] = {kCoordSupergalactic, kCoordEquatorial, kCoordGalactic};
    for (int want : cycle) {
        wimSpecial(GLUT_KEY_F9, 0, 0);
        EXPECT_EQ(n->coordSystem, want);
    }
    wimKeyboard('s', 0, 0);
    EXPECT_EQ(n->brightStarsOn, 0);
    EXPECT_EQ(n->nearbyStarsOn, 1);
    wimKeyboard('S', 0, 0);
    EXPECT_EQ(n->nearbyStarsOn, 0);
    wimKeyboard('A', 0, 0);
    EXPECT_EQ(n->axesOn, 1);
    // The eye 5 units of 10^12 m out: the cylinder of 10^12 m, then off.
    wimSpecial(GLUT_KEY_F4, 0, 0);
    EXPECT_EQ(n->cylinderExponent, 12);
    wimSpecial(GLUT_KEY_F4, 0, 0);
    EXPECT_EQ(n->cylinderExponent, -1);
    for (int key : {GLUT_KEY_F2, GLUT_KEY_F3, GLUT_KEY_F1}) {
        wimSpecial(key, 0, 0);
        EXPECT_EQ(n->centerMode, key - GLUT_KEY_F1 + 1);
    }

    // PAGE UP moves the main camera 0.05 window units along its view.
    glutSetWindow(mainWindow);
    ViewRecord v = getDefaultView();
    v.viewPos = PowerVec{1, 0, 0, 12};
    v.viewDir[0] = 0, v.viewDir[1] = 1, v.viewDir[2] = 0;
    v.viewUp[0] = 0, v.viewUp[1] = 0, v.viewUp[2] = 1;
    setView(&v);
    glutSetWindow(id);
    wimSpecial(GLUT_KEY_PAGE_UP, 0, 0);
    EXPECT_EQ(glutGetWindow(), id);
    PowerVec eye = spacecraftView.viewPos;
    powerVecRescale(powerVecData(eye), 12.0);
    EXPECT_NEAR(eye.x, 1.0, 1e-9);
    EXPECT_NEAR(eye.y, 0.05, 1e-9);
    // LEFT turns the view one degree about its up vector.
    wimSpecial(GLUT_KEY_LEFT, 0, 0);
    const double* d = spacecraftView.viewDir;
    EXPECT_NEAR(std::atan2(-d[0], d[1]) * 180.0 / M_PI, 1.0, 1e-6);

    // A window without a node.
    glutSetWindow(mainWindow);
    testing::internal::CaptureStderr();
    wimKeyboard('a', 0, 0);
    wimMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: No associated WIM data\nError: No associated WIM data\n");
}

TEST_F(WimFrameWindow, ClicksRequestPicksAndFlicksSpin)
{
    ScaleWIM* n = open(12.0);
    // A right click where it was pressed picks a star; moved, nothing.
    wimMouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 100, 100);
    wimMouse(GLUT_RIGHT_BUTTON, GLUT_UP, 100, 100);
    EXPECT_EQ(n->objectPickRequest, 1);
    EXPECT_EQ(n->pickMode, 0);
    n->objectPickRequest = 0;
    wimMouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 100, 100);
    wimMouse(GLUT_RIGHT_BUTTON, GLUT_UP, 101, 100);
    EXPECT_EQ(n->objectPickRequest, 0);
    g_modifiers = GLUT_ACTIVE_CTRL;
    wimMouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 100, 100);
    wimMouse(GLUT_RIGHT_BUTTON, GLUT_UP, 100, 100);
    EXPECT_EQ(n->objectPickRequest, 1);
    EXPECT_EQ(n->pickMode, 1);
    n->objectPickRequest = 0;
    g_modifiers = 0;

    // A left flick of 20 pixels in the last 50 ms spins the window at 4 degrees per second.
    wimMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 100);
    n->labelPickRequest = 0;
    wimMotion(110, 100);
    wimMotion(130, 100);
    g_wallMillis += 50;
    wimMouse(GLUT_LEFT_BUTTON, GLUT_UP, 130, 100);
    EXPECT_EQ(n->spinOn, 1);
    EXPECT_EQ(animatedWIM, n);
    EXPECT_NEAR(n->spinRate, 4.0f, 1e-5);

    // Each idle step turns it about its centre by rate times the time passed.
    glutSetWindow(id);
    glLoadIdentity();
    glTranslated(0, 0, -5);
    g_wallMillis += 10000;  // 40 degrees about the y axis
    glutSetWindow(mainWindow);
    animateWIM();
    EXPECT_EQ(glutGetWindow(), mainWindow);
    glutSetWindow(id);
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    EXPECT_NEAR(m[0], std::cos(40 * M_PI / 180), 1e-6);
    EXPECT_NEAR(m[8], std::sin(40 * M_PI / 180), 1e-6);
    EXPECT_NEAR(m[14], -5.0, 1e-9) << "the centre stays where it is";

    // A release 0.25 s after the last motion does not spin.
    wimMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 100);
    EXPECT_EQ(n->spinOn, 0);
    wimMotion(130, 100);
    g_wallMillis += 250;
    wimMouse(GLUT_LEFT_BUTTON, GLUT_UP, 130, 100);
    EXPECT_EQ(n->spinOn, 0);
}

TEST_F(WimFrameWindow, TheHistoryKeepsTheLastTwoViews)
{
    open(12.0);
    for (double p : {10.0, 11.0, 12.0}) {
        ViewRecord v = getDefaultView();
        v.viewPos = PowerVec{0, 0, 1, p};
        addHistoryView(&v);
    }
    EXPECT_EQ(historyCount, 2);
    ASSERT_EQ(historyViews.size(), 2u);
    EXPECT_EQ(historyViews[0].viewPos.p, 11.0);
    EXPECT_EQ(historyViews[1].viewPos.p, 12.0);
    glutSetWindow(mainWindow);
    glutSetMenu(historySubMenu);
    EXPECT_EQ(glutGet(GLUT_MENU_NUM_ITEMS), 2);

    glutSetWindow(id);
    EXPECT_EQ(gotoHistoryView(12), 0);
    EXPECT_EQ(gotoHistoryView(9), 0);
    EXPECT_EQ(gotoHistoryView(10), 1);
    EXPECT_EQ(currLogScale, 11.0);
    EXPECT_EQ(spacecraftView.viewPos.p, 11.0);
    EXPECT_EQ(glutGetWindow(), id);

    historyMenu(100);
    EXPECT_EQ(historyCount, 0);
    EXPECT_TRUE(historyViews.empty());
    glutSetMenu(historySubMenu);
    EXPECT_EQ(glutGet(GLUT_MENU_NUM_ITEMS), 0);
    historyMenu(100);  // an empty history: only the menu is detached
    EXPECT_EQ(historyCount, 0);
}

}  // namespace
