#pragma once

#include <string>
#include <vector>

// Message boxes. On an X display a box is a real window (the X toolkit's xmessage, run as a
// child program); without a display (DISPLAY unset or empty), when that program cannot be
// started, or while boxes are non-interactive, the caption and text are printed on standard
// error and the box answers with its default button at once.

enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageIcon { Information, Warning, Question, Error };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// A modal box on the calling thread: waits until it is closed and returns the button chosen.
// A default that is not one of the buttons is taken as the first button. A box closed
// without a button answers Cancel (OK/Cancel), OK (OK alone) or its default (Yes/No).
// Null caption or text are taken as empty.
MessageAnswer platformAskMessageBox(const char* caption, const char* text, MessageButtons buttons,
                                    MessageAnswer defaultAnswer, MessageIcon icon);

// A notice with the button OK, shown on a thread of its own; the caller does not wait.
// Caption and text are copied before the call returns, so the caller may reuse its buffers
// at once. Returns false when the thread could not be started (nothing is shown then).
bool platformShowNotice(const char* caption, const char* text, MessageIcon icon);

// Boxes with the buttons OK and Cancel (default OK), one page after another on a thread of
// its own: Cancel ends the sequence, OK goes on to the next page, OK on the last page starts
// again at the first. A sequence answered by defaults alone (no display, non-interactive)
// ends after one pass instead of printing forever. Copies everything before returning;
// returns false when the thread could not be started.
bool platformShowNoticeSequence(const char* caption, const std::vector<std::string>& pages,
                                MessageIcon icon);

// While on (a dump run), every box prints and answers its default without ever blocking,
// even on a display.
void platformSetMessageBoxesNonInteractive(bool on);
bool platformMessageBoxesNonInteractive();

// ---- Test hooks ----

// How a box got its answer.
enum class MessageRoute { Script, Console, Display };

struct ShownMessageBox {
    std::string caption;
    std::string text;
    MessageButtons buttons;
    MessageAnswer defaultAnswer;  // after the check against the buttons
    MessageIcon icon;
    MessageAnswer answer;
    MessageRoute route;
};

// Queues answers for the next boxes, consumed in order before any other route; a queued
// answer that is not one of the box's buttons is used up and the default answers instead.
void platformScriptMessageAnswers(const std::vector<MessageAnswer>& answers);

// While on, every box is recorded once it is answered.
void platformRecordMessageBoxes(bool on);
std::vector<ShownMessageBox> platformTakeShownMessageBoxes();

// Clears the queued answers and the record and stops recording.
void platformResetMessageBoxTesting();

// Waits up to timeoutMs for every notice thread to end; true when none is running.
bool platformWaitForNotices(int timeoutMs);
