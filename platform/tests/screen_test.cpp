/*
 * Checks the size platformScreenSize reports, first with no usable display, where a fixed 1280 by
 * 1024 is expected, then against what xdpyinfo prints for the real display.
 */
#include "platform/screen.h"
#include "platform/process.h"
#include "platform/tests/testhelpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(Screen, FallsBackWithoutADisplay)
{
    for (const char* display : {static_cast<const char*>(nullptr), "", ":4711"}) {
        EnvSetting env("DISPLAY", display);
        const ScreenSize s = platformScreenSize();
        EXPECT_FALSE(s.fromDisplay) << (display ? display : "(unset)");
        EXPECT_EQ(s.width, 1280);
        EXPECT_EQ(s.height, 1024);
    }
}

TEST(Screen, MatchesTheDisplayInformationProgram)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no DISPLAY";
    FdCapture out(1);
    const ProgramStatus st = platformRunProgram({"xdpyinfo"});
    // Read before the checks, so that their messages go to the real output.
    const std::string info = out.text();
    if (st.outcome == ProgramOutcome::NotStarted)
        GTEST_SKIP() << "xdpyinfo not installed";
    ASSERT_TRUE(st.succeeded());
    const size_t at = info.find("dimensions:");
    ASSERT_NE(at, std::string::npos);
    int w = 0, h = 0;
    // The blank in the format skips any run of spaces: "dimensions:    1920x1080 pixels" gives w =
    // 1920 and h = 1080.
    ASSERT_EQ(std::sscanf(info.c_str() + at, "dimensions: %dx%d", &w, &h), 2);

    const ScreenSize s = platformScreenSize();
    EXPECT_TRUE(s.fromDisplay);
    EXPECT_EQ(s.width, w);
    EXPECT_EQ(s.height, h);
}

}  // namespace
