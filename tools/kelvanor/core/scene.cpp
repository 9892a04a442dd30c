#include "tools/kelvanor/core/scene.h"

#include "tools/kelvanor/core/startup.h"
#include "tools/kelvanor/core/viewerstate.h"

#include <cstdio>

// So far the scene holds only what the viewer's window needs: the catalogue check, the
// window title and about text, and the drawing-area size. The star catalogue, the models,
// the Sun's particles, the ephemeris, the scene's hooks and its drawing join as they are
// built; until then the frame shows only the viewer's own overlays.

int initScene(int numFiles, char** files)
{
    if (numFiles < 1) {
        std::fprintf(stderr, "Err: (initScene) Please input a list of .star files after movie script.\n\n");
        return -1;
    }
    formatWindowTitle(files[0]);
    fillAboutText();

    useMenus = 0;
    if (!fullScreen) {
        windowWidth = 640;
        windowHeight = 640;
    }
    panelEnabled = fullScreen ? 0 : 1;
    return 0;
}

void deleteScene() {}

void drawScene(double frame, int numFrames, int drawFlags, double logScale, int pick) {}
