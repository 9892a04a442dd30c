/*
 * Builds the texture for the stars: an RGBA byte image is computed by one of three generators or
 * read from a file, measured, given its alpha and handed to GL as mipmaps.
 * StarList::createStarTexture drives this and picks the source from params.texture_source. Each
 * source returns a packed block taken from the list's allocFn, which createStarTexture gives back
 * through freeFn. The light radius has to be measured before alpha is rewritten, since alpha
 * counts towards a pixel's weight. Scaling a file image and uploading need a current GL context.
 */
#include "starlist/startexture.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/fatal.h"
#include "foundation/helpers.h"
#include "foundation/pnm.h"
#include "foundation/sgi.h"
#include "starlist/fft.h"
#include "starlist/starlist.h"

namespace {

constexpr int kSide = kStarTextureSide;
constexpr int kPixels = kSide * kSide;

// Wavelengths of the three channels of the Airy texture, metres.
constexpr double kRedWavelength = 6.5e-7;
constexpr double kGreenWavelength = 5.425e-7;
constexpr double kBlueWavelength = 4.35e-7;

// The range tests come before the cast because converting an out-of-range double to unsigned char
// is undefined. In between, the fraction is cut off, not rounded: 127.9 becomes 127.
unsigned char clampByte(double v)
{
    if (!(v > 0.0))  // NaN as well
        return 0;
    if (v >= 255.0)
        return 255;
    return static_cast<unsigned char>(v);
}

int clampInt(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// A block from the star list's pair, released through it when the owner goes out of scope.
class ListOwned {
public:
    // p may be null, so callers can wrap the result of an allocation first and test get()
    // afterwards.
    ListOwned(StarList& list, void* p) : list_(list), p_(p) {}
    ~ListOwned()
    {
        if (p_)
            list_.freeFn(p_);
    }
    // A copy would release the same block a second time.
    ListOwned(const ListOwned&) = delete;
    ListOwned& operator=(const ListOwned&) = delete;
    template <typename T>
    T* get() const
    {
        return static_cast<T*>(p_);
    }

private:
    // Held by reference, so the list must outlive this object.
    StarList& list_;
    void* p_;
};

// The image of a generator: out of memory ends the process.
unsigned char* allocTextureImage(StarList& list, std::size_t bytes)
{
    void* p = list.allocFn(bytes);
    if (!p) {
        std::fprintf(stderr, "Err : allocate memory for texture!\n");
        fatalExit(1);
    }
    return static_cast<unsigned char*>(p);
}

// Bytes of a w x h RGBA image; false when a side is not positive or the size overflows.
bool rgbaBytes(long long w, long long h, std::size_t* bytes)
{
    if (w < 1 || h < 1)
        return false;
    // h is at least 1 here, so dividing the product by it is defined, and it gives w back unless
    // the multiplication wrapped. The second test leaves room for the factor of 4.
    const unsigned long long pixels = static_cast<unsigned long long>(w) * static_cast<unsigned long long>(h);
    if (pixels / static_cast<unsigned long long>(h) != static_cast<unsigned long long>(w) ||
        pixels > static_cast<unsigned long long>(SIZE_MAX) / 4)
        return false;
    *bytes = static_cast<std::size_t>(pixels) * 4;
    return true;
}

// Our images are packed rows. The caller's pixel-store settings (an unpack alignment of 8,
// say) would make GL read past the ends of the small mipmap levels the GL utility builds.
void packedPixelStore()
{
    // Unpack settings govern how GL reads our rows, pack settings how gluScaleImage writes its
    // result. Both are client state, so callers bracket this function with glPushClientAttrib and
    // glPopClientAttrib.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
}

}  // namespace

double airyIntensity(double theta, double diameter, double wavelength)
{
    // J1(x) / x is 0 / 0 at the centre but tends to 1/2, so the small floor yields the limit
    // there, pi a^2 / 4.
    if (theta < 1e-12)
        theta = 1e-12;
    const double a = diameter / wavelength;
    const double x = std::fabs(theta) * M_PI * a;
    const double b = ::j1(x) / x;
    return M_PI * a * a * b * b;
}

// The loop leaves k as the position of the highest set bit. For 100, lower is 64 and upper 128; 36
// > 28 picks 128. For 0, lower is 1 and n - lower wraps to the largest unsigned value, which picks
// 2.
unsigned nearestPowerOfTwo(unsigned n)
{
    int k = 0;
    for (unsigned v = n; v > 1; v >>= 1)
        ++k;
    const unsigned lower = 1u << k;
    // Doubling 2^31 would overflow to 0, so there is no upper candidate.
    if (k == 31)
        return lower;
    const unsigned upper = lower << 1;
    return n - lower > upper - n ? upper : lower;
}

float pixelMean(const unsigned char* p, int n)
{
    if (n < 1)
        return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += p[i];
    return sum / float(n);
}

// Halves an interval around the wanted radius, summing the whole image anew for each probe. A 64 x
// 64 image has a step of 1/64, about 0.0156, and stops after six halvings, when the interval is
// about 0.011 wide.
float textureEnergyRadius(const unsigned char* img, int w, int h, int channels, double fraction)
{
    if (!img || w < 1 || h < 1 || channels < 1)
        return 0.0f;
    // The middle of a side of 64 is at 31.5, between two pixels. Offsets from it are divided by
    // their own side, so they stay below 0.5 and a radius of sqrt(0.5) encloses every pixel.
    const float cx = float(w - 1) / 2.0f, cy = float(h - 1) / 2.0f;
    // Light within radius r, or all of it for r < 0.
    auto lightWithin = [&](float r) {
        float sum = 0.0f;
        const unsigned char* p = img;
        for (int j = 0; j < h; ++j) {
            const float dy = (float(j) - cy) / float(h);
            for (int i = 0; i < w; ++i, p += channels) {
                const float dx = (float(i) - cx) / float(w);
                if (r < 0.0f || std::sqrt(dx * dx + dy * dy) <= r)
                    sum += pixelMean(p, channels);
            }
        }
        return sum;
    };
    const float total = lightWithin(-1.0f);
    // Without light the ratio counts as 0: the search runs out to its upper end.
    auto ratioWithin = [&](float r) { return total > 0.0f ? lightWithin(r) / total : 0.0f; };
    const float f = float(fraction);
    const float step = 1.0f / float(w > h ? w : h);
    float lo = 0.0f, hi = std::sqrt(0.5f);
    float mid = (lo + hi) / 2.0f;
    float ratio = ratioWithin(mid);
    while (hi - lo >= step) {
        // Equality moves the lower end up, so when a run of radii holds the same light the search
        // heads for the largest.
        if (ratio <= f) {
            lo = mid;
            mid = (mid + hi) / 2.0f;
        } else {
            hi = mid;
            mid = (mid + lo) / 2.0f;
        }
        ratio = ratioWithin(mid);
    }
    return mid;
}

// With lo 32 and hi 223, a mean of 128 gives 96 * 255 / 191 = 128 in integer arithmetic. When lo
// equals hi, a mean equal to both gets 255, which avoids a zero divisor.
void alphaFromLuminance(unsigned char* img, int w, int h, int channels, int lo, int hi)
{
    if (!img || channels < 4 || w < 1 || h < 1)
        return;
    const std::size_t n = std::size_t(w) * std::size_t(h);
    for (std::size_t k = 0; k < n; ++k) {
        unsigned char* p = img + 4 * k;
        const int m = (p[0] + p[1] + p[2]) / 3;
        int a;
        if (m > hi)
            a = 255;
        else if (m < lo)
            a = 0;
        else
            a = hi > lo ? clampInt((m - lo) * 255 / (hi - lo), 0, 255) : 255;
        p[3] = static_cast<unsigned char>(a);
    }
}

void speckleTexture(unsigned char* img, int w, int h, int channels, int count)
{
    if (!img || w < 3 || h < 3 || channels < 1 || channels > 4)
        return;
    int v[4] = {0, 0, 0, 0};
    for (int c = 0; c < count; ++c) {
        const int x = clampInt(int(randUnit() * (w - 2)) + 1, 1, w - 2);
        const int y = clampInt(int(randUnit() * (h - 2)) + 1, 1, h - 2);
        std::printf("cx,cy = %d,%d (%d x %d)\n", x, y, w, h);
        for (int ch = 0; ch < channels; ++ch) {
            int sum = 0;
            for (int j = y - 1; j <= y + 1; ++j)
                for (int i = x - 1; i <= x + 1; ++i)
                    sum += img[(std::size_t(j) * w + i) * channels + ch];
            v[ch] = clampInt(int(sum / 9.0 + 0.5 + (randUnit() - 0.5) * 8.0), 0, 255);
        }
        std::printf("meanValue = (%d,%d,%d,%d)\n", v[0], v[1], v[2], v[3]);
        for (int j = y - 1; j <= y + 1; ++j)
            for (int i = x - 1; i <= x + 1; ++i)
                for (int ch = 0; ch < channels; ++ch)
                    img[(std::size_t(j) * w + i) * channels + ch] = static_cast<unsigned char>(v[ch]);
    }
}

// filterSize is the distance, as a fraction of the side, at which the bell falls to 1/e;
// filterCutoff is the fraction of its height above which pixels saturate. With 0.25 and 0.5 the
// 1/e distance is 16 pixels, c is 127.5 and pixels within about 13.3 of the centre are 255, while
// a g of 63.75 becomes 127.
unsigned char* StarList::makeGaussTexture(int* w, int* h, float filterSize, float filterCutoff)
{
    unsigned char* img = allocTextureImage(*this, std::size_t(kPixels) * 4);
    // A filterSize of 0 makes this 0. No pixel lies at distance 0 from the centre, so the exponent
    // is then minus infinity rather than 0 / 0, and the image is black.
    const double s = double(kSide * filterSize) * double(kSide * filterSize);
    const double c = 255.0 * filterCutoff;
    for (int j = 0; j < kSide; ++j) {
        for (int i = 0; i < kSide; ++i) {
            // The centre lies between pixels 31 and 32.
            const double dx = i + 0.5 - kSide / 2, dy = j + 0.5 - kSide / 2;
            const double g = 255.0 * std::exp(-(dx * dx + dy * dy) / s);
            // A zero cutoff saturates every lit pixel.
            const double v = g > c ? 255.0 : c > 0.0 ? g / c * 255.0 : 0.0;
            unsigned char* p = img + 4 * (j * kSide + i);
            p[0] = p[1] = p[2] = p[3] = clampByte(v);
        }
    }
    *w = *h = kSide;
    return img;
}

// Works in two passes because the scale is known only after all intensities are computed. The
// channels share one peak, which keeps their ratios: the central intensity goes with 1 /
// wavelength^2, so blue sets the peak and red reaches (4.35 / 6.5)^2, about 0.448 of it. A cutoff
// of 0.4 therefore gives a white centre, while 0.6 leaves red there at 0.448 / 0.6 * 255, cut to
// 190.
unsigned char* StarList::makeAiryTexture(int* w, int* h, float filterSize, float filterCutoff,
                                         float telescopeDiam)
{
    unsigned char* img = allocTextureImage(*this, std::size_t(kPixels) * 4);
    // Three doubles per pixel, needed until the second pass ends; the owner frees them on return.
    // The image is a plain pointer, so it is freed by hand if this allocation fails.
    ListOwned work(*this, allocFn(sizeof(double) * 3 * kPixels));
    double* in = work.get<double>();
    if (!in) {
        freeFn(img);
        std::fprintf(stderr, "Err : allocate memory for texture!\n");
        fatalExit(1);
    }
    static const double kWavelengths[3] = {kRedWavelength, kGreenWavelength, kBlueWavelength};
    double peak = 0.0;
    for (int j = 0; j < kSide; ++j) {
        for (int i = 0; i < kSide; ++i) {
            // The centre is pixel 32; the edge lies 3 microradians times (2 filterSize + 1) out.
            const double dx = i - kSide / 2, dy = j - kSide / 2;
            // With filterSize 1 the edge is at 9 microradians, and a pixel 16 from the centre
            // stands for 4.5. A larger filterSize fits more of the pattern into the image, so its
            // disc looks smaller.
            const double theta = std::sqrt(dx * dx + dy * dy) / (kSide / 2) * 3e-6 * (2.0 * filterSize + 1.0);
            for (int c = 0; c < 3; ++c) {
                const double v = airyIntensity(theta, telescopeDiam, kWavelengths[c]);
                in[3 * (j * kSide + i) + c] = v;
                // A NaN, such as a zero diameter produces, fails this comparison. If every value
                // is NaN the peak stays 0 and, for a cutoff of 0 or more, the second pass writes
                // black.
                if (v > peak)
                    peak = v;
            }
        }
    }
    for (int k = 0; k < kPixels; ++k) {
        unsigned char* p = img + 4 * k;
        for (int c = 0; c < 3; ++c) {
            const double v = peak > 0.0 ? in[3 * k + c] / peak : 0.0;
            // A zero cutoff saturates every lit pixel.
            const double value = v <= filterCutoff ? (filterCutoff > 0.0f ? v / filterCutoff * 255.0 : 0.0) : 255.0;
            p[c] = clampByte(value);
        }
        // With alpha at the mean of the colours, counting it in textureEnergyRadius hardly changes
        // the pixel's weight.
        p[3] = static_cast<unsigned char>(clampInt((p[0] + p[1] + p[2]) / 3, 0, 255));
    }
    *w = *h = kSide;
    return img;
}

// The transform of a single bright point is multiplied by an aperture mask and transformed back,
// and the squared magnitude becomes the brightness. The buffers hold interleaved real and
// imaginary floats. A failed transform frees the image and returns null, whereas a failed
// allocation ends the process. A filterType that matches none of the three leaves the aperture at
// 0 and the image black with opaque alpha.
unsigned char* StarList::makeFFTTexture(int* w, int* h, float filterSize, float filterExp, float filterCutoff,
                                        float filterOrder, const float filterRGB[3], int filterType)
{
    unsigned char* img = allocTextureImage(*this, std::size_t(kPixels) * 4);
    ListOwned imageBuf(*this, allocFn(sizeof(float) * 2 * kPixels));
    ListOwned apertureBuf(*this, allocFn(sizeof(float) * 2 * kPixels));
    float* image = imageBuf.get<float>();
    float* aperture = apertureBuf.get<float>();
    if (!image || !aperture) {
        freeFn(img);
        std::fprintf(stderr, "Err : allocate memory for texture!\n");
        fatalExit(1);
    }
    // The point and the aperture loop below set nothing but real parts, so the imaginary halves of
    // both buffers depend on this clearing.
    std::memset(image, 0, sizeof(float) * 2 * kPixels);
    std::memset(aperture, 0, sizeof(float) * 2 * kPixels);
    // The height of the point cancels out later, when the power is divided by a share of its peak.
    image[2 * ((kSide / 2) * kSide + kSide / 2)] = 255.0f;

    // The aperture radius in pixels: a filterSize of 0.5 gives 16.
    const float R = float(kSide / 2) * filterSize;
    if (filterType == _STAR_FILTER_SQUARE)
        std::printf("fft texture (_FILTER_SQUARE)!\n");
    else if (filterType == _STAR_FILTER_CIRCULAR)
        std::printf("fft texture (_FILTER_CIRCULAR)!\n");
    else if (filterType == _STAR_FILTER_BUTTERWORTH)
        std::printf("fft texture (_FILTER_BUTTERWORTH)!\n");
    for (int j = 0; j < kSide; ++j) {
        for (int i = 0; i < kSide; ++i) {
            const int dx = i - kSide / 2, dy = j - kSide / 2;
            const float d = std::sqrt(float(dx * dx + dy * dy));
            float a = 0.0f;
            if (filterType == _STAR_FILTER_SQUARE) {
                // The comparison is strict: with R at 16 the offsets -15 to 15 pass, a square 31
                // pixels wide.
                a = (std::abs(dx) < R && std::abs(dy) < R) ? 1.0f : 0.0f;
            } else if (filterType == _STAR_FILTER_CIRCULAR) {
                // With R at 16, a distance of 15 or less ends up as 1, 15.5 as 0.5, and 16 or more
                // as 0.
                a = R - d;  // an anti-aliased disc edge
                a = a < 0.0f ? 0.0f : a > 1.0f ? 1.0f : a;
            } else if (filterType == _STAR_FILTER_BUTTERWORTH) {
                // The centre stays 0 / R = 0 when the radius is 0, not 0 / 0.
                const double q = d > 0.0f ? double(d) / R : 0.0;
                // At d equal to R the mask is 1 / 1.414, about 0.707, whatever the order; a higher
                // order makes the fall around R steeper.
                a = float(1.0 / (0.414 * std::pow(q, 2.0 * filterOrder) + 1.0));
            }
            aperture[2 * (j * kSide + i)] = a;
        }
    }

    // Has to precede the transforms, so that they work with the list's allocator pair.
    setFftAllocator(allocFn, freeFn);
    if (fft2dForward(image, kSide, kSide) < 0) {
        freeFn(img);
        return nullptr;
    }
    // The forward transform keeps the zero frequency at index 32, where the aperture is
    // centred: the result is the aperture's diffraction pattern centred on pixel 32.
    for (int k = 0; k < kPixels; ++k) {
        // The parts are copied out first because the product is written over them, and the
        // imaginary line still needs the old real part.
        const float re = image[2 * k], im = image[2 * k + 1];
        const float are = aperture[2 * k], aim = aperture[2 * k + 1];
        image[2 * k] = re * are - im * aim;
        image[2 * k + 1] = re * aim + im * are;
    }
    if (fft2dInverse(image, kSide, kSide) < 0) {
        freeFn(img);
        return nullptr;
    }

    float peak = 0.0f;
    for (int k = 0; k < kPixels; ++k) {
        const float re = image[2 * k], im = image[2 * k + 1];
        image[2 * k] = re * re + im * im;  // the power, in place of the real part
        if (image[2 * k] > peak)
            peak = image[2 * k];
    }
    // The power at which brightness saturates. With a filterCutoff of 0.1 and a filterExp of 0.5,
    // a pixel at 0.025 of the peak has P / T = 0.25 and b = 0.5 * 255, cut to 127.
    const float T = peak * filterCutoff;
    for (int k = 0; k < kPixels; ++k) {
        float P = image[2 * k];
        unsigned char b;
        if (T > 0.0f) {
            if (P > T)
                P = T;
            b = clampByte(std::pow(double(P / T), double(filterExp)) * 255.0);
        } else {
            // No light, or a zero cutoff that saturates every lit pixel.
            b = P > 0.0f ? 255 : 0;
        }
        unsigned char* p = img + 4 * k;
        // filterRGB tints the grey level; a factor above 1 can push a channel past 255, where
        // clampByte holds it.
        p[0] = clampByte(b * filterRGB[0]);
        p[1] = clampByte(b * filterRGB[1]);
        p[2] = clampByte(b * filterRGB[2]);
        p[3] = 255;
    }
    *w = *h = kSide;
    return img;
}

// Turns the named file into an RGBA image whose sides are powers of two. A failure is reported and
// returns null with the blocks released, unlike the generators, which end the process when memory
// runs out. w and h are written on success alone.
unsigned char* StarList::initFileTexture(int* w, int* h)
{
    const char* file = params.texture_file;
    int iw = 0, ih = 0, comp = 0;
    // The readers allocate through the image-file pair, which the constructor set to ours.
    unsigned char* src = readPnm(file, &iw, &ih, &comp);
    // SGI is tried when the PNM reader returns nothing.
    if (!src)
        src = readSgiImage(file, &iw, &ih, &comp);
    if (!src) {
        std::fprintf(stderr, "Err : reading [%s]\n", file);
        return nullptr;
    }
    // Released on every return below, the error ones included.
    const ListOwned source(*this, src);

    std::size_t bytes = 0;
    // Sizes from the file: the RGBA copy must be representable before anything is written.
    unsigned char* rgba = rgbaBytes(iw, ih, &bytes) ? static_cast<unsigned char*>(allocFn(bytes)) : nullptr;
    if (!rgba) {
        std::fprintf(stderr, "ERR : cannot allocate memory for star texture.\n\n");
        return nullptr;
    }
    const std::size_t n = bytes / 4;
    if (comp == 3) {
        for (std::size_t k = 0; k < n; ++k) {
            const unsigned char* s = src + 3 * k;
            unsigned char* d = rgba + 4 * k;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            // Alpha is the length of the colour vector, capped at 255: (100, 100, 100) gives 173,
            // and white, with a length of about 441, gives 255.
            const double len = std::sqrt(double(s[0]) * s[0] + double(s[1]) * s[1] + double(s[2]) * s[2]);
            d[3] = static_cast<unsigned char>(len < 255.0 ? len : 255.0);
        }
    } else if (comp == 4) {
        // bytes counts four per pixel, which is also the size of a four-channel source. The file's
        // own alpha is kept at this stage.
        std::memcpy(rgba, src, bytes);
    } else {
        std::fprintf(stderr, "ERR : texFile [%s] should have three or four channels\n\n", file);
        freeFn(rgba);
        return nullptr;
    }

    // rgbaBytes has refused sides below 1, so the casts keep the values. Each side is rounded on
    // its own, which can change the proportions: 100 x 60 becomes 128 x 64.
    const unsigned nw = nearestPowerOfTwo(unsigned(iw)), nh = nearestPowerOfTwo(unsigned(ih));
    if (nw != unsigned(iw) || nh != unsigned(ih)) {
        // A side above 1.5 * 2^30 rounds up to 2^31, one more than an int holds.
        std::size_t scaledBytes = 0;
        // The scaler takes GL integers.
        const bool fits = nw <= unsigned(INT_MAX) && nh <= unsigned(INT_MAX) && rgbaBytes(nw, nh, &scaledBytes);
        unsigned char* scaled = fits ? static_cast<unsigned char*>(allocFn(scaledBytes)) : nullptr;
        if (!scaled) {
            std::fprintf(stderr, "Err: StarList::initFileTexture : Can't allocate memory.\n");
            freeFn(rgba);
            return nullptr;
        }
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        packedPixelStore();
        const GLint err = gluScaleImage(GL_RGBA, iw, ih, GL_UNSIGNED_BYTE, rgba, GLint(nw), GLint(nh),
                                        GL_UNSIGNED_BYTE, scaled);
        glPopClientAttrib();
        // The unscaled copy is finished with whether or not scaling worked, so it goes before the
        // error test.
        freeFn(rgba);
        if (err != 0) {
            std::fprintf(stderr, "Err : GLerror [%s]\n", reinterpret_cast<const char*>(gluErrorString(GLenum(err))));
            freeFn(scaled);
            return nullptr;
        }
        rgba = scaled;
        iw = int(nw);
        ih = int(nh);
    }
    *w = iw;
    *h = ih;
    return rgba;
}

// Returns 1 with a new texture in *tex, bound to GL_TEXTURE_2D, or -1 with *tex at 0. On entry
// *tex must be 0 or a texture name: a nonzero one is deleted at once, so after a failure the
// former texture is gone too.
int StarList::createStarTexture(GLuint* tex)
{
    if (*tex != 0)
        glDeleteTextures(1, tex);
    *tex = 0;
    glGenTextures(1, tex);
    if (*tex == 0) {
        std::fprintf(stderr, "Err : cannot generate texture name!\n\n");
        return -1;
    }
    glBindTexture(GL_TEXTURE_2D, *tex);

    int w = 0, h = 0;
    unsigned char* img = nullptr;
    switch (params.texture_source) {
    case kTextureSourceAiry:
        img = makeAiryTexture(&w, &h, params.filterSize, params.filterCutoff, params.telescopeDiam);
        break;
    case kTextureSourceGauss:
        img = makeGaussTexture(&w, &h, params.filterSize, params.filterCutoff);
        break;
    case kTextureSourceFFT:
        img = makeFFTTexture(&w, &h, params.filterSize, params.filterExp, params.filterCutoff, params.filterOrder,
                             params.filterRGB, params.filterType);
        break;
    case kTextureSourceFile:
        img = initFileTexture(&w, &h);
        break;
    // An unknown source leaves img null and takes the same exit as a source that failed.
    default:
        break;
    }
    if (!img) {
        glDeleteTextures(1, tex);
        *tex = 0;
        return -1;
    }

    // The radius holding half of the light, weighed over all four channels with the alpha the
    // source wrote.
    energyRadius = textureEnergyRadius(img, w, h, 4, 0.5);
    // Means below 32 become fully transparent and means above 223 opaque.
    alphaFromLuminance(img, w, h, 4, 32, 223);

    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // A filter GL refuses leaves its default in force.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(params.texParaMagFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(params.texParaMinFilter));
    // The push keeps the packed-row settings of the upload from leaking into the caller's state.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    packedPixelStore();
    const GLint err = gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, w, h, GL_RGBA, GL_UNSIGNED_BYTE, img);
    glPopClientAttrib();
    // GL holds its own copy of the pixels by now, so the image can go before the result is
    // examined.
    freeFn(img);
    if (err != 0) {
        std::fprintf(stderr, "Err : GLerror [%s]\n", reinterpret_cast<const char*>(gluErrorString(GLenum(err))));
        glDeleteTextures(1, tex);
        *tex = 0;
        return -1;
    }
    return 1;
}
