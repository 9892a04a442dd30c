/*
 * Holds what all toolkit controls share: the control tree, enabling, layout, hit testing and the
 * live link to a program variable. A setter stores the value, writes it out through output_live
 * and asks for a redraw. sync_live works the other way: it compares the variable with the value
 * last seen and calls the setter when they differ. Drawing is never done on the spot; a redisplay
 * is posted and the window's callback does it.
 */
#include "toolkit/draw.h"
#include "toolkit/glui.h"
#include "toolkit/layout.h"

#include <GL/glut.h>

#include <cstdio>
#include <cstring>

namespace {

// Every control of an open subtree.
template <typename F>
void forEachChild(GLUI_Node* list, F f)
{
    for (GLUI_Node* n = list->child_head; n;) {
        // Read before f runs, so that f may unlink or delete the node.
        GLUI_Node* next = n->next_sibling;
        f(static_cast<GLUI_Control*>(n));
        n = next;
    }
}

// Also goes through the children put away under collapsed_node, so they have the right state when
// they are shown again.
void setEnabledTree(GLUI_Control* c, int enabled)
{
    c->enabled = enabled;
    forEachChild(c, [enabled](GLUI_Control* k) { setEnabledTree(k, enabled); });
    forEachChild(&c->collapsed_node, [enabled](GLUI_Control* k) { setEnabledTree(k, enabled); });
}

}  // namespace

GLUI_Control::GLUI_Control()
    : x_off(glui_layout::kXOff), y_off_top(glui_layout::kYOffTop), y_off_bot(glui_layout::kYOffBot)
{
    name[0] = '\0';
    last_live_text[0] = '\0';
}

// The window keeps plain pointers to its active, mouse and hover controls; those that point here
// are cleared first, or they would dangle.
GLUI_Control::~GLUI_Control()
{
    if (glui) {
        if (glui->active_control == this)
            glui->active_control = nullptr;
        if (glui->mouse_control == this) {
            glui->mouse_control = nullptr;
            glui->mouse_button_down = 0;
        }
        if (glui->hover_control == this)
            glui->hover_control = nullptr;
    }
    unlink(0);
    // Each child's destructor unlinks it from this list, which moves child_head on; the loop ends
    // only because of that.
    while (child_head)
        delete static_cast<GLUI_Control*>(child_head);
    while (collapsed_node.child_head)
        delete static_cast<GLUI_Control*>(collapsed_node.child_head);
}

void GLUI_Control::copy_name(const char* str)
{
    // Skips copying the name onto itself, since snprintf must not read from the buffer it writes.
    // A null string gives an empty name.
    if (str != name)
        std::snprintf(name, sizeof name, "%s", str ? str : "");
}

void GLUI_Control::set_name(const char* str)
{
    copy_name(str);
    update_size();
    refresh_window();
}

void GLUI_Control::set_int_val(int new_int)
{
    int_val = new_int;
    float_val = static_cast<float>(new_int);
    output_live(1);
    translate_and_draw_front();
}

void GLUI_Control::set_float_val(float new_float)
{
    float_val = new_float;
    // The cast cuts towards zero: 2.7 gives 2 and -2.7 gives -2.
    int_val = static_cast<int>(new_float);
    output_live(1);
    translate_and_draw_front();
}

int GLUI_Control::mouse_over(int state, int x, int y)
{
    if (state)
        glutSetCursor(GLUT_CURSOR_LEFT_ARROW);
    return 0;
}

void GLUI_Control::enable()
{
    setEnabledTree(this, 1);
    translate_and_draw_front();
}

void GLUI_Control::disable()
{
    // The window lets go of the control while it is still enabled; only then is the tree switched
    // off.
    if (glui && glui->active_control == this)
        glui->deactivate_current();
    setEnabledTree(this, 0);
    translate_and_draw_front();
}

void GLUI_Control::activate()
{
    active = 1;
    translate_and_draw_front();
}

void GLUI_Control::disactivate()
{
    active = 0;
    translate_and_draw_front();
}

void GLUI_Control::set_w(int new_w, int fixed)
{
    w = new_w;
    fixed_width = fixed;
    update_size();
    refresh_window();
}

void GLUI_Control::set_alignment(int new_align)
{
    alignment = new_align;
    update_size();
    refresh_window();
}

// Counts direct children only, from either the shown or the collapsed list.
int GLUI_Control::count_children(int collapsed)
{
    int n = 0;
    for (GLUI_Node* c = collapsed ? collapsed_node.child_head : child_head; c; c = c->next_sibling)
        ++n;
    return n;
}

// Brings the control up to date with its variable. A control that is active with the mouse button
// down is passed over, so the variable does not override the user's drag.
void GLUI_Control::sync_live(int recurse, int draw)
{
    int changed = 0;
    if (type == GLUI_CONTROL_HSLIDER) {
        // The range slider keeps its own values; it is read also while it is being dragged.
        changed = sync_from_live();
    } else if (ptr_val && !(glui && glui->active_control == this && glui->mouse_button_down)) {
        // While this count is above zero, output_live still writes the variable but does not ask
        // the main graphics to update, since the change came from the program itself.
        if (glui)
            ++glui->syncing;
        switch (live_type) {
        case GLUI_LIVE_INT: {
            const int v = *static_cast<int*>(ptr_val);
            if (v != last_live_int) {
                set_int_val(v);
                last_live_int = *static_cast<int*>(ptr_val);  // as the control left it
                changed = 1;
            }
            break;
        }
        case GLUI_LIVE_FLOAT: {
            const float v = *static_cast<float*>(ptr_val);
            if (v != last_live_float) {
                set_float_val(v);
                last_live_float = *static_cast<float*>(ptr_val);
                changed = 1;
            }
            break;
        }
        case GLUI_LIVE_TEXT: {
            const char* v = static_cast<const char*>(ptr_val);
            if (std::strncmp(v, last_live_text, GLUI_STRING_SIZE - 1) != 0) {
                GLUI_String copy;
                // output_live can write to the variable's own buffer, so set_text is given a copy
                // and not that buffer.
                std::snprintf(copy, sizeof copy, "%.*s", GLUI_STRING_SIZE - 1, v);
                set_text(copy);
                std::snprintf(last_live_text, sizeof last_live_text, "%.*s", GLUI_STRING_SIZE - 1,
                              static_cast<const char*>(ptr_val));
                changed = 1;
            }
            break;
        }
        default:
            break;
        }
        if (glui)
            --glui->syncing;
    }
    if (changed && draw)
        translate_and_draw_front();
    if (recurse) {
        forEachChild(this, [draw](GLUI_Control* c) { c->sync_live(1, draw); });
        // Collapsed children are not on view, so they take new values without a redraw.
        forEachChild(&collapsed_node, [](GLUI_Control* c) { c->sync_live(1, 0); });
    }
}

void GLUI_Control::execute_callback()
{
    if (callback)
        callback(id);
}

void GLUI_Control::translate_and_draw_front()
{
    // Drawing happens in the window's display callback, into the back buffer.
    if (glui && glui->glut_window_id > 0 && can_draw())
        glutPostWindowRedisplay(glui->glut_window_id);
}

// The shifted copy has to be drawn first, as the real text covers part of it. In white, under a
// disabled name, it gives an engraved look. The fixed colours serve a control that has no window
// yet.
void GLUI_Control::draw_name(int x, int y)
{
    static const unsigned char kBlack[3] = {0, 0, 0};
    static const unsigned char kWhite[3] = {255, 255, 255};
    static const unsigned char kBkgd[3] = {200, 200, 200};
    if (enabled) {
        glui_draw::color(glui ? glui->bkgd_color : kBkgd);
        glui_draw::text(x + 1, y + 1, name);
        glui_draw::color(glui ? glui->text_color : kBlack);
        glui_draw::text(x, y, name);
    } else {
        glui_draw::color(kWhite);
        glui_draw::text(x + 1, y + 1, name);
        static const unsigned char kDisabled[3] = {102, 102, 102};
        glui_draw::color(glui ? glui->disabled_text_color : kDisabled);
        glui_draw::text(x, y, name);
    }
}

int GLUI_Control::can_draw() { return glui != nullptr && !hidden; }

// Records each value it writes as the last one seen, so the next sync_live does not take the
// control's own output for a change by the program.
void GLUI_Control::output_live(int update_main_gfx)
{
    if (!ptr_val)
        return;
    switch (live_type) {
    case GLUI_LIVE_INT:
        *static_cast<int*>(ptr_val) = int_val;
        last_live_int = int_val;
        break;
    case GLUI_LIVE_FLOAT:
        *static_cast<float*>(ptr_val) = float_val;
        last_live_float = float_val;
        break;
    case GLUI_LIVE_TEXT:
        if (type == GLUI_CONTROL_EDITTEXT) {
            const char* t = static_cast<GLUI_EditText*>(this)->text;
            // The program's buffer must have room for GLUI_STRING_SIZE characters.
            std::snprintf(static_cast<char*>(ptr_val), GLUI_STRING_SIZE, "%s", t);
            std::snprintf(last_live_text, sizeof last_live_text, "%s", t);
        }
        break;
    default:
        return;
    }
    if (update_main_gfx && glui && !glui->syncing)
        glui->post_update_main_gfx();
}

void GLUI_Control::pack(int x, int y)
{
    measure();
    place(x, y);
}

void GLUI_Control::measure() { update_size(); }

// Offsets add up on the way down: a parent at x = 10 puts a child with x_rel 5 at 15, and that
// child's own children start from 15.
void GLUI_Control::place(int x, int y)
{
    x_abs = x;
    y_abs = y;
    forEachChild(this, [x, y](GLUI_Control* c) { c->place(x + c->x_rel, y + c->y_rel); });
}

int GLUI_Control::contains(int x, int y) const
{
    // The right and bottom edges are left out: x_abs 10 with w 20 covers 10 to 29, so controls
    // side by side never share a pixel.
    return x >= x_abs && x < x_abs + w && y >= y_abs && y < y_abs + h;
}

// Children are asked before the control itself, so the innermost hit wins, even for a child that
// reaches outside its parent. A hidden control hides its whole subtree from the search.
GLUI_Control* GLUI_Control::find_at(int x, int y)
{
    if (hidden)
        return nullptr;
    // Later controls are drawn over earlier ones (negative spacers let them overlap).
    for (GLUI_Node* n = child_tail; n; n = n->prev_sibling)
        if (GLUI_Control* hit = static_cast<GLUI_Control*>(n)->find_at(x, y))
            return hit;
    return contains(x, y) ? this : nullptr;
}

void GLUI_Control::refresh_window()
{
    if (glui)
        glui->refresh();
}
