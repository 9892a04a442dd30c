// Malformed models and material libraries end the process with exit code 1 and their message.

#include "common_package/glm/src/tests/glmtest.h"

#include <gtest/gtest.h>

#include <string>

using namespace glmtest;

namespace {

const char* kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n";

// One malformed input and the message it must end with. The pattern may match any part of the
// output, so some cases give only a fragment.
struct Case {
    const char* what;
    std::string obj;
    std::string mtl;  // written as m.mtl when not empty
    const char* message;  // a regular expression on standard error and output together
};

// Each case runs the reader in a child process, so an exit there lets the loop go on. A read that
// returns normally, or exits with another code, fails the case.
TEST(GlmReadDeathTest, MalformedFilesEndTheProcess)
{
    // The threadsafe style starts the test program anew for each child and runs this test again up
    // to the death statement, so the setup before it must be repeatable.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    const std::string lib = "mtllib m.mtl\n";
    const Case cases[] = {
        {"parameter-space key", "v 0 0 0\nvp 0.5\n", "", "glmFirstPass\\(\\): Unknown token \"vp\"\\.\n"},
        {"unknown v key", "vx 1\n", "", "Unknown token \"vx\""},
        {"missing library", "mtllib none.mtl\n", "",
         "glmReadMTL\\(\\) failed: can't open material file \".*/none\\.mtl\"\\.\n"},
        {"unknown lut option", lib, "newmtl a\nTd lut_xyz t.lut modulate t.ppm\n",
         "Err \\(GLM\\): unknown lut option \\[lut_xyz\\] in material \\[m\\.mtl\\]\n"},
        {"missing lut file", lib, "newmtl a\nTd lut_pgm\n",
         "Err \\(GLM\\): missing lut file in material \\[m\\.mtl\\]\n"},
        {"missing env", lib, "Td\n", "Err \\(GLM\\): missing tex env in material \\[m\\.mtl\\]\\.\n"},
        {"env in capitals", lib, "Td MODULATE t.ppm\n",
         "Err \\(GLM\\): unknown tex env \\[MODULATE\\] in material \\[m\\.mtl\\]\n"},
        {"missing texture", lib, "Td lut_both t.lut decal\n",
         "Err \\(GLM\\): missing texture file in material \\[m\\.mtl\\]\\.\n"},
        {"vertex index 0", std::string(kTriangle) + "f 0 1 2\n", "",
         "glmReadOBJ\\(\\): vertex index 0 out of range 1 to 3 in line 6 of \".*m\\.obj\"\\.\n"},
        {"vertex index past the end", std::string(kTriangle) + "\nf 1 2 3 4\n", "",
         "vertex index 4 out of range 1 to 3 in line 7"},
        {"negative vertex index", std::string(kTriangle) + "f -1 -2 -3\n", "",
         "vertex index -1 out of range 1 to 3"},
        {"huge vertex index", std::string(kTriangle) + "f 1 2 99999999999999999999\n", "",
         "vertex index [0-9]+ out of range 1 to 3"},
        {"texture index", std::string(kTriangle) + "f 1/1 2/2 3/1\n", "",
         "texture coordinate index 2 out of range 1 to 1"},
        {"normal index", std::string(kTriangle) + "f 1//1 2//1 3//2\n", "",
         "normal index 2 out of range 1 to 1"},
        {"normal without normals", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1//1 2//1 3//1\n", "",
         "normal index 1 out of range 1 to 0"},
        {"two-vertex face", std::string(kTriangle) + "f 1 2\nf 1 2 3\n", "",
         "glmReadOBJ\\(\\): face with fewer than three vertices in line 6 of \".*m\\.obj\"\\.\n"},
        {"face at the end of the file", std::string(kTriangle) + "f 1 2", "",
         "face with fewer than three vertices"},
        {"face of words", std::string(kTriangle) + "f a b c\n", "", "face with fewer than three vertices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        // The files must be in place before the child reads them. The patterns leave the directory
        // open with ".*", as it is a scratch path.
        writeFile(dir.file("m.obj"), c.obj);
        if (!c.mtl.empty())
            writeFile(dir.file("m.mtl"), c.mtl);
        const std::string path = dir.file("m.obj");
        // Quiet or not: these messages always appear.
        EXPECT_EXIT(
            {
                stdoutToStderr();
                glmReadOBJQuiet(path.c_str());
            },
            testing::ExitedWithCode(1), c.message);
    }
}

}  // namespace
