// Operations that change a model's geometry in place: fitting, transforming, winding,
// normals and generated texture coordinates.

#include "common_package/glm/src/glm.h"
#include "common_package/glm/src/glmstate.h"

#include "foundation/vec.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Box {
    float lo[3], hi[3];
};

// Bounding box over vertices 1 to numvertices; false for a model without vertices.
bool boundingBox(const GlmModel* model, Box* box)
{
    // On false the box is left untouched, which is why glmRange and glmDimensions pass a zeroed
    // one and then report zeros.
    if (!model->vertices || model->numvertices == 0)
        return false;
    const float* v = model->vertices;
    for (int a = 0; a < 3; ++a)
        box->lo[a] = box->hi[a] = v[3 + a];
    for (std::uint32_t i = 2; i <= model->numvertices; ++i) {
        for (int a = 0; a < 3; ++a) {
            const float x = v[3 * i + a];
            if (x < box->lo[a])
                box->lo[a] = x;
            if (x > box->hi[a])
                box->hi[a] = x;
        }
    }
    return true;
}

void boxDimensions(const Box& b, float d[3])
{
    for (int a = 0; a < 3; ++a)
        d[a] = glmAbs(b.hi[a]) + glmAbs(b.lo[a]);
}

void swapU32(std::uint32_t& a, std::uint32_t& b)
{
    const std::uint32_t t = a;
    a = b;
    b = t;
}

void negateAll(float* v, std::uint32_t count)
{
    if (!v)
        return;
    // Starts at 3 to pass over the unused element 0: a count of 2 covers places 3 to 8.
    for (std::uint32_t i = 3; i < 3 * (std::size_t{count} + 1); ++i)
        v[i] = -v[i];
}

}  // namespace

float glmMax(float a, float b)
{
    return a < b ? b : a;
}

float glmAbs(float f)
{
    return f < 0 ? -f : f;
}

float glmDot(const float* u, const float* v)
{
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}

// The result is complete before n is written, so n may be u or v. (1, 0, 0) and (0, 1, 0) give (0,
// 0, 1).
void glmCross(const float* u, const float* v, float* n)
{
    const float x = u[1] * v[2] - u[2] * v[1];
    const float y = u[2] * v[0] - u[0] * v[2];
    const float z = u[0] * v[1] - u[1] * v[0];
    n[0] = x;
    n[1] = y;
    n[2] = z;
}

void glmNormalize(float* v)
{
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays as it is, so the facet normal of a triangle without area is zero instead
    // of NaN.
    if (l == 0.0f)
        return;
    v[0] /= l;
    v[1] /= l;
    v[2] /= l;
}

void glmTransposeMatrix(const float in[16], float out[16])
{
    // Filled apart from out so that in and out may be the same matrix.
    float t[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t[r * 4 + c] = in[c * 4 + r];
    std::memcpy(out, t, sizeof t);
}

// Takes m in row order, with the translation in elements 3, 7 and 11, so glmTransform transposes
// its matrix first. The result is divided by w, (2, 4, 6) with w = 2 becoming (1, 2, 3), or left
// undivided where w is 0.
void glmTransformPoint(const float m[16], float p[3])
{
    const float x = m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3];
    const float y = m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7];
    const float z = m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11];
    const float w = m[12] * p[0] + m[13] * p[1] + m[14] * p[2] + m[15];
    if (w == 0.0f) {
        p[0] = x;
        p[1] = y;
        p[2] = z;
        return;
    }
    p[0] = x / w;
    p[1] = y / w;
    p[2] = z / w;
}

float glmUnitize(GlmModel* model)
{
    Box b;
    if (!boundingBox(model, &b))
        return 1.0f;
    float d[3], centre[3];
    boxDimensions(b, d);
    for (int a = 0; a < 3; ++a)
        centre[a] = (b.hi[a] + b.lo[a]) / 2.0f;
    const float extent = glmMax(glmMax(d[0], d[1]), d[2]);
    // A model that is a single point at the origin has no extent to scale by.
    const float scale = extent > 0.0f ? 2.0f / extent : 1.0f;
    for (std::uint32_t i = 1; i <= model->numvertices; ++i) {
        for (int a = 0; a < 3; ++a) {
            float& x = model->vertices[3 * i + a];
            x = (x - centre[a]) * scale;
        }
    }
    return scale;
}

void glmCenter(GlmModel* model)
{
    // The box is measured once, before the loop rewrites the vertices, so all of them are shifted
    // by the same amount.
    Box b;
    if (!boundingBox(model, &b))
        return;
    for (std::uint32_t i = 1; i <= model->numvertices; ++i)
        for (int a = 0; a < 3; ++a)
            model->vertices[3 * i + a] -= (b.hi[a] + b.lo[a]) / 2.0f;
}

void glmRange(GlmModel* model, float rangeX[2], float rangeY[2], float rangeZ[2])
{
    Box b{};
    boundingBox(model, &b);
    float* r[3] = {rangeX, rangeY, rangeZ};
    for (int a = 0; a < 3; ++a) {
        r[a][0] = b.lo[a];
        r[a][1] = b.hi[a];
    }
}

void glmDimensions(GlmModel* model, float dimensions[3])
{
    Box b{};
    boundingBox(model, &b);
    boxDimensions(b, dimensions);
}

void glmScale(GlmModel* model, float scale)
{
    for (std::uint32_t i = 3; i < 3 * (std::size_t{model->numvertices} + 1); ++i)
        model->vertices[i] *= scale;
}

void glmTransform(GlmModel* model, const float m[16])
{
    float t[16];
    glmTransposeMatrix(m, t);
    for (std::uint32_t i = 1; i <= model->numvertices; ++i)
        glmTransformPoint(t, &model->vertices[3 * i]);

    float inv[16];
    // The inverse is taken of m as given, in column order, while the points used the transposed
    // copy. Reading its elements by rows below therefore gives the inverse transpose, which keeps
    // normals perpendicular to the surface under uneven scaling: with x doubled, the direction (1,
    // 1, 0) becomes (0.5, 1, 0) before it is normalized.
    std::memcpy(inv, m, sizeof inv);
    invert4f(inv);
    // Normals are directions: the inverse transpose acts on them without the homogeneous
    // divide, which would turn a normal round wherever w comes out negative.
    auto transformNormals = [&](float* n, std::uint32_t count) {
        if (!n)
            return;
        for (std::uint32_t i = 1; i <= count; ++i) {
            float* p = &n[3 * i];
            const float x = inv[0] * p[0] + inv[1] * p[1] + inv[2] * p[2];
            const float y = inv[4] * p[0] + inv[5] * p[1] + inv[6] * p[2];
            const float z = inv[8] * p[0] + inv[9] * p[1] + inv[10] * p[2];
            p[0] = x;
            p[1] = y;
            p[2] = z;
            glmNormalize(p);
        }
    };
    transformNormals(model->normals, model->numnormals);
    transformNormals(model->facetnorms, model->numfacetnorms);
}

// Corners 0 and 2 change places, so (a, b, c) becomes (c, b, a), and their normal and texture
// indices move with them so that each corner keeps its own. The stored normals are negated because
// the front now faces the other way.
void glmReverseWinding(GlmModel* model)
{
    for (std::uint32_t i = 0; i < model->numtriangles; ++i) {
        GlmTriangle& t = model->triangles[i];
        swapU32(t.vindices[0], t.vindices[2]);
        if (model->numnormals)
            swapU32(t.nindices[0], t.nindices[2]);
        if (model->numtexcoords)
            swapU32(t.tindices[0], t.tindices[2]);
    }
    negateAll(model->facetnorms, model->numfacetnorms);
    negateAll(model->normals, model->numnormals);
}

// Replaces the facet normals with one per triangle, numbered i + 1 because element 0 is not used.
// The direction follows the corner order: (0, 0, 0), (1, 0, 0), (0, 1, 0) give (0, 0, 1).
// glmVertexNormals reads findex and these normals, so it has to come afterwards.
void glmFacetNormals(GlmModel* model)
{
    glmRelease(model->facetnorms);
    model->numfacetnorms = model->numtriangles;
    model->facetnorms = glmNewArray<float>(3 * (std::size_t{model->numfacetnorms} + 1));
    for (std::uint32_t i = 0; i < model->numtriangles; ++i) {
        GlmTriangle& t = model->triangles[i];
        t.findex = i + 1;
        const float* p0 = &model->vertices[3 * t.vindices[0]];
        const float* p1 = &model->vertices[3 * t.vindices[1]];
        const float* p2 = &model->vertices[3 * t.vindices[2]];
        float u[3], v[3];
        glmVecSub(p1, p0, u);
        glmVecSub(p2, p0, v);
        float* n = &model->facetnorms[3 * (i + 1)];
        glmCross(u, v, n);
        glmNormalize(n);
    }
}

// Makes normals that are smooth across shallow edges and sharp across steep ones. At each vertex,
// the facet normals within angle degrees of a reference, that of the last triangle using the
// vertex, are averaged into one shared normal; each other triangle there gets a copy of its own
// facet normal. The old normals and their indices are replaced.
void glmVertexNormals(GlmModel* model, float angle)
{
    if (!glmHasFacetNormals(model)) {
        std::fputs("Err (glmVertexNormals): missing face normals for vertex normal computation.\n",
                   stderr);
        return;
    }
    model->normalAngle = angle;
    const float cosAngle = static_cast<float>(std::cos(angle * 3.14159265 / 180.0));
    const std::uint32_t nt = model->numtriangles;
    const std::uint32_t nv = model->numvertices;

    glmRelease(model->normals);
    model->normals = nullptr;
    // Room for the worst case, a separate normal at each corner: 12 triangles can need 36, besides
    // element 0.
    float* normals = glmNewArray<float>(3 * (3 * std::size_t{nt} + 1));

    // Per vertex a list of the triangles that use it, the latest first.
    constexpr std::uint32_t kEnd = UINT32_MAX;
    std::uint32_t* head = glmNewArray<std::uint32_t>(std::size_t{nv} + 1);
    std::uint32_t* next = glmNewArray<std::uint32_t>(3 * std::size_t{nt});
    std::uint32_t* nodeTriangle = glmNewArray<std::uint32_t>(3 * std::size_t{nt});
    bool* averaged = glmNewArray<bool>(3 * std::size_t{nt});
    for (std::uint32_t v = 0; v <= nv; ++v)
        head[v] = kEnd;
    std::uint32_t nodes = 0;
    for (std::uint32_t i = 0; i < nt; ++i) {
        GlmTriangle& t = model->triangles[i];
        for (int k = 0; k < 3; ++k) {
            // Corners that no list reaches (a vertex twice in one triangle) keep "none".
            t.nindices[k] = 0;
            const std::uint32_t v = t.vindices[k];
            nodeTriangle[nodes] = i;
            // Puts the node at the head of its vertex's list. If vertex 5 is corner 0 of triangles
            // 0 and 1, nodes 0 and 3 end up as head[5] = 3, next[3] = 0, next[0] = kEnd.
            next[nodes] = head[v];
            head[v] = nodes++;
        }
    }

    auto facet = [&](std::uint32_t tri) {
        return &model->facetnorms[3 * model->triangles[tri].findex];
    };
    auto cornerOf = [&](std::uint32_t tri, std::uint32_t v) -> std::uint32_t& {
        GlmTriangle& t = model->triangles[tri];
        // Corner 2 is taken without a test, as the triangles passed in come from the list of v and
        // so contain it.
        const int k = t.vindices[0] == v ? 0 : t.vindices[1] == v ? 1 : 2;
        return t.nindices[k];
    };
    std::uint32_t count = 0;
    for (std::uint32_t v = 1; v <= nv; ++v) {
        if (head[v] == kEnd) {
            std::fputs("glmVertexNormals(): vertex w/o a triangle\n", stderr);
            continue;
        }
        const float* reference = facet(nodeTriangle[head[v]]);
        float sum[3] = {0, 0, 0};
        bool any = false;
        for (std::uint32_t n = head[v]; n != kEnd; n = next[n]) {
            const float* f = facet(nodeTriangle[n]);
            // A larger cosine means a smaller angle. With angle 90 the limit is about 0: a facet
            // turned by 45 degrees has 0.707 and is averaged, one turned by 120 degrees has -0.5
            // and is not. The comparison is strict, so with angle 0 even the reference can fail
            // it, hence the separate flag any.
            averaged[n] = glmDot(f, reference) > cosAngle;
            if (averaged[n]) {
                glmVecAdd(sum, f, sum);
                any = true;
            }
        }
        if (any) {
            ++count;
            glmNormalize(sum);
            glmVecCopy(&normals[3 * count], sum);
            for (std::uint32_t n = head[v]; n != kEnd; n = next[n]) {
                if (averaged[n])
                    cornerOf(nodeTriangle[n], v) = count;
            }
        }
        for (std::uint32_t n = head[v]; n != kEnd; n = next[n]) {
            if (averaged[n])
                continue;
            ++count;
            glmVecCopy(&normals[3 * count], facet(nodeTriangle[n]));
            cornerOf(nodeTriangle[n], v) = count;
        }
    }
    glmRelease(head);
    glmRelease(next);
    glmRelease(nodeTriangle);
    glmRelease(averaged);

    model->numnormals = count;
    // The number of normals is known only now, so they are copied to an array of just that size,
    // element 0 included.
    model->normals = glmNewArray<float>(3 * (std::size_t{count} + 1));
    std::memcpy(model->normals, normals, 3 * (std::size_t{count} + 1) * sizeof(float));
    glmRelease(normals);
}

void glmLinearTexture(GlmModel* model)
{
    glmRelease(model->texcoords);
    model->numtexcoords = model->numvertices;
    model->texcoords = glmNewArray<float>(2 * (std::size_t{model->numtexcoords} + 1));
    float d[3];
    glmDimensions(model, d);
    const float scale = 2.0f / glmAbs(glmMax(glmMax(d[0], d[1]), d[2]));
    // Maps x and z to the texture and ignores y. With a largest dimension of 4 the scale is 0.5,
    // so x = -2, 0 and 2 give 0, 0.5 and 1.
    for (std::uint32_t i = 1; i <= model->numvertices; ++i) {
        const float* p = &model->vertices[3 * i];
        model->texcoords[2 * i + 0] = (scale * p[0] + 1.0f) / 2.0f;
        model->texcoords[2 * i + 1] = (scale * p[2] + 1.0f) / 2.0f;
    }
    for (GlmGroup* g = model->groups; g; g = g->next) {
        for (std::uint32_t i = 0; i < g->numtriangles; ++i) {
            GlmTriangle& t = model->triangles[g->triangles[i]];
            // Coordinate i was made from vertex i, so the vertex indices serve as texture indices.
            std::memcpy(t.tindices, t.vindices, sizeof t.tindices);
        }
    }
}

void glmSpheremapTexture(GlmModel* model)
{
    if (!glmHasNormals(model))
        return;
    constexpr float kPi = 3.14159265f;
    glmRelease(model->texcoords);
    model->numtexcoords = model->numnormals;
    model->texcoords = glmNewArray<float>(2 * (std::size_t{model->numtexcoords} + 1));
    for (std::uint32_t i = 1; i <= model->numnormals; ++i) {
        const float a = model->normals[3 * i + 0];
        const float b = model->normals[3 * i + 1];
        const float c = model->normals[3 * i + 2];
        const float r = std::sqrt(b * b + c * c);
        const float rho = std::sqrt(a * a + r * r);
        float theta = 0.0f, phi = 0.0f;
        // Where r is 0 the division b / r is impossible and both angles stay 0. Otherwise both lie
        // between 0 and pi, and dividing by pi brings them to 0 to 1: the normal (0, 1, 0) has
        // theta pi and phi pi / 2, giving (1, 0.5).
        if (r != 0.0f) {
            phi = a == 0.0f ? kPi / 2.0f : std::acos(a / rho);
            theta = b == 0.0f ? kPi / 2.0f : std::asin(b / r) + kPi / 2.0f;
        }
        model->texcoords[2 * i + 0] = theta / kPi;
        model->texcoords[2 * i + 1] = phi / kPi;
    }
    for (GlmGroup* g = model->groups; g; g = g->next) {
        for (std::uint32_t i = 0; i < g->numtriangles; ++i) {
            GlmTriangle& t = model->triangles[g->triangles[i]];
            // There is one coordinate per normal, so a corner takes its normal's index, and a
            // corner without a normal keeps 0.
            std::memcpy(t.tindices, t.nindices, sizeof t.tindices);
        }
    }
}

void glmVecSub(const float* u, const float* v, float* w)
{
    for (int i = 0; i < 3; ++i)
        w[i] = u[i] - v[i];
}

void glmVecCopy(float* dst, const float* src)
{
    for (int i = 0; i < 3; ++i)
        dst[i] = src[i];
}

float glmLength(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

float glmDistance(const float* u, const float* v)
{
    float d[3];
    glmVecSub(u, v, d);
    return glmLength(d);
}
