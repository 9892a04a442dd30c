// The photo as a texture, and alignment files: what they hold, their round trip through the
// reader and every refusal of the reader.

#include "starlist/starlist.h"
#include "tools/kelvanor/core/registration.h"
#include "tools/kelvanor/core/tests/photofixture.h"
#include "tools/kelvanor/core/view.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using namespace photofixture;
namespace fs = std::filesystem;

// A verbatim SGI image of one byte per channel; rows given bottom first, as stored.
Bytes sgiVerbatim(const Bytes& bottomFirst, int w, int h, int comp)
{
    // The header takes the first 512 bytes and starts as zeros, so fields not set below read as 0.
    // That includes the storage byte at offset 2, where 0 means uncompressed samples.
    Bytes b(512, 0);
    // SGI headers store numbers high byte first, so a width of 300 goes in as 1, 44 whatever the
    // byte order of the machine.
    auto put16 = [&b](size_t at, int v) {
        b[at] = static_cast<unsigned char>(v >> 8);
        b[at + 1] = static_cast<unsigned char>(v);
    };
    put16(0, 474);
    b[3] = 1;
    put16(4, 3);
    put16(6, w);
    put16(8, h);
    put16(10, comp);
    // Low byte of the four-byte largest sample value at offsets 16 to 19. The smallest value
    // before it stays 0.
    b[19] = 255;
    // The format stores one whole channel after another, while the input holds the channels of a
    // pixel together. With 32 x 128 grey and alpha, the alpha of pixel 5 is read from byte 5 * 2 +
    // 1 = 11 and lands at 512 + 4096 + 5 = 4613.
    for (int z = 0; z < comp; ++z)
        for (int i = 0; i < w * h; ++i)
            b.push_back(bottomFirst[static_cast<size_t>(i) * comp + z]);
    return b;
}

// Reads back the full-size level of a texture. The byte count must be width * height * channels of
// the format, since GL writes into the buffer without knowing its size. The texture stays bound
// afterwards, and callers query its parameters through that binding.
Bytes textureLevel0(unsigned int texture, GLenum format, int bytes)
{
    Bytes out(static_cast<size_t>(bytes));
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are packed without padding, so the byte count holds for any width, not just for rows
    // whose length is a multiple of 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, out.data());
    return out;
}

std::string readText(const std::string& path)
{
    const Bytes b = imagetest::readFile(path);
    return std::string(b.begin(), b.end());
}

// Replaces each occurrence in place. The search goes on behind the inserted text, so a replacement
// that contains the searched text does not loop. The searched text must not be empty, as it would
// then be found at each position without end.
void replaceAll(std::string* s, const std::string& from, const std::string& to)
{
    for (size_t at = s->find(from); at != std::string::npos; at = s->find(from, at + to.size()))
        s->replace(at, from.size(), to);
}

// The slots, the matrix and the photo are globals of the viewer and outlive a test. The fixture
// therefore resets them on the way in, and on the way out releases the texture and puts back the
// working directory, which belongs to the whole process.
struct Registration : DrivenViewer {
    void SetUp() override
    {
        DrivenViewer::SetUp();
        photo_ = imagetest::testPicture(64, 32, 3);
        writePpm(dir_.file("photo.ppm"), photo_, 64, 32);
        previousDir_ = fs::current_path();
        // Away from the photo: only the alignment file's directory finds it.
        fs::current_path(KEL_BINARY_DIR);
        clearSlots();
        imageFileText[0] = '\0';
        showImage = showRegLabels = showImageOverlay = 0;
    }
    void TearDown() override
    {
        // Undone first, so that later tests resolve relative paths from the directory they expect.
        fs::current_path(previousDir_);
        // Deleting needs a current GL context, so this comes before the base class takes its
        // set-up down. Zeroing the name keeps the next test from using or deleting a texture that
        // is gone.
        if (photoTexture) {
            GLuint t = photoTexture;
            glDeleteTextures(1, &t);
            photoTexture = 0;
        }
        imageRegistered = 0;
        DrivenViewer::TearDown();
    }

    // Brings the three slots back to empty: star number 0, no name, no label, and the texture
    // corners (0,0), (1,0) and (0,1). Tests also call it between a write and a read, so that
    // values found afterwards must come from the file. The photo's name and texture are left
    // alone.
    static void clearSlots()
    {
        for (StarObj* s : {&corrStar1, &corrStar2, &corrStar3})
            *s = StarObj{};
        for (char* t : {corrNameText1, corrNameText2, corrNameText3, corrButtonLabel1, corrButtonLabel2,
                        corrButtonLabel3})
            t[0] = '\0';
        corrU1 = corrV1 = corrV2 = corrU3 = 0.0f;
        corrU2 = corrV3 = 1.0f;
        imageRegistered = 0;
        std::memset(regMatrix, 0, sizeof regMatrix);
    }

    // Looks a star up in the loaded catalogue. A failed lookup marks the test as failed and prints
    // the number, but the test runs on with the record as it stands.
    StarObj star(int hd)
    {
        StarObj s{};
        EXPECT_EQ(starList->getStarByHD(&s, hd), 1) << hd;
        return s;
    }

    ScratchDir dir_;
    // The RGB bytes of the 64 x 32 photo, 6144 in all, kept to compare with what GL returns.
    Bytes photo_;
    fs::path previousDir_;
};

TEST_F(Registration, PhotosLoadAsMipmappedTexturesFromFileOrDirectory)
{
    // Odd values that no successful load would give. The two failed loads below must leave them in
    // place, which the checks on x and mode confirm.
    overlayRect = DragRect{1, 2, 3, 4, 7};
    int w = 0, h = 0;
    testing::internal::CaptureStderr();
    const unsigned int missing = loadImageTexture(dir_.file("").c_str(), "nothing.ppm", &w, &h);
    imagetest::writeFile(dir_.file("text.ppm"), std::string("not an image\n"));
    const unsigned int notImage = loadImageTexture(dir_.file("").c_str(), "text.ppm", &w, &h);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Err: Load image file [nothing.ppm].\nErr (sgiImageOpen) : [" + dir_.file("text.ppm") +
                  "] is not an SGI image.\nErr: Load image file [text.ppm].\n");
    // GL does not hand out 0 as a texture name, so it can stand for failure.
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(notImage, 0u);
    EXPECT_EQ(overlayRect.x, 1);
    EXPECT_EQ(overlayRect.mode, 7);

    // Found under the directory, given with or without its separator.
    for (const std::string& d : {dir_.file(""), dir_.file("").substr(0, dir_.file("").size() - 1)}) {
        testing::internal::CaptureStderr();
        const unsigned int t = loadImageTexture(d.c_str(), "photo.ppm", &w, &h);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Ok. Load image file [photo.ppm].\n");
        ASSERT_NE(t, 0u);
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 32);
        EXPECT_EQ(textureLevel0(t, GL_RGB, 64 * 32 * 3), photo_);
        // These queries go to the texture that textureLevel0 left bound. A level 1 of width 32,
        // half of 64, shows that the smaller levels were built.
        GLint minFilter = 0, wrapS = 0, level1 = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1);
        EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(wrapS, GL_REPEAT);
        EXPECT_EQ(level1, 32);
        GLuint name = t;
        glDeleteTextures(1, &name);
    }
    // The overlay: 256 wide at the bottom left, as high as the photo's shape asks, at most 256.
    EXPECT_EQ(overlayRect.x, 10);
    // The height follows from the shape: 256 * 32 / 64 = 128. The rectangle's y counts from the
    // top of the window, so a gap of 10 below it gives kWindow - 128 - 10.
    EXPECT_EQ(overlayRect.w, 256);
    EXPECT_EQ(overlayRect.h, 128);
    EXPECT_EQ(overlayRect.y, kWindow - 128 - 10);
    EXPECT_EQ(overlayRect.mode, 0);

    // By its own name, with the directory not asked; a tall SGI photo of grey and alpha.
    Bytes ga(32 * 128 * 2);
    // A row is 64 bytes, so row r begins with 449 * r modulo 256: 0, 193, 130 and so on. That
    // repeats only after 256 rows, so all 128 rows start differently and a flipped or swapped row
    // would show in the comparison.
    for (size_t i = 0; i < ga.size(); ++i)
        ga[i] = static_cast<unsigned char>(i * 7 + i / 64);
    imagetest::writeFile(dir_.file("tall.rgb"), sgiVerbatim(ga, 32, 128, 2));
    testing::internal::CaptureStderr();
    const unsigned int t = loadImageTexture("", dir_.file("tall.rgb").c_str(), &w, &h);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(t, 0u);
    // The file held the channels apart and the texture holds them pixel by pixel again, so
    // equality with the input proves that the loader interleaves them and keeps the row order.
    EXPECT_EQ(textureLevel0(t, GL_LUMINANCE_ALPHA, 32 * 128 * 2), ga);
    GLint alphaBits = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alphaBits);
    EXPECT_GT(alphaBits, 0);
    // By shape alone the height would be 256 * 128 / 32 = 1024; the limit cuts it to 256.
    EXPECT_EQ(overlayRect.h, 256);
    EXPECT_EQ(overlayRect.y, kWindow - 256 - 10);
    GLuint name = t;
    glDeleteTextures(1, &name);
}

TEST_F(Registration, AlignmentFilesReadBackToTheSameSlotsViewAndMatrix)
{
    const std::string path = dir_.file("m45.align");
    std::snprintf(imageFileText, sizeof imageFileText, "photo.ppm");
    corrStar1 = star(101);
    std::snprintf(corrNameText1, kPanelTextSize, "101");
    corrStar2 = anchorStar;
    // The direction has length 1, as 0.36 + 0.64 = 1, and differs from a catalogue star's in that
    // the file must carry it: a star is looked up by number, the anchor is not.
    corrStar2.pos = PowerVec{0.6, 0.0, 0.8, 17.25};
    std::snprintf(corrNameText2, kPanelTextSize, "anchor");
    corrStar3 = star(103);
    std::snprintf(corrNameText3, kPanelTextSize, "103");
    // All six are multiples of 1/16 with at most four decimals, so the six decimals of the file
    // lose nothing.
    corrU1 = 0.125f, corrV1 = 0.25f;
    corrU2 = 0.875f, corrV2 = 0.5f;
    corrU3 = 0.375f, corrV3 = 0.9375f;
    fitRegistration();
    // Stops the test here if the fit fails, since the matrix compared further down would mean
    // nothing.
    ASSERT_EQ(imageRegistered, 1);
    // A copy, because clearSlots zeroes regMatrix before the file is read back.
    double matrix[3][3];
    std::memcpy(matrix, regMatrix, sizeof matrix);

    ViewRecord view = getDefaultView();
    view.viewPos = PowerVec{0.25, -0.5, 1.5, 14.0};
    view.viewDir[0] = 0.8, view.viewDir[1] = 0.6, view.viewDir[2] = 0.0;
    view.viewUp[0] = 0.0, view.viewUp[1] = 0.0, view.viewUp[2] = 1.0;
    view.fovy = 35.0;
    view.aspect = 1.0;
    setView(&view);
    double m[16];
    modelview(m);
    // The view is taken back from the viewer instead of using the record passed in. The read-back
    // goes the same way, so a position stored with another vector and exponent compares equal.
    const ViewRecord written = getCurrentView(m);

    testing::internal::CaptureStderr();
    writeAlignFile(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const std::string text = readText(path);
    const char* expectedLines[] = {
        "# Image Registration File\n\n# ppm or rgb images\nIMAGE\tphoto.ppm\n\n\n# Current View\nviewPos   = ",
        "\n\n\n# HD number and then pixel coordinate or texture coordinate\n#\n# <HD number> <x> <y> <pixel>\n"
        "# OR\n# <HD number> <texX> <texY> <tex>\n\n"
        "HD101\t 0.125000\t 0.250000\ttex\n"
        "anchor\t\t 0.875000\t 0.500000\ttex\t 0.600000  0.000000  0.800000 17.250000\n"
        "HD103\t 0.375000\t 0.937500\ttex\n\n"
        "# Transformation matrix to map texture coordinate (u,v,1)\n"
        "# on image to direction (x,y,z) in 3D space\n# \n#   x       ",
        "     u  \n# [ y ] = [ ",
        " ] [ v ]\n#   z       ",
        "     1  \n",
    };
    // Each piece is searched from the end of the one before, which checks their order and skips
    // the view and matrix numbers between them. A missing piece leaves the position alone, so the
    // later ones are still looked for.
    size_t at = 0;
    for (const char* piece : expectedLines) {
        const size_t found = text.find(piece, at);
        EXPECT_NE(found, std::string::npos) << piece;
        if (found != std::string::npos)
            at = found + std::strlen(piece);
    }
    // Nothing may follow the last piece.
    EXPECT_EQ(at, text.size());

    // Wipes slots, matrix, file name and view, so that a reader that did nothing could not pass
    // the checks below.
    clearSlots();
    imageFileText[0] = '\0';
    ViewRecord other = getDefaultView();
    setView(&other);
    testing::internal::CaptureStderr();
    readAlignFile(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Ok. Load image file [photo.ppm].\n");

    EXPECT_STREQ(imageFileText, "photo.ppm");
    EXPECT_NE(photoTexture, 0u);
    EXPECT_EQ(corrStar1.hd, 101);
    EXPECT_EQ(corrStar2.hd, -2);
    EXPECT_EQ(corrStar3.hd, 103);
    EXPECT_STREQ(corrNameText1, "101");
    EXPECT_STREQ(corrNameText2, "anchor");
    EXPECT_STREQ(corrNameText3, "103");
    EXPECT_STREQ(corrButtonLabel1, "take star [101]");
    EXPECT_STREQ(corrButtonLabel2, "take anchor");
    EXPECT_STREQ(corrButtonLabel3, "take star [103]");
    EXPECT_FLOAT_EQ(corrU2, 0.875f);
    EXPECT_FLOAT_EQ(corrV3, 0.9375f);
    EXPECT_NEAR(corrStar2.pos.x, 0.6, 1e-6);
    EXPECT_NEAR(corrStar2.pos.z, 0.8, 1e-6);
    EXPECT_NEAR(corrStar2.pos.p, 17.25, 1e-6);
    EXPECT_EQ(imageRegistered, 1);
    // The file shows the matrix in lines that begin with #, and the "all good" case below
    // registers from star lines alone. So this compares what the reader derives from the slots
    // with the first fit; the tolerance covers the rounding to six decimals.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(regMatrix[i][j], matrix[i][j], 1e-5);
    modelview(m);
    const ViewRecord read = getCurrentView(m);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(read.viewDir[i], written.viewDir[i], 1e-5);
        EXPECT_NEAR(read.viewUp[i], written.viewUp[i], 1e-5);
    }
    EXPECT_NEAR(read.viewPos.p, written.viewPos.p, 1e-5);
    EXPECT_NEAR(read.viewPos.x, written.viewPos.x, 1e-5);
    EXPECT_NEAR(fovy, 35.0, 1e-5);

    // Unregistered, empty slots: neither their lines nor the matrix.
    clearSlots();
    writeAlignFile(path.c_str());
    const std::string bare = readText(path);
    // The newline matters: the explanatory lines also mention HD, but behind a # or a <, so only a
    // star line starts with it.
    EXPECT_EQ(bare.find("\nHD"), std::string::npos);
    EXPECT_EQ(bare.find("anchor"), std::string::npos);
    EXPECT_EQ(bare.find("Transformation"), std::string::npos);
}

TEST_F(Registration, WritersReportFilesTheyCannotWrite)
{
    const std::string missing = dir_.file("no/such/dir.align");
    testing::internal::CaptureStderr();
    writeAlignFile(missing.c_str());
    // On Linux this device opens normally and fails on writing for lack of space. It thus reaches
    // the second message, while the missing directory above already fails on opening.
    writeAlignFile("/dev/full");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Err: opening alignment file [" + missing + "] for writing.\n"
              "Err: writing alignment file [/dev/full].\n");
}

TEST_F(Registration, ReaderRefusalsStopAtTheFirstError)
{
    // Cases that expect this line first get past the photo, which is loaded before the view and
    // star lines are judged.
    const std::string ok = "Ok. Load image file [photo.ppm].\n";
    const std::string head = "# aligned\nIMAGE\tphoto.ppm\n\n";
    // Looks along +y, and the check in the loop recognises an applied view by just that direction.
    const std::string view = "viewPos   = 0 0 0 13\nviewDir = 0 1 0\nviewUp = 0 0 1\nfovy = 40\naspect = 1\n";
    const std::string stars = "HD101\t0.1\t0.1\ttex\nHD102 0.9 0.1 tex\nHD103 0.5 0.9 tex\n";
    // In the expected messages {P} stands for the path of the alignment file and {D} for the name
    // of the dataset. Both are known only at run time and are filled in by the loop.
    const std::string noMore = "You may put HD number of a star and its pixel (x,y) coordinate in [{P}].\n";
    struct Case {
        const char* what;
        std::string text;  // null: no file
        std::string err;
        // Whether the viewer looks along +y afterwards. A bad view line must leave the view
        // untouched even after good ones: "fovy short" has a complete view before the faulty line
        // and still expects false.
        bool viewApplied;
        // Star numbers in the slots afterwards, 0 for empty and -2 for the anchor. Slots filled
        // before a refusal keep their star.
        int hd[3];
        int registered;
    };
    const std::string longName(400, 'n');
    // The cases follow the reader's order: photo, view, stars. An unknown star does not end the
    // reading: HD999 between two good lines leaves 101, 0, 103, and the closing message names slot
    // 2. When all three are unknown, each gets a line but only slot 1 is named at the end. Two
    // good stars are no error, yet too few to register. "direction along up" gives no viewUp, so
    // its direction is tested against the up vector already in force.
    const Case cases[] = {
        {"empty", "", "Err: cannot find IMAGE <ppm/rgb file> in file [{P}]\n", false, {0, 0, 0}, 0},
        {"comments only", "# x\n\n   \n", "Err: cannot find IMAGE <ppm/rgb file> in file [{P}]\n", false, {0, 0, 0}, 0},
        {"IMAGE alone", "IMAGE\n" + view, "Err: identifier \"IMAGE\" is not found at the beginning of [{P}]\n", false,
         {0, 0, 0}, 0},
        {"other word", "PICTURE photo.ppm\n", "Err: identifier \"IMAGE\" is not found at the beginning of [{P}]\n",
         false, {0, 0, 0}, 0},
        {"no photo", "IMAGE nothing.ppm\n" + view + stars, "Err: Load image file [nothing.ppm].\n", false, {0, 0, 0},
         0},
        {"name too long", "IMAGE " + longName + "\n" + view, "Err: image file name too long in [{P}]\n", false,
         {0, 0, 0}, 0},
        {"view, no stars", head + view, ok + noMore, true, {0, 0, 0}, 0},
        {"viewPos short", head + "viewPos = 1 2 3\n" + stars,
         ok + "Err reading [{P}]: not enough arguments after \"viewPos\"\n", false, {0, 0, 0}, 0},
        {"viewDir short", head + "viewDir = 1 0\n", ok + "Err reading [{P}]: not enough arguments after \"viewVec\"\n",
         false, {0, 0, 0}, 0},
        {"viewUp short", head + "viewUp = 0 0\n", ok + "Err reading [{P}]: not enough arguments after \"viewUp\"\n",
         false, {0, 0, 0}, 0},
        {"fovy short", head + view + "fovy =\n", ok + "Err reading [{P}]: not enough arguments after \"fovy\"\n", false,
         {0, 0, 0}, 0},
        {"aspect short", head + "aspect\n", ok + "Err reading [{P}]: not enough arguments after \"aspect\"\n", false,
         {0, 0, 0}, 0},
        {"fovy zero", head + "fovy = 0\n", ok + "Err reading [{P}]: bad value after \"fovy\"\n", false, {0, 0, 0}, 0},
        {"no direction", head + "viewDir = 0 0 0\n", ok + "Err reading [{P}]: bad value after \"viewDir\"\n", false,
         {0, 0, 0}, 0},
        {"not a number", head + "viewPos = nan 0 0 13\n", ok + "Err reading [{P}]: bad value after \"viewPos\"\n",
         false, {0, 0, 0}, 0},
        {"negative aspect", head + "aspect = -1\n", ok + "Err reading [{P}]: bad value after \"aspect\"\n", false,
         {0, 0, 0}, 0},
        {"direction along up", head + "viewDir = 0 1 0\n" + stars,
         ok + "Err reading [{P}]: viewDir and viewUp should not be parallel.\n", false, {0, 0, 0}, 0},
        {"all good", head + view + stars, ok, true, {101, 102, 103}, 1},
        {"CR-LF, comments between", "IMAGE photo.ppm\r\n# v\r\n" + std::string("viewDir = 0 1 0\r\n\r\nviewUp = 0 0 1\r\n") +
                                        "HD101 0.1 0.1 tex\r\n# s\r\nHD102 0.9 0.1 tex\r\nHD103 0.5 0.9 tex",
         ok, true, {101, 102, 103}, 1},
        {"star line short", head + view + "HD101 0.5\n",
         ok + "Err: not enough parameter in line [HD101 0.5] in [{P}]\n", true, {0, 0, 0}, 0},
        {"bad kind", head + view + "HD101 0.5 0.5 px\n",
         ok + "Err: the 4th parameter in line [HD101 0.5 0.5 px] should be \"pixel\" or \"tex\".\n", true,
         {0, 0, 0}, 0},
        {"pixel at the width", head + view + "HD101 64 10 pixel\n",
         ok + "Err: x,y coordinate (64.000000,10.000000) out of image size 64 x 32\n", true, {0, 0, 0}, 0},
        {"pixel below zero", head + view + "HD101 3 -1 pixel\n",
         ok + "Err: x,y coordinate (3.000000,-1.000000) out of image size 64 x 32\n", true, {0, 0, 0}, 0},
        {"pixels at the last column and row", head + view + "HD101 63 31 pixel\nHD102 0 0 pixel\nHD103 0 31 pixel\n",
         ok, true, {101, 102, 103}, 1},
        {"tex outside", head + view + "HD101 1.5 0 tex\n",
         ok + "Err: x,y coordinate (1.500000,0.000000) out of texture coord. [0,0]-[1,1].\n", true, {0, 0, 0}, 0},
        {"not a number in a star line", head + view + "HD101 nan 0 tex\n",
         ok + "Err: x,y coordinate (nan,0.000000) out of texture coord. [0,0]-[1,1].\n", true, {0, 0, 0}, 0},
        {"anchor short", head + view + "anchor 0.5 0.5 tex 1 0 0\n",
         ok + "Err: not enough parameter in line [anchor 0.5 0.5 tex 1 0 0] in [{P}]\n", true, {0, 0, 0}, 0},
        {"anchor nowhere", head + view + "anchor 0.5 0.5 tex 0 0 0 16\n",
         ok + "Err: the anchor position in line [anchor 0.5 0.5 tex 0 0 0 16] is not a direction.\n", true,
         {0, 0, 0}, 0},
        {"star not in the catalogue", head + view + "HD101 0.1 0.1 tex\nHD999 0.9 0.1 tex\nHD103 0.5 0.9 tex\n",
         ok + "cannot find star [HD999] in the dataset [{D}]\n   - name of star 2 is missing or invalid.\n", true,
         {101, 0, 103}, 0},
        {"names without a number", head + view + "HD0 0.1 0.1 tex\nHDx 0.9 0.1 tex\nX 0.5 0.9 tex\n",
         ok + "cannot find star [HD0] in the dataset [{D}]\ncannot find star [HDx] in the dataset [{D}]\n"
              "cannot find star [X] in the dataset [{D}]\n   - name of star 1 is missing or invalid.\n",
         true, {0, 0, 0}, 0},
        {"two stars", head + view + "HD101 0.1 0.1 tex\nanchor 0.9 0.1 tex 0 1 0 16\n", ok + noMore, true,
         {101, -2, 0}, 0},
    };
    const std::string path = dir_.file("case.align");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from empty slots and the default view, so a result of the case before
        // cannot pass for its own.
        clearSlots();
        ViewRecord start = getDefaultView();
        setView(&start);
        imagetest::writeFile(path, c.text);
        testing::internal::CaptureStderr();
        readAlignFile(path.c_str());
        std::string expected = c.err;
        // Done on a copy, as the table is constant.
        replaceAll(&expected, "{P}", path);
        replaceAll(&expected, "{D}", datasetName);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
        double m[16];
        modelview(m);
        const ViewRecord now = getCurrentView(m);
        // Compares two truth values, so the test fails both when a good view is not applied and
        // when a refused one is.
        EXPECT_EQ(std::fabs(now.viewDir[1] - 1.0) < 1e-6, c.viewApplied);
        EXPECT_EQ(corrStar1.hd, c.hd[0]);
        EXPECT_EQ(corrStar2.hd, c.hd[1]);
        EXPECT_EQ(corrStar3.hd, c.hd[2]);
        EXPECT_EQ(imageRegistered, c.registered);
    }
    // The pixels at the last column and row are u = 1 and v = 1.
    imagetest::writeFile(path, head + "HD101 63 31 pixel\nHD102 0 0 pixel\nHD103 0 31 pixel\n");
    // The messages are dropped because the table has checked them for the same star lines.
    testing::internal::CaptureStderr();
    readAlignFile(path.c_str());
    testing::internal::GetCapturedStderr();
    // Pixels are scaled by size minus one: 63 / 63 = 1 and 31 / 31 = 1, where dividing by the size
    // would give 0.984 and 0.969. Row 31 maps to v = 1, so v grows with the pixel row.
    EXPECT_EQ(corrU1, 1.0f);
    EXPECT_EQ(corrV1, 1.0f);
    EXPECT_EQ(corrV3, 1.0f);

    // A path that was not written, so the reader must report the failed opening and nothing else.
    const std::string absent = dir_.file("absent.align");
    testing::internal::CaptureStderr();
    readAlignFile(absent.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Err: opening alignment file [" + absent + "] for reading.\n");
}

}  // namespace
