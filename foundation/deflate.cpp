// Chunk level of the deflate engine: the CRC-32, the trailer after the deflate data, and the
// engine's messages.

#include "foundation/deflate.h"
#include "foundation/deflatezip.h"

#include <cstdio>

namespace {

// Shown where the engine's messages name the program.
const char* const kProgramName = "kelvanor";
// The engine works on memory, not files; its messages name the input like this.
const char* const kInputName = "stdin";

struct CrcTable {
    std::uint32_t entry[256];
    CrcTable()
    {
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entry[n] = c;
        }
    }
};

const CrcTable g_crc;

void putLittle32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

std::uint32_t getLittle32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void unexpectedEnd()
{
    std::fprintf(stderr, "\n%s: ", kProgramName);
    std::fprintf(stderr, "%s: unexpected end of file\n", kInputName);
}

}  // namespace

std::uint32_t updateCrc32(std::uint32_t crc, const unsigned char* buf, std::size_t len)
{
    std::uint32_t c = ~crc;
    for (std::size_t i = 0; i < len; ++i)
        c = g_crc.entry[(c ^ buf[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

void deflateEngineError(const char* message)
{
    std::fprintf(stderr, "\n%s: %s: %s\n", kProgramName, kInputName, message);
}

int zipChunk(const unsigned char* in, int inLength, unsigned char* out, int* outLength, int level)
{
    *outLength = 0;
    int n = deflateStream(in, inLength, out, level);
    if (n < 0)
        return -1;
    putLittle32(out + n, updateCrc32(0, in, static_cast<std::size_t>(inLength)));
    putLittle32(out + n + 4, static_cast<std::uint32_t>(inLength));
    *outLength = n + 8;
    return 0;
}

int unzipChunk(const unsigned char* in, int inLength, unsigned char* out, int* outLength,
               int outCapacity)
{
    int produced = 0;
    int consumed = 0;
    InflateResult r = inflateStream(in, inLength, out, outCapacity, &produced, &consumed);
    *outLength = produced;
    if (r == kInflateInputEnded) {
        unexpectedEnd();
        return -1;
    }
    bool sound = r == kInflateOk;
    if (!sound)
        deflateEngineError("invalid compressed data--format violated");

    // The trailer follows the last whole byte the data used; it is checked even after a format
    // error, so that the bytes already produced are judged too.
    if (inLength - consumed < 8) {
        unexpectedEnd();
        return -1;
    }
    std::uint32_t crc = getLittle32(in + consumed);
    std::uint32_t length = getLittle32(in + consumed + 4);
    if (crc != updateCrc32(0, out, static_cast<std::size_t>(produced))) {
        deflateEngineError("invalid compressed data--crc error");
        sound = false;
    }
    if (length != static_cast<std::uint32_t>(produced)) {
        deflateEngineError("invalid compressed data--length error");
        sound = false;
    }
    return sound ? 0 : -1;
}

int DeflateBuffer(const unsigned char* in, unsigned char* out, int inLength, int* outLength)
{
    return zipChunk(in, inLength, out, outLength, 6);
}

int InflateBuffer(const unsigned char* in, unsigned char* out, int inLength, int* outLength,
                  int outCapacity)
{
    return unzipChunk(in, inLength, out, outLength, outCapacity);
}
