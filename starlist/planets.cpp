// Extrasolar planets: the fixed-column catalogue, its planets attached to their host stars,
// and their orbits drawn as ellipses around the hosts.

#include "starlist/planets.h"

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
#include "starlist/datafile.h"
#include "starlist/labels.h"
#include "starlist/starlist.h"

namespace {

constexpr double kMetresPerAU = 1.49e11;
constexpr int kMinTokens = 7;
// The shortest accepted line, its line end not counted (89 with it).
constexpr std::size_t kMinLineLength = 88;
// The 16 characters of columns 24 to 39 and a terminator. It has to equal the size of
// ExtrasolarPlanet::hostName, because the second pass copies that many bytes out of
// PlanetLine::hostName.
constexpr int kHostNameSize = 17;
// Goes with the 5 degree step in drawOrbitEllipse: 72 * 5 = 360, one full turn without a repeated
// point, since the line loop closes itself.
constexpr int kOrbitPoints = 72;

// Closes the catalogue on every return of the loader. unique_ptr does not call its deleter for a
// null pointer, so fclose never sees one.
struct FileCloser {
    void operator()(std::FILE* fp) const { std::fclose(fp); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Columns first..last (inclusive; last -1 for the rest of the line) of a line, or less where
// the line ends before them.
std::string column(const char* line, std::size_t len, std::size_t first, long last)
{
    // A field that starts past the end of the line is empty, which leadingInt then reports as no
    // number and leadingFloat as 0.
    if (first >= len)
        return std::string();
    // The bound is exclusive, hence the + 1: columns 0 to 7 end at 8 and give eight characters.
    const std::size_t end = last < 0 ? len : std::min(len, std::size_t(last) + 1);
    return std::string(line + first, end - first);
}

// Works on a writable copy because both trim functions edit in place. A blank text is already
// empty after the leading trim, so the character that the trailing trim would keep does not
// survive.
std::string trimmed(std::string s)
{
    std::vector<char> buf(s.begin(), s.end());
    buf.push_back('\0');
    trimLeadingSpace(buf.data());
    trimTrailingSpaceField(buf.data());
    return buf.data();
}

// The leading integer of a text, as "%d" reads it: false when there is none or it does not
// fit an int.
bool leadingInt(const std::string& s, int* out)
{
    const char* p = s.c_str();
    char* end = nullptr;
    // strtol sets errno only on failure, so an ERANGE left by an earlier call would reject a good
    // number.
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    // ERANGE covers values beyond long, the INT limits those beyond int where long is wider. Text
    // after the digits is ignored: "12b" gives 12.
    if (end == p || errno == ERANGE || v > INT_MAX || v < INT_MIN)
        return false;
    *out = int(v);
    return true;
}

// The leading number of a text as "%f" reads it; 0 when there is none.
float leadingFloat(const std::string& s)
{
    float v = 0.0f;
    if (std::sscanf(s.c_str(), "%f", &v) != 1)
        return 0.0f;
    return v;
}

// Each scanWord call moves p past the word it found. The word buffer is as large as the loader's
// line buffer, so a line that is a single word still fits.
int countTokens(const char* line)
{
    int n = 0;
    char word[kTextLineSize];
    const char* p = line;
    while (scanWord(&p, word, sizeof word) != WordScan::None)
        ++n;
    return n;
}

// One catalogue line that is a planet.
struct PlanetLine {
    // Kept so that faults found in the second pass can still name their line in the file.
    int lineNo;
    std::string text;
    int number;
    int hostHD;          // -1 when the column holds no positive number
    char hostName[kHostNameSize];
    float mass;
    int host;            // record index, -1 for none
};

}  // namespace

// The ranges overlap, so this needs memmove; the extra byte carries the terminator along.
void trimLeadingSpace(char* s)
{
    std::size_t i = 0;
    while (s[i] && isTextSpace(s[i]))
        ++i;
    if (i > 0)
        std::memmove(s, s + i, std::strlen(s + i) + 1);
}

// Stopping at length 1 also covers the empty string. "ab  " becomes "ab", while a single space
// stays as it is.
void trimTrailingSpaceField(char* s)
{
    std::size_t n = std::strlen(s);
    while (n > 1 && isTextSpace(s[n - 1]))
        s[--n] = '\0';
}

// Returns the catalogue to its empty state and can be repeated, since pointers and counts are
// reset together. The per-star arrays hold only pointers into extrasolarPlanets, so no planet is
// released through them. The star table must still be in place when this runs.
void StarList::freeExtrasolarPlanets()
{
    for (int i = 0; i < numStars; ++i) {
        if (stars[i].planets)
            freeFn(stars[i].planets);
        stars[i].planets = nullptr;
        stars[i].numPlanets = 0;
    }
    if (extrasolarPlanets)
        freeFn(extrasolarPlanets);
    extrasolarPlanets = nullptr;
    numExtrasolarPlanets = 0;
}

// Replaces the loaded planets in two passes: the first selects lines and finds their hosts, the
// second checks and stores the values, with exact-size allocation in between. Returns 1, even for
// a file without planets, or -1. If the file cannot be opened the previous planets stay; after any
// later failure there are none.
int StarList::loadExtrasolarPlanets(const char* file)
{
    FilePtr fp(file ? openDataFile(file, "rb") : nullptr);
    if (!fp) {
        std::fprintf(stderr, "ERR : reading [%s]\n", file ? file : "(null)");
        return -1;
    }
    // The caller may pass the stored name itself to reload it; snprintf must not copy a buffer
    // onto itself.
    if (file != params.extrasolar_planet_file)
        std::snprintf(params.extrasolar_planet_file, sizeof params.extrasolar_planet_file, "%s", file);
    // Besides releasing the old planets this zeroes every star's numPlanets, from which the
    // counting below starts.
    freeExtrasolarPlanets();

    // Hosts by HD number: the lowest record index of each number.
    std::vector<std::pair<int, int>> byHD;
    for (int i = 0; i < numStars; ++i)
        if (stars[i].hd > 0)
            byHD.emplace_back(stars[i].hd, i);
    std::sort(byHD.begin(), byHD.end());
    // The name is used only when the line gives no HD number; a number that matches no star is not
    // tried again by name.
    auto findHost = [&](const PlanetLine& pl) {
        if (pl.hostHD <= 0) {
            for (int i = 0; i < numStars; ++i) {
                // The length is bounded because a name may fill its array without a terminator.
                const std::string name(stars[i].name, strnlen(stars[i].name, sizeof stars[i].name));
                if (strcasecmp(name.c_str(), pl.hostName) == 0)
                    return i;
            }
            return -1;
        }
        // INT_MIN sorts before every index, so the search lands on the first entry of the number.
        // With stars 4 and 9 both HD 100, (100, INT_MIN) finds (100, 4) and the host is 4.
        auto it = std::lower_bound(byHD.begin(), byHD.end(), std::make_pair(pl.hostHD, INT_MIN));
        return it != byHD.end() && it->first == pl.hostHD ? it->second : -1;
    };

    // First pass: the lines that are planets, each checked for its length and items.
    std::vector<PlanetLine> lines;
    char line[kTextLineSize];
    int lineNo = 0;
    while (readDataTextLine(fp.get(), line, sizeof line, &lineNo)) {
        const std::size_t len = std::strlen(line);
        PlanetLine pl;
        // Lines that are no planets are passed over before the length check, so a short heading
        // does not fail the whole load.
        if (!leadingInt(column(line, len, 0, 7), &pl.number) || pl.number <= 0)
            continue;
        const std::string massText = column(line, len, 40, 52);
        if (trimmed(massText) == "Not a Planet")
            continue;
        pl.mass = leadingFloat(massText);
        // The negated test drops NaN as well as the 0 that stands for a missing number.
        if (!(pl.mass > 0.0f))
            continue;
        // From here the line counts as a planet, and a defect ends the load. Nothing has been
        // taken from allocFn yet, so there is nothing to release.
        if (countTokens(line) < kMinTokens || len < kMinLineLength) {
            std::fprintf(stderr,
                         "Err(StarList::loadExtrasolarPlanets): (line %d)\n\tnot enough input argument in line [%s]\n",
                         lineNo, line);
            return -1;
        }
        int hd = 0;
        // A column that starts with letters yields no integer, so hostHD becomes -1 and findHost
        // goes by name.
        pl.hostHD = leadingInt(trimmed(column(line, len, 8, 23)), &hd) && hd > 0 ? hd : -1;
        std::snprintf(pl.hostName, sizeof pl.hostName, "%s", trimmed(column(line, len, 24, 39)).c_str());
        pl.host = findHost(pl);
        pl.lineNo = lineNo;
        pl.text.assign(line, len);
        lines.push_back(std::move(pl));
    }

    const int n = static_cast<int>(lines.size());
    // Works at any stage of the allocation: stars not yet reached have a count but a null array,
    // and freeExtrasolarPlanets resets both.
    auto failAlloc = [this]() {
        std::fprintf(stderr, "Err(StarList::loadExtrasolarPlanets): failed to allocate memory\n");
        freeExtrasolarPlanets();
        return -1;
    };
    // With no planets the pointer stays null and the allocator is not asked for zero bytes.
    if (n > 0) {
        extrasolarPlanets = static_cast<ExtrasolarPlanet*>(allocFn(sizeof(ExtrasolarPlanet) * std::size_t(n)));
        if (!extrasolarPlanets)
            return failAlloc();
    }
    for (const PlanetLine& pl : lines)
        if (pl.host >= 0)
            ++stars[pl.host].numPlanets;
    for (int i = 0; i < numStars; ++i) {
        if (stars[i].numPlanets == 0)
            continue;
        stars[i].planets =
            static_cast<ExtrasolarPlanet**>(allocFn(sizeof(ExtrasolarPlanet*) * std::size_t(stars[i].numPlanets)));
        if (!stars[i].planets)
            return failAlloc();
        // Null marks a free slot for the second pass.
        std::fill(stars[i].planets, stars[i].planets + stars[i].numPlanets, nullptr);
    }

    // Second pass: the values, checked in order; the same orientations on every load.
    seedRandom(2002);
    for (int k = 0; k < n; ++k) {
        const PlanetLine& pl = lines[std::size_t(k)];
        const char* text = pl.text.c_str();
        const std::size_t len = pl.text.size();
        // The array never grows after this, so the addresses stored in the hosts' slots hold until
        // the planets are freed.
        ExtrasolarPlanet& p = extrasolarPlanets[k];
        std::memset(&p, 0, sizeof p);
        p.number = pl.number;
        p.mass = pl.mass;
        p.hostHD = pl.hostHD;
        std::memcpy(p.hostName, pl.hostName, sizeof p.hostName);
        p.period = leadingFloat(column(text, len, 53, 64));
        p.semiMajorAxis = leadingFloat(column(text, len, 65, 77));
        p.eccentricity = leadingFloat(column(text, len, 78, 89));
        // A line of the minimum 88 characters ends at column 87, so this field is empty and K
        // becomes 0, which the check below accepts.
        p.K = leadingFloat(column(text, len, 90, -1));

        // Written so that a value that is no number fails its check.
        const char* fault = nullptr;
        if (!(p.mass > 0.0f))
            fault = "mass of planet should be positive.\n";
        else if (!(p.mass < 1e7f))
            fault = "mass of planet is exceptionally large.\n";
        else if (!(p.period > 0.0f))
            fault = "orbiting period of planet should be positive.\n";
        else if (!(p.period < 1e7f))
            fault = "orbiting period is exceptionally large.\n";
        else if (!(p.semiMajorAxis > 0.0f))
            fault = "orbiting radius of planet should be positive.\n";
        else if (!(p.semiMajorAxis < 1e7f))
            fault = "orbiting radius is exceptionally large.\n";
        else if (!(p.eccentricity >= 0.0f && p.eccentricity < 1.0f))
            fault = "eccentricity of planet should be within [0,1).\n";
        else if (!(p.K >= 0.0f))
            fault = "K (m/s) of planet should be positive.\n";
        // One bad value discards the whole catalogue, including planets already stored from
        // earlier lines.
        if (fault) {
            std::fprintf(stderr, "Err(StarList::loadExtrasolarPlanets): (line %d)\n\t%s", pl.lineNo, fault);
            freeExtrasolarPlanets();
            return -1;
        }

        // The ratio of minor to major axis, 0.8 for an eccentricity of 0.6. The check above keeps
        // the root's argument positive.
        p.sqrtOneMinusE2 = std::sqrt(1.0f - p.eccentricity * p.eccentricity);
        // Kept as a logarithm so that drawing can subtract the scale, also in decades: 1 AU gives
        // about 11.17. Needs the positive axis checked above.
        p.logOrbitRadius = std::log10(double(p.semiMajorAxis) * kMetresPerAU);
        // Draws run in line order, so adding or removing a catalogue line also changes the
        // orientations of the planets after it.
        p.orbitAngle = 360.0 * randUnit();
        double len2;
        // Points outside the unit ball are drawn again, as normalising points of the whole cube
        // would favour its corners. The zero vector is refused because the length is divided by
        // below.
        do {
            p.orbitAxis[0] = 2.0 * randUnit() - 1.0;
            p.orbitAxis[1] = 2.0 * randUnit() - 1.0;
            p.orbitAxis[2] = 2.0 * randUnit() - 1.0;
            len2 = p.orbitAxis[0] * p.orbitAxis[0] + p.orbitAxis[1] * p.orbitAxis[1] +
                   p.orbitAxis[2] * p.orbitAxis[2];
        } while (len2 > 1.0 || len2 == 0.0);
        const double axisLen = std::sqrt(len2);
        for (double& c : p.orbitAxis)
            c /= axisLen;

        if (pl.host >= 0) {
            StarObj& h = stars[pl.host];
            p.host = &h;
            // A free slot always exists, since the array was sized by counting these same lines. A
            // star's planets therefore stand in catalogue order.
            ExtrasolarPlanet** slot = std::find(h.planets, h.planets + h.numPlanets, nullptr);
            *slot = &p;
        }
    }
    // Set only after every line has passed, since the accessors and drawing calls go by this
    // count.
    numExtrasolarPlanets = n;
    return 1;
}

int StarList::getNumExtrasolarPlanets()
{
    return numExtrasolarPlanets;
}

// The pointer is valid until the planets are next loaded or freed. The index is the place in the
// loaded array, not the catalogue's planet number.
const ExtrasolarPlanet* StarList::getExtrasolarPlanet(int i)
{
    if (!extrasolarPlanets || i < 0 || i >= numExtrasolarPlanets)
        return nullptr;
    return &extrasolarPlanets[i];
}

// The HD number printed comes from the matched star record, not from the planet's own hostHD.
void StarList::printPlanetInfo(const ExtrasolarPlanet* planet, std::FILE* fp)
{
    if (!planet)
        return;
    std::fprintf(fp, "Planet %d", planet->number);
    if (planet->host)
        std::fprintf(fp, " (star: HD%d)\n", planet->host->hd);
    else
        std::fprintf(fp, "\n");
    std::fprintf(fp, "mass:         %.2f of Jupiter\n", planet->mass);
    std::fprintf(fp, "semimajor R:  %.2f A.U.\n", planet->semiMajorAxis);
    std::fprintf(fp, "period:       %.2f days\n", planet->period);
    std::fprintf(fp, "eccentricity: %.2f\n", planet->eccentricity);
    std::fprintf(fp, "K:            %.2f m/s\n", planet->K);
}

// Draws the ellipse in the y-z plane with one focus at the origin, where the caller has put the
// host. For a = 1, ratio = 0.8 and e = 0.6 the centre is at y = 0.6, y runs from -0.4 to 1.6 and z
// from -0.8 to 0.8.
void StarList::drawOrbitEllipse(double a, double ratio, double e)
{
    // Built on the first call and shared by all later ones; size and shape come from the matrix
    // alone.
    static double circle[kOrbitPoints][3];
    static bool built = false;
    if (!built) {
        for (int k = 0; k < kOrbitPoints; ++k) {
            const double t = k * 5.0 * M_PI / 180.0;
            circle[k][0] = 0.0;
            circle[k][1] = std::cos(t);
            circle[k][2] = std::sin(t);
        }
        built = true;
    }
    glPushMatrix();
    // Issued before the scaling, so it acts on the vertices after it and the offset e * a is not
    // itself scaled.
    glTranslated(0.0, e * a, 0.0);
    glScaled(a, a, a * ratio);
    glBegin(GL_LINE_LOOP);
    for (const double* p : circle)
        glVertex3dv(p);
    glEnd();
    glPopMatrix();
}

// Places the host relative to the eye, draws the orbit around that point and adds the host's label
// for modes 1 and 2. Planets without a host have no position and are skipped.
void StarList::drawOnePlanet(const ExtrasolarPlanet* p, double scale, int labelMode)
{
    if (!p || !p->host)
        return;
    glPushMatrix();
    const EyeFrame f = currentEyeFrame(scale);
    RelStar r;
    relativeToEye(p->host->pos, f.eye, &r);
    double at[3];
    const double d = clampedVertex(r, scale, at);
    // The orbit keeps its true ratio to the host's drawn distance, enlarged by the setting;
    // unclamped that is the orbit at true scale.
    const double orbitDecades = d < kFarObjectDecades || r.zero ? p->logOrbitRadius - scale
                                                                : p->logOrbitRadius - r.rel.p + kFarObjectDecades;
    // At scale 11 an unclamped orbit of 1 AU has 11.17 - 11 = 0.17 decades, about 1.49 units
    // before the setting. A host at the eye takes the same branch, as it has no distance to form a
    // ratio with.
    const double radius = std::pow(10.0, orbitDecades) * params.extrasolar_planet_orbit_scale;
    // Grows with the host's drawn distance, so the label keeps about the same apparent size near
    // and far.
    const double s = std::pow(10.0, d) / 75.0 * params.label_scale;

    // The eye's position is already subtracted in at, so only the rotation of the view may remain
    // in the matrix.
    loadRotationOnly(f.m);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glPushMatrix();
    glTranslated(at[0], at[1], at[2]);
    // Confines the orbit's tilt to the ellipse; the label after the pop is placed at the host
    // without it.
    glPushMatrix();
    glRotated(p->orbitAngle, p->orbitAxis[0], p->orbitAxis[1], p->orbitAxis[2]);
    drawOrbitEllipse(double(0.8f) * radius, p->sqrtOneMinusE2, p->eccentricity);
    glPopMatrix();
    char text[128];
    if ((labelMode == 1 || labelMode == 2) && starLabelText(*p->host, labelMode, text, sizeof text))
        drawLabelText(text, float(0.008 * s), 3);
    glPopMatrix();
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glPopMatrix();
}

void StarList::drawPlanet(const ExtrasolarPlanet* p, double scale, int labelMode)
{
    if (!p) {
        std::fprintf(stderr, "Err (drawPlanet): input parameter planet is NULL\n");
        return;
    }
    if (p->host)
        drawOnePlanet(p, scale, labelMode);
}

// Takes the place in the loaded array, as getExtrasolarPlanet does, and reports a bad index
// instead of drawing.
void StarList::drawPlanet(int index, double scale, int labelMode)
{
    if (!extrasolarPlanets || index < 0 || index >= numExtrasolarPlanets) {
        std::fprintf(stderr, "Err (drawPlanet): planetID out of range\n");
        return;
    }
    drawPlanet(&extrasolarPlanets[index], scale, labelMode);
}

// The count is 0 while nothing is loaded, so the array pointer needs no test of its own.
void StarList::drawAllPlanets(double scale, int labelMode)
{
    for (int i = 0; i < numExtrasolarPlanets; ++i)
        if (extrasolarPlanets[i].host)
            drawOnePlanet(&extrasolarPlanets[i], scale, labelMode);
}

// A star without planets is no error and draws nothing. A record copied out by pickStar keeps the
// planets pointer of that moment, so it must not be passed here after a new load.
void StarList::drawPlanetOfStar(const StarObj* star, double scale, int labelMode)
{
    if (!star) {
        std::fprintf(stderr, "Err (drawPlanetOfStar): input parameter starobj is NULL\n");
        return;
    }
    if (!star->planets)
        return;
    for (int i = 0; i < star->numPlanets; ++i)
        drawOnePlanet(star->planets[i], scale, labelMode);
}

void StarList::drawPlanetOfStar(int index, double scale, int labelMode)
{
    if (index < 0 || index >= numStars) {
        std::fprintf(stderr, "Err (drawPlanetOfStar): starID out of range\n");
        return;
    }
    drawPlanetOfStar(&stars[index], scale, labelMode);
}
