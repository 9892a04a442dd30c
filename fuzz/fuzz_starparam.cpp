// The "Star Parameters" file; files it names are looked for in the fuzz folder.
#include "fuzz/fuzzsupport.h"
#include "starlist/starlist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzInstallFatalHook();
    const std::string path = fuzzWriteFile("in.txt", data, size);
    fuzzRun([&] {
        StarList list;
        list.readStarParameter(path.c_str(), fuzzDir().c_str(), true);
    });
    return 0;
}
