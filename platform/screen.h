#pragma once

// The size of the screen in pixels, usable before GLUT is initialised.

// Without an X display the size is this common desktop size.
constexpr int kFallbackScreenWidth = 1280;
constexpr int kFallbackScreenHeight = 1024;

struct ScreenSize {
    int width;
    int height;
    bool fromDisplay;  // false: no display could be opened, the size is the fallback
};

// The default screen of the display named by DISPLAY; the fallback when DISPLAY is unset or
// empty or the display cannot be opened.
ScreenSize platformScreenSize();
