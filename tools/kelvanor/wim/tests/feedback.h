#pragma once

// What a drawing sends down the GL pipeline, caught in feedback mode: each primitive with its
// vertices back in the drawing's own coordinates (under an identity modelview and an
// orthographic projection of the cube [-extent, extent]^3 on a 400 x 400 viewport) and their
// colours.

#include <GL/gl.h>

#include <functional>
#include <vector>

struct FeedbackVertex {
    double x, y, z;
    float r, g, b, a;
};

struct FeedbackPrimitive {
    int token;  // GL_POINT_TOKEN, GL_LINE_TOKEN (resets included), GL_POLYGON_TOKEN, ...
    std::vector<FeedbackVertex> v;
};

inline std::vector<FeedbackPrimitive> feedback(const std::function<void()>& draw, double extent,
                                               size_t capacity = 1 << 20)
{
    glViewport(0, 0, 400, 400);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-extent, extent, -extent, extent, -extent, extent);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    std::vector<GLfloat> buffer(capacity);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const int n = glRenderMode(GL_RENDER);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();

    auto vertex = [&](const GLfloat* f) {
        FeedbackVertex v;
        v.x = (f[0] / 200.0 - 1.0) * extent;
        v.y = (f[1] / 200.0 - 1.0) * extent;
        v.z = -(2.0 * f[2] - 1.0) * extent;
        v.r = f[3];
        v.g = f[4];
        v.b = f[5];
        v.a = f[6];
        return v;
    };
    std::vector<FeedbackPrimitive> out;
    for (int i = 0; i < n;) {
        FeedbackPrimitive p;
        p.token = static_cast<int>(buffer[i]);
        int count = 0;
        switch (p.token) {
        case GL_LINE_RESET_TOKEN:
            p.token = GL_LINE_TOKEN;
            count = 2;
            break;
        case GL_LINE_TOKEN:
            count = 2;
            break;
        case GL_POLYGON_TOKEN:
            count = static_cast<int>(buffer[++i]);
            break;
        case GL_PASS_THROUGH_TOKEN:
            i += 2;
            continue;
        default:  // points, bitmaps and pixel operations: one vertex
            count = 1;
            break;
        }
        ++i;
        for (int k = 0; k < count; ++k, i += 7)
            p.v.push_back(vertex(&buffer[i]));
        out.push_back(p);
    }
    return out;
}
