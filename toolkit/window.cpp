// The toolkit window: its control tree, layout, drawing and events.

#include "toolkit/draw.h"
#include "toolkit/glui.h"
#include "toolkit/layout.h"
#include "toolkit/windowscope.h"

#include <GL/glut.h>

#include <algorithm>

using namespace glui_layout;

namespace {

// Hands the owning window and the enabled and hidden states down a whole subtree, overwriting what
// each control had. Children parked in a collapsed_node are always marked hidden, even when the
// control that holds them is visible, and so is everything below them.
void setTree(GLUI_Control* c, GLUI_Main* glui, int enabled, int hidden)
{
    c->glui = glui;
    c->enabled = enabled;
    c->hidden = hidden;
    for (GLUI_Node* n = c->child_head; n; n = n->next_sibling)
        setTree(static_cast<GLUI_Control*>(n), glui, enabled, hidden);
    for (GLUI_Node* n = c->collapsed_node.child_head; n; n = n->next_sibling)
        setTree(static_cast<GLUI_Control*>(n), glui, enabled, 1);
}

// Climbs the parent links, so it only works while c is still linked into the tree. A control
// counts as within itself, and a null c gives false.
bool isWithin(const GLUI_Control* ancestor, const GLUI_Control* c)
{
    for (; c; c = c->parent_control())
        if (c == ancestor)
            return true;
    return false;
}

void drawTree(GLUI_Control* c)
{
    // Returning here skips the children too, so a hidden control hides its whole subtree.
    if (c->hidden)
        return;
    glPushMatrix();
    glTranslatef(static_cast<float>(c->x_abs), static_cast<float>(c->y_abs), 0.0f);
    c->draw();
    // Popped before the children are drawn because x_abs and y_abs are window coordinates. Left in
    // place, the parent's offset would be added to each child a second time.
    glPopMatrix();
    for (GLUI_Node* n = c->child_head; n; n = n->next_sibling)
        drawTree(static_cast<GLUI_Control*>(n));
}

}  // namespace

GLUI_Main::GLUI_Main() {}

// Appends control as the last child of parent and returns 1, or returns 0 if either is null.
// Linking comes first, then the inherited state, then the size, because refresh lays out the
// finished tree.
int GLUI_Main::add_control(GLUI_Control* parent, GLUI_Control* control, int restore)
{
    if (!parent || !control)
        return 0;
    // The child list kept when the control left its panel; only a list that was really
    // lost is set back, so that children are never linked twice.
    if (restore && control->collapsible && !control->child_head && !control->collapsed_node.child_head &&
        control->removed_children.child_head) {
        control->child_head = control->removed_children.child_head;
        control->child_tail = control->removed_children.child_tail;
        // An open control keeps its children in its own list, a closed one in collapsed_node. The
        // saved list is moved to the matching place, and each child's list_owner must then name
        // the node that really holds it.
        GLUI_Node* list = control->is_open ? static_cast<GLUI_Node*>(control) : &control->collapsed_node;
        if (!control->is_open) {
            control->collapsed_node.child_head = control->child_head;
            control->collapsed_node.child_tail = control->child_tail;
            control->child_head = control->child_tail = nullptr;
        }
        for (GLUI_Node* n = list->child_head; n; n = n->next_sibling)
            n->list_owner = list;
    }
    // Cleared on every add, so an outdated saved list cannot be linked in again by a later
    // restore.
    control->removed_children.child_head = nullptr;
    control->removed_children.child_tail = nullptr;

    const bool closed = parent->collapsible && !parent->is_open;
    if (closed)
        control->link_last_in(&parent->collapsed_node, parent);
    else
        control->link_this_to_parent_last(parent);
    // A control added to a closed rollout is hidden although the rollout itself may be visible:
    // with parent->hidden 0 and closed true it gets 1.
    setTree(control, this, parent->enabled, parent->hidden || closed);
    control->update_size();
    refresh();
    return 1;
}

// Index counts from 0 along the parent's child_head list; a negative index or one past the end
// returns 0 and changes nothing. Children parked in collapsed_node are not counted.
int GLUI_Main::remove_control_at(GLUI_Control* parent, int index, int refresh_window)
{
    if (!parent || index < 0)
        return 0;
    GLUI_Node* n = parent->child_head;
    for (int i = 0; n && i < index; ++i)
        n = n->next_sibling;
    if (!n)
        return 0;
    GLUI_Control* c = static_cast<GLUI_Control*>(n);
    if (c->collapsible) {
        c->removed_children.child_head = c->child_head;
        c->removed_children.child_tail = c->child_tail;
    }
    // The window must not keep pointers into a subtree that leaves it. Focus, pressed control and
    // hovered control are therefore dropped here, before unlink, while isWithin can still climb
    // from them to c.
    if (active_control && isWithin(c, active_control))
        deactivate_current();
    if (mouse_control && isWithin(c, mouse_control)) {
        mouse_control = nullptr;
        mouse_button_down = 0;
    }
    if (hover_control && isWithin(c, hover_control))
        hover_control = nullptr;
    c->unlink(0);
    if (refresh_window && c->glui)
        c->glui->refresh();
    return 1;
}

// Turns the pointer into an index for remove_control_at. Only direct children in the parent's
// child_head list are found; anything else returns 0.
int GLUI_Main::remove_control(GLUI_Control* parent, GLUI_Control* control, int refresh_window)
{
    if (!parent || !control)
        return 0;
    int index = 0;
    for (GLUI_Node* n = parent->child_head; n; n = n->next_sibling, ++index)
        if (n == control)
            return remove_control_at(parent, index, refresh_window);
    return 0;
}

void GLUI_Main::sync_live()
{
    if (main_panel)
        main_panel->sync_live(1, 1);
}

void GLUI_Main::post_update_main_gfx()
{
    if (main_gfx_window_id > 0)
        glutPostWindowRedisplay(main_gfx_window_id);
}

// White top and left edges with dark bottom and right ones make the box stand out, and the
// mid-grey line inside the dark edges softens them. The far edges lie at x + w and y + h, so w =
// 10 reaches from column x to column x + 10.
void GLUI_Main::draw_raised_box(int x, int y, int w, int h)
{
    glui_draw::grey(255);
    glui_draw::hline(x, x + w, y);
    glui_draw::vline(x, y, y + h);
    glui_draw::grey(64);
    glui_draw::hline(x, x + w, y + h);
    glui_draw::vline(x + w, y, y + h);
    glui_draw::grey(127);
    glui_draw::hline(x + 1, x + w - 1, y + h - 1);
    glui_draw::vline(x + w - 1, y + 1, y + h - 1);
}

// The raised box with dark and white exchanged, and the mid-grey line moved inside the top and
// left edges.
void GLUI_Main::draw_lowered_box(int x, int y, int w, int h)
{
    glui_draw::grey(64);
    glui_draw::hline(x, x + w, y);
    glui_draw::vline(x, y, y + h);
    glui_draw::grey(255);
    glui_draw::hline(x, x + w, y + h);
    glui_draw::vline(x + w, y, y + h);
    glui_draw::grey(127);
    glui_draw::hline(x + 1, x + w - 1, y + 1);
    glui_draw::vline(x + 1, y + 1, y + h - 1);
}

void GLUI_Main::pack_controls()
{
    // In a subwindow the controls start kSubwindowEdge pixels from the left, which leaves room for
    // the dividing line. refresh adds the same width to the window.
    if (main_panel)
        main_panel->pack(parent_window ? kSubwindowEdge : 0, 0);
}

void GLUI_Main::refresh()
{
    // Layout runs even before a GLUT window exists, so sizes are up to date by the time there is
    // one to resize.
    pack_controls();
    if (glut_window_id <= 0 || !main_panel)
        return;
    GluiWindowScope scope(glut_window_id);
    if (parent_window) {
        int pw = 0, ph = 0;
        GLUI_Master.window_size(parent_window, &pw, &ph);
        const int sw = main_panel->w + kSubwindowEdge;
        // Selected again because the position and reshape calls act on the current window,
        // whichever one the size query left current.
        glutSetWindow(glut_window_id);
        // Glues the panel to the parent's right edge at full height: a parent 847 wide and a panel
        // 207 wide give x = 640. A parent narrower than the panel gives 0 instead of a negative
        // position.
        glutPositionWindow(std::max(0, pw - sw), 0);
        glutReshapeWindow(std::max(1, sw), std::max(1, ph));
    } else {
        glutReshapeWindow(std::max(1, main_panel->w), std::max(1, main_panel->h));
    }
    glutPostRedisplay();
}

void GLUI_Main::activate_control(GLUI_Control* control)
{
    if (control == active_control)
        return;
    // The old control loses the focus before the new one gets it, and active_control is set before
    // activate runs. Passing null only clears the focus.
    deactivate_current();
    active_control = control;
    if (control)
        control->activate();
}

void GLUI_Main::deactivate_current()
{
    GLUI_Control* c = active_control;
    if (!c)
        return;
    // Cleared before disactivate is called, so that code run from there which ends up here again
    // finds no focus and does not deactivate the control twice.
    active_control = nullptr;
    c->disactivate();
}

void GLUI_Main::display()
{
    GluiWindowScope scope(glut_window_id);
    draw_contents();
    glutSwapBuffers();
}

void GLUI_Main::draw_contents()
{
    int ww = win_w, wh = win_h;
    // Until reshape has stored a size, the current window is asked for it; the caller must
    // therefore have made this window current.
    if (ww <= 0 || wh <= 0) {
        ww = glutGet(GLUT_WINDOW_WIDTH);
        wh = glutGet(GLUT_WINDOW_HEIGHT);
    }
    glViewport(0, 0, ww, wh);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are swapped so that y grows downwards and one unit is one pixel, matching the
    // coordinates GLUT reports for the mouse.
    glOrtho(0.0, ww, wh, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_STIPPLE);
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_LINE_SMOOTH);
    glShadeModel(GL_FLAT);
    glClearColor(bkgd_color[0] / 255.0f, bkgd_color[1] / 255.0f, bkgd_color[2] / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (parent_window) {
        glui_draw::grey(64);
        glui_draw::vline(0, 0, wh - 1);
    }
    if (main_panel)
        drawTree(main_panel);
    glFlush();
}

void GLUI_Main::reshape(int width, int height)
{
    GluiWindowScope scope(glut_window_id);
    win_w = width;
    win_h = height;
    glViewport(0, 0, width, height);
    glutPostRedisplay();
}

void GLUI_Main::mouse(int button, int state, int x, int y)
{
    if (button != GLUT_LEFT_BUTTON || !main_panel)
        return;
    GluiWindowScope scope(glut_window_id);
    if (state == GLUT_DOWN) {
        GLUI_Control* c = main_panel->find_at(x, y);
        // The keyboard focus leaves a control when another one is pressed.
        if (active_control && active_control != c)
            deactivate_current();
        // A press on empty space or a disabled control has already taken the focus away above, but
        // it captures nothing, so later motion and release go nowhere.
        if (!c || !c->enabled) {
            mouse_control = nullptr;
            mouse_button_down = 0;
            return;
        }
        if (c->can_activate)
            activate_control(c);
        // Set before the handler runs, so the control already counts as pressed during any
        // callback it makes.
        mouse_control = c;
        mouse_button_down = 1;
        c->mouse_down_handler(x, y);
    } else {
        // The release goes to the control that was pressed, wherever the pointer is now. The last
        // argument tells it whether the pointer is still inside, which lets a control ignore a
        // release made elsewhere.
        GLUI_Control* c = mouse_control;
        if (c)
            c->mouse_up_handler(x, y, c->contains(x, y));
        mouse_control = nullptr;
        mouse_button_down = 0;
    }
    GLUI_Master.check_idle();
}

void GLUI_Main::motion(int x, int y)
{
    if (!mouse_button_down || !mouse_control)
        return;
    GluiWindowScope scope(glut_window_id);
    mouse_control->mouse_held_down_handler(x, y, mouse_control->contains(x, y));
}

void GLUI_Main::passive_motion(int x, int y)
{
    if (!main_panel)
        return;
    GluiWindowScope scope(glut_window_id);
    GLUI_Control* c = main_panel->find_at(x, y);
    if (c != hover_control) {
        // The old control is told of the leave before the new one hears of the pointer, so a
        // cursor set on entering is not undone by the leave.
        if (hover_control)
            hover_control->mouse_over(0, x, y);
        hover_control = c;
    }
    if (c)
        c->mouse_over(1, x, y);
    else
        glutSetCursor(GLUT_CURSOR_LEFT_ARROW);
}

void GLUI_Main::entry(int state)
{
    if (state != GLUT_LEFT || !hover_control)
        return;
    GluiWindowScope scope(glut_window_id);
    GLUI_Control* c = hover_control;
    // Forgotten before the call; the coordinates -1, -1 stand for a pointer outside the window.
    hover_control = nullptr;
    c->mouse_over(0, -1, -1);
}

void GLUI_Main::keyboard(unsigned char key, int x, int y)
{
    if (!active_control)
        return;
    GluiWindowScope scope(glut_window_id);
    active_control->key_handler(key, key_modifiers);
    GLUI_Master.check_idle();
}

void GLUI_Main::special(int key, int x, int y)
{
    if (!active_control)
        return;
    GluiWindowScope scope(glut_window_id);
    active_control->special_handler(key, key_modifiers);
    GLUI_Master.check_idle();
}

void GLUI_Main::idle_controls()
{
    if (active_control && active_control->needs_idle()) {
        GluiWindowScope scope(glut_window_id);
        active_control->idle();
    }
    // A control that has both the focus and the mouse was already stepped above; the comparison
    // keeps it from taking two steps in one pass.
    if (mouse_control && mouse_control != active_control && mouse_control->needs_idle()) {
        GluiWindowScope scope(glut_window_id);
        mouse_control->idle();
    }
}

int GLUI_Main::wants_idle()
{
    return (active_control && active_control->needs_idle()) || (mouse_control && mouse_control->needs_idle());
}
