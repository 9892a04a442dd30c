// A particle file read without a GL context (textures are not made).
#include "fuzz/fuzzsupport.h"
#include "common_package/particle/src/particle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzInstallFatalHook();
    const std::string path = fuzzWriteFile("in.prt", data, size);
    fuzzRun([&] {
        ParticleList list;
        list.read(path.c_str(), true);
    });
    return 0;
}
