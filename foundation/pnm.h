#pragma once

#include "foundation/imagefile.h"

#include <cstddef>
#include <cstdio>

// Binary PNM images: P5 (grey, 1 channel) and P6 (RGB, 3 channels), 8-bit samples, rows top
// first. The readers take the file plain or in the compressed container and allocate through
// the image-file readers' pair.

// Magic, size and maximum value each on a line of their own, '#' comment lines between them.
// NULL when the file is missing, not P5/P6, has a bad header, is truncated or when memory
// runs out.
unsigned char* readPnm(const char* name, int* w, int* h, int* comp);
// As readPnm, into buffer when it is not NULL: capacity is its size in bytes, and an image
// that needs more is refused (NULL, buffer untouched, *w, *h and *comp still set).
// With buffer NULL a new buffer is allocated and capacity is not used.
unsigned char* readPnmInto(const char* name, int* w, int* h, int* comp, unsigned char* buffer,
                           std::size_t capacity);

// Writes a P5 (comp 1) or P6 (comp 3) file: 0 written, 1 the file cannot be created,
// 2 comp is not 1 or 3 (nothing is created), 3 the data could not all be written.
int write_pnm(const char* name, int w, int h, int comp, const unsigned char* data);

// The disk-space test of the PNM writers: seeks bytes forward from the current position and
// back, with a message on standard error when either fails; writing goes on in either case.
void reserveFileSpace(std::FILE* fp, long bytes);
