// A camera file; matrices are made, nothing is put in force.
#include "fuzz/fuzzsupport.h"
#include "movie/camera.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzInstallFatalHook();
    const std::string path = fuzzWriteFile("in.cam", data, size);
    fuzzRun([&] {
        int n = 0;
        if (Camera* cams = readCameras(path.c_str(), &n, 0.1, 100.0, 0))
            freeCameras(cams);
    });
    return 0;
}
