#pragma once

// The viewer's global state: the hook table and every viewer variable that the viewer
// core, the scene, the control panel and the world-in-miniature windows share.
// Defined in viewerstate.cpp; values noted are those after start-up.

#include "starlist/starobj.h"

#include <cstdint>
#include <cstdio>

class MovieRecord;
struct Camera;
class StarList;
class ParticleList;
class Ephemeris;
struct GlmModel;
enum class MessageIcon;

// ---- hook table (all null after initViewer; an input hook returns 1 when it consumed the event)
using PanelHook = void (*)();
using IdleHook = int (*)();
using MouseHook = int (*)(int button, int state, int x, int y);
using MotionHook = int (*)(int x, int y);
using KeyboardHook = int (*)(unsigned char key, int x, int y);
using SpecialHook = int (*)(int key, int x, int y);
using HelpHook = int (*)(std::FILE* stream);

extern PanelHook panelHook;                // builds the control panel; when set, callbacks go through the toolkit
extern IdleHook idleHook;                  // offered every idle call first; 1 ends the call
extern MouseHook mouseHook;                // mouse buttons, y bottom-up
extern MotionHook motionHook;              // drags, y bottom-up
extern MotionHook passiveMotionHook;       // pointer moves without buttons, GLUT's y; result ignored
extern KeyboardHook keyboardHook;          // keys
extern SpecialHook specialHook;            // special keys
extern HelpHook helpHook;                  // asked first by the key help; 1 replaces the viewer's own help

// ---- sizes of the name buffers
constexpr int kNameSize = 512;             // script, movie file head, program directory
constexpr int kTextSize = 1024;            // window title, about text
constexpr int kPanelTextSize = 300;        // text fields of the control panel

// ---- movie and names
extern MovieRecord* theMovie;              // the loaded movie script; null without one
extern char scriptFileName[kNameSize];     // movie script path from the command line
extern char windowTitle[kTextSize];        // main window title, caption of every message box
extern char aboutText[kTextSize];          // text of the About box
extern char programDir[kNameSize];         // directory of the program file with its separator, or "./"

// ---- windows
extern int mainWindow;                     // GLUT id of the main window
extern int windowWidth;                    // drawing area width in pixels, kept current by reshape
extern int windowHeight;                   // drawing area height in pixels, kept current by reshape
extern int screenWidth;                    // screen width in pixels
extern int screenHeight;                   // screen height in pixels
extern int fullScreen;                     // 1 after "-fullscreen"
extern int panelEnabled;                   // 1: the control panel is a sub-window of the main window
extern int useMenus;                       // 1: main creates pop-up menus (the scene clears it)

// ---- anti-aliasing and dumps
struct JitterOffset {
    double x, y;                           // sub-pixel offset in [0, 1)
};
extern int jitterSize;                     // samples per frame, 1 = off
extern const JitterOffset* jitterTable;    // offsets of the samples, null when off
extern int dumpOnStart;                    // 1: the idle callback dumps the whole movie and ends the program
extern char movieFileHead[kNameSize];      // file-name head of dumped movie frames
extern int frameNumOffset;                 // added to the frame index in dumped frame names, >= 0
extern int frameSkip;                      // first frame index dumped, >= 0
extern int gzipDumps;                      // 1: every dumped frame is compressed afterwards
extern int doubleFrameRate;                // 1: frames advance and dump in steps of 0.5

// ---- view
extern double currentFrame;                // current movie frame: 0 with a movie, -1 without
extern double currLogScale;                // scene unit is 10^currLogScale metres
extern double fovy;                        // vertical field of view of the projection, degrees
extern double aspect;                      // width over height of the projection
extern int fixAspect;                      // 1: the aspect follows the drawing area on reshape
extern int shearQuadrant;                  // 0 full view, 1..4 one quarter of the frustum

// ---- play and automatic motions
extern int moviePlayCount;                 // remaining plays: 0 stopped, 1 once, INT_MAX loop
extern unsigned char playEveryFrame;       // 1: a fixed step per idle call; 0: real time at 30 frames/s
extern double lastFrameTime;               // seconds of the last real-time step; DBL_MAX restarts the timing
extern int spinning;                       // the world turns about its origin
extern int orbiting;                       // a turn of orbitRemaining degrees is running
extern int flying;                         // never set; cleared with the other motions
extern float spinSpeed;                    // degrees per second of the spin or orbit
extern float spinAxisX;                    // turn axis in eye coordinates, x
extern float spinAxisY;                    // turn axis in eye coordinates, y
extern float spinAxisZ;                    // turn axis in eye coordinates, z (orbit only)
extern float orbitRemaining;               // degrees the orbit still has to turn
extern double lastSpinTime;                // seconds of the last motion step
extern int orbitAboutCentre;               // 1: the orbit turns about the world origin, 0: about the eye

// ---- input
extern double mouseSensitivity;            // factor on mouse deltas, in [0.01, 5]
extern int lastMouseX;                     // last pointer x
extern int lastMouseY;                     // last pointer y, bottom-up
extern int prevMouseX;                     // pointer x before the last motion; -1 when no flick can follow
extern int prevMouseY;                     // pointer y before the last motion, bottom-up
extern double lastMotionTime;              // wall-clock seconds of the last drag event
extern int mouseButtons;                   // held buttons: bit 0 left, bit 1 middle, bit 2 right
extern int mouseModifiers;                 // GLUT modifiers at the last mouse event
extern int pickRequest;                    // 1: the next display call runs only the pick pass
extern int mPrefixPending;                 // 1: the last key was the 'm' prefix of the panel's rollouts
extern int verbose;                        // extra console lines; nothing sets it

// ---- overlays and draw flags
extern int showFrameRate;                  // print the frame rate of every unjittered display
extern int showAxes;                       // galactic axes
extern int showMeterCubes;                 // power-of-ten cubes in metres
extern int showParsecCubes;                // power-of-ten cubes in parsecs
extern int showFrameNumber;                // frame number in the heads-up display
extern int showScreenGrid;                 // screen grid in the heads-up display
extern int menuGalGrid;                    // galactic sky grid of the frame routine
extern int menuEqnGrid;                    // equatorial sky grid of the frame routine
extern int menuGridDetail;                 // grid-point labels on those grids
extern int cubeAtPickedStar;               // the scene draws the cubes at the picked star instead
extern float cubeAlpha;                    // alpha factor of every power-of-ten cube
extern int drawFlagA;                      // ORed into the scene's draw flags: 2 or 1
extern int drawFlagB;                      // ORed into the scene's draw flags: 16 or 8
extern int drawFlagC;                      // ORed into the scene's draw flags: 4 or 0
extern int lineSmoothing;                  // GL point and line smoothing on

// ---- lights
extern int controlledLight;                // the light the light controls move
extern int lightOn[8];                     // 1 for each GL light that is on
extern int showLightDirection;             // draw a line to the controlled light
extern float lightPosition[8][4];          // light positions in eye coordinates
extern float lightAmbient[8][4];           // ambient colours
extern float lightDiffuse[8][4];           // diffuse colours
extern float lightSpecular[8][4];          // specular colours

// ---- timing
extern std::int64_t perfFrequency;         // counts per second of the high-resolution counter
extern int firstFrameShown;                // 1 once the first frame was displayed
extern double firstFrameTime;              // counter seconds of the first display
extern double frameRate;                   // last measured frames per second

// ---- software accumulation of jittered passes
extern int* accumBuffer;                   // running sum per colour byte of a frame
extern unsigned char* frameBytes;          // last read-back frame; after averaging the smoothed frame, top row first
extern int accumSize;                      // bytes of a frame held by both arrays
extern int accumWidth;                     // frame width of the arrays
extern int accumHeight;                    // frame height of the arrays
extern int accumCount;                     // frames accumulated since the last allocation

// ---- cameras (no camera file is ever loaded)
extern Camera* cameras;                    // camera records
extern int currentCamera;                  // 1-based camera applied before drawing; 0 none

// ---- the scene: objects made by initScene and released by deleteScene
extern StarList* starList;                 // the star catalogue, one instance
extern GlmModel* milkyWayModel;            // Milky-Way panorama around the eye
extern GlmModel* earthModel;               // Earth, day side
extern GlmModel* earthCloudModel;          // Earth, cloud layer
extern GlmModel* earthNightModel;          // Earth, night side
extern float milkyWayAlpha;                // opacity of the panorama
extern ParticleList* sunParticles;         // the Sun as a particle set
extern Ephemeris* ephemeris;               // planetary ephemeris; null: no orrery
extern StarObj* brightStars;               // bright-star copies of the world-in-miniature windows
extern char datasetName[kNameSize];        // the first star catalogue file
extern StarObj anchorStar;                 // pseudo-star where a pick hit no star; HD -2
extern char anchorLabel[2 * kPanelTextSize + 8];  // label of the anchor: " (l,b)"

// ---- display flags of the scene (defaults set by initScene)
extern int showSolarSystem;                // orrery or orbit circles
extern int showPlanetLabels;               // names of the planets
extern int showSun;                        // the Sun's particles
extern int showColorMap;                   // star colours from the colour map
extern int showTexturedStars;              // large stars as textured sprites
extern int showStars;                      // the star catalogue
extern int showMilkyWay;                   // the Milky-Way panorama
extern int showStarInfo;                   // information box of the picked star
extern int showPlanetInfo;                 // extrasolar planets in that box
extern int showStarName;                   // names with the extrasolar planets
extern int showConstellationLines;         // constellation figures
extern int showConstellationNames;         // constellation names
extern int showConstellationBounds;        // constellation boundaries
extern int showPickedConstellationOnly;    // only the picked star's constellation
extern int showEarth1000x;                 // the Earth enlarged a thousand times
extern int showOrreryClock;                // date and time-zone text of the orrery
extern int showDistErrorBars;              // distance error bars of every star
extern int showPickedErrorBars;            // distance error bar of the picked star
extern int showCommonName;                 // labels by common name instead of HD number
extern int showEquatorialGrid;             // equatorial sky grid of the scene
extern int showGalacticGrid;               // galactic sky grid of the scene
extern int showGridDetail;                 // grid-point labels on those grids
extern int showMST;                        // minimum spanning tree
extern int showExamineWindows;             // frames of the examine windows
extern int showImageOverlay;               // the photo as a two-dimensional overlay
extern int showImage;                      // the registered photo on the sky
extern int showAnchor;                     // the anchor's label
extern int showRaDec;                      // equatorial instead of galactic texts
extern int showExoplanets;                 // every extrasolar planet
extern int darkSky;                        // dark blue instead of black background
extern int showVelocityTrails;             // velocity trails of the stars
extern int showVelocityErrors;             // error bars on the trails
extern int starYear;                       // year of the shown star positions
extern int trailLength;                    // years of a velocity trail
extern float velocityErrScale;             // scale of the velocity error bars
extern float textLabelSize;                // scale of text labels (star parameters' label_scale)
extern float exoplanetOrbitScale;          // scale of drawn planet orbits
extern float starSize;                     // star texture scale of the '+' and '-' keys
// values read only by dormant panel actions
extern int useGaussTexture;
extern float gaussFilterSize;
extern float gaussFilterCutoff;
extern float luminosityBias;
extern float starScaleValue;
extern float ptFaintValue;
extern float exposureValue;

// ---- picked star and view lock
extern StarObj pickedStar;                 // copy of the picked record, or of the anchor
extern int starPicked;                     // 1 while pickedStar holds a catalogue star
extern int pickX;                          // window point of a requested pick, x
extern int pickY;                          // window point of a requested pick, y from the top
extern int viewLocked;                     // 1: the view does not follow the mouse and the scale keys

// ---- photo registration
// A rectangle in window pixels, y down, with its drag mode: 0 none, 1 move, 2..5 corners
// (top-left, top-right, bottom-left, bottom-right), 6..9 edges (top, bottom, left, right),
// 10..12 correspondence markers 1..3.
struct DragRect {
    int x, y, w, h;
    int mode;
};
extern unsigned int photoTexture;          // GL texture of the registered photo; 0 none
extern double regMatrix[3][3];             // direction = regMatrix (u, v, 1), rows
extern int imageRegistered;                // 1 after a successful fit
extern float imageOpacity;                 // opacity of the photo
extern int showRegLabels;                  // labels and outline of the registration
extern StarObj corrStar1;                  // star of correspondence slot 1; HD 0 empty, -2 anchor
extern StarObj corrStar2;                  // star of slot 2
extern StarObj corrStar3;                  // star of slot 3
extern float corrU1, corrV1;               // photo texture coordinates of slot 1
extern float corrU2, corrV2;               // of slot 2
extern float corrU3, corrV3;               // of slot 3
extern DragRect overlayRect;               // the two-dimensional photo overlay
extern char corrNameText1[kPanelTextSize];   // slot 1 in the panel: its HD number, "anchor" or empty
extern char corrNameText2[kPanelTextSize];   // slot 2
extern char corrNameText3[kPanelTextSize];   // slot 3
extern char corrButtonLabel1[kPanelTextSize];  // label of slot 1's take-star button
extern char corrButtonLabel2[kPanelTextSize];  // of slot 2's
extern char corrButtonLabel3[kPanelTextSize];  // of slot 3's
extern char imageFileText[kPanelTextSize];   // the panel's "Image File:" text
extern char alignFileText[kPanelTextSize];   // the panel's "Align File:" text

// ---- star measurement
constexpr int kMaxExamineWindows = 32;
struct ExamineWindow {
    DragRect rect;
    unsigned char* modelPixels;            // stars alone, RGB top row first, or null
    unsigned char* photoPixels;            // photo alone, or null
    unsigned char* diffPixels;             // their difference, or null
    double rms[4];                         // per channel R, G, B
    double snr[4];
    int pixelsW, pixelsH;                  // size the three buffers were read at
};
extern ExamineWindow examineWindows[kMaxExamineWindows];
extern int numExamineWindows;              // windows in use
extern int currentExamineWindow;           // the one the panel edits
extern int hoveredExamineWindow;           // the one under the pointer, or -1
extern float noiseCutoff;                  // brightness threshold of the comparison
extern float texJitterSize;                // step of the texture-coordinate search
extern int numJitterTrials;                // trials of that search
extern int textureBorder;                  // pixels around a cut-out star tile
extern int textureTileSize;                // pixels of a star tile
extern int exportIndividualFiles;          // one file per tile instead of a sheet
extern int imageDiffRequest;               // the next frame compares photo and stars
extern int exportDiffRequest;              // the next frame writes the comparison images
extern int jitterRequest;                  // the texture-coordinate search runs
extern int measurePickedRequest;           // the next frame measures the picked star
extern int measureFileRequest;             // the next frame measures the stars of hdFileText
extern int extractPickedRequest;           // as measurePickedRequest, cutting out a tile
extern int extractFileRequest;             // as measureFileRequest, cutting out tiles
extern double totalRms[3];                 // RMS error per channel over all windows, by area
extern double totalSnr[3];                 // signal-to-noise ratio likewise
extern char rmsTextR[kPanelTextSize];      // the panel's field of totalRms[0], "%.3f"
extern char rmsTextG[kPanelTextSize];      // of totalRms[1]
extern char rmsTextB[kPanelTextSize];      // of totalRms[2]
extern char snrTextR[kPanelTextSize];      // of totalSnr[0]
extern char snrTextG[kPanelTextSize];      // of totalSnr[1]
extern char snrTextB[kPanelTextSize];      // of totalSnr[2]
extern char exportToText[kPanelTextSize];  // file-name head of the star tiles and the sheet

// ---- orrery clock
extern int orreryDays;                     // days added to the current date
extern float orreryHours;                  // hours added to the current time
extern float orbitLength;                  // days of the orrery's planet trails

// ---- the control panel's live variables and texts that the viewer core reads and writes
extern float logScaleSpinner;              // mirror of the log scale
extern float fovySpinner;                  // mirror of fovy
extern float aspectSpinner;                // mirror of the aspect
extern int panelShowAxes;                  // mirror of showAxes
extern int panelShowMeterCubes;            // mirror of showMeterCubes
extern int panelShowParsecCubes;           // mirror of showParsecCubes
extern int panelShowFrameNumber;           // mirror of showFrameNumber
extern int exWinXSpinner;                  // mirror of the current examine window's x
extern int exWinYSpinner;                  // of its y
extern int exWinWSpinner;                  // of its width
extern int exWinHSpinner;                  // of its height
extern char hdNumberText[kPanelTextSize];  // picked star: HD number
extern char bvText[kPanelTextSize];        // picked star: B-V
extern char spTypeText[kPanelTextSize];    // picked star: spectral type
extern char galLText[kPanelTextSize];      // picked star: galactic longitude or right ascension
extern char galBText[kPanelTextSize];      // picked star: galactic latitude or declination
extern char distParsecText[kPanelTextSize];     // picked star: distance in parsecs
extern char distLightYearText[kPanelTextSize];  // picked star: distance in light years
extern char hicNumberText[kPanelTextSize];      // picked star: HIC number
extern char commonNameText[kPanelTextSize];     // picked star: common name
extern char constellationText[kPanelTextSize];  // picked star: constellation name
extern char constCodeText[kPanelTextSize];      // picked star: constellation code
extern char absVMagText[kPanelTextSize];        // picked star: absolute magnitude
extern char luminosityText[kPanelTextSize];     // picked star: luminosity
extern char posXText[kPanelTextSize];           // picked star: unit direction, x
extern char posYText[kPanelTextSize];           // picked star: unit direction, y
extern char posZText[kPanelTextSize];           // picked star: unit direction, z
extern char distErrText[kPanelTextSize];        // picked star: distance error in percent
extern char logScaleText[kPanelTextSize];       // picked star: log10 distance in metres
extern char spaceVelXText[kPanelTextSize];      // picked star: velocity relative to the Sun, x
extern char spaceVelYText[kPanelTextSize];      // picked star: velocity relative to the Sun, y
extern char spaceVelZText[kPanelTextSize];      // picked star: velocity relative to the Sun, z
extern char peculiarVelXText[kPanelTextSize];   // picked star: velocity relative to the LSR, x
extern char peculiarVelYText[kPanelTextSize];   // picked star: velocity relative to the LSR, y
extern char peculiarVelZText[kPanelTextSize];   // picked star: velocity relative to the LSR, z
extern char hdFileText[kPanelTextSize];    // file of HD numbers to measure
extern char diffPathText[kPanelTextSize];  // file-name head of the comparison images
extern char ppmFileText[kPanelTextSize];   // file name of the panel's screen dump

// ---- dumps
extern int screenDumpCount;                // number of the next unnamed screen dump

// ---- pop-up menus (built only while useMenus is set) and notice boxes
extern int generalMenu;                    // GLUT id of the General menu, 0 before it is built
extern int movieMenu;                      // GLUT id of the Movie menu
extern int mainMenu;                       // GLUT id of the main menu
extern int lightMenu;                      // GLUT id of the Light menu
extern int lightControlMenu;               // GLUT id of the menu that picks the controlled light
extern int lightToggleMenu;                // GLUT id of the menu that switches lights
extern char messageText[kTextSize];        // text of the last notice box
extern MessageIcon messageFlags;           // icon of the last notice box
