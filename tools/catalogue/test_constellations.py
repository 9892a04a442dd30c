#!/usr/bin/python3
"""Tests of the constellation converter and of the bundled constellation file.

Run with Debian's python3 (numpy): /usr/bin/python3 test_constellations.py
"""

import math
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import numpy as np  # noqa: E402

import astro  # noqa: E402
import constellations as cons  # noqa: E402
from sources import FormatError  # noqa: E402

STARDATA = os.path.join(REPO, "data", "stardata")
CATALOGUE = os.path.join(STARDATA, "naked-eye.star")
BUNDLED = os.path.join(STARDATA, "constellations.txt")


def write(text):
    f = tempfile.NamedTemporaryFile("w", suffix=".dat", delete=False)
    f.write(text)
    f.close()
    return f.name


def loop_around(ra_h, dec, half_deg):
    """A closed square loop (RA hours, Dec degrees) around a point, as the
    boundary file gives them."""
    d = half_deg / 15.0 / max(1e-9, math.cos(math.radians(dec)))
    pts = [(ra_h - d, dec - half_deg), (ra_h + d, dec - half_deg),
           (ra_h + d, dec + half_deg), (ra_h - d, dec + half_deg)]
    return pts + pts[:1]


class ReaderTest(unittest.TestCase):
    def test_figures_by_culture(self):
        path = write("# x\nC Western\n# Leo Minor\nM 1\nD 2\nM 3\n#\nC Other\n# Leo Minor\nM 9\n")
        self.assertEqual(cons.read_figures(path), {"leominor": ("Leo Minor", [[1, 2], [3]])})

    def test_broken_figures_are_refused(self):
        for text in ("C Western\n# A\nD 1\n", "C Western\nM 1\n", "C Western\n# A\nM x\n",
                     "C Western\n# A\nM 1 2\n", "C Western\n# A\nM 0\n", "C Eastern\n# A\nM 1\n",
                     "C Western\n# A\nM 1\n# A\nM 2\n"):
            with self.assertRaises(FormatError, msg=text):
                cons.read_figures(write(text))

    def test_boundaries_closed_and_checked(self):
        pts = loop_around(1.0, 10.0, 2.0)
        text = ":Ara\n" + "".join("%f %f 1\n" % p for p in pts) + ":Leo Minor\n" + \
            "".join("%f %f 0\n" % p for p in loop_around(10.0, 30.0, 1.0))
        b = cons.read_boundaries(write(text))
        self.assertEqual(sorted(b), ["ara", "leominor"])
        self.assertEqual(len(b["ara"][1]), 4)  # the closing point dropped
        for text in (":A\n1 2 1\n2 2 1\n2 3 1\n1 3 1\n",               # not closed
                     ":A\n1 2\n2 2 1\n2 3 1\n1 2 1\n",                 # two items
                     ":A\n1 95 1\n2 2 1\n2 3 1\n1 95 1\n",             # out of range
                     ":A\n" + "".join("%f %f 1\n" % p for p in pts) * 1 + ":A\n" +
                     "".join("%f %f 1\n" % p for p in pts),             # repeated
                     "1 2 1\n"):
            with self.assertRaises(FormatError, msg=text):
                cons.read_boundaries(write(text))

    def test_names(self):
        path = write("C Western\n012000+410000And ANDROMEDA\n130000+423000CVn CANES VENATICI\nC X\n"
                     "000000+000000Xyz X\n")
        self.assertEqual(cons.read_names(path), [("And", "andromeda"), ("CVn", "canesvenatici")])
        with self.assertRaises(FormatError):
            cons.read_names(write("C Western\nAND ANDROMEDA\n"))


class GeometryTest(unittest.TestCase):
    def region(self, ra_h, dec, half):
        c = cons.Constellation("Tst", "Test")
        c.add_region(loop_around(ra_h, dec, half)[:-1])
        return c

    def test_inside_outside_and_antipode(self):
        for ra, dec in ((3.0, 20.0), (12.0, -89.0), (23.9, 0.0)):
            c = self.region(ra, dec, 3.0)
            inside = astro.unit_vector(ra * 15.0 + 0.5, dec)
            outside = astro.unit_vector(ra * 15.0, dec + 4.0 if dec < 80 else dec - 4.0)
            antipode = tuple(-x for x in astro.unit_vector(ra * 15.0, dec))
            self.assertTrue(c.contains(np.array(inside)), (ra, dec))
            self.assertFalse(c.contains(np.array(outside)), (ra, dec))
            self.assertFalse(cons.contains(c.loops[0], np.array(antipode)), (ra, dec))

    def test_a_region_around_the_pole(self):
        loop = [(h, 80.0) for h in np.arange(0.0, 24.0, 0.5)]
        c = cons.Constellation("UMi", "Ursa Minor")
        c.add_region(loop)
        self.assertTrue(c.contains(np.array(astro.unit_vector(0.0, 89.9))))
        self.assertFalse(c.contains(np.array(astro.unit_vector(0.0, 79.0))))


def read_bundled():
    """[(code, name, [regions], [[(hd, shared)]])] of the bundled file, read
    by the rules of the viewer's reader."""
    out = []
    with open(BUNDLED) as f:
        text = f.read()
    lines = [l for l in text.split("\n") if l.strip() and not l.lstrip().startswith("#")]
    i = 0
    while i < len(lines):
        head = lines[i]
        assert head.startswith("CONSTELLATION ") and head[17] == " " and len(head.split()) >= 3, head
        code, name = head[14:17], head[18:].rstrip()
        assert len(name) <= 31
        regions, figures = [], []
        i += 1
        while lines[i] == "BEGIN BOUNDARY":
            i += 1
            pts = []
            while lines[i] != "END BOUNDARY":
                w = lines[i].split()
                assert len(w) == 3, lines[i]
                pts.append((float(w[0]), float(w[1])))
                i += 1
            regions.append(pts)
            i += 1
        assert lines[i] == "BEGIN LINE", lines[i]
        while i < len(lines) and lines[i] == "BEGIN LINE":
            i += 1
            fig = []
            while lines[i] != "END LINE":
                w = lines[i].split()
                assert w[0].startswith("HD") and int(w[0][2:]) > 0 and len(w) <= 2, lines[i]
                assert len(w) == 1 or w[1] == "SHARED", lines[i]
                fig.append((int(w[0][2:]), len(w) == 2))
                i += 1
            figures.append(fig)
            i += 1
        out.append((code, name, regions, figures))
    return text, out


class BundledFileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.text, cls.cons = read_bundled()
        cls.regions = {}
        for code, name, regions, _ in cls.cons:
            c = cons.Constellation(code, name)
            for r in regions:
                c.add_region(r)
            cls.regions[code] = c
        cls.stars = cons.read_star_directions(CATALOGUE)

    def owners(self, hd):
        u = np.array(self.stars[hd])
        return [code for code, c in self.regions.items() if c.contains(u)]

    def test_the_88_constellations(self):
        self.assertTrue(self.text.endswith("END LINE\n"))
        self.assertEqual(len(self.cons), 88)
        self.assertEqual(len({c[0] for c in self.cons}), 88)
        serpens = [c for c in self.cons if c[0] == "Ser"][0]
        self.assertEqual(serpens[1], "Serpens")
        self.assertEqual(len(serpens[2]), 2)

    def test_the_regions_tile_the_sky(self):
        for hd in sorted(self.stars)[::10]:
            self.assertEqual(len(self.owners(hd)), 1, hd)
        for hd, code in ((8890, "UMi"), (48915, "CMa"), (358, "And"), (128620, "Cen"), (172167, "Lyr"),
                         (35497, "Tau"), (124897, "Boo")):
            self.assertEqual(self.owners(hd), [code], hd)

    def test_shared_exactly_when_outside(self):
        for code, _, _, figures in self.cons:
            for fig in figures:
                for hd, shared in fig:
                    if hd in self.stars:
                        self.assertEqual(shared, self.owners(hd) != [code], (code, hd))
                    else:
                        self.assertFalse(shared, (code, hd))

    def test_named_by_the_startup_settings(self):
        with open(os.path.join(STARDATA, "kelvanor.txt")) as f:
            words = [l.split() for l in f if l.split()[:1] == ["constellation_file"]]
        self.assertEqual(len(words), 1)
        self.assertTrue(os.path.exists(os.path.join(REPO, words[0][2])))


if __name__ == "__main__":
    unittest.main()
