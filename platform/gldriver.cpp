/*
 * Opens the driver libraries once with RTLD_NODELETE, under which a later dlclose by anyone leaves
 * them mapped.
 */
#include "platform/gldriver.h"

#include <dlfcn.h>

void platformPinGlDriver()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const char* libs[] = {
        "libGLX_mesa.so.0",
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
    };
    for (const char* lib : libs)
        dlopen(lib, RTLD_LAZY | RTLD_NODELETE);  // a missing library is simply not pinned
}
