#pragma once

// Items of one star line, in the order of the line.
struct StarLineItems {
    double d[10];    // x y z, distErr, vel x y z, velErr x y z
    float f[6];      // bv, lum, red, green, blue, alpha
    char spClass[512];
    float spNum;
    char lumClass[512];
    int hd, hic;
    char nameWord[512];  // first word of the name; the name itself is the rest of the line
};

// Scans a star line (at most 511 characters) like the formatted reading
// "%lf x10 %f x6 %s %f %s %d %d %s" and returns its item count (-1 when the line holds nothing).
// Plain decimals and words take a fast path that converts exactly like the formatted reading;
// anything else goes through sscanf. When nameAt is given it receives where the 22nd item
// starts if each item was one run of non-blank characters, else null.
int scanStarLine(const char* line, StarLineItems* items, const char** nameAt = nullptr);

// Number of items of the formatted reading that make a valid star line.
bool isValidStarItemCount(int count);
