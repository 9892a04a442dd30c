#pragma once

// Photo registration: a photograph loaded as a texture, three of its points assigned to
// stars (or the anchor), and the 3 x 3 matrix that maps its texture coordinates (u, v, 1) to
// directions on the sky. The assignment, the photo's name and the view are kept in an
// alignment file. The state is in viewerstate.h (regMatrix, corrStar1..3, corrU/V1..3,
// overlayRect, photoTexture, imageRegistered).
//
// Alignment files are read with the shared line reader (foundation/textline.h), which skips
// their blank and '#' lines.

#include "tools/kelvanor/core/viewerstate.h"

// The photo as a mipmapped texture: file, then dir + file, each as PNM and then as SGI.
// 0 when no image could be read; otherwise its size in *w, *h and the overlay rectangle
// placed at the bottom left of the window, 256 pixels wide.
unsigned int loadImageTexture(const char* dir, const char* file, int* w, int* h);

// Writes the photo's name, the current view, the filled slots and (when registered) the
// matrix as comments.
void writeAlignFile(const char* path);

// Reads an alignment file: loads its photo, applies its view, fills the three slots and
// fits. Stops at the first error with a message on standard error; what was set stays.
void readAlignFile(const char* path);

// Fits regMatrix to the three slots and sets imageRegistered; with a slot empty, two slots
// at the same texture point or the three points on one line, a message and nothing changes.
void fitRegistration();

// Applies a drag of (dx right, dy up) pixels to a rectangle by its mode: a move, a corner or
// an edge, or (modes 10..12) a correspondence marker of the photo overlay, which refits a
// registered photo. The rectangle stays within the window.
void dragExamineRect(DragRect* r, int dx, int dy);

// The directory part of a path up to and including its last '/' or '\\', or "": a new
// string from the standard allocator.
char* dirName(const char* path);
