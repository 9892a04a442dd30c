// Panels, rollouts, static texts, buttons, checkboxes, separators and columns.

#include "toolkit/draw.h"
#include "toolkit/glui.h"
#include "toolkit/layout.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

using namespace glui_layout;

namespace {

// Nested closed rollouts keep their children in collapsed_node, which this walk does not visit, so
// those children stay hidden when an outer rollout opens.
void setHiddenTree(GLUI_Control* c, int hidden)
{
    c->hidden = hidden;
    for (GLUI_Node* n = c->child_head; n; n = n->next_sibling)
        setHiddenTree(static_cast<GLUI_Control*>(n), hidden);
}

// Climbs from active through parent_node, which open() and close() leave alone. It is true for c
// itself too, so close() tests that case separately, and false when active is NULL.
bool inside(const GLUI_Control* c, GLUI_Control* active)
{
    for (GLUI_Control* a = active; a; a = a->parent_control())
        if (a == c)
            return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------- panel

GLUI_Panel::GLUI_Panel()
{
    // Zero replaces the base size of 100 by 20, so the content alone decides the width unless it
    // is fixed.
    type = GLUI_CONTROL_PANEL;
    w = 0;
    h = 0;
}

void GLUI_Panel::update_size() {}

// Works in three passes: stack the children of each column and find its size, settle the column
// widths, then assign x positions and the panel's own size. Positions are relative to the panel.
// Children are measured first because stacking reads their w and h.
void GLUI_Panel::measure()
{
    update_size();
    std::vector<GLUI_Control*> kids;
    for (GLUI_Node* n = child_head; n; n = n->next_sibling)
        kids.push_back(static_cast<GLUI_Control*>(n));
    for (GLUI_Control* c : kids)
        c->measure();

    struct Column {
        size_t first, end;  // children [first, end)
        int width, height;
        GLUI_Control* bar;  // the column control that ends it, or NULL
    };
    std::vector<Column> columns;
    size_t first = 0;
    // bottom: the lowest edge of any control so far; a trailing negative spacer must not let
    // what follows the panel cover its last controls.
    int y = inset_top, bottom = inset_top, width = 0;
    // The extra step at i == kids.size() closes the last column, so columns holds at least one
    // entry, even for an empty panel, and columns.back() below has something to return.
    for (size_t i = 0; i <= kids.size(); ++i) {
        if (i == kids.size() || kids[i]->type == GLUI_CONTROL_COLUMN) {
            // With inset_top 8, a control of height 20 without margins and then a separator of
            // height -10, y ends at 18 but bottom stays 28, so the column is 20 high, not 10.
            columns.push_back({first, i, width, std::max(0, std::max(y, bottom) - inset_top),
                               i < kids.size() ? kids[i] : nullptr});
            first = i + 1;
            y = bottom = inset_top;
            width = 0;
            continue;
        }
        GLUI_Control* c = kids[i];
        y += c->y_off_top;
        c->y_rel = y;
        y += c->h + c->y_off_bot;
        if (c->type == GLUI_CONTROL_SLIDER)
            y += kAfterSlider;
        // Separators are only space, so they do not move bottom. A positive one at the end still
        // counts through y.
        if (c->type != GLUI_CONTROL_SEPARATOR)
            bottom = std::max(bottom, c->y_rel + c->h + c->y_off_bot);
        width = std::max(width, c->w + 2 * c->x_off);
    }

    int contentHeight = 0;
    for (const Column& col : columns)
        contentHeight = std::max(contentHeight, col.height);
    if (fixed_width) {
        // A fixed width is kept; the last column takes what the others leave.
        int x = inset_left;
        for (size_t k = 0; k + 1 < columns.size(); ++k)
            x += columns[k].width + (columns[k].bar ? columns[k].bar->w : 0);
        Column& last = columns.back();
        // The last column grows but is never cut below its content. With w 200, no side insets, a
        // first column of 80 and a bar of 4, it gets 116 or its own width if that is larger.
        last.width = std::max(last.width, w - inset_right - x);
    }

    int x = inset_left;
    for (const Column& col : columns) {
        for (size_t i = col.first; i < col.end; ++i) {
            GLUI_Control* c = kids[i];
            // GLUI_Separator::draw takes the length of its line from this, so it must hold the
            // final column width.
            c->col_w = col.width;
            // Centring ignores x_off: a control 40 wide in a column of 100 starts 30 from the
            // column's left edge.
            c->x_rel = x + (c->alignment == GLUI_ALIGN_CENTER ? (col.width - c->w) / 2 : c->x_off);
        }
        x += col.width;
        if (col.bar) {
            col.bar->x_rel = x;
            col.bar->y_rel = inset_top;
            // A bar spans the tallest column, so its height can only be set once all columns are
            // measured.
            col.bar->h = contentHeight;
            col.bar->col_w = col.bar->w;
            x += col.bar->w;
        }
    }
    if (!fixed_width)
        w = x + inset_right;
    h = inset_top + contentHeight + inset_bottom;
}

// ---------------------------------------------------------------- rollout

GLUI_Rollout::GLUI_Rollout()
{
    type = GLUI_CONTROL_ROLLOUT;
    collapsible = 1;
    inset_left = kRolloutInsetSide;
    inset_right = kRolloutInsetSide;
    inset_top = kRolloutInsetTop;
    inset_bottom = kRolloutInsetBottom;
}

void GLUI_Rollout::update_size()
{
    // Only ever widens. The 30 pixels hold the 8 before the name and the 14 from the open/closed
    // mark to the right edge: a name 50 wide gives w 80, with text ending near 58 and the mark
    // starting at 66.
    if (!fixed_width)
        w = std::max(w, glui_draw::textWidth(name) + 30);
}

void GLUI_Rollout::measure()
{
    // When open, the panel's measure overwrites a width that is not fixed with that of the
    // contents, so the title's minimum is applied again afterwards. When closed, w keeps its last
    // value if that is wider, and only the title bar counts for the height.
    if (is_open) {
        GLUI_Panel::measure();
        update_size();
    } else {
        update_size();
        h = kRolloutTitleHeight;
    }
}

void GLUI_Rollout::open()
{
    if (is_open)
        return;
    is_open = 1;
    // Moving head and tail moves the whole list, as the sibling links stay intact. The collapsed
    // list is emptied so that the children belong to one list at a time.
    child_head = collapsed_node.child_head;
    child_tail = collapsed_node.child_tail;
    collapsed_node.child_head = nullptr;
    collapsed_node.child_tail = nullptr;
    for (GLUI_Node* n = child_head; n; n = n->next_sibling) {
        n->list_owner = this;
        // The children take the rollout's own hidden state, not 0, because the rollout may itself
        // lie inside a closed one.
        setHiddenTree(static_cast<GLUI_Control*>(n), hidden);
    }
    refresh_window();
}

void GLUI_Rollout::close()
{
    if (!is_open)
        return;
    // Keys must not go on editing a field that is folded away.
    if (glui && glui->active_control && glui->active_control != this && inside(this, glui->active_control))
        glui->deactivate_current();
    is_open = 0;
    collapsed_node.child_head = child_head;
    collapsed_node.child_tail = child_tail;
    child_head = nullptr;
    child_tail = nullptr;
    for (GLUI_Node* n = collapsed_node.child_head; n; n = n->next_sibling) {
        // parent_node still names the rollout; only list_owner tells which of its two lists holds
        // the child.
        n->list_owner = &collapsed_node;
        setHiddenTree(static_cast<GLUI_Control*>(n), 1);
    }
    refresh_window();
}

void GLUI_Rollout::draw()
{
    if (!glui)
        return;
    if (is_open) {
        // Etched frame round the contents.
        glui_draw::grey(127);
        glui_draw::lineRect(0, 0, w - 2, h - 2);
        glui_draw::grey(255);
        glui_draw::lineRect(1, 1, w - 1, h - 1);
    }
    if (pressed)
        glui->draw_lowered_box(0, 0, w - 1, kRolloutTitleHeight - 1);
    else
        glui->draw_raised_box(0, 0, w - 1, kRolloutTitleHeight - 1);
    draw_name(8, 13);
    // Open or closed: a minus or a plus at the right end of the title bar.
    glui_draw::color(enabled ? glui->text_color : glui->disabled_text_color);
    glui_draw::hline(w - 14, w - 8, 8);
    if (!is_open)
        glui_draw::vline(w - 11, 5, 11);
}

int GLUI_Rollout::mouse_down_handler(int x, int y)
{
    // y is in window coordinates, so y_abs is taken off first. A press on the contents below the
    // title bar does not arm the toggle.
    pressed = y - y_abs < kRolloutTitleHeight;
    translate_and_draw_front();
    return 0;
}

int GLUI_Rollout::mouse_held_down_handler(int x, int y, int in)
{
    if (!pressed && !in)
        return 0;
    // Sliding off the title bar releases its look and sliding back presses it again; a redraw is
    // requested only on a change.
    const int now = in && y - y_abs < kRolloutTitleHeight;
    if (now != pressed) {
        pressed = now;
        translate_and_draw_front();
    }
    return 0;
}

int GLUI_Rollout::mouse_up_handler(int x, int y, int in)
{
    // Must be worked out before pressed is cleared. The toggle happens only when the release is on
    // the title bar as well.
    const int toggle = pressed && in && y - y_abs < kRolloutTitleHeight;
    pressed = 0;
    translate_and_draw_front();
    if (toggle) {
        if (is_open)
            close();
        else
            open();
    }
    return 0;
}

// ---------------------------------------------------------------- static text

GLUI_StaticText::GLUI_StaticText()
{
    type = GLUI_CONTROL_STATICTEXT;
    w = 0;
    h = glui_draw::kTextHeight;
}

void GLUI_StaticText::set_text(const char* t) { set_name(t); }

void GLUI_StaticText::update_size()
{
    // Follows the text both ways, so a shorter text shrinks the control, unlike a button, which
    // keeps its widest size.
    if (!fixed_width)
        w = glui_draw::textWidth(name);
}

void GLUI_StaticText::draw() { draw_name(0, glui_draw::kTextBaseline); }

// ---------------------------------------------------------------- button

GLUI_Button::GLUI_Button()
{
    type = GLUI_CONTROL_BUTTON;
    w = kDefaultWidth;
    h = kButtonHeight;
}

void GLUI_Button::update_size()
{
    if (!fixed_width)
        w = std::max(w, glui_draw::textWidth(name) + kButtonPadding);
}

void GLUI_Button::draw()
{
    if (!glui)
        return;
    if (pressed)
        glui->draw_lowered_box(0, 0, w - 1, h - 1);
    else
        glui->draw_raised_box(0, 0, w - 1, h - 1);
    // pressed also serves as a one-pixel shift right and down, so it has to be 0 or 1. With w 100
    // and a label 40 wide, tx is 30, or 31 while pressed.
    const int tx = (w - glui_draw::textWidth(name)) / 2 + pressed;
    draw_name(tx, h / 2 + 4 + pressed);
}

int GLUI_Button::mouse_down_handler(int x, int y)
{
    pressed = 1;
    translate_and_draw_front();
    return 0;
}

int GLUI_Button::mouse_held_down_handler(int x, int y, int in)
{
    if (pressed != in) {
        pressed = in;
        translate_and_draw_front();
    }
    return 0;
}

int GLUI_Button::mouse_up_handler(int x, int y, int in)
{
    // The button is already released when the callback runs. Letting go outside the button cancels
    // the click.
    pressed = 0;
    translate_and_draw_front();
    if (in)
        execute_callback();
    return 0;
}

// ---------------------------------------------------------------- checkbox

GLUI_Checkbox::GLUI_Checkbox()
{
    type = GLUI_CONTROL_CHECKBOX;
    w = kCheckboxSize;
    h = kCheckboxSize + 2;  // the box with a pixel above and below it, clear of descenders
}

// Any non-zero value becomes 1, so 5 is passed on as 1.
void GLUI_Checkbox::set_int_val(int new_int) { GLUI_Control::set_int_val(new_int ? 1 : 0); }

void GLUI_Checkbox::update_size()
{
    if (fixed_width)
        return;
    const int needed = name[0] ? kCheckboxTextX + glui_draw::textWidth(name) : kCheckboxSize;
    w = std::max(w, needed);
}

void GLUI_Checkbox::draw()
{
    if (!glui)
        return;
    int bitmap;
    if (enabled)
        bitmap = int_val ? GLUI_STDBITMAP_CHECKBOX_ON : GLUI_STDBITMAP_CHECKBOX_OFF;
    else
        bitmap = int_val ? GLUI_STDBITMAP_CHECKBOX_ON_DIS : GLUI_STDBITMAP_CHECKBOX_OFF_DIS;
    // The offset of 1 uses the spare pixel row that the constructor adds above the box.
    glui->std_bitmaps.draw(bitmap, 0, 1);
    draw_name(kCheckboxTextX, glui_draw::kTextBaseline + 2);
}

int GLUI_Checkbox::mouse_down_handler(int x, int y)
{
    pressed = 1;
    translate_and_draw_front();
    return 0;
}

int GLUI_Checkbox::mouse_held_down_handler(int x, int y, int in)
{
    if (pressed != in) {
        pressed = in;
        translate_and_draw_front();
    }
    return 0;
}

int GLUI_Checkbox::mouse_up_handler(int x, int y, int in)
{
    pressed = 0;
    translate_and_draw_front();
    if (in) {
        // The value changes before the callback, so the callback finds the new state. Releasing
        // outside leaves it unchanged.
        set_int_val(!int_val);
        execute_callback();
    }
    return 0;
}

// ---------------------------------------------------------------- separator

GLUI_Separator::GLUI_Separator()
{
    type = GLUI_CONTROL_SEPARATOR;
    w = kSeparatorWidth;
    h = kSeparatorHeight;
    // Without vertical margins the separator's height is exactly the gap it adds, which may be
    // negative.
    y_off_top = 0;
    y_off_bot = 0;
}

void GLUI_Separator::draw()
{
    if (int_val != 1)
        return;
    // Once in a panel the line follows the column's width less both margins, not w. With col_w 220
    // and x_off 5, width is 210, indent is 10 and the line covers pixels 10 to 199.
    const int width = parent_node ? col_w - 2 * x_off : w;
    const int indent = static_cast<int>(width * 0.05);
    // Nothing is left to draw when the margins use up the column and width is zero or negative.
    if (width - indent - 1 < indent)
        return;
    glColor3f(0.5f, 0.5f, 0.5f);
    glui_draw::hline(indent, width - indent - 1, 3);
    glui_draw::grey(255);
    glui_draw::hline(indent, width - indent - 1, 4);
}

// ---------------------------------------------------------------- column

GLUI_Column::GLUI_Column()
{
    type = GLUI_CONTROL_COLUMN;
    // A column control takes no room of its own by default; GLUI_Panel::measure() gives it its
    // height and position as a bar.
    w = 0;
    h = 0;
    x_off = 0;
    y_off_top = 0;
    y_off_bot = 0;
}

void GLUI_Column::draw()
{
    // int_val 1 asks for the bar. The height is 0 until the panel is measured, and stays so when
    // its columns have no content.
    if (int_val != 1 || h <= 0)
        return;
    glui_draw::grey(127);
    glui_draw::vline(1, 0, h - 1);
    glui_draw::grey(255);
    glui_draw::vline(2, 0, h - 1);
}
