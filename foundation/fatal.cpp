/*
 * Holds one process-wide hook, which fatalExit runs after flushing; if the hook returns, the
 * process still exits.
 */
#include "foundation/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace {
FatalHook g_hook = nullptr;
}

FatalHook setFatalHook(FatalHook hook)
{
    FatalHook old = g_hook;
    g_hook = hook;
    return old;
}

void fatalExit(int exitCode)
{
    std::fflush(stdout);
    std::fflush(stderr);
    if (g_hook)
        g_hook(exitCode);
    std::exit(exitCode);
}
