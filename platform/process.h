#pragma once

#include <string>
#include <vector>

// Running an external program directly, without a command interpreter: every element of
// the argument vector reaches the program as one argument, exactly as given.

enum class ProgramOutcome {
    Exited,      // value: the exit status, 0..255
    Signalled,   // value: the number of the signal that ended it
    NotStarted,  // value: the errno of the failed start (ENOENT for a program not found)
    WaitFailed,  // value: the errno of the failed wait; the program's end is unknown
};

struct ProgramStatus {
    ProgramOutcome outcome;
    int value;

    bool succeeded() const { return outcome == ProgramOutcome::Exited && value == 0; }
};

// Runs args[0] with the arguments args (args[0] becomes the program's own argv[0]) and
// waits for it to end. A name without '/' is searched on PATH. The program inherits the
// standard streams, the environment and the working directory. An empty vector does not
// start anything (NotStarted, EINVAL).
ProgramStatus platformRunProgram(const std::vector<std::string>& args);
