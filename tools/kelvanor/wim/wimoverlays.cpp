/*
 * Draws what lies over a miniature window: the help page, key chart, info and spacecraft panels,
 * log-scale slider and compass. Layout functions first turn the window size and the node's state
 * into plain numbers, and the drawing functions pass these to small GL helpers. The chart, info
 * and slider functions also run with pick set; they then emit bare shapes under two selection
 * names, a category and a label number, which is the pair nearestWimHit() reads. Panel positions
 * are fractions of the window, with y growing upwards. Several helpers put GL state back to fixed
 * values rather than to what the caller had, so drawing order matters.
 */
#include "tools/kelvanor/wim/wimoverlays.h"

#include "common_package/glm/src/glm.h"
#include "foundation/powervec.h"
#include "tools/kelvanor/core/overlays.h"
#include "tools/kelvanor/wim/glyphfont.h"
#include "tools/kelvanor/wim/scaleaids.h"
#include "tools/kelvanor/wim/scalewim.h"
#include "tools/kelvanor/wim/wimframe.h"
#include "tools/kelvanor/wim/wimstate.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kLabelGlyphs = 9;    // glyph size of the panels' labels
constexpr float kWhite[3] = {1.0f, 1.0f, 1.0f};
constexpr float kTitleColour[3] = {0.0f, 0.33f, 0.5f};

// Drops the fraction towards zero, so 33.9 gives 33 and -1.88 gives -1. A caller that wants
// rounding adds 0.5 first, as the star sizes of the key chart do.
int truncPixels(double x) { return static_cast<int>(x); }

// Takes two opposite corners and sets neither colour nor polygon mode, so the same call serves for
// a filled panel and, under GL_LINE, for its outline.
void rect(float x0, float y0, float x1, float y1)
{
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

// The text goes through "%s" so that a percent sign in it is printed and not taken as a format.
void label(int x, int y, const char* text)
{
    glyphFontSize(kLabelGlyphs);
    glyphFontColorv(kWhite);
    glyphFontDraw(x, y, "%s", text);
}

void panelTitle(int x, int y, const char* text)
{
    glyphFontSize(kLabelGlyphs);
    glyphFontGradient();
    glyphFontGradientColorv(kWhite);
    glyphFontColorv(kTitleColour);
    glyphFontDraw(x, y, "%s", text);
}

// A 64-point circle of radius 1 in the xy plane.
void unitCircle()
{
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 64; ++i)
        glVertex3d(std::cos(i * kPi / 32.0), std::sin(i * kPi / 32.0), 0.0);
    glEnd();
}

// Uses the current colour, line width and matrix; the width must be set before the call because GL
// ignores changes to it inside glBegin/glEnd.
void segment(double x0, double y0, double z0, double x1, double y1, double z1)
{
    glBegin(GL_LINES);
    glVertex3d(x0, y0, z0);
    glVertex3d(x1, y1, z1);
    glEnd();
}

}  // namespace

// ---- the arithmetic

HelpSizes helpSizes(int height)
{
    HelpSizes s;
    s.title = truncPixels(height * 17 / 400.0);
    s.line = truncPixels(s.title * 0.5);
    s.header = truncPixels(s.line * 1.1);
    s.step = s.line * 1.1;
    return s;
}

const std::vector<std::string>& wimHelpMouseLines()
{
    // Built on the first call and then shared by the help page and printWIMHelp(), so both show
    // the same text. One entry is one printed row, and each further entry moves the rest of the
    // page down by a step.
    static const std::vector<std::string> lines = {
        "   LEFT   : screen x-y rotation",
        "            OR pick and move screen labels",
        "    +Shift: screen z rotation",
        "   MIDDLE : screen x-y translation",
        "    +Alt  : changing fovy",
        "   L+M    : screen x-z translation",
        "   RIGHT  : change WIM spatial scale",
        "            OR pick star; picking same star again",
        "               changes view to picked star",
        "    +Ctrl : pick object; picking same object again",
        "               opens a new WIM centered at picked object",
    };
    return lines;
}

const std::vector<std::string>& wimHelpKeyLines()
{
    // The prefix of an entry matters: printWIMHelp() picks out the function keys by three blanks
    // followed by F. A new function-key line that starts otherwise would be printed among the
    // ordinary keys.
    static const std::vector<std::string> lines = {
        "  'h'         : this help",
        "  'q'/ESC/Tab : close the WIM",
        "  'g'/'G'     : toggle sphere grid",
        "  'b'/'B'     : toggle powercubes",
        "  'a'/'A'     : toggle galactic axes",
        "  's'         : toggle showing bright stars",
        "  'S'         : togle showing nearby stars",
        "  'o'/'O'     : look at picked star",
        "  'm'/'M'     : toggle show MST around the viewpoint",
        "  't'/'T'     : toggle show screen text",
        "   PG up/down : change spacecraft position along view direction",
        "   home       : perspective/orthographic",
        "   F1 - sun centered mode",
        "   F2 - spacecraft centered mode",
        "   F3 - picked-object centered mode",
        "   F4 - toggle showing power cylinder",
        "   F5 - toggle showing power grid",
        "   F6 - toggle showing floating key chart",
        "   F7 - toggle showing WIM logscale slider",
        "   F8 - toggle showing compass model",
        "   F9 - switch coordinate system",
    };
    return lines;
}

KeyChartLayout keyChartLayout(const ScaleWIM* node)
{
    // Everything but the position follows from the height, so the chart keeps its shape when only
    // the width of the window changes. For a height of 1000 the cell is 30, the chart 300 by 420
    // and the title size 22. The point (x0, y0) is the top left corner, and the rows are measured
    // downwards from it.
    KeyChartLayout k;
    k.cell = node->height * 0.03;
    k.width = 10 * k.cell;
    k.height = 14 * k.cell;
    k.labelSize = node->height * 0.00025;
    k.x0 = node->width * node->keyChartPos[0];
    k.y0 = node->height * node->keyChartPos[1];
    k.xc = k.x0 + k.width / 2;
    k.titleSize = truncPixels(node->height * 9 / 400.0);
    return k;
}

// Maps a log scale of 0.01 to 0 and of 27 to the full length, linearly: with length 500, a scale
// of 13.505 lands at 250. Values outside that range are not clamped and fall beyond the ends.
double sliderPlace(double length, double logScale) { return length * (logScale - 0.01) / 26.99; }

SliderLayout sliderLayout(int width, double logScale)
{
    // The wedge opens from its tip at the left, so its half height at a place is that place times
    // halfOpening. At width 1000 the opening is 0.06 and the length 500, giving 30 at the right
    // end; the width cancels out, so that 30 holds for other widths too.
    SliderLayout s;
    s.halfOpening = 60.0 / width;
    s.length = width * 0.5;
    s.handle = sliderPlace(s.length, logScale);
    s.handleHalfHeight = s.handle * s.halfOpening;
    return s;
}

std::string compassTickLabel(int coordSystem, int a)
{
    // An empty string means no label, and drawCompass() tests for it. Equatorial labels count
    // hours of 15 degrees, so 90 becomes "6h" and 270 "18h"; the other systems show the degrees.
    if (a % 90 != 0)
        return "";
    char text[16];
    if (coordSystem == kCoordEquatorial)
        std::snprintf(text, sizeof text, "%dh", a / 15);
    else
        std::snprintf(text, sizeof text, "%d", a);
    return text;
}

void compassTick(int a, double* length, float* width)
{
    // The order of the tests matters: a multiple of 90 is also a multiple of 30 and would
    // otherwise get the middle size. Lengths are fractions of the ring's radius.
    if (a % 90 == 0)
        *length = 0.21, *width = 2.5f;
    else if (a % 30 == 0)
        *length = 0.15, *width = 1.5f;
    else
        *length = 0.09, *width = 1.0f;
}

const char* coordSystemName(int coordSystem)
{
    if (coordSystem == kCoordEquatorial)
        return "Equatorial";
    if (coordSystem == kCoordSupergalactic)
        return "SuperGal.";
    // Any value other than the two tested above counts as galactic, the same fallback that the
    // colour choice in drawCompass() uses.
    return "Galactic";
}

const char* centreName(const ScaleWIM* node)
{
    if (node->centerMode == kCenterSpacecraft)
        return "Spacecraft";
    // Picked mode with the name "None" has nothing to centre on, so it falls through to the name
    // of the initial centre. That result is the node's own text, not a copy.
    if (node->centerMode == kCenterPicked && std::strcmp(node->pickedName, "None") != 0)
        return "Picked Obj";
    return node->initCenterName;
}

// ---- the primitives

void drawPanelBox(float x, float y, float w, float h, float tabW, float tabH, const float fill[4],
                  int outline, const float line[4], int tabLeft)
{
    // The box hangs down from (x, y), and a tab hangs below its left or right end. The tab's inner
    // side slants by tabH across and tabH down. For the info panel (w 205, tabW 102.5, tabH 12) it
    // runs from x + 90.5 at the box to x + 102.5 at the foot. Kept as one lambda so that fill and
    // outline cannot differ.
    auto shapes = [&] {
        rect(x, y, x + w, y - h);
        glBegin(GL_QUADS);
        if (tabLeft) {
            glVertex2f(x, y - h);
            glVertex2f(x, y - h - tabH);
            glVertex2f(x + tabW, y - h - tabH);
            glVertex2f(x + tabW + tabH, y - h);
        } else {
            glVertex2f(x + w - tabW - tabH, y - h);
            glVertex2f(x + w - tabW, y - h - tabH);
            glVertex2f(x + w, y - h - tabH);
            glVertex2f(x + w, y - h);
        }
        glEnd();
    };
    glDisable(GL_DEPTH_TEST);
    glColor4fv(fill);
    shapes();
    if (outline) {
        glColor4fv(line);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        shapes();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    // Turned on whatever it was before, so a caller that needs the depth test off must disable it
    // again after this call.
    glEnable(GL_DEPTH_TEST);
}

void drawBitmapStringAt(GLuint listBase, const char* text, float x, float y)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The raster position goes through the current matrices and takes the current colour with it,
    // so the colour must be set before this call. If the point is clipped, GL draws none of the
    // string.
    glRasterPos3f(x, y, 0.0f);
    glDepthFunc(GL_ALWAYS);
    drawBitmapString(listBase, text);
    // Sets GL_LESS and not the caller's earlier function; code that works with GL_LEQUAL has to
    // set it again.
    glDepthFunc(GL_LESS);
    glPopMatrix();
}

void drawBitmapString(GLuint listBase, const char* text)
{
    if (!text)
        return;
    glPushAttrib(GL_LIST_BIT);
    // The lists start at the blank, character 32, so 'A' (65) calls list listBase + 33. Characters
    // below 32 would reach lists before the font. The attribute push around it keeps the caller's
    // list base.
    glListBase(listBase - 32);
    glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
    glPopAttrib();
}

void drawStrokeString(const char* text, float x, float y, float size, int align, int offset)
{
    const float blank = 500.0f * size;
    // The start offset comes back in the units of the stroke font, which is why it is multiplied
    // by size before x is added.
    const float w = strokeTextStart(text, blank, align, offset);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Drops the caller's modelview matrix, so x and y are taken directly in the coordinates of the
    // projection; the pop below brings the matrix back.
    glLoadIdentity();
    glTranslatef(w * size + x, y, 0.0f);
    glScalef(size, size, size);
    glDepthFunc(GL_ALWAYS);
    drawStrokeCharacters(text, blank);
    glDepthFunc(GL_LESS);
    glPopMatrix();
}

// ---- the panels

void drawWIMHelp(ScaleWIM* node)
{
    const int W = node->width, H = node->height;
    static const float kFill[4] = {0.1f, 0.1f, 0.1f, 0.7f};
    static const float kLine[4] = {0.8f, 0.8f, 0.8f, 0.8f};
    drawScreenRect(0.02f, 0.02f, 0.96f, 0.96f, kFill, 1, kLine);
    const HelpSizes sz = helpSizes(H);

    glyphFontSize(sz.title);
    glyphFontShadow();
    glyphFontShadowColor(0.5f, 0.5f, 0.5f);
    glyphFontDraw(truncPixels(W * 0.5 - 2 * sz.title), truncPixels(H * 0.94), "%s", "\\c(60 168 255)Help");

    // The baseline moves down one step before each line. At a height of 800 it starts at 720, and
    // the 11 mouse lines, the second header and the 21 key lines take 33 steps of 18.7, ending
    // near 103.
    const double x = W * 0.05;
    double y = H * 0.9;
    auto header = [&](const char* text) {
        glyphFontSize(sz.header);
        glyphFontShadow();
        glyphFontShadowColor(0.5f, 0.5f, 0.5f);
        glyphFontDraw(truncPixels(x), truncPixels(y), "%s", text);
    };
    auto lines = [&](const std::vector<std::string>& texts) {
        for (const std::string& t : texts) {
            y -= sz.step;
            glyphFontSize(sz.line);
            glyphFontDraw(truncPixels(x), truncPixels(y), "%s", t.c_str());
        }
    };
    header("[Mouse]");
    lines(wimHelpMouseLines());
    y -= sz.step;
    header("[Keyboard]");
    lines(wimHelpKeyLines());
}

void drawKeyChart(bool pick, ScaleWIM* node, double s)
{
    const KeyChartLayout k = keyChartLayout(node);
    const float x0 = static_cast<float>(k.x0), y0 = static_cast<float>(k.y0);
    const float x1 = static_cast<float>(k.x0 + k.width), y1 = static_cast<float>(k.y0 - k.height);
    // The category goes on the name stack first and the label number, 1 for this chart, on top of
    // it.
    if (pick) {
        glPushName(kPickScreenLabels);
        glPushName(1);
    }
    glDisable(GL_DEPTH_TEST);
    glColor4f(0.0f, 0.66f, 1.0f, 0.1f);
    rect(x0, y0, x1, y1);
    glColor4f(0.58f, 0.6f, 0.62f, 0.6f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    rect(x0, y0, x1, y1);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Only the panel itself can be picked, so text and symbols are skipped. This exit has to pop
    // both names and enable the depth test itself, since it bypasses the end of the function.
    if (pick) {
        glPopName();
        glPopName();
        glEnable(GL_DEPTH_TEST);
        return;
    }

    const int T = k.titleSize;
    glyphFontSize(T);
    const int left = truncPixels(k.xc - 6.5 * T), top = truncPixels(k.y0 - 0.07 * k.height);
    glyphFontRegion(left, top, 13 * T, T);
    glyphFontGradient();
    glyphFontGradientColor(1, 1, 1);
    glyphFontDraw(left, top, "%s", "\\c(60 168 255)Key to Charts");

    const double c = k.cell, a = k.labelSize;
    glColor4f(1, 1, 1, 1);
    const float xc = static_cast<float>(k.xc);
    drawStrokeString("Visual Mangitude of Stars", xc, static_cast<float>(k.y0 - 7 * c), static_cast<float>(0.7 * a), kAlignCentre, 0);
    drawStrokeString("Galaxy", xc, static_cast<float>(k.y0 - 13 * c), static_cast<float>(0.7 * a), kAlignCentre, 0);

    // Symbol sizes grow as s shrinks, and s must not be 0. With s = 0.001 the largest is 20 and
    // the step 3, so the three galaxy squares, labelled 3, 5 and 7, have sides of 20, 14 and 8.
    double big = 0.02 / s, step = 0.003 / s;
    char text[16];
    for (int i = 1; i <= 3; ++i) {
        const double x = k.x0 + i * k.width / 4;
        std::snprintf(text, sizeof text, "%d", 2 * i + 1);
        drawStrokeString(text, static_cast<float>(x), static_cast<float>(k.y0 - 12 * c), static_cast<float>(0.5 * a), kAlignCentre, 0);
        const double side = big - (2 * i - 2) * step;
        const double y = k.y0 - 11 * c;
        glBegin(GL_LINE_LOOP);
        glVertex2d(x - side / 2, y - side / 2);
        glVertex2d(x + side / 2, y - side / 2);
        glVertex2d(x + side / 2, y + side / 2);
        glVertex2d(x - side / 2, y + side / 2);
        glEnd();
    }

    // Star points, unlike the squares, are bound by the sizes GL supports, so big and step are cut
    // down only now. The 7.46 is the factor of the faintest star (6 + 1.46): with both values cut,
    // that star lands on the smallest size. With big 20, step 3 and a range from 1 to 64,
    // magnitude 0 gets 16, and magnitude 6 computes to -1 and is raised to 1.
    GLfloat range[2] = {1.0f, 1.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    big = std::min(big, static_cast<double>(range[1]));
    step = std::min(step, (range[1] - range[0]) / 7.46);
    for (int m = 0; m <= 6; ++m) {
        const double x = k.x0 + (m + 1) * k.width / 8;
        std::snprintf(text, sizeof text, "%d", m);
        drawStrokeString(text, static_cast<float>(x), static_cast<float>(k.y0 - 6 * c), static_cast<float>(0.5 * a), kAlignCentre, 0);
        // The faint end keeps the smallest point rather than a size GL refuses.
        const double size = std::max(static_cast<double>(range[0]), static_cast<double>(truncPixels(big - (m + 1.46) * step + 0.5)));
        // The point size cannot change between glBegin and glEnd, so each star needs a batch of
        // its own.
        glPointSize(static_cast<float>(size));
        glBegin(GL_POINTS);
        glVertex2d(x, k.y0 - 5 * c);
        glEnd();
    }
    glPointSize(1.0f);
    glEnable(GL_DEPTH_TEST);
}

void drawWIMInfo(bool pick, ScaleWIM* node)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const float xi = viewport[2] * node->infoPos[0], yi = viewport[3] * node->infoPos[1];
    const float xs = viewport[2] * node->craftPos[0], ys = viewport[3] * node->craftPos[1];
    static const float kFill[4] = {0.0f, 0.66f, 1.0f, 0.2f};
    // The category stays on the stack for both panels while the number on top changes from 2 to 3,
    // so a hit tells which of the two was met.
    if (pick) {
        glPushName(kPickScreenLabels);
        glPushName(2);
    }
    drawPanelBox(xi, yi, 205, 60, 102.5f, 12, kFill, 0, kFill, 0);
    if (pick) {
        glPopName();
        glPushName(3);
    }
    drawPanelBox(xs, ys, 170, 60, 340.0f / 3.0f, 12, kFill, 0, kFill, 1);
    if (pick) {
        glPopName();
        glPopName();
        return;
    }

    // The info panel.
    int x = truncPixels(xi + 5), y = truncPixels(yi - 11);
    // Captures x by reference: once x is moved to the spacecraft panel below, the same lambda
    // writes in that panel's value column.
    auto value = [&](int vy, const char* text) {
        glyphFontColorv(kWhite);
        glyphFontDraw(x + 80, vy, "%s", text);
    };
    label(x, y, "Axis:");
    value(y, coordSystemName(node->coordSystem));
    label(x, y - 13, "Center:");
    value(y - 13, centreName(node));
    label(x, y - 26, "Picked:");
    value(y - 26, node->pickedName);
    const int unitY = y - 40;
    label(x, unitY, "Unit:");
    value(unitY, "10");
    char text[64];
    std::snprintf(text, sizeof text, "%4.2f", node->logScale);
    // The exponent, set 3 pixels higher beside the "10", so a log scale of 3.5 reads as 10 to the
    // power 3.50.
    label(x + 100, unitY + 3, text);
    panelTitle(x + 115, unitY + 3 - 22, "WIM Infor");

    // The spacecraft panel.
    x = truncPixels(xs + 5);
    y = truncPixels(ys - 11);
    label(x, y, "Position:");
    y -= 10;
    // Works on a copy, so normalising for display leaves the spacecraft's view as it is. The
    // normalising must come before dir and the exponent are read, because the two are shown
    // together as one number. Only the direction is turned into the chosen coordinate system.
    PowerVec eye = spacecraftView.viewPos;
    powerVecNormalize(powerVecData(eye));
    const double dir[3] = {eye.x, eye.y, eye.z};
    double d[3];
    pointInCoordSystem(node->coordSystem, dir, d);
    glColor3fv(kWhite);
    std::snprintf(text, sizeof text, " (%4.1f %4.1f %4.1f) x10", d[0], d[1], d[2]);
    drawBitmapStringAt(node->boldFontBase, text, static_cast<float>(x), static_cast<float>(y));
    std::snprintf(text, sizeof text, "%4.2f", eye.p);
    drawBitmapStringAt(node->boldFontBase, text, static_cast<float>(x + 115), static_cast<float>(y + 3));
    y = y + 3 - 21;
    label(x, y, "Heading:");
    std::snprintf(text, sizeof text, "%4.3f", craftHeading);
    value(y, text);
    y -= 16;
    label(x, y, "Pitch:");
    std::snprintf(text, sizeof text, "%4.3f", craftPitch);
    value(y, text);
    panelTitle(x + 5, y - 15, "Spacecraft");
}

void drawLogScaleSlider(bool pick, ScaleWIM* node)
{
    const SliderLayout sl = sliderLayout(node->width, node->logScale);
    // Kept on the node for users of the slider's length outside this function; refreshed in pick
    // mode as well, before anything is drawn.
    node->sliderLength = static_cast<float>(sl.length);
    const double sx = node->width * node->sliderPos[0], sy = node->height * node->sliderPos[1];
    const double alpha = sl.halfOpening, u = sl.handle, v = sl.handleHalfHeight;

    if (pick) {
        glPushName(kPickScreenLabels);
        glPushName(5);
    }
    glColor3f(0.5f, 0.5f, 1.0f);
    // Two triangles whose tips touch the upper and lower edge of the wedge at the current scale,
    // so they move apart as the scale grows. They carry label number 5, and the wedge drawn after
    // them carries 4.
    glBegin(GL_TRIANGLES);
    glVertex2d(sx + u, sy + v);
    glVertex2d(sx + u + 7, sy + v + 10);
    glVertex2d(sx + u - 7, sy + v + 10);
    glVertex2d(sx + u, sy - v);
    glVertex2d(sx + u + 7, sy - v - 10);
    glVertex2d(sx + u - 7, sy - v - 10);
    glEnd();
    if (pick) {
        glPopName();
        glPushName(4);
    }

    glLineWidth(1.0f);
    glDisable(GL_DEPTH_TEST);
    static const float kClear[4] = {0, 0, 0, 0};
    // A band of the wedge from x = p to x = q with the colours at its two ends.
    auto band = [&](double p, double q, const float* cp, const float* cq) {
        glBegin(GL_QUADS);
        glColor4fv(cp);
        glVertex2d(sx + p, sy - p * alpha);
        glColor4fv(cq);
        glVertex2d(sx + q, sy - q * alpha);
        glVertex2d(sx + q, sy + q * alpha);
        glColor4fv(cp);
        glVertex2d(sx + p, sy + p * alpha);
        glEnd();
    };
    for (int i = 0; i < 3; ++i) {
        const double a = sliderPlace(sl.length, scaleStopsDown[i]), b = sliderPlace(sl.length, scaleStopsUp[i]);
        // Each zone fades in over its first fifth and out over its last: one placed from 100 to
        // 200 has its full colour from 120 to 180. The fade is in alpha, so it shows only with
        // blending on.
        const double a2 = a + 0.2 * (b - a), b2 = b - 0.2 * (b - a);
        band(a, a2, kClear, scaleZoneColors[i]);
        band(a2, b2, scaleZoneColors[i], scaleZoneColors[i]);
        band(b2, b, scaleZoneColors[i], kClear);
    }
    // The outline takes length L along the slanted edge, while the bands use the plain product
    // with alpha. The opening is small enough for the two to agree closely: at width 1000 the
    // corner lies at (499.1, 29.98) against (500, 30).
    const double L = sl.length, lc = L * std::cos(alpha), ls = L * std::sin(alpha);
    glColor3f(0.1f, 0.1f, 1.0f);
    glBegin(GL_LINE_LOOP);
    glVertex2d(sx, sy);
    glVertex2d(sx + lc, sy + ls);
    glVertex2d(sx + lc, sy - ls);
    glEnd();
    glColor3f(0.5f, 0.5f, 1.0f);
    glBegin(GL_LINE_LOOP);
    glVertex2d(sx - 1, sy);
    glVertex2d(sx + lc, sy + ls + 1);
    glVertex2d(sx + lc + 1, sy + ls + 1);
    glVertex2d(sx + lc + 1, sy - ls - 1);
    glVertex2d(sx + lc, sy - ls - 1);
    glEnd();
    glEnable(GL_DEPTH_TEST);
    if (pick) {
        glPopName();
        glPopName();
    }
}

// ---- the compass

void drawCompass(ScaleWIM* node, int coordSystem, const double right[3], const double up[3],
                 const double back[3])
{
    // GL reads the array column by column, so x is mapped to right, y to up and z to back. The
    // disc and the model use it; the rings and ticks are turned by the coordinate system instead.
    const double m[16] = {right[0], right[1], right[2], 0, up[0], up[1], up[2], 0,
                          back[0],  back[1],  back[2],  0, 0,     0,     0,     1};
    glDisable(GL_LIGHTING);
    glDepthFunc(GL_LEQUAL);
    glPushMatrix();

    // The translucent disc must not write depth, or it would hide the parts of the rings and ticks
    // drawn behind it later.
    glDepthMask(GL_FALSE);
    glColor4f(0.8f, 0.8f, 0.5f, 0.5f);
    glPushMatrix();
    glMultMatrixd(m);
    // Lays the disc, which GLU builds in the xy plane, into the plane of right and back.
    glRotated(90.0, 1, 0, 0);
    glScaled(0.3, 0.3, 1);
    GLUquadric* disc = gluNewQuadric();
    gluQuadricDrawStyle(disc, GLU_FILL);
    gluQuadricNormals(disc, GLU_SMOOTH);
    gluDisk(disc, 0.0, 1.0, 40, 1);
    gluDeleteQuadric(disc);
    glPopMatrix();
    glDepthMask(GL_TRUE);

    glPushMatrix();
    turnIntoCoordSystem(coordSystem);
    if (coordSystem == kCoordEquatorial)
        glColor4f(0.8f, 0.6f, 0.6f, 0.8f);
    else if (coordSystem == kCoordSupergalactic)
        glColor4f(0.7f, 0.7f, 1.0f, 0.8f);
    else
        glColor4f(0.5f, 1.0f, 1.0f, 0.8f);
    glLineWidth(1.5f);

    glPushMatrix();
    glScaled(0.3, 0.3, 1);
    unitCircle();
    glPopMatrix();

    glPushMatrix();
    // Stands the second circle upright through the heading: its x axis points along the heading
    // and its y axis towards the pole. On it one red point marks the pitch and the other the
    // heading on the level ring. A pitch of 30 degrees puts the first at (0.866, 0.5), a height of
    // 0.15 after scaling.
    glRotated(craftHeading, 0, 0, 1);
    glRotated(90.0, 1, 0, 0);
    glScaled(0.3, 0.3, 1);
    unitCircle();
    glPushAttrib(GL_CURRENT_BIT | GL_POINT_BIT);
    glColor4f(1, 0, 0, 1);
    glPointSize(4.0f);
    glDepthFunc(GL_ALWAYS);
    const double p = craftPitch * kPi / 180.0;
    glBegin(GL_POINTS);
    glVertex3d(std::cos(p), std::sin(p), 0);
    glVertex3d(1, 0, 0);
    glEnd();
    glPopAttrib();
    glPopMatrix();
    // The attribute pop restores colour and point size but not the depth function, which is
    // therefore set back by hand.
    glDepthFunc(GL_LEQUAL);

    for (int latitude : {-90, 90}) {
        char text[16];
        std::snprintf(text, sizeof text, latitude < 0 ? "S%d" : "N%d", 90);
        glPushMatrix();
        // All three axes are scaled here, unlike for the rings: the turn below carries the x axis
        // onto z, and an unscaled z would put the pole marks at 1 instead of 0.3.
        glScaled(0.3, 0.3, 0.3);
        glRotated(latitude, 0, -1, 0);
        glPushMatrix();
        glTranslated(1.2, 0, 0);
        glLineWidth(1.0f);
        drawBillboardText(text, 0.0005f, kAlignCentre, 0);
        glPopMatrix();
        glPushMatrix();
        glTranslated(1, 0, 0);
        glLineWidth(2.0f);
        segment(-0.15, 0, 0, 0, 0, 0);
        glPopMatrix();
        glPopMatrix();
    }

    // Stops at 354 because 360 would draw the tick and label of 0 a second time. Steps of 6 meet
    // all multiples of 30 and 90, which the longer ticks and the labels depend on.
    for (int a = 0; a <= 354; a += 6) {
        double length = 0;
        float width = 1;
        compassTick(a, &length, &width);
        glPushMatrix();
        glScaled(0.3, 0.3, 1);
        glRotated(a, 0, 0, 1);
        glPushMatrix();
        glTranslated(1, 0, 0);
        glLineWidth(width);
        // Runs inwards from the ring, since the origin has been moved to its rim: a tick of length
        // 0.21 covers radius 0.79 to 1.
        segment(-length, 0, 0, 0, 0, 0);
        glPopMatrix();
        const std::string text = compassTickLabel(coordSystem, a);
        if (!text.empty()) {
            glPushMatrix();
            glTranslated(1.2, 0, 0);
            glLineWidth(1.0f);
            drawBillboardText(text.c_str(), 0.0005f, kAlignCentre, 0);
            glPopMatrix();
        }
        glPopMatrix();
    }
    glPopMatrix();
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);

    // The model is read on first use and kept on the node. If reading fails the pointer stays
    // null, so the next call tries again. The early return must turn depth writing back on and pop
    // the outer matrix, or both would leak into later drawing.
    if (!node->compassModel) {
        char path[64];
        std::snprintf(path, sizeof path, "%s/objdata/compass.obj", "data");
        node->compassModel = glmReadOBJ(path);
        if (!node->compassModel) {
            std::fprintf(stderr, "Err: reading compass model [%s]\n", path);
            glDepthMask(GL_TRUE);
            glPopMatrix();
            return;
        }
        glmLoadTextures(node->compassModel);
    }
    glPushMatrix();
    glMultMatrixd(m);
    // Turns the model so that its z axis points along up and its y axis opposite to back, that is,
    // ahead.
    glRotated(-90.0, 1, 0, 0);
    glScaled(0.21, 0.3, 1);
    glmDraw(node->compassModel, GLM_TEXTURE | GLM_COLOR);
    glPopMatrix();
    glDepthMask(GL_TRUE);
    glPopMatrix();
}

void printWIMHelp()
{
    std::fprintf(stderr, "\nHelp\n----\n");
    for (const std::string& line : wimHelpMouseLines())
        std::fprintf(stderr, "%s\n", line.c_str());
    std::fprintf(stderr, "\n");
    // Two passes over one list print the function keys first and then the others, each group in
    // list order. The test needs the F as fourth character, so "   PG up/down", with the same
    // three blanks, goes to the second group.
    const std::vector<std::string>& keys = wimHelpKeyLines();
    for (const std::string& line : keys)
        if (line.compare(0, 4, "   F") == 0)
            std::fprintf(stderr, "%s\n", line.c_str());
    std::fprintf(stderr, "\n");
    for (const std::string& line : keys)
        if (line.compare(0, 4, "   F") != 0)
            std::fprintf(stderr, "%s\n", line.c_str());
}
