#pragma once

#include <GL/gl.h>

#include <cstddef>

#include "foundation/powervec.h"

// A set of coloured, textured sprites at power-scaled positions, read from particle files
// ("PARTICLE" header) or made at random, drawn as points or eye-facing sprites in list
// order, in back-to-front order from a BSP tree, or sorted by depth.

// One particle of a set.
struct Particle {
    PowerVec pos;       // position as read: (x, y, z) x 10^p metres, not normalised
    float color[4];     // RGBA in [0, 1]
    double size;        // diameter in units of 10^sizeExp metres
    double sizeExp;     // power of ten of the size
    GLuint texName;     // texture of the sprite, an entry of the set's texture table
    PowerVec velocity;  // velocity for animation
    double startTime;   // start time for animation, 0 when read
    PowerVec currPos;   // the position drawn, sorted and partitioned; pos unless animated
    float texRatio;     // fraction of the texture that the visible sprite fills
    PowerVec eyeRel;    // scratch of drawing: unit direction from the eye, log10 distance
    bool valid;         // only valid particles are drawn
};

// The public copy of a particle.
struct ParticleInfo {
    PowerVec pos;
    float color[4];
    double size;
    double sizeExp;
    GLuint texName;
    float texRatio;
    PowerVec velocity;
    double startTime;
    bool valid;
};

// One node of the BSP tree over particle indices.
struct BSPNode {
    double plane[4];     // unit normal and offset d >= 0 in metres: normal . X = d
    BSPNode* front;      // particles with normal . X > d
    BSPNode* back;       // the others
    int isLeaf;          // 1: a leaf holding one particle
    int particleIndex;   // the leaf's particle, -1 for an inner node
};

// Elapsed animation time of a particle: (time, startTime) -> time.
using ParticleTimeFunc = double (*)(double time, double startTime);

// Render modes: mode & 3 selects the style, 4 turns the depth test on, 8 depth writes off.
constexpr int kParticlePoints = 0;        // points in list order
constexpr int kParticleBSPPoints = 1;     // points in BSP order
constexpr int kParticleBSPSprites = 2;    // sprites in BSP order
constexpr int kParticleSortedSprites = 3; // sprites sorted by depth
constexpr int kParticleDepthTest = 4;
constexpr int kParticleNoDepthWrite = 8;

class ParticleList {
public:
    // Also installs malloc and free as the image-file readers' allocation pair.
    ParticleList();
    // Releases everything, deleting the OpenGL textures of the table.
    ~ParticleList();
    ParticleList(const ParticleList&) = delete;
    ParticleList& operator=(const ParticleList&) = delete;

    // --- Particle files ---
    // Reads (appends) a particle file, plain or packed; needs a current OpenGL context.
    // The particle count of the file's header, or -1 with the set unchanged. quiet silences
    // the messages about an unopenable file and a bad header.
    int read(const char* filename, bool quiet);
    // A debug listing (not readable by read): the number of particles written, or -1.
    int write(const char* filename);

    // --- Settings and particles ---
    void setParticleScale(double inParticleScale);
    void setZRange(double inLogScaleNear, double inLogScaleFar);
    // 1, or -1 after a message when i is out of range or the pointer is null.
    int getParticle(int i, ParticleInfo* out);
    // 1, or -1 after a message; the BSP tree, sort index and bounding sphere are kept.
    int setParticle(int i, const ParticleInfo* in);
    int getNumParticles();
    int countValid();

    // --- Textures (need a current OpenGL context) ---
    // A new entry of the table (ratio 1), or 0.
    GLuint newTexName();
    // Index of texName in the table, or -1.
    int findTexIndex(GLuint texName);
    // A Gaussian sprite; texName -1 takes a new entry, any other value replaces that entry's
    // image. The texture used, or 0 on failure.
    GLuint createTextureGauss(unsigned char c, double sigma, int texName);
    // As createTextureGauss, from a PNM or SGI image and an optional one-channel alpha image,
    // each tried under dir first (dir may be null or "").
    GLuint createTextureFile(const char* dir, const char* image, const char* alpha, int texName);

    // --- Drawing (scale: log10 of the display unit in metres) ---
    void render(int mode, double scale);
    void renderTuned(int mode, double scale, const float inTuneColor[4]);
    void renderBlended(int mode, double scale, GLenum srcBlend, GLenum dstBlend,
                       const float inTuneColor[4]);
    void computeBoundSphere();
    void enableBoundSphere();
    void disableBoundSphere();
    void render_boundsphere(double scale, int slices, int stacks);
    // A new tree over the listed particles (indices are not changed); null when n is 0.
    BSPNode* BSPBuild(int* indices, int n);
    void freeBSP(BSPNode* node);

    // --- Random sets and animation ---
    // N random particles (seed 9999) in [-1, 1]^3; 1, or -1.
    int createRandomParticles(int N);
    void setRandomVelocities(double speed, double spread, double exponent);
    void setExplodeVelocities();
    void setTimeFunc(ParticleTimeFunc inTimeFunc);
    void setRandomStartTimes(double minTime, double maxTime);
    // 0 when animation is off, else 1 after moving every particle.
    int update(double time);

private:
    // Line routines of the particle reader, on the shared line reader.
    static int isCommentLine(const char* s);
    static int isBlankLine(const char* s);
    static void printParticleFull(Particle p);
    static void printParticle(Particle p);

    void releaseSortIndex();
    // The table index that createTextureGauss and createTextureFile fill: a new entry for
    // texName -1, else texName's own; -1 after the message when there is none.
    int textureEntry(int texName);
    int makeMipmapTexture(unsigned char* rgba, int w, int h);
    int makeGaussTexture(unsigned char c, double sigma, GLuint texName);
    int initTextureFile(const char* dir, GLuint texName, const char* image, const char* alpha);
    unsigned char* readImageFile(const char* dir, const char* image, int* w, int* h, int* comp,
                                 char* joined, std::size_t joinedSize);

    void renderImpl(int mode, double scale, GLenum srcBlend, GLenum dstBlend);
    void drawParticlePoint(Particle* p, PowerVec eye, const double viewDir[3], int* pointSize,
                           double pixel);
    void drawParticleSprite(Particle* p, PowerVec eye, const double viewDir[3]);
    void qSortRender(PowerVec eye, const double viewDir[3]);
    void drawBSP(BSPNode* node, int style, PowerVec eye, const double viewDir[3], int* pointSize,
                 double pixel);
    int choosePartitionPlane(const int* indices, int n, double plane[4]);
    static int planeSide(PowerVec point, const double plane[4]);
    int splitByPlane(const int* indices, int n, const double plane[4], int* frontList,
                     int* backList);

    void randomDirection(double out[3]);
    double defaultSpeed(double speed, double spread);

    Particle* particles;      // the particles, null until the first read
    int numParticles;         // number of particles
    int* sortIndex;           // depth-sort order, null when not built
    BSPNode* bspRoot;         // root of the BSP tree, null
    GLuint* texNames;         // the texture table: OpenGL texture names
    float* texRatio;          // per texture, the fraction of it that the visible sprite fills
    int numTextures;          // entries in the texture table
    void* (*allocFn)(std::size_t);  // the set's allocation pair
    void (*freeFn)(void*);
    float tuneColor[4];       // RGBA multiplier on every particle colour while drawing
    double particleScale;     // factor on every particle size
    double spriteThreshold;   // smallest half size / distance of a sprite still drawn
    int animate;              // 1 once velocities are set
    ParticleTimeFunc timeFunc;  // elapsed time of a particle, null: the time itself
    bool zRangeOn;            // drawing limited to a range of log distances
    double logScaleNear, logScaleFar;  // that range (log10 metres)
    PowerVec sphereCentre;    // centre of the bounding sphere
    double sphereRadiusLog;   // log10 of its radius in metres
    bool sphereValid;         // the bounding sphere is up to date
    bool cullingOn;           // bounding-sphere culling
    char name[512];           // "Generic-Particles" or the path of the last file read
    PowerVec lastEye;         // eye of the last depth sort of this set
};
