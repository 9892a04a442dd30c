// A star catalogue file (plain or in the EZ container) read into a table with the Sun.
#include "fuzz/fuzzsupport.h"
#include "starlist/starlist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzInstallFatalHook();
    std::string path = fuzzWriteFile("in.star", data, size);
    char* files[] = {path.data()};
    fuzzRun([&] {
        StarList list;
        list.readStarFiles(1, files, 1, true);
        int n = 0;
        if (StarObj* recs = list.readStarObj(path.c_str(), &n, true))
            std::free(recs);
    });
    return 0;
}
