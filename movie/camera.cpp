// Camera files: reading, matrices, writing single records, and applying a record in OpenGL.

#include "movie/camera.h"

#include <GL/gl.h>
#include <strings.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <cstdlib>
#include <cstring>

#include "foundation/allocpair.h"
#include "foundation/textline.h"
#include "foundation/vec.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

AllocPair gCameraPair;                  // the module's allocation pair
GLint gSavedMatrixMode = GL_MODELVIEW;  // matrix mode when the camera was applied
int gAppliedCameras = 0;                // applyCamera calls not yet restored

bool same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The whole word is a finite number; single precision when asked.
bool parseNumber(const char* word, double* out, bool single = false)
{
    char* end = nullptr;
    // strtof turns a value too large for a float into infinity, so with single set "1e39" is
    // refused although it fits a double. The finite test also drops "inf" and "nan", which both
    // functions accept.
    const double v = single ? std::strtof(word, &end) : std::strtod(word, &end);
    if (end == word || *end != '\0' || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

// The whole word is an integer that fits an int.
bool parseInt(const char* word, long* out)
{
    // strtol reports overflow through errno and leaves it alone on success, so an old value has to
    // be cleared first. Where long is wider than int, 3000000000 parses without ERANGE and is
    // stopped by the INT_MAX test.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(word, &end, 10);
    if (end == word || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    *out = v;
    return true;
}

// Bounded word cursor over one line.
struct Words {
    // word starts empty so that it can be compared even when no word was read. cursor points into
    // the caller's line, so a new Words is needed once that buffer is filled again.
    explicit Words(const char* line) : cursor(line) { word[0] = '\0'; }
    bool next() { return scanWord(&cursor, word, sizeof word) != WordScan::None; }
    const char* cursor;
    char word[kTextLineSize];
};

// Blanks and control characters, trimmed off a name.
bool isNameSpace(char c)
{
    // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and
    // count as blanks, and a UTF-8 name could lose letters at its ends.
    const unsigned char u = static_cast<unsigned char>(c);
    return u <= ' ' || u == 0x7f;
}

// Copies text into name (at most size-1 characters), trimmed at both ends.
void copyName(const char* text, char* name, std::size_t size)
{
    while (*text && isNameSpace(*text))
        ++text;
    std::size_t n = 0;
    while (text[n] && n + 1 < size) {
        name[n] = text[n];
        ++n;
    }
    while (n > 0 && isNameSpace(name[n - 1]))
        --n;
    name[n] = '\0';
}

// name with a suffix, cut to the name field.
void suffixName(char* name, const char* suffix)
{
    // The text is built aside because snprintf may not read from the buffer it writes. The whole
    // of out is copied back, so name must have kCameraNameSize bytes. A name of 28 characters with
    // " (left)" is cut to 31 and ends in " (l".
    char out[kCameraNameSize];
    const int n = std::snprintf(out, sizeof out, "%s%s", name, suffix);
    if (n < 0)
        return;
    std::memcpy(name, out, sizeof out);
}

// Gives a record its values until its block is read. fovy, aspect and the corners stay zero, so
// computeCameraMatrices must not be called before readBlock has filled in the projection.
void setDefaults(Camera* c, int id, double eyeSeparation, double focalLength)
{
    std::memset(c, 0, sizeof *c);
    c->viewDir[2] = -1.0;
    c->viewUp[1] = 1.0;
    c->width = 720;
    c->height = 540;
    identity4d(c->projMatrix);
    identity4d(c->viewMatrix);
    std::snprintf(c->name, sizeof c->name, "%s", "default view");
    c->id = id;
    c->eye = 0;
    c->eyeSeparation = eyeSeparation;
    c->focalLength = focalLength;
    c->usesFovy = 1;
}

// Reads one file in one call of run: header, options, then a block for each camera. The object
// owns the open file and the array, so error paths just return and leave the cleanup to the
// destructor.
class CameraReader {
public:
    ~CameraReader()
    {
        if (fp_)
            std::fclose(fp_);
        if (cams_)
            gCameraPair.release(cams_);
    }
    Camera* run(const char* filename, int* numCameras, double nearDist, double farDist, int idBase);

private:
    bool nextLine();
    bool readHeader();
    bool readOptions();
    bool readBlock(Camera* c);
    bool keywordLine(const char* keyword, Words& w);
    bool numbers(Words& w, int n, double* out, bool single);

    std::FILE* fp_ = nullptr;
    Camera* cams_ = nullptr;
    int line_ = 0;
    char buf_[kTextLineSize];
    bool pending_ = false;  // buf_ holds a line read ahead and not yet used
    long n_ = 0;
    bool stereo_ = false;
    double eyeSeparation_ = 0.0;
    double focalLength_ = DBL_MAX;
    bool focalGiven_ = false;
};

// Hands out the line readOptions read too far before fetching another. line_ stays as it is then,
// so messages still name the right line.
bool CameraReader::nextLine()
{
    if (pending_) {
        pending_ = false;
        return true;
    }
    return readCameraLine(buf_, sizeof buf_, fp_, &line_);
}

// The options are read before the array is allocated because stereo doubles its size. *numCameras
// stays 0 until the end, so a failure in a later block discards the cameras before it as well.
Camera* CameraReader::run(const char* filename, int* numCameras, double nearDist, double farDist,
                          int idBase)
{
    *numCameras = 0;
    if (!filename) {
        std::fprintf(stderr, "Err (readCameras): missing filename!\n\n");
        return nullptr;
    }
    fp_ = std::fopen(filename, "rb");
    if (!fp_) {
        std::fprintf(stderr, "Err (readCameras): cannot read [%s]\n", filename);
        return nullptr;
    }
    if (!readHeader() || !readOptions())
        return nullptr;

    const int n = static_cast<int>(n_);
    const int count = stereo_ ? 2 * n : n;
    cams_ = static_cast<Camera*>(gCameraPair.alloc(sizeof(Camera) * static_cast<std::size_t>(count)));
    if (!cams_) {
        std::fprintf(stderr, "Err (readCameras): memory allocation failure!\n\n");
        return nullptr;
    }
    for (int i = 0; i < count; ++i)
        setDefaults(&cams_[i], idBase + i, eyeSeparation_, focalLength_);
    for (int i = 0; i < n; ++i) {
        if (!readBlock(&cams_[i]))
            return nullptr;
        if (!computeCameraMatrices(&cams_[i], nearDist, farDist, i + 1))
            return nullptr;
    }

    if (stereo_) {
        // This is the angle between the middle line of sight and that of each eye: a separation of
        // 0.065 and a focal length of 1.0 give about 0.0325 radians, or 1.86 degrees.
        const double a = std::atan2(eyeSeparation_ / 2.0, focalLength_);
        for (int i = 0; i < n; ++i) {
            Camera* left = &cams_[i];
            // Right eyes fill the second half of the array. The copy takes over the left record's
            // id, so it is set anew: with idBase 100 and three cameras, the left eyes get 100 to
            // 102 and the right eyes 103 to 105.
            Camera* right = &cams_[n + i];
            *right = *left;
            right->id = idBase + n + i;
            left->eye = 1;
            right->eye = 2;
            suffixName(left->name, " (left)");
            suffixName(right->name, " (right)");
            if (!focalGiven_)
                continue;
            for (Camera* c : {left, right}) {
                double across[3], up[3];
                // The two products leave the part of viewUp at right angles to viewDir. About a
                // leaning axis viewDir would move on a cone, and the angle it turns through would
                // be smaller than a.
                cross3(c->viewUp, c->viewDir, across);
                cross3(c->viewDir, across, up);
                normalize3(up);
                copy3(c->viewUp, up);
                rotateAboutAxis(c->viewDir, c->viewUp, c == left ? -a : a);
            }
        }
    }
    *numCameras = count;
    // Clearing cams_ passes ownership to the caller; otherwise the destructor would release the
    // array being returned. It still closes the file.
    Camera* out = cams_;
    cams_ = nullptr;
    return out;
}

bool CameraReader::readHeader()
{
    const bool got = readTextLine(fp_, buf_, sizeof buf_, &line_);
    Words w(buf_);
    // After a failed read buf_ need not hold text, so got is tested before the scan. An empty file
    // is thus reported as lacking its identifier.
    if (!got || !w.next() || !same(w.word, "NUM-CAMERAS")) {
        std::fprintf(stderr, "Err (readCameras): (line %d) missing camera file identifier!\n\n",
                     got ? line_ : line_ + 1);
        return false;
    }
    long n = 0;
    if (!w.next() || !parseInt(w.word, &n) || n < 1) {
        std::fprintf(stderr, "Err (readCameras): (line %d) no camera to read!\n\n", line_);
        return false;
    }
    if (n > kMaxCameras) {
        std::fprintf(stderr, "Err (readCameras): (line %d) too many cameras (max:%d)!\n\n", line_,
                     kMaxCameras);
        return false;
    }
    n_ = n;
    return true;
}

// Takes option lines in any order until one starts with another word; a repeated option replaces
// the earlier value. Options can't follow the first camera, as readBlock would meet them in place
// of its own keywords.
bool CameraReader::readOptions()
{
    for (;;) {
        if (!nextLine())
            return false;
        Words w(buf_);
        w.next();
        if (same(w.word, "stereo")) {
            w.next();
            if (same(w.word, "on")) {
                stereo_ = true;
            } else if (same(w.word, "off")) {
                stereo_ = false;
            } else {
                std::fprintf(stderr,
                             "Err (readCameras): (line %d) unknown value after stereo (should be "
                             "on/off).\n\n",
                             line_);
                return false;
            }
        } else if (same(w.word, "eye-separation")) {
            double v = 0.0;
            if (!w.next() || !parseNumber(w.word, &v) || v < 0.0) {
                std::fprintf(stderr,
                             "Err (readCameras): (line %d) eye separation should be non-negative.\n\n",
                             line_);
                return false;
            }
            eyeSeparation_ = v;
        } else if (same(w.word, "focal-length")) {
            double v = 0.0;
            if (!w.next() || !parseNumber(w.word, &v) || v < 0.0) {
                std::fprintf(stderr,
                             "Err (readCameras): (line %d) focal length should be non-negative.\n\n",
                             line_);
                return false;
            }
            focalLength_ = v;
            focalGiven_ = true;
        } else {
            // The first camera line: read again by the first block.
            pending_ = true;
            return true;
        }
    }
}

// The next line with its keyword (compared without case) and the "=" after it.
bool CameraReader::keywordLine(const char* keyword, Words& w)
{
    if (!nextLine())
        return false;
    w = Words(buf_);
    w.next();
    if (!same(w.word, keyword)) {
        std::fprintf(stderr, "Err (readCameras): (line %d) missing [%s].\n\n", line_, keyword);
        return false;
    }
    if (!w.next() || std::strcmp(w.word, "=") != 0) {
        std::fprintf(stderr, "Err (readCameras): (line %d) missing [=] after %s.\n\n", line_, keyword);
        return false;
    }
    return true;
}

bool CameraReader::numbers(Words& w, int n, double* out, bool single)
{
    for (int k = 0; k < n; ++k)
        if (!w.next() || !parseNumber(w.word, &out[k], single))
            return false;
    return true;
}

// Lines must come in a fixed order, since each step takes the next line and tests its keyword. The
// projection is either fovy with aspect or two corners, and usesFovy records which for
// computeCameraMatrices.
bool CameraReader::readBlock(Camera* c)
{
    Words w(buf_);
    if (!keywordLine("resolution", w))
        return false;
    long width = 0, height = 0;
    if (!w.next() || !parseInt(w.word, &width) || !w.next() || !parseInt(w.word, &height)) {
        std::fprintf(stderr, "Err (readCameras): (line %d) not enough resolution data.\n\n", line_);
        return false;
    }
    if (width < 1 || height < 1) {
        std::fprintf(stderr, "Err (readCameras): (line %d) resolution should be positive.\n\n", line_);
        return false;
    }
    c->width = static_cast<int>(width);
    c->height = static_cast<int>(height);

    if (!keywordLine("viewDir", w))
        return false;
    // Both directions are read in single precision, so 0.1 is stored as about 0.1000000015; fovy,
    // aspect and the corners keep double precision.
    if (!numbers(w, 3, c->viewDir, true)) {
        std::fprintf(stderr, "Err (readCameras): (line %d) not enough viewing direction data.\n\n",
                     line_);
        return false;
    }
    if (!keywordLine("viewUp", w))
        return false;
    if (!numbers(w, 3, c->viewUp, true)) {
        std::fprintf(stderr, "Err (readCameras): (line %d) not enough viewup direction data.\n\n",
                     line_);
        return false;
    }

    if (!nextLine())
        return false;
    w = Words(buf_);
    w.next();
    if (same(w.word, "fovy")) {
        if (!w.next() || std::strcmp(w.word, "=") != 0) {
            std::fprintf(stderr, "Err (readCameras): (line %d) missing [=] after fovy.\n\n", line_);
            return false;
        }
        if (!numbers(w, 1, &c->fovy, false)) {
            std::fprintf(stderr, "Err (readCameras): (line %d) missing fovy data.\n\n", line_);
            return false;
        }
        if (!(c->fovy > 0.0)) {
            std::fprintf(stderr, "Err (readCameras): (line %d) fovy should be positive.\n\n", line_);
            return false;
        }
        if (!keywordLine("aspect", w))
            return false;
        if (!numbers(w, 1, &c->aspect, false)) {
            std::fprintf(stderr, "Err (readCameras): (line %d) missing aspect ratio.\n\n", line_);
            return false;
        }
        if (!(c->aspect > 0.0)) {
            std::fprintf(stderr, "Err (readCameras): (line %d) aspect ratio should be positive.\n\n",
                         line_);
            return false;
        }
        c->usesFovy = 1;
    } else if (same(w.word, "corner1")) {
        for (int k = 0; k < 2; ++k) {
            if (k == 1) {
                // The second corner line may have any keyword.
                if (!nextLine())
                    return false;
                w = Words(buf_);
                w.next();
            }
            if (!w.next() || std::strcmp(w.word, "=") != 0) {
                std::fprintf(stderr, "Err (readCameras): (line %d) missing [=] after corner%d.\n\n",
                             line_, k + 1);
                return false;
            }
            if (!numbers(w, 3, c->corner[k], false)) {
                std::fprintf(stderr, "Err (readCameras): (line %d) missing corner%d data.\n\n", line_,
                             k + 1);
                return false;
            }
        }
        c->usesFovy = 0;
    } else {
        std::fprintf(stderr, "Err (readCameras): (line %d) missing fovy OR corner1.\n\n", line_);
        return false;
    }

    if (!keywordLine("name", w))
        return false;
    // The name is the rest of the line after the "=" and the character that follows it.
    const char* text = w.cursor;
    if (*text)
        ++text;
    copyName(text, c->name, sizeof c->name);
    if (c->name[0] == '\0') {
        std::fprintf(stderr, "Err (readCameras): (line %d) missing name.\n\n", line_);
        return false;
    }
    return true;
}

}  // namespace

void setCameraAlloc(void* (*allocate)(std::size_t), void (*release)(void*))
{
    // Leave the pair unchanged from readCameras until freeCameras has run: the array is released
    // with the pair set at that moment, which must match the one that allocated it.
    setAllocPair(gCameraPair, allocate, release);
}

Camera* readCameras(const char* filename, int* numCameras, double nearDist, double farDist, int idBase)
{
    int dummy = 0;
    CameraReader reader;
    return reader.run(filename, numCameras ? numCameras : &dummy, nearDist, farDist, idBase);
}

bool computeCameraMatrices(Camera* cam, double nearDist, double farDist, int number)
{
    // An orthonormal frame, so that the view matrix is a rotation even for a direction that
    // is not of unit length or an up vector that leans along it.
    double dir[3], back[3], side[3], up[3];
    copy3(dir, cam->viewDir);
    // Parallel or zero vectors give a zero product, so the length of side tests both cases. The
    // default viewDir (0, 0, -1) and viewUp (0, 1, 0) give (-1, 0, 0) here, which the scaling
    // below turns to (1, 0, 0), the image's right.
    cross3(cam->viewUp, dir, side);
    if (normalize3(dir) == 0 || normalize3(side) == 0) {
        std::fprintf(stderr,
                     "Err (compute matrices): viewDir and viewUp of camera %d should be non-zero "
                     "and not parallel.\n",
                     number);
        return false;
    }
    scale3(side, -1.0);  // up x back = -(up x dir)
    back[0] = -dir[0];
    back[1] = -dir[1];
    back[2] = -dir[2];
    cross3(back, side, up);

    double* v = cam->viewMatrix;
    identity4d(v);
    // The axes become the rows, since v[4 * k] is row 0 of column k in column-major order. The
    // transpose of an orthonormal frame is its inverse, so world directions are turned into eye
    // axes with dir along -z.
    for (int k = 0; k < 3; ++k) {
        v[4 * k + 0] = side[k];
        v[4 * k + 1] = up[k];
        v[4 * k + 2] = back[k];
    }

    double* p = cam->projMatrix;
    std::memset(p, 0, 16 * sizeof(double));
    const double n = nearDist, f = farDist;
    if (cam->usesFovy) {
        // With fovy 90, aspect 1, near 1 and far 3, fy is 1, p[10] is -2 and p[14] is -3. A point
        // at z = -1 then gets depth (2 - 3) / 1 = -1, and one at z = -3 gets (6 - 3) / 3 = 1. Near
        // and far must differ.
        const double fy = 1.0 / std::tan(cam->fovy / 2.0 * kPi / 180.0);
        p[0] = fy / cam->aspect;
        p[5] = fy;
        p[10] = (n + f) / (n - f);
        p[11] = -1.0;
        p[14] = 2.0 * n * f / (n - f);
        return true;
    }
    double c[2][3];
    for (int i = 0; i < 2; ++i) {
        copy3(c[i], cam->corner[i]);
        normalize3(c[i]);
        // k is the cosine between the unit corner and dir, so scaling by nearDist / k puts the
        // corner on the near plane; at zero or below, its ray doesn't reach that plane. With
        // nearDist 1 and the default frame, (-1, 1, -2) becomes (-0.5, 0.5, -1).
        const double k = dot3(c[i], dir);
        if (!(k > 0.0)) {
            std::fprintf(stderr,
                         "Err (compute matrices): corner%d point [%f %f %f] of camera %d is out of "
                         "viewing direction.\n",
                         i + 1, cam->corner[i][0], cam->corner[i][1], cam->corner[i][2], number);
            return false;
        }
        scale3(c[i], nearDist / k);
    }
    const double l = dot3(c[0], side), t = dot3(c[0], up);
    const double r = dot3(c[1], side), b = dot3(c[1], up);
    if (r == l || t == b) {
        std::fprintf(stderr, "Err (compute matrices): corners of camera %d span no image.\n", number);
        return false;
    }
    // The edges are measured on the near plane from the point straight ahead, so the image needn't
    // be centred there: p[8] and p[9] carry the shift and are 0 for a symmetric image.
    p[0] = 2.0 * n / (r - l);
    p[5] = 2.0 * n / (t - b);
    p[8] = (r + l) / (r - l);
    p[9] = (t + b) / (t - b);
    p[10] = -(f + n) / (f - n);
    p[11] = -1.0;
    p[14] = -2.0 * f * n / (f - n);
    return true;
}

bool writeCamera(std::FILE* fp, const Camera* cam)
{
    if (!fp || !cam)
        return false;
    std::fprintf(fp, "# Camera %d\n", cam->id);
    std::fprintf(fp, "resolution = %d %d\n", cam->width, cam->height);
    std::fprintf(fp, "viewDir    = %9.6f %9.6f %9.6f\n", cam->viewDir[0], cam->viewDir[1],
                 cam->viewDir[2]);
    std::fprintf(fp, "viewUp     = %9.6f %9.6f %9.6f\n", cam->viewUp[0], cam->viewUp[1],
                 cam->viewUp[2]);
    if (cam->usesFovy) {
        std::fprintf(fp, "fovy       = %9.6f\n", cam->fovy);
        std::fprintf(fp, "aspect     = %9.6f\n", cam->aspect);
    } else {
        for (int i = 0; i < 2; ++i)
            std::fprintf(fp, "corner%d    = %9.6f %9.6f %9.6f\n", i + 1, cam->corner[i][0],
                         cam->corner[i][1], cam->corner[i][2]);
    }
    std::fprintf(fp, "name       = %s\n", cam->name);
    std::fprintf(fp, "\n");
    // A stream's error flag stays set, so this one test covers all the prints above, and also an
    // error from before the call.
    return !std::ferror(fp);
}

void applyCamera(const Camera* cam)
{
    if (!cam)
        return;
    glGetIntegerv(GL_MATRIX_MODE, &gSavedMatrixMode);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadMatrixd(cam->projMatrix);
    glMatrixMode(GL_MODELVIEW);
    double m[16];
    // The modelview matrix in force is multiplied back on the right after the load, so the
    // caller's own transform acts on points first and the camera's rotation last.
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glPushMatrix();
    glLoadMatrixd(cam->viewMatrix);
    if (cam->eye == 1)
        glTranslated(cam->eyeSeparation / 2.0, 0.0, 0.0);
    else if (cam->eye == 2)
        glTranslated(-cam->eyeSeparation / 2.0, 0.0, 0.0);
    glMultMatrixd(m);
    glMatrixMode(static_cast<GLenum>(gSavedMatrixMode));
    ++gAppliedCameras;
}

void restoreCamera()
{
    // Nothing was pushed for a null camera.
    if (gAppliedCameras == 0)
        return;
    --gAppliedCameras;
    // Each stack is popped under its own mode. Drawing done since applyCamera must have left both
    // stacks at the depth it found, or other matrices come back.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(gSavedMatrixMode));
}

void freeCameras(Camera* list)
{
    if (list)
        gCameraPair.release(list);
}

bool readCameraLine(char* buf, int size, std::FILE* fp, int* lineNum)
{
    // The end of the file is reported here, so callers return false without a message of their
    // own.
    if (readDataTextLine(fp, buf, size, lineNum))
        return true;
    std::fprintf(stderr, "Err (readCameras): not enough information in file (EOF encountered).\n\n");
    return false;
}

namespace cameraLines {

bool isCommentLine(const char* line) { return isCommentText(line); }

bool isBlankLine(const char* line) { return isBlankText(line); }

}  // namespace cameraLines
