// A particle file read in a real GL window (run under Xvfb), so that its textures are made and
// its particle lines are reached; "img.ppm" and "img.pgm" lie beside it for file textures.
#include "fuzz/fuzzsupport.h"
#include "common_package/particle/src/particle.h"
#include "testsupport/gltest.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzInstallFatalHook();
    static bool open = false;
    if (!open) {
        open = true;
        if (openTestWindow(64, 64) <= 0)
            std::abort();
        fuzzWriteFile("img.ppm", "P6\n4 2\n255\n" + std::string(24, '\x80'));
        fuzzWriteFile("img.pgm", "P5\n4 2\n255\n" + std::string(8, '\x40'));
    }
    const std::string path = fuzzWriteFile("in.prt", data, size);
    fuzzRun([&] {
        ParticleList list;
        list.read(path.c_str(), true);
        list.read(path.c_str(), true);  // appended to the first
    });
    return 0;
}
