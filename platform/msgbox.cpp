/*
 * Shows message boxes and returns the button chosen. Questions run on the calling thread, notices
 * on detached threads, and both pass through runBox, which takes a scripted answer first, then an
 * xmessage window, then the console with the default answer. The script, the record of shown boxes
 * and the count of running notices live in one shared state under a lock. The count lets a caller
 * wait for the notices to end, since detached threads cannot be joined.
 */
#include "platform/msgbox.h"
#include "platform/spawn.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Exit statuses of the display box's buttons; xmessage itself uses 0 (closed, timed out)
// and 1 (could not run, e.g. no such display).
constexpr int kExitOk = 101;
constexpr int kExitCancel = 102;
constexpr int kExitYes = 103;
constexpr int kExitNo = 104;

// Owns its strings, so a notice thread can use them after the caller's pointers are gone. makeBox
// ensures that defaultAnswer is one of the buttons.
struct Box {
    std::string caption;
    std::string text;
    MessageButtons buttons;
    MessageAnswer defaultAnswer;
    MessageIcon icon;
};

// Shared by the calling threads and the notice threads. Never destroyed, so that a notice
// thread still running at process exit never touches a destroyed lock.
struct BoxState {
    // Guards script, recording, shown and running. It is not held while a box is open, which may
    // last as long as the user likes.
    std::mutex lock;
    std::deque<MessageAnswer> script;
    bool recording = false;
    std::vector<ShownMessageBox> shown;
    int running = 0;  // notice threads not yet ended
    std::condition_variable allEnded;
    std::mutex console;  // one box's lines at a time on standard error
};

BoxState& state()
{
    static BoxState* s = new BoxState;
    return *s;
}

std::atomic<bool> g_nonInteractive{false};

// Also names the default button for xmessage, so the texts must match those in askOnDisplay's
// button lists.
const char* label(MessageAnswer a)
{
    switch (a) {
    case MessageAnswer::Ok: return "OK";
    case MessageAnswer::Cancel: return "Cancel";
    case MessageAnswer::Yes: return "Yes";
    case MessageAnswer::No: return "No";
    }
    return "OK";
}

bool isButtonOf(MessageAnswer a, MessageButtons b)
{
    switch (b) {
    case MessageButtons::Ok: return a == MessageAnswer::Ok;
    case MessageButtons::OkCancel: return a == MessageAnswer::Ok || a == MessageAnswer::Cancel;
    case MessageButtons::YesNo: return a == MessageAnswer::Yes || a == MessageAnswer::No;
    }
    return false;
}

MessageAnswer firstButton(MessageButtons b)
{
    return b == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

// The answer for a box that ended without a button. Closing OK/Cancel counts as Cancel, which also
// ends a notice sequence; Yes/No has no such button and takes the default.
MessageAnswer closedAnswer(const Box& box)
{
    switch (box.buttons) {
    case MessageButtons::Ok: return MessageAnswer::Ok;
    case MessageButtons::OkCancel: return MessageAnswer::Cancel;
    case MessageButtons::YesNo: return box.defaultAnswer;
    }
    return box.defaultAnswer;
}

// A default that is not among the buttons is replaced: Cancel on a Yes/No box becomes Yes.
Box makeBox(const char* caption, const char* text, MessageButtons buttons, MessageAnswer def,
            MessageIcon icon)
{
    return Box{caption ? caption : "", text ? text : "", buttons,
               isButtonOf(def, buttons) ? def : firstButton(buttons), icon};
}

bool displayConfigured()
{
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

void sendAll(int fd, const std::string& data)
{
    // send may take only part of the data, hence the loop. An error just ends the sending; the
    // box's exit status still decides the answer.
    size_t done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL: a box that ended early must not end us with SIGPIPE.
        const ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

// Shows the box as an X window and waits for it. False when no window could be shown.
// The text goes through the program's standard input, never its arguments: the X toolkit
// scans every argument for its own options, so a text such as "-display ..." would be
// taken as one.
bool askOnDisplay(const Box& box, MessageAnswer* answer)
{
    // The numbers are the kExit values that the switch below reads back; change them together.
    const char* buttons = "OK:101";
    if (box.buttons == MessageButtons::OkCancel)
        buttons = "OK:101,Cancel:102";
    else if (box.buttons == MessageButtons::YesNo)
        buttons = "Yes:103,No:104";
    const std::vector<std::string> args = {"xmessage", "-title", box.caption, "-buttons", buttons,
                                           "-default", label(box.defaultAnswer), "-center",
                                           "-file", "-"};
    int pair[2];
    // A socket pair and not a pipe, because sendAll's send with MSG_NOSIGNAL works only on
    // sockets.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return false;
    SpawnOptions options;
    options.stdinFd = pair[1];
    options.quietStderr = true;  // its font warnings are noise; a failure falls back to the console
    options.endWithStarter = true;  // boxes close when the program ends
    int error = 0;
    const pid_t pid = spawnChild(args, options, &error);
    // Our copy of the child's end must go before sending. While it was open, a child that died
    // early would not break the connection, and send could block on a full buffer.
    close(pair[1]);
    if (pid < 0) {
        close(pair[0]);
        return false;
    }
    sendAll(pair[0], box.text);
    // Gives xmessage the end of its input; it has to come before the wait, or both sides could
    // wait for each other.
    close(pair[0]);
    const ProgramStatus status = waitChild(pid);
    if (status.outcome == ProgramOutcome::Exited) {
        switch (status.value) {
        case kExitOk: *answer = MessageAnswer::Ok; return true;
        case kExitCancel: *answer = MessageAnswer::Cancel; return true;
        case kExitYes: *answer = MessageAnswer::Yes; return true;
        case kExitNo: *answer = MessageAnswer::No; return true;
        case 0: *answer = closedAnswer(box); return true;
        default: return false;
        }
    }
    // A box killed from outside counts as closed, so it is not repeated on the console.
    if (status.outcome == ProgramOutcome::Signalled) {
        *answer = closedAnswer(box);
        return true;
    }
    return false;
}

void printOnConsole(const Box& box, MessageAnswer answer)
{
    std::string out;
    if (!box.caption.empty())
        out += box.caption + "\n";
    out += box.text;
    if (out.empty() || out.back() != '\n')
        out += '\n';
    if (box.buttons == MessageButtons::OkCancel)
        out += std::string("(OK/Cancel: ") + label(answer) + ")\n";
    else if (box.buttons == MessageButtons::YesNo)
        out += std::string("(Yes/No: ") + label(answer) + ")\n";
    std::lock_guard<std::mutex> hold(state().console);
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
}

// Sets *answer on every route, so callers may pass an uninitialised variable. A scripted answer
// that the box has no button for is still used up, and the default takes its place: Yes for an
// OK/Cancel box with default OK gives OK.
MessageRoute runBox(const Box& box, MessageAnswer* answer)
{
    BoxState& s = state();
    MessageRoute route = MessageRoute::Console;
    bool scripted = false;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (!s.script.empty()) {
            *answer = s.script.front();
            s.script.pop_front();
            if (!isButtonOf(*answer, box.buttons))
                *answer = box.defaultAnswer;
            scripted = true;
        }
    }
    if (scripted)
        route = MessageRoute::Script;
    else if (!g_nonInteractive && displayConfigured() && askOnDisplay(box, answer))
        route = MessageRoute::Display;
    else {
        *answer = box.defaultAnswer;
        printOnConsole(box, *answer);
    }
    // Recorded only once answered, so a box still open is not in the list.
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.recording)
        s.shown.push_back(ShownMessageBox{box.caption, box.text, box.buttons, box.defaultAnswer,
                                          box.icon, *answer, route});
    return route;
}

void noticeEnded()
{
    BoxState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    --s.running;
    s.allEnded.notify_all();
}

// Runs the job on a detached thread that owns it.
bool startNoticeThread(std::function<void()> job)
{
    BoxState& s = state();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        // Counted before the thread exists, so that a platformWaitForNotices right after the start
        // cannot miss it. Each path below takes the count back exactly once through noticeEnded.
        ++s.running;
    }
    try {
        std::thread([job = std::move(job)] {
            try {
                job();
            } catch (...) {
                // Out of memory while showing a box: the notice is lost, the program goes on.
            }
            noticeEnded();
        }).detach();
        return true;
    } catch (...) {
        noticeEnded();
        return false;
    }
}

}  // namespace

MessageAnswer platformAskMessageBox(const char* caption, const char* text, MessageButtons buttons,
                                    MessageAnswer defaultAnswer, MessageIcon icon)
{
    const Box box = makeBox(caption, text, buttons, defaultAnswer, icon);
    MessageAnswer answer = box.defaultAnswer;
    runBox(box, &answer);
    return answer;
}

// True means that the thread was started, not that the box has been seen.
bool platformShowNotice(const char* caption, const char* text, MessageIcon icon)
{
    try {
        Box box = makeBox(caption, text, MessageButtons::Ok, MessageAnswer::Ok, icon);
        return startNoticeThread([box = std::move(box)] {
            MessageAnswer answer;
            runBox(box, &answer);
        });
    } catch (...) {
        return false;
    }
}

bool platformShowNoticeSequence(const char* caption, const std::vector<std::string>& pages,
                                MessageIcon icon)
{
    try {
        std::vector<Box> boxes;
        for (const std::string& page : pages)
            boxes.push_back(makeBox(caption, page.c_str(), MessageButtons::OkCancel,
                                    MessageAnswer::Ok, icon));
        return startNoticeThread([boxes = std::move(boxes)] {
            // Without pages the loop must not start, as nothing inside it could end it.
            bool again = !boxes.empty();
            while (again) {
                for (const Box& box : boxes) {
                    MessageAnswer answer;
                    const MessageRoute route = runBox(box, &answer);
                    if (answer == MessageAnswer::Cancel)
                        return;
                    // The last page's route decides whether the pages start over. Windows and
                    // scripted answers repeat them until Cancel; the console offers no way to
                    // cancel, so it ends after that pass. With two pages and the script OK, OK,
                    // the first pass is scripted and repeats; if the second goes to the console,
                    // it is the last.
                    again = route != MessageRoute::Console;
                }
            }
        });
    } catch (...) {
        return false;
    }
}

void platformSetMessageBoxesNonInteractive(bool on) { g_nonInteractive = on; }

bool platformMessageBoxesNonInteractive() { return g_nonInteractive; }

void platformScriptMessageAnswers(const std::vector<MessageAnswer>& answers)
{
    BoxState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    // Appended, so answers from several calls are used in the order given.
    s.script.insert(s.script.end(), answers.begin(), answers.end());
}

void platformRecordMessageBoxes(bool on)
{
    BoxState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.recording = on;
}

std::vector<ShownMessageBox> platformTakeShownMessageBoxes()
{
    BoxState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    std::vector<ShownMessageBox> out;
    out.swap(s.shown);
    return out;
}

// Leaves the non-interactive setting and any running notices as they are.
void platformResetMessageBoxTesting()
{
    BoxState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.script.clear();
    s.shown.clear();
    s.recording = false;
}

bool platformWaitForNotices(int timeoutMs)
{
    BoxState& s = state();
    std::unique_lock<std::mutex> hold(s.lock);
    // The wait releases the lock, which noticeEnded needs to lower the count. Returns true at once
    // when nothing runs, false when the time is up; a negative timeout only checks.
    return s.allEnded.wait_for(hold, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                               [&s] { return s.running == 0; });
}
