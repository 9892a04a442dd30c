// The scene's frame: the star catalogue's layers, the grids and cubes, the registration and
// measurement overlays and the screen texts, in their fixed order.

#include "common_package/glm/src/glm.h"
#include "common_package/particle/src/particle.h"
#include "foundation/helpers.h"
#include "starlist/starlist.h"
#include "tools/kelvanor/core/measurement.h"
#include "tools/kelvanor/core/orrery.h"
#include "tools/kelvanor/core/overlays.h"
#include "tools/kelvanor/core/picked.h"
#include "tools/kelvanor/core/scene.h"
#include "tools/kelvanor/core/viewerstate.h"
#include "tools/kelvanor/panel/panel.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Screen texts are formatted into buffers of this size; the panel texts they hold are shorter.
constexpr int kLineSize = 2 * kPanelTextSize;

// GCC does not accept this attribute on a definition, so a separate declaration carries it. It
// lets the compiler check the arguments against the format.
std::string formatLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatLine(const char* format, ...)
{
    // Longer results are cut to kLineSize - 1 characters rather than overflowing the buffer.
    char line[kLineSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

// Window pixels with y down, unlit and untextured, for the two-dimensional overlays.
void beginPixelOverlay()
{
    // Both matrices are pushed here and popped in endPixelOverlay, so the two calls must be
    // paired, with no early return between them. Passing the height as the bottom edge is what
    // turns y downwards.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, windowWidth, windowHeight, 0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
}

// Switches lighting and texturing on rather than restoring earlier values, so it suits callers
// that had both enabled. The modelview stays the current matrix mode. The depth test and depth
// mask are left to the caller.
void endPixelOverlay()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
}

// Draws one pixel outside the rectangle so that its content stays uncovered: x = 20 with w = 25
// covers pixels 20 to 44, and the lines run at 19 and 45.
void outlineLoop(const DragRect& r)
{
    glBegin(GL_LINE_LOOP);
    glVertex2i(r.x - 1, r.y - 1);
    glVertex2i(r.x + r.w, r.y - 1);
    glVertex2i(r.x + r.w, r.y + r.h);
    glVertex2i(r.x - 1, r.y + r.h);
    glEnd();
}

// The photo direction of texture coordinates (u, v): regMatrix (u, v, 1).
void photoDirection(double u, double v, double out[3])
{
    // The third column alone is the direction of (0, 0), and the first two columns are the steps
    // along u and v; corner (1, 0) is column 0 plus column 2. The result is not normalised.
    for (int r = 0; r < 3; ++r)
        out[r] = regMatrix[r][0] * u + regMatrix[r][1] * v + regMatrix[r][2];
}

// The modelview with its translation removed: directions around the eye.
void loadRotationOnly()
{
    // GL stores matrices by column, so elements 12 to 14 hold the translation. This overwrites the
    // current matrix, so the caller pushes it before and pops it after.
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    m[12] = m[13] = m[14] = 0.0;
    glLoadMatrixd(m);
}

// Power-of-ten cubes around the picked star, when it is near enough to be seen in them.
void drawCubesAtPickedStar(double logScale)
{
    // Distance in units of the current scale: exponent 17.0 at log scale 16.5 gives 10^0.5, about
    // 3.16. The negated comparison also turns away a NaN.
    const double d = std::pow(10.0, pickedStar.pos.p - logScale);
    if (!(d < 10.0))
        return;
    double dir[3] = {pickedStar.pos.x, pickedStar.pos.y, pickedStar.pos.z};
    const double len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    // Only the exponent sets the distance; the length of the x, y, z part is divided out. The
    // check avoids dividing by zero for a star at the origin, whose cubes are then drawn there.
    if (len > 0.0)
        for (double& c : dir)
            c = c / len * d;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glPushMatrix();
    glTranslated(dir[0], dir[1], dir[2]);
    if (showMeterCubes)
        drawMeterCubes();
    if (showParsecCubes)
        drawParsecCubes();
    glPopMatrix();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
}

}  // namespace

// Bits 2 and 4 exclude each other, and 32 is always set. With the start-up defaults, colour map
// and textures both on, the result is 2 + 32 + 16 = 50. The image comparison in drawScene uses the
// same flags as the visible stars.
int sceneStarFlags()
{
    return (showColorMap ? 2 : 4) | 32 | (showTexturedStars ? 16 : 0);
}

bool pickedStarMarksShown()
{
    // Before the fit the registration labels stand alone, unless the picked star fills every
    // slot.
    if (!showRegLabels || imageRegistered)
        return true;
    // strtol yields 0 for a text without a leading number, and 0 is also the number of an empty
    // slot.
    const long hd = std::strtol(hdNumberText, nullptr, 10);
    return hd == corrStar1.hd && hd == corrStar2.hd && hd == corrStar3.hd;
}

bool solarSystemInScale(double logScale) { return logScale < 18.0; }

bool sunInScale(double logScale) { return logScale >= 5.0 && logScale <= 15.0; }

// Each differing mirror is overwritten as it is found, so a second call with unchanged view values
// returns false and the panel is not refreshed on every frame.
bool syncPanelMirrors(double logScale)
{
    bool changed = false;
    // The spinner holds a float, so the scale is narrowed before it is compared.
    const float scale = static_cast<float>(logScale);
    if (std::fabs(scale - logScaleSpinner) > 1e-5f) {
        changed = true;
        logScaleSpinner = scale;
    }
    // Integer flags need an exact match, unlike the numbers, whose small tolerance absorbs float
    // rounding.
    auto mirror = [&changed](int& panel, int flag) {
        if (panel != flag) {
            changed = true;
            panel = flag;
        }
    };
    mirror(panelShowAxes, showAxes);
    mirror(panelShowMeterCubes, showMeterCubes);
    mirror(panelShowParsecCubes, showParsecCubes);
    mirror(panelShowFrameNumber, showFrameNumber);
    if (std::fabs(fovySpinner - fovy) > 1e-5) {
        changed = true;
        fovySpinner = static_cast<float>(fovy);
    }
    // The aspect is mirrored only while it is fixed; otherwise the spinner keeps its last value.
    if (fixAspect && std::fabs(aspectSpinner - aspect) > 1e-5) {
        changed = true;
        aspectSpinner = static_cast<float>(aspect);
    }
    return changed;
}

std::int64_t orreryClockTime(std::int64_t nowSeconds)
{
    // Dividing by 24.0 keeps fractions of a day: 1 day and 6 hours make 1.25 * 86400 = 108000
    // seconds. Negative offsets move the clock back.
    return nowSeconds + static_cast<std::int64_t>((orreryDays + orreryHours / 24.0) * 86400.0);
}

TimeZoneTexts timeZoneTexts(std::int64_t t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm utc{}, local{};
    gmtime_r(&tt, &utc);
    localtime_r(&tt, &local);
    // localtime_r need not set the globals timezone and tzname, so tzset fills them before they
    // are read below.
    tzset();
    char text[64];
    // The standard text form ends with a line break, which is no part of the drawn line.
    auto standardForm = [&text](const std::tm& tm) {
        asctime_r(&tm, text);
        std::string s = text;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        return s;
    };
    TimeZoneTexts texts;
    texts.gmt = "GMT: " + standardForm(utc);
    texts.local = "Local: " + standardForm(local);
    const long west = timezone;
    // timezone counts seconds west of Greenwich, so the sign is turned: -3600 gives 1 and prints
    // as "(+1)", while 18000 gives -5 and prints as "(-5)". The plus has to come from the format,
    // since %d prints only a minus. Integer division drops part hours, so -19800 gives 5.
    const int hoursEast = static_cast<int>(-west / 3600);
    if (west < 0)
        texts.zone = formatLine("TimeZone: %s (+%d)", tzname[0], hoursEast);
    else
        texts.zone = formatLine("TimeZone: %s (%d)", tzname[0], hoursEast);
    return texts;
}

// 12.51 gives 12 units, 30 minutes and about 36 seconds. The sign is lost, so a caller that needs
// it must look at the value itself.
Sexagesimal splitSexagesimal(double value)
{
    const double a = std::fabs(value);
    Sexagesimal s;
    s.units = static_cast<int>(a);
    const double minutes = (a - s.units) * 60.0;
    s.minutes = static_cast<int>(minutes);
    s.seconds = (minutes - s.minutes) * 60.0;
    return s;
}

// Returns six lines, or seven for a star with planets. drawStarInfoText sizes its box for exactly
// these counts, so a line added here needs more height there and in starInfoExtraHeight.
std::vector<std::string> starInfoLines()
{
    std::vector<std::string> lines;
    lines.push_back(formatLine("BV: %s", bvText));
    lines.push_back(formatLine("Sp: %s", spTypeText));
    if (!showRaDec) {
        lines.push_back(formatLine("Gal L: %s", galLText));
        lines.push_back(formatLine("Gal B: %s", galBText));
    } else {
        // In this mode galLText and galBText are shown as right ascension and declination. The
        // text is printed as it stands, and its parsed value supplies the three parts in brackets.
        const Sexagesimal ra = splitSexagesimal(std::atof(galLText));
        lines.push_back(formatLine("RA: %s (%d %d %.1f)", galLText, ra.units, ra.minutes, ra.seconds));
        const double decValue = std::atof(galBText);
        const Sexagesimal dec = splitSexagesimal(decValue);
        // The sign comes from the whole value, because the units alone cannot carry it: -0.5
        // splits into 0, 30 and 0.0 and must print as "(-0 30 0.0)".
        lines.push_back(formatLine(decValue < 0.0 ? "Dec: %s (-%d %d %.1f)" : "Dec: %s (+%d %d %.1f)", galBText,
                                   dec.units, dec.minutes, dec.seconds));
    }
    lines.push_back(formatLine("Dist: %.2f parsec", std::atof(distParsecText)));
    lines.push_back(formatLine("Dist: %.2f ly", std::atof(distLightYearText)));
    if (pickedStar.numPlanets > 0)
        lines.push_back(formatLine("Extrasolar planets: %d", pickedStar.numPlanets));
    return lines;
}

// Four lines per planet, which starInfoExtraHeight counts as 4 * 0.03 = 0.12.
std::vector<std::string> planetInfoLines(const ExtrasolarPlanet& planet)
{
    return {formatLine("mass: %.2f jupiter", planet.mass), formatLine("orbit period: %.2f d", planet.period),
            formatLine("semimajor: %.2f AU", planet.semiMajorAxis),
            formatLine("eccentricity: %.2f", planet.eccentricity)};
}

float starInfoExtraHeight(int numPlanets, int withPlanets)
{
    if (numPlanets <= 0)
        return 0.0f;
    // The 0.03 is the line that gives the number of planets. Two planets listed in full add 2 *
    // 0.12 + 0.03 = 0.27; without the list only 0.03 is added.
    return withPlanets ? numPlanets * 0.12f + 0.03f : 0.03f;
}

// Lays the frame down from background to foreground, so the order of the blocks matters. Apart
// from the pick pass, it answers the panel's pending requests first and ends by bringing the panel
// up to date. The blocks expect lighting, texturing and depth testing to be on, and those that
// switch them off put them back on.
void drawScene(double frame, int numFrames, int drawFlags, double logScale, int pick)
{
    // A pick pass answers no requests and draws none of the layers below.
    if (pick) {
        pickStarAt(pickX, pickY);
        return;
    }

    // The drawing area is the toolkit's free area when the panel is a sub-window; without it
    // the star drawing reads the GL viewport.
    int area[4] = {0, 0, -1, -1};
    panelViewportArea(area);
    const int areaW = area[2], areaH = area[3];

    // The panel's requests render into the back buffer and read it, before anything is drawn.
    if (measurePickedRequest || measureFileRequest || extractPickedRequest || extractFileRequest) {
        // One call serves all four requests, and then every flag is cleared. If several are set
        // together, extraction wins over measuring and the file wins over the picked star.
        const int extract = extractPickedRequest || extractFileRequest;
        const bool fromFile = measureFileRequest || extractFileRequest;
        measureStars(extract, fromFile ? hdFileText : nullptr);
        measurePickedRequest = measureFileRequest = extractPickedRequest = extractFileRequest = 0;
    }
    if (imageDiffRequest) {
        computeImageDiff(logScale, sceneStarFlags(), areaW, areaH, noiseCutoff);
        imageDiffRequest = 0;
    }
    // Comes after the comparison, so an export asked for in the same frame writes the new result.
    if (exportDiffRequest) {
        exportImageDiff();
        exportDiffRequest = 0;
    }
    if (jitterRequest) {
        // The comparison block above has already run, so the request set here is answered in the
        // next frame. jitterRequest stays set until jitterTexCoord returns 0, which gives one
        // trial per frame.
        if (jitterTexCoord())
            imageDiffRequest = 1;
        else
            jitterRequest = 0;
    }

    if (showMilkyWay && milkyWayModel) {
        // Centred on the eye: only the camera's rotation turns it.
        glDepthMask(GL_FALSE);
        // Depth writes are off during this block, so the sky image cannot hide anything drawn
        // later, however near its surface is to the eye.
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        loadRotationOnly();
        glDisable(GL_LIGHTING);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glmDrawOpacity(milkyWayModel, GLM_TEXTURE | GLM_COLOR, milkyWayAlpha);
        glEnable(GL_LIGHTING);
        glPopMatrix();
        glDepthMask(GL_TRUE);
    }

    // One call covers both the photo and the registration marks; drawRegisteredImage tests the two
    // flags again to decide which parts to draw.
    if (showImage || showRegLabels)
        drawRegisteredImage(imageOpacity);
    if (showExamineWindows)
        drawExamineWindows();

    const int starFlags = sceneStarFlags();
    if (showMST && starList)
        starList->drawMST(logScale, starFlags);
    if (showStars && starList)
        starList->drawStars(logScale, starFlags, areaW, areaH);
    if (showDistErrorBars && starList)
        starList->drawStarDistErr(logScale);
    // When only the picked star's constellation is wanted, nothing is drawn until a star has been
    // picked.
    if (starList && (showConstellationLines || showConstellationNames || showConstellationBounds) &&
        (!showPickedConstellationOnly || starPicked)) {
        char only[sizeof pickedStar.constellName + 1];
        // The name may fill its whole field without a terminating zero, so strnlen and the
        // precision keep the read inside the field. The extra byte in the buffer leaves room for
        // the terminator.
        std::snprintf(only, sizeof only, "%.*s", static_cast<int>(strnlen(pickedStar.constellName, sizeof pickedStar.constellName)),
                      pickedStar.constellName);
        glLineWidth(1.5f);
        glColor4f(0.7f, 0.7f, 0.3f, 0.6f);
        starList->drawConstellations(logScale, showConstellationLines, showConstellationNames,
                                     showConstellationBounds, showPickedConstellationOnly ? only : nullptr, nullptr, 0);
        glLineWidth(1.0f);
    }
    if (showVelocityTrails && starList) {
        glLineWidth(1.5f);
        starList->drawStarVelocities(logScale, trailLength, showVelocityErrors, velocityErrScale, -1);
        glLineWidth(1.0f);
    }

    if (showEquatorialGrid)
        drawSkyGrid(1, showGridDetail);
    if (showGalacticGrid)
        drawSkyGrid(2, showGridDetail);

    // The same choice of name is used for the picked star, its planets and all other planets, so
    // their labels agree.
    const int labelMode = showCommonName ? 1 : 2;
    if (starList && starPicked && pickedStarMarksShown()) {
        glColor4f(0.8f, 0.8f, 0.8f, 1.0f);
        starList->drawLabelOfStar(&pickedStar, logScale, labelMode, showPickedErrorBars);
        if (pickedStar.numPlanets > 0) {
            glColor4f(0.4f, 0.4f, 0.6f, 0.7f);
            starList->drawPlanetOfStar(&pickedStar, logScale, labelMode);
        }
    }
    if (starList && showExoplanets) {
        glColor4f(0.4f, 0.4f, 0.6f, 0.7f);
        // Switching star names off passes mode 0 here, while the planets of the picked star above
        // keep labelMode.
        starList->drawAllPlanets(logScale, showStarName ? labelMode : 0);
    }
    if (starList && showAnchor) {
        glColor4f(0.8f, 0.8f, 0.2f, 1.0f);
        starList->drawLabel(&anchorStar, logScale, anchorLabel, 0);
    }

    if (cubeAtPickedStar)
        drawCubesAtPickedStar(logScale);

    // The solar system and the Sun have separate limits: at log scale 16 the planets are still
    // drawn, but the Sun's particles are not.
    if (showSolarSystem && solarSystemInScale(logScale)) {
        glDepthMask(GL_TRUE);
        drawSolarSystem(logScale, drawFlags, frame);
    }
    if (showSun && sunInScale(logScale) && sunParticles) {
        const float tune[4] = {1.0f, 1.0f, 1.0f, 0.4f};
        // The source colour is added at full strength and the background is dimmed by the
        // particle's alpha.
        sunParticles->renderBlended(15, logScale - 0.2, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, tune);
    }

    if (showImageOverlay)
        drawRegistrationOverlay();

    // The texts come last and without a depth test, so no star or planet can cover them.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    if (showOrreryClock)
        drawTimeZoneText();
    if (showStarInfo)
        drawStarInfoText(showPlanetInfo ? 1 : 0);
    if (viewLocked) {
        glLineWidth(1.5f);
        glColor4f(0.8f, 0.8f, 0.7f, 0.8f);
        drawScreenText("[View Locked]", 0.03f, 0.06f, 0.0003f, 1, 0);
        glLineWidth(1.0f);
    }
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);

    // At most one panel refresh per frame, however many values changed.
    if (syncPanelMirrors(logScale))
        resyncPanel();
}

// The photo and its marks are placed as directions around the eye, so moving the camera without
// turning it leaves them in place. regMatrix carries the registration, and the correspondence
// points go through the same matrix as the corners.
void drawRegisteredImage(float opacity)
{
    double corners[4][3], corr[3][3];
    // The corners go round the edge of the photo, not row by row. Both the line loop and the
    // triangle fan below rely on that order.
    const double cornerUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        photoDirection(cornerUV[i][0], cornerUV[i][1], corners[i]);
    photoDirection(corrU1, corrV1, corr[0]);
    photoDirection(corrU2, corrV2, corr[1]);
    photoDirection(corrU3, corrV3, corr[2]);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    loadRotationOnly();

    if (showRegLabels) {
        glColor4f(0.8f, 0.8f, 0.2f, 1.0f);
        if (starList) {
            // Empty slots have HD number 0 and are passed over, so labels appear one by one as the
            // slots are filled.
            for (const StarObj* c : {&corrStar1, &corrStar2, &corrStar3})
                if (c->hd > 0)
                    starList->drawLabelOfStar(c, currLogScale, showCommonName ? 1 : 2, 0);
        }
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glColor4f(0.8f, 0.8f, 0.2f, 1.0f);
        glBegin(GL_LINE_LOOP);
        for (const double* c : corners)
            glVertex3dv(c);
        glEnd();
        glColor4f(0.8f, 0.2f, 0.2f, 1.0f);
        glBegin(GL_LINE_LOOP);
        for (const double* c : corr)
            glVertex3dv(c);
        glEnd();
        glEnable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
    }

    if (showImage && photoTexture != 0) {
        // Modulation multiplies each texel by the current colour; white with alpha set to opacity
        // therefore keeps the photo's colours and changes only its transparency.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, photoTexture);
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glColor4f(1.0f, 1.0f, 1.0f, opacity);
        // The photo writes no depth, so the stars drawn after it are not hidden behind it.
        glDepthMask(GL_FALSE);
        glBegin(GL_TRIANGLE_FAN);
        for (int i = 0; i < 4; ++i) {
            glTexCoord2dv(cornerUV[i]);
            glVertex3dv(corners[i]);
        }
        glEnd();
        glEnable(GL_LIGHTING);
        glDepthMask(GL_TRUE);
    }

    glPopMatrix();
}

// Mode 1 stands for the whole rectangle, 2 to 5 for a corner and 6 to 9 for an edge; any other
// mode draws nothing. It expects the pixel coordinates set up by beginPixelOverlay.
void drawExamineRect(DragRect r)
{
    glColor4f(1.0f, 0.5f, 0.5f, 1.0f);
    const int left = r.x - 1, top = r.y - 1, right = r.x + r.w, bottom = r.y + r.h;
    if (r.mode == 1) {
        glLineWidth(3.0f);
        outlineLoop(r);
    } else if (r.mode >= 2 && r.mode <= 5) {
        // The rows follow the mode numbers: 2 is top left, 3 top right, 4 bottom left and 5 bottom
        // right. Reordering them would highlight a different corner from the one the mode names.
        const int corner[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
        glPointSize(8.0f);
        glBegin(GL_POINTS);
        glVertex2i(corner[r.mode - 2][0], corner[r.mode - 2][1]);
        glEnd();
    } else if (r.mode >= 6 && r.mode <= 9) {
        // Again in mode order: 6 top, 7 bottom, 8 left and 9 right.
        const int edge[4][4] = {{left, top, right, top},
                                {left, bottom, right, bottom},
                                {left, top, left, bottom},
                                {right, top, right, bottom}};
        const int* e = edge[r.mode - 6];
        glLineWidth(3.0f);
        glBegin(GL_LINES);
        glVertex2i(e[0], e[1]);
        glVertex2i(e[2], e[3]);
        glEnd();
    }
    // Point size and line width are GL state that outlives this call, so both go back to 1 for
    // whatever is drawn next.
    glPointSize(1.0f);
    glLineWidth(1.0f);
}

void drawExamineWindows()
{
    if (numExamineWindows <= 0)
        return;
    beginPixelOverlay();
    // Limits the loop to the array, even if the count is larger.
    const int n = numExamineWindows < kMaxExamineWindows ? numExamineWindows : kMaxExamineWindows;
    for (int i = 0; i < n; ++i) {
        const DragRect& r = examineWindows[i].rect;
        if (i == currentExamineWindow)
            glColor4f(0.9f, 0.9f, 0.4f, 1.0f);
        else
            glColor4f(0.7f, 0.7f, 0.7f, 1.0f);
        outlineLoop(r);
        char label[64];
        std::snprintf(label, sizeof label, "Examine window %d", i);
        drawGlutString(r.x, r.y - 8, label, GLUT_BITMAP_9_BY_15);
    }
    // Drawn after all the frames, so the highlight lies on top of them. The index is -1 when no
    // window is hovered, and the upper test keeps it within the windows just drawn.
    if (hoveredExamineWindow >= 0 && hoveredExamineWindow < n)
        drawExamineRect(examineWindows[hoveredExamineWindow].rect);
    endPixelOverlay();
}

void drawRegistrationOverlay()
{
    const DragRect r = overlayRect;
    beginPixelOverlay();
    // Keeps the flat overlay out of the depth buffer; it is switched back on before
    // endPixelOverlay, which does not touch it.
    glDepthMask(GL_FALSE);

    if (photoTexture != 0) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, photoTexture);
        glEnable(GL_TEXTURE_2D);
        glColor4f(1.0f, 1.0f, 1.0f, imageOpacity);
        glBegin(GL_TRIANGLE_FAN);
        glTexCoord2f(0, 0);
        glVertex2i(r.x, r.y);
        glTexCoord2f(1, 0);
        // The last pixel column is x + w - 1, so the photo fills the inside of the outline that
        // outlineLoop draws around it.
        glVertex2i(r.x + r.w - 1, r.y);
        glTexCoord2f(1, 1);
        glVertex2i(r.x + r.w - 1, r.y + r.h - 1);
        glTexCoord2f(0, 1);
        glVertex2i(r.x, r.y + r.h - 1);
        glEnd();
        glDisable(GL_TEXTURE_2D);
    }

    glColor4f(0.5f, 0.8f, 0.5f, 1.0f);
    outlineLoop(r);

    const float u[3] = {corrU1, corrU2, corrU3};
    const float v[3] = {corrV1, corrV2, corrV3};
    glPointSize(5.0f);
    for (int k = 1; k <= 3; ++k) {
        // Drag modes 10 to 12 belong to markers 1 to 3, following on from the rectangle modes 1 to
        // 9.
        if (r.mode == 9 + k)
            glColor4f(1.0f, 0.7f, 0.7f, 0.5f);
        else
            glColor4f(0.7f, 1.0f, 0.7f, 0.7f);
        // Texture coordinates are fractions of the rectangle: with x = 100, w = 200 and u = 0.25
        // the marker lies at 150. Moving or resizing the rectangle carries the markers along.
        const double mx = r.x + r.w * u[k - 1], my = r.y + r.h * v[k - 1];
        glBegin(GL_POINTS);
        glVertex2d(mx, my);
        glEnd();
        const char label[2] = {static_cast<char>('0' + k), '\0'};
        drawGlutString(static_cast<int>(mx - 4), static_cast<int>(my - 4), label, GLUT_BITMAP_9_BY_15);
    }
    glPointSize(1.0f);
    drawGlutString(r.x, r.y - 8, "Adjust texture coord. here:", GLUT_BITMAP_9_BY_15);
    // The marker modes are left out here because the loop above has already coloured the dragged
    // marker.
    if (r.mode >= 1 && r.mode <= 9)
        drawExamineRect(r);

    glDepthMask(GL_TRUE);
    endPixelOverlay();
}

void drawTimeZoneText()
{
    const TimeZoneTexts t = timeZoneTexts(orreryClockTime(static_cast<std::int64_t>(getTimeSec())));
    glLineWidth(1.5f);
    glColor4f(0.8f, 0.4f, 0.8f, 0.8f);
    // Moves the two left-hand lines up by 0.1 while the frame number is shown; the time zone on
    // the right stays where it is.
    const float o = showFrameNumber ? 0.1f : 0.0f;
    drawScreenText(t.gmt.c_str(), 0.03f, 0.92f - o, 0.0002f, 1, 0);
    drawScreenText(t.local.c_str(), 0.03f, 0.96f - o, 0.0002f, 1, 0);
    drawScreenText(t.zone.c_str(), 0.95f, 0.95f, 0.00015f, 3, 0);
    glLineWidth(1.0f);
}

void drawStarInfoText(int withPlanets)
{
    if (!starPicked)
        return;
    // Starts lower while the view is locked, to leave room for the "[View Locked]" text at height
    // 0.06.
    const float y0 = viewLocked ? 0.12f : 0.05f;
    const float e = starInfoExtraHeight(pickedStar.numPlanets, withPlanets);
    const float fill[4] = {0.1f, 0.1f, 0.1f, 0.5f};
    const float line[4] = {0.8f, 0.8f, 0.8f, 0.8f};
    // The base height of 0.19 holds the six fixed lines at 0.03 each, 0.18 in all, and e adds the
    // planet lines.
    drawScreenRect(0.01f, y0 - 0.03f, 0.265f, 0.19f + e, fill, 1, line);
    glLineWidth(1.5f);
    glColor4f(0.8f, 0.4f, 0.8f, 0.9f);
    // y runs on from the star lines into the planet lines, so the planets follow directly below
    // whatever starInfoLines returned.
    float y = y0;
    for (const std::string& text : starInfoLines()) {
        drawScreenText(text.c_str(), 0.02f, y, 0.00018f, 1, 0);
        y += 0.03f;
    }
    if (withPlanets && pickedStar.planets) {
        for (int k = 0; k < pickedStar.numPlanets; ++k) {
            // A missing entry takes up no lines, although the box height still counts it.
            if (!pickedStar.planets[k])
                continue;
            glColor4f(0.4f, 0.4f, 0.6f, 0.7f);
            for (const std::string& text : planetInfoLines(*pickedStar.planets[k])) {
                drawScreenText(text.c_str(), 0.02f, y, 0.00015f, 1, 0);
                y += 0.03f;
            }
        }
    }
    glLineWidth(1.0f);
}
