#include <cmath>
#include <cstring>
#include <iterator>
#include <map>

#include "starlist/starlist.h"

namespace {

void setMapColor(StarObj& s, ColorRGBA c)
{
    s.mapColor[0] = c.r;
    s.mapColor[1] = c.g;
    s.mapColor[2] = c.b;
    s.mapColor[3] = c.a;
}

ColorRGBA mapColorOf(const StarObj& s)
{
    return ColorRGBA{s.mapColor[0], s.mapColor[1], s.mapColor[2], s.mapColor[3]};
}

// Records of known colour by colour index: for each distinct B-V the lowest record index.
// Finds the record nearest in B-V (single-precision difference), lowest index on ties, in
// log time, so that a catalogue full of unknown classes does not fill in quadratic time.
class KnownByBV {
public:
    void add(float bv, int index)
    {
        if (std::isnan(bv))
            return;
        auto it = byBV_.find(bv);
        if (it == byBV_.end())
            byBV_.emplace(bv, index);
        else if (index < it->second)
            it->second = index;
    }

    // -1 when no record is known.
    int nearest(float bv) const
    {
        if (byBV_.empty() || std::isnan(bv))
            return -1;
        auto above = byBV_.lower_bound(bv);
        float best = INFINITY;
        if (above != byBV_.end())
            best = std::fabs(bv - above->first);
        if (above != byBV_.begin())
            best = std::fmin(best, std::fabs(bv - std::prev(above)->first));
        // Differences rounded to float grow monotonically away from bv: every value whose
        // difference equals the best one lies next to it on one side or the other.
        int found = -1;
        for (auto it = above; it != byBV_.end() && std::fabs(bv - it->first) == best; ++it)
            found = pick(found, it->second);
        for (auto it = above; it != byBV_.begin();) {
            --it;
            if (std::fabs(bv - it->first) != best)
                break;
            found = pick(found, it->second);
        }
        return found;
    }

private:
    static int pick(int a, int b) { return a < 0 || b < a ? b : a; }
    std::map<float, int> byBV_;
};

}  // namespace

int StarList::loadColorMapBV(const char* file, float bvStart, float bvEnd)
{
    ColorMapBV* map = readColorMapBV(file, bvStart, bvEnd, allocFn, freeFn);
    if (!map) {
        // The map that worked before stays in place.
        std::fprintf(stderr, "Err: (loadColorMapBV) failed to load colormap [%s]\n", file);
        return -1;
    }
    freeColorMapBV(bvColorMap, freeFn);
    bvColorMap = map;
    params.color_map = _USE_BV_COLOR_MAP;
    params.bv_colormap_start = bvStart;
    params.bv_colormap_end = bvEnd;
    std::strncpy(params.bv_colormap_file, file, sizeof params.bv_colormap_file - 1);
    params.bv_colormap_file[sizeof params.bv_colormap_file - 1] = '\0';
    applyColorMap();
    return 1;
}

int StarList::loadColorMapSpType(const char* file)
{
    ColorMapSpType* map = readColorMapSpType(file, allocFn, freeFn);
    if (!map) {
        std::fprintf(stderr, "Err: (loadColorMapSpType) failed to load colormap [%s]\n", file);
        return -1;
    }
    freeColorMapSpType(spColorMap, freeFn);
    spColorMap = map;
    params.color_map = _USE_SPECTRAL_COLOR_MAP;
    std::strncpy(params.sp_colormap_file, file, sizeof params.sp_colormap_file - 1);
    params.sp_colormap_file[sizeof params.sp_colormap_file - 1] = '\0';
    applyColorMap();
    return 1;
}

int StarList::setWhichColorMap(int which)
{
    switch (which) {
    case _NO_COLOR_MAP:
        params.color_map = _NO_COLOR_MAP;
        return 1;
    case _USE_BV_COLOR_MAP:
        if (!bvColorMap) {
            std::fprintf(stderr, "Err: please call loadColorMapBV to setup the BV colormap first.\n");
            return -1;
        }
        params.color_map = _USE_BV_COLOR_MAP;
        return 1;
    case _USE_SPECTRAL_COLOR_MAP:
        if (!spColorMap) {
            std::fprintf(stderr, "Err: please call loadColorMapSpType to setup the SpType colormap first.\n");
            return -1;
        }
        params.color_map = _USE_SPECTRAL_COLOR_MAP;
        return 1;
    default:
        std::fprintf(stderr, "Err: unknown parameter for setWhichColorMap\n");
        std::fprintf(stderr,
                     "     input should be _NO_COLOR_MAP, _USE_BV_COLOR_MAP, or _USE_SPECTRAL_COLOR_MAP)\n");
        return -1;
    }
}

void StarList::applyColorMap()
{
    if (params.color_map == _USE_BV_COLOR_MAP && bvColorMap) {
        for (int i = 0; i < numStars; ++i)
            setMapColor(stars[i], lookupColorMapBV(bvColorMap, stars[i].bv));
        return;
    }
    if (params.color_map != _USE_SPECTRAL_COLOR_MAP || !spColorMap)
        return;

    KnownByBV known;
    for (int i = 0; i < numStars; ++i) {
        StarObj& s = stars[i];
        ColorRGBA c = lookupColorMapSpType(spColorMap, s.spClass, s.spNum, s.lumClass);
        setMapColor(s, c);
        if (!colorsEqual(c, kUnknownColor))
            known.add(s.bv, i);
    }
    // Unknown colours take the colour of the star nearest in B-V; a star filled here counts
    // as known for the stars after it.
    for (int i = 0; i < numStars; ++i) {
        StarObj& s = stars[i];
        if (!colorsEqual(mapColorOf(s), kUnknownColor))
            continue;
        const int from = known.nearest(s.bv);
        if (from < 0)
            continue;
        setMapColor(s, mapColorOf(stars[from]));
        known.add(s.bv, i);
    }
}
