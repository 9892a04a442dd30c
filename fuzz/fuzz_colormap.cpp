// The same input as a B-V colour map and as a spectral-type colour map.
#include "fuzz/fuzzsupport.h"
#include "starlist/colormap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzInstallFatalHook();
    const std::string path = fuzzWriteFile("map.txt", data, size);
    fuzzRun([&] {
        if (ColorMapBV* m = readColorMapBVDefault(path.c_str(), -0.4f, 2.0f)) {
            lookupColorMapBV(m, 0.5f);
            lookupColorMapBV(m, -5.0f);
            lookupColorMapBV(m, 5.0f);
            freeColorMapBVDefault(m);
        }
        if (ColorMapSpType* m = readColorMapSpTypeDefault(path.c_str()))
            freeColorMapSpTypeDefault(m);
    });
    return 0;
}
