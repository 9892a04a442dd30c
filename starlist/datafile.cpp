/*
 * Passes path and mode to OpenDeflateZip and returns its stream unchanged.
 */
#include "starlist/datafile.h"

#include "foundation/deflatezip.h"

std::FILE* openDataFile(const char* path, const char* mode)
{
    return OpenDeflateZip(path, mode);
}
