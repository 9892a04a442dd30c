// The frame loop driven directly: movie play through the idle callback on a fake clock,
// the automatic motions, and the jittered display's average of its read-backs.

#include "movie/movierecord.h"
#include "platform/clock.h"
#include "tools/kelvanor/core/frameloop.h"
#include "tools/kelvanor/core/tests/viewerwindow.h"
#include "tools/kelvanor/core/view.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

std::int64_t g_fakeMillis = 1000000;
std::int64_t fakeWall() { return g_fakeMillis; }

struct FrameLoop : ::testing::Test {
    std::unique_ptr<MovieRecord> movie;

    void SetUp() override
    {
        openViewerWindow();
        movie = std::make_unique<MovieRecord>();
        ASSERT_EQ(movie->loadRecord(KEL_TEST_DATA_DIR "/movie91.script", 1), 1);
        ASSERT_EQ(movie->getNumFrames(), 91);
        theMovie = movie.get();
        currentFrame = 0.0;
        doubleFrameRate = 0;
        playEveryFrame = 1;
        moviePlayCount = 0;
        lastFrameTime = DBL_MAX;
        spinning = orbiting = flying = 0;
        jitterSize = 1;
        jitterTable = nullptr;
        setPlatformWallSource(fakeWall);
        testing::internal::CaptureStdout();
    }
    void TearDown() override
    {
        testing::internal::GetCapturedStdout();
        setPlatformWallSource(nullptr);
        theMovie = nullptr;
    }

    // Runs idle until the play stops (at most limit calls); the frame after each call.
    std::vector<double> playToEnd(int limit)
    {
        std::vector<double> frames;
        for (int i = 0; i < limit && moviePlayCount != 0; ++i) {
            idle();
            frames.push_back(currentFrame);
        }
        return frames;
    }
};

TEST_F(FrameLoop, StepwisePlayOnceDrawsEveryFrameAndStopsAtTheLast)
{
    moviePlayCount = 1;
    std::vector<double> frames = playToEnd(500);
    ASSERT_EQ(frames.size(), 91u);
    for (int i = 0; i < 90; ++i)
        ASSERT_EQ(frames[i], i + 1.0);
    EXPECT_EQ(frames[90], 90.0);
    EXPECT_EQ(moviePlayCount, 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("-> Frame: [1.0]\n", 0), 0u);
    EXPECT_NE(out.find("-> Frame: [90.0]\n-> Frame: [91.0]\n"), std::string::npos);

    // The last view drawn is key frame 90's: (1, 1, 3) x 10^4 m, so 10^(4 + log10(sqrt 11)).
    EXPECT_NEAR(currLogScale, 4.0 + std::log10(std::sqrt(11.0)), 1e-9);
    EXPECT_EQ(fovy, 30.0);

    // A stopped movie stays where it is.
    testing::internal::CaptureStdout();
    idle();
    EXPECT_EQ(currentFrame, 90.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
}

TEST_F(FrameLoop, LoopStartsAgainAtFrameZero)
{
    moviePlayCount = INT_MAX;
    currentFrame = 89.0;
    idle();
    EXPECT_EQ(currentFrame, 90.0);
    idle();
    EXPECT_EQ(currentFrame, 0.0);
    EXPECT_EQ(moviePlayCount, INT_MAX - 1);
    EXPECT_NEAR(currLogScale, std::log10(3.0), 1e-12);  // frame 0's view was drawn
    idle();
    EXPECT_EQ(currentFrame, 1.0);
}

TEST_F(FrameLoop, DoubleFrameRateStepsHalfFrames)
{
    doubleFrameRate = 1;
    moviePlayCount = 1;
    std::vector<double> frames = playToEnd(500);
    ASSERT_EQ(frames.size(), 181u);
    for (int i = 0; i < 180; ++i)
        ASSERT_EQ(frames[i], 0.5 * (i + 1));
    EXPECT_EQ(frames[180], 90.0);
    EXPECT_EQ(moviePlayCount, 0);
}

TEST_F(FrameLoop, RealTimePlayAtThirtyFramesPerSecond)
{
    playEveryFrame = 0;
    moviePlayCount = 1;
    idle();  // the timing starts
    EXPECT_EQ(currentFrame, 0.0);
    g_fakeMillis += 100;
    idle();
    EXPECT_EQ(currentFrame, 3.0);
    g_fakeMillis += 10;  // less than one frame: nothing moves and the timing goes on
    idle();
    EXPECT_EQ(currentFrame, 3.0);
    g_fakeMillis += 40;  // 50 ms since the last step: 1.5 frames
    idle();
    EXPECT_EQ(currentFrame, 4.0);
    g_fakeMillis += 10000;
    idle();
    EXPECT_EQ(currentFrame, 90.0);  // clamped: the last frame is shown
    EXPECT_EQ(moviePlayCount, 1);
    g_fakeMillis += 100;
    idle();  // past the end: a single play stops at the last frame
    EXPECT_EQ(currentFrame, 90.0);
    EXPECT_EQ(moviePlayCount, 0);

    moviePlayCount = INT_MAX;
    lastFrameTime = DBL_MAX;
    idle();
    g_fakeMillis += 100;
    idle();  // a loop starts again
    EXPECT_EQ(currentFrame, 0.0);
}

// M' = T(c) R T(-c) M for a spin about the world origin; R M for an orbit about the eye.
TEST_F(FrameLoop, SpinAndOrbitTurnTheModelview)
{
    ViewRecord v = getDefaultView();
    setView(&v);
    double m0[16];
    modelview(m0);

    spinning = 1;
    spinSpeed = 10.0f;
    spinAxisX = 0.0f;
    spinAxisY = 1.0f;
    lastSpinTime = g_fakeMillis / 1000.0;
    g_fakeMillis += 1000;
    idle();
    double m1[16];
    modelview(m1);
    const double a = 10.0 * kPi / 180.0;
    // The eye stays at unit distance from the origin, turned by 10 degrees about y.
    EXPECT_NEAR(m1[12], 0.0, 1e-6);
    EXPECT_NEAR(m1[13], 0.0, 1e-6);
    EXPECT_NEAR(m1[14], -1.0, 1e-6);
    EXPECT_NEAR(m1[0], std::cos(a), 1e-6);
    EXPECT_NEAR(m1[8], std::sin(a), 1e-6);
    EXPECT_NEAR(m1[2], -std::sin(a), 1e-6);
    EXPECT_EQ(lastSpinTime, g_fakeMillis / 1000.0);
    spinning = 0;

    setView(&v);
    orbiting = 1;
    orbitAboutCentre = 0;
    orbitRemaining = 5.0f;
    spinSpeed = 10.0f;
    spinAxisX = 0.0f;
    spinAxisY = 0.0f;
    spinAxisZ = 1.0f;
    lastSpinTime = g_fakeMillis / 1000.0;
    g_fakeMillis += 1000;
    idle();  // 10 degrees due, 5 left to turn
    modelview(m1);
    const double b = 5.0 * kPi / 180.0;
    EXPECT_NEAR(m1[0], std::cos(b), 1e-6);
    EXPECT_NEAR(m1[1], std::sin(b), 1e-6);
    EXPECT_NEAR(m1[14], -1.0, 1e-6);
    EXPECT_EQ(orbitRemaining, 0.0f);
    EXPECT_EQ(orbiting, 1);
    idle();
    EXPECT_EQ(orbiting, 0);

    prevMouseX = 17;
    idle();
    EXPECT_EQ(prevMouseX, -1);
}

// Four jittered passes averaged in memory: the same as four read-backs of the same frame
// through frusta shifted by the sample offsets, averaged here.
TEST_F(FrameLoop, JitteredDisplayAveragesItsReadBacks)
{
    theMovie = nullptr;
    ViewRecord v = getDefaultView();
    v.viewPos = {0.7, 0.5, 1.1, 0.0};
    v.viewDir[0] = -0.7;
    v.viewDir[1] = -0.5;
    v.viewDir[2] = -1.1;
    setView(&v);
    showAxes = 1;
    jitterSize = 4;
    jitterTable = getJitterTable(4);
    display();
    ASSERT_EQ(accumCount, 4);
    ASSERT_EQ(accumWidth, 640);
    ASSERT_EQ(accumHeight, 640);
    std::vector<std::uint8_t> averaged(frameBytes, frameBytes + accumSize);

    const double offsets[4][2] = {{0.375, 0.25}, {0.125, 0.75}, {0.875, 0.25}, {0.625, 0.75}};
    const double top = std::tan(fovy / 2.0 * kPi / 180.0) * static_cast<double>(0.01f);
    const double right = top * aspect;
    std::vector<int> sum(averaged.size(), 0);
    std::vector<std::uint8_t> first;
    for (const auto& o : offsets) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const double dx = 2.0 * right * o[0] / 640.0, dy = 2.0 * top * o[1] / 640.0;
        glFrustum(-right + dx, right + dx, -top + dy, top + dy, 0.01f, 10000.0);
        glMatrixMode(GL_MODELVIEW);
        drawFrame(0, 1);
        std::vector<std::uint8_t> img = readBackRGB(0, 0, 640, 640);
        if (first.empty())
            first = img;
        for (size_t i = 0; i < img.size(); ++i)
            sum[i] += img[i];
    }
    int smoothed = 0, lit = 0;
    for (size_t i = 0; i < sum.size(); ++i) {
        ASSERT_EQ(averaged[i], static_cast<int>(sum[i] / 4.0 + 0.5)) << i;
        smoothed += averaged[i] != first[i];
        lit += averaged[i] != 0;
    }
    EXPECT_GT(lit, 1000);      // the axes are in the picture
    EXPECT_GT(smoothed, 100);  // and their edges differ from any one pass

    // A new drawing-area size reallocates the arrays at that size.
    reshape(320, 240);
    display();
    EXPECT_EQ(accumWidth, 320);
    EXPECT_EQ(accumHeight, 240);
    EXPECT_EQ(accumSize, 320 * 240 * 3);
    reshape(640, 640);
    showAxes = 0;
}

}  // namespace
