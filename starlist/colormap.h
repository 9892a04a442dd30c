#pragma once

#include <cstddef>
#include <cstdint>

#include "starlist/colors.h"

// Colour tables for stars: by B-V colour index, or by spectral class and number.

using AllocFn = void* (*)(std::size_t);
using FreeFn = void (*)(void*);

struct ColorMapBV {
    std::int32_t numEntries;
    ColorRGBA* entries;
    float bvStart;  // B-V of the first entry
    float bvEnd;    // B-V of the last entry
    char fileName[512];
};

struct SpTypeColor {
    std::uint8_t r, g, b;
    char spClass[3];     // one or two characters
    float spNum;
    char lumClass[10];   // empty when the file gives none
};

struct ColorMapSpType {
    std::int32_t numEntries;
    SpTypeColor* entries;
    char fileName[512];
};

// Result of the spectral lookup for a class the table lacks.
constexpr ColorRGBA kUnknownColor = {0.0f, 1.0f, 0.0f, 1.0f};

// Most entries a B-V table may declare.
constexpr int kMaxColorMapEntries = 100000;

// The release function frees what a failed read had allocated.
ColorMapBV* readColorMapBV(const char* file, float bvStart, float bvEnd, AllocFn allocFn, FreeFn freeFn);
ColorMapBV* readColorMapBVDefault(const char* file, float bvStart, float bvEnd);
ColorMapSpType* readColorMapSpType(const char* file, AllocFn allocFn, FreeFn freeFn);
ColorMapSpType* readColorMapSpTypeDefault(const char* file);

ColorRGBA lookupColorMapBV(const ColorMapBV* map, float bv);
// lumClass is accepted for the interface's sake; the lookup goes by class and number.
ColorRGBA lookupColorMapSpType(const ColorMapSpType* map, const char* spClass, float spNum,
                               const char* lumClass);

void freeColorMapBV(ColorMapBV* map, FreeFn freeFn);
void freeColorMapSpType(ColorMapSpType* map, FreeFn freeFn);
void freeColorMapBVDefault(ColorMapBV* map);
void freeColorMapSpTypeDefault(ColorMapSpType* map);
