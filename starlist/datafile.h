#pragma once

#include <cstdio>

// Opens a data file of the star readers (catalogues, colour maps) for reading.
std::FILE* openDataFile(const char* path, const char* mode);
