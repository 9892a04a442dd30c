/*
 * Puts a track with arrows and a thumb under an edit field that owns the value, its limits and the
 * live variable. A press is classified by find_part and kept in state: arrows and track step
 * through do_click, at once and again from held-down and idle calls, while the thumb is dragged
 * through set_from_thumb. Both paths end in do_callbacks, which copies the field's value and calls
 * back when it changed. thumb_pos maps the value back to pixels for hit testing and drawing, so
 * its geometry must match set_from_thumb.
 */
#include "toolkit_ext/slider.h"

#include "toolkit/draw.h"
#include "toolkit_ext/trough.h"

#include <GL/glut.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kEditIndent = 5;  // the field over the track, a little in from its left end
constexpr int kExtraWidth = 11;  // the track reaches beyond the field

bool isStepState(int s) { return s == 1 || s == 2 || s == 5 || s == 6; }

}  // namespace

GLUI_Slider::GLUI_Slider()
{
    std::snprintf(name, sizeof name, "Slider: %p", static_cast<void*>(this));
    type = GLUI_CONTROL_SLIDER;
    w = 130;
    h = 32;
    x_off = 0;
    y_off_top = 0;
    y_off_bot = 0;
    can_activate = 1;
}

void GLUI_Slider::set_int_val(int new_int)
{
    if (edittext)
        edittext->set_int_val(new_int);
}

void GLUI_Slider::set_float_val(float new_float)
{
    if (edittext)
        edittext->set_float_val(new_float);
}

float GLUI_Slider::get_float_val() { return edittext ? edittext->float_val : 0.0f; }

int GLUI_Slider::get_int_val() { return edittext ? edittext->int_val : 0; }

void GLUI_Slider::set_float_limits(float low, float high)
{
    if (edittext)
        edittext->set_float_limits(low, high, GLUI_LIMIT_CLAMP);
}

void GLUI_Slider::set_int_limits(int low, int high)
{
    if (edittext)
        edittext->set_int_limits(low, high, GLUI_LIMIT_CLAMP);
}

const char* GLUI_Slider::get_text() const { return edittext ? edittext->text : ""; }

void GLUI_Slider::update_size()
{
    if (!fixed_width && edittext)
        w = edittext->w + kExtraWidth;
}

// The field is measured before anything is derived from it. A slider fixed at 160 gives its field
// 149, or 20 more than text_x_offset if that is wider; a free slider takes its own width from the
// field in update_size.
void GLUI_Slider::measure()
{
    if (edittext) {
        edittext->measure();
        // A slider of fixed width keeps the field as much narrower as a free one has it.
        if (fixed_width)
            edittext->w = std::max(edittext->text_x_offset + 20, w - kExtraWidth);
        edittext->x_rel = kEditIndent;
        edittext->y_rel = 0;
    }
    update_size();
}

float GLUI_Slider::range_low() const
{
    if (!edittext)
        return 0.0f;
    return data_type == GLUI_SLIDER_FLOAT ? edittext->float_low : static_cast<float>(edittext->int_low);
}

float GLUI_Slider::range_high() const
{
    if (!edittext)
        return 0.0f;
    return data_type == GLUI_SLIDER_FLOAT ? edittext->float_high : static_cast<float>(edittext->int_high);
}

int GLUI_Slider::find_part(int x, int y)
{
    if (y < h - 10 || y >= h + 2 || x < 1 || x > w)
        return 0;
    // At width 160 with the thumb at 1, the left arrow has x 1 to 8, the thumb 9 to 16, the track
    // 17 to 152 and the right arrow 153 to 160. The arrows are tested first, so the later tests
    // need only compare with the thumb.
    if (x <= 8)
        return 2;
    if (x > w - 8)
        return 1;
    const int t = thumb_pos();
    if (x < t + 8)
        return 6;
    if (x < t + 16)
        return 4;
    return 5;
}

int GLUI_Slider::thumb_pos()
{
    // Two arrows and the thumb take 8 pixels each, which leaves w - 24 pixels of travel and so w -
    // 23 positions: 137 for a width of 160.
    const int n = w - 23;
    float f = 0.0f;
    if (edittext) {
        const float value = data_type == GLUI_SLIDER_FLOAT ? edittext->float_val
                                                           : static_cast<float>(edittext->int_val);
        const float low = range_low(), high = range_high();
        // An empty range has no place for the thumb but the low end.
        if (high != low)
            f = (value - low) / (high - low);
    }
    // A value of 50 in limits 0 to 100 with n = 137 gives 1 + int(68.5) = 69. The clamp below
    // holds a value outside the limits at an end of the track.
    const int pos = 1 + static_cast<int>((n - 1) * f + 0.5f);
    return std::max(1, std::min(n, pos));
}

void GLUI_Slider::set_from_thumb(int pos)
{
    if (!edittext)
        return;
    const int n = w - 23;
    pos = std::max(1, std::min(n, pos));
    // Position 1 is the low limit and n the high one. A slider 24 wide or less has no travel, and
    // the test on n avoids dividing by zero.
    const float f = n > 1 ? static_cast<float>(pos - 1) / static_cast<float>(n - 1) : 0.0f;
    const float low = range_low(), high = range_high();
    if (data_type == GLUI_SLIDER_FLOAT) {
        edittext->set_float_val(low + (high - low) * f);
    } else {
        // The nearest integer, also below zero (truncating x + 0.5 would round -3.2 to -2
        // and leave the left end of the track one short of the low limit).
        const double x = std::floor(static_cast<double>(low) + (high - low) * static_cast<double>(f) + 0.5);
        // The limits are compared before the cast, because converting a double outside int's range
        // is undefined: a high limit of 2147483647 becomes 2147483648 as a float.
        int v = x >= edittext->int_high ? edittext->int_high : x <= edittext->int_low ? edittext->int_low
                                                                                      : static_cast<int>(x);
        edittext->set_int_val(v);
    }
}

// Sets the starting step of a press. Limits 0 to 100 give 100 / 800 = 0.125; without limits a
// float steps with the square root of its size, 0.5 at a value of 100, and an int by 0.4.
void GLUI_Slider::reset_growth()
{
    if (!edittext)
        return;
    if (edittext->has_limits == GLUI_LIMIT_NONE)
        growth = data_type == GLUI_SLIDER_FLOAT ? 0.05f * std::sqrt(std::fabs(edittext->float_val)) : 0.4f;
    else
        growth = (range_high() - range_low()) / 800.0f;
    // Growth is later only multiplied, so a zero, from an empty range or from a float 0 without
    // limits, would never leave zero.
    if (growth == 0.0f)
        growth = 0.001f;
}

void GLUI_Slider::increase_growth()
{
    // The bound is checked before multiplying, so the step may pass a hundredth of the range by
    // one factor: over 0 to 100 it climbs from 0.125 to just over 1 in 43 steps.
    if (growth < (range_high() - range_low()) / 100.0f)
        growth *= growth_exp;
}

void GLUI_Slider::do_click()
{
    if (!isStepState(state))
        return;
    const float direction = state == 1 || state == 5 ? 1.0f : -1.0f;
    increase_growth();
    float modifier = 1.0f;
    const int mods = glui ? glui->curr_modifiers : 0;
    if (mods & GLUT_ACTIVE_SHIFT)
        modifier = 100.0f;
    else if (mods & GLUT_ACTIVE_CTRL)
        modifier = 0.01f;
    const float increment = direction * growth * modifier * user_speed;
    // The float is stepped for int data too, so that steps smaller than one can add up to the next
    // integer.
    if (edittext)
        edittext->set_float_val(edittext->float_val + increment);
    if (increment != 0.0f)
        draw_front();
    ++callback_count;
    do_callbacks();
}

void GLUI_Slider::do_callbacks()
{
    if (edittext) {
        float_val = edittext->float_val;
        int_val = edittext->int_val;
    }
    const bool changed = data_type == GLUI_SLIDER_INT ? int_val != last_int_val : float_val != last_float_val;
    // The first call goes through even when nothing moved, as on a right arrow click at the high
    // limit. Int data is compared as ints, so a step that leaves the integer alone stays silent.
    if (first_callback || changed) {
        execute_callback();
        last_int_val = int_val;
        last_float_val = float_val;
        first_callback = 0;
    }
}

int GLUI_Slider::mouse_down_handler(int x, int y)
{
    last_x = x - x_abs;
    last_y = y - y_abs;
    state = find_part(last_x, last_y);
    if (state == 0)
        return 0;
    if (state == 4) {
        // Keeps the thumb from jumping when grabbed off its left edge: with the thumb at 35 its
        // hit area starts at 43, a press at 45 stores 2, and a drag event at 45 gives 45 - 2 - 8 =
        // 35 again.
        grab_offset = last_x - (thumb_pos() + 8);
        return 0;
    }
    reset_growth();
    draw_front();
    // An int field keeps the float it was stepped to: the first step reaches the next
    // integer up, or leaves the current one down.
    if (data_type == GLUI_SLIDER_INT && edittext)
        edittext->set_float_val(edittext->float_val + (state == 1 || state == 5 ? 1.0f : -0.9f));
    do_click();
    return 0;
}

int GLUI_Slider::mouse_held_down_handler(int x, int y, int inside)
{
    last_x = x - x_abs;
    last_y = y - y_abs;
    const int under = find_part(last_x, last_y);
    if (isStepState(state)) {
        // Stepping pauses while the pointer is off the pressed part and resumes, with the growth
        // already reached, when it returns.
        if (under == state) {
            do_click();
            draw_front();
        }
    } else if (state == 4) {
        // Only x counts here, so the thumb still follows a pointer that has left the track above
        // or below.
        set_from_thumb(last_x - grab_offset - 8);
        draw_front();
        ++callback_count;
        do_callbacks();
    }
    return 0;
}

int GLUI_Slider::mouse_up_handler(int x, int y, int inside)
{
    last_x = x - x_abs;
    last_y = y - y_abs;
    // Cleared before the redraw so that the part is drawn released; it also makes needs_idle
    // return 0.
    state = 0;
    glutSetCursor(GLUT_CURSOR_LEFT_ARROW);
    draw_front();
    return 0;
}

int GLUI_Slider::needs_idle() { return isStepState(state); }

void GLUI_Slider::idle()
{
    // The pointer position is the one from the last mouse event. Paging stops by itself: once the
    // thumb arrives under the pointer, find_part gives 4 instead of 5 or 6.
    if (isStepState(state) && find_part(last_x, last_y) == state) {
        do_click();
        draw_front();
    }
}

int GLUI_Slider::special_handler(int key, int modifiers)
{
    switch (key) {
    case GLUT_KEY_RIGHT:
        // This point lies in the right arrow, on the last row that find_part accepts. The release
        // must follow, or state would stay set and idle would go on stepping.
        mouse_down_handler(x_abs + w - 1, y_abs + h + 1);
        mouse_up_handler(x_abs + w - 1, y_abs + h + 1, 1);
        return 1;
    case GLUT_KEY_LEFT:
        mouse_down_handler(x_abs + 1, y_abs + h + 1);
        mouse_up_handler(x_abs + 1, y_abs + h + 1, 1);
        return 1;
    case GLUT_KEY_HOME:
    case GLUT_KEY_END:
        return 1;
    default:
        return 0;
    }
}

void GLUI_Slider::draw_front()
{
    if (can_draw())
        translate_and_draw_front();
}

void GLUI_Slider::draw()
{
    if (!can_draw() || !glui)
        return;
    // Focus outline, or the background where it was.
    if (active) {
        glui_draw::grey(0);
        glui_draw::dottedRect(0, h - 10, w + 1, h + 3);
    } else {
        glui_draw::color(glui->bkgd_color);
        glui_draw::lineRect(0, h - 10, w + 1, h + 3);
    }
    drawSliderTrough(glui, enabled, 1, h - 9, w, h + 3);
    const int t = thumb_pos();
    if (enabled && (state == 5 || state == 6)) {
        glui_draw::color(glui->bkgd_color, 0.5f);
        if (state == 6)
            glui_draw::fillRect(8, h - 9, t + 8, h + 3);
        else
            glui_draw::fillRect(t + 8, h - 9, w - 7, h + 3);
    }
    const GLUI_StdBitmaps& bm = glui->std_bitmaps;
    if (enabled) {
        bm.draw(state == 1 ? GLUI_STDBITMAP_SLIDER_RIGHT_ON : GLUI_STDBITMAP_SLIDER_RIGHT, w - 8, h - 10);
        bm.draw(state == 2 ? GLUI_STDBITMAP_SLIDER_LEFT_ON : GLUI_STDBITMAP_SLIDER_LEFT, 0, h - 10);
    } else {
        bm.draw(GLUI_STDBITMAP_SLIDER_RIGHT_DIS, w - 8, h - 10);
        bm.draw(GLUI_STDBITMAP_SLIDER_LEFT_DIS, 0, h - 10);
    }
    bm.draw(enabled ? GLUI_STDBITMAP_SLIDER_THUMB : GLUI_STDBITMAP_SLIDER_THUMB_DIS, t + 7, h - 10);
}

GLUI_Slider* GLUI::add_slider_to_panel(GLUI_Control* panel, const char* name, int data_type, void* live,
                                       int int_low, int int_high, float float_low, float float_high, int id,
                                       GLUI_Update_CB callback)
{
    if (data_type != GLUI_SLIDER_INT && data_type != GLUI_SLIDER_FLOAT)
        return nullptr;
    GLUI_Slider* s = new GLUI_Slider;
    // The field carries the slider's id and callback: Enter in it calls back as the slider.
    GLUI_EditText* e = add_edittext_to_panel(s, name, data_type, live, id, callback, 0);
    if (!e) {
        delete s;
        return nullptr;
    }
    // The limits always contain the live variable's value.
    if (data_type == GLUI_SLIDER_INT) {
        if (live) {
            const int v = *static_cast<int*>(live);
            // A live 20 in limits 0 to 10 raises the high limit to 21; a live -5 lowers the low
            // limit to -6.
            if (int_high < v)
                int_high = v + 1;
            if (int_low > v)
                int_low = v - 1;
        }
        e->set_float_limits(static_cast<float>(int_low), static_cast<float>(int_high), GLUI_LIMIT_CLAMP);
    } else {
        if (live) {
            const float v = *static_cast<float*>(live);
            if (float_high < v)
                float_high = v + 1.0f;
            if (float_low > v)
                float_low = v - 1.0f;
        }
        e->set_float_limits(float_low, float_high, GLUI_LIMIT_CLAMP);
    }
    s->set_name(name);
    s->id = id;
    s->data_type = data_type;
    s->callback = callback;
    s->edittext = e;
    e->slider = s;
    s->float_val = e->float_val;
    s->int_val = e->int_val;
    add_control(panel, s, 0);
    return s;
}

GLUI_Slider* GLUI::add_slider_to_panel_f(GLUI_Control* panel, const char* name, int data_type, void* live,
                                         float low, float high, int id, GLUI_Update_CB callback)
{
    // For int data the casts cut the limits toward zero: -2.7 and 8.9 become -2 and 8.
    return add_slider_to_panel(panel, name, data_type, live, static_cast<int>(low), static_cast<int>(high), low,
                               high, id, callback);
}

GLUI_Slider* GLUI::add_slider_to_panel_i(GLUI_Control* panel, const char* name, int data_type, void* live,
                                         int low, int high, int id, GLUI_Update_CB callback)
{
    return add_slider_to_panel(panel, name, data_type, live, low, high, static_cast<float>(low),
                               static_cast<float>(high), id, callback);
}

GLUI_Slider* GLUI::add_slider(const char* name, int data_type, void* live, float low, float high, int id,
                              GLUI_Update_CB callback)
{
    return add_slider_to_panel_f(main_panel, name, data_type, live, low, high, id, callback);
}

GLUI_Slider* GLUI::add_slider_int(const char* name, int data_type, void* live, int low, int high, int id,
                                  GLUI_Update_CB callback)
{
    return add_slider_to_panel_i(main_panel, name, data_type, live, low, high, id, callback);
}
