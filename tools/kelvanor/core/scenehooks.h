#pragma once

// The scene's handlers of the main window's keys, mouse buttons and pointer motion, offered
// every event before the viewer's own handling: display-flag keys, the star size, the view
// lock and the control panel's keys; the right-button pick; hovering over and dragging the
// photo overlay and the examine windows; turning the view about the picked star.
// Tab, '|', 'l' and 'L' run the panel's controls; 'm' and a key open and close its rollouts.

#include "tools/kelvanor/core/viewerstate.h"

// Keys, GLUT coordinates: 1 consumed, 0 for the viewer's own handling.
int sceneKeyboardHook(unsigned char key, int x, int y);
// Mouse buttons, y bottom-up: records a right-button pick; always 0.
int sceneMouseHook(int button, int state, int x, int y);
// Drags, y bottom-up: 1 consumed (a rectangle, the anchor, a turn about the picked star, or
// a locked view), 0 for the viewer's own navigation.
int sceneMotionHook(int x, int y);
// Pointer moves without a button, GLUT's y: notes which part of the photo overlay or of an
// examine window is under the pointer. Always 0; the caller ignores it.
int scenePassiveMotionHook(int x, int y);

// The part of a rectangle under a window point (y down), as its drag mode: 0 outside, 1
// inside (move), 2..5 corners, 6..9 edges, and with markers 10..12 the photo overlay's
// correspondence markers 1..3.
int hoverZone(const DragRect& r, int x, int y, bool markers);
