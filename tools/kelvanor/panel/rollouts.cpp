// The controls of the eleven rollouts, in the order they are shown, and the values each
// builder sets before it creates the controls that show them.

#include "tools/kelvanor/panel/panel.h"

#include "foundation/helpers.h"
#include "foundation/vec.h"
#include "starlist/starlist.h"
#include "tools/kelvanor/core/ephemeris.h"
#include "tools/kelvanor/panel/panelformat.h"
#include "tools/kelvanor/panel/panelstate.h"
#include "toolkit_ext/glui_ext.h"

#include <cstdio>

namespace {

// callbackOf turns this value into a null callback, so a control that must call back with id -1
// cannot be made through the helpers that use callbackOf.
constexpr int kNone = -1;  // controls that only write their live variable

// The second argument is the only difference between spacer and line. Heights may be negative; the
// builders pass values down to -23.
void spacer(GLUI_Control* p, int height) { panelGlui->add_separator_to_panel(p, 0, height); }
void line(GLUI_Control* p, int height) { panelGlui->add_separator_to_panel(p, 1, height); }

// Returns its argument with its own type, so calls nest and the result still offers the members of
// that control, as in centred(spinnerF(...))->set_float_limits(...).
template <typename C>
C* centred(C* c)
{
    c->set_alignment(GLUI_ALIGN_CENTER);
    return c;
}

template <typename C>
C* fixedWidth(C* c, int width)
{
    c->set_w(width, 1);
    return c;
}

// Takes the decision for the slider, checkbox, text field and spinner helpers: any id except
// kNone, negative ones included, reaches controlCallback.
GLUI_Update_CB callbackOf(int id) { return id == kNone ? nullptr : controlCallback; }

// The live variable must hold its starting value before this call, because the slider takes its
// first position from it. An id of kNone leaves a slider that writes the variable and calls
// nothing.
GLUI_Slider* sliderF(GLUI_Control* p, const char* name, float* live, float low, float high, int id, float speed)
{
    GLUI_Slider* s = panelGlui->add_slider_to_panel_f(p, name, GLUI_SLIDER_FLOAT, live, low, high, id, callbackOf(id));
    s->set_speed(speed);
    return centred(fixedWidth(s, 160));
}

GLUI_Slider* sliderI(GLUI_Control* p, const char* name, int* live, int low, int high, int id, float speed)
{
    GLUI_Slider* s = panelGlui->add_slider_to_panel_i(p, name, GLUI_SLIDER_INT, live, low, high, id, callbackOf(id));
    s->set_speed(speed);
    return centred(fixedWidth(s, 160));
}

GLUI_Checkbox* checkbox(GLUI_Control* p, const char* name, int* live, int id = kNone)
{
    return panelGlui->add_checkbox_to_panel(p, name, live, id, callbackOf(id));
}

// A checkbox that carries an id the toolkit never calls back with.
GLUI_Checkbox* checkboxWithoutCallback(GLUI_Control* p, const char* name, int* live, int id)
{
    return panelGlui->add_checkbox_to_panel(p, name, live, id, nullptr);
}

// A button has no live variable, so it is useless without a callback; this helper therefore passes
// controlCallback directly and takes no default id.
GLUI_Button* button(GLUI_Control* p, const char* name, int id)
{
    return panelGlui->add_button_to_panel(p, name, id, controlCallback);
}

// The buffer in live has to outlive the panel, since the field writes typed text into it. With the
// default id nothing is called on an edit; the text just waits in the buffer.
GLUI_EditText* textField(GLUI_Control* p, const char* name, char* live, int id = kNone, int enterOnly = 0)
{
    return panelGlui->add_edittext_to_panel(p, name, GLUI_EDITTEXT_TEXT, live, id, callbackOf(id), enterOnly);
}

GLUI_Spinner* spinnerF(GLUI_Control* p, const char* name, float* live, int id = kNone)
{
    return panelGlui->add_spinner_to_panel(p, name, GLUI_SPINNER_FLOAT, live, id, callbackOf(id));
}

GLUI_Spinner* spinnerI(GLUI_Control* p, const char* name, int* live, int id = kNone)
{
    return panelGlui->add_spinner_to_panel(p, name, GLUI_SPINNER_INT, live, id, callbackOf(id));
}

// The 0 makes the rollout start closed, so a long section such as the star data takes one line
// until it is opened.
GLUI_Rollout* subRollout(GLUI_Control* p, const char* name, int width)
{
    return centred(fixedWidth(panelGlui->add_rollout_to_panel(p, name, 0), width));
}

// A borderless panel that serves only to put controls side by side: what is added after column()
// goes to the right of what was added before it.
GLUI_Panel* group(GLUI_Control* p) { return panelGlui->add_panel_to_panel(p, "", GLUI_PANEL_NONE); }
void column(GLUI_Panel* g) { panelGlui->add_column_to_panel(g, 0); }

// Lets the builders run without a catalogue: they then get a value-initialised StarParameter
// instead of dereferencing a null starList. The result is returned by value, so the panel's edits
// go to its own variables and not into this object.
StarParameter catalogueParameters() { return starList ? starList->getStarParameter() : StarParameter{}; }

// A checkbox and a range slider side by side, both with the same id.
GLUI_HSlider* rangeGroup(GLUI_Control* p, int* on, float* range, const char* label, int id, int checkboxAlign,
                         int sliderAlign, int sliderWidth, float low, float high)
{
    // Because the box and the slider share one id, controlCallback cannot tell a tick from a drag
    // and has to treat both as a change of the whole range. The label text must be formatted
    // before the call, as it names the slider here.
    GLUI_Panel* g = group(p);
    // The box has an empty name since the slider beside it carries the label; 15 pixels leave room
    // for little more than the box itself.
    GLUI_Checkbox* c = fixedWidth(checkbox(g, "", on, id), 15);
    c->set_alignment(checkboxAlign);
    column(g);
    // range points to two consecutive floats, the low end and the high end, and both are live.
    GLUI_HSlider* s = panelGlui->add_hslider_to_panel(g, label, 1, GLUI_EDITTEXT_FLOAT, range, id, controlCallback);
    s->set_limits(low, high);
    s->set_alignment(sliderAlign);
    fixedWidth(s, sliderWidth);
    return s;
}

}  // namespace

void buildBasicAdjustmentRollout(GLUI_Rollout* r)
{
    // The mirrors hold the view before the first frame copies it: a slider would otherwise
    // start at 0 and widen its limits to take it in (the aspect's to below 0).
    logScaleSpinner = static_cast<float>(currLogScale);
    // fovy and aspect are narrowed to float because the sliders need float live variables; the
    // sliders edit these copies, and ids 10 and 11 tell controlCallback of a change.
    fovySpinner = static_cast<float>(fovy);
    aspectSpinner = static_cast<float>(aspect);
    spacer(r, -2);
    sliderF(r, "Log10(m) space:", &logScaleSpinner, 0.0f, 27.0f, 17, 0.5f);
    spacer(r, -5);
    // The limit stays below 180 degrees, where the tangent of half the angle is no longer finite
    // and a perspective projection breaks down.
    sliderF(r, "Fovy:", &fovySpinner, 0.0f, 179.9f, 10, 1.0f);
    spacer(r, -5);
    // Set before the checkbox exists so that it starts ticked. The box shares id 11 with the
    // aspect slider, so switching the fixed ratio and dragging the slider arrive in
    // controlCallback as the same event.
    fixAspect = 1;
    checkbox(r, "Fix as width/height", &fixAspect, 11);
    spacer(r, -5);
    // The lower limit of 0.1 keeps the ratio above zero, which a projection divides by.
    sliderF(r, "Aspect Ratio:", &aspectSpinner, 0.1f, 3.0f, 11, 1.0f);
    spacer(r, -5);
    sliderI(r, "star at year:", &starYear, -200000, 200000, 18, 0.001f);
    spacer(r, -5);
    // This slider and the velocity error scale pass kNone: they change their variable without
    // calling controlCallback.
    sliderI(r, "trail length (yr):", &trailLength, 0, 100000, kNone, 0.01f);
    spacer(r, -5);
    sliderF(r, "scale velocity err.:", &velocityErrScale, 1.0f, 100.0f, kNone, 0.1f);
    spacer(r, -5);
    sliderF(r, "text label size:", &textLabelSize, 0.0f, 2.0f, 19, 0.01f);
    textLabelSize = catalogueParameters().label_scale;
    centred(panelGlui->add_statictext_to_panel(r, "[Fine control: up/down arrows]"));
}

// Boxes without an id only flip their variable; those with one also call controlCallback, for
// changes that need more than the flag. When adding a box, choose the id form only if the callback
// handles that id.
void buildCheckboxRollout(GLUI_Rollout* r)
{
    spacer(r, -2);
    checkbox(r, "show stars", &showStars);
    checkbox(r, "show Milkyway (M)", &showMilkyWay);
    // The axes and the two kinds of cubes are bound to panelShow variables of their own, and each
    // has an id so that controlCallback hears of the change.
    checkbox(r, "show galactic axes (a)", &panelShowAxes, 20);
    checkbox(r, "show meters cubes (b)", &panelShowMeterCubes, 210);
    checkbox(r, "show parsec cubes (B)", &panelShowParsecCubes, 212);
    centred(checkboxWithoutCallback(r, "(cube at picked star)", &cubeAtPickedStar, 211));
    checkbox(r, "show galactic grid (G)", &showGalacticGrid);
    checkbox(r, "show equatorial grid (E)", &showEquatorialGrid);
    checkbox(r, "show grid detail (D)", &showGridDetail);
    checkbox(r, "show constellat.lines (s)", &showConstellationLines);
    checkbox(r, "show constellat.names (s)", &showConstellationNames);
    checkbox(r, "show constellat.bound (S)", &showConstellationBounds);
    centred(checkbox(r, "(show picked only)", &showPickedConstellationOnly));
    // showExoplanets and showStarName are also bound to boxes in the exoplanet rollout, with the
    // same ids 98 and 99. A tick in one rollout shows in the other once the controls are
    // synchronised with their live variables.
    checkboxWithoutCallback(r, "show extrasolar planets ()", &showExoplanets, 98);
    centred(checkboxWithoutCallback(r, "(show star name)", &showStarName, 99));
    // The Sun, solar system and planet label flags appear again in the orrery rollout. There the
    // boxes carry id -4 and call back; here they only set the flag.
    checkbox(r, "show the Sun (u)", &showSun);
    checkbox(r, "show solar system (U)", &showSolarSystem);
    checkbox(r, "show planet labels", &showPlanetLabels);
    checkbox(r, "show dark sky", &darkSky, 27);
    checkbox(r, "show color map (m)", &showColorMap);
    checkbox(r, "show textured stars (t)", &showTexturedStars);
    checkbox(r, "show Ra/Dec", &showRaDec, 28);
    checkbox(r, "show common name", &showCommonName);
    checkbox(r, "Lock view (l/L)", &viewLocked, 64);
    checkbox(r, "show error bar (dist.)", &showDistErrorBars);
    checkbox(r, "error bar (picked stars)", &showPickedErrorBars);
    checkbox(r, "show star velocity trail (y)", &showVelocityTrails);
    checkbox(r, "show star velocity Err. (Y)", &showVelocityErrors);
    checkbox(r, "show anchor (A)", &showAnchor);
    GLUI_Spinner* alpha = centred(spinnerF(r, "milkyway alpha", &milkyWayAlpha));
    // The alpha is a blending weight, so typed values outside 0 to 1 are pulled back to the nearer
    // limit.
    alpha->set_float_limits(0.0f, 1.0f, GLUI_LIMIT_CLAMP);
    alpha->set_speed(1.0f);
}

// First copies the catalogue's selection into the panel's variables, then formats the labels, then
// creates the controls. The order matters, because the labels quote the ranges and the controls
// take both at creation.
void buildStarSelectionRollout(GLUI_Rollout* r)
{
    const StarParameter param = catalogueParameters();
    vmagRangeOn = param.Vmag_Range_selection.on;
    vmagRange[0] = static_cast<float>(param.Vmag_Range_selection.min);
    vmagRange[1] = static_cast<float>(param.Vmag_Range_selection.max);
    logDistRangeOn = param.zRange_selection.on;
    logDistRange[0] = static_cast<float>(param.zRange_selection.min);
    logDistRange[1] = static_cast<float>(param.zRange_selection.max);
    // The same index is used for the panel's arrays and the catalogue's, so the spectral classes
    // must stand in the same order in both, and Sptype_selection needs at least
    // kNumSpectralClasses entries.
    for (int i = 0; i < kNumSpectralClasses; ++i) {
        spTypeRangeOn[i] = param.Sptype_selection.on[i];
        spTypeRange[i][0] = param.Sptype_selection.range[i][0];
        spTypeRange[i][1] = param.Sptype_selection.range[i][1];
    }
    formatVMagLabel();
    formatLogDistLabel();

    spacer(r, 1);
    centred(panelGlui->add_statictext_to_panel(r, "[boxes to activate sliders]"));
    spacer(r, -8);
    vmagSlider = rangeGroup(r, &vmagRangeOn, vmagRange, vmagLabel, 15, GLUI_ALIGN_CENTER, GLUI_ALIGN_CENTER, 135,
                            -2.0f, 10.0f);
    spacer(r, -22);
    // The limits are powers of ten in metres. A star at 10 parsecs, about 3.09e17 m, lies at 17.5
    // on this slider.
    logDistSlider = rangeGroup(r, &logDistRangeOn, logDistRange, logDistLabel, 16, GLUI_ALIGN_CENTER,
                               GLUI_ALIGN_CENTER, 135, 10.0f, 25.0f);
    spacer(r, -16);
    GLUI_Rollout* sp = subRollout(r, "Sptype Selection", 165);
    spacer(sp, -9);
    for (int i = 0; i < kNumSpectralClasses; ++i) {
        // The label has to be written before rangeGroup uses it; until then the buffer is empty.
        formatSpTypeLabel(i);
        // Class i gets id 100 + i, so the eight classes take 100 (O) to 107 (Other). The two
        // buttons below use 108 and 109, so a ninth class would collide with "range all" unless
        // those ids move.
        spTypeSliders[i] = rangeGroup(sp, &spTypeRangeOn[i], spTypeRange[i], spTypeLabels[i], 100 + i,
                                      GLUI_ALIGN_LEFT, GLUI_ALIGN_LEFT, 125, -1.0f, 10.0f);
        spacer(sp, -23);
    }
    GLUI_Panel* buttons = centred(group(sp));
    fixedWidth(button(buttons, "range all", 108), 70);
    column(buttons);
    fixedWidth(button(buttons, "range none", 109), 70);
    spacer(r, -20);
}

// Two kinds of text field are mixed here. The five with ids 92 to 96 call controlCallback when
// text is entered; the fields in the three sub-rollouts have no id, so typing into them changes
// only the displayed text.
void buildStarPickedRollout(GLUI_Rollout* r)
{
    spacer(r, -1);
    checkbox(r, "show star info.(p)", &showStarInfo);
    centred(checkbox(r, "planet info. (if any)", &showPlanetInfo));
    spacer(r, -8);
    GLUI_Panel* g = group(r);
    fixedWidth(button(g, "print (console)", 90), 86);
    column(g);
    fixedWidth(button(g, "look at star", 91), 75);
    spacer(r, -9);
    centred(fixedWidth(textField(r, "HD number:", hdNumberText, 92, 1), 160));
    centred(fixedWidth(textField(r, "HIC number:", hicNumberText, 93, 1), 160));
    centred(fixedWidth(textField(r, "Common name:", commonNameText, 94, 1), 160));
    centred(fixedWidth(textField(r, "Constellation:", constellationText, 95, 1), 160));
    centred(fixedWidth(textField(r, "Constellation Code:", constCodeText, 96, 1), 160));

    GLUI_Rollout* colour = subRollout(r, "1.Color Info.", 170);
    centred(fixedWidth(textField(colour, "BV:", bvText), 120));
    centred(fixedWidth(textField(colour, "Abs.VMag:", absVMagText), 120));
    centred(fixedWidth(textField(colour, "SpType:", spTypeText), 120));
    centred(fixedWidth(textField(colour, "Luminosity:", luminosityText), 120));

    GLUI_Rollout* position = subRollout(r, "2.Position Info.", 170);
    centred(fixedWidth(textField(position, "Position X:", posXText), 120));
    centred(fixedWidth(textField(position, "Position Y:", posYText), 120));
    centred(fixedWidth(textField(position, "Position Z:", posZText), 120));
    centred(fixedWidth(textField(position, "Dist % Err:", distErrText), 120));
    // These two fields are kept in global pointers because their captions change between galactic
    // and equatorial coordinates; the fields around them are reached through their text buffers
    // alone.
    galLEdit = centred(fixedWidth(textField(position, "Galactic l:", galLText), 120));
    galBEdit = centred(fixedWidth(textField(position, "Galactic b:", galBText), 120));
    centred(fixedWidth(textField(position, "log10 scale (m):", logScaleText), 150));
    centred(fixedWidth(textField(position, "dist(parsec):", distParsecText), 150));
    centred(fixedWidth(textField(position, "dist(lightyear):", distLightYearText), 150));

    GLUI_Rollout* velocity = subRollout(r, "3.Velocity Info.", 170);
    spacer(velocity, 0);
    // The two velocity groups use the same captions, "vel. X:" to "vel. Z:", so only these
    // headings tell the user which frame a value belongs to.
    centred(panelGlui->add_statictext_to_panel(velocity, "[Space Velocity w.r.t. Sun]"));
    centred(fixedWidth(textField(velocity, "vel. X:", spaceVelXText), 150));
    centred(fixedWidth(textField(velocity, "vel. Y:", spaceVelYText), 150));
    centred(fixedWidth(textField(velocity, "vel. Z:", spaceVelZText), 150));
    spacer(velocity, 0);
    centred(panelGlui->add_statictext_to_panel(velocity, "[Peculiar Velocity w.r.t. LSR]"));
    centred(fixedWidth(textField(velocity, "vel. X:", peculiarVelXText), 150));
    centred(fixedWidth(textField(velocity, "vel. Y:", peculiarVelYText), 150));
    centred(fixedWidth(textField(velocity, "vel. Z:", peculiarVelZText), 150));

    spacer(r, 0);
    centred(panelGlui->add_statictext_to_panel(r, "[pick by right mouse click]"));
}

void buildStarTextureRollout(GLUI_Rollout* r)
{
    spacer(r, -2);
    // The lower limit keeps the size above zero, so the slider alone cannot make the stars vanish.
    sliderF(r, "Star Size:", &starSize, 0.01f, 15.0f, 31, 0.5f);
}

// Puts the registration state into its starting condition, then builds four sub-rollouts in the
// order of the work. Calling it again would clear the three star slots, the texture coordinates
// and the file names.
void buildImageRegRollout(GLUI_Rollout* r)
{
    StarObj* const slots[3] = {&corrStar1, &corrStar2, &corrStar3};
    char* const names[3] = {corrNameText1, corrNameText2, corrNameText3};
    char* const labels[3] = {corrButtonLabel1, corrButtonLabel2, corrButtonLabel3};
    // The name is written first because the button label quotes it: an empty slot gives "take
    // picked star [ --- ]". hd 0 goes with that placeholder.
    for (int k = 0; k < 3; ++k) {
        slots[k]->hd = 0;
        std::snprintf(names[k], kPanelTextSize, "---");
        std::snprintf(labels[k], kPanelTextSize, "take picked star [ %s ]", names[k]);
    }
    // The three points start at the corners (0,0), (1,0) and (0,1) of the texture. They do not lie
    // on one line, which three point pairs must not do if they are to determine an affine mapping.
    corrU1 = 0.0f, corrV1 = 0.0f;
    corrU2 = 1.0f, corrV2 = 0.0f;
    corrU3 = 0.0f, corrV3 = 1.0f;
    imageFileText[0] = '\0';
    // The alignment field starts with a directory prefix to which the user adds the file name.
    std::snprintf(alignFileText, kPanelTextSize, "imagereg/");
    imageOpacity = 1.0f;

    spacer(r, 2);
    centred(button(r, "toggle image/stars (|)", 50));
    centred(checkbox(r, "show image (\\)", &showImage));
    GLUI_Spinner* opacity = centred(spinnerF(r, "image opacity", &imageOpacity));
    opacity->set_float_limits(0.0f, 1.0f, GLUI_LIMIT_CLAMP);

    // All four are created before any is filled, so their order on the panel is fixed here and
    // does not depend on the order of the blocks below.
    GLUI_Rollout* alignment = subRollout(r, "1. Open Alignment File", 170);
    GLUI_Rollout* correspondence = subRollout(r, "2. Set Correspondence", 170);
    GLUI_Rollout* error = subRollout(r, "3. Error Measurement", 170);
    GLUI_Rollout* data = subRollout(r, "4. Data Measurement", 170);

    spacer(alignment, -7);
    GLUI_Panel* files = group(alignment);
    centred(button(files, "Load", 53))->set_w(70, 0);
    column(files);
    centred(button(files, "Export", 54))->set_w(70, 0);
    spacer(alignment, -8);
    centred(fixedWidth(textField(alignment, "Align File:", alignFileText), 160));
    line(alignment, 7);
    centred(fixedWidth(textField(alignment, "Image File:", imageFileText, 55), 160));

    centred(checkbox(correspondence, "show labels", &showRegLabels));
    spacer(correspondence, 2);
    centred(checkbox(correspondence, "show image overlay (o)", &showImageOverlay));
    // The array holds the addresses of the global pointers, so the loop can store each new button
    // where the control callback later finds it. Index k is slot k + 1: the button of slot 1 has
    // id 56, that of slot 3 id 58.
    GLUI_Button** const buttons[3] = {&corrButton1, &corrButton2, &corrButton3};
    float* const us[3] = {&corrU1, &corrU2, &corrU3};
    float* const vs[3] = {&corrV1, &corrV2, &corrV3};
    for (int k = 0; k < 3; ++k) {
        spacer(correspondence, 2);
        *buttons[k] = centred(button(correspondence, labels[k], 56 + k));
        const char* const coordNames[2] = {"texcoord. x:", "texcoord. y:"};
        float* const coords[2] = {us[k], vs[k]};
        for (int c = 0; c < 2; ++c) {
            // All six coordinate spinners share id 52, so the callback learns that some coordinate
            // changed but not which one. The limits 0 to 1 span the texture once.
            GLUI_Spinner* s = centred(spinnerF(correspondence, coordNames[c], coords[c], 52));
            s->set_float_limits(0.0f, 1.0f, GLUI_LIMIT_CLAMP);
            s->set_speed(0.01f);
        }
    }

    spacer(error, 2);
    GLUI_Rollout* windows = subRollout(error, "Examine Windows", 160);
    centred(checkbox(windows, "show windows", &showExamineWindows));
    examineWindowSpinner = centred(spinnerI(windows, "current window", &currentExamineWindow, 60));
    // With both limits 0, only window 0 can be chosen. The upper limit has to follow the number of
    // windows, which is why the spinner is kept in a global pointer.
    examineWindowSpinner->set_int_limits(0, 0, GLUI_LIMIT_CLAMP);
    centred(button(windows, "add a window", 61));
    centred(button(windows, "delete current window", 62));
    // currentExamineWindow must already be a valid index here. The four spinners edit copies of
    // the rectangle and not the rectangle itself, so a new value takes effect only through the
    // callback for id 63, and choosing another window means refreshing the copies.
    const DragRect& current = examineWindows[currentExamineWindow].rect;
    exWinXSpinner = current.x;
    exWinYSpinner = current.y;
    exWinWSpinner = current.w;
    exWinHSpinner = current.h;
    // The limits are the main window's size at the moment of building and are passed as plain
    // numbers. Position may be 0, but width and height start at 1, so that a window keeps some
    // area to compare.
    centred(spinnerI(windows, "x-coord", &exWinXSpinner, 63))->set_int_limits(0, windowWidth, GLUI_LIMIT_CLAMP);
    centred(spinnerI(windows, "y-coord", &exWinYSpinner, 63))->set_int_limits(0, windowHeight, GLUI_LIMIT_CLAMP);
    centred(spinnerI(windows, "width", &exWinWSpinner, 63))->set_int_limits(1, windowWidth, GLUI_LIMIT_CLAMP);
    centred(spinnerI(windows, "height", &exWinHSpinner, 63))->set_int_limits(1, windowHeight, GLUI_LIMIT_CLAMP);
    spacer(error, -1);
    GLUI_Rollout* measurement = subRollout(error, "Measurement", 160);
    spacer(measurement, 2);
    centred(button(measurement, "Compute image diff.", 65));
    centred(spinnerF(measurement, "noise cutoff", &noiseCutoff))->set_float_limits(0.0f, 1.0f, GLUI_LIMIT_CLAMP);
    // errorTexts and errorNames are matched by position, R, G, B of the rms error and then of the
    // signal-to-noise figure; a change of order in one needs the same change in the other.
    char* const errorTexts[6] = {rmsTextR, rmsTextG, rmsTextB, snrTextR, snrTextG, snrTextB};
    const char* const errorNames[6] = {"rms error R:", "rms error G:", "rms error B:",
                                       "snr error R:", "snr error G:", "snr error B:"};
    // The placeholder is written before the fields exist, so they open with "---" until a
    // comparison has filled in results.
    for (char* t : errorTexts)
        std::snprintf(t, kPanelTextSize, "---");
    spacer(measurement, 2);
    for (int c = 0; c < 6; ++c)
        centred(fixedWidth(textField(measurement, errorNames[c], errorTexts[c]), 130));
    line(measurement, 4);
    spacer(measurement, 2);
    centred(button(measurement, "Jitter texture Coord.", 67));
    centred(spinnerF(measurement, "Jitter size", &texJitterSize));
    centred(spinnerI(measurement, "Number of Trial", &numJitterTrials))->set_int_limits(0, 100000, GLUI_LIMIT_CLAMP);
    line(measurement, 4);
    spacer(measurement, 2);
    centred(button(measurement, "Export image diff.", 66));
    centred(fixedWidth(textField(measurement, "Path:", diffPathText), 130));

    // The file field stands above both sub-rollouts because each has one button for the picked
    // star and one for the stars of this file.
    centred(textField(data, "HD File:", hdFileText));
    GLUI_Rollout* sizes = subRollout(data, "Star sizes", 160);
    spacer(sizes, 2);
    centred(button(sizes, "Measure picked star", 70));
    spacer(sizes, 2);
    centred(button(sizes, "Measure stars in HD file", 71));
    GLUI_Rollout* textures = subRollout(data, "Star textures", 160);
    spacer(textures, 2);
    centred(button(textures, "Extract picked star", 72));
    spacer(textures, 2);
    centred(button(textures, "Extract stars in HD file", 73));
    centred(fixedWidth(textField(textures, "export to:", exportToText), 140));
    centred(spinnerI(textures, "texture border", &textureBorder))->set_int_limits(0, 10, GLUI_LIMIT_CLAMP);
    checkbox(textures, "export individual files", &exportIndividualFiles);
    centred(spinnerI(textures, "texture tile size", &textureTileSize))->set_int_limits(15, 50, GLUI_LIMIT_CLAMP);
}

void buildMovieRollout(GLUI_Rollout* r)
{
    // A longer path is cut to the field.
    std::snprintf(scriptText, kPanelTextSize, "%.*s", kPanelTextSize - 1, scriptFileName);
    // These are only starting names. The text fields below are bound to the same buffers, so
    // whatever the user types replaces them.
    std::snprintf(movieHeaderText, kPanelTextSize, "Movie/kelvanor");
    std::snprintf(ppmFileText, kPanelTextSize, "kelvanor.ppm");

    spacer(r, -2);
    // Of the controls with a live variable in this rollout, this is the only one that calls back;
    // the rest of the actions come from buttons with ids 81 to 87.
    centred(checkbox(r, "show frame num. (n)", &panelShowFrameNumber, 80));
    line(r, 3);
    spacer(r, 1);
    centred(fixedWidth(button(r, "Play/stop (loop) (z/Z)", 81), 135));
    centred(fixedWidth(button(r, "Rewind & Play (x/X)", 82), 135));
    spacer(r, -11);
    GLUI_Panel* steps = group(r);
    fixedWidth(button(steps, "<-", 83), 45);
    column(steps);
    fixedWidth(button(steps, "->", 84), 45);
    spacer(r, -9);
    centred(panelGlui->add_statictext_to_panel(r, "[F1-F10 - goto frame]"));
    spacer(r, -5);
    line(r, 1);
    spacer(r, 3);
    centred(button(r, "Reload script", 85));
    // The field has no callback, so typing a path loads nothing; the button above it starts the
    // action. The movie header and the ppm file name below work the same way.
    centred(fixedWidth(textField(r, "Script:", scriptText), 160));
    spacer(r, 1);
    centred(button(r, "Dump the movie to", 87));
    centred(fixedWidth(textField(r, "header:", movieHeaderText), 160));
    spacer(r, 1);
    centred(button(r, "Dump the screen (INS) to", 86));
    centred(fixedWidth(textField(r, "ppm file:", ppmFileText), 160));
}

void buildOrreryRollout(GLUI_Rollout* r)
{
    // Id -4 is negative but is not kNone, so callbackOf still attaches controlCallback.
    checkbox(r, "show the Sun (u)", &showSun, -4);
    checkbox(r, "show solar system (U)", &showSolarSystem, -4);
    checkbox(r, "show planet labels", &showPlanetLabels, -4);
    // Id -1 here is a real callback (redisplay), not the id of a control without one.
    panelGlui->add_checkbox_to_panel(r, "show orrery clock", &showOrreryClock, -1, controlCallback);
    panelGlui->add_checkbox_to_panel(r, "show 1000 times Earth", &showEarth1000x, -1, controlCallback);
    // Days and hours share id -2, so a change of either reaches the callback as one change of the
    // time offset. The limits are ten years of 365 days and, for the hours, 480 / 24 = 20 days
    // either way.
    GLUI_Spinner* days = centred(spinnerI(r, "Days From today:", &orreryDays, -2));
    days->set_int_limits(-3650, 3650, GLUI_LIMIT_CLAMP);
    days->set_speed(0.1f);
    GLUI_Spinner* hours = centred(spinnerF(r, "Hours From now:", &orreryHours, -2));
    hours->set_float_limits(-480.0f, 480.0f, GLUI_LIMIT_CLAMP);
    hours->set_speed(0.1f);
    // Created directly for the same reason as the two boxes above: spinnerF would take -1 for
    // kNone and drop the callback.
    GLUI_Spinner* orbit =
        centred(panelGlui->add_spinner_to_panel(r, "Orbit length", GLUI_SPINNER_FLOAT, &orbitLength, -1, controlCallback));
    // A larger ephemeris allows an orbit length of 7300 days (20 times 365) instead of 3650. The
    // data must exceed 10,000,000 bytes; exactly that size, or no ephemeris at all, gives the
    // shorter limit.
    const bool longData = ephemeris && ephemeris->getDataBytes() > 10000000;
    orbit->set_float_limits(0.0f, longData ? 7300.0f : 3650.0f, GLUI_LIMIT_CLAMP);
    spacer(r, 0);
    centred(panelGlui->add_statictext_to_panel(r, "- measured in days -"));
}

// Computes a first average before any control exists, so the rollout opens with real figures
// instead of blanks. The steps depend on each other: velocities and counts first, then the texts
// made from them, then the controls that show the texts.
void buildStarVelocityRollout(GLUI_Rollout* r)
{
    // Cleared to agree with the three zeros passed to averageSelectedVelocity below: the first
    // average ignores the selections, and the unticked boxes say so.
    considerVMag = considerLogDist = considerSptype = 0;
    const StarParameter param = catalogueParameters();
    copy3(lsrVelocity, param.LSR_KM);
    // Without a catalogue averageVelocity is left as it was and both counts become 0, so the count
    // line reads "0/0 stars involved".
    averageCount = starList ? starList->averageSelectedVelocity(0, 0, 0, averageVelocity) : 0;
    averageTotal = starList ? starList->getNumStars() : 0;
    std::printf("average velocity for %d/%d stars is [%f,%f,%f]\n", averageCount, averageTotal, averageVelocity[0],
                averageVelocity[1], averageVelocity[2]);
    // The catalogue's value becomes the default at once, so "restore default LSR" has something to
    // bring back before "set default LSR" has ever been used.
    copy3(defaultLsr, lsrVelocity);

    char velocityLine[kPanelTextSize], countLine[kPanelTextSize];
    formatAverageLabels(velocityLine, countLine, kPanelTextSize);
    writeAverageFields();
    writeLsrFields();

    spacer(r, 1);
    centred(panelGlui->add_statictext_to_panel(r, "Based on star selection panel"));
    centred(checkbox(r, "consider VMag", &considerVMag));
    centred(checkbox(r, "consider LogDist", &considerLogDist));
    centred(checkbox(r, "consider Sptype", &considerSptype));
    spacer(r, 3);
    centred(fixedWidth(button(r, "compute average vel.", 110), 150));
    spacer(r, -1);
    // This line and the count line are static texts without a live variable, so synchronising
    // cannot refresh them. Their pointers are kept so that the callback can set new text after
    // another average.
    averageVelocityLabel = centred(panelGlui->add_statictext_to_panel(r, velocityLine));
    centred(textField(r, "Ave velX:", aveVelXText));
    centred(textField(r, "Ave velY:", aveVelYText));
    centred(textField(r, "Ave velZ:", aveVelZText));
    spacer(r, -1);
    averageCountLabel = centred(panelGlui->add_statictext_to_panel(r, countLine));
    spacer(r, 0);
    centred(fixedWidth(button(r, "copy above to below", 111), 150));
    spacer(r, -1);
    // The three fields share id 112, so the callback cannot tell which was edited. They hold text
    // with units, such as "20.000 km/s", which leadingNumber can read back.
    centred(textField(r, "LSR l:", lsrLText, 112, 1));
    centred(textField(r, "LSR b:", lsrBText, 112, 1));
    centred(textField(r, "speed:", lsrSpeedText, 112, 1));
    spacer(r, -1);
    centred(fixedWidth(button(r, "apply entered LSR", 113), 150));
    centred(fixedWidth(button(r, "restore default LSR", 114), 150));
    centred(fixedWidth(button(r, "set default LSR", 115), 150));
}

// The spinner contains a text field of its own, which gets a width of 145 within the full 160. The
// negative orbit scales are excluded by the lower limit, while 0 is allowed.
void buildExoplanetRollout(GLUI_Rollout* r)
{
    GLUI_Spinner* scale = spinnerF(r, "orbit scale", &exoplanetOrbitScale, 97);
    fixedWidth(scale->edittext, 145);
    scale->set_float_limits(0.0f, 200000.0f, GLUI_LIMIT_CLAMP);
    fixedWidth(scale, 160);
    scale->set_speed(1.0f);
    centred(scale);
    // Both boxes repeat those of the checkbox rollout, variables and ids included, and like them
    // have no callback. A change of the pair has to be made in both builders.
    checkboxWithoutCallback(r, "show extrasolar planets (e)", &showExoplanets, 98);
    centred(checkboxWithoutCallback(r, "(show star name)", &showStarName, 99));
}

void buildWimRollout(GLUI_Rollout* r)
{
    spacer(r, 2);
    // Id 990 is all that ties this button to its action in controlCallback; there is no live
    // variable that shows whether the windows are open.
    button(r, "Show/Hide WIM (Tab)", 990);
}
