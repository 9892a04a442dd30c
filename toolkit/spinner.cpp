/*
 * Turns presses on two stacked arrows into steps of an edit text, which holds the value and its
 * limits. A press picks the arrow, resets the step size and steps once; idle calls and held-down
 * events repeat the step while the pointer stays on that arrow, and release ends it. After each
 * step the value is copied back from the field, and the callback runs if it changed or none has
 * run yet. Without a field, the setters do nothing and the getters give zero.
 */
#include "toolkit/glui.h"
#include "toolkit/layout.h"

#include <GL/glut.h>

#include <algorithm>
#include <cmath>

using namespace glui_layout;

namespace {
constexpr int kArrowHeight = 8;
constexpr int kArrowTop = 1;
}  // namespace

GLUI_Spinner::GLUI_Spinner()
{
    type = GLUI_CONTROL_SPINNER;
    h = kEditHeight;
}

void GLUI_Spinner::set_int_val(int new_int)
{
    if (edittext)
        edittext->set_int_val(new_int);
}

void GLUI_Spinner::set_float_val(float new_float)
{
    if (edittext)
        edittext->set_float_val(new_float);
}

float GLUI_Spinner::get_float_val() { return edittext ? edittext->float_val : 0.0f; }

int GLUI_Spinner::get_int_val() { return edittext ? edittext->int_val : 0; }

void GLUI_Spinner::set_float_limits(float low, float high, int limit_type)
{
    if (edittext)
        edittext->set_float_limits(low, high, limit_type);
}

void GLUI_Spinner::set_int_limits(int low, int high, int limit_type)
{
    if (edittext)
        edittext->set_int_limits(low, high, limit_type);
}

void GLUI_Spinner::update_size()
{
    if (edittext && !fixed_width)
        w = edittext->w + kSpinnerGap + kSpinnerArrows;
}

void GLUI_Spinner::measure()
{
    if (!edittext) {
        update_size();
        return;
    }
    edittext->measure();
    // A spinner of fixed width gives its field the room left of the arrows.
    if (fixed_width && !edittext->fixed_width)
        edittext->w = std::max(1, w - kSpinnerGap - kSpinnerArrows);
    // Must follow the field's final width, which it adds up; a spinner of fixed width keeps its
    // own.
    update_size();
    edittext->x_rel = 0;
    edittext->y_rel = 0;
    h = std::max(kEditHeight, edittext->h);
}

void GLUI_Spinner::draw()
{
    if (!glui)
        return;
    // The same left edge that find_arrow tests, so the pictures and the clickable areas stay
    // together.
    const int x = w - kSpinnerArrows;
    int up, down;
    if (!enabled) {
        up = GLUI_STDBITMAP_SPINNER_UP_DIS;
        down = GLUI_STDBITMAP_SPINNER_DOWN_DIS;
    } else {
        up = state == 1 ? GLUI_STDBITMAP_SPINNER_UP_ON : GLUI_STDBITMAP_SPINNER_UP_OFF;
        down = state == 2 ? GLUI_STDBITMAP_SPINNER_DOWN_ON : GLUI_STDBITMAP_SPINNER_DOWN_OFF;
    }
    glui->std_bitmaps.draw(up, x, kArrowTop);
    glui->std_bitmaps.draw(down, x, kArrowTop + kArrowHeight);
}

int GLUI_Spinner::find_arrow(int x, int y)
{
    // The bounds are half-open: rows 1 to 8 are the up arrow and rows 9 to 16 the down arrow.
    if (x < w - kSpinnerArrows || x >= w || y < kArrowTop || y >= kArrowTop + 2 * kArrowHeight)
        return 0;
    return y < kArrowTop + kArrowHeight ? 1 : 2;
}

void GLUI_Spinner::reset_growth()
{
    if (!edittext)
        return;
    const GLUI_EditText* e = edittext;
    // Int limits of -3650 and 3650 give 7300 / 800 = 9.125; a float of 4 without limits gives 0.05
    // * 2 = 0.1.
    if (e->has_limits == GLUI_LIMIT_NONE)
        growth = data_type == GLUI_SPINNER_FLOAT ? 0.05f * std::sqrt(std::fabs(e->float_val)) : 0.4f;
    else if (data_type == GLUI_SPINNER_FLOAT)
        growth = (e->float_high - e->float_low) / 800.0f;
    else
        growth = static_cast<float>(e->int_high - e->int_low) / 800.0f;
    // Reached by a float at 0 without limits, or by equal limits. Growth changes by
    // multiplication, so it could never leave zero.
    if (growth == 0.0f)
        growth = 0.001f;
}

void GLUI_Spinner::do_click()
{
    if (!edittext || (state != 1 && state != 2))
        return;
    const float range = data_type == GLUI_SPINNER_FLOAT
                            ? edittext->float_high - edittext->float_low
                            : static_cast<float>(edittext->int_high - edittext->int_low);
    // Growth is multiplied before the step is taken, and no more once it reaches a hundredth of
    // the range, 73 for a range of 7300.
    if (growth < range / 100.0f)
        growth *= growth_exp;
    float modifier = 1.0f;
    if (glui && (glui->curr_modifiers & GLUT_ACTIVE_SHIFT))
        modifier = 100.0f;
    else if (glui && (glui->curr_modifiers & GLUT_ACTIVE_CTRL))
        modifier = 0.01f;
    const float step = (state == 1 ? 1.0f : -1.0f) * growth * modifier * user_speed;
    // Int fields are stepped through their float too, so steps smaller than 1 add up over repeats.
    edittext->set_float_val(edittext->float_val + step);
    do_callbacks();
}

void GLUI_Spinner::do_callbacks()
{
    float_val = edittext->float_val;
    int_val = edittext->int_val;
    // An int spinner compares whole values, so a step that moves only the fraction makes no
    // callback.
    const bool changed = data_type == GLUI_SPINNER_INT ? int_val != last_int_val : float_val != last_float_val;
    if (first_callback || changed) {
        execute_callback();
        last_int_val = int_val;
        last_float_val = float_val;
        first_callback = 0;
    }
}

int GLUI_Spinner::mouse_down_handler(int x, int y)
{
    last_x = x - x_abs;
    last_y = y - y_abs;
    state = find_arrow(last_x, last_y);
    if (!state || !edittext)
        return 0;
    reset_growth();
    // An int field keeps the float it was stepped to: the first step reaches the next
    // integer up or leaves the current one down.
    if (data_type == GLUI_SPINNER_INT)
        edittext->set_float_val(edittext->float_val + (state == 1 ? 1.0f : -0.9f));
    do_click();
    translate_and_draw_front();
    return 0;
}

int GLUI_Spinner::mouse_held_down_handler(int x, int y, int in)
{
    last_x = x - x_abs;
    last_y = y - y_abs;
    if (state && find_arrow(last_x, last_y) == state)
        do_click();
    return 0;
}

int GLUI_Spinner::mouse_up_handler(int x, int y, int in)
{
    state = 0;
    translate_and_draw_front();
    return 0;
}

void GLUI_Spinner::idle()
{
    // Tests the position the mouse handlers stored last, so a pointer at rest on the arrow keeps
    // stepping.
    if (state && find_arrow(last_x, last_y) == state)
        do_click();
}
