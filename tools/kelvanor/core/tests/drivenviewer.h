#pragma once

// The viewer's window driven by calling its callbacks directly: a fake wall clock, fake
// modifier keys, no scene hooks, a movie of the test data, and a known view.

#include "movie/movierecord.h"
#include "platform/clock.h"
#include "tools/kelvanor/core/input.h"
#include "tools/kelvanor/core/tests/viewerwindow.h"
#include "tools/kelvanor/core/view.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>

namespace driven {

inline std::int64_t g_wallMillis = 7000000;
inline int g_modifiers = 0;

inline std::int64_t fakeWall() { return g_wallMillis; }
inline int fakeModifiers() { return g_modifiers; }
inline void advanceMillis(int ms) { g_wallMillis += ms; }

struct Hooks {
    MouseHook mouse = mouseHook;
    MotionHook motion = motionHook;
    MotionHook passive = passiveMotionHook;
    KeyboardHook keyboard = keyboardHook;
    SpecialHook special = specialHook;
    HelpHook help = helpHook;
    IdleHook idle = idleHook;
    void restore() const
    {
        mouseHook = mouse;
        motionHook = motion;
        passiveMotionHook = passive;
        keyboardHook = keyboard;
        specialHook = special;
        helpHook = help;
        idleHook = idle;
    }
};

}  // namespace driven

class DrivenViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        openViewerWindow();
        savedMovie_ = theMovie;
        hooks_ = driven::Hooks{};
        mouseHook = nullptr;
        motionHook = nullptr;
        passiveMotionHook = nullptr;
        keyboardHook = nullptr;
        specialHook = nullptr;
        helpHook = nullptr;
        idleHook = nullptr;
        setPlatformWallSource(driven::fakeWall);
        setModifierSource(driven::fakeModifiers);
        driven::g_modifiers = 0;

        theMovie = nullptr;
        currentFrame = -1.0;
        moviePlayCount = 0;
        playEveryFrame = 1;
        lastFrameTime = DBL_MAX;
        doubleFrameRate = 0;
        shearQuadrant = 0;
        spinning = orbiting = flying = 0;
        mouseButtons = 0;
        mouseModifiers = 0;
        mouseSensitivity = 1.0;
        prevMouseX = prevMouseY = -1;
        verbose = 0;
        ViewRecord v = getDefaultView();
        setView(&v);
    }
    void TearDown() override
    {
        setModifierSource(nullptr);
        setPlatformWallSource(nullptr);
        hooks_.restore();
        theMovie = savedMovie_;
        shearQuadrant = 0;
    }

    // Loads a movie of the test data as theMovie (owned by the fixture) at frame 0.
    MovieRecord* useMovie(const char* name)
    {
        movie_ = std::make_unique<MovieRecord>();
        const std::string path = std::string(KEL_TEST_DATA_DIR) + "/" + name;
        EXPECT_EQ(movie_->loadRecord(path.c_str(), 1), 1) << path;
        theMovie = movie_.get();
        currentFrame = 0.0;
        return theMovie;
    }

    // Hands theMovie to the code under test (which may replace and delete it).
    void releaseMovie() { (void)movie_.release(); }

    // A left-button drag from (x, y) by (dx, dy) in GLUT's coordinates (y down), released
    // releaseAfterMs after the move.
    void flick(int x, int y, int dx, int dy, int releaseAfterMs, int button = GLUT_LEFT_BUTTON)
    {
        mouse(button, GLUT_DOWN, x, y);
        driven::advanceMillis(20);
        motion(x + dx, y + dy);
        driven::advanceMillis(releaseAfterMs);
        mouse(button, GLUT_UP, x + dx, y + dy);
    }

private:
    MovieRecord* savedMovie_ = nullptr;
    std::unique_ptr<MovieRecord> movie_;
    driven::Hooks hooks_;
};
