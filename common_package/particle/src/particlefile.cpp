/*
 * Loads particle files into a set and writes a plain listing of one. read() takes a header with
 * the particle count, the texture count and one power of ten, then the texture lines, then the
 * particle lines, each naming a texture defined above it. Textures are created in OpenGL as their
 * lines are read, so a failure after that has to delete them again. On success the new arrays
 * replace the old ones, the data derived from the old particles is dropped and the BSP tree is
 * rebuilt over the whole set.
 */
#include "common_package/particle/src/particle.h"

#include "common_package/particle/src/particleutil.h"
#include "foundation/binio.h"
#include "foundation/deflatezip.h"
#include "foundation/fatal.h"
#include "foundation/fileptr.h"
#include "foundation/textline.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kParticleId[] = "PARTICLE";
// Size of every word buffer in this reader. The width 511 in the sscanf formats is this less the
// terminator, so the two must change together.
constexpr int kNameLen = 512;

// The shortest texture line ("texture a file b") and particle line (8 one-digit numbers and
// a name): a count that needs more bytes than the file has left cannot be met.
constexpr long kMinTextureLine = 16;
constexpr long kMinParticleLine = 17;

// Tells whether count lines could still follow, so that an absurd header is turned down before
// memory is allocated for it. A negative left means the size is unknown and passes. The test is
// deliberately loose by one line: 320 bytes left allow 320 / 16 + 1 = 21 textures, and 22 are
// refused.
bool fitsIn(long left, long count, long minLine)
{
    return left < 0 || count <= left / minLine + 1;
}

void notEnoughTextures()
{
    std::fprintf(stderr, "Err : cannot find enough textures\n");
    std::fprintf(stderr, "      till the end of files\n");
}

void notEnoughParticles()
{
    std::fprintf(stderr, "Err : cannot find enough particles\n");
    std::fprintf(stderr, "      till the end of files\n");
}

}  // namespace

// Everything is read into new arrays first; the set changes only once the whole file has
// been read, so a failed read leaves it as it was.
int ParticleList::read(const char* filename, bool quiet)
{
    std::FILE* fp = filename ? OpenDeflateZip(filename, "r") : nullptr;
    if (!fp) {
        if (!quiet)
            std::fprintf(stderr, "Err : can't open [%s] for reading\n", filename ? filename : "(null)");
        return -1;
    }
    // Takes over the stream, so the early returns below need no fclose of their own.
    FilePtr closer(fp);

    char dir[kNameLen];
    const bool dirFits = dirNameInto(dir, sizeof dir, filename);

    char line[kTextLineSize];
    int lineNo = 0;  // the header is line 0
    // An empty file leaves an empty line, which then fails the identifier test like any other
    // wrong header.
    if (!readTextLine(fp, line, sizeof line, nullptr))
        line[0] = '\0';
    // Only the first 8 characters are compared, so a longer word that begins with the identifier
    // passes too.
    if (std::strncmp(line, kParticleId, 8) != 0) {
        if (!quiet) {
            std::fprintf(stderr, "Err : wrong identifier (line %d)\n", lineNo);
            std::fprintf(stderr, "      [%s] may not be particle file\n", filename);
            std::fprintf(stderr, "      Particle file must start with [%s]\n", kParticleId);
        }
        return -1;
    }
    char keyword[kNameLen];
    int n = 0, t = 0;
    float exponent = 0.0f;
    if (std::sscanf(line, "%511s %d %d %f", keyword, &n, &t, &exponent) < 4) {
        if (!quiet)
            std::fprintf(stderr, "Err : not enough argument (line %d)\n", lineNo);
        return -1;
    }
    if (n < 1) {
        if (!quiet)
            std::fprintf(stderr, "Err : no particles to read in [%s]\n", filename);
        return -1;
    }
    if (t < 1) {
        if (!quiet)
            std::fprintf(stderr, "Err : no textures defined in [%s]\n", filename);
        return -1;
    }
    // sscanf accepts "inf" and "nan" as numbers. This exponent becomes the power of every position
    // and size in the file, so one such value would spoil them all.
    if (!std::isfinite(exponent)) {
        std::fprintf(stderr, "Err : line %d\n", lineNo);
        std::fprintf(stderr, "      numbers must be finite\n");
        return -1;
    }
    const long left = streamBytesLeft(fp);
    if (!fitsIn(left, t, kMinTextureLine)) {
        notEnoughTextures();
        return -1;
    }
    if (!fitsIn(left, n, kMinParticleLine)) {
        notEnoughParticles();
        return -1;
    }

    // One slot of kNameLen bytes per texture; slot k holds the file's name for the texture at
    // newNames[oldT + k]. The names serve only to resolve the particle lines and are freed before
    // returning.
    auto* texStr = static_cast<char*>(allocFn(static_cast<std::size_t>(t) * kNameLen));
    if (!texStr) {
        std::fprintf(stderr, "Err : fail to allocate memory for texStr\n");
        return -1;
    }
    std::memset(texStr, 0, static_cast<std::size_t>(t) * kNameLen);

    // New arrays: the old entries first, this file's after them.
    const bool appending = numParticles > 0;
    const int oldP = numParticles;
    const int oldT = numTextures;
    Particle* newParticles = nullptr;
    GLuint* newNames = nullptr;
    float* newRatios = nullptr;
    // Keeps oldP + n and oldT + t within int. When a sum would overflow, the pointers stay null
    // and the allocation failure below handles it.
    if (n <= INT_MAX - oldP && t <= INT_MAX - oldT) {
        newParticles = static_cast<Particle*>(allocFn(sizeof(Particle) * (std::size_t(oldP) + n)));
        newNames = static_cast<GLuint*>(allocFn(sizeof(GLuint) * (std::size_t(oldT) + t)));
        newRatios = static_cast<float*>(allocFn(sizeof(float) * (std::size_t(oldT) + t)));
    }
    if (!newParticles || !newNames || !newRatios) {
        if (appending)
            std::fprintf(stderr, "Err : fail to allocate memory for tmpPt/tmpTex/tmpTexR\n");
        else
            std::fprintf(stderr, "Err : fail to allocate memory for particles/texNames/texRatio\n");
        freeFn(newParticles);
        freeFn(newNames);
        freeFn(newRatios);
        freeFn(texStr);
        return -1;
    }
    if (oldP > 0)
        std::memcpy(newParticles, particles, sizeof(Particle) * oldP);
    if (oldT > 0) {
        std::memcpy(newNames, texNames, sizeof(GLuint) * oldT);
        std::memcpy(newRatios, texRatio, sizeof(float) * oldT);
    }
    // Zeroed so that a glGenTextures call that wrote nothing, as happens without a context, can be
    // recognised by the last name still being 0.
    std::memset(newNames + oldT, 0, sizeof(GLuint) * t);
    for (int k = 0; k < t; ++k)
        newRatios[oldT + k] = 1.0f;

    glGenTextures(t, newNames + oldT);
    if (newNames[oldT + t - 1] == 0) {
        std::fprintf(stderr, "Err (read) : cannot generate texture before OpenGL initializes!\n");
        std::fprintf(stderr, "             please call particleList::read after OpenGL initialized.\n\n");
        fatalExit(1);
    }

    int* indexList = nullptr;
    bool ok = true;
    // Each line is first scanned for its three common words and then again with the format that
    // its kind calls for. Any failure clears ok, which ends this loop, skips the particle loop and
    // leads to the shared clean-up.
    for (int k = 0; k < t && ok; ++k) {
        if (!readDataTextLine(fp, line, sizeof line, &lineNo)) {
            notEnoughTextures();
            ok = false;
            break;
        }
        char word[kNameLen], kind[kNameLen];
        char* texName = texStr + std::size_t(k) * kNameLen;
        if (std::sscanf(line, "%511s %511s %511s", word, texName, kind) < 3) {
            std::fprintf(stderr, "Err : line %d does not have enough parameters\n\n", lineNo);
            ok = false;
        } else if (std::strcmp(word, "texture") != 0) {
            std::fprintf(stderr, "Err : line %d\n", lineNo);
            std::fprintf(stderr, "      Invalid identifier [%s]\n", word);
            ok = false;
        } else if (std::strcmp(kind, "gaussian") == 0) {
            int c = 0;
            float sigma = 0.0f;
            if (std::sscanf(line, "%511s %511s %511s %d %f", word, texName, kind, &c, &sigma) < 5) {
                std::fprintf(stderr, "Err : line %d does not have enough parameters\n\n", lineNo);
                ok = false;
            } else if (c < 0 || c > 255) {
                std::fprintf(stderr, "Err : line %d\n", lineNo);
                std::fprintf(stderr, "      c is out of range [0,255]\n");
                ok = false;
            } else if (makeGaussTexture(static_cast<unsigned char>(c), sigma, newNames[oldT + k]) != 1) {
                ok = false;
            } else {
                // sigma doubles as the visible fraction of the texture, capped at the whole of it:
                // 0.4 stays 0.4 and 1.7 becomes 1.
                newRatios[oldT + k] = sigma > 1.0f ? 1.0f : sigma;
            }
        } else if (std::strcmp(kind, "file") == 0) {
            char image[kNameLen], alpha[kNameLen];
            const int got = std::sscanf(line, "%511s %511s %511s %511s %511s", word, texName, kind,
                                        image, alpha);
            if (got < 4) {
                std::fprintf(stderr, "Err : line %d does not have enough parameters\n\n", lineNo);
                // The alpha image is optional, so four words are enough. If the directory did not
                // fit its buffer, null is passed and image names are tried without it.
                ok = false;
            } else if (initTextureFile(dirFits ? dir : nullptr, newNames[oldT + k], image,
                                       got >= 5 ? alpha : nullptr) != 1) {
                std::fprintf(stderr, "Err : line %d\n", lineNo);
                std::fprintf(stderr, "      reading ppm file [%s]\n", image);
                ok = false;
            } else {
                newRatios[oldT + k] = 1.0f;
            }
        } else {
            std::fprintf(stderr, "Err : line %d\n", lineNo);
            std::fprintf(stderr, "      Unknown identifier [%s] after [texture %s]\n", kind, texName);
            ok = false;
        }
    }

    // Exactly n data lines are used; anything after them in the file is ignored.
    for (int i = 0; i < n && ok; ++i) {
        if (!readDataTextLine(fp, line, sizeof line, &lineNo)) {
            notEnoughParticles();
            ok = false;
            break;
        }
        float v[8];
        char texName[kNameLen];
        if (std::sscanf(line, "%f %f %f %f %f %f %f %f %511s", &v[0], &v[1], &v[2], &v[3], &v[4],
                        &v[5], &v[6], &v[7], texName) < 9) {
            std::fprintf(stderr, "Err : not enough parameters (line %d)\n\n", lineNo);
            ok = false;
            break;
        }
        bool finite = true;
        // As with the exponent, "nan" and "inf" scan as valid numbers and have to be caught here,
        // before they reach distances and planes.
        for (float f : v)
            finite = finite && std::isfinite(f);
        if (!finite) {
            std::fprintf(stderr, "Err : line %d\n", lineNo);
            std::fprintf(stderr, "      numbers must be finite\n");
            ok = false;
            break;
        }
        // Searched from the end, so if a name is defined twice the later definition wins. Only
        // this file's names are looked at; textures from earlier reads cannot be referred to.
        int k = t - 1;
        while (k >= 0 && std::strcmp(texStr + std::size_t(k) * kNameLen, texName) != 0)
            --k;
        if (k < 0) {
            std::fprintf(stderr, "Err : line %d\n", lineNo);
            std::fprintf(stderr, "      Unknown texture name [%s]\n", texName);
            ok = false;
            break;
        }
        Particle& p = newParticles[oldP + i];
        // Clears what the file does not supply, such as the velocity.
        std::memset(&p, 0, sizeof p);
        p.pos = PowerVec{v[0], v[1], v[2], exponent};
        p.currPos = p.pos;
        // Size and position share the header's exponent: with exponent 3, a size of 2 means 2000
        // m.
        p.size = v[3];
        p.sizeExp = exponent;
        p.color[0] = v[4];
        p.color[1] = v[5];
        p.color[2] = v[6];
        p.color[3] = v[7];
        p.startTime = 0.0;
        // The OpenGL name and the ratio are copied into the particle, so particles need no update
        // when a later read moves the texture table.
        p.texName = newNames[oldT + k];
        p.texRatio = newRatios[oldT + k];
        p.valid = true;
    }

    if (ok) {
        // Allocated before anything in the set is replaced, because this is the last point at
        // which a failure can still be undone.
        indexList = static_cast<int*>(allocFn(sizeof(int) * (std::size_t(oldP) + n)));
        if (!indexList) {
            std::fprintf(stderr, "Err : ParticleList::read : Can't allocate memory!\n");
            ok = false;
        }
    }
    if (!ok) {
        // Also discards the images already loaded into these textures. It has to come before
        // newNames is freed, and the set's older textures, in the entries before oldT, are not
        // touched.
        glDeleteTextures(t, newNames + oldT);
        freeFn(newParticles);
        freeFn(newNames);
        freeFn(newRatios);
        freeFn(texStr);
        return -1;
    }

    // The old entries were copied into the new arrays above, so only the old blocks are released.
    // Their textures stay alive because the new table still lists them.
    freeFn(particles);
    freeFn(texNames);
    freeFn(texRatio);
    particles = newParticles;
    texNames = newNames;
    texRatio = newRatios;
    numParticles = oldP + n;
    numTextures = oldT + t;
    // The sort order covers only the old particles, and the sphere may not enclose the new ones.
    // Clearing sphereValid makes render_boundsphere compute it afresh.
    releaseSortIndex();
    sphereValid = false;
    std::snprintf(name, sizeof name, "%s", filename);

    // The new tree covers old and new particles together. It is built after the members are
    // switched, since BSPBuild looks positions up through particles.
    freeBSP(bspRoot);
    bspRoot = nullptr;
    for (int i = 0; i < numParticles; ++i)
        indexList[i] = i;
    std::printf("- build the BSP tree\n");
    bspRoot = BSPBuild(indexList, numParticles);
    // BSPBuild worked on its own copy and its leaves hold plain indices, so nothing refers to this
    // list any more.
    freeFn(indexList);
    std::printf("  done!\n");
    freeFn(texStr);
    return n;
}

int ParticleList::write(const char* filename)
{
    std::FILE* fp = filename ? std::fopen(filename, "w") : nullptr;
    if (!fp) {
        std::fprintf(stderr, "Err : can't open [%s] for writing\n", filename ? filename : "(null)");
        return -1;
    }
    // The identifier stands alone on its line, without counts or exponent, and textures are not
    // listed; read() would stop at this header for lack of arguments.
    std::fprintf(fp, "%s\n", kParticleId);
    std::fprintf(fp, "%d\n", numParticles);
    for (int i = 0; i < numParticles; ++i) {
        const Particle& p = particles[i];
        std::fprintf(fp, "%f %f %f (%f) %f (%f) %f %f %f %f\n", p.pos.x, p.pos.y, p.pos.z, p.pos.p,
                     p.size, p.sizeExp, p.color[0], p.color[1], p.color[2], p.color[3]);
    }
    // ferror has to be asked while the stream is open. fclose then writes out what is still
    // buffered and can fail by itself, for instance on a full disk, so both results count. It
    // stands first in the condition so that the file is closed in either case.
    const bool failed = std::ferror(fp) != 0;
    if (std::fclose(fp) != 0 || failed) {
        std::fprintf(stderr, "Err : failed to write [%s]\n", filename);
        return -1;
    }
    return numParticles;
}
