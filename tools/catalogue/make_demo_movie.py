#!/usr/bin/python3
"""Writes the demo movie script: a flight from the Sun out past alpha
Centauri, a look back at the solar neighbourhood from 8 parsecs, a pass by
Sirius and the way home.  The key views aim at real stars of the bundled
catalogue.

  make_demo_movie.py [CATALOGUE] [OUTPUT]
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
PC = 3.0856775814913673e16
ALPHA_CEN_A, SIRIUS = 128620, 48915


def star_positions(path, hds):
    """Galactic positions (metres) of the stars with the given HD numbers."""
    out = {}
    with open(path) as f:
        f.readline()
        size = f.readline().split()
        unit = float(size[1]) * 10 ** float(size[2])
        for line in f:
            w = line.split()
            if line.startswith("#") or len(w) < 21:
                continue
            hd = int(w[19])
            if hd in hds and hd not in out:
                out[hd] = tuple(float(c) * unit for c in w[:3])
    return out


def unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


def add(*vs):
    return tuple(sum(c) for c in zip(*vs))


def mul(v, k):
    return tuple(c * k for c in v)


def view_pos(p):
    """x y z p with p the whole decade of the distance."""
    d = math.sqrt(sum(c * c for c in p))
    e = math.floor(math.log10(d)) if d > 0 else 0
    return tuple(c / 10 ** e for c in p) + (e,)


def main():
    cat = sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "data", "stardata", "naked-eye.star")
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(REPO, "data", "moviedata", "demo.scp")
    pos = star_positions(cat, {ALPHA_CEN_A, SIRIUS})
    acen, sirius = pos[ALPHA_CEN_A], pos[SIRIUS]
    ahead = unit(acen)
    up = (0.0, 0.0, 1.0)
    side = unit((ahead[1], -ahead[0], 0.0))     # in the galactic plane
    lift = unit(add(up, mul(ahead, -up[2] * ahead[2])))
    sun = (0.0, 0.0, 0.0)
    d_acen = math.sqrt(sum(c * c for c in acen))

    def along(dist, off=0.0, rise=0.0):
        return add(mul(ahead, dist), mul(side, off), mul(lift, rise))

    # (frame, eye, target) in metres; the eye looks at the target
    far = add(mul(ahead, 2.0 * PC), mul(side, -6.0 * PC), mul(lift, 3.0 * PC))
    near_sirius = add(sirius, mul(side, 0.3 * PC), mul(lift, 0.25 * PC))
    keys = [
        (0, along(-2e12, 0, 4e11), acen),        # just behind the Sun, alpha Cen ahead
        (20, along(2e13, 3e12, 2e12), acen),     # past the Sun and the planets
        (40, along(3e14, 3e13, 2e13), acen),
        (60, along(4e15, 2e14, 1e14), acen),
        (85, along(3e16, 1e15, 5e14), acen),     # one parsec out
        (115, along(d_acen - 0.05 * PC, 0.03 * PC, 0.01 * PC), acen),
        (135, along(d_acen + 0.15 * PC, 0.05 * PC, 0.02 * PC), sun),   # by it, turning back
        (180, far, sun),                         # the solar neighbourhood from 7 parsecs
        (225, near_sirius, sirius),              # towards Sirius
        (250, add(sirius, mul(unit(sirius), -0.4 * PC), mul(lift, 0.05 * PC)), sun),
        (270, mul(unit(add(sirius, mul(lift, 0.1 * PC))), 3e16), sun),
        (285, mul(unit(add(sirius, mul(lift, 0.1 * PC))), 3e14), sun),
        (299, along(-2e12, 0, 4e11), acen),      # home again
    ]
    with open(out, "w", newline="\n") as f:
        f.write("Movie Script\n-----\n")
        f.write("# Demo flight over the bundled naked-eye catalogue: from the Sun out\n"
                "# past alpha Centauri, a look back from 7 parsecs, by Sirius and home.\n"
                "# Written by tools/catalogue/make_demo_movie.py.\n")
        f.write("resolution : 640 x 640\n")
        f.write("interp : linear spline-quat\n")
        f.write("nKeyFrames : %d\n\n" % len(keys))
        for frame, eye, target in keys:
            d = unit(add(target, mul(eye, -1.0)))
            f.write("KeyFrame %d\n-----\n" % frame)
            f.write("viewPos = %.6f %.6f %.6f %d\n" % view_pos(eye))
            f.write("viewDir = %.6f %.6f %.6f\n" % d)
            f.write("viewUp = %.6f %.6f %.6f\n" % up)
            f.write("fovy = 60.0\n")
            f.write("aspect = 1.0\n\n")
    print("wrote %s (%d key frames, %d frames)" % (out, len(keys), keys[-1][0] + 1))


if __name__ == "__main__":
    main()
