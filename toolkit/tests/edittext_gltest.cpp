// Edit texts: typing, leaving, Enter, enter-only fields, numbers and their limits; spinners.

#include "toolkit/tests/gluitest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace gluitest;

struct Fields {
    GLUI* g = newPanel();
    GLUI_String text = "start";
    GLUI_EditText* plain = g->add_edittext_to_panel(g->get_main_panel(), "plain:", GLUI_EDITTEXT_TEXT, text, 7,
                                                    recordCallback, 0);
    GLUI_String entered = "";
    GLUI_EditText* enterOnly = g->add_edittext_to_panel(g->get_main_panel(), "enter:", GLUI_EDITTEXT_TEXT,
                                                        entered, 8, recordCallback, 1);
    GLUI_StaticText* elsewhere = g->add_statictext("elsewhere");

    void focus(GLUI_EditText* e) { clickIn(g, e, e->w - 4, 5); }
    void leave() { clickIn(g, elsewhere, 2, 2); }
};

TEST(EditText, EnterOnlyFieldCallsBackOnEnterAlone)
{
    Fields f;
    f.focus(f.enterOnly);
    ASSERT_EQ(f.g->active_control, f.enterOnly);
    type(f.g, "HD 48915");
    EXPECT_STREQ(f.entered, "");  // the live text follows when the field is left
    f.leave();
    EXPECT_EQ(f.g->active_control, nullptr);
    EXPECT_STREQ(f.enterOnly->text, "HD 48915");
    EXPECT_STREQ(f.entered, "HD 48915");
    EXPECT_TRUE(calls().empty());

    f.focus(f.enterOnly);
    type(f.g, "\r");
    EXPECT_EQ(calls(), std::vector<int>{8});
    // Enter leaves the field active with all its text selected.
    EXPECT_EQ(f.g->active_control, f.enterOnly);
    EXPECT_EQ(f.enterOnly->sel_start, 0);
    EXPECT_EQ(f.enterOnly->sel_end, 8);
    f.leave();
    EXPECT_EQ(calls(), std::vector<int>{8});
}

TEST(EditText, OrdinaryFieldCallsBackOnChangeOrEnter)
{
    Fields f;
    // Unchanged and left: nothing.
    f.focus(f.plain);
    f.leave();
    EXPECT_TRUE(calls().empty());
    // Unchanged and Enter: a callback all the same.
    f.focus(f.plain);
    type(f.g, "\r");
    EXPECT_EQ(calls(), std::vector<int>{7});
    // Changed and left: one callback, after the live text was written.
    calls().clear();
    type(f.g, "new");  // replaces the selection
    f.leave();
    EXPECT_STREQ(f.text, "new");
    EXPECT_EQ(calls(), std::vector<int>{7});
    // Focus moving to another field counts as leaving.
    calls().clear();
    f.focus(f.plain);
    f.g->special(GLUT_KEY_END, 0, 0);
    type(f.g, "er");
    f.focus(f.enterOnly);
    EXPECT_STREQ(f.text, "newer");
    EXPECT_EQ(calls(), std::vector<int>{7});
}

TEST(EditText, KeysEditAtTheCaret)
{
    Fields f;
    f.focus(f.plain);  // "start", all selected
    f.g->special(GLUT_KEY_END, 0, 0);
    type(f.g, "\b\bed");                   // "staed"
    f.g->special(GLUT_KEY_HOME, 0, 0);
    f.g->special(GLUT_KEY_RIGHT, 0, 0);
    type(f.g, "\x7f");                     // delete the 't': "saed"
    f.g->special(GLUT_KEY_LEFT, 0, 0);
    type(f.g, ">");
    EXPECT_STREQ(f.plain->text, ">saed");
    type(f.g, "\t");  // not a character of the field
    EXPECT_STREQ(f.plain->text, ">saed");

    // No more than the buffer holds.
    const std::string longText(400, 'x');
    f.plain->set_text(longText.c_str());
    EXPECT_EQ(std::strlen(f.plain->text), static_cast<size_t>(GLUI_STRING_SIZE - 1));
    EXPECT_EQ(std::strlen(f.text), static_cast<size_t>(GLUI_STRING_SIZE - 1));
    f.focus(f.plain);
    f.g->special(GLUT_KEY_END, 0, 0);
    type(f.g, "y");
    EXPECT_EQ(std::strlen(f.plain->text), static_cast<size_t>(GLUI_STRING_SIZE - 1));
}

TEST(EditText, NumbersTakeTheirValueWhenTheFieldIsLeft)
{
    GLUI* g = newPanel();
    int count = 3;
    float scale = 1.5f;
    GLUI_EditText* i = g->add_edittext_to_panel(g->get_main_panel(), "n:", GLUI_EDITTEXT_INT, &count, 1,
                                                recordCallback);
    GLUI_EditText* x = g->add_edittext_to_panel(g->get_main_panel(), "x:", GLUI_EDITTEXT_FLOAT, &scale, 2,
                                                recordCallback);
    GLUI_StaticText* elsewhere = g->add_statictext("elsewhere");
    EXPECT_STREQ(i->text, "3");
    EXPECT_STREQ(x->text, "1.5");

    struct Case {
        GLUI_EditText* field;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {i, "-42", "-42"}, {i, "", "0"}, {i, "7a.5", "75"},  // letters and points are not typed
        {i, "99999999999", "2147483647"},                   // too big for an int: the largest
        {x, "2.25", "2.25"}, {x, "", "0"}, {x, "-1e3", "-1000"},
    };
    for (const Case& c : cases) {
        clickIn(g, c.field, c.field->w - 4, 5);
        type(g, "\b");  // clears the selected text
        type(g, c.typed);
        clickIn(g, elsewhere, 1, 1);
        EXPECT_STREQ(c.field->text, c.shown) << c.typed;
    }
    EXPECT_EQ(count, 2147483647);
    EXPECT_FLOAT_EQ(scale, -1000.0f);

    // Clamping limits; setting limits moves a value outside them to the low limit.
    i->set_int_limits(0, 10, GLUI_LIMIT_CLAMP);
    EXPECT_EQ(count, 0);
    i->set_int_val(99);
    EXPECT_EQ(count, 10);
    x->set_float_limits(-2.0f, 2.0f, GLUI_LIMIT_CLAMP);
    EXPECT_FLOAT_EQ(scale, -2.0f);
    x->set_float_val(1.25f);
    EXPECT_FLOAT_EQ(scale, 1.25f);
    x->set_float_val(3.0f);
    EXPECT_FLOAT_EQ(scale, 2.0f);
    // An int field derives its int limits from float limits.
    i->set_float_limits(-3.7f, 8.9f, GLUI_LIMIT_CLAMP);
    EXPECT_EQ(i->int_low, -3);
    EXPECT_EQ(i->int_high, 8);
    EXPECT_EQ(count, -3);  // 10 lies outside them: moved to the low limit
}

TEST(EditText, DataTypesOtherThanTextIntFloatGiveNoField)
{
    GLUI* g = newPanel();
    int v = 0;
    EXPECT_EQ(g->add_edittext_to_panel(g->get_main_panel(), "x", 4, &v), nullptr);
    EXPECT_EQ(g->add_spinner_to_panel(g->get_main_panel(), "x", GLUI_EDITTEXT_TEXT, &v), nullptr);
    EXPECT_EQ(g->get_main_panel()->count_children(0), 0);
}

TEST(Spinner, ArrowsStepTheValueWithinItsLimits)
{
    GLUI* g = newPanel();
    int days = 0;
    GLUI_Spinner* s = g->add_spinner_to_panel(g->get_main_panel(), "Days:", GLUI_SPINNER_INT, &days, -2,
                                              recordCallback);
    s->set_int_limits(-3650, 3650);
    s->set_speed(0.1f);
    const int ax = s->w - 6, up = 4, down = 13;
    // Growth 7300 / 800 = 9.125, times 1.05 before the step, times the speed: a step of
    // 0.958; an int field first moves by +1 up or -0.9 down.
    clickIn(g, s, ax, up);
    EXPECT_EQ(days, 1);  // floor(0 + 1 + 0.958)
    clickIn(g, s, ax, down);
    EXPECT_EQ(days, 0);  // floor(1.958 - 0.9 - 0.958)
    EXPECT_EQ(calls(), (std::vector<int>{-2, -2}));

    float hours = 479.9f;
    GLUI_Spinner* f = g->add_spinner_to_panel(g->get_main_panel(), "Hours:", GLUI_SPINNER_FLOAT, &hours, 3,
                                              recordCallback);
    f->set_float_limits(-480, 480);
    clickIn(g, f, f->w - 6, up);
    EXPECT_FLOAT_EQ(hours, 480.0f);  // clamped
    // SHIFT steps a hundred times farther: 960 / 800 × 1.05 × 100 = 126.
    g->curr_modifiers = GLUT_ACTIVE_SHIFT;
    clickIn(g, f, f->w - 6, down);
    g->curr_modifiers = 0;
    EXPECT_NEAR(hours, 480.0f - 126.0f, 0.01f);

    // Held down, the arrow repeats on every idle call while the pointer stays on it.
    const float before = hours;
    press(g, f->x_abs + f->w - 6, f->y_abs + up);
    const float first = hours;
    GLUI_Master.idle();
    GLUI_Master.idle();
    EXPECT_GT(hours, first);
    g->motion(f->x_abs + f->w - 30, f->y_abs + up);  // off the arrow
    const float off = hours;
    GLUI_Master.idle();
    EXPECT_EQ(hours, off);
    release(g, f->x_abs + f->w - 30, f->y_abs + up);
    EXPECT_GT(first, before);
    // Typing into the spinner's field sets it like any field.
    clickIn(g, f->edittext, f->edittext->w - 4, 5);
    type(g, "\b12\r");
    EXPECT_FLOAT_EQ(hours, 12.0f);
    EXPECT_FLOAT_EQ(f->get_float_val(), 12.0f);
}

}  // namespace
