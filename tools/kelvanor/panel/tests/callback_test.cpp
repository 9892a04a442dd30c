// The control callback's actions on the viewer state, without a window: the main window id
// is 0, so the common tail has no window to redisplay, and there is no panel to
// re-synchronise.

#include "starlist/starlist.h"
#include "tools/kelvanor/panel/panel.h"
#include "tools/kelvanor/panel/panelstate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// What one callback printed, with the two streams kept apart because the tests also check where a
// message goes: the lock message belongs on the error stream while the output stream stays empty.
struct Output {
    std::string out, err;
};

// Captures both streams around exactly one callback. Google Test allows one capture per stream at
// a time, so both are collected before returning, and this must not be called while another
// capture is still open.
Output run(int id)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    controlCallback(id);
    Output o;
    o.out = testing::internal::GetCapturedStdout();
    o.err = testing::internal::GetCapturedStderr();
    return o;
}

// The callback works on global state, so each test starts from the values set here instead of
// those the last test left. Globals that are not listed, such as showStars or fovy, keep their old
// values, and a test that reads them has to set them first.
class Callback : public testing::Test {
protected:
    void SetUp() override
    {
        mainWindow = 0;
        panelGlui = nullptr;
        starList = nullptr;
        theMovie = nullptr;
        windowWidth = 640;
        windowHeight = 640;
        viewLocked = spinning = orbiting = flying = 0;
        starPicked = 0;
        hdNumberText[0] = '\0';
        // One examine window in use, at index 0, is the starting point for the add and delete
        // tests and also the fewest that deleting may leave.
        numExamineWindows = 1;
        currentExamineWindow = 0;
        // The pixel pointers are overwritten here without being freed, which loses nothing after
        // an earlier test of this fixture because TearDown has already released them.
        for (ExamineWindow& w : examineWindows)
            w = ExamineWindow{};
        examineWindows[0].rect = {20, 20, 25, 25, 0};
    }
    void TearDown() override
    {
        // Goes through every slot and not only those in use, since a test can leave a buffer
        // anywhere in the array. Freeing a null pointer does nothing, and the reset afterwards
        // keeps a stale pointer from being freed twice.
        for (ExamineWindow& w : examineWindows) {
            std::free(w.modelPixels);
            std::free(w.photoPixels);
            std::free(w.diffPixels);
            w = ExamineWindow{};
        }
        // The catalogue fixture owns its list in a member that is destroyed after TearDown, so the
        // global pointer is dropped while the list still exists.
        starList = nullptr;
    }
};

// Each of these controls writes a panel variable of its own, and the callback must copy that
// variable to the flag the viewer uses.
TEST_F(Callback, PanelFlagsReachTheViewerFlags)
{
    const struct {
        int id;
        int* mirror;
        int* flag;
    } cases[] = {
        {20, &panelShowAxes, &showAxes},
        {210, &panelShowMeterCubes, &showMeterCubes},
        {212, &panelShowParsecCubes, &showParsecCubes},
        {80, &panelShowFrameNumber, &showFrameNumber},
    };
    // The flag starts at the opposite of the wanted value, so a callback that did nothing would
    // fail for both 1 and 0.
    for (const auto& c : cases)
        for (int v : {1, 0}) {
            *c.mirror = v;
            *c.flag = 1 - v;
            run(c.id);
            EXPECT_EQ(*c.flag, v) << c.id;
        }
}

// The expected result depends on showImage alone: the stars take its old value and the image takes
// the inverse. Both on (1,1) therefore gives stars 1, image 0, and both off (0,0) gives stars 0,
// image 1.
TEST_F(Callback, ToggleImageAndStarsLeavesExactlyOneOn)
{
    const struct {
        int stars, image, starsAfter, imageAfter;
    } cases[] = {{1, 0, 0, 1}, {0, 1, 1, 0}, {1, 1, 1, 0}, {0, 0, 0, 1}};
    for (const auto& c : cases) {
        showStars = c.stars;
        showImage = c.image;
        run(50);
        EXPECT_EQ(showStars, c.starsAfter) << c.stars << c.image;
        EXPECT_EQ(showImage, c.imageAfter) << c.stars << c.image;
    }
}

// The lock variable is set before the call, as a clicked checkbox would have done. Locking clears
// spinning but must leave orbiting at 1, and unlocking must leave both running.
TEST_F(Callback, ViewLockStopsASpinOnly)
{
    const struct {
        int locked, spinningAfter;
    } cases[] = {{1, 0}, {0, 1}};
    for (const auto& c : cases) {
        viewLocked = c.locked;
        spinning = 1;
        orbiting = 1;
        run(64);
        EXPECT_EQ(spinning, c.spinningAfter);
        EXPECT_EQ(orbiting, 1);
    }
}

// The spinners hold the new values before the callback runs, so refusing a change also means
// writing the true values back: 100 returns to 45 and 2.5 to 1.25. The refused scale change must
// print nothing as well.
TEST_F(Callback, LockedViewRefusesFovyAspectAndScale)
{
    viewLocked = 1;
    fovy = 45.0;
    aspect = 1.25;
    currLogScale = 3.0;
    fovySpinner = 100.0f;
    aspectSpinner = 2.5f;
    logScaleSpinner = 9.0f;
    run(10);
    run(11);
    EXPECT_EQ(run(17).err, "");
    EXPECT_FLOAT_EQ(fovySpinner, 45.0f);
    EXPECT_FLOAT_EQ(aspectSpinner, 1.25f);
    EXPECT_EQ(fovy, 45.0);
    EXPECT_EQ(aspect, 1.25);
    EXPECT_EQ(currLogScale, 3.0);

    // The scale spinner is not put back while locked. It still holds 9.0 here, so the same call,
    // now unlocked, applies that value and reports it.
    viewLocked = 0;
    EXPECT_EQ(run(17).err, "currlogscale (9.000000)\n");
    EXPECT_EQ(currLogScale, 9.0);
}

// All seven flags are cleared before each call and all seven read after it, so a flag raised by
// mistake fails as surely as one left out. Id 66 is the one case that raises two, the difference
// and its export.
TEST_F(Callback, RequestsOfTheScene)
{
    int* const flags[] = {&imageDiffRequest,     &exportDiffRequest,  &jitterRequest,       &measurePickedRequest,
                          &measureFileRequest,   &extractPickedRequest, &extractFileRequest};
    const struct {
        int id;
        std::vector<int*> set;
    } cases[] = {
        {65, {&imageDiffRequest}},
        {66, {&imageDiffRequest, &exportDiffRequest}},
        {67, {&jitterRequest}},
        {70, {&measurePickedRequest}},
        {71, {&measureFileRequest}},
        {72, {&extractPickedRequest}},
        {73, {&extractFileRequest}},
    };
    for (const auto& c : cases) {
        for (int* f : flags)
            *f = 0;
        run(c.id);
        for (int* f : flags) {
            const bool expected = std::find(c.set.begin(), c.set.end(), f) != c.set.end();
            EXPECT_EQ(*f, expected ? 1 : 0) << c.id;
        }
    }
}

// A new window starts at 50, 50 and its width is cut to the viewer's: 25 becomes 10 here while the
// height stays 25. The new window becomes the current one and the spinners take over its
// rectangle.
TEST_F(Callback, ExamineWindowsAreAddedUpToThirtyTwo)
{
    windowWidth = 10;  // narrower than a new window
    run(61);
    EXPECT_EQ(numExamineWindows, 2);
    EXPECT_EQ(currentExamineWindow, 1);
    const DragRect& r = examineWindows[1].rect;
    EXPECT_EQ(r.x, 50);
    EXPECT_EQ(r.y, 50);
    EXPECT_EQ(r.w, 10);
    EXPECT_EQ(r.h, 25);
    EXPECT_EQ(exWinXSpinner, 50);
    EXPECT_EQ(exWinWSpinner, 10);
    EXPECT_EQ(exWinHSpinner, 25);

    // Two windows are in use at this point, so thirty more calls fill the array and leave index 31
    // current. The refused call after that must change neither the count nor the current index.
    while (numExamineWindows < 32)
        EXPECT_EQ(run(61).err, "");
    EXPECT_EQ(currentExamineWindow, 31);
    EXPECT_EQ(run(61).err, "cannot add more window\n");
    EXPECT_EQ(numExamineWindows, 32);
    EXPECT_EQ(currentExamineWindow, 31);
}

// Deletion keeps the windows in use packed at the front: with three in use and slot 1 deleted,
// slot 2 moves down into slot 1, the count drops to 2 and the current index steps back to 0.
TEST_F(Callback, DeletingMovesTheLastWindowIntoTheCurrentSlot)
{
    run(61);
    run(61);
    ASSERT_EQ(numExamineWindows, 3);
    examineWindows[1].rect = {1, 2, 3, 4, 0};
    // Allocated with malloc because the buffers are released with free. The deleted window gets a
    // model buffer and the last one a photo buffer, so the checks can tell a moved window from a
    // merged one.
    examineWindows[1].modelPixels = static_cast<unsigned char*>(std::malloc(4));
    examineWindows[2].rect = {5, 6, 7, 8, 0};
    unsigned char* moved = static_cast<unsigned char*>(std::malloc(4));
    examineWindows[2].photoPixels = moved;
    currentExamineWindow = 1;
    run(62);
    EXPECT_EQ(numExamineWindows, 2);
    EXPECT_EQ(currentExamineWindow, 0);
    EXPECT_EQ(examineWindows[1].rect.x, 5);
    EXPECT_EQ(examineWindows[1].rect.h, 8);
    EXPECT_EQ(examineWindows[1].photoPixels, moved);
    EXPECT_EQ(examineWindows[1].modelPixels, nullptr);  // the deleted window's buffer went with it
    EXPECT_EQ(examineWindows[2].photoPixels, nullptr);  // not shared with the vacated slot
    // The spinners show window 0, the new current one.
    EXPECT_EQ(exWinXSpinner, 20);
    EXPECT_EQ(exWinHSpinner, 25);

    // Deleting the last window in use, and then the only one left.
    currentExamineWindow = 1;
    // Slot 1 is now itself the last one in use, so no other window moves in. Its pointer still has
    // to be cleared, or TearDown would free the same buffer again.
    run(62);
    EXPECT_EQ(numExamineWindows, 1);
    EXPECT_EQ(examineWindows[1].photoPixels, nullptr);
    run(62);
    EXPECT_EQ(numExamineWindows, 1);
}

// Ids 63 and 60 copy in opposite directions: 63 stores the spinners in the current window, 60
// loads the current window into the spinners.
TEST_F(Callback, ExamineSpinnersFollowTheCurrentWindow)
{
    exWinXSpinner = 7, exWinYSpinner = 8, exWinWSpinner = 9, exWinHSpinner = 10;
    run(63);
    const DragRect& r = examineWindows[0].rect;
    EXPECT_EQ(r.x, 7);
    EXPECT_EQ(r.y, 8);
    EXPECT_EQ(r.w, 9);
    EXPECT_EQ(r.h, 10);
    // A current window outside those in use copies nothing.
    currentExamineWindow = 3;
    exWinXSpinner = 99;
    run(60);
    EXPECT_EQ(exWinXSpinner, 99);
    currentExamineWindow = 0;
    // Back at window 0, the 99 in the spinner is replaced by the 7 that id 63 stored in the
    // window.
    run(60);
    EXPECT_EQ(exWinXSpinner, 7);
}

// The id is 100 plus the class index, and the ends are limited to -1 and 10 before the label is
// written. 2.25 is exact in binary, so one decimal is a tie that goes to the even digit, giving
// 2.2 and not 2.3.
TEST_F(Callback, SpectralRangesAreClampedAndRelabelled)
{
    const struct {
        int cls;
        float low, high;
        const char* label;
    } cases[] = {
        {0, -3.0f, 12.0f, "O [-1.0,10.0]"},
        {4, 2.25f, 5.0f, "G [2.2,5.0]"},
        {7, -1.0f, 10.5f, "Other [-1.0,10.0]"},
    };
    for (const auto& c : cases) {
        spTypeRange[c.cls][0] = c.low;
        spTypeRange[c.cls][1] = c.high;
        run(100 + c.cls);
        EXPECT_STREQ(spTypeLabels[c.cls], c.label);
        EXPECT_GE(spTypeRange[c.cls][0], -1.0f);
        EXPECT_LE(spTypeRange[c.cls][1], 10.0f);
    }
}

// Selecting none shrinks a range to the single point -1 instead of switching the class off. The
// switches alternate between 0 and 1, so a callback that forced them either way would be noticed.
TEST_F(Callback, RangeAllAndNoneKeepEachClassOnOrOff)
{
    for (int i = 0; i < kNumSpectralClasses; ++i)
        spTypeRangeOn[i] = i % 2;
    for (const auto& c : {std::make_pair(108, 10.0f), std::make_pair(109, -1.0f)}) {
        run(c.first);
        for (int i = 0; i < kNumSpectralClasses; ++i) {
            EXPECT_EQ(spTypeRange[i][0], -1.0f);
            EXPECT_EQ(spTypeRange[i][1], c.second);
            EXPECT_EQ(spTypeRangeOn[i], i % 2);
        }
    }
    EXPECT_STREQ(spTypeLabels[5], "K [-1.0,-1.0]");
}

TEST_F(Callback, LocalStandardOfRestFields)
{
    // Copy from the average: the LSR that removes the mean motion.
    averageVelocity[0] = 0.0, averageVelocity[1] = -20.0, averageVelocity[2] = -20.0;
    // The average is negated to (0, 20, 20). That points to longitude 90 and latitude 45, with a
    // length of sqrt(800) = 28.284.
    run(111);
    EXPECT_DOUBLE_EQ(lsrVelocity[1], 20.0);
    EXPECT_DOUBLE_EQ(lsrVelocity[2], 20.0);
    EXPECT_STREQ(lsrLText, "90.000");
    EXPECT_STREQ(lsrBText, "45.000");
    EXPECT_STREQ(lsrSpeedText, "28.284 km/s");

    // Entered values: read as leading numbers, written back as read, not recomputed.
    const struct {
        const char *l, *b, *speed;
        double x, y, z;
        const char *lOut, *bOut, *speedOut;
    } cases[] = {
        {"0", "90", "10 km/s", 0.0, 0.0, 10.0, "0.000", "90.000", "10.000 km/s"},
        {"180", "0", "-5", 5.0, 0.0, 0.0, "180.000", "0.000", "-5.000 km/s"},
        {"450", "0", "2", 0.0, 2.0, 0.0, "450.000", "0.000", "2.000 km/s"},
        {"abc", "0", "3", 3.0, 0.0, 0.0, "0.000", "0.000", "3.000 km/s"},
    };
    // The vector is speed times (cos b cos l, cos b sin l, sin b). Longitude 180 with speed -5
    // gives x = 5, yet the fields keep 180 and -5. Longitude 450 points the same way as 90 but
    // stays 450, and text without a leading number counts as 0.
    for (const auto& c : cases) {
        std::snprintf(lsrLText, kPanelTextSize, "%s", c.l);
        std::snprintf(lsrBText, kPanelTextSize, "%s", c.b);
        std::snprintf(lsrSpeedText, kPanelTextSize, "%s", c.speed);
        run(112);
        EXPECT_NEAR(lsrVelocity[0], c.x, 1e-9) << c.l;
        EXPECT_NEAR(lsrVelocity[1], c.y, 1e-9) << c.l;
        EXPECT_NEAR(lsrVelocity[2], c.z, 1e-9) << c.l;
        EXPECT_STREQ(lsrLText, c.lOut);
        EXPECT_STREQ(lsrBText, c.bOut);
        EXPECT_STREQ(lsrSpeedText, c.speedOut);
    }

    // "set default LSR" keeps the vector as last computed, whatever the fields say now.
    std::snprintf(lsrSpeedText, kPanelTextSize, "99");
    run(115);
    EXPECT_NEAR(defaultLsr[0], 3.0, 1e-9);
    // Cleared so that the 3.0 checked below can only come from the stored default. Restoring also
    // rewrites the speed field, which still holds 99.
    lsrVelocity[0] = lsrVelocity[1] = lsrVelocity[2] = 0.0;
    run(114);
    EXPECT_NEAR(lsrVelocity[0], 3.0, 1e-9);
    EXPECT_STREQ(lsrSpeedText, "3.000 km/s");
}

TEST_F(Callback, PickedStarButtonsWithoutAStar)
{
    EXPECT_EQ(run(90).out, "Please pick a star and press the button again.\n");
    EXPECT_EQ(run(91).out, "Please pick a star and press the button again.\n");
    // With the view locked and no star picked, both reasons to refuse apply. The lock is expected
    // to win, and the request to pick a star is not printed.
    viewLocked = 1;
    const Output o = run(91);
    EXPECT_EQ(o.err, "Screen locked.\n");
    EXPECT_EQ(o.out, "");
}

TEST_F(Callback, CorrespondenceSlotsTakeTheAnchorOrThePickedStar)
{
    anchorStar = StarObj{};
    anchorStar.hd = -2;
    run(57);
    EXPECT_EQ(corrStar2.hd, -2);
    EXPECT_STREQ(corrNameText2, "anchor");
    EXPECT_STREQ(corrButtonLabel2, "take anchor");

    // The anchor is still set from above, so this also shows that a picked star is taken in
    // preference to it.
    starPicked = 1;
    pickedStar = StarObj{};
    pickedStar.hd = 101;
    std::snprintf(hdNumberText, kPanelTextSize, "101");
    run(56);
    EXPECT_EQ(corrStar1.hd, 101);
    EXPECT_STREQ(corrNameText1, "101");
    EXPECT_STREQ(corrButtonLabel1, "take star [101]");
}

TEST_F(Callback, MovieButtonsWithoutAMovieDoNothing)
{
    // The stored name and the text field differ on purpose: a reload that copied the field before
    // looking for a movie would change the stored name.
    std::snprintf(scriptFileName, kNameSize, "old.script");
    std::snprintf(scriptText, kPanelTextSize, "new.script");
    frameSkip = 5;
    for (int id : {81, 82, 83, 84, 85, 87}) {
        const Output o = run(id);
        EXPECT_EQ(o.out + o.err, "") << id;
    }
    EXPECT_STREQ(scriptFileName, "old.script");
    EXPECT_EQ(frameSkip, 5);
}

// The catalogue's settings that the star-selection, year and velocity controls change.
class CallbackWithCatalogue : public Callback {
protected:
    void SetUp() override
    {
        // Must come first, because the base version sets starList to null.
        Callback::SetUp();
        list_ = std::make_unique<StarList>();
        // A writable array is needed because the reader takes char pointers, to which a string
        // literal does not convert.
        static char file[] = KEL_SOURCE_DIR "/tools/kelvanor/core/tests/data/scene/stars.star";
        char* files[] = {file};
        // Keeps the reader's messages out of the test log. Both captures end before the assertion,
        // so they cannot collide with those that run starts.
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const int read = list_->readStarFiles(1, files, 1, true);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(read, 1);
        starList = list_.get();
    }
    // Owns the catalogue; starList only borrows it for the length of one test.
    std::unique_ptr<StarList> list_;
};

TEST_F(CallbackWithCatalogue, RangeSelectionsReachTheCatalogue)
{
    vmagRangeOn = 1;
    vmagRange[0] = 0.0f, vmagRange[1] = 5.0f;
    run(15);
    EXPECT_STREQ(vmagLabel, "VMag [0.0,5.0]");
    // This is a copy of the settings, so it has to be fetched again after each callback to see a
    // change.
    StarParameter p = starList->getStarParameter();
    EXPECT_TRUE(p.Vmag_Range_selection.on);
    EXPECT_DOUBLE_EQ(p.Vmag_Range_selection.max, 5.0);

    logDistRangeOn = 1;
    logDistRange[0] = 12.0f, logDistRange[1] = 20.0f;
    run(16);
    EXPECT_STREQ(logDistLabel, "Log(Dist) [12.0,20.0]");
    p = starList->getStarParameter();
    EXPECT_TRUE(p.zRange_selection.on);
    EXPECT_DOUBLE_EQ(p.zRange_selection.min, 12.0);

    vmagRangeOn = 0;
    run(15);
    EXPECT_FALSE(starList->getStarParameter().Vmag_Range_selection.on);

    spTypeRangeOn[2] = 1;
    spTypeRange[2][0] = -4.0f, spTypeRange[2][1] = 3.0f;
    run(102);
    p = starList->getStarParameter();
    EXPECT_TRUE(p.Sptype_selection.on[2]);
    EXPECT_FLOAT_EQ(p.Sptype_selection.range[2][0], -1.0f);  // clamped before the catalogue sees it
    EXPECT_FLOAT_EQ(p.Sptype_selection.range[2][1], 3.0f);
}

TEST_F(CallbackWithCatalogue, AverageVelocityAndAppliedLsr)
{
    averageTotal = starList->getNumStars();
    considerVMag = considerLogDist = considerSptype = 0;
    const Output o = run(110);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The text is then checked just for the total, so the number of stars averaged is left
    // open.
    EXPECT_EQ(o.out.rfind("average velocity for ", 0), 0u) << o.out;
    EXPECT_NE(o.out.find("/" + std::to_string(averageTotal) + " stars is ["), std::string::npos) << o.out;
    EXPECT_STREQ(aveVelXText, "0.00 km/s");  // the test stars do not move

    std::snprintf(lsrLText, kPanelTextSize, "90");
    std::snprintf(lsrBText, kPanelTextSize, "0");
    std::snprintf(lsrSpeedText, kPanelTextSize, "15 km/s");
    // Applies the fields directly, with no earlier id 112 to read them: longitude 90, latitude 0
    // and speed 15 give the vector (0, 15, 0).
    run(113);
    const StarParameter p = starList->getStarParameter();
    EXPECT_NEAR(p.LSR_KM[0], 0.0, 1e-9);
    EXPECT_NEAR(p.LSR_KM[1], 15.0, 1e-9);
}

TEST_F(CallbackWithCatalogue, CorrespondenceStarsAreTakenAgainAtANewYear)
{
    corrStar1 = StarObj{};
    // Only the number is given, so a position other than 0 after the call must have been filled in
    // by it.
    corrStar1.hd = 102;
    corrStar2 = StarObj{};  // empty: stays empty
    corrStar3 = StarObj{};
    corrStar3.hd = -2;      // the anchor: not a catalogue star
    starYear = 2002;
    run(18);
    EXPECT_EQ(corrStar1.hd, 102);
    EXPECT_NE(corrStar1.pos.p, 0.0);  // filled from the catalogue's record
    EXPECT_EQ(corrStar2.hd, 0);
    EXPECT_EQ(corrStar3.hd, -2);
}

}  // namespace
