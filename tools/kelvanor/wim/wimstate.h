#pragma once

// Global state of the world-in-miniature windows, shared by their tree, frames, input and
// overlays. Defined in wimstate.cpp.

#include <vector>

class ScaleWIM;

extern std::vector<ScaleWIM*> rootWIMs;    // the parentless nodes, in creation order
extern unsigned char wimsShown;            // 1: the windows are shown (all at once), 0: hidden
extern ScaleWIM* animatedWIM;              // the window being spun or coasted, or null

// ---- the frame being drawn (set by the frame drawing before anything is drawn)
extern double wimEyePos[3];                // the window camera's eye, in window units from the centre
