// Raw deflate data and one stored chunk of the container, from memory.
#include "fuzz/fuzzsupport.h"
#include "foundation/deflate.h"
#include "foundation/deflatezip.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzInstallFatalHook();
    if (size > std::size_t(kDeflateZipMaxStored) * 2)
        return 0;
    // An exact-size heap copy, so that a read past the input is seen.
    std::vector<unsigned char> in(data, data + size);
    std::vector<unsigned char> out(kDeflateZipChunk);
    int produced = 0, consumed = 0;
    inflateStream(in.data(), int(size), out.data(), int(out.size()), &produced, &consumed);
    int outLength = 0;
    std::vector<unsigned char> small(size % 97);
    inflateStream(in.data(), int(size), small.data(), int(small.size()), &produced, &consumed);
    fuzzRun([&] {
        InflateBuffer(in.data(), out.data(), int(size), &outLength, int(out.size()));
    });
    return 0;
}
