// The reader against an independent OBJ reader: same vertex, normal and texture-coordinate
// lists, and every face split into the same fan of triangles.

#include "common_package/glm/src/tests/glmtest.h"

#include <gtest/gtest.h>
#include <tiny_obj_loader.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace glmtest;

namespace {

// Loads one file with both readers and compares lists first, then faces. The file must be one both
// accept; the checks on sizes stop the comparison before any index could run past an array.
void compareWithReference(const std::string& path)
{
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    // The last argument turns off the reference's own triangulation, so its faces keep all their
    // corners and the fan can be built here.
    ASSERT_TRUE(tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(), nullptr,
                                 false))
        << err;
    testing::internal::CaptureStdout();
    Model m = readModel(path);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(m, nullptr);

    ASSERT_EQ(attrib.vertices.size(), 3u * m->numvertices);
    // The reference counts from 0 with no spare slot, so its float 0 is the model's float 3. The
    // comparison is exact: both readers must turn the same digits into the same float.
    for (std::size_t i = 0; i < attrib.vertices.size(); ++i)
        EXPECT_EQ(attrib.vertices[i], m->vertices[3 + i]) << i;
    ASSERT_EQ(attrib.normals.size(), 3u * m->numnormals);
    for (std::size_t i = 0; i < attrib.normals.size(); ++i)
        EXPECT_EQ(attrib.normals[i], m->normals[3 + i]) << i;
    ASSERT_EQ(attrib.texcoords.size(), 2u * m->numtexcoords);
    // Two floats for each entry, so the spare slot shifts the list by 2 instead of 3.
    for (std::size_t i = 0; i < attrib.texcoords.size(); ++i)
        EXPECT_EQ(attrib.texcoords[i], m->texcoords[2 + i]) << i;

    // Faces in file order, fanned from their first corner; missing indices (-1 there) are 0 here.
    std::uint32_t t = 0;
    for (const tinyobj::shape_t& s : shapes) {
        // Position of the current face's first corner in this shape's index list. It starts again
        // for each shape, while t runs on through the whole model.
        std::size_t base = 0;
        for (unsigned char n : s.mesh.num_face_vertices) {
            // For n = 5, k runs over 2, 3, 4 and gives corners 0 1 2, then 0 2 3, then 0 3 4.
            for (unsigned k = 2; k < n; ++k, ++t) {
                ASSERT_LT(t, m->numtriangles);
                const tinyobj::index_t c[3] = {s.mesh.indices[base], s.mesh.indices[base + k - 1],
                                               s.mesh.indices[base + k]};
                const GlmTriangle& tri = m->triangles[t];
                for (int j = 0; j < 3; ++j) {
                    // Adding 1 turns the reference's 0-based index into the model's, and its -1
                    // for "none" into 0.
                    EXPECT_EQ(static_cast<int>(tri.vindices[j]), c[j].vertex_index + 1) << t;
                    EXPECT_EQ(static_cast<int>(tri.tindices[j]), c[j].texcoord_index + 1) << t;
                    EXPECT_EQ(static_cast<int>(tri.nindices[j]), c[j].normal_index + 1) << t;
                }
            }
            // Moves on by corners, not by the n - 2 triangles made from them.
            base += n;
        }
    }
    // Catches extra triangles in the model, which the loop above would not visit.
    EXPECT_EQ(t, m->numtriangles);
    EXPECT_EQ(glmCountGroupTriangles(m.get()), m->numtriangles);
}

TEST(GlmReference, HouseFixture)
{
    compareWithReference(dataPath("house.obj"));
}

TEST(GlmReference, RandomModels)
{
    // A fixed seed repeats the same models on each run of the same build, so a failing model
    // number can be reproduced.
    std::mt19937 rng(4242);
    std::uniform_real_distribution<float> coord(-100.0f, 100.0f);
    for (int model = 0; model < 20; ++model) {
        SCOPED_TRACE(model);
        // At least one entry in each list, because the face loop takes remainders by these counts.
        // With one or two vertices a face repeats corners, and its triangles must still be kept.
        const int nv = 1 + static_cast<int>(rng() % 60);
        const int nt = 1 + static_cast<int>(rng() % 20);
        const int nn = 1 + static_cast<int>(rng() % 20);
        std::string obj = "# random model\n";
        char line[256];
        for (int i = 0; i < nv; ++i) {
            std::snprintf(line, sizeof line, "v %.6g %.6g %.6g\n", coord(rng), coord(rng), coord(rng));
            obj += line;
        }
        for (int i = 0; i < nt; ++i) {
            std::snprintf(line, sizeof line, "vt %.5f %.5f\n", coord(rng) / 100, coord(rng) / 100);
            obj += line;
        }
        for (int i = 0; i < nn; ++i) {
            std::snprintf(line, sizeof line, "vn %.4f %.4f %.4f\n", coord(rng) / 100,
                          coord(rng) / 100, coord(rng) / 100);
            obj += line;
        }
        // From 0 to 39 faces, so a model without any can occur.
        const int faces = static_cast<int>(rng() % 40);
        for (int f = 0; f < faces; ++f) {
            if (rng() % 7 == 0) {
                // Only four names, part0 to part3, so a group is often left and taken up again
                // later.
                std::snprintf(line, sizeof line, "g part%u\n", static_cast<unsigned>(rng() % 4));
                obj += line;
            }
            // Chosen once for each face, so its corners all have the same form.
            const int form = static_cast<int>(rng() % 4);
            // From 3 to 7 corners, which makes 1 to 5 triangles.
            const int corners = 3 + static_cast<int>(rng() % 5);
            obj += "f";
            for (int k = 0; k < corners; ++k) {
                const int v = 1 + static_cast<int>(rng() % nv);
                const int t = 1 + static_cast<int>(rng() % nt);
                const int n = 1 + static_cast<int>(rng() % nn);
                switch (form) {
                case 0: std::snprintf(line, sizeof line, " %d", v); break;
                case 1: std::snprintf(line, sizeof line, " %d/%d", v, t); break;
                case 2: std::snprintf(line, sizeof line, " %d//%d", v, n); break;
                default: std::snprintf(line, sizeof line, " %d/%d/%d", v, t, n); break;
                }
                obj += line;
            }
            // Mixes both kinds of line end within one file.
            obj += rng() % 2 ? "\n" : "\r\n";
        }
        ScratchDir dir;
        writeFile(dir.file("random.obj"), obj);
        compareWithReference(dir.file("random.obj"));
    }
}

}  // namespace
