// The scene's input hooks driven through the viewer's callbacks and directly: the key table,
// the right-button pick in a real render, hovering over and dragging the photo overlay and
// the examine windows, turns about the picked star against closed-form matrices, the lock.

#include "foundation/powervec.h"
#include "starlist/starlist.h"
#include "tools/kelvanor/core/frameloop.h"
#include "tools/kelvanor/core/scene.h"
#include "tools/kelvanor/core/scenehooks.h"
#include "tools/kelvanor/core/tests/pickedcatalogue.h"
#include "tools/kelvanor/core/tests/testmatrices.h"

#include <GL/freeglut.h>

#include <array>
#include <iterator>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kParsecLog = 16.4894;

// M applied to a point.
std::array<double, 3> apply(const Mat& m, const double p[3])
{
    std::array<double, 3> out;
    for (int r = 0; r < 3; ++r)
        out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
    return out;
}

// Display calls of the main window, counted to see whether a redisplay was posted.
int g_displays = 0;
void countingDisplay() { ++g_displays; }
void quietDisplay() {}

// A second window: made current before a hook runs, it shows whether the hook called
// viewChanged (which leaves the main window current).
int otherWindow()
{
    static int id = 0;
    if (id == 0) {
        id = openTestWindow(32, 32);
        glutDisplayFunc(quietDisplay);
        glutSetWindow(mainWindow);
    }
    return id;
}

// Every display flag a key of the hook may change.
struct Flags {
    int* flag;
    const char* name;
};
const Flags kAllFlags[] = {
    {&showAnchor, "showAnchor"},
    {&showGridDetail, "showGridDetail"},
    {&showEquatorialGrid, "showEquatorialGrid"},
    {&showGalacticGrid, "showGalacticGrid"},
    {&showMilkyWay, "showMilkyWay"},
    {&showConstellationBounds, "showConstellationBounds"},
    {&showConstellationLines, "showConstellationLines"},
    {&showConstellationNames, "showConstellationNames"},
    {&showStars, "showStars"},
    {&showMST, "showMST"},
    {&showSolarSystem, "showSolarSystem"},
    {&showVelocityErrors, "showVelocityErrors"},
    {&showVelocityTrails, "showVelocityTrails"},
    {&showImage, "showImage"},
    {&showExoplanets, "showExoplanets"},
    {&showImageOverlay, "showImageOverlay"},
    {&showStarInfo, "showStarInfo"},
    {&showTexturedStars, "showTexturedStars"},
    {&showSun, "showSun"},
    {&viewLocked, "viewLocked"},
    {&showAxes, "showAxes"},
    {&showExamineWindows, "showExamineWindows"},
};

std::vector<int> snapshot()
{
    std::vector<int> v;
    for (const Flags& f : kAllFlags)
        v.push_back(*f.flag);
    return v;
}

class SceneHooks : public PickedCatalogueViewer {
protected:
    void SetUp() override
    {
        PickedCatalogueViewer::SetUp();
        if (HasFatalFailure())
            return;
        glutSetWindow(mainWindow);
        glutDisplayFunc(countingDisplay);

        for (const Flags& f : kAllFlags)
            *f.flag = 0;
        mPrefixPending = 0;
        pickRequest = 0;
        logScaleSpinner = 0.0f;
        overlayRect = DragRect{};
        numExamineWindows = 1;
        currentExamineWindow = 0;
        hoveredExamineWindow = -1;
        examineWindows[0].rect = DragRect{20, 20, 25, 25, 0};
        noRedisplayPending();
    }
    void TearDown() override
    {
        glutSetWindow(mainWindow);
        glutDisplayFunc(quietDisplay);
        PickedCatalogueViewer::TearDown();
    }

    void installSceneHooks()
    {
        keyboardHook = sceneKeyboardHook;
        mouseHook = sceneMouseHook;
        motionHook = sceneMotionHook;
        passiveMotionHook = scenePassiveMotionHook;
    }

    // Runs GLUT's pending work: true when it displayed the main window.
    bool redisplayPosted()
    {
        g_displays = 0;
        glutMainLoopEvent();
        glutSetWindow(mainWindow);
        return g_displays > 0;
    }
    void noRedisplayPending()
    {
        for (int i = 0; i < 3; ++i)
            redisplayPosted();
    }
};

TEST(SceneHooksInstalled, TheScenesStartUpInstallsTheFourHooks)
{
    openViewerWindow();
    EXPECT_EQ(keyboardHook, sceneKeyboardHook);
    EXPECT_EQ(mouseHook, sceneMouseHook);
    EXPECT_EQ(motionHook, sceneMotionHook);
    EXPECT_EQ(passiveMotionHook, scenePassiveMotionHook);
}

TEST_F(SceneHooks, KeyTable)
{
    struct Case {
        unsigned char key;
        int* flag;  // the one flag the key toggles; null: none
        int result;
        bool redisplay;
    };
    const Case cases[] = {
        {'A', &showAnchor, 1, true},
        {'D', &showGridDetail, 1, true},
        {'d', &showGridDetail, 1, true},
        {'E', &showEquatorialGrid, 1, true},
        {'G', &showGalacticGrid, 1, true},
        {'M', &showMilkyWay, 1, true},
        {'S', &showConstellationBounds, 1, true},  // the boundaries, not the stars
        {'T', &showMST, 1, true},
        {'U', &showSolarSystem, 1, true},
        {'\\', &showImage, 1, true},
        {'e', &showExoplanets, 1, true},
        {'o', &showImageOverlay, 1, true},
        {'p', &showStarInfo, 1, true},
        {'t', &showTexturedStars, 1, true},
        {'u', &showSun, 1, true},
        {'y', &showVelocityTrails, 1, true},
        // The lock's control redisplays; Tab and '|' run the panel's controls (the panel's
        // tests cover them).
        {'l', &viewLocked, 1, true},
        {'L', &viewLocked, 1, true},
        // Keys outside the table reach the viewer.
        {'a', nullptr, 0, false},
        {'B', nullptr, 0, false},
        {'P', nullptr, 0, false},
        {'q', nullptr, 0, false},
        {27, nullptr, 0, false},
        {'O', nullptr, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key '" << c.key << "'");
        for (int start = 0; start <= 1; ++start) {
            for (const Flags& f : kAllFlags)
                *f.flag = start;
            std::vector<int> expected = snapshot();
            for (size_t i = 0; i < std::size(kAllFlags); ++i)
                if (kAllFlags[i].flag == c.flag)
                    expected[i] = 1 - start;
            glutSetWindow(otherWindow());
            testing::internal::CaptureStderr();
            EXPECT_EQ(sceneKeyboardHook(c.key, 5, 6), c.result);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            // Only keys the hook leaves to the viewer tell the miniature windows of a change.
            EXPECT_EQ(glutGetWindow() == mainWindow, c.result == 0);
            glutSetWindow(mainWindow);
            EXPECT_EQ(snapshot(), expected);
            EXPECT_EQ(redisplayPosted(), c.redisplay);
            EXPECT_EQ(mPrefixPending, 0);
        }
    }
    viewLocked = 0;
}

TEST_F(SceneHooks, StarSizeKeysStayWithinTheirLimits)
{
    starSize = 0.9f;
    EXPECT_EQ(sceneKeyboardHook('+', 0, 0), 1);
    EXPECT_FLOAT_EQ(starSize, 0.945f);
    EXPECT_DOUBLE_EQ(starList->params.texScale, starSize);
    EXPECT_TRUE(redisplayPosted());
    for (int i = 0; i < 100; ++i)
        sceneKeyboardHook('+', 0, 0);
    EXPECT_EQ(starSize, 15.0f);
    EXPECT_EQ(starList->params.texScale, 15.0);
    for (int i = 0; i < 200; ++i)
        sceneKeyboardHook('-', 0, 0);
    EXPECT_EQ(starSize, 0.01f);
    EXPECT_DOUBLE_EQ(starList->params.texScale, starSize);
    sceneKeyboardHook('+', 0, 0);
    EXPECT_FLOAT_EQ(starSize, 0.0105f);
    starSize = 0.9f;
}

TEST_F(SceneHooks, ConstellationKeyStepsThroughFourStates)
{
    const int expected[][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}};
    for (const auto& e : expected) {
        EXPECT_EQ(sceneKeyboardHook('s', 0, 0), 1);
        EXPECT_EQ(showConstellationLines, e[0]);
        EXPECT_EQ(showConstellationNames, e[1]);
        EXPECT_EQ(showConstellationBounds, 0);
        EXPECT_TRUE(redisplayPosted());
    }
}

TEST_F(SceneHooks, VelocityErrorKeyReportsTheNewState)
{
    struct Case {
        int trails, errors;
        const char* message;
    };
    const Case cases[] = {
        {1, 1, "hide error of star velocity vector\n"},
        {0, 1, "hide error of star velocity vector\n"},
        {1, 0, "show error of star velocity vector\n"},
        {0, 0, "please check the flag on showing star velocity vector or press [y]\n"},
    };
    for (const Case& c : cases) {
        showVelocityTrails = c.trails;
        showVelocityErrors = c.errors;
        testing::internal::CaptureStderr();
        EXPECT_EQ(sceneKeyboardHook('Y', 0, 0), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(showVelocityErrors, 1 - c.errors);
        EXPECT_EQ(showVelocityTrails, c.trails);
        EXPECT_TRUE(redisplayPosted());
    }
}

// Through the viewer's key callback: what the prefix consumes, and what reaches the viewer.
TEST_F(SceneHooks, RolloutPrefixTakesTheNextKey)
{
    installSceneHooks();
    const int flagB = drawFlagB;  // the viewer's own 'm' toggles it

    keyboard('m', 0, 0);
    EXPECT_EQ(mPrefixPending, 1);
    EXPECT_EQ(drawFlagB, flagB);
    EXPECT_FALSE(redisplayPosted());
    // '-' closes the rollouts and is consumed; no viewChanged after the prefix.
    glutSetWindow(otherWindow());
    EXPECT_EQ(sceneKeyboardHook('-', 0, 0), 1);
    EXPECT_NE(glutGetWindow(), mainWindow);
    glutSetWindow(mainWindow);
    EXPECT_EQ(mPrefixPending, 0);

    // A letter no rollout has reaches the viewer: 'x' plays every frame.
    playEveryFrame = 0;
    keyboard('m', 0, 0);
    testing::internal::CaptureStderr();
    keyboard('x', 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Play every frame\n");
    EXPECT_EQ(playEveryFrame, 1);
    EXPECT_EQ(mPrefixPending, 0);

    // A second 'm' is a rollout letter, not a new prefix: it reaches the viewer.
    keyboard('m', 0, 0);
    keyboard('m', 0, 0);
    EXPECT_EQ(mPrefixPending, 0);
    EXPECT_NE(drawFlagB, flagB);
    keyboard('m', 0, 0);
    keyboard('m', 0, 0);
    EXPECT_EQ(drawFlagB, flagB);

    // A table key after the prefix is a rollout letter too: '+' leaves the star size alone.
    starSize = 0.9f;
    keyboard('m', 0, 0);
    keyboard('+', 0, 0);
    EXPECT_EQ(starSize, 0.9f);
}

TEST_F(SceneHooks, RightClickOnARenderedStarPicksIt)
{
    installSceneHooks();
    const StarObj alpha = recordByHD(128620);
    const double dir[3] = {alpha.pos.x, alpha.pos.y, alpha.pos.z};
    viewFromTheSun(dir);
    spinning = 1;

    mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 320, 320);
    EXPECT_EQ(pickRequest, 1);
    EXPECT_EQ(pickX, 320);
    EXPECT_EQ(pickY, 321);  // windowHeight - the bottom-up y
    EXPECT_TRUE(redisplayPosted());
    // The hook does not consume the click: the viewer's press stops the spin.
    EXPECT_EQ(spinning, 0);
    EXPECT_EQ(lastMouseY, 319);

    display();  // the pick pass
    mouse(GLUT_RIGHT_BUTTON, GLUT_UP, 320, 320);
    EXPECT_EQ(pickRequest, 0);
    EXPECT_EQ(starPicked, 1);
    EXPECT_EQ(pickedStar.hd, 128620);
    EXPECT_STREQ(hdNumberText, "128620");
    EXPECT_STREQ(commonNameText, "Alpha Centauri");
    EXPECT_STREQ(spTypeText, "G2.0(V)");
}

TEST_F(SceneHooks, RightClickOnEmptySkyMakesTheAnchor)
{
    installSceneHooks();
    const double down[3] = {0.0, 0.0, -1.0};  // toward the south galactic pole: no star there
    viewFromTheSun(down);
    logScaleSpinner = 16.0f;
    starPicked = 1;

    mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 100, 200);
    display();
    mouse(GLUT_RIGHT_BUTTON, GLUT_UP, 100, 200);
    EXPECT_EQ(starPicked, 0);
    EXPECT_EQ(pickedStar.hd, -2);
    EXPECT_STREQ(commonNameText, "anchor");
    EXPECT_STREQ(hdNumberText, "");
    // The rotation of this view is the identity: the direction follows from the frustum; the
    // pick stands at (100, 201) from the top, and the anchor one row under it.
    const double t = std::tan(30.0 * kPi / 180.0);
    const double d[3] = {(2.0 * 100 / 640 - 1.0) * t, (2.0 * (640 - 201 - 1) / 640 - 1.0) * t, -1.0};
    const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + 1.0);
    EXPECT_NEAR(anchorStar.pos.x, d[0] / n, 1e-6);
    EXPECT_NEAR(anchorStar.pos.y, d[1] / n, 1e-6);
    EXPECT_NEAR(anchorStar.pos.z, d[2] / n, 1e-6);
    EXPECT_DOUBLE_EQ(anchorStar.pos.p, 19.5);
}

TEST_F(SceneHooks, OnlyAPlainRightPressRequestsAPick)
{
    struct Case {
        int button, state, modifiers;
        bool picks;
    };
    const Case cases[] = {
        {GLUT_RIGHT_BUTTON, GLUT_DOWN, 0, true},
        {GLUT_RIGHT_BUTTON, GLUT_DOWN, GLUT_ACTIVE_SHIFT, false},
        {GLUT_RIGHT_BUTTON, GLUT_DOWN, GLUT_ACTIVE_CTRL, false},
        {GLUT_RIGHT_BUTTON, GLUT_DOWN, GLUT_ACTIVE_ALT, false},
        {GLUT_RIGHT_BUTTON, GLUT_UP, 0, false},
        {GLUT_LEFT_BUTTON, GLUT_DOWN, 0, false},
        {GLUT_MIDDLE_BUTTON, GLUT_DOWN, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << " state " << c.state << " mods "
                                        << c.modifiers);
        pickRequest = 0;
        pickX = pickY = -7;
        mouseModifiers = c.modifiers;
        glutSetWindow(otherWindow());
        EXPECT_EQ(sceneMouseHook(c.button, c.state, 40, 100), 0);
        EXPECT_EQ(glutGetWindow(), mainWindow);  // viewChanged in every case
        EXPECT_EQ(pickRequest, c.picks ? 1 : 0);
        EXPECT_EQ(pickX, c.picks ? 40 : -7);
        EXPECT_EQ(pickY, c.picks ? 540 : -7);
        EXPECT_EQ(redisplayPosted(), c.picks);
    }
    pickRequest = 0;
}

TEST_F(SceneHooks, RightDragWithoutAPickedStarMovesTheAnchor)
{
    installSceneHooks();
    logScaleSpinner = 2.0f;
    const Mat m0 = currentModelview();
    mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 100, 100);
    pickRequest = 0;
    noRedisplayPending();

    motion(150, 200);
    EXPECT_EQ(currentModelview(), m0);
    EXPECT_EQ(prevMouseX, -1);  // consumed: the viewer's drag did not run
    EXPECT_EQ(lastMouseX, 150);
    EXPECT_EQ(lastMouseY, 439);
    EXPECT_TRUE(redisplayPosted());
    EXPECT_EQ(pickedStar.hd, -2);
    EXPECT_EQ(starPicked, 0);
    // The default view's rotation is the identity: the anchor lies under the GLUT point.
    const double t = std::tan(30.0 * kPi / 180.0);
    const double d[3] = {(2.0 * 150 / 640 - 1.0) * t, (2.0 * (640 - 200 - 1) / 640 - 1.0) * t, -1.0};
    const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + 1.0);
    EXPECT_NEAR(anchorStar.pos.x, d[0] / n, 1e-6);
    EXPECT_NEAR(anchorStar.pos.y, d[1] / n, 1e-6);
    EXPECT_NEAR(anchorStar.pos.z, d[2] / n, 1e-6);
    EXPECT_DOUBLE_EQ(anchorStar.pos.p, 5.5);
    mouse(GLUT_RIGHT_BUTTON, GLUT_UP, 150, 200);

    // With a star picked, or with a modifier held, the drag is the viewer's.
    struct Case {
        int picked, modifiers;
    };
    for (const Case c : {Case{1, 0}, Case{0, GLUT_ACTIVE_SHIFT}}) {
        starPicked = c.picked;
        driven::g_modifiers = c.modifiers;
        anchorStar.pos = {1.0, 0.0, 0.0, kParsecLog};
        mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 100, 100);
        glutSetWindow(otherWindow());
        EXPECT_EQ(sceneMotionHook(130, 500), 0);
        EXPECT_EQ(glutGetWindow(), mainWindow);  // viewChanged
        EXPECT_EQ(anchorStar.pos.x, 1.0);
        motion(130, 140);
        EXPECT_EQ(prevMouseX, 100);
        mouse(GLUT_RIGHT_BUTTON, GLUT_UP, 130, 140);
    }
    pickRequest = 0;
}

class AboutPickedStar : public SceneHooks {
protected:
    void SetUp() override
    {
        SceneHooks::SetUp();
        installSceneHooks();
        // An eye off the origin's line of sight.
        ViewRecord v = getDefaultView();
        v.viewPos = {0.6, 0.2, 1.0, 0.0};
        setView(&v);
        currLogScale = 0.0;  // scene units of exactly 1 m for the distance test
        pickedStar = recordByHD(48915);
        pickedStar.pos = {1.0, 2.0, 2.0, 0.0};  // 3 m out along (1, 2, 2) / 3
        powerVecNormalize(powerVecData(pickedStar.pos));
        starPicked = 1;
        driven::g_modifiers = GLUT_ACTIVE_SHIFT;
    }
    // A press at (300, 300), then a move by (dx, dy) GLUT pixels.
    void drag(int button, int dx, int dy)
    {
        mouse(button, GLUT_DOWN, 300, 300);
        noRedisplayPending();
        motion(300 + dx, 300 + dy);
    }
};

TEST_F(AboutPickedStar, ShiftLeftDragRollsAboutTheStarsDirection)
{
    mouseSensitivity = 2.0;
    const Mat m0 = currentModelview();
    drag(GLUT_LEFT_BUTTON, 20, 7);
    // M R, R turning 20 * 0.5 * 0.3 * 2 degrees about the star's direction.
    EXPECT_LT(maxDiff(currentModelview(), mul(m0, rotation(6.0, 1.0, 2.0, 2.0))), 1e-6);
    EXPECT_EQ(prevMouseX, -1);  // consumed
    EXPECT_EQ(lastMouseX, 320);
    EXPECT_EQ(lastMouseY, 332);
    EXPECT_TRUE(redisplayPosted());
    // The star's direction in the eye's frame stays put.
    const double dir[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3};
    const Mat m1 = currentModelview();
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(m1[r] * dir[0] + m1[4 + r] * dir[1] + m1[8 + r] * dir[2],
                    m0[r] * dir[0] + m0[4 + r] * dir[1] + m0[8 + r] * dir[2], 1e-6);
    mouse(GLUT_LEFT_BUTTON, GLUT_UP, 320, 307);

    // A move straight up turns nothing, still consumed, and keeps the last position.
    drag(GLUT_LEFT_BUTTON, 0, -30);
    EXPECT_EQ(currentModelview(), m1);
    EXPECT_EQ(lastMouseY, 339);
    EXPECT_FALSE(redisplayPosted());
    mouse(GLUT_LEFT_BUTTON, GLUT_UP, 300, 270);
}

TEST_F(AboutPickedStar, ShiftMiddleDragTurnsTheViewAboutTheStar)
{
    const Mat m0 = currentModelview();
    drag(GLUT_MIDDLE_BUTTON, 30, 40);  // bottom-up (30, -40)
    const double p[3] = {1.0, 2.0, 2.0};
    const std::array<double, 3> c = apply(m0, p);
    const Mat expected = mul(mul(mul(translation(c[0], c[1], c[2]), rotation(25.0, 0.8, 0.6, 0.0)),
                                 translation(-c[0], -c[1], -c[2])),
                             m0);
    const Mat m1 = currentModelview();
    EXPECT_LT(maxDiff(m1, expected), 1e-6);
    const std::array<double, 3> c1 = apply(m1, p);
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(c1[r], c[r], 1e-6);  // the star stays where the eye sees it
    EXPECT_EQ(prevMouseX, -1);
    EXPECT_EQ(lastMouseX, 330);
    EXPECT_TRUE(redisplayPosted());
    mouse(GLUT_MIDDLE_BUTTON, GLUT_UP, 330, 340);

    // 10 scene units away or more: nothing turns, the drag is still consumed.
    pickedStar.pos.p = 1.0;
    drag(GLUT_MIDDLE_BUTTON, 30, 40);
    EXPECT_EQ(currentModelview(), m1);
    EXPECT_EQ(prevMouseX, -1);
    EXPECT_FALSE(redisplayPosted());
    mouse(GLUT_MIDDLE_BUTTON, GLUT_UP, 330, 340);

    // Just inside: it turns.
    pickedStar.pos.p = 0.999;
    drag(GLUT_MIDDLE_BUTTON, 30, 40);
    EXPECT_GT(maxDiff(currentModelview(), m1), 1e-3);
    mouse(GLUT_MIDDLE_BUTTON, GLUT_UP, 330, 340);
}

TEST_F(AboutPickedStar, OtherDragsAreTheViewers)
{
    struct Case {
        const char* name;
        int picked, modifiers, button;
    };
    const Case cases[] = {
        {"no star picked, SHIFT + left: the viewer's roll", 0, GLUT_ACTIVE_SHIFT, GLUT_LEFT_BUTTON},
        {"SHIFT + right", 1, GLUT_ACTIVE_SHIFT, GLUT_RIGHT_BUTTON},
        {"SHIFT + CTRL + left", 1, GLUT_ACTIVE_SHIFT | GLUT_ACTIVE_CTRL, GLUT_LEFT_BUTTON},
        {"left alone", 1, 0, GLUT_LEFT_BUTTON},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        starPicked = c.picked;
        driven::g_modifiers = c.modifiers;
        drag(c.button, 20, 10);
        EXPECT_EQ(prevMouseX, 300);  // the viewer's own drag ran
        mouse(c.button, GLUT_UP, 320, 310);
    }
}

TEST_F(SceneHooks, LockedViewSwallowsDragsButNotClicksOrKeys)
{
    installSceneHooks();
    keyboard('l', 0, 0);
    ASSERT_EQ(viewLocked, 1);
    const Mat m0 = currentModelview();
    struct Case {
        int button, modifiers, picked;
    };
    const Case cases[] = {
        {GLUT_LEFT_BUTTON, 0, 0},
        {GLUT_MIDDLE_BUTTON, 0, 0},
        {GLUT_LEFT_BUTTON, GLUT_ACTIVE_ALT, 0},
        {GLUT_LEFT_BUTTON, GLUT_ACTIVE_SHIFT, 1},   // no turn about the picked star either
        {GLUT_MIDDLE_BUTTON, GLUT_ACTIVE_SHIFT, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << " mods " << c.modifiers);
        starPicked = c.picked;
        pickedStar.pos = {0.0, 0.0, -1.0, 0.0};
        driven::g_modifiers = c.modifiers;
        mouse(c.button, GLUT_DOWN, 300, 300);
        glutSetWindow(otherWindow());
        EXPECT_EQ(sceneMotionHook(350, 280), 1);
        EXPECT_NE(glutGetWindow(), mainWindow);  // no viewChanged
        glutSetWindow(mainWindow);
        motion(350, 320);
        EXPECT_EQ(currentModelview(), m0);
        EXPECT_EQ(prevMouseX, -1);
        mouse(c.button, GLUT_UP, 350, 320);
    }
    // Clicks still pick, and keys still reach the viewer.
    starPicked = 0;
    driven::g_modifiers = 0;
    mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 10, 10);
    EXPECT_EQ(pickRequest, 1);
    pickRequest = 0;
    mouse(GLUT_RIGHT_BUTTON, GLUT_UP, 10, 10);
    keyboard('a', 0, 0);
    EXPECT_EQ(showAxes, 1);
    keyboard('a', 0, 0);
    keyboard('L', 0, 0);
    EXPECT_EQ(viewLocked, 0);
    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 300, 300);
    motion(350, 320);
    EXPECT_GT(maxDiff(currentModelview(), m0), 1e-3);
    mouse(GLUT_LEFT_BUTTON, GLUT_UP, 350, 320);
}

TEST_F(SceneHooks, DraggingAnExamineWindowMovesAndResizesIt)
{
    installSceneHooks();
    showExamineWindows = 1;
    numExamineWindows = 2;
    currentExamineWindow = 0;
    struct Case {
        const char* name;
        int grabX, grabY;  // GLUT pixels
        int zone;
        int dx, dy;        // GLUT pixels, y down
        DragRect after;
    };
    const Case cases[] = {
        {"move", 120, 115, 1, 10, 5, {110, 105, 40, 30, 1}},
        {"top-left", 100, 100, 2, 5, 6, {105, 106, 35, 24, 2}},
        {"top-right", 140, 100, 3, 5, -4, {100, 96, 45, 34, 3}},
        {"bottom-left", 100, 130, 4, -10, 10, {90, 100, 50, 40, 4}},
        {"bottom-right", 140, 130, 5, 10, 10, {100, 100, 50, 40, 5}},
        {"top edge past the bottom", 120, 100, 6, 7, 40, {100, 129, 40, 1, 6}},
        {"bottom edge", 120, 130, 7, 3, -10, {100, 100, 40, 20, 7}},
        {"left edge past the right", 100, 115, 8, 50, 0, {139, 100, 1, 30, 8}},
        {"right edge", 140, 115, 9, -15, 3, {100, 100, 25, 30, 9}},
        {"moved off the window", 120, 115, 1, -200, 0, {0, 100, 40, 30, 1}},
    };
    const Mat m0 = currentModelview();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        examineWindows[0].rect = DragRect{100, 100, 40, 30, 0};
        examineWindows[1].rect = DragRect{400, 400, 40, 30, 0};
        exWinXSpinner = exWinYSpinner = exWinWSpinner = exWinHSpinner = -1;
        passiveMotion(c.grabX, c.grabY);
        ASSERT_EQ(hoveredExamineWindow, 0);
        ASSERT_EQ(examineWindows[0].rect.mode, c.zone);
        mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, c.grabX, c.grabY);
        noRedisplayPending();
        motion(c.grabX + c.dx, c.grabY + c.dy);
        const DragRect& r = examineWindows[0].rect;
        EXPECT_EQ(r.x, c.after.x);
        EXPECT_EQ(r.y, c.after.y);
        EXPECT_EQ(r.w, c.after.w);
        EXPECT_EQ(r.h, c.after.h);
        EXPECT_EQ(r.mode, c.after.mode);
        // The panel's mirrors follow the current window.
        EXPECT_EQ(exWinXSpinner, r.x);
        EXPECT_EQ(exWinYSpinner, r.y);
        EXPECT_EQ(exWinWSpinner, r.w);
        EXPECT_EQ(exWinHSpinner, r.h);
        EXPECT_TRUE(redisplayPosted());
        EXPECT_EQ(currentModelview(), m0);  // consumed: the view stays
        EXPECT_EQ(prevMouseX, -1);
        mouse(GLUT_LEFT_BUTTON, GLUT_UP, c.grabX + c.dx, c.grabY + c.dy);
    }

    // Another window than the current one leaves the mirrors alone; the lock does not stop a
    // window's drag, and the drag goes on from the last position.
    viewLocked = 1;
    exWinXSpinner = -1;
    passiveMotion(420, 415);
    ASSERT_EQ(hoveredExamineWindow, 1);
    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 420, 415);
    motion(425, 415);
    motion(431, 413);
    EXPECT_EQ(examineWindows[1].rect.x, 411);
    EXPECT_EQ(examineWindows[1].rect.y, 398);
    EXPECT_EQ(exWinXSpinner, -1);
    mouse(GLUT_LEFT_BUTTON, GLUT_UP, 431, 413);
    viewLocked = 0;
}

TEST_F(SceneHooks, DraggingTheOverlayAndItsMarkers)
{
    installSceneHooks();
    showImageOverlay = 1;
    showExamineWindows = 1;
    imageRegistered = 0;
    corrU1 = 0.0f, corrV1 = 0.0f;
    corrU2 = 0.5f, corrV2 = 0.5f;
    corrU3 = 0.0f, corrV3 = 1.0f;
    overlayRect = DragRect{100, 300, 200, 100, 0};
    examineWindows[0].rect = DragRect{190, 340, 40, 40, 0};  // under marker 2

    // Marker 2 at (200, 350): a drag right and down moves it right and down on the photo.
    passiveMotion(200, 350);
    ASSERT_EQ(overlayRect.mode, 11);
    EXPECT_EQ(hoveredExamineWindow, -1);
    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 200, 350);
    noRedisplayPending();
    motion(220, 360);
    EXPECT_FLOAT_EQ(corrU2, 0.6f);
    EXPECT_FLOAT_EQ(corrV2, 0.6f);
    EXPECT_TRUE(redisplayPosted());
    // Past the overlay's left edge u stops at 0.
    motion(-100, 360);
    EXPECT_EQ(corrU2, 0.0f);
    EXPECT_FLOAT_EQ(corrV2, 0.6f);
    mouse(GLUT_LEFT_BUTTON, GLUT_UP, -100, 360);
    EXPECT_EQ(overlayRect.x, 100);
    EXPECT_EQ(overlayRect.w, 200);
    EXPECT_EQ(examineWindows[0].rect.x, 190);
    EXPECT_EQ(corrU1, 0.0f);
    EXPECT_EQ(corrU3, 0.0f);

    // Inside the overlay the whole overlay moves.
    passiveMotion(250, 320);
    ASSERT_EQ(overlayRect.mode, 1);
    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 250, 320);
    motion(260, 300);
    mouse(GLUT_LEFT_BUTTON, GLUT_UP, 260, 300);
    EXPECT_EQ(overlayRect.x, 110);
    EXPECT_EQ(overlayRect.y, 280);
    EXPECT_EQ(overlayRect.w, 200);
    EXPECT_EQ(overlayRect.h, 100);
}

TEST(HoverZone, ZonesOfARectangle)
{
    corrU1 = 0.0f, corrV1 = 0.0f;  // marker 1 on the top-left corner
    corrU2 = 0.5f, corrV2 = 0.5f;
    corrU3 = 1.0f, corrV3 = 0.9f;  // (140, 227), near the bottom-right corner
    const DragRect r{100, 200, 40, 30, 0};
    struct Case {
        int x, y;
        int zone, markerZone;  // without and with the markers
    };
    const Case cases[] = {
        {95, 215, 0, 0},     // left of the margin
        {96, 215, 8, 8},     // on the margin: the left edge
        {145, 215, 0, 0},
        {144, 215, 9, 9},
        {120, 195, 0, 0},
        {120, 196, 6, 6},
        {120, 234, 7, 7},
        {120, 235, 0, 0},
        {100, 200, 2, 10},   // marker 1 before the corner
        {104, 204, 2, 10},
        {105, 204, 6, 6},    // 5 pixels off is not near: the top edge
        {104, 205, 8, 8},    // and the left edge
        {140, 200, 3, 3},
        {140, 230, 5, 12},
        {140, 233, 5, 5},
        {140, 227, 5, 12},
        {100, 230, 4, 4},
        {120, 215, 1, 11},   // marker 2 in the middle
        {124, 219, 1, 11},
        {125, 215, 1, 1},
        {110, 210, 1, 1},
        {120, 205, 1, 1},    // 5 pixels inside each edge is inside
        {120, 225, 1, 1},
        {105, 215, 1, 1},
        {135, 215, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(hoverZone(r, c.x, c.y, false), c.zone);
        EXPECT_EQ(hoverZone(r, c.x, c.y, true), c.markerZone);
    }
    // A narrow rectangle: the corners are tested in the order top-left, top-right,
    // bottom-right, bottom-left, the edges top, bottom, left, right.
    const DragRect narrow{100, 200, 6, 6, 0};
    EXPECT_EQ(hoverZone(narrow, 103, 203, false), 2);
    EXPECT_EQ(hoverZone(narrow, 106, 203, false), 3);
    EXPECT_EQ(hoverZone(narrow, 103, 206, false), 5);
    EXPECT_EQ(hoverZone(narrow, 109, 206, false), 5);
    EXPECT_EQ(hoverZone(narrow, 100, 209, false), 4);
    const DragRect flat{100, 200, 40, 6, 0};
    EXPECT_EQ(hoverZone(flat, 120, 203, false), 6);
    EXPECT_EQ(hoverZone(flat, 120, 204, false), 6);
    EXPECT_EQ(hoverZone(flat, 120, 205, false), 7);
    EXPECT_EQ(hoverZone(flat, 120, 208, false), 7);
}

TEST_F(SceneHooks, HoverFindsTheOverlayFirstThenTheExamineWindows)
{
    corrU1 = 0.0f, corrV1 = 0.0f;
    corrU2 = 1.0f, corrV2 = 0.0f;
    corrU3 = 0.0f, corrV3 = 1.0f;
    overlayRect = DragRect{100, 100, 100, 100, 0};
    numExamineWindows = 3;
    examineWindows[0].rect = DragRect{150, 150, 100, 100, 0};  // under the overlay's lower right
    examineWindows[1].rect = DragRect{300, 300, 50, 50, 0};
    examineWindows[2].rect = DragRect{320, 320, 50, 50, 0};    // overlaps window 1
    showImageOverlay = 1;
    showExamineWindows = 1;

    struct Step {
        int x, y;
        int overlayMode, hovered, hoveredMode;
        bool redisplay;
    };
    const Step steps[] = {
        {160, 160, 1, -1, 0, true},    // inside both: the overlay wins
        {170, 160, 1, -1, 0, false},   // same zone: no redisplay
        {199, 120, 9, -1, 0, true},    // the overlay's right edge
        {200, 100, 11, -1, 0, true},   // marker 2 on its top-right corner
        {230, 230, 0, 0, 1, true},     // off the overlay, inside window 0
        {240, 235, 0, 0, 1, false},
        {250, 230, 0, 0, 9, true},     // onto its right edge: the mode changes at once
        {249, 250, 0, 0, 5, true},
        {330, 330, 0, 1, 1, true},     // windows 1 and 2 overlap: the lower index wins
        {360, 360, 0, 2, 1, true},
        {500, 500, 0, -1, 1, true},    // nothing under the pointer
        {600, 500, 0, -1, 1, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "(" << s.x << ", " << s.y << ")");
        EXPECT_EQ(scenePassiveMotionHook(s.x, s.y), 0);
        EXPECT_EQ(overlayRect.mode, s.overlayMode);
        EXPECT_EQ(hoveredExamineWindow, s.hovered);
        if (s.hovered >= 0) {
            EXPECT_EQ(examineWindows[s.hovered].rect.mode, s.hoveredMode);
        }
        EXPECT_EQ(redisplayPosted(), s.redisplay);
    }

    // Hidden rectangles are not tested.
    showImageOverlay = 0;
    showExamineWindows = 0;
    scenePassiveMotionHook(160, 160);
    EXPECT_EQ(overlayRect.mode, 0);
    EXPECT_EQ(hoveredExamineWindow, -1);
    EXPECT_FALSE(redisplayPosted());
    // The windows are tested while the overlay is hidden, and only those in use.
    showExamineWindows = 1;
    scenePassiveMotionHook(160, 160);
    EXPECT_EQ(hoveredExamineWindow, 0);
    numExamineWindows = 1;
    scenePassiveMotionHook(330, 330);
    EXPECT_EQ(hoveredExamineWindow, -1);
}

}  // namespace
