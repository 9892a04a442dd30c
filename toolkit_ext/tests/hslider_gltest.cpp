// The range slider: creation and label, geometry, hit test, drags of the bar and its ends,
// arrows repeating on the millisecond tick, paging, limits, live variables and drawing.

#include "platform/clock.h"
#include "toolkit/tests/gluitest.h"
#include "toolkit_ext/glui_ext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using namespace gluitest;

// A fake clock in nanoseconds, handed to the platform through fakeCounter. It is not reset between
// tests, so they may rely only on differences in time.
std::int64_t fakeNs = 1000000000;
std::int64_t fakeCounter() { return fakeNs; }
// Widened before multiplying, since an int product would overflow from 2148 ms on.
void advanceMs(int ms) { fakeNs += static_cast<std::int64_t>(ms) * 1000000; }

// A range slider as the panel makes them: float values, 135 wide, limits [-1, 10].
struct Fixture {
    // Members are initialised in the order declared: make, which fills s, uses both g and range,
    // so s must stay after them.
    GLUI* g = newPanel();
    float range[2] = {2.0f, 4.0f};
    GLUI_HSlider* s = make(1);

    GLUI_HSlider* make(int rangeMode)
    {
        GLUI_HSlider* h = g->add_hslider_to_panel(g->get_main_panel(), "VMag [2.0,4.0]", rangeMode,
                                                  GLUI_EDITTEXT_FLOAT, range, 15, recordCallback);
        h->set_w(135, 1);
        h->set_limits(-1.0f, 10.0f);
        // Drops callbacks recorded during set-up, so that a test counts only those it causes.
        calls().clear();
        return h;
    }
    // Window point of a point in the slider's coordinates.
    int wx(int x) const { return s->x_abs + x; }
    int wy(int y) const { return s->y_abs + y; }
    void pressAt(int x, int y = 5) { press(g, wx(x), wy(y)); }
    void dragTo(int x, int y = 5) { g->motion(wx(x), wy(y)); }
    void releaseAt(int x, int y = 5) { release(g, wx(x), wy(y)); }
};

// Works out the expected rounding without the control's own code. The cast truncates toward zero,
// so moving half a unit outward first takes 2.5 to 3 and -2.5 to -3.
int roundAway(double x) { return static_cast<int>(x >= 0 ? x + 0.5 : x - 0.5); }

TEST(HSlider, CreationAddsTheLabelFirstAndReadsTheLiveValues)
{
    Fixture f;
    GLUI_StaticText* label = f.s->label;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(f.s->prev(), label);
    EXPECT_STREQ(label->name, " VMag [2.0,4.0]");
    EXPECT_STREQ(f.s->name, "VMag [2.0,4.0]");
    EXPECT_FLOAT_EQ(f.s->low, 2.0f);
    EXPECT_FLOAT_EQ(f.s->high, 4.0f);
    EXPECT_EQ(f.s->live_type, GLUI_LIVE_FLOAT);

    // Without a name there is no label; any data type but float is int.
    int one = 7;
    const int before = f.g->get_main_panel()->count_children(0);
    GLUI_HSlider* plain = f.g->add_hslider_to_panel(f.g->get_main_panel(), nullptr, 0, 2, &one, 1, nullptr);
    EXPECT_EQ(f.g->get_main_panel()->count_children(0), before + 1);
    EXPECT_EQ(plain->label, nullptr);
    EXPECT_EQ(plain->live_type, GLUI_LIVE_INT);
    EXPECT_FLOAT_EQ(plain->low, 7.0f);
    EXPECT_FLOAT_EQ(plain->high, 18.0f);  // single mode reads one value
    EXPECT_FLOAT_EQ(plain->max_value, 121.0f);  // until limits are set: 0 to w - 20
    plain->set_text("ignored");  // no label: nothing happens

    f.s->set_text("VMag [3.0,5.0]");
    EXPECT_STREQ(label->name, " VMag [3.0,5.0]");
    // With the leading blank the label would need 401 characters; it must be cut to leave room for
    // the terminator.
    const std::string longText(400, 'x');
    f.s->set_text(longText.c_str());
    EXPECT_EQ(std::strlen(label->name), static_cast<size_t>(GLUI_STRING_SIZE - 1));
}

TEST(HSlider, PixelsOfValuesRoundHalfAwayFromZero)
{
    Fixture f;
    f.s->set_limits(0.0f, 115.0f);  // one unit a pixel (L = 135 - 20)
    // The low edge sits 8 pixels and the high edge 12 beyond the rounded value: 57.5 rounds to 58
    // and gives 66 and 70. Values outside the limits are not clamped here, so -2.5 gives -3 + 8 =
    // 5 for the low edge.
    for (float v : {0.0f, 2.4f, 2.5f, 2.6f, -2.5f, -2.4f, 57.5f, 115.0f}) {
        EXPECT_EQ(f.s->low_pixel(v), roundAway(v) + 8) << v;
        EXPECT_EQ(f.s->high_pixel(v), roundAway(v) + 12) << v;
    }
    for (int x : {8, 12, 50, 127})
        EXPECT_FLOAT_EQ(f.s->value_at_low_end(x), static_cast<float>(x - 8));
    for (int x : {12, 50, 127})
        EXPECT_FLOAT_EQ(f.s->value_at_high_end(x), static_cast<float>(x - 12));
    // In single mode the upper edge follows low and not the argument: 99 is ignored and the bar
    // ends at 30 + 8 + 6 = 44.
    f.s->range_mode = 0;
    f.s->low = 30.0f;
    EXPECT_EQ(f.s->high_pixel(99.0f), 30 + 8 + 6);
}

TEST(HSlider, HitTest)
{
    Fixture f;
    // Range [2, 4] of [-1, 10] over 115 pixels: a = 39, b = 64.
    ASSERT_EQ(f.s->low_pixel(2.0f), 39);
    // The value 4 lies 5 / 11 of the way along 115 pixels, which rounds to 52, plus 12 is 64. For
    // the value 2 it is 3 / 11, so 31 + 8 = 39.
    ASSERT_EQ(f.s->high_pixel(4.0f), 64);
    struct Case {
        int x, y, part;
    };
    // Rows 0 to 11 belong to the control, with the left arrow at x 0 to 7 and the right one at 127
    // to 134. An end is caught within one pixel of its edge, 38 to 40 and 63 to 65, which leaves
    // 41 to 62 for the bar.
    const Case cases[] = {
        {50, -1, 0}, {50, 12, 0}, {-1, 5, 0}, {135, 5, 0}, {0, 0, 2},  {7, 11, 2},  {127, 5, 1}, {134, 5, 1},
        {8, 5, 5},   {37, 5, 5},  {38, 5, 6}, {40, 5, 6},  {41, 5, 3}, {62, 5, 3}, {63, 5, 7}, {65, 5, 7},
        {66, 5, 4},  {126, 5, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.s->find_part(f.wx(c.x), f.wy(c.y)), c.part) << c.x << "," << c.y;
}

TEST(HSlider, DraggingTheBarKeepsTheRangesWidth)
{
    Fixture f;
    f.pressAt(50);
    EXPECT_EQ(f.s->part, 3);
    f.dragTo(60);
    // Ten pixels are worth 11 * 10 / 115, about 0.957, so low goes from 2 to about 2.957.
    EXPECT_NEAR(f.range[0], 2.0f + 11.0f * 10 / 115, 1e-5);
    EXPECT_NEAR(f.range[1] - f.range[0], 2.0f, 1e-5);
    f.dragTo(500);
    // The range stops as a whole: high rests at 10 and low at 10 - 2 = 8, with no squeezing.
    EXPECT_NEAR(f.range[0], 8.0f, 1e-5);
    EXPECT_FLOAT_EQ(f.range[1], 10.0f);
    f.dragTo(-500);
    EXPECT_FLOAT_EQ(f.range[0], -1.0f);
    EXPECT_NEAR(f.range[1], 1.0f, 1e-5);
    // The press changed nothing and the three drags changed the range once each. The count is kept
    // to show that the release adds none.
    const size_t n = calls().size();
    EXPECT_EQ(n, 3u);  // one callback a change
    f.releaseAt(-500);
    EXPECT_EQ(calls().size(), n);
    EXPECT_EQ(f.s->part, 0);
}

TEST(HSlider, TheEndsStopAtEachOtherAndAtTheLimits)
{
    Fixture f;
    f.pressAt(39);  // the low end
    EXPECT_EQ(f.s->part, 6);
    f.dragTo(45);
    // The pointer is 37 pixels past the track's origin at 8, so low becomes -1 + 11 * 37 / 115,
    // about 2.539, while high stays.
    EXPECT_NEAR(f.range[0], -1.0f + 11.0f * (45 - 8) / 115, 1e-5);
    EXPECT_FLOAT_EQ(f.range[1], 4.0f);
    f.dragTo(200);
    EXPECT_FLOAT_EQ(f.range[0], 4.0f);  // stopped at the high end
    f.dragTo(-50);
    EXPECT_FLOAT_EQ(f.range[0], -1.0f);
    f.releaseAt(-50);

    // Low was left at -1, so this end can come all the way down to it; the range may become empty
    // but not turn over.
    f.pressAt(f.s->high_pixel(f.s->high));
    EXPECT_EQ(f.s->part, 7);
    f.dragTo(1000);
    EXPECT_FLOAT_EQ(f.range[1], 10.0f);
    f.dragTo(-1000);
    EXPECT_FLOAT_EQ(f.range[1], -1.0f);  // down to the low end
    f.releaseAt(-1000);

    // In single mode an end is the bar itself.
    float one[2] = {5.0f, 0.0f};
    Fixture g;
    GLUI_HSlider* single = g.g->add_hslider_to_panel(g.g->get_main_panel(), "one", 0, GLUI_EDITTEXT_FLOAT, one, 3,
                                                     nullptr);
    single->set_w(135, 1);
    single->set_limits(-1.0f, 10.0f);
    // In range mode a press on this pixel would take the low end; here it has to report the bar,
    // part 3.
    const int a = single->low_pixel(5.0f);
    press(g.g, single->x_abs + a, single->y_abs + 5);
    EXPECT_EQ(single->part, 3);
    g.g->motion(single->x_abs + a + 1000, single->y_abs + 5);
    EXPECT_FLOAT_EQ(one[0], 10.0f);
    EXPECT_FLOAT_EQ(one[1], 0.0f);  // one value only
}

TEST(HSlider, HeldArrowsRepeatEveryFiftyMilliseconds)
{
    // Installed before the slider is made and pressed, so that the repeats are timed by fakeNs;
    // taken out again at the end for the tests that follow.
    setPlatformCounterSource(fakeCounter);
    Fixture f;
    // An arrow step is a thousandth of the span between the limits: 0.011 for -1 to 10.
    const float step = 11.0f * 0.001f;
    f.pressAt(134);  // right arrow
    EXPECT_EQ(f.s->part, 1);
    EXPECT_TRUE(f.s->needs_idle());
    // The press itself makes the first step, without waiting for an idle call.
    EXPECT_NEAR(f.range[0], 2.0f + step, 1e-5);
    EXPECT_EQ(calls().size(), 1u);
    advanceMs(50);
    GLUI_Master.idle();
    EXPECT_EQ(calls().size(), 1u);  // not more than 50 ms yet
    // A repeat needs strictly more than 50 ms, so this one millisecond decides it. The second idle
    // call at the same time must add nothing, because the step before it restarted the interval.
    advanceMs(1);
    GLUI_Master.idle();
    GLUI_Master.idle();
    EXPECT_EQ(calls().size(), 2u);
    // Ten more steps make 12 with the press and the first repeat, so low ends at 2 + 0.132.
    for (int i = 0; i < 10; ++i) {
        advanceMs(60);
        GLUI_Master.idle();
    }
    EXPECT_EQ(calls().size(), 12u);
    EXPECT_NEAR(f.range[0], 2.0f + 12 * step, 1e-4);
    EXPECT_NEAR(f.range[1], 4.0f + 12 * step, 1e-4);
    f.releaseAt(134);
    EXPECT_FALSE(f.s->needs_idle());
    advanceMs(100);
    GLUI_Master.idle();
    EXPECT_EQ(calls().size(), 12u);
    // The arrow keys are a click on the arrows.
    f.g->special(GLUT_KEY_LEFT, 0, 0);
    EXPECT_NEAR(f.range[0], 2.0f + 11 * step, 1e-4);
    EXPECT_FALSE(f.s->repeating);
    EXPECT_EQ(f.s->special_handler(GLUT_KEY_HOME, 0), 1);
    EXPECT_EQ(f.s->special_handler(GLUT_KEY_PAGE_UP, 0), 0);
    setPlatformCounterSource(nullptr);
}

TEST(HSlider, PagingMovesByTheRangeAndFourPixelsUntilTheBarReachesThePointer)
{
    setPlatformCounterSource(fakeCounter);
    Fixture f;
    const int target = 120;
    f.pressAt(target);
    EXPECT_EQ(f.s->part, 4);
    int steps = 1;
    for (float low = f.range[0];; ++steps) {
        const int b = f.s->high_pixel(f.s->high);
        if (b >= target)
            break;
        // A page puts the low end four pixels beyond the old high edge, so the edge is read before
        // idle moves it. From an edge at 64 the low end would go to the value at 68: -1 + 11 * 56
        // / 115, about 4.357.
        const float expectedLow = f.s->value_at_high_end(b + 4);
        advanceMs(51);
        GLUI_Master.idle();
        // The last page is cut short: a range 2 wide cannot have its low end above 10 - 2 = 8.
        EXPECT_NEAR(f.range[0], std::min(expectedLow, 8.0f), 1e-4);
        EXPECT_GT(f.range[0], low);
        low = f.range[0];
        // Turns a bar that never reaches the pointer into a failure instead of an endless loop.
        ASSERT_LT(steps, 20);
    }
    EXPECT_NEAR(f.range[1] - f.range[0], 2.0f, 1e-4);
    // The high edge is now at or past pixel 120. The button is still held and the interval passes
    // again, yet nothing may move, hence the exact comparison.
    const float stopped = f.range[0];
    advanceMs(51);
    GLUI_Master.idle();
    EXPECT_EQ(f.range[0], stopped);
    f.releaseAt(target);
    setPlatformCounterSource(nullptr);
}

TEST(HSlider, StepsKeepTheRangeInsideTheLimits)
{
    Fixture f;
    // A range wider than the limits, read from the live variable, is cut by any step.
    f.range[0] = -5.0f;
    f.range[1] = 20.0f;
    f.g->sync_live();
    EXPECT_FLOAT_EQ(f.s->low, -5.0f);  // reading does not clamp
    f.pressAt(134);
    f.releaseAt(134);
    // A width of 25 cannot fit into a span of 11, so moving the range inside is not enough and
    // both ends land on the limits.
    EXPECT_FLOAT_EQ(f.range[0], -1.0f);
    EXPECT_FLOAT_EQ(f.range[1], 10.0f);

    // New limits move the range inside with its width, then cut what sticks out above.
    f.s->set_range(2.0f, 4.0f);
    f.s->set_limits(5.0f, 20.0f);
    EXPECT_FLOAT_EQ(f.s->low, 5.0f);
    EXPECT_FLOAT_EQ(f.s->high, 7.0f);
    // A lower maximum cuts instead of shifting: 5 to 7 under 6 becomes 5 to 6, and under 3 both
    // ends fall to 3.
    f.s->set_limits(-1.0f, 6.0f);
    EXPECT_FLOAT_EQ(f.s->low, 5.0f);
    EXPECT_FLOAT_EQ(f.s->high, 6.0f);
    f.s->set_limits(-10.0f, 3.0f);
    EXPECT_FLOAT_EQ(f.s->low, 3.0f);
    EXPECT_FLOAT_EQ(f.s->high, 3.0f);
    f.s->set_limits_int(0, 100);
    EXPECT_FLOAT_EQ(f.s->min_value, 0.0f);
    EXPECT_FLOAT_EQ(f.s->max_value, 100.0f);
    f.s->set_value(-4.0f);
    EXPECT_FLOAT_EQ(f.s->get_value(), 0.0f);
}

TEST(HSlider, IntLiveValuesAreRoundedHalfAwayFromZero)
{
    GLUI* g = newPanel();
    int live[2] = {0, 0};
    GLUI_HSlider* s = g->add_hslider_to_panel(g->get_main_panel(), "int", 1, GLUI_EDITTEXT_INT, live, 4,
                                              recordCallback);
    s->set_limits(-5.0f, 5.0f);
    // Halves of both signs tell this rule from others: rounding to even would give -2 and 2, and
    // truncating x + 0.5 would give -2 and 3.
    s->set_range(-2.5f, 2.5f);
    s->output_live();
    EXPECT_EQ(live[0], -3);
    EXPECT_EQ(live[1], 3);
    EXPECT_FLOAT_EQ(s->low, -2.5f);  // the control keeps its floats
    EXPECT_EQ(calls(), std::vector<int>{4});
    s->set_range(-2.6f, 2.6f);
    s->output_live();  // rounds to the same values: no callback
    EXPECT_EQ(calls(), std::vector<int>{4});
}

TEST(HSlider, ResynchronisingReadsItEvenWhileItIsDragged)
{
    Fixture f;
    f.pressAt(50);
    ASSERT_EQ(f.g->active_control, f.s);
    ASSERT_TRUE(f.g->mouse_button_down);
    f.range[0] = 0.0f;
    f.range[1] = 1.0f;
    f.g->sync_live();
    EXPECT_FLOAT_EQ(f.s->low, 0.0f);
    EXPECT_FLOAT_EQ(f.s->high, 1.0f);
    // The first synchronisation already took the new values over, so a second read finds no
    // change.
    EXPECT_EQ(f.s->sync_from_live(), 0);
    f.releaseAt(50);
    // Neither the outside change nor the press and release around it calls back.
    EXPECT_TRUE(calls().empty());
}

TEST(HSlider, DrawsTheTrackTheBarAndItsEnds)
{
    Fixture f;
    f.g->bkgd_color[0] = 120;
    f.g->bkgd_color[1] = 100;
    f.g->bkgd_color[2] = 150;
    // The darker colour is 0.8 of the background. Unequal components keep both from passing for a
    // grey.
    const Rgb dark08{96, 80, 120}, bkgd{120, 100, 150};
    const int a = 39, b = 64;
    {
        PanelPixels px(f.g);
        GLUI_HSlider* s = f.s;
        // Row 1 is left out because it is the raised box's top edge, checked on its own below.
        for (int y = 2; y < 11; ++y) {
            EXPECT_TRUE(nearColour(px.in(s, a, y), grey(0))) << y;
            EXPECT_TRUE(nearColour(px.in(s, a + 2, y), grey(0))) << y;
            EXPECT_TRUE(nearColour(px.in(s, b - 1, y), grey(0))) << y;
            EXPECT_TRUE(nearColour(px.in(s, b - 3, y), grey(0))) << y;
            for (int x = a + 4; x < b - 4; ++x)
                EXPECT_TRUE(nearColour(px.in(s, x, y), grey(192))) << x << "," << y;
        }
        EXPECT_TRUE(nearColour(px.in(s, a + 10, 1), grey(255)));  // the raised box's top edge
        // Neighbouring pixels of the checkerboard must differ, but which of the two is the grey
        // one is left open.
        const Rgb t0 = px.in(s, 20, 5), t1 = px.in(s, 21, 5);
        EXPECT_TRUE((nearColour(t0, grey(160)) && nearColour(t1, dark08)) ||
                    (nearColour(t0, dark08) && nearColour(t1, grey(160))));
        EXPECT_TRUE(nearColour(px.in(s, 20, 0), bkgd));  // no focus
        EXPECT_TRUE(nearColour(px.in(s, 135 - 9, 0), grey(255)));  // right arrow, not pressed
    }
    f.pressAt(134);
    {
        PanelPixels px(f.g);
        EXPECT_TRUE(nearColour(px.in(f.s, 135 - 9, 0), grey(0)));  // pressed: bitmap 23
        // A dotted line blackens every second pixel, so 20 columns hold 10 dots wherever the
        // pattern starts.
        int dots = 0;
        for (int x = 10; x < 30; ++x)
            dots += nearColour(px.in(f.s, x, 0), grey(0));
        EXPECT_EQ(dots, 10);  // focused: dotted outline
    }
    f.releaseAt(134);
    // Single mode: no black ends.
    Fixture g;
    float one[2] = {2.0f, 0.0f};
    GLUI_HSlider* single = g.g->add_hslider_to_panel(g.g->get_main_panel(), "one", 0, GLUI_EDITTEXT_FLOAT, one, 3,
                                                     nullptr);
    single->set_w(135, 1);
    single->set_limits(-1.0f, 10.0f);
    PanelPixels px(g.g);
    // The value and limits match the range slider's low end, so column a would be black there;
    // here the bar has no end mark and its grey face already shows at a + 3.
    EXPECT_FALSE(nearColour(px.in(single, a, 5), grey(0)));
    EXPECT_TRUE(nearColour(px.in(single, a + 3, 5), grey(192)));
}

}  // namespace
