#pragma once

// The drawing tests' window and camera: one square test window, and a camera whose
// column-major GL matrices and projection are computed here, independently of the library.

#include "testsupport/gltest.h"

#include <GL/gl.h>

#include <cmath>

namespace testview {

constexpr int kSide = 400;      // the window's side in pixels
constexpr double kFovy = 45.0;  // the camera's vertical field of view in degrees

// Opens the window on the first call.
inline void ensureWindow()
{
    static bool open = false;
    if (!open) {
        openTestWindow(kSide, kSide);
        open = true;
    }
}

inline void unit(const double in[3], double out[3])
{
    const double l = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
    for (int i = 0; i < 3; ++i)
        out[i] = in[i] / l;
}

// The camera: eye (drawing units), viewing direction and up, and its clipping planes.
struct View {
    double eye[3], dir[3], up[3];
    double nearPlane = 0.1, farPlane = 1e4;

    // Forward, side and up unit vectors.
    void axes(double f[3], double s[3], double u[3]) const
    {
        unit(dir, f);
        double upn[3];
        unit(up, upn);
        const double c[3] = {f[1] * upn[2] - f[2] * upn[1], f[2] * upn[0] - f[0] * upn[2],
                             f[0] * upn[1] - f[1] * upn[0]};
        unit(c, s);
        u[0] = s[1] * f[2] - s[2] * f[1];
        u[1] = s[2] * f[0] - s[0] * f[2];
        u[2] = s[0] * f[1] - s[1] * f[0];
    }

    void modelview(double m[16]) const
    {
        double f[3], s[3], u[3];
        axes(f, s, u);
        const double rows[3][3] = {{s[0], s[1], s[2]}, {u[0], u[1], u[2]}, {-f[0], -f[1], -f[2]}};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                m[c * 4 + r] = rows[r][c];
            m[12 + r] = -(rows[r][0] * eye[0] + rows[r][1] * eye[1] + rows[r][2] * eye[2]);
            m[r * 4 + 3] = 0;
        }
        m[15] = 1;
    }

    // Loads the perspective projection and the modelview matrix.
    void load() const
    {
        glMatrixMode(GL_PROJECTION);
        double p[16] = {};
        const double t = 1.0 / std::tan(kFovy / 2 * M_PI / 180);
        p[0] = t;
        p[5] = t;
        p[10] = -(farPlane + nearPlane) / (farPlane - nearPlane);
        p[11] = -1;
        p[14] = -2 * farPlane * nearPlane / (farPlane - nearPlane);
        glLoadMatrixd(p);
        glMatrixMode(GL_MODELVIEW);
        double m[16];
        modelview(m);
        glLoadMatrixd(m);
    }

    // Window position (GL pixels from the bottom left) of a direction from the eye; false when
    // it points behind the eye, where the position means nothing.
    bool projectDir(const double d[3], double* x, double* y) const
    {
        double f[3], s[3], u[3];
        axes(f, s, u);
        const double ex = s[0] * d[0] + s[1] * d[1] + s[2] * d[2];
        const double ey = u[0] * d[0] + u[1] * d[1] + u[2] * d[2];
        const double depth = f[0] * d[0] + f[1] * d[1] + f[2] * d[2];
        const double t = std::tan(kFovy / 2 * M_PI / 180);
        *x = (ex / (depth * t) + 1) / 2 * kSide;
        *y = (ey / (depth * t) + 1) / 2 * kSide;
        return depth > 0;
    }
    // The same for a point.
    bool project(const double p[3], double* x, double* y) const
    {
        const double d[3] = {p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]};
        return projectDir(d, x, y);
    }
};

}  // namespace testview
