// The command line of the built program: every refusal with its exact message and exit
// code, and the accepted forms. All of these end before a window could open, so the program
// runs without a display.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Starts the built program as a child process and compares its exit code and output with the
// expected text. run() forks and executes, drain() collects each pipe to its end, and usage()
// rebuilds the help text for the name the program was started under. The tests go from refused
// command lines to accepted ones, which are recognised by the later complaint about the movie
// script. Both kinds end with exit code 1, so it is the text on stderr that tells them apart.
const std::string kProgram = KEL_BINARY_DIR "/tools/kelvanor/kelvanor";

// exitCode is -1 when the pipes could not be made or the child did not exit by itself.
struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

// Reads until end of file, which comes only when no process holds the write end any more, so the
// caller must close its own copy first. Takes over fd and closes it.
std::string drain(int fd)
{
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, static_cast<size_t>(n));
    close(fd);
    return s;
}

// Runs the program with argv0 as its own name and the arguments, without a display.
Outcome run(const std::vector<std::string>& args, const std::string& argv0 = kProgram)
{
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        return {-1, "", "pipe failed"};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        // Runs after the fork, so the test process keeps its own DISPLAY.
        unsetenv("DISPLAY");
        // The pointers refer to the strings in argv0 and args, which stay alive until execv
        // replaces the process; execv needs the null pointer at the end of the list.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(argv0.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // The file executed is kProgram whatever argv0 says, so a test can pass a name that does
        // not exist on disk.
        execv(kProgram.c_str(), argv.data());
        // Reached only when execv fails. _exit leaves out the exit handlers and stdio buffers
        // inherited from the test process, and 127 cannot be mistaken for the expected 1.
        _exit(127);
    }
    // Without these two closes the parent would itself keep the pipes open, and drain() would wait
    // forever.
    close(outPipe[1]);
    close(errPipe[1]);
    // Both pipes are small enough for the messages; read stderr after stdout.
    Outcome r{-1, drain(outPipe[0]), drain(errPipe[0])};
    // The wait comes after the reading: a child blocked on a full pipe would never exit if it were
    // waited for first.
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit status and counts as -1, so a crash cannot pass for a
    // refusal.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The text is compared byte for byte, blank lines included, and name appears in it exactly as
// given in argv[0].
std::string usage(const std::string& name)
{
    return "\n"
           "Usage : " + name + " <option> <movie script> <.star dataset>\n"
           "      - any argument after script will go to initScene.\n"
           "\n"
           "   <option> : -dump     <movie file head> <frameNum offset>\n"
           "   <option> : -dumpSkip <movie file head> <frameNum offset> <# frame skip>\n"
           "   <option> : -double\n"
           "                   : double the frame rate\n"
           "   <option> : -jitter   <sample jittering size>\n"
           "                   : jittering sizes (2,3,4,5,6,8,9,12,16)\n"
           "   <option> : -fullscreen to set fullscreen mode\n"
           "   <option> : -gzip to gzip raw ppm frame\n"
           "\n"
           "   Image FileNames : movieFileHead(offset+i).pnm\n"
           "                       where i = frameSkip to totalNumFrame-1\n"
           "                         and frameSkip = 0 for -dump\n"
           "\n";
}

bool endsWith(const std::string& s, const std::string& tail)
{
    // The sizes are unsigned: without the first test a tail longer than s would make the
    // subtraction wrap around.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(CommandLine, RefusalsPrintTheirMessageThenTheUsage)
{
    // Both lengths lie above the limits named in the messages: 600 against 511 for the script and
    // the dump head, 1100 against 1008 for the dataset.
    const std::string longName(600, 'n');
    const std::string longCatalogue(1100, 'c');
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // An empty message means that the usage stands alone, as for no arguments. With "-jitter 4
    // -jitter 0" the second value is refused although the first is supported, so each occurrence
    // is checked.
    const Case cases[] = {
        {{}, ""},
        {{"-jitter"}, "\nErr: not enough argument after -jitter\n"},
        {{"-jitter", "1", "m.script", "s.star"}, "\nErr: jitterSize not supported!\n\n"},
        {{"-jitter", "7", "m.script", "s.star"}, "\nErr: jitterSize not supported!\n\n"},
        {{"-jitter", "32", "m.script"}, "\nErr: jitterSize not supported!\n\n"},
        {{"-jitter", "x", "m.script"}, "\nErr: jitterSize not supported!\n\n"},
        {{"-jitter", "4", "-jitter", "0", "m.script"}, "\nErr: jitterSize not supported!\n\n"},
        {{"-dump"}, "\nErr: not enough argument after -dump\n"},
        {{"-dump", "out"}, "\nErr: not enough argument after -dump\n"},
        {{"-dump", "out", "-1", "m.script", "s.star"}, "\nErr: frameNumOffset must be non-negative!\n"},
        {{"-dumpSkip", "out"}, "\nErr: not enough argument after -dumpSkip\n"},
        {{"-dumpSkip", "out", "0"}, "\nErr: not enough argument <frameNumSkip> after -dumpSkip\n"},
        {{"-dumpSkip", "out", "-3", "2", "m.script"}, "\nErr: frameNumOffset must be non-negative!\n"},
        {{"-dumpSkip", "out", "0", "-2", "m.script"}, "\nErr: frameNumSkip must be non-negative!\n"},
        {{"-double"}, "\nErr: No script file\n"},
        {{"-gzip", "-fullscreen", "-double"}, "\nErr: No script file\n"},
        {{"-dump", "out", "0"}, "\nErr: No script file\n"},
        {{"-jitter", "2", "-dumpSkip", "out", "1", "2"}, "\nErr: No script file\n"},
        {{longName, "s.star"}, "\nErr: [" + longName + "] is too long (at most 511 characters)\n"},
        {{"-dump", longName, "0", "m.script"},
         "\nErr: [" + longName + "] is too long (at most 511 characters)\n"},
        {{"m.script", longCatalogue},
         "\nErr: [" + longCatalogue + "] is too long (at most 1008 characters)\n"},
    };
    for (const Case& c : cases) {
        std::string label;
        // Arguments over 40 characters are cut to their first eight in the label, which keeps a
        // failure report readable.
        for (const std::string& a : c.args)
            label += (a.size() > 40 ? a.substr(0, 8) + "..." : a) + " ";
        SCOPED_TRACE(label);
        Outcome r = run(c.args);
        EXPECT_EQ(r.exitCode, 1);
        // Equality, not a search, so any extra line on stderr fails the case too.
        EXPECT_EQ(r.err, c.message + usage(kProgram));
        EXPECT_EQ(r.out, "");
    }
}

TEST(CommandLine, ProgramDirectoryThatDoesNotFitIsRefused)
{
    // 600 characters and "/kelvanor" make 609, over the limit of 511. The message and the usage
    // must still show the name in full.
    const std::string argv0 = std::string(600, 'd') + "/kelvanor";
    Outcome r = run({"m.script", "s.star"}, argv0);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "\nErr: [" + argv0 + "] is too long (at most 511 characters)\n" + usage(argv0));
}

// An accepted command line goes on to read the movie script: a missing script is then the
// first complaint, and no usage text follows.
TEST(CommandLine, AcceptedFormsReachTheMovieScript)
{
    // The last, empty entry stands for a script and dataset without options. "-jitter 16 -jitter
    // 2" shows that an option may be repeated, and "-dumpSkip out 5 0" that a skip of zero is
    // allowed.
    const std::vector<std::vector<std::string>> accepted = {
        {"-jitter", "2"},  {"-jitter", "3"},  {"-jitter", "4"}, {"-jitter", "5"},
        {"-jitter", "6"},  {"-jitter", "8"},  {"-jitter", "9"}, {"-jitter", "12"},
        {"-jitter", "16"}, {"-jitter", "16", "-jitter", "2"},
        {"-dump", "out", "0"},
        {"-dump", "out", "100", "-double", "-gzip"},
        {"-dumpSkip", "out", "0", "2"},
        {"-dumpSkip", "out", "5", "0", "-jitter", "4"},
        {"-double"}, {"-fullscreen"}, {"-gzip"},
        {"-double", "-fullscreen", "-gzip", "-jitter", "9", "-dump", "f", "3"},
        {},
    };
    for (const auto& options : accepted) {
        std::vector<std::string> args = options;
        args.push_back("missing.script");
        args.push_back("s.star");
        std::string label;
        for (const std::string& a : args)
            label += a + " ";
        SCOPED_TRACE(label);
        Outcome r = run(args);
        EXPECT_EQ(r.exitCode, 1);
        // Only the end is compared, so other output on stderr may come before the complaint.
        EXPECT_TRUE(endsWith(r.err, "Err : in movie script [missing.script]!\n\n")) << r.err;
        EXPECT_EQ(r.err.find("Usage"), std::string::npos);
    }
}

// An argument that begins with '-' but is no option is the movie script.
TEST(CommandLine, UnknownDashArgumentIsTheScript)
{
    // -double is taken as an option, so the complaint must name the next argument, -nosuch.
    Outcome r = run({"-double", "-nosuch", "s.star"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(endsWith(r.err, "Err : in movie script [-nosuch]!\n\n")) << r.err;
}

}  // namespace
