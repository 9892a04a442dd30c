#pragma once

// The control panel's state: the window, the rollout table, the controls the callback
// changes, and the live variables and texts that only the panel owns. The live variables
// that the viewer core also writes (the view mirrors, the display flags, the picked-star
// texts, registration and measurement) are in core/viewerstate.h. Defined in panelstate.cpp;
// everything is zero or empty until buildControlPanel.

#include "tools/kelvanor/core/viewerstate.h"

class GLUI;
class GLUI_Rollout;
class GLUI_EditText;
class GLUI_Button;
class GLUI_Spinner;
class GLUI_HSlider;
class GLUI_StaticText;

constexpr int kMaxRollouts = 16;           // room of the rollout table
constexpr int kNumSpectralClasses = 8;     // O, B, A, F, G, K, M, Other
constexpr int kRangeLabelSize = 64;        // a range slider's label, formatted within its limits

// ---- the window and its rollouts
extern GLUI* panelGlui;                    // the panel window; null while there is no panel
extern GLUI_Rollout* rolloutTable[kMaxRollouts];  // rollouts in table order: the layout after the top row
extern char rolloutHotkeys[kMaxRollouts];  // hotkey letter of each table entry
extern int rolloutCount;                   // entries in use: 10, or 11 with the orrery
extern int currentRollout;                 // table index laid out first under the top row
extern int fixedPanelChildren;             // children of the main panel before the rollouts (7)

// ---- controls the control callback changes
extern GLUI_EditText* galLEdit;            // "Galactic l:" / "Eqn. RA:"
extern GLUI_EditText* galBEdit;            // "Galactic b:" / "Eqn. DEC:"
extern GLUI_Button* corrButton1;           // take-star button of registration slot 1
extern GLUI_Button* corrButton2;           // of slot 2
extern GLUI_Button* corrButton3;           // of slot 3
extern GLUI_Spinner* examineWindowSpinner; // "current window" of the examine windows
extern GLUI_HSlider* vmagSlider;           // apparent-magnitude range
extern GLUI_HSlider* logDistSlider;        // log-distance range
extern GLUI_HSlider* spTypeSliders[kNumSpectralClasses];  // sub-type range of each spectral class
extern GLUI_StaticText* averageVelocityLabel;  // speed and direction of the last average velocity
extern GLUI_StaticText* averageCountLabel;     // stars that entered it

// ---- star selection
extern int vmagRangeOn;                    // apparent-magnitude selection on
extern float vmagRange[2];                 // its low and high end
extern int logDistRangeOn;                 // log10-distance selection on
extern float logDistRange[2];              // its ends, log10 metres
extern int spTypeRangeOn[kNumSpectralClasses];      // selection of each spectral class on
extern float spTypeRange[kNumSpectralClasses][2];   // its sub-type range
extern char vmagLabel[kRangeLabelSize];    // "VMag [%.1f,%.1f]"
extern char logDistLabel[kRangeLabelSize]; // "Log(Dist) [%.1f,%.1f]"
extern char spTypeLabels[kNumSpectralClasses][kRangeLabelSize];  // "%s [%.1f,%.1f]" of each class
extern const char spectralClassNames[kNumSpectralClasses][32];   // "O" .. "M", "Other"

// ---- star velocity
extern int considerVMag;                   // the average honours the magnitude selection
extern int considerLogDist;                // ... the distance selection
extern int considerSptype;                 // ... the spectral selection
extern double averageVelocity[3];          // last average space velocity of the selection, km/s
extern int averageCount;                   // stars that entered it
extern int averageTotal;                   // catalogue stars
extern double lsrVelocity[3];              // the entered local standard of rest, km/s
extern double defaultLsr[3];               // the one "restore default LSR" brings back

// ---- texts owned by the panel (the others are in core/viewerstate.h)
extern char scriptText[kPanelTextSize];    // "Script:" of the reload button
extern char movieHeaderText[kPanelTextSize];  // "header:" of the movie dump
extern char aveVelXText[kPanelTextSize];   // average velocity, x, "%.2f km/s"
extern char aveVelYText[kPanelTextSize];   // y
extern char aveVelZText[kPanelTextSize];   // z
extern char lsrLText[kPanelTextSize];      // "LSR l:"
extern char lsrBText[kPanelTextSize];      // "LSR b:"
extern char lsrSpeedText[kPanelTextSize];  // "speed:"
