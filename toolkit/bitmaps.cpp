// The standard bitmaps. Pictures are written top row first, one letter a pixel:
// K 0 (black), D 64, G 127, L 191, W 255 (white); the table stores them bottom row first.

#include "toolkit/glui.h"

#include <GL/gl.h>

#include <array>
#include <cstddef>
#include <vector>

namespace {

// The tallest pictures, the checkboxes, have 13 rows; a taller one needs this raised.
constexpr int kMaxRows = 13;

// Only the first h strings are set and the rest are null. Each of those h strings must have at
// least w letters, because the table builder reads w of them without checking. A size of 0 by 0
// marks a free entry.
struct Picture {
    int w, h;
    const char* rows[kMaxRows];
};

// The position in this array is the bitmap's index, so entries must not be moved or removed. The
// free ones in the middle keep the slider pictures at 22 and up.
const Picture kPictures[GLUI_STDBITMAP_NUM_ITEMS] = {
    // 0 checkbox off
    {13, 13, {"GGGGGGGGGGGGW", "GKKKKKKKKKKLW", "GKWWWWWWWWWLW", "GKWWWWWWWWWLW", "GKWWWWWWWWWLW",
              "GKWWWWWWWWWLW", "GKWWWWWWWWWLW", "GKWWWWWWWWWLW", "GKWWWWWWWWWLW", "GKWWWWWWWWWLW",
              "GKWWWWWWWWWLW", "GLLLLLLLLLLLW", "WWWWWWWWWWWWW"}},
    // 1 checkbox on
    {13, 13, {"GGGGGGGGGGGGW", "GKKKKKKKKKKLW", "GKWWWWWWWWWLW", "GKWWWWWWWWWLW", "GKWWWWWWWKWLW",
              "GKWWWWWWKKWLW", "GKWKWWWKKWWLW", "GKWKKWKKWWWLW", "GKWWKKKWWWWLW", "GKWWWKWWWWWLW",
              "GKWWWWWWWWWLW", "GLLLLLLLLLLLW", "WWWWWWWWWWWWW"}},
    // 2 checkbox off, disabled
    {13, 13, {"GGGGGGGGGGGGW", "GGGGGGGGGGGLW", "GGLLLLLLLLLLW", "GGLLLLLLLLLLW", "GGLLLLLLLLLLW",
              "GGLLLLLLLLLLW", "GGLLLLLLLLLLW", "GGLLLLLLLLLLW", "GGLLLLLLLLLLW", "GGLLLLLLLLLLW",
              "GGLLLLLLLLLLW", "GLLLLLLLLLLLW", "WWWWWWWWWWWWW"}},
    // 3 checkbox on, disabled
    {13, 13, {"GGGGGGGGGGGGW", "GGGGGGGGGGGLW", "GGLLLLLLLLLLW", "GGLLLLLLLLLLW", "GGLLLLLLLGLLW",
              "GGLLLLLLGGLLW", "GGLGLLLGGLLLW", "GGLGGLGGLLLLW", "GGLLGGGLLLLLW", "GGLLLGLLLLLLW",
              "GGLLLLLLLLLLW", "GLLLLLLLLLLLW", "WWWWWWWWWWWWW"}},
    // 4 spinner up
    {12, 8, {"WWWWWWWWWWWD", "WLLLLLLLLLGD", "WLLLLKKLLLGD", "WLLLKKKKLLGD", "WLLKKKKKKLGD",
             "WLLLLLLLLLGD", "WGGGGGGGGGGD", "DDDDDDDDDDDD"}},
    // 5 spinner up, pressed
    {12, 8, {"DDDDDDDDDDDW", "DGGGGGGGGGGW", "DGLLLKKLLLLW", "DGLLKKKKLLLW", "DGLKKKKKKLLW",
             "DGLLLLLLLLLW", "DLLLLLLLLLLW", "WWWWWWWWWWWW"}},
    // 6 spinner down
    {12, 8, {"WWWWWWWWWWWD", "WLLLLLLLLLGD", "WLLKKKKKKLGD", "WLLLKKKKLLGD", "WLLLLKKLLLGD",
             "WLLLLLLLLLGD", "WGGGGGGGGGGD", "DDDDDDDDDDDD"}},
    // 7 spinner down, pressed
    {12, 8, {"DDDDDDDDDDDW", "DGGGGGGGGGGW", "DGLKKKKKKLLW", "DGLLKKKKLLLW", "DGLLLKKLLLLW",
             "DGLLLLLLLLLW", "DLLLLLLLLLLW", "WWWWWWWWWWWW"}},
    // 8 spinner up, disabled
    {12, 8, {"WWWWWWWWWWWD", "WLLLLLLLLLGD", "WLLLLGGLLLGD", "WLLLGGGGLLGD", "WLLGGGGGGLGD",
             "WLLLLLLLLLGD", "WGGGGGGGGGGD", "DDDDDDDDDDDD"}},
    // 9 spinner down, disabled
    {12, 8, {"WWWWWWWWWWWD", "WLLLLLLLLLGD", "WLLGGGGGGLGD", "WLLLGGGGLLGD", "WLLLLGGLLLGD",
             "WLLLLLLLLLGD", "WGGGGGGGGGGD", "DDDDDDDDDDDD"}},
    // 10 to 21 free
    {0, 0, {}}, {0, 0, {}}, {0, 0, {}}, {0, 0, {}}, {0, 0, {}}, {0, 0, {}},
    {0, 0, {}}, {0, 0, {}}, {0, 0, {}}, {0, 0, {}}, {0, 0, {}}, {0, 0, {}},
    // 22 slider right arrow
    {8, 12, {"WWWWWWWW", "WLLLLLGK", "WLLLLLGK", "WLKLLLGK", "WLKKLLGK", "WLKKKLGK", "WLKKGLGK",
             "WLKGLLGK", "WLGLLLGK", "WLLLLLGK", "WGGGGGGK", "KKKKKKKK"}},
    // 23 right arrow pressed
    {8, 12, {"KKKKKKKW", "GGGGGGGW", "GLLLLLLW", "GLGLLLLW", "GLKGLLLW", "GLKKGLLW", "GLKKKLLW",
             "GLKKLLLW", "GLKLLLLW", "GLLLLLLW", "LLLLLLLW", "WWWWWWWW"}},
    // 24 left arrow
    {8, 12, {"WWWWWWWW", "WLLLLLLG", "WLLLLLLG", "WLLLLKLG", "WLLLKKLG", "WLLKKKLG", "WLLGKKLG",
             "WLLLGKLG", "WLLLLGLG", "WLLLLLLG", "WLGGGGGG", "WKKKKKKK"}},
    // 25 left arrow pressed
    {8, 12, {"KKKKKKKK", "KGGGGGGG", "KGLLLLLW", "KGLLLGLW", "KGLLGKLW", "KGLGKKLW", "KGLKKKLW",
             "KGLLKKLW", "KGLLLKLW", "KGLLLLLW", "KLLLLLLW", "WWWWWWWW"}},
    // 26 right arrow disabled
    {8, 12, {"WWWWWWWW", "WLLLLLGD", "WLLLLLGD", "WLGLLLGD", "WLGGLLGD", "WLGGGLGD", "WLGGWLGD",
             "WLGWLLGD", "WLWLLLGD", "WLLLLLGD", "WGGGGGGD", "DDDDDDDD"}},
    // 27 left arrow disabled
    {8, 12, {"WWWWWWWW", "WLLLLLLG", "WLLLLLLG", "WLLLLGLG", "WLLLGGLG", "WLLGGGLG", "WLLWGGLG",
             "WLLLWGLG", "WLLLLWLG", "WLLLLLLG", "WLGGGGGG", "WDDDDDDD"}},
    // 28 thumb
    {8, 12, {"WWWWWWWW", "WLLLLLLG", "WLLLLLLG", "WLLLLLLG", "WLLLLLLG", "WLLLLLLG", "WLLLLLLG",
             "WLLLLLLG", "WLLLLLLG", "WLLLLLLG", "WLGGGGGG", "WKKKKKKK"}},
    // 29 thumb disabled
    {8, 12, {"WWWWWWWW", "WLLLLLLG", "WLLLLLLG", "WLLLLLLG", "WLLLLLLG", "WLLLLLLG", "WLLLLLLG",
             "WLLLLLLG", "WLLLLLLG", "WLLLLLLG", "WLGGGGGG", "WDDDDDDD"}},
};

// W has no case of its own: it falls to the default, as would a mistyped letter, which then shows
// as white.
int level(char c)
{
    switch (c) {
    case 'K': return 0;
    case 'D': return 64;
    case 'G': return 127;
    case 'L': return 191;
    default: return 255;
    }
}

// Bitmaps as stored: one grey byte a pixel, bottom row first.
struct Bitmap {
    int w = 0, h = 0;
    // Holds w * h bytes with no padding between rows.
    std::vector<unsigned char> grey;
};

// The table is built on the first call and kept until the program ends. Its entries never move, so
// entry can hand out pointers into it.
const std::array<Bitmap, GLUI_STDBITMAP_NUM_ITEMS>& table()
{
    static const std::array<Bitmap, GLUI_STDBITMAP_NUM_ITEMS> bitmaps = [] {
        std::array<Bitmap, GLUI_STDBITMAP_NUM_ITEMS> t;
        for (int i = 0; i < GLUI_STDBITMAP_NUM_ITEMS; ++i) {
            const Picture& p = kPictures[i];
            t[i].w = p.w;
            t[i].h = p.h;
            t[i].grey.resize(static_cast<std::size_t>(p.w) * p.h);
            // Turns the picture upside down: in a 13 by 13 checkbox the top row, 0, goes to stored
            // row 12, starting at byte 156. Free entries have no rows, so their vector stays
            // empty.
            for (int row = 0; row < p.h; ++row)
                for (int col = 0; col < p.w; ++col)
                    t[i].grey[static_cast<std::size_t>(p.h - 1 - row) * p.w + col] =
                        static_cast<unsigned char>(level(p.rows[row][col]));
        }
        return t;
    }();
    return bitmaps;
}

// The one check behind all the public methods. Null stands for an index out of range as well as
// for a free entry; width and height then give 0, pixel gives -1 and draw does nothing.
const Bitmap* entry(int index)
{
    // Tested before the lookup, because operator[] of std::array does not check its index.
    if (index < 0 || index >= GLUI_STDBITMAP_NUM_ITEMS)
        return nullptr;
    const Bitmap& b = table()[index];
    return b.w > 0 ? &b : nullptr;
}

}  // namespace

int GLUI_StdBitmaps::width(int index) const
{
    const Bitmap* b = entry(index);
    return b ? b->w : 0;
}

int GLUI_StdBitmaps::height(int index) const
{
    const Bitmap* b = entry(index);
    return b ? b->h : 0;
}

// Counts col and row from the top left, as the pictures are written, so the row is flipped back.
// For bitmap 1, column 9 and row 4, stored row 8 gives byte 8 * 13 + 9 = 113, which is a K, so 0.
// The grey levels run from 0 to 255, so -1 cannot be mistaken for one.
int GLUI_StdBitmaps::pixel(int index, int col, int row) const
{
    const Bitmap* b = entry(index);
    if (!b || col < 0 || row < 0 || col >= b->w || row >= b->h)
        return -1;
    return b->grey[static_cast<std::size_t>(b->h - 1 - row) * b->w + col];
}

// Here (x, y) is the top left corner, with y growing downwards. The caller's projection must map
// one unit to one pixel, or the quads will not match the pixels. The current GL colour is left at
// the grey of the last pixel drawn.
void GLUI_StdBitmaps::draw(int index, int x, int y) const
{
    const Bitmap* b = entry(index);
    if (!b)
        return;
    // One quad a pixel: exact at any position, also where a raster position would be
    // clipped at the window's edge.
    glBegin(GL_QUADS);
    for (int r = 0; r < b->h; ++r) {
        // With 13 rows and y = 100, stored row 0 goes to 112 and stored row 12 to 100.
        const int py = y + b->h - 1 - r;  // stored row r is drawn r rows above the bottom
        for (int c = 0; c < b->w; ++c) {
            const GLubyte g = b->grey[static_cast<std::size_t>(r) * b->w + c];
            glColor3ub(g, g, g);
            const int px = x + c;
            glVertex2i(px, py);
            glVertex2i(px + 1, py);
            glVertex2i(px + 1, py + 1);
            glVertex2i(px, py + 1);
        }
    }
    glEnd();
}
