#include "starlist/starline.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "foundation/textline.h"

namespace {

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

template <typename T>
bool parseWhole(const char* p, const char* end, T* out)
{
    bool ok = true;
    p = skipPlus(p, &ok);
    if (!ok)
        return false;
    T v{};
    auto res = std::from_chars(p, end, v);
    if (res.ec != std::errc() || res.ptr != end)
        return false;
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
    int count = 0;
    int di = 0, fi = 0;
    for (int k = 0; k < 22; ++k) {
        while (*p && isTextSpace(*p))
            ++p;
        if (*p == '\0')
            return count == 0 ? -1 : count;
        const char* end = p;
        while (*end && !isTextSpace(*end))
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
