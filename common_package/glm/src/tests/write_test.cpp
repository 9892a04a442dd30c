// The writers, read back through the reader.

#include "common_package/glm/src/tests/glmtest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using namespace glmtest;

namespace {

// Checks the OBJ and material writers twice over: text reads the output as a string to look for
// exact lines, and readModel loads it again to compare with the model it came from. writeCaptured
// does the writing and returns what was printed to stdout, where the mode warnings go, so an empty
// string means that there were none. Failures to open a file are looked for on stderr, or as the
// end of the process in the case of the material library.
std::string text(const std::string& path)
{
    const auto bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

std::string writeCaptured(GlmModel* m, const std::string& path, GLuint mode,
                          const char* comment = nullptr)
{
    testing::internal::CaptureStdout();
    glmWriteOBJToFile(m, path.c_str(), mode, comment);
    return testing::internal::GetCapturedStdout();
}

// Keeps the order of the linked list, in which the newest group comes first; the round trip relies
// on this.
std::vector<std::string> groupNames(const GlmModel* m)
{
    std::vector<std::string> names;
    for (const GlmGroup* g = m->groups; g; g = g->next)
        names.push_back(g->name);
    return names;
}

TEST(GlmWrite, HouseRoundTrip)
{
    Model house = readModel(dataPath("house.obj"));
    ScratchDir dir;
    const std::string out = dir.file("out.obj");
    EXPECT_EQ(writeCaptured(house.get(), out, GLM_SMOOTH | GLM_TEXTURE | GLM_MATERIAL, "a note"), "");
    const std::string obj = text(out);
    EXPECT_NE(obj.find("#  a note\n"), std::string::npos);
    EXPECT_NE(obj.find("\nmtllib house.mtl\n\n"), std::string::npos);
    EXPECT_NE(obj.find("# 5 vertices\nv 0.000000 0.000000 0.000000\n"), std::string::npos);
    EXPECT_NE(obj.find("\ng  wall\nusemtl tile\nf 1/1/1 2/2/1 3/3/1\n"), std::string::npos);
    EXPECT_NE(obj.find("# 4 groups\n# 5 faces (triangles)\n"), std::string::npos);
    // The library is written beside the OBJ file, under the name stored in the model. The scratch
    // directory therefore keeps the source's own house.mtl from being overwritten.
    const std::string mtl = text(dir.file("house.mtl"));
    EXPECT_NE(mtl.find("newmtl brick\nKa 0.300000 0.200000 0.100000 1.000000\n"
                       "Kd 0.900000 0.500000 0.400000 0.500000\n"
                       "Ks 1.000000 1.000000 1.000000 1.000000\nNs 500.000000\n\n"),
              std::string::npos);
    // The look-up-table part of a texture line is not written.
    EXPECT_NE(mtl.find("Td replace tile.ppm tilealpha.pgm\n"), std::string::npos);
    EXPECT_EQ(mtl.find("lut"), std::string::npos);

    testing::internal::CaptureStdout();
    Model back = readModel(out);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->numvertices, house->numvertices);
    // Starts at 3 to skip the unused vertex 0 and runs to the end of the last vertex. The
    // tolerance is needed because coordinates are written with six decimals.
    for (std::size_t i = 3; i < 3 * (house->numvertices + 1u); ++i)
        EXPECT_NEAR(back->vertices[i], house->vertices[i], 1e-6f);
    ASSERT_EQ(back->numnormals, house->numnormals);
    ASSERT_EQ(back->numtexcoords, house->numtexcoords);
    for (std::size_t i = 2; i < 2 * (house->numtexcoords + 1u); ++i)
        EXPECT_NEAR(back->texcoords[i], house->texcoords[i], 1e-6f);
    // Groups are written newest first, each name after "g" and one more blank.
    EXPECT_EQ(groupNames(back.get()),
              (std::vector<std::string>{" default", "  wall", "  roof", "  door", "default"}));
    for (const char* name : {" wall", " roof", " door", "default"}) {
        const GlmGroup* a = glmFindGroup(house.get(), name);
        // One more blank than in the source: " wall" is written as "g  wall" and comes back as "
        // wall".
        const GlmGroup* b = glmFindGroup(back.get(), (" " + std::string(name)).c_str());
        ASSERT_NE(b, nullptr) << name;
        ASSERT_EQ(a->numtriangles, b->numtriangles);
        // Materials are compared by name, since their numbers need not match after a round trip.
        EXPECT_STREQ(back->materials[b->material].name, house->materials[a->material].name);
        for (std::uint32_t i = 0; i < a->numtriangles; ++i) {
            // Triangles are paired by their place within the group. Faces are written group by
            // group, so their overall numbers can change.
            const GlmTriangle& ta = house->triangles[a->triangles[i]];
            const GlmTriangle& tb = back->triangles[b->triangles[i]];
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(ta.vindices[k], tb.vindices[k]);
                EXPECT_EQ(ta.tindices[k], tb.tindices[k]);
                EXPECT_EQ(ta.nindices[k], tb.nindices[k]);
            }
        }
    }
    ASSERT_EQ(back->nummaterials, 4u);  // "default" and the three written ones
    const GlmMaterial& brick = back->materials[glmFindMaterial(back.get(), "brick")];
    // The file's Ns and the model's shininess use different scales: the 500 written above comes
    // back as 500 / 1000 * 128 = 64.
    EXPECT_FLOAT_EQ(brick.shininess, 64.0f);
    // The opacity of brick travels as the fourth number of Kd.
    EXPECT_FLOAT_EQ(brick.diffuse[3], 0.5f);
    const GlmMaterial& tile = back->materials[glmFindMaterial(back.get(), "tile")];
    EXPECT_STREQ(tile.texEnvName, "replace");
    EXPECT_STREQ(tile.alphaFile, "tilealpha.pgm");
    // Follows from the look-up table not being written: after a round trip the material has lost
    // it.
    EXPECT_EQ(tile.lutOption, 0);
}

TEST(GlmWrite, FaceFormsByMode)
{
    Model m = readModel(dataPath("house.obj"));
    // The flat modes need facet normals to exist beforehand; without them the writer only warns.
    glmFacetNormals(m.get());
    ScratchDir dir;
    // The roof face has no texture coordinates, and in texture mode that shows as index 0 rather
    // than as a shorter form. Smooth mode writes the vertex normal, here 2; flat mode writes the
    // number of the facet normal, here 4, for all three corners.
    const struct {
        GLuint mode;
        const char* normals;
        const char* face;  // the first face of the " roof" group
    } cases[] = {
        {GLM_NONE, nullptr, "g  roof\nf 4 3 5\n"},
        {GLM_TEXTURE, nullptr, "g  roof\nf 4/0 3/0 5/0\n"},
        {GLM_SMOOTH, "# 2 vertex normals\nvn 0.000000 0.000000 1.000000\n", "g  roof\nf 4//2 3//2 5//2\n"},
        {GLM_FLAT, "# 5 face normals\n", "g  roof\nf 4//4 3//4 5//4\n"},
        {GLM_FLAT | GLM_TEXTURE, "# 5 face normals\n", "g  roof\nf 4/0/4 3/0/4 5/0/4\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        writeCaptured(m.get(), dir.file("f.obj"), c.mode);
        const std::string obj = text(dir.file("f.obj"));
        EXPECT_NE(obj.find(c.face), std::string::npos) << obj;
        // A null entry means that the mode must produce no normals at all.
        if (c.normals)
            EXPECT_NE(obj.find(c.normals), std::string::npos);
        else
            EXPECT_EQ(obj.find("vn "), std::string::npos);
        EXPECT_EQ(obj.find("usemtl"), std::string::npos);
        // Reading back also shows that the reader accepts the index 0 written for absent texture
        // coordinates.
        Model back = readModel(dir.file("f.obj"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->numtriangles, m->numtriangles);
    }
    // Flat normals read back as the facet normals, one per triangle.
    writeCaptured(m.get(), dir.file("flat.obj"), GLM_FLAT);
    Model flat = readModel(dir.file("flat.obj"));
    ASSERT_EQ(flat->numnormals, m->numfacetnorms);
    for (std::uint32_t i = 0; i < flat->numtriangles; ++i) {
        for (int k = 0; k < 3; ++k) {
            const float* n = &flat->normals[3 * flat->triangles[i].nindices[k]];
            // The same index serves both arrays, because the facet normals were written in order
            // and both count from 1.
            const float* f = &m->facetnorms[3 * flat->triangles[i].nindices[k]];
            EXPECT_NEAR(n[2], f[2], 1e-6f);
        }
    }
}

TEST(GlmWrite, ModeWarnings)
{
    ScratchDir dir;
    writeFile(dir.file("bare.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    Model bare = readModel(dir.file("bare.obj"));
    Model house = readModel(dataPath("house.obj"));
    // Each expected text is the entire stdout of the call, so a second warning would fail as well.
    // The pointers are borrowed from bare and house, which outlive the table.
    const struct {
        GlmModel* model;
        GLuint mode;
        const char* warning;
    } cases[] = {
        {bare.get(), GLM_FLAT, "glmWriteOBJ() warning: flat normal output requested with no facet normals defined.\n"},
        {bare.get(), GLM_SMOOTH, "glmWriteOBJ() warning: smooth normal output requested with no normals defined.\n"},
        {bare.get(), GLM_TEXTURE, "glmWriteOBJ() warning: texture coordinate output requested with no texture coordinates defined.\n"},
        {bare.get(), GLM_COLOR, "glmWriteOBJ() warning: color output requested with no colors (materials) defined.\n"},
        {bare.get(), GLM_MATERIAL, "glmWriteOBJ() warning: material output requested with no materials defined.\n"},
        {house.get(), GLM_COLOR | GLM_MATERIAL, "glmWriteOBJ() warning: color and material output requested outputting only materials.\n"},
    };
    for (const auto& c : cases) {
        // At every call, not once per run.
        for (int twice = 0; twice < 2; ++twice)
            EXPECT_EQ(writeCaptured(c.model, dir.file("w.obj"), c.mode), c.warning);
    }
    // Facet normals are added only now, so that flat output is possible and the clash with smooth
    // is what gets reported.
    glmFacetNormals(house.get());
    EXPECT_EQ(writeCaptured(house.get(), dir.file("w.obj"), GLM_FLAT | GLM_SMOOTH),
              "glmWriteOBJ() warning: flat normal output requested and smooth normal output "
              "requested (using smooth).\n");
    // With no materials the request is dropped after the warning, and neither the library line nor
    // a usemtl line may appear.
    writeCaptured(bare.get(), dir.file("w.obj"), GLM_MATERIAL);
    const std::string obj = text(dir.file("w.obj"));
    EXPECT_EQ(obj.find("mtllib"), std::string::npos);
    EXPECT_EQ(obj.find("usemtl"), std::string::npos);

    // An OBJ file that cannot be opened is reported and the call returns, unlike the material
    // library in the last test. Capturing stdout inside this stderr capture works, as the two
    // streams are captured separately.
    testing::internal::CaptureStderr();
    writeCaptured(bare.get(), dir.file("no/such/dir.obj"), GLM_NONE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "glmWriteOBJ() failed: can't open file \"" + dir.file("no/such/dir.obj") +
                  "\" to write.\n");
}

TEST(GlmWrite, StreamWritesTheLibraryInTheWorkingDirectory)
{
    // Loaded before the directory changes, so the path to the data cannot be affected by it.
    Model house = readModel(dataPath("house.obj"));
    ScratchDir dir;
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // A stream carries no path, so the writer can only place house.mtl in the working directory.
    // The test moves into the scratch directory to catch it there.
    ASSERT_EQ(chdir(dir.file("").c_str()), 0);
    std::FILE* fp = std::fopen("s.obj", "w");
    glmWriteOBJToStream(house.get(), fp, GLM_MATERIAL);
    std::fputs("# still open\n", fp);  // the caller's stream stays open
    std::fclose(fp);
    EXPECT_NE(text("house.mtl").find("newmtl tile\n"), std::string::npos);
    EXPECT_NE(text("s.obj").find("# still open\n"), std::string::npos);
    // The old directory must be restored before the scratch directory goes out of scope and for
    // the tests that follow.
    ASSERT_EQ(chdir(old), 0);
}

TEST(GlmWriteDeathTest, LibraryThatCannotBeCreated)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    Model house = readModel(dataPath("house.obj"));
    // The directory comes from the model path and the file name from the third argument:
    // "/no/such/dir/" plus "x.mtl".
    EXPECT_EXIT(glmWriteMTL(house.get(), "/no/such/dir/m.obj", "x.mtl"), testing::ExitedWithCode(1),
                "glmWriteMTL\\(\\) failed: can't open file \"/no/such/dir/x\\.mtl\"\\.\n");
}

}  // namespace
