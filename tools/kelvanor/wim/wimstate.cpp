/*
 * Gives the shared window state its single definition and starting values.
 */
#include "tools/kelvanor/wim/wimstate.h"

std::vector<ScaleWIM*> rootWIMs;
unsigned char wimsShown = 1;
ScaleWIM* animatedWIM = nullptr;

double wimEyePos[3] = {0.0, 0.0, 0.0};
