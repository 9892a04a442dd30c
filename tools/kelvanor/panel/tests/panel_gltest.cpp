// The control panel built at start-up as a sub-window beside the view (the test scene has no
// planetary ephemeris, so there are ten rollouts): its rollouts and controls, the routines
// that close, rotate and toggle the rollouts, and controls clicked, typed into and read back.

#include "tools/kelvanor/panel/tests/panelviewer.h"

#include "movie/movierecord.h"
#include "tools/kelvanor/core/scene.h"
#include "tools/kelvanor/wim/scalewim.h"
#include "tools/kelvanor/wim/wimstate.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

using namespace panelviewer;

// NaN is unequal even to itself, so rows have to be tested with std::isnan and not with a
// comparison.
constexpr double kNo = NAN;  // no limits
// Whether a row expects controlCallback or a null pointer as the control's callback.
constexpr int CB = 1, NOCB = 0;

// The rollout table, currentRollout and the panel itself are globals shared by the tests. A test
// that moves or opens rollouts therefore begins with resetTable, and most of them end with it too.
class Panel : public testing::Test {
protected:
    void SetUp() override
    {
        // Leaves the whole process with the skip code, so a machine without a display reports a
        // skip and not a row of failures.
        if (!haveDisplay())
            std::exit(kSkipExitCode);
        openPanelViewer(false, false);
        // A fatal failure in SetUp keeps the test body from running, and the bodies use panelGlui
        // without checking it.
        ASSERT_NE(panelGlui, nullptr);
    }
};

// The rollouts in their table order: the build order, the orrery left out.
const struct {
    // The hotkey is the bracketed letter of the title in lower case, so the build order reads
    // acsptimvew. The expected orders in the tests below are permutations of that string.
    const char* title;
    char hotkey;
} kTable[] = {
    {"Basic [A]djustment", 'a'}, {"[C]heckboxes", 'c'},         {"Star [S]election", 's'},
    {"Star [P]icked or To Pick", 'p'}, {"Star [T]exture", 't'}, {"[I]mage Registration", 'i'},
    {"[M]ovie Control", 'm'},    {"Star [V]elocity", 'v'},      {"[E]xtrasolar Planet", 'e'},
    {"Scalable [W]IM", 'w'},
};

// Puts the table back into its build order, all rollouts closed, the build order laid out.
void resetTable()
{
    // The rollouts are gathered by hotkey into a separate list first. Writing straight into
    // rolloutTable during the search would overwrite entries that had not been found yet.
    std::vector<GLUI_Rollout*> byKey;
    for (const auto& t : kTable)
        for (int i = 0; i < rolloutCount; ++i)
            if (rolloutHotkeys[i] == t.hotkey)
                byKey.push_back(rolloutTable[i]);
    // The table and the hotkeys are parallel arrays, so both have to be rewritten together for a
    // key to lead to its own rollout.
    for (int i = 0; i < rolloutCount; ++i) {
        rolloutTable[i] = byKey[i];
        rolloutHotkeys[i] = kTable[i].hotkey;
    }
    // Has to be set before the layout, which starts at this index and wraps round: with 1 here the
    // panel would begin with c and end with a.
    currentRollout = 0;
    closeAllRollouts();
    layoutRollouts();
}

// Gives the order of the table from index 0, which matches the order on screen only while
// currentRollout is 0. After one rotation the table still reads acsptimvew while the panel shows
// csptimvewa.
std::string tableOrder()
{
    return std::string(rolloutHotkeys, rolloutHotkeys + rolloutCount);
}

// The rollouts as the main panel lays them out after the top row, with a spacer before each.
std::string laidOutOrder()
{
    // Reads the order from the panel's widgets and not from the table, so a layout that was not
    // renewed after a table change shows up as a difference from tableOrder.
    std::string order;
    GLUI_Node* n = panelGlui->get_main_panel()->first_child();
    for (int i = 0; i < fixedPanelChildren; ++i)
        n = n->next();
    for (; n; n = n->next()) {
        auto* c = static_cast<GLUI_Control*>(n);
        if (c->type == GLUI_CONTROL_SEPARATOR)
            continue;
        // Widgets are matched to table entries by address, and the hotkey of the matching entry is
        // appended.
        for (int i = 0; i < rolloutCount; ++i)
            if (rolloutTable[i] == c)
                order += rolloutHotkeys[i];
    }
    return order;
}

TEST_F(Panel, BuiltBesideTheViewWithTheTopRowAndTenClosedRollouts)
{
    EXPECT_EQ(panelGlui->parent_window, mainWindow);
    EXPECT_EQ(fixedPanelChildren, 7);
    ASSERT_EQ(rolloutCount, 10);
    for (int i = 0; i < rolloutCount; ++i) {
        EXPECT_STREQ(rolloutTable[i]->name, kTable[i].title);
        EXPECT_EQ(rolloutHotkeys[i], kTable[i].hotkey);
        EXPECT_EQ(rolloutTable[i]->w, 180);
        EXPECT_EQ(rolloutTable[i]->fixed_width, 1);
        EXPECT_EQ(rolloutTable[i]->alignment, GLUI_ALIGN_CENTER);
    }
    // Every rollout starts closed, each after a spacer of height 0.
    GLUI_Node* n = panelGlui->get_main_panel()->first_child();
    // Passes the controls that stay put at the top and stops at the first spacer.
    for (int i = 0; i < fixedPanelChildren; ++i)
        n = n->next();
    // Two steps per rollout, since each one is a pair of siblings: the spacer and then the rollout
    // itself.
    for (int i = 0; i < rolloutCount; ++i, n = n->next()->next()) {
        auto* spacer = static_cast<GLUI_Control*>(n);
        EXPECT_EQ(spacer->type, GLUI_CONTROL_SEPARATOR);
        EXPECT_EQ(spacer->h, 0);
        EXPECT_EQ(n->next(), rolloutTable[i]);
        EXPECT_FALSE(rolloutTable[i]->is_open);
    }

    // The top row: five buttons in one frameless panel, the fifth of the main panel's children.
    GLUI_Node* row = panelGlui->get_main_panel()->first_child();
    // Five steps from the first child lead to index 5 counted from 0, which is the row of buttons.
    for (int i = 0; i < 5; ++i)
        row = row->next();
    const struct {
        const char* name;
        int id, w;
    } buttons[] = {{"Quit", 40, 42}, {"Help", 41, 42}, {"About", 42, 42}, {"-", 43, 12}, {"m", 44, 12}};
    int k = 0;
    for (GLUI_Node* c = row->first_child(); c; c = c->next()) {
        auto* b = static_cast<GLUI_Control*>(c);
        if (b->type != GLUI_CONTROL_BUTTON)
            continue;
        // Stops before a sixth button could index past the end of the expected values.
        ASSERT_LT(k, 5);
        EXPECT_STREQ(b->name, buttons[k].name);
        EXPECT_EQ(b->id, buttons[k].id);
        EXPECT_EQ(b->w, buttons[k].w);
        EXPECT_EQ(b->callback, controlCallback);
        ++k;
    }
    EXPECT_EQ(k, 5);

    // The window is widened for the panel; the view keeps 640 by 640.
    EXPECT_TRUE(waitFor([] {
        // Window sizes change only as events are handled, so this is polled. glutGet reports on
        // the current window, which must be the main one here. The expected width is the view plus
        // the panel: 640 + 207 = 847.
        glutSetWindow(mainWindow);
        return glutGet(GLUT_WINDOW_WIDTH) == 847 && windowWidth == 640 && windowHeight == 640 &&
               panelGlui->win_w == 207;
    }));
    EXPECT_EQ(panelGlui->win_w, 207);
    // Only the last two entries, the width and the height of the drawing area, are checked.
    int area[4];
    ASSERT_TRUE(panelViewportArea(area));
    EXPECT_EQ(area[2], 640);
    EXPECT_EQ(area[3], 640);
    // The texts the build presets.
    EXPECT_STREQ(hdFileText, "Sizes/");
    EXPECT_STREQ(exportToText, "texture/startex");
    EXPECT_STREQ(movieHeaderText, "Movie/kelvanor");
    EXPECT_STREQ(ppmFileText, "kelvanor.ppm");
    EXPECT_STREQ(alignFileText, "imagereg/");
    EXPECT_STREQ(corrButtonLabel2, "take picked star [ --- ]");
    EXPECT_EQ(fixAspect, 1);
}

TEST_F(Panel, EveryControlWithItsIdCallbackAndLimits)
{
    // The key of a row is rollout, type and name together, and the rest is what the controls found
    // under it must have. A count above 1 covers names repeated within a rollout: the texture
    // coordinates appear three times and the velocity components twice.
    struct Row {
        char rollout;
        int type;
        const char* name;
        int id, callback;
        double low, high;
        int count;  // controls of that name in that rollout
        int w;      // fixed width, 0: not checked
        int enterOnly;  // edit texts: 0 or 1; -1 not checked
    };
    constexpr int S = GLUI_CONTROL_SLIDER, C = GLUI_CONTROL_CHECKBOX, B = GLUI_CONTROL_BUTTON,
                  E = GLUI_CONTROL_EDITTEXT, P = GLUI_CONTROL_SPINNER, T = GLUI_CONTROL_STATICTEXT,
                  R = GLUI_CONTROL_ROLLOUT;
    const Row rows[] = {
        {'a', S, "Log10(m) space:", 17, CB, 0, 27, 1, 160, -1},
        {'a', S, "Fovy:", 10, CB, 0, 179.9, 1, 160, -1},
        {'a', C, "Fix as width/height", 11, CB, kNo, kNo, 1, 0, -1},
        {'a', S, "Aspect Ratio:", 11, CB, 0.1, 3, 1, 160, -1},
        {'a', S, "star at year:", 18, CB, -200000, 200000, 1, 160, -1},
        {'a', S, "trail length (yr):", -1, NOCB, 0, 100000, 1, 160, -1},
        {'a', S, "scale velocity err.:", -1, NOCB, 1, 100, 1, 160, -1},
        {'a', S, "text label size:", 19, CB, 0, 2, 1, 160, -1},
        {'a', T, "[Fine control: up/down arrows]", -1, NOCB, kNo, kNo, 1, 0, -1},

        {'c', C, "show stars", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'c', C, "show Milkyway (M)", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'c', C, "show galactic axes (a)", 20, CB, kNo, kNo, 1, 0, -1},
        {'c', C, "show meters cubes (b)", 210, CB, kNo, kNo, 1, 0, -1},
        {'c', C, "show parsec cubes (B)", 212, CB, kNo, kNo, 1, 0, -1},
        {'c', C, "(cube at picked star)", 211, NOCB, kNo, kNo, 1, 0, -1},
        {'c', C, "show galactic grid (G)", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'c', C, "show equatorial grid (E)", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'c', C, "show grid detail (D)", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'c', C, "show constellat.lines (s)", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'c', C, "show constellat.names (s)", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'c', C, "show constellat.bound (S)", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'c', C, "(show picked only)", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'c', C, "show extrasolar planets ()", 98, NOCB, kNo, kNo, 1, 0, -1},
        {'c', C, "(show star name)", 99, NOCB, kNo, kNo, 1, 0, -1},
        {'c', C, "show the Sun (u)", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'c', C, "show solar system (U)", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'c', C, "show planet labels", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'c', C, "show dark sky", 27, CB, kNo, kNo, 1, 0, -1},
        {'c', C, "show color map (m)", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'c', C, "show textured stars (t)", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'c', C, "show Ra/Dec", 28, CB, kNo, kNo, 1, 0, -1},
        {'c', C, "show common name", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'c', C, "Lock view (l/L)", 64, CB, kNo, kNo, 1, 0, -1},
        {'c', C, "show error bar (dist.)", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'c', C, "error bar (picked stars)", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'c', C, "show star velocity trail (y)", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'c', C, "show star velocity Err. (Y)", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'c', C, "show anchor (A)", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'c', P, "milkyway alpha", -1, NOCB, 0, 1, 1, 0, -1},

        {'s', T, "[boxes to activate sliders]", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'s', R, "Sptype Selection", -1, NOCB, kNo, kNo, 1, 165, -1},
        {'s', B, "range all", 108, CB, kNo, kNo, 1, 70, -1},
        {'s', B, "range none", 109, CB, kNo, kNo, 1, 70, -1},

        {'p', C, "show star info.(p)", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'p', C, "planet info. (if any)", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'p', B, "print (console)", 90, CB, kNo, kNo, 1, 86, -1},
        {'p', B, "look at star", 91, CB, kNo, kNo, 1, 75, -1},
        {'p', E, "HD number:", 92, CB, kNo, kNo, 1, 160, 1},
        {'p', E, "HIC number:", 93, CB, kNo, kNo, 1, 160, 1},
        {'p', E, "Common name:", 94, CB, kNo, kNo, 1, 160, 1},
        {'p', E, "Constellation:", 95, CB, kNo, kNo, 1, 160, 1},
        {'p', E, "Constellation Code:", 96, CB, kNo, kNo, 1, 160, 1},
        {'p', R, "1.Color Info.", -1, NOCB, kNo, kNo, 1, 170, -1},
        {'p', R, "2.Position Info.", -1, NOCB, kNo, kNo, 1, 170, -1},
        {'p', R, "3.Velocity Info.", -1, NOCB, kNo, kNo, 1, 170, -1},
        {'p', E, "BV:", -1, NOCB, kNo, kNo, 1, 120, 0},
        {'p', E, "Abs.VMag:", -1, NOCB, kNo, kNo, 1, 120, 0},
        {'p', E, "SpType:", -1, NOCB, kNo, kNo, 1, 120, 0},
        {'p', E, "Luminosity:", -1, NOCB, kNo, kNo, 1, 120, 0},
        {'p', E, "Position X:", -1, NOCB, kNo, kNo, 1, 120, 0},
        {'p', E, "Position Y:", -1, NOCB, kNo, kNo, 1, 120, 0},
        {'p', E, "Position Z:", -1, NOCB, kNo, kNo, 1, 120, 0},
        {'p', E, "Dist % Err:", -1, NOCB, kNo, kNo, 1, 120, 0},
        {'p', E, "Galactic l:", -1, NOCB, kNo, kNo, 1, 120, 0},
        {'p', E, "Galactic b:", -1, NOCB, kNo, kNo, 1, 120, 0},
        {'p', E, "log10 scale (m):", -1, NOCB, kNo, kNo, 1, 150, 0},
        {'p', E, "dist(parsec):", -1, NOCB, kNo, kNo, 1, 150, 0},
        {'p', E, "dist(lightyear):", -1, NOCB, kNo, kNo, 1, 150, 0},
        {'p', T, "[Space Velocity w.r.t. Sun]", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'p', T, "[Peculiar Velocity w.r.t. LSR]", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'p', E, "vel. X:", -1, NOCB, kNo, kNo, 2, 150, 0},
        {'p', E, "vel. Y:", -1, NOCB, kNo, kNo, 2, 150, 0},
        {'p', E, "vel. Z:", -1, NOCB, kNo, kNo, 2, 150, 0},
        {'p', T, "[pick by right mouse click]", -1, NOCB, kNo, kNo, 1, 0, -1},

        {'t', S, "Star Size:", 31, CB, 0.01, 15, 1, 160, -1},

        {'i', B, "toggle image/stars (|)", 50, CB, kNo, kNo, 1, 0, -1},
        {'i', C, "show image (\\)", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'i', P, "image opacity", -1, NOCB, 0, 1, 1, 0, -1},
        {'i', R, "1. Open Alignment File", -1, NOCB, kNo, kNo, 1, 170, -1},
        {'i', R, "2. Set Correspondence", -1, NOCB, kNo, kNo, 1, 170, -1},
        {'i', R, "3. Error Measurement", -1, NOCB, kNo, kNo, 1, 170, -1},
        {'i', R, "4. Data Measurement", -1, NOCB, kNo, kNo, 1, 170, -1},
        {'i', B, "Load", 53, CB, kNo, kNo, 1, 0, -1},
        {'i', B, "Export", 54, CB, kNo, kNo, 1, 0, -1},
        {'i', E, "Align File:", -1, NOCB, kNo, kNo, 1, 160, 0},
        {'i', E, "Image File:", 55, CB, kNo, kNo, 1, 160, 0},
        {'i', C, "show labels", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'i', C, "show image overlay (o)", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'i', P, "texcoord. x:", 52, CB, 0, 1, 3, 0, -1},
        {'i', P, "texcoord. y:", 52, CB, 0, 1, 3, 0, -1},
        {'i', R, "Examine Windows", -1, NOCB, kNo, kNo, 1, 160, -1},
        {'i', C, "show windows", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'i', P, "current window", 60, CB, 0, 0, 1, 0, -1},
        {'i', B, "add a window", 61, CB, kNo, kNo, 1, 0, -1},
        {'i', B, "delete current window", 62, CB, kNo, kNo, 1, 0, -1},
        {'i', P, "x-coord", 63, CB, 0, 640, 1, 0, -1},
        {'i', P, "y-coord", 63, CB, 0, 640, 1, 0, -1},
        {'i', P, "width", 63, CB, 1, 640, 1, 0, -1},
        {'i', P, "height", 63, CB, 1, 640, 1, 0, -1},
        {'i', R, "Measurement", -1, NOCB, kNo, kNo, 1, 160, -1},
        {'i', B, "Compute image diff.", 65, CB, kNo, kNo, 1, 0, -1},
        {'i', P, "noise cutoff", -1, NOCB, 0, 1, 1, 0, -1},
        {'i', E, "rms error R:", -1, NOCB, kNo, kNo, 1, 130, 0},
        {'i', E, "snr error B:", -1, NOCB, kNo, kNo, 1, 130, 0},
        {'i', B, "Jitter texture Coord.", 67, CB, kNo, kNo, 1, 0, -1},
        {'i', P, "Jitter size", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'i', P, "Number of Trial", -1, NOCB, 0, 100000, 1, 0, -1},
        {'i', B, "Export image diff.", 66, CB, kNo, kNo, 1, 0, -1},
        {'i', E, "Path:", -1, NOCB, kNo, kNo, 1, 130, 0},
        {'i', E, "HD File:", -1, NOCB, kNo, kNo, 1, 0, 0},
        {'i', R, "Star sizes", -1, NOCB, kNo, kNo, 1, 160, -1},
        {'i', B, "Measure picked star", 70, CB, kNo, kNo, 1, 0, -1},
        {'i', B, "Measure stars in HD file", 71, CB, kNo, kNo, 1, 0, -1},
        {'i', R, "Star textures", -1, NOCB, kNo, kNo, 1, 160, -1},
        {'i', B, "Extract picked star", 72, CB, kNo, kNo, 1, 0, -1},
        {'i', B, "Extract stars in HD file", 73, CB, kNo, kNo, 1, 0, -1},
        {'i', E, "export to:", -1, NOCB, kNo, kNo, 1, 140, 0},
        {'i', P, "texture border", -1, NOCB, 0, 10, 1, 0, -1},
        {'i', C, "export individual files", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'i', P, "texture tile size", -1, NOCB, 15, 50, 1, 0, -1},

        {'m', C, "show frame num. (n)", 80, CB, kNo, kNo, 1, 0, -1},
        {'m', B, "Play/stop (loop) (z/Z)", 81, CB, kNo, kNo, 1, 135, -1},
        {'m', B, "Rewind & Play (x/X)", 82, CB, kNo, kNo, 1, 135, -1},
        {'m', B, "<-", 83, CB, kNo, kNo, 1, 45, -1},
        {'m', B, "->", 84, CB, kNo, kNo, 1, 45, -1},
        {'m', T, "[F1-F10 - goto frame]", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'m', B, "Reload script", 85, CB, kNo, kNo, 1, 0, -1},
        {'m', E, "Script:", -1, NOCB, kNo, kNo, 1, 160, 0},
        {'m', B, "Dump the movie to", 87, CB, kNo, kNo, 1, 0, -1},
        {'m', E, "header:", -1, NOCB, kNo, kNo, 1, 160, 0},
        {'m', B, "Dump the screen (INS) to", 86, CB, kNo, kNo, 1, 0, -1},
        {'m', E, "ppm file:", -1, NOCB, kNo, kNo, 1, 160, 0},

        {'v', T, "Based on star selection panel", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'v', C, "consider VMag", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'v', C, "consider LogDist", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'v', C, "consider Sptype", -1, NOCB, kNo, kNo, 1, 0, -1},
        {'v', B, "compute average vel.", 110, CB, kNo, kNo, 1, 150, -1},
        {'v', E, "Ave velX:", -1, NOCB, kNo, kNo, 1, 0, 0},
        {'v', E, "Ave velZ:", -1, NOCB, kNo, kNo, 1, 0, 0},
        {'v', B, "copy above to below", 111, CB, kNo, kNo, 1, 150, -1},
        {'v', E, "LSR l:", 112, CB, kNo, kNo, 1, 0, 1},
        {'v', E, "LSR b:", 112, CB, kNo, kNo, 1, 0, 1},
        {'v', E, "speed:", 112, CB, kNo, kNo, 1, 0, 1},
        {'v', B, "apply entered LSR", 113, CB, kNo, kNo, 1, 150, -1},
        {'v', B, "restore default LSR", 114, CB, kNo, kNo, 1, 150, -1},
        {'v', B, "set default LSR", 115, CB, kNo, kNo, 1, 150, -1},

        {'e', P, "orbit scale", 97, CB, 0, 200000, 1, 160, -1},
        {'e', C, "show extrasolar planets (e)", 98, NOCB, kNo, kNo, 1, 0, -1},
        {'e', C, "(show star name)", 99, NOCB, kNo, kNo, 1, 0, -1},

        {'w', B, "Show/Hide WIM (Tab)", 990, CB, kNo, kNo, 1, 0, -1},
    };
    const std::vector<Found> all = allRolloutControls();
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(1, r.rollout) + " " + r.name);
        // A name alone is not enough, since "(show star name)" appears in both the c and the e
        // rollout. The hits are narrowed by rollout and by type.
        std::vector<Found> hits;
        for (const Found& f : find(all, r.name))
            if (f.rollout == r.rollout && f.control->type == r.type)
                hits.push_back(f);
        // Fatal, because with no hits the loop below would check nothing and the row would pass.
        ASSERT_EQ(static_cast<int>(hits.size()), r.count);
        for (const Found& f : hits) {
            GLUI_Control* c = f.control;
            EXPECT_EQ(c->id, r.id);
            EXPECT_EQ(c->callback == controlCallback, r.callback == CB);
            // Being different from controlCallback is not enough for these rows: there must be no
            // callback at all.
            if (r.callback == NOCB) {
                EXPECT_EQ(c->callback, nullptr);
            }
            double low, high;
            const bool limited = limitsOf(c, &low, &high);
            // Checked in both directions, so a limit that was added fails as well as one that was
            // lost. Jitter size is a spinner that is expected to have none.
            EXPECT_EQ(limited, !std::isnan(r.low));
            if (limited && !std::isnan(r.low)) {
                // Compared as floats because values such as 179.9 and 0.1 differ between float and
                // double.
                EXPECT_FLOAT_EQ(static_cast<float>(low), static_cast<float>(r.low));
                EXPECT_FLOAT_EQ(static_cast<float>(high), static_cast<float>(r.high));
            }
            if (r.w) {
                EXPECT_EQ(c->w, r.w);
                EXPECT_EQ(c->fixed_width, 1);
            }
            // The cast is valid because only the edit text rows carry 0 or 1 here; rows of other
            // types hold -1.
            if (r.enterOnly >= 0) {
                EXPECT_EQ(static_cast<GLUI_EditText*>(c)->enter_only, r.enterOnly);
            }
        }
    }
    // No orrery rollout without an ephemeris.
    EXPECT_TRUE(find(all, "Days From today:").empty());
    EXPECT_EQ(tableIndexOf('o'), -1);

    // The range sliders and their checkboxes, found by what the rollout stored.
    const struct {
        // The labels of these sliders contain the current range and change with it, so the
        // controls are reached through stored pointers and not by name. The ids follow the class
        // index: slider 3 has 103, the id on which the callback limits and relabels class 3.
        GLUI_HSlider* slider;
        int id;
        float low, high;
        int w;
    } ranges[] = {
        {vmagSlider, 15, -2, 10, 135}, {logDistSlider, 16, 10, 25, 135}, {spTypeSliders[0], 100, -1, 10, 125},
        {spTypeSliders[3], 103, -1, 10, 125}, {spTypeSliders[7], 107, -1, 10, 125},
    };
    for (const auto& r : ranges) {
        ASSERT_NE(r.slider, nullptr);
        SCOPED_TRACE(r.id);
        EXPECT_EQ(r.slider->id, r.id);
        EXPECT_EQ(r.slider->callback, controlCallback);
        EXPECT_EQ(r.slider->range_mode, 1);
        EXPECT_EQ(r.slider->min_value, r.low);
        EXPECT_EQ(r.slider->max_value, r.high);
        EXPECT_EQ(r.slider->w, r.w);
        ASSERT_NE(r.slider->label, nullptr);
        // The checkbox before it in its group carries the same id.
        auto* box = static_cast<GLUI_Control*>(r.slider->parent()->first_child());
        EXPECT_EQ(box->type, GLUI_CONTROL_CHECKBOX);
        EXPECT_EQ(box->id, r.id);
        EXPECT_EQ(box->w, 15);
    }
    // Only the start of the label is compared, as the numbers after the bracket depend on the
    // current range. Index 6 is class M, counted from O at 0.
    EXPECT_EQ(std::string(spTypeSliders[6]->label->name).find(" M ["), 0u);
    EXPECT_EQ(std::string(vmagSlider->label->name), std::string(" ") + vmagLabel);
    // The slots use ids 56, 57 and 58 in order, so the callback can tell from the id which
    // correspondence star to set.
    const GLUI_Button* slots[] = {corrButton1, corrButton2, corrButton3};
    for (int k = 0; k < 3; ++k) {
        ASSERT_NE(slots[k], nullptr);
        EXPECT_EQ(slots[k]->id, 56 + k);
        EXPECT_STREQ(slots[k]->name, "take picked star [ --- ]");
    }
    ASSERT_NE(examineWindowSpinner, nullptr);
    EXPECT_EQ(examineWindowSpinner->id, 60);
    ASSERT_NE(galLEdit, nullptr);
    EXPECT_STREQ(galLEdit->name, "Galactic l:");
    ASSERT_NE(averageCountLabel, nullptr);
    // The line break at the end is part of the control's name and has to be kept in the
    // comparison.
    EXPECT_EQ(std::string(averageCountLabel->name), "5/5 stars involved\n");
    ASSERT_NE(averageVelocityLabel, nullptr);
}

TEST_F(Panel, ToggleMovesAClosedRolloutFirstAndClosesAnOpenOne)
{
    resetTable();
    // S is at index 2. Moving it to the front shifts a and c down by one and leaves the rest
    // alone: acsptimvew becomes sacptimvew.
    EXPECT_EQ(toggleRolloutByKey('s'), 1);
    EXPECT_EQ(tableOrder(), "sacptimvew");
    EXPECT_EQ(laidOutOrder(), "sacptimvew");
    EXPECT_TRUE(rolloutTable[0]->is_open);
    // 'S' is the same rollout: now open, so it only closes.
    EXPECT_EQ(toggleRolloutByKey('S'), 1);
    EXPECT_FALSE(rolloutTable[0]->is_open);
    EXPECT_EQ(tableOrder(), "sacptimvew");
    // Again: it is already first, so it opens where it is.
    EXPECT_EQ(toggleRolloutByKey('s'), 1);
    EXPECT_TRUE(rolloutTable[0]->is_open);
    EXPECT_EQ(tableOrder(), "sacptimvew");
    // Keys that are no hotkey.
    for (char key : {'o', 'O', '1', 'x', '-', '\0'})
        EXPECT_EQ(toggleRolloutByKey(key), 0) << key;
    EXPECT_EQ(tableOrder(), "sacptimvew");
}

TEST_F(Panel, ToggledRolloutComesFirstFromAnyStartOthersKeepTheirOrder)
{
    // Against an independent form: in the cyclic order that starts at currentRollout, the
    // toggled rollout moves to the front and the others keep their order.
    for (int start = 0; start < rolloutCount; start += 3)
        for (int found = 0; found < rolloutCount; ++found) {
            // Every pass starts from the build order with all rollouts closed, so the key opens
            // its rollout each time. An open one would only be closed, without moving.
            resetTable();
            // Set after the reset, which would put it back to 0.
            currentRollout = start;
            const std::string before = tableOrder();
            const char key = before[found];
            std::string cyclic;
            for (int i = 0; i < rolloutCount; ++i)
                cyclic += before[(start + i) % rolloutCount];
            cyclic.erase(cyclic.find(key), 1);
            cyclic.insert(cyclic.begin(), key);
            // Turns the order on screen back into table positions. For start 3 and key a, the
            // cyclic order ptimvewacs becomes aptimvewcs. Writing that from index 3 on and
            // wrapping after index 9 gives the table wcsaptimve.
            std::string expected(rolloutCount, ' ');
            for (int i = 0; i < rolloutCount; ++i)
                expected[(start + i) % rolloutCount] = cyclic[i];
            ASSERT_EQ(toggleRolloutByKey(key), 1);
            EXPECT_EQ(tableOrder(), expected) << "start " << start << " key " << key;
            EXPECT_EQ(laidOutOrder(), cyclic);
            // The opened rollout stands at index start and not at 0, because the front of the
            // panel is wherever currentRollout points.
            EXPECT_TRUE(rolloutTable[start]->is_open);
        }
    resetTable();
}

TEST_F(Panel, RotateWrapsRoundAndKeepsEveryRolloutsChildren)
{
    resetTable();
    // A closed rollout keeps its controls in a collapsed list, which is what the argument 1
    // counts. The numbers are noted before any rotation, so a control lost in a new layout is
    // noticed.
    std::vector<int> children;
    for (int i = 0; i < rolloutCount; ++i)
        children.push_back(rolloutTable[i]->count_children(1));
    rotateRollouts(1);
    EXPECT_EQ(currentRollout, 1);
    EXPECT_EQ(laidOutOrder(), "csptimvewa");
    // The sub-window's "m" button rotates by one; from the last entry back to the first.
    currentRollout = rolloutCount - 1;
    controlCallback(44);
    // One step from index 9 of ten wraps to 0.
    EXPECT_EQ(currentRollout, 0);
    EXPECT_EQ(laidOutOrder(), "acsptimvew");
    // Negative steps wrap too: 0 - 3 must give 7, where a plain remainder in C++ would give -3.
    rotateRollouts(-3);
    EXPECT_EQ(currentRollout, 7);
    // More than two full turns: 7 + 25 = 32, which is index 2 of ten.
    for (int i = 0; i < 25; ++i)
        rotateRollouts(1);
    EXPECT_EQ(currentRollout, 2);
    // The spacers are not piling up: one before each rollout.
    EXPECT_EQ(panelGlui->get_main_panel()->count_children(0), fixedPanelChildren + 2 * rolloutCount);
    for (int i = 0; i < rolloutCount; ++i) {
        EXPECT_FALSE(rolloutTable[i]->is_open);
        EXPECT_EQ(rolloutTable[i]->count_children(1), children[i]) << rolloutTable[i]->name;
    }
    // An opened rollout shows the children it kept.
    EXPECT_EQ(toggleRolloutByKey('t'), 1);
    // T was entry 4 when the children were counted. Once open, its controls are counted with 0, as
    // shown children, and the number must be the same as when they were collapsed.
    EXPECT_EQ(rolloutTable[currentRollout]->count_children(0), children[4]);
    resetTable();
}

TEST_F(Panel, CloseAllLeavesSubRolloutsAsTheyWere)
{
    resetTable();
    toggleRolloutByKey('p');
    toggleRolloutByKey('i');
    GLUI_Rollout* sub = nullptr;
    // The lookup goes by name through all the rollouts, so it does not matter where the toggles
    // above have moved this one in the table.
    for (const Found& f : find(allRolloutControls(), "2.Position Info."))
        sub = static_cast<GLUI_Rollout*>(f.control);
    ASSERT_NE(sub, nullptr);
    sub->open();
    controlCallback(43);  // the "-" button
    for (int i = 0; i < rolloutCount; ++i)
        EXPECT_FALSE(rolloutTable[i]->is_open);
    EXPECT_TRUE(sub->is_open);
    // Closed by hand because resetTable closes only the rollouts in the table. A sub-rollout left
    // open would still be open in later tests.
    sub->close();
    resetTable();
}

TEST_F(Panel, TheMPrefixTogglesByLetterOrPosition)
{
    resetTable();
    const std::string order = tableOrder();
    // 'm', '3': the rollout at position 3.
    EXPECT_EQ(keyboardHook('m', 0, 0), 1);
    EXPECT_EQ(keyboardHook('3', 0, 0), 1);
    // Positions count from 1, so the digit 3 means index 2 of the order noted at the start, and
    // that rollout is now first.
    EXPECT_EQ(rolloutHotkeys[0], order[2]);
    EXPECT_TRUE(rolloutTable[0]->is_open);
    // 'm', '-': all closed.
    keyboardHook('m', 0, 0);
    EXPECT_EQ(keyboardHook('-', 0, 0), 1);
    EXPECT_FALSE(rolloutTable[0]->is_open);
    // 'm', a letter.
    keyboardHook('m', 0, 0);
    // The letter works in either case, as it does for toggleRolloutByKey.
    EXPECT_EQ(keyboardHook('V', 0, 0), 1);
    EXPECT_EQ(rolloutHotkeys[0], 'v');
    // 'm', a key that is no hotkey: left to the viewer.
    keyboardHook('m', 0, 0);
    // The result 0 tells the caller that the panel did not use the key, so the viewer may act on
    // it.
    EXPECT_EQ(keyboardHook('x', 0, 0), 0);
    keyboardHook('m', 0, 0);
    EXPECT_EQ(keyboardHook('0', 0, 0), 0);
    // The position past the last one is no rollout.
    EXPECT_EQ(rolloutHotkeyOfDigit(static_cast<unsigned char>('0' + rolloutCount + 1)), 0);
    // With ten rollouts the last position is '0' + 10, the character ':' that follows '9'. It
    // still has to give the hotkey of the last rollout.
    EXPECT_EQ(rolloutHotkeyOfDigit(static_cast<unsigned char>('0' + rolloutCount)), rolloutHotkeys[rolloutCount - 1]);
    resetTable();
}

// ---- controls used through the panel window

void leftClick(GLUI_Control* c, int dx = 5, int dy = 5)
{
    // The offsets are measured from the control's corner in panel window coordinates. The events
    // go straight to the panel's mouse handler, as a press and a release at the same point, so no
    // real pointer is involved.
    const int x = c->x_abs + dx, y = c->y_abs + dy;
    panelGlui->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
    panelGlui->mouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
}

// Returns the first control with that name in any rollout, or null if there is none. It suits
// names that occur once; repeated ones need the rollout and type checks used for the table of
// controls.
GLUI_Control* control(const char* name)
{
    const std::vector<Found> hits = find(allRolloutControls(), name);
    return hits.empty() ? nullptr : hits.front().control;
}

TEST_F(Panel, ClickedCheckboxAndButtonsAct)
{
    resetTable();
    toggleRolloutByKey('c');
    GLUI_Control* axes = control("show galactic axes (a)");
    ASSERT_NE(axes, nullptr);
    // Both variables start at 0, so the click must first switch the panel's own variable and the
    // callback must then carry the 1 over to the viewer's flag.
    showAxes = panelShowAxes = 0;
    leftClick(axes);
    EXPECT_EQ(panelShowAxes, 1);
    EXPECT_EQ(showAxes, 1);
    leftClick(axes);
    EXPECT_EQ(showAxes, 0);

    // The top row's "m" rotates, its "-" closes everything.
    GLUI_Node* row = panelGlui->get_main_panel()->first_child();
    for (int i = 0; i < 5; ++i)
        row = row->next();
    GLUI_Control* minus = nullptr;
    GLUI_Control* m = nullptr;
    for (GLUI_Node* n = row->first_child(); n; n = n->next()) {
        auto* c = static_cast<GLUI_Control*>(n);
        // The two small buttons are recognised by id, 43 for closing and 44 for rotating, and both
        // must be found before they are clicked.
        if (c->id == 43)
            minus = c;
        if (c->id == 44)
            m = c;
    }
    ASSERT_TRUE(minus && m);
    // These buttons are only 12 wide, so the click goes 3 in from the left edge.
    leftClick(m, 3, 5);
    // Opening the checkboxes moved that rollout to the front but left the index at 0, so one
    // rotation leads to 1.
    EXPECT_EQ(currentRollout, 1);
    leftClick(minus, 3, 5);
    for (int i = 0; i < rolloutCount; ++i)
        EXPECT_FALSE(rolloutTable[i]->is_open);
    resetTable();
}

TEST_F(Panel, EnterInTheHdFieldPicksTheStar)
{
    resetTable();
    toggleRolloutByKey('p');
    auto* hd = static_cast<GLUI_EditText*>(control("HD number:"));
    ASSERT_NE(hd, nullptr);
    starPicked = 0;
    // Clicks near the right end, where the text is, and not on the label at the left. The field
    // must become the active control, or the keys sent below would not reach it.
    leftClick(hd, hd->w - 10, 5);
    ASSERT_EQ(panelGlui->active_control, hd);
    // Typing alone does nothing; Enter selects.
    hd->set_text("");
    for (const char* k = "102"; *k; ++k)
        panelGlui->keyboard(static_cast<unsigned char>(*k), 0, 0);
    // The field is one of those that report only on Enter, so the digits must not have picked a
    // star yet.
    EXPECT_EQ(starPicked, 0);
    panelGlui->keyboard('\r', 0, 0);
    EXPECT_EQ(starPicked, 1);
    EXPECT_EQ(pickedStar.hd, 102);
    EXPECT_STREQ(commonNameText, "Second");
    // The other fields of the rollout show the picked star after the re-synchronisation.
    auto* name = static_cast<GLUI_EditText*>(control("Common name:"));
    EXPECT_STREQ(name->get_text(), "Second");
    // Leaves no field active that would go on taking keys in later tests.
    panelGlui->deactivate_current();

    // The coordinates' names follow the Ra/Dec checkbox.
    showRaDec = 1;
    // Renames the two coordinate fields and rewrites their texts from the picked star, so a star
    // has to be picked before this call.
    controlCallback(28);
    EXPECT_STREQ(galLEdit->name, "Eqn. RA:");
    EXPECT_STREQ(galBEdit->name, "Eqn. DEC:");
    EXPECT_EQ(std::string(galLText).back(), 'h');  // right ascension in hours
    showRaDec = 0;
    controlCallback(28);
    EXPECT_STREQ(galLEdit->name, "Galactic l:");
    resetTable();
}

TEST_F(Panel, ReadBackTheColoursOfThePanel)
{
    resetTable();
    ASSERT_TRUE(waitFor([] { return panelGlui->win_h == 640; }));
    panelGlui->display();
    // Pixels are read from the current window's context, so the panel has to be made current
    // first. The contents are drawn once more because the back buffer is undefined after a buffer
    // swap.
    glutSetWindow(panelGlui->glut_window_id);
    panelGlui->draw_contents();
    // Below the closed rollouts: the panel's background.
    EXPECT_TRUE(nearColour(backPixel(100, 3), Rgb{120, 100, 150}));
    // The title in the text colour.
    GLUI_Control* title = static_cast<GLUI_Control*>(panelGlui->get_main_panel()->first_child()->next()->next());
    ASSERT_STREQ(title->name, "KELVANOR PANEL");
    int brightest = 0;
    for (int y = title->y_abs; y < title->y_abs + title->h; ++y)
        for (int x = title->x_abs; x < title->x_abs + title->w; ++x) {
            // Control positions count down from the top while OpenGL counts rows up from the
            // bottom. In a panel 640 high, row 0 is read at 639.
            const Rgb p = backPixel(x, panelGlui->win_h - 1 - y);
            // Takes the smallest channel of each pixel and keeps the largest of those, so only a
            // nearly white pixel can reach 240. The background (120, 100, 150) counts as 100.
            brightest = std::max(brightest, std::min(p.r, std::min(p.g, p.b)));
        }
    EXPECT_GE(brightest, 240);
    // The other tests expect the main window's context to be current.
    glutSetWindow(mainWindow);
}

TEST_F(Panel, ViewControlsChangeTheMainWindowsProjection)
{
    // The projection and the clear colour belong to a context, so the main window has to be
    // current for the queries below to read its state.
    glutSetWindow(mainWindow);
    viewLocked = 0;
    fixAspect = 0;
    aspectSpinner = 1.0f;
    controlCallback(11);
    fovySpinner = 30.0f;
    controlCallback(10);
    EXPECT_EQ(fovy, 30.0);
    double p[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    // Entry 5 is the vertical scale, the cotangent of half the field of view: for 30 degrees, 1 /
    // tan(15 degrees), about 3.732.
    EXPECT_NEAR(p[5], 1.0 / std::tan(15.0 * M_PI / 180.0), 1e-6);
    // Fixed to the drawing area: 640 by 640.
    fixAspect = 1;
    aspectSpinner = 2.0f;
    controlCallback(11);
    // While the aspect is fixed, the entered 2.0 is overruled by the drawing area, 640 / 640 = 1,
    // and the spinner is set back to agree.
    EXPECT_EQ(aspect, 1.0);
    EXPECT_EQ(aspectSpinner, 1.0f);
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    // The horizontal scale is the vertical one divided by the aspect, so at aspect 1 the two are
    // equal.
    EXPECT_NEAR(p[0], p[5], 1e-9);

    darkSky = 1;
    controlCallback(27);
    float clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[2], 0.1f);
    EXPECT_FLOAT_EQ(clear[3], 1.0f);
    darkSky = 0;
    controlCallback(27);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[2], 0.0f);
    fovySpinner = 60.0f;
    controlCallback(10);
}

TEST_F(Panel, InsertDumpsTheViewToThePanelsFileNameWithoutAMovie)
{
    ASSERT_EQ(theMovie, nullptr);
    const std::string path = std::string(KEL_BINARY_DIR) + "/tools/kelvanor/panel/tests/panel-dump.ppm";
    // A file left by an earlier run is removed, so the header read at the end can only come from
    // this dump.
    std::remove(path.c_str());
    std::snprintf(ppmFileText, kPanelTextSize, "%s", path.c_str());
    testing::internal::CaptureStderr();
    specialHook(GLUT_KEY_INSERT, 0, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    // The message must start with the name from the panel's field, which shows where the dump goes
    // when no movie is loaded.
    EXPECT_EQ(err.rfind("Dump screen to [" + path + "] ... ", 0), 0u) << err;
    EXPECT_NE(err.find("done.\n"), std::string::npos);
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0;
    in >> magic >> w >> h;
    // The header of a binary PPM file is plain text with the type, width and height first, so it
    // can be read with stream extraction.
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(w, 640);  // the view, not the panel beside it
    EXPECT_EQ(h, 640);
}

TEST_F(Panel, CubeMapDumpsSixFacesOfFourQuartersAndRestoresTheName)
{
    theMovie = new MovieRecord;
    ASSERT_EQ(theMovie->loadRecord(KEL_SOURCE_DIR "/tools/kelvanor/core/tests/data/movie10.script", 1), 1);
    const std::string dir = std::string(KEL_BINARY_DIR) + "/tools/kelvanor/panel/tests/cube";
    // The directory is emptied first, because the count at the end must not include files of an
    // earlier run.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The field serves as a base name, to which the face and the quarter are added: sky.posx.pnm.1
    // is the first quarter of one face. The dump has to put the plain name back afterwards.
    std::snprintf(ppmFileText, kPanelTextSize, "%s/sky", dir.c_str());
    testing::internal::CaptureStderr();
    dumpCubeMap();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(ppmFileText), dir + "/sky");
    // Back to 0 after the last quarter, so that later drawing is not restricted to a part of the
    // view.
    EXPECT_EQ(shearQuadrant, 0);
    EXPECT_EQ(currentFrame, 5.0);
    for (const char* face : {"posx", "posz", "negx", "negz", "posy", "negy"})
        for (int q = 1; q <= 4; ++q) {
            const std::string name = dir + "/sky." + face + ".pnm." + std::to_string(q);
            std::ifstream in(name, std::ios::binary);
            std::string magic;
            in >> magic;
            EXPECT_EQ(magic, "P6") << name;
        }
    // Six faces of four quarters make 24 files. The exact count also catches a file written under
    // an unexpected name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 24);
    std::filesystem::remove_all(dir);
    // The global is cleared along with the movie, since other tests rely on there being none.
    delete theMovie;
    theMovie = nullptr;
}

TEST_F(Panel, TabOpensTheFirstMiniatureWindowThenHidesAndShowsThem)
{
    // State 1 holds before the first miniature window exists, so this test depends on no earlier
    // one having opened any.
    ASSERT_EQ(getWIMState(), 1);
    // The first miniature window takes over the view's scale at the moment it is created, hence
    // the exact comparison with 12.5 below.
    currLogScale = 12.5;
    keyboardHook('\t', 0, 0);
    EXPECT_EQ(getWIMState(), 2);
    EXPECT_EQ(idleHook, wimIdle);
    ASSERT_EQ(rootWIMs.size(), 1u);
    EXPECT_STREQ(rootWIMs[0]->name, "Sun");
    EXPECT_EQ(rootWIMs[0]->logScale, 12.5);
    // From here on Tab only switches between 3, hidden, and 2, shown, and both the windows and the
    // idle hook must survive the round trip.
    keyboardHook('\t', 0, 0);
    EXPECT_EQ(getWIMState(), 3);
    keyboardHook('\t', 0, 0);
    EXPECT_EQ(getWIMState(), 2);
    EXPECT_EQ(idleHook, wimIdle);
    // The idle hook runs the miniature windows' animation step: a spinning window's clock moves.
    ScaleWIM* n = rootWIMs[0];
    // Sets up a window that has finished its frame and is spinning at rate 0, with its clock at 0.
    // Any value above 0 after one idle call must then come from the animation step.
    n->frameDone = 1;
    n->spinOn = 1;
    n->spinRate = 0.0f;
    n->spinTime = 0.0;
    animatedWIM = n;
    EXPECT_EQ(wimIdle(), 0);
    EXPECT_GT(n->spinTime, 0.0);
    n->spinOn = 0;
    // Takes the window out of the animation again, so that later idle calls do not go on advancing
    // it.
    animatedWIM = nullptr;
    hideAllWIMs();
}

}  // namespace
