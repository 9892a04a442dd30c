/*
 * Draws the toolkit's lines, boxes and bitmap text with OpenGL and GLUT and measures text. Lines
 * and outlines all come down to fillRect, so they share its pixel rule. The functions pass colour
 * on through OpenGL's current colour, so color() or grey() has to come before the shape or text it
 * is meant for.
 */
#include "toolkit/draw.h"

#include <GL/glut.h>

namespace glui_draw {

namespace {
void* const kFont = GLUT_BITMAP_HELVETICA_12;

// Plain char may be signed, so without the cast a character such as 0xE9 would be negative and
// count as a control character.
bool drawable(char c) { return static_cast<unsigned char>(c) >= 32; }
}  // namespace

void color(const unsigned char rgb[3]) { glColor3ub(rgb[0], rgb[1], rgb[2]); }

void color(const unsigned char rgb[3], float factor)
{
    glColor3f(rgb[0] / 255.0f * factor, rgb[1] / 255.0f * factor, rgb[2] / 255.0f * factor);
}

void grey(int level)
{
    const GLubyte g = static_cast<GLubyte>(level);
    glColor3ub(g, g, g);
}

void fillRect(int x1, int y1, int x2, int y2)
{
    // glRecti would also fill a rectangle with swapped corners, so empty and reversed ones are
    // stopped here.
    if (x2 <= x1 || y2 <= y1)
        return;
    glRecti(x1, y1, x2, y2);
}

// Both ends are included, hence the + 1: hline(2, 5, 3) fills pixels 2 to 5 of row 3.
void hline(int x1, int x2, int y) { fillRect(x1, y, x2 + 1, y + 1); }

void vline(int x, int y1, int y2) { fillRect(x, y1, x + 1, y2 + 1); }

void lineRect(int x1, int y1, int x2, int y2)
{
    hline(x1, x2, y1);
    hline(x1, x2, y2);
    vline(x1, y1, y2);
    vline(x2, y1, y2);
}

void dottedRect(int x1, int y1, int x2, int y2)
{
    // Pixel by pixel, so that the dots fall on the same pixels on every driver.
    glBegin(GL_POINTS);
    for (int x = x1; x <= x2; x += 2) {
        // The half puts each point at the centre of its pixel, away from the edge where rounding
        // could pick a neighbour.
        glVertex2f(x + 0.5f, y1 + 0.5f);
        glVertex2f(x + 0.5f, y2 + 0.5f);
    }
    for (int y = y1; y <= y2; y += 2) {
        glVertex2f(x1 + 0.5f, y + 0.5f);
        glVertex2f(x2 + 0.5f, y + 0.5f);
    }
    glEnd();
}

// Draws s[from] up to s[to - 1] and stops early at the terminator. from must not lie beyond the
// terminator.
void textRange(int x, int y, const char* s, int from, int to)
{
    if (!s)
        return;
    glRasterPos2i(x, y);
    for (int i = from; i < to && s[i]; ++i)
        if (drawable(s[i]))
            glutBitmapCharacter(kFont, static_cast<unsigned char>(s[i]));
}

void text(int x, int y, const char* s)
{
    if (!s)
        return;
    glRasterPos2i(x, y);
    for (const char* p = s; *p; ++p)
        if (drawable(*p))
            glutBitmapCharacter(kFont, static_cast<unsigned char>(*p));
}

// Skipped characters have width 0, so measured widths agree with what is drawn.
int charWidth(char c)
{
    return drawable(c) ? glutBitmapWidth(kFont, static_cast<unsigned char>(c)) : 0;
}

int textWidth(const char* s)
{
    int width = 0;
    for (const char* p = s; p && *p; ++p)
        width += charWidth(*p);
    return width;
}

}  // namespace glui_draw
