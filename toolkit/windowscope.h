#pragma once

#include <GL/glut.h>

// Makes a GLUT window current for a scope and restores the previously current one.
class GluiWindowScope {
public:
    explicit GluiWindowScope(int window) : prev_(glutGetWindow())
    {
        if (window > 0 && window != prev_)
            glutSetWindow(window);
    }
    ~GluiWindowScope()
    {
        if (prev_ > 0 && prev_ != glutGetWindow())
            glutSetWindow(prev_);
    }
    GluiWindowScope(const GluiWindowScope&) = delete;
    GluiWindowScope& operator=(const GluiWindowScope&) = delete;

private:
    int prev_;
};
