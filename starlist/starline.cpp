#include "starlist/starline.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

// A plain decimal item such as "-465.437788" is read in one pass into its digits w and its power
// of ten q, and w * 10^q is rounded once, exactly as the formatted reading rounds. Any item that
// is not that simple (a hexadecimal number, "inf", a number glued to the next, one out of range)
// hands the whole line to sscanf itself.
//
// The conversions of an item are inlined into the scan of the line (KEL_INLINE): it is most of
// the time a catalogue takes to read, and a call per item would hold the next item back.

// One rounding per operation is what makes the conversions exact.
static_assert(FLT_EVAL_METHOD == 0, "float and double arithmetic must round to their own precision");
#ifdef __FAST_MATH__
#error "the star-line scan needs IEEE arithmetic"
#endif

#define KEL_INLINE inline __attribute__((always_inline))

namespace {

// The formatted reading's white space.
inline bool isSpace(char c)
{
    return c == ' ' || unsigned(c) - '\t' < 5u;
}

inline bool endsItem(char c)
{
    return c == '\0' || isSpace(c);
}

inline unsigned digitAt(const char* p)
{
    return unsigned(static_cast<unsigned char>(*p)) - '0';
}

int scanWithSscanf(const char* line, StarLineItems* it)
{
    return std::sscanf(line,
                       "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %f %f %f %f %f %f %511s %f %511s %d %d %511s",
                       &it->d[0], &it->d[1], &it->d[2], &it->d[3], &it->d[4], &it->d[5], &it->d[6],
                       &it->d[7], &it->d[8], &it->d[9], &it->f[0], &it->f[1], &it->f[2], &it->f[3],
                       &it->f[4], &it->f[5], it->spClass, &it->spNum, it->lumClass, &it->hd, &it->hic,
                       it->nameWord);
}

// value = (neg ? -1 : 1) * w * 10^q, exact when wholeMantissa (at most 19 digits).
struct Decimal {
    std::uint64_t w;
    int q;
    bool neg;
    bool wholeMantissa;
    const char* unsignedAt;  // the number without its sign, for the library conversions
    const char* end;
};

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr float kPow10f[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// |value| when w and 10^|q| are both exact doubles: then one division or product rounds
// correctly.
inline bool exactMagnitude(const Decimal& n, double* out)
{
    if (!n.wholeMantissa || n.w > (std::uint64_t(1) << 53) || n.q < -22 || n.q > 22)
        return false;
    const double v = double(n.w);
    *out = n.q < 0 ? v / kPow10[-n.q] : v * kPow10[n.q];
    return true;
}

// The correctly rounded library conversion of the number without its sign (it takes no '+');
// it refuses what overflows or underflows, which the formatted reading then decides.
template <typename T>
bool libraryMagnitude(const Decimal& n, T* out)
{
    auto res = std::from_chars(n.unsignedAt, n.end, *out);
    return res.ec == std::errc() && res.ptr == n.end;
}

// -v when neg, by its sign bit alone: a branch on the sign of coordinates and velocities
// would be mispredicted for every other item. Bits is the unsigned integer of T's size.
template <typename T, typename Bits>
inline T negatedIf(bool neg, T v)
{
    static_assert(sizeof(T) == sizeof(Bits), "the sign bit of T");
    Bits b;
    std::memcpy(&b, &v, sizeof b);
    b ^= Bits(neg) << (8 * sizeof(Bits) - 1);
    std::memcpy(&v, &b, sizeof v);
    return v;
}

inline double negatedIf(bool neg, double v) { return negatedIf<double, std::uint64_t>(neg, v); }
inline float negatedIf(bool neg, float v) { return negatedIf<float, std::uint32_t>(neg, v); }

inline bool toDouble(const Decimal& n, double* out)
{
    double v;
    if (!exactMagnitude(n, &v) && !libraryMagnitude(n, &v))
        return false;
    *out = negatedIf(n.neg, v);
    return true;
}

inline std::uint32_t floatBits(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

inline float bitsFloat(std::uint32_t b)
{
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

KEL_INLINE bool toFloat(const Decimal& n, float* out)
{
    float f;
    double d;
    if (n.wholeMantissa && n.w <= (1u << 24) && n.q >= -10 && n.q <= 10) {
        // Both operands exact floats: one rounding, to the float nearest the decimal.
        const float v = float(n.w);
        f = n.q < 0 ? v / kPow10f[-n.q] : v * kPow10f[n.q];
    } else if (exactMagnitude(n, &d)) {
        // Rounding to double and then to float differs from rounding once only when the
        // double lies exactly halfway between two floats, or beyond the largest one.
        f = float(d);
        if (!std::isfinite(f))
            return false;
        if (double(f) != d) {
            const std::uint32_t b = floatBits(f);
            const float g = bitsFloat(double(f) < d ? b + 1 : b - 1);
            if ((double(f) + double(g)) / 2 == d && !libraryMagnitude(n, &f))
                return false;
        }
    } else if (!libraryMagnitude(n, &f)) {
        return false;
    }
    *out = negatedIf(n.neg, f);
    return true;
}

// Reads a plain decimal [+-]digits[.digits][(e|E)[+-]digits] at p and returns where it ends,
// or null when p holds none (a lone sign or point, an exponent without digits).
KEL_INLINE const char* scanDecimal(const char* p, Decimal* out)
{
    // Without a branch: the signs of coordinates and velocities are not predictable.
    const bool neg = *p == '-';
    p += neg || *p == '+';
    out->unsignedAt = p;
    std::uint64_t w = 0;
    unsigned d;
    for (; (d = digitAt(p)) <= 9; ++p)
        w = w * 10 + d;
    int digits = int(p - out->unsignedAt);
    int fraction = 0;
    if (*p == '.') {
        const char* f = ++p;
        for (; (d = digitAt(p)) <= 9; ++p)
            w = w * 10 + d;
        fraction = int(p - f);
        digits += fraction;
    }
    if (digits == 0)
        return nullptr;
    int e = 0;
    if ((*p | 0x20) == 'e') {
        const char* q = p + 1;
        bool eneg = false;
        if (*q == '-' || *q == '+')
            eneg = *q++ == '-';
        const char* e0 = q;
        for (; (d = digitAt(q)) <= 9; ++q) {
            if (e < 100000)
                e = e * 10 + int(d);
        }
        if (q == e0)
            return nullptr;
        e = eneg ? -e : e;
        p = q;
    }
    out->w = w;
    out->q = e - fraction;
    out->neg = neg;
    // Leading zeros would not count, but a number that long is rare: the library reads it.
    out->wholeMantissa = digits <= 19;
    out->end = p;
    return p;
}

// Each reader converts the item at p, which must end at white space or the line's end, and
// moves p past it; false when the formatted reading has to decide.
inline bool readDouble(const char*& p, double* out)
{
    Decimal n;
    const char* end = scanDecimal(p, &n);
    if (!end || !endsItem(*end) || !toDouble(n, out))
        return false;
    p = end;
    return true;
}

KEL_INLINE bool readFloat(const char*& p, float* out)
{
    Decimal n;
    const char* end = scanDecimal(p, &n);
    if (!end || !endsItem(*end) || !toFloat(n, out))
        return false;
    p = end;
    return true;
}

inline bool readInt(const char*& p, int* out)
{
    const char* q = p;
    bool neg = false;
    if (*q == '-' || *q == '+')
        neg = *q++ == '-';
    const char* start = q;
    std::int64_t v = 0;
    for (unsigned d; (d = digitAt(q)) <= 9 && q - start < 10; ++q)
        v = v * 10 + d;
    if (q == start || !endsItem(*q))
        return false;
    v = neg ? -v : v;
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    *out = int(v);
    p = q;
    return true;
}

// A word longer than the 511 characters of "%511s" is split there by the formatted reading.
inline bool readWord(const char*& p, char* out)
{
    const char* end = p;
    while (!endsItem(*end))
        ++end;
    const std::size_t n = std::size_t(end - p);
    if (n > 511)
        return false;
    std::memcpy(out, p, n);
    out[n] = '\0';
    p = end;
    return true;
}

// Moves p to the next item; false at the end of the line.
inline bool nextItem(const char*& p)
{
    while (isSpace(*p))
        ++p;
    return *p != '\0';
}

}  // namespace

int scanStarLine(const char* line, StarLineItems* it, const char** nameAt)
{
    if (nameAt)
        *nameAt = nullptr;
    const char* p = line;
    int count = 0;
    // Items in line order; the first that is not plain hands the whole line to sscanf, and a
    // short line ends like the formatted reading at the end of its input.
    for (; count < 10; ++count) {
        if (!nextItem(p))
            return count == 0 ? -1 : count;
        if (!readDouble(p, &it->d[count]))
            return scanWithSscanf(line, it);
    }
    for (; count < 16; ++count) {
        if (!nextItem(p))
            return count;
        if (!readFloat(p, &it->f[count - 10]))
            return scanWithSscanf(line, it);
    }
    if (!nextItem(p))
        return count;
    if (!readWord(p, it->spClass))
        return scanWithSscanf(line, it);
    if (!nextItem(p))
        return 17;
    if (!readFloat(p, &it->spNum))
        return scanWithSscanf(line, it);
    if (!nextItem(p))
        return 18;
    if (!readWord(p, it->lumClass))
        return scanWithSscanf(line, it);
    if (!nextItem(p))
        return 19;
    if (!readInt(p, &it->hd))
        return scanWithSscanf(line, it);
    if (!nextItem(p))
        return 20;
    if (!readInt(p, &it->hic))
        return scanWithSscanf(line, it);
    if (!nextItem(p))
        return 21;
    const char* name = p;
    if (!readWord(p, it->nameWord))
        return scanWithSscanf(line, it);
    if (nameAt)
        *nameAt = name;
    return 22;
}

bool isValidStarItemCount(int count)
{
    return count == 3 || count == 4 || count == 7 || count == 10 || count == 11 || count == 12 ||
           (count >= 16 && count <= 22);
}
