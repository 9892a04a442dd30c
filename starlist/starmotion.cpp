#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/vec.h"
#include "starlist/starfile.h"
#include "starlist/starlist.h"

namespace {
// Metres per second in km/s, times seconds per Julian year.
constexpr double kKmPerSecToMetresPerYear = 1000.0 * 31557600.0;

// A unit vector perpendicular to the unit vector d: a star opposite the warp direction has no
// plane of its own through it, and any such plane serves.
void perpendicularTo(const double d[3], double out[3])
{
    const double ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
    // Picks the axis with the smallest component, ties going to x then y, so the cross product
    // cannot vanish: d = (0,0,1) gives x, and out becomes (1,0,0).
    const double axis[3] = {ax <= ay && ax <= az ? 1.0 : 0.0, ay < ax && ay <= az ? 1.0 : 0.0,
                            az < ax && az < ay ? 1.0 : 0.0};
    double t[3];
    cross3(d, axis, t);
    cross3(t, d, out);
    normalize3(out);
}
}  // namespace

void setStarVelocityM(StarObj& s, const double lsr[3])
{
    s.velM.x = (s.vel[0] + lsr[0]) * kKmPerSecToMetresPerYear;
    s.velM.y = (s.vel[1] + lsr[1]) * kKmPerSecToMetresPerYear;
    s.velM.z = (s.vel[2] + lsr[2]) * kKmPerSecToMetresPerYear;
    s.velM.p = 0.0;
}

void StarList::computeStarVelocities(int updatePositions)
{
    for (int i = 0; i < numStars; ++i)
        setStarVelocityM(stars[i], params.LSR_KM);
    if (updatePositions)
        updateStarPositions();
}

namespace {

// Bends the normalised position u of a record toward the warp direction as the warp asks.
void warpPosition(StarList& list, double* u)
{
    const double* dir = list.sphwarpDir;
    const double a = std::acos(std::clamp(dot3(u, dir), -1.0, 1.0));
    if (a <= 1e-7)
        return;
    const double warped = list.callSphWarpHook(a);
    double across[3], w[3];
    cross3(dir, u, across);
    cross3(across, dir, w);
    if (!normalize3(w))
        perpendicularTo(dir, w);
    for (int k = 0; k < 3; ++k)
        u[k] = w[k] * std::sin(warped) + dir[k] * std::cos(warped);
    normalize3(u);
}

int firstMovingRecord(const StarList& list)
{
    return (list.withSun && list.numStars > 0 && std::strcmp(list.stars[0].name, "Sun") == 0) ? 1 : 0;
}

bool sameBits(const PowerVec& a, const PowerVec& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

void StarList::updateStarPositions()
{
    const double dt = double(params.starAtYear) - double(params.datasetAtYear);  // any two years of a file
    for (int i = firstMovingRecord(*this); i < numStars; ++i) {
        StarObj& s = stars[i];
        s.pos = powerVecAdd(s.catalogPos, powerVecScale(s.velM, dt));
        powerVecNormalize(&s.pos.x);
        if (sphwarpOn)
            warpPosition(*this, &s.pos.x);
    }
    if (params.zRange_selection.on)
        updateZRangeIndex();
}

void moveReadStarPosition(StarList& list, StarObj& s, double dt)
{
    const PowerVec move = powerVecScale(s.velM, dt);
    // The sum of a position and no motion is the position normalised, which the reader left in
    // pos; it did normalise it when pos differs from the catalogue position.
    if (!(move.x == 0.0 && move.y == 0.0 && move.z == 0.0) || sameBits(s.pos, s.catalogPos))
        s.pos = powerVecAdd(s.catalogPos, move);
    powerVecNormalize(&s.pos.x);
    if (list.sphwarpOn)
        warpPosition(list, &s.pos.x);
}

void updateReadStarPositions(StarList& list)
{
    const double dt = double(list.params.starAtYear) - double(list.params.datasetAtYear);
    for (int i = firstMovingRecord(list); i < list.numStars; ++i)
        moveReadStarPosition(list, list.stars[i], dt);
    if (list.params.zRange_selection.on)
        list.updateZRangeIndex();
}

void StarList::setStarAtYear(int year)
{
    params.starAtYear = year;
    updateStarPositions();
}

void StarList::setDatasetAtYear(int year)
{
    params.datasetAtYear = year;
    updateStarPositions();
}

int StarList::getStarAtYear()
{
    return params.starAtYear;
}

int StarList::getDatasetAtYear()
{
    return params.datasetAtYear;
}

void StarList::sphWarpOn()
{
    sphwarpOn = true;
    updateStarPositions();
}

void StarList::sphWarpOff()
{
    sphwarpOn = false;
    updateStarPositions();
}

int StarList::setSphWarp(const double dir[3], double angleFrm, double angleTo)
{
    // angleFrm divides the angle of every star: 0 is refused with the range message.
    if (!(angleFrm > 0.0 && angleFrm <= M_PI)) {
        std::fprintf(stderr, "Err (StarList::setSphWarp): inSphwarpAngleFrm is out of range [0,pi].\n");
        return -1;
    }
    if (!(angleTo >= 0.0 && angleTo <= M_PI)) {
        std::fprintf(stderr, "Err (StarList::setSphWarp): inSphwarpAngleTo is out of range [0,pi].\n");
        return -1;
    }
    double d[3] = {dir[0], dir[1], dir[2]};
    if (!normalize3(d)) {
        std::fprintf(stderr, "Err (StarList::setSphWarp): inSphwarpDir is not a valid direction.\n");
        return -1;
    }
    // Practically equal settings return early and spare the rebuild.
    if (equalEps3(d, sphwarpDir, 1e-5) && std::fabs(angleFrm - sphwarpAngleFrm) < 1e-5 &&
        std::fabs(angleTo - sphwarpAngleTo) < 1e-5)
        return 1;
    copy3(sphwarpDir, d);
    sphwarpAngleFrm = angleFrm;
    sphwarpAngleTo = angleTo;
    if (sphwarpOn)
        updateStarPositions();
    return 1;
}

int StarList::setSphWarpFunc(SphWarpFn fn)
{
    if (!fn)
        return -1;
    // Only stored: positions follow at the next updateStarPositions.
    sphwarpFunc = fn;
    return 1;
}

double StarList::callSphWarpHook(double angle)
{
    if (sphwarpFunc)
        return sphwarpFunc(angle, sphwarpAngleFrm, sphwarpAngleTo);
    // With angleFrm pi/2 and angleTo pi/4, a star at pi moves to pi/2. When angleTo is the larger,
    // results past pi stop at pi.
    double a = angle / sphwarpAngleFrm * sphwarpAngleTo;
    return a > M_PI ? M_PI : a;
}

int StarList::setStarPosition(PowerVec pos, int index)
{
    if (index < 0 || index >= numStars)
        return -1;
    stars[index].pos = pos;
    // Without this the next rebuild would bring back the old place.
    stars[index].catalogPos = pos;
    return 1;
}
