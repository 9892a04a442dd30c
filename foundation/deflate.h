#pragma once

#include <cstddef>
#include <cstdint>

// The deflate engine under the packed container: raw deflate streams (RFC 1951) with the CRC-32
// of the gzip format, between memory buffers. DeflateBuffer and InflateBuffer (declared with the
// container) are its entry points; the routines here are what they rest on.
//
// One static state serves every call: the engine is not reentrant and runs on the main thread.

// CRC-32 (gzip polynomial, reflected), continued from crc; start with 0.
std::uint32_t updateCrc32(std::uint32_t crc, const unsigned char* buf, std::size_t len);

// Compresses one chunk at pack level 1..9 into out (deflate data, CRC, length); *outLength is
// the stored size. A level outside 1..9 writes "bad pack level" and returns -1; otherwise 0.
int zipChunk(const unsigned char* in, int inLength, unsigned char* out, int* outLength, int level);

// Inflates one stored chunk and checks its trailer, writing the engine's messages for what is
// wrong. Returns 0 for a sound chunk, -1 otherwise.
int unzipChunk(const unsigned char* in, int inLength, unsigned char* out, int* outLength,
               int outCapacity);

// Results of inflateStream.
enum InflateResult {
    kInflateOk = 0,
    kInflateBadData = 1,     // malformed data, or output beyond the capacity
    kInflateBadBlock = 2,    // block type 3
    kInflateInputEnded = 4,  // the data needs bytes beyond the end of the input
};

// Decodes raw deflate blocks up to the one marked final. *produced receives the bytes written
// to out (never more than outCapacity), *consumed the whole input bytes used, counting a final
// partial byte as used.
InflateResult inflateStream(const unsigned char* in, int inLength, unsigned char* out,
                            int outCapacity, int* produced, int* consumed);

// Compresses in into out as raw deflate data at pack level 1..9; returns the bytes written, or
// -1 after "bad pack level". out must hold inLength + 5 bytes per 4096 input bytes + 16.
int deflateStream(const unsigned char* in, int inLength, unsigned char* out, int level);

// The engine's error line on standard error: "\n<program>: stdin: <message>\n".
void deflateEngineError(const char* message);
