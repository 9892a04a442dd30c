// The control callback: what each control id (and the keys that share them) does, then the
// common tail of a redisplay of the main window and the view-changed refresh.

#include "tools/kelvanor/panel/panel.h"

#include "foundation/helpers.h"
#include "foundation/powervec.h"
#include "foundation/vec.h"
#include "movie/movierecord.h"
#include "starlist/starlist.h"
#include "tools/kelvanor/core/actions.h"
#include "tools/kelvanor/core/dump.h"
#include "tools/kelvanor/core/input.h"
#include "tools/kelvanor/core/mainwindow.h"
#include "tools/kelvanor/core/measurement.h"
#include "tools/kelvanor/core/picked.h"
#include "tools/kelvanor/core/registration.h"
#include "tools/kelvanor/core/scene.h"
#include "tools/kelvanor/core/view.h"
#include "tools/kelvanor/panel/panelformat.h"
#include "tools/kelvanor/panel/panelstate.h"
#include "tools/kelvanor/wim/scalewim.h"
#include "tools/kelvanor/wim/wiminput.h"
#include "toolkit_ext/glui_ext.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

// Carries out the action behind each panel control id and then refreshes the view. controlCallback
// makes the main window current, handles the negative refresh-only ids itself, and passes the
// others to act, which does small actions in place or hands a group of ids to a helper such as
// viewAction or movieAction. The helpers work on shared panel variables: they read what the
// controls hold, push it into the star list, view or examine windows, and call resyncPanel when
// they have changed a value the panel shows. Unless act returns false, the main window is then
// redrawn and viewChanged is called.
void redisplayMain() { postRedisplayIn(mainWindow); }

// True for a clicked star and also when the HD field merely holds text, so a typed number counts
// before any star is picked.
bool starOrTextPicked() { return starPicked || hdNumberText[0] != '\0'; }

void spectralClassStep(int i)
{
    // The range is the live array behind the slider, so clamping it here also corrects what the
    // label shows and what the star list receives. Only the outer ends are limited: a low of -1.4
    // becomes -1, a high of 10.6 becomes 10.
    float* range = spTypeRange[i];
    if (range[0] < -1.0f)
        range[0] = -1.0f;
    if (range[1] > 10.0f)
        range[1] = 10.0f;
    formatSpTypeLabel(i);
    if (spTypeSliders[i])
        spTypeSliders[i]->set_text(spTypeLabels[i]);
    // The label above is updated even without a star list; only the filter itself needs one.
    if (!starList)
        return;
    if (spTypeRangeOn[i])
        starList->setSptypeRangeOn(i, range[0], range[1]);
    else
        starList->setSptypeRangeOff(i);
}

void setAllSpectralRanges(float low, float high)
{
    // Every class gets the new numbers and label, but the star list is told only about classes
    // whose filter is on. A class that is off picks up the stored range when spectralClassStep
    // next runs with it on.
    for (int i = 0; i < kNumSpectralClasses; ++i) {
        spTypeRange[i][0] = low;
        spTypeRange[i][1] = high;
        if (spTypeRangeOn[i] && starList)
            starList->setSptypeRangeOn(i, low, high);
        formatSpTypeLabel(i);
        if (spTypeSliders[i])
            spTypeSliders[i]->set_text(spTypeLabels[i]);
    }
    // One resync after the loop is enough, since the sliders read the arrays it has just filled.
    resyncPanel();
}

void computeAverageVelocity()
{
    // The star list fills averageVelocity and returns how many stars went into it. Without a list
    // the previous count and vector stay and are printed and shown again.
    if (starList)
        averageCount = starList->averageSelectedVelocity(considerVMag, considerLogDist, considerSptype, averageVelocity);
    std::printf("average velocity for %d/%d stars is [%f,%f,%f]\n", averageCount, averageTotal, averageVelocity[0],
                averageVelocity[1], averageVelocity[2]);
    writeAverageFields();
    char velocityLine[kPanelTextSize], countLine[kPanelTextSize];
    formatAverageLabels(velocityLine, countLine, kPanelTextSize);
    if (averageVelocityLabel)
        averageVelocityLabel->set_text(velocityLine);
    if (averageCountLabel)
        averageCountLabel->set_text(countLine);
    resyncPanel();
}

// The LSR from its three fields; the fields are written back from the numbers as read.
void readLsrFields()
{
    // All three numbers are read before any field is rewritten, since the same buffers serve as
    // input and output.
    const double l = leadingNumber(lsrLText), b = leadingNumber(lsrBText), speed = leadingNumber(lsrSpeedText);
    // The two angles give a direction, which the speed then stretches into the velocity, so a
    // speed of 0 gives the zero vector whatever the angles are.
    raDecToVec(lsrVelocity, l, b);
    scale3(lsrVelocity, speed);
    std::snprintf(lsrLText, kPanelTextSize, "%.3f", l);
    std::snprintf(lsrBText, kPanelTextSize, "%.3f", b);
    // The unit becomes part of the field's text, so a typed 12 turns into "12.000 km/s" and the
    // next read has to take the number in front of it.
    std::snprintf(lsrSpeedText, kPanelTextSize, "%.3f km/s", speed);
}

// Fills one of the three correspondence slots from the picked star, or from the anchor when none
// is picked. The slot holds a copy, so a later pick does not change it. The callers pass the other
// two slots so that the fit can be tried as soon as those are filled.
void takeCorrespondence(StarObj* slot, char* name, char* label, GLUI_Button* button, const StarObj& other1,
                        const StarObj& other2)
{
    if (starPicked) {
        // The name is written first because the label is built from it.
        std::snprintf(name, kPanelTextSize, "%s", hdNumberText);
        std::snprintf(label, kPanelTextSize, "take star [%s]", name);
        *slot = pickedStar;
    } else {
        std::snprintf(name, kPanelTextSize, "anchor");
        std::snprintf(label, kPanelTextSize, "take anchor");
        *slot = anchorStar;
    }
    if (button)
        button->set_name(label);
    // An hd above 0 marks a filled slot. With slots 1 and 2 filled, taking slot 3 runs the fit;
    // taking slot 1 while 3 is still empty only stores the star.
    if (other1.hd > 0 && other2.hd > 0)
        fitRegistration();
    resyncPanel();
}

void loadExamineSpinners(const DragRect& r)
{
    exWinXSpinner = r.x;
    exWinYSpinner = r.y;
    exWinWSpinner = r.w;
    exWinHSpinner = r.h;
}

// The limits follow the window count: with three windows the spinner runs from 0 to 2. Call this
// after each change of numExamineWindows, or the spinner could not reach a new window or could
// still name a removed one.
void setExamineSpinnerLimits()
{
    if (examineWindowSpinner)
        examineWindowSpinner->set_int_limits(0, numExamineWindows - 1, GLUI_LIMIT_CLAMP);
}

// False when the window cannot be added: the callback then ends without its tail.
bool addExamineWindow()
{
    if (numExamineWindows >= kMaxExamineWindows) {
        std::fprintf(stderr, "cannot add more window\n");
        return false;
    }
    // The count goes up before the limits are set, so that they admit the new index. Going from
    // one window to two gives limits 0 to 1 and makes window 1 current.
    ++numExamineWindows;
    setExamineSpinnerLimits();
    currentExamineWindow = numExamineWindows - 1;
    DragRect& r = examineWindows[currentExamineWindow].rect;
    r.x = 50;
    r.y = 50;
    // A main window narrower than 25 pixels caps the width, and the next line does the same for
    // the height.
    r.w = std::min(25, windowWidth);
    r.h = std::min(25, windowHeight);
    loadExamineSpinners(r);
    resyncPanel();
    return true;
}

// Removes the current examine window and keeps the array dense by moving the last window into the
// gap. At least one window always remains, so a request with one left does nothing.
void deleteExamineWindow()
{
    if (numExamineWindows <= 1)
        return;
    --numExamineWindows;
    // After the decrement the count equals the index of the old last window. With four windows and
    // window 1 deleted, last is 3, slot 3 is copied into slot 1 and three windows remain.
    const int last = numExamineWindows;
    // The deleted window's buffers go; the moved window's buffers belong to its new slot
    // alone.
    if (currentExamineWindow >= 0 && currentExamineWindow <= last) {
        ExamineWindow& victim = examineWindows[currentExamineWindow];
        releaseExamineWindowPixels(victim);
        if (currentExamineWindow != last) {
            victim = examineWindows[last];
            ExamineWindow& vacated = examineWindows[last];
            // The struct copy left both slots pointing at the same buffers. Clearing the vacated
            // slot leaves one owner, so a later release cannot free them twice.
            vacated.modelPixels = vacated.photoPixels = vacated.diffPixels = nullptr;
        }
    }
    currentExamineWindow = 0;
    setExamineSpinnerLimits();
    // Re-enters the callback as if the window spinner had moved to 0, which loads that window's
    // rectangle into the spinners and resyncs the panel.
    controlCallback(60);
}

// One button walks through the WIM's states: the first press creates it, later presses hide or
// show it.
void toggleWIM()
{
    switch (getWIMState()) {
    case 1:
        createWIM(nullptr, currLogScale, PowerVec{0.0, 0.0, 0.0, 0.0}, "Sun");
        // The idle hook is installed only on creation; from then on wimIdle drives the animation.
        idleHook = wimIdle;
        break;
    case 2: hideAllWIMs(); break;
    case 3: showAllWIMs(); break;
    default: break;
    }
}

// Exactly one of the photo and the stars stays on.
void toggleImageAndStars()
{
    // Flipping both swaps them when they differ. If both were on, both are now off, and the test
    // below turns the stars back on: 1 and 1 become stars 1, image 0.
    showStars = 1 - showStars;
    showImage = 1 - showImage;
    if (showStars == showImage)
        showStars = 1 - showStars;
    resyncPanel();
}

void viewAction(int id)
{
    switch (id) {
    case 10:
        if (viewLocked) {
            // While the view is locked the live value wins: the spinner is put back to it, so the
            // panel does not show a field of view that is not in use.
            fovySpinner = static_cast<float>(fovy);
            resyncPanel();
            break;
        }
        fovy = fovySpinner;
        applyCurrentView();
        break;
    case 11:
        if (viewLocked) {
            aspectSpinner = static_cast<float>(aspect);
            resyncPanel();
            break;
        }
        if (fixAspect) {
            // With a fixed aspect the spinner's value is ignored and the window's shape decides:
            // 800 by 600 gives 1.333. A height of 0 is replaced by 1 to avoid dividing by zero.
            aspect = static_cast<double>(windowWidth) / (windowHeight > 0 ? windowHeight : 1);
            aspectSpinner = static_cast<float>(aspect);
            resyncPanel();
        } else {
            aspect = aspectSpinner;
        }
        applyCurrentView();
        break;
    case 17:
        if (viewLocked)
            break;
        std::fprintf(stderr, "currlogscale (%f)\n", logScaleSpinner);
        currLogScale = logScaleSpinner;
        break;
    default: break;
    }
}

void starSettingAction(int id)
{
    // Every action in this group ends in a call on the star list, so one test up front covers them
    // all.
    if (!starList)
        return;
    switch (id) {
    case 18: {
        // The year must be set first. The picked star and the correspondence slots are copies, so
        // they are fetched again afterwards to match the new year; empty slots, with hd 0, are
        // skipped.
        starList->setStarAtYear(starYear);
        if (starOrTextPicked())
            selectStarByText(hdNumberText, 1);
        for (StarObj* slot : {&corrStar1, &corrStar2, &corrStar3})
            if (slot->hd > 0)
                starList->getStarByHD(slot, slot->hd);
        break;
    }
    case 19: starList->setLabelScale(textLabelSize); break;
    case 31:
        starList->setStarTextureScale(starSize);
        redisplayMain();
        break;
    case 97:
        starList->setExtrasolarPlanetOrbitScale(exoplanetOrbitScale);
        resyncPanel();
        break;
    case 12:
        std::fprintf(stderr, "increase luminosity to (%f lum)\n", luminosityBias);
        starList->setStarSizeBias(luminosityBias);
        break;
    case 13:
        std::fprintf(stderr, "increase star scale to (%f)\n", starScaleValue);
        starList->setStarScale(starScaleValue);
        break;
    case 14:
        starList->setPtFaint(ptFaintValue);
        redisplayMain();
        break;
    case 32:
        starList->setExposure(exposureValue);
        redisplayMain();
        break;
    case 35:
        if (useGaussTexture)
            starList->setStarTextureGauss(gaussFilterSize, gaussFilterCutoff);
        else
            starList->setStarTextureFile("data/stardata/star.sgi", 1.5);
        redisplayMain();
        break;
    case 36:
        // The filter size and cutoff matter only to the computed texture, so with the file texture
        // in use a change of them rebuilds nothing.
        if (useGaussTexture)
            starList->setStarTextureGauss(gaussFilterSize, gaussFilterCutoff);
        break;
    case 15:
        formatVMagLabel();
        if (vmagSlider)
            vmagSlider->set_text(vmagLabel);
        if (vmagRangeOn)
            starList->setVMagRangeOn(vmagRange[0], vmagRange[1]);
        else
            starList->setVMagRangeOff();
        break;
    case 16:
        formatLogDistLabel();
        if (logDistSlider)
            logDistSlider->set_text(logDistLabel);
        if (logDistRangeOn)
            starList->setZRangeOn(logDistRange[0], logDistRange[1]);
        else
            starList->setZRangeOff();
        break;
    case 113:
        // The fields are parsed into lsrVelocity before it is handed to the star list; id 112 does
        // the parsing alone.
        readLsrFields();
        starList->setLSR(lsrVelocity);
        resyncPanel();
        break;
    default: break;
    }
}

void pickedStarAction(int id)
{
    switch (id) {
    case 90:
        if (starOrTextPicked()) {
            std::printf("\n");
            if (starList)
                starList->printStarInfo(&pickedStar, stdout);
        } else {
            std::printf("Please pick a star and press the button again.\n");
        }
        break;
    case 91:
        if (viewLocked)
            std::fprintf(stderr, "Screen locked.\n");
        else if (starOrTextPicked())
            lookAtStar(1);
        else
            std::printf("Please pick a star and press the button again.\n");
        break;
    case 92: selectStarByText(hdNumberText, 1); break;
    case 93: selectStarByText(hicNumberText, 2); break;
    case 94: selectStarByText(commonNameText, 3); break;
    case 95: selectStarByConstellation(constellationText); break;
    case 96: selectStarByConstCode(constCodeText); break;
    default: return;
    }
    // Ids 92 to 96 select a star by one of its texts, which can change the other fields, so the
    // panel is resynced. Printing and looking at a star skip this.
    if (id >= 92)
        resyncPanel();
}

void registrationAction(int id)
{
    switch (id) {
    case 50: toggleImageAndStars(); break;
    case 52:
        // Refits only a photo that is already registered; the first fit comes from the
        // correspondence buttons or elsewhere.
        if (imageRegistered)
            fitRegistration();
        break;
    case 53: readAlignFile(alignFileText); break;
    case 54: writeAlignFile(alignFileText); break;
    case 55: {
        int w = 0, h = 0;
        // A zero texture means the load failed, and the photo in use is then kept.
        const unsigned int t = loadImageTexture("", imageFileText, &w, &h);
        // The photo it replaces is released, as the alignment file's reader does.
        if (t != 0) {
            // The handle comparison keeps the new texture from being deleted if the loader
            // returned the same name again.
            if (photoTexture != 0 && photoTexture != t) {
                GLuint old = photoTexture;
                glDeleteTextures(1, &old);
            }
            photoTexture = t;
        }
        break;
    }
    case 56: takeCorrespondence(&corrStar1, corrNameText1, corrButtonLabel1, corrButton1, corrStar2, corrStar3); break;
    case 57: takeCorrespondence(&corrStar2, corrNameText2, corrButtonLabel2, corrButton2, corrStar1, corrStar3); break;
    case 58: takeCorrespondence(&corrStar3, corrNameText3, corrButtonLabel3, corrButton3, corrStar1, corrStar2); break;
    case 60:
        // Ids 60 and 63 are opposites: 60 copies the current window's rectangle into the spinners,
        // 63 copies the spinners into the rectangle. Both check the index first.
        if (currentExamineWindow >= 0 && currentExamineWindow < numExamineWindows)
            loadExamineSpinners(examineWindows[currentExamineWindow].rect);
        resyncPanel();
        break;
    case 62: deleteExamineWindow(); break;
    case 63:
        if (currentExamineWindow >= 0 && currentExamineWindow < numExamineWindows) {
            DragRect& r = examineWindows[currentExamineWindow].rect;
            r.x = exWinXSpinner;
            r.y = exWinYSpinner;
            r.w = exWinWSpinner;
            r.h = exWinHSpinner;
        }
        break;
    case 65:
        imageDiffRequest = 1;
        redisplayMain();
        break;
    case 66:
        // Export needs the difference image too, so both requests are raised. This and the cases
        // below only set flags; the work is not done inside the callback.
        imageDiffRequest = 1;
        exportDiffRequest = 1;
        redisplayMain();
        break;
    case 67: jitterRequest = 1; break;
    case 70: measurePickedRequest = 1; break;
    case 71: measureFileRequest = 1; break;
    case 72: extractPickedRequest = 1; break;
    case 73: extractFileRequest = 1; break;
    default: break;
    }
}

void movieAction(int id)
{
    // The frame number switch and the screen dump come before the movie test because they work
    // with no movie loaded.
    if (id == 80) {
        showFrameNumber = panelShowFrameNumber;
        return;
    }
    if (id == 86) {
        std::fprintf(stderr, "Dump screen to [%s] ... ", ppmFileText);
        std::fflush(stderr);
        dumpScreen(ppmFileText, GL_FRONT);
        std::fprintf(stderr, "done.\n");
        return;
    }
    if (!theMovie)
        return;
    switch (id) {
    case 81: processMenu(301); break;
    case 82: processMenu(300); break;
    case 83: special(GLUT_KEY_LEFT, 0, 0); break;
    case 84: special(GLUT_KEY_RIGHT, 0, 0); break;
    case 85:
        // The script name must be in scriptFileName before the menu action runs, since the action
        // is given only its number.
        std::snprintf(scriptFileName, kNameSize, "%s", scriptText);
        processMenu(305);
        break;
    case 87:
        frameSkip = 0;
        // Frames are numbered from 0, so a movie of 100 frames is announced as 0000-0099.
        std::fprintf(stderr, "Dump the animation [%s.[0000-%04d.ppm] (please wait) ... ", movieHeaderText,
                     theMovie->getNumFrames() - 1);
        std::fflush(stderr);
        std::snprintf(movieFileHead, kNameSize, "%s", movieHeaderText);
        dumpMovie(0);
        std::fprintf(stderr, "done.\n");
        break;
    default: break;
    }
}

// The action of an id; false only when the callback is to end without its tail.
bool act(int id)
{
    switch (id) {
    case 10:
    case 11:
    case 17: viewAction(id); break;
    case 12: case 13: case 14: case 15: case 16: case 18: case 19:
    case 31: case 32: case 35: case 36: case 97: case 113:
        starSettingAction(id);
        break;
    case 20: showAxes = panelShowAxes; break;
    case 210: showMeterCubes = panelShowMeterCubes; break;
    case 212: showParsecCubes = panelShowParsecCubes; break;
    case 27:
        // The clear colour belongs to the current GL context, which controlCallback has already
        // made the main window's.
        if (darkSky)
            glClearColor(0.03f, 0.03f, 0.1f, 1.0f);
        else
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        break;
    case 28:
        if (galLEdit && galBEdit) {
            // The same two fields show either coordinate pair, so their captions change with the
            // checkbox, and the numbers are then recomputed for the anchor or the picked star.
            galLEdit->set_name(showRaDec ? "Eqn. RA:" : "Galactic l:");
            galBEdit->set_name(showRaDec ? "Eqn. DEC:" : "Galactic b:");
        }
        if (showAnchor || starOrTextPicked()) {
            if (!starPicked)
                takeAnchor(-1, -1);
            else
                updatePickedStarInfo();
        }
        resyncPanel();
        break;
    case 64:
        if (viewLocked && spinning)
            spinning = 0;
        break;
    case 98:
    case 99: resyncPanel(); break;
    case 108: setAllSpectralRanges(-1.0f, 10.0f); break;
    case 109: setAllSpectralRanges(-1.0f, -1.0f); break;
    case 110: computeAverageVelocity(); break;
    case 111:
        // The LSR becomes the opposite of the average velocity: an average of (3, -2, 5) gives
        // (-3, 2, -5). It is only written to the fields here; id 113 passes it to the star list.
        copy3(lsrVelocity, averageVelocity);
        scale3(lsrVelocity, -1.0);
        writeLsrFields();
        resyncPanel();
        break;
    case 114:
        copy3(lsrVelocity, defaultLsr);
        writeLsrFields();
        resyncPanel();
        break;
    case 112: readLsrFields(); break;
    case 115: copy3(defaultLsr, lsrVelocity); break;
    case 90: case 91: case 92: case 93: case 94: case 95: case 96:
        pickedStarAction(id);
        break;
    // The one action that can end the callback early: a full window table returns false and the
    // tail is skipped.
    case 61: return addExamineWindow();
    case 50: case 52: case 53: case 54: case 55: case 56: case 57: case 58:
    case 60: case 62: case 63: case 65: case 66: case 67: case 70: case 71: case 72: case 73:
        registrationAction(id);
        break;
    case 80: case 81: case 82: case 83: case 84: case 85: case 86: case 87:
        movieAction(id);
        break;
    case 40: processMenu(15); break;
    case 41: processMenu(11); break;
    case 42: processMenu(14); break;
    case 43: closeAllRollouts(); break;
    case 44: rotateRollouts(1); break;
    case 990: toggleWIM(); break;
    default: break;
    }
    return true;
}

}  // namespace

void controlCallback(int id)
{
    // The panel's window is current when the toolkit calls back; the GL work goes to the
    // main window.
    MainWindowScope mainScope;
    // The negative ids ask only for some mix of redisplay, resync and view refresh, and return
    // before any action or the common tail.
    switch (id) {
    case -8:
        redisplayMain();
        resyncPanel();
        return;
    case -4: resyncPanel(); return;
    case -1: redisplayMain(); return;
    case -2:
        redisplayMain();
        viewChanged();
        return;
    default: break;
    }
    // Ids from 100 up carry the class index, so 103 is class 3. act still runs afterwards, and ids
    // it has no case for simply fall through to the tail.
    if (id >= 100 && id < 100 + kNumSpectralClasses)
        spectralClassStep(id - 100);
    if (!act(id))
        return;
    redisplayMain();
    viewChanged();
}

int wimIdle()
{
    animateWIM();
    // Refreshes the view only while something is moving it, so an idle scene does not trigger
    // viewChanged on each idle call.
    if (spinning || orbiting || flying)
        viewChanged();
    return 0;
}
