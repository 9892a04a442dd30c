// The slider: creation and limits, hit test, thumb position, click steps, drags, repeats,
// keys, callbacks, packing, and its drawing read back from the panel window.

#include "toolkit/tests/gluitest.h"
#include "toolkit_ext/glui_ext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace gluitest;

// A slider as the panel makes them: 160 wide (fixed), so the thumb travels 137 positions.
struct Fixture {
    GLUI* g = newPanel();
    GLUI_Slider* add(int dataType, void* live, float low, float high, float speed = 1.0f)
    {
        GLUI_Slider* s = dataType == GLUI_SLIDER_INT
                             ? g->add_slider_to_panel_i(g->get_main_panel(), "Value:", dataType, live,
                                                        static_cast<int>(low), static_cast<int>(high), 30,
                                                        recordCallback)
                             : g->add_slider_to_panel_f(g->get_main_panel(), "Value:", dataType, live, low, high,
                                                        30, recordCallback);
        s->set_speed(speed);
        s->set_w(160, 1);
        calls().clear();
        return s;
    }
    // Press and release at a point in the slider's own coordinates.
    void clickAt(GLUI_Slider* s, int x, int y) { clickIn(g, s, x, y); }
};

TEST(Slider, CreationWidensTheLimitsToTheLiveValue)
{
    Fixture f;
    const int before = f.g->get_main_panel()->count_children(0);
    int i = 20;
    EXPECT_EQ(f.g->add_slider_to_panel_i(f.g->get_main_panel(), "x", 4, &i, 0, 10, 1, recordCallback), nullptr);
    EXPECT_EQ(f.g->get_main_panel()->count_children(0), before);

    GLUI_Slider* s = f.g->add_slider_to_panel_i(f.g->get_main_panel(), "Int:", GLUI_SLIDER_INT, &i, 0, 10, 31,
                                                recordCallback);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->edittext->int_low, 0);
    EXPECT_EQ(s->edittext->int_high, 21);
    EXPECT_EQ(s->get_int_val(), 20);
    EXPECT_STREQ(s->get_text(), "20");
    EXPECT_STREQ(s->name, "Int:");
    EXPECT_EQ(s->edittext->id, 31);
    EXPECT_EQ(s->edittext->callback, &recordCallback);
    EXPECT_EQ(s->edittext->slider, s);
    EXPECT_EQ(s->edittext->parent(), s);

    int below = -5;
    GLUI_Slider* b = f.g->add_slider_to_panel_i(f.g->get_main_panel(), "b", GLUI_SLIDER_INT, &below, 0, 10, 1, nullptr);
    EXPECT_EQ(b->edittext->int_low, -6);
    EXPECT_EQ(b->edittext->int_high, 10);
    float x = 30.0f;
    GLUI_Slider* fl = f.g->add_slider_to_panel_f(f.g->get_main_panel(), "f", GLUI_SLIDER_FLOAT, &x, 0, 27, 1, nullptr);
    EXPECT_FLOAT_EQ(fl->edittext->float_low, 0.0f);
    EXPECT_FLOAT_EQ(fl->edittext->float_high, 31.0f);
    // Float limits for int data are cut toward zero.
    int zero = 0;
    GLUI_Slider* t = f.g->add_slider_to_panel_f(f.g->get_main_panel(), "t", GLUI_SLIDER_INT, &zero, -2.7f, 8.9f, 1,
                                                nullptr);
    EXPECT_EQ(t->edittext->int_low, -2);
    EXPECT_EQ(t->edittext->int_high, 8);
    // Without a fixed width the track is the field's width plus 11.
    EXPECT_EQ(t->w, t->edittext->w + 11);
}

TEST(Slider, HitTestFollowsTheThumb)
{
    Fixture f;
    float v = 0.0f;
    GLUI_Slider* s = f.add(GLUI_SLIDER_FLOAT, &v, 0.0f, 100.0f);
    const int w = 160, h = 32;
    struct Case {
        float value;
        int x, y, part;
    };
    const Case cases[] = {
        // The band: y from h - 10 up to h + 2; x from 1 to w.
        {0, 50, h - 11, 0}, {0, 50, h + 2, 0}, {0, 0, h - 5, 0}, {0, w + 1, h - 5, 0},
        {0, 1, h - 10, 2}, {0, 8, h + 1, 2}, {0, w - 7, h - 5, 1}, {0, w, h - 5, 1},
        // Thumb at 1: its hit area is x 9 to 16.
        {0, 9, h - 5, 4}, {0, 16, h - 5, 4}, {0, 17, h - 5, 5}, {0, w - 8, h - 5, 5},
        // Thumb at 137: x 145 to 152; the track left of it pages down.
        {100, 9, h - 5, 6}, {100, 144, h - 5, 6}, {100, 145, h - 5, 4}, {100, 152, h - 5, 4},
        {100, w - 7, h - 5, 1},
    };
    for (const Case& c : cases) {
        s->set_float_val(c.value);
        EXPECT_EQ(s->find_part(c.x, c.y), c.part) << c.value << " at " << c.x << "," << c.y;
    }
}

TEST(Slider, ThumbPositionAndValueFromIt)
{
    Fixture f;
    float v = 0.0f;
    GLUI_Slider* s = f.add(GLUI_SLIDER_FLOAT, &v, -10.0f, 30.0f);
    const int n = 160 - 23;
    ASSERT_EQ(n, 137);
    for (float value : {-10.0f, -3.0f, 0.0f, 10.0f, 17.2f, 29.9f, 30.0f}) {
        s->set_float_val(value);
        const double frac = (value + 10.0) / 40.0;
        EXPECT_EQ(s->thumb_pos(), std::min(n, 1 + static_cast<int>((n - 1) * frac + 0.5))) << value;
    }
    s->set_float_val(-10.0f);
    EXPECT_EQ(s->thumb_pos(), 1);
    s->set_float_val(30.0f);
    EXPECT_EQ(s->thumb_pos(), n);
    for (int p : {-5, 1, 2, 69, 136, 137, 500}) {
        s->set_from_thumb(p);
        const int q = std::max(1, std::min(n, p));
        EXPECT_FLOAT_EQ(v, -10.0f + 40.0f * (q - 1) / (n - 1)) << p;
    }
    // Int data rounds the value from the thumb.
    int year = 0;
    GLUI_Slider* y = f.add(GLUI_SLIDER_INT, &year, -200000, 200000);
    for (int p : {1, 2, 70, 136, 137}) {
        y->set_from_thumb(p);
        EXPECT_EQ(year, static_cast<int>(std::lround(-200000 + 400000.0 * (p - 1) / 136))) << p;
    }
    // Also below zero the nearest integer: -3.75 gives -4, not -3.
    int small = 0;
    GLUI_Slider* z = f.add(GLUI_SLIDER_INT, &small, -100, 70);  // 1.25 a position
    z->set_from_thumb(78);
    EXPECT_EQ(small, -4);
}

TEST(Slider, ClickStepsGrowFromAnEighthHundredthOfTheRange)
{
    // A press resets the step to range / 800, which grows by 5% before each step; SHIFT
    // makes it 100 times larger, CTRL 100 times smaller, the speed scales it.
    struct Case {
        int x;  // in the slider
        int modifiers;
        float speed;
        double step;
    };
    const double base = 100.0 / 800 * 1.05;
    const Case cases[] = {
        {159, 0, 1.0f, base},                       // right arrow
        {3, 0, 1.0f, -base},                        // left arrow
        {150, 0, 1.0f, base},                       // track right of the thumb
        {20, 0, 1.0f, -base},                       // track left of it
        {159, GLUT_ACTIVE_SHIFT, 1.0f, 100 * base},
        {159, GLUT_ACTIVE_CTRL, 1.0f, 0.01 * base},
        {159, GLUT_ACTIVE_SHIFT | GLUT_ACTIVE_CTRL, 1.0f, 100 * base},
        {3, 0, 0.5f, -0.5 * base},
    };
    for (const Case& c : cases) {
        Fixture f;
        float v = 50.0f;
        GLUI_Slider* s = f.add(GLUI_SLIDER_FLOAT, &v, 0.0f, 100.0f, c.speed);
        f.g->curr_modifiers = c.modifiers;
        f.clickAt(s, c.x, 32 - 5);
        EXPECT_NEAR(v, 50.0 + c.step, 1e-4) << c.x << " " << c.modifiers;
        EXPECT_EQ(calls(), std::vector<int>{30});
    }
}

TEST(Slider, IntPressesReachTheNextIntegerOnBothSidesOfZero)
{
    // +1.0 before the first step on the right, -0.9 on the left: with a small step a
    // click moves by exactly one.
    struct Case {
        int start, x, result;
    };
    const Case cases[] = {{5, 159, 6}, {5, 3, 4}, {-5, 159, -4}, {-5, 3, -6}, {0, 3, -1}, {0, 159, 1}};
    for (const Case& c : cases) {
        Fixture f;
        int v = c.start;
        GLUI_Slider* s = f.add(GLUI_SLIDER_INT, &v, -100, 100, 0.001f);
        f.clickAt(s, c.x, 32 - 5);
        EXPECT_EQ(v, c.result) << c.start << " at " << c.x;
    }
}

TEST(Slider, DraggingPinsAtTheLimitsAndReleasingCallsNothing)
{
    Fixture f;
    float v = 25.0f;
    GLUI_Slider* s = f.add(GLUI_SLIDER_FLOAT, &v, 0.0f, 100.0f);
    const int y = s->y_abs + 32 - 5;
    const int grab = s->x_abs + s->thumb_pos() + 10;  // two pixels into the thumb's hit area
    press(f.g, grab, y);
    EXPECT_EQ(s->state, 4);
    EXPECT_TRUE(calls().empty());  // grabbing is no change
    f.g->motion(grab + 34, y);
    EXPECT_FLOAT_EQ(v, 100.0f * (s->thumb_pos() - 1) / 136);
    EXPECT_EQ(s->thumb_pos(), 35 + 34);
    f.g->motion(grab + 34, y + 40);  // off the track: the thumb still follows x
    f.g->motion(grab + 500, y);
    EXPECT_FLOAT_EQ(v, 100.0f);
    f.g->motion(grab + 600, y);  // no change, no callback
    f.g->motion(grab - 500, y);
    EXPECT_FLOAT_EQ(v, 0.0f);
    const size_t during = calls().size();
    EXPECT_EQ(during, 3u);
    release(f.g, grab - 500, y);
    EXPECT_EQ(calls().size(), during);
    EXPECT_EQ(s->state, 0);
}

TEST(Slider, HoldingTheTrackRepeatsUntilTheThumbReachesThePointer)
{
    Fixture f;
    float v = 0.0f;
    GLUI_Slider* s = f.add(GLUI_SLIDER_FLOAT, &v, 0.0f, 100.0f);
    const int x = 100;
    press(f.g, s->x_abs + x, s->y_abs + 32 - 5);
    ASSERT_EQ(s->state, 5);
    EXPECT_TRUE(s->needs_idle());
    float last = v;
    int steps = 0;
    for (int i = 0; i < 5000 && s->find_part(x, 32 - 5) == 5; ++i, ++steps) {
        GLUI_Master.idle();
        EXPECT_GT(v, last);
        last = v;
    }
    EXPECT_LT(steps, 5000);
    const int t = s->thumb_pos();
    EXPECT_TRUE(t + 8 <= x && x < t + 16) << t;
    for (int i = 0; i < 10; ++i)
        GLUI_Master.idle();
    EXPECT_EQ(v, last);  // stopped
    // The steps grew by 5% each, to no more than a hundredth of the range.
    EXPECT_LE(s->growth, 1.0f * 1.05f);
    EXPECT_GT(s->growth, 1.0f);
    release(f.g, s->x_abs + x, s->y_abs + 32 - 5);
    EXPECT_FALSE(s->needs_idle());
}

TEST(Slider, CallbacksRunWhenTheValueChangesAndOnTheFirstClick)
{
    Fixture f;
    float v = 100.0f;
    GLUI_Slider* s = f.add(GLUI_SLIDER_FLOAT, &v, 0.0f, 100.0f);
    f.clickAt(s, 159, 27);  // at the high limit: no change, but the first callback
    EXPECT_EQ(calls().size(), 1u);
    f.clickAt(s, 159, 27);
    EXPECT_EQ(calls().size(), 1u);
    EXPECT_EQ(s->callback_count, 2);
    f.clickAt(s, 3, 27);
    EXPECT_EQ(calls().size(), 2u);
    EXPECT_LT(v, 100.0f);
}

TEST(Slider, ArrowKeysClickTheArrows)
{
    Fixture f;
    float v = 50.0f;
    GLUI_Slider* s = f.add(GLUI_SLIDER_FLOAT, &v, 0.0f, 100.0f);
    f.clickAt(s, 80, 3);  // on the field: the slider itself is not focused
    f.clickAt(s, 150, 27);
    ASSERT_EQ(f.g->active_control, s);
    const float start = v;
    f.g->special(GLUT_KEY_RIGHT, 0, 0);
    EXPECT_NEAR(v, start + 0.13125f, 1e-4);
    f.g->special(GLUT_KEY_LEFT, 0, 0);
    EXPECT_NEAR(v, start, 1e-4);
    EXPECT_EQ(s->special_handler(GLUT_KEY_HOME, 0), 1);
    EXPECT_EQ(s->special_handler(GLUT_KEY_END, 0), 1);
    EXPECT_EQ(s->special_handler(GLUT_KEY_UP, 0), 0);
    EXPECT_EQ(s->key_handler('a', 0), 0);
    EXPECT_NEAR(v, start, 1e-4);
    EXPECT_EQ(s->state, 0);
}

TEST(Slider, TheFieldSetsTheValueAndTheThumbFollows)
{
    Fixture f;
    float v = 0.0f;
    GLUI_Slider* s = f.add(GLUI_SLIDER_FLOAT, &v, 0.0f, 100.0f);
    GLUI_EditText* e = s->edittext;
    clickIn(f.g, e, e->w - 4, 5);
    ASSERT_EQ(f.g->active_control, e);
    type(f.g, "75\r");
    EXPECT_FLOAT_EQ(v, 75.0f);
    EXPECT_FLOAT_EQ(s->float_val, 75.0f);
    EXPECT_EQ(s->thumb_pos(), 1 + static_cast<int>(136 * 0.75 + 0.5));
    EXPECT_EQ(calls(), std::vector<int>{30});
    type(f.g, "\b250\r");
    EXPECT_FLOAT_EQ(v, 100.0f);
    // The live variable changed elsewhere: re-synchronising moves the thumb.
    v = 10.0f;
    f.g->sync_live();
    EXPECT_FLOAT_EQ(s->float_val, 10.0f);
    EXPECT_STREQ(s->get_text(), "10");
}

TEST(Slider, TheNextControlKeepsClearOfTheTrack)
{
    Fixture f;
    float v = 0.0f;
    GLUI_Slider* s = f.add(GLUI_SLIDER_FLOAT, &v, 0.0f, 1.0f);
    f.g->add_separator(0, 0);
    GLUI_Control* spacer = static_cast<GLUI_Control*>(f.g->get_main_panel()->last_child());
    EXPECT_EQ(spacer->y_abs, s->y_abs + s->h + 5);
    // With a spacer of -5, as the panel puts between its sliders, the next one starts
    // right where the previous one ends.
    f.g->add_separator(0, -5);
    GLUI_Slider* next = f.add(GLUI_SLIDER_FLOAT, &v, 0.0f, 1.0f);
    EXPECT_EQ(next->y_abs, s->y_abs + s->h);
}

TEST(Slider, DrawsTheTroughArrowsAndThumb)
{
    Fixture f;
    f.g->bkgd_color[0] = 120;
    f.g->bkgd_color[1] = 100;
    f.g->bkgd_color[2] = 150;
    const Rgb bkgd{120, 100, 150};
    const Rgb dark08{96, 80, 120}, dark05{60, 50, 75}, dark09{108, 90, 135};
    float v = 50.0f;
    GLUI_Slider* s = f.add(GLUI_SLIDER_FLOAT, &v, 0.0f, 100.0f);
    const int h = 32, t = s->thumb_pos();
    ASSERT_EQ(t, 69);
    {
        PanelPixels px(f.g);
        // The thumb's white left column, against the trough.
        for (int row = 0; row < 11; ++row)
            EXPECT_TRUE(nearColour(px.in(s, t + 7, h - 10 + row), grey(255))) << row;
        EXPECT_TRUE(nearColour(px.in(s, t + 14, h - 10 + 5), grey(127)));
        EXPECT_TRUE(nearColour(px.in(s, t + 14, h - 10 + 11), grey(0)));
        // The trough: a checkerboard of the darkened background and grey 160.
        for (int x = 20; x < 30; ++x)
            for (int y = h - 9; y < h + 3; ++y) {
                const Rgb p = px.in(s, x, y), right = px.in(s, x + 1, y), down = px.in(s, x, y + 1);
                const bool isGrey = nearColour(p, grey(160));
                EXPECT_TRUE(isGrey || nearColour(p, dark08)) << x << "," << y;
                EXPECT_NE(isGrey, nearColour(right, grey(160))) << x << "," << y;
                if (y + 1 < h + 3) {
                    EXPECT_NE(isGrey, nearColour(down, grey(160))) << x << "," << y;
                }
            }
        // Arrows: the left arrow's top row white, the right one's bottom row black.
        EXPECT_TRUE(nearColour(px.in(s, 3, h - 10), grey(255)));
        EXPECT_TRUE(nearColour(px.in(s, 160 - 8 + 3, h + 1), grey(0)));
        // Not focused: the outline is background.
        EXPECT_TRUE(nearColour(px.in(s, 160 + 1, h - 5), bkgd));
        EXPECT_TRUE(nearColour(px.in(s, 50, h + 3), bkgd));
    }
    // Held on the track left of the thumb: that part darkens; the focus outline is dotted.
    press(f.g, s->x_abs + 20, s->y_abs + h - 5);
    {
        PanelPixels px(f.g);
        const int t2 = s->thumb_pos();
        EXPECT_TRUE(nearColour(px.in(s, 10, h - 5), dark05));
        EXPECT_TRUE(nearColour(px.in(s, t2 + 7 - 1, h - 5), dark05));
        int black = 0;
        for (int x = 0; x < 20; ++x)
            black += nearColour(px.in(s, x, h + 3), grey(0));
        EXPECT_EQ(black, 10);
    }
    release(f.g, s->x_abs + 20, s->y_abs + h - 5);
    // Pressed right arrow: its top row turns black (bitmap 23).
    press(f.g, s->x_abs + 159, s->y_abs + h - 5);
    EXPECT_TRUE(nearColour(PanelPixels(f.g).in(s, 160 - 8, h - 10), grey(0)));
    release(f.g, s->x_abs + 159, s->y_abs + h - 5);
    EXPECT_TRUE(nearColour(PanelPixels(f.g).in(s, 160 - 8, h - 10), grey(255)));
    // Disabled: lighter trough, grey arrows and thumb.
    s->disable();
    {
        PanelPixels px(f.g);
        const Rgb a = px.in(s, 20, h - 5), b = px.in(s, 21, h - 5);
        EXPECT_TRUE((nearColour(a, grey(180)) && nearColour(b, dark09)) ||
                    (nearColour(a, dark09) && nearColour(b, grey(180))));
        EXPECT_TRUE(nearColour(px.in(s, s->thumb_pos() + 8, h + 1), grey(64)));  // thumb row 12: D
    }
}

}  // namespace
