// The registration fit against closed forms and its refusals, the drags of the overlay and
// examine rectangles, and the directory part of a path.

#include "tools/kelvanor/core/registration.h"
#include "tools/kelvanor/core/scene.h"
#include "tools/kelvanor/core/viewerstate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A slot holding a pseudo-star in direction d (made unit) at texture point (u, v).
void setSlot(int k, const double d[3], double u, double v, int hd = 1000)
{
    // Slots are numbered from 1, as in the names of the globals, so k must be 1, 2 or 3. The three
    // tables turn it into an index by subtracting one.
    StarObj* stars[3] = {&corrStar1, &corrStar2, &corrStar3};
    float* us[3] = {&corrU1, &corrU2, &corrU3};
    float* vs[3] = {&corrV1, &corrV2, &corrV3};
    // d may have any length except zero, which would make the division below yield no direction.
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    StarObj s{};
    // With the default base the slots get 1001, 1002 and 1003. A number other than 0 matters here,
    // because a slot whose hd is 0 counts as empty in the fit.
    s.hd = hd + k;
    s.pos = PowerVec{d[0] / len, d[1] / len, d[2] / len, 17.0};
    *stars[k - 1] = s;
    *us[k - 1] = static_cast<float>(u);
    *vs[k - 1] = static_cast<float>(v);
}

// The rotation by angle about the unit axis (Rodrigues).
void rotation(const double axis[3], double angle, double R[3][3])
{
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const double x = axis[0], y = axis[1], z = axis[2];
    const double m[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                            {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                            {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    // R is a pointer inside this function, so the byte count has to come from the local array m,
    // which holds all nine values.
    std::memcpy(R, m, sizeof m);
}

// Multiplies M by (u, v, 1), so the third column is added unscaled. The tests use it both to build
// star directions from a rotation and to check where a fitted matrix sends a texture point.
void apply(const double M[3][3], double u, double v, double out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = M[i][0] * u + M[i][1] * v + M[i][2];
}

// Starts each test unregistered and with a zero matrix, so a flag of 1 or a filled matrix can only
// come from what the test itself does.
struct Fit : ::testing::Test {
    void SetUp() override
    {
        imageRegistered = 0;
        std::memset(regMatrix, 0, sizeof regMatrix);
    }
};

TEST_F(Fit, ThreePointsOfAKnownRotationRecoverIt)
{
    // Texture points at equal distance from (0, 0, 0) in (u, v, 1): their unit directions are
    // R (u, v, 1) / sqrt(2), so the fit is R / sqrt(2) exactly.
    const double uv[3][2] = {{1.0, 0.0}, {0.0, 1.0}, {0.6, 0.8}};
    // rotation() needs unit axes, and these are: for the third, 0.2304 + 0.36 + 0.4096 = 1.
    const double axes[][3] = {{0, 0, 1}, {1, 0, 0}, {0.48, 0.6, 0.64}, {-0.8, 0.0, 0.6}};
    const double angles[] = {0.3, -1.2, 2.5, 3.1};
    for (const double* axis : axes)
        for (double angle : angles) {
            SCOPED_TRACE(testing::Message() << "angle " << angle << " axis " << axis[0] << "," << axis[1]);
            double R[3][3];
            rotation(axis, angle, R);
            for (int k = 0; k < 3; ++k) {
                double d[3];
                apply(R, uv[k][0], uv[k][1], d);  // R (u, v, 1)
                setSlot(k + 1, d, uv[k][0], uv[k][1]);
            }
            // Cleared in each round, otherwise the flag left by the previous rotation would hide a
            // fit that was refused.
            imageRegistered = 0;
            fitRegistration();
            ASSERT_EQ(imageRegistered, 1);
            // Multiplying by sqrt(2) undoes the scale that setSlot introduced by making the
            // directions unit length. The tolerance leaves room for texture coordinates such as
            // 0.6 and 0.8 being rounded to float in the slots.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    EXPECT_NEAR(regMatrix[i][j] * std::sqrt(2.0), R[i][j], 1e-6) << i << "," << j;
        }
}

TEST_F(Fit, AnyTriangleMapsItsCornersOntoTheStars)
{
    // The three directions do not lie in one plane, so they are independent targets for the
    // corners. setSlot makes them unit length, which is why the checks compare with the stored
    // star positions and not with these numbers.
    const double dirs[3][3] = {{1, 0.1, 0.2}, {0.9, -0.3, 0.1}, {0.8, 0.2, -0.4}};
    const double tri[][3][2] = {
        {{0.1, 0.1}, {0.9, 0.2}, {0.3, 0.8}},
        {{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}},
        {{0.5, 0.5}, {0.5015, 0.5}, {0.5, 0.502}},  // small but not flat
        {{1.0, 1.0}, {0.0, 0.0}, {1.0, 0.0}},
    };
    for (const auto& t : tri) {
        for (int k = 0; k < 3; ++k)
            setSlot(k + 1, dirs[k], t[k][0], t[k][1]);
        imageRegistered = 0;
        fitRegistration();
        ASSERT_EQ(imageRegistered, 1);
        const StarObj* stars[3] = {&corrStar1, &corrStar2, &corrStar3};
        for (int k = 0; k < 3; ++k) {
            double d[3];
            // The casts repeat the rounding done in setSlot. In the small triangle the y direction
            // changes by about 0.41 over a u step of 0.0015, a slope near 275, so a float rounding
            // of 3e-8 in u could shift the result by about 8e-6, more than the tolerance.
            apply(regMatrix, static_cast<float>(t[k][0]), static_cast<float>(t[k][1]), d);
            EXPECT_NEAR(d[0], stars[k]->pos.x, 1e-6);
            EXPECT_NEAR(d[1], stars[k]->pos.y, 1e-6);
            EXPECT_NEAR(d[2], stars[k]->pos.z, 1e-6);
        }
    }
}

TEST_F(Fit, RefusalsKeepThePreviousMatrix)
{
    const double dirs[3][3] = {{1, 0.1, 0.2}, {0.9, -0.3, 0.1}, {0.8, 0.2, -0.4}};
    struct Case {
        const char* what;
        double uv[3][2];
        int emptySlot;  // 0 none
        const char* message;
    };
    // Each case expects exactly one message. The pair "1 = 2" differs by 0.0005 in u and 0.0009 in
    // v and still counts as equal, while the small triangle in the test above, with steps of
    // 0.0015 and 0.002, has to pass. The nearly straight case has a cross product of about 4e-7,
    // against 3e-6 for that small triangle. A change to the tolerances must keep both sides of
    // these limits.
    const Case cases[] = {
        {"slot 1 empty", {{0.1, 0.1}, {0.9, 0.2}, {0.3, 0.8}}, 1, "   - name of star 1 is missing or invalid.\n"},
        {"slot 2 empty", {{0.1, 0.1}, {0.9, 0.2}, {0.3, 0.8}}, 2, "   - name of star 2 is missing or invalid.\n"},
        {"slot 3 empty", {{0.1, 0.1}, {0.9, 0.2}, {0.3, 0.8}}, 3, "   - name of star 3 is missing or invalid.\n"},
        {"1 = 2", {{0.1, 0.1}, {0.1005, 0.1009}, {0.3, 0.8}}, 0,
         "   - texture coordinates of star 1 and star 2 should not be the same.\n"},
        {"1 = 3", {{0.1, 0.1}, {0.9, 0.2}, {0.1, 0.1}}, 0,
         "   - texture coordinates of star 1 and star 3 should not be the same.\n"},
        {"2 = 3", {{0.1, 0.1}, {0.9, 0.2}, {0.9, 0.2}}, 0,
         "   - texture coordinates of star 2 and star 3 should not be the same.\n"},
        {"all equal: the first pair only", {{0.4, 0.4}, {0.4, 0.4}, {0.4, 0.4}}, 0,
         "   - texture coordinates of star 1 and star 2 should not be the same.\n"},
        {"on one line", {{0.1, 0.1}, {0.5, 0.5}, {0.9, 0.9}}, 0,
         "   - texture coordinates of star 1, star 2 and star 3 should not lie on one line.\n"},
        {"on one line, not in order", {{0.0, 0.2}, {1.0, 0.2}, {0.4, 0.2}}, 0,
         "   - texture coordinates of star 1, star 2 and star 3 should not lie on one line.\n"},
        {"nearly on one line", {{0.1, 0.1}, {0.9, 0.9}, {0.5, 0.5000005}}, 0,
         "   - texture coordinates of star 1, star 2 and star 3 should not lie on one line.\n"},
    };
    StarObj* stars[3] = {&corrStar1, &corrStar2, &corrStar3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int k = 0; k < 3; ++k)
            setSlot(k + 1, dirs[k], c.uv[k][0], c.uv[k][1]);
        // Emptied after the loop above, since setSlot replaces the whole star and would fill the
        // slot again.
        if (c.emptySlot)
            stars[c.emptySlot - 1]->hd = 0;
        // Both starting values are tried because a refusal must leave the flag as it was: an
        // earlier registration stays in force, and a missing one is not reported as done.
        for (int registered = 0; registered <= 1; ++registered) {
            imageRegistered = registered;
            // Fills the matrix with 0.5 to 8.5, values that a double holds exactly and that all
            // differ, so the comparison below can be exact and notices any element that was
            // written or moved.
            for (int i = 0; i < 9; ++i)
                regMatrix[i / 3][i % 3] = i + 0.5;
            testing::internal::CaptureStderr();
            fitRegistration();
            EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
            EXPECT_EQ(imageRegistered, registered);
            for (int i = 0; i < 9; ++i)
                EXPECT_EQ(regMatrix[i / 3][i % 3], i + 0.5);
        }
    }
}

TEST_F(Fit, TheAnchorCountsAsAStar)
{
    const double dirs[3][3] = {{1, 0.1, 0.2}, {0.9, -0.3, 0.1}, {0.8, 0.2, -0.4}};
    // Gives the texture points (0, 0), (0.2, 0) and (0.4, 0.3). The last v lifts the third point
    // off the line through the others, so the fit has no reason to refuse the coordinates.
    for (int k = 0; k < 3; ++k)
        setSlot(k + 1, dirs[k], 0.2 * k, 0.3 * (k == 2));
    // Replaces the 1002 from setSlot with a negative number. Only 0 may mean an empty slot, so a
    // test for positive numbers in the fit would fail here.
    corrStar2.hd = -2;
    fitRegistration();
    EXPECT_EQ(imageRegistered, 1);
}

// Sets the window size that limits the rectangles and puts the markers on three corners of the
// photo. The photo starts unregistered; the test that needs a registration makes its own.
struct Drag : ::testing::Test {
    void SetUp() override
    {
        windowWidth = 640;
        windowHeight = 480;
        imageRegistered = 0;
        corrU1 = 0.0f, corrV1 = 0.0f;
        corrU2 = 1.0f, corrV2 = 0.0f;
        corrU3 = 0.0f, corrV3 = 1.0f;
    }
};

TEST_F(Drag, RectanglesMoveAndResizeByTheirMode)
{
    // The rectangle's y grows downward while dy grows upward, so mode 1 with dy = 9 takes y from
    // 100 to 91. An edge dragged past its opposite leaves a size of 1 at the opposite side: mode 6
    // with dy = -60 would give height -20, so the height becomes 1 and y stops at 100 + 40 - 1 =
    // 139.
    struct Case {
        int mode, dx, dy;  // dy upward
        DragRect after;
    };
    // From {100, 100, 50, 40}.
    const Case cases[] = {
        {0, 7, 9, {100, 100, 50, 40, 0}},
        {1, 7, 9, {107, 91, 50, 40, 1}},
        {2, 5, -6, {105, 106, 45, 34, 2}},    // top-left: down and right shrinks
        {3, 5, 6, {100, 94, 55, 46, 3}},      // top-right
        {4, -5, -6, {95, 100, 55, 46, 4}},    // bottom-left
        {5, 5, -6, {100, 100, 55, 46, 5}},    // bottom-right
        {6, 9, 10, {100, 90, 50, 50, 6}},     // top edge up: taller; dx ignored
        {7, 9, 10, {100, 100, 50, 30, 7}},    // bottom edge up: shorter
        {8, -10, 3, {90, 100, 60, 40, 8}},    // left edge left: wider
        {9, -10, 3, {100, 100, 40, 40, 9}},   // right edge left: narrower
        {6, 0, -60, {100, 139, 50, 1, 6}},    // top dragged past the bottom: height 1 at the old bottom
        {6, 0, -40, {100, 139, 50, 1, 6}},    // exactly the height
        {8, 80, 0, {149, 100, 1, 40, 8}},     // left dragged past the right
        {7, 0, 100, {100, 100, 50, 1, 7}},    // bottom above the top: at least 1
        {1, -500, 500, {0, 0, 50, 40, 1}},    // kept in the window
        {1, 900, -900, {640, 480, 50, 40, 1}},
        {5, 900, -900, {100, 100, 640, 480, 5}},
        {12, 3, 3, {100, 100, 50, 40, 12}},   // a marker leaves the rectangle alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " by " << c.dx << "," << c.dy);
        // The drag changes the rectangle in place, so each case starts from a new one.
        DragRect r{100, 100, 50, 40, c.mode};
        dragExamineRect(&r, c.dx, c.dy);
        EXPECT_EQ(r.x, c.after.x);
        EXPECT_EQ(r.y, c.after.y);
        EXPECT_EQ(r.w, c.after.w);
        EXPECT_EQ(r.h, c.after.h);
        EXPECT_EQ(r.mode, c.mode);
    }
}

TEST_F(Drag, MarkersMoveTheirTextureCoordinatesWithinThePhoto)
{
    // Modes 10, 11 and 12 drag markers 1, 2 and 3. The movement in pixels is divided by the
    // rectangle's size, 200 by 100 here, to give the change in u and v.
    DragRect r{10, 300, 200, 100, 11};
    dragExamineRect(&r, -50, 0);  // marker 2 from u = 1 by a quarter of the width
    EXPECT_FLOAT_EQ(corrU2, 0.75f);
    // The steps build on each other: 0.75 - 500 / 200 would be -1.75, which is held at 0.
    dragExamineRect(&r, -500, 0);  // past the left edge
    EXPECT_FLOAT_EQ(corrU2, 0.0f);
    dragExamineRect(&r, 0, -30);  // down: v grows
    EXPECT_FLOAT_EQ(corrV2, 0.3f);
    dragExamineRect(&r, 0, -300);
    EXPECT_FLOAT_EQ(corrV2, 1.0f);
    // The other markers stay.
    EXPECT_EQ(corrU1, 0.0f);
    EXPECT_EQ(corrU3, 0.0f);
    EXPECT_EQ(corrV3, 1.0f);
    // Marker 1 starts at (0, 0). Moving right by 20 adds 20 / 200 = 0.1 to u, and moving up by 10
    // would take v to -0.1, so it stays at 0.
    r.mode = 10;
    dragExamineRect(&r, 20, 10);
    EXPECT_FLOAT_EQ(corrU1, 0.1f);
    EXPECT_FLOAT_EQ(corrV1, 0.0f);
}

TEST_F(Drag, AMarkerDragRefitsARegisteredPhoto)
{
    const double dirs[3][3] = {{1, 0.1, 0.2}, {0.9, -0.3, 0.1}, {0.8, 0.2, -0.4}};
    // Places the points at (0.2, 0.2), (0.5, 0.7) and (0.8, 0.2), a proper triangle both before
    // and after the third one is dragged.
    for (int k = 0; k < 3; ++k)
        setSlot(k + 1, dirs[k], 0.2 + 0.3 * k, 0.2 + 0.5 * (k == 1));
    fitRegistration();
    ASSERT_EQ(imageRegistered, 1);
    double before[3][3];
    std::memcpy(before, regMatrix, sizeof before);
    DragRect r{10, 300, 200, 100, 12};
    // Moves marker 3 from (0.8, 0.2) to about (0.9, 0). The test does not call the fit again, so
    // the new matrix has to come from the drag itself.
    dragExamineRect(&r, 20, 20);
    double d[3];
    apply(regMatrix, corrU3, corrV3, d);
    EXPECT_NEAR(d[0], corrStar3.pos.x, 1e-6);
    EXPECT_NEAR(d[1], corrStar3.pos.y, 1e-6);
    // Makes sure the matrix really changed.
    EXPECT_NE(std::memcmp(before, regMatrix, sizeof before), 0);
}

TEST(PickedMarks, HiddenBeforeTheFitUnlessThePickedStarFillsEverySlot)
{
    // In these cases the marks are hidden only when labels are on, the photo is unregistered and
    // at least one slot differs from the picked number. Two matching slots out of three are not
    // enough.
    const struct {
        int labels, registered;
        const char* picked;
        int slots[3];
        bool shown;
    } cases[] = {
        {0, 0, "101", {0, 0, 0}, true},
        {1, 1, "101", {0, 0, 0}, true},
        {1, 0, "101", {101, 102, 103}, false},
        {1, 0, "101", {101, 101, 0}, false},
        {1, 0, "101", {101, 101, 101}, true},
        {1, 0, "", {0, 0, 0}, true},  // no number, empty slots
    };
    for (const auto& c : cases) {
        showRegLabels = c.labels;
        imageRegistered = c.registered;
        std::snprintf(hdNumberText, sizeof hdNumberText, "%s", c.picked);
        corrStar1.hd = c.slots[0];
        corrStar2.hd = c.slots[1];
        corrStar3.hd = c.slots[2];
        EXPECT_EQ(pickedStarMarksShown(), c.shown) << c.labels << c.registered << " " << c.picked;
    }
    // This test has no fixture to reset the globals, so it turns the labels and the registration
    // off again for whatever runs next.
    showRegLabels = 0;
    imageRegistered = 0;
}

TEST(DirName, KeepsThePathUpToItsLastSeparator)
{
    // Both kinds of slash count, and whichever comes last decides, even in mixed paths. The
    // separator is kept, so a file name can be appended directly, and a path without one gives an
    // empty string.
    const struct {
        const char* path;
        const char* dir;
    } cases[] = {
        {"data/photos/m45.ppm", "data/photos/"},
        {"data\\photos\\m45.ppm", "data\\photos\\"},
        {"a\\b/c", "a\\b/"},
        {"a/b\\c", "a/b\\"},
        {"m45.ppm", ""},
        {"", ""},
        {"/m45.ppm", "/"},
        {"photos/", "photos/"},
    };
    for (const auto& c : cases) {
        // The result belongs to the caller and is released with free, also when it is empty.
        char* d = dirName(c.path);
        EXPECT_STREQ(d, c.dir) << c.path;
        std::free(d);
    }
}

}  // namespace
