// Text labels of stars and the anchor, the stroke text they and the constellation names use,
// and the placement of far objects around the eye that constellations and planets share.

#include "starlist/labels.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "starlist/starlist.h"

namespace {

// Room for 127 characters and the terminator; snprintf cuts a longer label.
constexpr int kLabelTextSize = 128;
constexpr int kAnchorHD = -2;

// A name field may fill its array with no terminator, so the count stops at size and serves as the
// precision of %.*s.
int fieldLength(const char* s, std::size_t size)
{
    return static_cast<int>(strnlen(s, size));
}

}  // namespace

// The eye formula needs the upper 3x3 to be a pure rotation, since it uses the transpose as the
// inverse. With no rotation and translation (0, 0, -5), the eye is (0, 0, 5) and viewDir (0, 0,
// -1).
EyeFrame eyeFrameOf(const double m[16], double scale)
{
    EyeFrame f;
    // The size is taken from f.m because the parameter m is only a pointer.
    std::memcpy(f.m, m, sizeof f.m);
    // Column-major: column c of the rotation is m[4c..4c+2], the translation m[12..14].
    const double* t = m + 12;
    double e[3];
    for (int c = 0; c < 3; ++c)
        e[c] = -(m[4 * c] * t[0] + m[4 * c + 1] * t[1] + m[4 * c + 2] * t[2]);
    f.eyePos = PowerVec{e[0], e[1], e[2], scale};
    f.viewDir[0] = -m[2];
    f.viewDir[1] = -m[6];
    f.viewDir[2] = -m[10];
    f.eye = prepareEye(f.eyePos);
    return f;
}

EyeFrame currentEyeFrame(double scale)
{
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    return eyeFrameOf(m, scale);
}

double clampedVertex(const RelStar& r, double scale, double out[3])
{
    // No direction exists at the eye; a power of ten of the returned value is 0, so anything sized
    // by it vanishes.
    if (r.zero) {
        out[0] = out[1] = out[2] = 0.0;
        return -DBL_MAX;
    }
    // Decades above the drawing unit: with rel.p = 16 and scale = 10, d is 6, so the vertex is
    // pulled in along its direction to 10^3.5, about 3162 units.
    const double d = r.rel.p - scale;
    if (d > kFarObjectDecades) {
        const double f = std::pow(10.0, kFarObjectDecades);
        out[0] = r.rel.x * f;
        out[1] = r.rel.y * f;
        out[2] = r.rel.z * f;
        return kFarObjectDecades;
    }
    out[0] = r.sum[0] * r.factor;
    out[1] = r.sum[1] * r.factor;
    out[2] = r.sum[2] * r.factor;
    return d;
}

double placeClamped(const PowerVec& pos, const EyeFrame& f, double out[3])
{
    RelStar r;
    relativeToEye(pos, f.eye, &r);
    return clampedVertex(r, f.eye.scale, out);
}

// Overwrites the current matrix, so callers push first. It suits vertices from placeClamped, which
// are already relative to the eye.
void loadRotationOnly(const double m[16])
{
    double r[16];
    std::memcpy(r, m, sizeof r);
    r[12] = r[13] = r[14] = 0.0;
    glLoadMatrixd(r);
}

bool starLabelText(const StarObj& s, int mode, char* out, std::size_t cap)
{
    // With cap 0 not even the terminator may be written.
    if (cap > 0)
        out[0] = '\0';
    const int nameLen = fieldLength(s.name, sizeof s.name);
    const int constLen = fieldLength(s.constellName, sizeof s.constellName);
    const int codeLen = fieldLength(s.constellCode, sizeof s.constellCode);
    // A leading '-' marks a star without a constellation designation, so the bracketed part is
    // left out.
    const bool unmarked = s.constellName[0] == '-';
    if (mode == 1) {
        if (unmarked)
            std::snprintf(out, cap, " %.*s", nameLen, s.name);
        else
            std::snprintf(out, cap, " %.*s (%.*s %.*s)", nameLen, s.name, constLen, s.constellName, codeLen,
                          s.constellCode);
        return true;
    }
    if (mode == 2) {
        if (unmarked)
            std::snprintf(out, cap, " HD%d", s.hd);
        else
            std::snprintf(out, cap, " HD%d (%.*s %.*s)", s.hd, constLen, s.constellName, codeLen, s.constellCode);
        return true;
    }
    return false;
}

// Align 1 ends the text at the current origin, 2 centres it there, and other values start it
// there.
void StarList::drawLabelText(const char* text, float size, int align)
{
    if (!text)
        return;
    glPushMatrix();
    float width = 0.0f;
    if (align != 3) {
        // A blank of the stroke font has no advance of its own here: it is measured as '-'.
        for (const char* c = text; *c; ++c)
            width += glutStrokeWidthf(GLUT_STROKE_MONO_ROMAN, *c == ' ' ? '-' : static_cast<unsigned char>(*c));
    }
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // Facing the viewer: the rotation and scale replaced by the text size.
    m[0] = size;
    m[1] = m[2] = 0.0;
    m[4] = 0.0;
    m[5] = size;
    m[6] = 0.0;
    m[8] = m[9] = 0.0;
    m[10] = 1.0;
    // The rotation is gone, so the shift runs along the screen's horizontal: width 400 at size
    // 0.01 moves the start by 4 units, or by 2 when centred.
    if (align == 1)
        m[12] -= double(width) * size;
    else if (align == 2)
        m[12] -= 0.5 * double(width) * size;
    glLoadMatrixd(m);
    glDepthFunc(GL_LEQUAL);
    // Each character also translates the matrix by its advance, which places the next one; the
    // outer push and pop undo this.
    for (const char* c = text; *c; ++c)
        glutStrokeCharacter(GLUT_STROKE_MONO_ROMAN, static_cast<unsigned char>(*c));
    glDepthFunc(GL_LESS);
    glPopMatrix();
}

// Empty text suppresses the marker as well as the words, but the error bar can still be drawn.
void StarList::drawLabel(const StarObj* star, double scale, const char* text, int withErrBar)
{
    if (!star || !text) {
        std::fprintf(stderr, "Err (drawLabelOfStar): NULL input parameter\n");
        return;
    }
    glPushMatrix();
    // The frame must be read before loadRotationOnly replaces the matrix.
    const EyeFrame f = currentEyeFrame(scale);
    double at[3];
    const double d = placeClamped(star->pos, f, at);
    // Size grows with the drawn distance, so the label keeps its apparent size: d = 2 and
    // label_scale 1 give 100 / 75, about 1.33 units.
    const double s = std::pow(10.0, d) / 75.0 * params.label_scale;
    loadRotationOnly(f.m);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);

    if (star->hd == kAnchorHD) {
        if (text[0] != '\0') {
            glTranslated(at[0], at[1], at[2]);
            const double h = 0.5 * s;
            glBegin(GL_LINES);
            glVertex3d(-h, 0.0, 0.0);
            glVertex3d(h, 0.0, 0.0);
            glVertex3d(0.0, -h, 0.0);
            glVertex3d(0.0, h, 0.0);
            glVertex3d(0.0, 0.0, -h);
            glVertex3d(0.0, 0.0, h);
            glEnd();
            drawLabelText(text, float(0.008 * s), 3);
        }
    } else {
        if (text[0] != '\0') {
            glPushMatrix();
            glTranslated(at[0], at[1], at[2]);
            glutWireCube(s);
            drawLabelText(text, float(0.008 * s), 3);
            glPopMatrix();
        }
        const double err = star->distErr;
        if (withErrBar && err > 0.001) {
            // Along the line of sight from the catalogue origin, at true scale.
            PowerVec dir = star->pos;
            dir.p -= scale;
            // The bar is limited to stars between 0.1 and about 3162 drawing units from the
            // origin.
            if (powerVecNormalize(powerVecData(dir)) > 0 && dir.p > -1.0 && dir.p < kFarObjectDecades) {
                const double fd = std::pow(10.0, dir.p);
                // distErr is a fraction of the distance: 0.2 at 100 units spans 80 to 120. From 1
                // upwards the near end stays at the origin instead of passing behind it.
                const double nearF = err < 1.0 ? (1.0 - err) * fd : 0.0;
                const double farF = (1.0 + err) * fd;
                const double nearEnd[3] = {dir.x * nearF, dir.y * nearF, dir.z * nearF};
                const double farEnd[3] = {dir.x * farF, dir.y * farF, dir.z * farF};
                // Back to the caller's matrix, because the bar's ends are measured from the
                // catalogue origin, not the eye. The push afterwards keeps the final pop balanced.
                glPopMatrix();
                glColor4f(0.8f, 0.2f, 0.2f, 1.0f);
                glBegin(GL_LINES);
                glVertex3dv(nearEnd);
                glVertex3dv(farEnd);
                glEnd();
                glPointSize(4.0f);
                glBegin(GL_POINTS);
                glVertex3dv(nearEnd);
                glVertex3dv(farEnd);
                glEnd();
                glPointSize(1.0f);
                glPushMatrix();
            }
        }
    }
    // Both are switched on whatever their state at entry, so a caller drawing unlit must disable
    // them again.
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glPopMatrix();
}

void StarList::drawLabelOfStar(const StarObj* star, double scale, int mode, int withErrBar)
{
    if (!star) {
        std::fprintf(stderr, "Err (drawLabelOfStar): NULL input parameter\n");
        return;
    }
    // Mode 0 asks for the error bar alone; an unknown mode draws nothing at all.
    if (mode == 0) {
        drawLabel(star, scale, "", withErrBar);
        return;
    }
    char text[kLabelTextSize];
    if (starLabelText(*star, mode, text, sizeof text))
        drawLabel(star, scale, text, withErrBar);
}

void StarList::drawLabelOfStar(int index, double scale, int mode, int withErrBar)
{
    // Checked before the element's address is formed; numStars itself is already out of range.
    if (index < 0 || index >= numStars) {
        std::fprintf(stderr, "Err (drawLabelOfStar): starID out of range\n");
        return;
    }
    drawLabelOfStar(&stars[index], scale, mode, withErrBar);
}

void StarList::drawLabelOfStar(int index, double scale, const char* text, int withErrBar)
{
    if (index < 0 || index >= numStars) {
        std::fprintf(stderr, "Err (drawLabelOfStar): starID out of range\n");
        return;
    }
    drawLabel(&stars[index], scale, text, withErrBar);
}
