// The scene in a real window: what its start-up leaves behind, screen dumps of what was
// drawn, and pieces of its frame read back from the back buffer.

#include "movie/movierecord.h"
#include "starlist/starlist.h"
#include "tools/kelvanor/core/dump.h"
#include "tools/kelvanor/core/frameloop.h"
#include "tools/kelvanor/core/scene.h"
#include "tools/kelvanor/core/tests/programrun.h"
#include "tools/kelvanor/core/tests/viewerwindow.h"
#include "tools/kelvanor/core/view.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

using namespace programrun;

struct Scene : ::testing::Test {
    void SetUp() override
    {
        openViewerWindow();
        lookDownX();
        showStars = 1;
        showStarInfo = 1;
        starPicked = 0;
        cubeAtPickedStar = 0;
        showMeterCubes = 0;
        viewLocked = 0;
        // The orbit circles around the eye at the Sun are left out of these frames.
        showSolarSystem = 0;
    }
};

long lit(const std::vector<std::uint8_t>& rgb)
{
    long n = 0;
    for (size_t i = 0; i < rgb.size(); i += 3)
        n += (rgb[i] | rgb[i + 1] | rgb[i + 2]) != 0;
    return n;
}

std::vector<std::uint8_t> drawAndRead()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawFrame(0, 0);
    return readBackRGB(0, 0, 640, 640);
}

TEST_F(Scene, StartUpSetsDefaultsHooksAndTheCloseAction)
{
    deleteScene();
    EXPECT_EQ(starList, nullptr);
    static char stars[] = KEL_SCENE_DIR "/stars.star";
    char* files[] = {stars, nullptr};
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    testing::internal::CaptureStderr();
    ASSERT_EQ(initScene(1, files), 0);
    testing::internal::GetCapturedStderr();
    // Closing the main window ends the program, set before anything could be torn down.
    EXPECT_EQ(glutGet(GLUT_ACTION_ON_WINDOW_CLOSE), GLUT_ACTION_EXIT);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);

    ASSERT_NE(starList, nullptr);
    EXPECT_EQ(starList->getNumStars(), 5);
    EXPECT_STREQ(datasetName, stars);
    EXPECT_EQ(std::string(windowTitle), std::string("kelvanor 1.9 [") + stars + "]");
    EXPECT_EQ(std::string(sceneDataRoot()), KEL_SCENE_DIR);
    EXPECT_EQ(helpHook, showHelp);
    EXPECT_EQ(specialHook, specialKeyHook);
    EXPECT_EQ(useMenus, 0);
    EXPECT_EQ(windowWidth, 640);
    EXPECT_EQ(panelEnabled, 1);
    EXPECT_FLOAT_EQ(textLabelSize, 1.0f);
    EXPECT_FLOAT_EQ(exoplanetOrbitScale, 50000.0f);
    EXPECT_FLOAT_EQ(milkyWayAlpha, 0.35f);
    EXPECT_EQ(ephemeris, nullptr);
    const int on[] = {showSolarSystem, showPlanetLabels, showSun, showColorMap, showTexturedStars,
                      showStars, showMilkyWay, showStarInfo, showPlanetInfo, showStarName};
    for (int flag : on)
        EXPECT_EQ(flag, 1);
    EXPECT_EQ(starYear, 2002);
    EXPECT_FLOAT_EQ(starSize, 0.9f);
    EXPECT_EQ(anchorStar.hd, -2);
    EXPECT_DOUBLE_EQ(anchorStar.pos.p, 16.4894);
    EXPECT_STREQ(anchorLabel, " (0,0)");
    EXPECT_EQ(numExamineWindows, 1);
    EXPECT_EQ(examineWindows[0].rect.x, 20);
    EXPECT_EQ(examineWindows[0].rect.w, 25);
    EXPECT_EQ(hoveredExamineWindow, -1);
    EXPECT_STREQ(diffPathText, "Error/window");

    testing::internal::CaptureStderr();
    EXPECT_EQ(initScene(0, files), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Err: (initScene) Please input a list of .star files after movie script.\n\n");
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
}

TEST_F(Scene, UnnamedScreenDumpsAreNumberedAndHoldThePicture)
{
    const fs::path dir = freshDir("screendumps");
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    screenDumpCount = 0;

    renderDisplayFrame();
    const std::vector<std::uint8_t> drawn = readBackRGB(0, 0, 640, 640);
    ASSERT_GT(lit(drawn), 100);
    testing::internal::CaptureStderr();
    dumpScreen(nullptr, GL_FRONT);
    dumpScreen(nullptr, GL_FRONT);
    dumpScreen("missing/shot.pnm", GL_FRONT);
    const std::string err = testing::internal::GetCapturedStderr();
    fs::current_path(previous);

    EXPECT_EQ(err, "Screen dumped to file [screen.0000.pnm].\n"
                   "Screen dumped to file [screen.0001.pnm].\n"
                   "Faled to dump screen to file [missing/shot.pnm].\n");
    EXPECT_EQ(filesStartingWith(dir, ""), (std::set<std::string>{"screen.0000.pnm", "screen.0001.pnm"}));
    for (const char* name : {"screen.0000.pnm", "screen.0001.pnm"}) {
        Image img;
        ASSERT_TRUE(readPpm(dir / name, &img));
        EXPECT_EQ(img.width, 640);
        EXPECT_EQ(img.height, 640);
        EXPECT_EQ(img.rgb, drawn) << name;
    }
}

TEST_F(Scene, PickPassDrawsNothing)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawFrame(1, 0);
    EXPECT_EQ(lit(readBackRGB(0, 0, 640, 640)), 0);
    EXPECT_GT(lit(drawAndRead()), 100);
}

TEST_F(Scene, PickedStarBoxAndCubesAroundANearPickedStar)
{
    showStars = 0;
    EXPECT_EQ(lit(drawAndRead()), 0);

    // The box at the top left: 0.01 to 0.275 of the width, from 0.02 of the height down.
    starPicked = 1;
    std::memset(&pickedStar, 0, sizeof pickedStar);
    std::vector<std::uint8_t> box = drawAndRead();
    const Rgb fill = {box[(20 * 640 + 12) * 3], box[(20 * 640 + 12) * 3 + 1], box[(20 * 640 + 12) * 3 + 2]};
    EXPECT_TRUE(nearColour(fill, Rgb{13, 13, 13}, 3)) << fill.r << " " << fill.g << " " << fill.b;
    EXPECT_EQ(box[(200 * 640 + 320) * 3], 0);  // nothing below it
    showStarInfo = 0;
    starPicked = 0;  // the cubes without the picked star's label

    // Cubes at a picked star 3 scene units ahead; none at 10 units or more.
    cubeAtPickedStar = 1;
    showMeterCubes = 1;
    pickedStar.pos = PowerVec{1.0, 0.0, 0.0, 13.0 + std::log10(3.0)};
    const long near = lit(drawAndRead());
    EXPECT_GT(near, 500);
    pickedStar.pos.p = 14.0;
    EXPECT_EQ(lit(drawAndRead()), 0);
    // The frame's own cubes are left to the scene while they sit at the picked star.
    pickedStar.pos.p = 13.0 + std::log10(3.0);
    cubeAtPickedStar = 0;
    EXPECT_NE(lit(drawAndRead()), near);
}

Rgb pixelFromTop(const std::vector<std::uint8_t>& rgb, int x, int y)
{
    const size_t i = (static_cast<size_t>(y) * 640 + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

// A pixel of that colour at (x, y) or beside it: a line on a pixel border may fall either way.
bool colourBeside(const std::vector<std::uint8_t>& rgb, int x, int y, Rgb colour)
{
    for (int dx = -1; dx <= 1; ++dx)
        if (nearColour(pixelFromTop(rgb, x + dx, y), colour, 3))
            return true;
    return false;
}

// The two-dimensional overlays in window pixels, y down, with the stars out of the way.
TEST_F(Scene, OverlaysSitAtTheirWindowPixels)
{
    showStars = 0;
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_POINT_SMOOTH);

    showExamineWindows = 1;
    numExamineWindows = 2;
    currentExamineWindow = 0;
    examineWindows[0].rect = DragRect{20, 20, 25, 25, 0};
    examineWindows[1].rect = DragRect{300, 400, 40, 30, 0};
    std::vector<std::uint8_t> img = drawAndRead();
    // The outline runs one pixel outside the rectangle: current window yellow, the other grey.
    EXPECT_TRUE(nearColour(pixelFromTop(img, 30, 19), Rgb{230, 230, 102}, 3));
    EXPECT_TRUE(nearColour(pixelFromTop(img, 30, 45), Rgb{230, 230, 102}, 3));
    EXPECT_TRUE(nearColour(pixelFromTop(img, 32, 32), Rgb{0, 0, 0}));
    EXPECT_TRUE(colourBeside(img, 299, 410, Rgb{179, 179, 179}));
    EXPECT_TRUE(colourBeside(img, 340, 410, Rgb{179, 179, 179}));
    EXPECT_TRUE(nearColour(pixelFromTop(img, 320, 410), Rgb{0, 0, 0}));
    numExamineWindows = 1;
    showExamineWindows = 0;

    // Photo overlay without a photo: its outline and the markers at their texture coordinates,
    // the dragged one in its own colour.
    showImageOverlay = 1;
    overlayRect = DragRect{100, 200, 50, 40, 11};
    corrU1 = 0.2f;
    corrV1 = 0.8f;
    corrU2 = 0.5f;
    corrV2 = 0.5f;
    img = drawAndRead();
    EXPECT_TRUE(nearColour(pixelFromTop(img, 120, 199), Rgb{128, 204, 128}, 3));
    // Marker 1 at (110, 232) in (0.7, 1, 0.7) at alpha 0.7; marker 2, the one dragged, at
    // (125, 220) in (1, 0.7, 0.7) at alpha 0.5.
    EXPECT_TRUE(nearColour(pixelFromTop(img, 110, 232), Rgb{125, 179, 125}, 3));
    EXPECT_TRUE(nearColour(pixelFromTop(img, 125, 220), Rgb{128, 89, 89}, 3));
    EXPECT_TRUE(nearColour(pixelFromTop(img, 140, 232), Rgb{0, 0, 0}));
    corrU1 = corrV1 = 0.0f;
    corrU2 = 1.0f;
    corrV2 = 0.0f;
    showImageOverlay = 0;

    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
}

std::string writeTempFile(const char* name, const std::string& text)
{
    const std::string path = "/tmp/scene_" + std::to_string(getpid()) + "_" + name;
    std::FILE* fp = std::fopen(path.c_str(), "w");
    if (fp) {
        std::fputs(text.c_str(), fp);
        std::fclose(fp);
    }
    return path;
}

// The catalogue's constellations, planets and the anchor's label are drawn by their switches.
TEST_F(Scene, ConstellationsPlanetsAndTheAnchorFollowTheirSwitches)
{
    showStars = 0;
    showStarInfo = 0;
    const std::string cons = writeTempFile("c.txt", "CONSTELLATION Tst Test\nBEGIN LINE\nHD101\nHD102\nHD103\nEND LINE\n");
    const std::string planets = writeTempFile(
        "p.txt", "1       101             Bright          1.0          365.0       1.0          0.0         10\n");
    testing::internal::CaptureStderr();
    ASSERT_EQ(starList->loadConstellation(cons.c_str()), 1);
    ASSERT_EQ(starList->loadExtrasolarPlanets(planets.c_str()), 1);
    testing::internal::GetCapturedStderr();
    std::remove(cons.c_str());
    std::remove(planets.c_str());
    ASSERT_EQ(lit(drawAndRead()), 0);

    showConstellationLines = 1;
    const long lines = lit(drawAndRead());
    EXPECT_GT(lines, 50);
    showConstellationNames = 1;
    EXPECT_GT(lit(drawAndRead()), lines);
    showConstellationNames = 0;

    // Only the picked star's constellation: nothing without a picked star. The picked star
    // lies behind the eye, so its own label is out of sight.
    showPickedConstellationOnly = 1;
    EXPECT_EQ(lit(drawAndRead()), 0);
    starPicked = 1;
    ASSERT_EQ(starList->getStarByHD(&pickedStar, 105), 1);
    std::strcpy(pickedStar.constellName, "Other");
    EXPECT_EQ(lit(drawAndRead()), 0);
    std::strcpy(pickedStar.constellName, "Test");
    EXPECT_EQ(lit(drawAndRead()), lines);
    starPicked = 0;
    showPickedConstellationOnly = 0;
    showConstellationLines = 0;

    showExoplanets = 1;
    starList->setExtrasolarPlanetOrbitScale(1e6f);
    EXPECT_GT(lit(drawAndRead()), 20);
    showExoplanets = 0;
    starList->setExtrasolarPlanetOrbitScale(50000.0f);

    showAnchor = 1;
    anchorStar.pos = PowerVec{1.0, 0.0, 0.0, 16.0};
    EXPECT_GT(lit(drawAndRead()), 10);
    showAnchor = 0;
    ASSERT_EQ(lit(drawAndRead()), 0);
    showStarInfo = 1;
}

// Last in this program: the close callback releases the movie and the scene.
TEST_F(Scene, CloseHookReleasesTheMovieAndTheScene)
{
    theMovie = new MovieRecord;
    ASSERT_NE(starList, nullptr);
    // As a closed miniature window leaves it.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    closeHook();
    EXPECT_EQ(theMovie, nullptr);
    EXPECT_EQ(starList, nullptr);
    EXPECT_EQ(glutGet(GLUT_ACTION_ON_WINDOW_CLOSE), GLUT_ACTION_EXIT);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    deleteScene();  // a second teardown frees nothing twice
}

}  // namespace
