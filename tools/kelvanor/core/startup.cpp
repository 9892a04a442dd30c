/*
 * Takes the viewer from its command line to a main window with callbacks, and tears it down on
 * quit. The steps communicate through shared globals, so their order matters. startViewer parses
 * the options, loads the movie script through initViewer and returns the index of the first
 * argument meant for the scene. openMainWindow then uses the resulting window size and jitter size
 * to create the window, and with it the OpenGL context that initGL needs. initGL sets the defaults
 * and runs initScene, and finishMainWindow connects the callbacks, by way of GLUI if a panel hook
 * is set.
 */
#include "tools/kelvanor/core/startup.h"

#include "foundation/fatal.h"
#include "foundation/helpers.h"
#include "movie/camera.h"
#include "movie/movierecord.h"
#include "platform/clock.h"
#include "platform/gldriver.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "tools/kelvanor/core/actions.h"
#include "tools/kelvanor/core/frameloop.h"
#include "tools/kelvanor/core/input.h"
#include "tools/kelvanor/core/scene.h"
#include "tools/kelvanor/core/view.h"
#include "tools/kelvanor/core/viewerstate.h"
#include "toolkit/glui.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Used for the window title and the about text. The length message in startViewer spells the
// version out in a literal of its own, which has to change along with these.
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 9;

// Callers rely on this not returning: they go on without a check of their own after a bad
// argument.
[[noreturn]] void usageExit(const char* programName)
{
    printUsage(programName);
    fatalExit(1);
}

// Copies a name from the command line into a buffer of size bytes; a name that does not fit
// is refused like any other bad argument.
void copyName(char* dst, std::size_t size, const char* src, const char* programName)
{
    std::size_t n = std::strlen(src);
    // Equality is refused too, because the terminating zero needs a byte: a buffer of 8 takes at
    // most 7 characters. The copy of n + 1 bytes below includes that zero.
    if (n >= size) {
        std::fprintf(stderr, "\nErr: [%s] is too long (at most %d characters)\n", src,
                     static_cast<int>(size) - 1);
        usageExit(programName);
    }
    std::memcpy(dst, src, n + 1);
}

void notEnough(const char* option, const char* programName)
{
    std::fprintf(stderr, "\nErr: not enough argument after %s\n", option);
    usageExit(programName);
}

}  // namespace

void printUsage(const char* programName)
{
    std::fprintf(stderr, "\n");
    std::fprintf(stderr, "Usage : %s <option> <movie script>", programName);
    std::fprintf(stderr, " <.star dataset>");
    std::fprintf(stderr, "\n");
    std::fprintf(stderr, "      - any argument after script will go to initScene.\n");
    std::fprintf(stderr, "\n");
    std::fprintf(stderr, "   <option> : -dump     <movie file head> <frameNum offset>\n");
    std::fprintf(stderr, "   <option> : -dumpSkip <movie file head> <frameNum offset> <# frame skip>\n");
    std::fprintf(stderr, "   <option> : -double\n");
    std::fprintf(stderr, "                   : double the frame rate\n");
    std::fprintf(stderr, "   <option> : -jitter   <sample jittering size>\n");
    std::fprintf(stderr, "                   : jittering sizes (2,3,4,5,6,8,9,12,16)\n");
    std::fprintf(stderr, "   <option> : -fullscreen to set fullscreen mode\n");
    std::fprintf(stderr, "   <option> : -gzip to gzip raw ppm frame\n");
    std::fprintf(stderr, "\n");
    std::fprintf(stderr, "   Image FileNames : movieFileHead(offset+i).pnm\n");
    std::fprintf(stderr, "                       where i = frameSkip to totalNumFrame-1\n");
    std::fprintf(stderr, "                         and frameSkip = 0 for -dump\n");
    std::fprintf(stderr, "\n");
}

// Resets the option globals, then reads options from *index up to the first argument it does not
// recognize, and leaves *index there. A misspelt option therefore ends the loop and is taken for
// the script name by startViewer. Options must come before the script.
void parseArgs(int argc, char** argv, int* index)
{
    const char* program = argv[0];
    dumpOnStart = 0;
    fullScreen = 0;
    gzipDumps = 0;
    doubleFrameRate = 0;
    jitterSize = 1;
    currentCamera = 0;
    cameras = nullptr;

    int i = *index;
    while (i < argc) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "-jitter") == 0) {
            if (i + 1 >= argc)
                notEnough(arg, program);
            // atoi gives 0 for text that is not a number; whether a size is accepted rests on
            // getJitterTable returning a table for it.
            jitterSize = std::atoi(argv[i + 1]);
            jitterTable = getJitterTable(jitterSize);
            if (!jitterTable) {
                std::fprintf(stderr, "\nErr: jitterSize not supported!\n\n");
                usageExit(program);
            }
            i += 2;
        } else if (std::strcmp(arg, "-dump") == 0 || std::strcmp(arg, "-dumpSkip") == 0) {
            // Only two strings reach this branch: in "-dump" index 5 is the terminating zero, in
            // "-dumpSkip" it is the 'S'.
            const bool skip = arg[5] == 'S';
            if (i + 2 >= argc)
                notEnough(arg, program);
            copyName(movieFileHead, sizeof movieFileHead, argv[i + 1], program);
            frameNumOffset = std::atoi(argv[i + 2]);
            if (frameNumOffset < 0) {
                std::fprintf(stderr, "\nErr: frameNumOffset must be non-negative!\n");
                usageExit(program);
            }
            frameSkip = 0;
            if (skip) {
                if (i + 3 >= argc) {
                    std::fprintf(stderr, "\nErr: not enough argument <frameNumSkip> after %s\n", arg);
                    usageExit(program);
                }
                frameSkip = std::atoi(argv[i + 3]);
                // A negative skip would start the dump before the movie's first frame.
                if (frameSkip < 0) {
                    std::fprintf(stderr, "\nErr: frameNumSkip must be non-negative!\n");
                    usageExit(program);
                }
            }
            dumpOnStart = 1;
            firstFrameShown = 0;
            // Steps over the option and its values: with "-dumpSkip out 100 50 script" at i = 1,
            // the next argument read is the script at 5.
            i += skip ? 4 : 3;
        } else if (std::strcmp(arg, "-double") == 0) {
            doubleFrameRate = 1;
            ++i;
        } else if (std::strcmp(arg, "-fullscreen") == 0) {
            fullScreen = 1;
            ++i;
        } else if (std::strcmp(arg, "-gzip") == 0) {
            gzipDumps = 1;
            ++i;
        } else {
            break;
        }
    }
    *index = i;
}

void getScreenSize(int* width, int* height)
{
    ScreenSize s = platformScreenSize();
    *width = s.width;
    *height = s.height;
}

// Writes the directory part of argv0 to dir, or "./" when there is none. Returns false, with dir
// untouched, if the text and its terminating zero do not fit.
bool getProgramDir(const char* argv0, char* dir, std::size_t size)
{
    const std::size_t n = directoryLength(argv0);
    if (n == 0) {
        if (size < 3)
            return false;
        std::memcpy(dir, "./", 3);
        return true;
    }
    if (n >= size)
        return false;
    std::memcpy(dir, argv0, n);
    dir[n] = '\0';
    return true;
}

// Formats into a local buffer first, so a name that is too long leaves windowTitle unchanged.
// windowTitle must have room for as many as kTextSize bytes.
bool formatWindowTitle(const char* datasetFile)
{
    char title[kTextSize];
    int n = std::snprintf(title, sizeof title, "kelvanor %d.%d [%s]", kVersionMajor, kVersionMinor,
                          datasetFile);
    // snprintf returns the length the full text would need, so a result equal to the buffer size
    // already means that the last character was cut off.
    if (n < 0 || n >= static_cast<int>(sizeof title))
        return false;
    std::memcpy(windowTitle, title, static_cast<std::size_t>(n) + 1);
    return true;
}

void fillAboutText()
{
    std::snprintf(aboutText, sizeof aboutText,
                  "kelvanor %d.%d\n\n"
                  "The stars around the Sun in three dimensions, at their catalogue\n"
                  "positions, colours and brightnesses: fly from the planets out to\n"
                  "the Milky Way, and play or render camera movies from scripts.\n",
                  kVersionMajor, kVersionMinor);
}

// Needs scriptFileName to be set, and must run before initScene, since it clears every hook and
// would wipe out those the scene had installed.
void initViewer()
{
    theMovie = nullptr;
    windowWidth = 256;
    windowHeight = 256;
    // A script replaces the 256 by 256 default with its own frame size. A script that fails to
    // load ends the program, so theMovie is either null or fully loaded afterwards.
    if (scriptFileName[0] != '\0') {
        theMovie = new MovieRecord;
        if (theMovie->loadRecord(scriptFileName, 1) == -1) {
            std::fprintf(stderr, "Err : in movie script [%s]!\n\n", scriptFileName);
            delete theMovie;
            theMovie = nullptr;
            fatalExit(1);
        }
        theMovie->getFrameSize(&windowWidth, &windowHeight);
    }

    moviePlayCount = 0;
    currLogScale = 0.0;
    showFrameRate = 0;
    spinning = 0;
    orbiting = 0;
    flying = 0;
    mouseSensitivity = 1.0;
    verbose = 0;
    pickRequest = 0;
    panelHook = nullptr;
    idleHook = nullptr;
    mouseHook = nullptr;
    motionHook = nullptr;
    passiveMotionHook = nullptr;
    keyboardHook = nullptr;
    specialHook = nullptr;
    helpHook = nullptr;
    useMenus = 1;
    panelEnabled = 0;

    perfFrequency = platformCounterFrequency();
    // Keeps the frequency positive, so that dividing a counter difference by it cannot divide by
    // zero.
    if (perfFrequency <= 0)
        perfFrequency = 1000;
}

// Needs a current OpenGL context, so the main window must exist already. The light arrays are
// filled early but sent to OpenGL only at the end, after initScene has had the chance to change
// them.
void initGL(int argc, char** argv)
{
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    lightOn[0] = 1;
    controlledLight = 0;
    for (int i = 1; i < 8; ++i) {
        glDisable(GL_LIGHT0 + i);
        lightOn[i] = 0;
    }
    showLightDirection = 0;

    // Reading the error also clears it, so it does not turn up in a later check.
    GLenum err = glGetError();
    if (err != GL_NO_ERROR && err != GL_INVALID_ENUM)
        std::printf("OpenGL error.\n");

    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
    for (int i = 0; i < 8; ++i) {
        const float position[4] = {0.0f, 0.0f, 2.0f, 1.0f};
        const float ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f};
        for (int c = 0; c < 4; ++c) {
            lightPosition[i][c] = position[c];
            lightAmbient[i][c] = ambient[c];
            lightDiffuse[i][c] = 1.0f;
            lightSpecular[i][c] = 1.0f;
        }
    }

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    lineSmoothing = 1;
    // Rescales normals to unit length after the modelview transform; without it, a scaled view
    // would change the brightness of lit surfaces.
    glEnable(GL_NORMALIZE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    if (jitterSize > 1)
        glClearAccum(0.0f, 0.0f, 0.0f, 0.0f);

    ViewRecord view;
    if (theMovie) {
        view = movieViewOrDefault(0.0);
        currentFrame = 0.0;
    } else {
        view = getDefaultView();
        currentFrame = -1.0;
    }
    playEveryFrame = 0;
    lastFrameTime = DBL_MAX;
    setView(&view);

    showFrameNumber = 0;
    showAxes = 0;
    showMeterCubes = 0;
    showParsecCubes = 0;
    cubeAlpha = 1.0f;
    drawFlagA = 2;
    drawFlagB = 16;
    drawFlagC = 4;

    // Runs after the view, lights and display flags have their defaults, so nothing above
    // overwrites what the scene sets.
    if (initScene(argc, argv) == -1)
        fatalExit(1);

    // OpenGL transforms a light position by the modelview matrix current at the call. Under the
    // identity the lights are fixed to the eye: with the default (0, 0, 2, 1) they are point
    // lights 2 units behind it, since the eye looks along negative z. The push and pop keep the
    // view matrix intact.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    for (int i = 0; i < 8; ++i) {
        glLightfv(GL_LIGHT0 + i, GL_POSITION, lightPosition[i]);
        glLightfv(GL_LIGHT0 + i, GL_AMBIENT, lightAmbient[i]);
        glLightfv(GL_LIGHT0 + i, GL_DIFFUSE, lightDiffuse[i]);
        glLightfv(GL_LIGHT0 + i, GL_SPECULAR, lightSpecular[i]);
    }
    glPopMatrix();
}

// Returns to the caller unless the user answers Yes, so code after a call must expect to go on
// running. On Yes the movie, the cameras and the scene are freed before the exit.
void quitProgram(int code)
{
    MessageAnswer answer = platformAskMessageBox(windowTitle, "Really Quit?", MessageButtons::YesNo,
                                                 MessageAnswer::No, MessageIcon::Warning);
    if (answer != MessageAnswer::Yes)
        return;
    delete theMovie;
    theMovie = nullptr;
    if (cameras) {
        freeCameras(cameras);
        cameras = nullptr;
    }
    deleteScene();
    std::fflush(stdout);
    std::exit(code);
}

GLenum getGLError() { return glGetError(); }

// Reports and clears a single error flag and passes it on, so a second call does not return the
// same error again unless it has recurred.
GLenum checkGLError()
{
    GLenum err = glGetError();
    if (err != GL_NO_ERROR)
        std::fprintf(stderr, "OpenGL Error: [%s]\n", reinterpret_cast<const char*>(gluErrorString(err)));
    return err;
}

int startViewer(int argc, char** argv)
{
    const char* program = argc > 0 ? argv[0] : "kelvanor";
    scriptFileName[0] = '\0';
    if (argc > 0 && !getProgramDir(argv[0], programDir, sizeof programDir)) {
        std::fprintf(stderr, "\nErr: [%s] is too long (at most %d characters)\n", argv[0],
                     kNameSize - 1);
        usageExit(program);
    }
    if (argc < 2)
        usageExit(program);

    int index = 1;
    parseArgs(argc, argv, &index);
    // Options alone are not enough: the script is required, and star files after it are optional.
    if (index >= argc) {
        std::fprintf(stderr, "\nErr: No script file\n");
        usageExit(program);
    }
    copyName(scriptFileName, sizeof scriptFileName, argv[index], program);
    // The first star file names the window; refuse it now rather than after the window opened.
    if (index + 1 < argc && !formatWindowTitle(argv[index + 1])) {
        std::fprintf(stderr, "\nErr: [%s] is too long (at most %d characters)\n", argv[index + 1],
                     kTextSize - 1 - static_cast<int>(std::strlen("kelvanor 1.9 []")));
        usageExit(program);
    }
    // A dump run runs unattended: no message box may wait for an answer.
    if (dumpOnStart)
        platformSetMessageBoxesNonInteractive(true);

    fillAboutText();
    // Comes after the script name is copied, because the movie is loaded from it here.
    initViewer();
    // For "kelvanor -double script stars", parseArgs stops at 2 and the result is 3, the first
    // star file.
    return index + 1;
}

// The accumulation buffer is requested only for jittered sampling. The mode must be settled before
// the window is created, as GLUT applies it at creation.
unsigned int mainDisplayMode()
{
    unsigned int mode = GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH;
    if (jitterSize != 1)
        mode |= GLUT_ACCUM;
    return mode;
}

void openMainWindow(int argc, char** argv)
{
    getScreenSize(&screenWidth, &screenHeight);
    platformPinGlDriver();
    // GLUT takes its own options out of the vector it is given; the viewer keeps its own.
    std::vector<char*> glutArgs(argv, argv + argc);
    // Ends the copy with a null pointer, as the argv of main does.
    glutArgs.push_back(nullptr);
    int glutArgc = argc;
    glutInit(&glutArgc, glutArgs.data());

    glutInitDisplayMode(mainDisplayMode());
    if (!fullScreen) {
        glutInitWindowSize(windowWidth, windowHeight);
    } else {
        // Full screen replaces the movie's frame size: a 1920 by 1080 screen gives 1919 by 1079.
        windowWidth = screenWidth - 1;
        windowHeight = screenHeight - 1;
    }
    // The title stays empty until finishMainWindow sets it.
    mainWindow = glutCreateWindow("");
    if (fullScreen)
        panelEnabled = 0;
}

void finishMainWindow()
{
    if (!glutDeviceGet(GLUT_HAS_MOUSE) || glutDeviceGet(GLUT_NUM_MOUSE_BUTTONS) != 3)
        std::printf("warning: 3 buttons mouse is prefered for this application.\n\n");
    glutSetWindowTitle(windowTitle);
    if (!panelHook && panelEnabled == 1)
        glutReshapeWindow(windowWidth, windowHeight);
    // The calls below register callbacks for GLUT's current window, so the hook must leave the
    // main window current if it opens others.
    if (panelHook)
        panelHook();
    if (fullScreen) {
        glutFullScreen();
        // Cleared once more after the hook has run, so that full screen ends with the panel flag
        // off even if the hook or the scene turned it on.
        panelEnabled = 0;
    }

    // With a control panel these go through the toolkit so that it sees the events first.
    glutDisplayFunc(display);
    if (!panelHook) {
        glutReshapeFunc(reshape);
        glutMouseFunc(mouse);
        glutKeyboardFunc(keyboard);
        glutSpecialFunc(special);
        glutIdleFunc(idle);
    } else {
        GLUI_Master.set_glutReshapeFunc(reshape);
        GLUI_Master.set_glutMouseFunc(mouse);
        GLUI_Master.set_glutKeyboardFunc(keyboard);
        GLUI_Master.set_glutSpecialFunc(special);
        GLUI_Master.set_glutIdleFunc(idle);
    }
    // Motion callbacks go straight to GLUT with or without a panel.
    glutMotionFunc(motion);
    glutPassiveMotionFunc(passiveMotion);
    // The scene clears useMenus: the main window has no pop-up menu.
    if (useMenus) {
        // glutAttachMenu binds the current menu, so createMenus must leave the right one current.
        // Once it is attached, GLUT opens the menu on a right press instead of calling the mouse
        // callback.
        createMenus();
        glutAttachMenu(GLUT_RIGHT_BUTTON);
    }
}
