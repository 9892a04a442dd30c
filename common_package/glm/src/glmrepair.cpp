// Welding, subdivision, point tests, mesh repair and material changes after reading.

#include "common_package/glm/src/glm.h"
#include "common_package/glm/src/glmstate.h"

#include "foundation/fatal.h"
#include "foundation/helpers.h"
#include "foundation/vec.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

// Grows a block by taking a new one from the pair, copying origsize bytes and releasing the old
// one. On success the caller must drop the old pointer. On any null return the old block is
// untouched and still belongs to the caller. Equal sizes are accepted and still move the data.
void* myRealloc(void* data, std::size_t origsize, std::size_t newsize)
{
    if (!data) {
        std::fputs("Err (myRealloc): input data is NULL.\n", stderr);
        return nullptr;
    }
    if (newsize < origsize) {
        std::fputs("Err (myRealloc): origsize should be smaller than newsize.\n", stderr);
        return nullptr;
    }
    void* block = g_glmPair.alloc(newsize ? newsize : 1);
    if (!block) {
        std::fputs("Err: failed to allocate memory.\n", stderr);
        return nullptr;
    }
    std::memcpy(block, data, origsize);
    g_glmPair.release(data);
    return block;
}

// Compares axis by axis, so the match region is a box and not a sphere. The test is strict: with
// epsilon 0 even identical points do not match.
bool glmEqual(const float* u, const float* v, float epsilon)
{
    return std::fabs(u[0] - v[0]) < epsilon && std::fabs(u[1] - v[1]) < epsilon &&
           std::fabs(u[2] - v[2]) < epsilon;
}

// Keeps the first of each set of matching vectors and returns them in a new 1-based array, which
// the caller releases. The input array is used up: the x of each vector is overwritten with its
// index in the result, and count becomes the number kept. For A, B, A the result holds A and B,
// the x values become 1, 2, 1 and count becomes 2.
float* glmWeldVectors(float* vectors, std::uint32_t* count, float epsilon)
{
    float* kept = glmNewArray<float>(3 * (std::size_t{*count} + 1));
    std::uint32_t next = 1;
    for (std::uint32_t i = 1; i <= *count; ++i) {
        float* v = &vectors[3 * i];
        std::uint32_t j = 1;
        for (; j < next; ++j) {
            if (glmEqual(v, &kept[3 * j], epsilon))
                break;
        }
        // j reaching next means that no kept vector matched. The copy then lands in slot next,
        // which equals j, so the index written below is right in both cases.
        if (j == next)
            glmVecCopy(&kept[3 * next++], v);
        v[0] = static_cast<float>(j);
    }
    *count = next - 1;
    return kept;
}

// Merges vertices closer than epsilon on each axis and renumbers the triangle corners to match.
// Triangles whose corners fall together are kept; glmRemoveDegenerateTriangles can drop them
// afterwards.
void glmWeld(GlmModel* model, float epsilon)
{
    std::uint32_t count = model->numvertices;
    float* kept = glmWeldVectors(model->vertices, &count, epsilon);
    // After glmWeldVectors the x of each old vertex holds its new index, so this lookup has to run
    // before the old array is released.
    for (std::uint32_t i = 0; i < model->numtriangles; ++i) {
        GlmTriangle& t = model->triangles[i];
        for (int k = 0; k < 3; ++k)
            t.vindices[k] = static_cast<std::uint32_t>(model->vertices[3 * t.vindices[k]]);
    }
    glmRelease(model->vertices);
    model->numvertices = count;
    // The array from glmWeldVectors has room for the old count. Copying into one of the exact size
    // gives the surplus back.
    model->vertices = glmNewArray<float>(3 * (std::size_t{count} + 1));
    std::memcpy(model->vertices, kept, 3 * (std::size_t{count} + 1) * sizeof(float));
    glmRelease(kept);
}

// ---- Point tests ----

int glmPointInside(GlmModel* model, const float point[3])
{
    if (!model->vertices || model->numtriangles == 0)
        return 0;
    double dir[3];
    // The direction is random, and is drawn again when normalize3 reports that it could not
    // normalize it. Two calls with the same point may therefore test different rays.
    do {
        for (double& d : dir)
            d = randUnit() - 0.5;
    } while (!normalize3(dir));
    const double origin[3] = {point[0], point[1], point[2]};
    std::uint32_t hits = 0;
    for (std::uint32_t i = 0; i < model->numtriangles; ++i) {
        const GlmTriangle& t = model->triangles[i];
        double p[3][3];
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a)
                p[k][a] = model->vertices[3 * t.vindices[k] + a];
        double hit[3], normal[3];
        if (rayTriangleIntersect(p[0], p[1], p[2], origin, dir, hit, normal) > 1e-7)
            ++hits;
    }
    return hits % 2 == 1 ? 1 : 0;
}

namespace {

// Distance from q to the segment s to e, where q lies in the triangle's plane and m is the unit
// vector in that plane at right angles to the edge. With s (0,0,0), e (2,0,0), m (0,1,0) and q
// (1,-3,0), q projects between the ends and the result is |w.m| = 3.
float glmPointEdgeDistance(const float* s, const float* e, const float* m, const float* q)
{
    float u[3], w[3], qe[3];
    glmVecSub(e, s, u);
    glmVecSub(q, s, w);
    // Here q projects before s, or onto it, so s is the nearest point. A zero-length edge also
    // ends here, since u is then zero.
    if (glmDot(u, w) <= 0.0f)
        return glmLength(w);
    glmVecSub(q, e, qe);
    if (glmDot(u, qe) < 0.0f)
        return glmAbs(glmDot(w, m));
    return glmLength(qe);
}

// Splits the distance into the height h above the plane and, when the foot q falls outside the
// triangle, the distance d from q to an edge. The two are at right angles, so h = 3 and d = 4 give
// 5.
float glmPointTriangleDistance(const float* p, const float* a, const float* b, const float* c,
                               const float* facetNormal)
{
    float n[3];
    // glmNormalize works in place, so it gets a copy and the model's own facet normal stays as it
    // is.
    glmVecCopy(n, facetNormal);
    glmNormalize(n);
    float pa[3];
    glmVecSub(p, a, pa);
    const float h = glmDot(pa, n);
    float q[3];
    glmVecAddScaled(p, -h, n, q);
    // Each row is an edge followed by the corner opposite to it.
    const float* edges[3][3] = {{a, b, c}, {b, c, a}, {c, a, b}};
    for (const auto& edge : edges) {
        const float *s = edge[0], *e = edge[1], *o = edge[2];
        float se[3], m[3], oe[3], qe[3];
        glmVecSub(e, s, se);
        glmCross(n, se, m);
        glmNormalize(m);
        glmVecSub(o, e, oe);
        glmVecSub(q, e, qe);
        // m may point to either side of the edge, depending on the winding, so the signs for q and
        // for the opposite corner are compared with each other. Opposite signs put q beyond this
        // edge. A foot exactly on the edge line gives 0 and does not count as outside.
        if (glmDot(m, oe) * glmDot(m, qe) < 0.0f) {
            const float d = glmPointEdgeDistance(s, e, m, q);
            return std::sqrt(h * h + d * d);
        }
    }
    return glmAbs(h);
}

}  // namespace

// Takes the smallest distance over the triangles, unsigned, so a point inside and one outside can
// give the same value. A model without triangles yields FLT_MAX. The call may change the model,
// because facet normals are computed when there are none.
float glmPointDistance(GlmModel* model, const float point[3])
{
    if (!glmHasFacetNormals(model))
        glmFacetNormals(model);
    float best = FLT_MAX;
    for (std::uint32_t i = 0; i < model->numtriangles; ++i) {
        const GlmTriangle& t = model->triangles[i];
        // The facet normal is found through findex, not through the triangle's position, because
        // triangles can be moved or split while the normals stay where they are.
        const float d = glmPointTriangleDistance(
            point, &model->vertices[3 * t.vindices[0]], &model->vertices[3 * t.vindices[1]],
            &model->vertices[3 * t.vindices[2]], &model->facetnorms[3 * t.findex]);
        if (d < best)
            best = d;
    }
    return best;
}

// ---- Subdivision ----

namespace {

// Edge record: vertex pair, middle vertex, normal pair, middle normal, texture pair, middle
// texture coordinate.
using EdgeRecord = std::uint32_t[9];

struct EdgeKeyHash {
    // The mix depends on the order of the six numbers, which is why edgeKey sorts each pair first.
    // Two keys with the same hash are still told apart by comparing the arrays, so a collision
    // costs only time.
    std::size_t operator()(const std::array<std::uint32_t, 6>& k) const
    {
        std::size_t h = 0;
        for (std::uint32_t x : k)
            h = h * 1000003u ^ x;
        return h;
    }
};

// The key matches a record whose three pairs each equal the new ones in either order.
std::array<std::uint32_t, 6> edgeKey(std::uint32_t v0, std::uint32_t v1, std::uint32_t n0,
                                     std::uint32_t n1, std::uint32_t t0, std::uint32_t t1)
{
    auto lo = [](std::uint32_t a, std::uint32_t b) { return a < b ? a : b; };
    auto hi = [](std::uint32_t a, std::uint32_t b) { return a < b ? b : a; };
    // Each pair is sorted on its own. Vertices 7, 3 with normals 5, 2 start the key 3, 7, 2, 5,
    // and so does the same edge walked from its other end by the neighbouring triangle.
    return {lo(v0, v1), hi(v0, v1), lo(n0, n1), hi(n0, n1), lo(t0, t1), hi(t0, t1)};
}

// Sizes are counts of elements, not bytes. data must not be null, since myRealloc refuses it and
// the process would end here. A failure ends the process because the caller is by then partway
// through changing the model.
template <typename T>
T* growOrDie(T* data, std::size_t oldCount, std::size_t newCount)
{
    T* grown = static_cast<T*>(myRealloc(data, oldCount * sizeof(T), newCount * sizeof(T)));
    if (!grown)
        fatalExit(1);
    return grown;
}

}  // namespace

// Splits each triangle into four at its edge middles. It first builds a table of distinct edges,
// then appends one middle per edge to the vertices, normals and texture coordinates, and last
// rewrites triangles and groups. Returns made while the table is being built leave the model
// unchanged; later allocation failures end the process. A displacement moves the new vertices
// only, and only when the model has normals.
void glmSubdivide4(GlmModel* model, float displacement)
{
    if (!model) {
        std::fputs("Warning (glmSubdivide4): input model is NULL.\n", stderr);
        return;
    }
    const std::uint32_t nt = model->numtriangles;
    if (nt == 0)
        return;
    EdgeRecord* edges = nullptr;
    std::uint32_t* triEdges = nullptr;
    // The new triangle count 4 * nt has to fit in 32 bits. Above 1073741823 triangles both
    // pointers stay null, and the call ends through the allocation error below.
    if (nt <= UINT32_MAX / 4) {
        edges = static_cast<EdgeRecord*>(g_glmPair.alloc(3 * std::size_t{nt} * sizeof(EdgeRecord)));
        triEdges = static_cast<std::uint32_t*>(g_glmPair.alloc(3 * std::size_t{nt} * sizeof(std::uint32_t)));
    }
    if (!edges || !triEdges) {
        glmRelease(edges);
        glmRelease(triEdges);
        std::fputs("Err (glmSubdivide4): failed to allocate memory.\n", stderr);
        return;
    }

    std::unordered_map<std::array<std::uint32_t, 6>, std::uint32_t, EdgeKeyHash> known;
    std::uint32_t numEdges = 0;
    for (std::uint32_t i = 0; i < nt; ++i) {
        const GlmTriangle& t = model->triangles[i];
        for (int k = 0; k < 3; ++k) {
            const int a = k, b = (k + 1) % 3;
            const std::uint32_t v0 = t.vindices[a], v1 = t.vindices[b];
            const std::uint32_t n0 = t.nindices[a], n1 = t.nindices[b];
            const std::uint32_t t0 = t.tindices[a], t1 = t.tindices[b];
            if (v0 == v1 && t0 == t1) {
                std::fputs("Critical Error (glmSubdivide4): degenerated edge!\n", stderr);
                glmRelease(edges);
                glmRelease(triEdges);
                return;
            }
            // Neighbours share an edge record only when normals and texture coordinates agree as
            // well. Along a seam each side gets its own record, and so its own middle vertex at
            // the same midpoint.
            const auto key = edgeKey(v0, v1, n0, n1, t0, t1);
            const auto found = known.find(key);
            if (found != known.end()) {
                triEdges[3 * i + k] = found->second;
                continue;
            }
            EdgeRecord& e = edges[numEdges];
            // The three middle slots start at 0, the unused slot of the 1-based arrays. The normal
            // and texture ones stay 0 when the model has no such data.
            const std::uint32_t rec[9] = {v0, v1, 0, n0, n1, 0, t0, t1, 0};
            std::memcpy(e, rec, sizeof rec);
            known.emplace(key, numEdges);
            triEdges[3 * i + k] = numEdges++;
        }
    }

    const std::uint32_t nv = model->numvertices;
    const bool displace = std::fabs(displacement) > 1e-7f;
    // The array grows once, to its final size, before the loop takes pointers into it. Growing
    // moves the block, so pointers taken earlier would be left dangling.
    model->vertices = growOrDie(model->vertices, 3 * (std::size_t{nv} + 1),
                                3 * (std::size_t{nv} + 1 + numEdges));
    float* lengths = nullptr;
    if (displace) {
        lengths = static_cast<float*>(g_glmPair.alloc((numEdges ? numEdges : 1) * sizeof(float)));
        if (!lengths) {
            std::fputs("Err: failed to allocate temporary memory.\n", stderr);
            fatalExit(1);
        }
    }
    for (std::uint32_t k = 0; k < numEdges; ++k) {
        EdgeRecord& e = edges[k];
        // Middles follow the existing entries in edge order: with 8 vertices, edge 0 gets vertex 9
        // and edge 1 gets vertex 10.
        e[2] = nv + 1 + k;
        const float* a = &model->vertices[3 * e[0]];
        const float* b = &model->vertices[3 * e[1]];
        float* mid = &model->vertices[3 * e[2]];
        for (int c = 0; c < 3; ++c)
            mid[c] = (a[c] + b[c]) * 0.5f;
        if (displace)
            lengths[k] = glmDistance(a, b);
    }
    model->numvertices = nv + numEdges;

    const bool normals = glmHasNormals(model);
    if (normals) {
        const std::uint32_t nn = model->numnormals;
        model->normals = growOrDie(model->normals, 3 * (std::size_t{nn} + 1),
                                   3 * (std::size_t{nn} + 1 + numEdges));
        for (std::uint32_t k = 0; k < numEdges; ++k) {
            EdgeRecord& e = edges[k];
            e[5] = nn + 1 + k;
            float* n = &model->normals[3 * e[5]];
            // No halving is needed, since normalizing the sum removes its length and leaves the
            // direction between the two normals.
            glmVecAdd(&model->normals[3 * e[3]], &model->normals[3 * e[4]], n);
            glmNormalize(n);
            if (displace) {
                float* mid = &model->vertices[3 * e[2]];
                // The shift is in proportion to the length of the edge: a displacement of 0.1 on
                // an edge of length 2 moves its middle by 0.2 along the new normal.
                glmVecAddScaled(mid, displacement * lengths[k], n, mid);
            }
        }
        model->numnormals = nn + numEdges;
    }
    const bool texcoords = glmHasTexCoords(model);
    if (texcoords) {
        const std::uint32_t ntc = model->numtexcoords;
        model->texcoords = growOrDie(model->texcoords, 2 * (std::size_t{ntc} + 1),
                                     2 * (std::size_t{ntc} + 1 + numEdges));
        for (std::uint32_t k = 0; k < numEdges; ++k) {
            EdgeRecord& e = edges[k];
            e[8] = ntc + 1 + k;
            for (int c = 0; c < 2; ++c)
                model->texcoords[2 * e[8] + c] =
                    (model->texcoords[2 * e[6] + c] + model->texcoords[2 * e[7] + c]) * 0.5f;
        }
        model->numtexcoords = ntc + numEdges;
    }

    model->triangles = growOrDie(model->triangles, nt, 4 * std::size_t{nt});
    // Expands in place, from the last triangle to the first. The children of i go to slots 4i to
    // 4i + 3, past every parent still to be read: triangle 1 fills 4 to 7 and leaves triangle 0
    // intact. Going forwards, triangle 0 would overwrite parents 1 to 3.
    for (std::uint32_t i = nt; i-- > 0;) {
        // This has to be a copy, because triangle 0 writes its first child over its own slot.
        const GlmTriangle parent = model->triangles[i];
        const EdgeRecord* e01 = &edges[triEdges[3 * i + 0]];
        const EdgeRecord* e12 = &edges[triEdges[3 * i + 1]];
        const EdgeRecord* e20 = &edges[triEdges[3 * i + 2]];
        // Corner j of a new triangle: an original corner (0..2) or an edge middle (3..5).
        auto corner = [&](int which, int field /* 0 vertex, 1 normal, 2 texture */) {
            if (which < 3) {
                const std::uint32_t* src = field == 0   ? parent.vindices
                                           : field == 1 ? parent.nindices
                                                        : parent.tindices;
                return src[which];
            }
            const EdgeRecord* e = which == 3 ? e01 : which == 4 ? e12 : e20;
            // Field 0, 1 or 2 picks record slot 2, 5 or 8, the middle vertex, normal or texture
            // coordinate.
            return (*e)[2 + 3 * field];
        };
        // Corners 3, 4 and 5 are the middles of edges 0-1, 1-2 and 2-0. The rows are the piece at
        // corner 2, the centre piece, and the pieces at corners 1 and 0. Each row runs in the
        // parent's direction, so the winding is kept.
        static const int kChildren[4][3] = {{5, 4, 2}, {3, 4, 5}, {3, 1, 4}, {0, 3, 5}};
        for (int c = 0; c < 4; ++c) {
            // Starting from the parent carries over the fields not set below, findex among them.
            GlmTriangle child = parent;
            for (int k = 0; k < 3; ++k) {
                child.vindices[k] = corner(kChildren[c][k], 0);
                child.nindices[k] = corner(kChildren[c][k], 1);
                child.tindices[k] = corner(kChildren[c][k], 2);
            }
            model->triangles[4 * i + c] = child;
        }
    }
    model->numtriangles = 4 * nt;

    for (GlmGroup* g = model->groups; g; g = g->next) {
        const std::uint32_t n = g->numtriangles;
        g->triangles = growOrDie(g->triangles, n, 4 * std::size_t{n});
        // Uses the same numbering as the triangle array, so entry 5 becomes 20, 21, 22 and 23. It
        // also runs backwards, for the same reason.
        for (std::uint32_t i = n; i-- > 0;) {
            const std::uint32_t t = g->triangles[i];
            for (std::uint32_t c = 0; c < 4; ++c)
                g->triangles[4 * i + c] = 4 * t + c;
        }
        g->numtriangles = 4 * n;
        if (g->sortKeys && g->sortedIndex) {
            g->sortKeys = growOrDie(g->sortKeys, n, 4 * std::size_t{n});
            g->sortedIndex = growOrDie(g->sortedIndex, n, 4 * std::size_t{n});
            // The old sorted order names triangles by their former indices, so it is replaced by
            // the group's plain order.
            std::memcpy(g->sortedIndex, g->triangles, 4 * std::size_t{n} * sizeof(std::uint32_t));
        }
    }
    if (model->centroidsDone) {
        model->centroidsDone = false;
        glmComputeCentroids(model);
    }
    glmRelease(edges);
    glmRelease(triEdges);
    glmRelease(lengths);
}

// ---- Materials after reading ----

void glmSetTexWarpMode(GlmModel* model, const char* name, GLint wrapS, GLint wrapT)
{
    if (!model->materials)
        return;
    if (wrapS != GL_REPEAT && wrapS != GL_CLAMP) {
        std::fputs("Err (glmSetTexWarpMode): unknown warpS_mode!\n", stderr);
        return;
    }
    if (wrapT != GL_REPEAT && wrapT != GL_CLAMP) {
        std::fputs("Err (glmSetTexWarpMode): unknown warpT_mode!\n", stderr);
        return;
    }
    for (std::uint32_t i = 0; i < model->nummaterials; ++i) {
        GlmMaterial& m = model->materials[i];
        if (std::strcmp(m.name, name) == 0) {
            m.wrapS = static_cast<std::int16_t>(wrapS);
            m.wrapT = static_cast<std::int16_t>(wrapT);
            return;
        }
    }
    std::printf("Err (glmSetTexWarpMode) : material name [%s] not found in model!\n", name);
}

// Loads a texture at once into every material of that name, so a GL context must be current.
// Returns 0 on success, 1 when no material matches and GL_INVALID_ENUM for an unsupported mode. A
// file that cannot be read ends the process inside glmLoadTexture.
int glmSetTexture(GlmModel* model, const char* name, const char* textureFile,
                  const char* alphaFile, GLenum envMode)
{
    // glmLoadTexture takes the mode as a word, the form in which a material keeps it, so the enum
    // is turned into one here.
    const char* word = envMode == GL_MODULATE ? "modulate"
                       : envMode == GL_BLEND  ? "blend"
                       : envMode == GL_REPLACE ? "replace"
                       : envMode == GL_DECAL  ? "decal"
                                              : nullptr;
    if (!word) {
        std::printf("Err (glmSetTexture) : invalid envType (see gltexenv)!\n");
        return GL_INVALID_ENUM;
    }
    bool found = false;
    // Looked for beside the model, as the material library's own textures are.
    char* dir = glmDirName(model->pathname ? model->pathname : "");
    for (std::uint32_t i = 0; model->materials && i < model->nummaterials; ++i) {
        GlmMaterial& m = model->materials[i];
        if (std::strcmp(m.name, name) != 0)
            continue;
        found = true;
        if (m.textureId) {
            // glmLoadTexture overwrites textureId with a new name, so the old texture has to be
            // deleted while its name is still known.
            glDeleteTextures(1, &m.textureId);
            m.textureId = 0;
        }
        // The texture set here replaces any still waiting to be loaded.
        m.textureToLoad = false;
        glmLoadTexture(&m, word, dir, m.lutOption, m.lutFile, textureFile, alphaFile);
    }
    glmRelease(dir);
    if (!found) {
        std::printf("Err (glmSetTexture) : material name [%s] not found in model!\n", name);
        return 1;
    }
    return 0;
}

// ---- Normals ----

void glmFlipFacetNormals(GlmModel* model)
{
    if (!glmHasFacetNormals(model))
        return;
    // Starts at 3 because the normals are 1-based and the first three floats are unused. With two
    // normals it covers floats 3 to 8.
    for (std::size_t i = 3; i < 3 * (std::size_t{model->numfacetnorms} + 1); ++i)
        model->facetnorms[i] = -model->facetnorms[i];
}

void glmFlipNormals(GlmModel* model)
{
    if (!glmHasNormals(model))
        return;
    for (std::size_t i = 3; i < 3 * (std::size_t{model->numnormals} + 1); ++i)
        model->normals[i] = -model->normals[i];
}

// Negates the stored vectors only. The order of the triangle corners, and so the winding, stays as
// it is.
void glmFlipAllNormals(GlmModel* model)
{
    glmFlipFacetNormals(model);
    glmFlipNormals(model);
}

// Looks at the materials that groups use, so a textured material without a group does not count. A
// texture still waiting to be loaded counts by itself, while a loaded one also needs the model to
// have texture coordinates.
int glmIsTextured(const GlmModel* model)
{
    if (!model->materials)
        return 0;
    for (const GlmGroup* g = model->groups; g; g = g->next) {
        if (g->material >= model->nummaterials)
            continue;
        const GlmMaterial& m = model->materials[g->material];
        if (m.textureToLoad || (m.textureId && glmHasTexCoords(model)))
            return 1;
    }
    return 0;
}

// ---- Mesh repair ----

namespace {

// A triangle counts as degenerate when two corners share an index or lie closer than 1e-7. Three
// distinct corners on one line pass this test.
bool degenerate(const GlmModel* model, const GlmTriangle& t)
{
    const std::uint32_t* v = t.vindices;
    if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0])
        return true;
    for (int k = 0; k < 3; ++k) {
        if (glmDistance(&model->vertices[3 * v[k]], &model->vertices[3 * v[(k + 1) % 3]]) < 1e-7f)
            return true;
    }
    return false;
}

// Swapping two corners reverses the winding. The normal and texture indices are swapped along with
// them so that each corner keeps its own; the normal vectors themselves are not negated.
void flipTriangle(const GlmModel* model, GlmTriangle& t)
{
    std::swap(t.vindices[1], t.vindices[2]);
    if (model->numnormals)
        std::swap(t.nindices[1], t.nindices[2]);
    if (model->numtexcoords)
        std::swap(t.tindices[1], t.tindices[2]);
}

}  // namespace

// Filters the group lists first, then closes the gaps in the triangle array, then renumbers the
// lists. A triangle survives only if some group names it, so those outside all groups go as well.
// The array keeps its size and only the count drops.
void glmRemoveDegenerateTriangles(GlmModel* model)
{
    const std::uint32_t nt = model->numtriangles;
    std::vector<bool> used(nt, false);
    for (GlmGroup* g = model->groups; g; g = g->next) {
        std::uint32_t kept = 0;
        for (std::uint32_t i = 0; i < g->numtriangles; ++i) {
            const std::uint32_t t = g->triangles[i];
            if (t < nt && !degenerate(model, model->triangles[t])) {
                g->triangles[kept++] = t;
                used[t] = true;
            }
        }
        g->numtriangles = kept;
        // The sorted order names old triangle indices; the next sorted draw makes it afresh.
        glmRelease(g->sortKeys);
        glmRelease(g->sortedIndex);
        g->sortKeys = nullptr;
        g->sortedIndex = nullptr;
    }
    std::vector<std::uint32_t> newIndex(nt, 0);
    std::uint32_t next = 0;
    for (std::uint32_t i = 0; i < nt; ++i) {
        if (!used[i])
            continue;
        newIndex[i] = next;
        // next cannot exceed i, so moving entries down does not overwrite one still to be read. If
        // triangle 1 of 4 is dropped, triangles 2 and 3 become 1 and 2.
        model->triangles[next++] = model->triangles[i];
    }
    model->numtriangles = next;
    // The lists hold only triangles marked as used, so the 0 left in newIndex for dropped ones is
    // not looked up.
    for (GlmGroup* g = model->groups; g; g = g->next)
        for (std::uint32_t i = 0; i < g->numtriangles; ++i)
            g->triangles[i] = newIndex[g->triangles[i]];
}

// Merges vertices that match within 1e-7 and drops those no triangle uses. If vertex 3 of 4 equals
// vertex 1 and the rest are in use, corners 2, 3, 4 first become 2, 1, 4 and then 2, 1, 3. Corner
// indices must lie within the vertex count. The search compares pairs, so its time can grow with
// the square of that count.
void glmRemoveDuplicateVertices(GlmModel* model)
{
    const std::uint32_t nv = model->numvertices;
    if (nv == 0)
        return;
    // replacement[i]: the kept vertex that stands for vertex i.
    std::vector<std::uint32_t> replacement(std::size_t{nv} + 1);
    std::vector<bool> kept(std::size_t{nv} + 1, false);
    replacement[1] = 1;
    kept[1] = true;
    for (std::uint32_t i = 2; i <= nv; ++i) {
        replacement[i] = i;
        kept[i] = true;
        for (std::uint32_t j = 1; j < i; ++j) {
            // Only kept vertices are candidates, so a replacement leads straight to a kept vertex
            // and one lookup is enough.
            if (kept[j] && glmEqual(&model->vertices[3 * i], &model->vertices[3 * j], 1e-7f)) {
                replacement[i] = j;
                kept[i] = false;
                break;
            }
        }
    }
    std::vector<bool> referenced(std::size_t{nv} + 1, false);
    for (std::uint32_t t = 0; t < model->numtriangles; ++t) {
        for (std::uint32_t& v : model->triangles[t].vindices) {
            v = replacement[v];
            // Marks the replacement and not the original index. A kept vertex thus survives even
            // when only its duplicates were in use.
            referenced[v] = true;
        }
    }
    std::vector<std::uint32_t> newIndex(std::size_t{nv} + 1, 0);
    std::uint32_t next = 0;
    for (std::uint32_t i = 1; i <= nv; ++i) {
        if (!kept[i] || !referenced[i])
            continue;
        newIndex[i] = ++next;
        glmVecCopy(&model->vertices[3 * next], &model->vertices[3 * i]);
    }
    model->numvertices = next;
    for (std::uint32_t t = 0; t < model->numtriangles; ++t)
        for (std::uint32_t& v : model->triangles[t].vindices)
            v = newIndex[v];
}

// Gives connected triangles a consistent winding, then turns each connected component outwards as
// a whole. Triangles are connected through shared vertex indices, so coincident vertices with
// different indices separate them; merging duplicates first joins such pieces.
void glmOrientFaces(GlmModel* model)
{
    const std::uint32_t nt = model->numtriangles;
    if (nt == 0)
        return;
    // The triangles on each undirected vertex pair, in index order.
    auto pairKey = [](std::uint32_t a, std::uint32_t b) {
        return a < b ? (std::uint64_t{a} << 32) | b : (std::uint64_t{b} << 32) | a;
    };
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> byEdge;
    for (std::uint32_t i = 0; i < nt; ++i) {
        const std::uint32_t* v = model->triangles[i].vindices;
        for (int k = 0; k < 3; ++k) {
            std::vector<std::uint32_t>& list = byEdge[pairKey(v[k], v[(k + 1) % 3])];
            // A triangle with a repeated corner, such as a, b, a, yields the same pair twice.
            // Checking the last entry is enough, because triangles are added in index order.
            if (list.empty() || list.back() != i)
                list.push_back(i);
        }
    }
    static const std::vector<std::uint32_t> kNone;
    auto trianglesOn = [&](std::uint32_t x, std::uint32_t y) -> const std::vector<std::uint32_t>& {
        const auto it = byEdge.find(pairKey(x, y));
        return it == byEdge.end() ? kNone : it->second;
    };
    auto has = [](const GlmTriangle& t, std::uint32_t v) {
        return t.vindices[0] == v || t.vindices[1] == v || t.vindices[2] == v;
    };

    // 0 means not yet visited, which is why component numbers start at 1.
    std::vector<int> component(nt, 0);
    int number = 0;
    std::vector<std::uint32_t> members;  // the triangles of the component being walked
    // The walk from an edge, depth first in the order of the recursive definition: a frame
    // goes through the triangles on (x, y); each one it takes is oriented x to y, and the
    // walks from (z, y) and then (x, z) run before the frame goes on.
    struct Frame {
        std::uint32_t x, y;
        std::size_t next;
    };
    std::vector<Frame> stack;
    auto orientFromEdge = [&](std::uint32_t x, std::uint32_t y) {
        stack.push_back({x, y, 0});
        while (!stack.empty()) {
            Frame& f = stack.back();
            const std::vector<std::uint32_t>& list = trianglesOn(f.x, f.y);
            std::uint32_t taken = UINT32_MAX;
            while (f.next < list.size()) {
                const std::uint32_t t = list[f.next++];
                const GlmTriangle& tri = model->triangles[t];
                if (component[t] == 0 && has(tri, f.x) && has(tri, f.y)) {
                    taken = t;
                    break;
                }
            }
            if (taken == UINT32_MAX) {
                stack.pop_back();
                continue;
            }
            GlmTriangle& tri = model->triangles[taken];
            // f refers into the stack, and the pushes below may move its storage, so the pair is
            // copied out first.
            const std::uint32_t x = f.x, y = f.y;
            for (int k = 0; k < 3; ++k) {
                if (tri.vindices[k] == y && tri.vindices[(k + 1) % 3] == x) {
                    flipTriangle(model, tri);
                    break;
                }
            }
            component[taken] = number;
            members.push_back(taken);
            // The fallback covers a triangle with no corner other than x and y, so that z is still
            // a valid index.
            std::uint32_t z = tri.vindices[0];
            for (std::uint32_t v : tri.vindices) {
                if (v != x && v != y)
                    z = v;
            }
            // The triangle now runs x, y, z, so its other edges go y to z and z to x, and
            // neighbours must run them the opposite way. The pair (x, z) is pushed first so that
            // (z, y) is on top and is walked first.
            stack.push_back({x, z, 0});
            stack.push_back({z, y, 0});
        }
    };

    for (std::uint32_t seed = 0; seed < nt; ++seed) {
        if (component[seed] != 0)
            continue;
        ++number;
        // The seed is numbered before the walks start, so they cannot take it again and flip it.
        // Its winding is the reference for the whole component.
        component[seed] = number;
        members.assign(1, seed);
        const std::uint32_t a = model->triangles[seed].vindices[0];
        const std::uint32_t b = model->triangles[seed].vindices[1];
        const std::uint32_t c = model->triangles[seed].vindices[2];
        // Two neighbours agree when they run their shared edge in opposite directions. The seed
        // goes a to b, so the triangle across that edge must go b to a.
        orientFromEdge(b, a);
        orientFromEdge(c, b);
        orientFromEdge(a, c);

        // Faces of the component point away from its centre, weighted by area.
        double centre[3] = {0, 0, 0};
        std::uint32_t corners = 0;
        for (std::uint32_t t : members) {
            // The centre is the mean over triangle corners, so a vertex shared by six triangles
            // counts six times.
            for (std::uint32_t v : model->triangles[t].vindices) {
                for (int a2 = 0; a2 < 3; ++a2)
                    centre[a2] += model->vertices[3 * v + a2];
                ++corners;
            }
        }
        float mid[3];
        for (int a2 = 0; a2 < 3; ++a2)
            mid[a2] = static_cast<float>(centre[a2] / corners);
        double sum = 0.0;
        for (std::uint32_t t : members) {
            const std::uint32_t* v = model->triangles[t].vindices;
            const float* p0 = &model->vertices[3 * v[0]];
            const float* p1 = &model->vertices[3 * v[1]];
            const float* p2 = &model->vertices[3 * v[2]];
            float u[3], w[3], n[3], r[3];
            glmVecSub(p1, p0, u);
            glmVecSub(p2, p1, w);
            glmCross(u, w, n);
            // The cross product's length is twice the area, so it has to be read before n is
            // normalized.
            const float area = glmLength(n) / 2.0f;
            glmNormalize(n);
            glmVecSub(p0, mid, r);
            glmNormalize(r);
            const float d = glmDot(r, n);
            // Each face votes with its area, for the present winding if it looks away from the
            // centre and against it if it looks inwards. Faces nearly edge-on to the centre
            // abstain. Areas of 5 outwards and 2 inwards give 3, and the winding stays.
            if (d > 1e-7f)
                sum += area;
            else if (d < -1e-7f)
                sum -= area;
        }
        if (sum < 0.0) {
            // Flipping all members together keeps the agreement between neighbours that the walk
            // set up.
            for (std::uint32_t t : members)
                flipTriangle(model, model->triangles[t]);
        }
    }
}

// Takes the plane through vertices 1 to 3 and checks the direction from vertex 1 to each later
// vertex. Up to three vertices count as planar.
bool glmIsPlanar(GlmModel* model, float epsilon)
{
    if (model->numvertices < 4)
        return true;
    const float* v = model->vertices;
    float u[3], w[3], n[3];
    glmVecSub(&v[6], &v[3], u);
    glmVecSub(&v[9], &v[3], w);
    glmCross(u, w, n);
    glmNormalize(n);
    for (std::uint32_t i = 4; i <= model->numvertices; ++i) {
        float d[3];
        glmVecSub(&v[3 * i], &v[3], d);
        // With d at unit length the product is the sine of the angle to the plane, so epsilon is
        // not a distance. A height of 0.01 gives about 0.01 at distance 1, but about 0.001 at
        // distance 10.
        glmNormalize(d);
        if (glmAbs(glmDot(d, n)) > epsilon)
            return false;
    }
    return true;
}
