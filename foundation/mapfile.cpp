#include "foundation/mapfile.h"

#include "foundation/allocpair.h"
#include "foundation/binio.h"
#include "foundation/fileptr.h"
#include "foundation/imagealloc.h"
#include "foundation/pnm.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
AllocPair g_pair;  // the readers' allocation pair

bool sameType(const char* type, const char* want)
{
    return std::strcmp(type, want) == 0;
}

// Bytes per pixel of a PNM type: 3 for "P6", 1 for "P5", 0 for any other.
int pnmComponents(const char* type)
{
    if (sameType(type, "P6"))
        return 3;
    if (sameType(type, "P5"))
        return 1;
    return 0;
}

// Header, disk-space test, samples (byte-reversed when wider than a byte), close: false when
// any step fails, so that a full disk is never reported as a written file.
bool writeMap(const char* who, const char* filename, const char* header, std::size_t size,
              std::size_t count, const void* data)
{
    std::FILE* fp = std::fopen(filename, "wb");
    if (!fp) {
        std::printf("Can't open file [%s]!\n", filename);
        return false;
    }
    bool ok = std::fputs(header, fp) >= 0;
    reserveFileSpace(fp, static_cast<long>(size * count));
    ok = ok && cp_fwrite(data, size, count, fp) == count;
    ok = std::fclose(fp) == 0 && ok;
    if (!ok)
        std::printf("%s : Failed to write file [%s]!\n", who, filename);
    return ok;
}

// Skips the rest of the current line; false when the file ends first.
bool skipLine(std::FILE* fp)
{
    int c;
    while ((c = std::getc(fp)) != EOF) {
        if (c == '\n')
            return true;
    }
    return false;
}

// Opens a map file and reads it up to its size: the first line must be the type, '#' lines
// may follow, then "width height", both positive. Messages and a null stream on failure.
std::FILE* openMap(const char* who, const char* filename, const char* type, int* w, int* h)
{
    std::FILE* fp = std::fopen(filename, "rb");
    if (!fp) {
        std::printf("Can't read file [%s]!\n", filename);
        return nullptr;
    }
    // The first line, bounded; white space after the type is allowed.
    char magic[8] = {0};
    int c = 0;
    std::size_t n = 0;
    bool fits = true;
    while ((c = std::getc(fp)) != EOF && c != '\n') {
        if (n < sizeof(magic) - 1)
            magic[n++] = static_cast<char>(c);
        else
            fits = false;
    }
    while (n > 0 && (magic[n - 1] == ' ' || magic[n - 1] == '\t' || magic[n - 1] == '\r'))
        magic[--n] = '\0';
    if (!fits || c != '\n' || !sameType(magic, type)) {
        std::printf("%s : File [%s] is not a %s file!\n", who, filename, type);
        std::fclose(fp);
        return nullptr;
    }
    while ((c = std::getc(fp)) == '#') {
        if (!skipLine(fp))
            break;
    }
    if (c != EOF)
        std::ungetc(c, fp);
    if (std::fscanf(fp, "%d %d", w, h) != 2 || *w < 1 || *h < 1) {
        std::printf("%s : Bad size in file [%s]!\n", who, filename);
        std::fclose(fp);
        return nullptr;
    }
    return fp;
}

// The samples after the header: w x h x perPixel elements of size bytes into a new buffer of
// the pair.
void* readSamples(const char* who, const char* filename, std::FILE* fp, std::size_t size,
                  int perPixel, int w, int h)
{
    std::size_t count = 0, bytes = 0;
    if (!imageBytes(w, h, perPixel, &count) || !imageBytes(w, h, perPixel * size, &bytes)) {
        std::printf("%s : Bad size in file [%s]!\n", who, filename);
        return nullptr;
    }
    const long left = streamBytesLeft(fp);
    if (left >= 0 && static_cast<unsigned long long>(left) < bytes) {
        std::printf("%s : File [%s] is truncated!\n", who, filename);
        return nullptr;
    }
    void* data = g_pair.alloc(bytes > 0 ? bytes : 1);
    if (!data) {
        std::printf("%s : Not enough memory for file [%s]!\n", who, filename);
        return nullptr;
    }
    if (cp_fread(data, size, count, fp) != count) {
        std::printf("%s : File [%s] is truncated!\n", who, filename);
        g_pair.release(data);
        return nullptr;
    }
    return data;
}

static_assert(sizeof(float) == 4 && sizeof(double) == 8, "PF and PD samples are 4 and 8 bytes");

// The PF and PD maps differ only in their sample type T: header with the scale, then the
// samples. The callers have checked the type.
template <typename T>
int writeScaledMap(const char* who, const char* filename, const char* type, int w, int h, T scale,
                   const T* data)
{
    std::size_t count = 0;
    if (!imageBytes(w, h, 1, &count)) {
        std::printf("%s : Failed to write file [%s]!\n", who, filename);
        return -1;
    }
    char header[400];
    std::snprintf(header, sizeof header, "%s\n%d %d\n%f\n", type, w, h, static_cast<double>(scale));
    return writeMap(who, filename, header, sizeof(T), count, data) ? 1 : -1;
}

template <typename T>
int readScaledMap(const char* who, const char* filename, const char* type, int* w, int* h, T* scale,
                  T** data)
{
    int width = 0, height = 0;
    float s = 0;  // the scale is written with "%f" and read back as a float
    FilePtr file(openMap(who, filename, type, &width, &height));
    if (!file)
        return -1;
    if (std::fscanf(file.get(), "%f", &s) != 1 || !skipLine(file.get())) {
        std::printf("%s : Bad scale in file [%s]!\n", who, filename);
        return -1;
    }
    void* values = readSamples(who, filename, file.get(), sizeof(T), 1, width, height);
    if (!values)
        return -1;
    *w = width;
    *h = height;
    *scale = s;
    *data = static_cast<T*>(values);
    return 1;
}

}  // namespace

void setPNMMemFuncs(void* (*allocFn)(std::size_t), void (*freeFn)(void*))
{
    setAllocPair(g_pair, allocFn, freeFn);
}

int writePNM(const char* filename, const char* type, int w, int h, int maxval,
             const unsigned char* data)
{
    const int comp = pnmComponents(type);
    if (comp == 0) {
        std::printf("writePNM : Wrong Type! Must be P6 or P5!\n");
        return -1;
    }
    std::size_t bytes = 0;
    if (!imageBytes(w, h, comp, &bytes)) {
        std::printf("writePNM : Failed to write file [%s]!\n", filename);
        return -1;
    }
    char header[96];
    std::snprintf(header, sizeof header, "%s\n%d %d\n%d\n", type, w, h, maxval);
    return writeMap("writePNM", filename, header, 1, bytes, data) ? 1 : -1;
}

int writePFM(const char* filename, const char* type, int w, int h, float scale, const float* data)
{
    if (!sameType(type, "PF")) {
        std::printf("writePFM : Wrong Type! Must be PF!\n");
        return -1;
    }
    return writeScaledMap("writePFM", filename, type, w, h, scale, data);
}

int writePDM(const char* filename, const char* type, int w, int h, double scale, const double* data)
{
    if (!sameType(type, "PD")) {
        std::printf("writePDM : Wrong Type! Must be PD!\n");
        return -1;
    }
    return writeScaledMap("writePDM", filename, type, w, h, scale, data);
}

int readPNM(const char* filename, const char* type, int* w, int* h, int* maxval,
            unsigned char** data)
{
    const int comp = pnmComponents(type);
    if (comp == 0) {
        std::printf("readPNM : Wrong Type! Must be P6 or P5!\n");
        return -1;
    }
    int width = 0, height = 0, max = 0;
    FilePtr file(openMap("readPNM", filename, type, &width, &height));
    if (!file)
        return -1;
    if (std::fscanf(file.get(), "%d", &max) != 1 || !skipLine(file.get()) || max < 1 || max > 255) {
        std::printf("readPNM : Bad maximum value in file [%s]!\n", filename);
        return -1;
    }
    void* pixels = readSamples("readPNM", filename, file.get(), 1, comp, width, height);
    if (!pixels)
        return -1;
    *w = width;
    *h = height;
    *maxval = max;
    *data = static_cast<unsigned char*>(pixels);
    return 1;
}

int readPFM(const char* filename, const char* type, int* w, int* h, float* scale, float** data)
{
    if (!sameType(type, "PF")) {
        std::printf("readPFM : Wrong Type! Must be PF!\n");
        return -1;
    }
    return readScaledMap("readPFM", filename, type, w, h, scale, data);
}

int readPDM(const char* filename, const char* type, int* w, int* h, double* scale, double** data)
{
    if (!sameType(type, "PD")) {
        std::printf("readPDM : Wrong Type! Must be PD!\n");
        return -1;
    }
    return readScaledMap("readPDM", filename, type, w, h, scale, data);
}
