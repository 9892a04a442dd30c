// The panel window, its top row and the rollout table: build, close, rotate and toggle.

#include "tools/kelvanor/panel/panel.h"

#include "tools/kelvanor/core/mainwindow.h"
#include "tools/kelvanor/panel/panelstate.h"
#include "toolkit_ext/glui_ext.h"

#include <GL/freeglut.h>

#include <cstring>

namespace {

// Builds the control panel and keeps its list of rollouts in order. buildControlPanel fills
// rolloutTable and rolloutHotkeys in parallel, and the two must stay in step because keys and
// digits are looked up through them. currentRollout names the entry shown first; rotating changes
// that index, while opening by key also reorders the table, and both then call layoutRollouts to
// rebuild the panel below its fixed top row. The remaining functions post redisplays, resync the
// controls and report the area left for the view, and tolerate a panel that has not been built.
constexpr int kPanelWidth = 207;  // the sub-window's share of the main window

struct RolloutEntry {
    const char* title;
    char hotkey;
    void (*build)(GLUI_Rollout*);
    bool needsEphemeris;
};

// The order here is the starting order on the panel and so sets the digit keys. Hotkeys are stored
// in lower case, because toggleRolloutByKey folds capitals before comparing, and should stay
// unique.
const RolloutEntry kRollouts[] = {
    {"Basic [A]djustment", 'a', buildBasicAdjustmentRollout, false},
    {"[C]heckboxes", 'c', buildCheckboxRollout, false},
    {"Star [S]election", 's', buildStarSelectionRollout, false},
    {"Star [P]icked or To Pick", 'p', buildStarPickedRollout, false},
    {"Star [T]exture", 't', buildStarTextureRollout, false},
    {"[I]mage Registration", 'i', buildImageRegRollout, false},
    {"[M]ovie Control", 'm', buildMovieRollout, false},
    {"[O]rrery", 'o', buildOrreryRollout, true},
    {"Star [V]elocity", 'v', buildStarVelocityRollout, false},
    {"[E]xtrasolar Planet", 'e', buildExoplanetRollout, false},
    {"Scalable [W]IM", 'w', buildWimRollout, false},
};

GLUI_Button* topButton(GLUI_Panel* row, const char* name, int id, int width)
{
    GLUI_Button* b = panelGlui->add_button_to_panel(row, name, id, controlCallback);
    b->set_w(width, 1);
    return b;
}

// Zeroes each buffer in full. An empty HD text also matters to the callback, which treats any text
// there as a chosen star.
void clearPickedTexts()
{
    char* const texts[] = {hdNumberText,   hicNumberText, commonNameText, constellationText, constCodeText,
                           bvText,         spTypeText,    absVMagText,    luminosityText,    galLText,
                           galBText,       posXText,      posYText,       posZText,          distErrText,
                           logScaleText,   distParsecText, distLightYearText};
    for (char* t : texts)
        std::memset(t, 0, kPanelTextSize);
}

}  // namespace

int buildControlPanel()
{
    clearPickedTexts();
    std::snprintf(hdFileText, kPanelTextSize, "Sizes/");
    std::snprintf(exportToText, kPanelTextSize, "texture/startex");

    // When enabled, the panel is a sub-window at the right of the main window; otherwise it is a
    // window of its own.
    if (panelEnabled)
        panelGlui = GLUI_Master.create_glui_subwindow(mainWindow, GLUI_SUBWINDOW_RIGHT);
    else
        panelGlui = GLUI_Master.create_glui("Kelvanor Panel", 0, -1, -1);

    const unsigned char background[3] = {120, 100, 150}, text[3] = {250, 250, 250};
    for (int i = 0; i < 3; ++i) {
        panelGlui->bkgd_color[i] = background[i];
        // GLUI keeps each colour both as bytes and as floats, so the two are set together: 120
        // becomes about 0.471.
        panelGlui->bkgd_color_f[i] = background[i] / 255.0f;
        panelGlui->text_color[i] = text[i];
        panelGlui->text_color_f[i] = text[i] / 255.0f;
    }

    panelGlui->add_separator(0, 2);
    panelGlui->add_separator(1, 8);
    panelGlui->add_statictext("KELVANOR PANEL")->set_alignment(GLUI_ALIGN_CENTER);
    panelGlui->add_separator(1, 8);
    panelGlui->add_separator(0, -5);
    GLUI_Panel* row = panelGlui->add_panel("", GLUI_PANEL_NONE);
    topButton(row, "Quit", 40, 42);
    panelGlui->add_column_to_panel(row, 0);
    topButton(row, "Help", 41, 42);
    panelGlui->add_column_to_panel(row, 0);
    topButton(row, "About", 42, 42);
    panelGlui->add_column_to_panel(row, 0);
    topButton(row, "-", 43, 12);
    panelGlui->add_column_to_panel(row, 0);
    topButton(row, "m", 44, 12);
    panelGlui->add_separator(0, -12);

    GLUI_Panel* main = panelGlui->get_main_panel();
    // Counted after the top row is complete and before the first rollout is added. layoutRollouts
    // removes everything past this count, so a fixed control added later would be lost at the next
    // rotation.
    fixedPanelChildren = main->count_children(0);

    rolloutCount = 0;
    currentRollout = 0;
    for (const RolloutEntry& e : kRollouts) {
        // A skipped entry leaves no gap, since rolloutCount advances only for rollouts that are
        // built; later entries then move up one digit key.
        if (e.needsEphemeris && !ephemeris)
            continue;
        panelGlui->add_separator(0, 0);
        GLUI_Rollout* r = panelGlui->add_rollout(e.title, 0);
        r->set_w(180, 1);
        r->set_alignment(GLUI_ALIGN_CENTER);
        e.build(r);
        rolloutTable[rolloutCount] = r;
        rolloutHotkeys[rolloutCount] = e.hotkey;
        ++rolloutCount;
    }

    // GLUI posts redisplays to this window when a control changes a live variable.
    panelGlui->set_main_gfx_window(mainWindow);
    // Only the sub-window needs the room. In full screen GLUT would apply this size after the
    // switch to full screen that is meant to supersede it, leaving the window wider than
    // the screen.
    if (panelEnabled)
        glutReshapeWindow(windowWidth + kPanelWidth, windowHeight);
    return 1;
}

// Drops the return value so that the builder fits a hook that returns nothing.
void buildControlPanelHook() { buildControlPanel(); }

void closeAllRollouts()
{
    for (int i = 0; i < rolloutCount; ++i)
        rolloutTable[i]->close();
}

// Empties the panel below the fixed children and adds the rollouts again, each after a fresh
// spacer, starting at currentRollout and wrapping round. With four entries and currentRollout 2
// the order is 2, 3, 0, 1.
void layoutRollouts()
{
    if (!panelGlui)
        return;
    GLUI_Panel* main = panelGlui->get_main_panel();
    // The removed spacers are never shown again, so they are deleted; the rollouts keep their
    // children for re-insertion.
    while (main->count_children(0) > fixedPanelChildren) {
        // The first child past the fixed ones is found before it is unlinked, as its type is still
        // needed to decide whether to delete it.
        GLUI_Node* c = main->first_child();
        for (int i = 0; i < fixedPanelChildren; ++i)
            c = c->next();
        auto* control = static_cast<GLUI_Control*>(c);
        panelGlui->remove_control_at(main, fixedPanelChildren, 0);
        if (control->type != GLUI_CONTROL_ROLLOUT)
            delete control;
    }
    for (int i = 0; i < rolloutCount; ++i) {
        panelGlui->add_separator(0, 0);
        panelGlui->add_control(main, rolloutTable[(currentRollout + i) % rolloutCount], 1);
    }
}

void rotateRollouts(int step)
{
    if (rolloutCount == 0)
        return;
    // The remainder of a negative number is negative in C++, so the count is added and the
    // remainder taken again: from 0 with 11 rollouts, a step of -1 gives 10.
    currentRollout = ((currentRollout + step) % rolloutCount + rolloutCount) % rolloutCount;
    layoutRollouts();
}

// Closes the rollout if it is open; otherwise brings it to the front and opens it. Returns 1 when
// the key belonged to a rollout and 0 when it did not, so the caller can tell whether the key was
// used.
int toggleRolloutByKey(char key)
{
    if (rolloutCount == 0)
        return 0;
    if (key >= 'A' && key <= 'Z')
        key = static_cast<char>(key - 'A' + 'a');
    int found = -1;
    for (int i = 0; i < rolloutCount; ++i)
        if (rolloutHotkeys[i] == key)
            found = i;
    if (found < 0)
        return 0;
    if (rolloutTable[found]->is_open) {
        rolloutTable[found]->close();
        return 1;
    }
    // The found entry is carried from currentRollout on toward its old place, each entry it
    // passes moving one index on.
    GLUI_Rollout* carried = rolloutTable[found];
    char carriedKey = rolloutHotkeys[found];
    // With order a, c, s, p, currentRollout 0 and key s, the result is s, a, c, p. The index
    // wraps, so an entry stored before currentRollout is reached too, and nothing moves if it is
    // already in front.
    for (int j = currentRollout; j != found; j = (j + 1) % rolloutCount) {
        GLUI_Rollout* r = rolloutTable[j];
        const char k = rolloutHotkeys[j];
        rolloutTable[j] = carried;
        rolloutHotkeys[j] = carriedKey;
        carried = r;
        carriedKey = k;
    }
    rolloutTable[found] = carried;
    rolloutHotkeys[found] = carriedKey;
    // The table must be final before the layout, which reads it; the rollout is opened once it is
    // back in the panel.
    layoutRollouts();
    rolloutTable[currentRollout]->open();
    return 1;
}

// Maps '1' to table slot 0, '2' to slot 1 and so on, giving 0 past the last rollout. Slots follow
// the table, which rotation leaves alone, so after a rotation '1' need not be the rollout shown
// first.
char rolloutHotkeyOfDigit(unsigned char digit)
{
    if (digit < '1' || digit > '0' + rolloutCount)
        return 0;
    return rolloutHotkeys[digit - '1'];
}

void nameCorrespondenceButton(int k, const char* label)
{
    // Collected on each call because the pointers are set only when their rollout is built; a
    // button that is still null is passed over. k counts from 1.
    GLUI_Button* const buttons[3] = {corrButton1, corrButton2, corrButton3};
    if (k >= 1 && k <= 3 && buttons[k - 1])
        buttons[k - 1]->set_name(label);
}

void postRedisplayIn(int window)
{
    // glutPostRedisplay marks the current window, so the target is made current for the call and
    // the previous one restored. GLUT reports 0 when no window is current, and then there is
    // nothing to restore.
    const int previous = glutGetWindow();
    if (previous != window && window > 0) {
        glutSetWindow(window);
        glutPostRedisplay();
        if (previous > 0)
            glutSetWindow(previous);
    } else if (window > 0) {
        glutPostRedisplay();
    }
}

void resyncPanel()
{
    if (panelGlui)
        panelGlui->sync_live();
}

bool panelViewportArea(int area[4])
{
    // Until the hook has built the panel the whole window is the view's, as it is without one.
    if (!panelHook || !panelEnabled || !panelGlui || mainWindow <= 0)
        return false;
    // GLUI measures the current window, so the main one must be current here. On the false return
    // above, area is left untouched and the caller has to use the whole window.
    MainWindowScope mainScope;
    GLUI_Master.get_viewport_area(&area[0], &area[1], &area[2], &area[3]);
    return true;
}
