/*
 * Runs real programs through platformRunProgram and checks the status it reports and the arguments
 * it hands over. The first test walks a table of outcomes. The others need a side channel to see
 * what the child did: standard output captured with FdCapture, or the file that gzip leaves on
 * disk.
 */
#include "platform/process.h"
#include "platform/tests/testhelpers.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

TEST(Process, ReportsExitStatusSignalAndFailedStart)
{
    // The meaning of value follows the outcome: exit code for Exited, signal number for Signalled,
    // errno for NotStarted. So /tmp, a directory, is expected to give EACCES.
    struct Case {
        std::vector<std::string> args;
        ProgramOutcome outcome;
        int value;
    };
    const Case cases[] = {
        {{"true"}, ProgramOutcome::Exited, 0},
        {{"false"}, ProgramOutcome::Exited, 1},
        {{"/bin/sh", "-c", "exit 42"}, ProgramOutcome::Exited, 42},
        {{"/bin/sh", "-c", "kill -TERM $$"}, ProgramOutcome::Signalled, SIGTERM},
        {{"kel-no-such-program"}, ProgramOutcome::NotStarted, ENOENT},
        {{"/nonexistent/dir/prog"}, ProgramOutcome::NotStarted, ENOENT},
        {{"/tmp"}, ProgramOutcome::NotStarted, EACCES},
        {{}, ProgramOutcome::NotStarted, EINVAL},
    };
    for (const Case& c : cases) {
        const ProgramStatus st = platformRunProgram(c.args);
        const std::string name = c.args.empty() ? "(empty)" : c.args.back();
        EXPECT_EQ(st.outcome, c.outcome) << name;
        EXPECT_EQ(st.value, c.value) << name;
        EXPECT_EQ(st.succeeded(), c.outcome == ProgramOutcome::Exited && c.value == 0) << name;
    }
}

TEST(Process, ArgumentsReachTheProgramUnchanged)
{
    const std::vector<std::string> words = {
        "-n", "--help", "two words", "it's", "say \"hi\"", "", "$HOME", "*", "a;b|c", "tab\there",
        "line\nbreak",
    };
    // printf reuses its format until the arguments run out, so each word prints in its own
    // brackets and even the empty one shows, as [].
    std::vector<std::string> args = {"printf", "[%s]\\n"};
    args.insert(args.end(), words.begin(), words.end());
    FdCapture out(1);
    const ProgramStatus st = platformRunProgram(args);
    // Standard output is restored here, before a failing check writes its message.
    const std::string got = out.text();
    ASSERT_TRUE(st.succeeded());
    std::string want;
    for (const std::string& w : words)
        want += "[" + w + "]\n";
    EXPECT_EQ(got, want);
}

TEST(Process, GzipReplacesAFileWhoseNameHasSpacesAndQuotes)
{
    const std::string name = "frame 'one' \"x\".0001.pnm";
    const std::string content = "P6\n2 1\n255\n\x01\x02\x03\x04\x05\x06";
    // An existing .gz would keep gzip from writing its result unasked.
    std::remove(name.c_str());
    std::remove((name + ".gz").c_str());
    {
        std::ofstream f(name, std::ios::binary);
        f << content;
    }
    const ProgramStatus st = platformRunProgram({"gzip", name});
    ASSERT_TRUE(st.succeeded()) << int(st.outcome) << " " << st.value;

    struct stat info;
    EXPECT_NE(stat(name.c_str(), &info), 0);  // replaced by its compressed form
    gzFile gz = gzopen((name + ".gz").c_str(), "rb");
    ASSERT_NE(gz, nullptr);
    char buf[256];
    const int n = gzread(gz, buf, sizeof buf);
    gzclose(gz);
    // gzread gives -1 on error, which becomes an empty string and fails the comparison.
    EXPECT_EQ(std::string(buf, n > 0 ? n : 0), content);
    std::remove((name + ".gz").c_str());
}

}  // namespace
