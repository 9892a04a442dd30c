#pragma once

// Internal to platform/: starting and reaping child processes.

#include "platform/process.h"

#include <sys/types.h>

#include <string>
#include <vector>

struct SpawnOptions {
    int stdinFd = -1;            // the child's standard input, when >= 0
    bool quietStderr = false;    // the child's standard error goes to /dev/null
    bool endWithStarter = false; // the child gets SIGTERM when the starting thread ends
};

// Starts args[0] (searched on PATH when it has no '/'). Returns the child's pid, or -1
// with *error set to the errno of the failed start (the exec itself included).
pid_t spawnChild(const std::vector<std::string>& args, const SpawnOptions& options, int* error);

// Waits for the child to end and reports how it ended.
ProgramStatus waitChild(pid_t pid);
