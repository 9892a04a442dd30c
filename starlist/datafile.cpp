#include "starlist/datafile.h"

std::FILE* openDataFile(const char* path, const char* mode)
{
    // GAP: packed ("EZ") files are read once OpenDeflateZip of foundation/deflatezip.h is on
    // main; until then only plain files open.
    return std::fopen(path, mode);
}
