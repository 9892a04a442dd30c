"""Positions of the zone-file stars.

A zone file stores each star as two integer coordinates (x0, x1) in the
tangent plane of its zone: the direction is proportional to c + x0 a + x1 b
for a zone centre c and two axes a, b.  The converter does not assume any
particular grid: it measures c, a and b of every zone from the stars whose
position it already knows (the binary star files, joined by HD number), and
checks that the fit is exact to well under an arcsecond before it trusts it.
"""

import math

import numpy as np

from sources import FormatError

MIN_STARS = 8           # known stars needed to measure a zone
OUTLIER_ARCSEC = 3.0    # a known star this far off is a wrong join or a fast mover
MAX_MEDIAN_ARCSEC = 0.5


def _skew(u):
    return np.array([[0.0, -u[2], u[1]], [u[2], 0.0, -u[0]], [-u[1], u[0], 0.0]])


def fit_zone(points):
    """points: list of (x0, x1, unit vector).  Returns the 3x3 matrix whose
    columns are c, a, b (up to a common scale), found as the null vector of
    u x (c + x0 a + x1 b) = 0 over all points."""
    rows = [np.hstack([_skew(u), _skew(u) * x0, _skew(u) * x1]) for x0, x1, u in points]
    a = np.vstack(rows)
    # columns for x0, x1 are scaled to order 1 for a well-conditioned SVD
    scale = max(1.0, max(max(abs(x0), abs(x1)) for x0, x1, _ in points))
    a[:, 3:] /= scale
    _, _, vt = np.linalg.svd(a)
    p = vt[-1]
    m = np.column_stack([p[0:3], p[3:6] / scale, p[6:9] / scale])
    # orient so that the centre points into the zone
    if np.dot(m[:, 0], points[0][2]) < 0:
        m = -m
    return m


def direction(m, x0, x1):
    v = m[:, 0] + x0 * m[:, 1] + x1 * m[:, 2]
    return v / np.linalg.norm(v)


def residual_arcsec(m, x0, x1, u):
    d = direction(m, x0, x1)
    return math.degrees(math.atan2(np.linalg.norm(np.cross(d, u)), float(np.dot(d, u)))) * 3600.0


def _trim(pts, level):
    """Drops known stars that cannot belong to the zone (wrong joins), then
    the worst-fitting one at a time until every residual is small."""
    mean = sum(p[2] for p in pts)
    mean = mean / np.linalg.norm(mean)
    reach = math.cos(math.radians(60.0 / 2 ** level))
    pts = [p for p in pts if float(np.dot(p[2], mean)) > reach]
    while len(pts) >= MIN_STARS:
        m = fit_zone(pts)
        res = [residual_arcsec(m, *p) for p in pts]
        worst = int(np.argmax(res))
        if res[worst] < OUTLIER_ARCSEC:
            return m, pts, res
        del pts[worst]
    return None, pts, []


def calibrate(zone_points):
    """zone_points: {(level, zone): [(x0, x1, u)]}.  Returns {zone: matrix}
    for every zone with enough known stars; raises FormatError when a zone's
    stars do not follow the tangent-plane model (a changed format)."""
    out = {}
    for zone, pts in zone_points.items():
        if len(pts) < MIN_STARS:
            continue
        m, good, res = _trim(list(pts), zone[0])
        med = float(np.median(res)) if res else float("inf")
        if m is None or len(good) < len(pts) // 2 or med > MAX_MEDIAN_ARCSEC:
            raise FormatError("zone %s: positions do not fit a tangent plane "
                              "(%d of %d known stars fit, median residual %.2f arcsec)"
                              % (zone, len(good), len(pts), med))
        out[zone] = m
    return out
