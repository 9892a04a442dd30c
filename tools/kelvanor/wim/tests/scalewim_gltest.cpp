// The miniature windows as real GLUT windows on the test display, driven directly.

#include "tools/kelvanor/wim/scalewim.h"

#include "testsupport/gltest.h"
#include "tools/kelvanor/core/viewerstate.h"
#include "tools/kelvanor/wim/tests/feedback.h"

// Before Xlib, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Opens miniature windows through GLUT on a real display and checks their tree, state numbers,
// closing, redisplay, matrices and display lists. GLUT delivers draws, reshapes and closes only
// from its event loop, so a test acts first, then runs the loop through pumpUntil or pumpFor, and
// only then reads the result. The tests share process-wide state: rootWIMs, wimsShown, g_displays
// and GLUT's current window. The fixture starts each test without roots and destroys the remaining
// windows afterwards. mainWindow has no node and serves as the caller's window that the calls
// under test must leave current.
constexpr PowerVec kOrigin{0, 0, 0, 0};

// Runs GLUT's event loop until the condition holds or two seconds have passed.
bool pumpUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The condition is tested before the deadline and before any event is handled. One that
    // already holds returns true without running the loop, and one met by the last pass still
    // counts even if time has run out.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        glutMainLoopEvent();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// For checks that something does not happen: there is no condition to wait for, so late events get
// a fixed time to arrive.
void pumpFor(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        glutMainLoopEvent();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// GLUT gives out user data only for the current window, so the lookup switches to id and then
// back. With no current window beforehand, id stays current.
ScaleWIM* nodeOf(int id)
{
    const int noted = glutGetWindow();
    glutSetWindow(id);
    // freeglut leaves the current window as it was when the id is unknown, so the comparison keeps
    // another window's node from being returned. The result is null for an unknown id and for a
    // window without data.
    ScaleWIM* n = glutGetWindow() == id ? static_cast<ScaleWIM*>(glutGetWindowData()) : nullptr;
    if (noted)
        glutSetWindow(noted);
    return n;
}

// True while GLUT still knows the window.
bool windowExists(int id)
{
    const int noted = glutGetWindow();
    glutSetWindow(id);
    const bool exists = glutGetWindow() == id;
    // Nothing is restored when id was current already, or when no window was.
    if (noted && noted != id)
        glutSetWindow(noted);
    return exists;
}

// What a window manager does when the user closes a window: WM_DELETE_WINDOW to its client.
void closeLikeAWindowManager(int id)
{
    const int noted = glutGetWindow();
    // The GLUT id means nothing to X. Making the window current lets GLX supply both the display
    // connection and the X window for the message.
    glutSetWindow(id);
    Display* d = glXGetCurrentDisplay();
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = glXGetCurrentDrawable();
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    // Format 32 has Xlib take the payload from the longs in data.l, also where a long has 64 bits.
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window,
    // which is this process. It is acted on only when the event loop runs next.
    XSendEvent(d, ev.xclient.window, False, NoEventMask, &ev);
    XFlush(d);
    glutSetWindow(noted);
}

// Counts each window's display calls on the way to the real display callback.
std::map<int, int> g_displays;
void countingDisplay()
{
    // GLUT makes a window current before calling its display callback, so the current id is the
    // right key. A missing key starts at 0, which lets tests poll windows that have not been drawn
    // yet.
    ++g_displays[glutGetWindow()];
    wimDisplay();
}

class WimWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(chdir(KEL_SOURCE_DIR), 0);  // the texture font is opened from here
        mainWindow = openTestWindow(64, 64);
        wimsShown = 1;
        ASSERT_TRUE(rootWIMs.empty());
    }
    void TearDown() override
    {
        // This relies on destroyWIM taking the front root out of rootWIMs before it returns;
        // otherwise the loop would not end.
        while (!rootWIMs.empty())
            destroyWIM(rootWIMs.front()->windowId);
        // freeglut finishes destroying windows inside its event loop, so the loop runs here to
        // keep them out of the next test.
        pumpFor(20);
        glutSetWindow(mainWindow);
        // The close action is one setting for the whole process and would otherwise carry over to
        // later tests.
        glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    }
    // Without a window manager every window opens where GLUT was last told, and a window
    // fully covered by another is never drawn. The other tests' windows sit at the top left of
    // the shared screen; these go to its right half, each a step from the last.
    int create(ScaleWIM* parent, const char* name, double logScale = 12.3)
    {
        // The fourth window has step 3 and opens at (920, 90). The ninth is back at step 0 and
        // covers the first one's place.
        const int step = created++ % 8;
        glutInitWindowPosition(860 + 20 * step, 30 * step);
        const int id = createWIM(parent, logScale, kOrigin, name);
        EXPECT_NE(id, 0);
        return id;
    }
    // Googletest builds a new fixture object for each test, so the steps start at 0 again.
    int created = 0;
};

TEST_F(WimWindows, StateAcrossCreateHideShowAndClose)
{
    // The number depends on the roots and on whether they are shown: 1 without roots, 2 with shown
    // roots, 3 with hidden ones.
    EXPECT_EQ(getWIMState(), 1);
    const int id = create(nullptr, "Sun");
    EXPECT_EQ(glutGetWindow(), id) << "the new window stays current";
    ScaleWIM* node = nodeOf(id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->windowId, id);
    EXPECT_EQ(rootWIMs, std::vector<ScaleWIM*>{node});
    EXPECT_DOUBLE_EQ(node->logScale, 12.3);
    EXPECT_DOUBLE_EQ(node->fieldOfView, 45.0);
    EXPECT_EQ(node->width, 400);
    EXPECT_EQ(node->height, 400);
    EXPECT_EQ(node->centerMode, kCenterInitial);
    EXPECT_STREQ(node->initCenterName, "Sun");
    EXPECT_STREQ(node->name, "Sun");
    EXPECT_NE(node->fontBase, 0u);
    EXPECT_NE(node->boldFontBase, 0u);
    EXPECT_NE(node->fontBase, node->boldFontBase);
    EXPECT_EQ(getWIMState(), 2);

    // The first frame is drawn once the window is on screen.
    glutDisplayFunc(countingDisplay);
    ASSERT_TRUE(pumpUntil([&] { return g_displays[id] > 0; }));
    EXPECT_EQ(node->frameDone, 1);
    EXPECT_DOUBLE_EQ(node->logScale, 12.3);
    g_displays.clear();

    // Another window is made current so that the checks below can tell whether hiding and showing
    // put the caller's window back.
    glutSetWindow(mainWindow);
    hideAllWIMs();
    EXPECT_EQ(getWIMState(), 3);
    EXPECT_EQ(glutGetWindow(), mainWindow);
    showAllWIMs();
    EXPECT_EQ(getWIMState(), 2);
    EXPECT_EQ(glutGetWindow(), mainWindow);

    EXPECT_EQ(destroyWIM(id), 1);
    EXPECT_EQ(getWIMState(), 1);
    // The node is gone at once, but GLUT forgets the window only after a pass of its loop.
    ASSERT_TRUE(pumpUntil([&] { return !windowExists(id); }));
}

TEST_F(WimWindows, ZeroIdsAndWindowsWithoutANode)
{
    EXPECT_EQ(destroyWIM(0), -1);
    EXPECT_EQ(showWIMTree(0), -1);
    EXPECT_EQ(hideWIMTree(0), -1);
    // The callbacks called directly below get no window id as an argument, so mainWindow has to be
    // the current window.
    glutSetWindow(mainWindow);
    EXPECT_EQ(destroyWIM(mainWindow), -1);
    EXPECT_EQ(showWIMTree(mainWindow), -1);
    EXPECT_EQ(hideWIMTree(mainWindow), -1);
    EXPECT_TRUE(windowExists(mainWindow));
    // The callbacks leave a window without a node alone.
    wimDisplay();
    wimReshape(10, 10);
    wimClose();
    EXPECT_TRUE(windowExists(mainWindow));
    redisplayAllWIMs();  // no roots: nothing
}

TEST_F(WimWindows, ClosingAWindowClosesItsNestedWindowsAndOnlyThose)
{
    const int a = create(nullptr, "A");
    // A holds B and C, and B holds D, so closing A has to reach two levels down. Other is a second
    // root that must survive.
    const int b = create(nodeOf(a), "B");
    const int c = create(nodeOf(a), "C");
    const int d = create(nodeOf(b), "D");
    const int other = create(nullptr, "Other");
    ASSERT_EQ(rootWIMs.size(), 2u);
    EXPECT_EQ(nodeOf(b)->parent, nodeOf(a));
    EXPECT_EQ(nodeOf(d)->parent, nodeOf(b));
    EXPECT_EQ(*nodeOf(a)->children, (std::vector<ScaleWIM*>{nodeOf(b), nodeOf(c)}));
    pumpFor(50);

    closeLikeAWindowManager(a);
    ASSERT_TRUE(pumpUntil([&] { return rootWIMs.size() == 1; }));
    EXPECT_EQ(rootWIMs.front(), nodeOf(other));
    ASSERT_TRUE(pumpUntil([&] {
        return !windowExists(a) && !windowExists(b) && !windowExists(c) && !windowExists(d);
    }));
    EXPECT_TRUE(windowExists(other));
    EXPECT_EQ(getWIMState(), 2);

    // Closing a nested window leaves its parent.
    const int e = create(nodeOf(other), "E");
    closeLikeAWindowManager(e);
    ASSERT_TRUE(pumpUntil([&] { return !windowExists(e); }));
    // The list goes with its last child: a node without children has a null pointer, not an empty
    // vector.
    EXPECT_EQ(nodeOf(other)->children, nullptr);
    EXPECT_EQ(rootWIMs, std::vector<ScaleWIM*>{nodeOf(other)});
}

TEST_F(WimWindows, ClosingNeverEndsTheProcessWhateverTheCloseAction)
{
    // A window-manager close under GLUT's default action would end the process with exit code
    // 0, which a plain test cannot tell from success.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the test program afresh for the child, which runs SetUp itself
    // and has its own X connection. Code 3 means that the roots are gone and the close action was
    // switched to continue, 4 that one of these failed. Both differ from the 0 of a GLUT exit.
    EXPECT_EXIT(
        {
            glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_EXIT);
            const int a = createWIM(nullptr, 10.0, kOrigin, "A");
            createWIM(nodeOf(a), 10.0, kOrigin, "B");
            closeLikeAWindowManager(a);
            pumpUntil([] { return rootWIMs.empty(); });
            pumpFor(50);
            std::_Exit(rootWIMs.empty() &&
                               glutGet(GLUT_ACTION_ON_WINDOW_CLOSE) == GLUT_ACTION_CONTINUE_EXECUTION
                           ? 3
                           : 4);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST_F(WimWindows, RedisplayPostsOnlyForFinishedFramesWhileShown)
{
    const int a = create(nullptr, "A");
    glutDisplayFunc(countingDisplay);
    const int b = create(nodeOf(a), "B");
    glutDisplayFunc(countingDisplay);
    ScaleWIM* na = nodeOf(a);
    ScaleWIM* nb = nodeOf(b);
    ASSERT_TRUE(pumpUntil([&] { return g_displays[a] > 0 && g_displays[b] > 0; }));
    // Further expose events are drained here, so that the counts taken next change only through
    // the redisplays under test.
    pumpFor(50);
    glutSetWindow(mainWindow);

    const int beforeA = g_displays[a], beforeB = g_displays[b];
    redisplayAllWIMs();
    EXPECT_EQ(glutGetWindow(), mainWindow);
    // frameDone is 0 from the posting of a redisplay until the window has drawn, then 1 again.
    EXPECT_EQ(na->frameDone, 0);
    EXPECT_EQ(nb->frameDone, 0);
    // A second request while both are pending posts nothing more.
    redisplayAllWIMs();
    ASSERT_TRUE(pumpUntil([&] { return na->frameDone && nb->frameDone; }));
    pumpFor(50);
    EXPECT_EQ(g_displays[a], beforeA + 1);
    EXPECT_EQ(g_displays[b], beforeB + 1);

    // A parent still pending: its children are skipped too.
    na->frameDone = 0;
    // The flag set by hand stands for a frame that is still pending. B is finished, yet it is not
    // reached through A, so its flag stays 1.
    redisplayAllWIMs();
    EXPECT_EQ(nb->frameDone, 1);
    pumpFor(50);
    EXPECT_EQ(g_displays[a], beforeA + 1);
    EXPECT_EQ(g_displays[b], beforeB + 1);
    // No draw is really pending that would set the flag again. Left at 0, it would fail the check
    // on hidden windows below.
    na->frameDone = 1;

    // Hidden: nothing is posted.
    hideAllWIMs();
    redisplayAllWIMs();
    EXPECT_EQ(na->frameDone, 1);
    EXPECT_EQ(nb->frameDone, 1);
    showAllWIMs();
    g_displays.clear();
}

TEST_F(WimWindows, HidingASubtreeLeavesTheRestShown)
{
    const int a = create(nullptr, "A");
    const int b = create(nodeOf(a), "B");
    const int c = create(nodeOf(b), "C");
    glutSetWindow(mainWindow);
    ASSERT_TRUE(pumpUntil([&] { return nodeOf(c)->frameDone == 1; }));
    EXPECT_EQ(hideWIMTree(b), 1);
    EXPECT_EQ(glutGetWindow(), mainWindow);
    // Hiding a subtree leaves the global flag alone, so redisplayAllWIMs still walks the tree and
    // marks B and C as pending.
    EXPECT_EQ(wimsShown, 1);
    pumpFor(50);
    // Hidden windows are not drawn: their redisplays stay pending.
    redisplayAllWIMs();
    ASSERT_TRUE(pumpUntil([&] { return nodeOf(a)->frameDone == 1; }));
    pumpFor(50);
    EXPECT_EQ(nodeOf(b)->frameDone, 0);
    EXPECT_EQ(nodeOf(c)->frameDone, 0);
    EXPECT_EQ(showWIMTree(b), 1);
    // Once shown, the windows get their outstanding draws, which set both flags back to 1.
    ASSERT_TRUE(pumpUntil([&] { return nodeOf(b)->frameDone == 1 && nodeOf(c)->frameDone == 1; }));
}

// gluPerspective and glOrtho in closed form, column-major.
void expectPerspective(const double p[16], double fovy, double aspect, double n, double f)
{
    // fovy * pi / 360 is half the angle in radians. For 45 degrees t is about 2.414, and an aspect
    // of 2 halves the x scale to about 1.207.
    const double t = 1.0 / std::tan(fovy * M_PI / 360.0);
    const double want[16] = {t / aspect, 0, 0, 0, 0, t, 0, 0, 0, 0, (f + n) / (n - f), -1,
                             0, 0, 2 * f * n / (n - f), 0};
    // GL keeps matrices in single precision, so the tolerance grows with entries above 1.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(p[i], want[i], 1e-6 * std::max(1.0, std::fabs(want[i]))) << i;
}

void expectOrtho(const double p[16], double l, double r, double b, double t, double n, double f)
{
    const double want[16] = {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -2 / (f - n), 0,
                             -(r + l) / (r - l), -(t + b) / (t - b), -(f + n) / (f - n), 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(p[i], want[i], 1e-6) << i;  // GL keeps floats
}

TEST_F(WimWindows, ProjectionAndCameraAgainstTheirClosedForms)
{
    const int id = create(nullptr, "Sun");
    ScaleWIM* node = nodeOf(id);
    glutSetWindow(mainWindow);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    double p[16], m[16];
    glutSetWindow(id);
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    expectPerspective(p, 45.0, 1.0, 0.1, 1000.0);
    // In column-major order the -5 at index 14 is the z translation: the scene is moved five units
    // away from the eye.
    const double camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(m[i], camera[i]) << i;
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // Drawing code that transforms without setting the mode would otherwise change the projection.
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));

    // A reshape keeps the size and refits the projection.
    glutReshapeWindow(600, 300);
    ASSERT_TRUE(pumpUntil([&] { return node->width == 600 && node->height == 300; }));
    // Callbacks run by the loop may have changed the current window, and the GL queries read the
    // current context.
    glutSetWindow(id);
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    expectPerspective(p, 45.0, 2.0, 0.1, 1000.0);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 600);
    EXPECT_EQ(viewport[3], 300);

    // Orthographic: half-height fovy / 20.
    node->perspective = 0;
    glutSetWindow(mainWindow);
    setWIMProjection(id);
    EXPECT_EQ(glutGetWindow(), mainWindow);
    glutSetWindow(id);
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    // 45 / 20 gives a half height of 2.25, and the aspect 600 / 300 = 2 makes the half width 4.5.
    expectOrtho(p, -4.5, 4.5, -2.25, 2.25, 0.1, 1000.0);

    // The main window's matrices are untouched.
    glutSetWindow(mainWindow);
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    // This entry is about -0.2 in the perspective matrix and -1.0002 in the orthographic one, so 0
    // shows that neither was loaded into this context.
    EXPECT_DOUBLE_EQ(p[14], 0.0);
}

// ---- the display lists of a window

TEST_F(WimWindows, CubeListHoldsEachEdgeOfTheSideTwoCubeOnce)
{
    const int id = create(nullptr, "Sun");
    glutSetWindow(id);
    const GLuint list = nodeOf(id)->cubeList;
    const auto prims = feedback([&] { glCallList(list); }, 2.0);
    // The list's closed strip of ten points gives nine segments, four for each face and one
    // joining them. Three separate lines add the remaining edges.
    ASSERT_EQ(prims.size(), 12u);
    std::vector<std::array<int, 6>> edges;
    for (const FeedbackPrimitive& l : prims) {
        ASSERT_EQ(l.token, GL_LINE_TOKEN);
        const double ends[6] = {l.v[0].x, l.v[0].y, l.v[0].z, l.v[1].x, l.v[1].y, l.v[1].z};
        std::array<int, 6> e{};
        for (int k = 0; k < 6; ++k) {
            // Rounding gives integers that compare exactly. The check that follows keeps it from
            // hiding a misplaced corner.
            e[k] = static_cast<int>(std::lround(ends[k]));
            EXPECT_NEAR(ends[k], e[k], 1e-4);
            EXPECT_EQ(std::abs(e[k]), 1);
        }
        int differing = 0;
        for (int k = 0; k < 3; ++k)
            differing += e[k] != e[k + 3];
        // From (-1, -1, 1) to (1, -1, 1) only x differs, which gives 1. A face diagonal would give
        // 2.
        EXPECT_EQ(differing, 1) << "an edge along one axis";
        if (std::make_tuple(e[0], e[1], e[2]) > std::make_tuple(e[3], e[4], e[5]))
            std::swap_ranges(e.begin(), e.begin() + 3, e.begin() + 3);
        // The smaller end now comes first, so an edge drawn in either direction gives the same six
        // numbers.
        edges.push_back(e);
    }
    // std::unique finds only neighbouring duplicates, so the edges have to be sorted first.
    std::sort(edges.begin(), edges.end());
    EXPECT_EQ(std::unique(edges.begin(), edges.end()), edges.end()) << "no edge twice";
}

TEST_F(WimWindows, FramedCubeAndCylinderSeenFromTheFront)
{
    const int id = create(nullptr, "Sun");
    ScaleWIM* node = nodeOf(id);
    glutSetWindow(id);
    glViewport(0, 0, 400, 400);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Two units over 400 pixels make 200 pixels per unit with the centre at 200, so a span from
    // -0.5 to 0.5 covers pixels 100 to 300.
    glOrtho(-1, 1, -1, 1, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Without the depth test, clearing the colour buffer is enough between the two drawings.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);

    // The unit cube's front and back faces are frames 0.015 (3 pixels) wide.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glCallList(node->frameCubeList);
    // The right border runs from 0.485 to 0.5, or pixels 297 to 300: 298 lies on it, 295 in the
    // opening and 301 outside. Without perspective the back frame falls exactly behind the front
    // one, and the side faces are seen edge on.
    EXPECT_TRUE(nearColour(backPixel(298, 200), {255, 255, 255}));
    EXPECT_TRUE(nearColour(backPixel(200, 101), {255, 255, 255}));
    EXPECT_TRUE(nearColour(backPixel(295, 200), {0, 0, 0}));
    EXPECT_TRUE(nearColour(backPixel(200, 200), {0, 0, 0}));
    EXPECT_TRUE(nearColour(backPixel(301, 200), {0, 0, 0}));

    // The tube stands along y, radius and half height 0.5, and only its front half is drawn.
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    // The cylinder list rotates and translates the current matrix and does not undo it, so its
    // caller has to save and restore the matrix.
    glPushMatrix();
    glCallList(node->cylinderList);
    glPopMatrix();
    // The tube's colour has no red part, so over black the blue channel shows that it was drawn
    // while red stays near 0.
    const Rgb inside = backPixel(200, 200);
    EXPECT_GT(inside.b, 40);
    EXPECT_LT(inside.r, 3);
    EXPECT_TRUE(nearColour(backPixel(200, 310), {0, 0, 0}));
    // Pixel 310 is 0.55 from the centre, just past the radius. Pixel 290 below is 0.45 up and
    // still on the tube.
    EXPECT_TRUE(nearColour(backPixel(310, 200), {0, 0, 0}));
    EXPECT_GT(backPixel(200, 290).b, 40);
    glDisable(GL_BLEND);
}

}  // namespace
