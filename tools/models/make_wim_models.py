#!/usr/bin/python3
"""Writes the two small flat models of the miniature windows into data/objdata:

  arrow.obj    one arrow in the xy plane, tip at the origin pointing along +x, tail at x = -1;
               four of them, turned about the marked object, point at it from outside.
  compass.obj  the needle drawn at the spacecraft, in the xy plane: +y (red half) points
               along the view direction once the window has laid it down, -y is white.

  make_wim_models.py [--out DIR]

Both are plain text with their .mtl files; colours only, no texture images.
"""

import argparse
import os


def arrow():
    # Head: a triangle from the tip back to x = -0.45; shaft: a quad to the tail.
    v = [(0.0, 0.0), (-0.45, 0.3), (-0.45, -0.3),
         (-0.45, 0.1), (-1.0, 0.1), (-1.0, -0.1), (-0.45, -0.1)]
    faces = [("arrow", [(1, 2, 3), (4, 5, 6), (4, 6, 7)])]
    mtl = "newmtl arrow\nKa 0.200 0.200 0.200\nKd 1.000 0.850 0.300\nKs 0.000 0.000 0.000\n"
    return obj_text("arrow", v, faces), mtl


def compass():
    # A diamond needle: the forward half red, the rear half white.
    v = [(0.0, 1.0), (0.35, 0.0), (0.0, -1.0), (-0.35, 0.0)]
    faces = [("north", [(1, 4, 2)]), ("south", [(2, 4, 3)])]
    mtl = ("newmtl north\nKa 0.200 0.200 0.200\nKd 0.900 0.150 0.100\nKs 0.000 0.000 0.000\n\n"
           "newmtl south\nKa 0.200 0.200 0.200\nKd 0.900 0.900 0.900\nKs 0.000 0.000 0.000\n")
    return obj_text("compass", v, faces), mtl


def obj_text(name, vertices, groups):
    out = ["# %s: a flat model in the xy plane" % name, "mtllib %s.mtl" % name]
    out += ["v %.4f %.4f 0.0000" % xy for xy in vertices]
    # Texture coordinates too, so that the windows' textured drawing mode has what it asks for.
    out += ["vt %.4f %.4f" % (0.5 + 0.5 * x, 0.5 + 0.5 * y) for x, y in vertices]
    out.append("vn 0.0000 0.0000 1.0000")
    out.append("g %s" % name)
    for material, faces in groups:
        out.append("usemtl %s" % material)
        out += ["f %s" % " ".join("%d/%d/1" % (k, k) for k in f) for f in faces]
    return "\n".join(out) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "data", "objdata"))
    args = parser.parse_args()
    for name, (obj, mtl) in (("arrow", arrow()), ("compass", compass())):
        for suffix, text in ((".obj", obj), (".mtl", mtl)):
            with open(os.path.join(args.out, name + suffix), "w") as f:
                f.write(text)


if __name__ == "__main__":
    main()
