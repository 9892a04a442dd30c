#pragma once

// Shared helpers of the particle tests: scratch files, views set up the way the viewer sets
// them (world coordinates in display units of 10^scale metres) and an independent
// projection of points into window pixels.

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace ptest {

// A directory of its own for each test program, removed by nobody (under the build tree).
inline std::string scratchDir()
{
    static std::string dir;
    if (dir.empty()) {
        dir = std::string(KEL_BINARY_DIR) + "/particle-scratch-" + std::to_string(getpid());
        std::string cmd = "mkdir -p '" + dir + "'";
        if (std::system(cmd.c_str()) != 0)
            std::abort();
    }
    return dir;
}

inline std::string scratchPath(const std::string& name) { return scratchDir() + "/" + name; }

inline void makeDir(const std::string& name)
{
    std::string cmd = "mkdir -p '" + scratchPath(name) + "'";
    if (std::system(cmd.c_str()) != 0)
        std::abort();
}

inline std::string writeFile(const std::string& name, const std::string& contents)
{
    const std::string path = scratchPath(name);
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp)
        std::abort();
    std::fwrite(contents.data(), 1, contents.size(), fp);
    std::fclose(fp);
    return path;
}

inline std::string readFile(const std::string& path)
{
    std::string s;
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp)
        return s;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0)
        s.append(buf, n);
    std::fclose(fp);
    return s;
}

// A P6 or P5 image: pixel(x, y) gives the bytes of the pixel in row y (top first).
template <class F>
std::string pnmImage(int w, int h, int comp, F pixel)
{
    std::string s = (comp == 1 ? "P5\n" : "P6\n") + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char px[3];
            pixel(x, y, px);
            s.append(reinterpret_cast<const char*>(px), comp);
        }
    return s;
}

// Eye, target and up in display units, with the display scale (log10 metres per unit).
struct View {
    double eye[3];
    double target[3];
    double up[3];
    double fovy;
    double zNear, zFar;
    double scale;
    int width, height;
};

inline void applyView(const View& v)
{
    glViewport(0, 0, v.width, v.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(v.fovy, double(v.width) / v.height, v.zNear, v.zFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(v.eye[0], v.eye[1], v.eye[2], v.target[0], v.target[1], v.target[2], v.up[0], v.up[1],
              v.up[2]);
}

inline void normalise(double v[3])
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    v[0] /= l;
    v[1] /= l;
    v[2] /= l;
}

inline void crossInto(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Where a point given in display units lands: window x, y (GL's, from the bottom left) and
// its distance in front of the eye along the view axis. Computed from the view alone.
struct Projected {
    double x, y, depth;
};

inline Projected project(const View& v, const double q[3])
{
    double f[3] = {v.target[0] - v.eye[0], v.target[1] - v.eye[1], v.target[2] - v.eye[2]};
    normalise(f);
    double s[3];
    crossInto(f, v.up, s);
    normalise(s);
    double u[3];
    crossInto(s, f, u);
    const double d[3] = {q[0] - v.eye[0], q[1] - v.eye[1], q[2] - v.eye[2]};
    const double xe = d[0] * s[0] + d[1] * s[1] + d[2] * s[2];
    const double ye = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
    const double ze = d[0] * f[0] + d[1] * f[1] + d[2] * f[2];
    const double cot = 1.0 / std::tan(v.fovy * 3.141592653589793 / 360.0);
    const double aspect = double(v.width) / v.height;
    const double xn = xe / ze * cot / aspect;
    const double yn = ye / ze * cot;
    return {(xn + 1.0) * 0.5 * v.width, (yn + 1.0) * 0.5 * v.height, ze};
}

// Pixels per display unit at depth 1 along the view axis.
inline double pixelsPerUnitAtDepth1(const View& v)
{
    return 0.5 * v.height / std::tan(v.fovy * 3.141592653589793 / 360.0);
}

// Distance along the view axis of a window depth value read back from the depth buffer.
inline double depthToDistance(const View& v, double windowDepth)
{
    const double zn = 2.0 * windowDepth - 1.0;
    const double n = v.zNear, f = v.zFar;
    return 2.0 * f * n / ((f + n) - zn * (f - n));
}

}  // namespace ptest
