// The main window's input callbacks driven directly: the flick that starts a spin, the drag
// modes against closed-form transforms, the frame keys on movies of 3, 10 and 91 frames.

#include "tools/kelvanor/core/actions.h"
#include "tools/kelvanor/core/frameloop.h"
#include "tools/kelvanor/core/tests/drivenviewer.h"
#include "tools/kelvanor/core/tests/testmatrices.h"

#include <GL/freeglut.h>

#include <array>
#include <climits>
#include <cmath>

namespace {

// Calls the viewer's mouse, motion, keyboard and special-key callbacks as GLUT would, then
// compares the viewer's global state and the GL matrices with values worked out by hand or in
// closed form. A drag runs as press, motion, release: motion works from the difference to the
// previous point, so the press has to come first, and the modifiers are set in driven::g_modifiers
// before it. Time passes only where a test advances the driven clock, which decides whether a
// release counts as a flick. The frame keys and scrubbing go through theMovie and currentFrame,
// and the tests also check what happens without a movie.
constexpr double kPi = 3.14159265358979323846;

// The eye's position in the world: -R^T t.
std::array<double, 3> eyePosition(const Mat& m)
{
    std::array<double, 3> e;
    // Each coordinate is minus the dot product of one rotation column with the translation, since
    // GL stores matrices by column. The transpose replaces the inverse only while the upper 3 x 3
    // part is a pure rotation without scaling.
    for (int i = 0; i < 3; ++i)
        e[i] = -(m[12] * m[i * 4] + m[13] * m[i * 4 + 1] + m[14] * m[i * 4 + 2]);
    return e;
}

class Input : public DrivenViewer {
protected:
    // An eye off the world origin's line of sight, so that turns about the eye and about the
    // origin differ.
    void offCentreView()
    {
        ViewRecord v = getDefaultView();
        v.viewPos = {0.6, 0.2, 1.0, 0.0};
        setView(&v);
    }
};

// The expected speed is twice the pixels per millisecond between the last move and the release: 50
// px in 100 ms gives 1.0, and 30, 40 px (length 50) in 50 ms gives 2.0. The axis lies across the
// move, (dy, dx) / length with y down, so 30, 40 gives (0.8, 0.6).
TEST_F(Input, FlickTable)
{
    struct Case {
        const char* name;
        int modifiers;
        bool secondButton;  // the middle button is still held at the release
        bool playing;
        int dx, dy;         // GLUT pixels of the last move
        int releaseMs;      // from the move to the release
        bool spins;
        float speed;        // degrees per second, when it spins
        float axisX, axisY;
    };
    // Each rejected row breaks one condition. The late release covers 200 px in 250 ms, or 0.8 px
    // per ms, which is faster than the first row's 0.5, so only the elapsed time can turn it down.
    const Case cases[] = {
        {"50 px right in 0.1 s", 0, false, false, 50, 0, 100, true, 1.0f, 0.0f, 1.0f},
        {"30, 40 px in 0.05 s", 0, false, false, 30, 40, 50, true, 2.0f, 0.8f, 0.6f},
        {"50 px up in 0.1 s", 0, false, false, 0, -50, 100, true, 1.0f, -1.0f, 0.0f},
        {"too slow: 20 px in 0.1 s", 0, false, false, 20, 0, 100, false, 0, 0, 0},
        {"released too late", 0, false, false, 200, 0, 250, false, 0, 0, 0},
        {"SHIFT held", GLUT_ACTIVE_SHIFT, false, false, 50, 0, 100, false, 0, 0, 0},
        {"CTRL held", GLUT_ACTIVE_CTRL, false, false, 50, 0, 100, false, 0, 0, 0},
        {"a second button held", 0, true, false, 50, 0, 100, false, 0, 0, 0},
        {"the movie playing", 0, false, true, 50, 0, 100, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A row that spins leaves this at 1, which would make the next rejected row fail, so the
        // state is cleared before every row.
        spinning = 0;
        mouseButtons = 0;
        theMovie = nullptr;
        moviePlayCount = 0;
        if (c.playing) {
            useMovie("movie91.script");
            moviePlayCount = 1;
        }
        driven::g_modifiers = c.modifiers;
        mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 300, 300);
        if (c.secondButton)
            mouse(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 300, 300);
        // The time from press to move must not count: over 130 ms instead of 100, the first row
        // would give about 0.77 rather than 1.0.
        driven::advanceMillis(30);
        motion(300 + c.dx, 300 + c.dy);
        driven::advanceMillis(c.releaseMs);
        mouse(GLUT_LEFT_BUTTON, GLUT_UP, 300 + c.dx, 300 + c.dy);
        EXPECT_EQ(spinning, c.spins ? 1 : 0);
        if (c.spins) {
            EXPECT_NEAR(spinSpeed, c.speed, 1e-5);
            EXPECT_NEAR(spinAxisX, c.axisX, 1e-6);
            EXPECT_NEAR(spinAxisY, c.axisY, 1e-6);
            EXPECT_EQ(spinAxisZ, 0.0f);
            EXPECT_EQ(orbitRemaining, FLT_MAX);
            // The spin is timed from the release, so the first automatic step turns only by the
            // time passed since then.
            EXPECT_EQ(lastSpinTime, driven::g_wallMillis / 1000.0);
        }
        // Let go only after the checks, because the row needs this button down while the left one
        // is released.
        if (c.secondButton)
            mouse(GLUT_MIDDLE_BUTTON, GLUT_UP, 300 + c.dx, 300 + c.dy);
        driven::g_modifiers = 0;
    }
}

TEST_F(Input, AnIdleCallWithoutMotionOrAPressStopsTheFlick)
{
    // The same 50 px and 100 ms as the first row of the flick table, which does spin; the idle
    // call in between is the only thing that cancels it.
    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 300, 300);
    motion(350, 300);
    idle();  // no motion runs: the last move no longer counts
    driven::advanceMillis(100);
    mouse(GLUT_LEFT_BUTTON, GLUT_UP, 350, 300);
    EXPECT_EQ(spinning, 0);

    flick(300, 300, 50, 0, 100);
    ASSERT_EQ(spinning, 1);
    // Set by hand so that one press has to end both automatic motions. The -1 expected in
    // prevMouseX is also what idle leaves when there was no motion.
    orbiting = 1;
    mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 10, 10);
    EXPECT_EQ(spinning, 0);
    EXPECT_EQ(orbiting, 0);
    EXPECT_EQ(prevMouseX, -1);
    mouse(GLUT_RIGHT_BUTTON, GLUT_UP, 10, 10);
}

// Every drag mode against X * M, with X computed here in closed form.
TEST_F(Input, DragModesTransformTheModelview)
{
    const double k = 0.01 * 60.0 / 90.0;  // translation per pixel at 60 degrees
    struct Case {
        const char* name;
        int buttons[2];  // pressed in this order (-1: none)
        int modifiers;
        int dx, dy;      // GLUT pixels (y down)
    };
    const Case cases[] = {
        {"left: about the world origin", {GLUT_LEFT_BUTTON, -1}, 0, 30, -40},
        {"left with ALT: about the eye", {GLUT_LEFT_BUTTON, -1}, GLUT_ACTIVE_ALT, 30, -40},
        {"left with SHIFT: roll", {GLUT_LEFT_BUTTON, -1}, GLUT_ACTIVE_SHIFT, 30, -40},
        {"left with CTRL and no movie: about the world origin", {GLUT_LEFT_BUTTON, -1}, GLUT_ACTIVE_CTRL, -12, 5},
        {"middle: xy translation", {GLUT_MIDDLE_BUTTON, -1}, 0, 30, -40},
        {"left and middle: xz translation", {GLUT_LEFT_BUTTON, GLUT_MIDDLE_BUTTON}, 0, 30, -40},
        {"right: nothing", {GLUT_RIGHT_BUTTON, -1}, 0, 30, -40},
    };
    // For 30, -40 the bottom-up move is (30, 40) with length 50. That gives a turn of 50 * 0.5 *
    // 60 / 90 = 16.67 degrees, a roll of 30 * 0.5 * 0.3 = 4.5 degrees, or a translation of 0.2 and
    // 0.267.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        offCentreView();
        const Mat m0 = currentModelview();
        const double dx = c.dx, dy = -c.dy;  // bottom-up
        const double len = std::sqrt(dx * dx + dy * dy);
        const double angle = len * 0.5 * 60.0 / 90.0;
        // The translation column is the world origin in eye coordinates. Moving it to the eye,
        // turning and moving it back makes the turn pivot on the origin.
        const Mat t = translation(m0[12], m0[13], m0[14]), tInv = translation(-m0[12], -m0[13], -m0[14]);
        // Stays the identity for the right button, so that row expects an unchanged modelview.
        Mat x = translation(0, 0, 0);
        // The two-button case has to be tested first: its first button is the left one and it has
        // no modifier, so the last branch would otherwise take it for a plain drag.
        if (c.buttons[0] == GLUT_LEFT_BUTTON && c.buttons[1] == GLUT_MIDDLE_BUTTON)
            x = translation(dx * k, 0.0, -dy * k);
        else if (c.buttons[0] == GLUT_MIDDLE_BUTTON)
            x = translation(dx * k, dy * k, 0.0);
        else if (c.buttons[0] == GLUT_LEFT_BUTTON && c.modifiers == GLUT_ACTIVE_ALT)
            x = rotation(angle, -dy, dx, 0.0);
        else if (c.buttons[0] == GLUT_LEFT_BUTTON && c.modifiers == GLUT_ACTIVE_SHIFT)
            x = rotation(dx * 0.5 * 0.3, 0.0, 0.0, 1.0);
        else if (c.buttons[0] == GLUT_LEFT_BUTTON)
            x = mul(t, mul(rotation(angle, -dy, dx, 0.0), tInv));
        // X goes on the left because drags act in eye space, after the existing view transform.
        const Mat expected = mul(x, m0);

        driven::g_modifiers = c.modifiers;
        for (int b : c.buttons)
            if (b >= 0)
                mouse(b, GLUT_DOWN, 200, 200);
        motion(200 + c.dx, 200 + c.dy);
        const Mat m1 = currentModelview();
        EXPECT_LT(maxDiff(m1, expected), 1e-6);  // GL keeps single precision
        for (int b : c.buttons)
            if (b >= 0)
                mouse(b, GLUT_UP, 200 + c.dx, 200 + c.dy);
        driven::g_modifiers = 0;

        if (c.buttons[0] == GLUT_LEFT_BUTTON && c.buttons[1] < 0 && c.modifiers != GLUT_ACTIVE_ALT &&
            c.modifiers != GLUT_ACTIVE_SHIFT) {
            // A plain drag turns the world about its origin: the origin stays where the eye saw it.
            for (int i = 12; i < 15; ++i)
                EXPECT_NEAR(m1[i], m0[i], 1e-6);
            // A drag that did nothing would also keep the origin in place, so a real change is
            // required too. The smallest turn here, 13 px or 4.33 degrees, has a sine of 0.076.
            EXPECT_GT(maxDiff(m1, m0), 0.05);
        }
        if (c.modifiers == GLUT_ACTIVE_ALT || c.modifiers == GLUT_ACTIVE_SHIFT) {
            // About the eye: the eye stays where it is.
            const auto e0 = eyePosition(m0), e1 = eyePosition(m1);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(e1[i], e0[i], 1e-6);
            EXPECT_GT(maxDiff(m1, m0), 0.05);
        }
    }
}

// Each motion counts from the previous point, not from the press, so the second move adds one
// degree to 61 instead of starting again from 60. The projection must follow during the drag: its
// element 5 is the cotangent of half the angle, here 30.5 degrees.
TEST_F(Input, MiddleDragWithAltChangesTheFieldOfView)
{
    offCentreView();
    driven::g_modifiers = GLUT_ACTIVE_ALT;
    mouse(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 100, 100);
    motion(164, 100);  // (dx - dy) * 10 / 640 = 1 degree
    EXPECT_NEAR(fovy, 61.0, 1e-12);
    Mat p;
    glGetDoublev(GL_PROJECTION_MATRIX, p.data());
    EXPECT_NEAR(p[5], 1.0 / std::tan(30.5 * kPi / 180.0), 1e-6);
    motion(164, 164);  // dy = -64: another degree wider
    EXPECT_NEAR(fovy, 62.0, 1e-12);
    mouse(GLUT_MIDDLE_BUTTON, GLUT_UP, 164, 164);
}

TEST_F(Input, SensitivityScalesTheDragAndAMoveToTheSamePointIsIgnored)
{
    offCentreView();
    const Mat m0 = currentModelview();
    mouseSensitivity = 0.5;
    mouse(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 100, 100);
    // The matrix is compared exactly, so even a rounding change from a needless transform would
    // show.
    motion(100, 100);
    EXPECT_EQ(currentModelview(), m0);
    motion(140, 100);
    const double k = 0.01 * 60.0 / 90.0;
    // At sensitivity 0.5 the 40 px move counts as 20.
    EXPECT_LT(maxDiff(currentModelview(), mul(translation(20 * k, 0, 0), m0)), 1e-6);
    mouse(GLUT_MIDDLE_BUTTON, GLUT_UP, 140, 100);

    for (int i = 0; i < 4; ++i)
        keyboard('}', 0, 0);
    EXPECT_EQ(mouseSensitivity, 5.0);
    for (int i = 0; i < 12; ++i)
        keyboard('{', 0, 0);
    EXPECT_EQ(mouseSensitivity, 0.01);
}

// Only the sign of the x motion matters: 5 px to the right is one frame forward, and 2 px to the
// left is one frame back although y moved by 10.
TEST_F(Input, CtrlDragScrubsTheMovie)
{
    useMovie("movie91.script");
    currentFrame = 10.0;
    driven::g_modifiers = GLUT_ACTIVE_CTRL;
    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 100);
    motion(105, 100);
    EXPECT_EQ(currentFrame, 11.0);
    motion(103, 90);
    EXPECT_EQ(currentFrame, 10.0);
    motion(103, 80);  // no x motion: no step
    EXPECT_EQ(currentFrame, 10.0);
    mouse(GLUT_LEFT_BUTTON, GLUT_UP, 103, 80);
    ViewRecord v;
    ASSERT_EQ(theMovie->getView(10.0, &v), 1);
    setView(&v);
    Mat expected = currentModelview();
    // One step forward and one back makes the viewer draw frame 10 again by itself, to be compared
    // with the view taken straight from the movie.
    special(GLUT_KEY_RIGHT, 0, 0);
    special(GLUT_KEY_LEFT, 0, 0);
    EXPECT_LT(maxDiff(currentModelview(), expected), 1e-6);
}

TEST_F(Input, FunctionKeysGoToFramesAcrossTheMovie)
{
    struct Case {
        const char* script;
        int expected[10];  // F1..F10; -1: the key does nothing
    };
    // In the longer movies the ten keys are spread evenly from first to last frame: 90 / 9 = 10
    // frames apart for 91 frames, 9 / 9 = 1 for 10. With three frames, the keys after F3 have no
    // target.
    const Case cases[] = {
        {"movie3.script", {0, 1, 2, -1, -1, -1, -1, -1, -1, -1}},
        {"movie10.script", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"movie91.script", {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        useMovie(c.script);
        for (int k = 1; k <= 10; ++k) {
            SCOPED_TRACE(k);
            // No key leads to 1.5, so a key that does nothing can be told from one that jumps.
            currentFrame = 1.5;
            spinning = 1;
            special(GLUT_KEY_F1 + k - 1, 0, 0);
            EXPECT_EQ(currentFrame, c.expected[k - 1] < 0 ? 1.5 : c.expected[k - 1]);
            // Holds for the keys without a target as well: they still stop the spin.
            EXPECT_EQ(spinning, 0);
        }
    }
    theMovie = nullptr;
    currentFrame = -1.0;
    special(GLUT_KEY_F10, 0, 0);
    EXPECT_EQ(currentFrame, -1.0);
}

// Key frames of the 91-frame movie at 0, 30 and 90.
TEST_F(Input, FrameKeysStepWithinTheMovie)
{
    useMovie("movie91.script");
    struct Case {
        int key;
        double from;
        int doubleRate;
        double to;
    };
    // RIGHT and LEFT move one frame, or half a frame at double rate; HOME and END move five
    // forward and back. All stop at 0 and 90, so HOME from 88 gives 90. PAGE UP and PAGE DOWN go
    // to the next key frame strictly beyond the current one, so from 30 they reach 90 and 0.
    const Case cases[] = {
        {GLUT_KEY_RIGHT, 10, 0, 11},     {GLUT_KEY_RIGHT, 90, 0, 90},   {GLUT_KEY_LEFT, 0, 0, 0},
        {GLUT_KEY_LEFT, 10, 1, 9.5},     {GLUT_KEY_RIGHT, 89.5, 1, 90}, {GLUT_KEY_HOME, 88, 0, 90},
        {GLUT_KEY_HOME, 10, 0, 15},      {GLUT_KEY_END, 3, 0, 0},       {GLUT_KEY_END, 12, 0, 7},
        {GLUT_KEY_PAGE_UP, 10, 0, 30},   {GLUT_KEY_PAGE_UP, 30, 0, 90}, {GLUT_KEY_PAGE_UP, 90, 0, 90},
        {GLUT_KEY_PAGE_DOWN, 40, 0, 30}, {GLUT_KEY_PAGE_DOWN, 30, 0, 0}, {GLUT_KEY_PAGE_DOWN, 0, 0, 0},
        {GLUT_KEY_PAGE_DOWN, 90, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " from " << c.from);
        currentFrame = c.from;
        doubleFrameRate = c.doubleRate;
        // Every key must end the orbit, even where the frame cannot move, as with RIGHT at 90.
        orbiting = 1;
        special(c.key, 0, 0);
        EXPECT_EQ(currentFrame, c.to);
        EXPECT_EQ(orbiting, 0);
        // The view drawn is the movie's at the new frame.
        ViewRecord v;
        ASSERT_EQ(theMovie->getView(c.to, &v), 1);
        EXPECT_EQ(fovy, v.fovy);
    }
    doubleFrameRate = 0;

    currentFrame = 20;
    keyboard('>', 0, 0);
    EXPECT_EQ(currentFrame, 21);
    keyboard('<', 0, 0);
    keyboard('<', 0, 0);
    EXPECT_EQ(currentFrame, 19);
    // Without a movie the step keys must leave the frame number alone.
    theMovie = nullptr;
    keyboard('<', 0, 0);
    special(GLUT_KEY_LEFT, 0, 0);
    EXPECT_EQ(currentFrame, 19);
}

TEST_F(Input, UpAndDownChangeOnlyTheLogScale)
{
    offCentreView();
    const double scale = currLogScale;
    const Mat m0 = currentModelview();
    Mat p0;
    glGetDoublev(GL_PROJECTION_MATRIX, p0.data());
    special(GLUT_KEY_UP, 0, 0);
    special(GLUT_KEY_UP, 0, 0);
    // Each press is worth 0.02 in the logarithm: two up give 0.04, and one down leaves 0.02.
    EXPECT_NEAR(currLogScale, scale + 0.04, 1e-12);
    special(GLUT_KEY_DOWN, 0, 0);
    EXPECT_NEAR(currLogScale, scale + 0.02, 1e-12);
    Mat p1;
    glGetDoublev(GL_PROJECTION_MATRIX, p1.data());
    EXPECT_EQ(currentModelview(), m0);
    EXPECT_EQ(p1, p0);

    // With a movie loaded the key still adds its 0.02 to the current scale; the movie's view does
    // not replace it.
    useMovie("movie3.script");
    special(GLUT_KEY_UP, 0, 0);
    EXPECT_NEAR(currLogScale, scale + 0.04, 1e-12);
}

TEST_F(Input, QuarterKeysCycleTheShearedViews)
{
    useMovie("movie3.script");
    special(GLUT_KEY_F12, 0, 0);
    EXPECT_EQ(shearQuadrant, 1);
    // The quadrant runs through 0 to 4 and wraps: F11 twice from 1 goes to 0 and then to 4, and
    // F12 from 4 returns to 0.
    special(GLUT_KEY_F11, 0, 0);
    special(GLUT_KEY_F11, 0, 0);
    EXPECT_EQ(shearQuadrant, 4);
    Mat p;
    glGetDoublev(GL_PROJECTION_MATRIX, p.data());
    // Right-bottom quarter: glFrustum(0, r, -t, 0): the projection's x and y offsets are +1 and -1.
    EXPECT_NEAR(p[8], 1.0, 1e-9);
    EXPECT_NEAR(p[9], -1.0, 1e-9);
    special(GLUT_KEY_F12, 0, 0);
    EXPECT_EQ(shearQuadrant, 0);
}

TEST_F(Input, HooksThatConsumeAnEventStopTheViewersOwnHandling)
{
    // Static, so that the lambdas can use it without a capture; it is therefore set to zero
    // explicitly below.
    static int calls;
    calls = 0;
    specialHook = [](int, int, int) { return ++calls, 1; };
    keyboardHook = [](unsigned char, int, int) { return ++calls, 1; };
    motionHook = [](int, int) { return ++calls, 1; };
    static int hookY;
    // Returns 0, unlike the other three hooks, so the viewer goes on to handle the press itself.
    mouseHook = [](int, int, int, int y) { return hookY = y, ++calls, 0; };

    const double scale = currLogScale;
    special(GLUT_KEY_UP, 0, 0);
    EXPECT_EQ(calls, 1);
    keyboard('}', 0, 0);
    EXPECT_EQ(mouseSensitivity, 1.0);
    mouse(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 10, 600);
    // In the 640-pixel window, 640 - 1 - 600 = 39.
    EXPECT_EQ(hookY, 39);  // bottom-up
    EXPECT_EQ(lastMouseY, 39);  // the hook did not consume it
    const Mat m0 = currentModelview();
    // With the middle button down this 50 px move would translate the view, so an unchanged matrix
    // shows that the hook's 1 stopped it.
    motion(60, 600);
    EXPECT_EQ(currentModelview(), m0);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(currLogScale, scale);
    mouse(GLUT_MIDDLE_BUTTON, GLUT_UP, 60, 600);
}

TEST_F(Input, PlayKeysSetTheModeAndPlay)
{
    useMovie("movie91.script");
    testing::internal::CaptureStderr();
    keyboard('X', 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Play at realtime (may skip frames)\n");
    EXPECT_EQ(playEveryFrame, 0);
    EXPECT_EQ(moviePlayCount, 1);
    testing::internal::CaptureStderr();
    // The mode changes even though the key only stops the play: playEveryFrame goes to 1 while the
    // count drops to 0.
    keyboard('z', 0, 0);  // a play runs: the loop key stops it
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Play every frame\n");
    EXPECT_EQ(playEveryFrame, 1);
    EXPECT_EQ(moviePlayCount, 0);
    keyboard('Z', 0, 0);
    // A loop is a play count of INT_MAX, against 1 for a single play.
    EXPECT_EQ(moviePlayCount, INT_MAX);
    EXPECT_EQ(playEveryFrame, 0);
}

TEST_F(Input, InformationKeyPrintsTheViewAndMatrices)
{
    testing::internal::CaptureStderr();
    keyboard('I', 0, 0);
    const std::string out = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(out.rfind("\nCurrent View\nviewPos   = ", 0), 0u) << out;
    EXPECT_NE(out.find("Modelview:\n  1.000   0.000   0.000   0.000\n"), std::string::npos) << out;
    // The matrix is printed in GL's storage order, one column per line, so the translation (0, 0,
    // -1) appears in the last line.
    EXPECT_NE(out.find("  0.000   0.000  -1.000   1.000\nProjection:\n"), std::string::npos) << out;
    // The expected viewport line is 22 characters long with its newline, so it must be the end of
    // the output.
    EXPECT_EQ(out.substr(out.size() - 22), "Viewport: 0 0 640 640\n");
}

}  // namespace
