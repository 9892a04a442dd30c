#pragma once

#include <cstddef>

// The map module: PNM images ("P5", "P6") and "PF" / "PD" maps of one float / double per
// pixel, stored big-endian. Plain files only. Messages go to standard output; every function
// gives 1 or -1. The readers allocate through the module's own pair.

void setPNMMemFuncs(void* (*allocFn)(std::size_t bytes), void (*freeFn)(void* block));

// The type is checked before anything is created; a failed write or close gives -1.
int writePNM(const char* filename, const char* type, int w, int h, int maxval,
             const unsigned char* data);
int writePFM(const char* filename, const char* type, int w, int h, float scale, const float* data);
int writePDM(const char* filename, const char* type, int w, int h, double scale,
             const double* data);

// The file's first line must be the type asked for; *data receives a new buffer.
int readPNM(const char* filename, const char* type, int* w, int* h, int* maxval,
            unsigned char** data);
int readPFM(const char* filename, const char* type, int* w, int* h, float* scale, float** data);
int readPDM(const char* filename, const char* type, int* w, int* h, double* scale, double** data);
