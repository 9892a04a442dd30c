// Chebyshev evaluation of the ephemeris records, and the calendar conversions.

#include "tools/kelvanor/core/ephemeris.h"

#include <cmath>
#include <cstdio>

namespace {

// Row of header.ipt that follows the 11 bodies.
constexpr int kNutationRow = 11;
constexpr double kSecondsPerDay = 86400.0;
// Rounding slack at the ends of a record or granule.
constexpr double kEdgeSlack = 1e-9;

// The Julian date of a Gregorian date whose day of the month carries the time of day.
double julianDateOfDay(double year, double month, double day)
{
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year.
    if (month < 3) {
        month += 12;
        year -= 1;
    }
    const double a = std::floor(year / 100.0);
    // Gregorian correction for century years without a leap day; for 1999, a is 19 and b is 2 - 19
    // + 4 = -13.
    const double b = 2.0 - a + std::floor(a / 4.0);
    // Noon on 1 January 2000 becomes month 13 of 1999 with day 1.5: 2452653 + 428 + 1.5 - 13 -
    // 1524.5 = 2451545.0.
    return std::floor(365.25 * (year + 4716.0)) + std::floor(30.6001 * (month + 1.0)) + day + b -
           1524.5;
}

} // namespace

// Sums the Chebyshev series and its derivative in one pass. value and rate are written only after
// every check has passed, which is what lets callers keep their outputs untouched on failure. rate
// may be null; granuleStream receives only the message about missing granules.
int Ephemeris::evaluate(const int triple[3], int components, double jd, double* value,
                        double* rate, std::FILE* granuleStream)
{
    const int first = triple[0], ncoef = triple[1], granules = triple[2];
    if (granules < 1) {
        std::fprintf(granuleStream, "\n Number of granules must be >= 1: check header data.\n");
        return -1;
    }
    // Outside the file the series would be extrapolated into nonsense.
    if (!(jd >= firstStart && jd <= firstStart + numRecords * span))
        return -1;
    // The pointer leads into the cache and is used up before any other record is looked up.
    const double* record = findRecord(jd);
    if (!record)
        return -1;

    const double t0 = record[0];
    // first counts from 1, hence the - 1.
    const double* c = record + first - 1;
    double t;
    if (granules == 1) {
        // Maps the record's interval onto -1 to 1, the range of the Chebyshev polynomials.
        t = 2.0 * (jd - t0) / span - 1.0;
    } else {
        const double sub = span / granules;
        // Searches down from the last granule, so a date on an inner boundary goes to the later
        // one. With span 32, 4 granules and a date 18 days in, sub is 8, g ends at 2 and t is 2 *
        // 2 / 8 - 1 = -0.5.
        int g = granules - 1;
        while (g > 0 && t0 + g * sub > jd)
            --g;
        t = 2.0 * (jd - (t0 + g * sub)) / sub - 1.0;
        // A granule holds the coefficients of all its components together; for g = 2, three
        // components and 14 coefficients, 84 are skipped.
        c += g * components * ncoef;
    }
    // The record found must hold the date (a file whose records do not follow each other).
    if (!(t >= -1.0 - kEdgeSlack && t <= 1.0 + kEdgeSlack))
        return -1;

    double sum[3] = {0.0, 0.0, 0.0};
    double rateSum[3] = {0.0, 0.0, 0.0};
    double tPrev = 0.0, tCur = 1.0;   // T(n-1), T(n)
    // The u values are the derivatives of the T values with respect to t, starting from 0 for the
    // constant T(0).
    double uPrev = 0.0, uCur = 0.0;   // U(n-1), U(n)
    for (int n = 0; n < ncoef; ++n) {
        // T(1) = t and its derivative 1 are set directly, as the recurrence needs two earlier
        // terms.
        if (n == 1) {
            tPrev = 1.0;
            tCur = t;
            uPrev = 0.0;
            uCur = 1.0;
        } else if (n >= 2) {
            const double tNext = 2.0 * t * tCur - tPrev;
            // Derivative of the line above, so it needs tCur before that moves on. For t = 0.5 and
            // n = 2, tNext is -0.5 and uNext is 2, which equals 4t.
            const double uNext = 2.0 * t * uCur + 2.0 * tCur - uPrev;
            tPrev = tCur;
            tCur = tNext;
            uPrev = uCur;
            uCur = uNext;
        }
        for (int i = 0; i < components; ++i) {
            // Coefficients lie component by component, ncoef in a row for each.
            sum[i] += c[i * ncoef + n] * tCur;
            rateSum[i] += c[i * ncoef + n] * uCur;
        }
    }
    for (int i = 0; i < components; ++i)
        value[i] = sum[i];
    if (rate) {
        // Chain rule: t runs through 2 units per granule of span / granules days, and the division
        // by 86400 turns a rate per day into one per second.
        const double scale = 2.0 * granules / (span * kSecondsPerDay);
        for (int i = 0; i < components; ++i)
            rate[i] = rateSum[i] * scale;
    }
    return 0;
}

int Ephemeris::getPosition(int body, double jd, double pos[3])
{
    // Comes first because header and the dates mean nothing without an open file.
    if (!opened) {
        std::fprintf(stderr, "\nErr: Ephemeris Data not initialized yet.\n");
        return -1;
    }
    if (body < 0 || body >= kNumBodies) {
        std::fprintf(stderr, "\nErr: This function does not compute nutations or librations.\n");
        return -1;
    }
    double km[3];
    if (evaluate(header.ipt[body], 3, jd, km, nullptr, stderr) != 0)
        return -1;
    // The file's kilometres become metres.
    for (int i = 0; i < 3; ++i)
        pos[i] = km[i] * 1000.0;
    return 0;
}

int Ephemeris::getPosVel(int body, double jd, double pos[3], double vel[3])
{
    if (!opened) {
        std::fprintf(stderr, "\nErr: Ephemeris Data not initialized yet.\n");
        return -1;
    }
    if (body < 0 || body >= kNumBodies) {
        std::fprintf(stderr, "\n This function does not compute nutations or librations.\n");
        return -1;
    }
    double km[3], kmPerSecond[3];
    if (evaluate(header.ipt[body], 3, jd, km, kmPerSecond, stderr) != 0)
        return -1;
    for (int i = 0; i < 3; ++i) {
        pos[i] = km[i] * 1000.0;
        vel[i] = kmPerSecond[i] * 1000.0;
    }
    return 0;
}

// Uses the separate triple lpt and passes the angles on unscaled. A missing granule count is
// reported on standard output here, not on standard error as for the bodies.
int Ephemeris::getLibration(double jd, double lib[3])
{
    if (!opened) {
        std::fprintf(stderr, "\nErr: Ephemeris Data not initialized yet.\n");
        return -1;
    }
    double angles[3];
    if (evaluate(header.lpt, 3, jd, angles, nullptr, stdout) != 0)
        return -1;
    for (int i = 0; i < 3; ++i)
        lib[i] = angles[i];
    return 0;
}

int Ephemeris::getNutation(double jd, double nut[2])
{
    if (!opened) {
        std::fprintf(stderr, "\nErr: Ephemeris Data not initialized yet.\n");
        return -1;
    }
    double angles[3];
    // With two components, evaluate leaves angles[2] unset, so only the first two are copied.
    if (evaluate(header.ipt[kNutationRow], 2, jd, angles, nullptr, stdout) != 0)
        return -1;
    nut[0] = angles[0];
    nut[1] = angles[1];
    return 0;
}

// The time becomes a fraction of the day, so 12 hours add 0.5. Nothing is range checked: hour 24
// simply gives midnight of the next day.
double Ephemeris::julianDate(int year, int month, int day, int hour, int minute, double second)
{
    return julianDateOfDay(year, month,
                           day + hour / 24.0 + minute / 1440.0 + second / kSecondsPerDay);
}

double Ephemeris::julianDate(std::time_t gmtTime)
{
    // The time_t forms below still evaluate at the returned 0.0, which evaluate refuses when it
    // lies before the file's first date.
    if (gmtTime < 0) {
        std::fprintf(stderr, "Err: gmtTime should not be negative!\n\n");
        return 0.0;
    }
    // The UTC calendar date by day count (no time zone, no leap seconds).
    const long long seconds = static_cast<long long>(gmtTime);
    const long long days = seconds / 86400;
    const double fraction = static_cast<double>(seconds % 86400) / kSecondsPerDay;
    const long long z = days + 719468;              // days since 0000-03-01
    // 400 Gregorian years have 146097 days. z is positive here, so the division rounds down as
    // needed.
    const long long era = z / 146097;
    const long long dayOfEra = z - era * 146097;
    // Takes out the leap days passed so that each year counts 365. The last term keeps the final
    // day of the era in year 399. For 29 February 2000, dayOfEra is 146096 and the result 145999 /
    // 365 = 399.
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // From March on, month lengths repeat in groups of five with 153 days. That same leap day has
    // dayOfYear 365, so mp is 11 and dayOfMonth is 365 - 337 + 1 = 29.
    const long long mp = (5 * dayOfYear + 2) / 153;  // months since March
    const long long dayOfMonth = dayOfYear - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close a year that began in March, so they belong to the next calendar
    // year: 399 + 1600 + 1 = 2000.
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return julianDateOfDay(static_cast<double>(year), static_cast<double>(month),
                           static_cast<double>(dayOfMonth) + fraction);
}

double Ephemeris::julianDate(const std::tm& utc)
{
    // Only the date and time fields are read; tm_isdst has no effect, so a local time would be
    // taken as UTC.
    return julianDate(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                      static_cast<double>(utc.tm_sec));
}

// The calendar and UTC forms convert and evaluate at the Julian date.

int Ephemeris::getPosition(int body, int year, int month, int day, int hour, int minute,
                           double second, double pos[3])
{
    return getPosition(body, julianDate(year, month, day, hour, minute, second), pos);
}

// Whole seconds only; the calendar form takes fractions of a second.
int Ephemeris::getPosition(int body, std::time_t gmtTime, double pos[3])
{
    return getPosition(body, julianDate(gmtTime), pos);
}

int Ephemeris::getPosition(int body, const std::tm& utc, double pos[3])
{
    return getPosition(body, julianDate(utc), pos);
}

int Ephemeris::getPosVel(int body, int year, int month, int day, int hour, int minute,
                         double second, double pos[3], double vel[3])
{
    return getPosVel(body, julianDate(year, month, day, hour, minute, second), pos, vel);
}

int Ephemeris::getPosVel(int body, std::time_t gmtTime, double pos[3], double vel[3])
{
    return getPosVel(body, julianDate(gmtTime), pos, vel);
}

int Ephemeris::getPosVel(int body, const std::tm& utc, double pos[3], double vel[3])
{
    return getPosVel(body, julianDate(utc), pos, vel);
}

int Ephemeris::getLibration(int year, int month, int day, int hour, int minute, double second,
                            double lib[3])
{
    return getLibration(julianDate(year, month, day, hour, minute, second), lib);
}

int Ephemeris::getLibration(std::time_t gmtTime, double lib[3])
{
    return getLibration(julianDate(gmtTime), lib);
}

int Ephemeris::getLibration(const std::tm& utc, double lib[3])
{
    return getLibration(julianDate(utc), lib);
}

int Ephemeris::getNutation(int year, int month, int day, int hour, int minute, double second,
                           double nut[2])
{
    return getNutation(julianDate(year, month, day, hour, minute, second), nut);
}

int Ephemeris::getNutation(std::time_t gmtTime, double nut[2])
{
    return getNutation(julianDate(gmtTime), nut);
}

int Ephemeris::getNutation(const std::tm& utc, double nut[2])
{
    return getNutation(julianDate(utc), nut);
}
