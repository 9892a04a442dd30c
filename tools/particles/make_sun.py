#!/usr/bin/env python3
"""Writes the Sun's particle set, data/prtdata/SolarSystem/sun.prt.

The Sun is drawn as Gaussian sprites whose centres fill a ball so that, seen from any
direction, they cover a disc evenly: the first three coordinates of points spread
uniformly over the unit 3-sphere in four dimensions project onto every plane as a uniform
disc (Archimedes' theorem one dimension up). One wide additive sprite at the centre adds a
faint glow around the limb.

The viewer draws the set with source factor one, destination factor one minus source
alpha and a tune alpha of 0.4. Where many sprites overlap, the colour then converges to
the particle colour divided by 0.4, so the particles carry 0.4 times the Sun's colour and
the disc settles on the Sun's colour instead of saturating.

Usage: make_sun.py [-o FILE]   (default: data/prtdata/SolarSystem/sun.prt beside this tree)
"""

import argparse
import math
import os

SUN_RADIUS_M = 6.957e8          # nominal solar radius (IAU 2015 Resolution B3)
EXPONENT = 8                    # file unit: 10^8 m
# Colour of B-V 0.65 (the Sun) in data/stardata/bvcolor.txt, between its 0.64 and 0.66 rows.
SUN_COLOUR = (1.0000, 0.9452, 0.9177)
TUNE_ALPHA = 0.4                # the viewer's tune alpha for the Sun

DISC_PARTICLES = 300
SPRITE_RADIUS = 0.15            # 1/e radius of each disc sprite, in solar radii
# Sprite centres fill a slightly smaller disc: the soft sprite edges carry the drawn limb
# (half the centre brightness) out to one solar radius.
CENTRE_RADIUS = 0.90            # in solar radii
GLOW_RADIUS = 2.0               # 1/e radius of the glow sprite, in solar radii
GLOW_LEVEL = 0.10               # glow colour as a fraction of the Sun's colour (added, alpha 0)


def w_quantile(u):
    """w with P(W <= w) = u for the last coordinate W of a point uniform on the 3-sphere
    (density 2/pi sqrt(1 - w^2)), by bisection."""
    lo, hi = -1.0, 1.0
    for _ in range(60):
        mid = 0.5 * (lo + hi)
        cdf = 0.5 + (mid * math.sqrt(1.0 - mid * mid) + math.asin(mid)) / math.pi
        if cdf < u:
            lo = mid
        else:
            hi = mid
    return 0.5 * (lo + hi)


def ball_points(n):
    """n points spread like the first three coordinates of points uniform on the 3-sphere:
    directions on a Fibonacci spiral, distances from stratified quantiles taken in an
    order unrelated to the spiral, so that no direction gets only near or only far ones."""
    golden = math.pi * (3.0 - math.sqrt(5.0))
    points = []
    for i in range(n):
        z = 1.0 - (2.0 * i + 1.0) / n
        rho = math.sqrt(1.0 - z * z)
        phi = golden * i
        u = math.fmod((i + 0.5) * math.sqrt(2.0), 1.0)
        w = w_quantile(u)
        r = math.sqrt(max(0.0, 1.0 - w * w))
        points.append((r * rho * math.cos(phi), r * rho * math.sin(phi), r * z))
    return points


def sun_lines():
    unit = 10.0 ** EXPONENT
    radius = SUN_RADIUS_M / unit
    disc = [c * TUNE_ALPHA for c in SUN_COLOUR]
    glow = [c * GLOW_LEVEL for c in SUN_COLOUR]
    lines = [
        "PARTICLE %d 1 %d" % (DISC_PARTICLES + 1, EXPONENT),
        "# The Sun: %d Gaussian sprites over a disc of radius %.4g m seen from any" % (
            DISC_PARTICLES, SUN_RADIUS_M),
        "# direction, and one additive glow sprite. Unit 10^%d m. Made by" % EXPONENT,
        "# tools/particles/make_sun.py; see data/README.md.",
        "#",
        "# texture <name> gaussian <peak 0..255> <sigma>",
        "texture gauss gaussian 255 0.25",
        "#",
        "# x y z size r g b a texture",
        "%.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f" % (
            0.0, 0.0, 0.0, GLOW_RADIUS * radius, glow[0], glow[1], glow[2], 0.0) + " gauss",
    ]
    for p in ball_points(DISC_PARTICLES):
        x, y, z = (CENTRE_RADIUS * radius * c for c in p)
        lines.append("%.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f gauss" % (
            x, y, z, SPRITE_RADIUS * radius, disc[0], disc[1], disc[2], 1.0))
    return lines


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "data", "prtdata", "SolarSystem", "sun.prt")
    ap = argparse.ArgumentParser(description="Write the Sun's particle file.")
    ap.add_argument("-o", "--output", default=default)
    args = ap.parse_args()
    with open(args.output, "w", newline="\n") as f:
        f.write("\n".join(sun_lines()) + "\n")


if __name__ == "__main__":
    main()
