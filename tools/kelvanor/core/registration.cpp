/*
 * Ties three points of a photograph to three directions on the sky and fits the matrix between
 * them, with the assignment saved to and restored from a text file. All functions work on shared
 * state: slot() hands out pointers into it, so a write through a Slot is at once the change the
 * panel and the fit see. Reading runs in a fixed order, photo, view, star lines, then fit, because
 * pixel coordinates need the photo's size and the fit needs all three slots. Dragging a marker
 * edits the same slots and repeats the fit once one exists.
 */
#include "tools/kelvanor/core/registration.h"

#include "foundation/fatal.h"
#include "foundation/helpers.h"
#include "foundation/fileptr.h"
#include "foundation/pnm.h"
#include "foundation/sgi.h"
#include "foundation/textline.h"
#include "foundation/vec.h"
#include "movie/viewinterp.h"
#include "starlist/starlist.h"
#include "tools/kelvanor/core/mainwindow.h"
#include "tools/kelvanor/core/view.h"
#include "tools/kelvanor/panel/panel.h"

#include <GL/glu.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The control panel mirrors the slots, texts and texture coordinates changed here: each
// change is followed by its re-synchronisation, and a filled slot's button takes its label as
// name.

namespace {

// Lines of an alignment file; a word of a line fits a buffer of the same size.
constexpr int kAlignLineSize = 1024;

// Twice the area of the texture triangle below which the three points count as lying on one
// line: the fit would then blow the photo up along the line's normal.
constexpr double kMinTriangle = 1e-6;

// Pointers to the shared variables of one correspondence. It owns nothing, and copying a Slot does
// not copy the star.
struct Slot {
    StarObj* star;
    float* u;
    float* v;
    char* name;
    char* label;
};

// Slots are numbered from 1; a number other than 1 or 2 gives the third.
Slot slot(int k)
{
    switch (k) {
    case 1: return {&corrStar1, &corrU1, &corrV1, corrNameText1, corrButtonLabel1};
    case 2: return {&corrStar2, &corrU2, &corrV2, corrNameText2, corrButtonLabel2};
    default: return {&corrStar3, &corrU3, &corrV3, corrNameText3, corrButtonLabel3};
    }
}

ViewRecord currentView()
{
    MainWindowScope scope;
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    return getCurrentView(m);
}

// dir + file with one separator between. An empty dir gives no candidate: it would name a
// file at the root of the file system.
bool joinPath(const char* dir, const char* file, std::string* out)
{
    if (!dir || !dir[0])
        return false;
    *out = dir;
    // dir is not empty here, so back() is defined. A backslash also counts as a separator:
    // "photos" and "photos/" both give "photos/a.ppm" for a.ppm.
    const char last = out->back();
    if (last != '/' && last != '\\')
        *out += '/';
    *out += file;
    return true;
}

// Needed for values from sscanf, which accepts "nan" and "inf" as numbers.
bool allFinite(const double* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

// The view lines of an alignment file. 1 the line was a view line and is taken, 0 it is not
// a view line, -1 an error was reported.
int readViewLine(const char* line, const char* path, ViewRecord* view)
{
    // As large as the line buffer, so the width in the formats cannot cut a word.
    char kw[kAlignLineSize], token[kAlignLineSize];
    double a[4];
    if (std::sscanf(line, "%1023s", kw) != 1)
        return 0;
    struct Key {
        const char* name;
        const char* shown;  // the name in the message
        int values;
    };
    static const Key kKeys[] = {
        {"viewPos", "viewPos", 4}, {"viewDir", "viewVec", 3}, {"viewUp", "viewUp", 3},
        {"fovy", "fovy", 1},       {"aspect", "aspect", 1},
    };
    const Key* key = nullptr;
    for (const Key& k : kKeys)
        if (std::strcmp(kw, k.name) == 0)
            key = &k;
    if (!key)
        return 0;
    // A word is expected between the keyword and the numbers and is not examined. In "fovy = 40"
    // the scan yields 3 items, exactly 2 + 1; viewPos needs 6.
    const int n = std::sscanf(line, "%1023s %1023s %lf %lf %lf %lf", kw, token, &a[0], &a[1], &a[2], &a[3]);
    if (n < 2 + key->values) {
        std::fprintf(stderr, "Err reading [%s]: not enough arguments after \"%s\"\n", path, key->shown);
        return -1;
    }
    // Looks only at the values this key requires, since the rest of a may be unset.
    bool ok = allFinite(a, key->values);
    if (ok) {
        if (key->values == 4)
            view->viewPos = PowerVec{a[0], a[1], a[2], a[3]};
        else if (key->values == 3)
            ok = lengthSq3(a) > 0.0;
        else if (std::strcmp(key->name, "fovy") == 0)
            ok = a[0] > 0.0 && a[0] < 180.0;
        else
            ok = a[0] > 0.0;
    }
    // The view is written only after the value has passed, so a rejected line leaves it unchanged.
    if (!ok) {
        std::fprintf(stderr, "Err reading [%s]: bad value after \"%s\"\n", path, key->name);
        return -1;
    }
    if (std::strcmp(key->name, "viewDir") == 0)
        copy3(view->viewDir, a);
    else if (std::strcmp(key->name, "viewUp") == 0)
        copy3(view->viewUp, a);
    else if (std::strcmp(key->name, "fovy") == 0)
        view->fovy = a[0];
    else if (std::strcmp(key->name, "aspect") == 0)
        view->aspect = a[0];
    return 1;
}

// A positive HD number after the first two characters of the name (its leading digits), or 0.
int hdOfName(const char* name)
{
    // Undoes the "HD" that writeAlignFile puts before the number: "HD123" gives 123. The two
    // skipped characters are not compared with anything.
    if (std::strlen(name) <= 2)
        return 0;
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(name + 2, &end, 10);
    if (end == name + 2 || errno == ERANGE || n <= 0 || n > INT_MAX)
        return 0;
    return static_cast<int>(n);
}

// Linear search by HD number; *out is written only when a record is found.
bool findCatalogueStar(int hd, StarObj* out)
{
    if (!starList || hd <= 0)
        return false;
    const int last = starList->getNumStars();
    StarObj s;
    for (int i = 0; i <= last; ++i)
        if (starList->getStar(&s, i) == 1 && s.hd == hd) {
            *out = s;
            return true;
        }
    return false;
}

// A view whose direction runs along its up vector has no orientation.
bool viewOriented(const ViewRecord& view, const char* path)
{
    double c[3];
    cross3(view.viewDir, view.viewUp, c);
    // The squared cross product is compared with the squared lengths, so the test depends on the
    // angle and not on the scale: the sine must exceed 1e-6. For lengths 2 and 5 at right angles,
    // 100 is compared with 1e-10.
    if (lengthSq3(c) > 1e-12 * lengthSq3(view.viewDir) * lengthSq3(view.viewUp))
        return true;
    std::fprintf(stderr, "Err reading [%s]: viewDir and viewUp should not be parallel.\n", path);
    return false;
}

void noMoreStars(const char* path)
{
    std::fprintf(stderr, "You may put HD number of a star and its pixel (x,y) coordinate in [%s].\n", path);
}

// One star line into slot k; false when reading must stop (the message is printed).
bool readStarLine(const char* line, const char* path, int k, int photoW, int photoH)
{
    char name[kAlignLineSize], kind[kAlignLineSize];
    float x = 0.0f, y = 0.0f;
    if (std::sscanf(line, "%1023s %f %f %1023s", name, &x, &y, kind) < 4) {
        std::fprintf(stderr, "Err: not enough parameter in line [%s] in [%s]\n", line, path);
        return false;
    }
    // The fourth word settles how x and y are read, so it is checked before either is used.
    const bool pixel = std::strcmp(kind, "pixel") == 0;
    if (!pixel && std::strcmp(kind, "tex") != 0) {
        std::fprintf(stderr, "Err: the 4th parameter in line [%s] should be \"pixel\" or \"tex\".\n", line);
        return false;
    }
    float u, v;
    if (pixel) {
        // Written as a negated range so that a NaN, for which each comparison is false, is
        // rejected too.
        if (!(x >= 0.0f && x <= photoW - 1 && y >= 0.0f && y <= photoH - 1)) {
            std::fprintf(stderr, "Err: x,y coordinate (%f,%f) out of image size %d x %d\n", x, y, photoW, photoH);
            return false;
        }
        // The first pixel maps to 0 and the last to 1: in a photo 641 wide, x = 320 gives 0.5. A
        // photo one pixel wide would divide by zero, hence the fixed 0.
        u = photoW > 1 ? x / (photoW - 1) : 0.0f;
        v = photoH > 1 ? y / (photoH - 1) : 0.0f;
    } else {
        if (!(x >= 0.0f && x <= 1.0f && y >= 0.0f && y <= 1.0f)) {
            std::fprintf(stderr, "Err: x,y coordinate (%f,%f) out of texture coord. [0,0]-[1,1].\n", x, y);
            return false;
        }
        u = x;
        v = y;
    }

    const Slot s = slot(k);
    if (std::strcmp(name, "anchor") == 0) {
        double p[4];
        float f[4];
        // An anchor has no catalogue record to look up, so its line must carry x, y, z and the
        // exponent as four further numbers.
        if (std::sscanf(line, "%1023s %f %f %1023s %f %f %f %f", name, &x, &y, kind, &f[0], &f[1], &f[2], &f[3]) <
            8) {
            std::fprintf(stderr, "Err: not enough parameter in line [%s] in [%s]\n", line, path);
            return false;
        }
        for (int i = 0; i < 4; ++i)
            p[i] = f[i];
        if (!allFinite(p, 4) || lengthSq3(p) == 0.0) {
            std::fprintf(stderr, "Err: the anchor position in line [%s] is not a direction.\n", line);
            return false;
        }
        // The fields other than the position come from the current anchor, which itself is not
        // moved.
        StarObj star = anchorStar;
        star.pos = PowerVec{p[0], p[1], p[2], p[3]};
        powerVecNormalize(powerVecData(star.pos));
        *s.star = star;
        std::snprintf(s.name, kPanelTextSize, "anchor");
        std::snprintf(s.label, kPanelTextSize, "take anchor");
    } else {
        StarObj star;
        if (!findCatalogueStar(hdOfName(name), &star)) {
            std::fprintf(stderr, "cannot find star [%s] in the dataset [%s]\n", name, datasetName);
            // An unknown star does not stop the reading: the slot keeps its former contents and
            // the next line goes to the next slot.
            return true;
        }
        *s.star = star;
        std::snprintf(s.name, kPanelTextSize, "%d", star.hd);
        std::snprintf(s.label, kPanelTextSize, "take star [%d]", star.hd);
    }
    nameCorrespondenceButton(k, s.label);
    *s.u = u;
    *s.v = v;
    return true;
}

void clampInt(int* value, int lo, int hi)
{
    // The lower bound is applied last and wins when the bounds cross: with lo = 1 and hi = 0 the
    // result is 1.
    if (*value > hi)
        *value = hi;
    if (*value < lo)
        *value = lo;
}

float clamp01f(float x) { return x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x; }

}  // namespace

unsigned int loadImageTexture(const char* dir, const char* file, int* w, int* h)
{
    if (!file)
        return 0;
    std::string joined;
    const bool haveJoined = joinPath(dir, file, &joined);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0, comp = 0;
    // Attempts 0 to 3 are PNM as given, PNM in dir, SGI as given, SGI in dir. The first image that
    // can be used ends the loop.
    for (int attempt = 0; attempt < 4 && !pixels; ++attempt) {
        const bool sgi = attempt >= 2;
        const bool inDir = attempt % 2 == 1;
        if (inDir && !haveJoined)
            continue;
        const char* name = inDir ? joined.c_str() : file;
        pixels = sgi ? readSgiImage(name, &width, &height, &comp) : readPnm(name, &width, &height, &comp);
        // comp selects an entry of kFormats below, so anything outside 1 to 4 must be dropped
        // here. The rejected buffer is freed before the next attempt replaces the pointer.
        if (pixels && (width < 1 || height < 1 || comp < 1 || comp > 4)) {
            std::free(pixels);
            pixels = nullptr;
        }
    }
    if (!pixels) {
        std::fprintf(stderr, "Err: Load image file [%s].\n", file);
        return 0;
    }
    std::fprintf(stderr, "Ok. Load image file [%s].\n", file);

    MainWindowScope scope;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // The name stays 0 when glGenTextures could not make one, as happens with no current context.
    if (texture == 0) {
        std::fprintf(stderr, "Err: please initialize the OpenGL context\n");
        std::fprintf(stderr, "     before calling readObj if you want to use texture.\n");
        std::free(pixels);
        return 0;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The rows are packed without padding. A row of 3 RGB pixels has 9 bytes, and GL's default
    // alignment of 4 would step 12 and shear the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Grey with alpha (two channels, SGI only) is uploaded as such.
    static const GLenum kFormats[] = {GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};
    gluBuild2DMipmaps(GL_TEXTURE_2D, comp, width, height, kFormats[comp - 1], GL_UNSIGNED_BYTE, pixels);
    // GL has taken its own copy by now.
    std::free(pixels);

    overlayRect.x = 10;
    overlayRect.w = 256;
    // Keeps the photo's proportions at a width of 256, with the height capped at 256 for upright
    // photos. A photo of 800 x 600 gives 192, and in a window 600 high y becomes 398.
    overlayRect.h = static_cast<int>(std::fmin(256.0, height * 256.0 / width + 0.5));
    overlayRect.y = windowHeight - overlayRect.h - 10;
    overlayRect.mode = 0;
    // Either size pointer may be null. A failed load has returned earlier and leaves both sizes
    // and the overlay untouched.
    if (w)
        *w = width;
    if (h)
        *h = height;
    return texture;
}

// Writes the sections in the order readAlignFile expects them: the IMAGE line first, then the
// view, then the stars. Opening for writing empties an existing file at once.
void writeAlignFile(const char* path)
{
    std::FILE* fp = path ? std::fopen(path, "w") : nullptr;
    if (!fp) {
        std::fprintf(stderr, "Err: opening alignment file [%s] for writing.\n", path ? path : "");
        return;
    }
    std::fprintf(fp, "# Image Registration File\n\n");
    std::fprintf(fp, "# ppm or rgb images\n");
    std::fprintf(fp, "IMAGE\t%s\n\n\n", imageFileText);
    std::fprintf(fp, "# Current View\n");
    const ViewRecord view = currentView();
    printViewDefault(fp, &view);
    std::fprintf(fp, "\n\n");
    std::fprintf(fp, "# HD number and then pixel coordinate or texture coordinate\n");
    std::fprintf(fp, "#\n");
    std::fprintf(fp, "# <HD number> <x> <y> <pixel>\n");
    std::fprintf(fp, "# OR\n");
    std::fprintf(fp, "# <HD number> <texX> <texY> <tex>\n\n");
    for (int k = 1; k <= 3; ++k) {
        const Slot s = slot(k);
        // An empty name text marks a slot that has not been filled.
        if (!s.name[0])
            continue;
        if (std::strcmp(s.name, "anchor") == 0) {
            const PowerVec& p = s.star->pos;
            // Coordinates are saved in texture form, so the line does not depend on the photo's
            // pixel size.
            std::fprintf(fp, "anchor\t\t%9.6f\t%9.6f\ttex\t%9.6f %9.6f %9.6f %9.6f\n", *s.u, *s.v, p.x, p.y, p.z,
                         p.p);
        } else {
            std::fprintf(fp, "HD%s\t%9.6f\t%9.6f\ttex\n", s.name, *s.u, *s.v);
        }
    }
    std::fprintf(fp, "\n");
    // The matrix is for the human reader: its lines start with '#', and reading the file computes
    // the matrix anew from the star lines.
    if (imageRegistered) {
        const double(*m)[3] = regMatrix;
        std::fprintf(fp, "# Transformation matrix to map texture coordinate (u,v,1)\n");
        std::fprintf(fp, "# on image to direction (x,y,z) in 3D space\n");
        std::fprintf(fp, "# \n");
        std::fprintf(fp, "#   x       %9.6f %9.6f %9.6f     u  \n", m[0][0], m[0][1], m[0][2]);
        std::fprintf(fp, "# [ y ] = [ %9.6f %9.6f %9.6f ] [ v ]\n", m[1][0], m[1][1], m[1][2]);
        std::fprintf(fp, "#   z       %9.6f %9.6f %9.6f     1  \n", m[2][0], m[2][1], m[2][2]);
    }
    // A full disk must not pass for a saved alignment.
    const bool failed = std::ferror(fp) != 0;
    if (std::fclose(fp) != 0 || failed)
        std::fprintf(stderr, "Err: writing alignment file [%s].\n", path);
}

void readAlignFile(const char* path)
{
    std::FILE* fp = path ? std::fopen(path, "r") : nullptr;
    if (!fp) {
        std::fprintf(stderr, "Err: opening alignment file [%s] for reading.\n", path ? path : "");
        return;
    }
    // Closes the file on each of the returns below.
    FilePtr closer(fp);
    char line[kAlignLineSize];

    if (!readDataTextLine(fp, line, sizeof line, nullptr)) {
        std::fprintf(stderr, "Err: cannot find IMAGE <ppm/rgb file> in file [%s]\n", path);
        return;
    }
    const char* cursor = line;
    char first[kAlignLineSize];
    // Sized like a panel text because the name is shown in one; a longer name is reported as
    // TooLong.
    char name[kPanelTextSize];
    const WordScan w1 = scanWord(&cursor, first, sizeof first);
    const WordScan w2 = scanWord(&cursor, name, sizeof name);
    if (w1 == WordScan::None || w2 == WordScan::None || std::strcmp(first, "IMAGE") != 0) {
        std::fprintf(stderr, "Err: identifier \"IMAGE\" is not found at the beginning of [%s]\n", path);
        return;
    }
    // A cut name would load some other file.
    if (w2 == WordScan::TooLong) {
        std::fprintf(stderr, "Err: image file name too long in [%s]\n", path);
        return;
    }
    std::snprintf(imageFileText, sizeof imageFileText, "%s", name);

    int photoW = 0, photoH = 0;
    // The photo is also looked for beside the alignment file, so the two can be moved together.
    // The string belongs to this function and is freed after the load.
    char* dir = dirName(path);
    const unsigned int texture = loadImageTexture(dir, imageFileText, &photoW, &photoH);
    std::free(dir);
    if (texture == 0)
        return;
    // The old photo is released only once its successor has loaded, so a failed load leaves the
    // display as it was.
    if (photoTexture != 0 && photoTexture != texture) {
        MainWindowScope scope;
        GLuint old = photoTexture;
        glDeleteTextures(1, &old);
    }
    photoTexture = texture;
    resyncPanel();

    // Starting from the view on screen lets the file leave out keys; those keep their current
    // values.
    ViewRecord view = currentView();
    for (;;) {
        const bool more = readDataTextLine(fp, line, sizeof line, nullptr);
        const int r = more ? readViewLine(line, path, &view) : 0;
        if (r < 0)
            return;
        // The view lines end at the first line with another keyword or at the end of the file. The
        // collected view is checked as a whole and applied once, not line by line.
        if (r == 0) {
            if (!viewOriented(view, path))
                return;
            setView(&view);
            if (!more) {
                noMoreStars(path);
                return;
            }
            break;
        }
    }

    for (int k = 1; k <= 3; ++k) {
        // The line that ended the view block is still in the buffer and is the first star line, so
        // reading another for k = 1 would lose it.
        if (k > 1 && !readDataTextLine(fp, line, sizeof line, nullptr)) {
            noMoreStars(path);
            return;
        }
        if (!readStarLine(line, path, k, photoW, photoH))
            return;
    }
    resyncPanel();
    fitRegistration();
}

// Solves for the matrix that takes (u, v, 1) of each slot to its star's direction. The checks and
// the arithmetic use local copies, so a return before the end leaves regMatrix and imageRegistered
// as they were.
void fitRegistration()
{
    const Slot slots[3] = {slot(1), slot(2), slot(3)};
    double dir[3][3];
    for (int k = 0; k < 3; ++k) {
        const PowerVec& p = slots[k].star->pos;
        dir[k][0] = p.x;
        dir[k][1] = p.y;
        dir[k][2] = p.z;
        // hd == 0 stands for an empty slot. Only the local direction is normalised, not the star's
        // stored position.
        if (slots[k].star->hd == 0 || !allFinite(dir[k], 3) || !normalize3(dir[k])) {
            std::fprintf(stderr, "   - name of star %d is missing or invalid.\n", k + 1);
            return;
        }
    }
    static const int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto& pair : kPairs) {
        const Slot& a = slots[pair[0]];
        const Slot& b = slots[pair[1]];
        // Two points clash only when both coordinates are within 0.001; sharing a column or a row
        // is allowed.
        if (std::fabs(*a.u - *b.u) < 0.001 && std::fabs(*a.v - *b.v) < 0.001) {
            std::fprintf(stderr, "   - texture coordinates of star %d and star %d should not be the same.\n",
                         pair[0] + 1, pair[1] + 1);
            return;
        }
    }
    const double u[3] = {*slots[0].u, *slots[1].u, *slots[2].u};
    const double v[3] = {*slots[0].v, *slots[1].v, *slots[2].v};
    // Signed, hence the fabs in the test below. For the points (0,0), (1,0) and (0,1) it is 1.
    const double twiceArea = (u[1] - u[0]) * (v[2] - v[0]) - (u[2] - u[0]) * (v[1] - v[0]);

    // direction = M (u, v, 1): M = D T' (T T')^-1, D and T holding one slot per column.
    double D[9], T[9], Tt[9], TTt[9], DTt[9], M[9];
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 3; ++i)
            D[i * 3 + k] = dir[k][i];
        T[0 * 3 + k] = u[k];
        T[1 * 3 + k] = v[k];
        T[2 * 3 + k] = 1.0;
    }
    // transposeN works in place, so it gets a copy; T itself is still needed for the product.
    std::memcpy(Tt, T, sizeof T);
    transposeN(Tt, 3);
    multMatrixN(T, Tt, TTt, 3);
    // The negated comparison also catches a NaN area. It stands first, so collinear points never
    // reach the inversion, which replaces TTt by its inverse.
    if (!(std::fabs(twiceArea) >= kMinTriangle) || invertInPlaceN(TTt, 3) != 0 || !allFinite(TTt, 9)) {
        std::fprintf(stderr, "   - texture coordinates of star 1, star 2 and star 3 should not lie on one line.\n");
        return;
    }
    multMatrixN(D, Tt, DTt, 3);
    // With three points T is square, so the formula reduces to D times the inverse of T and meets
    // all three directions up to rounding. For the points (0,0), (1,0) and (0,1) the columns of M
    // are d2 - d1, d3 - d1 and d1.
    multMatrixN(DTt, TTt, M, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            regMatrix[i][j] = M[i * 3 + j];
    imageRegistered = 1;
}

void dragExamineRect(DragRect* r, int dx, int dy)
{
    if (!r)
        return;
    const int mode = r->mode;
    if (mode >= 10 && mode <= 12) {
        // Modes 10, 11 and 12 are slots 1, 2 and 3. The pixel step is divided by the overlay's
        // size, so 64 pixels to the right on a width of 256 add 0.25 to u.
        const Slot s = slot(mode - 9);
        if (r->w > 0)
            *s.u = clamp01f(*s.u + static_cast<float>(dx) / r->w);
        if (r->h > 0)
            *s.v = clamp01f(*s.v - static_cast<float>(dy) / r->h);
        resyncPanel();
        // Before the first fit a drag only moves the marker; afterwards the matrix follows each
        // step.
        if (imageRegistered)
            fitRegistration();
        return;
    }
    if (mode < 1 || mode > 9)
        return;
    // y counts downward while dy counts upward, hence the minus sign here and in the edge cases.
    if (mode == 1) {
        r->x += dx;
        r->y -= dy;
    }
    // A corner mode appears in two of the four edge tests, so both of its edges move: mode 2 is
    // top and left, mode 5 bottom and right.
    if (mode == 2 || mode == 3 || mode == 6) {  // top
        // The bottom edge stays put: y = 100, h = 50 and dy = 10 give y = 90, h = 60. A top edge
        // dragged to or past the bottom leaves a strip one pixel high at the old bottom, here y =
        // 149.
        if (-dy < r->h) {
            r->y -= dy;
            r->h += dy;
        } else {
            r->y = r->y + r->h - 1;
            r->h = 1;
        }
    }
    if (mode == 2 || mode == 4 || mode == 8) {  // left
        // The same rule sideways, with the right edge held in place.
        if (dx < r->w) {
            r->x += dx;
            r->w -= dx;
        } else {
            r->x = r->x + r->w - 1;
            r->w = 1;
        }
    }
    if (mode == 4 || mode == 5 || mode == 7)  // bottom
        r->h -= dy;
    if (mode == 3 || mode == 5 || mode == 9)  // right
        r->w += dx;
    clampInt(&r->x, 0, windowWidth);
    clampInt(&r->y, 0, windowHeight);
    // Dragging the bottom or right edge past the opposite one can leave a size of zero or less;
    // this brings it back to 1, which the division for the markers relies on.
    clampInt(&r->w, 1, windowWidth);
    clampInt(&r->h, 1, windowHeight);
}

// The caller must release the result with std::free. A null path is treated as an empty one and
// also yields an allocated string.
char* dirName(const char* path)
{
    const std::size_t n = path ? std::strlen(path) : 0;
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (!copy) {
        std::fprintf(stderr, "Err: not enough memory!\n\n");
        fatalExit(1);
    }
    // Skips the copy for a null path, which memcpy must not be given even with a length of 0.
    if (n)
        std::memcpy(copy, path, n);
    copy[n] = '\0';
    // Shortens the copy in place, which is why the caller's path is not handed over directly.
    cutToDirectory(copy);
    return copy;
}
