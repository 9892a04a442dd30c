#pragma once

// Column-major 4 x 4 matrices of the viewer tests' own, in closed form, to hold the viewer's
// transforms against: products, translations and rotations.

#include "tools/kelvanor/core/tests/viewerwindow.h"

#include <array>
#include <cmath>

using Mat = std::array<double, 16>;  // column-major, as GL keeps it (in single precision)

inline Mat currentModelview()
{
    Mat m;
    modelview(m.data());
    return m;
}

inline Mat mul(const Mat& a, const Mat& b)
{
    Mat out{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                out[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
    return out;
}

inline Mat translation(double x, double y, double z) { return Mat{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

// Rodrigues' rotation by deg degrees about the axis (x, y, z).
inline Mat rotation(double deg, double x, double y, double z)
{
    const double n = std::sqrt(x * x + y * y + z * z);
    x /= n, y /= n, z /= n;
    const double a = deg * M_PI / 180.0, c = std::cos(a), s = std::sin(a), k = 1.0 - c;
    const double r[3][3] = {{x * x * k + c, x * y * k - z * s, x * z * k + y * s},
                            {x * y * k + z * s, y * y * k + c, y * z * k - x * s},
                            {x * z * k - y * s, y * z * k + x * s, z * z * k + c}};
    Mat m{};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            m[col * 4 + row] = r[row][col];
    m[15] = 1.0;
    return m;
}

inline double maxDiff(const Mat& a, const Mat& b) { return matrixDiff(a.data(), b.data()); }
