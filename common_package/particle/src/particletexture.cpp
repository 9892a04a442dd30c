/*
 * Creates the textures that sprites are drawn with, from a computed Gaussian spot or from image
 * files. The two createTexture methods find or add an entry through textureEntry, fill its GL
 * texture as RGBA mipmaps, and last record its texRatio, by which the sprite renderer divides the
 * quad size. texNames and texRatio are parallel arrays of numTextures entries. GL calls are made
 * throughout, so a context must be current.
 */
#include "common_package/particle/src/particle.h"

#include "common_package/particle/src/particleutil.h"
#include "foundation/fatal.h"
#include "foundation/pnm.h"
#include "foundation/sgi.h"

#include <GL/glu.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Buffers of the image-file readers: the constructor installed malloc and free as their pair.
void releaseImage(unsigned char* img) { std::free(img); }

// Drains pending errors so that the next query reports our call alone; bounded, since
// without a context the query may never settle.
void clearGlErrors()
{
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace

void setBestTexFilter(GLenum target, GLenum parameter)
{
    // Ordered by preference. Magnification does not accept the mipmap filters, so there the search
    // ends at GL_LINEAR, while minification can take the first entry.
    static const GLint filters[] = {GL_LINEAR_MIPMAP_LINEAR,  GL_LINEAR_MIPMAP_NEAREST,
                                    GL_LINEAR,                GL_NEAREST_MIPMAP_LINEAR,
                                    GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST};
    clearGlErrors();
    for (GLint f : filters) {
        glTexParameteri(target, parameter, f);
        if (glGetError() != GL_INVALID_ENUM)
            return;
    }
}

// Works on the texture currently bound to GL_TEXTURE_2D, so callers bind first. GL keeps its own
// copy of the pixels, and the caller may release rgba afterwards.
int ParticleList::makeMipmapTexture(unsigned char* rgba, int w, int h)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    setBestTexFilter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER);
    setBestTexFilter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return 1;
}

int ParticleList::makeGaussTexture(unsigned char c, double sigma, GLuint texName)
{
    constexpr int kSize = 64;
    auto* img = static_cast<unsigned char*>(allocFn(kSize * kSize * 4));
    if (!img) {
        std::fprintf(stderr, "Err : allocate memory for texture!\n");
        return -1;
    }
    // sigma is a fraction of the image side, and at this many pixels from the centre the value has
    // fallen to c / e. With c = 255 and sigma = 0.5 the width is 32, and a pixel in the middle of
    // an edge gets 96.
    const double width = 64.0 * sigma;
    for (int i = 0; i < kSize; ++i) {
        for (int j = 0; j < kSize; ++j) {
            // Half a pixel is added to sample pixel centres, so offsets run evenly from -31.5 to
            // 31.5 and the spot is symmetric.
            const double dx = j + 0.5 - 32.0;
            const double dy = i + 0.5 - 32.0;
            const double v = c * std::exp(-(dx * dx + dy * dy) / (width * width));
            unsigned char b;
            // The range is checked before the cast because converting NaN or an out-of-range
            // double to unsigned char is undefined.
            if (v >= 255.0)
                b = 255;
            else if (v <= 0.0 || std::isnan(v))
                b = 0;
            else
                b = static_cast<unsigned char>(v);
            // Colour and alpha get the same value, so the spot fades in brightness and opacity
            // together.
            std::memset(img + (i * kSize + j) * 4, b, 4);
        }
    }
    glBindTexture(GL_TEXTURE_2D, texName);
    makeMipmapTexture(img, kSize, kSize);
    freeFn(img);
    return 1;
}

// Reads image under dir, then as given, each as PNM and then as SGI. joined receives
// dir + image for messages. A joined path that does not fit is not tried.
unsigned char* ParticleList::readImageFile(const char* dir, const char* image, int* w, int* h,
                                           int* comp, char* joined, std::size_t joinedSize)
{
    const bool fits = joinPathInto(joined, joinedSize, dir, image);
    unsigned char* img = nullptr;
    if (fits) {
        img = readPnm(joined, w, h, comp);
        if (!img)
            img = readSgiImage(joined, w, h, comp);
    }
    if (!img)
        img = readPnm(image, w, h, comp);
    if (!img)
        img = readSgiImage(image, w, h, comp);
    return img;
}

int ParticleList::initTextureFile(const char* dir, GLuint texName, const char* image,
                                  const char* alpha)
{
    char joined[512];
    int w = 0, h = 0, comp = 0;
    unsigned char* img = readImageFile(dir, image, &w, &h, &comp, joined, sizeof joined);
    if (!img) {
        std::fprintf(stderr, "Err : reading pnm or rgb file at [%s] or [%s]\n", image, joined);
        return -1;
    }
    if (comp != 3 && comp != 4) {
        std::fprintf(stderr, "Err : [%s] has to be an RGB or RGBA image!\n", image);
        releaseImage(img);
        return -1;
    }
    // The scaled image must stay addressable by GLU's int sizes.
    const long long nw = nearestPow2(w);
    const long long nh = nearestPow2(h);
    const long long pixels = static_cast<long long>(w) * h;
    // Four bytes per pixel must fit in an int, before and after scaling. The limit is 536870911
    // pixels, so 16384 x 32768 is one pixel too many. The products are formed in long long so that
    // they cannot overflow before the test.
    if (pixels > INT_MAX / 4 || nw * nh > INT_MAX / 4) {
        std::fprintf(stderr, "Err : ParticleList::initTextureFile : Can't allocate memory for textures!\n");
        releaseImage(img);
        return -1;
    }

    unsigned char* rgba = nullptr;
    // Only three-component images need an alpha channel made for them; with four components the
    // alpha argument is ignored.
    if (comp == 3) {
        unsigned char* alphaImg = nullptr;
        if (alpha) {
            char alphaJoined[512];
            int aw = 0, ah = 0, acomp = 0;
            alphaImg = readImageFile(dir, alpha, &aw, &ah, &acomp, alphaJoined, sizeof alphaJoined);
            if (!alphaImg) {
                std::fprintf(stderr, "Err : reading pgm or rgb file [%s] or [%s]\n", alpha, alphaJoined);
                releaseImage(img);
                return -1;
            }
            if (acomp != 1) {
                std::fprintf(stderr, "Err : [%s] has to be an alpha channel image!\n", alpha);
                releaseImage(alphaImg);
                releaseImage(img);
                return -1;
            }
            // Alpha is taken pixel for pixel in order: it must hold one for every colour pixel.
            if (static_cast<long long>(aw) * ah < pixels) {
                std::fprintf(stderr, "Err : [%s] is smaller than [%s]!\n", alpha, image);
                releaseImage(alphaImg);
                releaseImage(img);
                return -1;
            }
        }
        rgba = static_cast<unsigned char*>(allocFn(static_cast<std::size_t>(pixels) * 4));
        if (!rgba) {
            std::fprintf(stderr, "Err : ParticleList::initTextureFile : Can't allocate memory for textures!\n");
            releaseImage(alphaImg);
            releaseImage(img);
            return -1;
        }
        for (long long i = 0; i < pixels; ++i) {
            const unsigned char* s = img + i * 3;
            unsigned char* d = rgba + i * 4;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            if (alphaImg) {
                d[3] = alphaImg[i];
            } else {
                // Without an alpha image the length of the colour vector serves as opacity: black
                // turns transparent, (100, 100, 100) gives 173, and (200, 200, 200) exceeds 255
                // and is capped.
                const double a = std::sqrt(double(s[0]) * s[0] + double(s[1]) * s[1] + double(s[2]) * s[2]);
                d[3] = a >= 255.0 ? 255 : static_cast<unsigned char>(a);
            }
        }
        releaseImage(alphaImg);
    } else {
        rgba = static_cast<unsigned char*>(allocFn(static_cast<std::size_t>(pixels) * 4));
        if (!rgba) {
            std::fprintf(stderr, "Err : ParticleList::initTextureFile : Can't allocate memory for textures!\n");
            releaseImage(img);
            return -1;
        }
        // The copy puts the pixels in memory from allocFn, so both branches leave a buffer that
        // freeFn can release, while img goes back through releaseImage.
        std::memcpy(rgba, img, static_cast<std::size_t>(pixels) * 4);
    }
    releaseImage(img);

    int tw = w, th = h;
    // Both sides are brought to a power of two; an image that already has such sides skips the
    // extra buffer.
    if (nw != w || nh != h) {
        auto* scaled = static_cast<unsigned char*>(allocFn(static_cast<std::size_t>(nw * nh * 4)));
        if (!scaled) {
            std::fprintf(stderr, "Err : ParticleList::initTextureFile : Can't allocate memory for textures!\n");
            freeFn(rgba);
            return -1;
        }
        std::printf("- call gluScaleImage : %dx%d to %dx%d : ", w, h, static_cast<int>(nw),
                    static_cast<int>(nh));
        std::fflush(stdout);
        // Rows are packed without padding. An alignment of 8, for example, would misread an image
        // 3 pixels wide, whose rows take 12 bytes. The setting remains in force after this method.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const GLint err = gluScaleImage(GL_RGBA, w, h, GL_UNSIGNED_BYTE, rgba, static_cast<GLint>(nw),
                                        static_cast<GLint>(nh), GL_UNSIGNED_BYTE, scaled);
        if (err != 0) {
            std::printf("Err : GLerror [%s]\n", reinterpret_cast<const char*>(gluErrorString(err)));
            fatalExit(1);
        }
        std::printf("done!\n");
        freeFn(rgba);
        // The scaled buffer takes over the name, so the single release at the end serves both
        // paths.
        rgba = scaled;
        tw = static_cast<int>(nw);
        th = static_cast<int>(nh);
    }
    glBindTexture(GL_TEXTURE_2D, texName);
    makeMipmapTexture(rgba, tw, th);
    freeFn(rgba);
    return 1;
}

// Grows both arrays by one entry. The old arrays are replaced only after both allocations and the
// new GL name have succeeded, so a failure leaves the set unchanged.
GLuint ParticleList::newTexName()
{
    const std::size_t count = static_cast<std::size_t>(numTextures) + 1;
    auto* names = static_cast<GLuint*>(allocFn(count * sizeof(GLuint)));
    auto* ratios = static_cast<float*>(allocFn(count * sizeof(float)));
    if (!names || !ratios) {
        std::fprintf(stderr, "Err (ParticleList): failed to allocate memory.\n");
        freeFn(names);
        freeFn(ratios);
        return 0;
    }
    names[numTextures] = 0;
    glGenTextures(1, &names[numTextures]);
    // GL reserves name 0 for the default texture, which lets 0 stand for failure here and in the
    // callers.
    if (names[numTextures] == 0) {
        std::fprintf(stderr, "Err (ParticleList): failed to generate new texture name.\n");
        freeFn(names);
        freeFn(ratios);
        return 0;
    }
    if (numTextures > 0) {
        std::memcpy(names, texNames, numTextures * sizeof(GLuint));
        std::memcpy(ratios, texRatio, numTextures * sizeof(float));
    }
    // Until an image is made for it the entry counts as a whole-texture sprite.
    ratios[numTextures] = 1.0f;
    const GLuint made = names[numTextures];
    freeFn(texNames);
    freeFn(texRatio);
    texNames = names;
    texRatio = ratios;
    numTextures += 1;
    return made;
}

int ParticleList::findTexIndex(GLuint texName)
{
    for (int i = 0; i < numTextures; ++i) {
        if (texNames[i] == texName)
            return i;
    }
    return -1;
}

// Turns a texture name into an index in texNames. A texName of -1 asks for a new entry, which is
// appended last; other values must already belong to this set, and -1 is returned if they do not.
int ParticleList::textureEntry(int texName)
{
    if (texName == -1) {
        if (newTexName() == 0) {
            std::fprintf(stderr, "Err (ParticleList::createTextureGauss): failed to create new tex name.\n");
            return -1;
        }
        return numTextures - 1;
    }
    // Negative values are caught before the cast, which would turn them into large unsigned names.
    const int index = texName < 0 ? -1 : findTexIndex(static_cast<GLuint>(texName));
    if (index < 0)
        std::fprintf(stderr, "Err (ParticleList::createTextureGauss): failed to find existing tex name.\n");
    return index;
}

GLuint ParticleList::createTextureGauss(unsigned char c, double sigma, int texName)
{
    const int index = textureEntry(texName);
    if (index < 0)
        return 0;
    const GLuint tex = texNames[index];
    if (makeGaussTexture(c, sigma, tex) != 1)
        return 0;
    // The ratio follows the width of the spot: sigma 0.25 makes the quad four times as wide. From
    // 1 upward the spot spans the whole image and the ratio stays 1. With sigma at 0 or below,
    // sprites that take this ratio are not drawn.
    texRatio[index] = sigma > 1.0 ? 1.0f : static_cast<float>(sigma);
    return tex;
}

GLuint ParticleList::createTextureFile(const char* dir, const char* image, const char* alpha,
                                       int texName)
{
    const int index = textureEntry(texName);
    if (index < 0)
        return 0;
    const GLuint tex = texNames[index];
    // A missing image name fails only after the entry is resolved, so an entry added for this call
    // stays in the set.
    if (!image || initTextureFile(dir, tex, image, alpha) != 1)
        return 0;
    texRatio[index] = 1.0f;
    return tex;
}
