// The scene's hooks and the arithmetic behind its drawing, without a window.

#include "movie/movierecord.h"
#include "platform/msgbox.h"
#include "starlist/planets.h"
#include "tools/kelvanor/core/scene.h"
#include "tools/kelvanor/core/viewerstate.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The four rows cover both switches in full: the colour map selects 2 rather than 4, textures add
// 16, and 32 stays set throughout. Row {0, 1} therefore expects 4 + 32 + 16 = 52.
TEST(SceneDraw, StarFlagsFollowTheColourAndTextureSwitches)
{
    struct Case {
        int colorMap, textured, flags;
    };
    constexpr Case cases[] = {{1, 1, 2 | 32 | 16}, {1, 0, 2 | 32}, {0, 1, 4 | 32 | 16}, {0, 0, 4 | 32}};
    for (const Case& c : cases) {
        showColorMap = c.colorMap;
        showTexturedStars = c.textured;
        // A failure prints the two switches run together: "10" is the colour map on and textures
        // off.
        EXPECT_EQ(sceneStarFlags(), c.flags) << c.colorMap << c.textured;
    }
}

TEST(SceneDraw, ScaleWindowsOfTheSolarSystemAndTheSun)
{
    struct Case {
        double logScale;
        bool solarSystem, sun;
    };
    // The rows straddle each limit. The Sun is in scale from 5.0 to 15.0 with both ends included,
    // while the solar system is still in at -3.0 and 17.99 and goes out at exactly 18.0.
    constexpr Case cases[] = {{-3.0, true, false}, {4.99, true, false}, {5.0, true, true},  {11.0, true, true},
                              {15.0, true, true},  {15.01, true, false}, {17.99, true, false}, {18.0, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(solarSystemInScale(c.logScale), c.solarSystem) << c.logScale;
        EXPECT_EQ(sunInScale(c.logScale), c.sun) << c.logScale;
    }
}

TEST(SceneDraw, PanelMirrorsAskForOneSyncOnlyWhenAValueMoved)
{
    showAxes = showMeterCubes = showParsecCubes = showFrameNumber = 0;
    fovy = 60.0;
    aspect = 1.0;
    fixAspect = 1;
    // The result is ignored because the mirrors may hold values from an earlier test; this call
    // only brings them level, and the next one must then find nothing to do.
    syncPanelMirrors(12.0);
    EXPECT_FALSE(syncPanelMirrors(12.0));
    EXPECT_EQ(logScaleSpinner, 12.0f);
    EXPECT_FALSE(syncPanelMirrors(12.0 + 5e-6));
    // A move of 5e-6 stays below the tolerance and 5e-5 exceeds it. The mirror is a float, so it
    // holds 12.00005 only approximately; the tolerance keeps that rounding from asking for another
    // sync on the next call.
    EXPECT_TRUE(syncPanelMirrors(12.0 + 5e-5));
    EXPECT_FALSE(syncPanelMirrors(12.0 + 5e-5));

    showParsecCubes = 1;
    EXPECT_TRUE(syncPanelMirrors(12.0 + 5e-5));
    EXPECT_EQ(panelShowParsecCubes, 1);
    fovy = 45.0;
    EXPECT_TRUE(syncPanelMirrors(12.0 + 5e-5));
    EXPECT_EQ(fovySpinner, 45.0f);
    // The aspect is mirrored only while it follows the drawing area.
    fixAspect = 0;
    aspect = 1.6;
    EXPECT_FALSE(syncPanelMirrors(12.0 + 5e-5));
    fixAspect = 1;
    // The aspect changed while the mirror was off is not lost: the first sync after fixAspect
    // returns reports it.
    EXPECT_TRUE(syncPanelMirrors(12.0 + 5e-5));
    EXPECT_EQ(aspectSpinner, 1.6f);
    showParsecCubes = 0;
}

TEST(SceneDraw, ClockTextsInTheTimeZoneOfTheRuntime)
{
    struct Case {
        const char* tz;
        const char* local;
        const char* zone;
    };
    // POSIX TZ strings count hours west of Greenwich as positive, so the sign in the expected text
    // is the reverse: EST5 reads (-5) and time 0 falls at 19:00 the day before, while JST-9 reads
    // (+9).
    const Case cases[] = {{"UTC0", "Local: Thu Jan  1 00:00:00 1970", "TimeZone: UTC (0)"},
                          {"EST5", "Local: Wed Dec 31 19:00:00 1969", "TimeZone: EST (-5)"},
                          {"JST-9", "Local: Thu Jan  1 09:00:00 1970", "TimeZone: JST (+9)"}};
    const char* saved = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer getenv returned; afterwards
    // that pointer is only tested for null, which tells an unset TZ from an empty one.
    const std::string savedTz = saved ? saved : "";
    for (const Case& c : cases) {
        setenv("TZ", c.tz, 1);
        // Makes the C library reread TZ; without it some conversions could keep the previous zone.
        tzset();
        TimeZoneTexts t = timeZoneTexts(0);
        EXPECT_EQ(t.gmt, "GMT: Thu Jan  1 00:00:00 1970");
        EXPECT_EQ(t.local, c.local);
        EXPECT_EQ(t.zone, c.zone);
    }
    if (saved)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    orreryDays = 1;
    orreryHours = -12.0f;
    // Days and hours add up with their signs: 24 h - 12 h = 12 h = 43200 s.
    EXPECT_EQ(orreryClockTime(1000), 1000 + 43200);
    orreryDays = 0;
    orreryHours = 1.5f;
    EXPECT_EQ(orreryClockTime(1000), 1000 + 5400);
    orreryHours = -0.0001f;  // -0.36 s: truncated toward zero
    EXPECT_EQ(orreryClockTime(1000), 1000);
    orreryHours = 0.0f;
}

TEST(SceneDraw, PickedStarBoxLines)
{
    starPicked = 1;
    // Zeroing the star also sets its planet count to 0, so the list below ends with the distances
    // and has no planet line.
    std::memset(&pickedStar, 0, sizeof pickedStar);
    std::strcpy(bvText, "0.710000");
    std::strcpy(spTypeText, "G2.0(V)");
    std::strcpy(distParsecText, "1.347400");
    std::strcpy(distLightYearText, "4.394790");
    showRaDec = 0;
    std::strcpy(galLText, "315.73");
    std::strcpy(galBText, "-0.68");
    // The distances are cut to two decimals (1.347400 gives 1.35), while the BV text passes
    // through as it stands.
    EXPECT_EQ(starInfoLines(), (std::vector<std::string>{"BV: 0.710000", "Sp: G2.0(V)", "Gal L: 315.73",
                                                         "Gal B: -0.68", "Dist: 1.35 parsec", "Dist: 4.39 ly"}));
    // Equatorial: hours and degrees split into sixtieths, the sign of the declination kept.
    showRaDec = 1;
    std::strcpy(galLText, "14.66h");
    std::strcpy(galBText, "-60.84");
    std::vector<std::string> lines = starInfoLines();
    ASSERT_EQ(lines.size(), 6u);
    // 0.66 h is 39.6 minutes, and the remaining 0.6 minute is 36.0 s. In the same way 0.84 degrees
    // is 50.4 minutes, giving 50 and 24.0.
    EXPECT_EQ(lines[2], "RA: 14.66h (14 39 36.0)");
    EXPECT_EQ(lines[3], "Dec: -60.84 (-60 50 24.0)");
    std::strcpy(galBText, "5.50");
    EXPECT_EQ(starInfoLines()[3], "Dec: 5.50 (+5 30 0.0)");
    // The whole degrees are 0 here, so the minus sign cannot come from the integer part and has to
    // be carried separately.
    std::strcpy(galBText, "-0.25");
    EXPECT_EQ(starInfoLines()[3], "Dec: -0.25 (-0 15 0.0)");
    showRaDec = 0;

    pickedStar.numPlanets = 2;
    EXPECT_EQ(starInfoLines().back(), "Extrasolar planets: 2");
    // The box grows with the planets only when they are listed.
    EXPECT_FLOAT_EQ(starInfoExtraHeight(0, 1), 0.0f);
    EXPECT_FLOAT_EQ(starInfoExtraHeight(2, 0), 0.03f);
    // The numbers fit 0.03 a line: one line for the count and four for each of two listed planets,
    // 0.03 + 8 * 0.03 = 0.27.
    EXPECT_FLOAT_EQ(starInfoExtraHeight(2, 1), 0.27f);
    pickedStar.numPlanets = 0;
    starPicked = 0;
}

TEST(SceneDraw, PlanetLinesOfTheBox)
{
    ExtrasolarPlanet p{};
    p.mass = 0.468f;
    p.period = 4.2308f;
    p.semiMajorAxis = 0.0527f;
    p.eccentricity = 0.013f;
    EXPECT_EQ(planetInfoLines(p), (std::vector<std::string>{"mass: 0.47 jupiter", "orbit period: 4.23 d",
                                                            "semimajor: 0.05 AU", "eccentricity: 0.01"}));
}

TEST(SceneHooks, SpecialKeys)
{
    struct Case {
        int locked, key, consumed, fixAspectAfter;
    };
    // Up and Down are consumed only while the view is locked; Left is passed on even then. F1 and
    // F10 clear fixAspect without consuming the key, and F11 leaves it alone.
    constexpr Case cases[] = {
        {1, GLUT_KEY_UP, 1, 1},     {1, GLUT_KEY_DOWN, 1, 1},   {0, GLUT_KEY_UP, 0, 1},
        {1, GLUT_KEY_LEFT, 0, 1},   {0, GLUT_KEY_F1, 0, 0},     {1, GLUT_KEY_F10, 0, 0},
        {0, GLUT_KEY_F11, 0, 1},
    };
    // INSERT also dumps the screen through the panel's control, which needs a window: the
    // panel's tests cover it.
    for (const Case& c : cases) {
        viewLocked = c.locked;
        // Set again for each row, so that a key that clears it cannot affect the next one.
        fixAspect = 1;
        EXPECT_EQ(specialKeyHook(c.key, 0, 0), c.consumed) << c.key;
        EXPECT_EQ(fixAspect, c.fixAspectAfter) << c.key;
    }
    viewLocked = 0;
}

TEST(SceneHooks, HelpBoxesFollowOneAnotherUntilCancel)
{
    std::strcpy(windowTitle, "kelvanor 1.9 [s.star]");
    // The reference pages are built with a movie present, and theMovie is cleared before the local
    // record goes out of scope so that it never dangles.
    const std::vector<std::string> pages = [] {
        MovieRecord movie;
        theMovie = &movie;
        std::vector<std::string> p = helpPages();
        theMovie = nullptr;
        return p;
    }();
    ASSERT_EQ(pages.size(), 3u);
    // rfind with position 0 can match only at the start, which makes this a "begins with" test.
    EXPECT_EQ(pages[0].rfind("     Mouse Control :\n     \n", 0), 0u);
    EXPECT_EQ(pages[1].rfind("     Keyboard Control :\n     \n     ESC/q/Q - quit\n", 0), 0u);
    EXPECT_EQ(pages[2].rfind("     Movie Control :\n", 0), 0u);
    const std::string endings[] = {"     More help on keyboard control?\n", "     More help on movie control?\n",
                                   "     Back to help on mouse control?\n"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pages[i].substr(pages[i].size() - endings[i].size()), endings[i]);
    // The arrow keys' lines stand between the frame-number line and INSERT.
    const size_t n = pages[2].find("       n     - show frame number\n");
    const size_t insert = pages[2].find("     INSERT - dump screen\n");
    // Also fails when the frame-number line is absent, since npos is the largest size_t, and keeps
    // insert - n below from wrapping.
    ASSERT_LT(n, insert);
    EXPECT_NE(pages[2].substr(n, insert - n).find("previous frame"), std::string::npos);
    EXPECT_NE(pages[2].substr(n, insert - n).find("next frame"), std::string::npos);

    struct Case {
        bool withMovie;
        std::vector<MessageAnswer> answers;
        std::vector<int> shown;  // page indices
    };
    // Each box uses up one answer: Ok moves to the next page, Cancel ends the chain. Without a
    // movie page 2 is skipped, so Ok on page 1 leads back to page 0.
    const Case cases[] = {
        {false, {MessageAnswer::Ok, MessageAnswer::Ok, MessageAnswer::Cancel}, {0, 1, 0}},
        {true, {MessageAnswer::Ok, MessageAnswer::Ok, MessageAnswer::Ok, MessageAnswer::Cancel}, {0, 1, 2, 0}},
        {true, {MessageAnswer::Ok, MessageAnswer::Cancel}, {0, 1}},
    };
    for (const Case& c : cases) {
        MovieRecord movie;
        theMovie = c.withMovie ? &movie : nullptr;
        platformRecordMessageBoxes(true);
        platformScriptMessageAnswers(c.answers);
        EXPECT_EQ(showHelp(stderr), 1);
        // Waits before theMovie is cleared, so the whole chain of boxes runs with this case's
        // movie setting.
        ASSERT_TRUE(platformWaitForNotices(5000));
        theMovie = nullptr;
        std::vector<ShownMessageBox> shown = platformTakeShownMessageBoxes();
        platformResetMessageBoxTesting();
        // Stops here on a wrong count, because the loop indexes c.shown by the number of boxes
        // shown.
        ASSERT_EQ(shown.size(), c.shown.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].text, pages[c.shown[i]]);
            EXPECT_EQ(shown[i].caption, "kelvanor 1.9 [s.star]");
            EXPECT_EQ(shown[i].buttons, MessageButtons::OkCancel);
            EXPECT_EQ(shown[i].icon, MessageIcon::Information);
        }
    }
}

}  // namespace
