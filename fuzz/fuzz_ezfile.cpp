// The EZ container: opened the way readers open data files, and read whole.
#include "fuzz/fuzzsupport.h"
#include "foundation/deflatezip.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzInstallFatalHook();
    const std::string path = fuzzWriteFile("in.ez", data, size);
    fuzzRun([&] {
        if (std::FILE* fp = OpenDeflateZip(path.c_str(), "rb")) {
            char buf[4096];
            // The data is discarded, since the loop only has to drive the decoder to the end; a
            // zero count, from end of file or an error, stops it.
            while (std::fread(buf, 1, sizeof buf, fp) > 0) {
            }
            std::fclose(fp);
        }
        if (std::FILE* fp = std::fopen(path.c_str(), "rb")) {
            // Starting from null keeps the free below harmless if the call stores no buffer.
            unsigned char* out = nullptr;
            int length = 0;
            ReadDeflateZip(fp, &out, &length);
            std::free(out);
            std::fclose(fp);
        }
    });
    return 0;
}
