#pragma once

// The main window's camera: a ViewRecord applied as projection and look-at transform, the
// default view, the view read back from a modelview matrix, and the reshape callback.

#include "movie/movierecord.h"

// Near and far planes of every projection; the near plane is the single-precision 0.01.
constexpr double kNearPlane = static_cast<double>(0.01f);
constexpr double kFarPlane = 10000.0;

// The eye at (0, 0, 3) looking down -z, 60 degrees, the drawing area's aspect. Sets fixAspect.
ViewRecord getDefaultView();

// Applies a view to the main window: projection (or one sheared quarter of it), look-at with
// the eye normalised to unit distance; currLogScale becomes the eye's power.
void setView(const ViewRecord* view);

// The view of a column-major modelview matrix, with currLogScale, fovy and aspect.
ViewRecord getCurrentView(const double modelview[16]);
// The current modelview's view applied again: after fovy, aspect or the sheared quarter changed.
void applyCurrentView();

// The movie's view at a frame, or the default view when the movie gives none (no movie, no
// key frames, a frame outside the movie).
ViewRecord movieViewOrDefault(double frame);

// Field of view step: logarithmic below 0.1 degree, linear above; kept in [1e-7, 179.9].
void stepFovy(double* fovyValue, double delta);

// GLUT reshape callback of the main window.
void reshape(int width, int height);

// Small helpers without callers in the viewer.
void rotatePointAbout(const float m[16], float p[3], float cx, float cy, float cz);
void clearModelviewTranslation();
void lookAtMatrix(const double dir[3], const double up[3]);
void applyMovieViewAt(double frame);
double rampWeight(double x, double a, double b, double c, double d);
double clampLerp(double x, double a, double b, double low, double high);
