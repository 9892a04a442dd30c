// OpenGL drawing of a movie's path, its orientations and a camera model (immediate mode).

#include <GL/gl.h>

#include <cmath>
#include <initializer_list>
#include <cstdio>
#include <vector>

#include "foundation/powervec.h"
#include "foundation/vec.h"
#include "movie/movierecord.h"
#include "movie/viewinterp.h"

namespace {

// The path warnings come every frame a path is drawn; a few are enough.
constexpr int kMaxPathWarnings = 5;
constexpr double kPi = 3.14159265358979323846;
constexpr float kPathColour[3] = {1.0f, 0.8f, 0.0f};
constexpr float kFrameColour[3] = {0.8f, 0.0f, 0.0f};
constexpr float kGuideColour[3] = {0.0f, 0.8f, 0.8f};
constexpr float kPolygonColour[3] = {0.4f, 0.4f, 1.0f};
constexpr float kHighlightColour[3] = {1.0f, 1.0f, 1.0f};
constexpr float kCameraColour[3] = {0.7f, 0.7f, 0.7f};
constexpr float kPlaneColour[3] = {0.3f, 0.6f, 1.0f};

// Plain colours, visible points and the caller's state back afterwards.
class DrawState {
public:
    // Every attribute group changed while the object lives is saved here: enables, colour,
    // stipple, point size, texture binding and environment, depth function. The matrix stack is
    // not among them, so the drawing code pairs its own glPushMatrix and glPopMatrix.
    DrawState()
    {
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_TEXTURE_BIT |
                     GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        // With GL_LEQUAL, points drawn after a line at the same depth still show on top of it.
        glDepthFunc(GL_LEQUAL);
        glPointSize(3.0f);
    }
    ~DrawState() { glPopAttrib(); }
    DrawState(const DrawState&) = delete;
    DrawState& operator=(const DrawState&) = delete;
};

void vertex(const double p[3]) { glVertex3d(p[0], p[1], p[2]); }

void colour(const float c[3]) { glColor3f(c[0], c[1], c[2]); }

void positionAt(PowerVec pos, double scale, double out[3]) { powerVecToVec3(pos, scale, out); }

// Each drawing function passes its own static counter, so one function's messages do not use up
// another's limit. The counter stops at kMaxPathWarnings.
void warnOnce(int* count, const char* text)
{
    if (*count < kMaxPathWarnings) {
        ++*count;
        std::fputs(text, stderr);
    }
}

// Frames of the segment ending at kf.
int segmentFrames(const KeyFrame* to) { return to->nFrameFrm + 1; }

// The model is built in camera space, with x to the right, y up and the view along -z. The matrix
// then places it in the world. Since size is applied after the matrix call, it scales the model
// but not its position.
void drawCameraModel(const ViewRecord& v, double scale, double size, unsigned int texture)
{
    double pos[3], dir[3], up[3], right[3];
    positionAt(v.viewPos, scale, pos);
    viewFrame(&v, dir, up, right);
    // OpenGL reads this column by column, so each group of four is one column: right, up, -dir,
    // position. The minus sign sends the local point (0, 0, -1) along dir.
    const double m[16] = {right[0], right[1], right[2], 0.0, up[0],  up[1],  up[2],  0.0,
                          -dir[0],  -dir[1],  -dir[2],  0.0, pos[0], pos[1], pos[2], 1.0};
    DrawState state;
    glPushMatrix();
    glMultMatrixd(m);
    glScaled(size, size, size);

    colour(kCameraColour);
    glPushMatrix();
    glScaled(0.6, 0.8, 1.0);
    MovieRecord::drawUnitCube();
    glPopMatrix();
    glPushMatrix();
    // The small box is 0.5 deep around z = -0.75, so it reaches from -0.5, the front of the body,
    // to -1.0, where the lines to the image plane begin. The translation has to come before the
    // scale, or it would be shortened as well.
    glTranslated(0.0, 0.0, -0.75);
    glScaled(0.4, 0.4, 0.5);
    MovieRecord::drawUnitCube();
    glPopMatrix();

    // The image plane two units in front, as wide as the view.
    const double d = 2.0;
    // Half the plane's height from half the vertical angle in degrees: fovy 90 gives 2 * tan(45) =
    // 2, and with aspect 1.5 the half width is 3.
    const double h = d * std::tan(v.fovy * 0.5 * kPi / 180.0);
    const double w = h * v.aspect;
    const double corners[4][3] = {{-w, -h, -d}, {w, -h, -d}, {w, h, -d}, {-w, h, -d}};
    static const double kTex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (texture) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glColor3f(1.0f, 1.0f, 1.0f);
        glBegin(GL_QUADS);
        for (int i = 0; i < 4; ++i) {
            glTexCoord2d(kTex[i][0], kTex[i][1]);
            vertex(corners[i]);
        }
        glEnd();
        // Off again before the outline, which would otherwise take its colour from the texture
        // instead of kPlaneColour.
        glDisable(GL_TEXTURE_2D);
    }
    colour(kPlaneColour);
    glBegin(GL_LINE_LOOP);
    for (const auto& c : corners)
        vertex(c);
    glEnd();
    glBegin(GL_LINES);
    for (const auto& c : corners) {
        glVertex3d(0.0, 0.0, -1.0);
        vertex(c);
    }
    glEnd();
    glPopMatrix();
}

}  // namespace

// The bits of a corner number choose its side on x, y and z: corner 5 is binary 101, so (0.5,
// -0.5, 0.5). Every edge joins two numbers that differ in one bit. Colour and placement come from
// the caller's current state.
void MovieRecord::drawUnitCube()
{
    static const int kEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                      {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    glBegin(GL_LINES);
    for (const auto& e : kEdges) {
        for (int v : e)
            glVertex3d((v & 1) ? 0.5 : -0.5, (v & 2) ? 0.5 : -0.5, (v & 4) ? 0.5 : -0.5);
    }
    glEnd();
}

void MovieRecord::drawLinearSegment(const KeyFrame* from, const KeyFrame* to, double scale)
{
    DrawState state;
    double a[3], b[3];
    positionAt(from->view.viewPos, scale, a);
    positionAt(to->view.viewPos, scale, b);
    colour(kPathColour);
    glBegin(GL_LINES);
    vertex(a);
    vertex(b);
    glEnd();
    // Each segment marks its own start; the end only once, on the last segment.
    const int s = segmentFrames(to);
    // With 3 in-between frames s is 4 and the points sit at 0, 0.25, 0.5 and 0.75. The point at 1
    // is the next segment's j = 0, so it is left to that segment if there is one.
    const int last = to->next ? s - 1 : s;
    colour(kFrameColour);
    glBegin(GL_POINTS);
    for (int j = 0; j <= last; ++j) {
        ViewRecord v;
        linearInterpPos(&from->view, &to->view, static_cast<double>(j) / s, &v);
        double p[3];
        positionAt(v.viewPos, scale, p);
        vertex(p);
    }
    glEnd();
}

// The curve and the frame points are evaluated from the same four converted control points at the
// same parameters, so each frame point is a vertex of the drawn curve. With no in-between frames s
// is 1 and the curve shows as one straight line.
void MovieRecord::drawSplineSegment(const KeyFrame* from, const KeyFrame* to, double scale)
{
    DrawState state;
    double c[4][3];
    positionAt(from->view.viewPos, scale, c[0]);
    positionAt(from->guideOut.viewPos, scale, c[1]);
    positionAt(to->guideIn.viewPos, scale, c[2]);
    positionAt(to->view.viewPos, scale, c[3]);

    colour(kPolygonColour);
    glEnable(GL_LINE_STIPPLE);
    // Alternating bits, each stretched over three pixels, give dashes three pixels long with equal
    // gaps.
    glLineStipple(3, 0xAAAA);
    glBegin(GL_LINE_STRIP);
    for (const auto& p : c)
        vertex(p);
    glEnd();
    glDisable(GL_LINE_STIPPLE);

    const int s = segmentFrames(to);
    colour(kPathColour);
    glBegin(GL_LINE_STRIP);
    for (int j = 0; j <= s; ++j) {
        double p[3];
        bezier3(c[0], c[1], c[2], c[3], static_cast<double>(j) / s, p);
        vertex(p);
    }
    glEnd();

    colour(kGuideColour);
    glBegin(GL_POINTS);
    vertex(c[1]);
    vertex(c[2]);
    glEnd();
    const int last = to->next ? s - 1 : s;
    colour(kFrameColour);
    glBegin(GL_POINTS);
    for (int j = 0; j <= last; ++j) {
        double p[3];
        bezier3(c[0], c[1], c[2], c[3], static_cast<double>(j) / s, p);
        vertex(p);
    }
    glEnd();
}

// A segment takes its method from the key it starts at, but its frame count from the key it ends
// at. That is why both nodes are handed on.
void MovieRecord::drawMoviePath(double scale)
{
    static int warned = 0;
    if (nKeyFrames < 2 || !keyFrames) {
        warnOnce(&warned, "Warning (drawMoviePath): no frame to draw.\n");
        return;
    }
    for (const KeyFrame* kf = keyFrames; kf->next; kf = kf->next) {
        if (kf->interpMethod == kInterpLinearPos)
            drawLinearSegment(kf, kf->next, scale);
        else
            drawSplineSegment(kf, kf->next, scale);
    }
}

void MovieRecord::drawQuatMoviePath(double frame, double radius)
{
    static int warned = 0;
    if (nKeyFrames < 2 || !keyFrames) {
        warnOnce(&warned, "Warning (drawQuatMoviePath): no frame to draw.\n");
        return;
    }
    // The scalar part q[0] is dropped, so the identity lands in the centre, and a unit quaternion
    // stays within the radius.
    auto point = [radius](const double* qv) {
        glVertex3d(radius * qv[1], radius * qv[2], radius * qv[3]);
    };
    // Frame by frame, each quaternion on the side of the one before so the curve is whole;
    // the key frames keep the sign the curve gives them.
    std::vector<double> keyQuats(4 * static_cast<size_t>(nKeyFrames));
    // Both arrays are addressed by KeyFrame::index, so the indices in the list must run from 0 to
    // nKeyFrames - 1.
    std::vector<double> keyAt(nKeyFrames, 0.0);
    DrawState state;
    colour(kPathColour);
    glBegin(GL_LINE_STRIP);
    const int n = getNumFrames();
    const KeyFrame* nextKey = keyFrames;
    double q[4] = {1, 0, 0, 0}, prev[4] = {1, 0, 0, 0};
    for (int f = 0; f < n; ++f) {
        ViewRecord v;
        if (getView(f, &v) < 0)
            break;
        viewToQuat(&v, q);
        // q and -q are the same orientation but opposite points in the ball. A negative dot
        // product means the other sign is nearer to the previous frame. The first frame has no
        // predecessor and keeps its sign.
        if (f > 0 && quatDot(prev, q) < 0.0)
            quatNegate(q);
        quatCopy(prev, q);
        point(q);
        double at = 0.0;
        // A key is taken at the first f with at < f + 0.5: for at = 12, frame 11 fails (12 < 11.5)
        // and frame 12 passes. The half frame absorbs rounding in at, and the loop lets several
        // keys share one frame.
        while (nextKey && keyFrameToFrame(nextKey->index, 0.0, &at) == 1 && at < f + 0.5) {
            quatCopy(&keyQuats[4 * static_cast<size_t>(nextKey->index)], q);
            keyAt[nextKey->index] = at;
            nextKey = nextKey->next;
        }
    }
    glEnd();

    for (const KeyFrame* kf = keyFrames; kf; kf = kf->next) {
        const double* qk = &keyQuats[4 * static_cast<size_t>(kf->index)];
        // Guide orientations, on the key's side.
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(3, 0xAAAA);
        colour(kGuideColour);
        glBegin(GL_LINES);
        for (const ViewRecord* g : {&kf->guideIn, &kf->guideOut}) {
            double qg[4];
            viewToQuat(g, qg);
            if (quatDot(qk, qg) < 0.0)
                quatNegate(qg);
            point(qk);
            point(qg);
        }
        glEnd();
        glDisable(GL_LINE_STIPPLE);

        // A frame number between two keys highlights neither of them.
        const bool current = std::fabs(keyAt[kf->index] - frame) < 1e-7;
        colour(current ? kHighlightColour : kFrameColour);
        // The point size cannot be changed between glBegin and glEnd, so each key has its own
        // block.
        glPointSize(current ? 7.0f : 4.0f);
        glBegin(GL_POINTS);
        point(qk);
        glEnd();
        // A break key also gets a cube with an edge of 5% of the radius, in the colour of its
        // point.
        if (kf->isBreak) {
            glPushMatrix();
            glTranslated(radius * qk[1], radius * qk[2], radius * qk[3]);
            glScaled(0.05 * radius, 0.05 * radius, 0.05 * radius);
            drawUnitCube();
            glPopMatrix();
        }
    }
}

// A failed lookup returns before any OpenGL call, so nothing is drawn and no state changes.
int MovieRecord::drawCameraAtFrame(double frame, double scale, double size, unsigned int texture)
{
    ViewRecord v;
    if (getView(frame, &v) < 0)
        return -1;
    drawCameraModel(v, scale, size, texture);
    return 1;
}

int MovieRecord::drawCamera(int keyFrameID, double offset, double scale, double size,
                            unsigned int texture)
{
    ViewRecord v;
    if (interpolateView(keyFrameID, offset, &v) < 0)
        return -1;
    drawCameraModel(v, scale, size, texture);
    return 1;
}
