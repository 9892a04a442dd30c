#!/usr/bin/python3
"""Writes the viewer's texture font: an uncompressed TGA image of 16 x 16 glyph cells.

Cell i (character code i, Latin-1) is column i mod 16 and row i div 16 counted from the top of
the image. The image is 8-bit grey (TGA type 3, stored bottom row first): the grey level is the
glyph's coverage, which the viewer uploads as an alpha texture and colours per string.

Needs Debian's python3-pil and fonts-dejavu-core. Run from the repository root:
    /usr/bin/python3 tools/fonts/make_font.py [-o data/texturedata/font.tga]
"""

import argparse
import struct

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"
CELL = 16          # pixels of a cell in the image
OVERSAMPLE = 8     # glyphs are drawn this much larger and averaged down
EM = 13.0          # em size in cell pixels
BASELINE = 4.0     # baseline above the cell's bottom edge, cell pixels (room for descenders)
STRETCH = 1.45     # horizontal stretch: the viewer advances a whole cell per character


def printable(code):
    return 32 < code < 127 or 160 < code <= 255


def cell_image(font, code):
    """One cell, glyph centred horizontally on its advance, drawn oversampled on a narrower
    canvas that is then widened to the square cell."""
    big = CELL * OVERSAMPLE
    narrow = int(round(big / STRETCH))
    img = Image.new("L", (narrow, big), 0)
    if printable(code):
        ch = chr(code)
        draw = ImageDraw.Draw(img)
        advance = font.getlength(ch)
        x = (narrow - advance) / 2.0
        # "ls": the anchor is the left end of the baseline.
        draw.text((x, big - BASELINE * OVERSAMPLE), ch, fill=255, font=font, anchor="ls")
    return img.resize((big, big), Image.LANCZOS).resize((CELL, CELL), Image.BOX)


def make_sheet():
    font = ImageFont.truetype(FONT, int(round(EM * OVERSAMPLE)))
    sheet = Image.new("L", (16 * CELL, 16 * CELL), 0)
    for code in range(256):
        sheet.paste(cell_image(font, code), ((code % 16) * CELL, (code // 16) * CELL))
    return sheet


def write_tga(path, img):
    w, h = img.size
    header = struct.pack("<BBB5sHHHHBB", 0, 0, 3, b"\0" * 5, 0, 0, w, h, 8, 0)
    data = img.tobytes()
    rows = [data[r * w:(r + 1) * w] for r in range(h)]
    with open(path, "wb") as f:
        f.write(header)
        for row in reversed(rows):  # bottom row first: origin at the lower left
            f.write(row)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("-o", "--output", default="data/texturedata/font.tga")
    args = ap.parse_args()
    write_tga(args.output, make_sheet())


if __name__ == "__main__":
    main()
