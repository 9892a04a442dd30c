#pragma once

// Shared set-up of the toolkit tests: a main window with a panel glued to its right side,
// synthetic mouse and key events through the panel window's handlers, callback records and
// pixels read back from the panel window.

#include "testsupport/gltest.h"
#include "toolkit/glui.h"

#include <GL/freeglut.h>

#include <chrono>
#include <thread>
#include <vector>

namespace gluitest {

// Ids passed to recordCallback, in order.
inline std::vector<int>& calls()
{
    static std::vector<int> ids;
    return ids;
}
inline void recordCallback(int id) { calls().push_back(id); }

// The main window (640 x 640, created once).
inline int mainWindow()
{
    static const int window = openTestWindow(640, 640);
    return window;
}

// Lets GLUT deliver the events that are waiting.
inline void settle()
{
    for (int i = 0; i < 8; ++i)
        glutMainLoopEvent();
}

// Delivers events until cond holds, for at most two seconds; the result is cond.
template <typename F>
bool waitFor(F cond)
{
    for (int i = 0; i < 2000 && !cond(); ++i) {
        glutMainLoopEvent();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return cond();
}

// Waits until the panel window has the size its last refresh asked for.
inline bool settle(GLUI* g)
{
    return waitFor([g] {
        int w = g->get_main_panel()->w, h = g->get_main_panel()->h;
        if (g->parent_window) {
            int pw = 0;
            GLUI_Master.window_size(g->parent_window, &pw, &h);
            w += 1;
        }
        return g->win_w == w && g->win_h == h;
    });
}

// A fresh panel sub-window at the right of the main window.
inline GLUI* newPanel()
{
    glutSetWindow(mainWindow());
    GLUI* g = GLUI_Master.create_glui_subwindow(mainWindow(), GLUI_SUBWINDOW_RIGHT);
    calls().clear();
    return g;
}

inline void press(GLUI* g, int x, int y) { g->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y); }
inline void release(GLUI* g, int x, int y) { g->mouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y); }
inline void click(GLUI* g, int x, int y)
{
    press(g, x, y);
    release(g, x, y);
}
// A click at a point given in the control's own coordinates.
inline void clickIn(GLUI* g, const GLUI_Control* c, int x, int y) { click(g, c->x_abs + x, c->y_abs + y); }

inline void type(GLUI* g, const char* keys)
{
    for (const char* k = keys; *k; ++k)
        g->keyboard(static_cast<unsigned char>(*k), 0, 0);
}

// Draws the panel into its back buffer and reads one pixel, (x, y) in window coordinates
// (y down, as the toolkit counts).
struct PanelPixels {
    explicit PanelPixels(GLUI* g) : glui(g)
    {
        settle(g);
        // A window that no display call reached since it was resized (one covered by
        // another test's window) gets its new buffer size at a swap.
        g->display();
        glutSetWindow(g->glut_window_id);
        g->draw_contents();
        height = g->win_h;
    }
    Rgb at(int x, int y) const { return backPixel(x, height - 1 - y); }
    // Relative to a control's top left corner.
    Rgb in(const GLUI_Control* c, int x, int y) const { return at(c->x_abs + x, c->y_abs + y); }
    GLUI* glui;
    int height;
};

inline Rgb grey(int g) { return Rgb{g, g, g}; }

}  // namespace gluitest
