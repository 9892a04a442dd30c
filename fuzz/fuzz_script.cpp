// A movie script read into a record.
#include "fuzz/fuzzsupport.h"
#include "movie/movierecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzInstallFatalHook();
    const std::string path = fuzzWriteFile("in.scp", data, size);
    fuzzRun([&] {
        MovieRecord rec;
        rec.loadRecord(path.c_str(), 1);
    });
    return 0;
}
