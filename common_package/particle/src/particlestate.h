#pragma once

// State of the particle module shared by all sets.

constexpr int kSphereMaxDivisions = 512;

// Wire-sphere tables of render_boundsphere, kept until a count changes.
extern int sphereTableSlices;                                // slices of the tables, 0: none
extern int sphereTableStacks;                                // stacks of the tables, 0: none
extern double sphereSliceCos[kSphereMaxDivisions + 1];       // cos 2 pi i / slices
extern double sphereSliceSin[kSphereMaxDivisions + 1];       // sin 2 pi i / slices
extern double sphereStackCos[kSphereMaxDivisions + 1];       // cos (0.5 - j / stacks) pi
extern double sphereStackSin[kSphereMaxDivisions + 1];       // sin (0.5 - j / stacks) pi
