/*
 * Holds the storage behind the control panel. The rollout builders give GLUI the addresses of many
 * of these variables as live variables, and the controls go on reading and writing through them,
 * so they need static lifetime. The control pointers stay null until a builder sets them.
 */
#include "tools/kelvanor/panel/panelstate.h"

GLUI* panelGlui = nullptr;
GLUI_Rollout* rolloutTable[kMaxRollouts] = {};
char rolloutHotkeys[kMaxRollouts] = {};
int rolloutCount = 0;
int currentRollout = 0;
int fixedPanelChildren = 0;

GLUI_EditText* galLEdit = nullptr;
GLUI_EditText* galBEdit = nullptr;
GLUI_Button* corrButton1 = nullptr;
GLUI_Button* corrButton2 = nullptr;
GLUI_Button* corrButton3 = nullptr;
GLUI_Spinner* examineWindowSpinner = nullptr;
GLUI_HSlider* vmagSlider = nullptr;
GLUI_HSlider* logDistSlider = nullptr;
GLUI_HSlider* spTypeSliders[kNumSpectralClasses] = {};
GLUI_StaticText* averageVelocityLabel = nullptr;
GLUI_StaticText* averageCountLabel = nullptr;

int vmagRangeOn = 0;
float vmagRange[2] = {};
int logDistRangeOn = 0;
float logDistRange[2] = {};
int spTypeRangeOn[kNumSpectralClasses] = {};
float spTypeRange[kNumSpectralClasses][2] = {};
char vmagLabel[kRangeLabelSize] = "";
char logDistLabel[kRangeLabelSize] = "";
char spTypeLabels[kNumSpectralClasses][kRangeLabelSize] = {};
// A const at namespace scope would be local to this file; the extern declaration in the included
// header is what makes it visible to the builders.
const char spectralClassNames[kNumSpectralClasses][32] = {"O", "B", "A", "F", "G", "K", "M", "Other"};

int considerVMag = 0;
int considerLogDist = 0;
int considerSptype = 0;
double averageVelocity[3] = {};
int averageCount = 0;
int averageTotal = 0;
double lsrVelocity[3] = {};
double defaultLsr[3] = {};

char scriptText[kPanelTextSize] = "";
char movieHeaderText[kPanelTextSize] = "";
char aveVelXText[kPanelTextSize] = "";
char aveVelYText[kPanelTextSize] = "";
char aveVelZText[kPanelTextSize] = "";
char lsrLText[kPanelTextSize] = "";
char lsrBText[kPanelTextSize] = "";
char lsrSpeedText[kPanelTextSize] = "";
