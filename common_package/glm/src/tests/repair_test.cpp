// Welding, subdivision, point tests, repair and material changes, against closed forms.

#include "common_package/glm/src/tests/glmtest.h"

#include "foundation/helpers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace glmtest;

namespace {

// Runs the library's geometry and material functions on tiny models and compares the results with
// values worked out by hand. The tests go through fromText, which puts OBJ text into a scratch
// file, reads it with readModel and drops what the reader prints; the material test reads its own
// files instead. Index triples are then compared through corners, and winding through
// facesOutward. Vertex, normal and texture indices count from 1, so slot 0 of those arrays is
// skipped in the offsets below. Google Test allows one stdout capture at a time, so fromText must
// not be called while a test is capturing stdout.
Model fromText(const std::string& obj)
{
    ScratchDir dir;
    writeFile(dir.file("r.obj"), obj);
    testing::internal::CaptureStdout();
    Model m = readModel(dir.file("r.obj"));
    testing::internal::GetCapturedStdout();
    return m;
}

// Six quads that the reader splits into twelve triangles, wound so that the normals point out. The
// first quad, 1 4 3 2, starts along +y and then turns to +x, which gives the normal (0, 0, -1) on
// the z = 0 side.
const char* kCube = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                    "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

// The same cube wound inward.
const char* kInwardCube = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                          "f 2 3 4 1\nf 8 7 6 5\nf 5 6 2 1\nf 6 7 3 2\nf 7 8 4 3\nf 8 5 1 4\n";

// Returns a copy of the triple, so a mismatch prints all three indices. The comparison is strict
// about the starting corner: {2, 3, 1} is not equal to {1, 2, 3}, although both wind the same way.
std::vector<std::uint32_t> corners(const GlmModel* m, std::uint32_t t)
{
    const std::uint32_t* v = m->triangles[t].vindices;
    return {v[0], v[1], v[2]};
}

// Every triangle's normal points away from the centre c.
bool facesOutward(GlmModel* m, const float c[3], std::uint32_t first, std::uint32_t last)
{
    // The normals are computed afresh because the callers change the winding between calls;
    // normals left from an earlier winding would give the wrong answer.
    glmFacetNormals(m);
    for (std::uint32_t t = first; t < last; ++t) {
        const std::uint32_t* v = m->triangles[t].vindices;
        // Despite its name this ends up as the vector from c to the centroid, since a third of c
        // is taken off with each corner. On the x = 1 side of the unit cube its x part is 3 * (1/3
        // - 0.5/3) = 0.5.
        float centroid[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a)
                centroid[a] += vertex(m, v[k])[a] / 3 - c[a] / 3;
        // A product of zero also fails, so a triangle with a zero normal, or one whose plane
        // passes through c, does not count as facing outward. The test suits convex shapes with c
        // inside.
        if (glmDot(centroid, &m->facetnorms[3 * m->triangles[t].findex]) <= 0)
            return false;
    }
    return true;
}

TEST(GlmRepair, WeldVectorsAndModel)
{
    float v[12] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};  // element 0 unused
    std::uint32_t count = 3;
    // The input array is overwritten as well: the first float of each element becomes its index in
    // the returned array. Elements 1 and 3 are both the origin and get 1, element 2 gets 2. The
    // returned array belongs to the caller.
    float* kept = glmWeldVectors(v, &count, 0.001f);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(v[3], 1.0f);
    EXPECT_EQ(v[6], 2.0f);
    EXPECT_EQ(v[9], 1.0f);
    EXPECT_EQ(kept[6], 1.0f);
    free(kept);

    // Vertex 4 lies 0.0001 from vertex 2 and vertex 5 equals vertex 3, so both fall within the
    // 0.001 tolerance and the second face 1 4 5 becomes 1 2 3. The earlier vertex of a pair
    // supplies the position, hence x stays 1.0 and not 1.0001.
    Model m = fromText("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1.0001 0 0\nv 0 1 0\nf 1 2 3\nf 1 4 5\n");
    glmWeld(m.get(), 0.001f);
    EXPECT_EQ(m->numvertices, 3u);
    EXPECT_EQ(corners(m.get(), 1), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_FLOAT_EQ(vertex(m.get(), 2)[0], 1.0f);

    // glmEqual compares axis by axis with a strict limit. b is off by exactly 0.1 on one axis and
    // fails; c is about 0.137 away in a straight line, but no single axis differs by more than
    // 0.09, so it passes.
    const float a[3] = {0, 0, 0}, b[3] = {0.1f, 0, 0}, c[3] = {0.09f, -0.09f, 0.05f};
    EXPECT_FALSE(glmEqual(a, b, 0.1f));
    EXPECT_TRUE(glmEqual(a, c, 0.1f));
}

TEST(GlmRepair, PointInsideACube)
{
    Model m = fromText(kCube);
    const float centre[3] = {0.5f, 0.5f, 0.5f}, off[3] = {0.9f, 0.1f, 0.3f}, out[3] = {1.5f, 0.5f, 0.5f},
                far[3] = {-3, 7, 2};
    // The answer must not depend on the random numbers drawn, so the same four points are asked
    // again under twenty seeds.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        seedRandom(seed);
        EXPECT_EQ(glmPointInside(m.get(), centre), 1) << seed;
        EXPECT_EQ(glmPointInside(m.get(), off), 1) << seed;
        EXPECT_EQ(glmPointInside(m.get(), out), 0) << seed;
        EXPECT_EQ(glmPointInside(m.get(), far), 0) << seed;
    }
}

TEST(GlmRepair, PointDistanceToATriangle)
{
    Model m = fromText("v 0 0 0\nv 3 0 0\nv 0 3 0\nf 1 2 3\n");
    // The cases cover the regions a nearest point can fall in: the inside, a corner or an edge.
    // For (2, 2, 0) the slanted edge is the line x + y = 3, so the distance is (4 - 3) / sqrt(2) =
    // sqrt(0.5). The value is unsigned: the point below the plane gives 0.5, not -0.5.
    const struct {
        float p[3];
        float d;
    } cases[] = {
        {{1, 1, 2}, 2},                                 // above the inside
        {{1, 1, -0.5f}, 0.5f},                          // below
        {{-1, -1, 0}, std::sqrt(2.0f)},                 // beyond corner a, in the plane
        {{4, -1, 0}, std::sqrt(2.0f)},                  // beyond corner b
        {{1, -2, 0}, 2},                                // beyond the middle of edge a-b
        {{1, -2, 2}, std::sqrt(8.0f)},                  // and above it
        {{2, 2, 0}, std::sqrt(0.5f)},                   // beyond the slanted edge
        {{0.5f, 0.5f, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.p[0]) + " " + std::to_string(c.p[1]) + " " + std::to_string(c.p[2]));
        EXPECT_NEAR(glmPointDistance(m.get(), c.p), c.d, 1e-5f);
    }
    EXPECT_TRUE(glmHasFacetNormals(m.get()));  // computed on the way

    // Without triangles there is nothing to measure against and the result is FLT_MAX, which a
    // caller has to tell apart from a real distance.
    Model none = fromText("v 1 2 3\n");
    const float p[3] = {0, 0, 0};
    EXPECT_EQ(glmPointDistance(none.get(), p), FLT_MAX);
}

TEST(GlmRepair, SubdivideOneTriangle)
{
    Model m = fromText("v 0 0 0\nv 2 0 0\nv 0 2 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\n"
                       "f 1/1/1 2/2/1 3/3/1\n");
    // Centroids must exist before the subdivision, because the check further down is that they are
    // made again for the new triangles.
    glmComputeCentroids(m.get());
    glmSubdivide4(m.get(), 0.0f);
    ASSERT_EQ(m->numvertices, 6u);
    ASSERT_EQ(m->numtriangles, 4u);
    // One normal was shared by the three corners, yet each middle adds its own: 1 + 3 = 4. Texture
    // coordinates go from 3 to 6 in the same way.
    EXPECT_EQ(m->numnormals, 4u);
    EXPECT_EQ(m->numtexcoords, 6u);
    // Middles in edge order: 0-1, 1-2, 2-0.
    const float mids[3][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int k = 0; k < 3; ++k)
        for (int a = 0; a < 3; ++a)
            EXPECT_FLOAT_EQ(vertex(m.get(), 4 + k)[a], mids[k][a]);
    // Texture coordinate 5 is the second middle, halfway between (1, 0) and (0, 1).
    EXPECT_FLOAT_EQ(m->texcoords[2 * 5], 0.5f);
    EXPECT_FLOAT_EQ(m->texcoords[2 * 5 + 1], 0.5f);
    // The new vertices 4, 5 and 6 are the middles. Triangle 1 is the inner one and the other three
    // each keep one old corner. All four wind like the original.
    EXPECT_EQ(corners(m.get(), 0), (std::vector<std::uint32_t>{6, 5, 3}));
    EXPECT_EQ(corners(m.get(), 1), (std::vector<std::uint32_t>{4, 5, 6}));
    EXPECT_EQ(corners(m.get(), 2), (std::vector<std::uint32_t>{4, 2, 5}));
    EXPECT_EQ(corners(m.get(), 3), (std::vector<std::uint32_t>{1, 4, 6}));
    // The middles' texture coordinates follow the three old ones, so the first is 4. Their normals
    // follow the single old one, so the second middle has normal 3.
    EXPECT_EQ(m->triangles[1].tindices[0], 4u);
    EXPECT_EQ(m->triangles[1].nindices[1], 3u);
    EXPECT_FLOAT_EQ(m->triangles[1].centroid[0], 2.0f / 3.0f);  // centroids made again
    const GlmGroup* g = glmFindGroup(m.get(), "default");
    EXPECT_EQ(std::vector<std::uint32_t>(g->triangles, g->triangles + 4),
              (std::vector<std::uint32_t>{0, 1, 2, 3}));

    // The four triangles have nine distinct edges, six on the outline and three inside, so the
    // second pass adds nine vertices: 6 + 9 = 15. Middles made twice on inner edges would give
    // more.
    glmSubdivide4(m.get(), 0.0f);
    EXPECT_EQ(m->numtriangles, 16u);
    EXPECT_EQ(m->numvertices, 15u);
    EXPECT_EQ(glmCountGroupTriangles(m.get()), 16u);
}

TEST(GlmRepair, SubdivideSharedEdgesAndDisplacement)
{
    // Two triangles sharing the edge 1-3 (a unit square), in two groups.
    Model m = fromText("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\n"
                       "g a\nf 1//1 2//1 3//1\ng b\nf 1//1 3//1 4//1\n");
    // Five edges for two triangles, since the diagonal is shared and must get one middle. Triangle
    // t is replaced by 4t to 4t + 3, so group b, which held triangle 1, now lists 4 to 7.
    glmSubdivide4(m.get(), 0.5f);
    EXPECT_EQ(m->numvertices, 4u + 5u);
    EXPECT_EQ(m->numtriangles, 8u);
    // Group names keep the blank that follows the "g", so the lookup needs " b".
    const GlmGroup* b = glmFindGroup(m.get(), " b");
    EXPECT_EQ(std::vector<std::uint32_t>(b->triangles, b->triangles + b->numtriangles),
              (std::vector<std::uint32_t>{4, 5, 6, 7}));
    // Middles move along their normal by displacement times the edge length.
    const float* diagonalMiddle = vertex(m.get(), 4 + 3);  // edge 2-0 of the first: 3 to 1
    // The diagonal is sqrt(2) long, so its middle rises by 0.5 * sqrt(2); the middle of the unit
    // edge 1-2, vertex 5, rises by 0.5.
    EXPECT_FLOAT_EQ(diagonalMiddle[0], 0.5f);
    EXPECT_FLOAT_EQ(diagonalMiddle[2], 0.5f * std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(vertex(m.get(), 5)[2], 0.5f);

    // A degenerate edge stops the subdivision with the model unchanged.
    Model d = fromText("v 0 0 0\nv 1 0 0\nf 1 1 2\n");
    testing::internal::CaptureStderr();
    glmSubdivide4(d.get(), 0.0f);
    glmSubdivide4(nullptr, 0.0f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Critical Error (glmSubdivide4): degenerated edge!\n"
              "Warning (glmSubdivide4): input model is NULL.\n");
    EXPECT_EQ(d->numtriangles, 1u);
    EXPECT_EQ(d->numvertices, 2u);
}

TEST(GlmRepair, RemoveDegenerateTrianglesAndDuplicateVertices)
{
    // Two faces are degenerate in different ways: 5 5 7 repeats an index, while 1 6 2 uses two
    // vertices at the same position. The last face is a rotation of 2 4 3 and has to stay, since
    // duplicate faces are not what is removed here.
    Model m = fromText("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nv 5 5 5\nv 0 0 0\nv 9 9 9\n"
                       "g a\nf 1 2 3\nf 5 5 7\ng b\nf 2 4 3\nf 1 6 2\nf 3 2 4\n");
    glmRemoveDegenerateTriangles(m.get());
    ASSERT_EQ(m->numtriangles, 3u);
    EXPECT_EQ(corners(m.get(), 0), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(corners(m.get(), 1), (std::vector<std::uint32_t>{2, 4, 3}));
    EXPECT_EQ(corners(m.get(), 2), (std::vector<std::uint32_t>{3, 2, 4}));
    // Group lists hold triangle numbers, so they must be renumbered when triangles drop out: b
    // held 2, 3 and 4 and now holds 1 and 2.
    const GlmGroup* b = glmFindGroup(m.get(), " b");
    EXPECT_EQ(std::vector<std::uint32_t>(b->triangles, b->triangles + b->numtriangles),
              (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(glmFindGroup(m.get(), " a")->numtriangles, 1u);

    // Faces are renumbered along with the vertices: old vertex 4 moves down to 3 and old 5 becomes
    // 2, so 5 4 1 turns into 2 3 1.
    Model d = fromText("v 0 0 0\nv 1 0 0\nv 7 7 7\nv 0 1 0\nv 1 0 0\nf 1 2 4\nf 5 4 1\n");
    glmRemoveDuplicateVertices(d.get());
    EXPECT_EQ(d->numvertices, 3u);  // vertex 5 merged into 2, vertex 3 unused
    EXPECT_EQ(corners(d.get(), 0), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(corners(d.get(), 1), (std::vector<std::uint32_t>{2, 3, 1}));
    EXPECT_FLOAT_EQ(vertex(d.get(), 3)[1], 1.0f);
}

TEST(GlmRepair, OrientFaces)
{
    const float c1[3] = {0.5f, 0.5f, 0.5f};
    Model inward = fromText(kInwardCube);
    // Confirms that the starting model really is wrong; otherwise the check after glmOrientFaces
    // would prove nothing.
    EXPECT_FALSE(facesOutward(inward.get(), c1, 0, 12));
    glmOrientFaces(inward.get());
    EXPECT_TRUE(facesOutward(inward.get(), c1, 0, 12));

    // Every other triangle wound the wrong way.
    Model mixed = fromText(kCube);
    for (std::uint32_t t = 0; t < mixed->numtriangles; t += 2)
        std::swap(mixed->triangles[t].vindices[1], mixed->triangles[t].vindices[2]);
    glmOrientFaces(mixed.get());
    EXPECT_TRUE(facesOutward(mixed.get(), c1, 0, 12));

    // Two separate cubes, one each way: each is oriented on its own.
    std::string two = kCube;
    // The second cube is the inward one moved by 5 along x, with vertices 9 to 16. It shares no
    // vertex with the first, so no winding can be carried over from one to the other.
    two += "v 5 0 0\nv 6 0 0\nv 6 1 0\nv 5 1 0\nv 5 0 1\nv 6 0 1\nv 6 1 1\nv 5 1 1\n"
           "f 10 11 12 9\nf 16 15 14 13\nf 13 14 10 9\nf 14 15 11 10\nf 15 16 12 11\nf 16 13 9 12\n";
    Model pair = fromText(two);
    glmOrientFaces(pair.get());
    const float c2[3] = {5.5f, 0.5f, 0.5f};
    EXPECT_TRUE(facesOutward(pair.get(), c1, 0, 12));
    EXPECT_TRUE(facesOutward(pair.get(), c2, 12, 24));
}

TEST(GlmRepair, PlanarFlipsAndCounts)
{
    // Three points always lie in a plane. The temporary Model lives until the end of the full
    // expression, so its pointer may be used in the call but must not be kept.
    EXPECT_TRUE(glmIsPlanar(fromText("v 0 0 0\nv 1 0 0\nv 5 5 5\n").get(), 1e-6f));
    EXPECT_TRUE(glmIsPlanar(fromText("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 3 4 0\nv 0 0 0\n").get(), 1e-6f));
    // The fourth point is 0.01 off the plane z = 0 of the others: too far for 1e-3, while a
    // tolerance of the same size, 0.01, still accepts it.
    EXPECT_FALSE(glmIsPlanar(fromText("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0.01\n").get(), 1e-3f));
    EXPECT_TRUE(glmIsPlanar(fromText("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0.01\n").get(), 0.01f));

    Model m = fromText("v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\ng x\nf 1 2 3\n");
    glmFacetNormals(m.get());
    glmFlipAllNormals(m.get());
    // Index 5 is the z part of normal 1, as 3 * 1 + 2 = 5. The first flip turns both kinds of
    // normal; the next two each turn one kind back.
    EXPECT_EQ(m->normals[5], -1.0f);
    EXPECT_EQ(m->facetnorms[5], -1.0f);
    glmFlipNormals(m.get());
    EXPECT_EQ(m->normals[5], 1.0f);
    glmFlipFacetNormals(m.get());
    EXPECT_EQ(m->facetnorms[5], 1.0f);
    EXPECT_EQ(glmCountGroupTriangles(m.get()), 2u);
    EXPECT_EQ(glmIsTextured(m.get()), 0);
}

TEST(GlmRepair, MaterialChangesWithoutGl)
{
    ScratchDir dir;
    writeFile(dir.file("t.obj"), "mtllib t.mtl\nv 0 0 0\nvt 0 0\nusemtl b\n");
    // Two materials share the name b. With the reader's own "default" in slot 0, they land in
    // slots 2 and 3.
    writeFile(dir.file("t.mtl"), "newmtl a\nnewmtl b\nTd modulate x.ppm\nnewmtl b\n");
    Model m = readModel(dir.file("t.obj"));
    EXPECT_EQ(glmIsTextured(m.get()), 1);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    glmSetTexWarpMode(m.get(), "b", GL_CLAMP, GL_REPEAT);
    // A refused call must change nothing, not even the half that is valid: the next call passes a
    // good GL_REPEAT for S with a bad T mode, and wrapS is still GL_CLAMP at the end.
    glmSetTexWarpMode(m.get(), "b", GL_MIRRORED_REPEAT, GL_REPEAT);
    glmSetTexWarpMode(m.get(), "b", GL_REPEAT, GL_CLAMP_TO_EDGE);
    glmSetTexWarpMode(m.get(), "zz", GL_REPEAT, GL_REPEAT);
    // Both calls are turned down on their arguments, which is why they can run here without a GL
    // context.
    EXPECT_EQ(glmSetTexture(m.get(), "zz", "x.ppm", nullptr, GL_MODULATE), 1);
    EXPECT_EQ(glmSetTexture(m.get(), "b", "x.ppm", nullptr, GL_ADD), GL_INVALID_ENUM);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Err (glmSetTexWarpMode): unknown warpS_mode!\nErr (glmSetTexWarpMode): unknown warpT_mode!\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Err (glmSetTexWarpMode) : material name [zz] not found in model!\n"
              "Err (glmSetTexture) : material name [zz] not found in model!\n"
              "Err (glmSetTexture) : invalid envType (see gltexenv)!\n");
    // The first material of the name only.
    EXPECT_EQ(m->materials[2].wrapS, GL_CLAMP);
    EXPECT_EQ(m->materials[2].wrapT, GL_REPEAT);
    EXPECT_EQ(m->materials[3].wrapS, GL_REPEAT);
}

TEST(GlmRepair, ReallocAndMemoryFunctions)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(myRealloc(nullptr, 1, 2), nullptr);
    char* block = static_cast<char*>(malloc(4));
    std::memcpy(block, "abc", 4);
    // On refusal the old block still belongs to the caller, so the result must not be assigned
    // over the only pointer to it.
    EXPECT_EQ(myRealloc(block, 4, 2), nullptr);
    EXPECT_STREQ(block, "abc");  // kept
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Err (myRealloc): input data is NULL.\nErr (myRealloc): origsize should be smaller than newsize.\n");
    // After a successful call the old pointer is no longer used; from here on the caller owns and
    // frees the new block.
    char* grown = static_cast<char*>(myRealloc(block, 4, 16));
    ASSERT_NE(grown, nullptr);
    EXPECT_STREQ(grown, "abc");
    free(grown);

    // An installed pair is used for everything the library allocates.
    static int allocations = 0;
    glmSetMemFuncs([](std::size_t n) { ++allocations; return malloc(n); }, free);
    Model m = fromText("v 0 0 0\nf 1 1 1\n");
    EXPECT_GT(allocations, 3);
    // m is destroyed after the installed pair has been taken out. That works because the pair
    // itself ends in malloc and free.
    glmSetMemFuncs(nullptr, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(myRealloc(nullptr, 0, 0), nullptr);
    testing::internal::GetCapturedStderr();
}

}  // namespace
