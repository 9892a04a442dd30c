// Drawing a model with immediate-mode OpenGL 1.1, with the optional depth sort of each
// group's triangles, and the helpers around it.

#include "common_package/glm/src/glm.h"
#include "common_package/glm/src/glmstate.h"

#include "foundation/vec.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The mode reductions of glmDrawOpacity, in their order.
struct ModeRule {
    // The bit removed when the rule fires. The table's order must match the cases of ruleFires, as
    // one rule number indexes both.
    GLuint clear;
    const char* message;
};

const ModeRule kDrawRules[kGlmDrawWarnings] = {
    {GLM_FLAT, "glmDraw() warning: flat render mode requested with no facet normals defined.\n"},
    {GLM_SMOOTH, "glmDraw() warning: smooth render mode requested with no normals defined.\n"},
    {GLM_TEXTURE,
     "glmDraw() warning: texture render mode requested with no texture coordinates defined.\n"},
    {GLM_FLAT, "glmDraw() warning: flat render mode requested (assume smooth).\n"},
    {GLM_ZSORT_NEG,
     "glmDraw() warning: GLM_ZSORT and GLM_ZSORT_NEG render mode requested (assume GLM_ZSORT).\n"},
    {GLM_COLOR, "glmDraw() warning: color render mode requested with no materials defined.\n"},
    {GLM_MATERIAL, "glmDraw() warning: material render mode requested with no materials defined.\n"},
    {GLM_COLOR,
     "glmDraw() warning: color and material render mode requested using only material mode.\n"},
};

bool ruleFires(int rule, GLuint mode, const GlmModel* m)
{
    switch (rule) {
    case 0:
        return (mode & GLM_FLAT) && !glmHasFacetNormals(m);
    case 1:
        return (mode & GLM_SMOOTH) && !glmHasNormals(m);
    case 2:
        return (mode & GLM_TEXTURE) && !glmHasTexCoords(m);
    case 3:
        return (mode & GLM_FLAT) && (mode & GLM_SMOOTH);
    case 4:
        return (mode & GLM_ZSORT) && (mode & GLM_ZSORT_NEG);
    case 5:
        return (mode & GLM_COLOR) && !m->materials;
    case 6:
        return (mode & GLM_MATERIAL) && !m->materials;
    case 7:
        return (mode & GLM_COLOR) && (mode & GLM_MATERIAL);
    }
    return false;
}

// Runs the rules in order, each on the mode the one before it left. Missing normals are dealt with
// before the flat and smooth conflict: GLM_FLAT | GLM_SMOOTH (3) without vertex normals loses
// GLM_SMOOTH to rule 1, so rule 3 no longer fires and GLM_FLAT (1) remains. With both kinds of
// normals, rule 3 clears GLM_FLAT and 2 remains.
GLuint reduceMode(GLuint mode, const GlmModel* model)
{
    for (int rule = 0; rule < kGlmDrawWarnings; ++rule) {
        if (!ruleFires(rule, mode, model))
            continue;
        // The bit is cleared on each call, but the message appears only while its flag is unset,
        // so drawing every frame does not flood the output.
        if (!g_glmDrawWarned[rule]) {
            g_glmDrawWarned[rule] = true;
            std::fputs(kDrawRules[rule].message, stdout);
        }
        mode &= ~kDrawRules[rule].clear;
    }
    return mode;
}

// Works on a copy, so the model's own colours do not fade with each draw. Opacity 0.5 turns (1,
// 0.8, 0.6, 1) into (0.5, 0.4, 0.3, 0.5) with allComponents and into (1, 0.8, 0.6, 0.5) without.
void scaledColour(const float* in, float opacity, bool allComponents, float* out)
{
    std::memcpy(out, in, 4 * sizeof(float));
    if (allComponents) {
        for (int i = 0; i < 4; ++i)
            out[i] *= opacity;
    } else {
        out[3] *= opacity;
    }
}

// The group's material, or null when the model has none or the index lies outside them.
const GlmMaterial* groupMaterial(const GlmModel* model, const GlmGroup* group)
{
    if (!model->materials || group->material >= model->nummaterials)
        return nullptr;
    return &model->materials[group->material];
}

// Fills the group's sort arrays with its triangles ordered by ascending squared distance from
// the eye. False when the arrays cannot be allocated.
bool sortGroup(const GlmModel* model, GlmGroup* group, const float eye[3])
{
    const std::uint32_t n = group->numtriangles;
    // The arrays are made at the first sorted draw and kept. If either is absent both are made
    // anew, so they exist as a pair or not at all.
    if (!group->sortKeys || !group->sortedIndex) {
        glmRelease(group->sortKeys);
        glmRelease(group->sortedIndex);
        group->sortKeys = static_cast<float*>(g_glmPair.alloc(n * sizeof(float)));
        group->sortedIndex = static_cast<std::uint32_t*>(g_glmPair.alloc(n * sizeof(std::uint32_t)));
        if (!group->sortKeys || !group->sortedIndex) {
            glmRelease(group->sortKeys);
            glmRelease(group->sortedIndex);
            group->sortKeys = nullptr;
            group->sortedIndex = nullptr;
            std::fputs("Critical Err: failed to allocate memory (for ZSort) in GLM library.\n",
                       stderr);
            return false;
        }
        std::memcpy(group->sortedIndex, group->triangles, n * sizeof(std::uint32_t));
    }
    // Key i must belong to the triangle in sortedIndex[i], which after the first draw is no longer
    // file order, because glmHeapSort moves the two together. Squared distances sort like
    // distances, so no root is needed: from an eye at the origin, centroids (0, 0, 3) and (0, 4,
    // 0) get 9 and 16.
    for (std::uint32_t i = 0; i < n; ++i) {
        const float* c = model->triangles[group->sortedIndex[i]].centroid;
        const float dx = eye[0] - c[0], dy = eye[1] - c[1], dz = eye[2] - c[2];
        group->sortKeys[i] = dx * dx + dy * dy + dz * dz;
    }
    glmHeapSort(group->sortKeys, group->sortedIndex, static_cast<int>(n));
    return true;
}

// OpenGL gives a vertex the normal and texture coordinates current at its glVertex call, so these
// are sent first; one facet normal serves all three corners. The arrays are 1-based, so an index
// is multiplied without subtracting 1.
void sendTriangle(const GlmModel* model, const GlmTriangle& t, bool facet, bool smooth,
                  bool texture)
{
    if (facet)
        glNormal3fv(&model->facetnorms[3 * t.findex]);
    for (int k = 0; k < 3; ++k) {
        if (smooth)
            glNormal3fv(&model->normals[3 * t.nindices[k]]);
        if (texture)
            glTexCoord2fv(&model->texcoords[2 * t.tindices[k]]);
        glVertex3fv(&model->vertices[3 * t.vindices[k]]);
    }
}

void glmDrawTriangles(GlmModel* model, GLuint mode, float opacity)
{
    const bool zsort = mode & GLM_ZSORT;
    const bool zsortNeg = !zsort && (mode & GLM_ZSORT_NEG);
    float eye[3] = {0.0f, 0.0f, 0.0f};
    if (zsort || zsortNeg) {
        double m[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        // The inverse modelview matrix leads from eye space back to model space, and its
        // translation, elements 12 to 14, is the eye's position there. The centroids are in model
        // space too, so the distances can be taken directly. A modelview that only translates by
        // (0, 0, -5) puts the eye at (0, 0, 5).
        invert4d(m);
        for (int i = 0; i < 3; ++i)
            eye[i] = static_cast<float>(m[12 + i]);
        glmComputeCentroids(model);
    }
    const bool facet = (mode & GLM_FLAT) && glmHasFacetNormals(model);
    const bool smooth = (mode & GLM_SMOOTH) && glmHasNormals(model);
    const bool texture = (mode & GLM_TEXTURE) && glmHasTexCoords(model);
    const bool allComponents = mode & GLM_OPACITY_RGB;

    for (GlmGroup* group = model->groups; group; group = group->next) {
        // sortGroup relies on this: an allocator may answer a request for zero bytes with null,
        // which would be taken for lack of memory.
        if (group->numtriangles == 0)
            continue;
        const GlmMaterial* material = groupMaterial(model, group);
        if ((mode & GLM_TEXTURE) && material && material->textureId) {
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, material->texEnvMode);
            glBindTexture(GL_TEXTURE_2D, material->textureId);
            glEnable(GL_TEXTURE_2D);
        } else {
            // Without this an untextured group would be drawn with the texture of the group before
            // it.
            glDisable(GL_TEXTURE_2D);
        }
        if ((mode & GLM_MATERIAL) && material) {
            float ambient[4], diffuse[4], specular[4];
            scaledColour(material->ambient, opacity, allComponents, ambient);
            scaledColour(material->diffuse, opacity, allComponents, diffuse);
            scaledColour(material->specular, opacity, allComponents, specular);
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
            glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
            glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material->shininess);
        }
        if ((mode & GLM_COLOR) && material) {
            float diffuse[4];
            scaledColour(material->diffuse, opacity, allComponents, diffuse);
            glColor4fv(diffuse);
        }

        const std::uint32_t* order = group->triangles;
        if (zsort || zsortNeg) {
            // A failure leaves this and the remaining groups undrawn. No glBegin is open here, and
            // glmDrawOpacity still restores the attributes.
            if (!sortGroup(model, group, eye))
                return;
            order = group->sortedIndex;
        }
        const std::uint32_t n = group->numtriangles;
        glBegin(GL_TRIANGLES);
        for (std::uint32_t i = 0; i < n; ++i) {
            // A sorted order is nearest first, so GLM_ZSORT reads it from the end: with n = 3 it
            // takes places 2, 1, 0. The other modes read forwards.
            const std::uint32_t t = order[zsort ? n - 1 - i : i];
            sendTriangle(model, model->triangles[t], facet, smooth, texture);
        }
        glEnd();
    }
}

}  // namespace

void glmDraw(GlmModel* model, GLuint mode)
{
    glmDrawOpacity(model, mode, 1.0);
}

// Brackets the drawing with a push and a pop of the caller's attributes, so the texture, material
// and colour settings made below do not leak out. The early return comes before the push; any
// return added after it must pop first, or the attribute stack fills up.
void glmDrawOpacity(GlmModel* model, GLuint mode, double opacity)
{
    if (!model || !model->vertices)
        return;
    glPushAttrib(GL_CURRENT_BIT | GL_LIGHTING_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT |
                 GL_TEXTURE_BIT);
    if (opacity < 0.0) {
        opacity = 0.0;
        std::fputs("glmDrawOpacity() warning: opacity out of range [0,1]\n", stdout);
    } else if (opacity > 1.0) {
        opacity = 1.0;
        std::fputs("glmDrawOpacity() warning: opacity out of range [0,1]\n", stdout);
    }
    mode = reduceMode(mode, model);
    // With GL_COLOR_MATERIAL on, lighting takes its material colour from glColor, which is what
    // the colour mode sends. In material mode it must be off, or the current colour would override
    // what glMaterial sets. reduceMode has left at most one of the two bits.
    if (mode & GLM_COLOR)
        glEnable(GL_COLOR_MATERIAL);
    else if (mode & GLM_MATERIAL)
        glDisable(GL_COLOR_MATERIAL);
    glmLoadTextures(model);
    glmDrawTriangles(model, mode, static_cast<float>(opacity));
    glPopAttrib();
}

void glmComputeCentroids(GlmModel* model)
{
    // The flag makes later calls return at once, so the sorted draws can call this every time at
    // no real cost.
    if (model->centroidsDone)
        return;
    model->centroidsDone = true;
    for (std::uint32_t i = 0; i < model->numtriangles; ++i) {
        GlmTriangle& t = model->triangles[i];
        for (int a = 0; a < 3; ++a) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += model->vertices[3 * t.vindices[k] + a];
            t.centroid[a] = sum * 0.33333334f;
        }
    }
}

namespace {

void swapAt(float* keys, std::uint32_t* indices, int a, int b)
{
    const float k = keys[a];
    keys[a] = keys[b];
    keys[b] = k;
    const std::uint32_t i = indices[a];
    indices[a] = indices[b];
    indices[b] = i;
}

// Restores the heap rule, no parent smaller than its children 2r + 1 and 2r + 2, by swapping r
// with its larger child until neither is larger. bottom is the last index of the heap, inclusive,
// and c < bottom keeps keys[c + 1] inside it.
void siftDown(float* keys, std::uint32_t* indices, int r, int bottom)
{
    int c = 2 * r + 1;
    while (c <= bottom) {
        if (c < bottom && keys[c] < keys[c + 1])
            ++c;
        if (!(keys[r] < keys[c]))
            return;
        swapAt(keys, indices, r, c);
        r = c;
        c = 2 * r + 1;
    }
}

}  // namespace

// Builds a heap with the largest key on top, then repeatedly moves the top behind the shrinking
// heap. The loop stops at i = 2 and one comparison orders the last pair: 3, 1, 2 is already a
// heap, the loop makes it 2, 1, 3 and the final swap 1, 2, 3. Equal keys may change their relative
// order.
void glmHeapSort(float* keys, std::uint32_t* indices, int n)
{
    for (int r = n / 2 - 1; r >= 0; --r)
        siftDown(keys, indices, r, n - 1);
    for (int i = n - 1; i >= 2; --i) {
        swapAt(keys, indices, 0, i);
        siftDown(keys, indices, 0, i - 1);
    }
    if (n >= 2 && keys[0] > keys[1])
        swapAt(keys, indices, 0, 1);
}

float glmUnitizeSphere(GlmModel* model)
{
    if (!model || !model->vertices || model->numvertices == 0)
        return 1.0f;
    float* v = model->vertices;
    float lo[3], hi[3];
    for (int a = 0; a < 3; ++a)
        lo[a] = hi[a] = v[3 + a];
    for (std::uint32_t i = 2; i <= model->numvertices; ++i) {
        for (int a = 0; a < 3; ++a) {
            const float x = v[3 * i + a];
            if (x < lo[a])
                lo[a] = x;
            if (x > hi[a])
                hi[a] = x;
        }
    }
    float centre[3];
    for (int a = 0; a < 3; ++a)
        centre[a] = (hi[a] + lo[a]) / 2.0f;
    float radius = 0.0f;
    // One pass centres and measures, as the radius is taken from the moved position. Vertices at x
    // = 0 and x = 4 have centre 2, move to -2 and 2, give radius 2 and scale 0.5, and end at -1
    // and 1.
    for (std::uint32_t i = 1; i <= model->numvertices; ++i) {
        float* p = &v[3 * i];
        for (int a = 0; a < 3; ++a)
            p[a] -= centre[a];
        const float r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (r > radius)
            radius = r;
    }
    // Vertices that all coincide stay at the origin, unscaled.
    if (!(radius > 0.0f))
        return 1.0f;
    const float scale = 1.0f / radius;
    for (std::uint32_t i = 1; i <= model->numvertices; ++i) {
        for (int a = 0; a < 3; ++a)
            v[3 * i + a] *= scale;
    }
    return scale;
}

void glmVecAdd(const float* u, const float* v, float* w)
{
    for (int i = 0; i < 3; ++i)
        w[i] = u[i] + v[i];
}

void glmVecScale(float* v, float s)
{
    for (int i = 0; i < 3; ++i)
        v[i] *= s;
}

// Each component is read before its own result is written, so out may be p or d itself.
void glmVecAddScaled(const float* p, float s, const float* d, float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = p[i] + s * d[i];
}

namespace {

// Prints msg on stream unless one of glmDrawNormals' messages was printed before.
void normalsMessage(std::FILE* stream, const char* msg)
{
    if (g_glmNormalsWarned)
        return;
    g_glmNormalsWarned = true;
    std::fputs(msg, stream);
}

}  // namespace

// Draws lines from each triangle's centroid with GLM_FLAT, or from each of its corners with
// GLM_SMOOTH, so a vertex shared by several triangles gets a line from each. A mode with neither
// bit returns silently, even for a null model. Colour and lighting stay as the caller set them.
void glmDrawNormals(GlmModel* model, GLuint mode, float length)
{
    const bool flat = mode & GLM_FLAT;
    const bool smooth = mode & GLM_SMOOTH;
    if (!flat && !smooth)
        return;
    if (!model) {
        normalsMessage(stderr, "glmDrawNormals: input model is NULL.\n");
        return;
    }
    if (!model->vertices || model->numvertices == 0) {
        normalsMessage(stderr, "glmDrawNormals: no vertices in input model.\n");
        return;
    }
    if (flat && smooth) {
        normalsMessage(stderr,
                       "glmDrawNormals: contradictory mode; both GLM_FLAT and GLM_SMOOTH are on.\n");
        return;
    }
    if (flat && !glmHasFacetNormals(model)) {
        normalsMessage(stdout, "glmDrawNormals() warning: face normals rendering requested with no "
                               "facet normals defined.\n");
        return;
    }
    if (smooth && !glmHasNormals(model)) {
        normalsMessage(stdout, "glmDrawNormals() warning: vertex normals rendering requested with "
                               "no vertex normals defined.\n");
        return;
    }
    if (flat)
        glmComputeCentroids(model);
    glBegin(GL_LINES);
    for (GlmGroup* group = model->groups; group; group = group->next) {
        for (std::uint32_t i = 0; i < group->numtriangles; ++i) {
            const GlmTriangle& t = model->triangles[group->triangles[i]];
            float end[3];
            if (flat) {
                glmVecAddScaled(t.centroid, length, &model->facetnorms[3 * t.findex], end);
                glVertex3fv(t.centroid);
                glVertex3fv(end);
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                const float* p = &model->vertices[3 * t.vindices[k]];
                glmVecAddScaled(p, length, &model->normals[3 * t.nindices[k]], end);
                glVertex3fv(p);
                glVertex3fv(end);
            }
        }
    }
    glEnd();
}

// Compiles the drawing into a new display list that the caller must delete. A depth sort happens
// now, with the modelview matrix current at this moment, so the list keeps that order whatever the
// view is when it is called.
GLuint glmList(GlmModel* model, GLuint mode)
{
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glmDraw(model, mode);
    glEndList();
    return list;
}

namespace {

enum class Colour { Diffuse, Ambient, Specular };

void setColour(GlmModel* model, int materialID, Colour which, const float rgba[4])
{
    if (materialID != -1 &&
        (materialID < 0 || static_cast<std::uint32_t>(materialID) >= model->nummaterials)) {
        std::fputs("Err: materialID is out of range.\n", stderr);
        return;
    }
    // A half-open range: 2 gives 2 to 3 and sets one material, while -1 gives 0 to nummaterials,
    // which is no step at all for a model without materials.
    const std::uint32_t first = materialID == -1 ? 0 : static_cast<std::uint32_t>(materialID);
    const std::uint32_t last = materialID == -1 ? model->nummaterials : first + 1;
    for (std::uint32_t i = first; i < last; ++i) {
        GlmMaterial& m = model->materials[i];
        float* dst = which == Colour::Diffuse ? m.diffuse
                     : which == Colour::Ambient ? m.ambient
                                                : m.specular;
        std::memcpy(dst, rgba, 4 * sizeof(float));
    }
}

}  // namespace

void glmSetDiffuse(GlmModel* model, int materialID, const float rgba[4])
{
    setColour(model, materialID, Colour::Diffuse, rgba);
}

void glmSetAmbient(GlmModel* model, int materialID, const float rgba[4])
{
    setColour(model, materialID, Colour::Ambient, rgba);
}

void glmSetSpecular(GlmModel* model, int materialID, const float rgba[4])
{
    setColour(model, materialID, Colour::Specular, rgba);
}

void glmSetDiffuse4f(GlmModel* model, int materialID, float r, float g, float b, float a)
{
    const float rgba[4] = {r, g, b, a};
    setColour(model, materialID, Colour::Diffuse, rgba);
}

void glmSetAmbient4f(GlmModel* model, int materialID, float r, float g, float b, float a)
{
    const float rgba[4] = {r, g, b, a};
    setColour(model, materialID, Colour::Ambient, rgba);
}

void glmSetSpecular4f(GlmModel* model, int materialID, float r, float g, float b, float a)
{
    const float rgba[4] = {r, g, b, a};
    setColour(model, materialID, Colour::Specular, rgba);
}
