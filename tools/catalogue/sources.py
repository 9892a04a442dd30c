"""Readers of the public star data that the catalogue is built from.

Two Debian data packages supply it: kstars-data (HD numbers, Hipparcos
J1991.25 positions, V magnitudes, B-V and common names, in a self-describing
little-endian binary) and stellarium-data (the 2007 Hipparcos reduction:
parallaxes and spectral indexes in zone files, proper motions, parallax
errors and the HIP to HD cross-index as text).

Every reader checks the layout it relies on and raises FormatError with a
plain message when the file is not what it expects, so that a changed
package can never turn into a silently wrong catalogue.
"""

import os
import struct


class FormatError(Exception):
    """An input file whose layout the converter does not understand."""


def _fail(path, what):
    raise FormatError("%s: %s" % (path, what))


def _read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError as e:
        raise FormatError("%s: cannot read (%s)" % (path, e.strerror))


# ---------------------------------------------------------------------------
# Self-describing binary star files (namedstars.dat, unnamedstars.dat,
# starnames.dat).  Layout, as found in the files themselves:
#   124 bytes   free text, NUL padded
#   2 bytes     byte-order mark "SK" (little-endian writer)
#   1 byte      format version (1)
#   uint16      number of fields n
#   n * 16      field descriptors: name char[10], size uint8, type uint8,
#               scale int32
#   uint32      number of index entries m
#   m * 12      index entries: region id, byte offset, record count (uint32)
#   ...         a few bytes of file-specific header, then the records
# Records are fixed-size: the sum of the field sizes.

BANNER_SIZE = 124

STAR_FIELDS = [
    ("RA", 4, 5, 1000000),      # hours * 1e6
    ("Dec", 4, 5, 100000),      # degrees * 1e5
    ("dRA", 4, 5, 10),
    ("dDec", 4, 5, 10),
    ("parallax", 4, 5, 10),     # not used: often wrong
    ("HD", 4, 5, 10),           # stored as the plain HD number
    ("mag", 2, 3, 100),
    ("bv_index", 2, 3, 100),
    ("spec_type", 2, 7, 0),
    ("flags", 1, 0, 0),
    ("unused", 1, 0, 100),
]
STAR_RECORD = struct.Struct("<6i2h2s2B")

NAME_FIELDS = [("bayerName", 8, 8, 0), ("longName", 32, 8, 0)]


def read_described_file(path, expected_fields):
    """Returns the list of raw records (bytes) of a self-describing file,
    in file order, after checking its descriptors and index."""
    d = _read(path)
    if len(d) < BANNER_SIZE + 5:
        _fail(path, "too short for a star data header")
    if d[BANNER_SIZE:BANNER_SIZE + 2] != b"SK":
        _fail(path, "unknown byte-order mark %r (expected little-endian 'SK')"
              % d[BANNER_SIZE:BANNER_SIZE + 2])
    version = d[BANNER_SIZE + 2]
    if version != 1:
        _fail(path, "unknown format version %d" % version)
    (nfields,) = struct.unpack_from("<H", d, BANNER_SIZE + 3)
    p = BANNER_SIZE + 5
    if p + 16 * nfields + 4 > len(d):
        _fail(path, "field descriptors run past the end of the file")
    fields = []
    for _ in range(nfields):
        name = d[p:p + 10].split(b"\0")[0].decode("latin1")
        size, ftype = d[p + 10], d[p + 11]
        (scale,) = struct.unpack_from("<i", d, p + 12)
        fields.append((name, size, ftype, scale))
        p += 16
    if fields != expected_fields:
        _fail(path, "unexpected field descriptors %r" % (fields,))
    recsize = sum(f[1] for f in fields)
    (nindex,) = struct.unpack_from("<I", d, p)
    p += 4
    if nindex < 1 or p + 12 * nindex > len(d):
        _fail(path, "index of %d entries does not fit the file" % nindex)
    index = [struct.unpack_from("<3I", d, p + 12 * i) for i in range(nindex)]
    index_end = p + 12 * nindex
    # The regions must follow one another without gaps up to the end of the
    # file: this is what proves the record size.
    expect = index[0][1]
    if expect < index_end:
        _fail(path, "first record lies inside the index")
    for rid, off, count in index:
        if off != expect:
            _fail(path, "index entry %d: offset %d, expected %d (record size %d?)"
                  % (rid, off, expect, recsize))
        expect = off + count * recsize
    if expect != len(d):
        _fail(path, "records end at byte %d but the file has %d bytes "
              "(unknown record size)" % (expect, len(d)))
    first = index[0][1]
    total = sum(e[2] for e in index)
    return [d[first + recsize * i:first + recsize * (i + 1)] for i in range(total)]


class SkyStar:
    """One record of the binary star files."""
    __slots__ = ("ra_h", "dec_deg", "pm", "hd", "vmag", "bv", "sptype", "bayer", "name")

    def __init__(self, raw):
        ra, dec, dra, ddec, _plx, hd, mag, bv, sp, _flags, _unused = \
            STAR_RECORD.unpack(raw)
        self.ra_h = ra / 1e6
        self.dec_deg = dec / 1e5
        self.pm = (dra / 10.0, ddec / 10.0)   # mas/yr, only to find the star
        self.hd = hd
        self.vmag = mag / 100.0
        self.bv = bv / 100.0
        self.sptype = sp.decode("latin1").strip("\0 ")
        self.bayer = ""
        self.name = ""

    def key(self):
        return (self.ra_h, self.dec_deg, self.hd, self.vmag, self.bv, self.sptype)


def _name_text(b):
    return " ".join(b.split(b"\0")[0].decode("latin1").split())


def read_sky_stars(stars_dir):
    """Named and unnamed stars with their names.  Stars of large proper
    motion are stored once per region they cross; duplicates are dropped."""
    named_raw = read_described_file(os.path.join(stars_dir, "namedstars.dat"), STAR_FIELDS)
    names_raw = read_described_file(os.path.join(stars_dir, "starnames.dat"), NAME_FIELDS)
    if len(names_raw) != len(named_raw):
        _fail(os.path.join(stars_dir, "starnames.dat"),
              "%d names for %d named stars" % (len(names_raw), len(named_raw)))
    unnamed_raw = read_described_file(os.path.join(stars_dir, "unnamedstars.dat"), STAR_FIELDS)
    out, seen = [], set()
    for raw, nm in zip(named_raw, names_raw):
        s = SkyStar(raw)
        s.bayer = _name_text(nm[:8])
        s.name = _name_text(nm[8:])
        if s.key() not in seen:
            seen.add(s.key())
            out.append(s)
    for raw in unnamed_raw:
        s = SkyStar(raw)
        if s.key() not in seen:
            seen.add(s.key())
            out.append(s)
    for s in out:
        if not (0.0 <= s.ra_h < 24.0 and -90.0 <= s.dec_deg <= 90.0):
            _fail(stars_dir, "star position out of range (RA %g h, Dec %g deg)"
                  % (s.ra_h, s.dec_deg))
    return out


# ---------------------------------------------------------------------------
# Hipparcos 2007 text tables.

def _text_lines(path, header_words):
    """Data lines of a tab-separated table, split into fields, after checking
    that its first comment line names the expected columns."""
    text = _read(path).decode("utf-8", "replace")
    lines = text.split("\n")
    heads = [l for l in lines[:3] if l.startswith("#")]
    if not any(l.lstrip("# ").split() == header_words for l in heads):
        _fail(path, "missing column header %r" % " ".join(header_words))
    for n, line in enumerate(lines, 1):
        if not line.strip() or line.startswith("#"):
            continue
        yield n, line.rstrip("\r").split("\t")


def _int(path, n, s):
    try:
        return int(s)
    except ValueError:
        _fail(path, "line %d: %r is not an integer" % (n, s))


def _float(path, n, s):
    try:
        return float(s)
    except ValueError:
        _fail(path, "line %d: %r is not a number" % (n, s))


def read_proper_motions(path):
    """HIP -> (pmRA*cos(Dec), pmDec) in mas/yr."""
    out = {}
    for n, f in _text_lines(path, ["HIP", "pmRA(mas/yr)", "pmDE(mas/yr)"]):
        if len(f) != 3:
            _fail(path, "line %d: expected 3 columns, found %d" % (n, len(f)))
        out[_int(path, n, f[0])] = (_float(path, n, f[1]), _float(path, n, f[2]))
    return out


def read_parallax_errors(path):
    """HIP -> parallax standard error in mas."""
    out = {}
    for n, f in _text_lines(path, ["HIP", "PlxErr"]):
        if len(f) != 2:
            _fail(path, "line %d: expected 2 columns, found %d" % (n, len(f)))
        out[_int(path, n, f[0])] = _float(path, n, f[1])
    return out


def read_cross_ids(path):
    """List of (HIP, component letter or '', HD) for the entries with an HD
    number."""
    out = []
    for n, f in _text_lines(path, ["HIP", "SAO", "HD", "HR"]):
        # HIP, component, SAO, HD, HR
        if len(f) != 5 or not (f[1] == "" or f[1].isalpha()):
            _fail(path, "line %d: expected the columns HIP, component, SAO, HD, HR" % n)
        if f[3].strip():
            out.append((_int(path, n, f[0]), f[1], _int(path, n, f[3])))
    return out


def read_component_ids(path):
    """Component letters of the zone records; index 0 is 'no component'."""
    return read_spectra(path)


def read_spectra(path):
    """Spectral type strings; index 0 is 'no spectral type'."""
    data = _read(path)
    if not data.startswith(b"\n") or not data.endswith(b"\n"):
        _fail(path, "expected newline-separated strings starting with an empty one")
    return data[:-1].decode("latin1").split("\n")


# ---------------------------------------------------------------------------
# Zone files stars_<L>_0v0_8.cat: the Hipparcos stars on a triangular sky
# grid.  Header of eight little-endian int32: magic, record type, major and
# minor version, grid level L, magnitude minimum (mmag), magnitude range
# (mmag), magnitude steps; then 20 * 4^L zone star counts; then the records,
# zone after zone.  Record type 0 (28 bytes):
#   uint32 HIP (low 24 bits) and component (high 8 bits)
#   int32 x0, x1      position in the zone's tangent plane
#   uint8 B-V index, uint8 magnitude index, uint16 spectral string index
#   int32 dx0, dx1    proper motion in the same plane (not used)
#   int32 parallax    0.01 mas

ZONE_MAGIC = 0x835F040A
ZONE_HEADER = struct.Struct("<8i")
ZONE_RECORD = struct.Struct("<I2i2BH3i")


class ZoneStar:
    __slots__ = ("hip", "component", "zone", "x0", "x1", "bv_index",
                 "mag_index", "sp_index", "plx")


def read_zone_file(path):
    """Returns (level, mag_min, mag_step, stars) for a type-0 zone file."""
    d = _read(path)
    if len(d) < ZONE_HEADER.size:
        _fail(path, "too short for a zone file header")
    magic, rtype, major, minor, level, magmin, magrange, magsteps = ZONE_HEADER.unpack_from(d)
    if magic & 0xFFFFFFFF != ZONE_MAGIC:
        _fail(path, "wrong magic number 0x%08x" % (magic & 0xFFFFFFFF))
    if rtype != 0:
        _fail(path, "record type %d is not the type with parallaxes (0)" % rtype)
    if (major, minor) != (0, 8):
        _fail(path, "unknown version %d.%d" % (major, minor))
    if not 0 <= level <= 6 or magsteps <= 0 or magrange <= 0:
        _fail(path, "implausible header (level %d, %d magnitude steps)" % (level, magsteps))
    nzones = 20 * 4 ** level
    p = ZONE_HEADER.size
    if p + 4 * nzones > len(d):
        _fail(path, "zone counts run past the end of the file")
    counts = struct.unpack_from("<%di" % nzones, d, p)
    p += 4 * nzones
    total = sum(counts)
    if min(counts) < 0 or p + ZONE_RECORD.size * total != len(d):
        _fail(path, "%d records of %d bytes do not fill the file of %d bytes "
              "(unknown record size)" % (total, ZONE_RECORD.size, len(d)))
    stars = []
    for zone, count in enumerate(counts):
        for _ in range(count):
            hipc, x0, x1, bvi, magi, spi, _dx0, _dx1, plx = ZONE_RECORD.unpack_from(d, p)
            p += ZONE_RECORD.size
            s = ZoneStar()
            s.hip, s.component = hipc & 0xFFFFFF, hipc >> 24
            s.zone = (level, zone)
            s.x0, s.x1 = x0, x1
            s.bv_index, s.mag_index, s.sp_index = bvi, magi, spi
            s.plx = plx / 100.0
            stars.append(s)
    return level, magmin / 1000.0, magrange / 1000.0 / magsteps, stars
