/*
 * Turns GLUT keyboard, mouse and menu events for a miniature window into changes of that window's
 * ScaleWIM, of its modelview matrix or of the main camera. A press or click only files a pick
 * request in the node; once a selection pass has filled the hit buffer, processWIMHits acts on the
 * nearest hit according to pickMode. Drags change the view at once, and a quick release leaves a
 * spin or coast that animateWIM carries on by elapsed time. GL matrix calls and redisplay posts
 * act on GLUT's current window, so code that visits the main window notes the current one first
 * and restores it afterwards.
 */
#include "tools/kelvanor/wim/wiminput.h"

#include "foundation/helpers.h"
#include "foundation/powervec.h"
#include "foundation/vec.h"
#include "starlist/labels.h"
#include "tools/kelvanor/core/input.h"
#include "tools/kelvanor/core/orrery.h"
#include "tools/kelvanor/core/picked.h"
#include "tools/kelvanor/core/view.h"
#include "tools/kelvanor/core/viewerstate.h"
#include "tools/kelvanor/wim/scalewim.h"
#include "tools/kelvanor/wim/wimframe.h"
#include "tools/kelvanor/wim/wimstate.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFlickWindow = 0.2;     // seconds from the last motion to the release
constexpr double kFovyLogStart = 0.005;  // degrees: below this the field of view steps logarithmically
constexpr double kFovyLogSpan = 1.0;     // log-scale units per factor e below it
constexpr int kClearHistory = 100;
// View n of the history has menu value n + 10. historyMenu tries a value as a view before it
// compares it with kClearHistory, so the view values must stay below 100.
constexpr int kFirstHistoryValue = 10;


// The node is stored as the window's user data, which can be asked for only while some window is
// current; null means there is no window or no node tied to it.
ScaleWIM* currentNode()
{
    if (glutGetWindow() == 0)
        return nullptr;
    return static_cast<ScaleWIM*>(glutGetWindowData());
}

ScaleWIM* nodeOrComplain()
{
    ScaleWIM* node = currentNode();
    if (!node)
        std::fprintf(stderr, "Error: No associated WIM data\n");
    return node;
}

void toggle(int* flag)
{
    *flag = !*flag;
    glutPostRedisplay();
}

// GLUT reports 0 when no window was current, and 0 cannot be made current again, so it is skipped.
void restoreWindow(int noted)
{
    if (noted > 0 && glutGetWindow() != noted)
        glutSetWindow(noted);
}

// M := translate(c) * rotate(angle about axis) * translate(-c) * M, c the translation of M
// (the centre in eye space).
void turnAboutCentre(double degrees, double ax, double ay, double az)
{
    // OpenGL stores matrices by column, so m[12..14] is the translation. Moving the centre to the
    // eye, rotating and moving it back leaves the centre at the same place on the screen while the
    // scene turns around it.
    double m[16];
    glMatrixMode(GL_MODELVIEW);
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glLoadIdentity();
    glTranslated(m[12], m[13], m[14]);
    glRotated(degrees, ax, ay, az);
    glTranslated(-m[12], -m[13], -m[14]);
    glMultMatrixd(m);
}

// M := X * M for a transform that the callback applies to the identity.
template <typename F>
void premultiply(F transform)
{
    // Loading the identity first makes the callback's transform act in eye space, along the
    // screen's axes, instead of in the scene's own turned axes. The callback may issue only
    // modelview transforms.
    double m[16];
    glMatrixMode(GL_MODELVIEW);
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glLoadIdentity();
    transform();
    glMultMatrixd(m);
}

// The main camera moved by an arrow or page key, seen through this window's scale.
void moveMainCamera(ScaleWIM* node, int key)
{
    // Reads the camera from the main window's modelview, so that window must be current before the
    // matrix is fetched and must stay so until setView and the redisplay post are done. The
    // miniature windows are refreshed after the old window is back.
    const int here = glutGetWindow();
    if (mainWindow > 0)
        glutSetWindow(mainWindow);
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    ViewRecord v = getCurrentView(m);
    double right[3];
    cross3(v.viewDir, v.viewUp, right);
    normalize3(right);
    // With the position expressed at the window's exponent, the page keys' step of 0.05 means 0.05
    // * 10^logScale: the same key moves the camera far in a galaxy-sized window and little in a
    // planet-sized one.
    powerVecRescale(powerVecData(v.viewPos), node->logScale);
    const double degree = kPi / 180.0;
    switch (key) {
    case GLUT_KEY_LEFT:
        rotateAboutAxis(v.viewDir, v.viewUp, degree);
        break;
    case GLUT_KEY_RIGHT:
        rotateAboutAxis(v.viewDir, v.viewUp, -degree);
        break;
    case GLUT_KEY_UP:
        rotateAboutAxis(v.viewDir, right, degree);
        break;
    case GLUT_KEY_DOWN:
        rotateAboutAxis(v.viewDir, right, -degree);
        break;
    case GLUT_KEY_PAGE_UP:
    case GLUT_KEY_PAGE_DOWN: {
        const double s = key == GLUT_KEY_PAGE_UP ? 0.05 : -0.05;
        v.viewPos.x += s * v.viewDir[0];
        v.viewPos.y += s * v.viewDir[1];
        v.viewPos.z += s * v.viewDir[2];
        break;
    }
    default:
        break;
    }
    setView(&v);
    glutPostRedisplay();
    restoreWindow(here);
    setSpacecraftView(&v);
    redisplayAllWIMs();
}

// The star of a star hit, with its pick message; false for an id that names no star.
bool starOfHit(GLuint id, StarObj* star)
{
    // Ids are offsets into the two lists: 5 is nearestStars[3] and 25 is brightStars[2]. The
    // nearest range is tested first and ends at nearestCount, so an id past the filled part of a
    // list names no star.
    const long i = static_cast<long>(id);
    if (i >= kFirstNearestId && i < kFirstNearestId + nearestCount) {
        *star = nearestStars[i - kFirstNearestId];
        std::printf("Object Picked is a nearby star: HD%d\n", static_cast<int>(star->hd));
        return true;
    }
    if (brightStars && i >= kFirstBrightId && i < kFirstBrightId + num_bright_stars) {
        *star = brightStars[i - kFirstBrightId];
        std::printf("Object Picked is a bright star: HD%d\n", static_cast<int>(star->hd));
        return true;
    }
    return false;
}

void copyName(char out[kWimNameSize], const char* name) { std::snprintf(out, kWimNameSize, "%s", name); }

}  // namespace

// ---- keys

void wimKeyboard(unsigned char key, int x, int y)
{
    (void)x;
    (void)y;
    ScaleWIM* node = nodeOrComplain();
    if (!node)
        return;
    // Case is folded so that either form works, but the original case is kept because 's' toggles
    // the bright stars and 'S' the nearby ones.
    const bool upper = key >= 'A' && key <= 'Z';
    if (upper)
        key = static_cast<unsigned char>(std::tolower(key));
    switch (key) {
    case '\t':
    case 27:
    case 'q':
        hideWIMTree(node->windowId);
        break;
    case 'a':
        toggle(&node->axesOn);
        break;
    case 'b':
        toggle(&node->powerCubesOn);
        break;
    case 'g':
        toggle(&node->sphereGridOn);
        break;
    case 'h':
        toggle(&node->helpOn);
        break;
    case 'm':
        toggle(&node->mstOn);
        break;
    case 'o': {
        const int here = glutGetWindow();
        if (mainWindow > 0)
            glutSetWindow(mainWindow);
        lookAtStar(0);
        restoreWindow(here);
        // Posted after the restore, so it redraws this miniature window and not the main one.
        glutPostRedisplay();
        break;
    }
    case 's':
        toggle(upper ? &node->nearbyStarsOn : &node->brightStarsOn);
        break;
    case 't':
        toggle(&node->textsOn);
        break;
    default:
        break;
    }
}

void wimSpecial(int key, int x, int y)
{
    (void)x;
    (void)y;
    ScaleWIM* node = nodeOrComplain();
    if (!node)
        return;
    switch (key) {
    case GLUT_KEY_F1:
    case GLUT_KEY_F2:
    case GLUT_KEY_F3:
        // The three function keys have consecutive codes, so F1, F2 and F3 give modes 1, 2 and 3.
        node->centerMode = key - GLUT_KEY_F1 + 1;
        break;
    case GLUT_KEY_F4:
        // An exponent below 1 counts as off. Turning the cylinder on takes the power of ten of the
        // eye's distance, turning it off stores -1.
        if (node->cylinderExponent < 1) {
            // This window's own eye: wimEyePos may hold another window's last frame.
            double m[16], eye[4];
            glGetDoublev(GL_MODELVIEW_MATRIX, m);
            eyeOfModelview(m, eye);
            // The modelview is in units of 10^logScale, so that is the exponent of the eye vector.
            // Normalizing moves the vector's size into the exponent, and the cast then drops the
            // fraction: 8.7 gives 8.
            eye[3] = node->logScale;
            powerVecNormalize(eye);
            node->cylinderExponent = static_cast<int>(eye[3]);
        } else {
            node->cylinderExponent = -1;
        }
        break;
    case GLUT_KEY_F5:
        node->powerGridOn = !node->powerGridOn;
        break;
    case GLUT_KEY_F6:
        node->keyChartOn = !node->keyChartOn;
        break;
    case GLUT_KEY_F7:
        node->sliderOn = !node->sliderOn;
        break;
    case GLUT_KEY_F8:
        node->compassOn = !node->compassOn;
        break;
    case GLUT_KEY_F9:
        // Cycles 1, 2, 3 and back to 1.
        node->coordSystem = node->coordSystem % 3 + 1;
        break;
    case GLUT_KEY_HOME:
        node->perspective = !node->perspective;
        setWIMProjection(node->windowId);
        break;
    case GLUT_KEY_LEFT:
    case GLUT_KEY_RIGHT:
    case GLUT_KEY_UP:
    case GLUT_KEY_DOWN:
    case GLUT_KEY_PAGE_UP:
    case GLUT_KEY_PAGE_DOWN:
        moveMainCamera(node, key);
        break;
    default:
        // Keys without a meaning here leave without asking for a redraw.
        return;
    }
    glutPostRedisplay();
}

// ---- mouse

WimFlick spinFlick(int x, int yUp, int prevX, int prevY, float gain, double dt)
{
    WimFlick f{};
    if (dt >= kFlickWindow || prevX == -1)
        return f;
    const double dy = -(yUp - prevY) * static_cast<double>(gain);
    const double dx = (x - prevX) * static_cast<double>(gain);
    const double len = std::sqrt(dx * dx + dy * dy);
    // Keeps the division finite when the release carries the same time as the last motion.
    dt = std::max(dt, 0.001);
    if (len > 0.0) {
        f.rate = static_cast<float>(len / dt / 100.0);
        f.start = f.rate >= 1.0f;
        f.axis[0] = static_cast<float>(dy / len);
        f.axis[1] = static_cast<float>(dx / len);
    }
    return f;
}

// Decides whether a right drag ends in a coast. The amount is the cube of the speed term, which
// keeps its sign and makes strong flicks travel much further: 10 pixels up at gain 1 in 0.1 s give
// v = 15, rate 1.5 and amount 3375, which coastStep turns into 3.375 units of logScale. Positive
// amounts zoom in.
WimFlick coastFlick(int yUp, int prevY, float gain, double dt)
{
    WimFlick f{};
    if (dt >= kFlickWindow || prevY == -1)
        return f;
    const double v = (yUp - prevY) * 1.5 * static_cast<double>(gain);
    dt = std::max(dt, 0.001);
    if (std::fabs(v) > 0.0) {
        f.rate = static_cast<float>(std::fabs(v) / dt / 100.0);
        f.start = f.rate >= 1.0f;
        f.amount = static_cast<float>(v * v * v);
    }
    return f;
}

void wimMouse(int button, int state, int x, int y)
{
    ScaleWIM* node = nodeOrComplain();
    if (!node)
        return;
    // GLUT counts y from the top; the drag arithmetic counts it from the bottom.
    const int yUp = node->height - 1 - y;
    motionDX = motionDY = 0;
    const int mods = currentModifiers();
    const bool down = state == GLUT_DOWN;
    // A release on the very pixel of the press is a click, anything else ends a drag. pressY holds
    // y + 1, so the comparison adds the same 1.
    const bool atPress = x == node->pressX && y + 1 == node->pressY;

    if (down) {
        node->pressX = x;
        node->pressY = y + 1;
        // A left press first asks whether it landed on a screen label (mode 2). The answer arrives
        // with the selection pass, and until then labelDragging keeps its old value.
        if (button == GLUT_LEFT_BUTTON) {
            node->labelPickRequest = 1;
            node->pickMode = 2;
            glutPostRedisplay();
        }
    } else if (mods == 0) {
        if (button == GLUT_LEFT_BUTTON)
            labelDragging = 0;
        // A plain right click picks a star for the main view (mode 0); with Ctrl it picks an
        // object as the centre of a new window (mode 1).
        if (button == GLUT_RIGHT_BUTTON && atPress) {
            node->objectPickRequest = 1;
            node->pickMode = 0;
            glutPostRedisplay();
        }
    } else if (button == GLUT_RIGHT_BUTTON && mods == GLUT_ACTIVE_CTRL && atPress) {
        node->objectPickRequest = 1;
        node->pickMode = 1;
        glutPostRedisplay();
    }
    // The menu is attached only for a Shift press and historyMenu detaches it again, because an
    // attached menu would take the right button away from zooming. What gets attached is GLUT's
    // current menu.
    if (down && button == GLUT_RIGHT_BUTTON && mods == GLUT_ACTIVE_SHIFT)
        glutAttachMenu(GLUT_RIGHT_BUTTON);

    // One bit per button, so the mask can name combinations: left and middle together are 3, which
    // wimMotion treats as a drag of its own. Other buttons give 0 and leave the mask alone.
    const int bit = button == GLUT_LEFT_BUTTON ? 1 : button == GLUT_MIDDLE_BUTTON ? 2 : button == GLUT_RIGHT_BUTTON ? 4 : 0;
    if (down)
        node->buttons |= bit;
    else
        node->buttons &= ~bit;
    node->modifiers = mods;
    if (down && node->buttons == 4)
        coastFast = 1;
    if (!down && node->buttons == 4)
        coastFast = 0;

    const double now = getTimeSec();
    if (button == GLUT_LEFT_BUTTON && !labelDragging) {
        if (down) {
            // A new press stops the spin. The window stays the animated one if it is still
            // coasting, since both movements share animatedWIM.
            node->spinOn = 0;
            if (!node->coastOn)
                animatedWIM = nullptr;
            // Marks that no motion has followed this press yet, so a click without a drag cannot
            // start a spin.
            node->prevX = -1;
        } else if (node->modifiers == 0 && node->buttons == 0) {
            // motionTime is the time of the last real movement, so holding the mouse still for 0.2
            // s before letting go cancels the flick.
            const WimFlick f = spinFlick(x, yUp, node->prevX, node->prevY, node->mouseGain, now - node->motionTime);
            if (f.start) {
                animatedWIM = node;
                node->spinOn = 1;
                node->spinRate = f.rate;
                node->spinAxis[0] = f.axis[0];
                node->spinAxis[1] = f.axis[1];
                node->spinTime = now;
            }
        }
    }
    if (button == GLUT_RIGHT_BUTTON) {
        if (down) {
            node->coastOn = 0;
            if (!node->spinOn)
                animatedWIM = nullptr;
            node->prevY = -1;
        } else if (node->modifiers == 0 && node->buttons == 0) {
            const WimFlick f = coastFlick(yUp, node->prevY, node->mouseGain, now - node->motionTime);
            if (f.start) {
                animatedWIM = node;
                coastFast = 1;
                node->coastOn = 1;
                node->coastRate = f.rate;
                node->coastTime = now;
                node->coastAmount = f.amount;
            }
        }
    }
    // The first motion event after a press measures its step from here.
    node->lastX = x;
    node->lastY = yUp;
}

void wimMotion(int x, int y)
{
    ScaleWIM* node = nodeOrComplain();
    if (!node)
        return;
    const int yUp = node->height - 1 - y;
    // A repeated position is dropped before motionTime is set, so it neither refreshes the flick
    // window nor replaces the previous point by an equal one.
    if (x == node->lastX && yUp == node->lastY)
        return;
    const int dx = x - node->lastX, dy = yUp - node->lastY;
    motionDX = dx;
    motionDY = dy;
    node->prevX = node->lastX;
    node->prevY = node->lastY;
    node->lastX = x;
    node->lastY = yUp;
    node->motionTime = getTimeSec();

    // Drag speeds shrink with the field of view, so the picture follows the mouse equally well
    // when magnified: a pixel turns 0.5 degrees at a field of 90 degrees and 0.05 at 9.
    const double fov = node->fieldOfView;
    const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    const double f = 0.01 * fov / 90.0;
    switch (node->buttons) {
    case 1:
        if (node->modifiers == GLUT_ACTIVE_SHIFT) {
            turnAboutCentre(dy - dx, 0, 0, 1);
        } else if (node->modifiers == GLUT_ACTIVE_ALT) {
            // Premultiplying the bare rotation turns the scene about the eye, so the view swings
            // round; the plain drag below turns it about the window's centre. The d > 0 tests
            // guard the division.
            if (d > 0)
                premultiply([&] { glRotated(d * 0.5 * fov / 90.0, -dy / d, dx / d, 0); });
        } else if (!labelDragging) {
            if (d > 0)
                turnAboutCentre(d * 0.5 * fov / 90.0, -dy / d, dx / d, 0);
        } else {
            float* anchors[4] = {node->keyChartPos, node->infoPos, node->craftPos, node->sliderPos};
            if (draggedLabel >= 1 && draggedLabel <= 4) {
                // Label anchors are fractions of the window, so 50 pixels in a window 500 wide
                // move a label by 0.1. Ids 1 to 4 follow the order of the array above.
                anchors[draggedLabel - 1][0] += static_cast<float>(dx) / node->width;
                anchors[draggedLabel - 1][1] += static_cast<float>(dy) / node->height;
            } else if (draggedLabel == 5 && node->sliderLength > 0) {
                // A drag across the slider's whole length changes logScale by 26.99; the clamp
                // holds the handle at the ends.
                node->logScale += dx * 26.99 / node->sliderLength;
                node->logScale = std::max(kWimMinLogScale, std::min(kWimMaxLogScale, node->logScale));
            }
        }
        break;
    case 2:
        if (node->modifiers == GLUT_ACTIVE_ALT) {
            changeWIMFovy(&node->fieldOfView, (dx - dy) * 10.0 / node->height);
            setWIMProjection(node->windowId);
        } else {
            premultiply([&] { glTranslated(dx * f, dy * f, 0); });
        }
        break;
    case 3:
        // With left and middle held, vertical movement goes along the line of sight: dragging up
        // pushes the scene away, towards negative z.
        premultiply([&] { glTranslated(dx * f, 0, -dy * f); });
        break;
    case 4:
        if (node->logScale > 0.09 && node->logScale < 27.1) {
            // Dragging up by 100 pixels lowers logScale by 0.1, which zooms in.
            node->logScale -= 0.001 * dy;
            node->logScale = std::max(0.1, std::min(kWimMaxLogScale, node->logScale));
        }
        break;
    default:
        break;
    }
    glutPostRedisplay();
}

void wimPassiveMotion(int x, int y)
{
    (void)x;
    (void)y;
}

void changeWIMFovy(double* fovy, double delta)
{
    // Linear down to kFovyLogStart, logarithmic below, so that it shrinks smoothly and never
    // reaches zero.
    const double f = *fovy;
    // u measures the field from the switch point, where both branches give 0, so the value does
    // not jump there. From 10 degrees a delta of 5 gives 15; from 0.005 a delta of -1 gives 0.005
    // / e, about 0.0018. The incoming field must be above zero for the logarithm.
    double u = f < kFovyLogStart ? kFovyLogSpan * std::log(f / kFovyLogStart) : f - kFovyLogStart;
    u += delta;
    double out = 0.0;
    if (u < 0.0)
        out = std::max(1e-7, kFovyLogStart * std::exp(u / kFovyLogSpan));
    else
        out = std::min(179.9, u + kFovyLogStart);
    *fovy = out;
}

// ---- picks

bool nearestWimHit(const GLuint* buffer, int hits, int bufferSize, WimHit* out)
{
    bool found = false;
    float best = 0.0f;
    int at = 0;
    for (int h = 0; h < hits; ++h) {
        if (at + 3 > bufferSize)
            break;
        const GLuint names = buffer[at];
        // The test above ensures the difference is not negative before it is made unsigned. A
        // record whose names would run past the buffer ends the walk, and the hits found so far
        // still count.
        if (names > static_cast<GLuint>(bufferSize - at - 3))
            break;
        const float depth = static_cast<float>(buffer[at + 1] / 4294967296.0);
        // The strict comparison lets the first of equally near hits win.
        if (!found || depth < best) {
            found = true;
            best = depth;
            out->category = names > 0 ? buffer[at + 3] : 0;
            out->id = names > 1 ? buffer[at + 4] : 0;
        }
        at += 3 + static_cast<int>(names);
    }
    return found;
}

void processWIMHits(const GLuint* buffer, int hits, ScaleWIM* node)
{
    WimHit hit{};
    // An overflowed buffer (-1) is taken as no hit.
    if (hits <= 0 || !nearestWimHit(buffer, hits, kWimSelectSize, &hit)) {
        // A miss also forgets the picked name in mode 1, so the next pick of that object counts as
        // a first pick again.
        labelDragging = 0;
        if (node->pickMode == 1)
            std::strcpy(node->pickedName, "None");
        redisplayWIMTree(node->windowId);
        return;
    }
    const int noted = glutGetWindow();
    if (node->pickMode == 2) {
        if (hit.category == kPickScreenLabels) {
            labelDragging = 1;
            draggedLabel = static_cast<int>(hit.id);
        }
        return;
    }
    if (node->pickMode == 0) {
        StarObj star{};
        if (hit.category != kPickStars || !starOfHit(hit.id, &star))
            return;
        // The first click on a star selects it; a second click on the same catalogue number turns
        // the main camera to it.
        if (starPicked && star.hd == pickedStar.hd) {
            if (mainWindow > 0)
                glutSetWindow(mainWindow);
            lookAtStar(1);
            restoreWindow(noted);
        } else {
            starPicked = 1;
            pickedStar = star;
            updatePickedStarInfo();
            redisplayWIMTree(node->windowId);
        }
        return;
    }
    if (node->pickMode != 1)
        return;

    // Mode 1 needs two picks of the same object: the first stores its name and position, the
    // second opens a new window centred there. wimStarLabel may write 32 characters, so
    // kWimNameSize must not be smaller than that.
    char name[kWimNameSize] = "";
    PowerVec pos{};
    bool known = true;
    StarObj star{};
    // Id 1 is Home in the solar-system, star and galaxy categories alike, so the category is not
    // asked.
    if (hit.id == 1) {
        copyName(name, "Home");
        pos = PowerVec{0, 0, 0, node->logScale};
    } else if (hit.category == kPickSolarSystem && hit.id == 2) {
        copyName(name, "Sun");
        pos = wimSunPickPos;
    } else if (hit.category == kPickSolarSystem && hit.id >= 3 && hit.id <= 11) {
        copyName(name, planetNames[hit.id - 3]);
        pos = wimPlanetPickPos[hit.id - 3];
    } else if (hit.category == kPickStars && starOfHit(hit.id, &star)) {
        wimStarLabel(star, name);
        pos = star.catalogPos;
    } else if (hit.category == kPickGalaxies && hit.id >= 2 && hit.id <= 5) {
        static const char* const names[] = {"Milky Way", "LMC", "SMC", "Andromeda"};
        static const PowerVec* const places[] = {&kMilkyWayPos, &kLmcPos, &kSmcPos, &kAndromedaPos};
        copyName(name, names[hit.id - 2]);
        pos = *places[hit.id - 2];
    } else {
        known = false;
    }
    if (!known) {
        std::printf("Unknown Object Picked.\n");
        return;
    }
    // Objects are compared by name, and the new window takes the position stored at the first
    // pick, not the one just looked up.
    if (std::strcmp(name, node->pickedName) == 0) {
        createWIM(node, node->logScale, node->pickedPos, name);
    } else {
        node->pickedPos = pos;
        copyName(node->pickedName, name);
        redisplayWIMTree(node->windowId);
    }
}

// ---- animation

double nextStopAbove(double v, const double* table, int n)
{
    if (n <= 0)
        return 999.0;
    if (n == 1)
        return table[0] >= v ? table[0] : 999.0;
    const int h = n / 2;
    if (table[h - 1] >= v)
        return nextStopAbove(v, table, h);
    return nextStopAbove(v, table + h, n - h);
}

// The mirror of nextStopAbove: the largest entry not above v, or -999 if there is none. For {1, 5,
// 9} and v = 6 it returns 5.
double nextStopBelow(double v, const double* table, int n)
{
    if (n <= 0)
        return -999.0;
    if (n == 1)
        return table[0] <= v ? table[0] : -999.0;
    const int h = n / 2;
    if (table[h] <= v)
        return nextStopBelow(v, table + h, n - h);
    return nextStopBelow(v, table, h);
}

// Advances a coast by the time since the last step and returns false once it is used up.
// coastAmount is the signed distance left, in thousandths of logScale, and both speeds charge it
// for the way they cover, so a flick travels equally far whether slow or fast.
bool coastStep(ScaleWIM* node, double now)
{
    if (!node->coastOn || std::fabs(node->coastAmount) <= 1e-6)
        return false;
    const bool dec = node->coastAmount > 0;  // the scale decreases: zooming in
    double ls = node->logScale;
    if (ls > kWimMinLogScale && ls < kWimMaxLogScale) {
        // step1 has the sign of coastAmount, so the same subtractions below serve both directions.
        const double step1 = dec ? node->coastRate * (now - node->coastTime) : node->coastRate * (node->coastTime - now);
        auto passes = [dec](double value, double stop) { return dec ? value < stop : value > stop; };
        // Slow travel turns fast on passing a stop of one table; fast travel, five times quicker,
        // lands exactly on a stop of the other table and turns slow. The tables swap roles with
        // the direction.
        if (!coastFast) {
            const double stop = dec ? nextStopBelow(ls, scaleStopsDown, 3) : nextStopAbove(ls, scaleStopsUp, 3);
            const double next = ls - 0.001 * step1;
            if (passes(next, stop))
                coastFast = 1;
            ls = next;
            node->coastAmount -= static_cast<float>(step1);
        } else {
            const double stop = dec ? nextStopBelow(ls, scaleStopsUp, 3) : nextStopAbove(ls, scaleStopsDown, 3);
            const double step = 5.0 * step1;
            const double next = ls - 0.001 * step;
            if (!passes(next, stop)) {
                node->coastAmount -= static_cast<float>(step);
                ls = next;
            } else {
                coastFast = 0;
                // Charges only the way to the stop: landing on 5.0 from 5.02 costs 20, not the
                // full step.
                node->coastAmount -= static_cast<float>((ls - stop) / 0.001);
                ls = stop;
            }
        }
    }
    if (ls > kWimMaxLogScale) {
        ls = kWimMaxLogScale;
        node->coastAmount = 0;
    } else if (ls < kWimMinLogScale) {
        ls = kWimMinLogScale;
        node->coastAmount = 0;
    }
    // A change of sign means the last step overshot what was left; without the reset the coast
    // would turn round and run back.
    if (dec ? node->coastAmount < 0 : node->coastAmount > 0)
        node->coastAmount = 0;
    node->logScale = ls;
    node->coastTime = now;
    return true;
}

void animateWIM()
{
    ScaleWIM* node = animatedWIM;
    if (!node || !wimsShown || !node->frameDone)
        return;
    const int noted = glutGetWindow();
    if (noted != node->windowId)
        glutSetWindow(node->windowId);
    // If the switch did not take effect, the spin below would turn another window's matrix.
    if (glutGetWindow() != node->windowId)
        return;
    const double now = getTimeSec();
    if (coastStep(node, now))
        glutPostRedisplay();
    if (node->spinOn) {
        // Only the time since the last step is applied, so the speed does not depend on how often
        // this runs: 2 degrees per second over 0.05 s turn the scene by 0.1 degree.
        turnAboutCentre(node->spinRate * (now - node->spinTime), node->spinAxis[0], node->spinAxis[1], 0);
        glutPostRedisplay();
        node->spinTime = now;
    }
    restoreWindow(noted);
    glFlush();
}

// ---- the menu and the history

void createHistoryMenu()
{
    // The submenu comes first because its id is needed for the entry. Creating a menu makes it
    // current, so both entries go into wimMenu, which then stays current for the attach in
    // wimMouse.
    historySubMenu = glutCreateMenu(historyMenu);
    wimMenu = glutCreateMenu(historyMenu);
    glutAddSubMenu("History", historySubMenu);
    glutAddMenuEntry("Clear", kClearHistory);
}

// Serves both menus: history entries carry view values, and Clear its own.
void historyMenu(int value)
{
    if (!gotoHistoryView(value) && value == kClearHistory) {
        const int noted = glutGetMenu();
        glutSetMenu(historySubMenu);
        // Removing from the end keeps the remaining item numbers, which start at 1, valid.
        for (int n = glutGet(GLUT_MENU_NUM_ITEMS); n > 0; --n)
            glutRemoveMenuItem(n);
        if (noted > 0)
            glutSetMenu(noted);
        historyCount = 0;
        historyViews.clear();
    }
    glutDetachMenu(GLUT_RIGHT_BUTTON);
}

// Returns 0 for a value outside the stored views, so the caller can test it for something else.
// The view is set and its redisplay posted while the main window is current.
int gotoHistoryView(int value)
{
    if (value < kFirstHistoryValue || value >= historyCount + kFirstHistoryValue)
        return 0;
    const ViewRecord v = historyViews[static_cast<size_t>(value - kFirstHistoryValue)];
    const int noted = glutGetWindow();
    if (mainWindow > 0)
        glutSetWindow(mainWindow);
    setView(&v);
    glutPostRedisplay();
    setSpacecraftView(&v);
    redisplayAllWIMs();
    restoreWindow(noted);
    return 1;
}

void addHistoryView(const ViewRecord* view)
{
    auto label = [](int index, const ViewRecord& v, char out[96]) {
        // Normalizes a copy, so the label shows the true power of ten while the stored view keeps
        // its form.
        PowerVec eye = v.viewPos;
        powerVecNormalize(powerVecData(eye));
        std::snprintf(out, 96, "Goto History View %d: log scale %f", index, eye.p);
    };
    char text[96];
    const int noted = glutGetMenu();
    glutSetMenu(historySubMenu);
    if (historyCount < kMaxHistoryViews) {
        historyViews.push_back(*view);
        label(historyCount, *view, text);
        glutAddMenuEntry(text, historyCount + kFirstHistoryValue);
        ++historyCount;
    } else {
        // When full, the oldest view drops out and every view moves down one place, so all labels
        // are rewritten: the view at index 2 becomes item 3 with value 12. The count stays the
        // same.
        historyViews.pop_front();
        historyViews.push_back(*view);
        for (int i = 0; i < historyCount; ++i) {
            label(i, historyViews[static_cast<size_t>(i)], text);
            glutChangeToMenuEntry(i + 1, text, i + kFirstHistoryValue);
        }
    }
    // wimMouse attaches whichever menu is current, so leaving the submenu current would make the
    // right button open the wrong one.
    if (noted > 0)
        glutSetMenu(noted);
}
