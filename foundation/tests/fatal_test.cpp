/*
 * Checks both ways a fatal exit can end: an installed hook takes over by throwing, and otherwise
 * the process ends with the given code.
 */
#include "foundation/fatal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct FatalCalled {
    int code;
};

void throwingHook(int code) { throw FatalCalled{code}; }

TEST(Fatal, HookTakesOverTheEnding)
{
    FatalHook old = setFatalHook(throwingHook);
    try {
        fatalExit(1);
        FAIL() << "fatalExit returned";
    } catch (const FatalCalled& f) {
        EXPECT_EQ(f.code, 1);
    }
    setFatalHook(old);
}

TEST(FatalDeathTest, EndsWithTheCode)
{
    // Runs in a child process, so the exit does not end the test run.
    EXPECT_EXIT(
        {
            std::fputs("message\n", stderr);
            fatalExit(1);
        },
        ::testing::ExitedWithCode(1), "message");
}

}  // namespace
