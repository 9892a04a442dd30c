/*
 * Builds the scene at start-up, connects it to the viewer core and takes it down again. initScene
 * resets the shared viewer globals to defaults, then loads the star catalogue, the sky and Earth
 * models, the sun particles and the ephemeris, trying each data file first under its relative name
 * and then under the data root. Between those loads it installs the hooks through which the core
 * later calls in for help, keys, mouse and panel. Every load but the ephemeris is required;
 * without that one the scene still starts. closeHook leads to deleteScene, which puts the owned
 * globals back to null. Most functions work on the current GLUT window, so the main window is
 * selected first where that matters.
 */
#include "tools/kelvanor/core/scene.h"

#include "common_package/glm/src/glm.h"
#include "common_package/particle/src/particle.h"
#include "platform/msgbox.h"
#include "tools/kelvanor/core/actions.h"
#include "tools/kelvanor/core/ephemeris.h"
#include "tools/kelvanor/core/frameloop.h"
#include "tools/kelvanor/core/input.h"
#include "tools/kelvanor/core/measurement.h"
#include "tools/kelvanor/core/scenehooks.h"
#include "starlist/starlist.h"
#include "tools/kelvanor/core/startup.h"
#include "tools/kelvanor/core/view.h"
#include "tools/kelvanor/panel/panel.h"
#include "tools/kelvanor/wim/scalewim.h"
#include "tools/kelvanor/wim/wimframe.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The names are relative, so the first try depends on the working directory; the second puts the
// data root in front.
const char* const kStarParameterFile = "data/stardata/kelvanor.txt";
const char* const kEphemerisFile = "data/ephemerisdata/binp_all.405";
const char* const kMilkyWayFile = "data/objdata/MilkyWayEnv.obj";
const char* const kEarthFile = "data/objdata/earth.obj";
const char* const kEarthCloudFile = "data/objdata/earthCloud.obj";
const char* const kEarthNightFile = "data/objdata/earthNight.obj";
const char* const kSunFile = "data/prtdata/SolarSystem/sun.prt";

// The data root: TOPDIR, or "../.." when it is not set.
std::string g_dataRoot = "../..";

// The second place where the scene looks for each of its files.
std::string underDataRoot(const char* name)
{
    // With TOPDIR unset, "data/objdata/earth.obj" becomes "../../data/objdata/earth.obj".
    return g_dataRoot + "/" + name;
}

// The help texts stand as they are shown, blank lines with their blanks.
const char* const kMouseHelp =
    "     Mouse Control :\n"
    "     \n"
    "     Left        - Rolling Ball (model)\n"
    "       + Alt     - Rolling Ball (at viewPt)\n"
    "       + Shift  - Rotate about screen center or\n"
    "                     picked star (if any)\n"
    "       + Ctrl   - Play animation (if any)\n"
    "     Middle    - xy translate (model)\n"
    "       + Alt     - changing fovy\n"
    "       + Shift   - rotate about picked star\n"
    "     Left+mid - xz translate (model)\n"
    "     Right       - picking stars\n"
    "     \n"
    "     { / }       - decrease/increase mouse sensitivity\n"
    "     \n"
    "     More help on keyboard control?\n";

const char* const kKeyboardHelp =
    "     Keyboard Control :\n"
    "     \n"
    "     ESC/q/Q - quit\n"
    "     \n"
    "      a        - show axes\n"
    "      A        - show anchor\n"
    "      b/B     - show power cubes\n"
    "      S        - show stars\n"
    "      s        - show constellation lines/names\n"
    "      u        - show the Sun\n"
    "      U        - show the Solar system\n"
    "      G        - show spherical grid\n"
    "      E        - show equatorial grid\n"
    "      d/D     - more detail on grid\n"
    "      T        - show minimum spanning tree\n"
    "      M       - show Milky way Panoramic image\n"
    "      y        - show velocity trail\n"
    "      Y        - show velocity trail error\n"
    "     \n"
    "      h        - this help menu\n"
    "      t         - toggle textured stars\n"
    "      \\        - show image registered\n"
    "      |        - toggle image registered and stars\n"
    "      g        - anti-aliasing\n"
    "      p/P     - reset position\n"
    "      I/i       - information about positions\n"
    "      l/L      - lock the current view\n"
    "      k        - show frame rate\n"
    "      +/-     - adjust star size\n"
    "      \n"
    "      m       - panel rotation ['m' followed by a/c/p/t/m/...etc]\n"
    "      m       - panel closing ['m' followed by -]\n"
    "      \n"
    "      F11/F12 - Zoom into four quadrants of the screen\n"
    "      \n"
    "      up/down - log scale of the space\n"
    "     \n"
    "     More help on movie control?\n";

const char* const kMovieHelp =
    "     Movie Control :\n"
    "     \n"
    "       z/Z   - play / stop movie (loop)\n"
    "       x/X   - rewind & play / stop movie\n"
    "       r      - reload script file\n"
    "       n     - show frame number\n"
    "       left  - previous frame\n"
    "       right - next frame\n"
    "     INSERT - dump screen\n"
    "     F1-F10 - goto frame\n"
    "     \n"
    "     Back to help on mouse control?\n";

// Runs before initScene reads the parameter file, because textLabelSize is replaced by the file's
// label scale afterwards. In the other order the default of 1.0 would win over the file.
void setDisplayDefaults()
{
    showSolarSystem = 1;
    showPlanetLabels = 1;
    showSun = 1;
    showColorMap = 1;
    showTexturedStars = 1;
    showStars = 1;
    showMilkyWay = 1;
    showStarInfo = 1;
    showPlanetInfo = 1;
    showStarName = 1;

    showConstellationLines = 0;
    showConstellationNames = 0;
    showConstellationBounds = 0;
    showPickedConstellationOnly = 0;
    showEarth1000x = 0;
    showOrreryClock = 0;
    showDistErrorBars = 0;
    showPickedErrorBars = 0;
    showCommonName = 0;
    showEquatorialGrid = 0;
    showGalacticGrid = 0;
    cubeAtPickedStar = 0;
    showGridDetail = 0;
    showMST = 0;
    showExamineWindows = 0;
    showImageOverlay = 0;
    showImage = 0;
    showAnchor = 0;
    showRaDec = 0;
    showExoplanets = 0;
    darkSky = 0;
    showVelocityTrails = 0;
    showVelocityErrors = 0;

    starYear = 2002;
    trailLength = 20000;
    velocityErrScale = 1.0f;
    textLabelSize = 1.0f;
    starSize = 0.9f;

    useGaussTexture = 1;
    gaussFilterSize = 0.2f;
    gaussFilterCutoff = 1.0f;
    luminosityBias = 0.0f;
    starScaleValue = 1.0f;
    ptFaintValue = 0.05f;
    exposureValue = 0.9f;

    // The galactic x direction at one parsec.
    std::memset(&anchorStar, 0, sizeof anchorStar);
    // The last member is a power of ten in metres: 10^16.4894 is about 3.086e16 m, which is one
    // parsec.
    anchorStar.pos = PowerVec{1.0, 0.0, 0.0, 16.4894};
    anchorStar.hd = -2;
    std::snprintf(anchorLabel, sizeof anchorLabel, " (0,0)");
}

// A model under its own name, else under the data root; underRoot receives the second name.
GlmModel* readSceneModel(const char* name, std::string* underRoot)
{
    *underRoot = underDataRoot(name);
    // underRoot is already filled at this point, so a caller can name both places in its error
    // message even when neither read succeeds.
    GlmModel* model = glmReadOBJQuiet(name);
    if (!model)
        model = glmReadOBJQuiet(underRoot->c_str());
    // Null only when both places failed. The model belongs to the caller, which keeps it in a
    // global until deleteScene passes it to glmDelete.
    return model;
}

// Reads windowWidth and windowHeight, so initScene calls it only after it has settled the window
// size.
void setMeasurementDefaults()
{
    numExamineWindows = 1;
    currentExamineWindow = 0;
    viewLocked = 0;
    hoveredExamineWindow = -1;
    // The first window starts at (20, 20) and is 25 pixels on a side, or as wide or high as the
    // main window if that is smaller: a 640-pixel window gives 25, a 10-pixel one gives 10.
    examineWindows[0].rect = DragRect{20, 20, windowWidth < 25 ? windowWidth : 25,
                                      windowHeight < 25 ? windowHeight : 25, 0};
    noiseCutoff = 0.5f;
    texJitterSize = 0.002f;
    numJitterTrials = 10;
    // The pointers are overwritten without being released, so this has to run before any window
    // owns pixel buffers. From then on releaseExamineWindowPixels is the way to let go of them.
    for (ExamineWindow& w : examineWindows) {
        w.modelPixels = nullptr;
        w.photoPixels = nullptr;
        w.diffPixels = nullptr;
    }
    std::snprintf(diffPathText, sizeof diffPathText, "Error/window");
    imageDiffRequest = 0;
    exportDiffRequest = 0;
    jitterRequest = 0;
    measurePickedRequest = 0;
    measureFileRequest = 0;
    extractPickedRequest = 0;
    extractFileRequest = 0;
    textureBorder = 2;
    textureTileSize = 30;
    exportIndividualFiles = 1;
    // An HD number of 0 marks an empty correspondence slot; drawRegisteredImage labels only slots
    // whose number is above 0.
    corrStar1.hd = 0;
    corrStar2.hd = 0;
    corrStar3.hd = 0;
}

}  // namespace

// The pointer refers to the string's own buffer and can go stale when initScene assigns the root,
// so fetch it after start-up and don't keep it across another initScene.
const char* sceneDataRoot() { return g_dataRoot.c_str(); }

// The list is built anew on each call, so the movie page follows the present state of theMovie:
// two pages without a movie, three with one.
std::vector<std::string> helpPages()
{
    std::vector<std::string> pages = {kMouseHelp, kKeyboardHelp};
    if (theMovie)
        pages.push_back(kMovieHelp);
    return pages;
}

// A fatal return frees nothing itself. Whatever was made by then stays in the globals, where
// deleteScene can find it.
int initScene(int numFiles, char** files)
{
    // Set once, before anything could be torn down: closing the main window ends the program
    // after the close hook has released the scene.
    if (mainWindow > 0 && glutGetWindow() != mainWindow)
        glutSetWindow(mainWindow);
    // GLUT attaches a close callback to the current window, which is why the main window is
    // selected just before.
    glutCloseFunc(closeHook);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_EXIT);

    setDisplayDefaults();

    const char* topdir = std::getenv("TOPDIR");
    // Has to be settled before the first file is looked up, since underDataRoot reads it on each
    // second try.
    g_dataRoot = topdir ? topdir : "../..";

    if (numFiles < 1) {
        std::fprintf(stderr, "Err: (initScene) Please input a list of .star files after movie script.\n\n");
        return -1;
    }

    starList = new StarList;
    if (starList->readStarFiles(numFiles, files, 1, false) == -1)
        return -1;
    // Only the first catalogue file names the data set, however many were read; a long name is cut
    // to the buffer.
    std::snprintf(datasetName, sizeof datasetName, "%s", files[0]);

    // Names inside a parameter file found under the data root are taken under it too.
    if (starList->readStarParameter(kStarParameterFile, nullptr, true) != 1) {
        const std::string underRoot = underDataRoot(kStarParameterFile);
        if (starList->readStarParameter(underRoot.c_str(), g_dataRoot.c_str(), true) != 1) {
            std::fprintf(stderr, "Err: failed to open [%s] or [%s]\n", kStarParameterFile, underRoot.c_str());
            return -1;
        }
    }
    const StarParameter params = starList->getStarParameter();
    // Replaces the label size set by setDisplayDefaults.
    textLabelSize = params.label_scale;
    exoplanetOrbitScale = params.extrasolar_planet_orbit_scale;

    starList->buildMST(nullptr);
    build_bright_starlist();

    if (darkSky)
        glClearColor(0.03f, 0.03f, 0.1f, 1.0f);
    else
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);

    formatWindowTitle(files[0]);
    fillAboutText();

    std::string underRoot;
    milkyWayModel = readSceneModel(kMilkyWayFile, &underRoot);
    if (!milkyWayModel) {
        std::printf("Err: reading Milkyway model [%s] or [%s]\n", kMilkyWayFile, underRoot.c_str());
        return -1;
    }
    glmUnitizeSphere(milkyWayModel);
    milkyWayAlpha = 0.35f;
    // Pointers to the globals let one loop fill all three. This array and earthFiles are matched
    // by index, so their order must stay the same.
    GlmModel** const earthModels[] = {&earthModel, &earthCloudModel, &earthNightModel};
    const char* const earthFiles[] = {kEarthFile, kEarthCloudFile, kEarthNightFile};
    for (int i = 0; i < 3; ++i) {
        *earthModels[i] = readSceneModel(earthFiles[i], &underRoot);
        if (!*earthModels[i]) {
            std::printf("Err: reading obj model [%s] or [%s]\n", earthFiles[i], underRoot.c_str());
            return -1;
        }
    }
    // Runs only once all three models are loaded, so no null model reaches glmUnitizeSphere.
    for (GlmModel** model : earthModels)
        glmUnitizeSphere(*model);

    // A catalogue or model failure returns before the hooks are installed; a sun particle failure
    // returns after, with the hooks already in place.
    helpHook = showHelp;
    keyboardHook = sceneKeyboardHook;
    mouseHook = sceneMouseHook;
    motionHook = sceneMotionHook;
    passiveMotionHook = scenePassiveMotionHook;
    specialHook = specialKeyHook;
    mPrefixPending = 0;
    panelHook = buildControlPanelHook;
    useMenus = 0;

    // In full screen the size is left as it was. This comes before setMeasurementDefaults, which
    // limits the first examine window to these dimensions.
    if (!fullScreen) {
        windowWidth = 640;
        windowHeight = 640;
    }
    panelEnabled = fullScreen ? 0 : 1;

    setMeasurementDefaults();

    sunParticles = new ParticleList;
    // Only -1 means failure, so a file with zero particles is accepted and the second place is not
    // tried.
    const int sunCount = sunParticles->read(kSunFile, true);
    if (sunCount != -1) {
        std::printf("- %d particles read from %s\n", sunCount, kSunFile);
    } else {
        const std::string sunUnderRoot = underDataRoot(kSunFile);
        if (sunParticles->read(sunUnderRoot.c_str(), false) == -1) {
            std::printf("Err : reading particles from [%s] or [%s]\n", kSunFile, sunUnderRoot.c_str());
            return -1;
        }
    }

    std::printf("try to setup orrery ... ");
    // The text has no line break yet, so without the flush it could stay in the buffer while the
    // ephemeris is being opened.
    std::fflush(stdout);
    ephemeris = new Ephemeris;
    if (ephemeris->reopen(kEphemerisFile, true) != 0) {
        const std::string underRoot = underDataRoot(kEphemerisFile);
        if (ephemeris->reopen(underRoot.c_str(), false) != 0) {
            // A missing ephemeris is not fatal: the pointer goes back to null, the object is
            // freed, and initScene still reports success.
            delete ephemeris;
            ephemeris = nullptr;
            std::fprintf(stderr, "Fail to open [%s] or [%s] - use no orrery mode.\n", kEphemerisFile,
                         underRoot.c_str());
            return 0;
        }
    }
    const int dataBytes = ephemeris->getDataBytes();
    std::printf("datasize = [%d]\n", dataBytes);
    // Doubles the cache but never beyond the data itself. With 1000 bytes of data, a cache of 300
    // becomes 600, and one of 700 becomes 1000 instead of 1400. The size printed below is read
    // back from the object.
    const int doubled = 2 * ephemeris->getCacheBytes();
    ephemeris->setCacheBytes(doubled < dataBytes ? doubled : dataBytes);
    std::printf("cachesize = [%d bytes].\n", ephemeris->getCacheBytes());
    return 0;
}

// Must also cope with a start-up that stopped halfway, so each part is either checked for null or
// released by a call that accepts null. Deleting the photo texture needs a current GL context.
void deleteScene()
{
    // The globals go back to null so that a second teardown (quit, then close) frees nothing
    // twice.
    delete starList;
    starList = nullptr;
    if (milkyWayModel) {
        glmDelete(milkyWayModel);
        milkyWayModel = nullptr;
    }
    if (photoTexture != 0) {
        GLuint texture = photoTexture;
        glDeleteTextures(1, &texture);
        photoTexture = 0;
    }
    // Goes through the whole array, not just the first numExamineWindows entries, so buffers of
    // windows no longer shown are released too.
    for (ExamineWindow& w : examineWindows)
        releaseExamineWindowPixels(w);
    delete sunParticles;
    sunParticles = nullptr;
    for (GlmModel** model : {&earthModel, &earthNightModel, &earthCloudModel}) {
        if (*model) {
            glmDelete(*model);
            *model = nullptr;
        }
    }
    delete ephemeris;
    ephemeris = nullptr;
    // Released with free, not delete, so whatever fills brightStars must allocate it with the
    // malloc family.
    std::free(brightStars);
    brightStars = nullptr;
}

void viewChanged()
{
    if (mainWindow > 0 && glutGetWindow() != mainWindow)
        glutSetWindow(mainWindow);
    double m[16];
    // Each GLUT window has its own GL context and matrices, so reading this with a miniature
    // window current would give that window's camera instead of the main one.
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    ViewRecord view = getCurrentView(m);
    // The position is normalised in the record before the miniature windows receive it.
    powerVecNormalize(powerVecData(view.viewPos));
    setSpacecraftView(&view);
    redisplayAllWIMs();
}

int showHelp(std::FILE* stream)
{
    if (!platformShowNoticeSequence(windowTitle, helpPages(), MessageIcon::Information))
        std::fprintf(stderr, "Error: creation menu.\n");
    return 1;
}

int specialKeyHook(int key, int x, int y)
{
    // Returning 1 here skips viewChanged as well, since a locked view has not moved.
    if (viewLocked && (key == GLUT_KEY_UP || key == GLUT_KEY_DOWN))
        return 1;
    // The frame keys give up the fixed aspect, and the panel is refreshed at once so that its
    // controls show the change.
    if (key >= GLUT_KEY_F1 && key <= GLUT_KEY_F10) {
        fixAspect = 0;
        resyncPanel();
    }
    // The panel's screen dump to its file name; the viewer's own INSERT, the numbered screen
    // dump, follows.
    if (key == GLUT_KEY_INSERT)
        controlCallback(86);
    viewChanged();
    return 0;
}

void closeHook()
{
    // A closed miniature window leaves the close action at "continue"; the main window's
    // close must still end the program (GLUT reads the option after this callback).
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_EXIT);
    // Deleting a null pointer does nothing, so this also holds when no movie was loaded. Setting
    // theMovie to null keeps a second call from deleting it twice.
    delete theMovie;
    theMovie = nullptr;
    deleteScene();
}

void dumpCubeMap()
{
    // The order follows the movie frames, not the axes: frame 0 is saved as posx, frame 1 as posz,
    // and frame 5 as negy.
    static const char* const kFaces[6] = {"posx", "posz", "negx", "negz", "posy", "negy"};
    // The loop writes each quarter's name into ppmFileText, where the panel's dump action finds
    // it, so the user's text is kept here and put back at the end.
    char saved[kPanelTextSize];
    std::snprintf(saved, sizeof saved, "%s", ppmFileText);
    // The longest name, "<saved>.posx.pnm.1", must fit the panel's field.
    if (std::strlen(saved) + 12 >= sizeof saved) {
        std::fprintf(stderr, "Err: the dump name [%s] is too long for the cube-map names\n", saved);
        return;
    }
    for (int face = 0; face < 6; ++face) {
        processMenu(3000 + face);
        char base[kPanelTextSize];
        if (std::snprintf(base, sizeof base, "%s.%s.pnm", saved, kFaces[face]) >= int(sizeof base))
            return;
        for (int quarter = 1; quarter <= 4; ++quarter) {
            // F12 moves to the next quarter, and display() draws it before the dump is taken.
            special(GLUT_KEY_F12, 0, 0);
            display();
            if (std::snprintf(ppmFileText, kPanelTextSize, "%s.%d", base, quarter) >= kPanelTextSize)
                return;
            controlCallback(86);
        }
        // A fifth F12 without a dump moves on from the last quarter before the next face is
        // chosen.
        special(GLUT_KEY_F12, 0, 0);
    }
    std::snprintf(ppmFileText, kPanelTextSize, "%s", saved);
}
