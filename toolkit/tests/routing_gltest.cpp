// The main window's callbacks through the toolkit: reshape moves the panel and reports the
// view's area, a press in the view takes the focus from the panel, keys pass through, and
// the idle callback runs after the controls' own idle steps.

#include "toolkit/tests/gluitest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace gluitest;

std::vector<std::string> events;
int areaX, areaY, areaW, areaH;

void onReshape(int w, int h)
{
    GLUI_Master.get_viewport_area(&areaX, &areaY, &areaW, &areaH);
    events.push_back("reshape " + std::to_string(w) + "x" + std::to_string(h));
}
void onMouse(int button, int state, int x, int y)
{
    events.push_back("mouse " + std::to_string(button) + " " + std::to_string(state) + " " + std::to_string(x) +
                     "," + std::to_string(y));
}
void onKey(unsigned char key, int x, int y) { events.push_back(std::string("key ") + static_cast<char>(key)); }
void onSpecial(int key, int x, int y) { events.push_back("special " + std::to_string(key)); }
void onIdle() { events.push_back("idle"); }

// A main window built like the viewer's: a panel of 180-wide rollouts, then the callbacks.
struct Viewer {
    int window = openTestWindow(640, 640);
    GLUI* panel;
    Viewer()
    {
        events.clear();
        calls().clear();
        glutSetWindow(window);  // the panel is built with the main window current
        panel = GLUI_Master.create_glui_subwindow(window, GLUI_SUBWINDOW_RIGHT);
        for (const char* title : {"one", "two"}) {
            panel->add_separator(0, 0);
            GLUI_Rollout* r = panel->add_rollout(title, 0);
            r->set_w(180, 1);
            r->set_alignment(GLUI_ALIGN_CENTER);
        }
        EXPECT_EQ(glutGetWindow(), window);  // creation and refreshes leave it current
        glutReshapeWindow(640 + 207, 640);
        GLUI_Master.set_glutReshapeFunc(onReshape);
        GLUI_Master.set_glutMouseFunc(onMouse);
        GLUI_Master.set_glutKeyboardFunc(onKey);
        GLUI_Master.set_glutSpecialFunc(onSpecial);
        waitFor([] { return !events.empty() && events.back() == "reshape 847x640"; });
        settle(panel);
    }
};

TEST(Routing, ReshapeGluesThePanelToTheRightAndLeavesTheRestToTheView)
{
    Viewer v;
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "reshape 847x640");
    EXPECT_EQ(areaX, 0);
    EXPECT_EQ(areaY, 0);
    EXPECT_EQ(areaW, 640);
    EXPECT_EQ(areaH, 640);
    glutSetWindow(v.panel->glut_window_id);
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 207);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 640);
    EXPECT_EQ(glutGet(GLUT_WINDOW_X), 640);  // relative to the main window
    EXPECT_EQ(glutGet(GLUT_WINDOW_Y), 0);

    // The window is resized: the panel follows before the view is told.
    glutSetWindow(v.window);
    glutReshapeWindow(500, 400);
    waitFor([] { return events.back() == "reshape 500x400"; });
    settle(v.panel);
    EXPECT_EQ(events.back(), "reshape 500x400");
    EXPECT_EQ(areaW, 500 - 207);
    EXPECT_EQ(areaH, 400);
    glutSetWindow(v.panel->glut_window_id);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 400);
    glutSetWindow(v.window);
    int x, y, w, h;
    GLUI_Master.get_viewport_area(&x, &y, &w, &h);
    EXPECT_EQ(w, 293);
}

TEST(Routing, APressInTheViewTakesTheFocusFromThePanel)
{
    Viewer v;
    GLUI_String text = "";
    GLUI_EditText* e = v.panel->add_edittext_to_panel(v.panel->get_main_panel(), "text:", GLUI_EDITTEXT_TEXT,
                                                      text, 12, recordCallback);
    glutSetWindow(v.window);
    clickIn(v.panel, e, e->w - 3, 4);
    type(v.panel, "typed");
    glutSetWindow(v.window);
    GLUI_Master.main_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 10, 20);
    EXPECT_EQ(v.panel->active_control, nullptr);
    EXPECT_STREQ(text, "typed");
    EXPECT_EQ(calls(), std::vector<int>{12});
    GLUI_Master.main_mouse(GLUT_LEFT_BUTTON, GLUT_UP, 10, 20);
    GLUI_Master.main_keyboard('q', 1, 2);
    GLUI_Master.main_special(GLUT_KEY_F1, 1, 2);
    const std::vector<std::string> tail(events.end() - 4, events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"mouse 0 0 10,20", "mouse 0 1 10,20", "key q", "special 1"}));
    // Keys typed in the view never reach the panel's controls.
    EXPECT_STREQ(e->text, "typed");
}

TEST(Routing, IdleRunsTheControlsFirstThenTheView)
{
    Viewer v;
    static float value = 0.0f;
    static float valueAtIdle = -1.0f;
    GLUI_Spinner* s = v.panel->add_spinner_to_panel(v.panel->get_main_panel(), "s:", GLUI_SPINNER_FLOAT, &value);
    s->set_float_limits(0, 100);
    GLUI_Master.set_glutIdleFunc([] {
        valueAtIdle = value;
        onIdle();
    });
    press(v.panel, s->x_abs + s->w - 6, s->y_abs + 4);
    const float pressed = value;
    GLUI_Master.idle();
    EXPECT_GT(valueAtIdle, pressed);  // the spinner stepped before the view's idle ran
    EXPECT_EQ(events.back(), "idle");
    release(v.panel, s->x_abs + s->w - 6, s->y_abs + 4);
    GLUI_Master.set_glutIdleFunc(nullptr);
    events.clear();
    GLUI_Master.idle();
    EXPECT_TRUE(events.empty());
}

TEST(Routing, OnlyTheRightHandSubwindowIsOffered)
{
    const int window = mainWindow();
    EXPECT_EQ(GLUI_Master.create_glui_subwindow(window, 64), nullptr);
    EXPECT_EQ(GLUI_Master.create_glui_subwindow(0, GLUI_SUBWINDOW_RIGHT), nullptr);
}

}  // namespace
