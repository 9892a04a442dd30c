#pragma once

// Callbacks and actions can run while another window is current (the control panel, a
// miniature window): their GL work goes to the main window, and the window that was
// current is current again afterwards.

#include "tools/kelvanor/core/viewerstate.h"

#include <GL/freeglut.h>

class MainWindowScope {
public:
    MainWindowScope()
    {
        if (mainWindow > 0) {
            previous_ = glutGetWindow();
            glutSetWindow(mainWindow);
        }
    }
    ~MainWindowScope()
    {
        if (previous_ > 0)
            glutSetWindow(previous_);
    }
    MainWindowScope(const MainWindowScope&) = delete;
    MainWindowScope& operator=(const MainWindowScope&) = delete;

private:
    int previous_ = 0;
};
