#!/usr/bin/python3
"""Writes the Earth's three layers: data/objdata/earth.obj (day side), earthNight.obj (city
lights) and earthCloud.obj (clouds), each a textured unit sphere with its material.

  make_earth.py --fetch WORK | --root DIR  [--out DIR] [--size 2048] [--kelpack PROGRAM]

The maps come from NASA's public-domain imagery as Debian's marble-qt-data package ships it
(usr/share/marble/data/maps/earth/): bluemarble/bluemarble.jpg ("Blue Marble", NASA Earth
Observatory) for the day side and citylights/citylights.jpg ("Earth at Night", NASA GSFC and
NOAA NGDC) for the night side, both equirectangular, 2700 x 1350, west edge at longitude -180,
north at the top. --fetch downloads the package into WORK with 'apt-get download' and unpacks
it there with 'dpkg-deb -x'; --root names a tree already unpacked. JPEG is decoded and the maps
rescaled to powers of two with netpbm (jpegtopnm, pamscale).

The night map keeps only the lights: its faint blue land and ice are taken away (a pixel's
light is how far min(red, green) rises above 65) and what is left is drawn warm white, since
the viewer adds the night layer over the whole globe. No cloud data is bundled: the cloud
layer's texture is white with a fully transparent alpha image, so it draws nothing until it is
replaced by a real cloud map of the same layout (alpha = cloud cover).

The sphere's frame is the one the viewer turns by the time of day: the pole along +y, the
prime meridian toward -x and longitude 90 E toward +z, so that after the viewer's turn the
sub-solar meridian faces the Sun.
"""

import argparse
import glob
import math
import os
import subprocess
import sys

import numpy as np

import modelfiles

PACKAGE = "marble-qt-data"
MAP_DIR = "usr/share/marble/data/maps/earth"
DAY_MAP = "bluemarble/bluemarble.jpg"
NIGHT_MAP = "citylights/citylights.jpg"

LIGHT_THRESHOLD = 65.0          # min(red, green) of the unlit land and ice stays below this
LIGHT_COLOUR = (1.0, 0.85, 0.6)  # sodium-lamp white of the lights
CLOUD_SIZE = (512, 256)
LON_STEPS, LAT_STEPS = 96, 48


def fetch(work):
    os.makedirs(work, exist_ok=True)
    debs = glob.glob(os.path.join(work, PACKAGE + "_*.deb"))
    if not debs:
        subprocess.run(["apt-get", "download", PACKAGE], cwd=work, check=True)
        debs = glob.glob(os.path.join(work, PACKAGE + "_*.deb"))
    if len(debs) != 1:
        sys.exit("%s: expected one %s package, found %d" % (work, PACKAGE, len(debs)))
    root = os.path.join(work, "root")
    subprocess.run(["dpkg-deb", "-x", debs[0], root], check=True)
    return root


def read_map(path, width, height):
    """A JPEG map as an (height, width, 3) array, rescaled by netpbm."""
    jpeg = subprocess.run(["jpegtopnm", path], check=True, capture_output=True).stdout
    scaled = subprocess.run(["pamscale", "-width", str(width), "-height", str(height)], input=jpeg,
                            check=True, capture_output=True).stdout
    return parse_ppm(scaled, path)


def parse_ppm(data, name):
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1
    if fields[0] != b"P6" or int(fields[3]) != 255:
        sys.exit("%s: not an 8-bit RGB image" % name)
    w, h = int(fields[1]), int(fields[2])
    pixels = np.frombuffer(data, dtype=np.uint8, count=w * h * 3, offset=at)
    return pixels.reshape(h, w, 3)


def night_lights(image):
    rgb = image.astype(np.float64)
    level = np.clip((np.minimum(rgb[:, :, 0], rgb[:, :, 1]) - LIGHT_THRESHOLD) / (255.0 - LIGHT_THRESHOLD),
                    0.0, 1.0)
    return modelfiles.to_bytes(level[:, :, None] * np.array(LIGHT_COLOUR)[None, None, :])


def earth_direction(lon, lat):
    l, b = math.radians(lon), math.radians(lat)
    return (-math.cos(b) * math.cos(l), math.sin(b), math.cos(b) * math.sin(l))


def write_layer(out, name, material, texture, mtl, kelpack):
    modelfiles.write_file(os.path.join(out, name + ".mtl"), mtl)
    obj = modelfiles.sphere_obj(earth_direction, name, name + ".mtl", material, LON_STEPS, LAT_STEPS,
                                normals=True)
    modelfiles.write_file(os.path.join(out, name + ".obj"), obj, kelpack)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    src = ap.add_mutually_exclusive_group(required=True)
    src.add_argument("--fetch", metavar="WORK", help="download and unpack %s into WORK" % PACKAGE)
    src.add_argument("--root", metavar="DIR", help="directory holding the unpacked package")
    ap.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                  "..", "..", "data", "objdata"))
    ap.add_argument("--size", type=int, default=2048, help="map width; the height is half")
    ap.add_argument("--kelpack", help="the kelpack program (default: build/tools/models/kelpack)")
    ap.add_argument("--plain", action="store_true", help="write everything unpacked")
    args = ap.parse_args()

    root = fetch(args.fetch) if args.fetch else args.root
    maps = os.path.join(root, MAP_DIR)
    width, height = args.size, args.size // 2
    kelpack = None if args.plain else modelfiles.find_kelpack(args.kelpack)
    out = args.out

    day = read_map(os.path.join(maps, DAY_MAP), width, height)
    modelfiles.write_file(os.path.join(out, "earthDay.ppm"), modelfiles.pnm_bytes(day), kelpack)
    # Little ambient: the night side of the day map stays dark under the lights.
    write_layer(out, "earth", "earthday", "earthDay.ppm",
                modelfiles.mtl_text("earthday", "earthDay.ppm", ambient=(0.1, 0.1, 0.1)), kelpack)

    lights = night_lights(read_map(os.path.join(maps, NIGHT_MAP), width, height))
    modelfiles.write_file(os.path.join(out, "earthNight.ppm"), modelfiles.pnm_bytes(lights), kelpack)
    write_layer(out, "earthNight", "earthnight", "earthNight.ppm",
                modelfiles.mtl_text("earthnight", "earthNight.ppm"), kelpack)

    cw, ch = CLOUD_SIZE
    modelfiles.write_file(os.path.join(out, "earthCloud.ppm"),
                          modelfiles.pnm_bytes(np.full((ch, cw, 3), 255, dtype=np.uint8)), kelpack)
    modelfiles.write_file(os.path.join(out, "earthCloudAlpha.pgm"),
                          modelfiles.pnm_bytes(np.zeros((ch, cw), dtype=np.uint8)), kelpack)
    write_layer(out, "earthCloud", "earthcloud", "earthCloud.ppm",
                modelfiles.mtl_text("earthcloud", "earthCloud.ppm", alpha="earthCloudAlpha.pgm"), kelpack)
    print("written to %s" % os.path.normpath(out), file=sys.stderr)


if __name__ == "__main__":
    main()
