// Live variables: controls write them, sync_live reads them back into the controls.

#include "toolkit/tests/gluitest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace gluitest;

TEST(Live, ControlsWriteTheirLiveVariablesBeforeTheyCallBack)
{
    GLUI* g = newPanel();
    // Both are static because the callback lambda captures nothing and can only reach locals with
    // static storage. flagSeen starts at -1, so a callback that never ran is told apart from one
    // that saw 0 or 1.
    static int flag = 0;
    static int flagSeen = -1;
    flag = 0;
    GLUI_Checkbox* c = g->add_checkbox_to_panel(g->get_main_panel(), "flag", &flag, 20,
                                                [](int id) { flagSeen = flag; recordCallback(id); });
    clickIn(g, c, 3, 3);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(flagSeen, 1);
    // A release away from the box is no click.
    press(g, c->x_abs + 3, c->y_abs + 3);
    release(g, c->x_abs + 3, c->y_abs + 300);
    EXPECT_EQ(flag, 1);
    // The id 20 appears once, from the first click; the second release added nothing.
    EXPECT_EQ(calls(), std::vector<int>{20});
}

TEST(Live, SyncReadsChangedVariablesIntoEveryControl)
{
    GLUI* g = newPanel();
    int flag = 0, count = 5;
    float scale = 0.5f;
    GLUI_String text = "one";
    // A control added to a closed rollout is linked into its collapsed_node instead of its child
    // list, so the edit text below checks that syncing also descends there.
    GLUI_Rollout* closed = g->add_rollout("closed", 0);
    GLUI_Checkbox* c = g->add_checkbox_to_panel(g->get_main_panel(), "flag", &flag, 1, recordCallback);
    GLUI_EditText* n = g->add_edittext_to_panel(closed, "n:", GLUI_EDITTEXT_INT, &count, 2, recordCallback);
    GLUI_Spinner* s = g->add_spinner_to_panel(g->get_main_panel(), "s:", GLUI_SPINNER_FLOAT, &scale, 3,
                                              recordCallback);
    GLUI_EditText* t = g->add_edittext_to_panel(g->get_main_panel(), "t:", GLUI_EDITTEXT_TEXT, text, 4,
                                                recordCallback);
    // The variables are changed directly, as a program would do it; the controls learn of it
    // through sync_live.
    flag = 1;
    count = -7;
    scale = 2.5f;
    std::strcpy(text, "two");
    g->sync_live();
    EXPECT_EQ(c->int_val, 1);
    EXPECT_STREQ(n->text, "-7");  // also in a closed rollout
    EXPECT_FLOAT_EQ(s->get_float_val(), 2.5f);
    EXPECT_STREQ(s->edittext->text, "2.5");
    EXPECT_STREQ(t->text, "two");
    EXPECT_TRUE(calls().empty());  // synchronising calls nothing back

    // Limits still hold: a value beyond them is shown and written back clamped.
    s->set_float_limits(0.0f, 1.0f);
    scale = 9.0f;
    g->sync_live();
    EXPECT_FLOAT_EQ(s->get_float_val(), 1.0f);
    EXPECT_FLOAT_EQ(scale, 1.0f);
}

TEST(Live, ThePressedControlIsNotOverwrittenWhileTheButtonIsDown)
{
    GLUI* g = newPanel();
    GLUI_String text = "typed";
    GLUI_EditText* t = g->add_edittext_to_panel(g->get_main_panel(), "t:", GLUI_EDITTEXT_TEXT, text);
    press(g, t->x_abs + t->w - 4, t->y_abs + 5);
    // An assertion that stops the test, since the steps below mean nothing unless the press
    // reached the edit text.
    ASSERT_EQ(g->active_control, t);
    std::strcpy(text, "from outside");
    g->sync_live();
    EXPECT_STREQ(t->text, "typed");
    release(g, t->x_abs + t->w - 4, t->y_abs + 5);
    // The release cleared mouse_control in the window, so the text written while the button was
    // down comes through now: it was held back, not lost.
    g->sync_live();
    EXPECT_STREQ(t->text, "from outside");
}

}  // namespace
