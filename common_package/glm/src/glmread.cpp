// Reading OBJ files and their MTL material libraries, in two passes each: the first counts,
// the second fills arrays allocated once at their final size.

#include "common_package/glm/src/glm.h"
#include "common_package/glm/src/glmstate.h"
#include "common_package/glm/src/wordreader.h"

#include "foundation/deflatezip.h"
#include "foundation/fatal.h"
#include "foundation/fileptr.h"
#include "foundation/textline.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

// Turns an OBJ file into a GlmModel by running over the text twice with one GlmWordReader. The
// first pass counts elements, creates the groups and loads the material library; glmReadOBJEx then
// allocates the arrays, rewinds, and the second pass fills them. Both passes must recognise keys,
// names and faces alike, so they share the same helpers. Vertices, normals and texture coordinates
// are stored from slot 1, which leaves index 0 free to mean "none". An OBJ file that can't be
// opened yields null, while malformed content ends the process.
constexpr std::size_t kWord = GlmWordReader::kWordSize;
constexpr std::size_t kLine = 512;  // property and texture lines of a material library

// Lets unique_ptr free a model through glmDelete, because its arrays, names and groups are
// separate allocations that a plain delete would leave behind.
struct ModelDeleter {
    void operator()(GlmModel* m) const { glmDelete(m); }
};
using ModelPtr = std::unique_ptr<GlmModel, ModelDeleter>;

// Text that is too long is cut to cap - 1 characters, and the result is terminated either way.
void copyBounded(char* dst, const char* src, std::size_t cap)
{
    std::snprintf(dst, cap, "%s", src);
}

// A name from the rest of the line: its second word when it has two or more, else its first
// (empty when it has none).
void twoWordName(GlmWordReader& in, char* name)
{
    char line[kWord];
    in.restOfLine(line, sizeof line);
    const char* cursor = line;
    char first[kWord], second[kWord];
    const bool one = scanWord(&cursor, first, sizeof first) != WordScan::None;
    const bool two = one && scanWord(&cursor, second, sizeof second) != WordScan::None;
    std::strcpy(name, two ? second : one ? first : "");
}

// A group name is the rest of the line as it stands, with the blank after the key.
void groupName(GlmWordReader& in, char* name)
{
    in.restOfLine(name, kWord);
}

// ---- Faces ----

enum class FaceForm { Vertex, VertexNormal, VertexTexNormal, VertexTex };

// Indices are kept wide and signed so that negative or huge values survive until checkedIndex can
// reject them. The flags separate a part that was absent from one written as 0.
struct Corner {
    long long v, t, n;
    bool hasT, hasN;
};

// An optional sign and decimal digits, as a formatted "%d" reads them. Values beyond any count
// saturate, so they still read as out of range.
bool scanInt(const char*& p, long long* out)
{
    const char* s = p;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*s)))
        return false;
    long long v = 0;
    for (; std::isdigit(static_cast<unsigned char>(*s)); ++s) {
        // Once v reaches 2^40 further digits are consumed but not added. The value then stays
        // below about 1.1e13, so it can't overflow a long long, yet it still exceeds any 32-bit
        // count.
        if (v < (1LL << 40))
            v = v * 10 + (*s - '0');
    }
    *out = negative ? -v : v;
    p = s;
    return true;
}

// Moves the cursor past the literal only when it matches, so a failed attempt consumes nothing.
bool matchText(const char*& p, const char* lit)
{
    const std::size_t n = std::strlen(lit);
    if (std::strncmp(p, lit, n) != 0)
        return false;
    p += n;
    return true;
}

// The corner in the face's form; the number of items read, as the form's scan format counts
// them ("%d//%d", "%d/%d/%d", "%d/%d", "%d").
int scanCorner(const char* w, FaceForm form, Corner* c)
{
    *c = Corner{0, 0, 0, false, false};
    const char* p = w;
    if (!scanInt(p, &c->v))
        return 0;
    switch (form) {
    case FaceForm::Vertex:
        return 1;
    case FaceForm::VertexNormal:
        if (!matchText(p, "//") || !scanInt(p, &c->n))
            return 1;
        c->hasN = true;
        return 2;
    case FaceForm::VertexTexNormal:
        if (!matchText(p, "/") || !scanInt(p, &c->t))
            return 1;
        c->hasT = true;
        if (!matchText(p, "/") || !scanInt(p, &c->n))
            return 2;
        c->hasN = true;
        return 3;
    case FaceForm::VertexTex:
        if (!matchText(p, "/") || !scanInt(p, &c->t))
            return 1;
        c->hasT = true;
        return 2;
    }
    return 0;
}

// The first corner decides the form for the whole face. The order of tests matters: "5/2/7" would
// also pass as a pair, so the triple is tried first. "3//4" gives VertexNormal, "3/4" gives
// VertexTex, and anything else falls back to a plain vertex.
FaceForm faceForm(const char* w)
{
    Corner c;
    if (std::strstr(w, "//"))
        return FaceForm::VertexNormal;
    if (scanCorner(w, FaceForm::VertexTexNormal, &c) == 3)
        return FaceForm::VertexTexNormal;
    if (scanCorner(w, FaceForm::VertexTex, &c) == 2)
        return FaceForm::VertexTex;
    return FaceForm::Vertex;
}

// Reads the face after its "f" key and hands each triangle of its fan to onTriangle(c0, c1,
// c2). A face of fewer than three vertices ends the process.
template <typename OnTriangle>
void readFace(GlmWordReader& in, const char* filename, OnTriangle onTriangle)
{
    // Taken before any corner is read, so the message names the line where the face starts even if
    // reading moves on.
    const int line = in.line();
    char w[kWord];
    const bool any = in.word(w, sizeof w);
    const FaceForm form = faceForm(w);
    Corner c0, c1, c2;
    if (!any || !scanCorner(w, form, &c0) || !in.word(w, sizeof w) || !scanCorner(w, form, &c1) ||
        !in.word(w, sizeof w) || !scanCorner(w, form, &c2)) {
        std::fprintf(stderr, "glmReadOBJ(): face with fewer than three vertices in line %d of \"%s\".\n",
                     line, filename);
        fatalExit(1);
    }
    onTriangle(c0, c1, c2);
    // Corners are taken until a word doesn't start with an integer. That word is the next key, so
    // it is pushed back for the caller's loop, and callers must not skip a line after a face. The
    // end of a line doesn't end the face.
    while (in.word(w, sizeof w)) {
        Corner c;
        if (!scanCorner(w, form, &c)) {
            in.unread(w);
            break;
        }
        // The first corner stays fixed while the other two slide along. Corners 1 2 3 4 give
        // triangles (1, 2, 3) and (1, 3, 4), so n corners make n - 2 triangles.
        c1 = c2;
        c2 = c;
        onTriangle(c0, c1, c2);
    }
}

// The second pass must meet what the first counted; it can only differ when the file changes
// while it is read.
[[noreturn]] void fileChanged(const char* filename)
{
    std::fprintf(stderr, "glmReadOBJ(): \"%s\" changed while it was read.\n", filename);
    fatalExit(1);
}

// A vertex index must name a vertex; a texture or normal index of 0 stands for none, as the
// writer puts it for a corner that never had one.
std::uint32_t checkedIndex(long long index, std::uint32_t count, const char* kind, int line,
                           const char* filename, bool zeroIsNone = false)
{
    // Only callers that pass zeroIsNone get this exemption; a vertex index of 0 falls through to
    // the range error.
    if (index == 0 && zeroIsNone)
        return 0;
    // Negative indices, which OBJ uses to count back from the latest element, are refused here
    // too. With a count of 0 no index passes.
    if (index < 1 || index > static_cast<long long>(count)) {
        std::fprintf(stderr, "glmReadOBJ(): %s index %lld out of range 1 to %u in line %d of \"%s\".\n",
                     kind, index, count, line, filename);
        fatalExit(1);
    }
    return static_cast<std::uint32_t>(index);
}

void countUp(std::uint32_t* count, const char* what, const char* filename)
{
    // Stopping at UINT32_MAX - 1 leaves room for the second pass's one-based counters, which end
    // at count + 1, to finish without wrapping.
    if (*count == UINT32_MAX - 1) {
        std::fprintf(stderr, "glmReadOBJ(): too many %s in \"%s\".\n", what, filename);
        fatalExit(1);
    }
    ++*count;
}

// ---- Material library ----

void initMaterial(GlmMaterial* m)
{
    // Clearing the whole record first also empties the file names that no later line here sets.
    std::memset(m, 0, sizeof *m);
    std::strcpy(m->name, "default");
    // These three colours equal OpenGL's own initial material values, with alpha as the fourth
    // component.
    const float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    const float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(m->diffuse, diffuse, sizeof diffuse);
    std::memcpy(m->ambient, ambient, sizeof ambient);
    std::memcpy(m->specular, specular, sizeof specular);
    // Already on OpenGL's 0 to 128 scale, the one glmReadMTL converts "N" values to.
    m->shininess = 65.0f;
    // Zero means there is no texture, and glmReleaseMaterials skips such a material.
    m->textureId = 0;
    m->texEnvMode = GL_MODULATE;
    m->textureToLoad = false;
    m->lutOption = 0;
    m->wrapS = GL_REPEAT;
    m->wrapT = GL_REPEAT;
}

// The format needs one %s when b is null and two when it is given.
[[noreturn]] void badTextureLine(const char* fmt, const char* a, const char* b = nullptr)
{
    if (b)
        std::fprintf(stderr, fmt, a, b);
    else
        std::fprintf(stderr, fmt, a);
    fatalExit(1);
}

// The "Td" line: [lut_pgm|lut_ppm|lut_both lutfile] env texture [alpha].
void readTextureLine(GlmModel* model, GlmMaterial* m, const char* libname, GlmWordReader& in)
{
    char line[kLine];
    in.restOfLine(line, sizeof line);
    const char* cursor = line;
    char item[kLine];
    bool have = scanWord(&cursor, item, sizeof item) != WordScan::None;
    // Any word starting with "lut" must be one of the three known options, so a misspelt one is
    // reported as such and isn't taken for a texture environment.
    if (have && std::strncmp(item, "lut", 3) == 0) {
        int option = 0;
        if (std::strcmp(item, "lut_pgm") == 0)
            option = 1;
        else if (std::strcmp(item, "lut_ppm") == 0)
            option = 2;
        else if (std::strcmp(item, "lut_both") == 0)
            option = 3;
        else
            badTextureLine("Err (GLM): unknown lut option [%s] in material [%s]\n", item, libname);
        if (scanWord(&cursor, item, sizeof item) == WordScan::None)
            badTextureLine("Err (GLM): missing lut file in material [%s]\n", libname);
        m->lutOption = static_cast<signed char>(option);
        copyBounded(m->lutFile, item, sizeof m->lutFile);
        std::printf("- LUT option [%d] using file [%s]\n", option, m->lutFile);
        // Reads ahead so that, with or without a lut part, item holds the environment word from
        // here on. In "lut_ppm a.ppm decal b.ppm", item is now "decal".
        have = scanWord(&cursor, item, sizeof item) != WordScan::None;
    }
    if (!have)
        badTextureLine("Err (GLM): missing tex env in material [%s].\n\n", libname);
    if (std::strcmp(item, "blend") != 0 && std::strcmp(item, "modulate") != 0 &&
        std::strcmp(item, "decal") != 0 && std::strcmp(item, "replace") != 0)
        badTextureLine("Err (GLM): unknown tex env [%s] in material [%s]\n", item, libname);
    // Only the name is recorded; texEnvMode keeps the value set by initMaterial.
    copyBounded(m->texEnvName, item, sizeof m->texEnvName);
    if (scanWord(&cursor, item, sizeof item) == WordScan::None)
        badTextureLine("Err (GLM): missing texture file in material [%s].\n\n", libname);
    // The directory is that of the OBJ file, taken from model->pathname, so texture names are
    // recorded relative to the model. glmDirName allocates its result, hence the glmRelease
    // deleter.
    std::unique_ptr<char, void (*)(void*)> dir(glmDirName(model->pathname), glmRelease);
    copyBounded(m->directory, dir.get(), sizeof m->directory);
    copyBounded(m->textureFile, item, sizeof m->textureFile);
    if (scanWord(&cursor, item, sizeof item) != WordScan::None)
        copyBounded(m->alphaFile, item, sizeof m->alphaFile);
    else
        m->alphaFile[0] = '\0';
    // Nothing is loaded here: the flag records that a texture is wanted, and textureId is left
    // alone.
    m->textureToLoad = true;
}

void readColour(GlmWordReader& in, float* colour)
{
    char line[kLine];
    in.restOfLine(line, sizeof line);
    // Starting from the present colour keeps any component the line doesn't supply. "0.5" alone
    // changes only red, and an empty line changes nothing.
    float c[4] = {colour[0], colour[1], colour[2], colour[3]};
    const int n = std::sscanf(line, "%f %f %f %f", &c[0], &c[1], &c[2], &c[3]);
    // Three numbers make the colour opaque, whatever alpha it had; a fourth number sets alpha
    // itself.
    if (n == 3)
        c[3] = 1.0f;
    std::memcpy(colour, c, sizeof c);
}

void glmReadMTL(GlmModel* model, const char* name)
{
    // The library is looked up beside the OBJ file, so pathname must be set before this runs. The
    // two parts are joined without adding a separator, so the directory text has to bring its own.
    std::unique_ptr<char, void (*)(void*)> dir(glmDirName(model->pathname), glmRelease);
    const std::size_t dirLen = std::strlen(dir.get());
    std::unique_ptr<char, void (*)(void*)> path(
        static_cast<char*>(glmAllocOrDie(dirLen + std::strlen(name) + 1)), glmRelease);
    std::strcpy(path.get(), dir.get());
    std::strcat(path.get(), name);

    FilePtr file(OpenDeflateZip(path.get(), "r"));
    // Unlike a missing OBJ file, a missing library ends the process.
    if (!file) {
        std::fprintf(stderr, "glmReadMTL() failed: can't open material file \"%s\".\n", path.get());
        fatalExit(1);
    }
    GlmWordReader in(file.get());
    char w[kWord];

    // Starts at 1 because slot 0 is kept for the default material. Two named materials give a
    // count of 3 and occupy slots 1 and 2.
    std::uint32_t count = 1;
    while (in.word(w, sizeof w)) {
        // Any key beginning with a lower-case n counts as a material. The switch in the second
        // loop uses the same test, and the two must stay in step or the slots won't match.
        if (w[0] == 'n')
            countUp(&count, "materials", path.get());
        in.skipLine();
    }

    // A later library replaces an earlier one entirely; their materials are not merged.
    glmReleaseMaterials(model);
    model->materials = glmNewArray<GlmMaterial>(count);
    model->nummaterials = count;
    for (std::uint32_t i = 0; i < count; ++i)
        initMaterial(&model->materials[i]);

    in.rewind();
    // Properties that come before the first named material therefore alter the default in slot 0.
    std::uint32_t current = 0;
    while (in.word(w, sizeof w)) {
        GlmMaterial* m = &model->materials[current];
        switch (w[0]) {
        case 'n': {
            char matName[kWord];
            twoWordName(in, matName);
            // The index moves before the name is stored, and m still points at the previous
            // material, so the name is written through the array. The check stops a write past the
            // allocation.
            if (++current >= count)
                fileChanged(path.get());
            copyBounded(model->materials[current].name, matName, kGlmNameSize);
            break;
        }
        case 'N': {
            char line[kLine];
            in.restOfLine(line, sizeof line);
            float shininess;
            // Maps 0 to 1000 onto 0 to 128, so 500 becomes 64. Values outside that range aren't
            // clamped, and an unreadable number keeps the default.
            if (std::sscanf(line, "%f", &shininess) == 1)
                m->shininess = static_cast<float>(shininess / 1000.0 * 128.0);
            break;
        }
        case 'K':
            if (w[1] == 'a')
                readColour(in, m->ambient);
            else if (w[1] == 'd')
                readColour(in, m->diffuse);
            else if (w[1] == 's')
                readColour(in, m->specular);
            else
                in.skipLine();
            break;
        case 'T':
            readTextureLine(model, m, name, in);
            break;
        default:
            in.skipLine();
            break;
        }
    }
}

// ---- OBJ passes ----

using GroupSizes = std::unordered_map<const GlmGroup*, std::uint32_t>;

// Counts everything and reads the material library; sizes[g] receives each group's count.
void glmFirstPass(GlmModel* model, GlmWordReader& in, const char* filename, GroupSizes* sizes)
{
    std::uint32_t numvertices = 0, numnormals = 0, numtexcoords = 0, numtriangles = 0;
    // Created up front so that faces before any "g" line have a group, and so that the second pass
    // can count on finding it.
    GlmGroup* group = glmAddGroup(model, "default");
    char w[kWord];
    while (in.word(w, sizeof w)) {
        switch (w[0]) {
        case '#':
            in.skipLine();
            break;
        case 'v':
            if (w[1] == '\0')
                countUp(&numvertices, "vertices", filename);
            else if (w[1] == 'n')
                countUp(&numnormals, "normals", filename);
            else if (w[1] == 't')
                countUp(&numtexcoords, "texture coordinates", filename);
            else {
                // An unknown key starting with v, such as "vp", is fatal in this pass.
                std::printf("glmFirstPass(): Unknown token \"%s\".\n", w);
                fatalExit(1);
            }
            in.skipLine();
            break;
        case 'm': {
            char name[kWord];
            twoWordName(in, name);
            // With several library lines the last name is the one kept, matching the materials
            // that glmReadMTL leaves in place.
            glmRelease(model->mtllibname);
            model->mtllibname = glmStrdup(name);
            glmReadMTL(model, name);
            break;
        }
        // Material names are resolved in the second pass, when the library has been loaded even if
        // its line comes later in the file.
        case 'u':
            in.skipLine();
            break;
        case 'g': {
            char name[kWord];
            groupName(in, name);
            // A repeated name returns to the same group, so its triangles add up across separate
            // sections.
            group = glmAddGroup(model, name);
            break;
        }
        case 'f':
            // Counts triangles after fanning, not faces: a four-cornered face adds 2. The group is
            // captured by reference, so the count goes to whichever one is current.
            readFace(in, filename, [&](const Corner&, const Corner&, const Corner&) {
                countUp(&numtriangles, "triangles", filename);
                ++group->numtriangles;
            });
            break;
        default:
            in.skipLine();
            break;
        }
    }
    model->numvertices = numvertices;
    model->numnormals = numnormals;
    model->numtexcoords = numtexcoords;
    model->numtriangles = numtriangles;
    for (GlmGroup* g = model->groups; g; g = g->next) {
        g->triangles = glmNewArray<std::uint32_t>(g->numtriangles);
        (*sizes)[g] = g->numtriangles;
        // The count is moved to sizes and reset because the second pass reuses numtriangles as its
        // fill position, with the saved figure as the limit.
        g->numtriangles = 0;
    }
}

// An n of 3 reads three values and any other n reads two. Extra numbers on the line, such as a
// fourth vertex component, are ignored, and values that can't be read leave their slots as they
// were.
void readFloats(GlmWordReader& in, float* out, int n)
{
    char line[kLine];
    in.restOfLine(line, sizeof line);
    if (n == 3)
        std::sscanf(line, "%f %f %f", &out[0], &out[1], &out[2]);
    else
        std::sscanf(line, "%f %f", &out[0], &out[1]);
}

void glmSecondPass(GlmModel* model, GlmWordReader& in, const char* filename,
                   const GroupSizes& capacity)
{
    GlmGroup* group = glmFindGroup(model, "default");
    // Slot 0, the default material, applies until the first "usemtl" line.
    std::uint32_t material = 0;
    // The first three start at 1 to match OBJ numbering, so file indices can be used unchanged;
    // triangles are numbered from 0.
    std::uint32_t nextV = 1, nextN = 1, nextT = 1, nextTriangle = 0;
    char w[kWord];
    while (in.word(w, sizeof w)) {
        switch (w[0]) {
        case 'v':
            if (w[1] == '\0') {
                // Checked before the write, since the array was sized from the first count.
                if (nextV > model->numvertices)
                    fileChanged(filename);
                readFloats(in, &model->vertices[3 * nextV++], 3);
            } else if (w[1] == 'n') {
                if (nextN > model->numnormals)
                    fileChanged(filename);
                readFloats(in, &model->normals[3 * nextN++], 3);
            } else if (w[1] == 't') {
                if (nextT > model->numtexcoords)
                    fileChanged(filename);
                readFloats(in, &model->texcoords[2 * nextT++], 2);
            } else {
                in.skipLine();
            }
            break;
        case 'u': {
            char name[kWord];
            twoWordName(in, name);
            material = glmFindMaterial(model, name);
            // A group holds one material, so a second "usemtl" inside it changes the material of
            // the whole group, including triangles already added.
            group->material = material;
            break;
        }
        case 'g': {
            char name[kWord];
            groupName(in, name);
            group = glmFindGroup(model, name);
            if (!group)
                fileChanged(filename);
            // The current material carries over into the next group. Going back to an earlier
            // group gives it the material in force now, in place of the one it had.
            group->material = material;
            break;
        }
        case 'f': {
            const int line = in.line();
            readFace(in, filename, [&](const Corner& c0, const Corner& c1, const Corner& c2) {
                // Three limits guard the writes below: the model's total, the group being known,
                // and that group's own capacity. The total alone would not notice triangles that
                // had moved from one group to another.
                const auto cap = capacity.find(group);
                if (nextTriangle >= model->numtriangles || cap == capacity.end() ||
                    group->numtriangles >= cap->second)
                    fileChanged(filename);
                GlmTriangle* t = &model->triangles[nextTriangle];
                const Corner* corners[3] = {&c0, &c1, &c2};
                for (int k = 0; k < 3; ++k) {
                    const Corner& c = *corners[k];
                    // The limit is the count for the whole file, so a face may refer to a vertex
                    // that is defined further down.
                    t->vindices[k] = checkedIndex(c.v, model->numvertices, "vertex", line, filename);
                    // A corner without this part gets 0, the same value as one that spells out 0.
                    t->tindices[k] = c.hasT ? checkedIndex(c.t, model->numtexcoords,
                                                           "texture coordinate", line, filename,
                                                           true)
                                            : 0;
                    t->nindices[k] = c.hasN ? checkedIndex(c.n, model->numnormals, "normal",
                                                           line, filename, true)
                                            : 0;
                }
                // Groups store positions in model->triangles, not copies. If the third triangle of
                // the file is the first of its group, the group's entry 0 is 2.
                group->triangles[group->numtriangles++] = nextTriangle++;
            });
            break;
        }
        default:  // '#', "mtllib" and everything else
            in.skipLine();
            break;
        }
    }
}

// The match is case-sensitive, so "a.OBJ" fails it. The length test comes first to keep name + n -
// 4 inside the string. The result only decides whether a warning is printed.
bool endsWithObj(const char* name)
{
    const std::size_t n = std::strlen(name);
    return n >= 4 && std::strcmp(name + n - 4, ".obj") == 0;
}

}  // namespace

// The caller owns the returned model and frees it with glmDelete. The quiet flag silences the two
// messages printed here and is passed on to the array allocations, but the parsing errors are
// printed regardless.
GlmModel* glmReadOBJEx(const char* filename, int quiet)
{
    FilePtr file(OpenDeflateZip(filename, "r"));
    if (!file) {
        if (!quiet)
            std::fprintf(stderr, "glmReadOBJ() failed: can't open objfile \"%s\".\n", filename);
        return nullptr;
    }
    if (!quiet && !endsWithObj(filename))
        std::fputs("Warning: glmReadOBJ() : input file does not end with .obj\n\n", stderr);

    ModelPtr model(glmNewArray<GlmModel>(1, quiet));
    // Has to precede the first pass, because glmReadMTL derives the library's directory from it.
    model->pathname = glmStrdup(filename);

    GlmWordReader in(file.get());
    GroupSizes sizes;
    glmFirstPass(model.get(), in, filename, &sizes);

    // The extra element is the unused slot 0: 8 vertices take 27 floats, with the data in
    // positions 3 to 26. Widening to size_t before the arithmetic keeps large counts from wrapping
    // at 32 bits.
    model->vertices = glmNewArray<float>(3 * (std::size_t{model->numvertices} + 1), quiet);
    model->triangles = glmNewArray<GlmTriangle>(model->numtriangles, quiet);
    // Skipped when the file has no normals, so no array is made just for slot 0.
    if (model->numnormals)
        model->normals = glmNewArray<float>(3 * (std::size_t{model->numnormals} + 1), quiet);
    if (model->numtexcoords)
        model->texcoords = glmNewArray<float>(2 * (std::size_t{model->numtexcoords} + 1), quiet);

    // Returns the same reader to the start; without it the second pass would meet the end of the
    // file at once and leave the arrays unfilled.
    in.rewind();
    glmSecondPass(model.get(), in, filename, sizes);
    // Gives up the unique_ptr's ownership so that the finished model outlives this call.
    return model.release();
}

GlmModel* glmReadOBJ(const char* filename)
{
    return glmReadOBJEx(filename, 0);
}

// Null is then the only sign that the file couldn't be opened.
GlmModel* glmReadOBJQuiet(const char* filename)
{
    return glmReadOBJEx(filename, 1);
}
