#pragma once

// The main window's frame: one frame of the scene with the viewer's overlays, the display
// callback with jittered anti-aliasing into a software accumulation buffer, and the idle
// callback that plays the movie and runs the automatic view motions.

#include "tools/kelvanor/core/viewerstate.h"

// Sub-pixel offsets for 2, 3, 4, 5, 6, 8, 9, 12 or 16 samples; null for any other count.
const JitterOffset* getJitterTable(int samples);

// Draws one frame into the main window with the current matrices; pick runs only the pick
// pass, jittered marks one pass of a jittered display.
void drawFrame(int pick, int jittered);

// GLUT display callback of the main window: renderDisplayFrame, then the swap.
void display();

// Everything a display call draws, into the back buffer and without the swap, so that the
// picture can be read back before it is shown: one pass, or the jittered passes with their
// average left in frameBytes (top row first) and the last pass in the back buffer.
void renderDisplayFrame();

// GLUT idle callback: the movie's frame loop and the automatic motions.
void idle();

// Seconds of the high-resolution counter.
double getPerfTime();

// Sizes the accumulation arrays for width x height RGB frames; resets the count.
void allocAccumBuffer(int width, int height);
// Adds frameBytes to the running sums (the first frame after an allocation is copied).
void accumulateFrame();
// frameBytes = the rounded average of the sums, turned so that its top row comes first.
void averageAccumBuffer();
