#pragma once

// The picked star: a copy of a catalogue record, or of the anchor pseudo-star where a pick
// hit no star. Selected by a pick in the window, by HD or HIC number, by common name or by
// constellation; described in the panel's picked-star texts; the camera turns toward it.

// Picks at a window point (y from the top): the star under it, or the anchor placed there.
void pickStarAt(int x, int y);

// x >= 0 moves the anchor under the window point (y from the top) at the panel's log scale
// plus 3.5; always makes the anchor the picked star (starPicked is left as it is).
void takeAnchor(int x, int y);

// Refills the picked-star texts from pickedStar (whose position it normalises).
void updatePickedStarInfo();

// mode 1 HD number, 2 HIC number, 3 common name (the whole text, at the start of the name
// or of one of its words, case ignored). "anchor" selects the anchor and shows it.
// 1 found; 0 not found, or the anchor.
int selectStarByText(const char* text, int mode);

// The label star of a constellation given by name or code: 1 found, 0 not.
int selectStarByConstellation(const char* name);
int selectStarByConstCode(const char* code);

// Starts a 1.5-second turn of the camera toward pickedStar; with orbitFlag the turn is about
// the world origin when the view looks back toward it.
void lookAtStar(int orbitFlag);
