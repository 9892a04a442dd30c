#pragma once

#include <cstdio>

// The "EZ" container: data files stored packed in 32768-byte deflate chunks, and the open
// through which readers get the plain contents whether a file is packed or not.
//
// Layout: "EZ", the chunk count n, then n chunk offsets and n stored sizes (all big-endian
// 32-bit), then the chunks. A chunk is raw deflate data followed by the CRC-32 and the length of
// its plain bytes (little-endian 32-bit each).

// Plain contents per chunk, and the largest stored chunk a reader accepts.
constexpr int kDeflateZipChunk = 32768;
constexpr int kDeflateZipMaxStored = 65536;

// Opens path for reading. A packed file is unpacked into a temporary binary stream (removed when
// closed) and that stream is returned at position 0, whatever the mode; any other file is opened
// plainly with mode. NULL when the file cannot be opened, and also when a packed file is damaged
// (after the messages that say why) or no temporary stream can be created.
std::FILE* OpenDeflateZip(const char* path, const char* mode);

// Reads the container at fp's position. *data receives a new buffer (malloc; the caller frees
// it) and *length the number of plain bytes. A wrong magic is fatal. Returns 1 when every chunk
// inflated and matched its trailer; 0 after a message when a chunk failed (its bytes and those
// of the following chunks are still delivered) or when the tables do not fit the file (then
// *data is NULL and *length 0).
int ReadDeflateZip(std::FILE* fp, unsigned char** data, int* length);

// Reads the container at in's position and writes the plain contents to out at its position.
// Returns 1, or 0 when the container was damaged or a write failed (after a message).
int UnpackDeflateZip(std::FILE* in, std::FILE* out);

// Writes length bytes of data as a container at fp's position and leaves fp just after the
// last chunk. Returns 1, or 0 after a message when a write or seek failed.
int WriteDeflateZip(std::FILE* fp, const unsigned char* data, int length);

// Packs the rest of in (from its position; pass it at its start) as a container at out's
// position. Returns the number of container bytes written, or -1 after a message on failure.
long PackFromFile(std::FILE* out, std::FILE* in);

// One chunk: compresses inLength (at most 32768) bytes into out as deflate data plus trailer;
// out must hold inLength + 64 bytes. *outLength receives the stored size. Returns 0.
int DeflateBuffer(const unsigned char* in, unsigned char* out, int inLength, int* outLength);

// Inflates one stored chunk of inLength bytes into out, which holds outCapacity bytes, and
// checks its trailer. *outLength receives the number of bytes produced. Returns 0, or -1 after
// the engine's messages when the data is malformed, does not fit outCapacity, ends early, or
// does not match its CRC or length. Bytes of out beyond *outLength may have been changed.
int InflateBuffer(const unsigned char* in, unsigned char* out, int inLength, int* outLength,
                  int outCapacity);
