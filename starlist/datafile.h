#pragma once

#include <cstdio>

// Opens a data file of the star readers (catalogues, colour maps) for reading, plain or packed
// in the "EZ" container; null when it cannot be read (a damaged container after its messages).
std::FILE* openDataFile(const char* path, const char* mode);
