/*
 * Reads the house fixture and small OBJ and material texts written to scratch directories, and
 * compares the GlmModel that comes back with values worked out by hand. The helpers at the top
 * turn groups, triangles and colours into readable failures, and expectHouse gathers the fixture's
 * checks so that variants of the same files can be held to one result. The reader reports some
 * problems on standard output even when quiet, so tests capture that stream around the read and
 * close the capture before the next one starts. Vertex, normal and texture lists count from 1,
 * with 0 standing for "none".
 */
#include "common_package/glm/src/tests/glmtest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace glmtest;

namespace {

// glmFindGroup takes a non-const model, hence the cast. The name must match as stored, leading
// blank included. An absent group gives null and the callers here dereference at once, so ask only
// for groups the model should hold.
const GlmGroup* group(const GlmModel* m, const char* name)
{
    return glmFindGroup(const_cast<GlmModel*>(m), name);
}

// Copies the indices into a vector so that one comparison covers count, order and values, and a
// failure prints both lists.
std::vector<std::uint32_t> groupTriangles(const GlmGroup* g)
{
    return std::vector<std::uint32_t>(g->triangles, g->triangles + g->numtriangles);
}

// Expected corner indices of one triangle: vertex, texture coordinate and normal. They count from
// 1 as in the file; 0, also the result of an empty brace list, means the corner gave none.
struct Tri {
    std::uint32_t v[3], t[3], n[3];
};

// The index i must be below numtriangles, so check the count first. The checks don't stop at a
// mismatch, so one run shows each corner that differs.
void expectTriangle(const GlmModel* m, std::uint32_t i, const Tri& want)
{
    const GlmTriangle& t = m->triangles[i];
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(t.vindices[k], want.v[k]) << "triangle " << i << " corner " << k;
        EXPECT_EQ(t.tindices[k], want.t[k]) << "triangle " << i << " corner " << k;
        EXPECT_EQ(t.nindices[k], want.n[k]) << "triangle " << i << " corner " << k;
    }
}

// Here c must point to at least four floats, in the order red, green, blue, alpha.
void expectColour(const float* c, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(c[0], r);
    EXPECT_FLOAT_EQ(c[1], g);
    EXPECT_FLOAT_EQ(c[2], b);
    EXPECT_FLOAT_EQ(c[3], a);
}

// The house fixture as it must read, whatever the line ends or packing.
void expectHouse(const GlmModel* m, const std::string& dir)
{
    // A failed ASSERT returns from this helper only; the calling test goes on with its next
    // statement.
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->mtllibname, "house.mtl");
    ASSERT_EQ(m->numvertices, 5u);
    // Six rows for five vertices: row 0 is the slot in front of the 1-based list and must read as
    // zeros. Vertex 5 starts at float 15.
    const float v[6][3] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 1.5f, -0.25f}};
    for (int i = 0; i <= 5; ++i)
        for (int a = 0; a < 3; ++a)
            EXPECT_FLOAT_EQ(m->vertices[3 * i + a], v[i][a]) << i << " " << a;
    ASSERT_EQ(m->numnormals, 2u);
    // Normal 1 starts at float 3, so its z is float 5; normal 2 has its z at float 8.
    EXPECT_FLOAT_EQ(m->normals[3 * 1 + 2], 1.0f);
    EXPECT_FLOAT_EQ(m->normals[3 * 2 + 2], -1.0f);
    ASSERT_EQ(m->numtexcoords, 4u);
    // Two floats for each entry here, again with a zeroed slot 0: texture coordinate 3 is floats 6
    // and 7.
    const float t[5][2] = {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i <= 4; ++i)
        for (int a = 0; a < 2; ++a)
            EXPECT_FLOAT_EQ(m->texcoords[2 * i + a], t[i][a]);
    // Reading alone leaves facet normals unallocated.
    EXPECT_EQ(m->facetnorms, nullptr);

    ASSERT_EQ(m->numtriangles, 5u);
    // Triangle numbers count from 0, while the indices inside them count from 1. Triangles 1 and 2
    // share corner 1 and the edge from 1 to 3, the pattern of a fan.
    expectTriangle(m, 0, {{1, 2, 3}, {0, 0, 0}, {0, 0, 0}});
    expectTriangle(m, 1, {{1, 2, 3}, {1, 2, 3}, {1, 1, 1}});
    expectTriangle(m, 2, {{1, 3, 4}, {1, 3, 4}, {1, 1, 1}});
    expectTriangle(m, 3, {{4, 3, 5}, {0, 0, 0}, {2, 2, 2}});
    expectTriangle(m, 4, {{1, 3, 4}, {1, 3, 4}, {0, 0, 0}});

    // Created in the order default, " wall", " roof", " door"; the list holds the newest first.
    ASSERT_EQ(m->numgroups, 4u);
    std::vector<std::string> names;
    for (const GlmGroup* g = m->groups; g; g = g->next)
        names.push_back(g->name);
    EXPECT_EQ(names, (std::vector<std::string>{" door", " roof", " wall", "default"}));
    EXPECT_EQ(groupTriangles(group(m, "default")), (std::vector<std::uint32_t>{0}));
    // A group's entries are positions in the model's triangle array. Triangle 4 comes after the
    // roof's triangle 3, so a group can go on collecting after another group has had faces.
    EXPECT_EQ(groupTriangles(group(m, " wall")), (std::vector<std::uint32_t>{1, 2, 4}));
    EXPECT_EQ(groupTriangles(group(m, " roof")), (std::vector<std::uint32_t>{3}));
    // A group without faces stays in the list with a count of zero.
    EXPECT_EQ(group(m, " door")->numtriangles, 0u);
    // The material in force at a group's last group line, or its last "usemtl".
    EXPECT_EQ(group(m, "default")->material, 0u);
    // Group materials are positions in the materials array checked below: 2 is "tile", 0 is
    // "default".
    EXPECT_EQ(group(m, " wall")->material, 2u);
    EXPECT_EQ(group(m, " roof")->material, 2u);
    EXPECT_EQ(group(m, " door")->material, 0u);
    // Reading must leave the sorting arrays of each group unset.
    for (const GlmGroup* g = m->groups; g; g = g->next) {
        EXPECT_EQ(g->sortKeys, nullptr);
        EXPECT_EQ(g->sortedIndex, nullptr);
    }

    ASSERT_EQ(m->nummaterials, 3u);
    // Slot 0 is the default material, so the library's named materials start at 1.
    const GlmMaterial& def = m->materials[0];
    EXPECT_STREQ(def.name, "default");
    expectColour(def.diffuse, 0.1f, 0.2f, 0.3f, 1.0f);
    expectColour(def.ambient, 0.2f, 0.2f, 0.2f, 1.0f);
    expectColour(def.specular, 0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(def.shininess, 65.0f);
    EXPECT_FALSE(def.textureToLoad);

    const GlmMaterial& brick = m->materials[1];
    EXPECT_STREQ(brick.name, "brick");
    expectColour(brick.ambient, 0.3f, 0.2f, 0.1f, 1.0f);
    expectColour(brick.diffuse, 0.9f, 0.5f, 0.4f, 0.5f);
    expectColour(brick.specular, 1.0f, 1.0f, 1.0f, 1.0f);
    // The stored shininess is on another scale than the file's: LongWordsAndRunOnLines reads "Ns
    // 500" as 64, which agrees with 500 * 128 / 1000.
    EXPECT_FLOAT_EQ(brick.shininess, 64.0f);
    EXPECT_EQ(brick.texEnvMode, GL_MODULATE);
    EXPECT_EQ(brick.wrapS, GL_REPEAT);
    EXPECT_EQ(brick.wrapT, GL_REPEAT);
    EXPECT_EQ(brick.lutOption, 0);

    const GlmMaterial& tile = m->materials[2];
    EXPECT_STREQ(tile.name, "tile");
    // Reading only records what to load: the flag is set and the file names are kept, while the
    // texture id is still 0.
    EXPECT_TRUE(tile.textureToLoad);
    EXPECT_EQ(tile.textureId, 0u);
    EXPECT_EQ(tile.lutOption, 2);
    EXPECT_STREQ(tile.lutFile, "tile.lut");
    EXPECT_STREQ(tile.texEnvName, "replace");
    EXPECT_STREQ(tile.textureFile, "tile.ppm");
    EXPECT_STREQ(tile.alphaFile, "tilealpha.pgm");
    // The directory keeps its closing separator, so expected values must end in one too.
    EXPECT_EQ(std::string(tile.directory), dir);
    EXPECT_FALSE(m->centroidsDone);
}

// Puts a carriage return before each line feed, so "a\nb" becomes "a\r\nb". The input must have
// plain line feeds; one that already has carriage returns would get them twice.
std::string crlf(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string text(const std::string& path)
{
    const auto bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// The unknown material "nosuch" is reported on standard output and reading goes on, so the model
// is still complete. Both messages must appear although readModel is quiet by default.
TEST(GlmRead, HouseFieldByField)
{
    testing::internal::CaptureStdout();
    Model m = readModel(dataPath("house.obj"));
    const std::string out = testing::internal::GetCapturedStdout();
    expectHouse(m.get(), std::string(KEL_TEST_DATA_DIR) + "/");
    EXPECT_EQ(std::string(m->pathname), dataPath("house.obj"));
    EXPECT_NE(out.find("- LUT option [2] using file [tile.lut]\n"), std::string::npos);
    EXPECT_NE(out.find("glmFindMaterial():  can't find material \"nosuch\".\n"), std::string::npos);
}

// Rewrites the fixture with other line ends, without its last line break, or packed, and expects
// the same model each time.
TEST(GlmRead, LineEndsAndPackingReadTheSame)
{
    const std::string obj = text(dataPath("house.obj"));
    const std::string mtl = text(dataPath("house.mtl"));
    struct Variant {
        const char* name;
        std::string obj, mtl;
        bool packed;
    };
    std::string objNoEnd = obj, mtlNoEnd = mtl;
    // Drops exactly one character, so both fixtures must end in a line feed. The crlf variants
    // below cut two characters for the same effect.
    objNoEnd.pop_back();
    mtlNoEnd.pop_back();
    const Variant variants[] = {
        {"crlf", crlf(obj), crlf(mtl), false},
        {"no last line break", objNoEnd, mtlNoEnd, false},
        {"crlf without last line break", crlf(obj).substr(0, crlf(obj).size() - 2),
         crlf(mtl).substr(0, crlf(mtl).size() - 2), false},
        {"packed", obj, mtl, true},
        {"packed crlf", crlf(obj), crlf(mtl), true},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        ScratchDir dir;
        // The packed files must carry the names house.obj and house.mtl, because expectHouse
        // checks the library name and the reader looks for that file beside the model. The plain
        // sources therefore get other names.
        if (v.packed) {
            writeFile(dir.file("plain.obj"), v.obj);
            writeFile(dir.file("plain.mtl"), v.mtl);
            pack(dir.file("plain.obj"), dir.file("house.obj"));
            pack(dir.file("plain.mtl"), dir.file("house.mtl"));
        } else {
            writeFile(dir.file("house.obj"), v.obj);
            writeFile(dir.file("house.mtl"), v.mtl);
        }
        testing::internal::CaptureStdout();
        Model m = readModel(dir.file("house.obj"));
        // The text is dropped, but the call is needed: only one capture of standard output may be
        // open, and the next round starts another.
        testing::internal::GetCapturedStdout();
        // An empty file name gives the scratch directory with its closing separator, the form the
        // material's directory has.
        expectHouse(m.get(), dir.file(""));
    }
}

// Writes obj (and mtl, when given, as "m.mtl") into dir and reads the model quietly,
// swallowing standard output.
Model readText(const ScratchDir& dir, const std::string& obj, const std::string& mtl = "")
{
    // The library is read only if obj itself has the line "mtllib m.mtl". A directory may be
    // reused: the next call writes over m.obj, but an empty mtl leaves an earlier m.mtl in place.
    writeFile(dir.file("m.obj"), obj);
    if (!mtl.empty())
        writeFile(dir.file("m.mtl"), mtl);
    testing::internal::CaptureStdout();
    Model m = readModel(dir.file("m.obj"));
    testing::internal::GetCapturedStdout();
    return m;
}

// Five entries in each list, so the face cases may use 1 to 5 in any position of a corner.
const char* kFiveVertices = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 2 0\n"
                            "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvt 0 2\n"
                            "vn 0 0 1\nvn 0 1 0\nvn 1 0 0\nvn 1 1 0\nvn 0 1 1\n";

TEST(GlmRead, FaceForms)
{
    struct Case {
        const char* face;
        std::vector<Tri> tris;
    };
    // A face of n corners gives n - 2 triangles around its first corner: "1 2 3 4 5" becomes 1 2
    // 3, then 1 3 4, then 1 4 5. Texture and normal indices follow their corners through the same
    // split.
    const Case cases[] = {
        {"f 1 2 3 4 5\n", {{{1, 2, 3}, {}, {}}, {{1, 3, 4}, {}, {}}, {{1, 4, 5}, {}, {}}}},
        {"f 1//5 2//4 3//3\n", {{{1, 2, 3}, {0, 0, 0}, {5, 4, 3}}}},
        {"f 1/2 2/3 3/4 4/5\n", {{{1, 2, 3}, {2, 3, 4}, {0, 0, 0}}, {{1, 3, 4}, {2, 4, 5}, {0, 0, 0}}}},
        {"f 5/4/3 4/3/2 3/2/1\n", {{{5, 4, 3}, {4, 3, 2}, {3, 2, 1}}}},
        // The first vertex decides the form; a later corner that gives less leaves the rest 0.
        {"f 1/1/1 2 3/3/3\n", {{{1, 2, 3}, {1, 0, 3}, {1, 0, 3}}}},
        // A comment after the corners ends the face; the next face still reads.
        {"f 1 2 3 # a comment 4 5\nf 3 4 5\n", {{{1, 2, 3}, {}, {}}, {{3, 4, 5}, {}, {}}}},
        // No line end at the end of the file.
        {"f 1 2 3 4", {{{1, 2, 3}, {}, {}}, {{1, 3, 4}, {}, {}}}},
        {"f\t1\t2\t3\r\n", {{{1, 2, 3}, {}, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        ScratchDir dir;
        Model m = readText(dir, std::string(kFiveVertices) + c.face);
        ASSERT_NE(m, nullptr);
        // Stops here on a wrong count, since the loop below indexes the model's triangles by the
        // expected number.
        ASSERT_EQ(m->numtriangles, c.tris.size());
        for (std::size_t i = 0; i < c.tris.size(); ++i)
            expectTriangle(m.get(), static_cast<std::uint32_t>(i), c.tris[i]);
        // No case has a "g" line, so the triangles all belong to the group the reader makes
        // itself.
        EXPECT_EQ(group(m.get(), "default")->numtriangles, c.tris.size());
    }
}

TEST(GlmRead, FileWithoutFaces)
{
    ScratchDir dir;
    Model m = readText(dir, "# points only\nv 1 2 3\nv 4 5 6\n");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->numvertices, 2u);
    EXPECT_FLOAT_EQ(vertex(m.get(), 2)[2], 6.0f);
    EXPECT_EQ(m->numtriangles, 0u);
    EXPECT_EQ(m->numgroups, 1u);
    EXPECT_STREQ(m->groups->name, "default");
    EXPECT_EQ(m->groups->numtriangles, 0u);
    // The default group has a triangle array even with nothing in it, whereas lists the file never
    // mentions stay null.
    EXPECT_NE(m->groups->triangles, nullptr);
    EXPECT_EQ(m->normals, nullptr);
    EXPECT_EQ(m->texcoords, nullptr);
    EXPECT_EQ(m->materials, nullptr);
    EXPECT_EQ(m->mtllibname, nullptr);
    EXPECT_EQ(glmHasNormals(m.get()), 0);
    EXPECT_EQ(glmHasTexCoords(m.get()), 0);
    EXPECT_EQ(glmHasMaterials(m.get()), 0);
    EXPECT_EQ(glmHasFacetNormals(m.get()), 0);
}

TEST(GlmRead, MaterialLibraryCases)
{
    ScratchDir dir;
    // No "newmtl": one material, and a three-number Kd gives alpha 1.
    Model m = readText(dir, "mtllib m.mtl\nv 0 0 0\n", "Kd 0.5 0.25 0.125\nKs 1 2 3 4 5\n");
    ASSERT_EQ(m->nummaterials, 1u);
    EXPECT_EQ(glmHasMaterials(m.get()), 1);
    expectColour(m->materials[0].diffuse, 0.5f, 0.25f, 0.125f, 1.0f);
    // Only the first four numbers are used, and values above 1 are kept as they are.
    expectColour(m->materials[0].specular, 1, 2, 3, 4);

    // Texture line without a table or alpha file; colour lines with too few numbers keep the rest.
    m = readText(dir, "mtllib m.mtl\n",
                 "newmtl a\nTd modulate sky.sgi\nKa 0.5\nNs\nKx 9 9 9\nnewmtl b\n");
    // Material 0 exists before any "newmtl", so two named materials make three.
    ASSERT_EQ(m->nummaterials, 3u);
    const GlmMaterial& a = m->materials[1];
    EXPECT_TRUE(a.textureToLoad);
    EXPECT_STREQ(a.texEnvName, "modulate");
    EXPECT_STREQ(a.textureFile, "sky.sgi");
    EXPECT_STREQ(a.alphaFile, "");
    EXPECT_EQ(a.lutOption, 0);
    EXPECT_STREQ(a.lutFile, "");
    EXPECT_EQ(std::string(a.directory), dir.file(""));
    // "Ka 0.5" sets red alone; green and blue keep the default 0.2. "Ns" without a number likewise
    // leaves 65, and the unknown key "Kx" is passed over.
    expectColour(a.ambient, 0.5f, 0.2f, 0.2f, 1.0f);
    EXPECT_FLOAT_EQ(a.shininess, 65.0f);
    EXPECT_STREQ(m->materials[2].name, "b");
    EXPECT_FALSE(m->materials[2].textureToLoad);
    EXPECT_EQ(glmFindMaterial(m.get(), "b"), 2u);
}

TEST(GlmRead, UsemtlWithoutLibraryAndUpperCaseName)
{
    ScratchDir dir;
    writeFile(dir.file("M.OBJ"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl x\nf 1 2 3\n");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Not quiet, so the capital extension draws a warning on standard error. The unknown material
    // goes to standard output instead, and neither stops the read.
    Model m = readModel(dir.file("M.OBJ"), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->numtriangles, 1u);
    EXPECT_EQ(err, "Warning: glmReadOBJ() : input file does not end with .obj\n\n");
    EXPECT_EQ(out, "glmFindMaterial():  can't find material \"x\".\n");

    // The same file read quietly must give no warning.
    testing::internal::CaptureStderr();
    m = readModel(dir.file("M.OBJ"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A file that can't be opened gives null, not an exit as malformed contents do; quiet drops only
// the message.
TEST(GlmRead, MissingFileGivesNull)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(glmReadOBJ("no/such/file.obj"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "glmReadOBJ() failed: can't open objfile \"no/such/file.obj\".\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(glmReadOBJQuiet("no/such/file.obj"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Words and lines longer than the reader's buffers, and lines whose numbers run on: both
// passes must see the same words, so nothing is written past what the first pass counted.
TEST(GlmRead, LongWordsAndRunOnLines)
{
    ScratchDir dir;
    // Longer than a stored group name may be: the check below expects 127 characters.
    const std::string longName(300, 'n');
    const std::string longWord = "#" + std::string(400, 'v') + " vn vt\n";
    Model m = readText(dir,
                       longWord + "g " + longName + "\n" + "v 1 2 3 v 4 5 6 vn 1 1 1\n" +
                           "v 7 8\nv 9 10 11 # " + std::string(600, 'x') + " v 1 1 1\n" +
                           "f 1 2 3\n",
                       "");
    ASSERT_NE(m, nullptr);
    // One vertex for each line that starts with "v". The second "v" and the "vn" on the first line
    // count for nothing, nor do words after a "#".
    EXPECT_EQ(m->numvertices, 3u);
    EXPECT_EQ(m->numnormals, 0u);
    EXPECT_FLOAT_EQ(vertex(m.get(), 1)[2], 3.0f);
    EXPECT_FLOAT_EQ(vertex(m.get(), 2)[1], 8.0f);
    EXPECT_FLOAT_EQ(vertex(m.get(), 2)[2], 0.0f);  // a short vertex line leaves its rest at 0
    EXPECT_FLOAT_EQ(vertex(m.get(), 3)[0], 9.0f);
    ASSERT_EQ(m->numgroups, 2u);
    // New groups go to the front, so this is the long-named group, not "default".
    EXPECT_EQ(std::strlen(m->groups->name), 127u);
    EXPECT_EQ(m->groups->numtriangles, 1u);

    // The same in a material library: "Ns" runs into a key on its line.
    m = readText(dir, "mtllib m.mtl\n", "Ns 500 newmtl x\nKd 1 1 1 1 newmtl y\n");
    // Neither "newmtl" starts its line, so only material 0 exists.
    EXPECT_EQ(m->nummaterials, 1u);
    EXPECT_FLOAT_EQ(m->materials[0].shininess, 64.0f);
}

TEST(GlmRead, DirNameAndGroups)
{
    const struct {
        const char* path;
        const char* dir;
    } cases[] = {{"a/b/c.obj", "a/b/"}, {"c.obj", ""}, {"a\\b\\c.obj", "a\\b\\"},
                 {"a\\b/c.obj", "a\\b/"}, {"a/b\\c.obj", "a/b\\"}, {"/c.obj", "/"}, {"", ""}};
    // The result runs up to and including the last separator of either kind, and is empty when
    // there is none. The caller owns the string and must free it.
    for (const auto& c : cases) {
        char* d = glmDirName(c.path);
        EXPECT_STREQ(d, c.dir) << c.path;
        free(d);
    }
    // Zeroed memory makes a valid empty model: no groups, no materials, and nothing for glmDelete
    // to mistake for a pointer.
    GlmModel* model = static_cast<GlmModel*>(calloc(1, sizeof(GlmModel)));
    GlmGroup* a = glmAddGroup(model, "a");
    EXPECT_EQ(glmAddGroup(model, "b"), model->groups);
    // Adding a name that exists returns the group already there and leaves the count at 2.
    EXPECT_EQ(glmAddGroup(model, "a"), a);
    EXPECT_EQ(model->numgroups, 2u);
    EXPECT_EQ(a->material, 0u);
    EXPECT_EQ(a->numtriangles, 0u);
    EXPECT_EQ(glmFindGroup(model, "c"), nullptr);
    testing::internal::CaptureStdout();
    // A failed search also returns 0, the default material's index; only the message tells the two
    // apart.
    EXPECT_EQ(glmFindMaterial(model, "a"), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "glmFindMaterial():  can't find material \"a\".\n");
    glmDelete(model);
}

}  // namespace
