// The model record: groups, materials, names, and its release.

#include "common_package/glm/src/glm.h"
#include "common_package/glm/src/glmstate.h"
#include "foundation/helpers.h"

#include <cstring>

// Builds and tears down the heap storage of a GlmModel, and answers simple questions about what it
// holds. Strings and groups come from the glm allocation helpers, and glmDelete hands each one
// back through glmRelease. Groups form a singly linked list headed by model->groups, while
// materials sit in an array addressed by index. Lookups in both are linear and compare names
// exactly.
char* glmStrdup(const char* s)
{
    if (!s)
        return nullptr;
    const std::size_t n = std::strlen(s) + 1;
    char* copy = static_cast<char*>(glmAllocOrDie(n));
    std::memcpy(copy, s, n);
    return copy;
}

char* glmDirName(const char* path)
{
    const std::size_t n = directoryLength(path);
    char* dir = static_cast<char*>(glmAllocOrDie(n + 1));
    std::memcpy(dir, path, n);
    dir[n] = '\0';
    return dir;
}

// Textures are deleted before the array, because their ids live inside it. Pointer and count are
// both reset, so the model can take a new library or be released again. glDeleteTextures acts on
// the current OpenGL context.
void glmReleaseMaterials(GlmModel* model)
{
    if (model->materials) {
        for (std::uint32_t i = 0; i < model->nummaterials; ++i) {
            if (model->materials[i].textureId)
                glDeleteTextures(1, &model->materials[i].textureId);
        }
    }
    glmRelease(model->materials);
    model->materials = nullptr;
    model->nummaterials = 0;
}

GlmGroup* glmFindGroup(GlmModel* model, const char* name)
{
    for (GlmGroup* g = model->groups; g; g = g->next) {
        if (std::strcmp(name, g->name) == 0)
            return g;
    }
    return nullptr;
}

// A name already in the list returns its existing group, so numgroups counts distinct names. A new
// group goes to the front: adding "a" then "b" leaves the list as b, a.
GlmGroup* glmAddGroup(GlmModel* model, const char* name)
{
    GlmGroup* group = glmFindGroup(model, name);
    if (group)
        return group;
    group = glmNewArray<GlmGroup>(1);
    group->name = glmStrdup(name);
    group->next = model->groups;
    model->groups = group;
    ++model->numgroups;
    return group;
}

// A miss returns 0, the same value as a match in slot 0, so callers can't tell them apart; the
// printed line is the only sign.
std::uint32_t glmFindMaterial(GlmModel* model, const char* name)
{
    for (std::uint32_t i = 0; i < model->nummaterials; ++i) {
        if (std::strcmp(model->materials[i].name, name) == 0)
            return i;
    }
    std::printf("glmFindMaterial():  can't find material \"%s\".\n", name);
    return 0;
}

// The answer needs both the array and a nonzero count.
int glmHasFacetNormals(const GlmModel* model)
{
    return model->facetnorms && model->numfacetnorms ? 1 : 0;
}

int glmHasNormals(const GlmModel* model)
{
    return model->normals && model->numnormals ? 1 : 0;
}

int glmHasTexCoords(const GlmModel* model)
{
    return model->texcoords && model->numtexcoords ? 1 : 0;
}

int glmHasMaterials(const GlmModel* model)
{
    return model->mtllibname && model->nummaterials ? 1 : 0;
}

void glmDelete(GlmModel* model)
{
    if (!model)
        return;
    glmRelease(model->pathname);
    glmRelease(model->mtllibname);
    glmRelease(model->vertices);
    glmRelease(model->normals);
    glmRelease(model->texcoords);
    glmRelease(model->facetnorms);
    glmRelease(model->triangles);
    glmReleaseMaterials(model);
    GlmGroup* group = model->groups;
    while (group) {
        // The link is saved first, since the group that holds it is released before the loop moves
        // on.
        GlmGroup* next = group->next;
        glmRelease(group->name);
        glmRelease(group->triangles);
        glmRelease(group->sortKeys);
        glmRelease(group->sortedIndex);
        glmRelease(group);
        group = next;
    }
    glmRelease(model);
}

std::uint32_t glmCountGroupTriangles(const GlmModel* model)
{
    std::uint32_t n = 0;
    for (const GlmGroup* g = model->groups; g; g = g->next)
        n += g->numtriangles;
    return n;
}
