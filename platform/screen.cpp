/*
 * Asks the X server for the size of its default screen over a short-lived connection, and answers
 * with the fixed fallback size when that gives nothing usable.
 */
#include "platform/screen.h"

#include <X11/Xlib.h>

#include <cstdlib>

ScreenSize platformScreenSize()
{
    const ScreenSize fallback{kFallbackScreenWidth, kFallbackScreenHeight, false};
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return fallback;
    Display* display = XOpenDisplay(name);
    if (!display)
        return fallback;
    const int screen = DefaultScreen(display);
    // Read before XCloseDisplay, which frees the structure these macros look into.
    const ScreenSize size{DisplayWidth(display, screen), DisplayHeight(display, screen), true};
    XCloseDisplay(display);
    if (size.width <= 0 || size.height <= 0)
        return fallback;
    return size;
}
