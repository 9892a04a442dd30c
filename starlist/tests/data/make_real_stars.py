#!/usr/bin/python3
# Writes real_stars.star: bright stars with their published identifiers, positions (ICRS, J2000),
# Hipparcos (2007) parallaxes, V magnitudes, B-V and spectral types; galactic x y z in parsecs
# from astropy. Run: /usr/bin/python3 make_real_stars.py > real_stars.star
import math
from astropy.coordinates import SkyCoord
import astropy.units as u

# name, HD, HIP, RA (h m s), Dec (d m s), parallax mas, its error, V, B-V, class, number, lum. class
STARS = [
    ("Sirius", 48915, 32349, "06 45 08.917", "-16 42 58.02", 379.21, 1.58, -1.46, 0.00, "A", 1.0, "V"),
    ("Canopus", 45348, 30438, "06 23 57.110", "-52 41 44.38", 10.55, 0.56, -0.74, 0.15, "F", 0.0, "II"),
    ("Rigil Kentaurus A", 128620, 71683, "14 39 36.494", "-60 50 02.37", 754.81, 4.11, -0.01, 0.71, "G", 2.0, "V"),
    ("Arcturus", 124897, 69673, "14 15 39.672", "+19 10 56.67", 88.83, 0.54, -0.05, 1.23, "K", 1.5, "III"),
    ("Vega", 172167, 91262, "18 36 56.336", "+38 47 01.28", 130.23, 0.36, 0.03, 0.00, "A", 0.0, "V"),
    ("Capella", 34029, 24608, "05 16 41.359", "+45 59 52.77", 76.20, 0.46, 0.08, 0.80, "G", 3.0, "III"),
    ("Rigel", 34085, 24436, "05 14 32.272", "-08 12 05.90", 3.78, 0.34, 0.13, -0.03, "B", 8.0, "I"),
    ("Procyon", 61421, 37279, "07 39 18.119", "+05 13 29.96", 284.56, 1.26, 0.37, 0.42, "F", 5.0, "IV"),
    ("Betelgeuse", 39801, 27989, "05 55 10.305", "+07 24 25.43", 6.55, 0.83, 0.42, 1.85, "M", 1.5, "I"),
    ("Altair", 187642, 97649, "19 50 46.999", "+08 52 05.96", 194.95, 0.57, 0.76, 0.22, "A", 7.0, "V"),
    ("Deneb", 197345, 102098, "20 41 25.915", "+45 16 49.22", 2.31, 0.32, 1.25, 0.09, "A", 2.0, "I"),
    ("Polaris", 8890, 11767, "02 31 49.09", "+89 15 50.8", 7.54, 0.11, 1.98, 0.60, "F", 7.0, "I"),
]

print("NUM_STARS %d" % len(STARS))
print("SIZE 1 16.4894")
print("# x y z (pc, galactic) distErr vel(3) velErr(3) B-V lum RGBA class num lumclass HD HIP name")
for (name, hd, hip, ra, dec, plx, eplx, v, bv, cls, num, lum) in STARS:
    c = SkyCoord(ra, dec, unit=(u.hourangle, u.deg), frame="icrs").galactic
    d = 1000.0 / plx
    l, b = c.l.radian, c.b.radian
    x, y, z = d * math.cos(b) * math.cos(l), d * math.cos(b) * math.sin(l), d * math.sin(b)
    absmag = v + 5.0 + 5.0 * math.log10(plx / 1000.0)
    lumi = 10.0 ** (-0.4 * absmag)
    print("# %s: l %.4f b %.4f" % (name, c.l.deg, c.b.deg))
    print("%.6f %.6f %.6f %.5f 0 0 0 0 0 0 %.2f %.6g 1 1 1 1 %s %g %s %d %d %s"
          % (x, y, z, eplx / plx, bv, lumi, cls, num, lum, hd, hip, name))
