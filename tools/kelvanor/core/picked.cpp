/*
 * Turns a pick, a typed text or a constellation into one shared record, pickedStar, and derives
 * the panel texts and the camera turn from it. A catalogue hit goes through selectRecord and a
 * miss goes through takeAnchor; both store the record first and then call updatePickedStarInfo,
 * which reads it back. lookAtStar takes its target from the same record, so a selection has to
 * come before it. It does not move the camera itself but fills in the spin and orbit state that
 * describes the turn.
 */
#include "tools/kelvanor/core/picked.h"

#include "foundation/helpers.h"
#include "foundation/powervec.h"
#include "foundation/vec.h"
#include "starlist/starlist.h"
#include "tools/kelvanor/core/mainwindow.h"
#include "tools/kelvanor/core/view.h"
#include "tools/kelvanor/core/viewerstate.h"
#include "tools/kelvanor/panel/panel.h"

#include <GL/glu.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

// The control panel shows these texts; every change here is followed by its
// re-synchronisation.

namespace {

constexpr double kPi = 3.14159265358979323846;
// Value of hd that marks the anchor pseudo-star; updatePickedStarInfo tests it to decide which
// texts to blank.
constexpr int kAnchorHD = -2;

// A panel text of kPanelTextSize characters, always terminated.
void setText(char* field, const char* format, ...) __attribute__((format(printf, 2, 3)));
void setText(char* field, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(field, kPanelTextSize, format, args);
    va_end(args);
}

// A record's fixed-size name field, which need not be terminated.
void copyField(char* field, const char* src, std::size_t srcSize)
{
    // The precision bounds how far %s reads, so a name that fills its field without a terminator
    // is not read past its end.
    setText(field, "%.*s", static_cast<int>(strnlen(src, srcSize)), src);
}

// Rounding can push a dot product of unit vectors just outside [-1, 1].
double clampedAcos(double c) { return std::acos(c < -1.0 ? -1.0 : c > 1.0 ? 1.0 : c); }

// The drawing area: the control panel's free area when it is a sub-window, else the GL
// viewport.
void drawingAreaViewport(GLint vp[4])
{
    int area[4];
    if (panelViewportArea(area)) {
        for (int i = 0; i < 4; ++i)
            vp[i] = area[i];
        return;
    }
    glGetIntegerv(GL_VIEWPORT, vp);
}

void selectRecord(const StarObj& star)
{
    // The copy has to come first, because updatePickedStarInfo reads pickedStar and not the
    // argument.
    pickedStar = star;
    starPicked = 1;
    updatePickedStarInfo();
}

// The whole text at the start of the name or one character after a separator; case ignored.
bool commonNameMatches(const char* text, const char* name, std::size_t nameSize)
{
    const std::size_t textLen = std::strlen(text);
    const std::size_t nameLen = strnlen(name, nameSize);
    if (textLen == 0 || nameLen == 0)
        return false;
    static const char* const kSeparators[] = {" ", "(", "-", ".", "//"};
    std::size_t at = 0;
    for (;;) {
        // at never exceeds nameLen, so the unsigned difference cannot wrap. Nothing is tested
        // after the last matching character, so a text also matches as a prefix: "al" finds "Alpha
        // Cen".
        if (nameLen - at >= textLen) {
            std::size_t i = 0;
            while (i < textLen && std::tolower(static_cast<unsigned char>(name[at + i])) ==
                                      std::tolower(static_cast<unsigned char>(text[i])))
                ++i;
            if (i == textLen)
                return true;
        }
        std::size_t next = nameLen;
        for (const char* sep : kSeparators) {
            const std::size_t sepLen = std::strlen(sep);
            // Bounding j by next keeps the nearest separator of all kinds. For "cen" in "Alpha
            // Cen" the comparison fails at 0, the blank is found at 5, and the next comparison
            // starts at 6 and matches.
            for (std::size_t j = at; j + sepLen <= nameLen && j < next; ++j)
                if (std::memcmp(name + j, sep, sepLen) == 0) {
                    next = j;
                    break;
                }
        }
        if (next >= nameLen)
            return false;
        at = next + 1;
    }
}

// A positive number at the start of the text, else 0.
long leadingNumber(const char* text)
{
    // strtol reports overflow through errno but does not clear it on success, so an old ERANGE
    // would reject a good number.
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // end == text means no digits were read. Trailing characters are accepted, so "123abc" gives
    // 123, while "HD 123" gives 0. The INT_MAX bound keeps the result within the range of the
    // catalogue numbers' type.
    if (end == text || errno == ERANGE || n <= 0 || n > INT_MAX)
        return 0;
    return n;
}

}  // namespace

void pickStarAt(int x, int y)
{
    if (!starList)
        return;
    MainWindowScope scope;
    GLint vp[4];
    drawingAreaViewport(vp);
    // Only a positive hit count is a pick: the record is taken from a copy, so that a failed
    // pick leaves the picked star as it was.
    StarObj hit{};
    const int hits = starList->pickStar(x, y, currLogScale, &hit, 1.0f, vp);
    if (hits > 0) {
        selectRecord(hit);
    } else {
        // Cleared here because takeAnchor leaves starPicked alone; pickedStar then holds the
        // anchor although no star counts as picked.
        starPicked = 0;
        takeAnchor(x, y);
    }
    resyncPanel();
}

void takeAnchor(int x, int y)
{
    if (x >= 0) {
        MainWindowScope scope;
        double mv[16], proj[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, mv);
        glGetDoublev(GL_PROJECTION_MATRIX, proj);
        mv[12] = mv[13] = mv[14] = 0.0;  // the direction from the eye, whatever its position
        GLint vp[4];
        drawingAreaViewport(vp);
        double d[3];
        // Window y runs from the top and GL's from the bottom: in an area 600 high, y = 0 becomes
        // 599. With the translation gone the eye sits at the origin, so the point found on the
        // near plane is itself a vector along the line of sight. If the projection or the
        // normalising fails, the anchor keeps its former place and is still selected below.
        if (gluUnProject(x, vp[3] - y - 1, 0.0, mv, proj, vp, &d[0], &d[1], &d[2]) == GL_TRUE &&
            normalize3(d)) {
            anchorStar.pos.x = d[0];
            anchorStar.pos.y = d[1];
            anchorStar.pos.z = d[2];
            anchorStar.pos.p = logScaleSpinner + 3.5;
        }
    }
    pickedStar = anchorStar;
    updatePickedStarInfo();
    constellationText[0] = '\0';
    constCodeText[0] = '\0';
    bvText[0] = '\0';
    absVMagText[0] = '\0';
    spTypeText[0] = '\0';
    luminosityText[0] = '\0';
    // Must follow updatePickedStarInfo, which has just written the two coordinate texts used in
    // this label.
    std::snprintf(anchorLabel, sizeof anchorLabel, " (%s,%s)", galLText, galBText);
    resyncPanel();
}

void updatePickedStarInfo()
{
    // A reference, so the normalising further down changes pickedStar itself.
    StarObj& s = pickedStar;
    if (s.hd == kAnchorHD) {
        setText(commonNameText, "anchor");
        for (char* field : {hdNumberText, hicNumberText, constellationText, constCodeText, bvText,
                            absVMagText, spTypeText, luminosityText})
            field[0] = '\0';
    } else {
        setText(hdNumberText, "%d", s.hd);
        setText(hicNumberText, "%d", s.hic);
        copyField(commonNameText, s.name, sizeof s.name);
        copyField(constellationText, s.constellName, sizeof s.constellName);
        copyField(constCodeText, s.constellCode, sizeof s.constellCode);
        setText(bvText, "%f", s.bv);
        setText(absVMagText, "%f", s.absVMag);
        setText(luminosityText, "%f", s.lum);
        setText(spTypeText, "%.*s%.1f(%.*s)", static_cast<int>(strnlen(s.spClass, sizeof s.spClass)),
                s.spClass, s.spNum, static_cast<int>(strnlen(s.lumClass, sizeof s.lumClass)), s.lumClass);
    }

    // Done before any position text is written, so that x, y, z and the exponent p shown belong to
    // the same form of the vector.
    powerVecNormalize(powerVecData(s.pos));
    setText(posXText, "%f", s.pos.x);
    setText(posYText, "%f", s.pos.y);
    setText(posZText, "%f", s.pos.z);
    setText(distErrText, "%.2f%%", s.distErr * 100.0);
    setText(logScaleText, "%f", s.pos.p);
    // p is the base-10 logarithm of the distance in metres, and subtracting the logarithm of a
    // unit's length divides by that unit. For p = 17 this gives about 3.24 parsecs, and the next
    // line about 10.57 light years.
    setText(distParsecText, "%f", std::pow(10.0, s.pos.p - std::log10(3.086e16)));
    setText(distLightYearText, "%f", std::pow(10.0, s.pos.p - std::log10(9.461e15)));

    const double zero[3] = {0.0, 0.0, 0.0};
    // Without a catalogue the offset is zero, and the peculiar velocity texts equal the space
    // velocity texts.
    const double* lsr = starList ? starList->params.LSR_KM : zero;
    char* space[3] = {spaceVelXText, spaceVelYText, spaceVelZText};
    char* peculiar[3] = {peculiarVelXText, peculiarVelYText, peculiarVelZText};
    for (int i = 0; i < 3; ++i) {
        setText(space[i], "%.2f +- %.2f%% km/s", s.vel[i], s.velErr[i]);
        setText(peculiar[i], "%.2f +- %.2f%% km/s", s.vel[i] + lsr[i], s.velErr[i]);
    }

    // A working copy: the rotations below must not reach the stored position.
    double d[3] = {s.pos.x, s.pos.y, s.pos.z};
    double lon, lat;
    if (!showRaDec) {
        vecToRaDec(d, &lon, &lat);
        setText(galLText, "%.2f", lon);
        setText(galBText, "%.2f", lat);
    } else {
        // Galactic to equatorial axes.
        const double zAxis[3] = {0.0, 0.0, 1.0}, xAxis[3] = {1.0, 0.0, 0.0};
        // The three turns, in radians, do not commute, so their order is part of the conversion.
        rotateAboutAxis(d, zAxis, -0.574761);
        rotateAboutAxis(d, xAxis, 1.097501);
        rotateAboutAxis(d, zAxis, -1.346376);
        vecToRaDec(d, &lon, &lat);
        // Longitude is shown in hours at 15 degrees each: 187.5 becomes "12.50h".
        setText(galLText, "%.2fh", lon / 15.0);
        setText(galBText, "%.2f", lat);
    }
    resyncPanel();
}

int selectStarByText(const char* text, int mode)
{
    if (!text)
        return 0;
    // Tested before the catalogue and the mode, so the anchor can be chosen in any mode and with
    // no catalogue loaded. The comparison is exact and case-sensitive, and the negative x tells
    // takeAnchor to leave the anchor where it is.
    if (std::strcmp(text, "anchor") == 0) {
        starPicked = 0;
        takeAnchor(-1, -1);
        showAnchor = 1;
        return 0;
    }
    if (!starList)
        return 0;
    const long n = leadingNumber(text);
    // Without this a text with no usable number would match the first record whose number is 0.
    if ((mode == 1 || mode == 2) && n == 0)
        return 0;
    if (mode == 3 && text[0] == '\0')
        return 0;
    const int last = starList->getNumStars();
    StarObj star;
    // Records that getStar does not deliver with 1 are skipped, and the first match in index order
    // wins.
    for (int i = 0; i <= last; ++i) {
        if (starList->getStar(&star, i) != 1)
            continue;
        const bool match = mode == 1   ? star.hd == n
                           : mode == 2 ? star.hic == n
                           : mode == 3 ? commonNameMatches(text, star.name, sizeof star.name)
                                       : false;
        if (match) {
            selectRecord(star);
            return 1;
        }
    }
    return 0;
}

int selectStarByConstellation(const char* name)
{
    StarObj star;
    // The checks run left to right, so the lookup is reached only with a non-empty name and a
    // loaded catalogue; star is used only after it returned 1.
    if (!name || !name[0] || !starList || starList->getConstellationStarByName(&star, name) != 1)
        return 0;
    selectRecord(star);
    return 1;
}

int selectStarByConstCode(const char* code)
{
    StarObj star;
    if (!code || !code[0] || !starList || starList->getConstellationStarByCode(&star, code) != 1)
        return 0;
    selectRecord(star);
    return 1;
}

void lookAtStar(int orbitFlag)
{
    double m[16];
    {
        MainWindowScope scope;
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
    }
    const ViewRecord view = getCurrentView(m);
    double dir[3], up[3], eye[3] = {view.viewPos.x, view.viewPos.y, view.viewPos.z};
    copy3(dir, view.viewDir);
    copy3(up, view.viewUp);
    normalize3(dir);
    normalize3(up);
    normalize3(eye);

    // Looking back toward the origin (it lies behind the eye's half field of view): the turn
    // goes toward the star's direction from the origin, and may orbit about the origin.
    const PowerVec star = pickedStar.pos;
    double target[3];
    int aboutCentre = 0;
    // eye points from the origin to the camera, so looking straight at the origin gives 180
    // degrees. With fovy = 40 the branch is taken above 160 degrees.
    if (clampedAcos(dot3(eye, dir)) > kPi - fovy / 2.0 * kPi / 180.0) {
        target[0] = star.x;
        target[1] = star.y;
        target[2] = star.z;
        aboutCentre = 1;
    } else {
        const PowerVec t = powerVecSub(star, view.viewPos);
        target[0] = t.x;
        target[1] = t.y;
        target[2] = t.z;
    }
    // The star is at the eye, so there is no direction to turn to.
    if (!normalize3(target))
        return;
    const double angle = clampedAcos(dot3(dir, target)) * 180.0 / kPi;
    // Already facing the star. Returning here also means that a vanishing across vector further
    // down can only stand for a star behind the eye.
    if (angle <= 1e-5)
        return;

    double right[3];
    cross3(dir, up, right);
    double across[3];
    // Removes the part of target along dir, leaving the direction in the view plane in which the
    // star lies.
    addScaled3(target, -dot3(target, dir), dir, across);
    // A star straight behind the eye: every axis across the view will do; turn about the up
    // vector.
    if (length3(across) < 1e-12)
        copy3(across, right);
    normalize3(across);
    // The axis lies in the view plane at right angles to across, in the camera's right and up
    // components. A star to the right gives (0, 1, 0), a star above gives (-1, 0, 0).
    spinAxisX = static_cast<float>(-dot3(across, up));
    spinAxisY = static_cast<float>(dot3(across, right));
    spinAxisZ = 0.0f;
    spinning = 0;
    orbitRemaining = static_cast<float>(angle);
    // Degrees per second: a 90 degree turn runs at 60.
    spinSpeed = static_cast<float>(angle / 1.5);
    lastSpinTime = getTimeSec();
    orbitAboutCentre = orbitFlag ? aboutCentre : 0;
    orbiting = 1;
}
