#include "starlist/starline.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <type_traits>


namespace {

// The reader's white space, inline: the scan looks at every character of every line.
inline bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

enum class Kind { Double, Float, Word, Int };

// Item kinds in line order.
constexpr Kind kItemKinds[22] = {
    Kind::Double, Kind::Double, Kind::Double, Kind::Double, Kind::Double, Kind::Double,
    Kind::Double, Kind::Double, Kind::Double, Kind::Double, Kind::Float,  Kind::Float,
    Kind::Float,  Kind::Float,  Kind::Float,  Kind::Float,  Kind::Word,   Kind::Float,
    Kind::Word,   Kind::Int,    Kind::Int,    Kind::Word,
};

int scanWithSscanf(const char* line, StarLineItems* it)
{
    return std::sscanf(line,
                       "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %f %f %f %f %f %f %511s %f %511s %d %d %511s",
                       &it->d[0], &it->d[1], &it->d[2], &it->d[3], &it->d[4], &it->d[5], &it->d[6],
                       &it->d[7], &it->d[8], &it->d[9], &it->f[0], &it->f[1], &it->f[2], &it->f[3],
                       &it->f[4], &it->f[5], it->spClass, &it->spNum, it->lumClass, &it->hd, &it->hic,
                       it->nameWord);
}

// from_chars takes no leading '+'; formatted reading does. A sign after it is no number.
const char* skipPlus(const char* p, bool* ok)
{
    if (*p != '+')
        return p;
    ++p;
    if (*p == '+' || *p == '-')
        *ok = false;
    return p;
}

// Plain decimals ("-12.345", "6", "1.5e-3") with at most 15 significant digits and a small
// power of ten: the mantissa and the power are exact doubles, so one division or product
// rounds correctly, as the formatted reading does. Returns where the number ends, or null
// for anything else.
const char* quickDecimalPrefix(const char* p, const char* end, double* out)
{
    static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    bool neg = false;
    if (p < end && *p == '-') {
        neg = true;
        ++p;
    }
    std::uint64_t m = 0;
    int digits = 0, scale = 0;
    bool any = false;
    for (; p < end && *p >= '0' && *p <= '9'; ++p, any = true) {
        if (m == 0 && *p == '0')
            continue;
        m = m * 10 + std::uint64_t(*p - '0');
        ++digits;
    }
    if (p < end && *p == '.') {
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p, any = true) {
            --scale;
            if (m == 0 && *p == '0')
                continue;
            m = m * 10 + std::uint64_t(*p - '0');
            ++digits;
        }
    }
    if (!any || digits > 15)
        return nullptr;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool eneg = false;
        if (p < end && (*p == '+' || *p == '-'))
            eneg = *p++ == '-';
        int e = 0, ed = 0;
        for (; p < end && *p >= '0' && *p <= '9' && ed < 4; ++p, ++ed)
            e = e * 10 + (*p - '0');
        if (ed == 0)
            return nullptr;
        scale += eneg ? -e : e;
    }
    if (scale < -22 || scale > 22)
        return nullptr;
    double v = double(m);
    v = scale < 0 ? v / kPow10[-scale] : v * kPow10[scale];
    *out = neg ? -v : v;
    return p;
}

bool quickDecimal(const char* p, const char* end, double* out)
{
    return quickDecimalPrefix(p, end, out) == end;
}
bool doubleFromChars(const char* p, const char* end, double* out)
{
    if (quickDecimal(p, end, out))
        return true;
    auto res = std::from_chars(p, end, *out);
    return res.ec == std::errc() && res.ptr == end;
}

// The float nearest the decimal p..end, from its nearest double d.
float floatFromDouble(double d, const char* p, const char* end, bool* ok)
{
    float f = static_cast<float>(d);
    if (double(f) != d && std::isfinite(f)) {
        float g = std::nextafter(f, d > double(f) ? HUGE_VALF : -HUGE_VALF);
        if (std::isfinite(g) && (double(f) + double(g)) / 2 == d) {
            auto res = std::from_chars(p, end, f);
            *ok = res.ec == std::errc() && res.ptr == end;
        }
    }
    return f;
}

// A float through the faster double conversion. Rounding twice can differ from rounding once
// only when the double lies exactly halfway between two floats; those go the direct way.
bool floatFromChars(const char* p, const char* end, float* out)
{
    double d;
    if (!doubleFromChars(p, end, &d))
        return false;
    bool ok = true;
    float f = floatFromDouble(d, p, end, &ok);
    if (!ok)
        return false;
    *out = f;
    return true;
}

template <typename T>
bool parseWhole(const char* p, const char* end, T* out)
{
    bool ok = true;
    p = skipPlus(p, &ok);
    if (!ok)
        return false;
    T v{};
    if constexpr (std::is_same_v<T, float>) {
        if (!floatFromChars(p, end, &v))
            return false;
    } else if constexpr (std::is_same_v<T, double>) {
        if (!doubleFromChars(p, end, &v))
            return false;
    } else {
        auto res = std::from_chars(p, end, v);
        if (res.ec != std::errc() || res.ptr != end)
            return false;
    }
    *out = v;
    return true;
}

void copyWord(const char* p, const char* end, char* out)
{
    std::size_t n = std::size_t(end - p);
    if (n > 511)
        n = 511;
    std::memcpy(out, p, n);
    out[n] = '\0';
}

}  // namespace

int scanStarLine(const char* line, StarLineItems* it)
{
    const char* p = line;
    const char* const lineEnd = line + std::strlen(line);
    int count = 0;
    int di = 0, fi = 0;
    for (int k = 0; k < 22; ++k) {
        while (isSpace(*p))
            ++p;
        if (*p == '\0')
            return count == 0 ? -1 : count;
        // Most tokens are plain decimals: read them in one pass.
        if (kItemKinds[k] == Kind::Double || kItemKinds[k] == Kind::Float) {
            double d;
            const char* q = quickDecimalPrefix(p, lineEnd, &d);
            if (q && (*q == '\0' || isSpace(*q))) {
                bool ok = true;
                if (kItemKinds[k] == Kind::Double)
                    it->d[di++] = d;
                else
                    (k == 17 ? it->spNum : it->f[fi++]) = floatFromDouble(d, p, q, &ok);
                if (!ok)
                    return scanWithSscanf(line, it);
                p = q;
                ++count;
                continue;
            }
        }
        const char* end = p;
        while (*end && !isSpace(*end))
            ++end;
        bool ok = true;
        switch (kItemKinds[k]) {
        case Kind::Double:
            ok = parseWhole(p, end, &it->d[di++]);
            break;
        case Kind::Float:
            ok = parseWhole(p, end, k == 17 ? &it->spNum : &it->f[fi++]);
            break;
        case Kind::Int:
            ok = parseWhole(p, end, k == 19 ? &it->hd : &it->hic);
            break;
        case Kind::Word:
            copyWord(p, end, k == 16 ? it->spClass : k == 18 ? it->lumClass : it->nameWord);
            break;
        }
        // A token that is not one whole plain number: the formatted reading decides.
        if (!ok)
            return scanWithSscanf(line, it);
        p = end;
        ++count;
    }
    return count;
}

bool isValidStarItemCount(int count)
{
    return count == 3 || count == 4 || count == 7 || count == 10 || count == 11 || count == 12 ||
           (count >= 16 && count <= 22);
}
