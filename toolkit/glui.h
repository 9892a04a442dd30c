#pragma once

// The control-panel toolkit: windows of controls drawn with OpenGL in GLUT windows or in a
// sub-window at the right of a main window. Controls sit in panels and rollouts, laid out
// top to bottom in columns; each control may write a live variable (an int, a float or a
// text buffer of GLUI_STRING_SIZE characters) and call its callback with its id. The master
// object creates the windows, routes a main window's GLUT callbacks through the toolkit and
// reports the part of the main window that the sub-windows leave to the view.
//
// Coordinates: window coordinates are GLUT's (x to the right, y down from the top of the
// window); control coordinates are window coordinates minus the control's x_abs, y_abs.
// Drawing happens only in a window's display callback; a redraw posts one.
//
// The slider and the range slider (GLUI_Slider, GLUI_HSlider) live in toolkit_ext, which
// also defines their creators declared in class GLUI below.

class GLUI;
class GLUI_Main;
class GLUI_Control;
class GLUI_Panel;
class GLUI_Rollout;
class GLUI_StaticText;
class GLUI_Button;
class GLUI_Checkbox;
class GLUI_EditText;
class GLUI_Spinner;
class GLUI_Separator;
class GLUI_Column;
class GLUI_Slider;   // toolkit_ext/slider.h
class GLUI_HSlider;  // toolkit_ext/hslider.h

constexpr int GLUI_STRING_SIZE = 300;  // text buffers, names and live texts, with the terminator
typedef char GLUI_String[GLUI_STRING_SIZE];

typedef void (*GLUI_Update_CB)(int id);

// Control type numbers (GLUI_Control::type).
enum {
    GLUI_CONTROL_CHECKBOX = 1,
    GLUI_CONTROL_BUTTON = 2,
    GLUI_CONTROL_STATICTEXT = 5,
    GLUI_CONTROL_EDITTEXT = 6,
    GLUI_CONTROL_PANEL = 8,
    GLUI_CONTROL_SPINNER = 9,
    GLUI_CONTROL_SLIDER = 10,
    GLUI_CONTROL_HSLIDER = 11,
    GLUI_CONTROL_SEPARATOR = 12,
    GLUI_CONTROL_COLUMN = 13,
    GLUI_CONTROL_ROLLOUT = 18
};

// Kinds of live variable.
enum { GLUI_LIVE_NONE = 0, GLUI_LIVE_INT = 1, GLUI_LIVE_FLOAT = 2, GLUI_LIVE_TEXT = 3 };

// Data types of edit texts, spinners and sliders.
enum { GLUI_EDITTEXT_TEXT = 1, GLUI_EDITTEXT_INT = 2, GLUI_EDITTEXT_FLOAT = 3 };
enum { GLUI_SPINNER_INT = 2, GLUI_SPINNER_FLOAT = 3 };

// Limit types of edit texts and spinners.
enum { GLUI_LIMIT_NONE = 0, GLUI_LIMIT_CLAMP = 1 };

// Alignment of a control in its column.
enum { GLUI_ALIGN_CENTER = 1, GLUI_ALIGN_LEFT = 3 };

// Panel frames: panels are frameless.
enum { GLUI_PANEL_NONE = 0 };

// Sub-window positions.
enum { GLUI_SUBWINDOW_RIGHT = 32 };

// The standard bitmaps: grey images, 8 bits a pixel, stored bottom row first. Entries 10 to
// 21 are free; 22 to 29 are the arrows and thumbs of the two slider controls.
enum {
    GLUI_STDBITMAP_CHECKBOX_OFF = 0,
    GLUI_STDBITMAP_CHECKBOX_ON = 1,
    GLUI_STDBITMAP_CHECKBOX_OFF_DIS = 2,
    GLUI_STDBITMAP_CHECKBOX_ON_DIS = 3,
    GLUI_STDBITMAP_SPINNER_UP_OFF = 4,
    GLUI_STDBITMAP_SPINNER_UP_ON = 5,
    GLUI_STDBITMAP_SPINNER_DOWN_OFF = 6,
    GLUI_STDBITMAP_SPINNER_DOWN_ON = 7,
    GLUI_STDBITMAP_SPINNER_UP_DIS = 8,
    GLUI_STDBITMAP_SPINNER_DOWN_DIS = 9,
    GLUI_STDBITMAP_SLIDER_RIGHT = 22,
    GLUI_STDBITMAP_SLIDER_RIGHT_ON = 23,
    GLUI_STDBITMAP_SLIDER_LEFT = 24,
    GLUI_STDBITMAP_SLIDER_LEFT_ON = 25,
    GLUI_STDBITMAP_SLIDER_RIGHT_DIS = 26,
    GLUI_STDBITMAP_SLIDER_LEFT_DIS = 27,
    GLUI_STDBITMAP_SLIDER_THUMB = 28,
    GLUI_STDBITMAP_SLIDER_THUMB_DIS = 29,
    GLUI_STDBITMAP_NUM_ITEMS = 30
};

class GLUI_StdBitmaps {
public:
    int width(int index) const;   // 0 for a free or unknown entry
    int height(int index) const;
    // Grey level of a pixel, (col, row) counted from the top left; -1 outside.
    int pixel(int index, int col, int row) const;
    // Draws the bitmap with its top left corner at (x, y) of the current control
    // coordinates; nothing for a free or unknown entry.
    void draw(int index, int x, int y) const;
};

// A node of the control tree: parent, siblings and a child list.
class GLUI_Node {
public:
    GLUI_Node() = default;
    virtual ~GLUI_Node() = default;
    GLUI_Node(const GLUI_Node&) = delete;
    GLUI_Node& operator=(const GLUI_Node&) = delete;

    GLUI_Node* first_child() const { return child_head; }
    GLUI_Node* last_child() const { return child_tail; }
    GLUI_Node* next() const { return next_sibling; }
    GLUI_Node* prev() const { return prev_sibling; }
    GLUI_Node* parent() const { return parent_node; }

    // Links this node as the last child of parent.
    void link_this_to_parent_last(GLUI_Node* parent);
    // Takes this node out of its parent's list; its own child list is forgotten only when
    // clear_children is not 0.
    void unlink(int clear_children);

    GLUI_Node* parent_node = nullptr;
    GLUI_Node* prev_sibling = nullptr;
    GLUI_Node* next_sibling = nullptr;
    GLUI_Node* child_head = nullptr;
    GLUI_Node* child_tail = nullptr;
    // The node whose list holds this one: the parent, or the parent's collapsed list.
    GLUI_Node* list_owner = nullptr;

    // Links this node as the last entry of list, a parent itself or its collapsed list.
    void link_last_in(GLUI_Node* list, GLUI_Node* parent);
};

// The base of every control.
class GLUI_Control : public GLUI_Node {
public:
    GLUI_Control();
    ~GLUI_Control() override;

    virtual void set_name(const char* str);
    virtual void set_int_val(int new_int);
    virtual void set_float_val(float new_float);
    virtual float get_float_val() { return float_val; }
    virtual int get_int_val() { return int_val; }
    // Input; x, y in window coordinates; inside tells whether the pointer is over the control.
    virtual int mouse_down_handler(int x, int y) { return 0; }
    virtual int mouse_up_handler(int x, int y, int inside) { return 0; }
    virtual int mouse_held_down_handler(int x, int y, int inside) { return 0; }
    virtual int key_handler(unsigned char key, int modifiers) { return 0; }
    virtual int special_handler(int key, int modifiers) { return 0; }
    virtual void update_size() {}
    virtual void idle() {}
    // The pointer moves over the control (state 1) or leaves it (state 0).
    virtual int mouse_over(int state, int x, int y);
    virtual void enable();
    virtual void disable();
    virtual void activate();
    virtual void disactivate();
    // Draws the control in control coordinates (the caller has translated to x_abs, y_abs).
    virtual void draw() {}
    virtual void set_text(const char* t) {}
    virtual int needs_idle() { return 0; }
    // Controls that keep their own values read their live variable here; 1 when a value
    // changed. The re-synchronisation asks the range slider through it.
    virtual int sync_from_live() { return 0; }

    // Width: fixed 1 keeps it through every size update and packing.
    void set_w(int new_w, int fixed);
    void set_alignment(int new_align);
    // Number of children, or with collapsed not 0 of those in the collapsed list.
    int count_children(int collapsed);
    // Reads changed live variables into the controls; see GLUI_Main::sync_live.
    void sync_live(int recurse, int draw);
    void execute_callback();
    // Requests a redraw of the control's window.
    void translate_and_draw_front();
    // Draws the name at (x, y), the baseline's left end, in the window's text colours.
    void draw_name(int x, int y);
    // The control is in a window and not hidden.
    int can_draw();
    // Writes the control's value into its live variable; with update_main_gfx the main
    // graphics window is redisplayed.
    void output_live(int update_main_gfx);
    // Lays out the subtree: sizes (measure) and window positions (place).
    void pack(int x, int y);
    virtual void measure();
    void place(int x, int y);
    // The deepest control of the open subtree under window point (x, y), or NULL.
    GLUI_Control* find_at(int x, int y);
    int contains(int x, int y) const;

    GLUI_Control* parent_control() const { return static_cast<GLUI_Control*>(parent_node); }

    int w = 100, h = 20;              // size
    int x_abs = 0, y_abs = 0;         // window position of the top left corner
    int x_rel = 0, y_rel = 0;         // position in the parent, set by packing
    int x_off, y_off_top, y_off_bot;  // margins left and right, above, below
    int col_w = 0;                    // width of the column it was packed into
    int alignment = GLUI_ALIGN_LEFT;
    int fixed_width = 0;
    int type = 0;
    int id = -1;
    GLUI_Update_CB callback = nullptr;
    GLUI_Main* glui = nullptr;
    GLUI_String name;

    int enabled = 1;
    int active = 0;
    int can_activate = 0;
    int hidden = 0;
    int collapsible = 0;
    int is_open = 1;

    int int_val = 0;
    float float_val = 0.0f;
    void* ptr_val = nullptr;  // live variable
    int live_type = GLUI_LIVE_NONE;
    int last_live_int = 0;
    float last_live_float = 0.0f;
    GLUI_String last_live_text;

    // A closed rollout's children.
    GLUI_Node collapsed_node;
    // A collapsible control's child list while it is out of its panel.
    GLUI_Node removed_children;

protected:
    // Sets name without re-laying out.
    void copy_name(const char* str);
    // Re-lays out the window of this control, if it is in one.
    void refresh_window();
};

// A container of controls laid out top to bottom, in columns split by GLUI_Column.
class GLUI_Panel : public GLUI_Control {
public:
    GLUI_Panel();
    void measure() override;
    void update_size() override;
    int inset_left = 0, inset_right = 0, inset_top = 8, inset_bottom = 8;
    int int_type = GLUI_PANEL_NONE;
};

// A panel whose children can be hidden by clicking its title bar.
class GLUI_Rollout : public GLUI_Panel {
public:
    GLUI_Rollout();
    void open();
    void close();
    void measure() override;
    void update_size() override;
    void draw() override;
    int mouse_down_handler(int x, int y) override;
    int mouse_up_handler(int x, int y, int inside) override;
    int mouse_held_down_handler(int x, int y, int inside) override;
    int pressed = 0;
};

class GLUI_StaticText : public GLUI_Control {
public:
    GLUI_StaticText();
    void set_text(const char* t) override;
    void update_size() override;
    void draw() override;
};

class GLUI_Button : public GLUI_Control {
public:
    GLUI_Button();
    void update_size() override;
    void draw() override;
    int mouse_down_handler(int x, int y) override;
    int mouse_up_handler(int x, int y, int inside) override;
    int mouse_held_down_handler(int x, int y, int inside) override;
    int pressed = 0;
};

class GLUI_Checkbox : public GLUI_Control {
public:
    GLUI_Checkbox();
    void set_int_val(int new_int) override;
    void update_size() override;
    void draw() override;
    int mouse_down_handler(int x, int y) override;
    int mouse_up_handler(int x, int y, int inside) override;
    int mouse_held_down_handler(int x, int y, int inside) override;
    int pressed = 0;
};

// A one-line text field with a name before it, holding a text, an int or a float.
class GLUI_EditText : public GLUI_Control {
public:
    GLUI_EditText();
    void set_text(const char* t) override;
    const char* get_text() const { return text; }
    void set_int_val(int new_int) override;
    void set_float_val(float new_float) override;
    void set_int_limits(int low, int high, int limit_type);
    void set_float_limits(float low, float high, int limit_type);
    void activate() override;
    void disactivate() override { disactivate(0); }
    // Leaves the field: the text becomes the value; the callback runs when the text changed
    // (not for an enter-only field) or when force is not 0.
    void disactivate(int force);
    int key_handler(unsigned char key, int modifiers) override;
    int special_handler(int key, int modifiers) override;
    int mouse_down_handler(int x, int y) override;
    int mouse_held_down_handler(int x, int y, int inside) override;
    int mouse_over(int state, int x, int y) override;
    void update_size() override;
    void draw() override;

    int data_type = GLUI_EDITTEXT_TEXT;
    GLUI_String text;
    GLUI_String orig_text;    // the text when the field was activated
    int insertion_pt = 0;     // caret: index of the character after it
    int sel_start = 0, sel_end = 0;
    int substring_start = 0;  // first character shown
    int text_x_offset = 0;    // left edge of the text box
    int has_limits = GLUI_LIMIT_NONE;
    int int_low = 0, int_high = 0;
    float float_low = 0.0f, float_high = 0.0f;
    int enter_only = 0;
    GLUI_Spinner* spinner = nullptr;  // the spinner this field belongs to
    GLUI_Control* slider = nullptr;   // the slider (GLUI_Slider) this field belongs to

private:
    int select_all_on_click = 0;
    int drag_anchor = 0;  // where a drag selection started
    int char_at(int x) const;  // caret index under window x
    void delete_selection();
    void make_caret_visible();
    void format_value();
};

// An edit field with arrows that step its value.
class GLUI_Spinner : public GLUI_Control {
public:
    GLUI_Spinner();
    ~GLUI_Spinner() override = default;
    void set_int_val(int new_int) override;
    void set_float_val(float new_float) override;
    float get_float_val() override;
    int get_int_val() override;
    void set_float_limits(float low, float high, int limit_type = GLUI_LIMIT_CLAMP);
    void set_int_limits(int low, int high, int limit_type = GLUI_LIMIT_CLAMP);
    void set_speed(float speed) { user_speed = speed; }
    void measure() override;
    void update_size() override;
    void draw() override;
    int mouse_down_handler(int x, int y) override;
    int mouse_up_handler(int x, int y, int inside) override;
    int mouse_held_down_handler(int x, int y, int inside) override;
    void idle() override;
    int needs_idle() override { return state != 0; }

    GLUI_EditText* edittext = nullptr;
    int data_type = GLUI_SPINNER_FLOAT;
    int state = 0;  // arrow held: 0 none, 1 up, 2 down
    int last_x = -1, last_y = -1;
    float growth = 0.0f;
    float growth_exp = 1.05f;
    float user_speed = 1.0f;
    int first_callback = 1;
    int last_int_val = 0;
    float last_float_val = 0.0f;

private:
    int find_arrow(int x, int y);  // control coordinates
    void reset_growth();
    void do_click();
    void do_callbacks();
};

// Space between controls, optionally with a line.
class GLUI_Separator : public GLUI_Control {
public:
    GLUI_Separator();
    void draw() override;
};

// Starts a new column in its panel, optionally with a bar.
class GLUI_Column : public GLUI_Control {
public:
    GLUI_Column();
    void draw() override;
};

// A toolkit window: a GLUT window or sub-window holding the main panel.
class GLUI_Main {
public:
    GLUI_Main();
    virtual ~GLUI_Main() = default;
    GLUI_Main(const GLUI_Main&) = delete;
    GLUI_Main& operator=(const GLUI_Main&) = delete;

    // Links control as the last child of parent (its collapsed list when parent is a
    // closed rollout), gives it the window and refreshes the window. With restore a
    // collapsible control first gets back the child list it had when it was removed.
    int add_control(GLUI_Control* parent, GLUI_Control* control, int restore);
    // Takes a child out without deleting it; 1 removed, 0 not a child.
    int remove_control(GLUI_Control* parent, GLUI_Control* control, int refresh);
    int remove_control_at(GLUI_Control* parent, int index, int refresh);
    GLUI_Panel* get_main_panel() { return main_panel; }
    // Reads every live variable that changed into its control and redraws those controls.
    void sync_live();
    void set_main_gfx_window(int window_id) { main_gfx_window_id = window_id; }
    void post_update_main_gfx();
    // A box lit from the top left, in control coordinates.
    void draw_raised_box(int x, int y, int w, int h);
    void draw_lowered_box(int x, int y, int w, int h);
    // Packs the controls, fits the window to the main panel and redisplays it.
    void refresh();
    void pack_controls();

    // Focus.
    void activate_control(GLUI_Control* control);
    void deactivate_current();

    // The window's GLUT callbacks (the toolkit registers them; tests call them directly).
    // Each makes the window current and restores the previous current window.
    void display();
    void draw_contents();  // draws into the back buffer of the current window, no swap
    void reshape(int width, int height);
    void mouse(int button, int state, int x, int y);
    void motion(int x, int y);
    void passive_motion(int x, int y);
    void keyboard(unsigned char key, int x, int y);
    void special(int key, int x, int y);
    void entry(int state);
    // Runs the idle step of the controls that ask for it.
    void idle_controls();
    int wants_idle();

    int glut_window_id = 0;
    int parent_window = 0;  // the window a sub-window is glued to, 0 for a window of its own
    int win_w = 0, win_h = 0;
    GLUI_Panel* main_panel = nullptr;
    int main_gfx_window_id = 0;
    GLUI_Control* active_control = nullptr;
    GLUI_Control* mouse_control = nullptr;  // the control that got the mouse press
    GLUI_Control* hover_control = nullptr;
    int mouse_button_down = 0;
    int curr_modifiers = 0;  // GLUT modifiers recorded with the last mouse event
    int key_modifiers = 0;   // GLUT modifiers of the last key
    int syncing = 0;         // inside sync_live: live writes redisplay nothing

    // Colours: bytes are what drawing uses; the floats are byte / 255.
    unsigned char bkgd_color[3] = {200, 200, 200};
    float bkgd_color_f[3] = {200 / 255.0f, 200 / 255.0f, 200 / 255.0f};
    unsigned char text_color[3] = {0, 0, 0};
    float text_color_f[3] = {0.0f, 0.0f, 0.0f};
    unsigned char disabled_text_color[3] = {102, 102, 102};
    float disabled_text_color_f[3] = {0.4f, 0.4f, 0.4f};

    GLUI_StdBitmaps std_bitmaps;
};

// The window class with the creators of controls.
class GLUI : public GLUI_Main {
public:
    GLUI_Panel* add_panel(const char* name, int type = GLUI_PANEL_NONE);
    GLUI_Panel* add_panel_to_panel(GLUI_Control* panel, const char* name, int type = GLUI_PANEL_NONE);
    GLUI_Rollout* add_rollout(const char* name, int open = 1);
    GLUI_Rollout* add_rollout_to_panel(GLUI_Control* panel, const char* name, int open = 1);
    GLUI_StaticText* add_statictext(const char* name);
    GLUI_StaticText* add_statictext_to_panel(GLUI_Control* panel, const char* name);
    GLUI_Button* add_button_to_panel(GLUI_Control* panel, const char* name, int id = -1,
                                     GLUI_Update_CB callback = nullptr);
    GLUI_Checkbox* add_checkbox_to_panel(GLUI_Control* panel, const char* name, int* live = nullptr,
                                         int id = -1, GLUI_Update_CB callback = nullptr);
    // data_type GLUI_EDITTEXT_TEXT (live: a GLUI_String), _INT (int) or _FLOAT (float); NULL
    // for another. With enter_only the callback runs only when Enter is pressed.
    GLUI_EditText* add_edittext_to_panel(GLUI_Control* panel, const char* name, int data_type,
                                         void* live = nullptr, int id = -1,
                                         GLUI_Update_CB callback = nullptr, int enter_only = 0);
    // data_type GLUI_SPINNER_INT or _FLOAT; NULL for another.
    GLUI_Spinner* add_spinner_to_panel(GLUI_Control* panel, const char* name, int data_type,
                                       void* live = nullptr, int id = -1,
                                       GLUI_Update_CB callback = nullptr);
    // A separator of the given height (also 0 or negative); draw_line 1 draws its line.
    void add_separator(int draw_line, int height);
    void add_separator_to_panel(GLUI_Control* panel, int draw_line, int height);
    GLUI_Column* add_column_to_panel(GLUI_Control* panel, int draw_bar);

    // Defined in toolkit_ext (slider.cpp, hslider.cpp).
    GLUI_Slider* add_slider_to_panel(GLUI_Control* panel, const char* name, int data_type, void* live,
                                     int int_low, int int_high, float float_low, float float_high,
                                     int id, GLUI_Update_CB callback);
    GLUI_Slider* add_slider_to_panel_f(GLUI_Control* panel, const char* name, int data_type, void* live,
                                       float low, float high, int id, GLUI_Update_CB callback);
    GLUI_Slider* add_slider_to_panel_i(GLUI_Control* panel, const char* name, int data_type, void* live,
                                       int low, int high, int id, GLUI_Update_CB callback);
    GLUI_Slider* add_slider(const char* name, int data_type, void* live, float low, float high, int id,
                            GLUI_Update_CB callback);
    GLUI_Slider* add_slider_int(const char* name, int data_type, void* live, int low, int high, int id,
                                GLUI_Update_CB callback);
    GLUI_HSlider* add_hslider_to_panel(GLUI_Control* panel, const char* name, int range_mode,
                                       int data_type, void* live, int id, GLUI_Update_CB callback);
    GLUI_HSlider* add_hslider(const char* name, int range_mode, int data_type, void* live, int id,
                              GLUI_Update_CB callback);
};

// The toolkit's master object: creates the windows and routes the main window's callbacks.
class GLUI_Master_Object {
public:
    // A window of its own at (x, y) (-1: the window system's choice), titled name.
    GLUI* create_glui(const char* name, long flags = 0, int x = -1, int y = -1);
    // A sub-window of parent_window; position GLUI_SUBWINDOW_RIGHT (the only one), else NULL.
    GLUI* create_glui_subwindow(int parent_window, long position);
    // The part of the current window left to its view by the sub-windows glued to it.
    void get_viewport_area(int* x, int* y, int* w, int* h);

    // Callbacks of the current window, called after the toolkit has seen the event: a reshape
    // first moves and resizes the window's sub-windows, a button press takes the keyboard
    // focus from the panels' controls.
    void set_glutReshapeFunc(void (*f)(int width, int height));
    void set_glutMouseFunc(void (*f)(int button, int state, int x, int y));
    void set_glutKeyboardFunc(void (*f)(unsigned char key, int x, int y));
    void set_glutSpecialFunc(void (*f)(int key, int x, int y));
    // The idle callback, called after the controls' own idle steps.
    void set_glutIdleFunc(void (*f)());

    GLUI* find_glui_by_window_id(int window_id);
    // Registers or removes the toolkit's idle callback as the controls and the routed idle
    // function need it.
    void check_idle();

    // Routed GLUT callbacks of main windows (registered by the set_glut*Func calls).
    void main_reshape(int width, int height);
    void main_mouse(int button, int state, int x, int y);
    void main_keyboard(unsigned char key, int x, int y);
    void main_special(int key, int x, int y);
    void idle();

    // Size of a window as its last reshape reported it (GLUT's size before the first one).
    void window_size(int window_id, int* width, int* height);
};

extern GLUI_Master_Object GLUI_Master;
