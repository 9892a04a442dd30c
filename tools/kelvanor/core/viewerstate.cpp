/*
 * Holds the single definition of variables that the viewer's parts share, with the values they
 * have before start-up code changes them. Nothing here acts: control passes through these globals
 * when one part writes and another reads, as setView does with fovy, aspect and currLogScale for
 * getCurrentView and reshape. Several belong together and must change together, such as an array
 * and its size. The definitions have to match the extern declarations in type and array length.
 */
#include "tools/kelvanor/core/viewerstate.h"

#include "platform/msgbox.h"

#include <cfloat>

// Null means that nobody has registered, so a caller has to test a hook before calling through it.
PanelHook panelHook = nullptr;
IdleHook idleHook = nullptr;
MouseHook mouseHook = nullptr;
MotionHook motionHook = nullptr;
MotionHook passiveMotionHook = nullptr;
KeyboardHook keyboardHook = nullptr;
SpecialHook specialHook = nullptr;
HelpHook helpHook = nullptr;

MovieRecord* theMovie = nullptr;
char scriptFileName[kNameSize] = "";
char windowTitle[kTextSize] = "";
char aboutText[kTextSize] = "";
// Ends with a separator so that a file name can be appended directly.
char programDir[kNameSize] = "./";

// GLUT numbers windows from 1, so 0 means none yet; setView and reshape test for that before
// selecting it.
int mainWindow = 0;
// The square start size gives an aspect of 1, in agreement with the initial aspect below, until
// reshape reports the real size.
int windowWidth = 256;
int windowHeight = 256;
int screenWidth = 0;
int screenHeight = 0;
int fullScreen = 0;
int panelEnabled = 0;
int useMenus = 1;

// One sample and no table go together; raising the count requires a table with at least that many
// offsets.
int jitterSize = 1;
const JitterOffset* jitterTable = nullptr;
int dumpOnStart = 0;
char movieFileHead[kNameSize] = "";
int frameNumOffset = 0;
int frameSkip = 0;
int gzipDumps = 0;
int doubleFrameRate = 0;

double currentFrame = -1.0;
double currLogScale = 0.0;
// These two must follow the projection, because getCurrentView reports them without asking GL.
double fovy = 60.0;
double aspect = 1.0;
int fixAspect = 1;
// Values outside 1 to 4 take setView's default branch, the full symmetric view.
int shearQuadrant = 0;

int moviePlayCount = 0;
unsigned char playEveryFrame = 0;
// An impossible clock reading serves as the mark, since 0 could be a real time.
double lastFrameTime = DBL_MAX;
int spinning = 0;
int orbiting = 0;
int flying = 0;
float spinSpeed = 0.0f;
float spinAxisX = 0.0f;
float spinAxisY = 0.0f;
float spinAxisZ = 0.0f;
float orbitRemaining = 0.0f;
double lastSpinTime = 0.0;
int orbitAboutCentre = 0;

double mouseSensitivity = 1.0;
int lastMouseX = 0;
int lastMouseY = 0;
int prevMouseX = -1;
int prevMouseY = -1;
double lastMotionTime = 0.0;
int mouseButtons = 0;
int mouseModifiers = 0;
int pickRequest = 0;
int verbose = 0;

int showFrameRate = 0;
int showAxes = 0;
int showMeterCubes = 0;
int showParsecCubes = 0;
int showFrameNumber = 0;
int showScreenGrid = 0;
int menuGalGrid = 0;
int menuEqnGrid = 0;
int menuGridDetail = 0;
int cubeAtPickedStar = 0;
float cubeAlpha = 1.0f;
// The three flags use separate bits, so ORing them loses nothing: 2 | 16 | 4 is 22. A new value
// must not reuse a bit of another flag.
int drawFlagA = 2;
int drawFlagB = 16;
int drawFlagC = 4;
int lineSmoothing = 1;

int controlledLight = 0;
int lightOn[8] = {1, 0, 0, 0, 0, 0, 0, 0};
int showLightDirection = 0;
// To GL, a position with w = 0 is a direction, and zero colours add no light, so these tables need
// filling before a light has an effect.
float lightPosition[8][4] = {};
float lightAmbient[8][4] = {};
float lightDiffuse[8][4] = {};
float lightSpecular[8][4] = {};

std::int64_t perfFrequency = 1000;
int firstFrameShown = 0;
double firstFrameTime = 0.0;
double frameRate = 0.0;

// Sums need int, as 16 passes of 255 already make 4080. The pointers and sizes describe one
// allocation and have to be updated together.
int* accumBuffer = nullptr;
unsigned char* frameBytes = nullptr;
int accumSize = 0;
int accumWidth = 0;
int accumHeight = 0;
int accumCount = 0;

Camera* cameras = nullptr;
// Being 1-based, index 1 means the first record. A nonzero index is valid only while cameras
// points to loaded records.
int currentCamera = 0;

StarList* starList = nullptr;
GlmModel* milkyWayModel = nullptr;
GlmModel* earthModel = nullptr;
GlmModel* earthCloudModel = nullptr;
GlmModel* earthNightModel = nullptr;
float milkyWayAlpha = 0.0f;
ParticleList* sunParticles = nullptr;
Ephemeris* ephemeris = nullptr;
StarObj* brightStars = nullptr;
char datasetName[kNameSize] = "";
StarObj anchorStar = {};
// Room for two panel texts of up to 299 characters, the space, brackets and comma around them, and
// the terminator: 603 of 608 bytes.
char anchorLabel[2 * kPanelTextSize + 8] = "";

// Zero here is only the state before initScene; a flag that should start switched on needs its
// default set there.
int showSolarSystem = 0;
int showPlanetLabels = 0;
int showSun = 0;
int showColorMap = 0;
int showTexturedStars = 0;
int showStars = 0;
int showMilkyWay = 0;
int showStarInfo = 0;
int showPlanetInfo = 0;
int showStarName = 0;
int showConstellationLines = 0;
int showConstellationNames = 0;
int showConstellationBounds = 0;
int showPickedConstellationOnly = 0;
int showEarth1000x = 0;
int showOrreryClock = 0;
int showDistErrorBars = 0;
int showPickedErrorBars = 0;
int showCommonName = 0;
int showEquatorialGrid = 0;
int showGalacticGrid = 0;
int showGridDetail = 0;
int showMST = 0;
int showExamineWindows = 0;
int showImageOverlay = 0;
int showImage = 0;
int showAnchor = 0;
int showRaDec = 0;
int showExoplanets = 0;
int darkSky = 0;
int showVelocityTrails = 0;
int showVelocityErrors = 0;
int starYear = 0;
float trailLength = 0.0f;
float velocityErrScale = 0.0f;
float textLabelSize = 0.0f;
float exoplanetOrbitScale = 0.0f;
float starSize = 0.0f;
int useGaussTexture = 0;
float gaussFilterSize = 0.0f;
float gaussFilterCutoff = 0.0f;
float luminosityBias = 0.0f;
float starScaleValue = 0.0f;
float ptFaintValue = 0.0f;
float exposureValue = 0.0f;

StarObj pickedStar = {};
int starPicked = 0;
int pickX = 0;
int pickY = 0;
int viewLocked = 0;

unsigned int photoTexture = 0;
// An all-zero matrix maps each (u, v, 1) to the zero vector, which is no direction, so
// imageRegistered has to be checked before use.
double regMatrix[3][3] = {};
int imageRegistered = 0;
float imageOpacity = 1.0f;
int showRegLabels = 0;
// Zeroed records have HD number 0, which marks the slots as empty.
StarObj corrStar1 = {};
StarObj corrStar2 = {};
StarObj corrStar3 = {};
// The starting points are three corners of the photo, not on one line. As rows (u, v, 1) they have
// determinant 1, so a fit through them can be solved.
float corrU1 = 0.0f, corrV1 = 0.0f;
float corrU2 = 1.0f, corrV2 = 0.0f;
float corrU3 = 0.0f, corrV3 = 1.0f;
DragRect overlayRect = {};

ExamineWindow examineWindows[kMaxExamineWindows] = {};
int numExamineWindows = 0;
// Index 0 is in range even when no window is in use, so check numExamineWindows first. The hovered
// index needs -1 for none, as 0 is a real window.
int currentExamineWindow = 0;
int hoveredExamineWindow = -1;
float noiseCutoff = 0.0f;
float texJitterSize = 0.0f;
int numJitterTrials = 0;
int textureBorder = 0;
int textureTileSize = 0;
int exportIndividualFiles = 0;
int imageDiffRequest = 0;
int exportDiffRequest = 0;
int jitterRequest = 0;
int measurePickedRequest = 0;
int measureFileRequest = 0;
int extractPickedRequest = 0;
int extractFileRequest = 0;

int orreryDays = 0;
float orreryHours = 0.0f;

// The mirrors start at 0 while fovy is 60 and aspect is 1, so they must be filled from the real
// values before being copied back.
float logScaleSpinner = 0.0f;
float fovySpinner = 0.0f;
float aspectSpinner = 0.0f;
int panelShowAxes = 0;
int panelShowMeterCubes = 0;
int panelShowParsecCubes = 0;
int panelShowFrameNumber = 0;
// Each panel buffer holds 299 characters and the terminator; longer text has to be cut when
// written.
char hdNumberText[kPanelTextSize] = "";
char bvText[kPanelTextSize] = "";
char spTypeText[kPanelTextSize] = "";
char galLText[kPanelTextSize] = "";
char galBText[kPanelTextSize] = "";
char distParsecText[kPanelTextSize] = "";
char distLightYearText[kPanelTextSize] = "";
char hicNumberText[kPanelTextSize] = "";
char commonNameText[kPanelTextSize] = "";
char constellationText[kPanelTextSize] = "";
char constCodeText[kPanelTextSize] = "";
char absVMagText[kPanelTextSize] = "";
char luminosityText[kPanelTextSize] = "";
char posXText[kPanelTextSize] = "";
char posYText[kPanelTextSize] = "";
char posZText[kPanelTextSize] = "";
char distErrText[kPanelTextSize] = "";
char logScaleText[kPanelTextSize] = "";
char spaceVelXText[kPanelTextSize] = "";
char spaceVelYText[kPanelTextSize] = "";
char spaceVelZText[kPanelTextSize] = "";
char peculiarVelXText[kPanelTextSize] = "";
char peculiarVelYText[kPanelTextSize] = "";
char peculiarVelZText[kPanelTextSize] = "";
char hdFileText[kPanelTextSize] = "";
char diffPathText[kPanelTextSize] = "";
char ppmFileText[kPanelTextSize] = "";

int screenDumpCount = 0;

int generalMenu = 0;
int movieMenu = 0;
int mainMenu = 0;
int lightMenu = 0;
int lightControlMenu = 0;
int lightToggleMenu = 0;
char messageText[kTextSize] = "";
// The header only forward-declares the enum, so naming this enumerator requires the message box
// header included above.
MessageIcon messageFlags = MessageIcon::Information;
