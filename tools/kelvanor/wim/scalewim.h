#pragma once

// World-in-miniature windows: extra top-level GLUT windows that show the scene at a scale of
// their own (one unit is 10^logScale metres). Each window's ScaleWIM node is its GLUT window
// data; nodes form a tree whose parentless nodes are rootWIMs. Deleting a node removes it
// from the tree first, then destroys the windows of its subtree, depth first.

#include "foundation/powervec.h"
#include "tools/kelvanor/wim/wimstate.h"

#include <GL/gl.h>

#include <vector>

struct GlmModel;

// Centre modes and coordinate systems of a window.
constexpr int kCenterInitial = 1;
constexpr int kCenterSpacecraft = 2;
constexpr int kCenterPicked = 3;
constexpr int kCoordEquatorial = 1;
constexpr int kCoordGalactic = 2;
constexpr int kCoordSupergalactic = 3;

// What deleting a node does to its children.
constexpr int kChildrenDestroyed = 0;
constexpr int kChildrenToParent = 1;

// Range of logScale.
constexpr double kWimMinLogScale = 0.01;
constexpr double kWimMaxLogScale = 27.0;

constexpr int kWimNameSize = 32;

class ScaleWIM {
public:
    // Appends itself to the parent's children, or to rootWIMs without a parent.
    ScaleWIM(ScaleWIM* parent, const char* name, int windowId);
    virtual ~ScaleWIM();
    virtual void insertChild(ScaleWIM* child);
    virtual void removeChild(ScaleWIM* child);

    ScaleWIM(const ScaleWIM&) = delete;
    ScaleWIM& operator=(const ScaleWIM&) = delete;

    int windowId;                          // GLUT window id; 0 once deletion has begun
    ScaleWIM* parent;                      // null for a root
    std::vector<ScaleWIM*>* children;      // in insertion order; null while there are none
    char* name;                            // own copy of the name (window title), or null
    int childPolicy;                       // kChildrenDestroyed or kChildrenToParent
    int deleted;                           // 1 once deletion has begun
    int isRoot;                            // 1 while in rootWIMs
    unsigned char frameDone;               // 1 after the last frame was swapped, 0 while a redisplay is pending
    PowerVec initCenter;                   // centre given at creation
    char initCenterName[kWimNameSize];     // name given at creation
    PowerVec center;                       // centre of the frame being drawn
    unsigned char objectPickRequest;       // the next display runs the object selection pass
    unsigned char labelPickRequest;        // the next display runs the screen-label selection pass
    int pressX, pressY;                    // last button press: x, and y from the top plus one
    int pickMode;                          // next selection pass: 0 star, 1 object, 2 screen label
    PowerVec pickedPos;                    // position of the object last picked here
    char pickedName[kWimNameSize];         // its name; "None" when nothing is picked
    float keyChartPos[2];                  // key chart anchor, fractions of width and height
    float infoPos[2];                      // info panel anchor
    float craftPos[2];                     // spacecraft panel anchor
    float sliderPos[2];                    // log-scale slider anchor
    float sliderLength;                    // slider length in pixels as last drawn
    float mouseGain;                       // factor on mouse travel for flick gestures
    int width, height;                     // window size in pixels
    double logScale;                       // log10 of one unit in metres, in [0.01, 27]
    double fieldOfView;                    // vertical field of view, degrees
    int perspective;                       // 1 perspective, 0 orthographic
    int cylinderExponent;                  // exponent of the power cylinder; drawn only when > 0
    int buttons;                           // held mouse buttons: 1 left, 2 middle, 4 right
    int modifiers;                         // GLUT modifiers at the last button event
    int lastX, lastY;                      // last mouse position seen, y from the bottom
    unsigned char coastOn;                 // scale coasting runs
    float coastRate, coastAmount;          // coasting speed measure and remaining signed amount
    double coastTime;                      // wall-clock seconds of the last coasting step
    unsigned char spinOn;                  // spinning runs
    float spinAxis[2];                     // spin axis in eye space, x and y
    float spinRate;                        // spin speed, degrees per second
    int prevX, prevY;                      // mouse before the last motion; -1: none since the press
    double spinTime, motionTime;           // seconds of the last spin step and motion event
    int keyChartOn;                        // key chart (F6)
    int axesOn;                            // axes (a)
    int powerCubesOn;                      // power cubes (b)
    int brightStarsOn;                     // bright stars (s)
    int nearbyStarsOn;                     // stars nearest the spacecraft (S)
    int mstOn;                             // their spanning-tree edges (m)
    int sphereGridOn;                      // sky grid (g)
    int powerGridOn;                       // power grid (F5)
    int textsOn;                           // info panels (t)
    int sliderOn;                          // log-scale slider (F7)
    int compassOn;                         // compass on the spacecraft (F8)
    int helpOn;                            // help panel (h)
    int centerMode;                        // kCenterInitial, kCenterSpacecraft or kCenterPicked
    int coordSystem;                       // kCoordEquatorial, kCoordGalactic or kCoordSupergalactic
    GLuint cylinderList, cubeList, frameCubeList;  // display lists of initWIMGraphics
    GLuint boldFontBase, fontBase;         // first lists (code 32) of the two bitmap fonts
    GlmModel* arrowModel;                  // loaded on first use
    GlmModel* compassModel;                // loaded on first use
};

// ---- the tree

// A new window centred on centre at the given scale, titled name; its GLUT id. The new
// window is current afterwards.
int createWIM(ScaleWIM* parent, double logScale, PowerVec centre, const char* name);
// Deletes a window's node with its subtree and destroys the window: 1, or -1 for id 0 or a
// window without a node.
int destroyWIM(int windowId);
// 1 no window exists, 2 they exist and are shown, 3 they exist and are hidden.
int getWIMState();
void showAllWIMs();
void hideAllWIMs();
// Posts a redisplay of every window whose last frame is done (skipping the subtree of one
// still pending); nothing while hidden.
void redisplayAllWIMs();

// ---- windows

// A top-level window titled title with a non-null title and a parent window, else a
// sub-window of parentWindow at (x, y, w, h); its GLUT id.
int createWIMWindow(const char* title, int parentWindow, int x, int y, int w, int h,
                    unsigned displayMode);
void destroyWIMWindow(int id);
void showWIMWindow(int id);
void hideWIMWindow(int id);
void addRootWIM(ScaleWIM* node);
void removeRootWIM(ScaleWIM* node);
// Shows (hides) a window and its subtree: 1, or -1 for id 0 or a window without a node.
int showWIMTree(int id);
int hideWIMTree(int id);
void redisplayWIMTree(int id);

// ---- per-window setup

// The fonts, the texture font and the display lists of a new window's GL context.
void initWIMGraphics(ScaleWIM* node);
void setWIMProjection(int id);
// Identity, then 5 units back from the centre.
void resetWIMModelview(int id);

// GLUT callbacks of every window (the input callbacks are the window input's).
void wimDisplay();
void wimReshape(int w, int h);
void wimClose();

// ---- the arithmetic behind the drawing, apart from GL

constexpr int kCylinderRampSize = 256;
// Alpha of the cylinder's 1-D ramp at i: 0.5625 at both ends, 0 in the middle.
float cylinderRampAlpha(int i);
// A bound 1-D alpha texture of n values, linearly filtered, wrapped by wrap (GL_CLAMP, GL_REPEAT).
GLuint makeAlphaRamp(const float* alpha, int n, GLint wrap);
