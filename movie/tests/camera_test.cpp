// Camera files: reading, matrices against the image they describe, stereo pairs, errors,
// and written records read back.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/vec.h"
#include "movie/camera.h"
#include "scripttest.h"

using namespace scripttest;

namespace {

// Exercises the camera reader, the record writer and the matrix computation on a two-camera
// fixture. Most tests change a single line of the fixture with withLine, push it through a
// temporary file in readText, and check the records together with the exact stderr text. Matrices
// are judged by where they project known points rather than by their entries. The last test swaps
// the module's allocation functions, which are shared state, and has to put them back.
constexpr double kNear = 0.5;
constexpr double kFar = 100.0;
constexpr double kPi = 3.14159265358979323846;
const char* const kCut = "<cut>";  // the file ends before this line
const char* const kEOF = "Err (readCameras): not enough information in file (EOF encountered).\n\n";

// Owns the camera array and releases it at scope end. Pass it by pointer, since a copy would hand
// the same array to freeCameras twice. n starts at -1, so a reader that leaves the count untouched
// does not pass for one that reports 0.
struct Read {
    Camera* cams = nullptr;
    int n = -1;
    std::string err;
    ~Read() { freeCameras(cams); }
};

// The temporary file has to stay alive until readCameras returns, so both happen in one scope; the
// records outlive it in r.
void readText(const std::string& text, Read* r, int idBase = 0)
{
    TempFile f(text);
    r->err = captureStderr([&] { r->cams = readCameras(f.path(), &r->n, kNear, kFar, idBase); });
}

std::string rig() { return fixture("rig.cam"); }

std::string withLine(const std::string& text, int line, const std::string& replacement)
{
    std::vector<std::string> lines = splitLines(text);
    if (replacement == kCut)
        lines.resize(line - 1);
    else
        lines[line - 1] = replacement;
    return joinLines(lines);
}

// Normalised device coordinates of a point relative to the eye.
void project(const Camera& c, const double p[3], double ndc[3])
{
    // Matrices are column-major: row r of column c sits at index 4 * c + r. The point has an
    // implied w of 1, so the last column is added unscaled.
    double eye[4], clip[4];
    for (int r = 0; r < 4; ++r)
        eye[r] = c.viewMatrix[r] * p[0] + c.viewMatrix[4 + r] * p[1] + c.viewMatrix[8 + r] * p[2] +
                 c.viewMatrix[12 + r];
    for (int r = 0; r < 4; ++r)
        clip[r] = c.projMatrix[r] * eye[0] + c.projMatrix[4 + r] * eye[1] +
                  c.projMatrix[8 + r] * eye[2] + c.projMatrix[12 + r] * eye[3];
    // The perspective divide needs a non-zero w, so the point must not lie in the plane through
    // the eye at right angles to the view direction.
    for (int k = 0; k < 3; ++k)
        ndc[k] = clip[k] / clip[3];
}

// Checks only the position in the image, where -1 to 1 runs left to right and bottom to top. Depth
// is tested separately against the near and far planes.
void expectNdc(const Camera& c, std::vector<double> p, double x, double y)
{
    double ndc[3];
    project(c, p.data(), ndc);
    EXPECT_NEAR(ndc[0], x, 1e-6);
    EXPECT_NEAR(ndc[1], y, 1e-6);
}

// Does not compare id, eyeSeparation or focalLength; callers that care about those check them on
// their own. A tolerance of 0 demands exact equality.
void expectSameCamera(const Camera& a, const Camera& b, double tol)
{
    EXPECT_STREQ(a.name, b.name);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.usesFovy, b.usesFovy);
    EXPECT_EQ(a.eye, b.eye);
    EXPECT_NEAR(a.fovy, b.fovy, tol);
    EXPECT_NEAR(a.aspect, b.aspect, tol);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(a.viewDir[k], b.viewDir[k], tol);
        EXPECT_NEAR(a.viewUp[k], b.viewUp[k], tol);
        EXPECT_NEAR(a.corner[0][k], b.corner[0][k], tol);
        EXPECT_NEAR(a.corner[1][k], b.corner[1][k], tol);
    }
    for (int k = 0; k < 16; ++k) {
        // Projection entries are quotients of the numbers in the file, which can enlarge their
        // rounding, so they get ten times the room.
        EXPECT_NEAR(a.projMatrix[k], b.projMatrix[k], 10 * tol);
        EXPECT_NEAR(a.viewMatrix[k], b.viewMatrix[k], tol);
    }
}

TEST(CameraFile, ReadsFieldOfViewAndCornerCameras)
{
    Read r;
    // The id base of 10 should give ids 10 and 11 in file order.
    readText(rig(), &r, 10);
    ASSERT_NE(r.cams, nullptr) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(r.n, 2);
    const Camera& a = r.cams[0];
    const Camera& b = r.cams[1];
    EXPECT_STREQ(a.name, "front view");
    EXPECT_STREQ(b.name, "side wall");
    EXPECT_EQ(a.id, 10);
    EXPECT_EQ(b.id, 11);
    EXPECT_EQ(a.width, 1024);
    EXPECT_EQ(a.height, 768);
    EXPECT_EQ(b.width, 800);
    EXPECT_EQ(a.usesFovy, 1);
    EXPECT_EQ(b.usesFovy, 0);
    // Exact comparison works because the decimal text and the literal here convert to the same
    // double.
    EXPECT_EQ(a.fovy, 60.0);
    EXPECT_EQ(a.aspect, 1.333333);
    EXPECT_EQ(b.corner[1][2], -0.375);
    EXPECT_EQ(a.eye, 0);
    EXPECT_EQ(a.eyeSeparation, 0.064);
    EXPECT_EQ(b.focalLength, 2.0);
    EXPECT_EQ(b.viewUp[2], 1.0);

    // Without a focal length the record keeps DBL_MAX.
    Read nofocal;
    readText(withLine(rig(), 5, "# no focal length"), &nofocal);
    ASSERT_NE(nofocal.cams, nullptr);
    EXPECT_EQ(nofocal.cams[1].focalLength, DBL_MAX);
}

TEST(CameraFile, MatricesPutTheImageWhereTheFileSays)
{
    Read r;
    readText(rig(), &r);
    ASSERT_NE(r.cams, nullptr) << r.err;
    const Camera& a = r.cams[0];
    // Half the image height at distance 1 for a 60 degree field of view, about 0.577. At distance
    // 3 the top edge is therefore at 3 * t, and the side edge at distance 2 is at 2 * t times the
    // aspect.
    const double t = std::tan(30.0 * kPi / 180.0);
    expectNdc(a, {0, 0, -3}, 0, 0);
    expectNdc(a, {0, 3 * t, -3}, 0, 1);
    expectNdc(a, {0, -t, -1}, 0, -1);
    expectNdc(a, {1.333333 * t * 2, 0, -2}, 1, 0);
    // The corners are the image's left-top and right-bottom, the near and far planes its depth.
    const Camera& b = r.cams[1];
    // Five times corner1 (1, 0.5, 0.375), so it lies on the same ray from the eye and must hit the
    // same image corner.
    expectNdc(b, {5, 2.5, 1.875}, -1, 1);
    expectNdc(b, {1, -0.5, -0.375}, 1, -1);
    expectNdc(b, {2, 0, 0}, 0, 0);
    for (const Camera* c : {&a, &b}) {
        double ndc[3];
        double atNear[3], atFar[3];
        // Both view directions have length one, so scaling them by the near and far distances puts
        // the points exactly on those planes, with depths -1 and 1.
        copy3(atNear, c->viewDir);
        scale3(atNear, kNear);
        copy3(atFar, c->viewDir);
        scale3(atFar, kFar);
        project(*c, atNear, ndc);
        EXPECT_NEAR(ndc[2], -1.0, 1e-9);
        project(*c, atFar, ndc);
        EXPECT_NEAR(ndc[2], 1.0, 1e-9);
    }
}

TEST(CameraFile, ViewMatrixIsARotationForAnyDirectionAndUp)
{
    // A long direction and an up vector leaning along it.
    Camera c{};
    // The direction has length 3, and the up vector is 45 degrees off perpendicular. Its part at
    // right angles to the direction is (0, 1, 0), which is the image's up checked at the end.
    const double dir[3] = {0, 0, -3}, up[3] = {0, 1, 1};
    copy3(c.viewDir, dir);
    copy3(c.viewUp, up);
    c.usesFovy = 1;
    c.fovy = 60;
    c.aspect = 2;
    ASSERT_TRUE(computeCameraMatrices(&c, kNear, kFar, 1));
    // Sums over k pair up two rows of the upper 3x3 block: each row must have length one and be
    // perpendicular to the others. An unnormalised direction or a raw up vector would fail this.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double d = 0;
            for (int k = 0; k < 3; ++k)
                d += c.viewMatrix[4 * k + i] * c.viewMatrix[4 * k + j];
            EXPECT_NEAR(d, i == j ? 1.0 : 0.0, 1e-12);
        }
    }
    const double t = std::tan(30.0 * kPi / 180.0);
    expectNdc(c, {0, t, -1}, 0, 1);
    // With aspect 2 the side edge is twice as far out as the top edge.
    expectNdc(c, {2 * t, 0, -1}, 1, 0);

    Camera bad = c;
    bad.viewUp[0] = 0;
    bad.viewUp[1] = 0;
    bad.viewUp[2] = 2;  // parallel to the direction
    // The last argument only labels the camera in the message, hence the 7 in the expected text.
    std::string err = captureStderr([&] { EXPECT_FALSE(computeCameraMatrices(&bad, kNear, kFar, 7)); });
    EXPECT_EQ(err,
              "Err (compute matrices): viewDir and viewUp of camera 7 should be non-zero and not "
              "parallel.\n");
}

TEST(CameraFile, StereoMakesLeftAndRightEyes)
{
    Read mono;
    readText(rig(), &mono);
    ASSERT_NE(mono.cams, nullptr);
    Read r;
    // Mixed case in the stereo line checks that both the keyword and its value are matched without
    // regard to case.
    readText(withLine(rig(), 4, "Stereo ON"), &r, 5);
    ASSERT_NE(r.cams, nullptr) << r.err;
    ASSERT_EQ(r.n, 4);
    const char* names[4] = {"front view (left)", "side wall (left)", "front view (right)",
                            "side wall (right)"};
    // Half the separation of 0.064 over the focal length of 2: each eye turns by about 0.016
    // radians, a little under one degree.
    const double a = std::atan2(0.032, 2.0);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Camera& c = r.cams[i];
        // Both left eyes come first, then both right ones, so i % 2 finds the source camera:
        // records 0 and 2 come from the first, 1 and 3 from the second.
        const Camera& m = mono.cams[i % 2];
        EXPECT_STREQ(c.name, names[i]);
        EXPECT_EQ(c.eye, i < 2 ? 1 : 2);
        EXPECT_EQ(c.id, 5 + i);
        // Turned toward each other by a about the up vector; the matrices stay those of the camera.
        const double side[3] = {m.viewMatrix[0], m.viewMatrix[4], m.viewMatrix[8]};
        EXPECT_NEAR(dot3(c.viewDir, m.viewDir), std::cos(a), 1e-9);
        EXPECT_NEAR(dot3(c.viewDir, side), i < 2 ? std::sin(a) : -std::sin(a), 1e-9);
        EXPECT_NEAR(dot3(c.viewDir, c.viewUp), 0.0, 1e-9);
        for (int k = 0; k < 16; ++k) {
            EXPECT_EQ(c.projMatrix[k], m.projMatrix[k]);
            EXPECT_EQ(c.viewMatrix[k], m.viewMatrix[k]);
        }
    }
    // Without a focal length the eyes look the same way.
    Read parallel;
    readText(withLine(rig(), 5, "stereo on"), &parallel);
    ASSERT_NE(parallel.cams, nullptr) << parallel.err;
    ASSERT_EQ(parallel.n, 4);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(parallel.cams[i].viewDir[k], mono.cams[i % 2].viewDir[k]);
}

// One edit of the fixture and the complete stderr text it must produce.
struct Mutation {
    int line;
    const char* text;
    std::string expected;
};

TEST(CameraFile, ErrorsWithTheirLines)
{
    const std::string e = "Err (readCameras): ";
    const std::vector<Mutation> table = {
        {1, "NUM-CAMERA 2", e + "(line 1) missing camera file identifier!\n\n"},
        {1, "", e + "(line 1) missing camera file identifier!\n\n"},
        {1, kCut, e + "(line 1) missing camera file identifier!\n\n"},
        {1, "NUM-CAMERAS", e + "(line 1) no camera to read!\n\n"},
        {1, "NUM-CAMERAS 0", e + "(line 1) no camera to read!\n\n"},
        {1, "NUM-CAMERAS two", e + "(line 1) no camera to read!\n\n"},
        {1, "NUM-CAMERAS 99999999999999999999", e + "(line 1) no camera to read!\n\n"},
        {1, "NUM-CAMERAS 10001", e + "(line 1) too many cameras (max:10000)!\n\n"},
        {1, "NUM-CAMERAS 3", kEOF},
        {3, "stereo maybe", e + "(line 3) unknown value after stereo (should be on/off).\n\n"},
        {3, "stereo", e + "(line 3) unknown value after stereo (should be on/off).\n\n"},
        {3, "eye-separation -0.1", e + "(line 3) eye separation should be non-negative.\n\n"},
        {3, "eye-separation wide", e + "(line 3) eye separation should be non-negative.\n\n"},
        {5, "focal-length -2", e + "(line 5) focal length should be non-negative.\n\n"},
        {6, kCut, kEOF},
        {6, "resolutions = 1024 768", e + "(line 6) missing [resolution].\n\n"},
        {6, "resolution : 1024 768", e + "(line 6) missing [=] after resolution.\n\n"},
        {6, "resolution = 1024", e + "(line 6) not enough resolution data.\n\n"},
        {6, "resolution = 1024 7.5", e + "(line 6) not enough resolution data.\n\n"},
        {6, "resolution = 0 768", e + "(line 6) resolution should be positive.\n\n"},
        {7, "viewDirection = 0 0 -1", e + "(line 7) missing [viewDir].\n\n"},
        {7, "viewDir = 0 0", e + "(line 7) not enough viewing direction data.\n\n"},
        {7, "viewDir = 0 0 nan", e + "(line 7) not enough viewing direction data.\n\n"},
        {7, "viewDir = 0 0 0",
         "Err (compute matrices): viewDir and viewUp of camera 1 should be non-zero and not "
         "parallel.\n"},
        {8, "viewUp = 0 1", e + "(line 8) not enough viewup direction data.\n\n"},
        {8, "viewUp 0 1 0", e + "(line 8) missing [=] after viewUp.\n\n"},
        {8, "up = 0 1 0", e + "(line 8) missing [viewUp].\n\n"},
        {9, "fov = 60", e + "(line 9) missing fovy OR corner1.\n\n"},
        {9, "fovy 60", e + "(line 9) missing [=] after fovy.\n\n"},
        {9, "fovy =", e + "(line 9) missing fovy data.\n\n"},
        {9, "fovy = -5", e + "(line 9) fovy should be positive.\n\n"},
        {10, "ratio = 1.3", e + "(line 10) missing [aspect].\n\n"},
        {10, "aspect : 1.3", e + "(line 10) missing [=] after aspect.\n\n"},
        {10, "aspect =", e + "(line 10) missing aspect ratio.\n\n"},
        {10, "aspect = 0", e + "(line 10) aspect ratio should be positive.\n\n"},
        {11, "title = front", e + "(line 11) missing [name].\n\n"},
        {11, "name : front", e + "(line 11) missing [=] after name.\n\n"},
        {11, "name =", e + "(line 11) missing name.\n\n"},
        {11, "name =   \t ", e + "(line 11) missing name.\n\n"},
        {11, kCut, kEOF},
        {17, "corner1 : 1 0.5 0.375", e + "(line 17) missing [=] after corner1.\n\n"},
        {17, "corner1 = 1 0.5", e + "(line 17) missing corner1 data.\n\n"},
        {18, "corner2 1 -0.5 -0.375", e + "(line 18) missing [=] after corner2.\n\n"},
        {18, "corner2 = 1 -0.5", e + "(line 18) missing corner2 data.\n\n"},
        {18, kCut, kEOF},
        {17, "corner1 = -1 0.5 0.375",
         "Err (compute matrices): corner1 point [-1.000000 0.500000 0.375000] of camera 2 is out of "
         "viewing direction.\n"},
        {18, "bottom = 0 -0.5 -0.375",
         "Err (compute matrices): corner2 point [0.000000 -0.500000 -0.375000] of camera 2 is out of "
         "viewing direction.\n"},
        {18, "corner2 = 1 0.5 -0.375", "Err (compute matrices): corners of camera 2 span no image.\n"},
        {19, "name =", e + "(line 19) missing name.\n\n"},
    };
    for (const Mutation& m : table) {
        SCOPED_TRACE(std::to_string(m.line) + ": " + m.text);
        // A fresh Read per row keeps an earlier result from hiding a failure. Besides the message,
        // each error must leave a null array and a count of 0.
        Read r;
        readText(withLine(rig(), m.line, m.text), &r);
        EXPECT_EQ(r.cams, nullptr);
        EXPECT_EQ(r.n, 0);
        EXPECT_EQ(r.err, m.expected);
    }
}

TEST(CameraFile, MissingAndUnreadableFiles)
{
    // Starts at a wrong value, and is set again before the second call, to prove that the reader
    // itself stores the 0.
    int n = 5;
    Camera* c = nullptr;
    std::string err = captureStderr([&] { c = readCameras(nullptr, &n, kNear, kFar, 0); });
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(err, "Err (readCameras): missing filename!\n\n");
    n = 5;
    err = captureStderr([&] { c = readCameras("/nonexistent/rig.cam", &n, kNear, kFar, 0); });
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(err, "Err (readCameras): cannot read [/nonexistent/rig.cam]\n");
}

TEST(CameraFile, LineEndsAndWordCase)
{
    Read lf;
    readText(rig(), &lf);
    ASSERT_NE(lf.cams, nullptr);
    std::string crlf;
    for (char ch : rig()) {
        // Puts a carriage return before each newline to get DOS line ends.
        if (ch == '\n')
            crlf += '\r';
        crlf += ch;
    }
    std::string noBreak = rig();
    // Drops the final newline, so the last name line ends at the end of the file. The CRLF variant
    // below loses two characters for the same reason.
    noBreak.pop_back();
    std::string crlfNoBreak = crlf.substr(0, crlf.size() - 2);
    // Only the keywords change case. The values stay as they were, so the records must still match
    // the plain read.
    std::string upper = withLine(withLine(rig(), 1, "num-cameras 2"), 14, "RESOLUTION = 800 600");
    upper = withLine(withLine(upper, 17, "Corner1 = 1 0.5 0.375"), 19, "NAME = side wall");
    for (const std::string& text : {crlf, noBreak, crlfNoBreak, upper}) {
        Read r;
        readText(text, &r);
        ASSERT_NE(r.cams, nullptr) << r.err;
        ASSERT_EQ(r.n, 2);
        for (int i = 0; i < 2; ++i)
            expectSameCamera(r.cams[i], lf.cams[i], 0.0);
    }
    // Names end at 31 characters.
    Read longName;
    // The value is 40 letters, a space and a word; the record keeps the first 31 letters, and the
    // rest is dropped without an error.
    readText(withLine(rig(), 11, "name = " + std::string(40, 'x') + " tail"), &longName);
    ASSERT_NE(longName.cams, nullptr);
    EXPECT_EQ(std::string(longName.cams[0].name), std::string(31, 'x'));
}

TEST(CameraFile, WrittenRecordsReadBack)
{
    Read r;
    readText(rig(), &r, 3);
    ASSERT_NE(r.cams, nullptr);
    // Created empty just to reserve a path, which is then reopened for writing.
    TempFile out("");
    std::FILE* fp = std::fopen(out.path(), "w");
    ASSERT_NE(fp, nullptr);
    // The count line is written by the test, because writeCamera emits one camera block and no
    // file header.
    std::fprintf(fp, "NUM-CAMERAS 2\n");
    EXPECT_TRUE(writeCamera(fp, &r.cams[0]));
    EXPECT_TRUE(writeCamera(fp, &r.cams[1]));
    std::fclose(fp);
    // Read only after fclose, which flushes the buffered text to the file.
    const std::string text = readFile(out.path());
    // The 4 in the comment line is the id, 3 + 1, not the camera's place in the list. The trailing
    // blank line is part of the record.
    EXPECT_NE(text.find("# Camera 4\nresolution = 800 600\n"
                        "viewDir    =  1.000000  0.000000  0.000000\n"
                        "viewUp     =  0.000000  0.000000  1.000000\n"
                        "corner1    =  1.000000  0.500000  0.375000\n"
                        "corner2    =  1.000000 -0.500000 -0.375000\n"
                        "name       = side wall\n\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("fovy       = 60.000000\naspect     =  1.333333\nname       = front view\n"),
              std::string::npos);
    Read back;
    // The same id base is needed for the ids to match below, since the reader numbers cameras from
    // it.
    readText(text, &back, 3);
    ASSERT_NE(back.cams, nullptr) << back.err;
    ASSERT_EQ(back.n, 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Numbers are written with six decimals, so they come back only to within about that
        // precision.
        expectSameCamera(back.cams[i], r.cams[i], 1e-6);
        EXPECT_EQ(back.cams[i].id, r.cams[i].id);
    }

    // A stream that cannot take the record.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    // Without buffering the failure happens inside writeCamera; a buffered record would fit in
    // memory and fail only at fclose. The call must come before any other operation on the stream.
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_FALSE(writeCamera(full, &r.cams[0]));
    std::fclose(full);
}

TEST(CameraFile, ArraysComeFromTheModulesAllocationPair)
{
    // The pair is global to the camera module, so it stays in force for later tests until the
    // nulls at the end replace it.
    setCameraAlloc(AllocCount::allocate, AllocCount::release);
    AllocCount::reset();
    {
        // The inner block makes the destructor free the array before the frees are counted.
        Read r;
        readText(rig(), &r);
        ASSERT_NE(r.cams, nullptr);
        // One block serves the whole array of cameras, not one block per camera.
        EXPECT_EQ(AllocCount::allocs(), 1);
    }
    EXPECT_EQ(AllocCount::frees(), 1);

    // A read that fails in its last camera releases its array.
    AllocCount::reset();
    {
        Read r;
        readText(withLine(rig(), 19, "name ="), &r);
        EXPECT_EQ(r.cams, nullptr);
    }
    EXPECT_EQ(AllocCount::allocs(), 1);
    EXPECT_EQ(AllocCount::frees(), 1);

    // Here the argument 0 makes the very first allocation fail, as the expected message shows.
    AllocCount::reset(0);
    {
        Read r;
        readText(rig(), &r);
        EXPECT_EQ(r.cams, nullptr);
        EXPECT_EQ(r.err, "Err (readCameras): memory allocation failure!\n\n");
    }
    // Clears the forced failure before the counting pair is taken out.
    AllocCount::reset();
    setCameraAlloc(nullptr, nullptr);
}

}  // namespace
