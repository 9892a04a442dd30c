// The planetary ephemeris against an independent reader of the same coefficients, closed-form
// Chebyshev series, the calendar, the record cache and files it must refuse.

#include "tools/kelvanor/core/ephemeris.h"

#include "foundation/helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

const std::string kDir = std::string(KEL_TEST_DATA_DIR) + "/ephemeris/";
const std::string kSmall = kDir + "de405_j2000.405";      // JD 2451472.5 to 2451728.5, 8 records
const std::string kBundled = std::string(KEL_SOURCE_DIR) + "/data/ephemerisdata/binp_all.405";
constexpr double kSmallStart = 2451472.5;
constexpr double kSmallEnd = 2451728.5;
constexpr int R = Ephemeris::kRecordBytes;
constexpr int kSlot = Ephemeris::kSlotBytes;

std::vector<unsigned char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<unsigned char> bytes(in ? std::size_t(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void putInt(std::vector<unsigned char>& b, std::size_t at, std::int32_t v)
{
    const std::uint32_t u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(u >> (24 - 8 * i));
}

void putDouble(std::vector<unsigned char>& b, std::size_t at, double v)
{
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i)
        b[at + i] = static_cast<unsigned char>(u >> (56 - 8 * i));
}

double getDouble(const std::vector<unsigned char>& b, std::size_t at)
{
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u = (u << 8) | b[at + i];
    double v;
    std::memcpy(&v, &u, 8);
    return v;
}

// Byte offset of double i (0-based) of data record k.
std::size_t dataAt(int k, int i)
{
    return std::size_t(k + 2) * R + std::size_t(i) * 8;
}

// Adds km to the constant term of Mercury's x in every granule of data record k.
void shiftMercuryX(const std::string& path, int k, double km)
{
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    for (int g = 0; g < 4; ++g) {
        std::vector<unsigned char> d(8);
        const long at = long(dataAt(k, 2 + g * 3 * 14));
        std::fseek(f, at, SEEK_SET);
        ASSERT_EQ(std::fread(d.data(), 1, 8, f), 8u);
        putDouble(d, 0, getDouble(d, 0) + km);
        std::fseek(f, at, SEEK_SET);
        ASSERT_EQ(std::fwrite(d.data(), 1, 8, f), 8u);
    }
    std::fclose(f);
}

// A scratch file in the test's working directory, removed at the end of the test.
struct Scratch {
    std::string path;
    explicit Scratch(const std::string& name) : path("ephemeris_" + name + ".405") {}
    ~Scratch() { std::remove(path.c_str()); }
};

struct Captured {
    int result;
    std::string err;
};

Captured openCaptured(Ephemeris& e, const std::string& path, bool quiet)
{
    CaptureStderr();
    const int r = e.reopen(path.c_str(), quiet);
    return {r, GetCapturedStderr()};
}

// ---- agreement with the independent reader

TEST(Ephemeris, AgreesWithTheReferenceReader)
{
    std::ifstream in(kDir + "reference-positions.txt");
    ASSERT_TRUE(in) << "reference table missing";
    Ephemeris e;
    ASSERT_EQ(e.reopen(kSmall.c_str(), false), 0);

    int bodies = 0, angleLines = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        if (line.rfind("# ", 0) == 0) {
            std::string hash, nutWord, libWord;
            double jd, nut[2], lib[3];
            if (!(s >> hash >> jd >> nutWord >> nut[0] >> nut[1] >> libWord >> lib[0] >> lib[1] >>
                  lib[2]) ||
                nutWord != "nut")
                continue;
            double gotNut[2], gotLib[3];
            ASSERT_EQ(e.getNutation(jd, gotNut), 0);
            ASSERT_EQ(e.getLibration(jd, gotLib), 0);
            for (int i = 0; i < 2; ++i)
                EXPECT_NEAR(gotNut[i], nut[i], 1e-12 * std::fabs(nut[i])) << jd;
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(gotLib[i], lib[i], 1e-12 * std::fabs(lib[i])) << jd;
            ++angleLines;
            continue;
        }
        double jd, p[3], v[3];
        int body;
        if (!(s >> jd >> body >> p[0] >> p[1] >> p[2] >> v[0] >> v[1] >> v[2]))
            continue;
        double pos[3], pv[3], vel[3];
        ASSERT_EQ(e.getPosVel(body, jd, pv, vel), 0);
        ASSERT_EQ(e.getPosition(body, jd, pos), 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(pos[i], p[i], 0.003) << "body " << body << " jd " << jd;
            EXPECT_EQ(pv[i], pos[i]);
            EXPECT_NEAR(vel[i], v[i], 2e-6) << "body " << body << " jd " << jd;
        }
        ++bodies;
    }
    EXPECT_EQ(bodies, 55);
    EXPECT_EQ(angleLines, 5);
}

// The bundled file, at its ends and in 2026, against the Earth of an independent series
// (erfa.epv00, barycentric, TDB). Earth = EMB - Moon / (1 + EMRAT).
TEST(Ephemeris, BundledFileGivesTheEarthOfAnIndependentSeries)
{
    struct Case {
        double jd;
        double km[3];
        double ms[3];
    };
    // /usr/bin/python3: pvh, pvb = erfa.epv00(jd, 0); pvb * erfa.DAU (and / 86400 for m/s).
    constexpr Case kCases[] = {
        {2436935.25, {-27434635.311, 133644675.363, 57933503.237}, {-29761.277, -5277.023, -2287.338}},
        {2461120.5, {-149378037.240, -807014.048, -329630.471}, {-456.226, -27442.356, -11896.884}},
        {2461300.125, {149204109.597, -16577817.320, -7171004.631}, {2942.566, 27057.451, 11728.690}},
        {2473470.75, {-53081972.674, 125040965.079, 54223297.046}, {-28283.678, -9886.409, -4285.849}},
    };
    constexpr double kEmrat = 81.30056;
    Ephemeris e;
    ASSERT_EQ(e.reopen(kBundled.c_str(), false), 0) << "bundled ephemeris missing";
    EXPECT_EQ(e.getDataBytes(), 1143 * kSlot);
    for (const Case& c : kCases) {
        double emb[3], embV[3], moon[3], moonV[3];
        ASSERT_EQ(e.getPosVel(2, c.jd, emb, embV), 0);
        ASSERT_EQ(e.getPosVel(9, c.jd, moon, moonV), 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(emb[i] - moon[i] / (1 + kEmrat), c.km[i] * 1000.0, 50e3) << c.jd;
            EXPECT_NEAR(embV[i] - moonV[i] / (1 + kEmrat), c.ms[i], 0.05) << c.jd;
        }
    }

    // The orrery's question: the Earth and the Sun now, at a UTC time in 2026.
    const std::time_t t = 1789000000;  // 2026-09-09 UTC
    double earth[3], sun[3], moon[3];
    ASSERT_EQ(e.getPosition(2, t, earth), 0);
    ASSERT_EQ(e.getPosition(10, t, sun), 0);
    ASSERT_EQ(e.getPosition(9, t, moon), 0);
    const double au = 149597870691.0;
    const double d = std::hypot(earth[0] - sun[0], earth[1] - sun[1], earth[2] - sun[2]);
    EXPECT_GT(d, 0.983 * au);
    EXPECT_LT(d, 1.017 * au);
    const double m = std::hypot(moon[0], moon[1], moon[2]);
    EXPECT_GT(m, 356e6);
    EXPECT_LT(m, 407e6);
    double atJd[3];
    ASSERT_EQ(e.getPosition(2, Ephemeris::julianDate(t), atJd), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(atJd[i], earth[i]);

    // The scene's sizing: twice the default cache, as it is less than the data.
    EXPECT_EQ(e.getCacheBytes(), 256 * kSlot);
    EXPECT_EQ(e.setCacheBytes(std::min(2 * e.getCacheBytes(), e.getDataBytes())), 512 * kSlot);
}

// ---- the series itself, on records rewritten with known coefficients

// Mercury: 14 coefficients, 4 granules of 8 days. Only coefficient n of x is 1 in every
// granule of data record 0, so x(t) = 1000 T_n(t) m with T_n(cos a) = cos(n a), and
// dx/dt = 1000 n sin(n a) / sin(a) per half granule.
TEST(Ephemeris, ChebyshevSeriesMatchesClosedForms)
{
    const std::vector<unsigned char> base = readFile(kSmall);
    ASSERT_EQ(base.size(), 10u * R);
    const double t0 = getDouble(base, dataAt(0, 0));
    Scratch file("cheb");
    for (int n = 0; n < 14; ++n) {
        std::vector<unsigned char> b = base;
        for (int i = 2; i < 2 + 4 * 3 * 14; ++i)
            putDouble(b, dataAt(0, i), 0.0);
        for (int g = 0; g < 4; ++g)
            putDouble(b, dataAt(0, 2 + g * 42 + n), 1.0);
        writeFile(file.path, b);
        Ephemeris e;
        ASSERT_EQ(e.reopen(file.path.c_str(), false), 0);
        for (double angle = 0.1; angle < 3.1; angle += 0.25) {
            const double jd = t0 + 8.0 + (std::cos(angle) + 1.0) * 4.0;  // in granule 1
            // The series is compared at the t that the date itself carries.
            const double a = std::acos(2.0 * (jd - (t0 + 8.0)) / 8.0 - 1.0);
            double pos[3], vel[3];
            ASSERT_EQ(e.getPosVel(0, jd, pos, vel), 0);
            EXPECT_NEAR(pos[0], 1000.0 * std::cos(n * a), 1e-9) << n << " " << a;
            EXPECT_EQ(pos[1], 0.0);
            const double dxdt = 1000.0 * n * std::sin(n * a) / std::sin(a);
            EXPECT_NEAR(vel[0], dxdt * 2.0 / (8.0 * 86400.0), 1e-12) << n << " " << a;
        }
    }
}

// Granule g of Mercury's x holds the constant g + 1 km: a date on a boundary takes the later one.
TEST(Ephemeris, GranuleBoundaryTakesTheLaterGranule)
{
    std::vector<unsigned char> b = readFile(kSmall);
    const double t0 = getDouble(b, dataAt(0, 0));
    for (int i = 2; i < 2 + 4 * 3 * 14; ++i)
        putDouble(b, dataAt(0, i), 0.0);
    for (int g = 0; g < 4; ++g)
        putDouble(b, dataAt(0, 2 + g * 42), g + 1.0);
    Scratch file("granule");
    writeFile(file.path, b);
    Ephemeris e;
    ASSERT_EQ(e.reopen(file.path.c_str(), false), 0);
    const struct {
        double jd;
        double x;
    } kCases[] = {
        {t0, 1000}, {t0 + 7.999, 1000}, {t0 + 8.0, 2000}, {t0 + 16.0, 3000},
        {t0 + 23.5, 3000}, {t0 + 24.0, 4000}, {t0 + 31.999, 4000},
    };
    for (const auto& c : kCases) {
        double pos[3];
        ASSERT_EQ(e.getPosition(0, c.jd, pos), 0);
        EXPECT_EQ(pos[0], c.x) << c.jd - t0;
    }
}

// ---- the calendar

TEST(Ephemeris, JulianDates)
{
    // Expected values from erfa.cal2jd plus the day fraction.
    const struct {
        int y, mo, d, h, mi;
        double s, jd;
    } kDates[] = {
        {2000, 1, 1, 12, 0, 0.0, 2451545.0},  {1970, 1, 1, 0, 0, 0.0, 2440587.5},
        {1858, 11, 17, 0, 0, 0.0, 2400000.5}, {2024, 2, 29, 12, 0, 0.0, 2460370.0},
        {2026, 3, 21, 0, 0, 0.0, 2461120.5},  {1900, 3, 1, 18, 0, 0.0, 2415080.25},
        {1999, 12, 31, 23, 59, 60.0, 2451544.5},
    };
    for (const auto& c : kDates) {
        EXPECT_NEAR(Ephemeris::julianDate(c.y, c.mo, c.d, c.h, c.mi, c.s), c.jd, 1e-9) << c.y;
        std::tm tm{};
        tm.tm_year = c.y - 1900;
        tm.tm_mon = c.mo - 1;
        tm.tm_mday = c.d;
        tm.tm_hour = c.h;
        tm.tm_min = c.mi;
        tm.tm_sec = static_cast<int>(c.s);
        EXPECT_NEAR(Ephemeris::julianDate(tm), c.jd, 1e-9) << c.y;
    }
    EXPECT_EQ(Ephemeris::julianDate(std::time_t(946728000)), 2451545.0);
    // A time_t is a day count from JD 2440587.5, whatever the calendar does on the way.
    for (long long t = 0; t < 5000000000LL; t += 7777777)
        EXPECT_NEAR(Ephemeris::julianDate(std::time_t(t)), 2440587.5 + t / 86400.0, 1e-8) << t;

    CaptureStderr();
    EXPECT_EQ(Ephemeris::julianDate(std::time_t(-1)), 0.0);
    EXPECT_EQ(GetCapturedStderr(), "Err: gmtTime should not be negative!\n\n");
}

TEST(Ephemeris, CalendarFormsEvaluateAtTheirJulianDate)
{
    Ephemeris e;
    ASSERT_EQ(e.reopen(kSmall.c_str(), false), 0);
    double a[3], b[3], c[3], d[3], pa[3], va[3], pb[3], vb[3];
    std::tm tm{};
    tm.tm_year = 100;
    tm.tm_mday = 1;
    tm.tm_hour = 12;
    ASSERT_EQ(e.getPosition(3, 2451545.0, a), 0);
    ASSERT_EQ(e.getPosition(3, 2000, 1, 1, 12, 0, 0.0, b), 0);
    ASSERT_EQ(e.getPosition(3, std::time_t(946728000), c), 0);
    ASSERT_EQ(e.getPosition(3, tm, d), 0);
    ASSERT_EQ(e.getPosVel(3, 2451545.0, pa, va), 0);
    ASSERT_EQ(e.getPosVel(3, std::time_t(946728000), pb, vb), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b[i], a[i]);
        EXPECT_EQ(c[i], a[i]);
        EXPECT_EQ(d[i], a[i]);
        EXPECT_EQ(pa[i], a[i]);
        EXPECT_EQ(pb[i], a[i]);
        EXPECT_EQ(vb[i], va[i]);
    }
    double l1[3], l2[3], n1[2], n2[2];
    ASSERT_EQ(e.getLibration(2451545.0, l1), 0);
    ASSERT_EQ(e.getLibration(tm, l2), 0);
    ASSERT_EQ(e.getNutation(2451545.0, n1), 0);
    ASSERT_EQ(e.getNutation(2000, 1, 1, 12, 0, 0.0, n2), 0);
    EXPECT_EQ(l1[2], l2[2]);
    EXPECT_EQ(n1[1], n2[1]);
}

// ---- the record cache

// A copy of the bundled file is changed on disk after opening: an evaluation that reads
// the record sees the change, one served from the cache does not. Records far apart, so
// that no stdio buffer holds two of them.
TEST(Ephemeris, CacheReadsOnDemandAndEvictsRoundRobin)
{
    Scratch file("cache");
    writeFile(file.path, readFile(kBundled));
    Ephemeris original, e;
    ASSERT_EQ(original.reopen(kBundled.c_str(), false), 0);
    ASSERT_EQ(e.reopen(file.path.c_str(), false), 0);
    const double start = 2436912.5;
    const auto dateOf = [&](int k) { return start + 32.0 * k + 13.25; };
    const auto x = [&](Ephemeris& eph, int k) {
        double p[3] = {0, 0, 0};
        EXPECT_EQ(eph.getPosition(0, dateOf(k), p), 0) << k;
        return p[0];
    };
    const double x0 = x(original, 0), x400 = x(original, 400), x800 = x(original, 800);

    EXPECT_EQ(e.setCacheBytes(2 * kSlot), 2 * kSlot);  // slot 0: record 0, next victim slot 1
    EXPECT_EQ(x(e, 400), x400);                          // read into slot 1
    for (int k : {0, 400, 800})
        shiftMercuryX(file.path, k, 1.0);                // +1000 m once read again
    const struct {
        int record;
        double expected;
    } kSteps[] = {
        {400, x400},          // cached, not read again
        {0, x0},              // cached since the cache was set up
        {800, x800 + 1000},   // read into slot 0, evicting record 0
        {400, x400},          // still in slot 1
        {0, x0 + 1000},       // read into slot 1, evicting record 400
        {400, x400 + 1000},   // read into slot 0, evicting record 800
        {0, x0 + 1000},       // cached
        {800, x800 + 1000},   // read into slot 1, evicting record 0
    };
    for (const auto& s : kSteps)
        EXPECT_EQ(x(e, s.record), s.expected) << s.record;

    // Setting the size again starts an empty cache: every record is read anew.
    shiftMercuryX(file.path, 800, 1.0);
    EXPECT_EQ(e.setCacheBytes(3 * kSlot + 100), 3 * kSlot);
    EXPECT_EQ(x(e, 800), x800 + 2000);
}

TEST(Ephemeris, CacheSizes)
{
    Ephemeris e;
    EXPECT_EQ(e.getCacheBytes(), 0);
    EXPECT_EQ(e.getDataBytes(), -1);
    CaptureStderr();
    EXPECT_EQ(e.setCacheBytes(4 * kSlot), -1);
    EXPECT_EQ(GetCapturedStderr(), "\nErr: Ephemeris Data not initialized yet.\n");

    ASSERT_EQ(e.reopen(kSmall.c_str(), false), 0);
    EXPECT_EQ(e.getCacheBytes(), 2086912);
    EXPECT_EQ(e.getDataBytes(), 8 * kSlot);
    // The scene's sizing: the whole data, as it is less than twice the cache.
    EXPECT_EQ(e.setCacheBytes(std::min(2 * e.getCacheBytes(), e.getDataBytes())), 8 * kSlot);

    for (int tooSmall : {2 * kSlot - 1, kSlot, 0, -kSlot}) {
        CaptureStderr();
        EXPECT_EQ(e.setCacheBytes(tooSmall), -1) << tooSmall;
        EXPECT_NE(GetCapturedStderr(), "");
        EXPECT_EQ(e.getCacheBytes(), 8 * kSlot);
    }
    double p[3];
    EXPECT_EQ(e.getPosition(4, 2451600.0, p), 0);

    // open keeps the cache size in place, reopen starts from the default.
    EXPECT_EQ(e.setCacheBytes(3 * kSlot), 3 * kSlot);
    ASSERT_EQ(e.open(kSmall.c_str(), false), 0);
    EXPECT_EQ(e.getCacheBytes(), 3 * kSlot);
    ASSERT_EQ(e.reopen(kSmall.c_str(), false), 0);
    EXPECT_EQ(e.getCacheBytes(), 256 * kSlot);

    e.close();
    EXPECT_EQ(e.getDataBytes(), -1);
    EXPECT_EQ(e.getCacheBytes(), 0);
}

// ---- refusals

// Every evaluator refuses without touching its output.
TEST(Ephemeris, EvaluatorsRefuseWithoutWriting)
{
    constexpr double kUntouched = 12345.0;
    const auto untouched = [&](const double* v, int n) {
        for (int i = 0; i < n; ++i)
            if (v[i] != kUntouched)
                return false;
        return true;
    };
    double p[3], v[3], l[3], n[2];
    const auto reset = [&] {
        for (double* a : {p, v, l})
            a[0] = a[1] = a[2] = kUntouched;
        n[0] = n[1] = kUntouched;
    };

    Ephemeris closed;
    reset();
    CaptureStderr();
    EXPECT_EQ(closed.getPosition(0, 2451545.0, p), -1);
    EXPECT_EQ(closed.getPosVel(0, 2451545.0, p, v), -1);
    EXPECT_EQ(closed.getLibration(2451545.0, l), -1);
    EXPECT_EQ(closed.getNutation(2451545.0, n), -1);
    std::string msg = "\nErr: Ephemeris Data not initialized yet.\n";
    EXPECT_EQ(GetCapturedStderr(), msg + msg + msg + msg);
    EXPECT_TRUE(untouched(p, 3) && untouched(v, 3) && untouched(l, 3) && untouched(n, 2));

    Ephemeris e;
    ASSERT_EQ(e.reopen(kSmall.c_str(), false), 0);
    for (int body : {11, 12, -1}) {
        reset();
        CaptureStderr();
        EXPECT_EQ(e.getPosition(body, 2451545.0, p), -1);
        EXPECT_EQ(GetCapturedStderr(),
                  "\nErr: This function does not compute nutations or librations.\n");
        CaptureStderr();
        EXPECT_EQ(e.getPosVel(body, 2451545.0, p, v), -1);
        EXPECT_EQ(GetCapturedStderr(), "\n This function does not compute nutations or librations.\n");
        EXPECT_TRUE(untouched(p, 3) && untouched(v, 3));
    }

    // Dates outside the file are refused quietly; its two ends are inside.
    for (double jd : {kSmallStart - 0.001, kSmallStart - 5000.0, kSmallEnd + 0.001, kSmallEnd + 1e9,
                      0.0, -1e300, std::nan("")}) {
        reset();
        CaptureStderr();
        EXPECT_EQ(e.getPosition(4, jd, p), -1) << jd;
        EXPECT_EQ(e.getPosVel(9, jd, p, v), -1) << jd;
        EXPECT_EQ(e.getLibration(jd, l), -1) << jd;
        EXPECT_EQ(e.getNutation(jd, n), -1) << jd;
        EXPECT_EQ(GetCapturedStderr(), "");
        EXPECT_TRUE(untouched(p, 3) && untouched(v, 3) && untouched(l, 3) && untouched(n, 2)) << jd;
    }
    for (double jd : {kSmallStart, kSmallEnd})
        EXPECT_EQ(e.getPosVel(0, jd, p, v), 0) << jd;
    CaptureStderr();
    EXPECT_EQ(e.getPosition(0, std::time_t(-5), p), -1);
    GetCapturedStderr();
}

// A header that gives a quantity no granule: its evaluator refuses, the others work.
TEST(Ephemeris, QuantityWithoutGranulesIsRefused)
{
    std::vector<unsigned char> b = readFile(kSmall);
    putInt(b, 2704 + 8, 0);        // Mercury
    putInt(b, 2852 + 8, 0);        // librations
    putInt(b, 2704 + 11 * 12 + 8, -3);  // nutations
    Scratch file("granules");
    writeFile(file.path, b);
    Ephemeris e;
    ASSERT_EQ(e.reopen(file.path.c_str(), false), 0);
    double p[3] = {7, 7, 7}, v[3], l[3] = {7, 7, 7}, n[2] = {7, 7};
    const std::string msg = "\n Number of granules must be >= 1: check header data.\n";
    CaptureStderr();
    EXPECT_EQ(e.getPosition(0, 2451545.0, p), -1);
    EXPECT_EQ(e.getPosVel(0, 2451545.0, p, v), -1);
    EXPECT_EQ(GetCapturedStderr(), msg + msg);
    CaptureStdout();
    EXPECT_EQ(e.getLibration(2451545.0, l), -1);
    EXPECT_EQ(e.getNutation(2451545.0, n), -1);
    EXPECT_EQ(GetCapturedStdout(), msg + msg);
    EXPECT_EQ(p[0], 7.0);
    EXPECT_EQ(l[0], 7.0);
    EXPECT_EQ(n[0], 7.0);
    EXPECT_EQ(e.getPosition(1, 2451545.0, p), 0);
}

// The standard packed DE layout (no pad bytes) of the same header: read in this layout its
// DENUM field holds the librations' coefficient count.
std::vector<unsigned char> packedLayout(const std::vector<unsigned char>& b)
{
    std::vector<unsigned char> p(b.size(), 0);
    std::memcpy(p.data(), b.data(), 2652);                 // titles and names
    std::memcpy(p.data() + 2652, b.data() + 2656, 28);     // SS, NCON
    std::memcpy(p.data() + 2680, b.data() + 2688, 16);     // AU, EMRAT
    std::memcpy(p.data() + 2696, b.data() + 2704, 160);    // IPT, DENUM, LPT
    std::memcpy(p.data() + R, b.data() + R, b.size() - R);
    return p;
}

TEST(Ephemeris, ForeignTruncatedAndBrokenFilesAreRefused)
{
    const std::vector<unsigned char> good = readFile(kSmall);
    ASSERT_EQ(good.size(), 10u * R);
    const auto patched = [&](auto change) {
        std::vector<unsigned char> b = good;
        change(b);
        return b;
    };
    const auto cut = [&](std::size_t n) { return std::vector<unsigned char>(good.begin(), good.begin() + n); };
    const std::string wrong = "\nErr: Opened wrong file: [%s] for ephemeris: 405 != ";
    const std::string bad = "Err: Bad header in ephemeris file: [%s].\n";
    const std::string reading = "Err: reading from the ephemeris dataset.\n";
    const std::string noData = "Err: No data records in ephemeris file: [%s].\n";
    const std::string badRecord = "Err: Bad data record in ephemeris file: [%s].\n";
    std::vector<unsigned char> garbage(3 * R);
    seedRandom(405);
    for (unsigned char& c : garbage)
        c = static_cast<unsigned char>(nextRandom());
    std::vector<unsigned char> garbage405 = garbage;
    putInt(garbage405, 2848, 405);

    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        std::string message;
    } kCases[] = {
        {"denum403", patched([](auto& b) { putInt(b, 2848, 403); }), wrong + "403."},
        {"packed", packedLayout(good), wrong + "10."},
        {"garbage", garbage, wrong + std::to_string(int((unsigned(garbage[2848]) << 24) |
                                                        (garbage[2849] << 16) |
                                                        (garbage[2850] << 8) | garbage[2851])) + "."},
        {"garbage405", garbage405, bad},
        {"empty", cut(0), reading},
        {"shortheader", cut(2848), reading},
        {"noconstants", cut(2 * R - 1), reading},
        {"nodata", cut(2 * R), noData},
        {"partialdata", cut(3 * R - 8), noData},
        {"ncon401", patched([](auto& b) { putInt(b, 2680, 401); }), bad},
        {"nconnegative", patched([](auto& b) { putInt(b, 2680, -1); }), bad},
        {"firstzero", patched([](auto& b) { putInt(b, 2704, 0); }), bad},
        {"firstnegative", patched([](auto& b) { putInt(b, 2704 + 10 * 12, -100000); }), bad},
        {"ncoefzero", patched([](auto& b) { putInt(b, 2704 + 4, 0); }), bad},
        {"ncoefhuge", patched([](auto& b) { putInt(b, 2704 + 5 * 12 + 4, 0x7fffffff); }), bad},
        {"granuleshuge", patched([](auto& b) { putInt(b, 2704 + 9 * 12 + 8, 0x7fffffff); }), bad},
        {"sunpastrecord", patched([](auto& b) { putInt(b, 2704 + 10 * 12, 1000); }), bad},
        {"nutationpastrecord", patched([](auto& b) { putInt(b, 2704 + 11 * 12 + 8, 13); }), bad},
        {"librationpastrecord", patched([](auto& b) { putInt(b, 2852, 900); }), bad},
        {"spanzero", patched([](auto& b) { putDouble(b, dataAt(0, 1), getDouble(b, dataAt(0, 0))); }), badRecord},
        {"spannan", patched([](auto& b) { putDouble(b, dataAt(0, 0), std::nan("")); }), badRecord},
    };
    for (const auto& c : kCases) {
        Scratch file(c.name);
        writeFile(file.path, c.bytes);
        std::string expected = c.message;
        const std::size_t at = expected.find("%s");
        if (at != std::string::npos)
            expected.replace(at, 2, file.path);

        Ephemeris e;
        const Captured loud = openCaptured(e, file.path, false);
        EXPECT_EQ(loud.result, -1) << c.name;
        EXPECT_EQ(loud.err, expected) << c.name;
        EXPECT_EQ(e.getDataBytes(), -1) << c.name;
        const Captured quiet = openCaptured(e, file.path, true);
        EXPECT_EQ(quiet.result, -1) << c.name;
        EXPECT_EQ(quiet.err, "") << c.name;
        double p[3] = {1, 2, 3};
        CaptureStderr();
        EXPECT_EQ(e.getPosition(0, 2451545.0, p), -1) << c.name;
        GetCapturedStderr();
        EXPECT_EQ(p[0], 1.0);
    }

    // The older ephemeris, and a file that is not there.
    Ephemeris e;
    const std::string de200 = kDir + "de200_j2000.405";
    EXPECT_EQ(openCaptured(e, de200, false).err,
              "\nErr: Opened wrong file: [" + de200 + "] for ephemeris: 405 != 200.");
    const Captured missing = openCaptured(e, "no/such/file.405", false);
    EXPECT_EQ(missing.result, -1);
    EXPECT_EQ(missing.err, "Err: Unable to open ephemeris file: [no/such/file.405].\n");
    EXPECT_EQ(openCaptured(e, "no/such/file.405", true).err, "");

    // A failed open after a good one leaves nothing of the good one behind.
    ASSERT_EQ(e.reopen(kSmall.c_str(), false), 0);
    CaptureStderr();
    EXPECT_EQ(e.reopen(de200.c_str(), true), -1);
    double p[3];
    EXPECT_EQ(e.getPosition(0, 2451545.0, p), -1);
    GetCapturedStderr();
}

// The file shrinks after it was opened: records past the new end are refused, the rest work.
TEST(Ephemeris, RecordsLostAfterOpeningAreRefused)
{
    Scratch file("shrunk");
    writeFile(file.path, readFile(kBundled));
    Ephemeris e;
    ASSERT_EQ(e.reopen(file.path.c_str(), false), 0);
    ASSERT_EQ(truncate(file.path.c_str(), 2L * R + 100L * R + 77), 0);
    const double start = 2436912.5;
    double p[3] = {5, 5, 5};
    CaptureStderr();
    EXPECT_EQ(e.getPosition(3, start + 32.0 * 900 + 1.0, p), -1);
    EXPECT_EQ(GetCapturedStderr(), "Err: reading from the ephemeris dataset.\n");
    EXPECT_EQ(p[0], 5.0);
    EXPECT_EQ(e.getPosition(3, start + 32.0 * 50 + 1.0, p), 0);
    EXPECT_NE(p[0], 5.0);
}

} // namespace
