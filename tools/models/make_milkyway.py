#!/usr/bin/python3
"""Writes the Milky-Way panorama: data/objdata/MilkyWayEnv.obj, its material and its
texture, an equirectangular map of the whole sky in the catalogue's galactic frame made from
the integrated light of the stars of a ".star" catalogue.

  make_milkyway.py STARFILE [--out DIR] [--size 2048] [--sigma 2.5] [--kelpack PROGRAM]

STARFILE is the larger catalogue of every Hipparcos star with a parallax
(tools/catalogue/build_catalogue.py --all). Each star's light on the sky is 10^(-0.4 V) from
its luminosity and distance, in the linear-light colour of its file colour. The light is
binned per pixel and smoothed with a Gaussian of sigma degrees on the sphere, which turns the
crowded star fields along the galactic plane into a band; the brightest single stars are
capped first so that they do not stand out as blobs under the catalogue's own stars. The
viewer draws the sphere around the eye, so a vertex's direction is a galactic direction:
longitude 0 (the galactic centre) is the middle of the map and longitude grows to the left,
as a map of the sky seen from inside.
"""

import argparse
import math
import os
import sys

import numpy as np

import modelfiles

TEXTURE = "MilkyWayEnv.ppm"
# Light of one star is capped at that of a star of this magnitude before smoothing: brighter
# stars, mostly near ones spread over the whole sky, count as much as the distant ones that
# crowd the galactic plane.
CAP_MAGNITUDE = 8.0
# Tone scale, in quantiles of the smoothed light over the sphere (by area): below the floor
# the sky stays black, the peak becomes PEAK_LEVEL of linear light, with a power between
# them that fades the band's edges softly.
FLOOR_QUANTILE = 0.40
PEAK_QUANTILE = 0.998
PEAK_LEVEL = 0.85
TONE_POWER = 1.6


def read_stars(path):
    """Directions (unit vectors, galactic), V-band light 10^(-0.4 V) and linear colours."""
    xyz, lum, rgb = [], [], []
    with open(path) as f:
        for line in f:
            items = line.split()
            if not items or items[0] in ("NUM_STARS", "SIZE") or items[0].startswith("#"):
                continue
            if len(items) < 16:
                raise ValueError("%s: a star line has %d items" % (path, len(items)))
            xyz.append([float(items[0]), float(items[1]), float(items[2])])
            lum.append(float(items[11]))
            rgb.append([float(items[12]), float(items[13]), float(items[14])])
    xyz = np.array(xyz)
    dist = np.linalg.norm(xyz, axis=1)
    keep = dist > 0
    xyz, dist = xyz[keep], dist[keep]
    # lum is 10^(-0.4 M_V) and the catalogue's unit is one parsec.
    light = np.array(lum)[keep] * (10.0 / dist) ** 2
    colour = modelfiles.srgb_decode(np.array(rgb)[keep])
    return xyz / dist[:, None], light, colour


def bin_sky(directions, light, colour, width, height):
    """Light per pixel of the equirectangular map, top row at latitude +90."""
    l = np.degrees(np.arctan2(directions[:, 1], directions[:, 0]))
    b = np.degrees(np.arcsin(np.clip(directions[:, 2], -1.0, 1.0)))
    s = (0.5 - l / 360.0) % 1.0
    t = (90.0 - b) / 180.0
    col = np.minimum((s * width).astype(int), width - 1)
    row = np.minimum((t * height).astype(int), height - 1)
    sky = np.zeros((height, width, 3))
    for c in range(3):
        np.add.at(sky[:, :, c], (row, col), light * colour[:, c])
    return sky


def smooth_sphere(sky, sigma_deg):
    """Gaussian smoothing of an equirectangular map: along each row with a width of sigma /
    cos(latitude) (periodic, by FFT), then along each column."""
    height, width = sky.shape[:2]
    px = width / 360.0
    lat = 90.0 - (np.arange(height) + 0.5) * 180.0 / height
    sigma_cols = sigma_deg * px / np.maximum(np.cos(np.radians(lat)), 1e-3)
    k = np.fft.rfftfreq(width)
    transfer = np.exp(-2.0 * (math.pi * k[None, :] * sigma_cols[:, None]) ** 2)
    rows = np.fft.irfft(np.fft.rfft(sky, axis=1) * transfer[:, :, None], n=width, axis=1)
    # Columns: a Gaussian across rows; past a pole the column continues on the far side.
    sigma_rows = sigma_deg * height / 180.0
    radius = int(math.ceil(4 * sigma_rows))
    offsets = np.arange(-radius, radius + 1)
    weights = np.exp(-0.5 * (offsets / sigma_rows) ** 2)
    weights /= weights.sum()
    half = width // 2
    out = np.zeros_like(rows)
    for o, w in zip(offsets, weights):
        src = np.arange(height) + o
        over = src < 0
        under = src >= height
        src = np.where(over, -1 - src, np.where(under, 2 * height - 1 - src, src))
        shifted = rows[src]
        flip = over | under
        shifted[flip] = np.roll(shifted[flip], half, axis=1)
        out += w * shifted
    return np.maximum(out, 0.0)


def area_quantile(values, q):
    """The q-quantile of a map's values, each pixel weighted by its area on the sphere."""
    height, width = values.shape
    lat = 90.0 - (np.arange(height) + 0.5) * 180.0 / height
    weight = np.repeat(np.cos(np.radians(lat))[:, None], width, axis=1).ravel()
    order = np.argsort(values, axis=None)
    cumulative = np.cumsum(weight[order])
    return values.ravel()[order][np.searchsorted(cumulative, q * cumulative[-1])]


def tone_map(sky):
    """Linear light to 8-bit sRGB: the floor to black, the band's peak to PEAK_LEVEL."""
    total = sky.sum(axis=2)
    floor = area_quantile(total, FLOOR_QUANTILE)
    peak = area_quantile(total, PEAK_QUANTILE)
    level = np.clip((total - floor) / (peak - floor), 0.0, 1.0)
    level = PEAK_LEVEL * level ** TONE_POWER
    chroma = sky / np.maximum(total, 1e-30)[:, :, None] * 3.0
    chroma /= np.maximum(chroma.max(axis=2, keepdims=True), 1.0)
    return modelfiles.to_bytes(modelfiles.srgb_encode(level[:, :, None] * chroma))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("stars", help=".star catalogue of every Hipparcos star")
    ap.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                  "..", "..", "data", "objdata"))
    ap.add_argument("--size", type=int, default=2048, help="map width; the height is half")
    ap.add_argument("--sigma", type=float, default=2.5, help="smoothing in degrees")
    ap.add_argument("--kelpack", help="the kelpack program (default: build/tools/models/kelpack)")
    ap.add_argument("--plain", action="store_true", help="write the model and texture unpacked")
    args = ap.parse_args()

    directions, light, colour = read_stars(args.stars)
    cap = 10.0 ** (-0.4 * CAP_MAGNITUDE)
    capped = np.minimum(light, cap)
    print("%d stars, %d capped at V = %.1f" % (len(light), int((light > cap).sum()), CAP_MAGNITUDE),
          file=sys.stderr)
    width, height = args.size, args.size // 2
    sky = smooth_sphere(bin_sky(directions, capped, colour, width, height), args.sigma)
    image = tone_map(sky)

    kelpack = None if args.plain else modelfiles.find_kelpack(args.kelpack)
    out = args.out
    modelfiles.write_file(os.path.join(out, TEXTURE), modelfiles.pnm_bytes(image), kelpack)
    modelfiles.write_file(os.path.join(out, "MilkyWayEnv.mtl"),
                          modelfiles.mtl_text("milkyway", TEXTURE, ambient=(1.0, 1.0, 1.0)))
    obj = modelfiles.sphere_obj(lambda lon, lat: modelfiles.galactic_direction(-lon, lat),
                                "milkyway", "MilkyWayEnv.mtl", "milkyway", 72, 36, normals=False)
    modelfiles.write_file(os.path.join(out, "MilkyWayEnv.obj"), obj, kelpack)


if __name__ == "__main__":
    main()
