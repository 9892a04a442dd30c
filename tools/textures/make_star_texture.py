#!/usr/bin/python3
"""Writes data/stardata/star.sgi, the star image that the panel's file texture uses when the
Gauss texture is switched off: 64 x 64 RGB, a verbatim SGI file (one byte per channel, rows
bottom first, channel planes one after another).

  make_star_texture.py [--out FILE]

The star is a Gaussian core (sigma 3 pixels) on a faint halo falling as 1 / (1 + (r / 6)^3),
white, 255 at the centre; the viewer takes the alpha from the brightness.
"""

import argparse
import math
import os
import struct

SIZE = 64


def brightness(x, y):
    c = (SIZE - 1) / 2.0
    r = math.hypot(x - c, y - c)
    core = math.exp(-r * r / (2 * 3.0 * 3.0))
    halo = 0.12 / (1.0 + (r / 6.0) ** 3)
    return min(255, int(round(255 * (core + halo * (1 - core)))))


def sgi_bytes(plane, channels):
    header = struct.pack(">hBBHHHHii4x80si", 474, 0, 1, 3, SIZE, SIZE, channels, 0, 255,
                         b"star", 0)
    header += b"\0" * (512 - len(header))
    rows = b"".join(bytes(plane[y]) for y in range(SIZE))  # bottom row first
    return header + rows * channels


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "data", "stardata", "star.sgi"))
    args = parser.parse_args()
    plane = [[brightness(x, y) for x in range(SIZE)] for y in range(SIZE)]
    with open(args.out, "wb") as f:
        f.write(sgi_bytes(plane, 3))


if __name__ == "__main__":
    main()
