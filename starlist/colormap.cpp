/*
 * Reads star colour tables from text files and looks colours up in them, by B-V colour index or by
 * spectral class and number. A reader makes two allocations, the map and its entries; on failure
 * it prints to stderr, frees what it holds and returns null. A map must be released with the
 * function that matches its allocator, and the Default versions pair malloc with free. The B-V
 * lookup blends neighbouring entries, while the spectral one picks the nearest number within a
 * class.
 */
#include "starlist/colormap.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/fileptr.h"
#include "starlist/datafile.h"
#include "starlist/textlines.h"

namespace {

void storeFileName(char* dst, const char* file)
{
    // strncpy writes no terminator when the name fills all 511 bytes, so the last byte is set by
    // hand. Longer names are cut; dst must hold 512 bytes.
    std::strncpy(dst, file, 511);
    dst[511] = '\0';
}

const char* const kStarColorListAddress = "http://www.vendian.org/mncharity/dir3/starcolor/";

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// True for a class of exactly one letter out of OBAFGKM; the reader then insists on a lumClass in
// parentheses. The empty test comes first because strchr would match '\0' against the end of its
// string.
bool takesLumClass(const char* spClass)
{
    return spClass[0] != '\0' && spClass[1] == '\0' && std::strchr("OBAFGKM", spClass[0]) != nullptr;
}

}  // namespace

ColorMapBV* readColorMapBV(const char* file, float bvStart, float bvEnd, AllocFn allocFn, FreeFn freeFn)
{
    // The lookup divides by the width of the range.
    if (bvStart == bvEnd) {
        std::fprintf(stderr, "Err : B-V range of colormap [%s] is empty (start = end = %f)\n", file, bvStart);
        return nullptr;
    }
    auto* map = static_cast<ColorMapBV*>(allocFn(sizeof(ColorMapBV)));
    if (!map) {
        std::fprintf(stderr, "Err : cannot allocate memory for colormap!\n");
        return nullptr;
    }
    // Zeroed so that entries is null and fail() can free the map at any later point.
    std::memset(map, 0, sizeof *map);
    auto fail = [&]() -> ColorMapBV* {
        freeColorMapBV(map, freeFn);
        return nullptr;
    };

    FilePtr fp(openDataFile(file, "r"));
    if (!fp) {
        std::fprintf(stderr, "Err : opening colormap [%s]\n", file);
        return fail();
    }
    storeFileName(map->fileName, file);

    char line[kTextLineSize];
    int lineNo = 0;
    int n = 0;
    // No data line, or one without a count, counts as no entries.
    if (readDataLine(fp.get(), line, &lineNo) != 0 || std::sscanf(line, "%d", &n) != 1)
        n = 0;
    if (n < 1 || n > kMaxColorMapEntries) {
        std::fprintf(stderr, "Err : number of color entry in [%s] = %d\n", file, n);
        std::fprintf(stderr, "      it is quite unreasonable!\n\n");
        return fail();
    }

    map->bvStart = bvStart;
    map->bvEnd = bvEnd;
    map->entries = static_cast<ColorRGBA*>(allocFn(sizeof(ColorRGBA) * std::size_t(n)));
    if (!map->entries) {
        std::fprintf(stderr, "Err : cannot allocate memory for colormap!\n");
        return fail();
    }
    map->numEntries = n;
    for (int i = 0; i < n; ++i) {
        if (readDataLine(fp.get(), line, &lineNo) != 0) {
            std::fprintf(stderr, "Err : not enough color entries in file [%s]\n", file);
            return fail();
        }
        ColorRGBA& e = map->entries[i];
        if (std::sscanf(line, "%f %f %f %f", &e.r, &e.g, &e.b, &e.a) != 4) {
            std::fprintf(stderr, "Err : color entry in line %d of [%s] needs four numbers\n", lineNo, file);
            return fail();
        }
    }
    return map;
}

ColorMapBV* readColorMapBVDefault(const char* file, float bvStart, float bvEnd)
{
    return readColorMapBV(file, bvStart, bvEnd, std::malloc, std::free);
}

ColorMapSpType* readColorMapSpType(const char* file, AllocFn allocFn, FreeFn freeFn)
{
    auto* map = static_cast<ColorMapSpType*>(allocFn(sizeof(ColorMapSpType)));
    if (!map) {
        std::fprintf(stderr, "Err : cannot allocate memory for spectral colormap!\n");
        return nullptr;
    }
    std::memset(map, 0, sizeof *map);
    auto fail = [&]() -> ColorMapSpType* {
        freeColorMapSpType(map, freeFn);
        return nullptr;
    };

    FilePtr fp(openDataFile(file, "rb"));
    if (!fp) {
        std::fprintf(stderr, "Err : opening spectral colormap [%s]\n", file);
        return fail();
    }
    storeFileName(map->fileName, file);

    char line[kTextLineSize];
    int n = 0;
    int lineNo = 0;
    // A first pass only counts the data lines, to size the array; the second fills it.
    while (readDataLine(fp.get(), line, &lineNo) == 0)
        ++n;
    if (n == 0) {
        std::fprintf(stderr, "Err: no spectral color entry found in [%s].\n", file);
        return fail();
    }
    map->entries = static_cast<SpTypeColor*>(allocFn(sizeof(SpTypeColor) * std::size_t(n)));
    if (!map->entries) {
        std::fprintf(stderr, "Err : cannot allocate memory for spectral colormap!\n");
        return fail();
    }
    map->numEntries = n;

    std::rewind(fp.get());
    lineNo = 0;
    for (int i = 0; i < n; ++i) {
        SpTypeColor& e = map->entries[i];
        std::memset(&e, 0, sizeof e);
        char type[kTextLineSize];
        float unused1, unused2;
        int r, g, b;
        if (readDataLine(fp.get(), line, &lineNo) != 0 ||
            std::sscanf(line, "%511s %f %f %d %d %d", type, &unused1, &unused2, &r, &g, &b) < 6) {
            std::fprintf(stderr, "Err (line %d in [%s]) - not enough argument.\n", lineNo, file);
            std::fprintf(stderr, "\tplease follow [%s]\n", kStarColorListAddress);
            return fail();
        }
        // Clamped before narrowing: 300 becomes 255, where a bare cast would wrap to 44.
        e.r = static_cast<std::uint8_t>(r < 0 ? 0 : r > 255 ? 255 : r);
        e.g = static_cast<std::uint8_t>(g < 0 ? 0 : g > 255 ? 255 : g);
        e.b = static_cast<std::uint8_t>(b < 0 ? 0 : b > 255 ? 255 : b);

        // Splits the type: G2(V) gives class G, number 2 and lumClass V, while DA5 gives class DA
        // and number 5. Only a letter in second place makes the class two characters long.
        int classLen = isLetter(type[1]) ? 2 : 1;
        e.spClass[0] = type[0];
        e.spClass[1] = classLen == 2 ? type[1] : '\0';
        e.spClass[2] = '\0';

        const char* rest = type + classLen;
        const char* open = std::strchr(type, '(');
        if (takesLumClass(e.spClass)) {
            const char* close = open ? std::strchr(open + 1, ')') : nullptr;
            if (!open || !close) {
                std::fprintf(stderr, "Err (line %d in [%s]) - format of spectral type incorrect.\n", lineNo, file);
                std::fprintf(stderr, "\tplease follow [%s]\n", kStarColorListAddress);
                return fail();
            }
            std::size_t len = std::size_t(close - open - 1);
            if (len > sizeof e.lumClass - 1)
                len = sizeof e.lumClass - 1;
            std::memcpy(e.lumClass, open + 1, len);
            e.lumClass[len] = '\0';
        }
        // The number runs from after the class up to the "(" when there is one.
        char number[kTextLineSize];
        // A "(" as the very first character lies before rest; the length then comes from strlen,
        // as a negative difference would turn into a huge size.
        std::size_t numLen = open && open >= rest ? std::size_t(open - rest) : std::strlen(rest);
        std::memcpy(number, rest, numLen);
        number[numLen] = '\0';
        e.spNum = std::strtof(number, nullptr);
    }
    return map;
}

ColorMapSpType* readColorMapSpTypeDefault(const char* file)
{
    return readColorMapSpType(file, std::malloc, std::free);
}

// Maps bv onto positions 0 to numEntries - 1 and blends the two entries around it; values beyond
// the ends get the end entries. With a range of 0 to 2 and five entries, bv 0.75 gives x = 1.5,
// halfway between entries 1 and 2. A range that runs downwards works too. The map needs at least
// one entry, which the reader ensures.
ColorRGBA lookupColorMapBV(const ColorMapBV* map, float bv)
{
    const int n = map->numEntries;
    const float x = (bv - map->bvStart) / (map->bvEnd - map->bvStart) * float(n - 1);
    if (x <= 0.0f)
        return map->entries[0];
    if (x >= float(n - 1))
        return map->entries[n - 1];
    // A NaN colour index passes neither test above.
    if (std::isnan(x))
        return map->entries[0];
    // x is below n - 1 here, so i + 1 is a valid index.
    const int i = int(std::floor(x));
    const float t = x - float(i);
    // lerpColor weights its first colour by t, hence 1 - t for the lower entry.
    return lerpColor(map->entries[i], map->entries[i + 1], 1.0f - t);
}

// Scans the whole table for entries of the same class and keeps the one whose spNum is nearest; on
// a tie the earlier entry stays. Pass the class without its number, since "G2" differs from a
// stored "G" in the second character.
ColorRGBA lookupColorMapSpType(const ColorMapSpType* map, const char* spClass, float spNum, const char* lumClass)
{
    (void)lumClass;
    const SpTypeColor* best = nullptr;
    float bestDiff = 0.0f;
    for (int i = 0; i < map->numEntries; ++i) {
        const SpTypeColor& e = map->entries[i];
        if (std::strncmp(e.spClass, spClass, 2) != 0)
            continue;
        const float diff = std::fabs(e.spNum - spNum);
        if (!best || diff < bestDiff) {
            best = &e;
            bestDiff = diff;
        }
    }
    if (!best)
        return kUnknownColor;
    return ColorRGBA{best->r / 255.0f, best->g / 255.0f, best->b / 255.0f, 1.0f};
}

void freeColorMapBV(ColorMapBV* map, FreeFn freeFn)
{
    if (!map)
        return;
    // Null when reading failed before this array was allocated. It goes first because the pointer
    // to it lives in the map.
    if (map->entries)
        freeFn(map->entries);
    freeFn(map);
}

void freeColorMapSpType(ColorMapSpType* map, FreeFn freeFn)
{
    if (!map)
        return;
    if (map->entries)
        freeFn(map->entries);
    freeFn(map);
}

void freeColorMapBVDefault(ColorMapBV* map)
{
    freeColorMapBV(map, std::free);
}

void freeColorMapSpTypeDefault(ColorMapSpType* map)
{
    freeColorMapSpType(map, std::free);
}
