/*
 * Turns action numbers into changes of the viewer's shared state and keeps the pop-up menus in
 * step with it. A value enters through processMenu, which offers it to the handlers in turn until
 * one returns 1; handlers change globals or GL state and post a redisplay instead of drawing. Menu
 * labels are fixed text, so a change that shows in a label needs that menu built again. The
 * builders share fillMenu, which keeps each menu's id across rebuilds, and a submenu has to exist
 * before its parent attaches it.
 */
#include "tools/kelvanor/core/actions.h"

#include "foundation/textline.h"
#include "movie/movierecord.h"
#include "platform/msgbox.h"
#include "tools/kelvanor/core/dump.h"
#include "tools/kelvanor/core/mainwindow.h"
#include "tools/kelvanor/core/startup.h"
#include "tools/kelvanor/core/view.h"
#include "tools/kelvanor/core/viewerstate.h"

#include <GL/freeglut.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// GLUT window ids start at 1, so without a main window the request is dropped. Posting only marks
// the window; the drawing comes later from the GLUT loop.
void redisplayMain()
{
    if (mainWindow > 0)
        glutPostWindowRedisplay(mainWindow);
}

// Fills menu *id with build, creating it the first time; the current menu is kept.
template <class Build>
void fillMenu(int* id, Build build)
{
    const int previous = glutGetMenu();
    // A rebuild empties and refills the same menu instead of making a new one, because parent
    // menus hold their submenus by id and would go on showing the old one.
    if (*id == 0) {
        *id = glutCreateMenu(processMenu);
    } else {
        glutSetMenu(*id);
        clearMenu();
    }
    build();
    // An id of 0 means no menu was current before; the one just filled then stays current.
    if (previous > 0)
        glutSetMenu(previous);
}

// A rebuild after a change, only where the menus exist.
void rebuildGeneralMenu()
{
    if (useMenus && generalMenu != 0)
        buildGeneralMenu();
}

// Changes the view only; callers post the redisplay themselves.
void showMovieFrame(double frame)
{
    ViewRecord view = movieViewOrDefault(frame);
    setView(&view);
}

void resetView()
{
    // Motions stop first, or a running spin or flight would carry the view away from the reset
    // position. With a movie, the reset goes to the view of the current frame, not to the general
    // default.
    stopViewMotions();
    ViewRecord view = theMovie ? movieViewOrDefault(currentFrame) : getDefaultView();
    setView(&view);
    redisplayMain();
}

int toggle(int* flag)
{
    *flag = !*flag;
    // The new value is returned so that a caller can flip a flag and branch on it in one step.
    return *flag;
}

void addToggleEntry(const char* label, int flag, int value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %s", label, flag ? "On" : "Off");
    glutAddMenuEntry(text, value);
}

// The first word of the next line that has one, at most size - 1 characters; the rest of
// that line is dropped. False at the end of the input.
bool readAnswerWord(std::FILE* in, char* word, std::size_t size)
{
    char line[2 * kNameSize];
    while (readTextLine(in, line, sizeof line, nullptr)) {
        const char* cursor = line;
        // Anything but None ends the search, so lines without a word are passed over and reading
        // goes on.
        if (scanWord(&cursor, word, size) != WordScan::None)
            return true;
    }
    return false;
}

}  // namespace

void stopViewMotions()
{
    spinning = 0;
    orbiting = 0;
    flying = 0;
}

void processMenu(int value)
{
    // Lives until the function returns, so it covers the handlers' GL calls too, which act on
    // whichever context is current.
    MainWindowScope scope;
    if (generalMenuHandler(value) || lightMenuHandler(value))
        return;
    // movieMenuHandler uses theMovie without checking it, so the test has to come first.
    if (theMovie && movieMenuHandler(value))
        return;
    switch (value) {
    case 11: printKeyHelp(); break;
    case 12: resetView(); break;
    case 13:
        toggle(&showFrameRate);
        redisplayMain();
        break;
    case 14: showMessageBox(aboutText, MessageIcon::Information); break;
    case 15: quitProgram(0); break;
    default: break;
    }
}

int generalMenuHandler(int value)
{
    switch (value) {
    // These three switch between two fixed values, not 0 and 1; any value other than the one
    // tested goes to the tested one, so drawFlagA goes from 2 to 1 and from anything else to 2.
    case 101: drawFlagA = drawFlagA == 2 ? 1 : 2; break;
    case 102: drawFlagB = drawFlagB == 16 ? 8 : 16; break;
    case 103: drawFlagC = drawFlagC == 4 ? 0 : 4; break;
    case 104:
        // The flag alone changes nothing on screen: GL keeps its own smoothing state, which has to
        // be switched along with it.
        if (toggle(&lineSmoothing)) {
            glEnable(GL_POINT_SMOOTH);
            glEnable(GL_LINE_SMOOTH);
        } else {
            glDisable(GL_POINT_SMOOTH);
            glDisable(GL_LINE_SMOOTH);
        }
        break;
    case 105: toggle(&showAxes); break;
    case 106: toggle(&showMeterCubes); break;
    case 107: toggle(&showParsecCubes); break;
    case 108: glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); break;
    case 109: glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
    case 110: glPolygonMode(GL_FRONT_AND_BACK, GL_POINT); break;
    case 111: toggle(&menuGalGrid); break;
    case 112: toggle(&menuEqnGrid); break;
    case 113: toggle(&menuGridDetail); break;
    case 114: toggle(&showScreenGrid); break;
    // Leaves before the rebuild and redisplay, so a value meant for another handler has no side
    // effects here.
    default: return 0;
    }
    rebuildGeneralMenu();
    redisplayMain();
    return 1;
}

int lightMenuHandler(int value)
{
    // The light number is the offset in the range: 2103 toggles light 3. GL numbers its light
    // constants consecutively, so GL_LIGHT0 + 3 is GL_LIGHT3.
    if (value >= 2100 && value <= 2107) {
        const int i = value - 2100;
        if (toggle(&lightOn[i]))
            glEnable(GL_LIGHT0 + i);
        else
            glDisable(GL_LIGHT0 + i);
        redisplayMain();
    } else if (value >= 2000 && value <= 2007) {
        const int i = value - 2000;
        controlledLight = i;
        // Choosing an unlit light for control also switches it on, in the flag and in GL together.
        // One that is already lit is left alone.
        if (!lightOn[i]) {
            if (verbose)
                std::fprintf(stderr, "Turn on the light you want to control automatically\n");
            lightOn[i] = 1;
            glEnable(GL_LIGHT0 + i);
        }
        redisplayMain();
    } else if (value == 201) {
        toggle(&showLightDirection);
        redisplayMain();
    } else if (value == 202) {
        // Changes no state: it writes the lights to standard error as C-like statements, with the
        // four position components of those that are on.
        for (int i = 0; i < 8; ++i) {
            if (lightOn[i]) {
                std::fprintf(stderr, "    glEnable(GL_LIGHT0+%d);\n", i);
                for (int c = 0; c < 4; ++c)
                    std::fprintf(stderr, "    lightPosition[%d][%d] = %f;\n", i, c, lightPosition[i][c]);
                std::fprintf(stderr, "    glLightfv(GL_LIGHT%d + lgt,GL_POSITION,lightPosition[lgt]);\n", i);
            } else {
                std::fprintf(stderr, "    glDisable(GL_LIGHT0+%d);\n", i);
            }
        }
        std::fprintf(stderr, "\n");
    } else {
        return 0;
    }
    // Reached after each handled value, so the on/off and "(now)" labels follow the change.
    // buildLightMenu also prints the light status, so with the menus in use each light action
    // reports it.
    if (useMenus && lightMenu != 0)
        buildLightMenu();
    return 1;
}

int movieMenuHandler(int value)
{
    // Needs a loaded movie; processMenu checks this before calling.
    const int numFrames = theMovie->getNumFrames();
    // The frame count bounds the range: with 300 frames, 3000 to 3299 are accepted and 3300 falls
    // through to the switch, which returns 0.
    if (value >= 3000 && value - 3000 < numFrames) {
        currentFrame = value - 3000;
        showMovieFrame(currentFrame);
        redisplayMain();
        return 1;
    }
    switch (value) {
    case 300:
        stopViewMotions();
        // Any play in progress, a loop included, is stopped by this action; only an idle movie is
        // started.
        if (moviePlayCount == 0) {
            moviePlayCount = 1;
            // A play that ended at the last frame would end again at once: start it over.
            if (numFrames > 0 && currentFrame >= numFrames - 1) {
                currentFrame = 0.0;
                showMovieFrame(currentFrame);
                redisplayMain();
            }
        } else {
            moviePlayCount = 0;
        }
        lastFrameTime = DBL_MAX;
        return 1;
    case 301:
        stopViewMotions();
        // A loop is a play count of INT_MAX, not a separate flag, so a nonzero moviePlayCount
        // covers both ways of playing. The menu is rebuilt because its loop entry reads "Stop" or
        // "Play" according to that count.
        moviePlayCount = moviePlayCount == 0 ? INT_MAX : 0;
        lastFrameTime = DBL_MAX;
        if (useMenus && movieMenu != 0)
            buildMovieMenu();
        return 1;
    case 302: {
        stopViewMotions();
        moviePlayCount = 0;
        // Reading from stdin holds up the GLUT loop until the questions are answered. The dump
        // starts only when both answers were accepted.
        if (readDumpRequest(stdin, movieFileHead, sizeof movieFileHead, &frameNumOffset))
            dumpMovie(1);
        return 1;
    }
    case 303: dumpScreen(nullptr, GL_FRONT); return 1;
    case 304:
        toggle(&showFrameNumber);
        redisplayMain();
        return 1;
    case 305: {
        stopViewMotions();
        moviePlayCount = 0;
        std::printf("loading script file [%s]...\n", scriptFileName);
        // Standard output may be buffered; flushing shows the message before the load begins.
        std::fflush(stdout);
        // The new script is loaded into a separate record, and the old movie is deleted only after
        // that succeeds. A failed read therefore leaves theMovie, the current frame and the view
        // as they were, though playing and motions have already stopped.
        MovieRecord* movie = new MovieRecord;
        if (movie->loadRecord(scriptFileName, 1) == -1) {
            std::fprintf(stderr, "Err: failed to read [%s]\n", scriptFileName);
            delete movie;
            return 0;
        }
        delete theMovie;
        theMovie = movie;
        const int n = theMovie->getNumFrames();
        // The new script may be shorter: at frame 299, a reload that yields 100 frames moves to
        // frame 99.
        if (currentFrame > n - 1)
            currentFrame = n - 1;
        showMovieFrame(currentFrame);
        redisplayMain();
        return 1;
    }
    default: return 0;
    }
}

int readDumpRequest(std::FILE* in, char* head, std::size_t size, int* offset)
{
    std::fprintf(stderr, "\nInput Frame's File Header (enter \"c\" to cancel) : ");
    char word[kNameSize];
    // The word is limited by the smaller of the local buffer and the caller's, so the final copy
    // fits in head with its terminator. A size of 16 allows 15 characters.
    const std::size_t wordSize = size < sizeof word ? size : sizeof word;
    if (wordSize == 0 || !readAnswerWord(in, word, wordSize) || std::strcmp(word, "c") == 0) {
        std::fprintf(stderr, "- cancelled.\n");
        return 0;
    }

    std::fprintf(stderr, "\nInput Frame Number Offset : ");
    char number[64];
    if (!readAnswerWord(in, number, sizeof number)) {
        std::fprintf(stderr, "- cancelled.\n");
        return 0;
    }
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would look
    // like a failure.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(number, &end, 10);
    // Rejects a word with no leading digits and a number that does not fit an int, which matters
    // where long is wider. Trailing characters are accepted: "12abc" gives 12.
    if (end == number || errno == ERANGE || v > INT_MAX || v < INT_MIN) {
        std::fprintf(stderr, "- cancelled.\n");
        return 0;
    }
    if (v < 0) {
        std::fprintf(stderr, "\nErr: frameNumOffset must be non-negative!\n");
        return 0;
    }
    // Both outputs are written only here, after the last check, so a cancelled request cannot
    // leave a new head beside an old offset.
    std::memcpy(head, word, std::strlen(word) + 1);
    *offset = static_cast<int>(v);
    return 1;
}

// ---- menus

void createMenus()
{
    // The submenus come first because the main menu attaches them by id, and an id is 0 until its
    // menu has been created.
    buildGeneralMenu();
    if (theMovie)
        buildMovieMenu();
    fillMenu(&mainMenu, [] {
        glutAddMenuEntry("Help", 11);
        glutAddSubMenu("General", generalMenu);
        if (theMovie)
            glutAddSubMenu("Movie", movieMenu);
        glutAddMenuEntry("Reset View", 12);
        glutAddMenuEntry("Frame Rate", 13);
        glutAddMenuEntry("About", 14);
        glutAddMenuEntry("Quit", 15);
    });
    // fillMenu puts back the menu that was current before it, which is generalMenu when none was
    // current at the start, so the main menu has to be selected explicitly.
    glutSetMenu(mainMenu);
}

void clearMenu()
{
    // GLUT renumbers the remaining entries after each removal, so entry 1 is removed as many times
    // as there were entries at the start.
    for (int n = glutGet(GLUT_MENU_NUM_ITEMS); n > 0; --n)
        glutRemoveMenuItem(1);
}

void buildGeneralMenu()
{
    // Values 101 to 103 and 108 to 110 are handled by generalMenuHandler but have no entry here.
    fillMenu(&generalMenu, [] {
        addToggleEntry("AntiAliasing", lineSmoothing, 104);
        addToggleEntry("Show Axes", showAxes, 105);
        addToggleEntry("Show Meter Cubes", showMeterCubes, 106);
        addToggleEntry("Show Parsec Cubes", showParsecCubes, 107);
        addToggleEntry("Show Gal.Grid", menuGalGrid, 111);
        addToggleEntry("Show Eqn.Grid", menuEqnGrid, 112);
        addToggleEntry("Grid Detail", menuGridDetail, 113);
        addToggleEntry("Screen Grid", showScreenGrid, 114);
    });
}

void buildMovieMenu()
{
    if (!theMovie)
        return;
    fillMenu(&movieMenu, [] {
        const int n = theMovie->getNumFrames();
        // With fewer than ten frames, each frame gets its own entry.
        const int m = n < 10 ? n : 10;
        char label[64];
        std::snprintf(label, sizeof label, "Goto Frame %d/%d", 0, n - 1);
        glutAddMenuEntry(label, 3000);
        for (int j = 1; j < m; ++j) {
            // Spreads the entries evenly from the first frame to the last: with 300 frames, j = 1
            // gives 299 * 1 / 9 = 33 and j = 9 gives 299. With a single frame the loop does not
            // run, so m - 1 is never a zero divisor.
            const int f = (n - 1) * j / (m - 1);
            std::snprintf(label, sizeof label, "Goto Frame %d/%d", f, n - 1);
            glutAddMenuEntry(label, 3000 + f);
        }
        glutAddMenuEntry("Play Movie Once", 300);
        glutAddMenuEntry(moviePlayCount != 0 ? "Stop Movie Loop" : "Play Movie Loop", 301);
        glutAddMenuEntry("Dump Frames", 302);
        glutAddMenuEntry("Dump Screen", 303);
        glutAddMenuEntry("Show Frame Num", 304);
        glutAddMenuEntry("Reload Script", 305);
    });
}

void buildLightControlMenu()
{
    fillMenu(&lightControlMenu, [] {
        char label[32];
        for (int i = 0; i < 8; ++i) {
            std::snprintf(label, sizeof label, "light %d%s", i, i == controlledLight ? " (now)" : "");
            glutAddMenuEntry(label, 2000 + i);
        }
    });
}

void buildLightToggleMenu()
{
    fillMenu(&lightToggleMenu, [] {
        char label[32];
        for (int i = 0; i < 8; ++i) {
            std::snprintf(label, sizeof label, "light %d %s", i, lightOn[i] ? "on" : "off");
            glutAddMenuEntry(label, 2100 + i);
        }
    });
}

void buildLightMenu()
{
    // Both submenus are filled before the parent, which needs their ids. On a rebuild the ids stay
    // the same.
    buildLightToggleMenu();
    buildLightControlMenu();
    fillMenu(&lightMenu, [] {
        glutAddMenuEntry(showLightDirection ? "Light Dir. On" : "Light Dir. Off", 201);
        glutAddMenuEntry("Print Status", 202);
        glutAddSubMenu("Toggle", lightToggleMenu);
        glutAddSubMenu("Control", lightControlMenu);
    });
    printLightStatus();
}

// ---- help and notices

void printKeyHelp()
{
    if (helpHook) {
        // A hook that returns 1 replaces the built-in help; after any other result the built-in
        // help follows, set off by a blank line.
        if (helpHook(stderr) == 1)
            return;
        std::fprintf(stderr, "\n");
    }
    static const char* const kMouse[] = {
        "Mouse :\n",
        " left        - Rolling Ball (model)\n",
        "  with ALT   - Rolling Ball (at viewPt)\n",
        "  with SHIFT - Rotation about center (at viewPt)\n",
        " middle      - xy translate (model)\n",
        "  with ALT   - changing fovy\n",
        " left+mid    - xz translate (model)\n",
    };
    static const char* const kKeys[] = {
        "Keyboard :\n",
        " 'a'     - show axes\n",
        " 'b'     - show power cubes (meters)\n",
        " 'B'     - show power cubes (parsec)\n",
        " 'i'     - information about positions\n",
        " 't'     - control texture\n",
        " 's'     - show constellation\n",
        " 'm'     - use colormap\n",
        " 'g'     - anti-aliasing\n",
        " '}'     - increase mouse sensitivity\n",
        " '{'     - decrease mouse sensitivity\n",
        " 'p'     - reset current view\n",
        " 'k'     - show frame rate\n",
        " 'h'     - this help\n",
        " Insert  - dump screen\n",
    };
    static const char* const kMovieKeys[] = {
        " 'x'     - play movie\n",
        " 'r'     - reload script file\n",
        " 'n'     - show frame number\n",
        " 'F1-10' - goto frame\n",
        " 'left'  - previous frame\n",
        " 'right' - next frame\n",
        " 'pgup'  - next keyframe\n",
        " 'pgdn'  - prev keyframe\n",
        " 'home'  - advance 5 frame\n",
        " 'end'   - go back 5 frame\n",
    };
    for (const char* line : kMouse)
        std::fputs(line, stderr);
    if (theMovie)
        std::fputs(" CTRL+left   - movie advancing\n", stderr);
    std::fputs("\n", stderr);
    for (const char* line : kKeys)
        std::fputs(line, stderr);
    if (theMovie) {
        // The wording follows the play count, like the loop entry in the movie menu.
        std::fputs(moviePlayCount != 0 ? " 'z'     - stop movie (loop)\n" : " 'z'     - play movie (loop)\n",
                   stderr);
        for (const char* line : kMovieKeys)
            std::fputs(line, stderr);
    }
    std::fputs(" 'upArrow   - scaling (currLogScale)\n", stderr);
    std::fputs(" 'downArrow - scaling (currLogScale)\n", stderr);
    std::fputs(" ESC/'q' - quit\n", stderr);
}

void printLightStatus()
{
    std::fprintf(stderr, "\n");
    std::fprintf(stderr, "  Light control ID: %d turned ON.\n", controlledLight);
    const char* s[8];
    for (int i = 0; i < 8; ++i)
        s[i] = lightOn[i] ? "on" : "off";
    std::fprintf(stderr, "  Lights: 0(%s), 1(%s), 2(%s), 3(%s), 4(%s), 5(%s), 6(%s), 7(%s)\n", s[0], s[1],
                 s[2], s[3], s[4], s[5], s[6], s[7]);
    std::fprintf(stderr, "\n");
}

void showMessageBox(const char* text, MessageIcon icon)
{
    // strncpy adds no terminator when the text fills its limit; the cleared last byte supplies it.
    // A null text leaves the message empty.
    std::memset(messageText, 0, sizeof messageText);
    if (text)
        std::strncpy(messageText, text, sizeof messageText - 1);
    messageFlags = icon;
    // The box thread gets its own copy of the text, so the next notice cannot change it.
    if (!platformShowNotice(windowTitle, messageText, icon))
        std::fprintf(stderr, "Error: cannot open message box.\n");
}
