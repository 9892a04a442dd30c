// The settings block as a whole: applying it, and its "Star Parameters" text form.

#include <strings.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/helpers.h"
#include "starlist/starlist.h"

namespace {

// Size of a file name field, 512 with the terminator. storeFileName takes its target as an array
// of exactly this size, so a file field of another length would not compile there.
constexpr std::size_t kNameSize = sizeof(StarParameter{}.constellation_file);

// Compares at most one field's length and respects case. It compares text, not files: "a.txt" and
// "./a.txt" count as different and lead to a new load.
bool sameName(const char* a, const char* b)
{
    return std::strncmp(a, b, kNameSize) == 0;
}

// The whole word must match, so "ON" equals "on" but "one" does not.
bool ieq(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}

// --- Reading ---

enum class LineResult { Ok, NotEnough, Format, Range, Input, Unknown };

// One setting line, split once: the value words come after the "=".
struct SettingLine {
    // Kept whole because the sscanf readers count words from its start: "%*s %*s" steps over the
    // key and the "=". The pointer leads into the line buffer of readStarParameter and holds for
    // one line only.
    const char* text;       // the whole trimmed line
    const char* dataDir;    // prefix of file names, null for none
    // Start of the value words, for readers that scan them again one by one. It has to be taken
    // before the first value word is scanned, since scanning moves the cursor on.
    const char* afterSign;  // the text after "="
    // Filled only when the line has a value; readSetting is not called otherwise, so its readers
    // may rely on it.
    char first[kTextLineSize];  // first value word
    // Indexed by spectral class; readSptype walks kNumSpClasses entries.
    const char (*classNames)[32];
};

// A file word joined with the data directory; a name that does not fit is refused.
bool storeFileName(char (&out)[kNameSize], const char* dataDir, const char* word)
{
    // Built in a local buffer first, so a refused name leaves out untouched.
    char joined[kNameSize];
    int n;
    if (dataDir && dataDir[0])
        n = std::snprintf(joined, sizeof joined, "%s/%s", dataDir, word);
    else
        n = std::snprintf(joined, sizeof joined, "%s", word);
    // snprintf returns the length it needed without the terminator. A 500-character directory, the
    // slash and an 11-character word need 512, which is refused because only 511 fit.
    if (n < 0 || std::size_t(n) >= sizeof joined)
        return false;
    std::memcpy(out, joined, sizeof joined);
    return true;
}

// The leading number of the first value word; a word that does not begin with one gives 0.
double leadingNumber(const char* word)
{
    // Text after the number is ignored: "0.5x" gives 0.5. Since a plain word gives 0, a setting
    // that must be above zero refuses such a word through its own range check.
    return std::strtod(word, nullptr);
}

// Reads the leading decimal integer and limits it to the range of int, so "99999999999" gives
// 2147483647 instead of a wrapped value. A word without a number gives 0.
int leadingInt(const char* word)
{
    const long v = std::strtol(word, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Both ends are included. NaN fails both comparisons and is therefore outside.
bool inUnit(double v)
{
    return v >= 0.0 && v <= 1.0;
}

// Reads the first value after the key and "=". When no number is found, out keeps its value and
// the line is reported as short.
LineResult readOneFloat(const SettingLine& l, float* out)
{
    return std::sscanf(l.text, "%*s %*s %f", out) == 1 ? LineResult::Ok : LineResult::NotEnough;
}

// "off" changes only the flag, so the limits stay for the next "on". For "on 10 25" the three
// skipped words are the key, the sign and "on"; the block is written only after both limits have
// passed.
LineResult readRange(const SettingLine& l, RangeSelection* r)
{
    if (ieq(l.first, "off")) {
        r->on = 0;
        return LineResult::Ok;
    }
    if (!ieq(l.first, "on"))
        return LineResult::Input;
    double lo, hi;
    if (std::sscanf(l.text, "%*s %*s %*s %lf %lf", &lo, &hi) != 2)
        return LineResult::NotEnough;
    // Written as a negation so that a NaN limit is refused too; lo > hi would let it through.
    // Equal limits are allowed.
    if (!(lo <= hi))
        return LineResult::Range;
    *r = RangeSelection{1, lo, hi};
    return LineResult::Ok;
}

// Handles "on G 2 5" and "off G". Each line touches one class, so a file can carry one line per
// class. The mode ignores case, while the class name must match exactly.
LineResult readSptype(const SettingLine& l, StarParameter& b)
{
    const char* cursor = l.afterSign;
    char mode[kTextLineSize], cls[kTextLineSize];
    if (scanWord(&cursor, mode, sizeof mode) == WordScan::None || scanWord(&cursor, cls, sizeof cls) == WordScan::None)
        return LineResult::NotEnough;
    int c = -1;
    for (int i = 0; i < kNumSpClasses; ++i) {
        if (std::strcmp(cls, l.classNames[i]) == 0)
            c = i;
    }
    if (c < 0)
        return LineResult::Input;
    if (ieq(mode, "off")) {
        // The range of the class is kept while it is off.
        b.Sptype_selection.on[c] = 0;
        return LineResult::Ok;
    }
    if (!ieq(mode, "on"))
        return LineResult::Input;
    double lo, hi;
    if (std::sscanf(l.text, "%*s %*s %*s %*s %lf %lf", &lo, &hi) != 2)
        return LineResult::NotEnough;
    // Order is tested on the numbers as given. The limiting below cannot reverse a pair that
    // passes here.
    if (!(lo <= hi))
        return LineResult::Range;
    // Limits are pulled into -1..10: "on G -5 20" is stored as -1 and 10, while 11 and 12 both
    // become 10.
    b.Sptype_selection.range[c][0] = static_cast<float>(lo < -1.0 ? -1.0 : lo > 10.0 ? 10.0 : lo);
    b.Sptype_selection.range[c][1] = static_cast<float>(hi < -1.0 ? -1.0 : hi > 10.0 ? 10.0 : hi);
    b.Sptype_selection.on[c] = 1;
    return LineResult::Ok;
}

// Takes two words, the line pattern first and the boundary pattern second. Both words must be
// present, even when only one pattern is to change.
LineResult readStipple(const SettingLine& l, StarParameter& b)
{
    const char* cursor = l.afterSign;
    char w[2][kTextLineSize];
    if (scanWord(&cursor, w[0], sizeof w[0]) == WordScan::None || scanWord(&cursor, w[1], sizeof w[1]) == WordScan::None)
        return LineResult::NotEnough;
    // The order of the pointers follows the order of the words on the line; swapping them would
    // exchange the two patterns.
    std::uint32_t* pattern[2] = {&b.constellation_stipple.line, &b.constellation_stipple.bound};
    for (int i = 0; i < 2; ++i) {
        unsigned int v;
        if (std::strcmp(w[i], "off") == 0)
            *pattern[i] = 0;
        else if (std::sscanf(w[i], "%x", &v) == 1)
            *pattern[i] = v;
        // any other word leaves that pattern as it was
    }
    return LineResult::Ok;
}

// Chooses one of three maps. In the two file cases the words and the name are checked before the
// block is touched, so the choice and its file change together. The file itself is loaded later,
// by setStarParameter.
LineResult readColorMap(const SettingLine& l, StarParameter& b)
{
    char file[kTextLineSize];
    if (std::strcmp(l.first, "no_colormap") == 0) {
        b.color_map = _NO_COLOR_MAP;
        return LineResult::Ok;
    }
    if (std::strcmp(l.first, "bv_colormap") == 0) {
        double start, end;
        // The width 511 leaves room for the terminator in a 512-byte buffer, so kTextLineSize must
        // not drop below 512 while this format stands. The three skipped words are the key, the
        // sign and "bv_colormap".
        if (std::sscanf(l.text, "%*s %*s %*s %511s %lf %lf", file, &start, &end) != 3)
            return LineResult::NotEnough;
        // Equal limits pass; reversed or NaN limits do not.
        if (!(start <= end))
            return LineResult::Range;
        if (!storeFileName(b.bv_colormap_file, l.dataDir, file))
            return LineResult::Input;
        b.color_map = _USE_BV_COLOR_MAP;
        b.bv_colormap_start = start;
        b.bv_colormap_end = end;
        return LineResult::Ok;
    }
    if (std::strcmp(l.first, "sp_colormap") == 0) {
        if (std::sscanf(l.text, "%*s %*s %*s %511s", file) != 1)
            return LineResult::NotEnough;
        if (!storeFileName(b.sp_colormap_file, l.dataDir, file))
            return LineResult::Input;
        b.color_map = _USE_SPECTRAL_COLOR_MAP;
        return LineResult::Ok;
    }
    return LineResult::Input;
}

LineResult readTextureSource(const SettingLine& l, StarParameter& b)
{
    // The index of each word is the value stored, so the order must stay that of kTextureSourceNo
    // to kTextureSourceFFT. File is handled apart because it needs a second word.
    static const char* const kinds[] = {"No", "Airy", "Gauss", "FFT"};
    for (int i = 0; i < 4; ++i) {
        if (ieq(l.first, kinds[i])) {
            b.texture_source = i;
            return LineResult::Ok;
        }
    }
    if (!ieq(l.first, "File"))
        return LineResult::Input;
    char file[kTextLineSize];
    if (std::sscanf(l.text, "%*s %*s %*s %511s", file) != 1)
        return LineResult::NotEnough;
    if (!storeFileName(b.texture_file, l.dataDir, file))
        return LineResult::Input;
    // Set after the name has been stored, so the File source is not chosen with a name that did
    // not fit.
    b.texture_source = kTextureSourceFile;
    return LineResult::Ok;
}

// Pairs the text form of a GL filter with its value. The reader searches the tables by name;
// minFilterName searches the first one by value.
struct NamedFilter {
    const char* name;
    GLenum value;
};

// A minifying filter may use mipmaps, hence six names here against two for magnifying, where GL
// accepts only the plain pair.
constexpr NamedFilter kMinFilters[] = {
    {"GL_LINEAR_MIPMAP_LINEAR", GL_LINEAR_MIPMAP_LINEAR},
    {"GL_LINEAR_MIPMAP_NEAREST", GL_LINEAR_MIPMAP_NEAREST},
    {"GL_NEAREST_MIPMAP_LINEAR", GL_NEAREST_MIPMAP_LINEAR},
    {"GL_NEAREST_MIPMAP_NEAREST", GL_NEAREST_MIPMAP_NEAREST},
    {"GL_LINEAR", GL_LINEAR},
    {"GL_NEAREST", GL_NEAREST},
};
constexpr NamedFilter kMagFilters[] = {{"GL_LINEAR", GL_LINEAR}, {"GL_NEAREST", GL_NEAREST}};

// The table length is deduced from the argument, so a new entry needs no count changed. Names are
// compared with case, and out keeps its value when none matches.
template <std::size_t N>
LineResult readFilter(const char* word, const NamedFilter (&names)[N], GLenum* out)
{
    for (const NamedFilter& f : names) {
        if (std::strcmp(word, f.name) == 0) {
            *out = f.value;
            return LineResult::Ok;
        }
    }
    return LineResult::Input;
}

// Treats one setting line; key is the first word, compared ignoring case.
LineResult readSetting(const char* key, const SettingLine& l, StarParameter& b)
{
    // Worked out before the key is known. For settings whose value is a word it is merely not
    // used.
    const double num = leadingNumber(l.first);
    // Turns a test into a result. Several branches store first and test afterwards, which is sound
    // only because readStarParameter drops the whole working block as soon as one line fails.
    auto check = [](bool ok, LineResult bad) { return ok ? LineResult::Ok : bad; };

    if (ieq(key, "constellation_file"))
        return check(storeFileName(b.constellation_file, l.dataDir, l.first), LineResult::Input);
    if (ieq(key, "constellation_colors")) {
        // All eight numbers are read into a local array first, so a line with seven leaves both
        // colours and the flag alone. The first four are the line colour, the last four the
        // boundary colour.
        float v[8];
        if (std::sscanf(l.text, "%*s %*s %f %f %f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                        &v[7]) != 8)
            return LineResult::NotEnough;
        b.constellation_colors.set = true;
        std::memcpy(b.constellation_colors.line, v, sizeof b.constellation_colors.line);
        std::memcpy(b.constellation_colors.bound, v + 4, sizeof b.constellation_colors.bound);
        return LineResult::Ok;
    }
    if (ieq(key, "constellation_width")) {
        float line, bound;
        if (std::sscanf(l.text, "%*s %*s %f %f", &line, &bound) != 2)
            return LineResult::NotEnough;
        // The flag tells setStarParameter that these widths are wanted; without it they would not
        // be applied.
        b.constellation_width.set = true;
        b.constellation_width.line = line;
        b.constellation_width.bound = bound;
        return LineResult::Ok;
    }
    if (ieq(key, "constellation_stipple"))
        return readStipple(l, b);
    if (ieq(key, "label_scale"))
        return readOneFloat(l, &b.label_scale);
    if (ieq(key, "extrasolar_planet_file"))
        return check(storeFileName(b.extrasolar_planet_file, l.dataDir, l.first), LineResult::Input);
    if (ieq(key, "extrasolar_planet_orbit_scale"))
        return readOneFloat(l, &b.extrasolar_planet_orbit_scale);
    if (ieq(key, "zRange_selection"))
        return readRange(l, &b.zRange_selection);
    if (ieq(key, "Vmag_Range_selection"))
        return readRange(l, &b.Vmag_Range_selection);
    if (ieq(key, "Absmag_Range_selection"))
        return readRange(l, &b.Absmag_Range_selection);
    if (ieq(key, "Sptype_selection"))
        return readSptype(l, b);
    if (ieq(key, "color_map"))
        return readColorMap(l, b);
    if (ieq(key, "pxsizeTex")) {
        const int v = leadingInt(l.first);
        if (v < 0)
            return LineResult::Input;
        b.pxsizeTex = v;
        return LineResult::Ok;
    }
    if (ieq(key, "texSize") || ieq(key, "texScale")) {
        // Zero is allowed, while negative numbers and NaN are refused.
        if (!(num >= 0.0))
            return LineResult::Input;
        (ieq(key, "texSize") ? b.texSize : b.texScale) = num;
        return LineResult::Ok;
    }
    if (ieq(key, "texParaMinFilter"))
        return readFilter(l.first, kMinFilters, &b.texParaMinFilter);
    if (ieq(key, "texParaMagFilter"))
        return readFilter(l.first, kMagFilters, &b.texParaMagFilter);
    if (ieq(key, "filterSize") || ieq(key, "filterCutoff")) {
        // Narrowed before the test, so the value checked is the one stored: 1.00000001 becomes
        // 1.0f and passes.
        const float v = static_cast<float>(num);
        if (!inUnit(v))
            return LineResult::Range;
        (ieq(key, "filterSize") ? b.filterSize : b.filterCutoff) = v;
        return LineResult::Ok;
    }
    if (ieq(key, "filterExp")) {
        b.filterExp = static_cast<float>(num);
        return check(b.filterExp > 0.0f, LineResult::Input);
    }
    if (ieq(key, "filterOrder")) {
        b.filterOrder = static_cast<float>(num);
        return check(b.filterOrder >= 0.0f, LineResult::Input);
    }
    if (ieq(key, "filterRGB")) {
        float v[3];
        if (std::sscanf(l.text, "%*s %*s %f %f %f", &v[0], &v[1], &v[2]) != 3)
            return LineResult::NotEnough;
        // One component out of range refuses all three, so a colour is not taken in part.
        if (!inUnit(v[0]) || !inUnit(v[1]) || !inUnit(v[2]))
            return LineResult::Range;
        std::memcpy(b.filterRGB, v, sizeof v);
        return LineResult::Ok;
    }
    if (ieq(key, "telescopeDiam")) {
        b.telescopeDiam = static_cast<float>(num);
        return check(b.telescopeDiam > 0.0f, LineResult::Input);
    }
    if (ieq(key, "filterType")) {
        static const char* const types[] = {"square", "circular", "buttonworth"};
        for (int i = 0; i < 3; ++i) {
            if (ieq(l.first, types[i])) {
                // The filter constants start at 1, hence the offset: "square" at index 0 gives 1
                // and "buttonworth" at index 2 gives 3. The words must stay in the order of the
                // constants.
                b.filterType = i + 1;
                return LineResult::Ok;
            }
        }
        return LineResult::Input;
    }
    if (ieq(key, "texture_source"))
        return readTextureSource(l, b);
    if (ieq(key, "exposure") || ieq(key, "tuneIntensity") || ieq(key, "starScale")) {
        // The test runs on the float: 1e-60 is positive as a double but becomes 0 here and is
        // refused.
        const float v = static_cast<float>(num);
        if (!(v > 0.0f))
            return LineResult::Input;
        (ieq(key, "exposure") ? b.exposure : ieq(key, "starScale") ? b.starScale : b.tuneIntensity) = v;
        return LineResult::Ok;
    }
    if (ieq(key, "vmagMin")) {
        const float v = static_cast<float>(num);
        // Both ends are allowed, and the negated form keeps NaN out.
        if (!(v >= -10.0f && v <= 20.0f))
            return LineResult::Range;
        b.vmagMin = v;
        return LineResult::Ok;
    }
    if (ieq(key, "starAtYear")) {
        // Any year that fits an int is accepted, negative ones included; a word without a number
        // gives year 0.
        b.starAtYear = leadingInt(l.first);
        return LineResult::Ok;
    }
    if (ieq(key, "datasetAtYear")) {
        b.datasetAtYear = leadingInt(l.first);
        return LineResult::Ok;
    }
    if (ieq(key, "LSR_KM")) {
        double v[3];
        if (std::sscanf(l.text, "%*s %*s %lf %lf %lf", &v[0], &v[1], &v[2]) != 3)
            return LineResult::NotEnough;
        std::memcpy(b.LSR_KM, v, sizeof v);
        return LineResult::Ok;
    }
    // Another way to write LSR_KM, as a direction in degrees and a speed. Both keys fill the same
    // field, so when a file has both, the later line stands.
    if (ieq(key, "LSR_LB_SPEED")) {
        double lDeg, bDeg, speed;
        if (std::sscanf(l.text, "%*s %*s %lf %lf %lf", &lDeg, &bDeg, &speed) != 3)
            return LineResult::NotEnough;
        const float lr = static_cast<float>(lDeg * M_PI / 180.0);
        const float br = static_cast<float>(bDeg * M_PI / 180.0);
        // The angles form a unit vector that is scaled by the speed, so the result has that
        // length. For 90, 0 and 20 it is about (0, 20, 0).
        b.LSR_KM[0] = speed * double(std::cos(br) * std::cos(lr));
        b.LSR_KM[1] = speed * double(std::cos(br) * std::sin(lr));
        b.LSR_KM[2] = speed * double(std::sin(br));
        return LineResult::Ok;
    }
    return LineResult::Unknown;
}

}  // namespace

// Hands out a copy. Changes made to it take effect once the block is passed to setStarParameter.
StarParameter StarList::getStarParameter()
{
    return params;
}

// Reads a whole settings file and applies it in one go. A file that cannot be opened, a wrong
// header or the first bad line gives -1 with nothing applied; otherwise the result is 1. The flag
// quiet silences the messages about the null name, the opening and the header, but not those about
// single lines.
int StarList::readStarParameter(const char* file, const char* dataDir, bool quiet)
{
    if (!file) {
        if (!quiet)
            std::fprintf(stderr, "Err: (NULL) input for readStarParameter\n");
        return -1;
    }
    std::FILE* fp = std::fopen(file, "r");
    if (!fp) {
        if (!quiet)
            std::fprintf(stderr, "Err: fail to open [%s] in readStarParameter\n", file);
        return -1;
    }

    // Starts from the current settings, so keys that the file leaves out keep their value. All
    // lines write here and params stays untouched until the file has been read to its end.
    StarParameter work = params;
    // One character more than a line may hold shows a line that is too long.
    char line[kTextLineSize + 1];
    int lineNo = 0;
    // Only the first 15 characters count, ignoring case, so text after the title or a longer rule
    // is accepted. The second line is not read when the first one fails.
    bool header = readTextLine(fp, line, sizeof line, &lineNo) && strncasecmp(line, "Star Parameters", 15) == 0;
    header = header && readTextLine(fp, line, sizeof line, &lineNo) && strncasecmp(line, "---------------", 15) == 0;
    if (!header) {
        if (!quiet)
            std::fprintf(stderr, "Err: invalid header in star parameter file [%s]\n", file);
        std::fclose(fp);
        return -1;
    }

    while (readTextLine(fp, line, sizeof line, &lineNo)) {
        // Trimming comes before the length test, so what it removes does not make a line too long.
        trimTrailingText(line);
        if (isCommentText(line) || isBlankText(line))
            continue;

        SettingLine l;
        l.text = line;
        l.dataDir = dataDir;
        l.classNames = spClassNames;
        char key[kTextLineSize], sign[kTextLineSize];
        const char* cursor = line;
        LineResult r = LineResult::Ok;
        // A usable line has at most kTextLineSize - 1 characters. The buffer holds one more, and a
        // length of kTextLineSize therefore means that the line was too long.
        const bool tooLong = std::strlen(line) >= kTextLineSize;
        if (scanWord(&cursor, key, sizeof key) == WordScan::None ||
            scanWord(&cursor, sign, sizeof sign) == WordScan::None)
            r = LineResult::NotEnough;
        else if (std::strcmp(sign, "=") != 0)
            r = LineResult::Format;
        else if (tooLong)
            r = LineResult::Input;
        else {
            l.afterSign = cursor;
            // "=" and nothing else: the setting stays as it is.
            if (scanWord(&cursor, l.first, sizeof l.first) != WordScan::None)
                r = readSetting(key, l, work);
        }

        // Cut back to the permitted length for the message below.
        if (tooLong)
            line[kTextLineSize - 1] = '\0';
        switch (r) {
        case LineResult::Ok:
            // Continues the while loop, not the switch. The other cases break out to the common
            // exit, which closes the file and gives up at the first bad line.
            continue;
        case LineResult::NotEnough:
            std::fprintf(stderr, "Err(StarList::readStarParameter): (line %d)\n\tnot enough input argument in line [%s]\n",
                         lineNo, line);
            break;
        case LineResult::Format:
            std::fprintf(stderr, "Err(StarList::readStarParameter): (line %d)\n\tinvalid data line format in line [%s]\n",
                         lineNo, line);
            break;
        case LineResult::Range:
            std::fprintf(stderr, "Err(StarList::readStarParameter): (line %d)\n\tinvalid data range in line [%s]\n",
                         lineNo, line);
            break;
        case LineResult::Input:
            std::fprintf(stderr, "Err(StarList::readStarParameter): (line %d)\n\tinvalid data input in line [%s]\n",
                         lineNo, line);
            break;
        case LineResult::Unknown:
            std::fprintf(stderr,
                         "Err(StarList::readStarParameter): (line %d)\n\tunknown identifier [%s] in line [%s]\n",
                         lineNo, key, line);
            break;
        }
        std::fclose(fp);
        return -1;
    }
    std::fclose(fp);

    // The file was read whole: a setting that a setter refuses has been reported by
    // setStarParameter, and the scene must not take the file for unreadable.
    setStarParameter(work);
    return 1;
}

// Brings the running settings to those of p step by step, mostly by comparing each with its
// current value and calling the setter where they differ. A refusal is reported and turns the
// result to -1, yet the later steps still run and the earlier ones stay applied. The block comes
// by value, so setters that change params do not alter what is still to be compared.
int StarList::setStarParameter(StarParameter p)
{
    // A reference to the live settings: a write to cur is a write to params and takes effect at
    // once, without a setter's checks.
    StarParameter& cur = params;
    int result = 1;
    auto refused = [&result](const char* key) {
        std::fprintf(stderr, "Err (StarList::setStarParameter): the setting [%s] was refused\n", key);
        result = -1;
    };
    // The setter has already run when this is entered; r is its result. Anything but 1 counts as a
    // refusal, so a setter used here must return 1 on success.
    auto apply = [&refused](int r, const char* key) {
        if (r != 1)
            refused(key);
    };

    // 1.
    if (!sameName(p.constellation_file, cur.constellation_file) && p.constellation_file[0] != '\0')
        apply(loadConstellation(p.constellation_file), "constellation_file");

    // 2, 3. Colours and widths, also when changed under a flag that stays set.
    const auto& pc = p.constellation_colors;
    // Compared byte by byte, and applied also when the colours are equal but the flag was clear.
    if (pc.set) {
        if (!cur.constellation_colors.set || std::memcmp(pc.line, cur.constellation_colors.line, sizeof pc.line) != 0 ||
            std::memcmp(pc.bound, cur.constellation_colors.bound, sizeof pc.bound) != 0)
            apply(setConstellationColors(pc.line, pc.bound), "constellation_colors");
    } else {
        // Only the flag is cleared and the colours stay. When the flag comes back, the setter is
        // called even for the same colours.
        cur.constellation_colors.set = false;
    }
    const auto& pw = p.constellation_width;
    if (pw.set) {
        if (!cur.constellation_width.set || pw.line != cur.constellation_width.line ||
            pw.bound != cur.constellation_width.bound)
            apply(setConstellationLineWidth(pw.line, pw.bound), "constellation_width");
    } else {
        cur.constellation_width.set = false;
    }

    // 4, 5.
    if (p.constellation_stipple.line != cur.constellation_stipple.line ||
        p.constellation_stipple.bound != cur.constellation_stipple.bound)
        apply(setConstellationStipple(static_cast<int>(p.constellation_stipple.line),
                                      static_cast<int>(p.constellation_stipple.bound)),
              "constellation_stipple");
    if (p.label_scale != cur.label_scale)
        apply(setLabelScale(p.label_scale), "label_scale");

    // 6.
    if (!sameName(p.extrasolar_planet_file, cur.extrasolar_planet_file) && p.extrasolar_planet_file[0] != '\0')
        apply(loadExtrasolarPlanets(p.extrasolar_planet_file), "extrasolar_planet_file");

    // 7.
    if (p.extrasolar_planet_orbit_scale != cur.extrasolar_planet_orbit_scale)
        apply(setExtrasolarPlanetOrbitScale(p.extrasolar_planet_orbit_scale), "extrasolar_planet_orbit_scale");

    // 8. A window that is off is kept for the next time it is turned on.
    auto applyRange = [&](const char* key, const RangeSelection& want, RangeSelection& have,
                          int (StarList::*on)(double, double), void (StarList::*off)()) {
        // Both limits go to the setter together, even if just one differs. A window that is
        // already on with equal limits causes no call.
        if (want.on) {
            if (!have.on || want.min != have.min || want.max != have.max)
                apply((this->*on)(want.min, want.max), key);
            return;
        }
        if (have.on)
            (this->*off)();
        // Stored directly, since the on-setter would turn the window on. From on 10..25 to off
        // 12..20, the window is first switched off and then holds 12 and 20.
        if (want.min != have.min || want.max != have.max) {
            // A reversed or NaN window is refused and the old limits stay.
            if (want.min <= want.max) {
                have.min = want.min;
                have.max = want.max;
            } else {
                refused(key);
            }
        }
    };
    applyRange("zRange_selection", p.zRange_selection, cur.zRange_selection, &StarList::setZRangeOn,
               &StarList::setZRangeOff);
    applyRange("Vmag_Range_selection", p.Vmag_Range_selection, cur.Vmag_Range_selection, &StarList::setVMagRangeOn,
               &StarList::setVMagRangeOff);
    applyRange("Absmag_Range_selection", p.Absmag_Range_selection, cur.Absmag_Range_selection,
               &StarList::setAbsMagRangeOn, &StarList::setAbsMagRangeOff);

    // 9.
    for (int c = 0; c < kNumSpClasses; ++c) {
        const float* want = p.Sptype_selection.range[c];
        // Points into params, so the assignments below change the live range of class c.
        float* have = cur.Sptype_selection.range[c];
        const bool rangeDiffers = want[0] != have[0] || want[1] != have[1];
        if (p.Sptype_selection.on[c]) {
            // Same rule as for the windows above, class by class. One refused class does not keep
            // the others from being applied.
            if (!cur.Sptype_selection.on[c] || rangeDiffers)
                apply(setSptypeRangeOn(c, want[0], want[1]), "Sptype_selection");
            continue;
        }
        if (cur.Sptype_selection.on[c])
            apply(setSptypeRangeOff(c), "Sptype_selection");
        // The range of a class that is off is stored without turning the class on.
        if (rangeDiffers) {
            if (want[0] <= want[1]) {
                have[0] = want[0];
                have[1] = want[1];
            } else {
                refused("Sptype_selection");
            }
        }
    }

    // 10. A map that fails to load leaves the choice as it was.
    const int choiceBefore = cur.color_map;
    switch (p.color_map) {
    case _NO_COLOR_MAP:
        if (cur.color_map != _NO_COLOR_MAP)
            apply(setWhichColorMap(_NO_COLOR_MAP), "color_map");
        break;
    case _USE_BV_COLOR_MAP:
        // The table counts as current only when the file name and both B-V limits agree; then a
        // change of choice is enough and nothing is read from disk.
        if (sameName(p.bv_colormap_file, cur.bv_colormap_file) && p.bv_colormap_start == cur.bv_colormap_start &&
            p.bv_colormap_end == cur.bv_colormap_end) {
            if (cur.color_map != _USE_BV_COLOR_MAP)
                apply(setWhichColorMap(_USE_BV_COLOR_MAP), "color_map");
        } else {
            // The choice is already the new one while the loader runs. If the loader fails, the
            // earlier choice is restored before the refusal is reported.
            cur.color_map = _USE_BV_COLOR_MAP;
            if (p.bv_colormap_file[0] != '\0' &&
                loadColorMapBV(p.bv_colormap_file, static_cast<float>(p.bv_colormap_start),
                               static_cast<float>(p.bv_colormap_end)) != 1) {
                cur.color_map = choiceBefore;
                refused("color_map");
            }
        }
        break;
    case _USE_SPECTRAL_COLOR_MAP:
        // This map has no limits, so the name alone decides whether its file is loaded.
        if (sameName(p.sp_colormap_file, cur.sp_colormap_file)) {
            if (cur.color_map != _USE_SPECTRAL_COLOR_MAP)
                apply(setWhichColorMap(_USE_SPECTRAL_COLOR_MAP), "color_map");
        } else {
            cur.color_map = _USE_SPECTRAL_COLOR_MAP;
            if (p.sp_colormap_file[0] != '\0' && loadColorMapSpType(p.sp_colormap_file) != 1) {
                cur.color_map = choiceBefore;
                refused("color_map");
            }
        }
        break;
    default:
        // A value outside the three constants is left to setWhichColorMap to judge, and its result
        // is reported like that of any other setter.
        apply(setWhichColorMap(p.color_map), "color_map");
        break;
    }

    // 11-14.
    if (p.pxsizeTex != cur.pxsizeTex)
        apply(setPXsizeTex(p.pxsizeTex), "pxsizeTex");
    // Only stored here; step 15 passes the size on when it calls setStarTextureFile.
    if (p.texSize != cur.texSize)
        cur.texSize = p.texSize;
    if (p.texScale != cur.texScale)
        apply(setStarTextureScale(p.texScale), "texScale");
    // Called without a comparison, so both filters are set on every pass, even when the block has
    // not changed.
    apply(setStarTextureParaFilter(static_cast<int>(p.texParaMinFilter), static_cast<int>(p.texParaMagFilter)),
          "texParaMinFilter/texParaMagFilter");

    // 15. The block's source is taken also when only the source differs; No turns the texture
    // off. The parameters that the source's setter does not take are kept as given.
    const bool sourceDiffers = p.texture_source != cur.texture_source;
    // All differences are taken before the switch. A texture setter that stores its parameters in
    // params would otherwise make them look unchanged afterwards.
    const bool sizeDiffers = p.filterSize != cur.filterSize;
    const bool cutoffDiffers = p.filterCutoff != cur.filterCutoff;
    const bool diamDiffers = p.telescopeDiam != cur.telescopeDiam;
    const bool fftDiffers = sizeDiffers || cutoffDiffers || p.filterExp != cur.filterExp ||
                            p.filterOrder != cur.filterOrder ||
                            std::memcmp(p.filterRGB, cur.filterRGB, sizeof p.filterRGB) != 0 ||
                            p.filterType != cur.filterType;
    const bool fileDiffers = !sameName(p.texture_file, cur.texture_file);
    // These mark the parameters that belong to the chosen source's setter. They are set even when
    // that setter is not called or refuses, so the code below does not store a value behind its
    // back.
    bool tookFilter = false, tookDiam = false, tookFFT = false, tookFile = false;
    switch (p.texture_source) {
    case kTextureSourceNo:
        if (sourceDiffers) {
            // Needs the GL context that owns the texture to be current.
            if (starTexture != 0)
                glDeleteTextures(1, &starTexture);
            // Cleared so that the name is not deleted a second time, when GL may already have
            // given it to another texture.
            starTexture = 0;
            cur.texture_source = kTextureSourceNo;
        }
        break;
    case kTextureSourceAiry:
        // Airy depends on size, cutoff and telescope diameter; a change in any of them, or of the
        // source, calls the setter again. Exponent, order, RGB and type are not used by this call
        // and are merely kept below.
        tookFilter = tookDiam = true;
        if (sourceDiffers || sizeDiffers || cutoffDiffers || diamDiffers)
            apply(setStarTextureAiry(p.filterSize, p.filterCutoff, p.telescopeDiam), "texture_source");
        break;
    case kTextureSourceGauss:
        tookFilter = true;
        if (sourceDiffers || sizeDiffers || cutoffDiffers)
            apply(setStarTextureGauss(p.filterSize, p.filterCutoff), "texture_source");
        break;
    case kTextureSourceFFT:
        // FFT takes all the filter parameters but not the telescope diameter, which is therefore
        // still stored by keep.
        tookFilter = tookFFT = true;
        if (sourceDiffers || fftDiffers)
            apply(setStarTextureFFT(p.filterSize, p.filterExp, p.filterCutoff, p.filterOrder, p.filterRGB,
                                    p.filterType),
                  "texture_source");
        break;
    case kTextureSourceFile:
        tookFile = true;
        if (sourceDiffers || fileDiffers)
            apply(setStarTextureFile(p.texture_file, p.texSize), "texture_source");
        break;
    default:
        // The current source stays. As no flag is set, the parameters are still checked and kept
        // one by one.
        refused("texture_source");
        break;
    }
    // Stores a parameter that no texture setter takes in this pass. An unchanged value is skipped
    // before it is judged, so only a new value can be refused; store holds the assignment for its
    // field.
    auto keep = [&](bool differs, bool valid, const char* key, auto store) {
        if (!differs)
            return;
        if (valid)
            store();
        else
            refused(key);
    };
    // With No or File as source the size and cutoff are only remembered. Choosing Airy, Gauss or
    // FFT later passes them on, because the change of source alone triggers the setter.
    if (!tookFilter) {
        keep(sizeDiffers, inUnit(p.filterSize), "filterSize", [&] { cur.filterSize = p.filterSize; });
        keep(cutoffDiffers, inUnit(p.filterCutoff), "filterCutoff", [&] { cur.filterCutoff = p.filterCutoff; });
    }
    if (!tookDiam)
        keep(diamDiffers, p.telescopeDiam > 0.0f, "telescopeDiam", [&] { cur.telescopeDiam = p.telescopeDiam; });
    if (!tookFFT) {
        keep(p.filterExp != cur.filterExp, p.filterExp > 0.0f, "filterExp", [&] { cur.filterExp = p.filterExp; });
        keep(p.filterOrder != cur.filterOrder, p.filterOrder >= 0.0f, "filterOrder",
             [&] { cur.filterOrder = p.filterOrder; });
        keep(std::memcmp(p.filterRGB, cur.filterRGB, sizeof p.filterRGB) != 0,
             inUnit(p.filterRGB[0]) && inUnit(p.filterRGB[1]) && inUnit(p.filterRGB[2]), "filterRGB",
             [&] { std::memcpy(cur.filterRGB, p.filterRGB, sizeof p.filterRGB); });
        // Only the three filter constants, 1 to 3, are accepted.
        keep(p.filterType != cur.filterType, p.filterType >= _STAR_FILTER_SQUARE && p.filterType <= _STAR_FILTER_BUTTERWORTH,
             "filterType", [&] { cur.filterType = p.filterType; });
    }
    // The name is kept without opening the file. It is loaded once the source becomes File.
    if (!tookFile)
        keep(fileDiffers, true, "texture_file", [&] { std::memcpy(cur.texture_file, p.texture_file, kNameSize); });

    // 16-18.
    if (p.exposure != cur.exposure)
        apply(setExposure(p.exposure), "exposure");
    if (p.tuneIntensity != cur.tuneIntensity)
        apply(setTuneIntensity(p.tuneIntensity), "tuneIntensity");
    if (p.starScale != cur.starScale)
        apply(setStarScale(p.starScale), "starScale");
    if (p.vmagMin != cur.vmagMin)
        apply(setVMagMin(p.vmagMin), "vmagMin");
    // Each year setter rebuilds the positions, so changing both does it twice and the second
    // result stands. From 1991/1991 to 2100/2000 the span is first 109 years and then 100.
    if (p.starAtYear != cur.starAtYear)
        setStarAtYear(p.starAtYear);
    if (p.datasetAtYear != cur.datasetAtYear)
        setDatasetAtYear(p.datasetAtYear);
    bool lsrDiffers = false;
    // Differences up to 1e-7 km/s count as equal. The negated test makes NaN count as a change, so
    // that it reaches setLSR instead of being passed over.
    for (int k = 0; k < 3; ++k)
        lsrDiffers = lsrDiffers || !(std::fabs(p.LSR_KM[k] - cur.LSR_KM[k]) <= 1e-7);
    if (lsrDiffers)
        apply(setLSR(p.LSR_KM), "LSR_KM");
    return result;
}

// --- Writing ---

namespace {

// Finds the name that readFilter accepts for this value. A value outside the table is written as
// the default filter, so the file stays readable.
const char* minFilterName(GLenum f)
{
    for (const NamedFilter& n : kMinFilters) {
        if (n.value == f)
            return n.name;
    }
    return "GL_LINEAR_MIPMAP_LINEAR";
}

// Anything but GL_NEAREST is written as GL_LINEAR, the default, which covers unknown values too.
const char* magFilterName(GLenum f)
{
    return f == GL_NEAREST ? "GL_NEAREST" : "GL_LINEAR";
}

// The limits of a window that is off are not written; when read back, "off" leaves the limits of
// the reading list as they are. The head may carry padding, since the reader splits at blanks.
void writeRange(std::FILE* fp, const char* head, const RangeSelection& r)
{
    if (r.on)
        std::fprintf(fp, "%s = on %f %f\n", head, r.min, r.max);
    else
        std::fprintf(fp, "%s = off\n", head);
}

}  // namespace

// Writes the block in the form that readStarParameter takes: the same two header lines, one
// setting per line and "=" standing alone. A key renamed here must be renamed in readSetting as
// well. Numbers carry six decimals, so 0.0000004 comes out as 0.000000.
int StarList::writeStarParameterBlock(std::FILE* fp, StarParameter b)
{
    std::fprintf(fp, "Star Parameters\n");
    std::fprintf(fp, "---------------\n");
    std::fprintf(fp, "\n");
    // The note about editing is left out on the standard streams, where the text is only looked
    // at.
    if (fp != stdout && fp != stderr) {
        std::fprintf(fp, "# NOTE : identifier names is important while order is not important (only edit)\n");
        std::fprintf(fp, "\n");
        std::fprintf(fp, "\n");
    }

    std::fprintf(fp, "# constellation lines\n");
    std::fprintf(fp, "# - file for the constellation information\n");
    std::fprintf(fp, "# - color for constellation line and boundary:\t   <RGBA> <RGBA>\n");
    std::fprintf(fp, "# - linewidth for constellation line and boundary: %%d %%d\n");
    // The escaped question marks keep two of them from standing before ">", which older C++
    // standards read as a trigraph for a closing brace.
    std::fprintf(fp, "# - stipple for constellation line and boundary:   off/<0x?\?\?\?> off/<0x?\?\?\?>\n");
    // File names go out as stored, with any data directory already joined, so a null dataDir gives
    // the same name when the file is read. An unset name leaves the value empty, which the reader
    // takes as no change.
    if (b.constellation_file[0] != '\0')
        std::fprintf(fp, "constellation_file    = %s\n", b.constellation_file);
    else
        std::fprintf(fp, "constellation_file    = \n");
    const auto& c = b.constellation_colors;
    // Unset colours give a key without a value. Writing zeros instead would turn the flag on when
    // the file is read.
    if (c.set)
        std::fprintf(fp, "constellation_colors  = %f %f %f %f %f %f %f %f\n", c.line[0], c.line[1], c.line[2],
                     c.line[3], c.bound[0], c.bound[1], c.bound[2], c.bound[3]);
    else
        std::fprintf(fp, "constellation_colors  =\n");
    if (b.constellation_width.set)
        std::fprintf(fp, "constellation_width   = %f %f\n", b.constellation_width.line, b.constellation_width.bound);
    else
        std::fprintf(fp, "constellation_width =\n");
    std::fprintf(fp, "constellation_stipple =");
    // The prefix is accepted by the reader's hexadecimal scan. Zero must be written as a word
    // because both patterns have to be present on the line.
    if (b.constellation_stipple.line)
        std::fprintf(fp, " 0x%x", b.constellation_stipple.line);
    else
        std::fprintf(fp, " off");
    if (b.constellation_stipple.bound)
        std::fprintf(fp, " 0x%x\n", b.constellation_stipple.bound);
    else
        std::fprintf(fp, " off\n");

    std::fprintf(fp, "\n");
    std::fprintf(fp, "# label scale (scale factor for text label in constellation, extrasolar planet, etc)\n");
    std::fprintf(fp, "label_scale = %f\n", b.label_scale);
    std::fprintf(fp, "\n");
    std::fprintf(fp, "# extrasolar Planet Catalog\n");
    if (b.extrasolar_planet_file[0] != '\0')
        std::fprintf(fp, "extrasolar_planet_file        = %s\n", b.extrasolar_planet_file);
    else
        std::fprintf(fp, "extrasolar_planet_file        = \n");
    std::fprintf(fp, "extrasolar_planet_orbit_scale = %f\n", b.extrasolar_planet_orbit_scale);
    std::fprintf(fp, "\n");

    std::fprintf(fp, "# star selection criteria [on/off] followed by the range\n");
    writeRange(fp, "zRange_selection    ", b.zRange_selection);
    writeRange(fp, "Vmag_Range_selection", b.Vmag_Range_selection);
    writeRange(fp, "Absmag_Range_selection", b.Absmag_Range_selection);
    // One line per class under the same key, which works because each line changes only the class
    // it names.
    for (int k = 0; k < kNumSpClasses; ++k) {
        if (b.Sptype_selection.on[k])
            std::fprintf(fp, "Sptype_selection     = on %s %f %f\n", spClassNames[k], b.Sptype_selection.range[k][0],
                         b.Sptype_selection.range[k][1]);
        else
            std::fprintf(fp, "Sptype_selection     = off %s\n", spClassNames[k]);
    }
    std::fprintf(fp, "\n");

    std::fprintf(fp, "# color Map\n");
    std::fprintf(fp, "# - [no_colormap] or\n");
    std::fprintf(fp, "# - [bv_colormap <file> <bv-start> <bv-end>] or\n");
    std::fprintf(fp, "# - [sp_colormap <file>]\n");
    std::fprintf(fp, "color_map = ");
    // Only the chosen map's file is written. The other file name does not appear, so a list that
    // reads this keeps its own.
    if (b.color_map == _USE_BV_COLOR_MAP)
        std::fprintf(fp, "bv_colormap %s %f %f\n", b.bv_colormap_file, b.bv_colormap_start, b.bv_colormap_end);
    else if (b.color_map == _USE_SPECTRAL_COLOR_MAP)
        std::fprintf(fp, "sp_colormap %s\n", b.sp_colormap_file);
    else
        std::fprintf(fp, "no_colormap\n");
    std::fprintf(fp, "\n");

    std::fprintf(fp, "# stars with pixel size < pxsizeTex will be rendered as AA point,\n");
    std::fprintf(fp, "# else textured star\n");
    std::fprintf(fp, "pxsizeTex = %d\n", b.pxsizeTex);
    std::fprintf(fp, "\n");
    std::fprintf(fp, "# Parameter for textured stars\n");
    // The words after the number do no harm: the reader takes texSize from the first value word
    // alone.
    std::fprintf(fp, "texSize          = %f (no in use)\n", b.texSize);
    std::fprintf(fp, "texScale         = %f\n", b.texScale);
    std::fprintf(fp, "texParaMinFilter = %s\n", minFilterName(b.texParaMinFilter));
    std::fprintf(fp, "texParaMagFilter = %s\n", magFilterName(b.texParaMagFilter));
    std::fprintf(fp, "\n");

    std::fprintf(fp, "# parameters to generate star texture (or profile) automatically\n");
    std::fprintf(fp, "filterSize    = %f\n", b.filterSize);
    std::fprintf(fp, "filterExp     = %f\n", b.filterExp);
    std::fprintf(fp, "filterCutoff  = %f\n", b.filterCutoff);
    std::fprintf(fp, "filterOrder   = %f\n", b.filterOrder);
    std::fprintf(fp, "filterRGB     = %f %f %f\n", b.filterRGB[0], b.filterRGB[1], b.filterRGB[2]);
    std::fprintf(fp, "telescopeDiam = %f\n", b.telescopeDiam);
    std::fprintf(fp, "filterType    = ");
    // The words must match the list in readSetting letter for letter, "buttonworth" included. A
    // value other than square or this one is written as circular, the default.
    if (b.filterType == _STAR_FILTER_SQUARE)
        std::fprintf(fp, "square \n");
    else if (b.filterType == _STAR_FILTER_BUTTERWORTH)
        std::fprintf(fp, "buttonworth\n");
    else
        std::fprintf(fp, "circular\n");
    std::fprintf(fp, "\n");

    std::fprintf(fp, "# What kinds of texture for star\n");
    std::fprintf(fp, "texture_source = ");
    // The file name appears only with the File source, as its second word. An unknown source is
    // written as No.
    switch (b.texture_source) {
    case kTextureSourceFile:
        std::fprintf(fp, "File %s\n", b.texture_file);
        break;
    case kTextureSourceAiry:
        std::fprintf(fp, "Airy\n");
        break;
    case kTextureSourceGauss:
        std::fprintf(fp, "Gauss\n");
        break;
    case kTextureSourceFFT:
        std::fprintf(fp, "FFT\n");
        break;
    default:
        std::fprintf(fp, "No\n");
        break;
    }
    std::fprintf(fp, "\n");

    std::fprintf(fp, "# exposure and intensity tuning\n");
    std::fprintf(fp, "exposure      = %f\n", b.exposure);
    std::fprintf(fp, "tuneIntensity = %f\n", b.tuneIntensity);
    std::fprintf(fp, "\n");
    std::fprintf(fp, "# more parameters to tune the star size\n");
    std::fprintf(fp, "starScale = %f\n", b.starScale);
    std::fprintf(fp, "vmagMin   = %f\n", b.vmagMin);
    std::fprintf(fp, "\n");

    std::fprintf(fp, "# what time to put our stars and which year the data is taken\n");
    std::fprintf(fp, "starAtYear    = %d\n", b.starAtYear);
    std::fprintf(fp, "datasetAtYear = %d\n", b.datasetAtYear);
    std::fprintf(fp, "\n");

    std::fprintf(fp, "# Local Standard of Rest (in km/s) or ((l,b)+speed) where (l,b) are degrees\n");
    std::fprintf(fp, "LSR_KM       = %f %f %f\n", b.LSR_KM[0], b.LSR_KM[1], b.LSR_KM[2]);
    double l, bDeg;
    // Gives the direction for the second form of the same velocity. It follows LSR_KM, so on
    // reading it is the line that stands.
    vecToRaDec(b.LSR_KM, &l, &bDeg);
    // The length of the vector: (3, 4, 0) gives a speed of 5.
    const double speed = std::sqrt(b.LSR_KM[0] * b.LSR_KM[0] + b.LSR_KM[1] * b.LSR_KM[1] + b.LSR_KM[2] * b.LSR_KM[2]);
    std::fprintf(fp, "LSR_LB_SPEED = %f %f %f\n", l, bDeg, speed);
    std::fprintf(fp, "\n");
    // The error mark of a stream stays set once a write has failed, so one test here covers all
    // the lines above. Text still in the buffer has not been tried yet.
    return std::ferror(fp) ? -1 : 1;
}

// The stream remains the caller's: it is neither flushed nor closed here, so a result of 1 does
// not yet mean that the text has reached its target.
int StarList::writeStarParameterToStream(std::FILE* fp)
{
    return writeStarParameterBlock(fp, params);
}

// Opening with "w" empties an existing file at once, so a write that fails later does not leave
// the old settings behind. A null name is reported like a file that cannot be opened.
int StarList::writeStarParameter(const char* file)
{
    std::FILE* fp = file ? std::fopen(file, "w") : nullptr;
    if (!fp) {
        std::fprintf(stderr, "Err (writeStarParameter): error writing star parameter to [%s]\n",
                     file ? file : "(null)");
        return -1;
    }
    // Kept in a variable so that the file is closed after a failed write as well; the test below
    // runs fclose first and looks at this result second.
    const int written = writeStarParameterBlock(fp, params);
    // A full disk shows only when the buffered text is flushed.
    if (std::fclose(fp) != 0 || written != 1) {
        std::fprintf(stderr, "Err (writeStarParameter): error writing star parameter to [%s]\n", file);
        return -1;
    }
    return 1;
}
