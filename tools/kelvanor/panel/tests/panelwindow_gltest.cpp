// The control panel in full-screen mode: a window of its own, with the planetary ephemeris
// open, so with the orrery's rollout among eleven. And dump runs of the built program, which
// build the panel too: the frames are those of the view alone.

#include "tools/kelvanor/panel/tests/panelviewer.h"

// The program runs share the core tests' fixture tree.
#undef KEL_TEST_DATA_DIR
#define KEL_TEST_DATA_DIR KEL_SOURCE_DIR "/tools/kelvanor/core/tests/data"
#include "tools/kelvanor/core/tests/programrun.h"

#include <string>

namespace {

using namespace panelviewer;

class PanelWindow : public testing::Test {
protected:
    void SetUp() override
    {
        if (!haveDisplay())
            std::exit(kSkipExitCode);
        openPanelViewer(true, true);
        ASSERT_NE(panelGlui, nullptr);
        ASSERT_NE(ephemeris, nullptr);
    }
};

TEST_F(PanelWindow, AWindowOfItsOwnWithTheOrreryAmongElevenRollouts)
{
    EXPECT_EQ(panelEnabled, 0);
    EXPECT_EQ(panelGlui->parent_window, 0);
    EXPECT_NE(panelGlui->glut_window_id, mainWindow);
    int area[4];
    EXPECT_FALSE(panelViewportArea(area));
    ASSERT_EQ(rolloutCount, 11);
    EXPECT_EQ(std::string(rolloutHotkeys, rolloutHotkeys + rolloutCount), "acsptimovew");
    EXPECT_STREQ(rolloutTable[7]->name, "[O]rrery");
    EXPECT_STREQ(rolloutTable[8]->name, "Star [V]elocity");

    struct Row {
        const char* name;
        int type, id;
        double low, high;
    };
    const double orbitHigh = ephemeris->getDataBytes() > 10000000 ? 7300 : 3650;
    const Row rows[] = {
        {"show the Sun (u)", GLUI_CONTROL_CHECKBOX, -4, NAN, NAN},
        {"show solar system (U)", GLUI_CONTROL_CHECKBOX, -4, NAN, NAN},
        {"show planet labels", GLUI_CONTROL_CHECKBOX, -4, NAN, NAN},
        {"show orrery clock", GLUI_CONTROL_CHECKBOX, -1, NAN, NAN},
        {"show 1000 times Earth", GLUI_CONTROL_CHECKBOX, -1, NAN, NAN},
        {"Days From today:", GLUI_CONTROL_SPINNER, -2, -3650, 3650},
        {"Hours From now:", GLUI_CONTROL_SPINNER, -2, -480, 480},
        {"Orbit length", GLUI_CONTROL_SPINNER, -1, 0, orbitHigh},
    };
    std::vector<Found> orrery;
    collect(rolloutTable[7], 'o', &orrery);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<Found> hits = find(orrery, r.name);
        ASSERT_EQ(hits.size(), 1u);
        GLUI_Control* c = hits[0].control;
        EXPECT_EQ(c->type, r.type);
        EXPECT_EQ(c->id, r.id);
        // Every orrery control calls back, with its special id.
        EXPECT_EQ(c->callback, controlCallback);
        double low, high;
        EXPECT_EQ(limitsOf(c, &low, &high), !std::isnan(r.low));
        if (!std::isnan(r.low)) {
            EXPECT_FLOAT_EQ(static_cast<float>(low), static_cast<float>(r.low));
            EXPECT_FLOAT_EQ(static_cast<float>(high), static_cast<float>(r.high));
        }
    }
    EXPECT_EQ(find(orrery, "- measured in days -").size(), 1u);
}

TEST_F(PanelWindow, TheWrapFromTheLastRolloutAndTheOrreryHotkey)
{
    // The build order: from the last entry, "m" starts again with the first.
    ASSERT_EQ(std::string(rolloutHotkeys, rolloutHotkeys + rolloutCount), "acsptimovew");
    currentRollout = 10;
    controlCallback(44);
    EXPECT_EQ(currentRollout, 0);
    GLUI_Node* first = panelGlui->get_main_panel()->first_child();
    for (int i = 0; i < fixedPanelChildren + 1; ++i)
        first = first->next();
    EXPECT_EQ(first, rolloutTable[0]);
    EXPECT_STREQ(rolloutTable[0]->name, "Basic [A]djustment");

    EXPECT_EQ(toggleRolloutByKey('o'), 1);
    EXPECT_EQ(std::string(rolloutHotkeys, rolloutHotkeys + rolloutCount), "oacsptimvew");
    EXPECT_TRUE(rolloutTable[0]->is_open);
    EXPECT_EQ(toggleRolloutByKey('O'), 1);
    EXPECT_FALSE(rolloutTable[0]->is_open);
}

TEST_F(PanelWindow, OrreryIdsRedisplayOrResynchroniseOnly)
{
    // Each returns at once: the common tail (which calls the view-changed routine, and so
    // makes the main window current) does not run for -4 and -1.
    const int other = panelGlui->glut_window_id;
    for (int id : {-4, -1, -8}) {
        glutSetWindow(other);
        controlCallback(id);
        EXPECT_EQ(glutGetWindow(), other) << id;
    }
    showSun = 0;
    panelGlui->sync_live();
    showSun = 1;
    controlCallback(-4);  // the panel now shows the flag as it is
    std::vector<Found> orrery;
    collect(rolloutTable[tableIndexOf('o')], 'o', &orrery);
    EXPECT_EQ(find(orrery, "show the Sun (u)")[0].control->int_val, 1);
}

// ---- dump runs of the program with the panel built

TEST(PanelDumpRun, FramesHoldTheViewAloneWithTheSubWindowAndInFullScreen)
{
    if (!haveDisplay())
        std::exit(kSkipExitCode);
    using namespace programrun;
    ProgramRun beside, full;
    beside.cwd = fixtureCopy("panel-beside");
    beside.args = {"-dump", "out", "0", "movie3.script", "stars.star"};
    full.cwd = fixtureCopy("panel-fullscreen");
    full.args = {"-fullscreen", "-dump", "out", "0", "movie3.script", "stars.star"};
    runAll({&beside, &full});
    for (const ProgramRun* r : {&beside, &full}) {
        SCOPED_TRACE(r->cwd.string());
        EXPECT_EQ(r->exitCode, 1) << r->err;
        EXPECT_EQ(filesStartingWith(r->cwd, "out"),
                  (std::set<std::string>{"out.0000.pnm", "out.0001.pnm", "out.0002.pnm"}));
        // The panel's own start-up line.
        EXPECT_NE(r->out.find("average velocity for 5/5 stars is ["), std::string::npos);
    }
    Image b, f;
    ASSERT_TRUE(readPpm(beside.cwd / "out.0000.pnm", &b));
    ASSERT_TRUE(readPpm(full.cwd / "out.0000.pnm", &f));
    EXPECT_EQ(b.width, 640);
    EXPECT_EQ(b.height, 640);
    // Full screen: the view is the whole screen (the panel is a window of its own).
    EXPECT_EQ(f.width, 1280);
    EXPECT_EQ(f.height, 1024);
    // The brightest star, straight ahead, at the centre of either view.
    EXPECT_GT(b.brightest(319, 319), 100);
    EXPECT_GT(f.brightest(f.width / 2, f.height / 2), 100);
    // Nothing of the panel's colour (120, 100, 150) in the beside run's frame.
    int panelColoured = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 600; x < b.width; ++x)
            panelColoured += b.at(x, y, 0) == 120 && b.at(x, y, 1) == 100 && b.at(x, y, 2) == 150;
    EXPECT_EQ(panelColoured, 0);
}

}  // namespace
