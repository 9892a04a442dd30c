#include "platform/bitmapfont.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// X core fonts have no Arial; Helvetica has its metrics.
std::string coreFamily(const char* family)
{
    std::string f;
    for (const char* c = family ? family : ""; *c; ++c)
        f += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    if (f.empty() || f == "arial")
        return "helvetica";
    return f;
}

// The names to try, best first. Weights above 500 take the bold face, as a typeface with only
// regular and bold resolves them.
std::vector<std::string> candidateNames(const char* family, int pixelHeight, int weight)
{
    const std::string face = coreFamily(family);
    const char* w = weight > 500 ? "bold" : "medium";
    const char* other = weight > 500 ? "medium" : "bold";
    char name[256];
    std::vector<std::string> names;
    for (const std::string& f : {face, std::string("fixed")}) {
        for (const char* weightName : {w, other}) {
            std::snprintf(name, sizeof name, "-*-%s-%s-r-normal--%d-*-*-*-*-*-iso8859-1",
                          f.c_str(), weightName, pixelHeight);
            names.push_back(name);
        }
    }
    names.push_back("fixed");  // built into every X server
    return names;
}

// A blank glyph (space) with an advance: Mesa compiles the zero-size bitmap that glXUseXFont
// makes for it with a null pointer, which leaves the list empty and GL_OUT_OF_MEMORY set.
void remakeBlankGlyphs(const XFontStruct* font, int first, int count, GLuint base)
{
    static const GLubyte kNoInk = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned code = static_cast<unsigned>(first + i);
        const XCharStruct* cs = &font->max_bounds;
        if (font->per_char) {
            if (font->min_byte1 != 0 || font->max_byte1 != 0)
                continue;  // two-byte fonts are not asked for
            if (code < font->min_char_or_byte2 || code > font->max_char_or_byte2)
                continue;
            cs = &font->per_char[code - font->min_char_or_byte2];
        }
        const bool noInk = cs->rbearing - cs->lbearing <= 0 || cs->ascent + cs->descent <= 0;
        if (!noInk || cs->width <= 0)
            continue;
        glNewList(base + i, GL_COMPILE);
        glBitmap(0, 0, 0, 0, static_cast<GLfloat>(cs->width), 0, &kNoInk);
        glEndList();
    }
}

}  // namespace

BitmapFontLists platformBitmapFontLists(const char* family, int pixelHeight, int weight,
                                        int first, int count)
{
    BitmapFontLists out{};
    Display* display = glXGetCurrentDisplay();
    if (!display || !glXGetCurrentContext() || count <= 0 || first < 0 || first + count > 256)
        return out;

    XFontStruct* font = nullptr;
    for (const std::string& name : candidateNames(family, pixelHeight, weight)) {
        font = XLoadQueryFont(display, name.c_str());
        if (font) {
            std::snprintf(out.fontName, sizeof out.fontName, "%s", name.c_str());
            break;
        }
    }
    if (!font)
        return out;

    const GLuint base = glGenLists(count);
    if (base != 0) {
        glXUseXFont(font->fid, first, count, static_cast<int>(base));
        while (glGetError() != GL_NO_ERROR) {
        }
        remakeBlankGlyphs(font, first, count, base);
        out.base = base;
    } else {
        out.fontName[0] = '\0';
    }
    XFreeFont(display, font);
    return out;
}
