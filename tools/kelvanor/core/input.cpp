/*
 * Turns mouse and key events into changes of the modelview matrix, the movie position and the
 * shared viewer state, then asks for a redisplay. Drags multiply an eye-space transform onto the
 * left of the current matrix, while many keys map to action numbers for processMenu. mouse()
 * records position, buttons and modifiers for motion(); motion() leaves behind the earlier
 * position and the time from which mouse() decides at release whether to start a spin. A hook that
 * returns 1 ends the handling of its event, except in passiveMotion, which ignores the result.
 */
#include "tools/kelvanor/core/input.h"

#include "foundation/helpers.h"
#include "foundation/vec.h"
#include "movie/movierecord.h"
#include "tools/kelvanor/core/actions.h"
#include "tools/kelvanor/core/mainwindow.h"
#include "tools/kelvanor/core/view.h"
#include "tools/kelvanor/core/viewerstate.h"

#include <GL/freeglut.h>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

// A plain function of ModifierSource's type; on Windows GLUT's own functions can be declared with
// another calling convention.
int glutModifiers() { return glutGetModifiers(); }

ModifierSource g_modifierSource = glutModifiers;

// mouse() sets bit 1 << button, and GLUT numbers left 0 and middle 1, so both held together read
// 3.
constexpr int kLeft = 1;    // mouseButtons bits
constexpr int kMiddle = 2;
constexpr int kEsc = 27;

void currentModelview(double m[16]) { glGetDoublev(GL_MODELVIEW_MATRIX, m); }

// M := X * M, where transform() applies X (given in eye coordinates) to an identity matrix.
template <class Transform>
void applyInEyeSpace(Transform transform)
{
    // M has to be read before glLoadIdentity wipes it. GL multiplies on the right, so X goes in
    // first and M after it.
    double m[16];
    currentModelview(m);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    transform();
    glMultMatrixd(m);
}

// The rolling ball of a drag by (dx, dy): about the eye, or about the world origin, whose
// eye position is M's translation.
void rollingBall(double dx, double dy, bool aboutEye)
{
    const double len = std::sqrt(dx * dx + dy * dy);
    // A zero length would divide by zero in the axis below.
    if (len == 0.0)
        return;
    // At fovy 90 a drag of 100 turns by 50 degrees, at fovy 45 by 25, so a narrow view turns more
    // slowly.
    const double angle = len * 0.5 * fovy / 90.0;
    double m[16];
    currentModelview(m);
    applyInEyeSpace([&] {
        if (!aboutEye)
            glTranslated(m[12], m[13], m[14]);
        // The axis lies in the screen plane at right angles to the drag: (10, 0) to the right
        // turns about +y, (0, 10) upward about -x.
        glRotated(angle, -dy / len, dx / len, 0.0);
        if (!aboutEye)
            glTranslated(-m[12], -m[13], -m[14]);
    });
}

void translateInEyeSpace(double x, double y, double z)
{
    applyInEyeSpace([&] { glTranslated(x, y, z); });
}

// Goes to the view at currentFrame, which the caller sets first and which may be fractional.
void showMovieFrame()
{
    stopViewMotions();
    ViewRecord view = movieViewOrDefault(currentFrame);
    setView(&view);
    glutPostRedisplay();
}

// Reads the matrices back from GL, so the main window has to be current; keyboard() sees to that.
void printCurrentView()
{
    double mv[16], proj[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    ViewRecord view = getCurrentView(mv);
    std::fprintf(stderr, "\nCurrent View\n");
    printViewDefault(stderr, &view);
    std::fprintf(stderr, "Modelview:\n");
    fprintMatrix(stderr, "%7.3f", mv, 4, 4);
    std::fprintf(stderr, "Projection:\n");
    fprintMatrix(stderr, "%7.3f", proj, 4, 4);
    std::fprintf(stderr, "Viewport: %d %d %d %d\n", vp[0], vp[1], vp[2], vp[3]);
}

// 'x', 'X', 'z', 'Z': the play mode, then play once (300) or loop (301).
void playKey(bool everyFrame, int action)
{
    if (everyFrame) {
        std::fprintf(stderr, "Play every frame\n");
        playEveryFrame = 1;
    } else {
        std::fprintf(stderr, "Play at realtime (may skip frames)\n");
        playEveryFrame = 0;
    }
    // The mode is stored even without a movie; the play action needs one.
    if (theMovie)
        processMenu(action);
}

void viewerKey(unsigned char key)
{
    // B, X and Z mean something else than their lower-case letters.
    switch (key) {
    case 'B': processMenu(107); return;
    case 'X': playKey(false, 300); return;
    case 'Z': playKey(false, 301); return;
    default: break;
    }
    // Letters not caught above act alike in both cases.
    switch (std::tolower(key)) {
    case kEsc:
    case 'q': processMenu(15); break;
    case '<':
        // Going through special() lets specialHook see the scrub as if the arrow key had been
        // pressed.
        if (theMovie)
            special(GLUT_KEY_LEFT, 0, 0);
        break;
    case '>':
        if (theMovie)
            special(GLUT_KEY_RIGHT, 0, 0);
        break;
    case 'a': processMenu(105); break;
    case 'b': processMenu(106); break;
    case 'g': processMenu(104); break;
    case 'h': printKeyHelp(); break;
    case 'i': printCurrentView(); break;
    case 'k': processMenu(13); break;
    case 'm': processMenu(102); break;
    case 'n':
        if (theMovie)
            processMenu(304);
        break;
    case 'p': processMenu(12); break;
    case 'r':
        if (theMovie)
            processMenu(305);
        break;
    case 's': processMenu(101); break;
    case 't': processMenu(103); break;
    case 'x': playKey(true, 300); break;
    case 'z': playKey(true, 301); break;
    case '{':
        mouseSensitivity = std::fmax(mouseSensitivity * 0.5, 0.01);
        if (verbose)
            std::fprintf(stderr, "sensitivity = %f\n", mouseSensitivity);
        break;
    case '}':
        // Kept within 0.01 and 5.0: from 1.0, doubling gives 2, 4 and then 5.
        mouseSensitivity = std::fmin(mouseSensitivity * 2.0, 5.0);
        if (verbose)
            std::fprintf(stderr, "sensitivity = %f\n", mouseSensitivity);
        break;
    default: break;
    }
}

// The special keys that need a movie; true when the key is fully handled.
bool movieKey(int key)
{
    // theMovie must not be null here; special() tests it before the call.
    const int n = theMovie->getNumFrames();
    if (key >= GLUT_KEY_F1 && key <= GLUT_KEY_F10) {
        stopViewMotions();
        const int k = key - GLUT_KEY_F1 + 1;
        // With 100 frames F1 goes to 0, F2 to 99 * 1 / 9 = 11 and F10 to 99. A single frame is
        // handled apart because the divisor would be 0.
        const int target = n == 1 ? 0 : (n - 1) * (k - 1) / ((n < 10 ? n : 10) - 1);
        processMenu(3000 + target);
        return true;
    }
    if (key == GLUT_KEY_F11 || key == GLUT_KEY_F12) {
        // Cycles through 0 to 4; adding 4 steps back by one without going negative, so 0 becomes
        // 4.
        shearQuadrant = key == GLUT_KEY_F11 ? (shearQuadrant + 4) % 5 : (shearQuadrant + 1) % 5;
        applyCurrentView();
        glutPostRedisplay();
        return true;
    }

    const double step = doubleFrameRate ? 0.5 : 1.0;
    const double last = n - 1;
    int id = 0;
    double offset = 0.0, frame = 0.0;
    switch (key) {
    case GLUT_KEY_LEFT: currentFrame = std::fmax(currentFrame - step, 0.0); break;
    case GLUT_KEY_RIGHT: currentFrame = std::fmin(currentFrame + step, last); break;
    case GLUT_KEY_HOME: currentFrame = std::fmin(currentFrame + 5.0, last); break;
    case GLUT_KEY_END: currentFrame = std::fmax(currentFrame - 5.0, 0.0); break;
    case GLUT_KEY_PAGE_UP:
        // Start of the next key frame; if either lookup fails, currentFrame stays.
        if (theMovie->frameToKeyFrame(currentFrame, &id, &offset) == 1 &&
            theMovie->keyFrameToFrame(id + 1, 0.0, &frame) == 1)
            currentFrame = frame;
        break;
    case GLUT_KEY_PAGE_DOWN:
        // Inside a segment this returns to its own key frame, exactly on a key to the one before:
        // id 3 with offset 0.4 gives key 3, with offset 0 key 2.
        if (theMovie->frameToKeyFrame(currentFrame, &id, &offset) == 1 &&
            theMovie->keyFrameToFrame(offset == 0.0 ? id - 1 : id, 0.0, &frame) == 1)
            currentFrame = frame;
        break;
    case GLUT_KEY_INSERT: processMenu(303); return false;
    default: return false;
    }
    showMovieFrame();
    return false;
}

}  // namespace

void setModifierSource(ModifierSource source) { g_modifierSource = source ? source : glutModifiers; }

int currentModifiers() { return g_modifierSource(); }

void mouse(int button, int state, int x, int y)
{
    // GLUT counts y from the top; the drag code wants it growing upward, so in a window 600 high y
    // = 0 becomes 599.
    const int yUp = windowHeight - 1 - y;
    if (button >= 0 && button < 31) {
        if (state == GLUT_DOWN)
            mouseButtons |= 1 << button;
        else
            mouseButtons &= ~(1 << button);
    }
    // GLUT allows this query in the mouse and key callbacks but not during motion, so the value is
    // kept for motion().
    mouseModifiers = currentModifiers();
    if (mouseHook && mouseHook(button, state, x, yUp) == 1)
        return;

    const double now = getTimeSec();
    if (state == GLUT_UP) {
        float dt = static_cast<float>(now - lastMotionTime);
        const bool playing = theMovie && moviePlayCount != 0;
        // A flick is a release of the left button alone, within 0.2 s of the last movement, with
        // no modifier and no movie playing.
        if (button == GLUT_LEFT_BUTTON && mouseModifiers == 0 && mouseButtons == 0 && dt < 0.2f &&
            !playing && prevMouseX != -1) {
            const float dx = static_cast<float>((x - prevMouseX) * mouseSensitivity);
            // The sign is reversed against motion(), so dy / len below matches the -dy / len axis
            // of rollingBall.
            const float dy = static_cast<float>((prevMouseY - yUp) * mouseSensitivity);
            const float len = std::sqrt(dx * dx + dy * dy);
            if (dt < 0.001f)
                dt = 0.001f;
            if (len > 0.0f) {
                // A length of 50 in 0.02 s gives 50 * 0.2 / 0.02 / 100 = 5 and spins; 5 in 0.05 s
                // gives 0.2 and does not.
                spinSpeed = len * 0.2f / dt / 100.0f;
                if (spinSpeed >= 1.0f) {
                    orbiting = 0;
                    flying = 0;
                    spinning = 1;
                    spinAxisX = dy / len;
                    spinAxisY = dx / len;
                    spinAxisZ = 0.0f;
                    lastSpinTime = now;
                    orbitRemaining = FLT_MAX;
                }
            }
        }
    } else {
        stopViewMotions();
        // Marks that no movement has followed this press, so a plain click cannot start a spin.
        prevMouseX = -1;
    }
    lastMouseX = x;
    lastMouseY = yUp;
}

void motion(int x, int y)
{
    const int yUp = windowHeight - 1 - y;
    // Leaving before the time is stored keeps a resting pointer from renewing the flick.
    if (x == lastMouseX && yUp == lastMouseY)
        return;
    lastMotionTime = getTimeSec();
    if (motionHook && motionHook(x, yUp) == 1)
        return;

    const double dx = (x - lastMouseX) * mouseSensitivity;
    const double dy = (yUp - lastMouseY) * mouseSensitivity;
    prevMouseX = lastMouseX;
    prevMouseY = lastMouseY;
    lastMouseX = x;
    lastMouseY = yUp;

    // Distance per pixel: 0.01 at fovy 90, 0.005 at 45.
    const double k = 0.01 * fovy / 90.0;
    switch (mouseButtons) {
    case kLeft:
        // Modifiers are compared for equality, so a combination such as CTRL with SHIFT falls
        // through to the rolling ball, as does CTRL without a movie.
        if (mouseModifiers == GLUT_ACTIVE_CTRL && theMovie) {
            if (dx > 0.0)
                special(GLUT_KEY_RIGHT, 0, 0);
            else if (dx < 0.0)
                special(GLUT_KEY_LEFT, 0, 0);
        } else if (mouseModifiers == GLUT_ACTIVE_ALT) {
            rollingBall(dx, dy, true);
        } else if (mouseModifiers == GLUT_ACTIVE_SHIFT) {
            if (dx != 0.0)
                applyInEyeSpace([&] { glRotated(dx * 0.5 * 0.3, 0.0, 0.0, 1.0); });
        } else {
            rollingBall(dx, dy, false);
        }
        break;
    case kMiddle:
        if (mouseModifiers == GLUT_ACTIVE_ALT) {
            // Right and down count as positive; 60 to the right in a window 600 high passes 1.0.
            stepFovy(&fovy, (dx - dy) * 10.0 / windowHeight);
            applyCurrentView();
        } else {
            translateInEyeSpace(dx * k, dy * k, 0.0);
        }
        break;
    // An upward drag moves the scene along -z, away from the eye.
    case kLeft | kMiddle: translateInEyeSpace(dx * k, 0.0, -dy * k); break;
    default: break;
    }
    glutPostRedisplay();
}

void passiveMotion(int x, int y)
{
    // y is passed on as counted from the top, unlike the flipped value that mouseHook and
    // motionHook receive.
    if (passiveMotionHook)
        passiveMotionHook(x, y);
}

void keyboard(unsigned char key, int x, int y)
{
    MainWindowScope scope;
    if (keyboardHook && keyboardHook(key, x, y) == 1)
        return;
    viewerKey(key);
}

void special(int key, int x, int y)
{
    MainWindowScope scope;
    if (specialHook && specialHook(key, x, y) == 1)
        return;
    // movieKey returns false for up and down, which therefore work with a movie too.
    if (theMovie && movieKey(key))
        return;
    if (key == GLUT_KEY_UP || key == GLUT_KEY_DOWN) {
        currLogScale += key == GLUT_KEY_UP ? 0.02 : -0.02;
        if (verbose)
            std::fprintf(stderr, "currLogScale = %f\n", currLogScale);
        glutPostRedisplay();
    }
}
