#!/usr/bin/python3
"""Writes a packed container of a file with nothing but Python's zlib and struct.

Usage: pack_container.py <input> <output> [level]

Layout: b"EZ", chunk count, chunk offsets, chunk stored sizes (all big-endian 32-bit), then the
chunks: raw deflate data of each 32768-byte piece, its CRC-32 and its length (little-endian).
"""
import struct
import sys
import zlib

CHUNK = 32768


def pack(data, level):
    chunks = []
    for start in range(0, len(data), CHUNK):
        piece = data[start:start + CHUNK]
        c = zlib.compressobj(level, zlib.DEFLATED, -15)
        body = c.compress(piece) + c.flush()
        chunks.append(body + struct.pack("<II", zlib.crc32(piece), len(piece)))
    n = len(chunks)
    offsets = []
    pos = 2 + 4 + 8 * n
    for chunk in chunks:
        offsets.append(pos)
        pos += len(chunk)
    head = b"EZ" + struct.pack(">I", n)
    head += struct.pack(">%dI" % n, *offsets) + struct.pack(">%dI" % n, *map(len, chunks))
    return head + b"".join(chunks)


def main():
    level = int(sys.argv[3]) if len(sys.argv) > 3 else 6
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    with open(sys.argv[2], "wb") as f:
        f.write(pack(data, level))


if __name__ == "__main__":
    main()
