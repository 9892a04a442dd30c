/*
 * Defines the state the miniature windows share, starting with the windows shown, none animated
 * and the star, edge and history counts at zero.
 */
#include "tools/kelvanor/wim/wimstate.h"

std::vector<ScaleWIM*> rootWIMs;
unsigned char wimsShown = 1;
ScaleWIM* animatedWIM = nullptr;

double wimEyePos[3] = {0.0, 0.0, 0.0};
double wimCraftPos[3] = {0.0, 0.0, 0.0};
double wimPickedStarPos[3] = {0.0, 0.0, 0.0};
double wimEyeSunLogDist = 0.0;

double craftHeading = 0.0;
double craftPitch = 0.0;
int craftOffsetOn = 0;
double craftOffsetPos[3] = {0.0, 0.0, 0.0};

PowerVec wimSunPickPos{};
PowerVec wimHomePickPos{};
PowerVec wimPlanetPickPos[9]{};

int num_bright_stars = 0;
StarObj nearestStars[kNumNearestStars]{};
int nearestIndices[kNumNearestStars]{};
int nearestCount = 0;
int nearestMSTEdges[kMaxNearestMSTEdges][2]{};
int nearestMSTCount = 0;
// Looking down -z until the viewer first reports its camera.
ViewRecord spacecraftView{{0, 0, 0, 0}, {0, 0, -1}, {0, 1, 0}, 45.0, 1.0};

int labelDragging = 0;
int draggedLabel = 0;
int motionDX = 0, motionDY = 0;
unsigned char coastFast = 0;
// Pairs by index with scaleStopsUp: 9.0 to 12.9, 16.5 to 19.0, 20.6 to 22.5, with gaps between.
const double scaleStopsDown[3] = {9.0, 16.5, 20.6};
const double scaleStopsUp[3] = {12.9, 19.0, 22.5};

int wimMenu = 0;
int historySubMenu = 0;
int historyCount = 0;
std::deque<ViewRecord> historyViews;

// Const arrays default to internal linkage; the header's extern declaration is what lets other
// files link to this one.
const float scaleZoneColors[3][4] = {{1, 0, 0, 0.6f}, {0, 1, 0, 0.6f}, {0, 0, 1, 0.6f}};
