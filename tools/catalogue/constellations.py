"""Constellation figures, IAU boundaries and names for the viewer's
constellation file, from three text files of Debian's kstars-data package
(usr/share/kstars):

  clines.dat   figures: per sky culture ("C <culture>"), per constellation a
               "# <Name>" comment, then "M <HD>" (start a polyline at a star)
               and "D <HD>" (continue it to a star)
  cbounds.dat  IAU boundaries: ":<Name>" then points "<RA h> <Dec deg> <flag>",
               J2000, interpolated along the B1875 arcs, each loop closed by
               repeating its first point
  cnames.dat   names: per culture, "HHMMSS+DDMMSS<code><NAME>"

Only the Western culture is used. The IAU's Serpens is one constellation in
two regions; the sources list Serpens Caput and Serpens Cauda apart, and the
file joins them as Serpens (Ser) with two boundaries.

Every reader checks the layout it relies on and raises FormatError with a
plain message when a file is not what it expects.
"""

import math

import numpy as np

import astro
from sources import FormatError

WESTERN = "Western"
SERPENS_PARTS = ("serpenscaput", "serpenscauda")
SERPENS = ("Ser", "Serpens")
IAU_COUNT = 88


def _fail(path, what):
    raise FormatError("%s: %s" % (path, what))


def _lines(path):
    try:
        with open(path, "r", encoding="latin1") as f:
            return f.read().splitlines()
    except OSError as e:
        raise FormatError("%s: cannot read (%s)" % (path, e.strerror))


def key(name):
    """Names compared without case and blanks ("LeoMinor", "LEO MINOR")."""
    return "".join(name.split()).lower()


def _western_section(path, lines):
    """(line number, text) of the lines of the Western culture."""
    out, inside, seen = [], False, False
    for no, text in enumerate(lines, 1):
        if text.startswith("C "):
            inside = text[2:].strip() == WESTERN
            seen = seen or inside
            continue
        if inside:
            out.append((no, text))
    if not seen:
        _fail(path, "no 'C %s' culture" % WESTERN)
    return out


def read_figures(path):
    """{name key: (name, [[HD, ...], ...])} of the Western figures, in file
    order; each inner list is one polyline."""
    figures = {}
    current = None
    for no, text in _western_section(path, _lines(path)):
        t = text.strip()
        if not t:
            continue
        if t.startswith("#"):
            name = t[1:].strip()
            if name:
                k = key(name)
                if k in figures:
                    _fail(path, "line %d: figure of %s given twice" % (no, name))
                current = figures[k] = (name, [])
            continue
        w = t.split()
        if len(w) != 2 or w[0] not in ("M", "D") or not w[1].isdigit() or int(w[1]) <= 0:
            _fail(path, "line %d: expected 'M <HD>' or 'D <HD>', found %r" % (no, text))
        if current is None:
            _fail(path, "line %d: a star before the first constellation name" % no)
        polylines = current[1]
        if w[0] == "M":
            polylines.append([])
        elif not polylines:
            _fail(path, "line %d: 'D' before any 'M'" % no)
        polylines[-1].append(int(w[1]))
    return figures


def read_boundaries(path):
    """{name key: (name, [(ra_h, dec_deg), ...])}: one closed loop each, the
    repeated closing point dropped."""
    out = {}
    name, points = None, None
    lines = _lines(path)
    for no, text in enumerate(lines + [":"], 1):
        if text.startswith(":"):
            if name is not None:
                if len(points) < 4 or points[0] != points[-1]:
                    _fail(path, "boundary of %s is not a closed loop" % name)
                out[key(name)] = (name, points[:-1])
            name, points = text[1:].strip(), []
            if no <= len(lines) and (not name or key(name) in out):
                _fail(path, "line %d: missing or repeated boundary name %r" % (no, text))
            continue
        w = text.split()
        if not w:
            continue
        if name is None:
            _fail(path, "line %d: a point before the first boundary name" % no)
        try:
            if len(w) != 3 or w[2] not in ("0", "1"):
                raise ValueError
            ra, dec = float(w[0]), float(w[1])
        except ValueError:
            _fail(path, "line %d: expected '<RA h> <Dec deg> <0|1>', found %r" % (no, text))
        if not (-24.0 <= ra <= 48.0 and -90.0 <= dec <= 90.0):
            _fail(path, "line %d: point out of range %r" % (no, text))
        points.append((ra, dec))
    return out


def read_names(path):
    """[(code, name key)] of the Western constellations, in file order."""
    out = []
    for no, text in _western_section(path, _lines(path)):
        if not text.strip() or text.startswith("#"):
            continue
        if len(text) < 17 or not text[:6].isdigit() or text[6] not in "+-" or not text[7:13].isdigit():
            _fail(path, "line %d: expected 'HHMMSS+DDMMSS<code> <NAME>', found %r" % (no, text))
        code, name = text[13:16], text[16:].strip()
        if not code.isalpha() or not name:
            _fail(path, "line %d: no code and name in %r" % (no, text))
        out.append((code, key(name)))
    return out


# ---------------------------------------------------------------------------
# Geometry

def equatorial_of_galactic(g):
    """J2000 equatorial unit vector of a galactic one (GAL is orthonormal)."""
    return tuple(sum(astro.GAL[r][c] * g[r] for r in range(3)) for c in range(3))


def contains(loop, u):
    """True when the boundary loop (J2000 unit vectors, an array of shape
    (n, 3)) encloses the unit vector u: the loop winds once around u as seen
    from u, and lies on u's side of the sky (a loop around -u winds around u
    as well)."""
    u = np.asarray(u, dtype=float)
    ref = np.array([0.0, 0.0, 1.0]) if abs(u[2]) < 0.9 else np.array([1.0, 0.0, 0.0])
    e1 = np.cross(ref, u)
    e1 /= np.linalg.norm(e1)
    e2 = np.cross(u, e1)
    # azimuths of the vertices about u, in a tangent frame at u
    a = np.arctan2(loop @ e2, loop @ e1)
    d = np.diff(np.append(a, a[0]))
    d = (d + math.pi) % (2.0 * math.pi) - math.pi
    if abs(abs(d.sum()) - 2.0 * math.pi) > 1e-6:
        return False
    return float(loop.sum(axis=0) @ u) > 0.0


class Constellation:
    __slots__ = ("code", "name", "bounds", "loops", "caps", "figures")

    def __init__(self, code, name):
        self.code, self.name = code, name
        self.bounds = []   # [(ra_h, dec_deg), ...] per region
        self.loops = []    # the same as arrays of J2000 unit vectors
        self.caps = []     # (centre, cos radius) of a cap around each region
        self.figures = []  # [[HD, ...], ...]

    def add_region(self, points):
        self.bounds.append(points)
        loop = np.array([astro.unit_vector(ra * 15.0, dec) for ra, dec in points])
        self.loops.append(loop)
        centre = loop.sum(axis=0)
        centre /= np.linalg.norm(centre)
        cos_radius = float((loop @ centre).min())
        if cos_radius <= 0.0:
            raise FormatError("the region of %s is not smaller than a hemisphere" % self.name)
        self.caps.append((centre, cos_radius - 1e-9))

    def contains(self, u):
        # a region smaller than a hemisphere lies in the cap around its vertices
        return any(float(cap[0] @ u) >= cap[1] and contains(loop, u)
                   for loop, cap in zip(self.loops, self.caps))


def build(figures, bounds, names):
    """The 88 IAU constellations in the order of the names file, each with
    its regions and figures."""
    out = []
    serpens = None
    for code, k in names:
        if k not in bounds:
            raise FormatError("no boundary for constellation %s (%s)" % (k, code))
        if k not in figures:
            raise FormatError("no figure for constellation %s (%s)" % (k, code))
        if k in SERPENS_PARTS:
            if serpens is None:
                serpens = Constellation(*SERPENS)
                out.append(serpens)
            c = serpens
        else:
            c = Constellation(code, bounds[k][0])
            out.append(c)
        c.add_region(bounds[k][1])
        c.figures.extend(figures[k][1])
    if len(out) != IAU_COUNT:
        raise FormatError("%d constellations, expected %d" % (len(out), IAU_COUNT))
    return out


def read_star_directions(path):
    """{HD: J2000 equatorial unit vector} of the viewer's catalogue (the
    first record of each HD number, as the viewer finds it)."""
    out = {}
    lines = _lines(path)
    if len(lines) < 2 or not lines[0].startswith("NUM_STARS") or not lines[1].startswith("SIZE"):
        _fail(path, "not a star catalogue")
    for no, text in enumerate(lines[2:], 3):
        w = text.split()
        if not w or w[0].startswith("#"):
            continue
        if len(w) < 21:
            _fail(path, "line %d: fewer than the 21 items of a full star line" % no)
        x, y, z = float(w[0]), float(w[1]), float(w[2])
        r = math.sqrt(x * x + y * y + z * z)
        hd = int(w[19])
        if hd > 0 and r > 0.0 and hd not in out:
            out[hd] = equatorial_of_galactic((x / r, y / r, z / r))
    return out


def membership(constellations, directions):
    """{HD: code} of every catalogue star that lies in exactly one
    constellation; the stars found in none or several as (HD, codes)."""
    inside, odd = {}, []
    for hd, u in directions.items():
        codes = [c.code for c in constellations if c.contains(u)]
        if len(codes) == 1:
            inside[hd] = codes[0]
        else:
            odd.append((hd, codes))
    return inside, odd


def write(path, constellations, directions, home, catalogue_name, stats):
    """Writes the constellation file. A figure star that lies in another
    constellation is written SHARED; one the catalogue lacks is written
    as it is (the viewer skips it) and listed in stats["missing"]."""
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("# The 88 IAU constellations: boundaries (J2000, hours and degrees),\n"
                "# figures through stars by HD number, names.\n"
                "# Built by tools/catalogue/build_constellations.py from kstars-data\n"
                "# for %s; see data/README.md.\n"
                "# A figure star marked SHARED lies in another constellation.\n" % catalogue_name)
        for c in constellations:
            f.write("CONSTELLATION %-3s %s\n" % (c.code, c.name))
            for points in c.bounds:
                f.write("BEGIN BOUNDARY\n")
                for ra, dec in points:
                    f.write("%.7f %.7f %s\n" % (ra % 24.0, dec, c.code))
                f.write("END BOUNDARY\n")
            for line in c.figures:
                f.write("BEGIN LINE\n")
                for hd in line:
                    owner = home.get(hd)
                    if owner is not None and owner != c.code:
                        f.write("HD%d SHARED\n" % hd)
                        stats.setdefault("shared", []).append((c.code, hd, owner))
                    else:
                        f.write("HD%d\n" % hd)
                        if hd not in directions:
                            stats.setdefault("missing", []).append((c.code, hd))
                f.write("END LINE\n")
