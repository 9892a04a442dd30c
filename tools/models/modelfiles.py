"""Shared pieces of the model generators: a textured sphere as OBJ and MTL text, binary PNM
images, and packing into the viewer's "EZ" container with the kelpack tool of this folder.

Texture coordinates follow the viewer's texture loader: a PNM image is uploaded top row
first, so t = 0 is the image's top row (the north edge of a map) and t = 1 its bottom row.
"""

import math
import os
import subprocess

import numpy as np


def sphere_obj(direction, name, mtllib, material, lon_steps, lat_steps, normals):
    """OBJ text of a unit sphere of lon_steps x lat_steps quads (triangles at the poles).

    direction(lon, lat) gives the unit vector (x, y, z) of a map point, both angles in
    degrees; the map runs over lon from -180 (s = 0) to +180 (s = 1) and lat from +90
    (t = 0) to -90 (t = 1). The seam and the poles repeat their vertices so that every
    vertex keeps its own texture coordinate. normals: write outward vertex normals."""
    out = ["# %s: a unit sphere, %d x %d, texture coordinates of an equirectangular map"
           % (name, lon_steps, lat_steps),
           "mtllib %s" % mtllib]
    rows = lat_steps + 1
    cols = lon_steps + 1
    for j in range(rows):
        lat = 90.0 - 180.0 * j / lat_steps
        for i in range(cols):
            lon = -180.0 + 360.0 * i / lon_steps
            x, y, z = direction(lon, lat)
            out.append("v %.7f %.7f %.7f" % (x, y, z))
    for j in range(rows):
        for i in range(cols):
            out.append("vt %.7f %.7f" % (i / lon_steps, j / lat_steps))
    if normals:
        for j in range(rows):
            lat = 90.0 - 180.0 * j / lat_steps
            for i in range(cols):
                x, y, z = direction(-180.0 + 360.0 * i / lon_steps, lat)
                out.append("vn %.7f %.7f %.7f" % (x, y, z))
    out.append("g %s" % name)
    out.append("usemtl %s" % material)

    def corner(j, i):
        k = j * cols + i + 1
        return "%d/%d/%d" % (k, k, k) if normals else "%d/%d" % (k, k)

    # Counter-clockwise seen from the side on which growing lon runs to the right with north
    # up: the outside of the Earth, the inside of the sky. The viewer culls no faces.
    for j in range(lat_steps):
        for i in range(lon_steps):
            a, b, c, d = corner(j, i), corner(j + 1, i), corner(j + 1, i + 1), corner(j, i + 1)
            if j > 0:
                out.append("f %s %s %s" % (a, b, d))
            if j < lat_steps - 1:
                out.append("f %s %s %s" % (b, c, d))
    return "\n".join(out) + "\n"


def mtl_text(material, texture, alpha=None, ambient=(0.2, 0.2, 0.2), diffuse=(1.0, 1.0, 1.0),
             specular=(0.0, 0.0, 0.0)):
    """One material with a modulated texture (the viewer's "Td" key) and an optional alpha
    image."""
    lines = ["newmtl %s" % material,
             "Ka %.3f %.3f %.3f" % ambient,
             "Kd %.3f %.3f %.3f" % diffuse,
             "Ks %.3f %.3f %.3f" % specular,
             "Td modulate %s%s" % (texture, " " + alpha if alpha else "")]
    return "\n".join(lines) + "\n"


def pnm_bytes(image):
    """A binary PNM of an 8-bit array: rows top first, (h, w) grey or (h, w, 3) RGB. Magic,
    size and maximum each stand on a line of their own, as the viewer's reader wants them."""
    image = np.ascontiguousarray(image, dtype=np.uint8)
    if image.ndim == 2:
        magic = b"P5"
    elif image.ndim == 3 and image.shape[2] == 3:
        magic = b"P6"
    else:
        raise ValueError("a PNM image is grey or RGB")
    h, w = image.shape[:2]
    return magic + b"\n%d %d\n255\n" % (w, h) + image.tobytes()


def srgb_encode(linear):
    """Linear light in [0, 1] to sRGB-encoded [0, 1]."""
    linear = np.clip(linear, 0.0, 1.0)
    return np.where(linear <= 0.0031308, 12.92 * linear, 1.055 * np.power(linear, 1.0 / 2.4) - 0.055)


def srgb_decode(encoded):
    encoded = np.asarray(encoded, dtype=np.float64)
    return np.where(encoded <= 0.04045, encoded / 12.92, np.power((encoded + 0.055) / 1.055, 2.4))


def to_bytes(values):
    """[0, 1] floats to 8-bit samples, rounded."""
    return np.clip(np.rint(np.asarray(values) * 255.0), 0, 255).astype(np.uint8)


def find_kelpack(given=None):
    """The kelpack program: as given, else in the default build tree of this repository."""
    if given:
        return given
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "..", "..", "build", "tools", "models", "kelpack")
    return os.path.normpath(path)


def write_file(path, data, kelpack=None):
    """Writes data (bytes or text) to path; with kelpack, packed into the "EZ" container
    under the same name (the viewer's readers unpack it whatever the name)."""
    if isinstance(data, str):
        data = data.encode("ascii")
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    if not kelpack:
        with open(path, "wb") as f:
            f.write(data)
        return
    plain = path + ".plain"
    with open(plain, "wb") as f:
        f.write(data)
    try:
        subprocess.run([kelpack, plain, path], check=True)
    finally:
        os.remove(plain)


def galactic_direction(lon, lat):
    """Galactic longitude and latitude (degrees) to the catalogue's frame: x toward the
    galactic centre, z toward the north galactic pole."""
    l, b = math.radians(lon), math.radians(lat)
    return (math.cos(b) * math.cos(l), math.cos(b) * math.sin(l), math.sin(b))
