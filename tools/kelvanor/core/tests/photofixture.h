#pragma once

// Photo fixtures in the viewer's test window: a scratch directory, images written to it, the
// camera at the Sun looking down galactic +x, and a photo registered so that its texels land
// one to one on the pixels of the central 512 x 512 square of the 640 x 640 window.

#include "foundation/pnm.h"
#include "foundation/tests/imagefiles.h"
#include "foundation/vec.h"
#include "tools/kelvanor/core/registration.h"
#include "tools/kelvanor/core/tests/drivenviewer.h"
#include "tools/kelvanor/core/view.h"
#include "tools/kelvanor/core/viewerstate.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace photofixture {

using imagetest::Bytes;
using imagetest::ScratchDir;

constexpr int kWindow = 640;
constexpr int kPhoto = 512;                       // a power of two: no rescaling into the mipmaps
constexpr int kPhotoLeft = (kWindow - kPhoto) / 2;  // window column of the photo's column 0
constexpr int kPhotoTop = (kWindow - kPhoto) / 2;   // window row (from the top) of its row 0

inline void writePpm(const std::string& path, const Bytes& rgb, int w, int h)
{
    ASSERT_EQ(write_pnm(path.c_str(), w, h, 3, rgb.data()), 0) << path;
}

// The unit direction from the eye through a window point (x right, y from the top), under the
// current matrices with the translation removed.
inline void windowDirection(double x, double yDown, double out[3])
{
    double mv[16], proj[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    mv[12] = mv[13] = mv[14] = 0.0;
    const GLint vp[4] = {0, 0, kWindow, kWindow};
    gluUnProject(x, kWindow - yDown, 0.5, mv, proj, vp, &out[0], &out[1], &out[2]);
    normalize3(out);
}

// Where a catalogue direction lands: window column and row from the top (pixel centres at
// whole numbers + 0.5 in GL terms, so pixel (c, r) covers [c, c + 1) x [r, r + 1)).
inline void projectDirection(const double d[3], double* x, double* yDown)
{
    double mv[16], proj[16], z;
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    mv[12] = mv[13] = mv[14] = 0.0;
    const GLint vp[4] = {0, 0, kWindow, kWindow};
    double wy;
    gluProject(d[0], d[1], d[2], mv, proj, vp, x, &wy, &z);
    *yDown = kWindow - wy;
}

// Fills the three slots with pseudo-stars under three photo points on a circle about its
// centre, so that the fitted plane faces the eye and the photo's corners fall on the corners
// of the central square; then fits. Needs the camera of lookDownX.
inline void registerOnCentralSquare()
{
    StarObj* stars[3] = {&corrStar1, &corrStar2, &corrStar3};
    float* us[3] = {&corrU1, &corrU2, &corrU3};
    float* vs[3] = {&corrV1, &corrV2, &corrV3};
    const double kPi = 3.14159265358979323846;
    for (int k = 0; k < 3; ++k) {
        const double a = kPi / 2 + k * 2 * kPi / 3;
        const double u = 0.5 + 0.4 * std::cos(a), v = 0.5 + 0.4 * std::sin(a);
        *us[k] = static_cast<float>(u);
        *vs[k] = static_cast<float>(v);
        double d[3];
        windowDirection(kPhotoLeft + kPhoto * static_cast<double>(*us[k]),
                        kPhotoTop + kPhoto * static_cast<double>(*vs[k]), d);
        StarObj s{};
        s.hd = -2;
        s.pos = PowerVec{d[0], d[1], d[2], 16.4894};
        *stars[k] = s;
    }
    imageRegistered = 0;
    fitRegistration();
    ASSERT_EQ(imageRegistered, 1);
}

// An RGB image of the window's size, top row first, cut to the central square.
inline Bytes centralSquare(const std::vector<std::uint8_t>& window, int shiftRight = 0)
{
    Bytes out(static_cast<size_t>(kPhoto) * kPhoto * 3, 0);
    for (int y = 0; y < kPhoto; ++y)
        for (int x = 0; x < kPhoto; ++x) {
            const int sx = kPhotoLeft + x - shiftRight;
            if (sx < 0 || sx >= kWindow)
                continue;
            for (int c = 0; c < 3; ++c)
                out[(static_cast<size_t>(y) * kPhoto + x) * 3 + c] =
                    window[(static_cast<size_t>(kPhotoTop + y) * kWindow + sx) * 3 + c];
        }
    return out;
}

}  // namespace photofixture
