#pragma once

#include "foundation/imagefile.h"

#include <cstdio>

// SGI images, read only: verbatim or run-length encoded, one byte per channel, 1 to 4
// channels. Rows come bottom first, as stored. Memory comes from the image-file readers' pair.

// An open SGI file.
struct SgiImage {
    // Header words in file order, host order after reading.
    unsigned short magic;
    unsigned short storageBpc;  // high byte 1 = run-length encoded; low byte bytes per channel
    unsigned short dimension;
    unsigned short xsize;  // pixels per row
    unsigned short ysize;  // rows
    unsigned short zsize;  // channels
    // Further header fields, not read (left zero).
    unsigned int minValue;
    unsigned int maxValue;
    unsigned int reserved;
    char name[80];
    unsigned int colorMap;
    std::FILE* file;
    // xsize x 256 bytes each; the first receives one compressed row, the others are spare.
    unsigned char* rowBuf[4];
    // Absolute file offset and byte count of every compressed row, entry y + z x ysize;
    // NULL for a verbatim file.
    unsigned int* rowStart;
    unsigned int* rowLength;
};

// Opens name (plain or in the compressed container) and reads its header and row tables.
// NULL when the file cannot be opened, is not a supported SGI image (wrong magic, bytes per
// channel other than 1, no pixels, channels outside 1..4), is truncated or has a row table
// that points outside the file, or when memory runs out.
SgiImage* sgiImageOpen(const char* name);
// Row y (0 = bottom) of channel z into out (xsize bytes). 1, or 0 when y or z is out of range,
// the row cannot be read or it does not decode to exactly xsize bytes.
int sgiImageGetRow(SgiImage* img, unsigned char* out, int y, int z);
// Closes the file and releases everything.
void sgiImageClose(SgiImage* img);

// w x h x comp bytes with the file's own channel count; NULL on failure.
unsigned char* readSgiImage(const char* name, int* w, int* h, int* comp);
// w x h x 4 bytes RGBA (grey g -> g, g, g; missing alpha -> 255); *comp receives the file's
// channel count. NULL on failure.
unsigned char* readSgiImageRgba(const char* name, int* w, int* h, int* comp);
