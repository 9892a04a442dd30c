#pragma once

// The model library: polygonal models read from Wavefront OBJ files and their MTL material
// libraries, textured, drawn (optionally depth-sorted), written back and reshaped.
//
// Vertex, normal, texture-coordinate and facet-normal arrays are 1-based: each holds one more
// element than its count and element 0 is never used (it stays zero, and stands for "not
// given" in a triangle's normal and texture indices). Triangle indices are 0-based.
// Fatal conditions (a malformed model or material file, a missing texture, no memory) print
// their message and end the process through fatalExit(1).

#include "common_package/glm/src/lut.h"

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Render-mode bits of drawing and writing.
constexpr GLuint GLM_NONE = 0;
constexpr GLuint GLM_FLAT = 1;          // facet normals
constexpr GLuint GLM_SMOOTH = 2;        // vertex normals
constexpr GLuint GLM_TEXTURE = 4;       // texture coordinates and material textures
constexpr GLuint GLM_COLOR = 8;         // the diffuse colour as the current colour
constexpr GLuint GLM_MATERIAL = 16;     // full material
constexpr GLuint GLM_OPACITY_RGB = 32;  // opacity scales all four colour components
constexpr GLuint GLM_ZSORT = 64;        // each group's triangles far to near
constexpr GLuint GLM_ZSORT_NEG = 128;   // near to far

// Size of the material's name and file-name fields.
constexpr int kGlmNameSize = 512;

struct GlmTriangle {
    std::uint32_t vindices[3];  // vertex indices
    std::uint32_t nindices[3];  // vertex-normal indices (0: not given)
    std::uint32_t tindices[3];  // texture-coordinate indices (0: not given)
    std::uint32_t findex;       // facet-normal index
    float centroid[3];          // mean of the corners, for the depth sort
};

struct GlmGroup {
    char* name;
    std::uint32_t numtriangles;
    std::uint32_t* triangles;    // indices into the model's triangles, in file order
    std::uint32_t material;      // index into the model's materials
    float* sortKeys;             // depth-sort keys, null until the first sorted draw
    std::uint32_t* sortedIndex;  // the group's triangles in the last sorted order
    GlmGroup* next;
};

struct GlmMaterial {
    char name[kGlmNameSize];
    float diffuse[4];
    float ambient[4];
    float specular[4];
    float shininess;  // OpenGL scale 0 to 128
    GLuint textureId;
    GLint texEnvMode;
    bool textureToLoad;
    signed char lutOption;  // 0 none, 1 "lut_pgm", 2 "lut_ppm", 3 "lut_both"
    char texEnvName[kGlmNameSize];
    char directory[kGlmNameSize];  // the OBJ file's directory, with its separator
    char textureFile[kGlmNameSize];
    char alphaFile[kGlmNameSize];
    char lutFile[kGlmNameSize];
    std::int16_t wrapS;
    std::int16_t wrapT;
};

struct GlmModel {
    char* pathname;
    char* mtllibname;  // as written on the "mtllib" line; null when none
    std::uint32_t numvertices;
    float* vertices;  // 3 per vertex, 1-based
    std::uint32_t numnormals;
    float* normals;  // 3 per normal, 1-based; null when none
    float normalAngle;
    std::uint32_t numtexcoords;
    float* texcoords;  // 2 per coordinate, 1-based; null when none
    std::uint32_t numfacetnorms;
    float* facetnorms;  // 3 per facet normal, 1-based; null until computed
    std::uint32_t numtriangles;
    GlmTriangle* triangles;
    std::uint32_t nummaterials;
    GlmMaterial* materials;  // material 0 is "default"
    std::uint32_t numgroups;
    GlmGroup* groups;  // most recently created first
    bool centroidsDone;
};

// ---- Reading and the model's lists ----

// A new model owned by the caller, or null when the file cannot be opened.
GlmModel* glmReadOBJ(const char* filename);
// The same without the reader's own messages (can't open, name not ending ".obj", memory).
GlmModel* glmReadOBJQuiet(const char* filename);
GlmModel* glmReadOBJEx(const char* filename, int quiet);
// Releases the model, with the GL textures of its materials (needs their GL context).
void glmDelete(GlmModel* model);
GlmGroup* glmFindGroup(GlmModel* model, const char* name);
GlmGroup* glmAddGroup(GlmModel* model, const char* name);
// Index of the first material of that name; 0 after a message when none has it.
std::uint32_t glmFindMaterial(GlmModel* model, const char* name);
// New string: path up to and including its last '/' or '\\'; empty when it has neither.
char* glmDirName(const char* path);
char* glmStrdup(const char* s);
int glmHasFacetNormals(const GlmModel* model);
int glmHasNormals(const GlmModel* model);
int glmHasTexCoords(const GlmModel* model);
int glmHasMaterials(const GlmModel* model);

// ---- Textures (need a current GL context) ----

void glmLoadTextures(GlmModel* model);
void glmLoadTexture(GlmMaterial* material, const char* texEnvName, const char* directory,
                    char lutOption, const char* lutFile, const char* textureFile,
                    const char* alphaFile);
void glmSetTexFilter(GLenum target, GLenum pname);
int glmNearestPow2(int n);

// ---- Drawing ----

void glmDraw(GlmModel* model, GLuint mode);
void glmDrawOpacity(GlmModel* model, GLuint mode, double opacity);
// Centres the bounding box at the origin and scales the farthest vertex to distance 1;
// returns the scale. A model without vertices is left alone and one whose vertices all
// coincide is moved to the origin unscaled; both return 1.
float glmUnitizeSphere(GlmModel* model);
void glmComputeCentroids(GlmModel* model);
// Sorts keys ascending, each index moving with its key.
void glmHeapSort(float* keys, std::uint32_t* indices, int n);
void glmDrawNormals(GlmModel* model, GLuint mode, float length);
GLuint glmList(GlmModel* model, GLuint mode);
// One colour of material materialID, or of every material with -1.
void glmSetDiffuse(GlmModel* model, int materialID, const float rgba[4]);
void glmSetAmbient(GlmModel* model, int materialID, const float rgba[4]);
void glmSetSpecular(GlmModel* model, int materialID, const float rgba[4]);
void glmSetDiffuse4f(GlmModel* model, int materialID, float r, float g, float b, float a);
void glmSetAmbient4f(GlmModel* model, int materialID, float r, float g, float b, float a);
void glmSetSpecular4f(GlmModel* model, int materialID, float r, float g, float b, float a);
void glmVecAdd(const float* u, const float* v, float* w);
void glmVecScale(float* v, float s);
void glmVecAddScaled(const float* p, float s, const float* d, float* out);

// ---- Writing ----

// To stream, or when stream is null to a new file of that name; comment may be null.
void glmWriteOBJ(GlmModel* model, std::FILE* stream, const char* filename, GLuint mode,
                 const char* comment);
void glmWriteOBJToStream(GlmModel* model, std::FILE* stream, GLuint mode,
                         const char* comment = nullptr);
void glmWriteOBJToFile(GlmModel* model, const char* filename, GLuint mode,
                       const char* comment = nullptr);
// The materials to mtllibname in the directory of modelpath (as it stands when modelpath is
// null).
void glmWriteMTL(GlmModel* model, const char* modelpath, const char* mtllibname);

// ---- Geometry ----

float glmUnitize(GlmModel* model);
void glmCenter(GlmModel* model);
void glmRange(GlmModel* model, float rangeX[2], float rangeY[2], float rangeZ[2]);
void glmDimensions(GlmModel* model, float dimensions[3]);
void glmScale(GlmModel* model, float scale);
// m in OpenGL's column order.
void glmTransform(GlmModel* model, const float m[16]);
void glmReverseWinding(GlmModel* model);
void glmFacetNormals(GlmModel* model);
void glmVertexNormals(GlmModel* model, float angle);
void glmLinearTexture(GlmModel* model);
void glmSpheremapTexture(GlmModel* model);
float glmMax(float a, float b);
float glmAbs(float f);
float glmDot(const float* u, const float* v);
void glmCross(const float* u, const float* v, float* n);
void glmNormalize(float* v);
void glmTransposeMatrix(const float in[16], float out[16]);
void glmTransformPoint(const float m[16], float p[3]);

// ---- Welding, subdivision, point tests and repair ----

// Installs the library's allocate and release functions (null restores the standard pair).
void glmSetMemFuncs(void* (*allocFn)(std::size_t), void (*freeFn)(void*));
float* glmWeldVectors(float* vectors, std::uint32_t* count, float epsilon);
void glmWeld(GlmModel* model, float epsilon);
bool glmEqual(const float* u, const float* v, float epsilon);
int glmPointInside(GlmModel* model, const float point[3]);
float glmPointDistance(GlmModel* model, const float point[3]);
void glmSubdivide4(GlmModel* model, float displacement);
void* myRealloc(void* data, std::size_t origsize, std::size_t newsize);
std::uint32_t glmCountGroupTriangles(const GlmModel* model);
void glmSetTexWarpMode(GlmModel* model, const char* name, GLint wrapS, GLint wrapT);
int glmSetTexture(GlmModel* model, const char* name, const char* textureFile,
                  const char* alphaFile, GLenum envMode);
void glmFlipFacetNormals(GlmModel* model);
void glmFlipNormals(GlmModel* model);
void glmFlipAllNormals(GlmModel* model);
int glmIsTextured(const GlmModel* model);
void glmRemoveDegenerateTriangles(GlmModel* model);
void glmRemoveDuplicateVertices(GlmModel* model);
void glmOrientFaces(GlmModel* model);
bool glmIsPlanar(GlmModel* model, float epsilon);
void glmVecSub(const float* u, const float* v, float* w);
void glmVecCopy(float* dst, const float* src);
float glmLength(const float* v);
float glmDistance(const float* u, const float* v);
