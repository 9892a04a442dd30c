#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/vec.h"
#include "starlist/starlist.h"
#include "testfiles.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

constexpr double kParsec = 3.0856775814913673e16;
// Turns km/s into metres per year: 1000 m times the 31557600 seconds of a 365.25-day year, so 1
// km/s is 3.15576e10 m per year.
constexpr double kMetresPerYearPerKmS = 1000.0 * 31557600.0;

// Positions in metres (unit 10^0, scale 1): exact in the file, unlike a parsec scale in float.
void load(StarList& list, TempDir& dir, const std::vector<std::string>& lines, int withSun)
{
    // The count comes from lines.size(), so the header always agrees with the number of records
    // below it.
    std::string text = "NUM_STARS " + std::to_string(lines.size()) + "\nSIZE 1 0\n";
    for (const std::string& l : lines)
        text += l + "\n";
    std::string file = dir.write("m.star", text);
    char* names[] = {const_cast<char*>(file.c_str())};
    CaptureStderr();
    // ASSERT_EQ can only be used in a function returning void, and its failure ends load, not the
    // calling test.
    ASSERT_EQ(list.readStarFiles(1, names, withSun, false), 1);
    GetCapturedStderr();
}

std::string at(double x, double y, double z, double vx = 0, double vy = 0, double vz = 0)
{
    char buf[256];
    // Seventeen significant digits bring a double back unchanged from its decimal text.
    std::snprintf(buf, sizeof buf, "%.17g %.17g %.17g 0 %.17g %.17g %.17g", x, y, z, vx, vy, vz);
    return buf;
}

double angleBetween(const double* a, const double* b)
{
    // Both vectors must have unit length, as nothing divides by their lengths. Without the clamp a
    // product rounded to just above 1 would make acos return NaN.
    return std::acos(std::fmax(-1.0, std::fmin(1.0, dot3(a, b))));
}

}  // namespace

TEST(StarMotion, StraightLineAlongTheVelocity)
{
    TempDir dir;
    StarList list;
    load(list, dir, {at(10 * kParsec, 0, 0, 0, 100, 0), at(0, 5 * kParsec, 0)}, 1);
    // In distance order: the Sun, the star at 5 pc, the moving one at 10 pc.
    ASSERT_STREQ(list.stars[0].name, "Sun");
    EXPECT_EQ(list.stars[2].velM.y, 100 * kMetresPerYearPerKmS);

    // Same years: the normalised catalogue position.
    PowerVec cat = list.stars[1].catalogPos;
    powerVecNormalize(&cat.x);
    // With star year and dataset year equal there is no motion to add, so even the last bit must
    // agree.
    EXPECT_EQ(std::memcmp(&list.stars[1].pos, &cat, sizeof cat), 0);

    std::vector<PowerVec> before;
    for (int i = 0; i < list.numStars; ++i)
        before.push_back(list.stars[i].pos);

    list.setStarAtYear(1991 + 10000);
    // 3.15576e12 m per year over 10000 years is 3.15576e16 m, about 1.02 pc sideways at 10 pc.
    const double moved = 100 * kMetresPerYearPerKmS * 10000;
    const StarObj& s = list.stars[2];
    const double ex = 10 * kParsec, ey = moved;
    const double d = std::hypot(ex, ey);
    EXPECT_NEAR(s.pos.x, ex / d, 1e-12);
    EXPECT_NEAR(s.pos.y, ey / d, 1e-12);
    EXPECT_NEAR(s.pos.p, std::log10(d), 1e-12);
    // The Sun stays where it is.
    EXPECT_EQ(list.stars[0].pos.p, 11.0);
    EXPECT_EQ(list.stars[0].pos.x, 0.0);

    // Backwards in time and back: exactly the first positions.
    list.setDatasetAtYear(3000);
    // The star year is now 8000 years before the dataset year. Coming back bit for bit requires
    // positions computed from the catalogue, not summed step by step.
    list.setStarAtYear(-5000);
    list.setDatasetAtYear(1991);
    list.setStarAtYear(1991);
    for (int i = 0; i < list.numStars; ++i)
        EXPECT_EQ(std::memcmp(&list.stars[i].pos, &before[std::size_t(i)], sizeof(PowerVec)), 0) << i;
    EXPECT_EQ(list.getStarAtYear(), 1991);
    EXPECT_EQ(list.getDatasetAtYear(), 1991);
}

// Years from a parameter file may lie as far apart as int allows: the span is taken in double.
TEST(StarMotion, YearsAtTheEndsOfTheIntRange)
{
    TempDir dir;
    StarList list;
    load(list, dir, {at(0, 0, 10 * kParsec, 0, 1, 0)}, 0);
    list.setDatasetAtYear(-2147483647 - 1);
    list.setStarAtYear(2147483647);
    const double moved = kMetresPerYearPerKmS * 4294967295.0;
    const double d = std::hypot(10 * kParsec, moved);
    EXPECT_NEAR(list.stars[0].pos.y, moved / d, 1e-12);
    EXPECT_NEAR(list.stars[0].pos.p, std::log10(d), 1e-12);
}

TEST(StarMotion, LsrVelocityMovesStarsAtRest)
{
    TempDir dir;
    StarList list;
    load(list, dir, {at(0, 0, 10 * kParsec)}, 1);
    list.params.LSR_KM[0] = -20;
    // LSR_KM was written directly, so the velocities have to be recomputed before velM shows it.
    list.computeStarVelocities(1);
    EXPECT_EQ(list.stars[0].velM.x, -20 * kMetresPerYearPerKmS);  // the Sun's too
    list.setStarAtYear(1991 + 1000);
    const double dx = -20 * kMetresPerYearPerKmS * 1000;
    const double d = std::hypot(dx, 10 * kParsec);
    EXPECT_NEAR(list.stars[1].pos.x, dx / d, 1e-12);
    EXPECT_NEAR(list.stars[1].pos.p, std::log10(d), 1e-12);
    EXPECT_EQ(list.stars[0].pos.x, 0.0);
}

// The positions set while catalogues are read are those that updateStarPositions computes from
// the catalogue positions, bit for bit: at rest and moving, warped or not, for stars at the
// origin (one with a motion whose zero at rest is -0), one on an axis at a distance of one unit
// (normalising it changes nothing) and stars with no motion of their own; for a file in order,
// one out of order from its start or only at its end, and two files.
TEST(StarMotion, PositionsAfterReadingAreThoseOfAnUpdate)
{
    const std::vector<std::string> inOrder = {at(0, 0, 0), at(0, 0, 0, -50, 0, 0), at(1, 0, 0), at(0, 0, 1, 5, 0, 0),
                                              at(3e16, -2e16, 1e15, 12.5, -40, 3), at(-7e15, 4e16, -9e16),
                                              at(2e17, 1e17, -3e17, 0, 0, 0)};
    std::vector<std::string> reversed(inOrder.rbegin(), inOrder.rend());
    std::vector<std::string> lastTwoSwapped = inOrder;
    std::swap(lastTwoSwapped[5], lastTwoSwapped[6]);
    const std::vector<std::string>* const orders[] = {&inOrder, &reversed, &lastTwoSwapped};
    const double warpDir[3] = {0.3, -0.4, 0.5};
    for (int files : {1, 2}) {
        for (const std::vector<std::string>* lines : orders) {
            for (int year : {1991, 1991 + 5000}) {
                for (bool warp : {false, true}) {
                    for (bool lsrAtRest : {false, true}) {
                        SCOPED_TRACE(testing::Message() << files << " " << lines->front() << " " << year << " "
                                                        << warp << " " << lsrAtRest);
                        TempDir dir;
                        std::vector<std::string> paths;
                        const std::size_t half = files == 1 ? lines->size() : lines->size() / 2;
                        for (std::size_t from = 0; from < lines->size(); from += half) {
                            const std::size_t to = std::min(lines->size(), from + half);
                            std::string text = "NUM_STARS " + std::to_string(to - from) + "\nSIZE 1 0\n";
                            for (std::size_t k = from; k < to; ++k)
                                text += (*lines)[k] + "\n";
                            paths.push_back(dir.write("m" + std::to_string(from) + ".star", text));
                        }
                        std::vector<char*> names;
                        for (std::string& path : paths)
                            names.push_back(&path[0]);
                        StarList list;
                        list.params.starAtYear = year;
                        if (lsrAtRest)
                            list.params.LSR_KM[0] = list.params.LSR_KM[1] = list.params.LSR_KM[2] = 0.0;
                        if (warp) {
                            ASSERT_EQ(list.setSphWarp(warpDir, 1.2, 0.6), 1);
                            list.sphWarpOn();
                        }
                        CaptureStderr();
                        ASSERT_EQ(list.readStarFiles(int(names.size()), names.data(), 1, false), 1);
                        GetCapturedStderr();
                        ASSERT_EQ(list.numStars, int(lines->size()) + 1);
                        std::vector<PowerVec> read(std::size_t(list.numStars));
                        for (int i = 0; i < list.numStars; ++i)
                            read[std::size_t(i)] = list.stars[i].pos;
                        list.updateStarPositions();
                        for (int i = 0; i < list.numStars; ++i)
                            EXPECT_EQ(std::memcmp(&read[std::size_t(i)], &list.stars[i].pos, sizeof(PowerVec)), 0)
                                << i;
                    }
                }
            }
        }
    }
}

TEST(StarMotion, RecordZeroNotNamedSunMoves)
{
    TempDir dir;
    StarList list;
    load(list, dir, {at(kParsec, 0, 0, 0, 0, 50)}, 0);
    // The flag is set by hand after a load without the Sun: the flag alone must not hold record 0
    // still.
    list.withSun = 1;
    list.setStarAtYear(2991);
    EXPECT_GT(list.stars[0].pos.z, 0.0);
}

TEST(StarMotion, ZRangeFollowsTheMove)
{
    TempDir dir;
    StarList list;
    load(list, dir, {at(1e15, 0, 0, 3e5, 0, 0)}, 0);  // 1e15 m, moving out at 1e3 c
    list.params.zRange_selection = RangeSelection{1, 10, 16};
    // The selection was also written directly and needs this call. The star's logarithm is 15,
    // inside 10 to 16.
    list.updateZRangeIndex();
    EXPECT_EQ(list.zLast, 0);
    list.setStarAtYear(1991 + 1000);
    // After 1000 years at 3e5 km/s the distance is about 9.5e18 m, logarithm near 19, so no star
    // is left in range and the last index is -1.
    EXPECT_EQ(list.zLast, -1);
}

TEST(SphWarp, ScalesTheAngleFromTheDirection)
{
    TempDir dir;
    StarList list;
    const double r = 3 * kParsec;
    // All four stars lie at the same distance up to rounding, and the indices below count on them
    // staying in file order.
    load(list, dir,
         {at(r * std::cos(0.4), r * std::sin(0.4), 0), at(r * std::cos(2.0), 0, r * std::sin(2.0)), at(r, 0, 0),
          at(-r, 0, 0)},
         0);
    std::vector<PowerVec> plain;
    for (int i = 0; i < 4; ++i)
        plain.push_back(list.stars[i].pos);

    const double dir3[3] = {2, 0, 0};
    // The direction has length 2, so the setter must accept one that is not normalised. Angles
    // scale by 1.0 / 0.5, taking 0.4 to 0.8.
    ASSERT_EQ(list.setSphWarp(dir3, 0.5, 1.0), 1);
    list.sphWarpOn();
    const double x[3] = {1, 0, 0};
    EXPECT_NEAR(angleBetween(&list.stars[0].pos.x, x), 0.8, 1e-12);
    EXPECT_NEAR(list.stars[0].pos.z, 0.0, 1e-15);  // stays in its plane
    EXPECT_GT(list.stars[0].pos.y, 0.0);
    EXPECT_EQ(list.stars[0].pos.p, plain[0].p);
    // 2 radians would map to 4: placed at pi, opposite the direction.
    EXPECT_NEAR(list.stars[1].pos.x, -1.0, 1e-12);
    // On the direction: not warped.
    EXPECT_EQ(std::memcmp(&list.stars[2].pos, &plain[2], sizeof(PowerVec)), 0);
    // Opposite the direction: pi stays pi.
    EXPECT_NEAR(list.stars[3].pos.x, -1.0, 1e-12);

    // Half the angles: the opposite star comes to a right angle, a definite direction.
    ASSERT_EQ(list.setSphWarp(dir3, 1.0, 0.5), 1);
    EXPECT_NEAR(angleBetween(&list.stars[3].pos.x, x), M_PI / 2, 1e-12);
    EXPECT_NEAR(length3(&list.stars[3].pos.x), 1.0, 1e-12);
    // The new factor acts on the unwarped angle: 0.4 gives 0.2, where warping the earlier 0.8
    // again would give 0.4.
    EXPECT_NEAR(angleBetween(&list.stars[0].pos.x, x), 0.2, 1e-12);

    list.sphWarpOff();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::memcmp(&list.stars[i].pos, &plain[std::size_t(i)], sizeof(PowerVec)), 0) << i;
}

TEST(SphWarp, StarsOnTheAxisOfAnObliqueDirection)
{
    // Dot products of unit vectors on one axis can round beyond -1 or 1.
    TempDir dir;
    const double r = 7 * kParsec;
    const double axes[][3] = {{1, 2, 2}, {1, 3, 6}, {2, 3, 6}, {1, 4, 8}, {4, 4, 7}, {2, 6, 9}, {1, 1, 1}, {1, 2, 3}};
    for (const auto& a : axes) {
        double u[3] = {a[0], a[1], a[2]};
        normalize3(u);
        StarList list;
        load(list, dir, {at(r * u[0], r * u[1], r * u[2]), at(-r * u[0], -r * u[1], -r * u[2])}, 0);
        ASSERT_EQ(list.setSphWarp(u, 1.0, 0.5), 1);
        list.sphWarpOn();
        for (int i = 0; i < 2; ++i) {
            const double* p = &list.stars[i].pos.x;
            ASSERT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
            EXPECT_NEAR(length3(p), 1.0, 1e-12);
        }
        // On the direction: stays; opposite it: half of pi away.
        EXPECT_NEAR(angleBetween(&list.stars[0].pos.x, list.sphwarpDir), 0.0, 1e-7);
        // Near 0 and pi acos is coarse: a product one rounding step below 1 already reads as about
        // 1.5e-8 radians, hence 1e-7 here and above.
        EXPECT_NEAR(angleBetween(&list.stars[1].pos.x, list.sphwarpDir), M_PI / 2, 1e-7);
    }
}

double doubleIt(double a, double, double)
{
    return 2 * a;
}

TEST(SphWarp, SettersAndHook)
{
    TempDir dir;
    StarList list;
    load(list, dir, {at(kParsec, kParsec, 0)}, 0);
    const double d[3] = {1, 0, 0}, zero[3] = {0, 0, 0};
    struct {
        const double* dir;
        double frm, to;
        const char* err;
    } refused[] = {
        {d, 0.0, 1.0, "Err (StarList::setSphWarp): inSphwarpAngleFrm is out of range [0,pi].\n"},
        {d, -0.1, 1.0, "Err (StarList::setSphWarp): inSphwarpAngleFrm is out of range [0,pi].\n"},
        {d, 3.2, 1.0, "Err (StarList::setSphWarp): inSphwarpAngleFrm is out of range [0,pi].\n"},
        {d, 1.0, 3.2, "Err (StarList::setSphWarp): inSphwarpAngleTo is out of range [0,pi].\n"},
        {d, 1.0, -1.0, "Err (StarList::setSphWarp): inSphwarpAngleTo is out of range [0,pi].\n"},
        {zero, 1.0, 1.0, "Err (StarList::setSphWarp): inSphwarpDir is not a valid direction.\n"},
    };
    for (auto& c : refused) {
        CaptureStderr();
        EXPECT_EQ(list.setSphWarp(c.dir, c.frm, c.to), -1);
        EXPECT_EQ(GetCapturedStderr(), c.err);
    }
    // None of the refused calls may have stored its angle.
    EXPECT_EQ(list.sphwarpAngleFrm, 90.0);
    EXPECT_EQ(list.setSphWarp(d, M_PI, 0.0), 1);

    // Unchanged settings: nothing is recomputed.
    list.sphWarpOn();
    // The value 99 is a marker that any recomputation would overwrite.
    list.stars[0].pos.p = 99;
    EXPECT_EQ(list.setSphWarp(d, M_PI, 0.0), 1);
    EXPECT_EQ(list.stars[0].pos.p, 99);

    EXPECT_EQ(list.setSphWarpFunc(nullptr), -1);
    EXPECT_EQ(list.setSphWarp(d, 0.5, 1.0), 1);
    EXPECT_NEAR(list.callSphWarpHook(0.4), 0.8, 1e-15);
    EXPECT_EQ(list.callSphWarpHook(2.0), M_PI);
    EXPECT_EQ(list.setSphWarpFunc(doubleIt), 1);
    // With a custom function the result is passed on as it is: 4.0 is not cut to pi as the
    // built-in scaling was.
    EXPECT_EQ(list.callSphWarpHook(2.0), 4.0);

    PowerVec p{0, 0, 1, 17};
    EXPECT_EQ(list.setStarPosition(p, 0), 1);
    EXPECT_EQ(list.stars[0].catalogPos.p, 17);
    EXPECT_EQ(list.setStarPosition(p, 1), -1);
    EXPECT_EQ(list.setStarPosition(p, -1), -1);
}
