// The numbered actions through processMenu, the key help, the lights and the notice boxes.

#include "tools/kelvanor/core/actions.h"
#include "tools/kelvanor/core/frameloop.h"
#include "tools/kelvanor/core/tests/drivenviewer.h"

#include "platform/msgbox.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Wraps the driven viewer so that message boxes are recorded for the tests to inspect, and
// restores scriptFileName, which the reload test overwrites. The base class is set up first and
// torn down last.
class Actions : public DrivenViewer {
protected:
    void SetUp() override
    {
        DrivenViewer::SetUp();
        savedScript_ = scriptFileName;
        platformResetMessageBoxTesting();
        platformRecordMessageBoxes(true);
    }
    void TearDown() override
    {
        platformResetMessageBoxTesting();
        std::snprintf(scriptFileName, sizeof scriptFileName, "%s", savedScript_.c_str());
        DrivenViewer::TearDown();
    }

    static std::string data(const char* name) { return std::string(KEL_TEST_DATA_DIR) + "/" + name; }

private:
    std::string savedScript_;
};

// Action 300 is a switch: the first call starts a single play, the second stops it. Frame 40 of 91
// is not the end, so the play starts there without rewinding.
TEST_F(Actions, PlayOnceTwiceStartsThenStops)
{
    useMovie("movie91.script");
    currentFrame = 40.0;
    spinning = 1;
    // A value the action must replace; DBL_MAX is also what initGL starts with. It is planted
    // again before the second call, to show that stopping resets it too.
    lastFrameTime = 5.0;
    processMenu(300);
    EXPECT_EQ(moviePlayCount, 1);
    EXPECT_EQ(lastFrameTime, DBL_MAX);
    EXPECT_EQ(spinning, 0);
    EXPECT_EQ(currentFrame, 40.0);  // from where it stands
    lastFrameTime = 5.0;
    processMenu(300);
    EXPECT_EQ(moviePlayCount, 0);
    EXPECT_EQ(lastFrameTime, DBL_MAX);
}

// Covers the opposite case to the test above: the movie stands on its last frame, so the action
// rewinds to frame 0 and applies that frame's view before playing.
TEST_F(Actions, PlayAfterAPlayThatEndedStartsAgainAtFrameZero)
{
    useMovie("movie3.script");
    testing::internal::CaptureStdout();
    processMenu(300);
    // The limit of 10 keeps the test from hanging if the play does not end; three frames need far
    // fewer calls.
    for (int i = 0; i < 10 && moviePlayCount != 0; ++i)
        idle();
    ASSERT_EQ(moviePlayCount, 0);
    ASSERT_EQ(currentFrame, 2.0);

    processMenu(300);  // 'x' once more
    EXPECT_EQ(currentFrame, 0.0);
    ViewRecord first;
    ASSERT_EQ(theMovie->getView(0.0, &first), 1);
    EXPECT_EQ(fovy, first.fovy);
    std::vector<double> frames;
    for (int i = 0; i < 10 && moviePlayCount != 0; ++i) {
        idle();
        frames.push_back(currentFrame);
    }
    testing::internal::GetCapturedStdout();
    // Two idle calls advance to frames 1 and 2. The third finds the end, stays on frame 2 and
    // brings the play count to 0, which ends the loop.
    EXPECT_EQ(frames, (std::vector<double>{1.0, 2.0, 2.0}));
}

// Looping is a play count of INT_MAX that drops by one at each wrap. Seven idle calls from frame 0
// give 1, 2, 0, 1, 2, 0, 1, which is two wraps and so INT_MAX - 2.
TEST_F(Actions, LoopRunsUntilItsActionAgain)
{
    useMovie("movie3.script");
    testing::internal::CaptureStdout();
    processMenu(301);
    EXPECT_EQ(moviePlayCount, INT_MAX);
    std::vector<double> frames;
    for (int i = 0; i < 7; ++i) {
        idle();
        frames.push_back(currentFrame);
    }
    EXPECT_EQ(frames, (std::vector<double>{1, 2, 0, 1, 2, 0, 1}));
    EXPECT_EQ(moviePlayCount, INT_MAX - 2);
    orbiting = 1;
    processMenu(301);
    EXPECT_EQ(moviePlayCount, 0);
    EXPECT_EQ(orbiting, 0);
    // One more idle call shows that the stopped movie stays on frame 1.
    idle();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(currentFrame, 1.0);
}

// Action 305 stops the play in either case, but replaces the movie only after the new script has
// loaded. The pointer comparison shows that the old object itself survives the failure, not a
// copy.
TEST_F(Actions, ReloadKeepsTheOldMovieWhenTheScriptNoLongerLoads)
{
    useMovie("movie91.script");
    // Takes the movie out of the fixture's hands, because the reload may replace the object; the
    // test deletes the final one itself.
    releaseMovie();
    MovieRecord* old = theMovie;
    currentFrame = 50.0;
    moviePlayCount = 1;

    std::snprintf(scriptFileName, sizeof scriptFileName, "%s", data("broken.script").c_str());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    processMenu(305);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "loading script file [" + data("broken.script") + "]...\n");
    // A search rather than a comparison, so other messages may surround this line on standard
    // error.
    EXPECT_NE(err.find("Err: failed to read [" + data("broken.script") + "]\n"), std::string::npos);
    EXPECT_EQ(theMovie, old);
    EXPECT_EQ(theMovie->getNumFrames(), 91);
    EXPECT_EQ(currentFrame, 50.0);
    EXPECT_EQ(moviePlayCount, 0);

    // A script that loads replaces the movie; the frame is kept within the new one.
    std::snprintf(scriptFileName, sizeof scriptFileName, "%s", data("movie3.script").c_str());
    testing::internal::CaptureStdout();
    processMenu(305);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(theMovie, nullptr);
    EXPECT_EQ(theMovie->getNumFrames(), 3);
    // Frame 50 does not exist in a movie of 3 frames, so it is brought down to the last one, 2,
    // and the view follows it.
    EXPECT_EQ(currentFrame, 2.0);
    ViewRecord last;
    ASSERT_EQ(theMovie->getView(2.0, &last), 1);
    EXPECT_EQ(fovy, last.fovy);
    delete theMovie;
    theMovie = nullptr;
}

// Standard input answers the questions of "Dump Frames" (302).
class StdinFrom {
public:
    // Redirects the process's stdin for as long as the object lives. The destructor does not bring
    // back the former input but leaves /dev/null, where a later read meets end of file at once.
    explicit StdinFrom(const std::string& path) { EXPECT_NE(std::freopen(path.c_str(), "r", stdin), nullptr); }
    ~StdinFrom() { std::freopen("/dev/null", "r", stdin); }
};

TEST_F(Actions, DumpFramesReadsItsAnswersFromStandardInput)
{
    useMovie("movie3.script");
    // The process number in the name keeps test runs at the same time out of each other's
    // directory.
    const std::string dir = testing::TempDir() + "kel_dump302." + std::to_string(getpid());
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const std::string answers = dir + "/answers.txt";
    std::FILE* fp = std::fopen(answers.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    // One answer per line, in the order they are asked: the file name head, then the frame number
    // offset.
    std::fprintf(fp, "%s/shot\n40\n", dir.c_str());
    std::fclose(fp);
    {
        StdinFrom in(answers);
        // As if the movie were looping, to show that the dump leaves it stopped.
        moviePlayCount = INT_MAX;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        processMenu(302);
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(moviePlayCount, 0);
    EXPECT_EQ(frameNumOffset, 40);
    EXPECT_EQ(std::string(movieFileHead), dir + "/shot");
    // Frames 0 to 2 plus the offset 40 give shot.0040.pnm to shot.0042.pnm; the check after the
    // loop makes sure that no fourth file follows.
    for (int f = 40; f <= 42; ++f) {
        const std::string frame = dir + "/shot.00" + std::to_string(f) + ".pnm";
        EXPECT_EQ(access(frame.c_str(), R_OK), 0) << frame;
        std::remove(frame.c_str());
    }
    EXPECT_NE(access((dir + "/shot.0043.pnm").c_str(), F_OK), 0);

    // End of input cancels and keeps the previous answers.
    {
        StdinFrom in("/dev/null");
        testing::internal::CaptureStderr();
        processMenu(302);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("- cancelled.\n"), std::string::npos);
    }
    EXPECT_EQ(frameNumOffset, 40);
    EXPECT_EQ(std::string(movieFileHead), dir + "/shot");
    std::remove(answers.c_str());
    // rmdir removes only an empty directory, so the frames and the answers file have to go first.
    rmdir(dir.c_str());
    // These are globals, so they are cleared for the tests that run after this one.
    movieFileHead[0] = '\0';
    frameNumOffset = 0;
}

TEST_F(Actions, InsertDumpsTheScreenWithAMovieOnly)
{
    char name[32];
    // The name is fixed before either key press, in the current directory. The dump with a movie
    // must still get this same number, so the ignored press must not have used one up.
    std::snprintf(name, sizeof name, "screen.%04d.pnm", screenDumpCount);
    special(GLUT_KEY_INSERT, 0, 0);  // no movie: nothing
    EXPECT_NE(access(name, F_OK), 0);
    useMovie("movie3.script");
    testing::internal::CaptureStderr();
    special(GLUT_KEY_INSERT, 0, 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Screen dumped to file"), std::string::npos);
    EXPECT_EQ(access(name, R_OK), 0) << name;
    std::remove(name);
}

// Action 3000 + n goes to frame n. With 10 frames, 3009 is the last valid one; 3010 lies past the
// movie and 2999 just below the range, and both must leave frame 9 in place.
TEST_F(Actions, FrameActionsWithinTheMovieOnly)
{
    useMovie("movie10.script");
    processMenu(3009);
    EXPECT_EQ(currentFrame, 9.0);
    processMenu(3010);  // beyond the movie
    processMenu(500);
    processMenu(2999);
    EXPECT_EQ(currentFrame, 9.0);
    processMenu(3000);
    EXPECT_EQ(currentFrame, 0.0);

    theMovie = nullptr;  // movie actions need a movie
    // With a movie these two would set frame 1 and start a loop, so the unchanged values show that
    // they were ignored.
    processMenu(3001);
    processMenu(301);
    EXPECT_EQ(currentFrame, 0.0);
    EXPECT_EQ(moviePlayCount, 0);
}

// The default view has a field of view of 60, so 30 can only come from the movie at frame 90.
// Without a movie the view is first set to 20, so the return to 60 shows the default being
// applied.
TEST_F(Actions, ResetViewStopsMotionsAndTakesTheMovieView)
{
    useMovie("movie91.script");
    currentFrame = 90.0;
    ViewRecord start = getDefaultView();
    setView(&start);
    spinning = orbiting = flying = 1;
    processMenu(12);
    EXPECT_EQ(spinning + orbiting + flying, 0);
    EXPECT_EQ(fovy, 30.0);  // key frame 90's
    theMovie = nullptr;
    ViewRecord v = getDefaultView();
    v.fovy = 20.0;
    setView(&v);
    processMenu(12);
    EXPECT_EQ(fovy, 60.0);
}

// Each action runs twice, and the second run returns the flag to its starting value, so the cases
// do not affect each other. The numbers for 101 to 103 depend on the start values from initGL: 2,
// 16 and 4.
TEST_F(Actions, GeneralTogglesTable)
{
    struct Case {
        int value;
        int* flag;
        int first, second;  // after one and after two actions
    };
    // These three flags are read rather than assumed, so the test holds whatever the fixture
    // starts them with.
    const int axes = showAxes, meter = showMeterCubes, parsec = showParsecCubes;
    const Case cases[] = {
        {101, &drawFlagA, 1, 2},          {102, &drawFlagB, 8, 16},
        {103, &drawFlagC, 0, 4},          {105, &showAxes, !axes, axes},
        {106, &showMeterCubes, !meter, meter}, {107, &showParsecCubes, !parsec, parsec},
        {111, &menuGalGrid, 1, 0},        {112, &menuEqnGrid, 1, 0},
        {113, &menuGridDetail, 1, 0},     {114, &showScreenGrid, 1, 0},
        {13, &showFrameRate, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        processMenu(c.value);
        EXPECT_EQ(*c.flag, c.first);
        processMenu(c.value);
        EXPECT_EQ(*c.flag, c.second);
    }

    // Kept out of the table because this action must also switch OpenGL's line and point
    // smoothing, not just the flag.
    ASSERT_EQ(lineSmoothing, 1);
    processMenu(104);
    EXPECT_EQ(lineSmoothing, 0);
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_FALSE(glIsEnabled(GL_POINT_SMOOTH));
    processMenu(104);
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_TRUE(glIsEnabled(GL_POINT_SMOOTH));

    GLint mode[2];
    // OpenGL returns two polygon modes, front and back, and both must change. Action 108 comes
    // last so that filled polygons are left behind.
    for (auto [value, expected] : {std::pair{109, GL_LINE}, {110, GL_POINT}, {108, GL_FILL}}) {
        processMenu(value);
        glGetIntegerv(GL_POLYGON_MODE, mode);
        EXPECT_EQ(mode[0], expected);
        EXPECT_EQ(mode[1], expected);
    }
}

// Action 2100 + n switches light n on or off, and 2000 + n chooses the light to control. The later
// texts build on the earlier steps: by then lights 0 and 5 are on and the others are off.
TEST_F(Actions, Lights)
{
    processMenu(2103);
    EXPECT_EQ(lightOn[3], 1);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT3));
    processMenu(2103);
    EXPECT_EQ(lightOn[3], 0);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT3));

    processMenu(2005);  // a light that is off is switched on to be controlled
    EXPECT_EQ(controlledLight, 5);
    EXPECT_EQ(lightOn[5], 1);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT5));

    processMenu(201);
    EXPECT_EQ(showLightDirection, 1);
    processMenu(201);
    EXPECT_EQ(showLightDirection, 0);

    testing::internal::CaptureStderr();
    processMenu(202);
    const std::string setup = testing::internal::GetCapturedStderr();
    // rfind with position 0 matches only at the start, so this tests the beginning of the output.
    // A lit light prints its glEnable line and its values, while an unlit one prints a single
    // glDisable line.
    EXPECT_EQ(setup.rfind("    glEnable(GL_LIGHT0+0);\n    lightPosition[0][0] = 0.000000;\n", 0), 0u) << setup;
    EXPECT_NE(setup.find("    lightPosition[0][2] = 2.000000;\n    lightPosition[0][3] = 1.000000;\n"
                         "    glLightfv(GL_LIGHT0 + lgt,GL_POSITION,lightPosition[lgt]);\n    glDisable(GL_LIGHT0+1);\n"),
              std::string::npos);
    EXPECT_NE(setup.find("    glEnable(GL_LIGHT0+5);\n"), std::string::npos);
    const std::string end = "    glDisable(GL_LIGHT0+7);\n\n";
    EXPECT_EQ(setup.substr(setup.size() - end.size()), end);

    testing::internal::CaptureStderr();
    printLightStatus();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\n  Light control ID: 5 turned ON.\n"
              "  Lights: 0(on), 1(off), 2(off), 3(off), 4(off), 5(on), 6(off), 7(off)\n\n");

    // Light 5 is switched off first; choosing light 0 afterwards must not bring it back.
    processMenu(2105);
    processMenu(2000);
    EXPECT_EQ(controlledLight, 0);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT5));
}

// The help text depends on the state: movie keys appear only with a movie loaded, and the loop key
// reads "stop" while the movie is looping.
TEST_F(Actions, KeyHelp)
{
    auto help = [] {
        testing::internal::CaptureStderr();
        processMenu(11);
        return testing::internal::GetCapturedStderr();
    };
    std::string plain = help();
    EXPECT_EQ(plain.rfind("Mouse :\n left        - Rolling Ball (model)\n", 0), 0u);
    EXPECT_EQ(plain.find("CTRL+left"), std::string::npos);
    EXPECT_EQ(plain.find("'x'"), std::string::npos);
    EXPECT_NE(plain.find(" Insert  - dump screen\n 'upArrow   - scaling (currLogScale)\n"), std::string::npos);
    // The last line, " ESC/'q' - quit" with its line break, is 16 characters long.
    EXPECT_EQ(plain.substr(plain.size() - 16), " ESC/'q' - quit\n");

    useMovie("movie3.script");
    std::string movie = help();
    EXPECT_NE(movie.find(" left+mid    - xz translate (model)\n CTRL+left   - movie advancing\n\nKeyboard :\n"),
              std::string::npos);
    EXPECT_NE(movie.find(" Insert  - dump screen\n 'z'     - play movie (loop)\n 'x'     - play movie\n"),
              std::string::npos);
    EXPECT_NE(movie.find(" 'left'  - previous frame\n 'right' - next frame\n 'pgup'  - next keyframe\n"),
              std::string::npos);
    moviePlayCount = INT_MAX;
    EXPECT_NE(help().find(" 'z'     - stop movie (loop)\n"), std::string::npos);
    moviePlayCount = 0;

    // Static, because a lambda used as a plain function pointer cannot capture a local variable.
    static int hookResult;
    helpHook = [](std::FILE* fp) { return std::fputs("scene help\n", fp), hookResult; };
    // A result of 1 makes the hook's text the whole help; with 0 a blank line and the usual help
    // follow it.
    hookResult = 1;
    EXPECT_EQ(help(), "scene help\n");
    hookResult = 0;
    EXPECT_EQ(help(), "scene help\n\n" + movie);
}

TEST_F(Actions, AboutBoxAndQuitAnsweredNo)
{
    platformScriptMessageAnswers({MessageAnswer::Ok});
    processMenu(14);
    // The about box does not block the caller, so the test waits for it to take its answer before
    // scripting the one for the quit question.
    ASSERT_TRUE(platformWaitForNotices(5000));
    platformScriptMessageAnswers({MessageAnswer::No});
    // Yes would end the test process, so this test covers the refusal.
    processMenu(15);  // answered No: the program goes on
    std::vector<ShownMessageBox> boxes = platformTakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, windowTitle);
    EXPECT_EQ(boxes[0].text, aboutText);
    EXPECT_EQ(boxes[0].icon, MessageIcon::Information);
    EXPECT_EQ(boxes[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(boxes[1].text, "Really Quit?");
    EXPECT_EQ(boxes[1].answer, MessageAnswer::No);
}

// The caller's buffer is overwritten right after each call, while the notices may still be waiting
// on their threads. Each must therefore have its own copy of the text.
TEST_F(Actions, NoticesInQuickSuccessionKeepTheirOwnTexts)
{
    const std::string longText(2000, 'n');
    platformScriptMessageAnswers({MessageAnswer::Ok, MessageAnswer::Ok, MessageAnswer::Ok});
    char text[64] = "first notice";
    showMessageBox(text, MessageIcon::Warning);
    std::snprintf(text, sizeof text, "second");
    showMessageBox(text, MessageIcon::Error);
    std::snprintf(text, sizeof text, "changed after the call");
    showMessageBox(longText.c_str(), MessageIcon::Information);
    ASSERT_TRUE(platformWaitForNotices(5000));
    std::vector<ShownMessageBox> boxes = platformTakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    // The threads may finish in any order.
    std::sort(boxes.begin(), boxes.end(),
              [](const ShownMessageBox& a, const ShownMessageBox& b) { return a.text.size() < b.text.size(); });
    EXPECT_EQ(boxes[0].text, "second");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Error);
    EXPECT_EQ(boxes[1].text, "first notice");
    EXPECT_EQ(boxes[1].icon, MessageIcon::Warning);
    // The 2000 characters are cut to 1023, both in the box and in messageText, which holds the
    // text of the last call.
    EXPECT_EQ(boxes[2].text, longText.substr(0, 1023));
    EXPECT_EQ(std::string(messageText), longText.substr(0, 1023));
}

TEST_F(Actions, MenusHoldTheirEntries)
{
    useMovie("movie91.script");
    createMenus();
    auto items = [](int menu) {
        // GLUT reports the item count of the current menu, so the menu asked about has to be made
        // current first.
        glutSetMenu(menu);
        return glutGet(GLUT_MENU_NUM_ITEMS);
    };
    EXPECT_EQ(items(mainMenu), 7);
    EXPECT_EQ(items(generalMenu), 8);
    // The first number varies with the movie and the 6 are the same for both movies.
    EXPECT_EQ(items(movieMenu), 10 + 6);
    useMovie("movie3.script");
    buildMovieMenu();  // rebuilt in place
    // 9 entries and not 16 + 9, so rebuilding removes the former movie's entries while the menu
    // keeps its number.
    EXPECT_EQ(items(movieMenu), 3 + 6);
    testing::internal::CaptureStderr();
    buildLightMenu();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(items(lightMenu), 4);
    EXPECT_EQ(items(lightToggleMenu), 8);
    EXPECT_EQ(items(lightControlMenu), 8);
}

}  // namespace
