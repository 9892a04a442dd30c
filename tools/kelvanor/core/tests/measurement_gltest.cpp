// Star measurement through the scene's frame, on photos registered one texel to one pixel:
// the comparison of a photo of the rendered stars (zero) and of a shifted one (not), its
// exported images against netpbm, the texture-coordinate search, the measured sizes of
// synthetic stars, their tiles and sheet, and the notices.

#include "foundation/helpers.h"
#include "platform/msgbox.h"
#include "starlist/starlist.h"
#include "tools/kelvanor/core/frameloop.h"
#include "tools/kelvanor/core/measurement.h"
#include "tools/kelvanor/core/picked.h"
#include "tools/kelvanor/core/scene.h"
#include "tools/kelvanor/core/tests/photofixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace photofixture;

struct Pnm {
    int w = 0, h = 0, comp = 0;
    Bytes px;
};

Pnm readBack(const std::string& path)
{
    Pnm p;
    unsigned char* data = readPnm(path.c_str(), &p.w, &p.h, &p.comp);
    if (data) {
        p.px.assign(data, data + static_cast<size_t>(p.w) * p.h * p.comp);
        std::free(data);
    }
    return p;
}

// The same file through netpbm: its plain form parsed by the image tests' parser.
imagetest::Plain readWithNetpbm(const std::string& path, const ScratchDir& dir)
{
    const std::string plain = dir.file("plain.pnm");
    EXPECT_TRUE(imagetest::run("pnmtopnm -plain '" + path + "' > '" + plain + "' 2>/dev/null")) << path;
    return imagetest::parsePlain(imagetest::readFile(plain));
}

// The w x h rectangle at (x, y) (row from the top) of a window-sized RGB read-back.
Bytes crop(const std::vector<std::uint8_t>& window, int x, int y, int w, int h)
{
    Bytes out;
    for (int r = y; r < y + h; ++r)
        for (int c = x; c < x + w; ++c)
            for (int k = 0; k < 3; ++k)
                out.push_back(window[(static_cast<size_t>(r) * kWindow + c) * 3 + k]);
    return out;
}

long brightPixels(const unsigned char* rgb, int n, int above)
{
    long count = 0;
    for (int i = 0; i < n * 3; ++i)
        count += rgb[i] > above;
    return count;
}

struct Measurement : DrivenViewer {
    void SetUp() override
    {
        DrivenViewer::SetUp();
        lookDownX();
        showStars = 1;
        showImage = showRegLabels = showExamineWindows = showImageOverlay = 0;
        showStarInfo = 0;
        showEquatorialGrid = showGalacticGrid = 0;
        menuGalGrid = menuEqnGrid = 0;
        cubeAtPickedStar = 0;
        viewLocked = 0;
        starPicked = 0;
        for (ExamineWindow& w : examineWindows) {
            std::free(w.modelPixels);
            std::free(w.photoPixels);
            std::free(w.diffPixels);
            w = ExamineWindow{};
        }
        numExamineWindows = 0;
        imageRegistered = 0;
        noiseCutoff = 0.5f;
        texJitterSize = 0.002f;
        numJitterTrials = 10;
        textureBorder = 2;
        textureTileSize = 30;
        exportIndividualFiles = 1;
        platformResetMessageBoxTesting();
        platformRecordMessageBoxes(true);
    }
    void TearDown() override
    {
        platformResetMessageBoxTesting();
        if (photoTexture) {
            GLuint t = photoTexture;
            glDeleteTextures(1, &t);
            photoTexture = 0;
        }
        imageRegistered = 0;
        numExamineWindows = 1;
        DrivenViewer::TearDown();
    }

    std::vector<std::uint8_t> frame()
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawFrame(0, 0);
        return readBackRGB(0, 0, kWindow, kWindow);
    }

    // The photo as the registered texture (a former one is released first).
    void usePhoto(const Bytes& photo)
    {
        const std::string name = "photo" + std::to_string(++photos_) + ".ppm";
        writePpm(dir_.file(name), photo, kPhoto, kPhoto);
        if (photoTexture) {
            GLuint t = photoTexture;
            glDeleteTextures(1, &t);
        }
        int w, h;
        testing::internal::CaptureStderr();
        photoTexture = loadImageTexture(dir_.file("").c_str(), name.c_str(), &w, &h);
        testing::internal::GetCapturedStderr();
        ASSERT_NE(photoTexture, 0u);
        registerOnCentralSquare();
    }

    // Where a catalogue star lands in the window: column and row from the top.
    void starInWindow(int hd, double* x, double* y)
    {
        StarObj s{};
        ASSERT_EQ(starList->getStarByHD(&s, hd), 1);
        const double d[3] = {s.pos.x, s.pos.y, s.pos.z};
        projectDirection(d, x, y);
    }

    // Examine window i of w x h centred on the pixel of star hd.
    void windowOnStar(int i, int hd, int size)
    {
        double x, y;
        starInWindow(hd, &x, &y);
        examineWindows[i].rect = DragRect{static_cast<int>(x) - size / 2, static_cast<int>(y) - size / 2, size, size, 0};
    }

    // The flat photo of level bg with a pyramid star of half-maximum width R at each given
    // window pixel.
    Bytes syntheticPhoto(const std::vector<std::array<int, 3>>& stars, int bg, int peak)
    {
        Bytes p(static_cast<size_t>(kPhoto) * kPhoto * 3, static_cast<unsigned char>(bg));
        for (const auto& s : stars) {
            const int cx = s[0] - kPhotoLeft, cy = s[1] - kPhotoTop, R = s[2];
            for (int y = cy - R; y <= cy + R; ++y)
                for (int x = cx - R; x <= cx + R; ++x) {
                    const double f = std::fmax(std::abs(x - cx), std::abs(y - cy)) / double(R);
                    if (f < 1.0)
                        for (int c = 0; c < 3; ++c)
                            p[(static_cast<size_t>(y) * kPhoto + x) * 3 + c] =
                                static_cast<unsigned char>(bg + std::lround(peak * (1.0 - f)));
                }
        }
        return p;
    }

    ScratchDir dir_;
    int photos_ = 0;
};

TEST_F(Measurement, APhotoOfTheRenderMatchesAndAShiftedOneDoesNot)
{
    const std::vector<std::uint8_t> render = frame();
    usePhoto(centralSquare(render));
    numExamineWindows = 2;
    windowOnStar(0, 102, 10);
    windowOnStar(1, 101, 30);

    imageDiffRequest = 1;
    frame();
    EXPECT_EQ(imageDiffRequest, 0);
    for (int i = 0; i < 2; ++i) {
        const ExamineWindow& w = examineWindows[i];
        ASSERT_NE(w.modelPixels, nullptr);
        // The star is in the window and bright enough to be compared.
        EXPECT_GT(brightPixels(w.modelPixels, w.rect.w * w.rect.h, 127), 0) << i;
        for (int c = 0; c < 3; ++c)
            EXPECT_LT(w.rms[c], 0.5) << i << " channel " << c;
    }
    EXPECT_LT(totalRms[0] + totalRms[1] + totalRms[2], 1.0);
    EXPECT_STREQ(rmsTextR, "0.000");

    // Two pixels to the right: the stars of the photo miss those of the render.
    const Bytes shifted = centralSquare(render, 2);
    usePhoto(shifted);
    imageDiffRequest = 1;
    frame();
    double weighted[3];
    for (int c = 0; c < 3; ++c) {
        EXPECT_GT(examineWindows[0].rms[c], 30.0);
        EXPECT_GT(examineWindows[1].rms[c], 30.0);
        // 10 x 10 against 30 x 30: weights 1 to 9.
        weighted[c] = (examineWindows[0].rms[c] + 9.0 * examineWindows[1].rms[c]) / 10.0;
        EXPECT_NEAR(totalRms[c], weighted[c], 1e-9);
        EXPECT_NEAR(totalSnr[c], (examineWindows[0].snr[c] + 9.0 * examineWindows[1].snr[c]) / 10.0, 1e-9);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", weighted[1]);
    EXPECT_STREQ(rmsTextG, text);

    // Exported: the stars as rendered, the photo as it lies on the screen, and their
    // difference as netpbm computes it.
    std::snprintf(diffPathText, sizeof diffPathText, "%s", dir_.file("err").c_str());
    imageDiffRequest = exportDiffRequest = 1;
    testing::internal::CaptureStderr();
    frame();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(exportDiffRequest, 0);
    std::vector<std::uint8_t> shiftedWindow(render.size(), 0);
    for (int y = 0; y < kPhoto; ++y)
        for (int x = 0; x < kPhoto; ++x)
            for (int c = 0; c < 3; ++c)
                shiftedWindow[(static_cast<size_t>(kPhotoTop + y) * kWindow + kPhotoLeft + x) * 3 + c] =
                    shifted[(static_cast<size_t>(y) * kPhoto + x) * 3 + c];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const DragRect& r = examineWindows[i].rect;
        const std::string head = dir_.file("err." + std::to_string(i));
        const Pnm model = readBack(head + ".model.ppm"), photo = readBack(head + ".photo.ppm"),
                  diff = readBack(head + ".diff.ppm");
        ASSERT_EQ(model.w, r.w);
        ASSERT_EQ(model.h, r.h);
        EXPECT_EQ(model.px, crop(render, r.x, r.y, r.w, r.h));
        EXPECT_EQ(photo.px, crop(shiftedWindow, r.x, r.y, r.w, r.h));
        ASSERT_TRUE(imagetest::run("pamarith -difference '" + head + ".model.ppm' '" + head + ".photo.ppm' > '" +
                                   dir_.file("netpbm.ppm") + "'"));
        const imagetest::Plain reference = readWithNetpbm(dir_.file("netpbm.ppm"), dir_);
        const imagetest::Plain ours = readWithNetpbm(head + ".diff.ppm", dir_);
        EXPECT_EQ(ours.w, r.w);
        EXPECT_EQ(ours.samples, reference.samples);
        EXPECT_EQ(imagetest::asInts(diff.px.data(), diff.px.size()), reference.samples);
    }

    // Writing stops at the first file that cannot be written.
    std::snprintf(diffPathText, sizeof diffPathText, "%s", dir_.file("missing/err").c_str());
    exportDiffRequest = 1;
    testing::internal::CaptureStderr();
    frame();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Err: writing to file [" + dir_.file("missing/err") + ".0.model.ppm]\n");
    // A window never compared has nothing to export.
    numExamineWindows = 3;
    examineWindows[2].rect = DragRect{100, 100, 20, 20, 0};
    std::snprintf(diffPathText, sizeof diffPathText, "%s", dir_.file("again").c_str());
    exportDiffRequest = 1;
    testing::internal::CaptureStderr();
    frame();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Err: writing to file [" + dir_.file("again") + ".2.model.ppm]\n");
}

TEST_F(Measurement, TheSearchKeepsTheBestOfItsTrials)
{
    const std::vector<std::uint8_t> render = frame();
    usePhoto(centralSquare(render, 1));
    numExamineWindows = 2;
    windowOnStar(0, 101, 24);
    windowOnStar(1, 103, 24);
    seedRandom(2024);
    texJitterSize = 0.004f;
    jitterRequest = 1;
    testing::internal::CaptureStdout();
    int frames = 0;
    while (jitterRequest && frames < 40) {
        frame();
        ++frames;
    }
    const std::string out = testing::internal::GetCapturedStdout();
    // The start, then one frame per trial: the start fit and nine perturbed fits measured.
    EXPECT_EQ(frames, 11);
    EXPECT_EQ(imageDiffRequest, 0);
    std::istringstream lines(out);
    std::string line;
    int trials = 0, better = 0, worse = 0, done = 0;
    double first = -1.0, best = -1.0;
    while (std::getline(lines, line)) {
        int n;
        double r, g, b, e;
        if (std::sscanf(line.c_str(), "Trial (%d) Total Error = %lf+%lf+%lf = %lf", &n, &r, &g, &b, &e) == 5) {
            EXPECT_EQ(n, ++trials);
            if (first < 0.0)
                first = e;
            if (best >= 0.0) {
                EXPECT_LE(e, best);
            }
            best = e;
        }
        better += line == "Better fit!";
        worse += line == "Worser fit!";
        done += line == "jitterTexCoord: done";
    }
    EXPECT_EQ(trials, 10);
    EXPECT_EQ(better + worse, 9);
    EXPECT_EQ(done, 1);
    EXPECT_GT(first, 0.0);
    // The coordinates left are those of the best fit: measured again, they give its error.
    imageDiffRequest = 1;
    frame();
    EXPECT_NEAR(totalRms[0] + totalRms[1] + totalRms[2], best, 2e-6);
}

TEST_F(Measurement, ADrawOfTheSeventhCoordinateChangesNothing)
{
    // A seed whose first perturbation is one move (r < 0.25) with k = 6 (r' >= 11/12).
    unsigned int seed = 1;
    for (;; ++seed) {
        seedRandom(seed);
        const double r = randUnit(), k = randUnit();
        if (static_cast<int>(2 * r + 1.5) == 1 && static_cast<int>(6 * k + 0.5) == 6)
            break;
    }
    const std::vector<std::uint8_t> render = frame();
    usePhoto(centralSquare(render, 1));
    numExamineWindows = 1;
    windowOnStar(0, 101, 24);
    const float before[6] = {corrU1, corrV1, corrU2, corrV2, corrU3, corrV3};
    seedRandom(seed);
    numJitterTrials = 2;
    jitterRequest = 1;
    testing::internal::CaptureStdout();
    frame();  // start
    frame();  // trial 1, then the move that changes nothing
    const float after[6] = {corrU1, corrV1, corrU2, corrV2, corrU3, corrV3};
    frame();  // trial 2: the same fit again
    const std::string out = testing::internal::GetCapturedStdout();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_NE(out.find("Worser fit!\n"), std::string::npos);
    EXPECT_NE(out.find("jitterTexCoord: done\n"), std::string::npos);
    EXPECT_EQ(jitterRequest, 0);
}

TEST_F(Measurement, NoticesWithoutWindowsPhotoOrStar)
{
    struct Case {
        const char* what;
        int windows, registered, picked;
        int* request;
        const char* file;
        std::string text;
    };
    const std::string missing = dir_.file("nothing.txt");
    const Case cases[] = {
        {"no window", 0, 1, 1, &imageDiffRequest, "", "Please specify Examine window first."},
        {"no window, search", 0, 1, 1, &jitterRequest, "", "Please specify Examine window first."},
        {"no photo", 1, 0, 1, &exportDiffRequest, "", "Please register an image first."},
        {"no photo, search", 1, 0, 1, &jitterRequest, "", "Please register an image first."},
        {"no photo, measure", 1, 0, 1, &measurePickedRequest, "", "Please register an image first."},
        {"no star", 1, 1, 0, &measurePickedRequest, "", "Please pick a star first."},
        {"no star, extract", 1, 1, 0, &extractPickedRequest, "", "Please pick a star first."},
        {"no list", 1, 1, 0, &measureFileRequest, missing.c_str(), "Cannot open measurement file [" + missing + "]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        numExamineWindows = c.windows;
        imageRegistered = c.registered;
        starPicked = c.picked;
        std::snprintf(hdFileText, sizeof hdFileText, "%s", c.file);
        platformScriptMessageAnswers({MessageAnswer::Ok});
        *c.request = 1;
        testing::internal::CaptureStdout();
        frame();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(*c.request, 0);
        ASSERT_TRUE(platformWaitForNotices(5000));
        const std::vector<ShownMessageBox> boxes = platformTakeShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].icon, MessageIcon::Warning);
        EXPECT_EQ(boxes[0].caption, windowTitle);
    }
}

TEST_F(Measurement, StarsMeasureTheirHalfMaximumWidthAndGiveTiles)
{
    // Pyramid stars of known widths a few pixels off the catalogue positions, on a sky of 20.
    const int widths[4] = {8, 10, 6, 12};
    std::vector<std::array<int, 3>> placed;
    for (int i = 0; i < 4; ++i) {
        double x, y;
        starInWindow(101 + i, &x, &y);
        placed.push_back({static_cast<int>(x) + 2, static_cast<int>(y) - 2, widths[i]});
    }
    usePhoto(syntheticPhoto(placed, 20, 200));
    std::snprintf(exportToText, sizeof exportToText, "%s", dir_.file("tile").c_str());

    ASSERT_EQ(selectStarByText("101", 1), 1);
    extractPickedRequest = 1;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    frame();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(extractPickedRequest, 0);
    EXPECT_EQ(out, "- output texture to [" + dir_.file("tile.101.ppm") + "]\ndone.\n");
    int hd = 0;
    double absMag = 0.0, size = 0.0;
    ASSERT_EQ(std::sscanf(err.c_str(), "%d %lf %lf", &hd, &absMag, &size), 3) << err;
    EXPECT_EQ(hd, 101);
    EXPECT_NEAR(absMag, pickedStar.absVMag, 1e-6);
    EXPECT_NEAR(size, 8.0, 0.3);

    // The tile: 2 x border + size pixels, the star's peak in its middle, the same through
    // netpbm.
    const Pnm tile = readBack(dir_.file("tile.101.ppm"));
    const int n = static_cast<int>(2 * 2 + size);
    ASSERT_EQ(tile.w, n);
    ASSERT_EQ(tile.h, n);
    int peakAt = 0;
    for (int i = 0; i < n * n; ++i)
        if (tile.px[i * 3] > tile.px[peakAt * 3])
            peakAt = i;
    EXPECT_EQ(tile.px[peakAt * 3], 220);
    // Centred on the pixel of the largest size near the peak (the first of equals in row
    // order), so within two pixels of the peak.
    EXPECT_NEAR(peakAt % n, n / 2.0, 2.0);
    EXPECT_NEAR(peakAt / n, n / 2.0, 2.0);
    const imagetest::Plain plain = readWithNetpbm(dir_.file("tile.101.ppm"), dir_);
    EXPECT_EQ(plain.w, n);
    EXPECT_EQ(plain.samples, imagetest::asInts(tile.px.data(), tile.px.size()));

    // Measurement alone: the same size, no file.
    measurePickedRequest = 1;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    frame();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "done.\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), err);
}

TEST_F(Measurement, AListOfStarsFillsTheSheetByMagnitudeAndColour)
{
    const int widths[4] = {8, 10, 6, 12};
    std::vector<std::array<int, 3>> placed;
    for (int i = 0; i < 4; ++i) {
        double x, y;
        starInWindow(101 + i, &x, &y);
        placed.push_back({static_cast<int>(x) + 1, static_cast<int>(y) + 2, widths[i]});
    }
    usePhoto(syntheticPhoto(placed, 20, 200));
    // Star 102 beyond both ends of the sheet's scales: the last column and row.
    StarObj* second = nullptr;
    for (int i = 0; i <= starList->getNumStars(); ++i)
        if (starList->stars[i].hd == 102)
            second = &starList->stars[i];
    ASSERT_NE(second, nullptr);
    const StarObj saved = *second;
    second->absVMag = 12.0f;
    second->bv = 3.0f;

    const std::string list = dir_.file("stars.txt");
    imagetest::writeFile(list, std::string("101\n# comment\n\n999\n105\n  102 and words after\n"));
    std::snprintf(hdFileText, sizeof hdFileText, "%s", list.c_str());
    std::snprintf(exportToText, sizeof exportToText, "%s", dir_.file("sheet").c_str());
    exportIndividualFiles = 0;
    ASSERT_EQ(selectStarByText("103", 1), 1);
    StarObj first{};
    starList->getStarByHD(&first, 101);

    extractFileRequest = 1;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    frame();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    *second = saved;

    // 105 lies behind the camera and is passed over in silence.
    EXPECT_EQ(out, "- output texture to [" + dir_.file("sheet.ppm") + "]\ndone.\n");
    int hd1 = 0, hd2 = 0;
    double mag1, size1, mag2, size2;
    char missing[32] = "";
    ASSERT_EQ(std::sscanf(err.c_str(), "%d %lf %lf\ncannot find star [%31[^]]]\n%d %lf %lf", &hd1, &mag1, &size1,
                          missing, &hd2, &mag2, &size2),
              7)
        << err;
    EXPECT_EQ(hd1, 101);
    EXPECT_STREQ(missing, "999");
    EXPECT_EQ(hd2, 102);
    EXPECT_DOUBLE_EQ(mag2, 12.0);
    EXPECT_NEAR(size1, 8.0, 0.3);
    EXPECT_NEAR(size2, 10.0, 0.3);
    // The picked star is the one picked before.
    EXPECT_EQ(pickedStar.hd, 103);
    EXPECT_EQ(starPicked, 1);
    EXPECT_STREQ(hdNumberText, "103");

    const Pnm sheet = readBack(dir_.file("sheet.ppm"));
    ASSERT_EQ(sheet.w, 360);
    ASSERT_EQ(sheet.h, 360);
    const imagetest::Plain plain = readWithNetpbm(dir_.file("sheet.ppm"), dir_);
    EXPECT_EQ(plain.samples, imagetest::asInts(sheet.px.data(), sheet.px.size()));
    // Each tile at (T/2 + (a + 1) T, T/2 + (c + 0.5) / 2.7 x 11 T), its peak in its middle.
    const double a1 = std::fmin(std::fmax(first.absVMag, -1.0), 10.0);
    const double c1 = std::fmin(std::fmax(first.bv, -0.5), 2.2);
    const struct {
        int x, y, n;
    } tiles[2] = {{static_cast<int>(15 + (a1 + 1) * 30), static_cast<int>(15 + (c1 + 0.5) / 2.7 * 11 * 30),
                   static_cast<int>(4 + size1)},
                  {345, 345, static_cast<int>(4 + size2)}};
    long outside = 0;
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 360; ++x) {
            bool inTile = false;
            for (const auto& t : tiles)
                inTile = inTile || (x >= t.x && x < t.x + t.n && y >= t.y && y < t.y + t.n);
            outside += !inTile && sheet.px[(static_cast<size_t>(y) * 360 + x) * 3] != 0;
        }
    EXPECT_EQ(outside, 0);
    for (const auto& t : tiles) {
        int best = 0, bx = -1, by = -1;
        for (int y = t.y; y < t.y + t.n && y < 360; ++y)
            for (int x = t.x; x < t.x + t.n && x < 360; ++x)
                if (sheet.px[(static_cast<size_t>(y) * 360 + x) * 3] > best) {
                    best = sheet.px[(static_cast<size_t>(y) * 360 + x) * 3];
                    bx = x;
                    by = y;
                }
        EXPECT_EQ(best, 220) << t.x << "," << t.y;
        EXPECT_NEAR(bx, t.x + t.n / 2.0, 2.0);
        EXPECT_NEAR(by, t.y + t.n / 2.0, 2.0);
    }
}

}  // namespace
