/*
 * Draws axes, cubes, labels, grids and screen text with fixed-function GL, placing them through
 * the matrix stack. Cube scales follow from the eye's distance, read back from the modelview
 * matrix, and the choice of grid spheres and labels follows from the field of view; that
 * arithmetic sits in functions that issue no GL calls. Text ends in GLUT stroke characters, which
 * advance the modelview matrix as they draw, so the order of pushes, moves and strings matters.
 * State is mostly set back to fixed values such as GL_LESS and line width 1, not to what the
 * caller had.
 */
#include "tools/kelvanor/core/overlays.h"

#include "foundation/powervec.h"
#include "movie/camera.h"
#include "movie/movierecord.h"
#include "tools/kelvanor/core/viewerstate.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Bounds the static tables of the wire sphere, which hold one more entry than this because their
// loops include both ends.
constexpr int kMaxSphereSteps = 512;
constexpr int kLabelSize = 256;

// Truncation toward zero, as the cube exponents and grid labels need it.
int truncInt(double x) { return static_cast<int>(x); }

// The cast keeps bytes above 127 from reaching GLUT as negative character codes where char is
// signed.
int strokeWidth(void* font, char c) { return glutStrokeWidth(font, static_cast<unsigned char>(c)); }

// Each stroke character translates the modelview matrix by its own width, so the matrix ends up
// after the last character. Callers that need the old origin must push the matrix first.
void strokeString(void* font, const char* s)
{
    for (; *s; ++s)
        glutStrokeCharacter(font, static_cast<unsigned char>(*s));
}

// Width of a text in GLUT_STROKE_MONO_ROMAN with blanks measured as '-', moved by the
// alignment and the offset (in widths of '-').
float alignedMonoWidth(const char* text, int align, int offset)
{
    // Left alignment starts at 0, centring moves back by half the width and anything else by the
    // whole width. With four characters of width W, centring gives -2W, and an offset of 1 then
    // makes it -W.
    float w = 0.0f;
    if (align != kAlignLeft) {
        int sum = 0;
        for (const char* c = text; *c; ++c)
            sum += strokeWidth(GLUT_STROKE_MONO_ROMAN, *c == ' ' ? '-' : *c);
        w = -static_cast<float>(sum);
        if (align == kAlignCentre)
            w /= 2.0f;
    }
    return w + offset * strokeWidth(GLUT_STROKE_MONO_ROMAN, '-');
}

// The log10 distance in metres of the eye from the current origin.
double eyeLogDistance()
{
    // With a modelview matrix of rotation R and translation t, the eye sits at -R^T t in local
    // coordinates; each pass of the loop is the dot product of t with one matrix column. This
    // holds only while the matrix has no scaling, so call it before any glScale. Reading the
    // matrix is also not allowed between glBegin and glEnd.
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    double e[4];
    for (int i = 0; i < 3; ++i)
        e[i] = -(m[12] * m[4 * i] + m[13] * m[4 * i + 1] + m[14] * m[4 * i + 2]);
    // The vector is in scene units, so its exponent starts at the scene's log scale; after
    // normalizing, the exponent alone carries the log distance.
    e[3] = currLogScale;
    powerVecNormalize(e);
    return e[3];
}

// logDist is in log10 of the cube's own unit, while unitLog is the log10 of that unit in metres.
void drawCubesAround(double logDist, double unitLog, const char* unit)
{
    CubeFade cubes[7];
    int n = powerCubeFades(logDist, cubes);
    for (int i = 0; i < n; ++i) {
        glPushMatrix();
        // Turns a side of 10^k units into scene units. For parsecs, k = 0 at a currLogScale of
        // 16.4894 gives a side of exactly 1.
        double s = std::pow(10.0, cubes[i].k - currLogScale + unitLog);
        glScaled(s, s, s);
        drawLabelledCube(cubes[i].k, cubeAlpha * static_cast<float>(cubes[i].alpha), unit);
        glPopMatrix();
    }
}

// Replaces the alpha of the current colour and keeps its red, green and blue, so a grid's hue has
// to be set only once. It reads GL state and so must stay outside glBegin and glEnd.
void setAlpha(float alpha)
{
    float c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    glColor4f(c[0], c[1], c[2], alpha);
}

}  // namespace

// Draws unit-length axes in red, green and blue from the current origin, so their size follows the
// caller's scaling. The labels sit just past the tips at 1.1.
void drawAxes(int labelled, const char* prefix, float labelScale)
{
    glLineWidth(3.0f);
    glBegin(GL_LINES);
    glColor4f(0.8f, 0.2f, 0.2f, 0.8f);
    glVertex3f(0, 0, 0);
    glVertex3f(1, 0, 0);
    glColor4f(0.0f, 0.8f, 0.0f, 0.8f);
    glVertex3f(0, 0, 0);
    glVertex3f(0, 1, 0);
    glColor4f(0.3f, 0.3f, 1.0f, 0.8f);
    glVertex3f(0, 0, 0);
    glVertex3f(0, 0, 1);
    glEnd();
    glLineWidth(1.0f);
    if (!labelled)
        return;

    char text[kLabelSize];
    float size = 0.001f * labelScale;
    glPushMatrix();
    std::snprintf(text, sizeof text, "%sx", prefix);
    glTranslatef(1.1f, 0, 0);
    glColor4f(0.8f, 0.2f, 0.2f, 1.0f);
    drawBillboardText(text, size, kAlignCentre, 0);
    std::snprintf(text, sizeof text, "%sy", prefix);
    // The moves accumulate because the billboard text restores its own matrix: this one takes back
    // the x step before going up y, and the next does the same for y and z.
    glTranslatef(-1.1f, 1.1f, 0);
    glColor4f(0.0f, 0.8f, 0.0f, 0.8f);
    drawBillboardText(text, size, kAlignCentre, 0);
    std::snprintf(text, sizeof text, "%sz", prefix);
    glTranslatef(0, -1.1f, 1.1f);
    glColor4f(0.5f, 0.5f, 1.0f, 0.8f);
    drawBillboardText(text, size, kAlignCentre, 0);
    glPopMatrix();
}

// Writes the power as a base, a half-size raised exponent and the unit, centred on the current
// origin; exponent 0 gives a plain "1" and the unit. It moves and scales the modelview matrix
// without restoring it, so the caller must push and pop around it.
void drawPowerLabel(int exponent, float size, const char* unit)
{
    const char* base = exponent != 0 ? "10" : "1";
    int width = 0;
    for (const char* c = base; *c; ++c)
        width += strokeWidth(GLUT_STROKE_ROMAN, *c);
    for (const char* c = unit; *c; ++c)
        width += strokeWidth(GLUT_STROKE_ROMAN, *c);

    char expText[32] = "";
    int expWidth = 0;
    if (exponent != 0) {
        std::snprintf(expText, sizeof expText, "%d", exponent);
        // Digits count at half width to match the 0.5 scale below, and the sum is cut to an
        // integer after each one. Two digits of width 105 give 52, then 104.
        for (const char* c = expText; *c; ++c)
            expWidth = truncInt(expWidth + 0.5 * strokeWidth(GLUT_STROKE_ROMAN, *c));
        width += expWidth;
    }

    glTranslatef(-size * width / 2.0f, 0, 0);
    glScalef(size, size, size);
    strokeString(GLUT_STROKE_ROMAN, base);
    if (exponent != 0) {
        // The push and pop discard the advance made at half scale and raised height; the
        // translation after the pop then moves the pen past the exponent by the measured width, so
        // the unit follows on the baseline.
        glPushMatrix();
        glTranslatef(0, 0.75f * strokeWidth(GLUT_STROKE_ROMAN, '-'), 0);
        glScalef(0.5f, 0.5f, 0.5f);
        strokeString(GLUT_STROKE_ROMAN, expText);
        glPopMatrix();
        glTranslatef(static_cast<float>(expWidth), 0, 0);
    }
    strokeString(GLUT_STROKE_ROMAN, unit);
    // Ends the GL_LEQUAL setting that drawLabelledCube makes before calling here.
    glDepthFunc(GL_LESS);
}

// Draws a cube of side 1 about the origin, so the caller's scale sets its real size. The label's
// rotations and moves stay in the modelview matrix, which is why callers wrap each cube in a push
// and pop.
void drawLabelledCube(int exponent, float alpha, const char* unit)
{
    // Alpha scales the colour channels as well, so a fading cube also darkens instead of relying
    // on blending alone.
    float a = 0.8f * alpha;
    glColor4f(a, a, 0.0f, a);
    glDepthFunc(GL_LEQUAL);
    for (float z : {0.5f, -0.5f}) {
        glBegin(GL_LINE_LOOP);
        glVertex3f(0.5f, 0.5f, z);
        glVertex3f(0.5f, -0.5f, z);
        glVertex3f(-0.5f, -0.5f, z);
        glVertex3f(-0.5f, 0.5f, z);
        glEnd();
    }
    glBegin(GL_LINES);
    for (float x : {0.5f, -0.5f}) {
        for (float y : {0.5f, -0.5f}) {
            glVertex3f(x, y, 0.5f);
            glVertex3f(x, y, -0.5f);
        }
    }
    glEnd();

    glRotatef(90.0f, 0, 0, -1);
    glTranslatef(0, -0.65f, -0.7f);
    glRotatef(90.0f, 1, 0, 0);
    glColor4f(a, a, a, a);
    drawPowerLabel(exponent, 0.0015f, unit);
}

// The fade is positive only for exponents less than 2 away from logDist - 0.5, so at most four of
// the seven candidates pass. For logDist = 5 the candidates are 2 to 8 and the centre is 4.5: 3
// and 6 get fade 0.25 and alpha 0.5, 4 and 5 get 0.75 and about 0.87, and the others are dropped.
int powerCubeFades(double logDist, CubeFade out[7])
{
    // Truncation rounds up for negative values, but the range still covers the passing exponents:
    // -4.9 gives -4, and the lowest one that passes around the centre -2.4 is also -4.
    int k0 = truncInt(logDist - 3.0);
    int n = 0;
    for (int k = k0; k <= k0 + 6; ++k) {
        double fade = 1.0 - std::fabs(k - (logDist - 0.5)) / 2.0;
        if (fade > 0.0)
            out[n++] = {k, std::sqrt(fade)};
    }
    return n;
}

void drawMeterCubes()
{
    glLineWidth(2.0f);
    drawCubesAround(eyeLogDistance(), 0.0, "m");
    glLineWidth(1.0f);
}

void drawParsecCubes()
{
    glLineWidth(2.0f);
    // Subtracting the log of a parsec turns the distance in metres into parsecs, so the exponents
    // chosen are powers of ten parsecs; the second argument converts the sides back.
    drawCubesAround(eyeLogDistance() - kLogParsec, kLogParsec, "parsec");
    glLineWidth(1.0f);
}

// The centre is (x, y, z) times 10^p metres. With p = 11 and logScale = 10 it lies at 10 times (x,
// y, z) in the scene, and the cube k = 9 has side 0.1. Nothing is drawn when kmin exceeds kmax.
void drawCubeRange(double x, double y, double z, double p, double logScale, int kmin, int kmax)
{
    glLineWidth(1.5f);
    glPushMatrix();
    double f = std::pow(10.0, p - logScale);
    glTranslated(x * f, y * f, z * f);
    for (int k = kmin; k <= kmax; ++k) {
        glPushMatrix();
        double s = std::pow(10.0, k - logScale);
        glScaled(s, s, s);
        drawLabelledCube(k, cubeAlpha, "m");
        glPopMatrix();
    }
    glPopMatrix();
    glLineWidth(1.0f);
}

// Overwrites the rotation and scale part of the modelview matrix but keeps its translation, so the
// text stays at the current origin and faces the screen. As a result size is in eye units, and any
// scaling by the caller affects only the position.
void drawBillboardText(const char* text, float size, int align, int offset)
{
    glPushMatrix();
    float w = alignedMonoWidth(text, align, offset);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    m[0] = size;
    m[1] = m[2] = 0.0f;
    m[4] = 0.0f;
    m[5] = size;
    m[6] = 0.0f;
    m[8] = m[9] = 0.0f;
    m[10] = 1.0f;
    // The alignment shift is added in eye space, along the screen's horizontal, so it works the
    // same from any viewing direction.
    m[12] += w * size;
    glLoadMatrixf(m);
    glDepthFunc(GL_LEQUAL);
    strokeString(GLUT_STROKE_MONO_ROMAN, text);
    glDepthFunc(GL_LESS);
    glPopMatrix();
}

// Unlike the billboard text this turns with the scene: the quarter turn about x stands the letters
// up along z, reading along x. The shift comes after the scaling and is therefore in stroke units.
void drawRotatedText(const char* text, float size, int align, int offset)
{
    float w = alignedMonoWidth(text, align, offset);
    glPushMatrix();
    glRotatef(90.0f, 1, 0, 0);
    glScalef(size, size, 1.0f);
    glTranslatef(w, 0, 0);
    glDepthFunc(GL_LEQUAL);
    strokeString(GLUT_STROKE_MONO_ROMAN, text);
    glDepthFunc(GL_LESS);
    glPopMatrix();
}

// Coordinates are fractions of the viewport from its top left corner, since the projection runs y
// downward. On return depth testing is on and polygons are filled, whatever the caller had set.
void drawScreenRect(float x, float y, float w, float h, const float fill[4], int outline,
                    const float line[4])
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, 1, 1, 0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glColor4fv(fill);
    glRectf(x, y, x + w, y + h);
    if (outline) {
        glColor4fv(line);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glRectf(x, y, x + w, y + h);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    glEnable(GL_DEPTH_TEST);
    // The projection is popped first so that modelview is the current matrix mode on return.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Measures a text the way drawStrokeCharacters advances through it; both must be given the same
// blank, or aligned text drifts from its anchor.
float strokeTextStart(const char* text, float blank, int align, int offset)
{
    float w = 0.0f;
    if (align != kAlignLeft) {
        for (const char* c = text; *c; ++c)
            w -= *c == ' ' ? blank : static_cast<float>(strokeWidth(GLUT_STROKE_ROMAN, *c));
        if (align == kAlignCentre)
            w /= 2.0f;
    }
    return w + static_cast<float>(offset * strokeWidth(GLUT_STROKE_ROMAN, '-'));
}

void drawStrokeCharacters(const char* text, float blank)
{
    for (const char* c = text; *c; ++c) {
        if (*c == ' ')
            glTranslatef(blank, 0.0f, 0.0f);
        else
            glutStrokeCharacter(GLUT_STROKE_ROMAN, static_cast<unsigned char>(*c));
    }
}

void drawScreenText(const char* text, float x, float y, float size, int align, int offset)
{
    // The blank is in stroke units and grows with size, so on screen it goes with the square of
    // size: 0.0005 gives 100 units, or 0.05 of the viewport width.
    const float blank = 200000.0f * size;
    const float w = strokeTextStart(text, blank, align, offset);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The start offset is multiplied by size here because this move precedes the scaling. Flipping
    // y lets callers measure from the top while the letters stay upright.
    glTranslatef(w * size + x, 1.0f - y, 0);
    glScalef(size, size, size);
    // The text passes the depth test against anything already drawn.
    glDepthFunc(GL_ALWAYS);
    drawStrokeCharacters(text, blank);
    glDepthFunc(GL_LESS);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Draws the meridians as strips from pole to pole and the parallels as closed loops, from static
// tables that hold one slice count and one stack count with radius at a time. Calls that alternate
// between shapes rebuild the tables each time. Counts above the table size are reduced with a
// warning, and counts below 1 draw nothing.
void myGlutWireSphere(float radius, int slices, int stacks)
{
    static int tableSlices = 0;
    static float sliceCos[kMaxSphereSteps + 1];
    static float sliceSin[kMaxSphereSteps + 1];
    static int tableStacks = 0;
    static float tableRadius = 0.0f;
    static float stackCos[kMaxSphereSteps + 1];  // radius * cos
    static float stackSin[kMaxSphereSteps + 1];  // radius * sin

    if (stacks > kMaxSphereSteps) {
        std::fprintf(stderr, "warning (myGlutWireSphere): too many stacks.\n");
        stacks = kMaxSphereSteps;
    }
    if (slices > kMaxSphereSteps) {
        std::fprintf(stderr, "warning (myGlutWireSphere): too many slices.\n");
        slices = kMaxSphereSteps;
    }
    if (slices < 1 || stacks < 1)
        return;

    if (slices != tableSlices) {
        for (int i = 0; i <= slices; ++i) {
            double a = i * 2.0 * kPi / slices;
            sliceCos[i] = static_cast<float>(std::cos(a));
            sliceSin[i] = static_cast<float>(std::sin(a));
        }
        tableSlices = slices;
    }
    // The radius is folded into the stack tables, so a new radius rebuilds them but leaves the
    // slice tables valid.
    if (stacks != tableStacks || radius != tableRadius) {
        for (int j = 0; j <= stacks; ++j) {
            // Latitude runs from +90 degrees at j = 0 down to -90 at j = stacks.
            double a = (0.5 - static_cast<double>(j) / stacks) * kPi;
            stackCos[j] = static_cast<float>(radius * std::cos(a));
            stackSin[j] = static_cast<float>(radius * std::sin(a));
        }
        tableStacks = stacks;
        tableRadius = radius;
    }

    for (int i = 0; i < slices; ++i) {
        glBegin(GL_LINE_STRIP);
        for (int j = 0; j <= stacks; ++j)
            glVertex3f(sliceCos[i] * stackCos[j], sliceSin[i] * stackCos[j], stackSin[j]);
        glEnd();
    }
    // The first and last stacks are the poles, where a parallel would shrink to a point, so they
    // are left out.
    for (int j = 1; j < stacks; ++j) {
        glBegin(GL_LINE_LOOP);
        for (int i = 0; i < slices; ++i)
            glVertex3f(stackCos[j] * sliceCos[i], stackCos[j] * sliceSin[i], stackSin[j]);
        glEnd();
    }
}

// Neighbouring spheres cross-fade so that their alphas add up to a. At f = 30 and a = 0.5 the
// coarse one gets about 0.17 and the middle one 0.33; at exactly 25 the middle sphere alone is
// drawn, with the full alpha.
SkyGridFade skyGridFade(double f, double a)
{
    SkyGridFade g{};
    g.coarse.drawn = f > 25.0;
    g.coarse.alpha = f < 40.0 ? a * (f - 25.0) / 15.0 : a;
    g.middle.drawn = f < 40.0;
    g.middle.alpha = f > 25.0 ? a * (40.0 - f) / 15.0 : a * (f - 10.0) / 15.0;
    g.fine.drawn = f < 25.0;
    g.fine.alpha = f > 10.0 ? a * (25.0 - f) / 15.0 : a;
    return g;
}

// Minor labels fade in from 0 to full as the view narrows from 40 to 25 degrees. Below 25 the
// factor starts again at 0, because forEachGridLabel switches there to a finer set in which the
// former minor labels are major. The limits in both functions must therefore agree. Above 40 all
// labels are major and the factor has no effect.
double gridLabelMinorFactor(double f)
{
    if (f > 40.0)
        return 1.0;
    if (f > 25.0)
        return (40.0 - f) / 15.0;
    if (f > 10.0)
        return (25.0 - f) / 15.0;
    return 1.0;
}

// Chooses a spacing of 15, 5 or 2.5 degrees from the field of view. The text handed to fn lives in
// one buffer that the next label overwrites, so fn must use or copy it before returning.
void forEachGridLabel(int type, double f, const GridLabelFn& fn)
{
    char text[kLabelSize];
    // The points on the zero meridian and the equator carry the axis labels instead.
    auto skipped = [](int lon, int lat) {
        return (lon % 15 == 0 && lat == 0) || (lon == 0 && lat % 15 == 0);
    };

    if (f > 40.0) {
        for (int lon = 15; lon <= 345; lon += 15) {
            for (int lat = -90; lat <= 90; lat += 15) {
                if (lat == 0 || lat == 90 || lat == -90)
                    continue;
                if (type == 1)
                    std::snprintf(text, sizeof text, "(%dh,%d)", lon / 15, lat);
                else
                    std::snprintf(text, sizeof text, "(%d,%d)", lon, lat);
                fn(lon, lat, text, true);
            }
        }
    } else if (f > 25.0) {
        for (int lon = 0; lon <= 355; lon += 5) {
            for (int lat = -85; lat <= 85; lat += 5) {
                if (skipped(lon, lat))
                    continue;
                // Type 1 gives longitude in hours, 15 degrees each: 30 becomes "2h", while 20 is
                // no whole hour and becomes "1.33h".
                if (type == 1 && lon % 15 == 0)
                    std::snprintf(text, sizeof text, "(%dh,%d)", lon / 15, lat);
                else if (type == 1)
                    std::snprintf(text, sizeof text, "(%.2fh,%d)", lon / 15.0, lat);
                else
                    std::snprintf(text, sizeof text, "(%d,%d)", lon, lat);
                fn(lon, lat, text, lon % 15 == 0 && lat % 15 == 0);
            }
        }
    } else {
        // The loops end on reaching 360 and 90 within a tolerance, not on passing them. Steps of
        // 2.5 are exact in binary and land there; a step that misses the end would not stop.
        for (double lon = 0.0; std::fabs(lon - 360.0) > 0.001; lon += 2.5) {
            for (double lat = -87.5; std::fabs(lat - 90.0) > 0.001; lat += 2.5) {
                // Half-degree positions truncate to values that are not multiples of 5, such as
                // 7.5 to 7 and -87.5 to -87, so the modulo tests below tell them from the 5-degree
                // points. For type 1, longitude 7.5 and latitude 2.5 give "(0.50h,2.5)", a minor
                // label.
                int il = truncInt(lon);
                int ib = truncInt(lat);
                if (skipped(il, ib))
                    continue;
                char first[64];
                if (type == 1 && il % 15 == 0)
                    std::snprintf(first, sizeof first, "(%dh", il / 15);
                else if (type == 1)
                    std::snprintf(first, sizeof first, "(%.2fh", lon / 15.0);
                else if (il % 5 == 0)
                    std::snprintf(first, sizeof first, "(%d", il);
                else
                    std::snprintf(first, sizeof first, "(%.1f", lon);
                if (ib % 5 == 0)
                    std::snprintf(text, sizeof text, "%s,%d)", first, ib);
                else
                    std::snprintf(text, sizeof text, "%s,%.1f)", first, lat);
                fn(lon, lat, text, il % 5 == 0 && ib % 5 == 0);
            }
        }
    }
}

// Draws the spheres, then the labels along the zero meridian and the equator, then with detail the
// grid-point labels. On return lighting, texturing and depth writes are on, whatever they were
// before.
void drawSkyGrid(int type, int detail)
{
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    // Without depth writes the grid cannot hide anything drawn after it.
    glDepthMask(GL_FALSE);
    glLineWidth(1.0f);
    glPushMatrix();
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // Dropping the translation centres the grid on the eye, so it turns with the view but never
    // comes nearer.
    m[12] = m[13] = m[14] = 0.0;
    glLoadMatrixd(m);

    if (type == 1) {
        glRotatef(32.931377f, 0, 0, 1);
        glRotatef(-62.88218f, 1, 0, 0);
        glRotatef(77.14166f, 0, 0, 1);
        glColor4f(0.8f, 0.6f, 0.6f, 0.5f);
        glScalef(1.05f, 1.05f, 1.05f);
    } else if (type == 2) {
        glColor4f(0.5f, 0.8f, 0.8f, 0.5f);
    } else if (type == 3) {
        // GL reads matrices by column, so each row written here is the direction that one grid
        // axis takes.
        const double sg[16] = {-0.735742574804, 0.677261296414, 0.0, 0.0,
                               -0.074553778365, -0.080991471307, 0.9939225904, 0.0,
                               0.673145302109, 0.731271165817, 0.110081262225, 0.0,
                               0.0, 0.0, 0.0, 1.0};
        glMultMatrixd(sg);
        glColor4f(0.7f, 0.7f, 0.9f, 0.5f);
        glScalef(1.1f, 1.1f, 1.1f);
    }

    float colour[4];
    // The colour is read back instead of kept in a constant, so a type other than 1 to 3 uses the
    // caller's colour.
    glGetFloatv(GL_CURRENT_COLOR, colour);
    const float baseAlpha = colour[3];
    glDepthMask(GL_FALSE);
    SkyGridFade fade = skyGridFade(fovy, baseAlpha);
    if (fade.coarse.drawn) {
        setAlpha(static_cast<float>(fade.coarse.alpha));
        myGlutWireSphere(1000.0f, 24, 12);
    }
    if (fade.middle.drawn) {
        setAlpha(static_cast<float>(fade.middle.alpha));
        myGlutWireSphere(1000.0f, 72, 36);
    }
    if (fade.fine.drawn) {
        setAlpha(static_cast<float>(fade.fine.alpha));
        myGlutWireSphere(1000.0f, 144, 72);
    }
    setAlpha(baseAlpha);

    if (type == 1)
        glColor4f(1.0f, 0.6f, 0.6f, 0.8f);
    else if (type == 2)
        glColor4f(0.5f, 1.0f, 1.0f, 0.8f);
    else if (type == 3)
        glColor4f(0.7f, 0.7f, 1.0f, 0.8f);
    // Scaling with the field of view keeps labels at about the same size on screen while zooming:
    // 0.5 at 60 degrees, 0.25 at 30.
    const float size = static_cast<float>(0.5 * fovy / 60.0);
    char text[kLabelSize];

    for (int lat = -90; lat <= 90; lat += 15) {
        std::snprintf(text, sizeof text, "%d", lat);
        glPushMatrix();
        glRotatef(static_cast<float>(lat), 0, -1, 0);
        glTranslatef(1000.0f, 0, 0);
        drawBillboardText(text, size, kAlignCentre, 0);
        glPopMatrix();
    }
    // Starts at 15 because longitude 0 on the equator already carries the latitude label "0".
    for (int lon = 15; lon <= 345; lon += 15) {
        if (type == 1)
            std::snprintf(text, sizeof text, "%dh", lon / 15);
        else
            std::snprintf(text, sizeof text, "%d", lon);
        glPushMatrix();
        glRotatef(static_cast<float>(lon), 0, 0, 1);
        glTranslatef(1000.0f, 0, 0);
        drawBillboardText(text, size, kAlignCentre, 0);
        glPopMatrix();
    }

    if (detail) {
        float major[4], minor[4];
        glGetFloatv(GL_CURRENT_COLOR, major);
        for (int i = 0; i < 4; ++i)
            minor[i] = major[i];
        minor[3] = static_cast<float>(major[3] * gridLabelMinorFactor(fovy));
        const float pointSize = static_cast<float>(0.1 * fovy / 60.0);
        forEachGridLabel(type, fovy, [&](double lon, double lat, const char* label, bool isMajor) {
            glColor4fv(isMajor ? major : minor);
            glPushMatrix();
            // The last rotation issued acts first on the point: the x axis is raised to the
            // latitude and then swung round to the longitude.
            glRotated(lon, 0, 0, 1);
            glRotated(lat, 0, -1, 0);
            glTranslatef(1000.0f, 0, 0);
            drawBillboardText(label, pointSize, kAlignCentre, 0);
            glPopMatrix();
        });
    }

    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
    glPopMatrix();
}

// Works in coordinates from -1 to 1 across the viewport. Depth testing, lighting and texturing are
// left as the caller set them.
void drawHUD()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(-1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    if (showFrameNumber) {
        int frames = theMovie ? theMovie->getNumFrames() : 0;
        char text[kLabelSize];
        int n;
        if (doubleFrameRate)
            n = std::snprintf(text, sizeof text, "Frame %.1f/%d", currentFrame, 2 * frames - 2);
        else
            n = std::snprintf(text, sizeof text, "Frame %d/%d", truncInt(currentFrame), frames - 1);
        int keyFrame = 0;
        // Starting at 1 keeps the key-frame mark off unless the movie really reports an offset of
        // about 0.
        double offset = 1.0;
        // snprintf returns the length the text would have had, so n is checked against the buffer
        // before it is used as the place to append.
        if (theMovie && theMovie->frameToKeyFrame(currentFrame, &keyFrame, &offset) == 1 &&
            std::fabs(offset) < 1e-7 && n >= 0 && n < kLabelSize)
            std::snprintf(text + n, sizeof text - n, " (*)");
        glPushMatrix();
        glTranslatef(-0.93f, -0.93f, 0);
        glScalef(0.00085f, 0.00085f, 0.00085f);
        glColor4f(1.0f, 0.4f, 1.0f, 1.0f);
        strokeString(GLUT_STROKE_ROMAN, text);
        glPopMatrix();
        // currentCamera counts from 1, with 0 for no camera, hence the subtraction when indexing.
        // The name takes the colour set for the frame number.
        if (cameras && currentCamera > 0) {
            std::snprintf(text, sizeof text, "Camera: %s", cameras[currentCamera - 1].name);
            glPushMatrix();
            glTranslatef(-0.93f, 0.83f, 0);
            glScalef(0.00085f, 0.00085f, 0.00085f);
            strokeString(GLUT_STROKE_ROMAN, text);
            glPopMatrix();
        }
    }

    if (showScreenGrid) {
        glBegin(GL_LINES);
        // Nine lines each way, a quarter of the unit apart; even steps, at multiples of 0.5, take
        // the brighter colour.
        for (int i = -4; i <= 4; ++i) {
            if (i % 2 == 0)
                glColor4f(0.4f, 0.8f, 0.6f, 1.0f);
            else
                glColor4f(0.5f, 0.2f, 0.5f, 1.0f);
            float p = i / 4.0f;
            glVertex2f(p, -1.0f);
            glVertex2f(p, 1.0f);
            glVertex2f(-1.0f, p);
            glVertex2f(1.0f, p);
        }
        glEnd();
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
