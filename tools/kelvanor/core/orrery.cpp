/*
 * Draws the planets and the Earth with fixed-function OpenGL, in scene units of 10^logScale
 * metres. With an ephemeris, each frame shows optional labelled markers, fading trails of past
 * positions and a textured Earth lit from the Sun's direction; without one, fixed circular orbits
 * stand in. Body positions arrive in metres and pass through orreryScenePosition, which shortens
 * them by the scale and caps the distance. Both paths draw in equatorial coordinates under one
 * rotation into the galactic frame. The drawing functions hand depth function, lighting and line
 * width on to one another, so their order matters.
 */
#include "tools/kelvanor/core/orrery.h"

#include "common_package/glm/src/glm.h"
#include "tools/kelvanor/core/ephemeris.h"
#include "tools/kelvanor/core/overlays.h"
#include "tools/kelvanor/core/scene.h"
#include "tools/kelvanor/core/viewerstate.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

const char planetNames[kNumPlanets][kPlanetNameSize] = {"Mercury", "Venus",  "Earth",   "Mars", "Jupiter",
                                                        "Saturn",  "Uranus", "Neptune", "Pluto"};

const float planetColors[kNumPlanets][3] = {
    {0.4f, 0.9f, 0.7f}, {0.8f, 0.8f, 0.3f}, {0.5f, 0.5f, 1.0f}, {1.0f, 0.5f, 0.1f}, {1.0f, 0.8f, 0.1f},
    {0.9f, 0.9f, 0.6f}, {0.2f, 0.7f, 0.9f}, {0.3f, 0.3f, 1.0f}, {0.6f, 0.2f, 0.8f},
};

namespace {

constexpr double kPi = 3.14159265358979323846;
// Log10 cap on the drawn distance: at 3.5 nothing goes beyond about 3162 scene units, however
// small the scale.
constexpr double kMaxSceneLogDistance = 3.5;
constexpr double kColourFactor = 0.9;

const double kOrbitRadii[kNumPlanets] = {5.791e10, 1.082e11, 1.496e11, 2.2794e11, 7.7833e11,
                                         1.427e12, 2.871e12, 4.504e12, 5.9135e12};

// Longest trail step of each planet in days: a fraction of its period, so fast planets keep
// round trails.
const double kMaxTrailStep[kNumPlanets] = {2, 8, 8, 8, 32, 128, 128, 512, 512};

// The galactic rotation, as single-precision degrees about z, x and z.
const float kRotZ1 = 32.93137741f;
const float kRotX = -62.88217926f;
const float kRotZ2 = 77.14166260f;

// OpenGL multiplies each rotation on the right, so a vertex is turned by kRotZ2 first and kRotZ1
// last. equatorialToGalactic builds the same product, and the two must change together.
void applyGalacticRotation()
{
    glRotated(kRotZ1, 0.0, 0.0, 1.0);
    glRotated(kRotX, 1.0, 0.0, 0.0);
    glRotated(kRotZ2, 0.0, 0.0, 1.0);
}

// m := m * r for 3 x 3 row-major matrices.
void multiply(double m[3][3], const double r[3][3])
{
    // The product is gathered in a temporary because each row of m is still being read while its
    // new values are formed.
    double out[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = m[i][0] * r[0][j] + m[i][1] * r[1][j] + m[i][2] * r[2][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = out[i][j];
}

void rotationAbout(int axis, double degrees, double r[3][3])
{
    const double a = degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    // The two other axes in cyclic order, which keeps the rotation right-handed like glRotated:
    // axis 0 gives u = 1 and v = 2, axis 2 gives u = 0 and v = 1.
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = i == j ? 1.0 : 0.0;
    r[u][u] = c;
    r[u][v] = -s;
    r[v][u] = s;
    r[v][v] = c;
}

double computeLogRadius(int i) { return std::log10(kOrbitRadii[i]); }

// The planet's position at t in the orrery's (equatorial) scene coordinates; false when the
// ephemeris has no data for that date.
bool planetAt(int planet, std::time_t t, double logScale, double out[3], double* d)
{
    double pos[3];
    if (!ephemeris || ephemeris->getPosition(planet, t, pos) != 0)
        return false;
    *d = orreryScenePosition(PowerVec{pos[0], pos[1], pos[2], 0.0}, logScale, out);
    return true;
}

// Leaves a direction in x, y, z and the log10 of the distance in p, the form drawEarth is given.
// As in planetAt, the output is untouched on failure.
bool normalisedPosition(int body, std::time_t t, PowerVec* out)
{
    double pos[3];
    if (!ephemeris || ephemeris->getPosition(body, t, pos) != 0)
        return false;
    *out = PowerVec{pos[0], pos[1], pos[2], 0.0};
    powerVecNormalize(powerVecData(*out));
    return true;
}

void drawPlanetMarker(int i, std::time_t t, double logScale)
{
    double at[3], d;
    if (!planetAt(i, t, logScale, at, &d))
        return;
    const float* c = planetColors[i];
    glColor4f(static_cast<float>(kColourFactor * c[0]), static_cast<float>(kColourFactor * c[1]),
              static_cast<float>(kColourFactor * c[2]), 1.0f);
    const double size = planetMarkerSize(d, fovy, textLabelSize);
    glDepthFunc(GL_LESS);
    glPushMatrix();
    glTranslated(at[0], at[1], at[2]);
    glutWireCube(size);
    drawBillboardText(planetNames[i], static_cast<float>(size * 0.012), 1, 2);
    // The depth test stays at GL_ALWAYS on return; drawPlanetTrail, which drawOrrery calls next,
    // sets it back to GL_LESS.
    glDepthFunc(GL_ALWAYS);
    glPopMatrix();
}

// Dates the ephemeris does not cover are left out of the strip.
void drawPlanetTrail(int i, std::time_t t, double logScale)
{
    const OrbitTrail trail = orbitTrail(i, orbitLength);
    // Opacity falls evenly from 1 at the present position to 0.5 at the oldest point. An empty
    // trail has no steps to divide by, so it takes no fade.
    const double fade = trail.count > 0 ? 0.5 / trail.count : 0.0;
    const float* c = planetColors[i];
    glDepthFunc(GL_LESS);
    glBegin(GL_LINE_STRIP);
    double alpha = 1.0;
    std::time_t when = t;
    for (int k = 0; k <= trail.count; ++k) {
        double at[3], d;
        if (planetAt(i, when, logScale, at, &d)) {
            glColor4d(kColourFactor * c[0], kColourFactor * c[1], kColourFactor * c[2], alpha);
            glVertex3dv(at);
        }
        // Opacity and time advance even when a date was skipped, so the remaining points keep
        // their proper fade; the strip joins the neighbours of the gap with a straight line.
        alpha -= fade;
        when -= trail.stepSeconds;
    }
    glEnd();
}

}  // namespace

// Filled from kOrbitRadii during dynamic initialisation, so initialisers in other source files
// must not rely on it.
const double planetLogRadii[kNumPlanets] = {computeLogRadius(0), computeLogRadius(1), computeLogRadius(2),
                                            computeLogRadius(3), computeLogRadius(4), computeLogRadius(5),
                                            computeLogRadius(6), computeLogRadius(7), computeLogRadius(8)};

const double planetInclinations[kNumPlanets] = {7.0, 3.4, 0.0, 1.9, 1.3, 2.5, 0.8, 1.8, 17.1};

void equatorialToGalactic(const double in[3], double out[3])
{
    double m[3][3], r[3][3];
    rotationAbout(2, kRotZ1, m);
    rotationAbout(0, kRotX, r);
    multiply(m, r);
    rotationAbout(2, kRotZ2, r);
    multiply(m, r);
    for (int i = 0; i < 3; ++i)
        out[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2];
}

double orreryScenePosition(PowerVec metres, double logScale, double out[3])
{
    PowerVec v = metres;
    powerVecNormalize(powerVecData(v));
    // Dividing by the scale is a subtraction of logarithms. For 1.496e11 m, p is about 11.175;
    // with logScale 10, d is 1.175 and the body lies 14.96 units from the origin.
    double d = v.p - logScale;
    if (d > kMaxSceneLogDistance)
        d = kMaxSceneLogDistance;
    const double r = std::pow(10.0, d);
    out[0] = v.x * r;
    out[1] = v.y * r;
    out[2] = v.z * r;
    // The capped value is returned, so a marker is sized for where it is drawn, not for its true
    // distance.
    return d;
}

// Aims at 50 steps, but no shorter than a day and no longer than the planet's limit. A length of
// 365 days gives 7.3 days a step, which planet 0 cuts to 2, so it takes 183 steps. A planet index
// outside the table gets no upper limit.
OrbitTrail orbitTrail(int planet, double orbitLength)
{
    double s = orbitLength / 50.0;
    if (s < 1.0)
        s = 1.0;
    if (planet >= 0 && planet < kNumPlanets && s > kMaxTrailStep[planet])
        s = kMaxTrailStep[planet];
    OrbitTrail trail;
    trail.stepDays = s;
    trail.stepSeconds = static_cast<long>(s * 86400.0);
    // Rounding up lets the trail overshoot the length by less than one step. A zero or negative
    // length gives count 0, and drawPlanetTrail then emits just the present point.
    trail.count = orbitLength > 0.0 ? static_cast<int>(std::ceil(orbitLength / s)) : 0;
    return trail;
}

// Grows with distance and field of view, so a marker keeps its apparent size seen from the origin.
// With d = 1, a 60 degree view and label size 1, the result is 10 / 40 = 0.25.
double planetMarkerSize(double d, double fovyDegrees, double labelSize)
{
    return std::pow(10.0, d) * (fovyDegrees / 60.0) / 40.0 * labelSize;
}

double earthTurnAngle(const std::tm& utc, const double lightDir[3])
{
    const double hours = utc.tm_hour + utc.tm_min / 60.0 + utc.tm_sec / 3600.0;
    // The clock contributes 15 degrees an hour, and the Sun's direction in the xy plane is taken
    // off. At 18:00 UTC with light along (0, -1, 0), that is 270 - 90 = 180 degrees.
    return hours * 15.0 - std::atan2(-lightDir[1], lightDir[0]) * 180.0 / kPi;
}

double earthScale(double logScale, int enlarged)
{
    // Works in logarithms: 1.2756e7 m divided by 10^logScale, with 3 added to the exponent for a
    // thousandfold enlargement. At logScale 7 the results are 1.2756 and 1275.6.
    return std::pow(10.0, std::log10(1.2756) + 7.0 - logScale + (enlarged ? 3.0 : 0.0));
}

void drawSolarSystem(double logScale, int flags, double frame)
{
    if (ephemeris)
        drawOrrery(logScale);
    else
        drawPlanetOrbits(logScale);
}

void drawPlanetOrbits(double logScale)
{
    glPushMatrix();
    applyGalacticRotation();
    // These bits cover neither the line width nor the depth function, which is why both are reset
    // by hand at the end.
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_TEXTURE_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glLineWidth(2.0f);
    glEnable(GL_BLEND);
    glEnable(GL_COLOR_MATERIAL);
    glDepthFunc(GL_LEQUAL);
    for (int i = 0; i < kNumPlanets; ++i) {
        const double r = std::pow(10.0, planetLogRadii[i] - logScale);
        const float* c = planetColors[i];
        glColor4f(0.6f * c[0], 0.6f * c[1], 0.6f * c[2], 0.4f);
        glPushMatrix();
        // The loop below draws a unit circle in 2 degree steps; this scale turns it into the
        // orbit. Unlike orreryScenePosition, no distance cap applies here.
        glScaled(r, r, r);
        glRotated(planetInclinations[i], 1.0, 0.0, 0.0);
        glBegin(GL_LINE_LOOP);
        for (int k = 0; k < 180; ++k) {
            const double a = 2.0 * kPi * k / 180.0;
            glVertex3d(std::cos(a), std::sin(a), 0.0);
        }
        glEnd();
        glPopMatrix();
    }
    glDepthFunc(GL_LESS);
    glPopAttrib();
    glDisable(GL_LINE_STIPPLE);
    glLineWidth(1.0f);
    glPopMatrix();
}

void drawOrrery(double logScale)
{
    // Read once per frame, so markers, trails and the Earth all show the same instant.
    const std::time_t t = static_cast<std::time_t>(orreryClockTime(static_cast<std::int64_t>(std::time(nullptr))));

    glPushMatrix();
    applyGalacticRotation();
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_TEXTURE_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glLineWidth(1.5f);
    glEnable(GL_BLEND);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_DEPTH_TEST);

    for (int i = 0; i < kNumPlanets; ++i) {
        if (showPlanetLabels)
            drawPlanetMarker(i, t, logScale);
        drawPlanetTrail(i, t, logScale);
    }

    PowerVec earth, sun;
    // The Earth needs both positions, since its lighting and turn come from the direction to the
    // Sun; if either is missing it is left out.
    if (normalisedPosition(kEarthBody, t, &earth) && normalisedPosition(kSunBody, t, &sun)) {
        glDepthFunc(GL_LESS);
        drawEarth(earth, sun, t);
    }

    glPopAttrib();
    glDisable(GL_LINE_STIPPLE);
    glLineWidth(1.0f);
    glPopMatrix();
}

void drawEarth(PowerVec earthPos, PowerVec sunPos, std::time_t t)
{
    PowerVec toSun = powerVecSub(sunPos, earthPos);
    powerVecNormalize(powerVecData(toSun));
    const float light[4] = {static_cast<float>(toSun.x), static_cast<float>(toSun.y), static_cast<float>(toSun.z),
                            0.0f};
    const double lightDir[3] = {toSun.x, toSun.y, toSun.z};

    // The turn comes from the UTC clock; without it the Earth is not drawn rather than drawn
    // facing a wrong side to the Sun.
    std::tm utc{};
    if (t < 0 || !gmtime_r(&t, &utc)) {
        std::fprintf(stderr, "The time given to drawEarth is too old...\n");
        // Returning here is balanced because no matrix has been pushed yet.
        return;
    }
    const double turn = earthTurnAngle(utc, lightDir);

    double at[3];
    orreryScenePosition(earthPos, currLogScale, at);
    const double s = earthScale(currLogScale, showEarth1000x);

    glPushMatrix();
    glTranslated(at[0], at[1], at[2]);
    // OpenGL transforms a light position by the matrix current at this call. Set before the
    // Earth's own rotations, the light stays fixed towards the Sun; set after them, it would turn
    // with the globe. The zero w makes it directional, so the translation has no effect.
    glLightfv(GL_LIGHT3, GL_POSITION, light);
    glColor4f(0.8f * 0.5f, 0.8f * 0.5f, 0.8f * 1.0f, 0.8f);
    glScaled(s, s, s);
    glPushMatrix();
    // Carries the model's y axis onto the equatorial z axis, so the turn about y that follows
    // spins the globe about its pole.
    glRotated(90.0, 1.0, 0.0, 0.0);
    glRotated(turn, 0.0, 1.0, 0.0);
    glPushMatrix();
    glScaled(2.0, 2.0, 2.0);
    drawAxes(0, nullptr, 1.0f);
    glPopMatrix();

    glEnable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glEnable(GL_LIGHT3);
    glPushMatrix();
    if (earthModel)
        glmDraw(earthModel, GLM_SMOOTH | GLM_TEXTURE | GLM_MATERIAL);
    // The next two shells are added to the surface colour rather than covering it. The night shell
    // is drawn with the Sun light off, so its brightness does not depend on the Sun's direction.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_LIGHT3);
    // Each shell is slightly larger than the last, the clouds ending at about 1.002, because
    // GL_LESS rejects fragments at equal depth.
    glScaled(1.001, 1.001, 1.001);
    if (earthNightModel)
        glmDraw(earthNightModel, GLM_SMOOTH | GLM_TEXTURE | GLM_COLOR);
    glEnable(GL_LIGHT3);
    glScaled(1.001, 1.001, 1.001);
    if (earthCloudModel)
        glmDraw(earthCloudModel, GLM_SMOOTH | GLM_TEXTURE | GLM_MATERIAL);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPopMatrix();

    glDisable(GL_LIGHT3);
    glEnable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
    // The grid has its poles on z. This second quarter turn leaves its negative z pointing to
    // scene north, which is why drawEarthGrid puts the N labels at negative z.
    glRotated(90.0, 1.0, 0.0, 0.0);
    drawEarthGrid(0, currLogScale);
    glPopMatrix();
    glPopMatrix();
}

// The line loop closes itself, so the first point is not repeated. With n of zero or less nothing
// is drawn.
void drawCircle(double radius, int n)
{
    glBegin(GL_LINE_LOOP);
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * kPi * k / n;
        glVertex3d(radius * std::cos(a), radius * std::sin(a), 0.0);
    }
    glEnd();
}

void drawEarthGrid(int withLabels, double logScale)
{
    const double tilt = 23.5 * kPi / 180.0;
    glDisable(GL_LIGHTING);
    glLineWidth(1.0f);
    glColor4f(0.8f, 0.8f, 0.2f, 0.4f);
    glPushAttrib(GL_CURRENT_BIT);
    myGlutWireSphere(1.01f, 24, 12);
    glLineWidth(4.0f);
    glColor4f(0.8f, 0.2f, 0.2f, 0.4f);
    drawCircle(1.02, 24);
    glLineWidth(3.0f);
    glPushMatrix();
    glColor4f(0.2f, 0.2f, 0.8f, 0.4f);
    // Circles at latitude 23.5 degrees: height 0.399 and radius 0.926, about 1.008 from the centre
    // and so just clear of the unit globe. The next translation is relative, hence twice the
    // height downwards.
    glTranslated(0.0, 0.0, std::sin(tilt));
    drawCircle(1.01 * std::cos(tilt), 24);
    glTranslated(0.0, 0.0, -2.0 * std::sin(tilt));
    drawCircle(1.01 * std::cos(tilt), 24);
    glPopMatrix();
    glLineWidth(1.0f);
    glPopAttrib();

    if (withLabels) {
        double m[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        // The eye in this frame: minus the transposed rotation times the translation.
        double eye[4];
        // The matrix is column-major, so m[4 * i] starts column i, and its product with the
        // translation applies the transpose.
        for (int i = 0; i < 3; ++i)
            eye[i] = -(m[4 * i] * m[12] + m[4 * i + 1] * m[13] + m[4 * i + 2] * m[14]);
        eye[3] = logScale;
        powerVecNormalize(eye);
        // After normalising, eye[3] is the log10 of the eye's distance in metres. At 7 with a 60
        // degree view the size is 0.0004, and each further power of ten divides it by ten.
        const float size = static_cast<float>(std::pow(10.0, 7.0 - eye[3]) * (fovy * 0.0004 / 60.0));
        glLineWidth(1.5f);
        glColor4f(0.8f, 0.8f, 0.2f, 0.8f);
        char text[32];
        for (int lat = -90; lat <= 90; lat += 15) {
            if (lat == 0)
                std::snprintf(text, sizeof text, "0");
            else
                std::snprintf(text, sizeof text, lat > 0 ? "N%d" : "S%d", std::abs(lat));
            glPushMatrix();
            glRotated(lat, 0.0, -1.0, 0.0);
            glTranslated(-1.05, 0.0, 0.0);
            drawBillboardText(text, size, 2, 0);
            glPopMatrix();
        }
        // Starts at -165 because -180 would fall on the same meridian as 180.
        for (int lon = -165; lon <= 180; lon += 15) {
            if (lon == 0 || lon == 180)
                std::snprintf(text, sizeof text, "%d", lon);
            else
                std::snprintf(text, sizeof text, lon > 0 ? "W%d" : "E%d", std::abs(lon));
            glPushMatrix();
            glRotated(lon, 0.0, 0.0, 1.0);
            glTranslated(-1.05, 0.0, 0.0);
            drawBillboardText(text, size, 2, 0);
            glPopMatrix();
        }
    }
    // Lighting is left on and lines wide for the caller; drawOrrery undoes both with its
    // glPopAttrib and final glLineWidth.
    glEnable(GL_LIGHTING);
    glLineWidth(3.0f);
}
