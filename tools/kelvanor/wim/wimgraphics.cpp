#include "platform/bitmapfont.h"
#include "tools/kelvanor/wim/glyphfont.h"
#include "tools/kelvanor/wim/scalewim.h"

#include <GL/glu.h>

#include <cmath>

GLuint makeAlphaRamp(const float* alpha, int n, GLint wrap)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_1D, texture);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_ALPHA, n, 0, GL_ALPHA, GL_FLOAT, alpha);
    return texture;
}

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kCylinderBlue[3] = {0.0f, 0.66f, 1.0f};
constexpr int kFontFirst = 32;
constexpr int kFontCount = 96;

// The cap of the power cylinder: rings and spokes in the xy plane, radius 0.5.
void drawDiscGrid(int spokes, int rings)
{
    glColor4f(kCylinderBlue[0], kCylinderBlue[1], kCylinderBlue[2], 0.3f);
    for (int i = 1; i <= rings; ++i) {
        const double r = 0.5 * i / rings;
        // A strip back to its first point rather than a loop: Mesa replays long line loops of
        // a display list wrongly in selection and feedback mode, and can crash doing so.
        glBegin(GL_LINE_STRIP);
        for (int k = 0; k <= 180; ++k) {
            const double a = 2.0 * kPi * k / 180.0;
            glVertex3d(r * std::cos(a), r * std::sin(a), 0.0);
        }
        glEnd();
    }
    for (int a = 0; a < 360; a += 360 / spokes) {
        glPushMatrix();
        glRotatef(static_cast<float>(a), 0, 0, 1);
        glBegin(GL_LINES);
        glVertex3f(0, 0, 0);
        glVertex3f(0.5f, 0, 0);
        glEnd();
        glPopMatrix();
    }
}

// A wire cube of side 2 centred on the origin.
GLuint makeCubeList()
{
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glBegin(GL_LINE_STRIP);
    glVertex3f(-1, -1, 1);
    glVertex3f(1, -1, 1);
    glVertex3f(1, 1, 1);
    glVertex3f(-1, 1, 1);
    glVertex3f(-1, -1, 1);
    glVertex3f(-1, -1, -1);
    glVertex3f(1, -1, -1);
    glVertex3f(1, 1, -1);
    glVertex3f(-1, 1, -1);
    glVertex3f(-1, -1, -1);
    glEnd();
    glBegin(GL_LINES);
    glVertex3f(1, -1, 1);
    glVertex3f(1, -1, -1);
    glVertex3f(1, 1, 1);
    glVertex3f(1, 1, -1);
    glVertex3f(-1, 1, 1);
    glVertex3f(-1, 1, -1);
    glEnd();
    glEndList();
    return list;
}

// The translucent tube of radius 0.5 and height 1 with its alpha ramp, its bottom disc and
// the disc grid on its top.
GLuint makeCylinderList()
{
    float ramp[kCylinderRampSize];
    for (int i = 0; i < kCylinderRampSize; ++i)
        ramp[i] = cylinderRampAlpha(i);
    const GLuint texture = makeAlphaRamp(ramp, kCylinderRampSize, GL_REPEAT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    GLUquadric* quadric = gluNewQuadric();
    gluQuadricDrawStyle(quadric, GLU_FILL);
    gluQuadricNormals(quadric, GLU_SMOOTH);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glBindTexture(GL_TEXTURE_1D, texture);
    glRotatef(-90.0f, 1, 0, 0);
    glTranslatef(0, 0, -0.5f);
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_1D);
    glEnable(GL_TEXTURE_GEN_S);
    glColor4f(kCylinderBlue[0], kCylinderBlue[1], kCylinderBlue[2], 0.7f);
    gluCylinder(quadric, 0.5, 0.5, 1.0, 40, 40);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_GEN_S);
    glColor4f(kCylinderBlue[0], kCylinderBlue[1], kCylinderBlue[2], 0.1f);
    gluDisk(quadric, 0.0, 0.5, 40, 1);
    glTranslatef(0, 0, 1);
    drawDiscGrid(12, 3);
    glEndList();
    gluDeleteQuadric(quadric);
    return list;
}

// One face of the framed cube: four rectangles along the edges of the square at offset 0.5
// on the given axis, border 0.015 wide.
void frameFace(int axis, float sign)
{
    const float o = 0.5f, i = 0.5f - 0.015f;
    // Rectangles in (u, v) of the face plane.
    const float rects[4][4] = {{-o, i, o, o}, {-o, -o, o, -i}, {-o, -i, -i, i}, {i, -i, o, i}};
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    float n[3] = {0, 0, 0};
    n[axis] = sign;
    glNormal3fv(n);
    for (const auto& r : rects) {
        const float corners[4][2] = {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}};
        for (int k = 0; k < 4; ++k) {
            const int c = sign > 0 ? k : 3 - k;  // counter-clockwise seen from outside
            float p[3];
            p[axis] = sign * o;
            p[u] = corners[c][0];
            p[v] = corners[c][1];
            glVertex3fv(p);
        }
    }
}

GLuint makeFrameCubeList()
{
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glBegin(GL_QUADS);
    for (int axis = 0; axis < 3; ++axis) {
        frameFace(axis, 1.0f);
        frameFace(axis, -1.0f);
    }
    glEnd();
    glEndList();
    return list;
}

}  // namespace

float cylinderRampAlpha(int i)
{
    const int k = i < kCylinderRampSize / 2 ? i : kCylinderRampSize - 1 - i;
    const double d = 127.0 - k;
    return static_cast<float>(9.0 * d * d / (16.0 * 127.0 * 127.0));
}

void initWIMGraphics(ScaleWIM* node)
{
    node->boldFontBase = platformBitmapFontLists("Arial", 14, 600, kFontFirst, kFontCount).base;
    node->fontBase = platformBitmapFontLists("Helvetica", 14, 500, kFontFirst, kFontCount).base;
    // The result is not needed: without the font the texts draw with whatever is bound.
    glyphFontLoad("data/texturedata/font.tga");
    node->cubeList = makeCubeList();
    node->cylinderList = makeCylinderList();
    node->frameCubeList = makeFrameCubeList();
}
