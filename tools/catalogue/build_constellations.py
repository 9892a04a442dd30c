#!/usr/bin/python3
"""Builds the kelvanor constellation file (the 88 IAU constellations:
boundaries, figures by HD number, names) from Debian's kstars-data package,
without installing it, for a star catalogue built by build_catalogue.py.

  build_constellations.py --fetch WORK --catalogue FILE -o FILE
  build_constellations.py --root DIR ...   (DIR holds the unpacked usr/share tree)

The catalogue decides which figure stars are written SHARED: a star that lies
inside another constellation's boundary than the figure's own. It also lists
the figure stars it lacks (the viewer skips them). See data/README.md.
"""

import argparse
import os
import subprocess
import sys

import build_catalogue
import constellations
from sources import FormatError

SKY_DIR = "usr/share/kstars"


def build(root, catalogue, output, log=sys.stderr):
    sky = os.path.join(root, SKY_DIR)
    cons = constellations.build(constellations.read_figures(os.path.join(sky, "clines.dat")),
                                constellations.read_boundaries(os.path.join(sky, "cbounds.dat")),
                                constellations.read_names(os.path.join(sky, "cnames.dat")))
    directions = constellations.read_star_directions(catalogue)
    home, odd = constellations.membership(cons, directions)
    if odd:
        raise FormatError("boundaries do not tile the sky: HD %s lie in %s" %
                          (", ".join(str(h) for h, _ in odd[:5]), [c for _, c in odd[:5]]))
    stats = {}
    constellations.write(output, cons, directions, home, os.path.basename(catalogue), stats)
    print("%-45s %d" % ("constellations", len(cons)), file=log)
    print("%-45s %d" % ("boundary points", sum(len(b) for c in cons for b in c.bounds)), file=log)
    print("%-45s %d" % ("figure star lines",
                        sum(len(f) for c in cons for f in c.figures)), file=log)
    print("%-45s %d" % ("catalogue stars, each in one constellation", len(home)), file=log)
    shared = stats.get("shared", [])
    print("%-45s %d" % ("figure stars in another constellation (SHARED)", len(shared)), file=log)
    for code, hd, owner in shared:
        print("    %s: HD%d lies in %s" % (code, hd, owner), file=log)
    missing = stats.get("missing", [])
    print("%-45s %d" % ("figure stars not in the catalogue", len(missing)), file=log)
    for code, hd in missing:
        print("    %s: HD%d" % (code, hd), file=log)
    return cons, stats


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    src = ap.add_mutually_exclusive_group(required=True)
    src.add_argument("--fetch", metavar="WORK", help="download and unpack kstars-data into WORK")
    src.add_argument("--root", metavar="DIR", help="directory holding the unpacked package")
    ap.add_argument("--catalogue", required=True, help="the star catalogue the file is for")
    ap.add_argument("-o", "--output", required=True, help="constellation file to write")
    args = ap.parse_args(argv)
    try:
        root = build_catalogue.fetch(args.fetch, ("kstars-data",)) if args.fetch else args.root
        build(root, args.catalogue, args.output)
    except FormatError as e:
        print("build_constellations: refusing input: %s" % e, file=sys.stderr)
        return 2
    except subprocess.CalledProcessError as e:
        print("build_constellations: %s failed (exit %d)" % (" ".join(e.cmd), e.returncode), file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
