#!/usr/bin/python3
"""Tests of the catalogue converter and of the bundled star data.

Run with Debian's python3 (numpy and astropy): /usr/bin/python3 test_catalogue.py
"""

import io
import math
import os
import struct
import sys
import tempfile
import unittest
import warnings
from contextlib import redirect_stderr

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import numpy as np  # noqa: E402

import astro  # noqa: E402
import build_catalogue  # noqa: E402
import sources  # noqa: E402
import zones  # noqa: E402
from sources import FormatError  # noqa: E402

STARDATA = os.path.join(REPO, "data", "stardata")
CATALOGUE = os.path.join(STARDATA, "naked-eye.star")


def sep_rad(a, b):
    return math.atan2(np.linalg.norm(np.cross(a, b)), np.dot(a, b))


class FrameTest(unittest.TestCase):
    """The equatorial to galactic rotation and the space motion, against
    astropy's implementation of the IAU galactic system."""

    @classmethod
    def setUpClass(cls):
        warnings.simplefilter("ignore")
        import astropy.units as u
        from astropy.coordinates import SkyCoord
        cls.u, cls.SkyCoord = u, SkyCoord

    def test_rotation_matches_astropy(self):
        u = self.u
        ras = np.arange(0.0, 360.0, 17.0)
        decs = np.arange(-85.0, 90.0, 11.0)
        ra, dec = np.meshgrid(ras, decs)
        c = self.SkyCoord(ra=ra.ravel() * u.deg, dec=dec.ravel() * u.deg,
                          frame="fk5", equinox="J2000").galactic
        ref = np.column_stack([np.cos(c.b.rad) * np.cos(c.l.rad),
                               np.cos(c.b.rad) * np.sin(c.l.rad), np.sin(c.b.rad)])
        for r, d, g in zip(ra.ravel(), dec.ravel(), ref):
            ours = np.array(astro.to_galactic(astro.unit_vector(r, d)))
            self.assertLess(sep_rad(ours, g), 1e-7, (r, d))
        m = np.array(astro.GAL)
        self.assertLess(np.abs(m @ m.T - np.eye(3)).max(), 1e-12)
        self.assertAlmostEqual(np.linalg.det(m), 1.0, places=12)

    def test_space_motion_matches_astropy(self):
        u = self.u
        cases = [(101.287, -16.716, 379.21, -546.01, -1223.07),   # Sirius
                 (219.902, -60.834, 742.12, -3678.19, 481.84),    # alpha Cen A
                 (279.234, 38.784, 130.23, 200.94, 286.23),       # Vega
                 (37.95, 89.26, 7.54, 44.48, -11.85),             # Polaris
                 (0.0, 0.0, 1.0, 0.0, 10.0)]
        for ra, dec, plx, pmra, pmdec in cases:
            c = self.SkyCoord(ra=ra * u.deg, dec=dec * u.deg, distance=(1000.0 / plx) * u.pc,
                              pm_ra_cosdec=pmra * u.mas / u.yr, pm_dec=pmdec * u.mas / u.yr,
                              radial_velocity=0 * u.km / u.s, frame="fk5", equinox="J2000")
            ref = c.galactic.velocity.d_xyz.to(u.km / u.s).value
            ours = astro.to_galactic(astro.space_motion(ra, dec, plx, pmra, pmdec))
            np.testing.assert_allclose(ours, ref, atol=2e-4, err_msg=str((ra, dec)))


class SpectrumTest(unittest.TestCase):
    def test_parse_table(self):
        cases = [
            ("K0III", ("K", 0.0, "III")),
            ("B9.5IV-Vn", ("B", 9.5, "IV")),
            ("M1-M2Ia-Iab", ("M", 1.0, "I")),
            ("G9.5IIICH-1", ("G", 9.5, "III")),
            ("A1V+DA", ("A", 1.0, "V")),
            ("K1III+A2V", ("K", 1.0, "III")),     # composite: the first star
            ("K0+III", ("K", 0.0, "III")),        # one star, '+' before its class
            ("kA2hA5mA7V", ("A", 5.0, "V")),      # metallic-line: hydrogen type
            ("gK0", ("K", 0.0, "III")),
            ("G50-Ia", ("G", 5.0, "I")),          # hypergiant 0-Ia
            ("WC8+O7.5III", ("WC", 8.0, None)),
            ("ApSi", ("A", None, None)),
            ("sdB5", ("B", 5.0, None)),
            ("(K1III+F/G)", ("K", 1.0, "III")),
            ("", (None, None, None)),
        ]
        for text, want in cases:
            self.assertEqual(astro.parse_spectrum(text), want, text)

    def test_estimated_classes(self):
        # the Sun, a K giant, a supergiant, an early subgiant
        self.assertEqual(astro.estimate_luminosity_class("G", 2, 4.8), "V")
        self.assertEqual(astro.estimate_luminosity_class("K", 0, 0.7), "III")
        self.assertEqual(astro.estimate_luminosity_class("M", 2, -5.8), "I")
        self.assertEqual(astro.estimate_luminosity_class("F", 5, 1.6), "IV")
        self.assertEqual(astro.estimate_spectral_type(0.65)[0], "G")
        self.assertEqual(astro.estimate_spectral_type(-0.2)[0], "B")


class ColourTest(unittest.TestCase):
    def test_blackbody_chromaticity(self):
        # CIE illuminant A is a 2856 K blackbody: x = 0.44757, y = 0.40745;
        # the Planckian locus passes (0.3221, 0.3318) at 6000 K
        for temp, x, y in ((2856.0, 0.44757, 0.40745), (6000.0, 0.3221, 0.3318)):
            X, Y, Z = astro.blackbody_xyz(temp)
            self.assertAlmostEqual(X / (X + Y + Z), x, delta=0.003)
            self.assertAlmostEqual(Y / (X + Y + Z), y, delta=0.003)

    def test_colour_ramp(self):
        blue, sun, red = astro.bv_to_rgb(-0.3), astro.bv_to_rgb(0.65), astro.bv_to_rgb(1.8)
        self.assertGreater(blue[2], blue[0])
        self.assertGreater(red[0], red[2] + 0.3)
        self.assertAlmostEqual(astro.bv_to_temperature(0.65), 5780, delta=60)
        for c in (blue, sun, red):
            self.assertAlmostEqual(max(c), 1.0, places=6)
            self.assertGreaterEqual(min(c), 0.0)


class ZoneTest(unittest.TestCase):
    def setUp(self):
        rng = np.random.default_rng(7)
        c = np.array([0.3, -0.5, 0.8])
        c /= np.linalg.norm(c)
        a = np.cross(c, [0, 0, 1.0])
        a /= np.linalg.norm(a)
        b = np.cross(c, a)
        k = 3.5e-10
        self.true = np.column_stack([c, k * a, k * b])
        self.pts = []
        for _ in range(40):
            x0, x1 = (int(v) for v in rng.integers(-2 ** 30, 2 ** 30, 2))
            self.pts.append((x0, x1, zones.direction(self.true, x0, x1)))

    def test_fit_recovers_the_plane_despite_wrong_joins(self):
        pts = list(self.pts)
        far = np.array([0.0, 0.0, 1.0])
        pts[3] = (pts[3][0], pts[3][1], far)                       # a wrong join
        pts[9] = (pts[9][0], pts[9][1], zones.direction(self.true, pts[9][0] + 10 ** 6, pts[9][1]))
        m = zones.calibrate({(1, 5): pts})[(1, 5)]
        for x0, x1, u in self.pts:
            self.assertLess(zones.residual_arcsec(m, x0, x1, u), 1e-3)

    def test_points_off_any_plane_are_refused(self):
        rng = np.random.default_rng(3)
        pts = [(x0, x1, u + rng.normal(0, 0.002, 3)) for x0, x1, u in self.pts]
        pts = [(x0, x1, u / np.linalg.norm(u)) for x0, x1, u in pts]
        with self.assertRaises(FormatError):
            zones.calibrate({(1, 5): pts})


def described_file(fields, records, mark=b"SK", version=1, pad=b"", extra=b"\0\0\0\0\0"):
    head = b"test data".ljust(124, b"\0") + mark + bytes([version]) + struct.pack("<H", len(fields))
    for name, size, ftype, scale in fields:
        head += name.encode().ljust(10, b"\0") + bytes([size, ftype]) + struct.pack("<i", scale)
    start = len(head) + 4 + 12 + len(extra)
    head += struct.pack("<I", 1) + struct.pack("<3I", 0, start, len(records)) + extra
    return head + b"".join(records) + pad


def zone_file(level=0, rtype=0, magic=build_catalogue.sources.ZONE_MAGIC, records=(), trailing=b""):
    nz = 20 * 4 ** level
    counts = [0] * nz
    counts[0] = len(records)
    return (struct.pack("<8I", magic, rtype, 0, 8, level, 2 ** 32 - 2000, 12800, 256)
            + struct.pack("<%di" % nz, *counts) + b"".join(records) + trailing)


class SourceFormatTest(unittest.TestCase):
    """Readers decode what they understand and refuse the rest."""

    def write(self, name, data):
        path = os.path.join(self.dir.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.rec = sources.STAR_RECORD.pack(6752569, -1671314, -5460, -12231, 0, 48915,
                                            -144, 0, b"A0", 0, 0)

    def tearDown(self):
        self.dir.cleanup()

    def test_star_record_decoded(self):
        path = self.write("s.dat", described_file(sources.STAR_FIELDS, [self.rec]))
        (raw,) = sources.read_described_file(path, sources.STAR_FIELDS)
        s = sources.SkyStar(raw)
        self.assertEqual((s.hd, s.vmag, s.sptype), (48915, -1.44, "A0"))
        self.assertAlmostEqual(s.ra_h, 6.752569)
        self.assertAlmostEqual(s.dec_deg, -16.71314)

    def test_bad_described_files_refused(self):
        bad_fields = list(sources.STAR_FIELDS)
        bad_fields[6] = ("mag", 4, 3, 100)
        cases = {
            "byte order": described_file(sources.STAR_FIELDS, [self.rec], mark=b"KS"),
            "version": described_file(sources.STAR_FIELDS, [self.rec], version=2),
            "descriptors": described_file(bad_fields, [self.rec + b"\0\0"]),
            "record size": described_file(sources.STAR_FIELDS, [self.rec], pad=b"\0" * 8),
            "truncated": described_file(sources.STAR_FIELDS, [self.rec])[:-5],
            "short": b"SK",
        }
        for what, data in cases.items():
            path = self.write("bad.dat", data)
            with self.assertRaises(FormatError, msg=what):
                sources.read_described_file(path, sources.STAR_FIELDS)

    def test_zone_files(self):
        rec = sources.ZONE_RECORD.pack(113368, 1, 2, 20, 63, 835, 0, 0, 12981)
        level, magmin, step, stars = sources.read_zone_file(self.write("z.cat", zone_file(records=[rec])))
        self.assertEqual((level, stars[0].hip, stars[0].plx), (0, 113368, 129.81))
        self.assertAlmostEqual(magmin + stars[0].mag_index * step, 1.15)
        for what, data in {"magic": zone_file(magic=0x12345678, records=[rec]),
                           "type": zone_file(rtype=1, records=[rec]),
                           "size": zone_file(records=[rec], trailing=b"\0" * 10)}.items():
            with self.assertRaises(FormatError, msg=what):
                sources.read_zone_file(self.write("bad.cat", data))

    def test_text_tables(self):
        good = self.write("pm.dat", b"# Proper motion data\n# HIP\tpmRA(mas/yr)\tpmDE(mas/yr)\n7\t-1.5\t2.25\n")
        self.assertEqual(sources.read_proper_motions(good), {7: (-1.5, 2.25)})
        for data in (b"# HIP\tpmRA\tpmDE\n7\t1\t2\n",                         # other header
                     b"# HIP\tpmRA(mas/yr)\tpmDE(mas/yr)\n7\t1\n",             # short line
                     b"# HIP\tpmRA(mas/yr)\tpmDE(mas/yr)\n7\tfast\t2\n"):      # no number
            with self.assertRaises(FormatError):
                sources.read_proper_motions(self.write("bad.dat", data))
        cross = self.write("x.dat", b"# HIP\t\tSAO\tHD\tHR\n3885\tA\t74296\t4758\t231\n7\t\t108952\t\t\n")
        self.assertEqual(sources.read_cross_ids(cross), [(3885, "A", 4758)])

    def test_converter_refuses_and_writes_nothing(self):
        root = self.dir.name
        sky = os.path.join(root, build_catalogue.SKY_DIR)
        os.makedirs(sky)
        with open(os.path.join(sky, "namedstars.dat"), "wb") as f:
            f.write(described_file(sources.STAR_FIELDS, [self.rec], mark=b"KS"))
        out = os.path.join(root, "out.star")
        err = io.StringIO()
        with redirect_stderr(err):
            rc = build_catalogue.main(["--root", root, "-o", out])
        self.assertEqual(rc, 2)
        self.assertIn("refusing input", err.getvalue())
        self.assertIn("byte-order", err.getvalue())
        self.assertFalse(os.path.exists(out))


# ---------------------------------------------------------------------------
# The bundled files, checked line by line against the rules of the viewer's
# readers.

STAR_ITEM_COUNTS = {3, 4, 7, 10, 11, 12} | set(range(16, 23))
LUM_CLASSES = {"I", "II", "III", "IV", "V"}


def read_star_line(line):
    """The items the viewer's formatted read takes from a star line, or an
    error text."""
    words = line.split()
    items = []
    kinds = "f" * 16 + "sfsdds"
    for kind, w in zip(kinds, words):
        try:
            if kind == "f":
                v = float(w)
            elif kind == "d":
                if not w.lstrip("+-").isdigit():
                    break
                v = int(w)
            else:
                v = w
        except ValueError:
            break
        items.append(v)
    n = len(items)
    if n not in STAR_ITEM_COUNTS:
        return None, "invalid item count %d" % n
    if n >= 4 and items[3] < 0:
        return None, "negative distance error"
    if n >= 16 and not all(0.0 <= c <= 1.0 for c in items[12:16]):
        return None, "colour out of range"
    if n >= 18 and not 0.0 <= items[17] <= 10.0:
        return None, "spectral number out of range"
    if n >= 19 and items[18] not in LUM_CLASSES:
        return None, "luminosity class %r" % items[18]
    name = " ".join(line.split()[21:])[:31] if n == 22 else "---"
    return items[:21] + [name], None


def load_catalogue(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data.endswith(b"\n"), "last line without a line break would be lost"
    lines = data.decode("ascii").split("\n")[:-1]
    w = lines[0].split()
    assert w[0] == "NUM_STARS" and len(w) == 2, lines[0]
    s = lines[1].split()
    assert s[0] == "SIZE" and len(s) == 3, lines[1]
    scale, logunit = float(s[1]), float(s[2])
    stars, errors = [], []
    for no, line in enumerate(lines[2:], 3):
        if len(line) > 511:
            errors.append((no, "longer than 511 characters"))
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        items, err = read_star_line(line)
        if err:
            errors.append((no, err))
        else:
            stars.append(items)
    return int(w[1]), scale, logunit, stars, errors


class BundledCatalogueTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.count, cls.scale, cls.logunit, cls.stars, cls.errors = load_catalogue(CATALOGUE)
        cls.by_hd = {}
        for s in cls.stars:
            cls.by_hd.setdefault(s[19], s)

    def test_every_line_is_accepted(self):
        self.assertEqual(self.errors, [])
        self.assertEqual(self.count, len(self.stars))
        self.assertGreater(self.count, 5000)
        self.assertAlmostEqual(self.scale * 10 ** self.logunit, astro.PARSEC_M, delta=1e9)
        self.assertTrue(all(len(s) == 22 for s in self.stars), "HD and HIP numbers on every line")
        # components of one Hipparcos entry share its number, never a place
        self.assertEqual(len({tuple(s[:3]) for s in self.stars}), len(self.stars), "a star twice")

    def test_naked_eye_sky_from_the_sun(self):
        # magnitude seen from the origin, the way the viewer derives it
        for s in self.stars:
            d_m = math.sqrt(s[0] ** 2 + s[1] ** 2 + s[2] ** 2) * self.scale * 10 ** self.logunit
            v = -2.5 * math.log10(s[11]) + 5 * (math.log10(d_m) - 16.4894 - 1)
            self.assertLess(v, 6.52, s[19:])
        self.assertGreater(sum(1 for s in self.stars if s[21] != "---"), 800)

    # published values: HD, parallax (mas) and error, B-V, spectral type
    FAMOUS = [
        ("Sirius", 48915, 379.21, 1.58, -0.01, ("A", 1.0, "V")),
        ("Vega", 172167, 130.23, 0.36, 0.00, ("A", 0.0, "V")),
        ("Betelgeuse", 39801, 6.55, 0.83, 1.85, ("M", 1.5, "I")),
        ("Polaris", 8890, 7.54, 0.11, 0.60, ("F", 7.0, "I")),
        ("alpha Cen A", 128620, 747.1, 1.2, 0.71, ("G", 2.0, "V")),
        ("alpha Cen B", 128621, 747.1, 1.2, 0.88, ("K", 1.0, "V")),
    ]

    def test_famous_stars(self):
        for name, hd, plx, plx_err, bv, (cls, num, lum) in self.FAMOUS:
            s = self.by_hd.get(hd)
            self.assertIsNotNone(s, name)
            d = math.sqrt(s[0] ** 2 + s[1] ** 2 + s[2] ** 2)
            d_pub = 1000.0 / plx
            sigma = math.hypot(s[3] * d, d_pub * plx_err / plx)
            self.assertLess(abs(d - d_pub), 3 * sigma, name)
            self.assertAlmostEqual(s[10], bv, delta=0.12, msg=name)
            self.assertEqual((s[16], s[18]), (cls, lum), name)
            self.assertLessEqual(abs(s[17] - num), 1.0, name)
        sirius = self.by_hd[48915]
        self.assertEqual((sirius[20], sirius[21]), (32349, "Sirius"))
        # Sirius at galactic l = 227.23, b = -8.89
        l = math.degrees(math.atan2(sirius[1], sirius[0])) % 360
        b = math.degrees(math.asin(sirius[2] / math.sqrt(sum(c * c for c in sirius[:3]))))
        self.assertAlmostEqual(l, 227.23, delta=0.01)
        self.assertAlmostEqual(b, -8.89, delta=0.01)


class BundledColourMapTest(unittest.TestCase):
    def test_table_follows_the_reader(self):
        with open(os.path.join(STARDATA, "bvcolor.txt")) as f:
            text = f.read()
        self.assertTrue(text.endswith("\n"))
        data = [l for l in text.split("\n") if l.strip() and not l.lstrip().startswith("#")]
        n = int(data[0])
        self.assertTrue(1 <= n <= 100000)
        entries = [tuple(map(float, l.split())) for l in data[1:n + 1]]
        self.assertEqual(len(entries), n)
        self.assertTrue(all(len(e) == 4 and all(0 <= c <= 1 for c in e) for e in entries))
        # first entry B-V -0.4 (blue), last 2.0 (orange)
        self.assertGreater(entries[0][2], entries[0][0])
        self.assertGreater(entries[-1][0], entries[-1][2])


def _numbers(words, n):
    try:
        return [float(w) for w in words[:n]] if len(words) >= n else None
    except ValueError:
        return None


def _onoff_range(v):
    if not v or v[0].lower() not in ("on", "off"):
        return "invalid input"
    if v[0].lower() == "on":
        r = _numbers(v[1:], 2)
        return "not enough" if r is None else ("invalid range" if r[0] > r[1] else None)
    return None


def _number(test):
    def check(v):
        try:
            x = float(v[0])
        except (IndexError, ValueError):
            return "invalid input"
        return None if test(x) else "invalid range"
    return check


def _count(n, test=lambda x: True):
    def check(v):
        r = _numbers(v, n)
        return "not enough" if r is None else (None if all(map(test, r)) else "invalid range")
    return check


def _colour_map(v):
    if v and v[0] == "no_colormap":
        return None
    if v and v[0] == "bv_colormap":
        r = _numbers(v[2:], 2)
        return "not enough" if len(v) < 2 or r is None else ("invalid range" if r[0] > r[1] else None)
    if v and v[0] == "sp_colormap":
        return None if len(v) >= 2 else "not enough"
    return "invalid input"


def _sptype(v):
    if len(v) < 2:
        return "not enough"
    if v[1] not in ("O", "B", "A", "F", "G", "K", "M", "Other") or v[0].lower() not in ("on", "off"):
        return "invalid input"
    return _onoff_range([v[0]] + v[2:])


MIN_FILTERS = ("GL_LINEAR_MIPMAP_NEAREST", "GL_LINEAR_MIPMAP_LINEAR", "GL_NEAREST_MIPMAP_NEAREST",
               "GL_NEAREST_MIPMAP_LINEAR", "GL_NEAREST", "GL_LINEAR")
PARAMETER_KEYS = {
    "constellation_file": lambda v: None, "extrasolar_planet_file": lambda v: None,
    "constellation_colors": _count(8), "constellation_width": _count(2),
    "constellation_stipple": lambda v: None if len(v) >= 2 else "not enough",
    "label_scale": _count(1), "extrasolar_planet_orbit_scale": _count(1),
    "zrange_selection": _onoff_range, "vmag_range_selection": _onoff_range,
    "absmag_range_selection": _onoff_range, "sptype_selection": _sptype,
    "color_map": _colour_map,
    "pxsizetex": _number(lambda x: x >= 0), "texsize": _number(lambda x: x >= 0),
    "texscale": _number(lambda x: x >= 0),
    "texparaminfilter": lambda v: None if v[0] in MIN_FILTERS else "invalid input",
    "texparamagfilter": lambda v: None if v[0] in ("GL_NEAREST", "GL_LINEAR") else "invalid input",
    "filtersize": _number(lambda x: 0 <= x <= 1), "filtercutoff": _number(lambda x: 0 <= x <= 1),
    "filterexp": _number(lambda x: x > 0), "filterorder": _number(lambda x: x >= 0),
    "filterrgb": _count(3, lambda x: 0 <= x <= 1), "telescopediam": _number(lambda x: x > 0),
    "filtertype": lambda v: None if v[0].lower() in ("square", "circular", "buttonworth") else "invalid input",
    "texture_source": lambda v: (None if v[0].lower() in ("no", "airy", "gauss", "fft") or
                                 (v[0].lower() == "file" and len(v) > 1) else "invalid input"),
    "exposure": _number(lambda x: x > 0), "tuneintensity": _number(lambda x: x > 0),
    "starscale": _number(lambda x: x > 0), "vmagmin": _number(lambda x: -10 <= x <= 20),
    "staratyear": _count(1), "datasetatyear": _count(1),
    "lsr_km": _count(3), "lsr_lb_speed": _count(3),
}


class BundledParameterFileTest(unittest.TestCase):
    def test_every_line_is_a_valid_setting(self):
        with open(os.path.join(STARDATA, "kelvanor.txt")) as f:
            text = f.read()
        self.assertTrue(text.endswith("\n"))
        lines = text.split("\n")[:-1]
        self.assertTrue(lines[0].lower().startswith("star parameters"))
        self.assertTrue(lines[1].startswith("-" * 15))
        seen = {}
        for no, line in enumerate(lines[2:], 3):
            w = line.split()
            if not w or w[0].startswith("#"):
                continue
            self.assertGreaterEqual(len(w), 2, no)
            self.assertEqual(w[1], "=", no)
            key = w[0].lower()
            self.assertIn(key, PARAMETER_KEYS, no)
            if len(w) > 2:
                self.assertIsNone(PARAMETER_KEYS[key](w[2:]), (no, line))
            seen[key] = w[2:]
        cmap = seen["color_map"]
        self.assertEqual(cmap[0], "bv_colormap")
        self.assertTrue(os.path.exists(os.path.join(REPO, cmap[1])), cmap[1])
        self.assertEqual(seen["datasetatyear"], ["1991"])


class DemoMovieTest(unittest.TestCase):
    def test_script_follows_the_reader(self):
        with open(os.path.join(REPO, "data", "moviedata", "demo.scp")) as f:
            text = f.read()
        self.assertTrue(text.endswith("\n"))
        lines = text.split("\n")[:-1]
        self.assertEqual(lines[0], "Movie Script")
        self.assertTrue(set(lines[1][:-1]) <= set("- \t") and lines[1][0] == "-")
        data = [l.split() for l in lines[2:] if l.strip() and not l.lstrip().startswith("#")]
        self.assertEqual(data[0], ["resolution", ":", "640", "x", "640"])
        self.assertEqual(data[1][:2], ["interp", ":"])
        self.assertEqual(data[2][:2], ["nKeyFrames", ":"])
        n = int(data[2][2])
        blocks = [i for i, w in enumerate(data) if w[0] == "KeyFrame"]
        self.assertEqual(len(blocks), n)
        frames = [int(data[i][1]) for i in blocks]
        self.assertEqual(frames, sorted(set(frames)))
        self.assertEqual(frames[0], 0)
        self.assertTrue(200 <= frames[-1] + 1 <= 600)
        eyes = []
        for i in blocks:
            self.assertEqual(data[i + 1][0][0], "-")
            view = {w[0]: [float(x) for x in w[2:]] for w in data[i + 2:i + 7]}
            self.assertEqual(sorted(view), ["aspect", "fovy", "viewDir", "viewPos", "viewUp"])
            self.assertTrue(all(w[1] == "=" for w in data[i + 2:i + 7]))
            self.assertGreater(np.linalg.norm(view["viewDir"]), 0.5)
            self.assertLess(abs(np.dot(view["viewDir"], view["viewUp"])), 0.99)
            self.assertGreater(view["fovy"][0], 0)
            self.assertEqual(view["aspect"], [1.0])
            eyes.append(np.array(view["viewPos"][:3]) * 10 ** view["viewPos"][3])
        dist = [np.linalg.norm(e) / astro.PARSEC_M for e in eyes]
        # starts and ends near the Sun, gets past alpha Centauri (1.35 pc)
        self.assertLess(dist[0], 1e-4)
        self.assertLess(dist[-1], 1e-4)
        self.assertGreater(max(dist), 2.0)


if __name__ == "__main__":
    unittest.main(verbosity=1)
