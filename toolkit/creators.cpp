// The creators of the stock controls (class GLUI).

#include "toolkit/glui.h"
#include "toolkit/layout.h"

#include <cstdio>

// The creators without a panel argument pass main_panel to their _to_panel counterparts, which do
// the work.
GLUI_Panel* GLUI::add_panel(const char* name, int type) { return add_panel_to_panel(main_panel, name, type); }

GLUI_Panel* GLUI::add_panel_to_panel(GLUI_Control* panel, const char* name, int type)
{
    // The name and type are filled in before add_control gets the panel, an order the other
    // creators follow too.
    GLUI_Panel* p = new GLUI_Panel;
    p->set_name(name);
    p->int_type = type;
    add_control(panel, p, 0);
    return p;
}

GLUI_Rollout* GLUI::add_rollout(const char* name, int open) { return add_rollout_to_panel(main_panel, name, open); }

GLUI_Rollout* GLUI::add_rollout_to_panel(GLUI_Control* panel, const char* name, int open)
{
    GLUI_Rollout* r = new GLUI_Rollout;
    r->set_name(name);
    // The state is set directly rather than through open() or close(), which would move child
    // lists and refresh the window. There are no children to move yet.
    r->is_open = open ? 1 : 0;
    add_control(panel, r, 0);
    return r;
}

GLUI_StaticText* GLUI::add_statictext(const char* name) { return add_statictext_to_panel(main_panel, name); }

GLUI_StaticText* GLUI::add_statictext_to_panel(GLUI_Control* panel, const char* name)
{
    GLUI_StaticText* t = new GLUI_StaticText;
    t->set_name(name);
    add_control(panel, t, 0);
    return t;
}

GLUI_Button* GLUI::add_button_to_panel(GLUI_Control* panel, const char* name, int id, GLUI_Update_CB callback)
{
    GLUI_Button* b = new GLUI_Button;
    b->set_name(name);
    b->id = id;
    b->callback = callback;
    add_control(panel, b, 0);
    return b;
}

GLUI_Checkbox* GLUI::add_checkbox_to_panel(GLUI_Control* panel, const char* name, int* live, int id,
                                           GLUI_Update_CB callback)
{
    GLUI_Checkbox* c = new GLUI_Checkbox;
    c->set_name(name);
    c->id = id;
    c->callback = callback;
    // Without a live variable the box keeps the value it was built with and has nothing bound to
    // it. With one, the binding is set first and then the box takes the variable's value, with any
    // nonzero number becoming 1.
    if (live) {
        c->ptr_val = live;
        c->live_type = GLUI_LIVE_INT;
        c->set_int_val(*live);
    }
    add_control(panel, c, 0);
    return c;
}

GLUI_EditText* GLUI::add_edittext_to_panel(GLUI_Control* panel, const char* name, int data_type, void* live,
                                           int id, GLUI_Update_CB callback, int enter_only)
{
    // The data type is translated before anything is allocated, so an unknown type returns null
    // with nothing to free. Callers have to check for that.
    int live_type;
    switch (data_type) {
    case GLUI_EDITTEXT_TEXT: live_type = GLUI_LIVE_TEXT; break;
    case GLUI_EDITTEXT_INT: live_type = GLUI_LIVE_INT; break;
    case GLUI_EDITTEXT_FLOAT: live_type = GLUI_LIVE_FLOAT; break;
    default: return nullptr;
    }
    GLUI_EditText* e = new GLUI_EditText;
    e->set_name(name);
    // Must be set before the starting value below, because format_value() chooses between integer
    // and float text by it.
    e->data_type = data_type;
    e->id = id;
    e->callback = callback;
    e->enter_only = enter_only;
    if (live) {
        e->ptr_val = live;
        e->live_type = live_type;
    }
    // The field starts with the live variable's value.
    switch (data_type) {
    case GLUI_EDITTEXT_TEXT: {
        GLUI_String start;
        // The text is cut to what a GLUI_String holds, terminator included, and set_text() gets
        // this local copy instead of the live buffer itself.
        std::snprintf(start, sizeof start, "%.*s", GLUI_STRING_SIZE - 1, live ? static_cast<const char*>(live) : "");
        e->set_text(start);
        break;
    }
    case GLUI_EDITTEXT_INT: e->set_int_val(live ? *static_cast<int*>(live) : 0); break;
    // Only the float type can get here, as the first switch has already turned away unknown types.
    // Without a live variable a number starts at 0.
    default: e->set_float_val(live ? *static_cast<float*>(live) : 0.0f); break;
    }
    add_control(panel, e, 0);
    return e;
}

// Builds the spinner round a text field that becomes its child. The spinner joins the panel last,
// when the field is in place. Returns null for a type other than int or float.
GLUI_Spinner* GLUI::add_spinner_to_panel(GLUI_Control* panel, const char* name, int data_type, void* live,
                                         int id, GLUI_Update_CB callback)
{
    if (data_type != GLUI_SPINNER_INT && data_type != GLUI_SPINNER_FLOAT)
        return nullptr;
    GLUI_Spinner* s = new GLUI_Spinner;
    s->set_name(name);
    s->data_type = data_type;
    s->id = id;
    s->callback = callback;
    // The field holds the value and the live variable, and calls back like the spinner.
    GLUI_EditText* e = add_edittext_to_panel(s, name, data_type, live, id, callback, 0);
    if (!e) {
        // The spinner has not been added to a panel yet, so it is still ours to delete.
        delete s;
        return nullptr;
    }
    s->edittext = e;
    e->spinner = s;
    // The field got its starting value before its spinner pointer was set, so set_text() could not
    // pass that value on; it is copied by hand here. Later changes reach the spinner through
    // set_text().
    s->float_val = e->float_val;
    s->int_val = e->int_val;
    s->last_float_val = e->float_val;
    s->last_int_val = e->int_val;
    add_control(panel, s, 0);
    return s;
}

void GLUI::add_separator(int draw_line, int height) { add_separator_to_panel(main_panel, draw_line, height); }

void GLUI::add_separator_to_panel(GLUI_Control* panel, int draw_line, int height)
{
    GLUI_Separator* s = new GLUI_Separator;
    // Only a draw_line of 1 makes the line visible; 0 leaves a gap of the given height.
    s->int_val = draw_line;
    s->h = height;
    add_control(panel, s, 0);
}

// Controls added to the same panel after this one go into the next column.
GLUI_Column* GLUI::add_column_to_panel(GLUI_Control* panel, int draw_bar)
{
    GLUI_Column* c = new GLUI_Column;
    c->int_val = draw_bar;
    // The drawn bar covers pixels 1 and 2, so a width of 4 leaves one free pixel on each side.
    c->w = draw_bar ? 4 : 0;
    add_control(panel, c, 0);
    return c;
}
