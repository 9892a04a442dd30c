#include "tools/kelvanor/core/viewerstate.h"

#include "platform/msgbox.h"

#include <cfloat>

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
char programDir[kNameSize] = "./";

int mainWindow = 0;
int windowWidth = 256;
int windowHeight = 256;
int screenWidth = 0;
int screenHeight = 0;
int fullScreen = 0;
int panelEnabled = 0;
int useMenus = 1;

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
double fovy = 60.0;
double aspect = 1.0;
int fixAspect = 1;
int shearQuadrant = 0;

int moviePlayCount = 0;
unsigned char playEveryFrame = 0;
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
int drawFlagA = 2;
int drawFlagB = 16;
int drawFlagC = 4;
int lineSmoothing = 1;

int controlledLight = 0;
int lightOn[8] = {1, 0, 0, 0, 0, 0, 0, 0};
int showLightDirection = 0;
float lightPosition[8][4] = {};
float lightAmbient[8][4] = {};
float lightDiffuse[8][4] = {};
float lightSpecular[8][4] = {};

std::int64_t perfFrequency = 1000;
int firstFrameShown = 0;
double firstFrameTime = 0.0;
double frameRate = 0.0;

int* accumBuffer = nullptr;
unsigned char* frameBytes = nullptr;
int accumSize = 0;
int accumWidth = 0;
int accumHeight = 0;
int accumCount = 0;

Camera* cameras = nullptr;
int currentCamera = 0;

int generalMenu = 0;
int movieMenu = 0;
int mainMenu = 0;
int lightMenu = 0;
int lightControlMenu = 0;
int lightToggleMenu = 0;
char messageText[kTextSize] = "";
MessageIcon messageFlags = MessageIcon::Information;

StarList* starList = nullptr;
StarObj pickedStar = {};
int starPicked = 0;
StarObj anchorStar = {};
char anchorLabel[2 * kPanelTextSize + 8] = "";
int showAnchor = 0;
int showRaDec = 0;

float logScaleSpinner = 0.0f;
char hdNumberText[kPanelTextSize] = "";
char hicNumberText[kPanelTextSize] = "";
char commonNameText[kPanelTextSize] = "";
char constellationText[kPanelTextSize] = "";
char constCodeText[kPanelTextSize] = "";
char bvText[kPanelTextSize] = "";
char absVMagText[kPanelTextSize] = "";
char spTypeText[kPanelTextSize] = "";
char luminosityText[kPanelTextSize] = "";
char posXText[kPanelTextSize] = "";
char posYText[kPanelTextSize] = "";
char posZText[kPanelTextSize] = "";
char distErrText[kPanelTextSize] = "";
char logScaleText[kPanelTextSize] = "";
char distParsecText[kPanelTextSize] = "";
char distLightYearText[kPanelTextSize] = "";
char spaceVelXText[kPanelTextSize] = "";
char spaceVelYText[kPanelTextSize] = "";
char spaceVelZText[kPanelTextSize] = "";
char peculiarVelXText[kPanelTextSize] = "";
char peculiarVelYText[kPanelTextSize] = "";
char peculiarVelZText[kPanelTextSize] = "";
char galLText[kPanelTextSize] = "";
char galBText[kPanelTextSize] = "";
