#pragma once

// The control panel: a column of rollouts beside the view (a sub-window at the right of the
// main window) or, in full screen, in a window of its own. Built once at start-up through the
// viewer's panel hook; every acting control calls controlCallback with its id. The state is
// in panelstate.h.

class GLUI_Rollout;

// Builds the panel window and all its rollouts, then widens the main window by the panel's
// 207 pixels. Always 1.
int buildControlPanel();
// The panel hook's form of it.
void buildControlPanelHook();

// The rollout builders, each adding its controls into the given rollout.
void buildBasicAdjustmentRollout(GLUI_Rollout* rollout);
void buildCheckboxRollout(GLUI_Rollout* rollout);
void buildStarSelectionRollout(GLUI_Rollout* rollout);
void buildStarPickedRollout(GLUI_Rollout* rollout);
void buildStarTextureRollout(GLUI_Rollout* rollout);
void buildImageRegRollout(GLUI_Rollout* rollout);
void buildMovieRollout(GLUI_Rollout* rollout);
void buildOrreryRollout(GLUI_Rollout* rollout);
void buildStarVelocityRollout(GLUI_Rollout* rollout);
void buildExoplanetRollout(GLUI_Rollout* rollout);
void buildWimRollout(GLUI_Rollout* rollout);

// Closes every rollout of the table; sub-rollouts keep their state.
void closeAllRollouts();
// Lays the rollouts out again after the top row, from table entry currentRollout on,
// wrapping round.
void layoutRollouts();
// Moves currentRollout by step (cyclically) and lays out again; nothing without rollouts.
void rotateRollouts(int step);
// The rollout with that hotkey (A..Z folded to lower case): an open one is closed; a closed
// one moves to currentRollout, the entries it passes one place on, and opens. 1 handled,
// 0 no rollout has that hotkey.
int toggleRolloutByKey(char key);
// The hotkey of the rollout at a position '1' .. '0' + rolloutCount of the table, or 0.
char rolloutHotkeyOfDigit(unsigned char digit);

// The take-star button of registration slot k (1 to 3) takes label as its name.
void nameCorrespondenceButton(int k, const char* label);

// Posts a redisplay of a GLUT window, leaving the current window as it was.
void postRedisplayIn(int window);
// Reads every changed live variable into the panel's controls; nothing without a panel.
void resyncPanel();
// The part of the main window left to the view by the panel sub-window, as x, y, w, h;
// false when there is no panel sub-window (no panel hook or panel yet, or panelEnabled 0).
bool panelViewportArea(int area[4]);

// The single callback of the panel's controls and of the keys that share their actions.
void controlCallback(int id);
// The idle hook of the world-in-miniature windows: their animation step, and their refresh
// while the main view moves by itself. Always 0.
int wimIdle();
