// The font's TGA image, read and checked without uploading.
#include "fuzz/fuzzsupport.h"
#include "tools/kelvanor/wim/glyphfont.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzInstallFatalHook();
    const std::string path = fuzzWriteFile("in.tga", data, size);
    fuzzRun([&] {
        TgaImage img;
        readTgaImage(path.c_str(), &img);
    });
    return 0;
}
