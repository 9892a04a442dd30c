/*
 * Defines the wire-sphere tables once for the module; zero counts mark them as unfilled.
 */
#include "common_package/particle/src/particlestate.h"

int sphereTableSlices = 0;
int sphereTableStacks = 0;
double sphereSliceCos[kSphereMaxDivisions + 1];
double sphereSliceSin[kSphereMaxDivisions + 1];
double sphereStackCos[kSphereMaxDivisions + 1];
double sphereStackSin[kSphereMaxDivisions + 1];
