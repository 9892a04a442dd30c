/*
 * Creates, shows, redraws and destroys the miniature windows and keeps the tree of nodes behind
 * them. GLUT callbacks carry no node, so each one reads it from the current window's data;
 * functions given an id first make that window current and mostly put the noted one back. A
 * redisplay walks down from rootWIMs, clears frameDone and posts the display, and wimDisplay sets
 * frameDone again once the frame is swapped. Destruction goes through wimClose, which detaches the
 * node from its window before deleting it, and the node's destructor then deals with the children.
 */
#include "tools/kelvanor/wim/scalewim.h"

#include "common_package/glm/src/glm.h"
#include "foundation/fatal.h"
#include "tools/kelvanor/core/viewerstate.h"
#include "tools/kelvanor/wim/wimframe.h"
#include "tools/kelvanor/wim/wiminput.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr int kWimSize = 400;
constexpr double kWimFieldOfView = 45.0;
constexpr double kNearPlane = 0.1;
constexpr double kFarPlane = 1000.0;
constexpr double kEyeDistance = 5.0;

// Makes a window current; false when there is no such window (GLUT then keeps the current
// one, whose data must not be taken for the asked window's).
bool makeCurrent(int id)
{
    if (id <= 0)
        return false;
    if (glutGetWindow() != id)
        glutSetWindow(id);
    return glutGetWindow() == id;
}

// Does nothing when no window was current at the time of noting (0), since there is then none to
// go back to.
void restoreWindow(int noted)
{
    if (noted > 0 && glutGetWindow() != noted)
        glutSetWindow(noted);
}

ScaleWIM* currentNode()
{
    if (glutGetWindow() == 0)
        return nullptr;
    return static_cast<ScaleWIM*>(glutGetWindowData());
}

// showWIMTree and hideWIMTree: the window, then each child's subtree in list order.
int walkTree(int id, void (*act)(int))
{
    // Noted before makeCurrent changes it, so that both the early return and the normal path leave
    // the caller's window current.
    const int noted = glutGetWindow();
    if (id == 0)
        return -1;
    ScaleWIM* node = makeCurrent(id) ? currentNode() : nullptr;
    if (!node) {
        restoreWindow(noted);
        return -1;
    }
    act(id);
    restoreWindow(noted);
    glFlush();
    if (node->children) {
        // The walk runs over a copy, so a change to the node's own list during the recursion
        // cannot invalidate the iterator.
        const std::vector<ScaleWIM*> children = *node->children;
        for (ScaleWIM* child : children)
            walkTree(child->windowId, act);
    }
    return 1;
}

// A null name becomes an empty string, and a long one is cut to 31 characters plus the terminator.
void copyName(char out[kWimNameSize], const char* name)
{
    std::snprintf(out, kWimNameSize, "%s", name ? name : "");
}

}  // namespace

// ---- the node

ScaleWIM::ScaleWIM(ScaleWIM* parentNode, const char* inName, int id)
    : windowId(id), parent(parentNode), children(nullptr), name(nullptr),
      childPolicy(kChildrenDestroyed), deleted(0), isRoot(0), frameDone(1), initCenter{},
      initCenterName{}, center{}, objectPickRequest(0), labelPickRequest(0), pressX(0),
      pressY(0), pickMode(0), pickedPos{}, pickedName{}, keyChartPos{0.025f, 0.4125f},
      infoPos{0.0175f, 0.9825f}, craftPos{0.55f, 0.9825f}, sliderPos{0.25f, 0.25f},
      sliderLength(0.0f), mouseGain(1.0f), width(kWimSize), height(kWimSize), logScale(0.0),
      fieldOfView(kWimFieldOfView), perspective(1), cylinderExponent(0), buttons(0),
      modifiers(0), lastX(0), lastY(0), coastOn(0), coastRate(0.0f), coastAmount(0.0f),
      coastTime(0.0), spinOn(0), spinAxis{0.0f, 0.0f}, spinRate(0.0f), prevX(-1), prevY(-1),
      spinTime(0.0), motionTime(0.0), keyChartOn(0), axesOn(0), powerCubesOn(1),
      brightStarsOn(1), nearbyStarsOn(1), mstOn(1), sphereGridOn(0), powerGridOn(0),
      textsOn(1), sliderOn(1), compassOn(1), helpOn(0), centerMode(kCenterInitial),
      coordSystem(kCoordGalactic), cylinderList(0), cubeList(0), frameCubeList(0),
      boldFontBase(0), fontBase(0), arrowModel(nullptr), compassModel(nullptr)
{
    // Copies n + 1 bytes to take the terminator along; the destructor frees the copy.
    if (inName) {
        const size_t n = std::strlen(inName);
        name = new char[n + 1];
        std::memcpy(name, inName, n + 1);
    }
    std::strcpy(pickedName, "None");
    // The node enters exactly one list here. isRoot is still 0 at this point, so insertChild does
    // not look for it in rootWIMs.
    if (parentNode) {
        parentNode->insertChild(this);
    } else {
        addRootWIM(this);
        isRoot = 1;
    }
}

void ScaleWIM::insertChild(ScaleWIM* child)
{
    // A root leaves rootWIMs before it joins the children, so it is never reached twice by a walk
    // from the roots. A child from another node's list has to be taken out with removeChild first,
    // which makes it a root.
    if (child->isRoot) {
        removeRootWIM(child);
        child->isRoot = 0;
    }
    try {
        if (!children)
            children = new std::vector<ScaleWIM*>;
        child->parent = this;
        children->push_back(child);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "In ScaleWIM::insertChild :Fail to allocate memory for children list\n");
        fatalExit(0);
    }
}

void ScaleWIM::removeChild(ScaleWIM* child)
{
    if (!children)
        return;
    const auto it = std::find(children->begin(), children->end(), child);
    if (it == children->end())
        return;
    children->erase(it);
    child->parent = nullptr;
    // A child that lives on becomes a root, so it stays reachable. One whose destructor is already
    // running must not enter rootWIMs, where it would leave a dangling pointer.
    if (!child->deleted) {
        addRootWIM(child);
        child->isRoot = 1;
    }
    // An empty list is freed and set to null, because the destructor's loops run until children is
    // null.
    if (children->empty()) {
        delete children;
        children = nullptr;
    }
}

ScaleWIM::~ScaleWIM()
{
    if (deleted) {
        std::fprintf(stderr, "In ScaleWIM: Double ScaleWIM deletion detected.\n");
        return;
    }
    // Set before the node leaves its parent, since removeChild would otherwise register the dying
    // node as a root.
    deleted = 1;
    windowId = 0;
    spinOn = coastOn = 0;
    delete[] name;
    name = nullptr;
    if (arrowModel) {
        glmDelete(arrowModel);
        arrowModel = nullptr;
    }
    if (compassModel) {
        glmDelete(compassModel);
        compassModel = nullptr;
    }

    // Noted now because removeChild below clears parent, while the kChildrenToParent branch still
    // needs it.
    ScaleWIM* formerParent = parent;
    if (isRoot) {
        removeRootWIM(this);
        isRoot = 0;
    }
    if (parent)
        parent->removeChild(this);

    if (childPolicy == kChildrenDestroyed) {
        // Each destroyed child leaves the list through its own destructor.
        while (children) {
            // destroyWIM deletes the child, whose destructor calls removeChild on this node. The
            // front entry is therefore a new one on each turn, and removing the last child sets
            // children to null and ends the loop.
            ScaleWIM* child = children->front();
            if (destroyWIM(child->windowId) != 1)
                delete child;  // a node that is no window's data: without this the loop would not end
        }
    } else {
        while (children) {
            ScaleWIM* child = children->front();
            // The child first becomes a root; insertChild then moves it from rootWIMs to the
            // former parent. Without a former parent it simply remains a root.
            removeChild(child);
            if (formerParent)
                formerParent->insertChild(child);
        }
    }
}

// ---- the tree

int createWIM(ScaleWIM* parent, double logScale, PowerVec centre, const char* name)
{
    // A window without a parent node hangs on mainWindow, whose nonzero id also makes
    // createWIMWindow choose a top-level window when there is a name.
    const int parentWindow = parent ? parent->windowId : mainWindow;
    const int id = createWIMWindow(name, parentWindow, 0, 0, kWimSize, kWimSize,
                                   GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    if (id == 0)
        return 0;  // no parent window to hold a sub-window: nothing to attach a node to

    ScaleWIM* node = new ScaleWIM(parent, name, id);
    node->width = node->height = kWimSize;
    node->fieldOfView = kWimFieldOfView;
    node->centerMode = kCenterInitial;
    node->initCenter = centre;
    copyName(node->initCenterName, name);
    node->spinOn = node->coastOn = 0;
    node->logScale = logScale;

    // Window data, GL state and callbacks below all apply to the current window, so this one has
    // to be current first.
    glutSetWindow(id);
    glutSetWindowData(node);
    initWIMGraphics(node);

    glClearColor(0, 0, 0, 1);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_NORMALIZE);

    // Needs the window data set above, because the projection is computed from the node found
    // there.
    setWIMProjection(id);
    resetWIMModelview(id);

    glutDisplayFunc(wimDisplay);
    glutReshapeFunc(wimReshape);
    glutCloseFunc(wimClose);
    glutMouseFunc(wimMouse);
    glutMotionFunc(wimMotion);
    glutPassiveMotionFunc(wimPassiveMotion);
    glutKeyboardFunc(wimKeyboard);
    glutSpecialFunc(wimSpecial);
    createHistoryMenu();
    return id;
}

int destroyWIM(int windowId)
{
    if (windowId == 0 || !makeCurrent(windowId))
        return -1;
    ScaleWIM* node = currentNode();
    if (!node)
        return -1;
    // Overrides any other policy, so the whole subtree goes with this window.
    node->childPolicy = kChildrenDestroyed;
    // The node goes before its window. If GLUT runs the close callback during the destruction, it
    // finds null window data and returns without a second delete.
    wimClose();
    destroyWIMWindow(windowId);
    return 1;
}

int getWIMState()
{
    if (rootWIMs.empty())
        return 1;
    return wimsShown ? 2 : 3;
}

void showAllWIMs()
{
    // Set before the walk; redisplayWIMTree posts nothing while this is 0.
    wimsShown = 1;
    const std::vector<ScaleWIM*> roots = rootWIMs;
    for (ScaleWIM* root : roots)
        showWIMTree(root->windowId);
}

void hideAllWIMs()
{
    wimsShown = 0;
    const std::vector<ScaleWIM*> roots = rootWIMs;
    for (ScaleWIM* root : roots)
        hideWIMTree(root->windowId);
}

void redisplayAllWIMs()
{
    const std::vector<ScaleWIM*> roots = rootWIMs;
    for (ScaleWIM* root : roots)
        redisplayWIMTree(root->windowId);
}

// ---- windows

int createWIMWindow(const char* title, int parentWindow, int x, int y, int w, int h,
                    unsigned displayMode)
{
    if (title && parentWindow != 0) {
        // Size and display mode are GLUT's global settings for windows created later, so they must
        // precede the creation. The position arguments count only for a sub-window.
        glutInitWindowSize(w, h);
        glutInitDisplayMode(displayMode);
        return glutCreateWindow(title);
    }
    return glutCreateSubWindow(parentWindow, x, y, w, h);
}

void destroyWIMWindow(int id)
{
    if (id != 0)
        glutDestroyWindow(id);
}

void showWIMWindow(int id)
{
    const int noted = glutGetWindow();
    if (makeCurrent(id))
        glutShowWindow();
    restoreWindow(noted);
}

void hideWIMWindow(int id)
{
    const int noted = glutGetWindow();
    if (makeCurrent(id))
        glutHideWindow();
    restoreWindow(noted);
}

void addRootWIM(ScaleWIM* node)
{
    rootWIMs.push_back(node);
}

void removeRootWIM(ScaleWIM* node)
{
    const auto it = std::find(rootWIMs.begin(), rootWIMs.end(), node);
    if (it != rootWIMs.end())
        rootWIMs.erase(it);
}

int showWIMTree(int id)
{
    return walkTree(id, showWIMWindow);
}

int hideWIMTree(int id)
{
    return walkTree(id, hideWIMWindow);
}

void redisplayWIMTree(int id)
{
    if (id == 0 || !wimsShown)
        return;
    const int noted = glutGetWindow();
    ScaleWIM* node = makeCurrent(id) ? currentNode() : nullptr;
    // A window whose frame is still pending is skipped with its subtree, so that redisplays
    // never pile up.
    if (!node || !node->frameDone) {
        restoreWindow(noted);
        return;
    }
    // frameDone drops to 0 with the post, which holds back further posts until wimDisplay has
    // swapped the frame.
    glutPostRedisplay();
    node->frameDone = 0;
    restoreWindow(noted);
    glFlush();
    if (node->children) {
        const std::vector<ScaleWIM*> children = *node->children;
        for (ScaleWIM* child : children)
            redisplayWIMTree(child->windowId);
    }
}

// ---- per-window setup and callbacks

void setWIMProjection(int id)
{
    const int noted = glutGetWindow();
    if (!makeCurrent(id))
        return;
    if (ScaleWIM* node = currentNode()) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // A window shrunk to no height keeps a finite aspect.
        const double r = static_cast<double>(node->width) / std::max(node->height, 1);
        if (node->perspective) {
            gluPerspective(node->fieldOfView, r, kNearPlane, kFarPlane);
        } else {
            // The half height is chosen near what the perspective view shows at the centre: 45
            // degrees gives 2.25 units, against 5 * tan(22.5 degrees), about 2.07, at the eye
            // distance of 5. Switching the projection thus keeps the apparent size roughly equal.
            const double a = node->fieldOfView / 20.0;
            glOrtho(-a * r, a * r, -a, a, kNearPlane, kFarPlane);
        }
        glMatrixMode(GL_MODELVIEW);
    }
    restoreWindow(noted);
    glFlush();
}

void resetWIMModelview(int id)
{
    const int noted = glutGetWindow();
    if (!makeCurrent(id))
        return;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Puts the centre 5 units before the eye, well inside the clipping range of 0.1 to 1000.
    glTranslated(0.0, 0.0, -kEyeDistance);
    restoreWindow(noted);
    glFlush();
}

void wimDisplay()
{
    ScaleWIM* node = currentNode();
    if (!node)
        return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // One request is served per display, objects before labels, so with both set the label pass
    // waits for the next display. A selection pass is not swapped: the window keeps its last image
    // and frameDone is left as it was.
    if (node->objectPickRequest) {
        drawWIM(node, true, false);
        node->objectPickRequest = 0;
    } else if (node->labelPickRequest) {
        drawWIM(node, false, true);
        node->labelPickRequest = 0;
    } else {
        drawWIM(node, false, false);
        glFlush();
        glutSwapBuffers();
        node->frameDone = 1;
    }
}

void wimReshape(int w, int h)
{
    ScaleWIM* node = currentNode();
    if (!node)
        return;
    // Stored before the projection is set, since setWIMProjection takes the aspect from the node.
    node->width = w;
    node->height = h;
    glViewport(0, 0, w, h);
    setWIMProjection(glutGetWindow());
}

void wimClose()
{
    // Closing a miniature window never ends the process.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    ScaleWIM* node = currentNode();
    if (!node)
        return;
    // Detached before the delete, so that a callback reaching this window afterwards finds no node
    // instead of a freed one.
    glutSetWindowData(nullptr);
    // Must precede the delete, which zeroes windowId and would leave animatedWIM pointing at freed
    // memory.
    if (animatedWIM && animatedWIM->windowId == node->windowId)
        animatedWIM = nullptr;
    delete node;
}
