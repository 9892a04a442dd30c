// The master object: window creation, the routing of main windows' callbacks and idle.

#include "toolkit/glui.h"
#include "toolkit/layout.h"
#include "toolkit/windowscope.h"

#include <GL/glut.h>

#include <algorithm>
#include <vector>

// Creates the toolkit's windows and stands between GLUT and the program's callbacks. GLUT
// callbacks are plain functions without user data, so those registered here look up their target
// by the current window's id: toolkit windows in g_windows, main windows in g_routed. A main
// window's event first updates the toolkit's own state where needed (stored size, sub-window
// layout, keyboard focus) and then reaches the program's function. The last reported size of a
// main window feeds both the placing of sub-windows and the area left to the view. A single GLUT
// idle callback is shared by the controls and the program and is registered only while one of them
// needs it.
GLUI_Master_Object GLUI_Master;

namespace {

// One main window's record, made when its first callback is set. A null function pointer means
// that the event is dropped after the toolkit's own handling.
struct RoutedWindow {
    int window = 0;
    int width = -1, height = -1;  // from the last reshape; -1 before the first
    void (*reshape)(int, int) = nullptr;
    void (*mouse)(int, int, int, int) = nullptr;
    void (*keyboard)(unsigned char, int, int) = nullptr;
    void (*special)(int, int, int) = nullptr;
};

// Every toolkit window, in creation order. Windows live as long as the process; the list is
// never destroyed, so that it still holds them while the process ends.
std::vector<GLUI*>& g_windows = *new std::vector<GLUI*>;
std::vector<RoutedWindow> g_routed;  // main windows whose callbacks go through the toolkit
void (*g_idle)() = nullptr;
// Mirrors whether idleCallback is registered with GLUT. check_idle compares against it, so
// registration has to go through that method.
bool g_idleRegistered = false;

// The pointer stays good only until routedCurrent appends a record, since the vector may then move
// its elements.
RoutedWindow* findRouted(int window)
{
    for (RoutedWindow& r : g_routed)
        if (r.window == window)
            return &r;
    return nullptr;
}

// Finds or creates the record of the current window, so the program must make its main window
// current before setting a callback. Setting four callbacks on one window still gives one record.
RoutedWindow& routedCurrent()
{
    const int window = glutGetWindow();
    if (RoutedWindow* r = findRouted(window))
        return *r;
    g_routed.push_back(RoutedWindow{});
    g_routed.back().window = window;
    return g_routed.back();
}

// NULL when the current window is not in g_windows, which includes a toolkit window still being
// created; the callbacks below then do nothing.
GLUI* currentGlui() { return GLUI_Master.find_glui_by_window_id(glutGetWindow()); }

// The toolkit windows' own callbacks.
void panelDisplay()
{
    if (GLUI* g = currentGlui())
        g->display();
}

void panelReshape(int w, int h)
{
    if (GLUI* g = currentGlui())
        g->reshape(w, h);
}

void panelMouse(int button, int state, int x, int y)
{
    if (GLUI* g = currentGlui()) {
        // GLUT answers glutGetModifiers only inside keyboard, special and mouse button callbacks.
        // The value is stored here so that it is still at hand during a drag, when motion events
        // cannot ask for it.
        g->curr_modifiers = glutGetModifiers();
        g->mouse(button, state, x, y);
    }
}

void panelMotion(int x, int y)
{
    if (GLUI* g = currentGlui())
        g->motion(x, y);
}

void panelPassiveMotion(int x, int y)
{
    if (GLUI* g = currentGlui())
        g->passive_motion(x, y);
}

void panelKeyboard(unsigned char key, int x, int y)
{
    if (GLUI* g = currentGlui()) {
        g->key_modifiers = glutGetModifiers();
        g->keyboard(key, x, y);
    }
}

void panelSpecial(int key, int x, int y)
{
    if (GLUI* g = currentGlui()) {
        g->key_modifiers = glutGetModifiers();
        g->special(key, x, y);
    }
}

void panelEntry(int state)
{
    if (GLUI* g = currentGlui())
        g->entry(state);
}

// GLUT attaches callbacks to the current window, so this must run straight after the window's
// creation, which makes the new window current.
void registerPanelCallbacks()
{
    glutDisplayFunc(panelDisplay);
    glutReshapeFunc(panelReshape);
    glutMouseFunc(panelMouse);
    glutMotionFunc(panelMotion);
    glutPassiveMotionFunc(panelPassiveMotion);
    glutKeyboardFunc(panelKeyboard);
    glutSpecialFunc(panelSpecial);
    glutEntryFunc(panelEntry);
}

// The routed callbacks of main windows.
void mainReshape(int w, int h) { GLUI_Master.main_reshape(w, h); }
void mainMouse(int button, int state, int x, int y) { GLUI_Master.main_mouse(button, state, x, y); }
void mainKeyboard(unsigned char key, int x, int y) { GLUI_Master.main_keyboard(key, x, y); }
void mainSpecial(int key, int x, int y) { GLUI_Master.main_special(key, x, y); }
void idleCallback() { GLUI_Master.idle(); }

// GLUT's settings for new windows, kept across the creation of a toolkit window.
class InitStateScope {
public:
    // Reads the settings on entry and the destructor writes them back, so a window the program
    // creates later keeps the mode, position and size it asked for.
    InitStateScope()
        : mode_(glutGet(GLUT_INIT_DISPLAY_MODE)),
          x_(glutGet(GLUT_INIT_WINDOW_X)),
          y_(glutGet(GLUT_INIT_WINDOW_Y)),
          w_(glutGet(GLUT_INIT_WINDOW_WIDTH)),
          h_(glutGet(GLUT_INIT_WINDOW_HEIGHT))
    {
    }
    ~InitStateScope()
    {
        glutInitDisplayMode(static_cast<unsigned>(mode_));
        glutInitWindowPosition(x_, y_);
        glutInitWindowSize(w_, h_);
    }
    InitStateScope(const InitStateScope&) = delete;
    InitStateScope& operator=(const InitStateScope&) = delete;

private:
    int mode_, x_, y_, w_, h_;
};

// Builds the window object and its main panel without a GLUT window; glut_window_id stays 0 until
// the caller fills it in. The panel has no outer margins, so it starts at the window's edge, and
// its insets keep the controls away from the border.
GLUI* newWindowObject(int parent)
{
    GLUI* g = new GLUI;
    g->parent_window = parent;
    GLUI_Panel* p = new GLUI_Panel;
    p->glui = g;
    p->x_off = 0;
    p->y_off_top = 0;
    p->y_off_bot = 0;
    p->inset_left = glui_layout::kMainInsetSide;
    p->inset_right = glui_layout::kMainInsetSide;
    p->inset_top = glui_layout::kMainInsetTop;
    p->inset_bottom = glui_layout::kMainInsetBottom;
    g->main_panel = p;
    return g;
}

}  // namespace

GLUI* GLUI_Master_Object::create_glui(const char* name, long flags, int x, int y)
{
    GluiWindowScope keepCurrent(0);
    GLUI* g = newWindowObject(0);
    {
        InitStateScope keepInit;
        glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
        glutInitWindowPosition(x, y);
        // A provisional size, repeated in win_w and win_h below; refresh then fits the window to
        // its panel.
        glutInitWindowSize(100, 100);
        g->glut_window_id = glutCreateWindow(name ? name : "");
        registerPanelCallbacks();
    }
    g->win_w = 100;
    g->win_h = 100;
    g_windows.push_back(g);
    g->refresh();
    return g;
}

GLUI* GLUI_Master_Object::create_glui_subwindow(int parent_window, long position)
{
    // Rejected before anything is allocated or any window is touched.
    if (position != GLUI_SUBWINDOW_RIGHT || parent_window <= 0)
        return nullptr;
    GluiWindowScope keepCurrent(0);
    GLUI* g = newWindowObject(parent_window);
    int pw = 0, ph = 0;
    window_size(parent_window, &pw, &ph);
    // Packing comes before the window exists because the panel's width decides where the
    // sub-window starts. With a parent 800 wide and a panel of 200, sw is 201 and the left edge
    // lies at 599.
    g->pack_controls();
    const int sw = g->main_panel->w + glui_layout::kSubwindowEdge;
    {
        InitStateScope keepInit;
        glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
        // A parent narrower than the panel gives a left edge of 0 instead of a negative one, and
        // both sizes are kept to at least one pixel.
        g->glut_window_id = glutCreateSubWindow(parent_window, std::max(0, pw - sw), 0, std::max(1, sw),
                                                std::max(1, ph));
        registerPanelCallbacks();
    }
    g->win_w = std::max(1, sw);
    g->win_h = std::max(1, ph);
    g_windows.push_back(g);
    g->refresh();
    return g;
}

void GLUI_Master_Object::window_size(int window_id, int* width, int* height)
{
    const RoutedWindow* r = findRouted(window_id);
    // A reported width of 0 counts as known; only the initial -1 falls through to asking GLUT.
    if (r && r->width >= 0) {
        *width = r->width;
        *height = r->height;
        return;
    }
    // No such window: the size is 0 by 0 and GLUT is not asked.
    if (window_id <= 0) {
        *width = *height = 0;
        return;
    }
    GluiWindowScope scope(window_id);
    *width = glutGet(GLUT_WINDOW_WIDTH);
    *height = glutGet(GLUT_WINDOW_HEIGHT);
}

void GLUI_Master_Object::get_viewport_area(int* x, int* y, int* w, int* h)
{
    const int window = glutGetWindow();
    int ww = 0, wh = 0;
    window_size(window, &ww, &wh);
    int right = 0;
    // Adds up the widths of the sub-windows glued to this window; separate toolkit windows have
    // parent_window 0 and are left out. In a window 800 wide with one panel of 200, right becomes
    // 201 and the view gets x 0 and width 599. If the panels are wider than the window, the view's
    // width is 0.
    for (GLUI* g : g_windows)
        if (g->parent_window == window && window > 0 && g->main_panel)
            right += g->main_panel->w + glui_layout::kSubwindowEdge;
    *x = 0;
    *y = 0;
    *w = std::max(0, ww - right);
    *h = wh;
}

// Passing NULL removes only the program's function. mainReshape stays registered, so the
// sub-windows still follow the main window's size.
void GLUI_Master_Object::set_glutReshapeFunc(void (*f)(int, int))
{
    routedCurrent().reshape = f;
    glutReshapeFunc(mainReshape);
}

void GLUI_Master_Object::set_glutMouseFunc(void (*f)(int, int, int, int))
{
    routedCurrent().mouse = f;
    glutMouseFunc(mainMouse);
}

void GLUI_Master_Object::set_glutKeyboardFunc(void (*f)(unsigned char, int, int))
{
    routedCurrent().keyboard = f;
    glutKeyboardFunc(mainKeyboard);
}

void GLUI_Master_Object::set_glutSpecialFunc(void (*f)(int, int, int))
{
    routedCurrent().special = f;
    glutSpecialFunc(mainSpecial);
}

void GLUI_Master_Object::set_glutIdleFunc(void (*f)())
{
    // Replacing one function by another needs no new registration, because idle reads g_idle at
    // each call.
    g_idle = f;
    check_idle();
}

GLUI* GLUI_Master_Object::find_glui_by_window_id(int window_id)
{
    for (GLUI* g : g_windows)
        if (g->glut_window_id == window_id)
            return g;
    return nullptr;
}

// Call this after anything that may change the need for idling. GLUT is told only when the answer
// changes: once the last control stops asking and g_idle is null, need turns false and the
// callback is removed, so the event loop can wait for events again.
void GLUI_Master_Object::check_idle()
{
    bool need = g_idle != nullptr;
    for (GLUI* g : g_windows)
        need = need || g->wants_idle();
    if (need != g_idleRegistered) {
        glutIdleFunc(need ? idleCallback : nullptr);
        g_idleRegistered = need;
    }
}

void GLUI_Master_Object::main_reshape(int width, int height)
{
    const int window = glutGetWindow();
    RoutedWindow& r = routedCurrent();
    // Stored before anything else, so that window_size and get_viewport_area already give the new
    // size when the program's reshape function asks.
    r.width = width;
    r.height = height;
    // The sub-windows follow the new size before the view asks for its area.
    for (GLUI* g : g_windows)
        if (g->parent_window == window)
            g->refresh();
    if (r.reshape)
        r.reshape(width, height);
}

void GLUI_Master_Object::main_mouse(int button, int state, int x, int y)
{
    // A press takes the focus from controls in all toolkit windows, not just those glued to this
    // one. A release leaves the focus alone.
    if (state == GLUT_DOWN)
        for (GLUI* g : g_windows)
            if (g->active_control)
                g->deactivate_current();
    // Looked up after the loop, since leaving a field can run a control's callback, and a callback
    // that routes another window could move the records.
    if (RoutedWindow* r = findRouted(glutGetWindow()); r && r->mouse)
        r->mouse(button, state, x, y);
}

void GLUI_Master_Object::main_keyboard(unsigned char key, int x, int y)
{
    if (RoutedWindow* r = findRouted(glutGetWindow()); r && r->keyboard)
        r->keyboard(key, x, y);
}

void GLUI_Master_Object::main_special(int key, int x, int y)
{
    if (RoutedWindow* r = findRouted(glutGetWindow()); r && r->special)
        r->special(key, x, y);
}

void GLUI_Master_Object::idle()
{
    // A control's idle step may create windows; walk a copy.
    const std::vector<GLUI*> windows = g_windows;
    for (GLUI* g : windows)
        g->idle_controls();
    if (g_idle)
        g_idle();
    // The steps above may have ended the need for idling, for instance when a spinner's arrow is
    // no longer held, so it is checked again after each round.
    check_idle();
}
