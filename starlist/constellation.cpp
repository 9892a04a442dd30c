// Constellations: the constellation file (boundaries on the sky sphere, figures through stars
// of the loaded catalogue by HD number, names), the label-star look-ups, and the drawing of
// boundaries, figures and names around the eye.

#include "starlist/constellation.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

#include "foundation/helpers.h"
#include "foundation/textline.h"
#include "foundation/vec.h"
#include "starlist/datafile.h"
#include "starlist/labels.h"
#include "starlist/starlist.h"

namespace {

// Words of a line are compared whole up to this length; longer ones cannot be keywords.
constexpr int kWordSize = 64;
// Three suffice: the longest test is on a header, and the name itself is cut from the line by
// column, not by word.
constexpr int kMaxWords = 3;
// Byte offset of the name in a header: the keyword takes 13 bytes, a space, a three-letter code
// and another space make 18, so in "CONSTELLATION And Andromeda" the name starts at offset 18.
constexpr std::size_t kNameColumn = 18;

struct FileCloser {
    void operator()(std::FILE* fp) const { std::fclose(fp); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A data line of the file with its physical line number.
struct DataLine {
    int no;
    std::string text;
};

// The first kMaxWords words of a line and the number of all its words.
struct Words {
    char w[kMaxWords][kWordSize];
    int count;

    explicit Words(const char* line)
    {
        count = 0;
        const char* p = line;
        char scratch[kWordSize];
        for (;;) {
            // Words after the third go to the scratch buffer, so count still covers the whole line
            // and the tests can reject surplus words.
            char* out = count < kMaxWords ? w[count] : scratch;
            if (scanWord(&p, out, kWordSize) == WordScan::None)
                break;
            ++count;
        }
        // Unused slots become empty strings, because callers read them without looking at count,
        // as the code of a one-word header shows.
        for (int i = count; i < kMaxWords; ++i)
            w[i][0] = '\0';
    }
    // True only for a line of exactly these two words; "BEGIN LINE x" does not match.
    bool is(const char* a, const char* b) const
    {
        return count == 2 && std::strcmp(w[0], a) == 0 && std::strcmp(w[1], b) == 0;
    }
};

// Looks at the first word alone. The load counts constellations with it, and the parser adds its
// own demand for three words where a header follows a figure.
bool isHeader(const Words& w)
{
    return w.count >= 1 && std::strcmp(w.w[0], "CONSTELLATION") == 0;
}

enum class Fault { None, Invalid, NotEnough, Missing };

// A constellation as read, before it is stored.
struct ParsedConstellation {
    char name[32];
    char code[4];
    // One point list per boundary block; a block without points keeps its place as an empty list.
    std::vector<std::vector<PowerVec>> bounds;
    std::vector<StarPair> lines;
    StarObj* label = nullptr;
};

// A star that a figure marks with its constellation's name and code.
struct Mark {
    // Marks are collected while parsing and written to the stars only once the whole load has
    // succeeded, so a failed load leaves the star names alone. The index is that of the
    // constellation in the new table.
    StarObj* star;
    int constellation;
};

// Turns the data lines into parsed constellations in one forward pass with at most one line of
// step-back. It changes nothing in the star list, but the segments and marks it yields point into
// the star table, which must stay in place as long as they are used.
class Parser {
public:
    // lastLineNo: the number of the file's last physical line, where its end is reported.
    Parser(const std::vector<DataLine>& lines, int lastLineNo, StarList& list)
        : lines_(lines), list_(list), lastLineNo_(lastLineNo)
    {
        // Records without a positive HD number are left out, since 0 means "no star" in the
        // look-up.
        for (int i = 0; i < list.numStars; ++i)
            if (list.stars[i].hd > 0)
                byHD_.emplace_back(list.stars[i].hd, i);
        std::sort(byHD_.begin(), byHD_.end());
    }

    // Reads up to count constellations; false after the fault's message.
    bool run(int count, std::vector<ParsedConstellation>* out, std::vector<Mark>* marks)
    {
        for (int k = 0; k < count; ++k) {
            if (at_ >= lines_.size())
                return true;  // the end of the file ends the load
            ParsedConstellation c;
            // The index passed is the place this constellation takes in the output, as it is
            // appended right after success.
            if (!constellation(&c, int(out->size()), marks))
                return false;
            out->push_back(std::move(c));
        }
        return true;
    }

private:
    // The result is false in every case, so that a caller can report and give up in one statement.
    // A null line stands for the end of the file.
    bool fail(Fault f, const DataLine* line)
    {
        const int no = line ? line->no : lastLineNo_;
        switch (f) {
        case Fault::Missing:
            std::fprintf(stderr, "Err (line %d): missing identifier [CONSTELLATION]\n", no);
            break;
        case Fault::NotEnough:
            std::fprintf(stderr, "Err (line %d): not enough data\n", no);
            break;
        case Fault::Invalid:
            std::fprintf(stderr, "Err (line %d): invalid data\n", no);
            std::fprintf(stderr, "[%s]\n", line ? line->text.c_str() : "");
            break;
        case Fault::None:
            break;
        }
        return false;
    }

    // The next data line, or null at the end of the file.
    const DataLine* next()
    {
        if (at_ >= lines_.size())
            return nullptr;
        // The pointer stays good while later lines are read, because the vector is not changed
        // during parsing.
        return &lines_[at_++];
    }

    StarObj* findStar(int hd) const
    {
        if (hd <= 0)
            return nullptr;
        // INT_MIN sorts before every record index, so the search lands on the first pair with this
        // HD number. With the pairs (100, 7), (100, 9), (224, 3), looking up 100 gives record 7:
        // of duplicates, the lowest index wins.
        auto it = std::lower_bound(byHD_.begin(), byHD_.end(), std::make_pair(hd, INT_MIN));
        return it != byHD_.end() && it->first == hd ? &list_.stars[it->second] : nullptr;
    }

    // Reads one constellation: a header, any number of boundary blocks, then at least one figure
    // block. On success the next unread line is the following header, or there is none left; on a
    // fault the message is already out.
    bool constellation(ParsedConstellation* c, int index, std::vector<Mark>* marks)
    {
        const DataLine* head = next();
        const Words hw(head->text.c_str());
        if (!isHeader(hw))
            return fail(Fault::Missing, head);
        const std::string& t = head->text;
        std::string name = t.size() > kNameColumn ? t.substr(kNameColumn) : std::string();
        while (!name.empty() && isTextSpace(name.back()))
            name.pop_back();
        // The precisions cut name and code to 31 and 3 characters, which with the terminator fill
        // the 32 and 4 bytes.
        std::snprintf(c->name, sizeof c->name, "%.31s", name.c_str());
        std::snprintf(c->code, sizeof c->code, "%.3s", hw.w[1]);

        // Boundary blocks, then the first figure block.
        for (;;) {
            const DataLine* l = next();
            if (!l)
                return fail(Fault::NotEnough, nullptr);
            const Words w(l->text.c_str());
            // BEGIN LINE is used up here, so the figure loop below starts inside its first block.
            if (w.is("BEGIN", "LINE"))
                break;
            if (!w.is("BEGIN", "BOUNDARY"))
                return fail(Fault::Invalid, l);
            std::vector<PowerVec> points;
            for (;;) {
                const DataLine* p = next();
                if (!p)
                    return fail(Fault::NotEnough, nullptr);
                const Words pw(p->text.c_str());
                if (pw.is("END", "BOUNDARY"))
                    break;
                double ra = 0.0, dec = 0.0;
                char tag[kWordSize];
                // All three fields must be present, though the third is not used further. The
                // finite test is needed because %lf also accepts "nan" and "inf", which would
                // spread through the rotations into the point.
                if (std::sscanf(p->text.c_str(), "%lf %lf %63s", &ra, &dec, tag) != 3 || !std::isfinite(ra) ||
                    !std::isfinite(dec))
                    return fail(Fault::Invalid, p);
                points.push_back(skyPoint(ra, dec));
            }
            c->bounds.push_back(std::move(points));
        }

        // Figure blocks up to the next header or the end of the file.
        for (;;) {
            // Both ends start empty in each block, so the last star of one block is not joined to
            // the first of the next.
            StarObj* previous = nullptr;
            StarObj* current = nullptr;
            for (;;) {
                const DataLine* s = next();
                if (!s)
                    return fail(Fault::NotEnough, nullptr);
                const Words sw(s->text.c_str());
                if (sw.is("END", "LINE"))
                    break;
                // Accepts "HD358" and "HD358 SHARED". "HD 358" is two words whose second is not
                // SHARED, so it is invalid.
                if (sw.count < 1 || sw.count > 2 || std::strncmp(sw.w[0], "HD", 2) != 0 ||
                    (sw.count == 2 && std::strcmp(sw.w[1], "SHARED") != 0))
                    return fail(Fault::Invalid, s);
                previous = current;
                current = findStar(hdNumber(sw.w[0] + 2));
                // A star absent from the catalogue breaks the chain instead of being bridged. For
                // stars 1, 2, 3, 4 with 2 absent, only the segment 3-4 results.
                if (!current) {
                    previous = nullptr;
                    continue;
                }
                // A shared star takes part in segments but is neither marked nor considered for
                // the label. Smaller magnitudes are brighter, and at equal magnitude the earlier
                // star stays.
                if (sw.count == 1) {
                    marks->push_back(Mark{current, index});
                    if (!c->label || current->absVMag < c->label->absVMag)
                        c->label = current;
                }
                if (previous)
                    c->lines.push_back(StarPair{previous, current});
            }
            const DataLine* after = next();
            if (!after)
                return true;
            const Words aw(after->text.c_str());
            if (aw.is("BEGIN", "LINE"))
                continue;
            if (isHeader(aw) && aw.count >= 3) {
                // The header goes back unread, as the call for the next constellation expects to
                // fetch it itself.
                --at_;
                return true;
            }
            return fail(Fault::Invalid, after);
        }
    }

    // The number after "HD", read as atoi would: 0 (no star) when there is none or it is
    // beyond the range of HD numbers.
    static int hdNumber(const char* digits)
    {
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it, so an older error would be taken
        // for one. Trailing characters are ignored: "358A" gives 358.
        errno = 0;
        const long v = std::strtol(digits, &end, 10);
        if (end == digits || errno == ERANGE || v <= 0 || v > INT_MAX)
            return 0;
        return int(v);
    }

    PowerVec skyPoint(double raHours, double decDeg) const
    {
        static const double zAxis[3] = {0.0, 0.0, 1.0};
        static const double xAxis[3] = {1.0, 0.0, 0.0};
        double v[3];
        // An hour of right ascension is 15 degrees: 6 hours become 90.
        raDecToVec(v, raHours * 15.0, decDeg);
        // Equatorial to galactic.
        rotateAboutAxis(v, zAxis, 1.346376);
        // Rotations about different axes do not commute, so these three must keep their order.
        rotateAboutAxis(v, xAxis, -1.097501);
        rotateAboutAxis(v, zAxis, 0.574761);
        // The distance of the sky sphere is the one in force at load time; a later change of
        // skyLogDist does not move points already loaded.
        return PowerVec{v[0], v[1], v[2], list_.skyLogDist};
    }

    // Held by reference: the caller's lines must outlive the parser and stay unchanged.
    const std::vector<DataLine>& lines_;
    StarList& list_;
    std::vector<std::pair<int, int>> byHD_;  // (HD number, record index), sorted
    int lastLineNo_;
    std::size_t at_ = 0;
};

// Releases the records of a table and the table itself through freeFn.
void releaseTable(Constellation* table, int count, FreeFn freeFn)
{
    // Also takes a half-built table, provided its records were zeroed first: null members are
    // skipped. The stars the segments point to belong to the star table and are not freed, unlike
    // the label star, which is a copy.
    if (!table)
        return;
    for (int i = 0; i < count; ++i) {
        Constellation& c = table[i];
        if (c.lines)
            freeFn(c.lines);
        if (c.boundaries) {
            for (int b = 0; b < c.numBounds; ++b)
                if (c.boundaries[b])
                    freeFn(c.boundaries[b]);
            freeFn(c.boundaries);
        }
        if (c.boundCounts)
            freeFn(c.boundCounts);
        if (c.labelStar)
            freeFn(c.labelStar);
    }
    freeFn(table);
}

bool nameWordMatches(const char* p, const char* name)
{
    // A case-blind prefix test: "urs" matches "Ursa Major", and an empty name matches everything.
    const std::size_t n = std::strlen(name);
    return n <= std::strlen(p) && strncasecmp(p, name, n) == 0;
}

// The text after the earliest separator of a constellation name from p on, or null.
const char* afterSeparator(const char* p)
{
    static const char* const kSeparators[] = {" ", "(", "-", ".", "//"};
    const char* best = nullptr;
    std::size_t bestLen = 0;
    // The earliest hit in the text wins, whatever the order of the separators. Each step moves at
    // least one character on, so repeated calls end: "A (B)" leads to "(B)", then "B)", then null.
    for (const char* sep : kSeparators) {
        const char* hit = std::strstr(p, sep);
        if (hit && (!best || hit < best)) {
            best = hit;
            bestLen = std::strlen(sep);
        }
    }
    return best ? best + bestLen : nullptr;
}

}  // namespace

// Works in stages: read all lines, parse them, build a complete new table, then swap it in. Each
// failure comes before the swap and returns -1 with the old constellations and marks intact;
// success returns 1. A file without headers succeeds and leaves an empty table.
int StarList::loadConstellation(const char* file)
{
    FilePtr fp(file ? openDataFile(file, "rb") : nullptr);
    if (!fp) {
        std::fprintf(stderr, "ERR : reading [%s]\n", file ? file : "(null)");
        return -1;
    }
    std::vector<DataLine> lines;
    int count = 0;
    int lineNo = 0;
    {
        char line[kTextLineSize];
        while (readDataTextLine(fp.get(), line, sizeof line, &lineNo)) {
            lines.push_back(DataLine{lineNo, line});
            if (isHeader(Words(line)))
                ++count;
        }
    }
    fp.reset();

    std::vector<ParsedConstellation> parsed;
    std::vector<Mark> marks;
    Parser parser(lines, lineNo, *this);
    if (!parser.run(count, &parsed, &marks))
        return -1;

    // The new table, from the allocation pair; the old one stays until it is complete.
    const int n = static_cast<int>(parsed.size());
    Constellation* table = nullptr;
    if (n > 0) {
        table = static_cast<Constellation*>(allocFn(sizeof(Constellation) * std::size_t(n)));
        if (!table) {
            std::fprintf(stderr, "Err: Failed to allocate memory for constellation.\n\n");
            return -1;
        }
        // Zeroed pointers and counts are what let releaseTable clean up after a failure at
        // whatever point below.
        std::memset(table, 0, sizeof(Constellation) * std::size_t(n));
    }
    auto failed = [&](const char* message) {
        std::fprintf(stderr, "%s", message);
        releaseTable(table, n, freeFn);
        return -1;
    };
    for (int i = 0; i < n; ++i) {
        ParsedConstellation& pc = parsed[std::size_t(i)];
        Constellation& c = table[i];
        std::memcpy(c.name, pc.name, sizeof c.name);
        std::memcpy(c.code, pc.code, sizeof c.code);
        const int nb = static_cast<int>(pc.bounds.size());
        if (nb > 0) {
            c.boundaries = static_cast<PowerVec**>(allocFn(sizeof(PowerVec*) * std::size_t(nb)));
            c.boundCounts = static_cast<int*>(allocFn(sizeof(int) * std::size_t(nb)));
            if (!c.boundaries || !c.boundCounts)
                return failed("Err: Failed to allocate memory for constellation boundaries.\n\n");
            // Set only after both arrays exist. If one allocation fails, the count is still 0 and
            // the release does not read the unfilled pointer array.
            c.numBounds = nb;
            // Nulls must be in place before the first point array is allocated, since a failure
            // there releases all nb entries.
            std::fill(c.boundaries, c.boundaries + nb, nullptr);
            for (int b = 0; b < nb; ++b) {
                const std::vector<PowerVec>& pts = pc.bounds[std::size_t(b)];
                c.boundCounts[b] = static_cast<int>(pts.size());
                // An empty boundary keeps a null pointer with count 0, so readers must go by the
                // count.
                if (pts.empty())
                    continue;
                c.boundaries[b] = static_cast<PowerVec*>(allocFn(sizeof(PowerVec) * pts.size()));
                if (!c.boundaries[b])
                    return failed("Err: failed to allocate memory.\n\n");
                std::copy(pts.begin(), pts.end(), c.boundaries[b]);
            }
        }
        if (!pc.lines.empty()) {
            c.lines = static_cast<StarPair*>(allocFn(sizeof(StarPair) * pc.lines.size()));
            if (!c.lines)
                return failed("Err: Failed to allocate memory for constellation lines.\n\n");
            std::copy(pc.lines.begin(), pc.lines.end(), c.lines);
            c.numLines = static_cast<int>(pc.lines.size());
        }
        if (pc.label) {
            c.labelStar = static_cast<StarObj*>(allocFn(sizeof(StarObj)));
            if (!c.labelStar)
                return failed("Err: failed to allocate memory.\n\n");
            *c.labelStar = *pc.label;
            // The copy is taken before the marks reach the star table, so it gets its names here.
            // It also keeps its own constellation when the same star is marked by several.
            std::memcpy(c.labelStar->constellName, c.name, sizeof c.name);
            std::memcpy(c.labelStar->constellCode, c.code, sizeof c.code);
        }
    }

    // Complete: it replaces the old table, whose marks go with it.
    if (constellations) {
        // This reset has to come before the new marks are written, or it would wipe them. "---" is
        // the value of an unmarked star.
        for (int i = 0; i < numStars; ++i) {
            if (std::strcmp(stars[i].constellName, "---") != 0) {
                std::strcpy(stars[i].constellName, "---");
                std::strcpy(stars[i].constellCode, "---");
            }
        }
    }
    freeConstellations();
    // Marks are applied in file order, so a star marked by two constellations ends up with the
    // later one.
    for (const Mark& m : marks) {
        std::memcpy(m.star->constellName, table[m.constellation].name, sizeof m.star->constellName);
        std::memcpy(m.star->constellCode, table[m.constellation].code, sizeof m.star->constellCode);
    }
    constellations = table;
    numConstellations = n;
    // On a reload the caller may pass the stored path itself, and snprintf must not copy a buffer
    // onto itself.
    if (file != params.constellation_file)
        std::snprintf(params.constellation_file, sizeof params.constellation_file, "%s", file);
    return 1;
}

void StarList::freeConstellations()
{
    // Calling this twice is harmless, as the table pointer is nulled afterwards. The marks on the
    // stars stay; only a load resets them.
    releaseTable(constellations, numConstellations, freeFn);
    constellations = nullptr;
    numConstellations = 0;
}

int StarList::getNumConstellations()
{
    return numConstellations;
}

const char* StarList::getConstellationName(int i)
{
    if (i < 0 || i >= numConstellations) {
        std::fprintf(stderr, "Err (StarList::getConstellationName): constellationID out of range.\n");
        return nullptr;
    }
    // Points into the table, so it is valid only until the next successful load or
    // freeConstellations.
    return constellations[i].name;
}

const char* StarList::getConstellationCode(int i)
{
    if (i < 0 || i >= numConstellations) {
        std::fprintf(stderr, "Err (StarList::getConstellationCode): constellationID out of range.\n");
        return nullptr;
    }
    return constellations[i].code;
}

// Returns record indices in pairs, one pair per segment, in a malloc block that the caller
// releases with free, not with the list's freeFn. On failure the result is null and numSegments is
// untouched.
int* StarList::getConstellationLineSet(int i, int* numSegments)
{
    if (i < 0 || i >= numConstellations) {
        std::fprintf(stderr, "Err (StarList::getConstellationLineSet): constellationID out of range.\n");
        return nullptr;
    }
    const Constellation& c = constellations[i];
    // At least one int, so that an empty figure is no failed allocation.
    int* set = static_cast<int*>(std::malloc(sizeof(int) * std::size_t(2 * c.numLines + 1)));
    if (!set) {
        std::fprintf(stderr, "Err (StarList::getConstellationLineSet): Failed to allocate memory.\n");
        return nullptr;
    }
    for (int k = 0; k < c.numLines; ++k) {
        // Pointer difference gives the index, since both ends lie in the star table: a first
        // segment from record 12 to record 40 fills slots 0 and 1 with 12 and 40.
        set[2 * k] = static_cast<int>(c.lines[k].first - stars);
        set[2 * k + 1] = static_cast<int>(c.lines[k].second - stars);
    }
    if (numSegments)
        *numSegments = c.numLines;
    return set;
}

int StarList::getConstellationStarByName(StarObj* out, const char* name)
{
    if (!name)
        return -1;
    for (int i = 0; i < numConstellations; ++i) {
        const Constellation& c = constellations[i];
        // Tries the name from its start and then after each separator, so "major" finds "Ursa
        // Major". The first constellation in table order that matches and has a label star wins;
        // out is written only then.
        for (const char* p = c.name; p; p = afterSeparator(p)) {
            if (!nameWordMatches(p, name))
                continue;
            if (c.labelStar) {
                *out = *c.labelStar;
                return 1;
            }
            break;  // no label star: passed over
        }
    }
    return -1;
}

int StarList::getConstellationStarByCode(StarObj* out, const char* code)
{
    if (!code)
        return -1;
    // At most three characters count: "an" and "Andro" both match "And".
    const std::size_t n = std::min<std::size_t>(3, std::strlen(code));
    for (int i = 0; i < numConstellations; ++i) {
        const Constellation& c = constellations[i];
        if (c.labelStar && strncasecmp(c.code, code, n) == 0) {
            *out = *c.labelStar;
            return 1;
        }
    }
    return -1;
}

void StarList::drawConstellations(double scale, int showLines, int showNames, int showBoundaries,
                                  const char* onlyName, const int* hdList, int hdCount)
{
    if (!showLines && !showNames && !showBoundaries)
        return;
    // Without a list the count must be 0, because a positive count is what switches on the
    // filtering of segments.
    if (!hdList)
        hdCount = 0;
    const EyeFrame f = currentEyeFrame(scale);
    glPushMatrix();
    loadRotationOnly(f.m);
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_POINT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    // Lines and labels leave the depth buffer unchanged, so they cannot hide what is drawn later.
    glDepthMask(GL_FALSE);

    const StarParameter& p = params;
    // Unlike the look-ups, this wants the full stored name in exact case.
    auto selected = [onlyName](const Constellation& c) {
        return !onlyName || std::strcmp(c.name, onlyName) == 0;
    };
    // Pattern 0 means solid lines. Of other patterns the low 16 bits are used, one pixel per bit.
    auto stipple = [](std::uint32_t pattern) {
        if (pattern != 0) {
            glEnable(GL_LINE_STIPPLE);
            glLineStipple(1, static_cast<GLushort>(pattern));
        } else {
            glDisable(GL_LINE_STIPPLE);
        }
    };
    auto lineStyle = [&p]() {
        if (p.constellation_colors.set)
            glColor4fv(p.constellation_colors.line);
        if (p.constellation_width.set)
            glLineWidth(p.constellation_width.line);
    };

    // Both values are exponents of ten, so boundaries vanish once the scale reaches ten thousand
    // times the sphere's distance.
    if (showBoundaries && scale < skyLogDist + 4.0) {
        stipple(p.constellation_stipple.bound);
        if (p.constellation_colors.set)
            glColor4fv(p.constellation_colors.bound);
        if (p.constellation_width.set)
            glLineWidth(p.constellation_width.bound);
        for (int i = 0; i < numConstellations; ++i) {
            const Constellation& c = constellations[i];
            if (!selected(c))
                continue;
            for (int b = 0; b < c.numBounds; ++b) {
                // The loop joins the last point to the first, so the file need not repeat it.
                glBegin(GL_LINE_LOOP);
                for (int k = 0; k < c.boundCounts[b]; ++k) {
                    double v[3];
                    placeClamped(c.boundaries[b][k], f, v);
                    glVertex3dv(v);
                }
                glEnd();
            }
        }
    }

    if (showLines) {
        stipple(p.constellation_stipple.line);
        lineStyle();
        auto listed = [hdList, hdCount](int hd) { return std::find(hdList, hdList + hdCount, hd) != hdList + hdCount; };
        // An end of the last drawn segment, placed once for the next segment that shares it.
        struct Placed {
            const StarObj* star;
            RelStar rel;
        };
        // One batch spans all figures, so vertices must come in pairs: every test that can skip a
        // segment stands before its first vertex.
        glBegin(GL_LINES);
        for (int i = 0; i < numConstellations; ++i) {
            const Constellation& c = constellations[i];
            if (!selected(c))
                continue;
            Placed last[2] = {{nullptr, {}}, {nullptr, {}}};
            for (int k = 0; k < c.numLines; ++k) {
                const StarPair& seg = c.lines[k];
                if (hdCount > 0 && !(listed(seg.first->hd) && listed(seg.second->hd)))
                    continue;
                Placed ends[2] = {{seg.first, {}}, {seg.second, {}}};
                for (Placed& e : ends) {
                    // Figures are mostly chains: after A-B, the segment B-C takes B from last[1]
                    // and computes only C.
                    const Placed* reuse = e.star == last[0].star ? &last[0] : e.star == last[1].star ? &last[1] : nullptr;
                    if (reuse)
                        e.rel = reuse->rel;
                    else
                        relativeToEye(e.star->pos, f.eye, &e.rel);
                }
                auto ahead = [&f](const RelStar& r) {
                    return r.sum[0] * f.viewDir[0] + r.sum[1] * f.viewDir[1] + r.sum[2] * f.viewDir[2] >= 0.0;
                };
                // A segment is dropped only when both ends lie behind the eye; with one end ahead,
                // part of it may be visible.
                if (!ahead(ends[0].rel) && !ahead(ends[1].rel))
                    continue;
                for (const Placed& e : ends) {
                    double v[3];
                    clampedVertex(e.rel, scale, v);
                    glVertex3dv(v);
                }
                last[0] = ends[0];
                last[1] = ends[1];
            }
        }
        glEnd();
    }

    if (showNames) {
        // Otherwise the figures' or boundaries' stipple would carry over to the cubes.
        glDisable(GL_LINE_STIPPLE);
        lineStyle();
        char text[sizeof(Constellation::name) + 2];
        for (int i = 0; i < numConstellations; ++i) {
            const Constellation& c = constellations[i];
            if (!selected(c) || !c.labelStar)
                continue;
            double at[3];
            const double d = placeClamped(c.labelStar->pos, f, at);
            // The size is a hundredth of the placed distance, so labels look equally large near
            // and far. With d = 3 and label_scale 1, the cube's edge is 10 and the text scale
            // 0.12.
            const double s = std::pow(10.0, d) / 100.0 * p.label_scale;
            glPushMatrix();
            glTranslated(at[0], at[1], at[2]);
            glutWireCube(s);
            std::snprintf(text, sizeof text, "%s ", c.name);
            drawLabelText(text, float(0.012 * s), 1);
            glPopMatrix();
        }
    }

    glPopAttrib();
    glPopMatrix();
}
