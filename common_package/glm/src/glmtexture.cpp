// Material textures: image files to GL texture objects, with alpha images, power-of-two
// rescaling, colour look-up tables and mipmaps.

#include "common_package/glm/src/glm.h"
#include "common_package/glm/src/glmstate.h"

#include "foundation/fatal.h"
#include "foundation/imagealloc.h"
#include "foundation/pnm.h"
#include "foundation/sgi.h"

#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// The length check keeps the pointer from starting before s when the name is shorter than the
// ending. Case matters, so ".PPM" does not match ".ppm".
bool endsWith(const char* s, const char* tail)
{
    const std::size_t n = std::strlen(s), m = std::strlen(tail);
    return n >= m && std::strcmp(s + n - m, tail) == 0;
}

// A reader's buffer moved into one of the library's blocks.
unsigned char* adoptImage(unsigned char* pixels, std::size_t bytes)
{
    // The reader's buffer has to go back through imageFileRelease, while later steps free the
    // image with glmRelease. Copying it here means one kind of release fits from then on.
    unsigned char* copy = static_cast<unsigned char*>(g_glmPair.alloc(bytes ? bytes : 1));
    if (!copy) {
        std::fputs("Err: allocating memory\n", stderr);
        fatalExit(1);
    }
    std::memcpy(copy, pixels, bytes);
    imageFileRelease(pixels);
    return copy;
}

// The alpha image merged into the texture, pixel by pixel in memory order.
unsigned char* mergeAlpha(unsigned char* image, int pixels, int* channels,
                          const unsigned char* alpha)
{
    // Luminance grows from 1 channel to 2 and RGB from 3 to 4, while RGBA has its alpha
    // overwritten in place. A pixel 10, 20, 30 with alpha 40 becomes 10, 20, 30, 40. The image
    // passed in is released when a new block replaces it, so the caller must go on with the
    // returned pointer; alpha stays the caller's.
    const int in = *channels;
    const int out = in == 1 ? 2 : 4;
    if (in == 4) {
        for (int i = 0; i < pixels; ++i)
            image[4 * i + 3] = alpha[i];
        return image;
    }
    unsigned char* merged =
        static_cast<unsigned char*>(g_glmPair.alloc(static_cast<std::size_t>(pixels) * out));
    if (!merged) {
        std::fputs("Err: allocating memory\n", stderr);
        fatalExit(1);
    }
    for (int i = 0; i < pixels; ++i) {
        std::memcpy(merged + static_cast<std::size_t>(out) * i,
                    image + static_cast<std::size_t>(in) * i, in);
        merged[static_cast<std::size_t>(out) * i + out - 1] = alpha[i];
    }
    glmRelease(image);
    *channels = out;
    return merged;
}

}  // namespace

// Rounds to the closer power of two, and a tie goes to the lower one: 100 gives 128, 96 gives 64.
// Values below 1 give 1, and where the upper power does not fit in an int the lower is returned.
int glmNearestPow2(int n)
{
    if (n < 1)
        return 1;
    int k = -1;
    for (unsigned int u = static_cast<unsigned int>(n); u; u >>= 1)
        ++k;
    const long long lower = 1LL << k;
    const long long upper = lower << 1;
    if (n - lower <= upper - n || upper > 0x7FFFFFFFLL)
        return static_cast<int>(lower);
    return static_cast<int>(upper);
}

void glmSetTexFilter(GLenum target, GLenum pname)
{
    static const GLenum kFilters[] = {GL_LINEAR_MIPMAP_LINEAR,   GL_NEAREST_MIPMAP_LINEAR,
                                      GL_LINEAR,                 GL_LINEAR_MIPMAP_NEAREST,
                                      GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST};
    // Clears errors left by earlier calls, so that the check in the loop below speaks only for the
    // filter just tried.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Takes the first filter GL accepts, for the texture bound to target. Magnification has no
    // mipmap filters, so there the first two are refused and GL_LINEAR is the one set.
    for (GLenum filter : kFilters) {
        glTexParameterf(target, pname, static_cast<GLfloat>(filter));
        if (glGetError() == GL_NO_ERROR)
            return;
    }
}

// Reads, converts and uploads one texture, leaving its name in the material and the texture bound.
// It needs a current GL context, and failures to read or convert the files end the process. The
// alpha image is merged before rescaling, so both are scaled together, and the look-up table is
// applied to the final pixels.
void glmLoadTexture(GlmMaterial* material, const char* texEnvName, const char* directory,
                    char lutOption, const char* lutFile, const char* textureFile,
                    const char* alphaFile)
{
    // One buffer serves the texture, alpha and look-up table paths in turn, so it is sized for the
    // longest of the names. The directory is put directly in front, and must bring its own
    // trailing separator.
    std::size_t longest = std::strlen(textureFile);
    if (alphaFile && std::strlen(alphaFile) > longest)
        longest = std::strlen(alphaFile);
    if (lutFile && std::strlen(lutFile) > longest)
        longest = std::strlen(lutFile);
    const std::size_t dirLen = std::strlen(directory);
    char* path = static_cast<char*>(glmAllocOrDie(dirLen + longest + 1));
    std::memcpy(path, directory, dirLen);
    std::strcpy(path + dirLen, textureFile);

    const bool sgi = endsWith(path, ".sgi") || endsWith(path, ".rgb");
    const bool pnm = endsWith(path, ".ppm") || endsWith(path, ".pnm") || endsWith(path, ".pgm");
    if (!sgi && !pnm) {
        std::fprintf(stderr, "Err: unknown file extension in [%s]\n", textureFile);
        fatalExit(1);
    }
    int width = 0, height = 0, channels = 0;
    auto readImage = [&](const char* name) {
        return sgi ? readSgiImage(name, &width, &height, &channels)
                   : readPnm(name, &width, &height, &channels);
    };
    // The name is tried as given first, and only then inside the directory.
    unsigned char* read = readImage(textureFile);
    if (!read)
        read = readImage(path);
    if (!read) {
        std::fprintf(stderr, "Err: reading [%s] or [%s]\n", textureFile, path);
        fatalExit(1);
    }
    if (channels != 1 && channels != 3 && channels != 4) {
        std::fprintf(stderr, "Err: [%s] should have Luminosity or RGB or RGBA channel only\n",
                     textureFile);
        fatalExit(1);
    }
    const int pixels = width * height;
    unsigned char* image =
        adoptImage(read, static_cast<std::size_t>(pixels) * static_cast<std::size_t>(channels));

    if (alphaFile) {
        int aw = 0, ah = 0, ac = 0;
        unsigned char* alpha = readPnm(alphaFile, &aw, &ah, &ac);
        std::strcpy(path + dirLen, alphaFile);
        if (!alpha)
            alpha = readPnm(path, &aw, &ah, &ac);
        if (!alpha) {
            std::fprintf(stderr, "Err: reading [%s] o [%s]\n", alphaFile, path);
            fatalExit(1);
        }
        // Merging pairs the pixels by position, so both images need the same width and height as
        // read from the files.
        if (aw != width || ah != height) {
            std::fprintf(stderr, "Err: sizes of files [%s] and [%s] illmatch\n", textureFile,
                         alphaFile);
            fatalExit(1);
        }
        if (ac != 1) {
            std::fprintf(stderr, "Err: [%s] should have one alpha channel only\n", alphaFile);
            fatalExit(1);
        }
        image = mergeAlpha(image, pixels, &channels, alpha);
        // Unlike the texture, the alpha image was not copied by adoptImage, so it goes back
        // through the reader's release.
        imageFileRelease(alpha);
    }

    // Indexed by channels - 1. Two channels are refused on reading, so GL_LUMINANCE_ALPHA arises
    // only from merging alpha into a luminance image.
    static const GLenum kFormats[] = {GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};
    const GLenum format = kFormats[channels - 1];

    const int pw = glmNearestPow2(width), ph = glmNearestPow2(height);
    if (pw != width || ph != height) {
        unsigned char* scaled = static_cast<unsigned char*>(
            g_glmPair.alloc(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph) * channels));
        if (!scaled) {
            std::fputs("Err: not enough memory!\n\n", stderr);
            fatalExit(1);
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        std::printf("- call gluScaleImage : %dx%d to %dx%d\n", width, height, pw, ph);
        const GLint err =
            gluScaleImage(format, width, height, GL_UNSIGNED_BYTE, image, pw, ph, GL_UNSIGNED_BYTE,
                          scaled);
        if (err != 0) {
            std::printf("Err: GLerror [%s]\n",
                        reinterpret_cast<const char*>(gluErrorString(static_cast<GLenum>(err))));
            fatalExit(1);
        }
        std::printf("- done.\n");
        glmRelease(image);
        image = scaled;
        width = pw;
        height = ph;
    }

    // Set to 0 first, since GL does not hand out that name: a 0 afterwards shows that no texture
    // could be made.
    material->textureId = 0;
    glGenTextures(1, &material->textureId);
    if (material->textureId == 0) {
        std::fputs("Err: please initialize the GLUT environment\n", stderr);
        std::fputs("     before calling readObj if you want to use texture.\n", stderr);
        fatalExit(1);
    }
    glBindTexture(GL_TEXTURE_2D, material->textureId);

    if (strcasecmp(texEnvName, "replace") == 0)
        material->texEnvMode = GL_REPLACE;
    else if (strcasecmp(texEnvName, "decal") == 0)
        material->texEnvMode = GL_DECAL;
    else if (strcasecmp(texEnvName, "modulate") == 0)
        material->texEnvMode = GL_MODULATE;
    else if (strcasecmp(texEnvName, "blend") == 0)
        material->texEnvMode = GL_BLEND;
    else {
        std::fprintf(stderr, "Err: unknown texEnv parameter [%s]\n", texEnvName);
        fatalExit(1);
    }

    if (lutOption != 0) {
        std::printf("Apply LUTFILE [%s] using option [%d]\n", lutFile ? lutFile : "",
                    static_cast<int>(lutOption));
        GlmLut* lut = lutFile ? readLUT(lutFile, true) : nullptr;
        if (!lut && lutFile) {
            std::strcpy(path + dirLen, lutFile);
            lut = readLUT(path, false);
        }
        if (!lut) {
            std::fprintf(stderr, "Err (GLM): failed to read lut file at [%s] or [%s]\n",
                         lutFile ? lutFile : "", path);
            fatalExit(1);
        }
        const int applied = applyLUT(lut, image, width, height, channels);
        std::free(lut);
        if (applied == -1) {
            std::fprintf(stderr, "Err (GLM): failed to apply LUT on texture [%s]\n", textureFile);
            fatalExit(1);
        }
    }

    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLfloat>(material->wrapS));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLfloat>(material->wrapT));
    glmSetTexFilter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER);
    glmSetTexFilter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER);
    // The rows are packed; uploaded under any other alignment they would be read as padded.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // width and height are powers of two by now, and channels serves as the internal format, for
    // which GL accepts the numbers 1 to 4.
    gluBuild2DMipmaps(GL_TEXTURE_2D, channels, width, height, format, GL_UNSIGNED_BYTE, image);
    glPopClientAttrib();

    glmRelease(image);
    glmRelease(path);
}

// Carries out the loads that were put off until a GL context exists. The flag is cleared for each
// one, so calling this again loads nothing twice.
void glmLoadTextures(GlmModel* model)
{
    for (std::uint32_t i = 0; i < model->nummaterials; ++i) {
        GlmMaterial* m = &model->materials[i];
        if (!m->textureToLoad)
            continue;
        m->textureToLoad = false;
        // An empty alpha name is turned into null, which glmLoadTexture takes as having no alpha
        // image.
        glmLoadTexture(m, m->texEnvName, m->directory, m->lutOption, m->lutFile, m->textureFile,
                       m->alphaFile[0] ? m->alphaFile : nullptr);
    }
}
