#pragma once

// Global state of the world-in-miniature windows, shared by their tree, frames, input and
// overlays. Defined in wimstate.cpp. The bright-star copies themselves (brightStars) are a
// scene object of the viewer core, released with the scene.

#include "foundation/powervec.h"
#include "movie/viewrecord.h"
#include "starlist/starobj.h"

#include <deque>
#include <vector>

class ScaleWIM;

extern std::vector<ScaleWIM*> rootWIMs;    // the parentless nodes, in creation order
extern unsigned char wimsShown;            // 1: the windows are shown (all at once), 0: hidden
extern ScaleWIM* animatedWIM;              // the window being spun or coasted, or null

// ---- the frame being drawn (set by the frame drawing before anything is drawn)
extern double wimEyePos[3];                // the window camera's eye, in window units from the centre
extern double wimCraftPos[3];              // the main camera's eye in the window frame
extern double wimPickedStarPos[3];         // the picked star's catalogue position in the window frame
extern double wimEyeSunLogDist;            // log10 metres from the window eye to the Sun

// ---- the main camera as the frames show it (every frame of any window overwrites them)
extern double craftHeading;                // degrees, view direction in the window's coordinate system
extern double craftPitch;                  // degrees
extern int craftOffsetOn;                  // 1: the spacecraft is drawn at craftOffsetPos
extern double craftOffsetPos[3];           // where a spacecraft too near the centre is drawn

// ---- positions recorded by the last object selection pass
extern PowerVec wimSunPickPos;             // the Sun
extern PowerVec wimHomePickPos;            // the Home marker of the solar-system range
extern PowerVec wimPlanetPickPos[9];       // Mercury to Pluto

// ---- the star lists of the windows
constexpr int kNumNearestStars = 20;
constexpr int kMaxNearestMSTEdges = 200;
extern int num_bright_stars;               // records in brightStars
extern StarObj nearestStars[kNumNearestStars];   // the records nearest the main camera
extern int nearestIndices[kNumNearestStars];     // their star-list indices
extern int nearestCount;                   // 0 to 20
extern int nearestMSTEdges[kMaxNearestMSTEdges][2];  // spanning-tree edges touching a nearest star
extern int nearestMSTCount;                // edges kept
extern ViewRecord spacecraftView;          // the main camera as last reported

// ---- input and animation
extern int labelDragging;                  // 1 while a screen label is dragged
extern int draggedLabel;                   // 1 key chart, 2 info panel, 3 spacecraft panel, 4 slider box, 5 handle
extern int motionDX, motionDY;             // travel of the last motion event, y upward; 0 after a button event
extern unsigned char coastFast;            // 1: coasting between scale zones, five times faster
extern const double scaleStopsDown[3];     // lower ends of the scale zones, ascending
extern const double scaleStopsUp[3];       // upper ends of the scale zones, ascending

// ---- the pop-up menu and the view history
constexpr int kMaxHistoryViews = 2;
extern int wimMenu;                        // GLUT id of the newest window menu
extern int historySubMenu;                 // GLUT id of the newest history sub-menu
extern int historyCount;                   // 0 to 2
extern std::deque<ViewRecord> historyViews;  // oldest first

// ---- overlays
extern const float scaleZoneColors[3][4];  // colours of the three scale zones on the slider
