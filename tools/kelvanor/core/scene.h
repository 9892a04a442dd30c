#pragma once

// The scene the viewer shows: its start-up with the star catalogue files of the command
// line, its teardown and its drawing into the main window.

// 0 ready, -1 fatal (the scene has printed why).
int initScene(int numFiles, char** files);
void deleteScene();
// One frame of the scene at the current matrices; pick runs only the pick pass.
void drawScene(double frame, int numFrames, int drawFlags, double logScale, int pick);
