// Pixels read back from panel windows: separators, the standard bitmaps, names in the
// window's colours, checkboxes, and the size of a window of its own.

#include "toolkit/tests/gluitest.h"

#include <gtest/gtest.h>

namespace {

using namespace gluitest;

// Its three channels differ, so it is none of the greys that the separators and bitmaps are
// checked for.
const Rgb kBkgd{120, 100, 150};

// Takes effect at the next draw, so call it before making a PanelPixels. Channels must lie in 0 to
// 255 to survive the cast.
void setColours(GLUI* g, Rgb bkgd, Rgb text)
{
    g->bkgd_color[0] = static_cast<unsigned char>(bkgd.r);
    g->bkgd_color[1] = static_cast<unsigned char>(bkgd.g);
    g->bkgd_color[2] = static_cast<unsigned char>(bkgd.b);
    g->text_color[0] = static_cast<unsigned char>(text.r);
    g->text_color[1] = static_cast<unsigned char>(text.g);
    g->text_color[2] = static_cast<unsigned char>(text.b);
}

// Call it right after adding a control, before another one becomes the last child. The cast relies
// on the panel's children being controls.
GLUI_Control* lastChild(GLUI* g) { return static_cast<GLUI_Control*>(g->get_main_panel()->last_child()); }

TEST(Draw, SeparatorLineSpansItsColumnLessFivePercentAtEachEnd)
{
    GLUI* g = newPanel();
    setColours(g, kBkgd, {250, 250, 250});
    GLUI_StaticText* wide = g->add_statictext("a text wide enough to set the column");
    g->add_separator(1, 8);
    GLUI_Control* line = lastChild(g);
    g->add_separator(0, 8);
    GLUI_Control* spacer = lastChild(g);
    g->add_statictext("end");
    PanelPixels px(g);
    // The column is as wide as the text with its margins on both sides; the separator's own
    // margins come off that. A width of 210 gives an indent of 10 and a line over x 10 to 199.
    const int width = wide->w + 2 * wide->x_off - 2 * line->x_off;
    const int indent = width / 20;
    // A width under 20 would round the indent down to 0 and leave no gap at the ends to check.
    ASSERT_GT(indent, 0);
    for (int x = -1; x <= width; ++x) {
        const bool on = x >= indent && x < width - indent;
        // The line is two rows, dark above white, in the middle of the 8-pixel height; the rows
        // around it stay background. The loop also looks one pixel past either end.
        EXPECT_TRUE(nearColour(px.in(line, x, 3), on ? grey(128) : kBkgd)) << x;
        EXPECT_TRUE(nearColour(px.in(line, x, 4), on ? grey(255) : kBkgd)) << x;
        for (int y : {0, 1, 2, 5, 6, 7})
            EXPECT_TRUE(nearColour(px.in(line, x, y), kBkgd)) << x << "," << y;
        for (int y = 0; y < 8; ++y)
            EXPECT_TRUE(nearColour(px.in(spacer, x, y), kBkgd)) << x << "," << y;
    }
    // The sub-window's edge toward the view.
    EXPECT_TRUE(nearColour(px.at(0, 5), grey(64)));
}

// Draws one standard bitmap at (2, 3) of its own area.
class BitmapControl : public GLUI_Control {
public:
    explicit BitmapControl(int index) : index_(index)
    {
        // Leaves room around an 8 by 12 bitmap drawn at (2, 3): two columns on either side, three
        // rows above and one below.
        w = 12;
        h = 16;
    }
    void draw() override { glui->std_bitmaps.draw(index_, 2, 3); }

private:
    int index_;
};

TEST(Draw, StandardBitmapsAreDrawnTopRowFirstFromTheirCorner)
{
    // The right arrow and the disabled thumb, top row first: K 0, D 64, G 127, L 191, W 255.
    struct Case {
        int index;
        const char* rows[12];
    };
    // In both pictures the top row differs from the bottom one, so a bitmap drawn upside down
    // fails.
    const Case cases[] = {
        {GLUI_STDBITMAP_SLIDER_RIGHT,
         {"WWWWWWWW", "WLLLLLGK", "WLLLLLGK", "WLKLLLGK", "WLKKLLGK", "WLKKKLGK", "WLKKGLGK", "WLKGLLGK",
          "WLGLLLGK", "WLLLLLGK", "WGGGGGGK", "KKKKKKKK"}},
        {GLUI_STDBITMAP_SLIDER_THUMB_DIS,
         {"WWWWWWWW", "WLLLLLLG", "WLLLLLLG", "WLLLLLLG", "WLLLLLLG", "WLLLLLLG", "WLLLLLLG", "WLLLLLLG",
          "WLLLLLLG", "WLLLLLLG", "WLGGGGGG", "WDDDDDDD"}},
    };
    auto level = [](char c) { return c == 'K' ? 0 : c == 'D' ? 64 : c == 'G' ? 127 : c == 'L' ? 191 : 255; };
    for (const Case& c : cases) {
        GLUI* g = newPanel();
        setColours(g, kBkgd, {0, 0, 0});
        BitmapControl* b = new BitmapControl(c.index);
        g->add_control(g->get_main_panel(), b, 0);
        EXPECT_EQ(g->std_bitmaps.width(c.index), 8);
        EXPECT_EQ(g->std_bitmaps.height(c.index), 12);
        // The constructor draws the panel, so the control and the colours have to be in place
        // first.
        PanelPixels px(g);
        for (int row = 0; row < 12; ++row)
            for (int col = 0; col < 8; ++col) {
                const int want = level(c.rows[row][col]);
                // The stored level is checked apart from the drawn pixel, which tells wrong bitmap
                // data from wrong drawing.
                EXPECT_EQ(g->std_bitmaps.pixel(c.index, col, row), want);
                EXPECT_TRUE(nearColour(px.in(b, 2 + col, 3 + row), grey(want))) << c.index << " " << col << "," << row;
            }
        // Nothing beyond it.
        EXPECT_TRUE(nearColour(px.in(b, 1, 3), kBkgd));
        // The bitmap covers columns 2 to 9 and rows 3 to 14, so these four points are the nearest
        // ones outside it.
        EXPECT_TRUE(nearColour(px.in(b, 10, 3), kBkgd));
        EXPECT_TRUE(nearColour(px.in(b, 2, 2), kBkgd));
        EXPECT_TRUE(nearColour(px.in(b, 2, 15), kBkgd));
    }
    GLUI* g = newPanel();
    EXPECT_EQ(g->std_bitmaps.width(15), 0);  // a free entry
    // The number of items is one past the last index and gives width 0, like a free entry.
    EXPECT_EQ(g->std_bitmaps.width(GLUI_STDBITMAP_NUM_ITEMS), 0);
}

TEST(Draw, NamesUseTheWindowsTextColoursOverAShadow)
{
    const Rgb text{250, 20, 30};
    GLUI* g = newPanel();
    setColours(g, kBkgd, text);
    // Both texts have the same letters, so their counts of inked pixels can be compared below.
    GLUI_StaticText* on = g->add_statictext("Mw");
    GLUI_StaticText* off = g->add_statictext("Mw");
    off->disable();
    PanelPixels px(g);
    int inked = 0;
    for (int y = 0; y < on->h; ++y)
        for (int x = 0; x < on->w; ++x) {
            const Rgb p = px.in(on, x, y);
            inked += nearColour(p, text);
            // The shadow is in the background colour: only text or background appear.
            EXPECT_TRUE(nearColour(p, text) || nearColour(p, kBkgd)) << x << "," << y;
        }
    EXPECT_GT(inked, 10);
    // Disabled: the name in grey 102 over a white copy one pixel down and right.
    const Rgb disabled{102, 102, 102}, white{255, 255, 255};
    int grey = 0, shadow = 0;
    for (int y = 0; y < off->h; ++y)
        for (int x = 0; x < off->w; ++x) {
            const Rgb p = px.in(off, x, y);
            grey += nearColour(p, disabled);
            shadow += nearColour(p, white);
            if (nearColour(p, disabled)) {
                // The pixel down and right of an inked one holds the shadow, unless another part
                // of the name was drawn over it.
                const Rgb q = px.in(off, x + 1, y + 1);
                EXPECT_TRUE(nearColour(q, white) || nearColour(q, disabled)) << x << "," << y;
            }
        }
    // Equal counts show that the shadow lies under the name and hides none of it.
    EXPECT_EQ(grey, inked);
    EXPECT_GT(shadow, 0);
}

TEST(Draw, CheckboxShowsItsValue)
{
    GLUI* g = newPanel();
    setColours(g, kBkgd, {0, 0, 0});
    int flag = 0;
    GLUI_Checkbox* c = g->add_checkbox_to_panel(g->get_main_panel(), "flag", &flag);
    const int col = 9, row = 4;  // a pixel of the tick; the box stands one pixel down
    // These two checks make sure the chosen pixel differs between the ticked and the empty box;
    // otherwise the reads below would prove nothing.
    ASSERT_EQ(g->std_bitmaps.pixel(GLUI_STDBITMAP_CHECKBOX_ON, col, row), 0);
    ASSERT_EQ(g->std_bitmaps.pixel(GLUI_STDBITMAP_CHECKBOX_OFF, col, row), 255);
    // Each read makes a new PanelPixels, because the panel is drawn only in its constructor and an
    // older one would show the state before the click.
    EXPECT_TRUE(nearColour(PanelPixels(g).in(c, col, row + 1), grey(255)));
    clickIn(g, c, 4, 4);
    EXPECT_TRUE(nearColour(PanelPixels(g).in(c, col, row + 1), grey(0)));
    c->disable();
    // Still ticked, but the disabled tick is a mid grey, so this one pixel tells all three states
    // apart.
    EXPECT_TRUE(nearColour(PanelPixels(g).in(c, col, row + 1), grey(127)));
}

TEST(Draw, AWindowOfItsOwnTakesTheSizeOfItsPanel)
{
    mainWindow();
    GLUI* g = GLUI_Master.create_glui("Panel window", 0, -1, -1);
    GLUI_Rollout* r = g->add_rollout("rollout", 1);
    r->set_w(180, 1);
    g->add_statictext_to_panel(r, "inside");
    // The window takes its new size only as events are delivered, so the sizes are compared after
    // this wait.
    settle(g);
    glutSetWindow(g->glut_window_id);
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), g->get_main_panel()->w);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), g->get_main_panel()->h);
    r->close();
    settle(g);
    // glutGet answers for the current window, and handlers run while settling may have made
    // another one current.
    glutSetWindow(g->glut_window_id);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), g->get_main_panel()->h);
    // No dark edge: it is not glued to a view.
    PanelPixels px(g);
    // The colours were not set in this test, so the edge is compared with grey 200 and not with
    // kBkgd; a glued panel has grey 64 there.
    EXPECT_TRUE(nearColour(px.at(0, 1), grey(200)));
}

}  // namespace
