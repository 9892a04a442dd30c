/*
 * Draws formatted text in a GLUT window as textured quads cut from a font image of 256 character
 * cells. Loading decodes a TGA file, uploads it as a texture and fills a shared table of cell
 * corners. The setter functions then write into one shared text state, which applies to the next
 * drawn string and is reset once that string is out. Drawing formats the text, saves the OpenGL
 * state it changes, asks the layout step for a scissor box and a list of quads, emits them and
 * puts the saved state back. The layout step makes no OpenGL calls, so it needs only the text, the
 * shared state and a viewport.
 */
#include "tools/kelvanor/wim/glyphfont.h"

#include <GL/freeglut.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>

namespace {

constexpr float kDefaultText[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kDefaultSecondary[4] = {0.5f, 0.5f, 0.5f, 1.0f};
constexpr int kDefaultSize = 12;
// Distance in pixels that the top edge of an italic glyph moves right. It is the same for every
// text size.
constexpr float kItalicShear = 8.0f;

// Settings of the next string.
struct TextState {
    // These initialisers are also the reset values, because the end of a string assigns a fresh
    // TextState over the shared one.
    int size = kDefaultSize;
    bool shadow = false;
    bool gradient = false;
    bool bold = false;
    bool region = false;
    float shear = 0.0f;
    int regionX = 0, regionY = 0, regionW = 0, regionH = 0;  // regionY is the lower edge
    float text[4] = {kDefaultText[0], kDefaultText[1], kDefaultText[2], kDefaultText[3]};
    float gradientColour[4] = {kDefaultSecondary[0], kDefaultSecondary[1],
                               kDefaultSecondary[2], kDefaultSecondary[3]};
    float shadowColour[4] = {kDefaultSecondary[0], kDefaultSecondary[1],
                             kDefaultSecondary[2], kDefaultSecondary[3]};
};

TextState g_text;                       // the one text state of every window
int g_rows = 16;                        // grid of the most recent load
int g_columns = 16;
float g_cells[256][2];                  // (s, t) of each code's cell
bool g_cellsMade = false;
GLuint g_lastTexture = 0;               // texture of the most recent load
std::map<int, GLuint> g_windowTextures; // the font texture of each GLUT window that loaded one

// Each entry holds the lower left corner of a cell, with codes running left to right from the top
// row. t grows upwards, hence the subtraction from 1. In a 16 by 16 grid code 65 is row 4, column
// 1, giving s = 1/16 = 0.0625 and t = 1 - 5/16 = 0.6875. The caller must make sure that rows *
// columns does not exceed 256, the size of the table.
void makeGlyphTable(int rows, int columns)
{
    g_rows = rows;
    g_columns = columns;
    int code = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c, ++code) {
            g_cells[code][0] = static_cast<float>(c) / columns;
            g_cells[code][1] = 1.0f - static_cast<float>(r + 1) / rows;
        }
    }
    g_cellsMade = true;
}

void setColour(float out[4], float r, float g, float b, float a)
{
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
}

// Accepts 2, 4, 8 and so on up to 512; 0, 1 and anything larger are refused.
bool powerOfTwoSide(int n)
{
    for (int side = 2; side <= 512; side *= 2)
        if (n == side)
            return true;
    return false;
}

struct FileCloser {
    // unique_ptr does not call its deleter on a null pointer, so a failed fopen never reaches
    // fclose.
    void operator()(std::FILE* fp) const { std::fclose(fp); }
};

// An escape after a backslash: the number of characters it takes after the backslash, with
// the state changed, or 0 when the text there is no escape.
int readEscape(const char* p, TextState& st)
{
    // sscanf does not count %n in its result, so n staying at -1 is what shows that the closing
    // bracket was missing.
    int n = -1;
    int r = 0, g = 0, b = 0, a = 0;
    switch (p[0]) {
    case 'c':
        // For "c(255 0 0)" the bracketed part is 9 characters, so n is 9 and the result is 10 with
        // the letter included. The colour is set only after the whole pattern has matched, so a
        // malformed escape leaves the state alone.
        if (std::sscanf(p + 1, "(%d %d %d)%n", &r, &g, &b, &n) == 3 && n > 0) {
            setColour(st.text, r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
            return 1 + n;
        }
        return 0;
    case 'a':
        if (std::sscanf(p + 1, "(%d %d %d %d)%n", &r, &g, &b, &a, &n) == 4 && n > 0) {
            setColour(st.text, r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
            return 1 + n;
        }
        return 0;
    case 'b':
        if (p[1] == '+' || p[1] == '-') {
            st.bold = p[1] == '+';
            return 2;
        }
        return 0;
    case 'i':
        if (p[1] == '+' || p[1] == '-') {
            st.shear = p[1] == '+' ? kItalicShear : 0.0f;
            return 2;
        }
        return 0;
    default:
        return 0;
    }
}

// Appends one quad with its position, cell and colours fixed now, so a later escape in the same
// string cannot alter glyphs already placed.
void addCopy(GlyphLayout& out, const TextState& st, unsigned char code, float x, float y,
             bool shadow)
{
    GlyphQuad q{};
    q.x = x;
    q.y = y;
    q.size = static_cast<float>(st.size);
    q.shear = st.shear;
    glyphCell(code, &q.s, &q.t);
    q.code = code;
    q.shadow = shadow;
    // A gradient runs from the gradient colour at the bottom edge to the text colour at the top. A
    // shadow is one flat colour even when the gradient is on.
    const float* lower = shadow ? st.shadowColour : st.gradient ? st.gradientColour : st.text;
    const float* upper = shadow ? st.shadowColour : st.text;
    std::memcpy(q.lower, lower, sizeof q.lower);
    std::memcpy(q.upper, upper, sizeof q.upper);
    out.quads.push_back(q);
}

void addGlyph(GlyphLayout& out, const TextState& st, unsigned char code, float px, float py)
{
    // The shadow goes in first so that the glyph is painted over it. Bold is a second copy one
    // pixel to the right, so its shadow moves 2 pixels instead of 1 to still show beyond that
    // copy.
    if (st.shadow)
        addCopy(out, st, code, px + (st.bold ? 2.0f : 1.0f), py + 1.0f, true);
    addCopy(out, st, code, px, py, false);
    if (st.bold)
        addCopy(out, st, code, px + 1.0f, py, false);
}

GLuint currentFontTexture()
{
    // A window that has loaded no font borrows the most recently loaded one; before any load the
    // result is 0, which is no texture.
    const auto it = g_windowTextures.find(glutGetWindow());
    return it != g_windowTextures.end() ? it->second : g_lastTexture;
}

}  // namespace

// ---- loading

int readTgaImage(const char* path, TgaImage* out)
{
    // Read-only: an installed font need not be writable.
    std::unique_ptr<std::FILE, FileCloser> fp(std::fopen(path, "rb"));
    if (!fp)
        return kTgaCannotOpen;
    // A TGA header is 18 bytes, with its two-byte numbers stored low byte first: bytes 0 and 1 in
    // the width field make 256.
    unsigned char h[18];
    if (std::fread(h, 1, sizeof h, fp.get()) != sizeof h)
        return kTgaShortRead;
    const int idLength = h[0];
    const int colourMapType = h[1];
    const int imageType = h[2];
    const int width = h[12] | (h[13] << 8);
    const int height = h[14] | (h[15] << 8);
    const int bits = h[16];
    const int descriptor = h[17];
    // Only uncompressed true-colour (2) and greyscale (3) images without a colour map pass, so the
    // pixel data can be read as it stands.
    if (colourMapType != 0 || (imageType != 2 && imageType != 3))
        return kTgaBadType;
    if (!powerOfTwoSide(width) || !powerOfTwoSide(height))
        return kTgaBadSize;
    if (bits != 32 && bits != 24 && bits != 8)
        return kTgaBadDepth;

    // The image ID sits between the header and the pixels.
    unsigned char id[255];
    // The length comes from a single byte, so it is at most 255 and fits the buffer. The bytes are
    // read only to move the file position on to the pixels.
    if (idLength > 0 && std::fread(id, 1, idLength, fp.get()) != static_cast<size_t>(idLength))
        return kTgaShortRead;

    const int bytesPerPixel = bits / 8;
    const size_t rowBytes = static_cast<size_t>(width) * bytesPerPixel;
    std::vector<unsigned char> pixels;
    // The checks above cap the image at 512 * 512 * 4 bytes, which is 1 MiB. An allocation failure
    // is reported with the short-read code rather than thrown to the caller.
    try {
        pixels.resize(rowBytes * height);
    } catch (const std::bad_alloc&) {
        return kTgaShortRead;
    }
    if (std::fread(pixels.data(), 1, pixels.size(), fp.get()) != pixels.size())
        return kTgaShortRead;

    // TGA stores colour as blue, green, red, so the first and third bytes of each pixel change
    // places. Single-byte pixels need no reordering.
    if (bytesPerPixel >= 3)
        for (size_t i = 0; i < pixels.size(); i += bytesPerPixel)
            std::swap(pixels[i], pixels[i + 2]);
    // Rows stored top first (descriptor bit 5) are turned to the bottom-first order the glyph
    // cells are counted in.
    if (descriptor & 0x20) {
        for (int r = 0; r < height / 2; ++r)
            std::swap_ranges(pixels.begin() + r * rowBytes, pixels.begin() + (r + 1) * rowBytes,
                             pixels.begin() + (height - 1 - r) * rowBytes);
    }

    // The output is written only after every check has passed, so a failed read leaves the
    // caller's image unchanged.
    out->width = width;
    out->height = height;
    // An 8-bit image becomes pure alpha: the file gives the glyph shape and the vertex colour
    // gives its tint.
    out->format = bits == 32 ? GL_RGBA : bits == 24 ? GL_RGB : GL_ALPHA;
    out->pixels.swap(pixels);
    return kTgaOk;
}

// The file is decoded before any OpenGL call, so on failure the texture binding and parameters
// stay as they were.
int loadTgaTexture(const char* path, GLuint texture)
{
    TgaImage image;
    const int result = readTgaImage(path, &image);
    if (result != kTgaOk)
        return result;
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are packed without padding. Under the default alignment of 4, a row of two 24-bit
    // pixels (6 bytes) would be read as 8 and the image would skew.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // No mipmaps are uploaded, and the default minifying filter needs them; without this line the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(image.format), image.width, image.height,
                 0, image.format, GL_UNSIGNED_BYTE, image.pixels.data());
    return kTgaOk;
}

int glyphFontLoad(const char* path)
{
    return glyphFontLoadGrid(path, 16, 16);
}

int glyphFontLoadGrid(const char* path, int rows, int columns)
{
    // The product must be exactly 256, for example 8 by 32, so that every character code has a
    // cell and the table is not overrun. A refused grid leaves the current font and table
    // untouched.
    if (rows <= 0 || columns <= 0 || rows * columns != 256)
        return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    g_lastTexture = texture;
    g_windowTextures[glutGetWindow()] = texture;
    makeGlyphTable(rows, columns);
    return loadTgaTexture(path, texture);
}

// ---- settings of the next string

void glyphFontSize(int pixels) { g_text.size = pixels; }
void glyphFontShadow() { g_text.shadow = true; }
void glyphFontGradient() { g_text.gradient = true; }

void glyphFontRegion(int x, int y, int w, int h)
{
    g_text.region = true;
    g_text.regionX = x;
    // The caller gives the top edge, while the scissor box needs the bottom one: y = 100 with h =
    // 40 stores 60.
    g_text.regionY = y - h;
    g_text.regionW = w;
    g_text.regionH = h;
}

void glyphFontColor(float r, float g, float b) { setColour(g_text.text, r, g, b, 1.0f); }
void glyphFontColor4(float r, float g, float b, float a) { setColour(g_text.text, r, g, b, a); }
void glyphFontColorv(const float c[3]) { setColour(g_text.text, c[0], c[1], c[2], 1.0f); }
void glyphFontColor4v(const float c[4]) { setColour(g_text.text, c[0], c[1], c[2], c[3]); }

void glyphFontShadowColor(float r, float g, float b)
{
    setColour(g_text.shadowColour, r, g, b, 1.0f);
}
void glyphFontShadowColor4(float r, float g, float b, float a)
{
    setColour(g_text.shadowColour, r, g, b, a);
}
void glyphFontShadowColorv(const float c[3])
{
    setColour(g_text.shadowColour, c[0], c[1], c[2], 1.0f);
}
void glyphFontShadowColor4v(const float c[4])
{
    setColour(g_text.shadowColour, c[0], c[1], c[2], c[3]);
}

void glyphFontGradientColor(float r, float g, float b)
{
    setColour(g_text.gradientColour, r, g, b, 1.0f);
}
void glyphFontGradientColor4(float r, float g, float b, float a)
{
    setColour(g_text.gradientColour, r, g, b, a);
}
void glyphFontGradientColorv(const float c[3])
{
    setColour(g_text.gradientColour, c[0], c[1], c[2], 1.0f);
}
void glyphFontGradientColor4v(const float c[4])
{
    setColour(g_text.gradientColour, c[0], c[1], c[2], c[3]);
}

// ---- layout and drawing

void glyphCell(unsigned char code, float* s, float* t)
{
    // Lets a layout run before any font is loaded, using the default 16 by 16 grid. The code is an
    // unsigned char, so it cannot index past the 256 entries.
    if (!g_cellsMade)
        makeGlyphTable(g_rows, g_columns);
    *s = g_cells[code][0];
    *t = g_cells[code][1];
}

GlyphLayout glyphFontLayout(int x, int y, const char* text, const int viewport[4])
{
    TextState st = g_text;  // the escapes change it while the string runs
    GlyphLayout out{};
    const int size = st.size;
    const float s = static_cast<float>(size);
    const int length = static_cast<int>(std::strlen(text));
    int newlines = 0, tabs = 0;
    for (const char* c = text; *c; ++c) {
        newlines += *c == '\n';
        tabs += *c == '\t';
    }
    // Widens the scissor box to leave room for tabs. For "a\tb" at size 12 the box is 3 * 12 * 4 =
    // 144 pixels wide, while the text takes 84.
    const int tabFactor = tabs > 0 ? 4 * tabs : 1;

    float px = static_cast<float>(x);
    float py = static_cast<float>(y);
    if (st.region) {
        out.scissor[0] = st.regionX;
        out.scissor[1] = st.regionY;
        out.scissor[2] = st.regionW;
        out.scissor[3] = st.regionH;
        px = static_cast<float>(st.regionX);
        // Glyphs are placed by their lower edge, so the first line starts one text size below the
        // top of the region. The x and y arguments do not set the starting point here.
        py = static_cast<float>(st.regionY + st.regionH - size);
    } else if (newlines > 0) {
        // Later lines run downwards from y, so the box starts below it: y = 100, size 12 and two
        // newlines give a bottom of 76 and a height of 36, which reaches 112.
        out.scissor[0] = x;
        out.scissor[1] = y - size * newlines;
        out.scissor[2] = length * size * tabFactor;
        out.scissor[3] = (newlines + 1) * size;
    } else {
        out.scissor[0] = x;
        out.scissor[1] = y;
        out.scissor[2] = length * size * tabFactor;
        out.scissor[3] = size;
    }

    const float rightEdge = static_cast<float>(viewport[0] + viewport[2]);
    for (const char* c = text; *c && px <= rightEdge; ++c) {
        if (st.region) {
            // Wraps before a glyph would cross the right edge. A region 40 wide at size 12 holds
            // three glyphs, as a fourth would end at 48.
            if (px + s > static_cast<float>(st.regionX + st.regionW)) {
                px = static_cast<float>(st.regionX);
                py -= s;
            }
            // Lines only move down, so once one would fall below the region the rest of the string
            // cannot fit either.
            if (py < static_cast<float>(st.regionY))
                break;
        }
        if (*c == '\t') {
            // Together with the common step at the end of the loop, a tab moves on by five text
            // sizes.
            px += 4.0f * s;
        } else if (*c == '\n') {
            py -= s;
            // The common step below adds s back, so the next line starts exactly at x.
            px = static_cast<float>(x) - s;
        } else if (*c == '\\') {
            const int used = readEscape(c + 1, st);
            if (used > 0) {
                // Cancels the common step, as an escape takes no room. Moving c by the used count
                // leaves it on the escape's last character, and the loop increment then passes it.
                px -= s;
                c += used;
            } else {
                // The backslash is drawn as an ordinary glyph, and the characters after it are
                // handled as normal text on the next turns.
                addGlyph(out, st, '\\', px, py);
            }
        } else {
            addGlyph(out, st, static_cast<unsigned char>(*c), px, py);
        }
        px += s;
    }
    return out;
}

void glyphFontDraw(int x, int y, const char* format, ...)
{
    char text[kGlyphTextSize];
    va_list args;
    va_start(args, format);
    // Longer output is cut to fit the buffer and still ends in a null character.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint polygonMode[2];
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    const GLboolean texturing = glIsEnabled(GL_TEXTURE_2D);
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean lighting = glIsEnabled(GL_LIGHTING);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    const GLboolean blending = glIsEnabled(GL_BLEND);
    GLint blendSrc = 0, blendDst = 0, matrixMode = 0;
    glGetIntegerv(GL_BLEND_SRC, &blendSrc);
    glGetIntegerv(GL_BLEND_DST, &blendDst);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);

    if (polygonMode[0] != GL_FILL || polygonMode[1] != GL_FILL)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_TEXTURE_2D);
    // Quads all lie at the same depth, so with the test off it is their order in the list that
    // puts glyphs over their shadows.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit equals one pixel with the origin at the bottom left of the viewport, so layout
    // positions can be used directly as vertices.
    glOrtho(0, viewport[2], 0, viewport[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBindTexture(GL_TEXTURE_2D, currentFontTexture());

    // Layout has to finish before glBegin, because the scissor box it yields cannot be set between
    // glBegin and glEnd.
    const GlyphLayout layout = glyphFontLayout(x, y, text, viewport);
    glScissor(layout.scissor[0], layout.scissor[1], layout.scissor[2], layout.scissor[3]);
    const float cw = 1.0f / g_columns;
    const float ch = 1.0f / g_rows;
    glBegin(GL_QUADS);
    for (const GlyphQuad& q : layout.quads) {
        // The two lower corners take this colour and the two upper ones the other; smooth shading,
        // the OpenGL default, blends between them to make the gradient.
        glColor4fv(q.lower);
        glTexCoord2f(q.s, q.t);
        glVertex2f(q.x, q.y);
        glTexCoord2f(q.s + cw, q.t);
        glVertex2f(q.x + q.size, q.y);
        glColor4fv(q.upper);
        glTexCoord2f(q.s + cw, q.t + ch);
        // Only the upper corners get the shear, which slants the glyph while its base stays in
        // place.
        glVertex2f(q.x + q.size + q.shear, q.y + q.size);
        glTexCoord2f(q.s, q.t + ch);
        glVertex2f(q.x + q.shear, q.y + q.size);
    }
    glEnd();

    // Each matrix stack is popped in its own mode, so the caller's matrix mode can be restored
    // only after both pops.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPolygonMode(GL_FRONT, polygonMode[0]);
    glPolygonMode(GL_BACK, polygonMode[1]);
    if (!texturing)
        glDisable(GL_TEXTURE_2D);
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    if (lighting)
        glEnable(GL_LIGHTING);
    if (!scissor)
        glDisable(GL_SCISSOR_TEST);
    if (!blending)
        glDisable(GL_BLEND);
    glBlendFunc(static_cast<GLenum>(blendSrc), static_cast<GLenum>(blendDst));
    glMatrixMode(static_cast<GLenum>(matrixMode));
    // Resets size, colours, region and effects, so callers must set them again before each string
    // that needs them.
    glyphFontEndString();
}

void glyphFontEndString()
{
    g_text = TextState{};
}
