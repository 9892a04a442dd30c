/*
 * Exercises the message boxes by queued answers, by the console and by a real X window, checking
 * the answers, the printed text and the records. Console tests mostly remove DISPLAY and capture
 * standard error. Notices run on their own threads, so a test waits for them before it reads
 * output or takes the records. The queue, the record and the non-interactive switch outlast a
 * single test, which is why the fixture resets them on both sides. The last test finds the window
 * of a box by its caption and sends it the Return key.
 */
#include "platform/msgbox.h"
#include "platform/tests/testhelpers.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset also stops recording, so recording is switched on after it.
        platformResetMessageBoxTesting();
        platformSetMessageBoxesNonInteractive(false);
        platformRecordMessageBoxes(true);
    }
    void TearDown() override
    {
        // Waiting comes first: a notice thread still running after the reset could print or record
        // into the next test.
        EXPECT_TRUE(platformWaitForNotices(20000));
        platformResetMessageBoxTesting();
        platformSetMessageBoxesNonInteractive(false);
    }
};

std::vector<std::string> textsOf(const std::vector<ShownMessageBox>& shown)
{
    std::vector<std::string> out;
    for (const ShownMessageBox& b : shown)
        out.push_back(b.text);
    return out;
}

TEST_F(MessageBoxTest, ScriptedAnswersAreTakenInOrder)
{
    EnvSetting display("DISPLAY", nullptr);
    platformScriptMessageAnswers({MessageAnswer::Yes, MessageAnswer::Cancel});
    // A second call adds to the queue instead of replacing it. The queue is now Yes, Cancel, No.
    platformScriptMessageAnswers({MessageAnswer::No});
    FdCapture err(2);
    EXPECT_EQ(platformAskMessageBox("cap", "one", MessageButtons::YesNo, MessageAnswer::No,
                                    MessageIcon::Warning),
              MessageAnswer::Yes);
    // Not a button of this box: used up, the default answers.
    EXPECT_EQ(platformAskMessageBox("cap", "two", MessageButtons::YesNo, MessageAnswer::No,
                                    MessageIcon::Question),
              MessageAnswer::No);
    // The default Yes differs from the queued No, so the result shows that the queue decided. It
    // also shows that the unusable Cancel took up one box and no more.
    EXPECT_EQ(platformAskMessageBox("cap", "three", MessageButtons::YesNo, MessageAnswer::Yes,
                                    MessageIcon::Error),
              MessageAnswer::No);
    // Script used up: the box without a display answers its default.
    EXPECT_EQ(platformAskMessageBox("cap", "four", MessageButtons::OkCancel,
                                    MessageAnswer::Cancel, MessageIcon::Information),
              MessageAnswer::Cancel);
    // Only the fourth box reached the console; boxes answered from the queue print nothing.
    EXPECT_EQ(err.text(), "cap\nfour\n(OK/Cancel: Cancel)\n");

    const auto shown = platformTakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(textsOf(shown), (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_EQ(shown[0].caption, "cap");
    EXPECT_EQ(shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(shown[0].defaultAnswer, MessageAnswer::No);
    EXPECT_EQ(shown[1].icon, MessageIcon::Question);
    EXPECT_EQ(shown[2].icon, MessageIcon::Error);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shown[i].route, MessageRoute::Script) << i;
    EXPECT_EQ(shown[3].route, MessageRoute::Console);
}

TEST_F(MessageBoxTest, WithoutADisplayPrintsAndAnswersTheDefault)
{
    // The default passed in, the answer expected after the check against the buttons, and the
    // exact console output.
    struct Case {
        MessageButtons buttons;
        MessageAnswer given;
        MessageAnswer answer;
        const char* printed;
    };
    // In the second row Ok is no button of a Yes/No box, so the first button, Yes, answers. A box
    // with OK alone has no choice to report, so the last row ends without a line in brackets.
    const Case cases[] = {
        {MessageButtons::YesNo, MessageAnswer::No, MessageAnswer::No,
         "title [a.star]\nReally Quit?\n(Yes/No: No)\n"},
        {MessageButtons::YesNo, MessageAnswer::Ok, MessageAnswer::Yes,
         "title [a.star]\nReally Quit?\n(Yes/No: Yes)\n"},
        {MessageButtons::OkCancel, MessageAnswer::No, MessageAnswer::Ok,
         "title [a.star]\nReally Quit?\n(OK/Cancel: OK)\n"},
        {MessageButtons::Ok, MessageAnswer::Cancel, MessageAnswer::Ok,
         "title [a.star]\nReally Quit?\n"},
    };
    // An unset and an empty DISPLAY have to behave alike.
    for (const char* display : {static_cast<const char*>(nullptr), ""}) {
        EnvSetting env("DISPLAY", display);
        for (const Case& c : cases) {
            // A fresh capture for each case keeps the output of one box apart from the next.
            FdCapture err(2);
            EXPECT_EQ(platformAskMessageBox("title [a.star]", "Really Quit?", c.buttons, c.given,
                                            MessageIcon::Warning),
                      c.answer);
            EXPECT_EQ(err.text(), c.printed);
        }
    }
    // A text that ends its own line gets no second line break; no caption, no caption line.
    EnvSetting env("DISPLAY", nullptr);
    FdCapture err(2);
    platformAskMessageBox(nullptr, "line\n", MessageButtons::Ok, MessageAnswer::Ok,
                          MessageIcon::Information);
    EXPECT_EQ(err.text(), "line\n");
}

TEST_F(MessageBoxTest, FallsBackToTheConsoleWhenNoBoxCanBeShown)
{
    // A display that cannot be opened, and a display box program that is not there.
    EnvSetting display("DISPLAY", ":4711");
    for (const char* path : {static_cast<const char*>(nullptr), "/nonexistent"}) {
        // Held by pointer so that the first pass leaves PATH as it is and fails at the display,
        // while the second cannot find the program.
        std::unique_ptr<EnvSetting> env;
        if (path)
            env.reset(new EnvSetting("PATH", path));
        FdCapture err(2);
        EXPECT_EQ(platformAskMessageBox("c", "t", MessageButtons::OkCancel, MessageAnswer::Cancel,
                                        MessageIcon::Information),
                  MessageAnswer::Cancel);
        EXPECT_EQ(err.text(), "c\nt\n(OK/Cancel: Cancel)\n");
    }
    const auto shown = platformTakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].route, MessageRoute::Console);
    EXPECT_EQ(shown[1].route, MessageRoute::Console);
}

TEST_F(MessageBoxTest, NonInteractiveNeverShowsABoxEvenOnADisplay)
{
    // Under the test display a real box would wait for a person here.
    platformSetMessageBoxesNonInteractive(true);
    EXPECT_TRUE(platformMessageBoxesNonInteractive());
    FdCapture err(2);
    EXPECT_EQ(platformAskMessageBox("c", "Really Quit?", MessageButtons::YesNo, MessageAnswer::No,
                                    MessageIcon::Warning),
              MessageAnswer::No);
    ASSERT_TRUE(platformShowNotice("c", "notice", MessageIcon::Warning));
    // The notice prints from its own thread, so its text is complete only after this wait.
    ASSERT_TRUE(platformWaitForNotices(20000));
    EXPECT_EQ(err.text(), "c\nReally Quit?\n(Yes/No: No)\nc\nnotice\n");
    for (const ShownMessageBox& b : platformTakeShownMessageBoxes())
        EXPECT_EQ(b.route, MessageRoute::Console);
}

// Standard error as a pipe that is full until the test drains it: a notice thread that
// prints blocks, so the test sees whether the call returned before the box was done.
class BlockedStderr {
public:
    BlockedStderr()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        readEnd_ = fds[0];
        // Flushed while descriptor 2 still leads to the old target, so buffered output does not
        // end up in the pipe.
        std::fflush(stderr);
        saved_ = dup(2);
        // Non-blocking only for the filling: the loop below ends when the pipe is full instead of
        // hanging.
        fcntl(fds[1], F_SETFL, O_NONBLOCK);
        const std::string filler(4096, '.');
        // On Linux 4096 bytes is the limit for atomic pipe writes, so each write goes in whole or
        // fails, and no room for another block is left.
        while (write(fds[1], filler.data(), filler.size()) > 0)
            filled_ += filler.size();
        // Back to blocking, so that a notice thread waits in its write. Descriptor 2 shares this
        // flag because dup2 makes it refer to the same open pipe.
        fcntl(fds[1], F_SETFL, 0);
        dup2(fds[1], 2);
        // Descriptor 2 keeps the write end open.
        close(fds[1]);
    }
    ~BlockedStderr()
    {
        // Standard error goes back before the read end closes; writing to a pipe without a reader
        // would raise SIGPIPE.
        restore();
        if (readEnd_ >= 0)
            close(readEnd_);
    }
    // False when the pipe could not be made or took no filler; the test would then prove nothing.
    bool ok() const { return readEnd_ >= 0 && filled_ > 0; }

    // Reads what comes after the filler until the notices have ended, then restores
    // standard error.
    std::string drain()
    {
        std::string all;
        // The limit keeps a stuck notice from hanging the test run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{readEnd_, POLLIN, 0};
            // Each read makes room in the pipe and lets the blocked thread go on. Whether the
            // notices have ended is asked only after 50 ms without data.
            if (poll(&p, 1, 50) > 0) {
                char buf[8192];
                const ssize_t n = read(readEnd_, buf, sizeof buf);
                if (n > 0)
                    all.append(buf, static_cast<size_t>(n));
            } else if (platformWaitForNotices(0)) {
                break;
            }
        }
        restore();
        // The filler is cut off by its length. If less than that was read, the empty result makes
        // the caller's comparison fail.
        return all.size() >= filled_ ? all.substr(filled_) : std::string();
    }

private:
    void restore()
    {
        // Runs at the end of drain and again in the destructor; -1 marks the work as done, so the
        // second run changes nothing.
        if (saved_ < 0)
            return;
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    int readEnd_ = -1;
    int saved_ = -1;
    // Bytes of filler written, which is where the notice's own output starts.
    size_t filled_ = 0;
};

TEST_F(MessageBoxTest, NoticeReturnsAtOnceWithItsOwnCopyOfTheText)
{
    EnvSetting display("DISPLAY", nullptr);
    char caption[64];
    char text[1024];
    std::snprintf(caption, sizeof caption, "%s", "kelvanor 1.9 [a.star]");
    std::snprintf(text, sizeof text, "%s", "Please pick a star first.");
    BlockedStderr err;
    ASSERT_TRUE(err.ok());

    ASSERT_TRUE(platformShowNotice(caption, text, MessageIcon::Warning));
    // The notice is stuck at the full pipe at this point, so if it still used the caller's
    // buffers, it would print these X and Y characters later.
    std::memset(text, 'X', sizeof text - 1);
    text[sizeof text - 1] = '\0';
    std::memset(caption, 'Y', sizeof caption - 1);
    caption[sizeof caption - 1] = '\0';
    EXPECT_FALSE(platformWaitForNotices(100));  // still printing into the full pipe

    EXPECT_EQ(err.drain(), "kelvanor 1.9 [a.star]\nPlease pick a star first.\n");
    EXPECT_TRUE(platformWaitForNotices(20000));
}

TEST_F(MessageBoxTest, TwoNoticesInQuickSuccessionKeepTheirTexts)
{
    EnvSetting display("DISPLAY", nullptr);
    // One buffer serves both notices and is overwritten right after each call, so a shared pointer
    // would give two equal or empty texts.
    char shared[1024];
    FdCapture err(2);
    std::snprintf(shared, sizeof shared, "%s", "Please specify Examine window first.");
    ASSERT_TRUE(platformShowNotice("cap", shared, MessageIcon::Warning));
    std::snprintf(shared, sizeof shared, "%s", "Please register an image first.");
    ASSERT_TRUE(platformShowNotice("cap", shared, MessageIcon::Information));
    shared[0] = '\0';
    ASSERT_TRUE(platformWaitForNotices(20000));
    const std::string printed = err.text();

    // The threads may print in either order, but each notice whole.
    const std::string a = "cap\nPlease specify Examine window first.\n";
    const std::string b = "cap\nPlease register an image first.\n";
    EXPECT_TRUE(printed == a + b || printed == b + a) << printed;
    auto shown = platformTakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    // Records arrive in the order the threads finish. Sorting by text puts "Please register"
    // before "Please specify" whichever came first.
    std::sort(shown.begin(), shown.end(),
              [](const ShownMessageBox& x, const ShownMessageBox& y) { return x.text < y.text; });
    EXPECT_EQ(shown[0].text, "Please register an image first.");
    EXPECT_EQ(shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(shown[1].text, "Please specify Examine window first.");
    EXPECT_EQ(shown[1].icon, MessageIcon::Warning);
    for (const ShownMessageBox& s : shown) {
        EXPECT_EQ(s.buttons, MessageButtons::Ok);
        EXPECT_EQ(s.answer, MessageAnswer::Ok);
    }
}

TEST_F(MessageBoxTest, SequenceGoesOnWithOkAndEndsWithCancel)
{
    EnvSetting display("DISPLAY", nullptr);
    // The queued answers, and the pages that have to appear for them in order.
    struct Case {
        std::vector<MessageAnswer> script;
        std::vector<std::string> shown;
    };
    const MessageAnswer ok = MessageAnswer::Ok, cancel = MessageAnswer::Cancel;
    // With OK then Cancel, OK leads from "mouse" to "keys" and Cancel ends there, so two pages are
    // shown. Five OKs and a Cancel pass "movie", start again at "mouse" and end on the second
    // "movie".
    const Case cases[] = {
        {{cancel}, {"mouse"}},
        {{ok, cancel}, {"mouse", "keys"}},
        {{ok, ok, ok, ok, ok, cancel}, {"mouse", "keys", "movie", "mouse", "keys", "movie"}},
        // OK on the last page from a person starts again; the defaults then end the sequence
        // after one more pass.
        {{ok, ok, ok}, {"mouse", "keys", "movie", "mouse", "keys", "movie"}},
        {{}, {"mouse", "keys", "movie"}},
    };
    for (const Case& c : cases) {
        // Each case uses up its whole script, so no answer is left over for the next one.
        platformScriptMessageAnswers(c.script);
        FdCapture err(2);
        ASSERT_TRUE(platformShowNoticeSequence("help", {"mouse", "keys", "movie"},
                                               MessageIcon::Information));
        ASSERT_TRUE(platformWaitForNotices(20000));
        // Taking the records also empties the list, so each comparison covers one sequence.
        const auto shown = platformTakeShownMessageBoxes();
        EXPECT_EQ(textsOf(shown), c.shown) << c.script.size();
        for (const ShownMessageBox& s : shown) {
            EXPECT_EQ(s.caption, "help");
            EXPECT_EQ(s.buttons, MessageButtons::OkCancel);
            EXPECT_EQ(s.defaultAnswer, MessageAnswer::Ok);
            EXPECT_EQ(s.icon, MessageIcon::Information);
        }
    }
    // Without pages the call still succeeds, and the thread ends instead of circling over nothing.
    ASSERT_TRUE(platformShowNoticeSequence("help", {}, MessageIcon::Information));
    ASSERT_TRUE(platformWaitForNotices(20000));
    EXPECT_TRUE(platformTakeShownMessageBoxes().empty());
}

// ---- A real box on the test display ----

int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// Searches depth first and returns 0 when no title matches. The whole tree is searched because a
// window manager may put the box inside a frame window, so it need not be a direct child of the
// root.
Window findWindowNamed(Display* d, Window w, const std::string& name)
{
    char* title = nullptr;
    if (XFetchName(d, w, &title) && title) {
        // Compared before XFree, since the title belongs to Xlib and is gone afterwards.
        const bool match = name == title;
        XFree(title);
        if (match)
            return w;
    }
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    // A window that closed during the search makes the query fail and is passed over. This relies
    // on an error handler that returns.
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n && !found; ++i)
            found = findWindowNamed(d, children[i], name);
        if (children)
            XFree(children);
    }
    return found;
}

void pressReturn(Display* d, Window w)
{
    XKeyEvent e;
    std::memset(&e, 0, sizeof e);
    e.display = d;
    e.window = w;
    e.root = DefaultRootWindow(d);
    e.time = CurrentTime;
    e.same_screen = True;
    // The keycode for Return depends on the server's keyboard map, so it is looked up.
    e.keycode = XKeysymToKeycode(d, XK_Return);
    e.type = KeyPress;
    // With propagate set to True, the event can move up to an ancestor if no client selected it on
    // this window.
    XSendEvent(d, w, True, KeyPressMask, reinterpret_cast<XEvent*>(&e));
    e.type = KeyRelease;
    XSendEvent(d, w, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
    // Xlib buffers requests; without the flush the key could stay in this process while the caller
    // waits for an answer.
    XFlush(d);
}

// Ends every box program this test process started (the way out when a box never shows).
void killOurBoxes()
{
    DIR* proc = opendir("/proc");
    if (!proc)
        return;
    while (dirent* e = readdir(proc)) {
        // Names that are not numbers give 0 and are skipped, which leaves the process directories.
        const int pid = std::atoi(e->d_name);
        if (pid <= 0)
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
        FILE* f = std::fopen(path, "r");
        if (!f)
            continue;
        int ppid = 0;
        char comm[64] = "";
        // The stat line begins with pid, name in brackets, state and parent pid. The starred
        // fields are read but not counted, so a full match gives 2. Comparing the parent pid
        // spares boxes that other processes started.
        if (std::fscanf(f, "%*d (%63[^)]) %*c %d", comm, &ppid) == 2 && ppid == getpid() &&
            std::strcmp(comm, "xmessage") == 0)
            kill(pid, SIGTERM);
        std::fclose(f);
    }
    closedir(proc);
}

// Presses Return in the box with this caption until `done` reports the box answered.
bool answerWithReturn(Display* d, const std::string& caption, const std::function<bool()>& done)
{
    // Return is sent again on each round, because the box may not be up yet or may miss an early
    // key. The callers' `done` waits up to 200 ms, which sets the pace of the loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Window w = findWindowNamed(d, DefaultRootWindow(d), caption))
            pressReturn(d, w);
        if (done())
            return true;
    }
    // Ending the box program releases the thread that waits for it, so the test fails instead of
    // hanging.
    killOurBoxes();
    return false;
}

bool onPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    for (;;) {
        const size_t end = dirs.find(':', start);
        // When no colon is left, end is npos, and as a length it takes the rest of the string.
        const std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
        if (access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

TEST_F(MessageBoxTest, RealBoxOnTheDisplayAnswersItsButton)
{
    const char* name = std::getenv("DISPLAY");
    // A machine without a display or without the program skips this test instead of failing it.
    if (!name || !*name)
        GTEST_SKIP() << "no DISPLAY";
    if (!onPath("xmessage"))
        GTEST_SKIP() << "xmessage not installed";
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    // Xlib's default handler ends the process on an error such as a window that no longer exists.
    XSetErrorHandler(ignoreXErrors);  // a box may close between finding and pressing
    // The process id keeps the caption apart from those of other test runs on the same display.
    const std::string caption = "kelvanor box test " + std::to_string(getpid());

    // The notice call returns while its box is still up.
    ASSERT_TRUE(platformShowNotice(caption.c_str(), "-display elsewhere\nsecond line",
                                   MessageIcon::Information));
    bool up = false;
    // Up to 300 tries 100 ms apart, so about 30 seconds for the box to appear.
    for (int i = 0; i < 300 && !up; ++i) {
        up = findWindowNamed(d, DefaultRootWindow(d), caption) != 0;
        if (!up)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(up);
    // The notice thread lasts as long as its box, so an open box means it is still running.
    EXPECT_FALSE(platformWaitForNotices(0));
    EXPECT_TRUE(answerWithReturn(d, caption, [] { return platformWaitForNotices(200); }));

    // Modal questions: Return chooses the default button.
    struct Case {
        MessageButtons buttons;
        MessageAnswer defaultAnswer;
    };
    // Yes/No is asked with either default: with No, Return must not simply choose the first
    // button.
    for (const Case c : {Case{MessageButtons::OkCancel, MessageAnswer::Ok},
                         Case{MessageButtons::YesNo, MessageAnswer::No},
                         Case{MessageButtons::YesNo, MessageAnswer::Yes}}) {
        // The question blocks its thread until it is answered, so it runs on another one while
        // this thread presses the key. The case is captured by value; the caption outlives the
        // future.
        std::future<MessageAnswer> answer = std::async(std::launch::async, [&caption, c] {
            return platformAskMessageBox(caption.c_str(), "Really Quit?", c.buttons,
                                         c.defaultAnswer, MessageIcon::Warning);
        });
        ASSERT_TRUE(answerWithReturn(d, caption, [&answer] {
            return answer.wait_for(std::chrono::milliseconds(200)) == std::future_status::ready;
        }));
        EXPECT_EQ(answer.get(), c.defaultAnswer);
    }
    XCloseDisplay(d);

    const auto shown = platformTakeShownMessageBoxes();
    // One notice and three questions.
    ASSERT_EQ(shown.size(), 4u);
    // The text begins like a command line option. An unchanged record with the Display route shows
    // that it was shown as text.
    EXPECT_EQ(shown[0].text, "-display elsewhere\nsecond line");
    for (const ShownMessageBox& s : shown) {
        EXPECT_EQ(s.route, MessageRoute::Display);
        EXPECT_EQ(s.caption, caption);
    }
}

}  // namespace
