/*
 * Draws the main window's picture and moves it through time. idle() steps currentFrame of a
 * playing movie, sets the view for it and draws at once through display(); after that it may turn
 * the modelview matrix by one spin or orbit step. display() runs a pick pass without a swap, or
 * renderDisplayFrame(), which calls drawFrame() once, or once per jitter sample with the passes
 * summed and averaged in software. That path needs allocAccumBuffer() first, accumulateFrame()
 * after each read-back and averageAccumBuffer() last. Frame position, clocks and motion state are
 * globals that the input callbacks change too.
 */
#include "tools/kelvanor/core/frameloop.h"

#include "foundation/fatal.h"
#include "foundation/helpers.h"
#include "movie/camera.h"
#include "movie/movierecord.h"
#include "platform/clock.h"
#include "tools/kelvanor/core/dump.h"
#include "tools/kelvanor/core/overlays.h"
#include "tools/kelvanor/core/scene.h"
#include "tools/kelvanor/core/view.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The sample patterns stand as they were tuned; the last x of the 12-sample table has one
// digit fewer than the others.
const JitterOffset kJitter2[] = {{0.25, 0.75}, {0.75, 0.25}};
const JitterOffset kJitter3[] = {{0.5033922635, 0.8317967229},
                                 {0.7806016275, 0.2504380877},
                                 {0.2261828938, 0.4131553612}};
const JitterOffset kJitter4[] = {{0.375, 0.25}, {0.125, 0.75}, {0.875, 0.25}, {0.625, 0.75}};
const JitterOffset kJitter5[] = {{0.5, 0.5}, {0.3, 0.1}, {0.7, 0.9}, {0.9, 0.3}, {0.1, 0.7}};
const JitterOffset kJitter6[] = {{0.4646464646, 0.4646464646}, {0.1313131313, 0.7979797979},
                                 {0.5353535353, 0.8686868686}, {0.8686868686, 0.5353535353},
                                 {0.7979797979, 0.1313131313}, {0.202020202, 0.202020202}};
const JitterOffset kJitter8[] = {{0.5625, 0.4375}, {0.0625, 0.9375}, {0.3125, 0.6875},
                                 {0.6875, 0.8125}, {0.8125, 0.1875}, {0.9375, 0.5625},
                                 {0.4375, 0.0625}, {0.1875, 0.3125}};
const JitterOffset kJitter9[] = {{0.5, 0.5},
                                 {0.1666666666, 0.9444444444},
                                 {0.5, 0.1666666666},
                                 {0.5, 0.8333333333},
                                 {0.1666666666, 0.2777777777},
                                 {0.8333333333, 0.3888888888},
                                 {0.1666666666, 0.6111111111},
                                 {0.8333333333, 0.7222222222},
                                 {0.8333333333, 0.0555555555}};
const JitterOffset kJitter12[] = {{0.4166666666, 0.625}, {0.9166666666, 0.875},
                                  {0.25, 0.375},         {0.4166666666, 0.125},
                                  {0.75, 0.125},         {0.0833333333, 0.125},
                                  {0.75, 0.625},         {0.25, 0.875},
                                  {0.5833333333, 0.375}, {0.9166666666, 0.375},
                                  {0.0833333333, 0.625}, {0.583333333, 0.875}};
const JitterOffset kJitter16[] = {{0.375, 0.4375}, {0.625, 0.0625}, {0.875, 0.1875},
                                  {0.125, 0.0625}, {0.375, 0.6875}, {0.875, 0.4375},
                                  {0.625, 0.5625}, {0.375, 0.9375}, {0.625, 0.3125},
                                  {0.125, 0.5625}, {0.125, 0.8125}, {0.375, 0.1875},
                                  {0.875, 0.9375}, {0.875, 0.6875}, {0.125, 0.3125},
                                  {0.625, 0.8125}};

// Works in eye coordinates: the modelview translation, read before the identity is loaded, is
// where the world origin lies as seen from the eye. The line runs from there to the light, whose
// position is used as eye coordinates directly.
void drawLightDirection()
{
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // The mask keeps the index within 0 to 7; a controlledLight of 9 selects entry 1.
    const float* light = lightPosition[controlledLight & 7];
    glPushMatrix();
    glLoadIdentity();
    glLineWidth(3.0f);
    glColor3f(0.7f, 0.7f, 0.0f);
    glBegin(GL_LINES);
    glVertex3d(m[12], m[13], m[14]);
    glVertex3f(light[0], light[1], light[2]);
    glEnd();
    glLineWidth(1.0f);
    glTranslatef(light[0], light[1], light[2]);
    glColor3f(0.0f, 0.8f, 0.8f);
    glutWireCube(0.1);
    glPopMatrix();
}

// One step of the movie play; false when the play ended and nothing is to be drawn.
bool stepMovie(int numFrames)
{
    const double lastFrame = numFrames - 1;
    if (playEveryFrame) {
        // With doubleFrameRate the position also stops at halves, so currentFrame need not be a
        // whole number.
        currentFrame += doubleFrameRate ? 0.5 : 1.0;
    } else {
        double t = getTimeSec();
        int frames = 0;
        if (lastFrameTime < t) {
            // Counts half frames at 30 per second, rounded, and halves the count rounding down, so
            // a frame falls due after 0.025 s. For 0.05 s, 2 * 0.05 * 30 + 0.5 = 3.5 gives n = 3
            // and one frame.
            int n = static_cast<int>(2.0 * (t - lastFrameTime) * 30.0 + 0.5);
            frames = n / 2;
        }
        if (frames >= 1) {
            // Once the last frame has been shown, real-time play passes the end like
            // stepwise play: a single play stops there, a loop starts again.
            if (currentFrame >= lastFrame)
                currentFrame = lastFrame + frames;
            else
                currentFrame = std::fmin(currentFrame + frames, lastFrame);
            // The clock moves on only when a frame was taken; otherwise the elapsed time keeps
            // adding up until the next call finds a frame due.
            lastFrameTime = t;
        } else if (lastFrameTime == DBL_MAX) {
            // DBL_MAX marks a clock that has not started. The first call only takes the time, so
            // the play begins on the current frame without a jump.
            lastFrameTime = t;
        }
    }
    std::printf("-> Frame: [%.1f]\n", currentFrame);

    if (currentFrame > lastFrame) {
        // A play count of 1 drops to 0 and stops on the last frame. A negative count moves away
        // from 0, so the movie goes back to frame 0 instead.
        --moviePlayCount;
        if (moviePlayCount == 0) {
            currentFrame = lastFrame;
            return false;
        }
        currentFrame = 0.0;
    }
    return true;
}

// Turns the scene about the eye position of the world origin: M becomes T * R * T^-1 * M, where T
// is M's own translation. That point stays fixed, so the translation does not drift however many
// steps run. spinSpeed is in degrees per second: 0.02 s at 30 turns the view by 0.6 degrees.
void spinStep(double t)
{
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(m[12], m[13], m[14]);
    glRotatef(static_cast<float>((t - lastSpinTime) * spinSpeed), spinAxisX, spinAxisY, 0.0f);
    glTranslatef(-m[12], -m[13], -m[14]);
    glMultMatrixf(m);
    glutPostRedisplay();
    lastSpinTime = t;
}

// Like spinStep(), but with a limited angle: orbitRemaining holds the degrees still to go. The
// last step is cut to that rest, and the call after it clears orbiting.
void orbitStep(double t)
{
    if (orbitRemaining <= 0.0f) {
        orbiting = 0;
    } else {
        double step = (t - lastSpinTime) * spinSpeed;
        if (step > orbitRemaining)
            step = orbitRemaining;
        double m[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (orbitAboutCentre) {
            glTranslated(m[12], m[13], m[14]);
            glRotated(step, spinAxisX, spinAxisY, spinAxisZ);
            glTranslated(-m[12], -m[13], -m[14]);
        } else {
            // Without the translations the rotation is about the eye itself.
            glRotated(step, spinAxisX, spinAxisY, spinAxisZ);
        }
        glMultMatrixd(m);
        glutPostRedisplay();
        orbitRemaining -= static_cast<float>(step);
    }
    lastSpinTime = t;
}

}  // namespace

// The offsets are fractions of a pixel, which renderDisplayFrame() scales to the near plane. It
// reads jitterSize entries, so jitterSize must not exceed the length of the table in jitterTable.
const JitterOffset* getJitterTable(int samples)
{
    switch (samples) {
    case 2: return kJitter2;
    case 3: return kJitter3;
    case 4: return kJitter4;
    case 5: return kJitter5;
    case 6: return kJitter6;
    case 8: return kJitter8;
    case 9: return kJitter9;
    case 12: return kJitter12;
    case 16: return kJitter16;
    default: return nullptr;
    }
}

double getPerfTime()
{
    std::int64_t count;
    // A reading of zero is discarded and the counter read again. perfFrequency must be set before
    // the first call, as it is the divisor.
    do {
        count = platformCounter();
    } while (count == 0);
    return static_cast<double>(count) / static_cast<double>(perfFrequency);
}

void allocAccumBuffer(int width, int height)
{
    int size = width * height * 3;
    if (size < 0)
        size = 0;
    // The arrays are kept while the number of bytes stays the same. Going from 640 x 480 to 480 x
    // 640 leaves the size at 921600, so only the stored width and height change.
    if (accumSize != size) {
        std::free(accumBuffer);
        std::free(frameBytes);
        accumBuffer = nullptr;
        frameBytes = nullptr;
    }
    accumSize = size;
    // At least one entry, so that an empty viewport is no allocation failure.
    size_t entries = size > 0 ? static_cast<size_t>(size) : 1;
    if (!accumBuffer)
        accumBuffer = static_cast<int*>(std::malloc(entries * sizeof(int)));
    if (!frameBytes)
        frameBytes = static_cast<unsigned char*>(std::malloc(entries));
    if (!accumBuffer || !frameBytes) {
        std::fprintf(stderr, "Critical Err: failed to allocate memory for our own stencil buffer.\n");
        fatalExit(1);
    }
    accumWidth = width;
    accumHeight = height;
    accumCount = 0;
}

void accumulateFrame()
{
    // The first frame overwrites the sums, so the freshly allocated memory needs no clearing.
    // Sixteen frames add up to at most 4080 per channel, far within an int.
    if (accumCount == 0) {
        for (int i = 0; i < accumSize; ++i)
            accumBuffer[i] = frameBytes[i];
    } else {
        for (int i = 0; i < accumSize; ++i)
            accumBuffer[i] += frameBytes[i];
    }
    ++accumCount;
}

void averageAccumBuffer()
{
    if (accumCount == 0)
        return;
    for (int i = 0; i < accumSize; ++i) {
        // Adding 0.5 rounds to the nearest value: a sum of 406 over 4 frames is 101.5 and becomes
        // 102.
        int v = static_cast<int>(static_cast<double>(accumBuffer[i]) / accumCount + 0.5);
        frameBytes[i] = static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
    myUpsidedownImage(frameBytes, accumWidth, accumHeight);
}

namespace {

// The projection stack of a jittered pass: its own frustum stays in force under a camera.
void jitteredProjection(bool push)
{
    // The caller's matrix mode is put back, because drawFrame() goes on with modelview pushes
    // right after this.
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_PROJECTION);
    if (push)
        glPushMatrix();
    else
        glPopMatrix();
    glMatrixMode(static_cast<GLenum>(mode));
}

}  // namespace

void drawFrame(int pick, int jittered)
{
    // No camera file is loaded in this program, so normally no camera record is current.
    const Camera* camera = (cameras && currentCamera > 0) ? &cameras[currentCamera - 1] : nullptr;
    if (camera) {
        applyCamera(camera);
        if (jittered)
            jitteredProjection(false);
    }
    const int numFrames = theMovie ? theMovie->getNumFrames() : -1;
    const int drawFlags = drawFlagA | drawFlagB | drawFlagC;

    // A pick pass draws the scene alone, with no grids or overlays that could be hit.
    if (pick) {
        glPushMatrix();
        drawScene(currentFrame, numFrames, drawFlags, currLogScale, pick);
        glPopMatrix();
        // Restored after the pick pass too, or every pick would leave two matrices pushed.
        if (camera) {
            if (jittered)
                jitteredProjection(true);
            restoreCamera();
        }
        return;
    }

    if (menuGalGrid)
        drawSkyGrid(2, menuGridDetail);
    if (menuEqnGrid)
        drawSkyGrid(1, menuGridDetail);

    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    // The scene runs with texturing and lighting on, inside the saved attributes. The pop brings
    // back the state set just above, with both off, so the overlays below appear in their plain
    // colours whatever the scene changed.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glPushMatrix();
    drawScene(currentFrame, numFrames, drawFlags, currLogScale, 0);
    glPopMatrix();
    glPopAttrib();

    if (showAxes)
        drawAxes(1, "G", 1.0f);
    if (showMeterCubes && !cubeAtPickedStar)
        drawMeterCubes();
    if (showParsecCubes && !cubeAtPickedStar)
        drawParsecCubes();
    if (showLightDirection)
        drawLightDirection();
    if (showFrameNumber || showScreenGrid) {
        // With the depth test off, the text and screen grid are not hidden by scene geometry
        // already in the depth buffer.
        glDisable(GL_DEPTH_TEST);
        drawHUD();
        glEnable(GL_DEPTH_TEST);
    }
    if (camera) {
        if (jittered)
            jitteredProjection(true);
        restoreCamera();
    }
}

void renderDisplayFrame()
{
    // idle() measures the delay before a dump from this time, so it is taken once, at the first
    // frame drawn.
    if (!firstFrameShown) {
        firstFrameTime = getPerfTime();
        firstFrameShown = 1;
    }

    if (jitterSize <= 1 || !jitterTable) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        double start = showFrameRate ? getPerfTime() : 0.0;
        drawFrame(0, 0);
        if (showFrameRate) {
            // The rate covers the time spent in drawFrame() alone; the flush and the buffer swap
            // come later.
            frameRate = 1.0 / (getPerfTime() - start);
            std::fprintf(stderr, "FrameRate = %f Hz\n", frameRate);
        }
        glFlush();
        return;
    }

    // Half the height of the near plane for the vertical field of view, with fovy in degrees. The
    // jittered passes build their frustum from it.
    const double top = std::tan(fovy / 2.0 * kPi / 180.0) * kNearPlane;
    const double right = top * aspect;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2];
    const int height = viewport[3];
    allocAccumBuffer(width, height);

    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_BACK);
    // Rows of RGB bytes must follow each other without padding. With the default alignment of 4, a
    // 5 pixel wide row would take 16 bytes instead of 15 and the read would run past frameBytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The unjittered projection is saved here, as each pass below replaces the current one.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);

    for (int i = 0; i < jitterSize; ++i) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The near plane is 2 * right wide over width pixels, so this is x pixels in its units. At
        // width 800 and x = 0.25, dx is right / 1600, a quarter of the pixel size right / 400.
        double dx = 2.0 * right * jitterTable[i].x / width;
        double dy = 2.0 * top * jitterTable[i].y / height;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Opposite edges move by the same amount, so the picture shifts by less than a pixel
        // without changing its scale.
        glFrustum(-right + dx, right + dx, -top + dy, top + dy, kNearPlane, kFarPlane);
        glMatrixMode(GL_MODELVIEW);
        drawFrame(0, 1);
        glFlush();
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, frameBytes);
        accumulateFrame();
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    averageAccumBuffer();
}

void display()
{
    // No swap follows a pick pass, so its drawing is not shown. The request is cleared only after
    // the pass has run.
    if (pickRequest) {
        drawFrame(1, 0);
        pickRequest = 0;
        return;
    }
    renderDisplayFrame();
    glutSwapBuffers();
    glFlush();
}

void idle()
{
    if (panelHook && mainWindow > 0)
        glutSetWindow(mainWindow);
    // A hook that returns 1 takes over this idle call: no dump, movie step or view motion happens.
    if (idleHook && idleHook() == 1)
        return;

    // Waits until a frame has been drawn and more than a second has passed since then.
    if (dumpOnStart && firstFrameShown && getPerfTime() - firstFrameTime > 1.0) {
        dumpMovie(1);
        if (verbose)
            std::fprintf(stderr, "dump movie is done!\n\n");
        std::fflush(stdout);
        std::exit(1);  // a dump run ends with exit code 1
    }

    if (theMovie && moviePlayCount != 0) {
        if (stepMovie(theMovie->getNumFrames())) {
            ViewRecord view = movieViewOrDefault(currentFrame);
            setView(&view);
            // Draws directly instead of posting a redisplay, so each step of the play is shown
            // before the next one is computed.
            display();
        } else {
            return;
        }
    }

    int previous = glutGetWindow();
    if (mainWindow > 0)
        glutSetWindow(mainWindow);
    // Spin goes before orbit. With no motion running, prevMouseX is reset to -1, which mouse()
    // reads as no recent drag; a release therefore starts a spin only if this line was not reached
    // since the last drag event.
    if (spinning)
        spinStep(getTimeSec());
    else if (orbiting)
        orbitStep(getTimeSec());
    else if (!flying)
        prevMouseX = -1;
    if (previous > 0)
        glutSetWindow(previous);
    glFlush();
}
