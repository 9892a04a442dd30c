/*
 * Moves pixels and depths between the frame buffer of the current GL context and memory blocks. GL
 * stores the bottom row first while callers see the top row first, so reads are flipped after the
 * transfer and writes before it. The viewport sets the size of the depth maps, and of a colour
 * read given a negative argument. The read buffer, pack alignment and depth range set here stay
 * changed after the calls.
 */
#include "foundation/image.h"

#include "foundation/imagealloc.h"

#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
struct Viewport {
    GLint x, y, w, h;
};

Viewport currentViewport()
{
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    return {v[0], v[1], v[2], v[3]};
}

// A viewport-sized depth map of the pair, or NULL (the caller prints its own message).
float* allocDepth(const Viewport& vp)
{
    std::size_t bytes = 0;
    if (!imageBytes(vp.w, vp.h, sizeof(float), &bytes))
        return nullptr;
    // An empty viewport still asks for one byte, because malloc may answer a zero size with NULL,
    // which would look like a failed allocation.
    return static_cast<float*>(imageUtilAlloc(bytes > 0 ? bytes : 1));
}

float* readViewportDepth(const Viewport& vp, float* depth)
{
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, vp.w, vp.h, GL_DEPTH_COMPONENT, GL_FLOAT, depth);
    upsidedownDepth(depth, vp.w, vp.h);
    return depth;
}
}  // namespace

unsigned char* readImg(GLenum buffer, int x, int y, int w, int h)
{
    if (x < 0 || y < 0 || w < 0 || h < 0) {
        const Viewport vp = currentViewport();
        x = 0;
        y = 0;
        w = vp.w;
        h = vp.h;
    }
    std::size_t bytes = 0;
    unsigned char* img = nullptr;
    if (imageBytes(w, h, 3, &bytes))
        img = static_cast<unsigned char*>(imageUtilAlloc(bytes > 0 ? bytes : 1));
    if (!img) {
        std::fputs("readImg : Not enough memory to allocate for img!\n\n", stdout);
        return nullptr;
    }
    glReadBuffer(buffer);
    // GL's default alignment of 4 would pad rows: at width 5 an RGB row has 15 bytes but would
    // take 16, overrunning the packed buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, img);
    upsidedownImage(img, w, h);
    return img;
}

float* readDepth()
{
    const Viewport vp = currentViewport();
    GLint viewport[4] = {vp.x, vp.y, vp.w, vp.h};
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // gluUnProject expects window depths in 0..1.
    glDepthRange(0, 1);
    float* depth = allocDepth(vp);
    if (!depth) {
        std::fputs("readDepth : Not enough memory to allocate for depth!\n\n", stdout);
        return nullptr;
    }
    readViewportDepth(vp, depth);
    const GLdouble identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int r = 0; r < vp.h; ++r) {
        for (int c = 0; c < vp.w; ++c) {
            float& d = depth[static_cast<std::size_t>(r) * vp.w + c];
            GLdouble ex, ey, ez;
            // The rows are already flipped, so r is turned back into GL's upward y: with height
            // 480, row 0 is y 479. The identity modelview makes the result eye-space, where the
            // eye is the origin.
            if (gluUnProject(c, vp.h - r - 1, d, identity, projection, viewport, &ex, &ey, &ez) ==
                GL_FALSE) {
                std::fputs("False Return from gluUnProject!\n", stdout);
                // A pixel that cannot be unprojected keeps its raw depth value.
                continue;
            }
            // This is the straight-line distance from the eye, not the depth along the viewing
            // axis: an eye-space point (3, 0, -4) gives 5.
            d = static_cast<float>(std::sqrt(ex * ex + ey * ey + ez * ez));
        }
    }
    return depth;
}

float* readRawDepth(float zNear, float zFar)
{
    const Viewport vp = currentViewport();
    glDepthRange(zNear, zFar);
    float* depth = allocDepth(vp);
    if (!depth) {
        std::fputs("readRawDepth : Not enough memory to allocate for depth!\n\n", stdout);
        return nullptr;
    }
    return readViewportDepth(vp, depth);
}

int writeRawDepth(const float* depth, int w, int h, float zNear, float zFar)
{
    const Viewport vp = currentViewport();
    // The copy below is sized from the viewport but filled by w and h, so the two must agree.
    if (w != vp.w || h != vp.h) {
        std::fputs("writeRawDepth : size of depth map doesn't match current window size!\n\n",
                   stdout);
        return -1;
    }
    // The flip works in place and the caller's map is const, so a copy is flipped.
    float* copy = allocDepth(vp);
    if (!copy) {
        std::fputs("writeRawDepth : Not enough memory to allocate for depth!\n\n", stdout);
        return -1;
    }
    std::memcpy(copy, depth, static_cast<std::size_t>(w) * h * sizeof(float));
    upsidedownDepth(copy, w, h);
    glDepthRange(zNear, zFar);

    // Every value must land in the depth buffer from the window's origin and nothing else
    // may change: depth test that always passes, colour writes off, raster at the corner.
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_CURRENT_BIT |
                 GL_PIXEL_MODE_BIT | GL_TRANSFORM_BIT);
    // GL leaves the depth buffer unwritten while the depth test is disabled, so it is enabled and
    // made to pass rather than switched off.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Under identity matrices (-1, -1) is the lower left corner of the viewport.
    glRasterPos2f(-1.0f, -1.0f);
    glDrawPixels(w, h, GL_DEPTH_COMPONENT, GL_FLOAT, copy);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // Also brings back the caller's matrix mode, which is part of GL_TRANSFORM_BIT.
    glPopAttrib();

    imageUtilRelease(copy);
    return 1;
}
