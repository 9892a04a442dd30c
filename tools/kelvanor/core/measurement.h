#pragma once

// Star measurement on a registered photo: the photo and the stars rendered alone in the
// examine windows and compared channel by channel, a random search over the correspondence
// texture coordinates that keeps the better fit, and the centre and size of star images in
// the rendered photo with tiles cut out around them. Everything that renders runs inside
// drawScene, on the back buffer, when the control panel has asked for it.
//
// Screen images are RGB, top row first; pixel coordinates are (column, row from the top).

#include "tools/kelvanor/core/viewerstate.h"

// Compares photo and stars in every examine window: per-window and area-weighted total RMS
// error and signal-to-noise ratio (the stars are the signal), into the panel's fields.
// viewportW, viewportH: the drawing area handed to the star drawing (-1: its GL viewport).
// Frees an examine window's model, photo and difference pixels (the image utilities' standard
// allocator) and clears them.
void releaseExamineWindowPixels(ExamineWindow& w);

void computeImageDiff(double logScale, int starFlags, int viewportW, int viewportH, float noiseCutoff);

// Writes each window's stars, photo and difference as "<diffPathText>.<i>.model.ppm",
// ".photo.ppm" and ".diff.ppm".
void exportImageDiff();

// One step of the texture-coordinate search (jitterRequest 1 starts it, 2 while it runs):
// 1 the next frame measures again, 0 the search ended (or cannot run).
int jitterTexCoord();

// Measures the picked star (hdFile null) or every star of a file of HD numbers; with
// extract, cuts out a tile of each: one file each or, for a file of stars with
// exportIndividualFiles 0, one sheet by absolute magnitude and colour.
void measureStars(int extract, const char* hdFile);

// Sum over n channels of max(0, pixel - bg), each truncated, divided by 3.
int pixelAboveBackground(const unsigned char* pixel, int n, const double bg[]);
// Sum of pixelAboveBackground over the square of radius r around (cx, cy), clipped.
int windowBrightness(const unsigned char* img, int w, int h, int comp, int cx, int cy, int r, const double bg[]);
// Mean of the three channels over the square of halfSize around (cx, cy), clipped; zero when
// the square misses the image.
void localMeanColor(const unsigned char* img, int w, int h, int comp, int cx, int cy, int halfSize, double out[3]);
// Climbs from (x, y) to the brightest spot of the star around it.
void findStarCenter(const unsigned char* img, int w, int h, int comp, double x, double y, const double bg[3],
                    int* cx, int* cy);
// Full width at half of peak, linearly interpolated: the smaller of the row and column widths
// when they differ by more than 2 pixels, else their mean. 0 without a peak.
double measureStarSize(const unsigned char* img, int w, int h, int comp, int cx, int cy, int peak,
                       const double bg[3]);
