#pragma once

// The one way a fatal condition ends the process: the caller prints its own message
// first, then calls fatalExit. Tests and fuzzers may install a hook that takes over the
// ending (for example by throwing); death tests cover the real exit.

using FatalHook = void (*)(int exitCode);

// Installs a hook (nullptr restores the real exit); returns the previous one.
FatalHook setFatalHook(FatalHook hook);

// Flushes the standard streams, runs the hook if any, then exits with exitCode.
[[noreturn]] void fatalExit(int exitCode);
