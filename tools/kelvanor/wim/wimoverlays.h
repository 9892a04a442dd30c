#pragma once

// Screen overlays of a miniature window, drawn in pixels (x right, y up from the lower-left
// corner) after the frame's scene: the help panel, the floating key chart, the two info
// panels and the log-scale slider with its scale zones, with the primitives they share; and
// the compass that marks the main camera in the scene. The key chart, the info panels and
// the slider are screen labels that a label selection pass names and the input drags.

#include <GL/gl.h>

#include <string>
#include <vector>

class ScaleWIM;

void drawWIMHelp(ScaleWIM* node);
// s: pixel size of the frame's projection.
void drawKeyChart(bool pick, ScaleWIM* node, double s);
void drawWIMInfo(bool pick, ScaleWIM* node);
void drawLogScaleSlider(bool pick, ScaleWIM* node);
void drawCompass(ScaleWIM* node, int coordSystem, const double right[3], const double up[3],
                 const double back[3]);
// (x, y) top-left; the tab hangs below the bottom edge, at the left or the right.
void drawPanelBox(float x, float y, float w, float h, float tabW, float tabH, const float fill[4],
                  int outline, const float line[4], int tabLeft);
void drawBitmapStringAt(GLuint listBase, const char* text, float x, float y);
void drawBitmapString(GLuint listBase, const char* text);
// GLUT_STROKE_ROMAN in the current pixel projection: align 1 starts at x, 2 is centred on
// it, anything else ends there.
void drawStrokeString(const char* text, float x, float y, float size, int align, int offset);
void printWIMHelp();

// ---- the arithmetic behind the drawing, apart from GL

struct HelpSizes {
    int title;        // glyph size of the title
    int line;         // of the lines
    int header;       // of the two headers
    double step;      // line step
};
HelpSizes helpSizes(int height);

// The help's mouse and keyboard lines, as the panel and the text form show them.
const std::vector<std::string>& wimHelpMouseLines();
const std::vector<std::string>& wimHelpKeyLines();

struct KeyChartLayout {
    double cell, width, height, labelSize;
    double x0, y0, xc;
    int titleSize;
};
KeyChartLayout keyChartLayout(const ScaleWIM* node);

// The slider: length, half-opening (radians), the handle's place and half-height.
struct SliderLayout {
    double length, halfOpening, handle, handleHalfHeight;
};
SliderLayout sliderLayout(int width, double logScale);
// Where a log scale lies along a slider of that length.
double sliderPlace(double length, double logScale);

// The label of the compass tick at a degrees in a coordinate system: "" for the ticks that
// carry none, "%dh" of a / 15 in the equatorial system, "%d" otherwise.
std::string compassTickLabel(int coordSystem, int a);
// The tick's length and line width.
void compassTick(int a, double* length, float* width);

// The name of a coordinate system and of a window's centre in the info panel.
const char* coordSystemName(int coordSystem);
const char* centreName(const ScaleWIM* node);
