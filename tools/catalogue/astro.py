"""Astrometry, spectral types and star colours for the catalogue converter."""

import math
import re

# IAU (1958) galactic system in J2000 coordinates: north galactic pole and
# galactic longitude of the north celestial pole.
NGP_RA_DEG = 192.85948
NGP_DEC_DEG = 27.12825
NCP_L_DEG = 122.93192

PARSEC_M = 3.0856775814913673e16
# km/s per (mas/yr / mas): one AU per year in km/s
AU_PER_YEAR_KMS = 4.740470463533348


def unit_vector(ra_deg, dec_deg):
    a, d = math.radians(ra_deg), math.radians(dec_deg)
    return (math.cos(d) * math.cos(a), math.cos(d) * math.sin(a), math.sin(d))


def _norm(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def galactic_matrix():
    """Rows: the galactic x (l=0, b=0), y (l=90) and z (north galactic pole)
    axes in equatorial J2000 coordinates."""
    z = unit_vector(NGP_RA_DEG, NGP_DEC_DEG)
    pole = (0.0, 0.0, 1.0)
    # the celestial pole projected on the galactic plane lies at l = NCP_L
    u1 = _norm(tuple(p - _dot(pole, z) * c for p, c in zip(pole, z)))
    u2 = _cross(z, u1)
    lc, ls = math.cos(math.radians(NCP_L_DEG)), math.sin(math.radians(NCP_L_DEG))
    x = tuple(lc * a - ls * b for a, b in zip(u1, u2))
    y = tuple(ls * a + lc * b for a, b in zip(u1, u2))
    return (x, y, z)


GAL = galactic_matrix()


def to_galactic(v):
    return tuple(_dot(row, v) for row in GAL)


def space_motion(ra_deg, dec_deg, plx_mas, pmra_mas, pmdec_mas, rv_kms=0.0):
    """Equatorial heliocentric velocity (km/s) from the proper motion
    (pmra already multiplied by cos Dec), the parallax and a radial velocity."""
    a, d = math.radians(ra_deg), math.radians(dec_deg)
    e_ra = (-math.sin(a), math.cos(a), 0.0)
    e_dec = (-math.sin(d) * math.cos(a), -math.sin(d) * math.sin(a), math.cos(d))
    e_r = unit_vector(ra_deg, dec_deg)
    k = AU_PER_YEAR_KMS / plx_mas
    return tuple(k * (pmra_mas * p + pmdec_mas * q) + rv_kms * r
                 for p, q, r in zip(e_ra, e_dec, e_r))


def absolute_magnitude(vmag, plx_mas):
    return vmag + 5.0 * math.log10(plx_mas) - 10.0


# ---------------------------------------------------------------------------
# Spectral types

_CLASS = re.compile(r"(W[NCRO]?|D[ABCOQZX]?|O|B|A|F|G|K|M|L|T|Y|C|S|N|R)(\d(?:\.\d+)?)?")
# a '+' joins two spectra only when a class follows it ('K1III+A2V');
# 'K0+III' is one star
_COMPOSITE = re.compile(r"\+(?=(?:sd|d|g)?(?:W[NCRO]|D[ABCOQZ]|[OBAFGKM])\d)")
_LUM = re.compile(r"(Ia0|Ia\+|Iab|Ia|Ib|III|II|IV|VI|V|I)")
_LUM_MAP = {"Ia0": "I", "Ia+": "I", "Iab": "I", "Ia": "I", "Ib": "I", "I": "I",
            "II": "II", "III": "III", "IV": "IV", "V": "V", "VI": None}


def parse_spectrum(text):
    """(class, number or None, luminosity class or None) of an MK type such as
    'K0III', 'B9.5IV-Vn', 'M1-2Ia-Iab' or 'kA2hA5mA7V'.  For composite types
    ('K1III+A2V') the first star's type is taken."""
    s = text.replace("(", "").replace(")", "").strip()
    if not s:
        return None, None, None
    prefix_lum = None
    if s.startswith("sd"):
        s = s[2:]
    elif s[0] in "dgc" and len(s) > 1 and s[1].isupper():
        prefix_lum = {"d": "V", "g": "III", "c": "I"}[s[0]]
        s = s[1:]
    # metallic-line stars: k<K-line type>h<hydrogen type>m<metal type>; the
    # hydrogen type is the one that places the star
    m = re.match(r"k[A-F]\d*(?:\.\d+)?h([A-F]\d*(?:\.\d+)?)m[A-F]?\d*(?:\.\d+)?(.*)", s)
    if m:
        s = m.group(1) + m.group(2)
    first = _COMPOSITE.split(s)[0] or s
    m = _CLASS.search(first)
    if not m:
        return None, None, None
    cls = m.group(1)
    num = float(m.group(2)) if m.group(2) is not None else None
    if num is not None and num > 10:
        num = None
    lum = prefix_lum
    lm = _LUM.search(first[m.end():])
    if lm:
        lum = _LUM_MAP[lm.group(1)]
    return cls, num, lum


# Approximate main-sequence absolute V magnitudes (dwarf calibration),
# by spectral type index: class offset * 10 + subtype.
_MS_TYPES = "OBAFGKM"
_MS_MV = [(5, -5.7), (10, -4.0), (15, -1.2), (20, 0.65), (25, 1.95), (30, 2.7),
          (35, 3.5), (40, 4.4), (45, 5.1), (50, 5.9), (55, 7.35), (60, 8.8),
          (65, 12.3), (69, 16.0)]


def main_sequence_mv(cls, num):
    if cls not in _MS_TYPES:
        return None
    t = _MS_TYPES.index(cls) * 10 + (num if num is not None else 0.0)
    if t <= _MS_MV[0][0]:
        return _MS_MV[0][1]
    for (t0, m0), (t1, m1) in zip(_MS_MV, _MS_MV[1:]):
        if t <= t1:
            return m0 + (m1 - m0) * (t - t0) / (t1 - t0)
    return _MS_MV[-1][1]


# Approximate main-sequence B-V by the same spectral type index.
_MS_BV = [(9, -0.31), (10, -0.30), (15, -0.16), (20, 0.0), (25, 0.15), (30, 0.30),
          (35, 0.44), (40, 0.59), (45, 0.68), (50, 0.81), (55, 1.15), (60, 1.40),
          (65, 1.80)]


def estimate_spectral_type(bv):
    """Class and number of the main-sequence type of that B-V, for the few
    stars that have no spectral type at all."""
    if bv <= _MS_BV[0][1]:
        t = _MS_BV[0][0]
    elif bv >= _MS_BV[-1][1]:
        t = _MS_BV[-1][0]
    else:
        for (t0, b0), (t1, b1) in zip(_MS_BV, _MS_BV[1:]):
            if bv <= b1:
                t = t0 + (t1 - t0) * (bv - b0) / (b1 - b0)
                break
    t = round(t * 2) / 2.0
    return _MS_TYPES[int(t // 10)], t % 10


def estimate_luminosity_class(cls, num, abs_mag):
    """A luminosity class from the absolute magnitude, for stars whose
    spectral type gives none (the catalogue format needs one whenever the
    HD and Hipparcos numbers follow)."""
    ms = main_sequence_mv(cls, num)
    if ms is not None and abs_mag >= ms - 1.25:
        return "V"
    if ms is not None and abs_mag >= ms - 2.5 and abs_mag > 0.5:
        return "IV"
    if abs_mag >= -2.0:
        return "III"
    if abs_mag >= -4.5:
        return "II"
    return "I"


# ---------------------------------------------------------------------------
# Colour of a star from B-V: effective temperature of a blackbody with that
# colour index, its spectrum seen through the CIE 1931 colour matching
# functions, and the resulting chromaticity in sRGB with the brightest channel
# set to 1.

def bv_to_temperature(bv):
    """Blackbody temperature (K) of a star of colour index B-V
    (Ballesteros 2012)."""
    return 4600.0 * (1.0 / (0.92 * bv + 1.7) + 1.0 / (0.92 * bv + 0.62))


def _lobe(x, mu, s1, s2):
    t = (x - mu) / (s1 if x < mu else s2)
    return math.exp(-0.5 * t * t)


def cie_xyz_bar(nm):
    """CIE 1931 2-degree colour matching functions, multi-lobe analytic fit
    (Wyman, Sloan and Shirley 2013)."""
    x = (1.056 * _lobe(nm, 599.8, 37.9, 31.0) + 0.362 * _lobe(nm, 442.0, 16.0, 26.7)
         - 0.065 * _lobe(nm, 501.1, 20.4, 26.2))
    y = 0.821 * _lobe(nm, 568.8, 46.9, 40.5) + 0.286 * _lobe(nm, 530.9, 16.3, 31.1)
    z = 1.217 * _lobe(nm, 437.0, 11.8, 36.0) + 0.681 * _lobe(nm, 459.0, 26.0, 13.8)
    return x, y, z


def planck(nm, temp):
    lam = nm * 1e-9
    c2 = 1.4387769e-2  # m K
    return 1.0 / (lam ** 5 * (math.exp(c2 / (lam * temp)) - 1.0))


def blackbody_xyz(temp):
    X = Y = Z = 0.0
    for nm in range(380, 781, 5):
        p = planck(nm, temp)
        xb, yb, zb = cie_xyz_bar(nm)
        X += p * xb
        Y += p * yb
        Z += p * zb
    return X / Y, 1.0, Z / Y


_XYZ_TO_SRGB = ((3.2406, -1.5372, -0.4986),
                (-0.9689, 1.8758, 0.0415),
                (0.0557, -0.2040, 1.0570))


def _srgb_encode(c):
    return 12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055


def bv_to_rgb(bv):
    """Display colour (sRGB, each in [0, 1], brightest channel 1) of a star
    of colour index B-V."""
    xyz = blackbody_xyz(bv_to_temperature(bv))
    lin = [max(0.0, _dot(row, xyz)) for row in _XYZ_TO_SRGB]
    top = max(lin)
    return tuple(_srgb_encode(c / top) for c in lin)
