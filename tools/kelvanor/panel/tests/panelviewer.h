#pragma once

// The viewer's start-up on a test window up to the built control panel: the scene of the
// core tests' catalogue (no planetary ephemeris under its data root unless one is given),
// then the panel hook and the callbacks registered through the toolkit. And a walk over
// every control of the panel.

#include "testsupport/gltest.h"
#include "tools/kelvanor/core/ephemeris.h"
#include "tools/kelvanor/core/startup.h"
#include "tools/kelvanor/core/viewerstate.h"
#include "tools/kelvanor/panel/panel.h"
#include "tools/kelvanor/panel/panelstate.h"
#include "toolkit_ext/glui_ext.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#define KEL_CORE_SCENE_DIR KEL_SOURCE_DIR "/tools/kelvanor/core/tests/data/scene"

namespace panelviewer {

// Opens the viewer once per process; with fullScreenMode the panel is a window of its own,
// with withEphemeris the bundled planetary ephemeris is open when the panel is built.
inline void openPanelViewer(bool fullScreenMode, bool withEphemeris)
{
    static bool open = false;
    if (open)
        return;
    open = true;
    fullScreen = fullScreenMode ? 1 : 0;
    mainWindow = openTestWindow(640, 640);
    windowWidth = 640;
    windowHeight = 640;
    setenv("TOPDIR", KEL_CORE_SCENE_DIR, 1);
    static char stars[] = KEL_CORE_SCENE_DIR "/stars.star";
    char* files[] = {stars, nullptr};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    initGL(1, files);
    if (withEphemeris && !ephemeris) {
        ephemeris = new Ephemeris;
        if (ephemeris->reopen(KEL_SOURCE_DIR "/data/ephemerisdata/binp_all.405", true) != 0) {
            delete ephemeris;
            ephemeris = nullptr;
        }
    }
    finishMainWindow();
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
}

// Delivers events until cond holds, for at most five seconds; the result is cond.
template <typename F>
bool waitFor(F cond)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!cond() && std::chrono::steady_clock::now() < until) {
        glutMainLoopEvent();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return cond();
}

struct Found {
    GLUI_Control* control;
    char rollout;  // hotkey of the top-level rollout that holds it
};

// Every control below c, open or collapsed; the edit fields inside spinners and sliders are
// part of those and left out.
inline void collect(GLUI_Control* c, char rollout, std::vector<Found>* out)
{
    for (GLUI_Node* list : {static_cast<GLUI_Node*>(c), &c->collapsed_node})
        for (GLUI_Node* n = list->first_child(); n; n = n->next()) {
            auto* child = static_cast<GLUI_Control*>(n);
            auto* edit = child->type == GLUI_CONTROL_EDITTEXT ? static_cast<GLUI_EditText*>(child) : nullptr;
            if (edit && (edit->spinner || edit->slider))
                continue;
            out->push_back({child, rollout});
            collect(child, rollout, out);
        }
}

inline std::vector<Found> allRolloutControls()
{
    std::vector<Found> out;
    for (int i = 0; i < rolloutCount; ++i)
        collect(rolloutTable[i], rolloutHotkeys[i], &out);
    return out;
}

inline std::vector<Found> find(const std::vector<Found>& all, const char* name)
{
    std::vector<Found> hits;
    for (const Found& f : all)
        if (std::string(f.control->name) == name)
            hits.push_back(f);
    return hits;
}

inline int tableIndexOf(char hotkey)
{
    for (int i = 0; i < rolloutCount; ++i)
        if (rolloutHotkeys[i] == hotkey)
            return i;
    return -1;
}

// The limits a control clamps to, as doubles; false for a control without any.
inline bool limitsOf(GLUI_Control* c, double* low, double* high)
{
    GLUI_EditText* e = nullptr;
    if (c->type == GLUI_CONTROL_HSLIDER) {
        auto* s = static_cast<GLUI_HSlider*>(c);
        *low = s->min_value;
        *high = s->max_value;
        return true;
    }
    if (c->type == GLUI_CONTROL_SLIDER)
        e = static_cast<GLUI_Slider*>(c)->edittext;
    else if (c->type == GLUI_CONTROL_SPINNER)
        e = static_cast<GLUI_Spinner*>(c)->edittext;
    if (!e || e->has_limits != GLUI_LIMIT_CLAMP)
        return false;
    // A slider keeps its limits as floats, also for int values.
    if (e->data_type == GLUI_EDITTEXT_INT && c->type == GLUI_CONTROL_SPINNER) {
        *low = e->int_low;
        *high = e->int_high;
    } else {
        *low = e->float_low;
        *high = e->float_high;
    }
    return true;
}

}  // namespace panelviewer
