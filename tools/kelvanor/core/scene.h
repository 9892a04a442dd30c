#pragma once

// The scene the viewer shows: the star catalogue with its display settings and the objects
// around it, its start-up from the star catalogue files of the command line, the hooks it
// installs into the viewer core, its teardown, and its drawing into the main window.

#include "tools/kelvanor/core/viewerstate.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// ---- lifecycle and hooks

// 0 ready, -1 fatal (the scene has printed why).
int initScene(int numFiles, char** files);
// Releases what initScene made; runs only when the program ends.
void deleteScene();
// Tells the world-in-miniature windows that the main camera moved; leaves the main window
// current.
void viewChanged();
// The help hook: the mouse, keyboard and (with a movie) movie help boxes, one after another
// on a thread of their own. Always 1: the viewer's own console help is not printed.
int showHelp(std::FILE* stream);
// The special-key hook: 1 consumed (UP and DOWN while the view is locked), else 0.
int specialKeyHook(int key, int x, int y);
// The main window's close callback: the movie and the scene are released.
void closeHook();
// Dumps the six faces of a cube map from the movie's first six frames, each as its four sheared
// quarters, to the panel's dump name + ".<face>.pnm.<1..4>". Nothing calls it.
void dumpCubeMap();

// The data root the scene tries after the working directory: TOPDIR, or "../.." without it.
// Located by initScene.
const char* sceneDataRoot();

// The pages of the help boxes in their order: mouse, keyboard and, with a movie, movie.
std::vector<std::string> helpPages();

// ---- drawing

// One frame of the scene at the current matrices; pick runs only the pick pass.
void drawScene(double frame, int numFrames, int drawFlags, double logScale, int pick);
// The registered photo on the sky with the registration marks.
void drawRegisteredImage(float opacity);
// The frames and labels of the examine windows, in window pixels.
void drawExamineWindows();
// The part of a rectangle that its drag mode names.
void drawExamineRect(DragRect r);
// The photo as a two-dimensional overlay with its three correspondence markers.
void drawRegistrationOverlay();
// GMT, local time and time zone of the orrery's clock.
void drawTimeZoneText();
// The information box of the picked star; withPlanets lists its extrasolar planets.
void drawStarInfoText(int withPlanets);

// ---- the arithmetic behind the drawing, apart from GL

// Star flags of drawStars: the colour-map or white colour, depth writes, textured stars.
int sceneStarFlags();
// The picked star's marks are drawn: always, except while the registration marks of a photo
// not yet registered are shown and hdNumberText is not the HD number of all three slots.
bool pickedStarMarksShown();
// The scale windows of the solar system (below 18) and of the Sun (5 to 15 inclusive).
bool solarSystemInScale(double logScale);
bool sunInScale(double logScale);
// Copies the view values into the panel's mirrors; true when one of them changed (by more
// than 1e-5 for the numbers), which asks for one re-synchronisation of the panel.
bool syncPanelMirrors(double logScale);

// The three texts of the orrery's clock at calendar time t (seconds since the epoch).
struct TimeZoneTexts {
    std::string gmt;    // "GMT: ..."
    std::string local;  // "Local: ..."
    std::string zone;   // "TimeZone: NAME (+h)"
};
TimeZoneTexts timeZoneTexts(std::int64_t t);
// t of the clock: now plus the orrery's day and hour offsets, truncated to seconds.
std::int64_t orreryClockTime(std::int64_t nowSeconds);

// A value split into whole units, whole sixtieths and the seconds left, from its magnitude.
struct Sexagesimal {
    int units;
    int minutes;
    double seconds;
};
Sexagesimal splitSexagesimal(double value);

// The lines of the picked star's box from the panel's texts, without the planet lines.
std::vector<std::string> starInfoLines();
// Extra height of the box for a star with numPlanets extrasolar planets.
float starInfoExtraHeight(int numPlanets, int withPlanets);
// The lines of one extrasolar planet in that box.
struct ExtrasolarPlanet;
std::vector<std::string> planetInfoLines(const ExtrasolarPlanet& planet);
