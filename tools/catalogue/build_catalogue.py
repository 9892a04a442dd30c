#!/usr/bin/python3
"""Builds the kelvanor star catalogue (".star" text) from public data in two
Debian packages, kstars-data and stellarium-data, without installing them.

  build_catalogue.py --fetch WORK [--vmax 6.5 | --all] [-o FILE] [--colormap FILE]
  build_catalogue.py --root DIR ...   (DIR holds the unpacked usr/share trees)

--fetch downloads the two packages into WORK with 'apt-get download' and
unpacks them there with 'dpkg-deb -x'.  The default catalogue holds every
star down to V = 6.5 that has a positive Hipparcos parallax; --all holds
every star with one.  See data/README.md for the sources and the maths.
"""

import argparse
import glob
import math
import os
import subprocess
import sys

import numpy as np

import astro
import sources
import zones
from sources import FormatError

PACKAGES = ("kstars-data", "stellarium-data")
SKY_DIR = "usr/share/kstars"
HIP_DIR = "usr/share/stellarium/stars/default"
ZONE_FILES = ("stars_0_0v0_8.cat", "stars_1_0v0_8.cat", "stars_2_0v0_8.cat")

SKY_EPOCH = 1991.25      # epoch of the Hipparcos positions
CATALOGUE_EPOCH = 1991   # the catalogue's dataset year (whole years only)
KMS_TO_PC_PER_YEAR = 1.0227121650537077e-6
MATCH_HD_ARCSEC = 30.0   # an HD join farther apart than this is wrong
MATCH_POS_ARCSEC = 10.0  # stars without HD: search radius
MATCH_MAG = 1.0


def fetch(work, packages=PACKAGES):
    """Downloads and unpacks the data packages into work/root."""
    os.makedirs(work, exist_ok=True)
    root = os.path.join(work, "root")
    for pkg in packages:
        debs = glob.glob(os.path.join(work, pkg + "_*.deb"))
        if not debs:
            subprocess.run(["apt-get", "download", pkg], cwd=work, check=True)
            debs = glob.glob(os.path.join(work, pkg + "_*.deb"))
        if len(debs) != 1:
            raise FormatError("%s: expected one %s package, found %d" % (work, pkg, len(debs)))
        subprocess.run(["dpkg-deb", "-x", debs[0], root], check=True)
    return root


class Star:
    """One output star, in the units of the sources."""
    __slots__ = ("ra", "dec", "vmag", "bv", "hd", "hip", "name", "sptext",
                 "sky_sptype", "plx", "plx_err", "pm", "from_zone")


class Builder:
    def __init__(self, root, log=sys.stderr):
        self.log = log
        sky = os.path.join(root, SKY_DIR)
        hipd = os.path.join(root, HIP_DIR)
        self.sky = sources.read_sky_stars(sky)
        self.pm = sources.read_proper_motions(os.path.join(hipd, "hip_pm.dat"))
        self.plx_err = sources.read_parallax_errors(os.path.join(hipd, "hip_plx_err.dat"))
        cross = sources.read_cross_ids(os.path.join(hipd, "cross-id.dat"))
        self.cids = sources.read_component_ids(os.path.join(hipd, "stars_hip_cids_0v0_0.cat"))
        self.spectra = sources.read_spectra(os.path.join(hipd, "stars_hip_sp_0v0_4.cat"))
        self.zone_stars = []
        self.mag_scale = {}
        for name in ZONE_FILES:
            path = os.path.join(hipd, name)
            level, magmin, magstep, stars = sources.read_zone_file(path)
            self.mag_scale[level] = (magmin, magstep)
            for s in stars:
                if s.sp_index >= len(self.spectra):
                    raise FormatError("%s: spectral index %d beyond the %d known spectra"
                                      % (path, s.sp_index, len(self.spectra)))
                if s.component >= len(self.cids):
                    raise FormatError("%s: component index %d beyond the %d known letters"
                                      % (path, s.component, len(self.cids)))
            self.zone_stars.extend(s for s in stars if s.hip > 0)
        self.by_hip = {}
        for s in self.zone_stars:
            self.by_hip.setdefault(s.hip, []).append(s)
        self.hd2ids, self.hd_of = {}, {}
        for hip, comp, hd in cross:
            self.hd2ids.setdefault(hd, []).append((hip, comp))
            self.hd_of.setdefault((hip, comp), hd)
            self.hd_of.setdefault(hip, hd)
        self.stats = {}
        self.unmatched = []
        self._locate_zone_stars()

    def say(self, text):
        print(text, file=self.log)

    def records_of(self, hip, comp):
        """Zone records of a cross-index entry: the named component, or every
        record of the HIP number when the entry names none."""
        recs = self.by_hip.get(hip, [])
        if comp:
            return [z for z in recs if self.cids[z.component] == comp] or recs
        return recs

    def hd_of_zone(self, z):
        return (self.hd_of.get((z.hip, self.cids[z.component]))
                or self.hd_of.get((z.hip, "")) or self.hd_of.get(z.hip, 0))

    def zone_mag(self, z):
        magmin, step = self.mag_scale[z.zone[0]]
        return magmin + z.mag_index * step

    # -- positions of zone stars ---------------------------------------------
    def _locate_zone_stars(self):
        sky_by_hd = {}
        for s in self.sky:
            if s.hd > 0:
                sky_by_hd.setdefault(s.hd, []).append(s)
        points = {}
        for hd, ids in self.hd2ids.items():
            sk = sky_by_hd.get(hd)
            if len(ids) != 1 or not sk or len(sk) != 1:
                continue
            recs = self.records_of(*ids[0])
            if len(recs) != 1:
                continue
            z = recs[0]
            u = np.array(astro.unit_vector(sk[0].ra_h * 15.0, sk[0].dec_deg))
            points.setdefault(z.zone, {}).setdefault(id(z), []).append((z.x0, z.x1, u))
        # a record claimed by two HD numbers proves nothing
        points = {zone: [v[0] for v in recs.values() if len(v) == 1]
                  for zone, recs in points.items()}
        self.zone_fit = zones.calibrate(points)
        self.zone_dir = {}
        missing = 0
        for z in self.zone_stars:
            m = self.zone_fit.get(z.zone)
            if m is None:
                missing += 1
                continue
            self.zone_dir[id(z)] = zones.direction(m, z.x0, z.x1)
        self.stats["zones measured"] = len(self.zone_fit)
        self.stats["zone stars without a measured zone"] = missing
        # spatial hash of zone stars, cells of about 0.1 degree
        self.cells = {}
        for z in self.zone_stars:
            u = self.zone_dir.get(id(z))
            if u is not None:
                self.cells.setdefault(self._cell(u), []).append(z)

    @staticmethod
    def _cell(u):
        return tuple(int(math.floor(c * 600.0)) for c in u)

    def _near(self, u, radius_arcsec):
        cx, cy, cz = self._cell(u)
        out = []
        cos_r = math.cos(math.radians(radius_arcsec / 3600.0))
        for i in (cx - 1, cx, cx + 1):
            for j in (cy - 1, cy, cy + 1):
                for k in (cz - 1, cz, cz + 1):
                    for z in self.cells.get((i, j, k), ()):
                        if float(np.dot(self.zone_dir[id(z)], u)) >= cos_r:
                            out.append(z)
        return out

    def _sep(self, z, us):
        """Smallest separation (arcsec) of a zone record from any of the
        given directions, None when the record has no known position."""
        d = self.zone_dir.get(id(z))
        if d is None:
            return None
        c = max(float(np.dot(d, u)) for u in us)
        return math.degrees(math.acos(min(1.0, c))) * 3600.0

    @staticmethod
    def _directions(s, pm):
        """Where a star of the binary files may appear in the zone files:
        at its own epoch, or (for a few stars) at J2000, 8.75 years of
        proper motion later."""
        ra, dec = s.ra_h * 15.0, s.dec_deg
        u0 = np.array(astro.unit_vector(ra, dec))
        if pm is None:
            return [u0]
        dt = 2000.0 - SKY_EPOCH
        ra1 = ra + pm[0] * dt / 3.6e6 / max(1e-6, math.cos(math.radians(dec)))
        dec1 = max(-90.0, min(90.0, dec + pm[1] * dt / 3.6e6))
        return [u0, np.array(astro.unit_vector(ra1, dec1))]

    def match_hd(self, s, used):
        """The zone record of a star of the binary files by its HD number."""
        cands = []
        for hip, comp in self.hd2ids.get(s.hd, ()) if s.hd > 0 else ():
            us = self._directions(s, self.pm.get(hip))
            for z in self.records_of(hip, comp):
                if id(z) in used:
                    continue
                sep = self._sep(z, us)
                if sep is not None and sep > MATCH_HD_ARCSEC:
                    continue
                cands.append((sep if sep is not None else 0.0,
                              abs(self.zone_mag(z) - s.vmag), z))
        if not cands:
            return None
        return min(cands, key=lambda c: c[0] / MATCH_HD_ARCSEC + c[1])[2]

    def match_position(self, s, used):
        """The zone record of a star without HD join: the nearest record of
        similar magnitude."""
        us = self._directions(s, s.pm)
        cands = {}
        for u in us:
            for z in self._near(u, MATCH_POS_ARCSEC):
                dm = abs(self.zone_mag(z) - s.vmag)
                if id(z) not in used and dm <= MATCH_MAG:
                    cands[id(z)] = (self._sep(z, us), dm, z)
        if not cands:
            return None
        return min(cands.values(), key=lambda c: c[0] / MATCH_POS_ARCSEC + c[1] / MATCH_MAG)[2]

    def bv_calibration(self, pairs):
        """B-V of a zone record's colour index, fitted to the B-V of the
        joined stars (the index is linear in B-V)."""
        x = np.array([p[0] for p in pairs], dtype=float)
        y = np.array([p[1] for p in pairs], dtype=float)
        k1, k0 = np.polyfit(x, y, 1)
        rms = float(np.sqrt(np.median((k0 + k1 * x - y) ** 2)))
        if rms > 0.05:
            raise FormatError("zone B-V index does not follow B-V (median error %.3f)" % rms)
        return k0, k1

    def build(self, vmax=None):
        """The output stars: every star of the binary files down to vmax
        joined to its Hipparcos record, then the Hipparcos stars down to
        vmax that no star of the binary files matched."""
        st = self.stats
        used, used_hip = set(), set()
        out, bv_pairs = [], []
        how = {"hd": 0, "position": 0}
        unmatched = 0
        # every star of the binary files claims its record, so that a star
        # just fainter than vmax there does not come back from the zone
        # files; HD joins first, so that a duplicate without HD number cannot
        # take the record of the star that has one
        joined = []
        rest = []
        for s in sorted(self.sky, key=lambda s: s.vmag):
            z = self.match_hd(s, used)
            if z is None:
                rest.append(s)
                continue
            used.add(id(z))
            joined.append((s, z, "hd"))
        duplicates = 0
        for s in rest:
            z = self.match_position(s, used)
            if z is None:
                if vmax is None or s.vmag <= vmax:
                    # stars of large proper motion appear a second time,
                    # without HD number, right on a joined star
                    us = self._directions(s, s.pm)
                    if any(id(y) in used and self._sep(y, us) < 1.0 for y in self._near(us[0], 2.0)):
                        duplicates += 1
                    else:
                        unmatched += 1
                        self.unmatched.append(s)
                continue
            used.add(id(z))
            joined.append((s, z, "position"))
        st["duplicate entries of a joined star"] = duplicates
        for s, z, by in joined:
            used_hip.add(z.hip)
            if s.bv != 0.0:
                bv_pairs.append((z.bv_index, s.bv))
        k0, k1 = self.bv_calibration(bv_pairs)
        bv_fixed = 0
        for s, z, by in joined:
            if vmax is not None and s.vmag > vmax:
                continue
            how[by] += 1
            t = Star()
            t.ra, t.dec = s.ra_h * 15.0, s.dec_deg
            t.vmag, t.bv = s.vmag, s.bv
            # a B-V of exactly 0 stands for a missing value in some records
            zbv = round(k0 + k1 * z.bv_index, 2)
            if s.bv == 0.0 and abs(zbv) > 0.1:
                t.bv = zbv
                bv_fixed += 1
            t.hd = s.hd if s.hd > 0 else self.hd_of_zone(z)
            t.hip = z.hip
            t.name = s.name or s.bayer
            t.sptext = self.spectra[z.sp_index]
            t.sky_sptype = s.sptype
            t.plx = z.plx
            t.from_zone = False
            out.append(t)
        st["stars joined by HD"] = how["hd"]
        st["stars joined by position"] = how["position"]
        st["stars of the binary files without a Hipparcos record"] = unmatched
        st["B-V 0.00 replaced by the zone file's B-V"] = bv_fixed
        added = 0
        for hip, recs in self.by_hip.items():
            if hip in used_hip:
                continue
            z = min(recs, key=lambda r: r.mag_index)
            u = self.zone_dir.get(id(z))
            if u is None or (vmax is not None and self.zone_mag(z) > vmax):
                continue
            t = Star()
            t.ra = math.degrees(math.atan2(u[1], u[0])) % 360.0
            t.dec = math.degrees(math.asin(max(-1.0, min(1.0, float(u[2])))))
            t.vmag = round(self.zone_mag(z), 2)
            t.bv = round(k0 + k1 * z.bv_index, 2)
            t.hd = self.hd_of_zone(z)
            t.hip = hip
            t.name = ""
            t.sptext = self.spectra[z.sp_index]
            t.sky_sptype = ""
            t.plx = z.plx
            t.from_zone = True
            out.append(t)
            added += 1
        st["Hipparcos stars added from the zone files"] = added
        kept = []
        drop = {"no positive parallax": 0, "no parallax error": 0, "no proper motion": 0}
        for t in out:
            if t.plx <= 0.0:
                drop["no positive parallax"] += 1
                continue
            t.plx_err = self.plx_err.get(t.hip)
            if t.plx_err is None:
                drop["no parallax error"] += 1
                continue
            t.pm = self.pm.get(t.hip)
            if t.pm is None:
                drop["no proper motion"] += 1
                continue
            kept.append(t)
        for k, v in drop.items():
            st["dropped: " + k] = v
        kept.sort(key=lambda t: t.hip)
        return kept


def spectral_fields(t, abs_mag, stats):
    """Class word, number and luminosity class of a star for the file."""
    cls, num, lum = astro.parse_spectrum(t.sptext)
    if cls is None and t.sky_sptype:
        cls, num, lum = astro.parse_spectrum(t.sky_sptype)
        if cls is not None:
            stats["spectral class from the 2-letter type"] = stats.get("spectral class from the 2-letter type", 0) + 1
    if cls is None:
        stats["spectral type estimated from B-V"] = stats.get("spectral type estimated from B-V", 0) + 1
        cls, num = astro.estimate_spectral_type(t.bv)
    if num is None:
        stats["no spectral number (written as 0)"] = stats.get("no spectral number (written as 0)", 0) + 1
        num = 0.0
    if lum is None:
        stats["luminosity class estimated from M_V"] = stats.get("luminosity class estimated from M_V", 0) + 1
        lum = astro.estimate_luminosity_class(cls, num, abs_mag)
    return cls, num, lum


def star_line(t, stats):
    u_eq = astro.unit_vector(t.ra, t.dec)
    v_eq = astro.space_motion(t.ra, t.dec, t.plx, t.pm[0], t.pm[1])
    d_pc = 1000.0 / t.plx
    pos = astro.to_galactic(u_eq)
    vel = astro.to_galactic(v_eq)
    # back from the Hipparcos epoch to the whole dataset year
    dt = CATALOGUE_EPOCH - SKY_EPOCH
    pos = tuple(d_pc * p + v * KMS_TO_PC_PER_YEAR * dt for p, v in zip(pos, vel))
    dist_err = t.plx_err / t.plx
    abs_mag = astro.absolute_magnitude(t.vmag, t.plx)
    lum = 10.0 ** (-0.4 * abs_mag)
    rgb = astro.bv_to_rgb(t.bv)
    cls, num, lumc = spectral_fields(t, abs_mag, stats)
    name = " ".join(t.name.split())[:31]
    line = ("%.6f %.6f %.6f %.5f %.3f %.3f %.3f %.5f %.5f %.5f %.2f %.6g "
            "%.3f %.3f %.3f 1 %s %g %s %d %d" %
            (pos[0], pos[1], pos[2], dist_err, vel[0], vel[1], vel[2],
             dist_err, dist_err, dist_err, t.bv, lum, rgb[0], rgb[1], rgb[2],
             cls, num, lumc, t.hd, t.hip))
    if name:
        line += " " + name
    return line


def write_catalogue(path, stars, stats, title):
    lines = [star_line(t, stats) for t in stars]
    with open(path, "w", newline="\n") as f:
        f.write("NUM_STARS %d\n" % len(lines))
        f.write("SIZE 3.0856776 16\n")
        f.write("# %s\n" % title)
        f.write("# built by tools/catalogue/build_catalogue.py; see data/README.md\n")
        f.write("# x y z (pc, galactic, epoch %d.0) dist_err vx vy vz (km/s, heliocentric,\n"
                "#   tangential part only) vel_err(3) B-V lum(M_V=0 is 1) r g b a\n"
                "#   spectral_class number luminosity_class HD HIP name\n" % CATALOGUE_EPOCH)
        for l in lines:
            f.write(l + "\n")


def write_colormap(path, bv_start, bv_end, n):
    with open(path, "w", newline="\n") as f:
        f.write("# B-V colour table: %d entries from B-V %.2f to %.2f.\n" % (n, bv_start, bv_end))
        f.write("# Each entry is the sRGB colour (brightest channel 1) of a blackbody whose\n"
                "# temperature has that B-V (Ballesteros 2012), seen through the CIE 1931\n"
                "# colour matching functions. Made by tools/catalogue/build_catalogue.py.\n")
        f.write("%d\n" % n)
        for i in range(n):
            bv = bv_start + (bv_end - bv_start) * i / (n - 1)
            r, g, b = astro.bv_to_rgb(bv)
            f.write("%.4f %.4f %.4f 1.0000\n" % (r, g, b))


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    src = ap.add_mutually_exclusive_group(required=True)
    src.add_argument("--fetch", metavar="WORK", help="download and unpack the packages into WORK")
    src.add_argument("--root", metavar="DIR", help="directory holding the unpacked packages")
    ap.add_argument("--vmax", type=float, default=6.5, help="faintest V magnitude (default 6.5)")
    ap.add_argument("--all", action="store_true", help="every star with a parallax")
    ap.add_argument("-o", "--output", help="catalogue file to write")
    ap.add_argument("--colormap", metavar="FILE", help="also write the B-V colour table")
    args = ap.parse_args(argv)
    try:
        root = fetch(args.fetch) if args.fetch else args.root
        if args.colormap:
            write_colormap(args.colormap, -0.4, 2.0, 121)
        if args.output:
            b = Builder(root)
            stars = b.build(None if args.all else args.vmax)
            title = ("every Hipparcos star with a positive parallax" if args.all else
                     "every Hipparcos star down to V = %.1f with a positive parallax" % args.vmax)
            write_catalogue(args.output, stars, b.stats, title)
            for k, v in b.stats.items():
                b.say("%-55s %d" % (k, v))
            b.say("%-55s %d" % ("stars written to " + args.output, len(stars)))
    except FormatError as e:
        print("build_catalogue: refusing input: %s" % e, file=sys.stderr)
        return 2
    except subprocess.CalledProcessError as e:
        print("build_catalogue: %s failed (exit %d)" % (" ".join(e.cmd), e.returncode), file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
