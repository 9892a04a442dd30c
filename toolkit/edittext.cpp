/*
 * Edits one line of text that stands for a string, an int or a float. Typing changes only the text
 * buffer; a number is read from it when the field is deactivated, then clamped, formatted back and
 * handed by set_text() to an attached spinner or slider and to output_live(). The caret, the
 * selection ends and the first visible character are all indices into that buffer, so code that
 * changes the text or moves the caret calls make_caret_visible() before drawing.
 */
#include "toolkit/draw.h"
#include "toolkit/glui.h"
#include "toolkit/layout.h"

#include <GL/glut.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace glui_layout;

namespace {

constexpr int kMaxTextLength = GLUI_STRING_SIZE - 1;

// Checks single characters, not whether they form a number: "1-2" can be typed into an int field
// and is later read as 1.
bool acceptsChar(int dataType, unsigned char c)
{
    if (c < 32 || c > 126)
        return false;
    if (dataType == GLUI_EDITTEXT_TEXT)
        return true;
    if ((c >= '0' && c <= '9') || c == '-' || c == '+')
        return true;
    return dataType == GLUI_EDITTEXT_FLOAT && (c == '.' || c == 'e' || c == 'E');
}

// An int field holds the integer at or below a float value, so that steps of less than one
// move it alike on both sides of zero.
int floatToInt(float v)
{
    // NaN fails both range tests below, and converting it to int is undefined, so it is dealt with
    // first.
    if (std::isnan(v))
        return 0;
    const double f = std::floor(static_cast<double>(v));
    // Compared as double because float cannot hold INT_MAX exactly.
    if (f >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (f <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(f);
}

// Reads the leading number and ignores the rest: "12e" gives 12, and text without a leading number
// gives 0. Values outside int stop at its limits, so "3000000000" becomes INT_MAX.
int parseInt(const char* s)
{
    errno = 0;
    const long v = std::strtol(s, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

GLUI_EditText::GLUI_EditText()
{
    type = GLUI_CONTROL_EDITTEXT;
    w = kDefaultWidth;
    h = kEditHeight;
    can_activate = 1;
    text[0] = '\0';
    orig_text[0] = '\0';
}

void GLUI_EditText::update_size()
{
    // The box begins after the name. Caret scrolling depends on this offset and on w, so it comes
    // last.
    text_x_offset = name[0] ? glui_draw::textWidth(name) + kEditNameGap : 0;
    if (!fixed_width)
        w = std::max(w, text_x_offset + kEditMinBox);
    make_caret_visible();
}

// The common end of every value change. For numbers, int_val and float_val must be up to date
// before the call, because they are copied to the spinner and slider from here.
void GLUI_EditText::set_text(const char* t)
{
    // disactivate() passes the buffer itself, and snprintf must not copy between overlapping
    // strings.
    if (t != text)
        std::snprintf(text, sizeof text, "%.*s", kMaxTextLength, t ? t : "");
    substring_start = 0;
    insertion_pt = static_cast<int>(std::strlen(text));
    sel_start = sel_end = insertion_pt;
    make_caret_visible();
    translate_and_draw_front();
    if (spinner) {
        spinner->float_val = float_val;
        spinner->int_val = int_val;
    }
    if (slider) {
        slider->float_val = float_val;
        slider->int_val = int_val;
        slider->translate_and_draw_front();
    }
    output_live(1);
}

void GLUI_EditText::format_value()
{
    GLUI_String buf;
    if (data_type == GLUI_EDITTEXT_INT)
        std::snprintf(buf, sizeof buf, "%d", int_val);
    else
        std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(float_val));
    set_text(buf);
}

void GLUI_EditText::set_int_val(int new_int)
{
    if (has_limits == GLUI_LIMIT_CLAMP) {
        // A float field clamps by its float limits, as the int ones have lost their fractions:
        // with limits 0.5 to 2.5, a new value of 0 must become 0.5.
        if (data_type == GLUI_EDITTEXT_FLOAT) {
            set_float_val(static_cast<float>(new_int));
            return;
        }
        new_int = std::max(int_low, std::min(int_high, new_int));
    }
    int_val = new_int;
    float_val = static_cast<float>(new_int);
    format_value();
}

// An int field keeps the unrounded float_val beside int_val: 2.7 shows as 2, but the .7 is there
// for the next small step.
void GLUI_EditText::set_float_val(float new_float)
{
    if (has_limits == GLUI_LIMIT_CLAMP)
        new_float = std::max(float_low, std::min(float_high, new_float));
    float_val = new_float;
    int_val = floatToInt(new_float);
    // Rounding down can leave the int range even after the float was clamped: with a low limit of
    // -0.5, int_low is 0, but -0.5 rounds down to -1.
    if (data_type == GLUI_EDITTEXT_INT && has_limits == GLUI_LIMIT_CLAMP)
        int_val = std::max(int_low, std::min(int_high, int_val));
    format_value();
}

// The limits are stored first, so the setter called below already uses them. A value outside them
// goes to the low limit, not the nearest one: 50 with limits 0 to 10 becomes 0. GLUI_LIMIT_NONE
// leaves the value alone.
void GLUI_EditText::set_int_limits(int low, int high, int limit_type)
{
    int_low = low;
    int_high = high;
    float_low = static_cast<float>(low);
    float_high = static_cast<float>(high);
    has_limits = limit_type;
    if (limit_type == GLUI_LIMIT_NONE)
        return;
    if (data_type == GLUI_EDITTEXT_FLOAT) {
        if (float_val < float_low || float_val > float_high)
            set_float_val(float_low);
    } else if (int_val < low || int_val > high) {
        set_int_val(low);
    }
}

void GLUI_EditText::set_float_limits(float low, float high, int limit_type)
{
    float_low = low;
    float_high = high;
    // The casts cut toward zero, so limits of -1.5 and 2.5 become -1 and 2 for an int field.
    int_low = static_cast<int>(low);
    int_high = static_cast<int>(high);
    has_limits = limit_type;
    if (limit_type == GLUI_LIMIT_NONE)
        return;
    if (data_type == GLUI_EDITTEXT_FLOAT) {
        if (float_val < low || float_val > high)
            set_float_val(low);
    } else if (int_val < int_low || int_val > int_high) {
        set_int_val(int_low);
    }
}

void GLUI_EditText::activate()
{
    active = 1;
    // Kept so that disactivate() can tell whether the text was changed.
    std::snprintf(orig_text, sizeof orig_text, "%s", text);
    insertion_pt = static_cast<int>(std::strlen(text));
    sel_start = 0;
    sel_end = insertion_pt;
    // Makes the next mouse press keep the full selection instead of placing the caret.
    select_all_on_click = 1;
    make_caret_visible();
    translate_and_draw_front();
}

// Ends editing: parses the text, stores the result through the setters and calls back if needed.
// An inactive field returns at once, so a second call does not report the same edit again.
void GLUI_EditText::disactivate(int force)
{
    if (!active)
        return;
    active = 0;
    select_all_on_click = 0;
    switch (data_type) {
    case GLUI_EDITTEXT_INT:
        set_int_val(parseInt(text[0] ? text : "0"));
        break;
    case GLUI_EDITTEXT_FLOAT:
        set_float_val(static_cast<float>(std::strtod(text[0] ? text : "0.0", nullptr)));
        break;
    default:
        set_text(text);
        break;
    }
    sel_start = sel_end = insertion_pt;
    translate_and_draw_front();
    // The comparison comes after reformatting, so typing "007" over "7" is no change. With
    // enter_only set, only a forced call, such as Enter, calls back.
    if ((!enter_only && std::strcmp(orig_text, text) != 0) || force)
        execute_callback();
}

void GLUI_EditText::delete_selection()
{
    // A selection dragged leftwards has sel_start behind sel_end, so the ends are put in order
    // first.
    const int a = std::min(sel_start, sel_end), b = std::max(sel_start, sel_end);
    if (a == b)
        return;
    std::memmove(text + a, text + b, std::strlen(text + b) + 1);
    insertion_pt = a;
    sel_start = sel_end = a;
}

// Returns 1 when the key was used, even if it changed nothing, and 0 for keys the field does not
// take.
int GLUI_EditText::key_handler(unsigned char key, int modifiers)
{
    if (!enabled)
        return 0;
    if (key == '\r' || key == '\n') {
        // Enter always calls back, then the field goes on with all its text selected.
        disactivate(1);
        activate();
        return 1;
    }
    const int len = static_cast<int>(std::strlen(text));
    if (key == 8) {  // backspace
        if (sel_start != sel_end) {
            delete_selection();
        } else if (insertion_pt > 0) {
            // The count includes the terminator: in "abcd" with the caret at 2, the three bytes
            // "cd" and terminator move down one, giving "acd".
            std::memmove(text + insertion_pt - 1, text + insertion_pt, len - insertion_pt + 1);
            --insertion_pt;
        }
    } else if (key == 127) {  // delete
        if (sel_start != sel_end)
            delete_selection();
        else if (insertion_pt < len)
            std::memmove(text + insertion_pt, text + insertion_pt + 1, len - insertion_pt);
    } else if (acceptsChar(data_type, key)) {
        // Typing replaces the selection, so the length is taken again afterwards. Room is needed
        // for one more character and the terminator.
        delete_selection();
        const int n = static_cast<int>(std::strlen(text));
        if (n >= kMaxTextLength)
            return 1;
        std::memmove(text + insertion_pt + 1, text + insertion_pt, n - insertion_pt + 1);
        text[insertion_pt++] = static_cast<char>(key);
    } else {
        return 0;
    }
    sel_start = sel_end = insertion_pt;
    select_all_on_click = 0;
    make_caret_visible();
    translate_and_draw_front();
    return 1;
}

int GLUI_EditText::special_handler(int key, int modifiers)
{
    // Each handled key moves the caret within 0 to len and drops the selection.
    const int len = static_cast<int>(std::strlen(text));
    switch (key) {
    case GLUT_KEY_LEFT: insertion_pt = std::max(0, insertion_pt - 1); break;
    case GLUT_KEY_RIGHT: insertion_pt = std::min(len, insertion_pt + 1); break;
    case GLUT_KEY_HOME: insertion_pt = 0; break;
    case GLUT_KEY_END: insertion_pt = len; break;
    default: return 0;
    }
    sel_start = sel_end = insertion_pt;
    make_caret_visible();
    translate_and_draw_front();
    return 1;
}

// Turns a window x into a caret position. The left half of a character means before it, the right
// half after it: with characters 8 wide, 3 pixels in gives the first position and 4 the second. A
// point left of the text gives the first visible character.
int GLUI_EditText::char_at(int x) const
{
    const int local = x - x_abs - text_x_offset - kEditTextInset;
    const int len = static_cast<int>(std::strlen(text));
    int left = 0;
    for (int i = substring_start; i < len; ++i) {
        const int cw = glui_draw::charWidth(text[i]);
        if (local < left + cw / 2)
            return i;
        left += cw;
    }
    return len;
}

int GLUI_EditText::mouse_down_handler(int x, int y)
{
    // Set even when the selection is kept, so a drag that begins with the activating click has its
    // starting point.
    drag_anchor = char_at(x);
    if (select_all_on_click) {
        // The click that activated the field keeps all its text selected.
        select_all_on_click = 0;
        return 0;
    }
    insertion_pt = drag_anchor;
    sel_start = sel_end = insertion_pt;
    translate_and_draw_front();
    return 0;
}

int GLUI_EditText::mouse_held_down_handler(int x, int y, int in)
{
    insertion_pt = char_at(x);
    // The anchor stays put while the caret follows the pointer, so sel_start may end up greater
    // than sel_end.
    sel_start = drag_anchor;
    sel_end = insertion_pt;
    make_caret_visible();
    translate_and_draw_front();
    return 0;
}

int GLUI_EditText::mouse_over(int state, int x, int y)
{
    glutSetCursor(state ? GLUT_CURSOR_TEXT : GLUT_CURSOR_LEFT_ARROW);
    return 1;
}

void GLUI_EditText::make_caret_visible()
{
    const int room = w - text_x_offset - 2 * kEditTextInset;
    auto width = [this](int from, int to) {
        int sum = 0;
        for (int i = from; i < to; ++i)
            sum += glui_draw::charWidth(text[i]);
        return sum;
    };
    // The first visible character may not lie behind the caret, or the caret would be off the left
    // edge.
    substring_start = std::max(0, std::min(substring_start, insertion_pt));
    // With characters 8 wide, room for 40 pixels and the caret at 10, the start moves from 0 to 5,
    // where the five characters before the caret just fit.
    while (substring_start < insertion_pt && width(substring_start, insertion_pt) > room)
        ++substring_start;
    // Show as much of the text before the caret as fits.
    while (substring_start > 0 && width(substring_start - 1, insertion_pt) <= room)
        --substring_start;
}

void GLUI_EditText::draw()
{
    // A field that belongs to a slider or spinner is not drawn when its owner cannot be.
    if ((slider && !slider->can_draw()) || (spinner && !spinner->can_draw()) || !glui)
        return;
    make_caret_visible();  // the width may have changed since the text was set
    draw_name(0, 13);
    const int x0 = text_x_offset;
    // The box: white (grey when disabled), sunk into the panel.
    if (enabled)
        glui_draw::grey(255);
    else
        glui_draw::color(glui->bkgd_color);
    glui_draw::fillRect(x0 + 1, 1, w - 1, h - 1);
    glui->draw_lowered_box(x0, 0, w - 1 - x0, h - 1);

    const int len = static_cast<int>(std::strlen(text));
    const int right = w - kEditTextInset;
    int last = substring_start;  // first character not shown
    for (int x = x0 + kEditTextInset; last < len; ++last) {
        const int cw = glui_draw::charWidth(text[last]);
        // A character that would cross the right inset is left out whole, not clipped.
        if (x + cw > right)
            break;
        x += cw;
    }
    // Pixel position of an index, counted from the first visible character and stopping at the
    // last one shown, so the highlight and the caret stay in the box.
    auto xOf = [&](int index) {
        int x = x0 + kEditTextInset;
        for (int i = substring_start; i < index && i < last; ++i)
            x += glui_draw::charWidth(text[i]);
        return x;
    };
    if (active && sel_start != sel_end) {
        // The selection is cut to the visible characters; if nothing of it is left, a is not below
        // b and no highlight is drawn.
        const int a = std::max(substring_start, std::min(sel_start, sel_end));
        const int b = std::min(last, std::max(sel_start, sel_end));
        if (a < b) {
            glColor3ub(160, 180, 255);
            glui_draw::fillRect(xOf(a), 2, xOf(b), h - 2);
        }
    }
    if (enabled)
        glui_draw::grey(0);
    else
        glui_draw::color(glui->disabled_text_color);
    // Drawn after the highlight, which would otherwise cover the selected characters.
    glui_draw::textRange(x0 + kEditTextInset, 13, text, substring_start, last);
    if (active) {
        glui_draw::grey(0);
        glui_draw::vline(xOf(insertion_pt), 3, h - 4);
    }
}
