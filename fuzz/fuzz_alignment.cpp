// An alignment file read by the viewer, in a real GL window (run under Xvfb) with the test
// scene's catalogue loaded; the file's photo is "photo.ppm" beside it.
#include "fuzz/fuzzsupport.h"
#include "testsupport/gltest.h"
#include "tools/kelvanor/core/registration.h"
#include "tools/kelvanor/core/startup.h"
#include "tools/kelvanor/core/viewerstate.h"

#include <GL/freeglut.h>

#include <cstdlib>
#include <string>

namespace {

void openViewer()
{
    static bool open = false;
    if (open)
        return;
    open = true;
    mainWindow = openTestWindow(256, 256);
    if (mainWindow <= 0)
        std::abort();
    windowWidth = windowHeight = 256;
    static std::string scene = std::string(KEL_SOURCE_DIR) + "/tools/kelvanor/core/tests/data/scene";
    setenv("TOPDIR", scene.c_str(), 1);
    static std::string stars = scene + "/stars.star";
    char* files[] = {stars.data(), nullptr};
    initGL(1, files);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    // A 4 x 2 grey photo.
    std::string ppm = "P6\n4 2\n255\n" + std::string(24, '\x80');
    fuzzWriteFile("photo.ppm", ppm);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzInstallFatalHook();
    openViewer();
    const std::string path = fuzzWriteFile("in.align", data, size);
    fuzzRun([&] { readAlignFile(path.c_str()); });
    return 0;
}
