#pragma once

#include "foundation/powervec.h"
#include "starlist/starobj.h"

// One figure segment: two records of the star table.
struct StarPair {
    StarObj* first;
    StarObj* second;
};

// One constellation of a loaded constellation file. Everything it points to comes from the
// star list's allocation pair; the segments point into the star table.
struct Constellation {
    char name[32];         // at most 31 characters
    char code[4];          // three characters
    StarObj* labelStar;    // copy of the brightest figure star not shared, or null
    StarPair* lines;       // figure segments
    int numLines;
    PowerVec** boundaries;  // one point array per boundary polyline, on the sky sphere
    int* boundCounts;       // points of each polyline
    int numBounds;
};
