/*
 * Sets up and tears down a particle set and gives checked access to its settings and particles,
 * next to small path and power-of-two helpers. Each setter tests its input before it writes, so a
 * rejected value leaves the old one in place after a message on stderr. Arrays, sort index and BSP
 * tree are released through the set's own freeFn, while textures go back to OpenGL.
 */
#include "common_package/particle/src/particle.h"

#include "common_package/particle/src/particleutil.h"
#include "foundation/helpers.h"
#include "foundation/imagefile.h"
#include "foundation/textline.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>

ParticleList::ParticleList()
    : particles(nullptr),
      numParticles(0),
      sortIndex(nullptr),
      bspRoot(nullptr),
      texNames(nullptr),
      texRatio(nullptr),
      numTextures(0),
      allocFn(std::malloc),
      freeFn(std::free),
      tuneColor{1.0f, 1.0f, 1.0f, 1.0f},
      particleScale(1.0),
      spriteThreshold(0.001),
      animate(0),
      timeFunc(nullptr),
      zRangeOn(false),
      logScaleNear(-DBL_MAX),
      logScaleFar(DBL_MAX),
      sphereCentre{0.0, 0.0, 0.0, 0.0},
      sphereRadiusLog(0.0),
      sphereValid(false),
      cullingOn(false),
      name("Generic-Particles"),
      lastEye{0.0, 0.0, 0.0, 0.0}
{
    // The image readers get the same pair as allocFn and freeFn, so that memory they allocate can
    // be released through freeFn. The two settings have to change together.
    setImageFileAllocator(std::malloc, std::free);
}

// An OpenGL context must be current if the set has textures. Their names are deleted while
// texNames is still allocated; the null pointers of a set that was never read are harmless to
// free.
ParticleList::~ParticleList()
{
    freeFn(particles);
    freeBSP(bspRoot);
    releaseSortIndex();
    for (int i = 0; i < numTextures; ++i) {
        if (texNames[i] != 0)
            glDeleteTextures(1, &texNames[i]);
    }
    freeFn(texNames);
    freeFn(texRatio);
}

void ParticleList::releaseSortIndex()
{
    freeFn(sortIndex);
    // Nulled so that the next release, such as the destructor's after one in read(), does not free
    // the block twice.
    sortIndex = nullptr;
}

int ParticleList::isCommentLine(const char* s) { return isCommentText(s) ? 1 : 0; }

int ParticleList::isBlankLine(const char* s) { return isBlankText(s) ? 1 : 0; }

void ParticleList::setParticleScale(double inParticleScale)
{
    // NaN fails this test too, so it also ends in the message with the old scale kept.
    if (inParticleScale > 0.0)
        particleScale = inParticleScale;
    else
        std::fprintf(stderr, "Err (setParticleScale): inParticleScale should be positive.\n\n");
}

void ParticleList::setZRange(double inLogScaleNear, double inLogScaleFar)
{
    if (inLogScaleNear <= inLogScaleFar) {
        logScaleNear = inLogScaleNear;
        logScaleFar = inLogScaleFar;
    } else {
        std::fprintf(stderr, "Err (ParticleList::setZRange): inLogScaleNear should be smaller than "
                             "inLogScaleFar\n\n");
    }
}

int ParticleList::getParticle(int i, ParticleInfo* out)
{
    if (i < 0 || i >= numParticles) {
        std::fprintf(stderr, "Err (ParticleList::getParticle): input i out of range [0,%d]\n",
                     numParticles - 1);
        return -1;
    }
    if (!out) {
        std::fprintf(stderr, "Err (ParticleList::getParticle): input particle is NULL\n");
        return -1;
    }
    const Particle& p = particles[i];
    // currPos is not part of the copy: for an animated set the caller gets the position as read,
    // not the one drawn.
    out->pos = p.pos;
    std::memcpy(out->color, p.color, sizeof out->color);
    out->size = p.size;
    out->sizeExp = p.sizeExp;
    out->texName = p.texName;
    out->texRatio = p.texRatio;
    out->velocity = p.velocity;
    out->startTime = p.startTime;
    out->valid = p.valid;
    return 1;
}

int ParticleList::setParticle(int i, const ParticleInfo* in)
{
    if (i < 0 || i >= numParticles) {
        std::fprintf(stderr, "Err (ParticleList::setParticle): input i out of range [0,%d]\n",
                     numParticles - 1);
        return -1;
    }
    if (!in) {
        std::fprintf(stderr, "Err (ParticleList::setParticle): input particle is NULL\n");
        return -1;
    }
    // The negated comparison also refuses NaN, which size <= 0.0 would let through.
    if (!(in->size > 0.0)) {
        std::fprintf(stderr, "Err (ParticleList::setParticle): input particle size should be positive\n");
        return -1;
    }
    // glIsTexture needs a current context and is false for a name that was generated but never
    // bound. A ratio outside [0, 1] is refused, whereas colours are clamped below.
    if (!glIsTexture(in->texName) || !(in->texRatio >= 0.0f && in->texRatio <= 1.0f)) {
        std::fprintf(stderr, "Err (ParticleList::setParticle): input particle texName is invalid\n");
        return -1;
    }
    Particle& p = particles[i];
    p.pos = in->pos;
    // The drawn position is set as well, which drops any displacement that animation had given the
    // particle.
    p.currPos = in->pos;
    for (int c = 0; c < 4; ++c) {
        const float v = in->color[c];
        p.color[c] = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    }
    p.size = in->size;
    p.sizeExp = in->sizeExp;
    p.texName = in->texName;
    p.texRatio = in->texRatio;
    p.velocity = in->velocity;
    p.startTime = in->startTime;
    p.valid = in->valid;
    return 1;
}

int ParticleList::getNumParticles() { return numParticles; }

int ParticleList::countValid()
{
    int count = 0;
    for (int i = 0; i < numParticles; ++i)
        count += particles[i].valid ? 1 : 0;
    return count;
}

void ParticleList::printParticleFull(Particle p)
{
    std::printf("- pos     : %f %f %f (%f)\n", p.pos.x, p.pos.y, p.pos.z, p.pos.p);
    std::printf("- currPos : %f %f %f (%f)\n", p.currPos.x, p.currPos.y, p.currPos.z, p.currPos.p);
    std::printf("- color   : %f %f %f (%f)\n", p.color[0], p.color[1], p.color[2], p.color[3]);
    std::printf("- size    : %f (%f)\n", p.size, p.sizeExp);
    std::printf("- texName : %d\n", static_cast<int>(p.texName));
    std::printf(p.valid ? "- valid   : true\n" : "- valid   : false\n");
}

void ParticleList::printParticle(Particle p)
{
    std::printf("- pos     : %f %f %f (%f)\n", p.pos.x, p.pos.y, p.pos.z, p.pos.p);
    std::printf("- color   : %f %f %f (%f)\n", p.color[0], p.color[1], p.color[2], p.color[3]);
    std::printf("- size    : %f (%f)\n", p.size, p.sizeExp);
    std::printf("- texName : %d\n", static_cast<int>(p.texName));
    std::printf(p.valid ? "- valid   : true\n" : "- valid   : false\n");
}

bool dirNameInto(char* out, std::size_t cap, const char* path)
{
    if (cap == 0)
        return false;
    out[0] = '\0';
    const std::size_t len = directoryLength(path);
    if (len == 0)
        return true;
    // The terminator needs a byte of its own: with cap 5 a length of 4 fits and 5 does not. On
    // failure out stays the empty string.
    if (len >= cap)
        return false;
    std::memcpy(out, path, len);
    out[len] = '\0';
    return true;
}

bool joinPathInto(char* out, std::size_t cap, const char* dir, const char* name)
{
    // No separator is inserted, so dir has to end with its own. snprintf returns the length of the
    // uncut path, which reveals a cut: "tex/" and "a.pnm" need 9 characters, so cap 9 fails and
    // cap 10 succeeds.
    const int n = std::snprintf(out, cap, "%s%s", dir ? dir : "", name);
    return n >= 0 && static_cast<std::size_t>(n) < cap;
}

// k becomes the index of the highest set bit, so n lies from lo up to, but not including, hi. A
// tie goes to the lower power: 6 is 2 away from both 4 and 8 and gives 4, while 7 gives 8. Zero
// and negative n leave k at -1 and give 1.
long long nearestPow2(long long n)
{
    int k = -1;
    for (long long m = n; m > 0; m >>= 1)
        ++k;
    if (k < 0)
        return 1;
    const long long lo = 1LL << k;
    const long long hi = lo << 1;
    return n - lo > hi - n ? hi : lo;
}
