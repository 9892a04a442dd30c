// kelpack IN OUT: packs the file IN into the "EZ" container as OUT, for the data generators.

#include "foundation/deflatezip.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "Usage : %s <input file> <packed output file>\n", argv[0]);
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in) {
        std::fprintf(stderr, "kelpack: can't open [%s]\n", argv[1]);
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::fprintf(stderr, "kelpack: can't create [%s]\n", argv[2]);
        std::fclose(in);
        return 1;
    }
    const long written = PackFromFile(out, in);
    std::fclose(in);
    if (std::fclose(out) != 0 || written < 0) {
        std::fprintf(stderr, "kelpack: failed to write [%s]\n", argv[2]);
        return 1;
    }
    return 0;
}
