/*
 * Runs a horizontal slider that holds one value or a low and high pair, shown as a thumb in a
 * trough between two arrows. find_part sorts a press into a numbered part, and that number steers
 * auto_repeat, which steps, pages or drags the values and passes them to output_live. While an
 * arrow or the trough is held, idle repeats the step; the arrow keys replay a press and release.
 * Values set by the program go through the limits without output_live, and sync_from_live reads
 * the live variable back.
 */
#include "toolkit_ext/hslider.h"

#include "platform/clock.h"
#include "toolkit/draw.h"
#include "toolkit_ext/trough.h"

#include <GL/glut.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr unsigned int kRepeatMillis = 50;

// Half away from zero.
int roundAway(float x) { return x >= 0.0f ? static_cast<int>(x + 0.5f) : static_cast<int>(x - 0.5f); }

}  // namespace

unsigned int gluiTickMillis()
{
    const std::int64_t count = platformCounter();
    const std::int64_t freq = platformCounterFrequency();
    // Whole seconds and the remainder are converted separately, because count * 1000 could
    // overflow long before the result does. With freq 10000000 and count 25000000 this is 2000 +
    // 500 = 2500. The cast then keeps the low 32 bits, so the result wraps.
    const std::int64_t ms = (count / freq) * 1000 + (count % freq) * 1000 / freq;
    return static_cast<unsigned int>(static_cast<std::uint64_t>(ms));
}

GLUI_HSlider::GLUI_HSlider()
{
    std::snprintf(name, sizeof name, "HSlider: %p", static_cast<void*>(this));
    type = GLUI_CONTROL_HSLIDER;
    w = 141;
    h = 16;
    x_off = 0;
    y_off_top = 0;
    y_off_bot = 0;
    can_activate = 1;
    min_value = 0.0f;
    // With the default width the limits are 0 to 121, so one unit is one pixel of travel.
    max_value = static_cast<float>(w - 20);
}

// Left edge of the thumb, relative to the control. At the default width and limits, 0 maps to 8
// and 121 to 129. Equal limits would divide by zero, so they put the thumb at the start.
int GLUI_HSlider::low_pixel(float v) const
{
    const float span = max_value - min_value;
    const float f = span != 0.0f ? (v - min_value) / span : 0.0f;
    return roundAway(static_cast<float>(w - 20) * f) + 8;
}

int GLUI_HSlider::high_pixel(float v) const
{
    // A single value has a thumb of fixed width, six pixels from the low edge, and v is ignored.
    // In range mode the offset is 12 instead of 8, so a range with low equal to high still has a
    // thumb four pixels wide.
    if (!range_mode)
        return low_pixel(low) + 6;
    const float span = max_value - min_value;
    const float f = span != 0.0f ? (v - min_value) / span : 0.0f;
    return roundAway(static_cast<float>(w - 20) * f) + 12;
}

// Inverse of the range branch of high_pixel, apart from rounding: at the default width and limits,
// pixel 133 gives 121. Nothing is clamped here; callers do that.
float GLUI_HSlider::value_at_high_end(int x) const
{
    return min_value + (max_value - min_value) * static_cast<float>(x - 12) / static_cast<float>(w - 20);
}

float GLUI_HSlider::value_at_low_end(int x) const
{
    return min_value + (max_value - min_value) * static_cast<float>(x - 8) / static_cast<float>(w - 20);
}

// Returns whether the values changed, and runs no callback. In range mode ptr_val must point to
// two adjacent elements, low first.
int GLUI_HSlider::sync_from_live()
{
    if (!ptr_val)
        return 0;
    const float oldLow = low, oldHigh = high;
    if (live_type == GLUI_LIVE_FLOAT) {
        const float* v = static_cast<const float*>(ptr_val);
        low = v[0];
        if (range_mode)
            high = v[1];
    } else {
        const int* v = static_cast<const int*>(ptr_val);
        low = static_cast<float>(v[0]);
        if (range_mode)
            high = static_cast<float>(v[1]);
    }
    return low != oldLow || high != oldHigh;
}

void GLUI_HSlider::output_live()
{
    bool changed;
    if (!ptr_val) {
        // With no live variable the comparison is with the values last sent out, and the first
        // output always counts as a change.
        changed = !out_valid_ || low != out_low_ || (range_mode && high != out_high_);
    } else if (live_type == GLUI_LIVE_FLOAT) {
        float* v = static_cast<float*>(ptr_val);
        changed = v[0] != low || (range_mode && v[1] != high);
        v[0] = low;
        if (range_mode)
            v[1] = high;
    } else {
        int* v = static_cast<int*>(ptr_val);
        // An int variable gets the rounded values, 2.5 as 3 and -2.5 as -3, and the comparison
        // uses them too, so a move that rounds to the same number calls nothing back.
        const int lo = roundAway(low), hi = roundAway(high);
        changed = v[0] != lo || (range_mode && v[1] != hi);
        v[0] = lo;
        if (range_mode)
            v[1] = hi;
    }
    out_low_ = low;
    out_high_ = high;
    out_valid_ = 1;
    if (changed) {
        // Runs after the variable is written, so the callback reads the new value from it.
        execute_callback();
        if (glui)
            glui->post_update_main_gfx();
    }
}

// Shifts both ends by the same amount so that a range keeps its width: with limits 0 to 100, 95 to
// 110 becomes 85 to 100. A range of -10 to 120 first moves to 0 to 130 and is then cut to 0 to
// 100.
void GLUI_HSlider::clamp_to_limits()
{
    float s = 0.0f;
    if (low < min_value)
        s = min_value - low;
    else if (range_mode && high > max_value)
        s = max_value - high;
    else if (!range_mode && low > max_value)
        s = max_value - low;
    low += s;
    high += s;
    if (range_mode) {
        // A range wider than the limits is cut to them.
        if (low < min_value)
            low = min_value;
        if (high > max_value)
            high = max_value;
    }
}

void GLUI_HSlider::set_limits(float min, float max)
{
    min_value = min;
    max_value = max;
    // The high end moves along with the low one: for new limits 10 to 20, a range of 5 to 8
    // becomes 10 to 13. The two checks below then keep low <= high <= max.
    if (low < min) {
        high += min - low;
        low = min;
    } else if (low > max) {
        high -= low - max;
        low = max;
    }
    if (high < low)
        high = low;
    if (high > max)
        high = max;
    translate_and_draw_front();
}

void GLUI_HSlider::set_limits_int(int min, int max) { set_limits(static_cast<float>(min), static_cast<float>(max)); }

void GLUI_HSlider::set_value(float v)
{
    low = v;
    clamp_to_limits();
    translate_and_draw_front();
}

void GLUI_HSlider::set_range(float new_low, float new_high)
{
    low = new_low;
    high = new_high;
    clamp_to_limits();
    translate_and_draw_front();
}

void GLUI_HSlider::set_range_int(int new_low, int new_high)
{
    set_range(static_cast<float>(new_low), static_cast<float>(new_high));
}

void GLUI_HSlider::set_text(const char* text)
{
    if (!label)
        return;
    GLUI_String t;
    std::snprintf(t, sizeof t, " %s", text ? text : "");
    label->set_text(t);
}

// Returns 0 outside, 1 for the right arrow, 2 for the left arrow, 3 for the thumb's body, 4 and 5
// for the trough right and left of it, 6 and 7 for its low and high ends. The order of tests
// matters: the arrows come first, so at a = 8 pixel 7 is the arrow although it is within one pixel
// of the low end.
int GLUI_HSlider::find_part(int x, int y)
{
    x -= x_abs;
    y -= y_abs;
    if (y < 0 || y >= 12 || x < 0 || x >= w)
        return 0;
    const int a = low_pixel(low), b = high_pixel(high);
    if (x < 8)
        return 2;
    if (x >= w - 8)
        return 1;
    if (a + 1 < x && x < b - 1)
        return 3;
    if (a - 1 <= x && x <= a + 1)
        return 6;
    if (b - 1 <= x && x <= b + 1)
        return 7;
    if (x > b + 1)
        return 4;
    return 5;  // x < a - 1
}

void GLUI_HSlider::auto_repeat()
{
    // Every step restarts the waiting time that idle measures, including the step made by the
    // press itself.
    last_step_ms = gluiTickMillis();
    const float span = max_value - min_value;
    const float L = static_cast<float>(w - 20);
    switch (part) {
    case 0:
        return;
    case 1:
    case 2: {
        // One arrow step is a thousandth of the span, 0.1 for limits 0 to 100.
        const float d = span * (part == 1 ? 0.001f : -0.001f);
        low += d;
        high += d;
        clamp_to_limits();
        break;
    }
    case 3: {
        // Moves by the pointer's travel since the last step, not to its position, so the thumb
        // does not jump when grabbed off centre. On a 141 wide slider with limits 0 to 1000, 12
        // pixels give about 99.2.
        const float d = span * static_cast<float>(drag_x - prev_drag_x) / L;
        low += d;
        high += d;
        prev_drag_x = drag_x;
        clamp_to_limits();
        break;
    }
    case 4:
    case 5: {
        const int a = low_pixel(low), b = high_pixel(high);
        // Paging stops once the thumb's edge has reached the pointer, even if the button stays
        // down.
        const bool go = part == 4 ? page_target_x > b : page_target_x < a;
        if (go) {
            // One page: the range's own width and about four pixels more.
            const float d = value_at_high_end(b + 4) - low;
            const float shift = part == 4 ? d : -d;
            low += shift;
            high += shift;
            clamp_to_limits();
        }
        break;
    }
    case 6:
        low = value_at_low_end(drag_x);
        // The dragged end stops at the other one, so low never passes high.
        if (low > high)
            low = high;
        if (low < min_value)
            low = min_value;
        break;
    case 7:
        high = value_at_high_end(drag_x);
        if (high < low)
            high = low;
        if (high > max_value)
            high = max_value;
        break;
    default:
        break;
    }
    translate_and_draw_front();
    output_live();
}

int GLUI_HSlider::mouse_down_handler(int x, int y)
{
    part = find_part(x, y);
    const int cx = x - x_abs;
    switch (part) {
    case 0:
        return 1;
    case 1:
    case 2:
        repeating = 1;
        break;
    case 4:
    case 5:
        repeating = 1;
        page_target_x = cx;
        break;
    case 6:
    case 7:
        // A single value has no ends to drag, so grabbing its thumb near an edge moves the whole
        // thumb.
        if (!range_mode)
            part = 3;
        else
            glutSetCursor(GLUT_CURSOR_LEFT_RIGHT);
        drag_x = prev_drag_x = cx;
        break;
    default:  // 3
        drag_x = prev_drag_x = cx;
        break;
    }
    // The first step is taken at once. For a grabbed body both drag positions are equal, so this
    // moves it by nothing.
    auto_repeat();
    return 0;
}

int GLUI_HSlider::mouse_held_down_handler(int x, int y, int inside)
{
    const int cx = x - x_abs;
    if (part == 3 || part == 6 || part == 7) {
        drag_x = cx;
        auto_repeat();
    } else if (part == 4 || part == 5) {
        // The paging target follows the pointer only while it stays on the same side of the
        // trough; otherwise the last target stands.
        if (inside && find_part(x, y) == part)
            page_target_x = cx;
    }
    return 0;
}

int GLUI_HSlider::mouse_up_handler(int x, int y, int inside)
{
    repeating = 0;
    part = 0;
    return 0;
}

void GLUI_HSlider::idle()
{
    // The unsigned difference stays right when the tick count wraps: from 4294967290 to 50 it is
    // 56, which is more than 50 and makes a step.
    if (repeating && gluiTickMillis() - last_step_ms > kRepeatMillis)
        auto_repeat();
}

int GLUI_HSlider::mouse_over(int state, int x, int y)
{
    if (!range_mode)
        return 0;
    // The cursor set by the press is kept for as long as a part is held.
    if (part != 0)
        return 1;
    if (state == 0) {
        glutSetCursor(GLUT_CURSOR_LEFT_ARROW);
    } else {
        const int p = find_part(x, y);
        glutSetCursor(p == 6 || p == 7 ? GLUT_CURSOR_LEFT_RIGHT : GLUT_CURSOR_LEFT_ARROW);
    }
    return 1;
}

int GLUI_HSlider::special_handler(int key, int modifiers)
{
    switch (key) {
    case GLUT_KEY_RIGHT:
        // Pixel w - 1 in the top row falls on the right arrow, so a key press makes one arrow
        // step; the release at once ends the repeating.
        mouse_down_handler(x_abs + w - 1, y_abs);
        mouse_up_handler(x_abs + w - 1, y_abs, 1);
        return 1;
    case GLUT_KEY_LEFT:
        mouse_down_handler(x_abs + 1, y_abs);
        mouse_up_handler(x_abs + 1, y_abs, 1);
        return 1;
    case GLUT_KEY_HOME:
    case GLUT_KEY_END:
        return 1;
    default:
        return 0;
    }
}

void GLUI_HSlider::draw()
{
    if (!can_draw() || !glui)
        return;
    if (active) {
        glui_draw::grey(0);
        glui_draw::dottedRect(0, 0, w, h - 3);
    } else {
        glui_draw::color(glui->bkgd_color);
        glui_draw::lineRect(0, 0, w, h - 3);
    }
    const GLUI_StdBitmaps& bm = glui->std_bitmaps;
    if (enabled) {
        const bool right = part == 4 || part == 1 || part == 7;
        const bool left = part == 5 || part == 2 || part == 6;
        bm.draw(right ? GLUI_STDBITMAP_SLIDER_RIGHT_ON : GLUI_STDBITMAP_SLIDER_RIGHT, w - 9, 0);
        bm.draw(left ? GLUI_STDBITMAP_SLIDER_LEFT_ON : GLUI_STDBITMAP_SLIDER_LEFT, 0, 0);
    } else {
        bm.draw(GLUI_STDBITMAP_SLIDER_RIGHT_DIS, w - 9, 0);
        bm.draw(GLUI_STDBITMAP_SLIDER_LEFT_DIS, 0, 0);
    }
    drawSliderTrough(glui, enabled, 9, 1, w - 8, h - 3);
    // The thumb is drawn after the trough, which it must cover, and at the same pixels find_part
    // tests.
    const int a = low_pixel(low), b = high_pixel(high);
    glColor3ub(192, 192, 192);
    glui_draw::fillRect(a + 2, 1, b, h - 3);
    glui->draw_raised_box(a + 1, 1, b - a - 1, h - 5);
    if (range_mode) {
        glui_draw::grey(0);
        glui_draw::fillRect(a, 1, a + 3, h - 3);
        glui_draw::fillRect(b - 3, 1, b, h - 3);
    }
}

GLUI_HSlider* GLUI::add_hslider_to_panel(GLUI_Control* panel, const char* name, int range_mode, int data_type,
                                         void* live, int id, GLUI_Update_CB callback)
{
    GLUI_HSlider* s = new GLUI_HSlider;
    if (name) {
        s->set_name(name);
        GLUI_String text;
        std::snprintf(text, sizeof text, " %s", name);
        // Added before the slider, so the label precedes it in the panel. Without a name there is
        // no label, and set_text then does nothing.
        s->label = add_statictext_to_panel(panel, text);
    }
    s->range_mode = range_mode;
    s->id = id;
    s->data_type = data_type;
    s->callback = callback;
    s->ptr_val = live;
    s->live_type = data_type == GLUI_EDITTEXT_FLOAT ? GLUI_LIVE_FLOAT : GLUI_LIVE_INT;
    add_control(panel, s, 0);
    // Takes the starting value from the live variable without a callback; the variable must
    // outlive the slider, which keeps the pointer.
    s->sync_from_live();
    return s;
}

GLUI_HSlider* GLUI::add_hslider(const char* name, int range_mode, int data_type, void* live, int id,
                                GLUI_Update_CB callback)
{
    return add_hslider_to_panel(main_panel, name, range_mode, data_type, live, id, callback);
}
