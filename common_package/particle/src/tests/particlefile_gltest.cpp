// Particle files read into a set under a real OpenGL context: fields, line ends, packed
// copies, appending, textures (checked texel by texel) and every refusal of the reader.

#include "common_package/particle/src/particle.h"
#include "common_package/particle/src/tests/particletest.h"
#include "foundation/deflatezip.h"
#include "platform/process.h"
#include "testsupport/gltest.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

// Tests that read particle files or make textures belong to this fixture because both need a
// current OpenGL context. The context is shared by the suite, while each test builds its own
// ParticleList, so table indices start again from 0.
class ParticleFile : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first test of the suite, so the window is opened once
    // and its context serves the tests that follow.
    static void SetUpTestSuite() { openTestWindow(64, 64); }
};

// The header gives the particle count, the texture count and an exponent; the exponent ends up in
// both pos.p and sizeExp. A particle line holds x, y, z, size, four colour values and a texture
// name. expectEdgeParticles holds the values expected from this text, so the two must change
// together.
const char kEdgeFile[] =
    "PARTICLE 2 1 8\n"
    "texture t gaussian 200 0.25\n"
    "0 0 0 1 1 1 1 1 t\n"
    "1 0 0 1 1 0 0 1 t\n";

// The input must have bare line feeds: a text that already had "\r\n" would come out with
// "\r\r\n".
std::string withCrLf(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Writes the text as a deflate zip under the given name and returns its path. The name keeps its
// .prt ending, so the reader has to tell a packed copy by its content. Failures use EXPECT because
// GoogleTest's ASSERT macros need a function that returns void.
std::string packed(const std::string& name, const std::string& plain)
{
    const std::string path = ptest::scratchPath(name);
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    EXPECT_NE(fp, nullptr);
    EXPECT_EQ(WriteDeflateZip(fp, reinterpret_cast<const unsigned char*>(plain.data()),
                              static_cast<int>(plain.size())),
              1);
    std::fclose(fp);
    return path;
}

// Only standard output is swallowed here, which is where read() puts its progress lines. The quiet
// argument is false, so error messages still reach standard error, where a caller can capture
// them.
int quietRead(ParticleList& set, const std::string& path)
{
    CaptureStdout();
    const int n = set.read(path.c_str(), false);
    GetCapturedStdout();
    return n;
}

// Reads level 0 back from OpenGL and passes its size out through w and h. It leaves tex bound to
// GL_TEXTURE_2D and the pack alignment at 1.
std::vector<unsigned char> texImage(GLuint tex, int* w, int* h)
{
    glBindTexture(GL_TEXTURE_2D, tex);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, h);
    std::vector<unsigned char> img(static_cast<size_t>(*w) * *h * 4);
    // Rows come without padding, so the texel at a row and column starts at byte (row * w +
    // column) * 4. The callers index the result that way.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
    return img;
}

// Checks that the set holds exactly the two particles of kEdgeFile. It serves both after a good
// read and after a refused one, where it shows that nothing was added or altered.
void expectEdgeParticles(ParticleList& set, const std::string& what)
{
    // The label is added to failures reported inside this helper, which would otherwise not tell
    // which variant or refusal was being checked.
    SCOPED_TRACE(what);
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(set.getNumParticles(), 2);
    EXPECT_EQ(set.countValid(), 2);
    const float colours[2][4] = {{1, 1, 1, 1}, {1, 0, 0, 1}};
    for (int i = 0; i < 2; ++i) {
        ParticleInfo p{};
        ASSERT_EQ(set.getParticle(i, &p), 1);
        // The two particles of kEdgeFile sit at x = 0 and x = 1, so the index is also the expected
        // position.
        EXPECT_EQ(p.pos.x, i);
        EXPECT_EQ(p.pos.y, 0.0);
        EXPECT_EQ(p.pos.z, 0.0);
        EXPECT_EQ(p.pos.p, 8.0);
        EXPECT_EQ(p.size, 1.0);
        EXPECT_EQ(p.sizeExp, 8.0);
        // The ratio is the Gaussian's width from the texture line. 0.25 is exact in binary, so
        // equality is sound here.
        EXPECT_EQ(p.texRatio, 0.25f);
        EXPECT_EQ(p.startTime, 0.0);
        EXPECT_TRUE(p.valid);
        // OpenGL confirms a name only once it has been bound as a texture, so a name that was
        // merely reserved would fail.
        EXPECT_TRUE(glIsTexture(p.texName));
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(p.color[c], colours[i][c]);
    }
}

TEST_F(ParticleFile, FieldsReadBackWhateverTheLineEndsAndPacking)
{
    const std::string base = kEdgeFile;
    std::string noFinalBreak = base;
    noFinalBreak.pop_back();
    // The header still comes first; after it come comment lines, blank lines, leading spaces and
    // tabs, and a trailing space. The last line is no valid particle, and must not matter once two
    // particles have been read.
    const std::string commented =
        "PARTICLE 2 1 8\n# textures\n\n  texture t gaussian 200 0.25 \n\t# particles\n"
        "0 0 0 1 1 1 1 1 t\n   \n1 0 0 1 1 0 0 1 t\nnot read: the counts are met\n";
    const std::pair<const char*, std::string> variants[] = {
        {"plain", base},
        {"crlf", withCrLf(base)},
        {"no final break", noFinalBreak},
        {"crlf, no final break", withCrLf(noFinalBreak)},
        {"comments and blank lines", commented},
    };
    // Five texts, each plain and packed, make ten reads, and each one must give the same two
    // particles and the same output.
    for (const auto& v : variants) {
        for (bool pack : {false, true}) {
            // The difference of addresses is the variant's index, which gives every file its own
            // name. It works because v is a reference into the array, not a copy.
            const std::string name = std::string("edge-") + (pack ? "ez-" : "") + std::to_string(&v - variants) + ".prt";
            const std::string path = pack ? packed(name, v.second) : ptest::writeFile(name, v.second);
            ParticleList set;
            CaptureStdout();
            CaptureStderr();
            const int n = set.read(path.c_str(), false);
            const std::string err = GetCapturedStderr();
            const std::string out = GetCapturedStdout();
            EXPECT_EQ(err, "");
            // Progress of a file read goes to standard output, so standard error must stay empty
            // on success.
            EXPECT_EQ(out, "- build the BSP tree\n  done!\n");
            EXPECT_EQ(n, 2);
            expectEdgeParticles(set, std::string(v.first) + (pack ? ", packed" : ""));
        }
    }
}

// 64 x 64, every channel c exp(-(dx^2 + dy^2) / (64 sigma)^2) truncated, at texel centres.
TEST_F(ParticleFile, GaussianTexturesMatchTheirClosedForm)
{
    ParticleList set;
    ASSERT_EQ(quietRead(set, ptest::writeFile("gauss.prt", kEdgeFile)), 2);
    ParticleInfo p{};
    set.getParticle(0, &p);
    int w = 0, h = 0;
    const std::vector<unsigned char> img = texImage(p.texName, &w, &h);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 64);
    int mismatches = 0;
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j) {
            // Texel centres lie half a texel off the grid, so the offsets run from -31.5 to 31.5
            // and no texel sits on the exact peak.
            const double dx = j + 0.5 - 32, dy = i + 0.5 - 32;
            // The width 0.25 gives 64 * 0.25 = 16 as the divisor. At row 32, column 32 both
            // offsets are 0.5, so the value is 200 exp(-0.5 / 256), about 199.6, truncated to 199.
            // Rounding instead of truncating would give 200 there.
            const int want = static_cast<int>(200.0 * std::exp(-(dx * dx + dy * dy) / (16.0 * 16.0)));
            // Alpha follows the same curve as the colours, so all four channels are compared.
            // Counting the differences gives one failure instead of up to 16384.
            for (int c = 0; c < 4; ++c)
                mismatches += img[(i * 64 + j) * 4 + c] != want;
        }
    EXPECT_EQ(mismatches, 0);

    // A width above 1 fills the whole sprite; the peak saturates at 255.
    ParticleList wide;
    // The width 2 is accepted, but the ratio is held at 1, the largest that setParticle takes as
    // well.
    ASSERT_EQ(quietRead(wide, ptest::writeFile("wide.prt", "PARTICLE 1 1 0\ntexture w gaussian 255 2\n0 0 0 1 1 1 1 1 w\n")), 1);
    wide.getParticle(0, &p);
    EXPECT_EQ(p.texRatio, 1.0f);
}

TEST_F(ParticleFile, HeaderKeywordIsComparedOnItsFirstEightCharacters)
{
    ParticleList set;
    std::string text = kEdgeFile;
    // Nine characters replace eight, so an S stands between the keyword and the counts. Both
    // counts must still be read correctly, or the read would not return 2.
    text.replace(0, 8, "PARTICLES");
    EXPECT_EQ(quietRead(set, ptest::writeFile("plural.prt", text)), 2);
}

TEST_F(ParticleFile, ASecondFileAppendsWithItsOwnTextures)
{
    ParticleList set;
    ASSERT_EQ(quietRead(set, ptest::writeFile("first.prt", kEdgeFile)), 2);
    // Kept so that the texture name from the first file can be compared after the second read.
    ParticleInfo before{};
    set.getParticle(1, &before);

    // The last of two textures of one name wins.
    const std::string second =
        "PARTICLE 3 2 4\n"
        "texture u gaussian 100 0.75\n"
        "texture u gaussian 100 0.5\n"
        "5 6 7 2 0 1 0 0.5 u\n6 6 7 2 0 1 0 0.5 u\n7 6 7 2 0 1 0 0.5 u\n";
    // The result counts the particles of this file alone, while the set grows to 2 + 3 = 5.
    EXPECT_EQ(quietRead(set, ptest::writeFile("second.prt", second)), 3);
    EXPECT_EQ(set.getNumParticles(), 5);
    EXPECT_EQ(set.countValid(), 5);
    ParticleInfo p{};
    // Particle 1 came from the first file. Its texture, ratio and exponent 8 must survive a file
    // whose header has the exponent 4.
    set.getParticle(1, &p);
    EXPECT_EQ(p.texName, before.texName);
    EXPECT_EQ(p.texRatio, 0.25f);
    EXPECT_EQ(p.pos.p, 8.0);
    // Index 4 is the third particle of the second file, after the two of the first. Its ratio 0.5
    // comes from the later of the two lines for u, not from 0.75.
    set.getParticle(4, &p);
    EXPECT_EQ(p.pos.x, 7.0);
    EXPECT_EQ(p.pos.p, 4.0);
    EXPECT_EQ(p.sizeExp, 4.0);
    EXPECT_EQ(p.texRatio, 0.5f);
    EXPECT_NE(p.texName, before.texName);

    // A texture of an earlier file is not known to a later one.
    const std::string path = ptest::writeFile("third.prt", "PARTICLE 1 1 0\ntexture v gaussian 1 1\n0 0 0 1 1 1 1 1 t\n");
    CaptureStderr();
    EXPECT_EQ(set.read(path.c_str(), false), -1);
    EXPECT_EQ(GetCapturedStderr(), "Err : line 2\n      Unknown texture name [t]\n");
    EXPECT_EQ(set.getNumParticles(), 5);
}

// Image textures: sizes rounded to the nearest powers of two, alpha from an alpha image or
// from the colour's length, rows in the order the reader gives them (PNM: top first).
TEST_F(ParticleFile, ImageTextures)
{
    const auto white = [](int, int, unsigned char* px) { px[0] = px[1] = px[2] = 255; };
    // The nearest power of two is taken for each side. 100 is 28 from 128 and 36 from 64, so it
    // grows to 128, and 60 grows to 64.
    ptest::writeFile("w100x60.ppm", ptest::pnmImage(100, 60, 3, white));
    // 96 is equally far from 64 and 128, and a tie goes to the lower one.
    ptest::writeFile("w96.ppm", ptest::pnmImage(96, 96, 3, white));
    // Top two rows white, bottom two black, a grey column on the right.
    ptest::writeFile("halves.ppm", ptest::pnmImage(4, 4, 3, [](int x, int y, unsigned char* px) {
                         // The column test comes first, so the right column is grey in all four
                         // rows, and the white and black halves cover the other three columns.
                         const unsigned char v = x == 3 ? 100 : (y < 2 ? 255 : 0);
                         px[0] = px[1] = px[2] = v;
                     }));
    ptest::writeFile("ramp.pgm", ptest::pnmImage(4, 4, 1, [](int x, int y, unsigned char* px) {
                         // The values run from 0 to 240 in steps of 16, all different, so a
                         // flipped or shifted row of alpha would show.
                         px[0] = static_cast<unsigned char>(16 * (y * 4 + x));
                     }));
    // Particle k uses the k-th texture, which lets the loop below reach each texture through its
    // particle. The image names are relative, and are found beside the particle file.
    const std::string prt = ptest::writeFile("images.prt",
                                             "PARTICLE 4 4 0\n"
                                             "texture a file w100x60.ppm\n"
                                             "texture b file w96.ppm\n"
                                             "texture c file halves.ppm\n"
                                             "texture d file halves.ppm ramp.pgm\n"
                                             "0 0 0 1 1 1 1 1 a\n0 0 1 1 1 1 1 1 b\n"
                                             "0 1 0 1 1 1 1 1 c\n1 0 0 1 1 1 1 1 d\n");
    ParticleList set;
    CaptureStdout();
    const int n = set.read(prt.c_str(), false);
    const std::string out = GetCapturedStdout();
    ASSERT_EQ(n, 4);
    // Only the first two images are scaled. The 4 x 4 ones already have power-of-two sides and
    // print nothing.
    EXPECT_EQ(out,
              "- call gluScaleImage : 100x60 to 128x64 : done!\n"
              "- call gluScaleImage : 96x96 to 64x64 : done!\n"
              "- build the BSP tree\n  done!\n");
    const int sizes[4][2] = {{128, 64}, {64, 64}, {4, 4}, {4, 4}};
    std::vector<unsigned char> img[4];
    for (int k = 0; k < 4; ++k) {
        ParticleInfo p{};
        set.getParticle(k, &p);
        // An image texture fills its whole sprite, so its ratio is 1 whatever the size of the
        // image.
        EXPECT_EQ(p.texRatio, 1.0f);
        int w = 0, h = 0;
        img[k] = texImage(p.texName, &w, &h);
        EXPECT_EQ(w, sizes[k][0]) << k;
        EXPECT_EQ(h, sizes[k][1]) << k;
    }
    // Without an alpha image: white 255, black 0, grey 100 gives trunc(100 sqrt 3) = 173.
    const auto at = [&](int k, int row, int x) { return img[k].data() + (row * 4 + x) * 4; };
    // The length of white is 255 sqrt 3, about 441, so its alpha must be capped at 255 rather than
    // wrap round in a byte.
    EXPECT_EQ(at(2, 0, 0)[3], 255);
    EXPECT_EQ(at(2, 0, 0)[0], 255);
    EXPECT_EQ(at(2, 3, 0)[3], 0);
    EXPECT_EQ(at(2, 3, 0)[0], 0);
    EXPECT_EQ(at(2, 1, 3)[3], 173);
    // With one: its pixels in order; the colour stays.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(img[3][i * 4 + 3], 16 * i) << i;
    // Alpha is 0 at this texel and the colour is still 255, so the colour is not multiplied by
    // alpha.
    EXPECT_EQ(at(3, 0, 0)[0], 255);
}

// A four-channel image is taken as it is, and a name not found beside the particle file is
// tried as given.
TEST_F(ParticleFile, RgbaSgiImageByItsOwnPath)
{
    // The sixteen bytes all differ, so a swapped channel, texel or row changes the comparison at
    // the end.
    const std::string src = ptest::writeFile("rgba.pam",
                                             "P7\nWIDTH 2\nHEIGHT 2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" +
                                                 std::string("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xa0\xb0\xc0\xd0\xe0\xf0\xff", 16));
    const std::string sgi = ptest::scratchPath("rgba.sgi");
    // ImageMagick makes the SGI file, and the prefix fixes the output format. Without the program
    // the test stops here.
    ASSERT_TRUE(platformRunProgram({"convert", src, "sgi:" + sgi}).succeeded());
    ptest::makeDir("sub");
    // The particle file sits in sub while the image lies outside it, so looking beside the
    // particle file finds nothing and the path must be used as written.
    const std::string prt = ptest::writeFile("sub/abs.prt", "PARTICLE 1 1 0\ntexture s file " + sgi + "\n0 0 0 1 1 1 1 1 s\n");
    ParticleList set;
    ASSERT_EQ(quietRead(set, prt), 1);
    ParticleInfo p{};
    set.getParticle(0, &p);
    int w = 0, h = 0;
    const std::vector<unsigned char> img = texImage(p.texName, &w, &h);
    ASSERT_EQ(w, 2);
    ASSERT_EQ(h, 2);
    // SGI rows come bottom first: the image's last row is the texture's first.
    const unsigned char want[16] = {0x90, 0xa0, 0xb0, 0xc0, 0xd0, 0xe0, 0xf0, 0xff,
                                    0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
    EXPECT_EQ(std::memcmp(img.data(), want, 16), 0);
}

// Every refusal: its messages exactly, -1, and the set as it was before the call.
TEST_F(ParticleFile, RefusalsReportAndLeaveTheSetAsItWas)
{
    const auto white = [](int, int, unsigned char* px) { px[0] = px[1] = px[2] = 255; };
    ptest::writeFile("white.ppm", ptest::pnmImage(4, 4, 3, white));
    ptest::writeFile("grey.pgm", ptest::pnmImage(4, 4, 1, white));
    ptest::writeFile("small.pgm", ptest::pnmImage(2, 2, 1, white));
    const std::string dir = ptest::scratchDir() + "/";
    const std::string head = "PARTICLE 1 1 0\n";
    const std::string tex = "texture t gaussian 200 0.25\n";
    const std::string part = "0 0 0 1 1 1 1 1 t\n";
    struct Case {
        const char* what;
        std::string text;  // empty: no file at all
        std::string err;   // "@" stands for the file's path, "%" for its directory
        // True where the quiet argument suppresses the message. The other refusals must print even
        // when quiet is set.
        bool quietable;
    };
    const Case cases[] = {
        {"missing file", "", "Err : can't open [@] for reading\n", true},
        {"lower-case keyword", "particle 1 1 0\n" + tex + part,
         "Err : wrong identifier (line 0)\n      [@] may not be particle file\n"
         "      Particle file must start with [PARTICLE]\n",
         true},
        {"empty file", "\n",
         "Err : wrong identifier (line 0)\n      [@] may not be particle file\n"
         "      Particle file must start with [PARTICLE]\n",
         true},
        {"header short", "PARTICLE 1 1\n" + tex + part, "Err : not enough argument (line 0)\n", true},
        {"no particles", "PARTICLE 0 1 0\n" + tex + part, "Err : no particles to read in [@]\n", true},
        {"no textures", "PARTICLE 1 0 0\n" + tex + part, "Err : no textures defined in [@]\n", true},
        {"exponent not finite", "PARTICLE 1 1 inf\n" + tex + part,
         "Err : line 0\n      numbers must be finite\n", false},
        {"textures missing", "PARTICLE 1 2 0\n" + tex,
         "Err : cannot find enough textures\n      till the end of files\n", false},
        {"more textures than the file can hold", "PARTICLE 1 100000000 0\n" + tex + part,
         "Err : cannot find enough textures\n      till the end of files\n", false},
        {"texture line short", head + "# comment\n\ntexture t\n" + part,
         "Err : line 3 does not have enough parameters\n\n", false},
        {"not a texture line", head + "txture t gaussian 200 0.25\n" + part,
         "Err : line 1\n      Invalid identifier [txture]\n", false},
        {"gaussian short", head + "texture t gaussian 200\n" + part,
         "Err : line 1 does not have enough parameters\n\n", false},
        {"peak 256", head + "texture t gaussian 256 0.25\n" + part,
         "Err : line 1\n      c is out of range [0,255]\n", false},
        {"peak -1", head + "texture t gaussian -1 0.25\n" + part,
         "Err : line 1\n      c is out of range [0,255]\n", false},
        {"file short", head + "texture t file\n" + part,
         "Err : line 1 does not have enough parameters\n\n", false},
        {"image missing", head + "texture t file nosuch.ppm\n" + part,
         "Err : reading pnm or rgb file at [nosuch.ppm] or [%nosuch.ppm]\n"
         "Err : line 1\n      reading ppm file [nosuch.ppm]\n",
         false},
        {"grey colour image", head + "texture t file grey.pgm\n" + part,
         "Err : [grey.pgm] has to be an RGB or RGBA image!\n"
         "Err : line 1\n      reading ppm file [grey.pgm]\n",
         false},
        {"alpha missing", head + "texture t file white.ppm nosuch.pgm\n" + part,
         "Err : reading pgm or rgb file [nosuch.pgm] or [%nosuch.pgm]\n"
         "Err : line 1\n      reading ppm file [white.ppm]\n",
         false},
        {"alpha in colour", head + "texture t file white.ppm white.ppm\n" + part,
         "Err : [white.ppm] has to be an alpha channel image!\n"
         "Err : line 1\n      reading ppm file [white.ppm]\n",
         false},
        {"alpha smaller", head + "texture t file white.ppm small.pgm\n" + part,
         "Err : [small.pgm] is smaller than [white.ppm]!\n"
         "Err : line 1\n      reading ppm file [white.ppm]\n",
         false},
        {"unknown kind", head + "texture t airy 1 2\n" + part,
         "Err : line 1\n      Unknown identifier [airy] after [texture t]\n", false},
        {"particles missing", "PARTICLE 2 1 0\n" + tex + part,
         "Err : cannot find enough particles\n      till the end of files\n", false},
        {"more particles than the file can hold", "PARTICLE 1000000 1 0\n" + tex + part,
         "Err : cannot find enough particles\n      till the end of files\n", false},
        {"particle short", head + tex + "0 0 0 1 1 1 1 1\n", "Err : not enough parameters (line 2)\n\n", false},
        {"particle not a number", head + tex + "0 0 0 1 1 1 1 x t\n",
         "Err : not enough parameters (line 2)\n\n", false},
        {"particle not finite", head + tex + "nan 0 0 1 1 1 1 1 t\n",
         "Err : line 2\n      numbers must be finite\n", false},
        {"unknown texture", head + tex + "0 0 0 1 1 1 1 1 u\n",
         "Err : line 2\n      Unknown texture name [u]\n", false},
        {"second particle bad after a good one", "PARTICLE 2 1 0\n" + tex + part + "0 0 0 1 1 1 1 1 u\n",
         "Err : line 3\n      Unknown texture name [u]\n", false},
    };
    // One loaded set goes through all the cases, so anything that a refused read left behind would
    // fail the check after it.
    ParticleList set;
    ASSERT_EQ(quietRead(set, ptest::writeFile("good.prt", kEdgeFile)), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No file is written for an empty text, so this path has to stay absent from the scratch
        // directory.
        const std::string path = c.text.empty() ? ptest::scratchPath("absent.prt")
                                                : ptest::writeFile(std::string("bad-") + std::to_string(&c - cases) + ".prt", c.text);
        std::string want = c.err;
        // Each search starts again from the beginning, so the path put in must not contain "@"
        // itself, and the directory below must not contain "%". The path is put in first, so a "%"
        // in it would be replaced too.
        for (std::size_t at; (at = want.find('@')) != std::string::npos;)
            want.replace(at, 1, path);
        for (std::size_t at; (at = want.find('%')) != std::string::npos;)
            want.replace(at, 1, dir);
        for (bool quiet : {false, true}) {
            CaptureStdout();
            CaptureStderr();
            const int n = set.read(path.c_str(), quiet);
            const std::string err = GetCapturedStderr();
            const std::string out = GetCapturedStdout();
            EXPECT_EQ(n, -1);
            // Silence is expected only when the call is quiet and the case allows it. In the other
            // combinations the full message must appear.
            EXPECT_EQ(err, quiet && c.quietable ? "" : want) << "quiet " << quiet;
            // Not even the tree-building line may appear, since a refused read must not get that
            // far.
            EXPECT_EQ(out, "");
        }
        // Runs after both the loud and the quiet attempt, so it covers the two together.
        expectEdgeParticles(set, c.what);
    }
}

// The texture table outside files: new entries, replaced images, lookups, and particles set
// to its textures.
TEST_F(ParticleFile, TextureTable)
{
    ParticleList set;
    // Reserving a name already adds an entry to the table, here at index 0, before it has an
    // image.
    const GLuint first = set.newTexName();
    ASSERT_NE(first, 0u);
    EXPECT_EQ(set.findTexIndex(first), 0);
    // A name that is not in the table gives -1, which cannot be mistaken for an index.
    EXPECT_EQ(set.findTexIndex(first + 1000), -1);

    // The last argument chooses the entry: -1 asks for a new one, and an existing texture name has
    // its image replaced.
    const GLuint gauss = set.createTextureGauss(100, 0.5, -1);
    ASSERT_NE(gauss, 0u);
    EXPECT_EQ(set.findTexIndex(gauss), 1);
    // Replacing the first entry's image: its ratio follows the new width.
    EXPECT_EQ(set.createTextureGauss(50, 0.3, static_cast<int>(first)), first);
    int w = 0, h = 0;
    const std::vector<unsigned char> img = texImage(first, &w, &h);
    ASSERT_EQ(w, 64);
    // The divisor is 64 * 0.3 = 19.2. This texel's centre is 0.5 off on both axes, which gives 50
    // exp(-0.5 / 368.64), about 49.9, truncated to 49.
    EXPECT_EQ(img[(32 * 64 + 32) * 4], static_cast<int>(50.0 * std::exp(-0.5 / (19.2 * 19.2))));

    const auto white = [](int, int, unsigned char* px) { px[0] = px[1] = px[2] = 255; };
    ptest::writeFile("table-white.ppm", ptest::pnmImage(4, 4, 3, white));
    const std::string dir = ptest::scratchDir() + "/";
    const GLuint file = set.createTextureFile(dir.c_str(), "table-white.ppm", nullptr, -1);
    EXPECT_NE(file, 0u);
    // Index 2 also shows that replacing the first entry's image added no entry.
    EXPECT_EQ(set.findTexIndex(file), 2);

    CaptureStderr();
    // A name that is neither -1 nor in the table is refused with 0 instead of being taken as a new
    // entry.
    const GLuint r1 = set.createTextureGauss(1, 1.0, 99999);
    const std::string e1 = GetCapturedStderr();
    CaptureStderr();
    const GLuint r2 = set.createTextureFile(dir.c_str(), "table-white.ppm", nullptr, 99999);
    const std::string e2 = GetCapturedStderr();
    CaptureStderr();
    // The table entry exists this time, so the refusal comes from the image that cannot be read.
    const GLuint r3 = set.createTextureFile(dir.c_str(), "nosuch.ppm", nullptr, static_cast<int>(file));
    const std::string e3 = GetCapturedStderr();
    EXPECT_EQ(r1, 0u);
    EXPECT_EQ(e1, "Err (ParticleList::createTextureGauss): failed to find existing tex name.\n");
    EXPECT_EQ(r2, 0u);
    EXPECT_EQ(e2, "Err (ParticleList::createTextureGauss): failed to find existing tex name.\n");
    EXPECT_EQ(r3, 0u);
    EXPECT_EQ(e3, "Err : reading pnm or rgb file at [nosuch.ppm] or [" + dir + "nosuch.ppm]\n");

    // Random particles take the first entry.
    CaptureStderr();
    ASSERT_EQ(set.createRandomParticles(3), 1);
    GetCapturedStderr();
    ParticleInfo p{};
    set.getParticle(2, &p);
    EXPECT_EQ(p.texName, first);
    EXPECT_EQ(p.texRatio, 0.3f);
    // Having an entry to use is what makes these particles valid; in a set without textures the
    // random ones have texture name 0 and are not.
    EXPECT_TRUE(p.valid);

    // Setting a particle: colours clamped; a name that is no texture or a ratio above 1 refused.
    p.texName = gauss;
    p.texRatio = 0.5f;
    // Colours outside 0 to 1 are brought to the nearer end and the call still succeeds, unlike a
    // bad size or texture, which is refused.
    p.color[0] = -0.5f;
    p.color[1] = 2.0f;
    p.pos = PowerVec{7, 8, 9, 3};
    ASSERT_EQ(set.setParticle(2, &p), 1);
    ParticleInfo back{};
    set.getParticle(2, &back);
    EXPECT_EQ(back.color[0], 0.0f);
    EXPECT_EQ(back.color[1], 1.0f);
    EXPECT_EQ(back.pos.z, 9.0);
    EXPECT_EQ(back.texName, gauss);
    // The three cases are a known texture with a ratio above 1, a name outside the table, and the
    // name 0. They share one message, so the text does not tell a bad ratio from a bad name.
    for (const auto& bad : {std::pair<GLuint, float>{gauss, 1.5f}, {gauss + 5000, 0.5f}, {0u, 0.5f}}) {
        p.texName = bad.first;
        p.texRatio = bad.second;
        CaptureStderr();
        EXPECT_EQ(set.setParticle(2, &p), -1);
        EXPECT_EQ(GetCapturedStderr(), "Err (ParticleList::setParticle): input particle texName is invalid\n");
    }
}

TEST_F(ParticleFile, BundledSunLoads)
{
    ParticleList sun;
    CaptureStdout();
    CaptureStderr();
    // Quiet is set, but it silences only some refusals, so the empty standard error below still
    // has meaning.
    const int n = sun.read(KEL_SOURCE_DIR "/data/prtdata/SolarSystem/sun.prt", true);
    const std::string err = GetCapturedStderr();
    GetCapturedStdout();
    EXPECT_EQ(n, 301);
    EXPECT_EQ(err, "");
    EXPECT_EQ(sun.countValid(), 301);
    for (int i = 0; i < 301; ++i) {
        ParticleInfo p{};
        sun.getParticle(i, &p);
        // The position holds its coordinates without their power of ten, which is kept in pos.p.
        // With the exponent 8 checked below, the length is multiplied by 1e8, so a length of 6.957
        // is just at the limit.
        const double r = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y + p.pos.z * p.pos.z) * 1e8;
        EXPECT_LE(r, 6.957e8) << i;
        EXPECT_EQ(p.pos.p, 8.0);
        EXPECT_EQ(p.texRatio, 0.25f);
    }
}

}  // namespace
