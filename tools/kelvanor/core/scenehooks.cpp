/*
 * Turns key, button and pointer events of the main window into changes of shared viewer globals,
 * then posts a redraw; none of the handlers draws anything itself. Hovering prepares dragging:
 * scenePassiveMotionHook stores the zone found by hoverZone as a rectangle's mode, and
 * sceneMotionHook later drags the rectangle that was marked this way. Drag distances are measured
 * from lastMouseX and lastMouseY, so a drag that takes effect stores the new pointer position for
 * the next event. The 'm' prefix spans two calls of sceneKeyboardHook, joined by mPrefixPending.
 */
#include "tools/kelvanor/core/scenehooks.h"

#include "foundation/powervec.h"
#include "starlist/starlist.h"
#include "tools/kelvanor/core/picked.h"
#include "tools/kelvanor/core/registration.h"
#include "tools/kelvanor/core/scene.h"
#include "tools/kelvanor/panel/panel.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr unsigned char kTab = '\t';
constexpr int kLeft = 1;  // mouseButtons bits
constexpr int kMiddle = 2;
constexpr int kRight = 4;

void redisplayMain()
{
    if (mainWindow > 0)
        glutPostWindowRedisplay(mainWindow);
}

// Expects a flag holding 0 or 1; a 2 would become -1 and still count as set.
void toggle(int* flag) { *flag = 1 - *flag; }

// Keys that only flip one display flag.
struct FlagKey {
    unsigned char key;
    int* flag;
};
// Keys are case-sensitive: 'S' flips the constellation bounds, while 's' is taken by
// sceneKeyboardHook's switch before this table is searched.
const FlagKey kFlagKeys[] = {
    {'A', &showAnchor},
    {'D', &showGridDetail},
    {'d', &showGridDetail},
    {'E', &showEquatorialGrid},
    {'G', &showGalacticGrid},
    {'M', &showMilkyWay},
    {'S', &showConstellationBounds},
    {'T', &showMST},
    {'U', &showSolarSystem},
    {'\\', &showImage},
    {'e', &showExoplanets},
    {'o', &showImageOverlay},
    {'p', &showStarInfo},
    {'t', &showTexturedStars},
    {'u', &showSun},
    {'y', &showVelocityTrails},
};

// Keeps the global and the star list's texture scale equal; without a star list only the global
// changes.
void setStarSize(double size)
{
    starSize = static_cast<float>(size);
    if (starList)
        starList->setStarTextureScale(starSize);
}

// (lines, names): (0, 0) -> (1, 0) -> (1, 1) -> (0, 1) -> (0, 0).
void stepConstellations()
{
    int& lines = showConstellationLines;
    int& names = showConstellationNames;
    if (!lines && !names)
        lines = 1;
    else if (lines && !names)
        names = 1;
    else if (lines && names)
        lines = 0;
    else
        names = 0;
}

void toggleVelocityErrors()
{
    toggle(&showVelocityErrors);
    if (!showVelocityErrors)
        std::fprintf(stderr, "hide error of star velocity vector\n");
    else if (showVelocityTrails)
        std::fprintf(stderr, "show error of star velocity vector\n");
    else
        std::fprintf(stderr, "please check the flag on showing star velocity vector or press [y]\n");
}

// The key after the 'm' prefix: the control panel's rollouts.
int rolloutKey(unsigned char key)
{
    if (key == '-') {
        closeAllRollouts();
        return 1;
    }
    // A position '1' .. '0' + rolloutCount stands for the hotkey of the rollout there. Without
    // the panel there is no rollout to toggle, so the key goes on to the viewer.
    const char positional = rolloutHotkeyOfDigit(key);
    return toggleRolloutByKey(positional ? positional : static_cast<char>(key));
}

// Both distances below 5 pixels.
bool closeTo(double x, double y, double px, double py) { return std::fabs(x - px) < 5.0 && std::fabs(y - py) < 5.0; }

void storePointer(int x, int y)
{
    lastMouseX = x;
    lastMouseY = y;
}

// The picked star's unit direction and its log distance in metres.
void pickedDirection(double dir[3], double* logDistance)
{
    // Works on a copy, so normalizing leaves the picked star's own position as it was.
    PowerVec p = pickedStar.pos;
    powerVecNormalize(powerVecData(p));
    dir[0] = p.x;
    dir[1] = p.y;
    dir[2] = p.z;
    *logDistance = p.p;
}

// SHIFT + left: the view rolls about the axis through the scene origin toward the star.
int rollAboutPickedStar(int x, int y, int dx)
{
    if (dx == 0)
        return 1;
    double dir[3], p;
    pickedDirection(dir, &p);
    glMatrixMode(GL_MODELVIEW);
    // Only sideways movement counts: at sensitivity 1, 20 pixels give 20 * 0.5 * 0.3 = 3 degrees.
    // glRotated multiplies on the right of the current matrix, so the axis is read in scene
    // coordinates.
    glRotated(dx * 0.5 * 0.3 * mouseSensitivity, dir[0], dir[1], dir[2]);
    storePointer(x, y);
    redisplayMain();
    return 1;
}

// SHIFT + middle: a trackball turn of the view about the picked star, when the star is near
// enough (under 10 scene units) for the turn to be seen.
int turnAboutPickedStar(int x, int y, int dx, int dy)
{
    const double len = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    double dir[3], p;
    pickedDirection(dir, &p);
    // Distance in scene units, from the difference of two base-10 logarithms: p = 16.5 at scale 16
    // gives about 3.2 and the view turns, while p = 17 gives 10 and it does not.
    const double d = std::pow(10.0, p - currLogScale);
    if (len > 0.0 && d < 10.0) {
        double m[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        double c[3];
        // The star's position in eye coordinates: the column-major modelview matrix applied to d *
        // dir, with the translation in m[12] to m[14].
        for (int r = 0; r < 3; ++r)
            c[r] = m[r] * d * dir[0] + m[4 + r] * d * dir[1] + m[8 + r] * d * dir[2] + m[12 + r];
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslated(c[0], c[1], c[2]);
        // The axis lies in the screen plane at right angles to the drag, and each pixel turns half
        // a degree. The check on len above keeps a zero-length drag from dividing by zero. Moving
        // to c and back leaves the star where it is on the screen.
        glRotated(len * 0.5, -dy / len, dx / len, 0.0);
        glTranslated(-c[0], -c[1], -c[2]);
        glMultMatrixd(m);
        storePointer(x, y);
        redisplayMain();
    }
    return 1;
}

}  // namespace

// The first match wins, so the order of tests matters: markers come before corners, and corners
// before edges, because a point near a corner is near two edges as well. For a rectangle at (100,
// 50) sized 200 by 100, point (98, 52) gives 2, (200, 47) gives 6 and (200, 100) gives 1 when no
// marker is near.
int hoverZone(const DragRect& r, int x, int y, bool markers)
{
    const int x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    // The margin of 4 pixels matches the "below 5" tests further down, so the handles can also be
    // caught from just outside.
    if (x < x0 - 4 || x > x1 + 4 || y < y0 - 4 || y > y1 + 4)
        return 0;
    if (markers) {
        // Marker positions are fractions of the rectangle's size, so they move and scale with it.
        const float u[3] = {corrU1, corrU2, corrU3}, v[3] = {corrV1, corrV2, corrV3};
        for (int k = 0; k < 3; ++k)
            if (closeTo(x, y, x0 + static_cast<double>(r.w) * u[k], y0 + static_cast<double>(r.h) * v[k]))
                return 10 + k;
    }
    if (closeTo(x, y, x0, y0))
        return 2;
    if (closeTo(x, y, x1, y0))
        return 3;
    if (closeTo(x, y, x1, y1))
        return 5;
    if (closeTo(x, y, x0, y1))
        return 4;
    if (std::abs(y0 - y) < 5)
        return 6;
    if (std::abs(y1 - y) < 5)
        return 7;
    if (std::abs(x0 - x) < 5)
        return 8;
    if (std::abs(x1 - x) < 5)
        return 9;
    return 1;
}

int sceneKeyboardHook(unsigned char key, int x, int y)
{
    (void)x;
    (void)y;
    // The prefix lasts for one key, whatever that key is; it is cleared first so that the key
    // after it has its normal meaning again.
    if (mPrefixPending) {
        mPrefixPending = 0;
        return rolloutKey(key);
    }

    switch (key) {
    case kTab:
        controlCallback(990);
        return 1;
    case '|':
        controlCallback(50);
        return 1;
    case 'l':
    case 'L':
        toggle(&viewLocked);
        resyncPanel();
        controlCallback(64);
        return 1;
    case 'm':
        mPrefixPending = 1;
        return 1;
    default: break;
    }

    bool handled = true;
    switch (key) {
    // Each press changes the size by 5 percent within 0.01 to 15: from 14.8 the product is 15.54,
    // which is cut to 15.
    case '+': setStarSize(std::fmin(starSize * 1.05, 15.0)); break;
    case '-': setStarSize(std::fmax(starSize / 1.05, 0.01)); break;
    case 'Y': toggleVelocityErrors(); break;
    case 's': stepConstellations(); break;
    default:
        handled = false;
        for (const FlagKey& k : kFlagKeys)
            if (k.key == key) {
                toggle(k.flag);
                handled = true;
                break;
            }
        break;
    }
    if (!handled) {
        viewChanged();
        return 0;
    }
    resyncPanel();
    redisplayMain();
    return 1;
}

int sceneMouseHook(int button, int state, int x, int y)
{
    if (button == GLUT_RIGHT_BUTTON && state == GLUT_DOWN && mouseModifiers == 0) {
        // The pick is only noted here, along with a redraw request. The event still goes on to the
        // viewer.
        pickRequest = 1;
        pickX = x;
        pickY = windowHeight - y;
        redisplayMain();
    }
    viewChanged();
    return 0;
}

int sceneMotionHook(int x, int y)
{
    const int dx = x - lastMouseX, dy = y - lastMouseY;

    // Order decides who gets the drag: anchor, overlay, examine window, then the view. The first
    // three come before the viewLocked test and so still work in a locked view. The button test is
    // for equality, so a second button held down rules the anchor out.
    if (!starPicked && mouseButtons == kRight && mouseModifiers == 0) {
        storePointer(x, y);
        takeAnchor(x, windowHeight - y - 1);
        resyncPanel();
        redisplayMain();
        return 1;
    }
    if (showImageOverlay && overlayRect.mode != 0) {
        storePointer(x, y);
        dragExamineRect(&overlayRect, dx, dy);
        redisplayMain();
        return 1;
    }
    // The hovered index is checked against the windows in use: the panel may have removed
    // the window since the pointer found it.
    if (showExamineWindows && hoveredExamineWindow >= 0 && hoveredExamineWindow < numExamineWindows &&
        hoveredExamineWindow < kMaxExamineWindows) {
        storePointer(x, y);
        DragRect& r = examineWindows[hoveredExamineWindow].rect;
        dragExamineRect(&r, dx, dy);
        // The spinner variables mirror the current window's rectangle and must follow it during
        // the drag, or the panel would show old numbers.
        if (hoveredExamineWindow == currentExamineWindow) {
            exWinXSpinner = r.x;
            exWinYSpinner = r.y;
            exWinWSpinner = r.w;
            exWinHSpinner = r.h;
            resyncPanel();
        }
        redisplayMain();
        return 1;
    }
    if (viewLocked)
        return 1;
    if (starPicked && mouseModifiers == GLUT_ACTIVE_SHIFT) {
        if (mouseButtons == kLeft)
            return rollAboutPickedStar(x, y, dx);
        if (mouseButtons == kMiddle)
            return turnAboutPickedStar(x, y, dx, dy);
    }
    viewChanged();
    return 0;
}

int scenePassiveMotionHook(int x, int y)
{
    if (showImageOverlay) {
        const int zone = hoverZone(overlayRect, x, y, true);
        // A redraw is posted only when the zone changes, not on every pointer move.
        if (zone != overlayRect.mode) {
            overlayRect.mode = zone;
            redisplayMain();
        }
        // The overlay takes precedence over the examine windows, as it does in sceneMotionHook.
        if (overlayRect.mode != 0)
            return 0;
    }
    if (showExamineWindows) {
        const int n = numExamineWindows < kMaxExamineWindows ? numExamineWindows : kMaxExamineWindows;
        for (int i = 0; i < n; ++i) {
            DragRect& r = examineWindows[i].rect;
            const int zone = hoverZone(r, x, y, false);
            if (zone == 0)
                continue;
            // Where windows overlap, the lowest index wins, since the loop returns at the first
            // hit.
            if (i != hoveredExamineWindow || zone != r.mode) {
                hoveredExamineWindow = i;
                r.mode = zone;
                redisplayMain();
            }
            return 0;
        }
        if (hoveredExamineWindow != -1) {
            hoveredExamineWindow = -1;
            redisplayMain();
        }
    }
    return 0;
}
