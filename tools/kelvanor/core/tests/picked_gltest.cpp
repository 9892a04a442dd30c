// The picked star: selection by number and name, its texts, the anchor under a window point,
// and the camera turn toward it.

#include "starlist/starlist.h"
#include "tools/kelvanor/core/frameloop.h"
#include "tools/kelvanor/core/picked.h"
#include "tools/kelvanor/core/tests/drivenviewer.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kParsecLog = 16.4894;  // the catalogue's SIZE unit

// Longitude in [0, 360) of the direction (x, y).
double lonDeg(double y, double x)
{
    const double l = std::atan2(y, x) * 180.0 / kPi;
    return l < 0.0 ? l + 360.0 : l;
}

std::string fmt(const char* format, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

class Picked : public DrivenViewer {
protected:
    void SetUp() override
    {
        DrivenViewer::SetUp();
        savedList_ = starList;
        list_ = std::make_unique<StarList>();
        static char file[] = KEL_TEST_DATA_DIR "/picked.star";
        char* files[] = {file};
        testing::internal::CaptureStderr();
        ASSERT_EQ(list_->readStarFiles(1, files, 1, true), 1);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(list_->getNumStars(), 4);
        starList = list_.get();
        starPicked = 0;
        showRaDec = 0;
        showAnchor = 0;
        pickedStar = StarObj{};
        anchorStar = StarObj{};
        anchorStar.hd = -2;
        anchorStar.pos = {1.0, 0.0, 0.0, kParsecLog};
    }
    void TearDown() override
    {
        starList = savedList_;
        DrivenViewer::TearDown();
    }

    StarObj recordByHD(int hd)
    {
        StarObj s{};
        EXPECT_EQ(starList->getStarByHD(&s, hd), 1) << hd;
        return s;
    }

private:
    StarList* savedList_ = nullptr;
    std::unique_ptr<StarList> list_;
};

TEST_F(Picked, SelectionByNumberAndNameTable)
{
    // The nameless record keeps its HD number but loses its name.
    for (int i = 0; i <= starList->getNumStars(); ++i)
        if (std::strcmp(starList->stars[i].name, "Nameless") == 0)
            starList->stars[i].name[0] = '\0';

    struct Case {
        const char* text;
        int mode;
        const char* found;  // common name of the record selected; null: none
    };
    const Case cases[] = {
        {"alpha", 3, "Alpha Centauri"},
        {"Centauri", 3, "Alpha Centauri"},
        {"Cen", 3, "Alpha Centauri"},
        {"ALPHA CENTAURI", 3, "Alpha Centauri"},
        {"star", 3, "Barnard's Star"},
        {"sun", 3, "Sun"},
        {"Alpha Centauri B", 3, nullptr},  // the whole text must match
        {"entauri", 3, nullptr},           // only at the start of a word
        {"", 3, nullptr},                  // an empty text selects nothing
        {"xyz", 3, nullptr},               // nor matches the nameless record
        {"48915", 1, "Sirius"},
        {"32349", 2, "Sirius"},
        {"128620 (HD)", 1, "Alpha Centauri"},
        {"0", 1, nullptr},  // the Sun and Barnard's star have HD 0
        {"0", 2, nullptr},
        {"-48915", 1, nullptr},
        {"Sirius", 1, nullptr},
        {"", 1, nullptr},
        {"1000", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" mode " << c.mode);
        pickedStar = recordByHD(48915);
        std::strcpy(pickedStar.name, "before");
        starPicked = 0;
        std::strcpy(commonNameText, "untouched");
        const int r = selectStarByText(c.text, c.mode);
        if (c.found) {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(starPicked, 1);
            EXPECT_STREQ(pickedStar.name, c.found);
            EXPECT_STREQ(commonNameText, c.found);
        } else {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(starPicked, 0);
            EXPECT_STREQ(pickedStar.name, "before");
            EXPECT_STREQ(commonNameText, "untouched");
        }
    }
}

TEST_F(Picked, SelectionByConstellationNameAndCode)
{
    const std::string path = "/tmp/picked_constellations_" + std::to_string(getpid()) + ".txt";
    std::FILE* fp = std::fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    std::fputs("CONSTELLATION Lyr Lyra\nBEGIN LINE\nHD172167\nEND LINE\n"  // its star is not loaded
               "CONSTELLATION Cen Centaurus\nBEGIN LINE\nHD128620\nHD1000\nEND LINE\n"
               "CONSTELLATION CMa Canis Major\nBEGIN LINE\nHD48915\nEND LINE\n",
               fp);
    std::fclose(fp);
    ASSERT_EQ(starList->loadConstellation(path.c_str()), 1);
    std::remove(path.c_str());

    struct Case {
        const char* text;
        bool byCode;
        const char* found;  // common name of the label star selected; null: none
    };
    const Case cases[] = {
        {"centaurus", false, "Alpha Centauri"}, {"MAJOR", false, "Sirius"}, {"Canis M", false, "Sirius"},
        {"lyra", false, nullptr},               {"", false, nullptr},       {"cma", true, "Sirius"},
        {"Cen", true, "Alpha Centauri"},        {"Lyr", true, nullptr},     {"", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" by code " << c.byCode);
        pickedStar = recordByHD(1000);
        starPicked = 0;
        std::strcpy(constellationText, "untouched");
        const int r = c.byCode ? selectStarByConstCode(c.text) : selectStarByConstellation(c.text);
        EXPECT_EQ(r, c.found ? 1 : 0);
        EXPECT_EQ(starPicked, c.found ? 1 : 0);
        EXPECT_STREQ(pickedStar.name, c.found ? c.found : "Nameless");
        if (c.found)
            EXPECT_STREQ(constellationText, std::string(pickedStar.constellName).c_str());
        else
            EXPECT_STREQ(constellationText, "untouched");
    }
    EXPECT_EQ(selectStarByConstellation(nullptr), 0);
    EXPECT_EQ(selectStarByConstCode(nullptr), 0);
    ASSERT_EQ(selectStarByConstCode("cma"), 1);
    EXPECT_STREQ(constellationText, "Canis Major");
    EXPECT_STREQ(constCodeText, "CMa");
}

TEST_F(Picked, TypedAnchorSelectsTheAnchor)
{
    starPicked = 1;
    EXPECT_EQ(selectStarByText("anchor", 3), 0);
    EXPECT_EQ(starPicked, 0);
    EXPECT_EQ(showAnchor, 1);
    EXPECT_EQ(pickedStar.hd, -2);
    EXPECT_STREQ(commonNameText, "anchor");
    EXPECT_STREQ(hdNumberText, "");
    EXPECT_STREQ(galLText, "0.00");
    EXPECT_STREQ(galBText, "0.00");
    EXPECT_STREQ(anchorLabel, " (0.00,0.00)");
    EXPECT_STREQ(distParsecText, fmt("%f", std::pow(10.0, kParsecLog) / 3.086e16).c_str());
}

TEST_F(Picked, TextsOfACatalogueStar)
{
    starList->params.LSR_KM[0] = 10.0;
    starList->params.LSR_KM[1] = 5.0;
    starList->params.LSR_KM[2] = -2.0;
    ASSERT_EQ(selectStarByText("128620", 1), 1);
    EXPECT_STREQ(hdNumberText, "128620");
    EXPECT_STREQ(hicNumberText, "71683");
    EXPECT_STREQ(commonNameText, "Alpha Centauri");
    EXPECT_STREQ(constellationText, "---");
    EXPECT_STREQ(constCodeText, "---");
    EXPECT_STREQ(bvText, "0.710000");
    EXPECT_STREQ(luminosityText, "1.500000");
    EXPECT_STREQ(spTypeText, "G2.0(V)");
    EXPECT_STREQ(distErrText, "0.50%");

    const double x = 0.961, y = -0.935, z = -0.016, d = std::sqrt(x * x + y * y + z * z);
    EXPECT_STREQ(posXText, fmt("%f", x / d).c_str());
    EXPECT_STREQ(posYText, fmt("%f", y / d).c_str());
    EXPECT_STREQ(posZText, fmt("%f", z / d).c_str());
    // The catalogue's unit is read in single precision.
    EXPECT_NEAR(std::atof(logScaleText), std::log10(d) + kParsecLog, 1e-5);
    EXPECT_NEAR(std::atof(distParsecText), d * std::pow(10.0, kParsecLog) / 3.086e16, 1e-4);
    EXPECT_NEAR(std::atof(distLightYearText), d * std::pow(10.0, kParsecLog) / 9.461e15, 1e-4);

    EXPECT_STREQ(spaceVelXText, "-29.30 +- 0.01% km/s");
    EXPECT_STREQ(spaceVelYText, "1.20 +- 0.02% km/s");
    EXPECT_STREQ(spaceVelZText, "13.60 +- 0.03% km/s");
    EXPECT_STREQ(peculiarVelXText, "-19.30 +- 0.01% km/s");
    EXPECT_STREQ(peculiarVelYText, "6.20 +- 0.02% km/s");
    EXPECT_STREQ(peculiarVelZText, "11.60 +- 0.03% km/s");

    EXPECT_STREQ(galLText, fmt("%.2f", lonDeg(y, x)).c_str());
    EXPECT_STREQ(galBText, fmt("%.2f", std::asin(z / d) * 180.0 / kPi).c_str());
}

// Right ascension and declination (FK5, J2000) of galactic directions, from astropy's
// SkyCoord(l, b, frame="galactic").fk5.
TEST_F(Picked, EquatorialTextsAgreeWithAnIndependentTransform)
{
    struct Case {
        double l, b, raDeg, decDeg;
    };
    const Case cases[] = {
        {0.0, 0.0, 266.4049962, -28.9361724},     {90.0, 0.0, 318.0043906, 48.3296428},
        {0.0, 90.0, 192.8594812, 27.1282512},     {123.4, -27.5, 13.3686520, 35.3698978},
        {300.0, 45.0, 190.6822233, -17.8221645},
    };
    showRaDec = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "l " << c.l << " b " << c.b);
        pickedStar = recordByHD(48915);
        const double l = c.l * kPi / 180.0, b = c.b * kPi / 180.0;
        pickedStar.pos = {std::cos(b) * std::cos(l), std::cos(b) * std::sin(l), std::sin(b), 17.0};
        updatePickedStarInfo();
        const std::string ra = galLText;
        ASSERT_EQ(ra.back(), 'h');
        // Two decimals of an hour, and the viewer's rotation angles good to about 0.01 degree.
        EXPECT_NEAR(std::atof(ra.c_str()), c.raDeg / 15.0, 0.006);
        EXPECT_NEAR(std::atof(galBText), c.decDeg, 0.02);
    }
}

TEST_F(Picked, TextFieldsStayTerminated)
{
    pickedStar = recordByHD(48915);
    std::memset(pickedStar.name, 'N', sizeof pickedStar.name);  // a full name field, no terminator
    std::memset(pickedStar.lumClass, 'V', sizeof pickedStar.lumClass);
    updatePickedStarInfo();
    EXPECT_EQ(std::string(commonNameText), std::string(sizeof pickedStar.name, 'N'));
    EXPECT_EQ(std::string(spTypeText), "A1.0(" + std::string(sizeof pickedStar.lumClass, 'V') + ")");
}

TEST_F(Picked, AnchorUnderAWindowPoint)
{
    // Default view: the eye looks down -z with y up, so the rotation of the modelview is the
    // identity and a window point's direction follows from the frustum alone.
    logScaleSpinner = 2.0f;
    starPicked = 1;
    takeAnchor(100, 200);
    const double t = std::tan(30.0 * kPi / 180.0);
    const double nx = 2.0 * 100 / 640 - 1.0, ny = 2.0 * (640 - 200 - 1) / 640 - 1.0;
    double dir[3] = {nx * t, ny * t, -1.0};
    const double n = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + 1.0);
    EXPECT_NEAR(anchorStar.pos.x, dir[0] / n, 1e-6);
    EXPECT_NEAR(anchorStar.pos.y, dir[1] / n, 1e-6);
    EXPECT_NEAR(anchorStar.pos.z, dir[2] / n, 1e-6);
    EXPECT_DOUBLE_EQ(anchorStar.pos.p, 5.5);
    EXPECT_EQ(starPicked, 1);  // left to the caller
    EXPECT_EQ(pickedStar.hd, -2);
    EXPECT_STREQ(commonNameText, "anchor");
    for (const char* field : {hdNumberText, hicNumberText, constellationText, constCodeText, bvText, absVMagText,
                              spTypeText, luminosityText})
        EXPECT_STREQ(field, "");
    const double l = lonDeg(dir[1], dir[0]), b = std::asin(dir[2] / n) * 180.0 / kPi;
    EXPECT_STREQ(galLText, fmt("%.2f", l).c_str());
    EXPECT_STREQ(galBText, fmt("%.2f", b).c_str());
    EXPECT_EQ(std::string(anchorLabel), " (" + std::string(galLText) + "," + galBText + ")");

    // Without a point the anchor stays where it is.
    const PowerVec before = anchorStar.pos;
    takeAnchor(-1, -1);
    EXPECT_EQ(anchorStar.pos.x, before.x);
    EXPECT_EQ(anchorStar.pos.p, before.p);
}

// From the Sun, scene units of 10^16 m, looking along dir with up (0, 0, 1) or (0, 1, 0).
void viewFromTheSun(const double dir[3])
{
    ViewRecord v = getDefaultView();
    v.viewPos = {0.0, 0.0, 0.0, 16.0};
    for (int i = 0; i < 3; ++i)
        v.viewDir[i] = dir[i];
    const bool alongZ = std::fabs(dir[2]) > 0.9;
    v.viewUp[0] = 0.0, v.viewUp[1] = alongZ ? 1.0 : 0.0, v.viewUp[2] = alongZ ? 0.0 : 1.0;
    setView(&v);
}

TEST_F(Picked, APickOnARenderedStarFillsItsTexts)
{
    const StarObj alpha = recordByHD(128620);
    const double dir[3] = {alpha.pos.x, alpha.pos.y, alpha.pos.z};
    viewFromTheSun(dir);
    pickStarAt(320, 320);
    EXPECT_EQ(starPicked, 1);
    EXPECT_EQ(pickedStar.hd, 128620);
    EXPECT_STREQ(hdNumberText, "128620");
    EXPECT_STREQ(commonNameText, "Alpha Centauri");
    EXPECT_STREQ(spTypeText, "G2.0(V)");

    // A few pixels off still hits it; far off is empty sky.
    pickStarAt(321, 318);
    EXPECT_EQ(starPicked, 1);
    pickStarAt(20, 20);
    EXPECT_EQ(starPicked, 0);
    EXPECT_EQ(pickedStar.hd, -2);
}

TEST_F(Picked, APickRequestPicksInTheNextDisplay)
{
    const StarObj sirius = recordByHD(48915);
    const double dir[3] = {sirius.pos.x, sirius.pos.y, sirius.pos.z};
    viewFromTheSun(dir);
    pickRequest = 1;
    pickX = 320;
    pickY = 320;
    display();
    EXPECT_EQ(pickRequest, 0);
    EXPECT_EQ(starPicked, 1);
    EXPECT_STREQ(commonNameText, "Sirius");
}

TEST_F(Picked, APickOnEmptySkyMakesTheAnchor)
{
    const double down[3] = {0.0, 0.0, -1.0};  // toward the south galactic pole: no star there
    viewFromTheSun(down);
    logScaleSpinner = 16.0f;
    starPicked = 1;
    pickStarAt(320, 319);
    EXPECT_EQ(starPicked, 0);
    EXPECT_EQ(pickedStar.hd, -2);
    EXPECT_STREQ(commonNameText, "anchor");
    EXPECT_STREQ(hdNumberText, "");
    EXPECT_NEAR(anchorStar.pos.z, -1.0, 1e-9);
    EXPECT_DOUBLE_EQ(anchorStar.pos.p, 19.5);
    EXPECT_STREQ(galBText, "-90.00");
    EXPECT_EQ(std::string(anchorLabel), " (" + std::string(galLText) + ",-90.00)");
}

// More stars under the point than the selection buffer holds: no pick, the anchor instead.
TEST_F(Picked, AnOverflowingPickIsNoPick)
{
    // Named for this process: other test runs may share the temporary directory.
    const std::string path = testing::TempDir() + "kel_picked_300." + std::to_string(getpid()) + ".star";
    std::FILE* fp = std::fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    std::fprintf(fp, "NUM_STARS 300\nSIZE 1 16.4894\n");
    for (int i = 1; i <= 300; ++i)  // one behind the other along (1, 0.1, 0.1)
        std::fprintf(fp, "%d %g %g 0 0 0 0 0 0 0 0.5 8 1 1 1 1 A 0 V %d %d\n", i, 0.1 * i, 0.1 * i, 100 + i,
                     100 + i);
    std::fclose(fp);
    StarList crowd;
    char* files[] = {const_cast<char*>(path.c_str())};
    testing::internal::CaptureStderr();
    ASSERT_EQ(crowd.readStarFiles(1, files, 1, true), 1);
    testing::internal::GetCapturedStderr();
    std::remove(path.c_str());
    starList = &crowd;

    const double dir[3] = {1.0, 0.1, 0.1};
    viewFromTheSun(dir);
    starPicked = 1;
    pickStarAt(320, 320);
    EXPECT_EQ(starPicked, 0);
    EXPECT_EQ(pickedStar.hd, -2);
}

// Runs the orbit that lookAtStar started to its end.
void finishTurn()
{
    driven::advanceMillis(2000);
    idle();
    EXPECT_EQ(orbitRemaining, 0.0f);
}

// The picked star's direction in eye coordinates (from the eye, or from the world origin).
void eyeDirection(const PowerVec& star, bool fromOrigin, double out[3])
{
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    double p[3];
    powerVecToVec3(star, currLogScale, p);
    for (int r = 0; r < 3; ++r)
        out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + (fromOrigin ? 0.0 : m[12 + r]);
    const double n = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    for (int r = 0; r < 3; ++r)
        out[r] /= n;
}

TEST_F(Picked, LookAtStarTurnsTheViewOntoTheStar)
{
    // The eye 1 m above the origin looking along +x with z up; the star at (1, 1, 1) m lies
    // 45 degrees to the left, across the view in +y.
    ViewRecord v = getDefaultView();
    v.viewPos = {0.0, 0.0, 1.0, 0.0};
    v.viewDir[0] = 1.0, v.viewDir[1] = 0.0, v.viewDir[2] = 0.0;
    v.viewUp[0] = 0.0, v.viewUp[1] = 0.0, v.viewUp[2] = 1.0;
    setView(&v);
    pickedStar = recordByHD(48915);
    pickedStar.pos = {1.0, 1.0, 1.0, 0.0};
    powerVecNormalize(powerVecData(pickedStar.pos));
    spinning = 1;

    lookAtStar(1);
    EXPECT_EQ(orbiting, 1);
    EXPECT_EQ(spinning, 0);
    EXPECT_NEAR(orbitRemaining, 45.0, 1e-4);
    EXPECT_NEAR(spinSpeed, 30.0, 1e-4);
    EXPECT_NEAR(spinAxisX, 0.0, 1e-6);
    EXPECT_NEAR(spinAxisY, -1.0, 1e-6);
    EXPECT_EQ(spinAxisZ, 0.0f);
    EXPECT_EQ(orbitAboutCentre, 0);  // the origin is not behind the view
    EXPECT_EQ(lastSpinTime, driven::g_wallMillis / 1000.0);

    finishTurn();
    double e[3];
    eyeDirection(pickedStar.pos, false, e);
    EXPECT_NEAR(e[0], 0.0, 1e-6);
    EXPECT_NEAR(e[1], 0.0, 1e-6);
    EXPECT_NEAR(e[2], -1.0, 1e-6);

    // Now straight ahead: no turn.
    orbiting = 0;
    lookAtStar(1);
    EXPECT_EQ(orbiting, 0);
}

TEST_F(Picked, LookingBackAtTheOriginTurnsTowardTheStarsDirectionFromIt)
{
    ViewRecord v = getDefaultView();  // eye at (0, 0, 3) looking at the origin
    setView(&v);
    pickedStar = recordByHD(48915);
    pickedStar.pos = {1.0, 0.0, 0.0, 20.0};  // far out along +x

    lookAtStar(0);
    EXPECT_EQ(orbitAboutCentre, 0);  // no orbit asked for
    lookAtStar(1);
    EXPECT_EQ(orbitAboutCentre, 1);
    EXPECT_NEAR(orbitRemaining, 90.0, 1e-4);
    EXPECT_NEAR(spinAxisX, 0.0, 1e-6);
    EXPECT_NEAR(spinAxisY, 1.0, 1e-6);

    finishTurn();
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // The world turned about its origin, which stays straight ahead; so does the star's direction.
    EXPECT_NEAR(m[12], 0.0, 1e-6);
    EXPECT_NEAR(m[13], 0.0, 1e-6);
    EXPECT_NEAR(m[14], -1.0, 1e-6);
    double e[3];
    eyeDirection(pickedStar.pos, true, e);
    EXPECT_NEAR(e[2], -1.0, 1e-6);
}

}  // namespace
