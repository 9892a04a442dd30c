// An OBJ model and its material library: the input is the OBJ, then "\n====\n" and the MTL
// written as "in.mtl" beside it.
#include "fuzz/fuzzsupport.h"
#include "common_package/glm/src/glm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzInstallFatalHook();
    std::string obj, mtl;
    fuzzSplit(data, size, &obj, &mtl);
    fuzzWriteFile("in.mtl", mtl);
    const std::string path = fuzzWriteFile("in.obj", obj);
    fuzzRun([&] {
        if (GlmModel* m = glmReadOBJQuiet(path.c_str()))
            glmDelete(m);
    });
    return 0;
}
