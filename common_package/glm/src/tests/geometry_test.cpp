// Fitting, transforming, normals, generated texture coordinates and the depth-sort helpers,
// against closed forms.

#include "common_package/glm/src/tests/glmtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace glmtest;

namespace {

// Goes through a real file so that each case exercises the reader as well. The directory object is
// local, so a test must not count on g.obj once it has the model.
Model fromText(const std::string& obj)
{
    ScratchDir dir;
    writeFile(dir.file("g.obj"), obj);
    return readModel(dir.file("g.obj"));
}

// The tolerance is absolute, so callers with larger coordinates have to pass a wider one.
void expectVec(const float* v, float x, float y, float z, float tol = 1e-6f)
{
    EXPECT_NEAR(v[0], x, tol);
    EXPECT_NEAR(v[1], y, tol);
    EXPECT_NEAR(v[2], z, tol);
}

// A unit cube around (0.5, 0.5, 0.5), faces wound outward.
const char* kCube = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                    "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

// The expected scale is 2 over the largest extent, applied after centring. For the single point
// (2, 2, 2) the extent counts as |2| + |2| = 4, hence 0.5, although the point itself lands on the
// origin.
TEST(GlmGeometry, UnitizeCases)
{
    struct Case {
        const char* obj;
        float scale;
        std::vector<float> after;  // vertices 1.. in order
    };
    const Case cases[] = {
        {"v 0 -1 -1\nv 2 1 1\n", 1.0f, {-1, -1, -1, 1, 1, 1}},
        // Extents add the absolute extremes: 1 to 3 counts as 4.
        {"v 1 0 0\nv 3 0 0\n", 0.5f, {-0.5f, 0, 0, 0.5f, 0, 0}},
        {"v 2 2 2\n", 0.5f, {0, 0, 0}},
        // A single point at the origin has no extent: left unscaled.
        {"v 0 0 0\nv 0 0 0\n", 1.0f, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.obj);
        Model m = fromText(c.obj);
        EXPECT_FLOAT_EQ(glmUnitize(m.get()), c.scale);
        // Vertices are numbered from 1 and slot 0 is unused, so the first real coordinate is at
        // index 3.
        for (std::size_t i = 0; i < c.after.size(); ++i)
            EXPECT_FLOAT_EQ(m->vertices[3 + i], c.after[i]);
    }
}

// Here the scale is 1 over the distance from the centre to the farthest vertex. For (1, 1, 1) to
// (3, 3, 3) the centre is (2, 2, 2) and the distance sqrt(3), so the corners end at 1 / sqrt(3) on
// each axis and the middle point at the origin. An empty model must still return 1.
TEST(GlmGeometry, UnitizeSphereCases)
{
    struct Case {
        const char* obj;
        float scale;
        std::vector<float> after;
    };
    const Case cases[] = {
        {"v 0 0 0\nv 2 0 0\n", 1.0f, {-1, 0, 0, 1, 0, 0}},
        {"v 0 0 0\nv 0 4 0\n", 0.5f, {0, -1, 0, 0, 1, 0}},
        {"v 1 1 1\nv 3 3 3\nv 2 2 2\n", 1.0f / std::sqrt(3.0f),
         {-1 / std::sqrt(3.0f), -1 / std::sqrt(3.0f), -1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f),
          1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f), 0, 0, 0}},
        {"v 5 5 5\nv 5 5 5\n", 1.0f, {0, 0, 0, 0, 0, 0}},  // coincident: centred, not scaled
        {"# nothing\n", 1.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.obj);
        Model m = fromText(c.obj);
        EXPECT_FLOAT_EQ(glmUnitizeSphere(m.get()), c.scale);
        for (std::size_t i = 0; i < c.after.size(); ++i)
            EXPECT_NEAR(m->vertices[3 + i], c.after[i], 1e-6f);
    }
}

TEST(GlmGeometry, RangeDimensionsCenterScale)
{
    Model m = fromText("v 1 -2 3\nv -4 5 6\nv 0 0 -1\n");
    float x[2], y[2], z[2], d[3];
    glmRange(m.get(), x, y, z);
    EXPECT_EQ(std::vector<float>({x[0], x[1], y[0], y[1], z[0], z[1]}),
              std::vector<float>({-4, 1, -2, 5, -1, 6}));
    // Dimensions are true differences, 1 - (-4) = 5 in x, unlike the sum of absolute extremes that
    // glmUnitize uses.
    glmDimensions(m.get(), d);
    expectVec(d, 5, 7, 7);
    // The box centre is (-1.5, 1.5, 2.5), which takes vertex 1 from (1, -2, 3) to (2.5, -3.5,
    // 0.5). The scaling that follows works on these centred values, so the order of the two calls
    // matters to the numbers below.
    glmCenter(m.get());
    expectVec(vertex(m.get(), 1), 2.5f, -3.5f, 0.5f);
    glmScale(m.get(), 2.0f);
    expectVec(vertex(m.get(), 1), 5.0f, -7.0f, 1.0f);
}

TEST(GlmGeometry, TransformMovesPointsAndTurnsNormals)
{
    Model m = fromText("v 1 0 0\nv 0 2 0\nv 0 0 3\nvn 1 0 0\nvn 0 0 1\nf 1//1 2//1 3//2\n");
    // Facet normals must exist before the transform for it to have them to turn.
    glmFacetNormals(m.get());
    // Column order: a quarter turn about z, then a move by (10, 20, 30).
    const float m16[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    glmTransform(m.get(), m16);
    // The wider tolerance is needed because neighbouring floats near 30 lie about 2e-6 apart, so a
    // single rounding step would exceed the default 1e-6.
    expectVec(vertex(m.get(), 1), 10, 21, 30, 1e-5f);
    expectVec(vertex(m.get(), 2), 8, 20, 30, 1e-5f);
    expectVec(vertex(m.get(), 3), 10, 20, 33, 1e-5f);
    expectVec(&m->normals[3], 0, 1, 0);
    // A move far along a normal turns it only with the rotation, never round.
    expectVec(&m->normals[6], 0, 0, 1);
    // Facet normal (6, 3, 2) / 7 turned a quarter about z.
    expectVec(&m->facetnorms[3], -3 / 7.0f, 6 / 7.0f, 2 / 7.0f);

    // A stretch along x turns normals by the inverse transpose.
    Model s = fromText("v 0 0 0\nvn 1 1 0\n");
    // The inverse transpose of this matrix scales x by 1/2, so (1, 1, 0) becomes (0.5, 1, 0) with
    // length sqrt(1.25). Applying the matrix itself would give the direction (2, 1, 0) instead.
    const float stretch[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glmTransform(s.get(), stretch);
    expectVec(&s->normals[3], 0.5f / std::sqrt(1.25f), 1 / std::sqrt(1.25f), 0);
}

TEST(GlmGeometry, MatrixAndVectorHelpers)
{
    float in[16], out[16];
    for (int i = 0; i < 16; ++i)
        in[i] = static_cast<float>(i);
    glmTransposeMatrix(in, out);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(out[r * 4 + c], in[c * 4 + r]);
    // With source and destination the same, each pair has to be swapped without losing a value:
    // entry 1 must receive the old entry 4.
    glmTransposeMatrix(in, in);  // in place
    EXPECT_EQ(in[1], 4.0f);

    // glmTransformPoint reads the matrix by rows, whereas glmTransform above takes columns. The
    // point (1, 1, 1) gives (2, 3, 4) with w = 2, and dividing by w leaves (1, 1.5, 2).
    const float project[16] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 2};
    float p[3] = {1, 1, 1};
    glmTransformPoint(project, p);
    expectVec(p, 1, 1.5f, 2);
    // The same rows with w = 0: the division is skipped and (2, 3, 4) comes back as it is.
    const float wZero[16] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 0};
    float q[3] = {1, 1, 1};
    glmTransformPoint(wZero, q);
    expectVec(q, 2, 3, 4);

    // A zero vector has no direction; it must stay zero rather than turn into NaN.
    float zero[3] = {0, 0, 0};
    glmNormalize(zero);
    expectVec(zero, 0, 0, 0);
    float v[3] = {3, 0, 4};
    glmNormalize(v);
    expectVec(v, 0.6f, 0, 0.8f);
    const float a[3] = {1, 0, 0}, b[3] = {0, 1, 0};
    float c[3];
    glmCross(a, b, c);
    expectVec(c, 0, 0, 1);
    EXPECT_EQ(glmDot(a, b), 0.0f);
    EXPECT_EQ(glmMax(1, 2), 2.0f);
    EXPECT_EQ(glmAbs(-3), 3.0f);
    EXPECT_FLOAT_EQ(glmDistance(a, b), std::sqrt(2.0f));
}

TEST(GlmGeometry, ReverseWindingAndFacetNormals)
{
    Model m = fromText("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvn 0 0 1\n"
                       "f 1/1/1 2/2/1 3/1/1\n");
    glmFacetNormals(m.get());
    ASSERT_EQ(m->numfacetnorms, 1u);
    EXPECT_EQ(m->triangles[0].findex, 1u);
    expectVec(&m->facetnorms[3], 0, 0, 1);
    const GlmTriangle before = m->triangles[0];
    // Reversing swaps corners 0 and 2 in the index arrays, keeps the middle corner, and negates
    // both facet and vertex normals so that they still agree with the winding.
    glmReverseWinding(m.get());
    EXPECT_EQ(m->triangles[0].vindices[0], 3u);
    EXPECT_EQ(m->triangles[0].vindices[2], 1u);
    EXPECT_EQ(m->triangles[0].tindices[0], 1u);
    EXPECT_EQ(m->triangles[0].tindices[2], 1u);
    EXPECT_EQ(m->triangles[0].tindices[1], 2u);
    expectVec(&m->facetnorms[3], 0, 0, -1);
    expectVec(&m->normals[3], 0, 0, -1);
    glmReverseWinding(m.get());
    // Compares the whole triangle, so a second reversal has to restore every index and leave the
    // other fields untouched.
    EXPECT_EQ(std::memcmp(&before, &m->triangles[0], sizeof before), 0);
    expectVec(&m->normals[3], 0, 0, 1);
}

TEST(GlmGeometry, VertexNormalsOnACube)
{
    Model m = fromText(kCube);
    // Without facet normals the call reports the error and leaves the model without vertex
    // normals.
    testing::internal::CaptureStderr();
    glmVertexNormals(m.get(), 90);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Err (glmVertexNormals): missing face normals for vertex normal computation.\n");
    EXPECT_EQ(m->normals, nullptr);

    glmFacetNormals(m.get());
    // Faces at right angles are not averaged: every corner gets its own face's normal.
    glmVertexNormals(m.get(), 45);
    EXPECT_FLOAT_EQ(m->normalAngle, 45);
    for (std::uint32_t i = 0; i < m->numtriangles; ++i) {
        const GlmTriangle& t = m->triangles[i];
        for (int k = 0; k < 3; ++k) {
            // These are ASSERTs because the index is used to read the normals just below; a bad
            // one ends the test before that read.
            ASSERT_GE(t.nindices[k], 1u);
            ASSERT_LE(t.nindices[k], m->numnormals);
            const float* n = &m->normals[3 * t.nindices[k]];
            const float* f = &m->facetnorms[3 * t.findex];
            expectVec(n, f[0], f[1], f[2]);
        }
    }
    // Every face meeting at a vertex is averaged: one outward normal per vertex.
    glmVertexNormals(m.get(), 135);
    // The second call replaces the earlier normals: the three faces at a corner are 90 degrees
    // apart, within 135, so each of the 8 vertices keeps a single normal.
    EXPECT_EQ(m->numnormals, 8u);
    for (std::uint32_t i = 0; i < m->numtriangles; ++i) {
        const GlmTriangle& t = m->triangles[i];
        for (int k = 0; k < 3; ++k) {
            const float* n = &m->normals[3 * t.nindices[k]];
            const float* p = vertex(m.get(), t.vindices[k]);
            // The cube's centre is (0.5, 0.5, 0.5), so this vector points outward from it. Only
            // the side and the unit length are checked, not the exact direction of the average.
            const float out[3] = {p[0] - 0.5f, p[1] - 0.5f, p[2] - 0.5f};
            EXPECT_GT(glmDot(n, out), 0.0f);
            EXPECT_NEAR(glmLength(n), 1.0f, 1e-6f);
        }
    }

    // A vertex that no triangle uses gets no normal.
    Model lone = fromText("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 5 5 5\nf 1 2 3\n");
    glmFacetNormals(lone.get());
    testing::internal::CaptureStderr();
    glmVertexNormals(lone.get(), 90);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "glmVertexNormals(): vertex w/o a triangle\n");
    // Normals are made per vertex, so the three used corners get one each even though all three
    // are equal; the fourth vertex adds none.
    EXPECT_EQ(lone->numnormals, 3u);
}

TEST(GlmGeometry, GeneratedTextureCoordinates)
{
    Model m = fromText("v -1 5 -2\nv 1 0 2\nvn 1 0 0\nvn 0 1 0\nvn 0 0 1\nf 1//1 2//2 1//3\n");
    // Extents again add absolute extremes, and y sets the scale although it is not used for u or
    // v. Vertex 1 has x = -1, so u = (-0.4 + 1) / 2 = 0.3. There is one coordinate pair per
    // vertex, and a corner's texture index equals its vertex index.
    glmLinearTexture(m.get());
    // Extents 2, 5, 4: scale 2 / 5; u from x, v from z.
    ASSERT_EQ(m->numtexcoords, 2u);
    EXPECT_FLOAT_EQ(m->texcoords[2], (-0.4f + 1) / 2);
    EXPECT_FLOAT_EQ(m->texcoords[3], (-0.8f + 1) / 2);
    EXPECT_FLOAT_EQ(m->texcoords[4], (0.4f + 1) / 2);
    EXPECT_FLOAT_EQ(m->texcoords[5], (0.8f + 1) / 2);
    EXPECT_EQ(m->triangles[0].tindices[1], 2u);

    // This mapping goes by normal instead, so there are three pairs for two vertices and each
    // corner's texture index follows its normal index. The new pairs replace the linear ones.
    glmSpheremapTexture(m.get());
    ASSERT_EQ(m->numtexcoords, 3u);
    const float expect[3][2] = {{0, 0}, {1, 0.5f}, {0.5f, 0.5f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(m->texcoords[2 * (i + 1)], expect[i][0], 1e-6f) << i;
        EXPECT_NEAR(m->texcoords[2 * (i + 1) + 1], expect[i][1], 1e-6f) << i;
    }
    EXPECT_EQ(m->triangles[0].tindices[2], 3u);
}

TEST(GlmGeometry, HeapSortCarriesIndices)
{
    float keys[3] = {3, 1, 2};
    std::uint32_t idx[3] = {30, 10, 20};
    glmHeapSort(keys, idx, 3);
    EXPECT_EQ(std::vector<float>(keys, keys + 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(std::vector<std::uint32_t>(idx, idx + 3), (std::vector<std::uint32_t>{10, 20, 30}));

    float two[2] = {1, 2};
    std::uint32_t twoIdx[2] = {1, 2};
    glmHeapSort(two, twoIdx, 2);
    EXPECT_EQ(twoIdx[0], 1u);
    float swapped[2] = {2, 1};
    // The indices start as the previous call left them, {1, 2}, so swapping the keys must turn
    // them into {2, 1}.
    glmHeapSort(swapped, twoIdx, 2);
    EXPECT_EQ(twoIdx[0], 2u);
    // One element, or none with null arrays, must return without touching memory.
    glmHeapSort(two, twoIdx, 1);
    glmHeapSort(nullptr, nullptr, 0);

    // The fixed seed gives the same keys on every run.
    std::mt19937 rng(7);
    for (int n : {3, 4, 5, 16, 17, 100, 1001}) {
        std::vector<float> k(n);
        std::vector<std::uint32_t> i(n);
        for (int j = 0; j < n; ++j) {
            k[j] = static_cast<float>(rng() % 50);  // with repeats
            i[j] = static_cast<std::uint32_t>(j);
        }
        const std::vector<float> original = k;
        glmHeapSort(k.data(), i.data(), n);
        EXPECT_TRUE(std::is_sorted(k.begin(), k.end())) << n;
        // Equal keys may come out in any order, since a heap sort is not stable. So each index is
        // checked by looking up its original key, not against one expected permutation.
        for (int j = 0; j < n; ++j)
            EXPECT_EQ(original[i[j]], k[j]) << n;
        // Sorted, the indices must be 0..n-1 again, which shows that none was lost or duplicated.
        std::sort(i.begin(), i.end());
        for (int j = 0; j < n; ++j)
            EXPECT_EQ(i[j], static_cast<std::uint32_t>(j));
    }
}

TEST(GlmGeometry, CentroidsOnce)
{
    Model m = fromText("v 0 0 0\nv 3 0 0\nv 0 3 0\nf 1 2 3\n");
    glmComputeCentroids(m.get());
    expectVec(m->triangles[0].centroid, 1, 1, 0);
    // Moving vertex 1 to x = 30 would put the centroid at x = 11 if it were computed again. The
    // second call must keep the stored value of 1, so centroids do not follow later edits to the
    // vertices.
    m->vertices[3] = 30;
    glmComputeCentroids(m.get());
    expectVec(m->triangles[0].centroid, 1, 1, 0);
}

}  // namespace
