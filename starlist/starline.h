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
// Plain white-space separated numbers take a fast path; anything else goes through sscanf.
int scanStarLine(const char* line, StarLineItems* items);

// Number of items of the formatted reading that make a valid star line.
bool isValidStarItemCount(int count);
