#pragma once

// Input of a miniature window: keys, mouse drags that turn, move and scale its camera or
// drag its screen labels, picks of stars and objects (evaluated after the selection passes
// of the frame drawing), the flick that spins it or coasts its scale through the three zones
// of scale, its pop-up menu and the view history.

#include "movie/viewrecord.h"

#include <GL/gl.h>

class ScaleWIM;

// GLUT callbacks of every window.
void wimKeyboard(unsigned char key, int x, int y);
void wimSpecial(int key, int x, int y);
void wimMouse(int button, int state, int x, int y);
void wimMotion(int x, int y);
void wimPassiveMotion(int x, int y);

// Acts on the nearest hit of a selection pass of the window's frame drawing.
void processWIMHits(const GLuint* buffer, int hits, ScaleWIM* node);
// One idle step of the spinning or coasting window.
void animateWIM();

// The smallest entry >= v of an ascending table, or 999; the largest <= v, or -999.
double nextStopAbove(double v, const double* table, int n);
double nextStopBelow(double v, const double* table, int n);

// A field-of-view step: linear from 0.005 degrees up (at most 179.9), logarithmic below,
// never reaching 0 (at least 1e-7).
void changeWIMFovy(double* fovy, double delta);

// The window menu with its history sub-menu.
void createHistoryMenu();
void historyMenu(int value);
int gotoHistoryView(int value);
void addHistoryView(const ViewRecord* view);

// ---- the arithmetic behind the input, apart from GL

// The nearest hit of a selection buffer of bufferSize entries (smallest minimum depth, the
// first of equals): its first two names, 0 for a name it lacks. False without a hit.
struct WimHit {
    GLuint category;
    GLuint id;
};
bool nearestWimHit(const GLuint* buffer, int hits, int bufferSize, WimHit* out);

// One coasting step of a window's scale at time now (seconds): logScale, coastAmount and
// coastFast move as the idle step moves them. True when the step ran (coasting on, amount
// left and the scale inside its range).
bool coastStep(ScaleWIM* node, double now);

// The flick at a release: spin from a left-button gesture, coast from a right-button one.
// Both need the last motion within 0.2 s and a motion since the press.
struct WimFlick {
    bool start;
    float rate;        // spin degrees per second, or the coast rate
    float axis[2];     // spin axis
    float amount;      // coast amount
};
WimFlick spinFlick(int x, int yUp, int prevX, int prevY, float gain, double dt);
WimFlick coastFlick(int yUp, int prevY, float gain, double dt);
