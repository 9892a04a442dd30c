// The "Star Parameters" file: every key at the edges of what it accepts, all-or-nothing
// reading, the written form, and applying a whole block.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "starlist/starlist.h"
#include "testfiles.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

const char* const kHeader = "Star Parameters\n---------------\n";

// The outcome expected for one line. Each value other than Ok stands for its own error text in
// lineError.
enum class Kind { Ok, NotEnough, Format, Range, Input, Unknown };

// Builds the exact text expected on standard error for a refused line, or an empty string for an
// accepted one. The line number starts at 1 and includes the header, comments and blank lines. The
// line must be given as the reader shows it, without its line break.
std::string lineError(Kind k, int lineNo, const std::string& line)
{
    const std::string head = "Err(StarList::readStarParameter): (line " + std::to_string(lineNo) + ")\n\t";
    switch (k) {
    case Kind::Ok:
        return "";
    case Kind::NotEnough:
        return head + "not enough input argument in line [" + line + "]\n";
    case Kind::Format:
        return head + "invalid data line format in line [" + line + "]\n";
    case Kind::Range:
        return head + "invalid data range in line [" + line + "]\n";
    case Kind::Input:
        return head + "invalid data input in line [" + line + "]\n";
    case Kind::Unknown:
        // The identifier is the part before the first space, so "brightness = 2" is reported as
        // [brightness]. With no space, find gives npos and substr returns the whole line.
        return head + "unknown identifier [" + line.substr(0, line.find(' ')) + "] in line [" + line + "]\n";
    }
    // Reached only by a value outside the enumerators, for which the function must still return
    // something.
    return "";
}

// The outcome of one read: the return code and everything it printed on standard error.
struct Read {
    int result;
    std::string err;
};

// Writes the text to p.txt in the test's directory and reads it back into the list with the quiet
// flag off, so that errors are printed. The same file name serves each call. With a null dataDir,
// file names in the text are taken as they stand.
Read readText(StarList& list, const TempDir& dir, const std::string& text, const char* dataDir = nullptr)
{
    const std::string file = dir.write("p.txt", text);
    // Capturing starts after the file is written, so err holds the output of the read alone.
    CaptureStderr();
    const int r = list.readStarParameter(file.c_str(), dataDir, false);
    return Read{r, GetCapturedStderr()};
}

// Copies the raw memory of a block, padding included. Comparing two copies therefore notices a
// change in any field without naming the fields, and a field added later is covered too.
std::vector<unsigned char> bytesOf(const StarParameter& p)
{
    const auto* c = reinterpret_cast<const unsigned char*>(&p);
    return std::vector<unsigned char>(c, c + sizeof p);
}

using Check = std::function<void(const StarParameter&)>;

// One line of a parameter file with the outcome expected for it. The text carries no line break,
// because KeyTable adds it. A null check on an accepted line means that acceptance alone is
// tested.
struct KeyCase {
    const char* line;
    Kind kind;
    Check check;  // for accepted lines
};

// The table is built on the first call and shared by reference afterwards. Cases do not depend on
// each other or on their order, because KeyTable gives each one a fresh list.
const std::vector<KeyCase>& keyCases()
{
    static const std::vector<KeyCase> cases = {
        // The line itself.
        {"exposure", Kind::NotEnough, nullptr},
        {"exposure=2", Kind::NotEnough, nullptr},
        {"exposure 2", Kind::Format, nullptr},
        {"exposure := 2", Kind::Format, nullptr},
        {"brightness = 2", Kind::Unknown, nullptr},
        {"EXPOSURE = 2", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.exposure, 2.0f); }},
        {"\texposure\t=\t3  ", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.exposure, 3.0f); }},
        // "=" alone keeps the setting.
        {"label_scale =", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.label_scale, 1.0f); }},
        {"constellation_colors  =", Kind::Ok,
         [](const StarParameter& p) { EXPECT_FALSE(p.constellation_colors.set); }},

        {"constellation_colors = 0 0.5 1 1 1 1 0 0", Kind::Ok,
         [](const StarParameter& p) {
             // The first four numbers are the line colour and the last four the boundary colour,
             // so 0.5 is line[1] and the eighth number, 0, is bound[3].
             EXPECT_TRUE(p.constellation_colors.set);
             EXPECT_EQ(p.constellation_colors.line[1], 0.5f);
             EXPECT_EQ(p.constellation_colors.bound[3], 0.0f);
         }},
        {"constellation_colors = 0 0.5 1 1 1 1 0", Kind::NotEnough, nullptr},
        {"constellation_colors = 0 0.5 1 1 1 1 0 x", Kind::NotEnough, nullptr},
        {"constellation_width = 1 1", Kind::Ok, [](const StarParameter& p) { EXPECT_TRUE(p.constellation_width.set); }},
        {"constellation_width = 1", Kind::NotEnough, nullptr},
        {"constellation_stipple = 0xF0F0 off", Kind::Ok,
         [](const StarParameter& p) {
             // The two patterns are read separately: the first from hexadecimal with its prefix,
             // the second from the word "off", which is stored as 0.
             EXPECT_EQ(p.constellation_stipple.line, 0xF0F0u);
             EXPECT_EQ(p.constellation_stipple.bound, 0u);
         }},
        {"constellation_stipple = ff 0x00ff", Kind::Ok,
         [](const StarParameter& p) {
             // The 0x prefix is optional: ff and 0x00ff both give 255.
             EXPECT_EQ(p.constellation_stipple.line, 0xFFu);
             EXPECT_EQ(p.constellation_stipple.bound, 0xFFu);
         }},
        // Neither "off" (exact case) nor hexadecimal: that pattern is left alone.
        {"constellation_stipple = OFF 0x1", Kind::Ok,
         [](const StarParameter& p) {
             // The 0 is what a fresh list holds for this pattern. A first word that is not
             // understood does not stop the second from being read as 1.
             EXPECT_EQ(p.constellation_stipple.line, 0u);
             EXPECT_EQ(p.constellation_stipple.bound, 1u);
         }},
        {"constellation_stipple = off", Kind::NotEnough, nullptr},
        {"label_scale = 2.5", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.label_scale, 2.5f); }},
        {"label_scale = abc", Kind::NotEnough, nullptr},
        {"extrasolar_planet_orbit_scale = 0", Kind::Ok,
         [](const StarParameter& p) { EXPECT_EQ(p.extrasolar_planet_orbit_scale, 0.0f); }},
        {"extrasolar_planet_orbit_scale = x", Kind::NotEnough, nullptr},

        {"zRange_selection = ON 12 12", Kind::Ok,
         [](const StarParameter& p) {
             // A window of zero width is allowed. Only a minimum above the maximum is a range
             // error, as the case "on 20 12" shows.
             EXPECT_EQ(p.zRange_selection.on, 1);
             EXPECT_EQ(p.zRange_selection.min, 12.0);
             EXPECT_EQ(p.zRange_selection.max, 12.0);
         }},
        {"zRange_selection = on 12", Kind::NotEnough, nullptr},
        {"zRange_selection = on 20 12", Kind::Range, nullptr},
        {"zRange_selection = maybe", Kind::Input, nullptr},
        {"Vmag_Range_selection = on -1 6.5", Kind::Ok,
         [](const StarParameter& p) { EXPECT_EQ(p.Vmag_Range_selection.max, 6.5); }},
        {"Vmag_Range_selection = On 6.5 -1", Kind::Range, nullptr},
        {"absmag_range_selection = Off", Kind::Ok,
         [](const StarParameter& p) { EXPECT_EQ(p.Absmag_Range_selection.on, 0); }},
        {"Absmag_Range_selection = on x 1", Kind::NotEnough, nullptr},

        {"Sptype_selection = on G -3 12", Kind::Ok,
         [](const StarParameter& p) {
             // Classes are indexed in the order O, B, A, F, G, K, M, Other, so G is 4. The limits
             // -3 and 12 are not refused but brought to -1 and 10.
             EXPECT_EQ(p.Sptype_selection.on[4], 1);
             EXPECT_EQ(p.Sptype_selection.range[4][0], -1.0f);
             EXPECT_EQ(p.Sptype_selection.range[4][1], 10.0f);
         }},
        {"Sptype_selection = on Other 2.5 2.5", Kind::Ok,
         [](const StarParameter& p) { EXPECT_EQ(p.Sptype_selection.range[7][0], 2.5f); }},
        // min > max is tested before the values are brought into [-1, 10].
        {"Sptype_selection = on G 12 11", Kind::Range, nullptr},
        {"Sptype_selection = on G 5 4", Kind::Range, nullptr},
        {"Sptype_selection = on g 1 2", Kind::Input, nullptr},
        {"Sptype_selection = on other 1 2", Kind::Input, nullptr},
        {"Sptype_selection = on G 1", Kind::NotEnough, nullptr},
        {"Sptype_selection = off", Kind::NotEnough, nullptr},
        {"Sptype_selection = off M", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.Sptype_selection.on[6], 0); }},
        {"Sptype_selection = maybe M", Kind::Input, nullptr},

        {"color_map = no_colormap", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.color_map, 0); }},
        {"color_map = bv_colormap bv.txt 0", Kind::NotEnough, nullptr},
        {"color_map = bv_colormap bv.txt 2 1", Kind::Range, nullptr},
        {"color_map = sp_colormap", Kind::NotEnough, nullptr},
        {"color_map = rainbow", Kind::Input, nullptr},
        {"color_map = BV_colormap bv.txt 0 1", Kind::Input, nullptr},

        {"pxsizeTex = 0", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.pxsizeTex, 0); }},
        {"pxsizeTex = 12abc", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.pxsizeTex, 12); }},
        {"pxsizeTex = -1", Kind::Input, nullptr},
        {"texSize = 0 (no in use)", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.texSize, 0.0); }},
        {"texSize = -0.0001", Kind::Input, nullptr},
        {"texScale = 0", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.texScale, 0.0); }},
        {"texScale = -1e-300", Kind::Input, nullptr},
        {"texParaMinFilter = GL_NEAREST_MIPMAP_LINEAR", Kind::Ok,
         [](const StarParameter& p) { EXPECT_EQ(p.texParaMinFilter, GLenum(GL_NEAREST_MIPMAP_LINEAR)); }},
        {"texParaMinFilter = gl_nearest", Kind::Input, nullptr},
        {"texparamagfilter = GL_NEAREST", Kind::Ok,
         [](const StarParameter& p) { EXPECT_EQ(p.texParaMagFilter, GLenum(GL_NEAREST)); }},
        {"texParaMagFilter = GL_LINEAR_MIPMAP_LINEAR", Kind::Input, nullptr},

        {"filterSize = 1", Kind::Ok, nullptr},
        {"filterSize = 0", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.filterSize, 0.0f); }},
        {"filterSize = 1.0001", Kind::Range, nullptr},
        {"filterCutoff = -0.0001", Kind::Range, nullptr},
        {"filterExp = 0.001", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.filterExp, 0.001f); }},
        {"filterExp = 0", Kind::Input, nullptr},
        {"filterOrder = 0", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.filterOrder, 0.0f); }},
        {"filterOrder = -0.001", Kind::Input, nullptr},
        {"filterRGB = 0 1 0.25", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.filterRGB[2], 0.25f); }},
        {"filterRGB = 0 1", Kind::NotEnough, nullptr},
        {"filterRGB = 0 1 1.01", Kind::Range, nullptr},
        {"telescopeDiam = 0.0001", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.telescopeDiam, 0.0001f); }},
        {"telescopeDiam = 0", Kind::Input, nullptr},
        {"filterType = BUTTONWORTH", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.filterType, 3); }},
        {"filterType = Square", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.filterType, 1); }},
        {"filterType = butterworth", Kind::Input, nullptr},

        {"texture_source = fft", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.texture_source, 3); }},
        {"texture_source = airy", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.texture_source, 1); }},
        {"texture_source = File star.sgi", Kind::Ok,
         [](const StarParameter& p) {
             // The name is stored exactly as written, since this table is read without a data
             // directory.
             EXPECT_EQ(p.texture_source, 4);
             EXPECT_STREQ(p.texture_file, "star.sgi");
         }},
        {"texture_source = File", Kind::NotEnough, nullptr},
        {"texture_source = Sprite", Kind::Input, nullptr},

        {"exposure = 0", Kind::Input, nullptr},
        {"exposure = bright", Kind::Input, nullptr},
        {"tuneIntensity = 0.5", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.tuneIntensity, 0.5f); }},
        {"tuneIntensity = -1", Kind::Input, nullptr},
        {"starScale = 0.0001", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.starScale, 0.0001f); }},
        {"starScale = 0", Kind::Input, nullptr},
        {"vmagMin = -10", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.vmagMin, -10.0f); }},
        {"vmagMin = 20", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.vmagMin, 20.0f); }},
        {"vmagMin = 20.001", Kind::Range, nullptr},
        {"vmagMin = -10.001", Kind::Range, nullptr},
        {"starAtYear = -4000", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.starAtYear, -4000); }},
        {"datasetAtYear = 2000.7", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.datasetAtYear, 2000); }},
        {"LSR_KM = 1 2 -3.5", Kind::Ok, [](const StarParameter& p) { EXPECT_EQ(p.LSR_KM[2], -3.5); }},
        {"LSR_KM = 1 2", Kind::NotEnough, nullptr},
        {"LSR_LB_SPEED = 0 90 20", Kind::Ok,
         [](const StarParameter& p) {
             // A latitude of 90 degrees points the whole speed along the third axis. The cosine of
             // 90 degrees is not exactly 0 in single precision, which leaves about 1e-6 here and
             // explains the wide tolerance.
             EXPECT_NEAR(p.LSR_KM[0], 0.0, 1e-5);
             EXPECT_NEAR(p.LSR_KM[2], 20.0, 1e-5);
         }},
        {"LSR_LB_SPEED = 0 90", Kind::NotEnough, nullptr},
    };
    return cases;
}

}  // namespace

TEST(StarParameterFile, KeyTable)
{
    TempDir dir;
    for (const KeyCase& c : keyCases()) {
        SCOPED_TRACE(c.line);
        // A new list for each case makes the saved bytes those of the defaults, and no accepted
        // line can influence a later one.
        StarList list;
        const std::vector<unsigned char> before = bytesOf(list.getStarParameter());
        // A comment and a blank line first: the line counter counts them.
        const Read r = readText(list, dir, std::string(kHeader) + "# settings\n\n" + c.line + "\n");
        std::string shown = c.line;
        // Trailing blanks are cut because the reader reports lines without them. For a line of
        // blanks only, npos + 1 wraps to 0 and everything is erased.
        shown.erase(shown.find_last_not_of(" \t") + 1);
        EXPECT_EQ(r.err, lineError(c.kind, 5, shown));
        if (c.kind == Kind::Ok) {
            EXPECT_EQ(r.result, 1);
            // Some accepted cases, such as "filterSize = 1", have no check because the value
            // equals the default.
            if (c.check)
                c.check(list.getStarParameter());
        } else {
            EXPECT_EQ(r.result, -1);
            // A refused line must leave the whole block as it was, not only the field it names.
            EXPECT_TRUE(bytesOf(list.getStarParameter()) == before);
        }
    }
}

TEST(StarParameterFile, AllOrNothing)
{
    TempDir dir;
    StarList list;
    const std::vector<unsigned char> before = bytesOf(list.getStarParameter());
    const Read r = readText(list, dir,
                            std::string(kHeader) +
                                "exposure = 2\nzRange_selection = on 11 20\nstarAtYear = 2100\n"
                                "Sptype_selection = on K 1 2\nfilterSize = 1.5\nvmagMin = 5\n");
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.err, lineError(Kind::Range, 7, "filterSize = 1.5"));
    // The four lines accepted before the error must not show in the block, so values can be
    // applied only once the whole file has been read without error.
    EXPECT_TRUE(bytesOf(list.getStarParameter()) == before);
    // The state derived from the exposure must be untouched as well, although "exposure = 2" was a
    // valid line.
    EXPECT_EQ(list.exposureOn, 0);
}

TEST(StarParameterFile, HeaderOpenAndNullName)
{
    TempDir dir;
    StarList list;
    // The header is matched without regard to case, and text after the expected words is ignored.
    // A file with nothing but its header is valid and changes no setting.
    const Read ok = readText(list, dir, "STAR PARAMETERS of my show\n--------------- anything\n");
    EXPECT_EQ(ok.result, 1);
    EXPECT_EQ(ok.err, "");

    // Three ways to miss the header: a letter short in the title, no second line at all, and a
    // second line one dash too short.
    const std::string bad = dir.write("bad.txt", "Star Parameter\n---------------\n");
    const std::string oneLine = dir.write("one.txt", "Star Parameters\n");
    const std::string dashes = dir.write("dashes.txt", "Star Parameters\n--------------\n");
    for (const std::string& f : {bad, oneLine, dashes}) {
        CaptureStderr();
        EXPECT_EQ(list.readStarParameter(f.c_str(), nullptr, false), -1);
        EXPECT_EQ(GetCapturedStderr(), "Err: invalid header in star parameter file [" + f + "]\n");
        CaptureStderr();
        // The quiet flag silences the header message but does not change the result of -1.
        EXPECT_EQ(list.readStarParameter(f.c_str(), nullptr, true), -1);
        EXPECT_EQ(GetCapturedStderr(), "");
    }

    const std::string missing = dir.path() + "/none.txt";
    CaptureStderr();
    EXPECT_EQ(list.readStarParameter(missing.c_str(), nullptr, false), -1);
    EXPECT_EQ(GetCapturedStderr(), "Err: fail to open [" + missing + "] in readStarParameter\n");
    CaptureStderr();
    EXPECT_EQ(list.readStarParameter(nullptr, nullptr, false), -1);
    // Both null calls run inside one capture, and the message is expected once: the quiet call
    // must add nothing to it.
    EXPECT_EQ(list.readStarParameter(nullptr, nullptr, true), -1);
    EXPECT_EQ(GetCapturedStderr(), "Err: (NULL) input for readStarParameter\n");

    // Line errors are shown even when quiet.
    const std::string unknown = dir.write("u.txt", std::string(kHeader) + "foo = 1\n");
    // The quiet flag covers opening the file and its header. An error in a setting means the file
    // was found but is wrong, and it is printed regardless.
    CaptureStderr();
    EXPECT_EQ(list.readStarParameter(unknown.c_str(), nullptr, true), -1);
    EXPECT_EQ(GetCapturedStderr(), lineError(Kind::Unknown, 3, "foo = 1"));
}

TEST(StarParameterFile, LineEndsLastLineAndRepeatedKeys)
{
    TempDir dir;
    const std::string body = "exposure = 2\nexposure = 3\n# x\n\nzRange_selection = on 11 20\nstarAtYear = 2050";
    StarList lf, crlf;
    EXPECT_EQ(readText(lf, dir, std::string(kHeader) + body).result, 1);
    std::string withCR;
    for (char ch : std::string(kHeader) + body) {
        // A carriage return goes in front of each line feed, which turns the same text into its
        // CR-LF form. The unfinished last line gets none.
        if (ch == '\n')
            withCR += '\r';
        withCR += ch;
    }
    EXPECT_EQ(readText(crlf, dir, withCR).result, 1);
    // Both lists start from the defaults and read the same settings, so a carriage return left
    // inside a value would show up as a difference here.
    EXPECT_TRUE(bytesOf(lf.getStarParameter()) == bytesOf(crlf.getStarParameter()));
    // A key may occur more than once, and its last value is the one that stays: 2 is replaced by
    // 3.
    EXPECT_EQ(lf.params.exposure, 3.0f);
    EXPECT_EQ(lf.params.zRange_selection.max, 20.0);
    // The last line has no line break and is read all the same.
    EXPECT_EQ(lf.params.starAtYear, 2050);

    // A CR-LF line that is in error is shown without its CR, counted like the others.
    StarList bad;
    EXPECT_EQ(readText(bad, dir, "Star Parameters\r\n---------------\r\n\r\nexposure = 0\r\n").err,
              lineError(Kind::Input, 4, "exposure = 0"));
}

TEST(StarParameterFile, LongLinesAndFileNames)
{
    TempDir dir;
    // 511 characters fit a line; one more does not.
    const std::string head = "texture_source = File ";
    // The head takes 22 characters, so 489 are left for the name and the line is exactly 511 long.
    const std::string fits = head + std::string(511 - head.size(), 'f');
    StarList a;
    EXPECT_EQ(readText(a, dir, std::string(kHeader) + fits + "\n").result, 1);
    EXPECT_EQ(std::strlen(a.params.texture_file), 511 - head.size());
    const std::string tooLong = fits + "g";
    StarList b;
    // The line is now 512 characters long. It is refused as a whole rather than read with a
    // shortened name.
    const Read rb = readText(b, dir, std::string(kHeader) + tooLong + "\n");
    EXPECT_EQ(rb.result, -1);
    // The message can show only the 511 characters that fitted, so the final "g" is missing from
    // it.
    EXPECT_EQ(rb.err, lineError(Kind::Input, 3, tooLong.substr(0, 511)));
    // A long comment is only a comment.
    StarList c;
    // The comment line has 902 characters. Its remainder must be skipped with it, because
    // otherwise the surplus would be read as a separate, unknown line and the file refused.
    EXPECT_EQ(readText(c, dir, std::string(kHeader) + "# " + std::string(900, 'c') + "\nexposure = 2\n").result, 1);
    EXPECT_EQ(c.params.exposure, 2.0f);

    // Names are joined with the data directory and must fit 511 characters together.
    StarList d;
    // The texture name is only stored, but the colour map file is opened while the settings are
    // applied. The attempt to open it is what reveals the joined name on standard error.
    const Read rd = readText(d, dir,
                             std::string(kHeader) +
                                 "texture_source = File star.sgi\ncolor_map = sp_colormap sp.txt\n",
                             "/data/root");
    EXPECT_STREQ(d.params.texture_file, "/data/root/star.sgi");
    // The spectral map is tried under the joined name.
    EXPECT_NE(rd.err.find("Err : opening spectral colormap [/data/root/sp.txt]\n"), std::string::npos);
    const std::string longDir(500, 'd');
    const std::string word(10, 'w');  // 500 + 1 + 10 = 511: fits
    StarList e;
    EXPECT_EQ(readText(e, dir, std::string(kHeader) + "texture_source = File " + word + "\n", longDir.c_str()).result,
              1);
    EXPECT_EQ(std::string(e.params.texture_file), longDir + "/" + word);
    StarList f;
    // One more letter makes the joined name 500 + 1 + 11 = 512 characters. The line itself has
    // only 33, so it is the joined length that gets it refused.
    const std::string line = "texture_source = File " + word + "w";
    const Read rf = readText(f, dir, std::string(kHeader) + line + "\n", longDir.c_str());
    EXPECT_EQ(rf.result, -1);
    EXPECT_EQ(rf.err, lineError(Kind::Input, 3, line));
    // The same limit holds for the constellation file. List f can be used again because the
    // refused read before it changed nothing.
    const std::string cline = "constellation_file = " + word + "w";
    EXPECT_EQ(readText(f, dir, std::string(kHeader) + cline + "\n", longDir.c_str()).err,
              lineError(Kind::Input, 3, cline));
}

TEST(StarParameterFile, OffKeepsTheStoredWindow)
{
    TempDir dir;
    StarList list;
    // Both windows are set through the setters first. The file then switches the selections off
    // without giving numbers, so any limits found afterwards can only be the stored ones.
    ASSERT_EQ(list.setZRangeOn(11, 19), 1);
    ASSERT_EQ(list.setSptypeRangeOn(2, 3, 4), 1);
    EXPECT_EQ(readText(list, dir, std::string(kHeader) + "zRange_selection = off\nSptype_selection = off A\n").result,
              1);
    EXPECT_EQ(list.params.zRange_selection.on, 0);
    EXPECT_EQ(list.params.zRange_selection.min, 11.0);
    EXPECT_EQ(list.params.zRange_selection.max, 19.0);
    EXPECT_EQ(list.params.Sptype_selection.on[2], 0);
    EXPECT_EQ(list.params.Sptype_selection.range[2][1], 4.0f);
    // This flag sums up the classes. Class 2 was the only one selected, so switching it off must
    // clear the flag too.
    EXPECT_EQ(list.params.sptypeSelectionOn, 0);
}

// The two LSR keys write the same vector: the later line wins.
TEST(StarParameterFile, LaterLSRLineWins)
{
    TempDir dir;
    StarList a, b;
    // Longitude 90, latitude 0 and speed 10 give (10 cos 90, 10 sin 90, 0), that is about (0, 10,
    // 0). Nothing of the vector 1 2 3 may remain.
    ASSERT_EQ(readText(a, dir, std::string(kHeader) + "LSR_KM = 1 2 3\nLSR_LB_SPEED = 90 0 10\n").result, 1);
    // Sines and cosines in single precision: cos(pi/2) in float is -4.37e-8.
    EXPECT_EQ(a.params.LSR_KM[0], 10.0 * double(std::cos(float(M_PI / 2))));
    // The sine is single precision too, so the second component is compared with a tolerance,
    // while the third is exactly 0 because the sine of 0 is.
    EXPECT_NEAR(a.params.LSR_KM[1], 10.0, 1e-6);
    EXPECT_EQ(a.params.LSR_KM[2], 0.0);
    ASSERT_EQ(readText(b, dir, std::string(kHeader) + "LSR_LB_SPEED = 90 0 10\nLSR_KM = 1 2 3\n").result, 1);
    // With the lines exchanged the plain vector wins and is stored exactly, as no sine or cosine
    // is involved.
    EXPECT_EQ(b.params.LSR_KM[0], 1.0);
    EXPECT_EQ(b.params.LSR_KM[2], 3.0);
}

// --- Applying a block ---

namespace {

// Writes a small colour map: the number of entries, then one row of four values for each. The file
// must exist and load, because applying a block that names it really reads it.
std::string bvMap(const TempDir& dir)
{
    return dir.write("bv.txt", "3\n1 0 0 1\n0 1 0 1\n0 0 1 1\n");
}

std::string spMap(const TempDir& dir)
{
    return dir.write("sp.txt", "G2(V) 0 0 255 255 0\n");
}

// Writes a file with a single constellation, which is why the read-back test expects a count of 1.
std::string constellationFile(const TempDir& dir)
{
    return dir.write("constellations.txt", "CONSTELLATION Tst Test\nBEGIN LINE\nHD1\nHD2\nEND LINE\n");
}

// A file holding only a comment still loads without an error, so its name is accepted and can be
// compared after reading back.
std::string planetFile(const TempDir& dir)
{
    return dir.write("planets.txt", "# no planet\n");
}

// A block in which every field differs from the defaults.
StarParameter unusualBlock(const TempDir& dir, int colorMap, int textureSource)
{
    StarParameter p;
    std::strcpy(p.constellation_file, constellationFile(dir).c_str());
    p.constellation_colors.set = true;
    // The fractions used in this block are sums of powers of two with few decimals. Text with six
    // decimals therefore holds them exactly, and they can be compared with == after reading.
    const float line[4] = {0.25f, 0.5f, 0.75f, 1.0f}, bound[4] = {1.0f, 0.125f, 0.0f, 0.5f};
    std::memcpy(p.constellation_colors.line, line, sizeof line);
    std::memcpy(p.constellation_colors.bound, bound, sizeof bound);
    p.constellation_width.set = true;  // without a GL context only width 1 is in range
    p.constellation_width.line = 1.0f;
    p.constellation_width.bound = 1.0f;
    p.constellation_stipple.line = 0xF0F0;
    p.constellation_stipple.bound = 0x00FF;
    p.label_scale = 2.5f;
    std::strcpy(p.extrasolar_planet_file, planetFile(dir).c_str());
    p.extrasolar_planet_orbit_scale = 1234.5f;
    p.zRange_selection = RangeSelection{1, 11.5, 20.25};
    p.Vmag_Range_selection = RangeSelection{1, -1.5, 6.5};
    p.Absmag_Range_selection = RangeSelection{1, -5.0, 15.0};
    // Each class gets its own lower limit, from 0 for O to 3.5 for Other, so mixed-up classes
    // would be noticed. All limits lie within -1 to 10 and are not moved when read.
    for (int c = 0; c < kNumSpClasses; ++c) {
        p.Sptype_selection.on[c] = 1;
        p.Sptype_selection.range[c][0] = 0.5f * float(c);
        p.Sptype_selection.range[c][1] = 9.5f;
    }
    // Must agree with the classes switched on above, because the reader derives this flag itself
    // and the two are compared.
    p.sptypeSelectionOn = 1;
    p.color_map = colorMap;
    // Only the chosen map's fields are filled, since the written form names just that map.
    if (colorMap == _USE_BV_COLOR_MAP) {
        std::strcpy(p.bv_colormap_file, bvMap(dir).c_str());
        p.bv_colormap_start = -0.5;
        p.bv_colormap_end = 2.25;
    } else {
        std::strcpy(p.sp_colormap_file, spMap(dir).c_str());
    }
    p.pxsizeTex = 9;
    p.texScale = 1.75;
    p.texParaMinFilter = GL_NEAREST_MIPMAP_NEAREST;
    p.texParaMagFilter = GL_NEAREST;
    p.texture_source = textureSource;
    // This size partly follows from the source: a file keeps the 2.5 given here, FFT ends at 3.0,
    // and Airy and Gauss end at 6.0. The block has to hold the final value for the comparison to
    // succeed.
    p.texSize = textureSource == kTextureSourceFile ? 2.5 : textureSource == kTextureSourceFFT ? 3.0 : 6.0;
    // The name is only stored, so no such file is created here.
    if (textureSource == kTextureSourceFile)
        std::strcpy(p.texture_file, "star.sgi");
    p.filterSize = 0.25f;
    p.filterExp = 1.5f;
    p.filterCutoff = 0.75f;
    // Zero is the lowest order the reader accepts, so the block also covers that edge.
    p.filterOrder = 0.0f;
    p.filterRGB[0] = 0.5f;
    p.filterRGB[1] = 0.0f;
    p.filterRGB[2] = 0.125f;
    p.filterType = _STAR_FILTER_BUTTERWORTH;
    p.telescopeDiam = 0.375f;
    p.exposure = 1.5f;
    p.tuneIntensity = 0.5f;
    p.starScale = 0.25f;
    p.vmagMin = 12.5f;
    p.starAtYear = 2100;
    p.datasetAtYear = 2000;
    p.LSR_KM[0] = 10.0;
    p.LSR_KM[1] = -5.0;
    p.LSR_KM[2] = 7.0;
    return p;
}

// Compares field by field instead of by bytes. The names of an unselected map or texture are not
// part of the written file, and the LSR vector comes back rounded, so the raw memory may differ
// between two blocks that mean the same.
void expectSameBlock(const StarParameter& got, const StarParameter& want)
{
    EXPECT_STREQ(got.constellation_file, want.constellation_file);
    EXPECT_STREQ(got.extrasolar_planet_file, want.extrasolar_planet_file);
    EXPECT_EQ(got.constellation_colors.set, want.constellation_colors.set);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(got.constellation_colors.line[i], want.constellation_colors.line[i]);
        EXPECT_EQ(got.constellation_colors.bound[i], want.constellation_colors.bound[i]);
    }
    EXPECT_EQ(got.constellation_width.set, want.constellation_width.set);
    EXPECT_EQ(got.constellation_width.line, want.constellation_width.line);
    EXPECT_EQ(got.constellation_width.bound, want.constellation_width.bound);
    EXPECT_EQ(got.constellation_stipple.line, want.constellation_stipple.line);
    EXPECT_EQ(got.constellation_stipple.bound, want.constellation_stipple.bound);
    EXPECT_EQ(got.label_scale, want.label_scale);
    EXPECT_EQ(got.extrasolar_planet_orbit_scale, want.extrasolar_planet_orbit_scale);
    // The three windows have one type, so pointers to members let a single loop cover them all.
    for (auto sel : {&StarParameter::zRange_selection, &StarParameter::Vmag_Range_selection,
                     &StarParameter::Absmag_Range_selection}) {
        EXPECT_EQ((got.*sel).on, (want.*sel).on);
        EXPECT_EQ((got.*sel).min, (want.*sel).min);
        EXPECT_EQ((got.*sel).max, (want.*sel).max);
    }
    EXPECT_EQ(got.sptypeSelectionOn, want.sptypeSelectionOn);
    EXPECT_EQ(std::memcmp(&got.Sptype_selection, &want.Sptype_selection, sizeof got.Sptype_selection), 0);
    EXPECT_EQ(got.color_map, want.color_map);
    // Only the map that the expected block selects was written, so the other map's fields say
    // nothing and are passed over.
    if (want.color_map == _USE_BV_COLOR_MAP) {
        EXPECT_STREQ(got.bv_colormap_file, want.bv_colormap_file);
        EXPECT_EQ(got.bv_colormap_start, want.bv_colormap_start);
        EXPECT_EQ(got.bv_colormap_end, want.bv_colormap_end);
    } else {
        EXPECT_STREQ(got.sp_colormap_file, want.sp_colormap_file);
    }
    EXPECT_EQ(got.pxsizeTex, want.pxsizeTex);
    EXPECT_EQ(got.texSize, want.texSize);
    EXPECT_EQ(got.texScale, want.texScale);
    EXPECT_EQ(got.texParaMinFilter, want.texParaMinFilter);
    EXPECT_EQ(got.texParaMagFilter, want.texParaMagFilter);
    EXPECT_EQ(got.texture_source, want.texture_source);
    // The file name is written only for the source that uses it.
    if (want.texture_source == kTextureSourceFile) {
        EXPECT_STREQ(got.texture_file, want.texture_file);
    }
    EXPECT_EQ(got.filterSize, want.filterSize);
    EXPECT_EQ(got.filterExp, want.filterExp);
    EXPECT_EQ(got.filterCutoff, want.filterCutoff);
    EXPECT_EQ(got.filterOrder, want.filterOrder);
    EXPECT_EQ(std::memcmp(got.filterRGB, want.filterRGB, sizeof got.filterRGB), 0);
    EXPECT_EQ(got.filterType, want.filterType);
    EXPECT_EQ(got.telescopeDiam, want.telescopeDiam);
    EXPECT_EQ(got.exposure, want.exposure);
    EXPECT_EQ(got.tuneIntensity, want.tuneIntensity);
    EXPECT_EQ(got.starScale, want.starScale);
    EXPECT_EQ(got.vmagMin, want.vmagMin);
    EXPECT_EQ(got.starAtYear, want.starAtYear);
    EXPECT_EQ(got.datasetAtYear, want.datasetAtYear);
    // The LSR comes back through its (l, b, speed) line, the later of the two.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got.LSR_KM[k], want.LSR_KM[k], 2e-5);
}

}  // namespace

TEST(StarParameterFile, WrittenFileReadsBackToTheSameBlock)
{
    TempDir dir;
    // The four combinations go through each of File, FFT, Airy and Gauss once, and through each
    // kind of colour map twice.
    struct Variant {
        int colorMap, textureSource;
    };
    for (Variant v : {Variant{_USE_BV_COLOR_MAP, kTextureSourceFile}, Variant{_USE_SPECTRAL_COLOR_MAP, kTextureSourceFFT},
                      Variant{_USE_BV_COLOR_MAP, kTextureSourceAiry}, Variant{_USE_SPECTRAL_COLOR_MAP, kTextureSourceGauss}}) {
        SCOPED_TRACE(std::to_string(v.colorMap) + " " + std::to_string(v.textureSource));
        const StarParameter want = unusualBlock(dir, v.colorMap, v.textureSource);
        StarList writer;
        const std::string file = dir.path() + "/written.txt";
        std::FILE* fp = std::fopen(file.c_str(), "w");
        ASSERT_NE(fp, nullptr);
        // The block is passed in and not applied to the writer, whose own parameters stay at their
        // defaults. The text must therefore come from the argument.
        EXPECT_EQ(writer.writeStarParameterBlock(fp, want), 1);
        // Closing flushes the buffered text; before that the reader could find an incomplete file.
        std::fclose(fp);

        StarList reader;
        CaptureStderr();
        EXPECT_EQ(reader.readStarParameter(file.c_str(), nullptr, false), 1);
        // Silence matters as much as the result: a setting refused while being applied still gives
        // 1 and would show only as a message.
        EXPECT_EQ(GetCapturedStderr(), "");
        expectSameBlock(reader.getStarParameter(), want);
        EXPECT_EQ(reader.getNumConstellations(), 1);
        // The exposure of 1.5 and the intensity of 0.5 both differ from 1, and applying them has
        // to switch their flags on as well.
        EXPECT_EQ(reader.exposureOn, 1);
        EXPECT_EQ(reader.tuneOn, 1);
        if (v.colorMap == _USE_BV_COLOR_MAP)
            EXPECT_NE(reader.bvColorMap, nullptr);
        else
            EXPECT_NE(reader.spColorMap, nullptr);
    }
}

TEST(StarParameterFile, WrittenTextOfTheDefaults)
{
    // The complete text, blanks and tabs included, because people edit this file by hand. The
    // escaped question marks keep two of them followed by ">" from being taken for a trigraph. A
    // bare "=" after a key leaves that setting alone when the file is read again.
    const char* const expected =
        "Star Parameters\n"
        "---------------\n"
        "\n"
        "# NOTE : identifier names is important while order is not important (only edit)\n"
        "\n"
        "\n"
        "# constellation lines\n"
        "# - file for the constellation information\n"
        "# - color for constellation line and boundary:\t   <RGBA> <RGBA>\n"
        "# - linewidth for constellation line and boundary: %d %d\n"
        "# - stipple for constellation line and boundary:   off/<0x?\?\?\?> off/<0x?\?\?\?>\n"
        "constellation_file    = \n"
        "constellation_colors  =\n"
        "constellation_width =\n"
        "constellation_stipple = off off\n"
        "\n"
        "# label scale (scale factor for text label in constellation, extrasolar planet, etc)\n"
        "label_scale = 1.000000\n"
        "\n"
        "# extrasolar Planet Catalog\n"
        "extrasolar_planet_file        = \n"
        "extrasolar_planet_orbit_scale = 50000.000000\n"
        "\n"
        "# star selection criteria [on/off] followed by the range\n"
        "zRange_selection     = off\n"
        "Vmag_Range_selection = off\n"
        "Absmag_Range_selection = off\n"
        "Sptype_selection     = off O\n"
        "Sptype_selection     = off B\n"
        "Sptype_selection     = off A\n"
        "Sptype_selection     = off F\n"
        "Sptype_selection     = off G\n"
        "Sptype_selection     = off K\n"
        "Sptype_selection     = off M\n"
        "Sptype_selection     = off Other\n"
        "\n"
        "# color Map\n"
        "# - [no_colormap] or\n"
        "# - [bv_colormap <file> <bv-start> <bv-end>] or\n"
        "# - [sp_colormap <file>]\n"
        "color_map = no_colormap\n"
        "\n"
        "# stars with pixel size < pxsizeTex will be rendered as AA point,\n"
        "# else textured star\n"
        "pxsizeTex = 4\n"
        "\n"
        "# Parameter for textured stars\n"
        "texSize          = 1.000000 (no in use)\n"
        "texScale         = 1.000000\n"
        "texParaMinFilter = GL_LINEAR_MIPMAP_LINEAR\n"
        "texParaMagFilter = GL_LINEAR\n"
        "\n"
        "# parameters to generate star texture (or profile) automatically\n"
        "filterSize    = 1.000000\n"
        "filterExp     = 1.000000\n"
        "filterCutoff  = 1.000000\n"
        "filterOrder   = 1.000000\n"
        "filterRGB     = 1.000000 1.000000 1.000000\n"
        "telescopeDiam = 0.100000\n"
        "filterType    = circular\n"
        "\n"
        "# What kinds of texture for star\n"
        "texture_source = No\n"
        "\n"
        "# exposure and intensity tuning\n"
        "exposure      = 1.000000\n"
        "tuneIntensity = 1.000000\n"
        "\n"
        "# more parameters to tune the star size\n"
        "starScale = 1.000000\n"
        "vmagMin   = 10.000000\n"
        "\n"
        "# what time to put our stars and which year the data is taken\n"
        "starAtYear    = 1991\n"
        "datasetAtYear = 1991\n"
        "\n"
        "# Local Standard of Rest (in km/s) or ((l,b)+speed) where (l,b) are degrees\n"
        "LSR_KM       = 0.000000 0.000000 0.000000\n"
        "LSR_LB_SPEED = 0.000000 0.000000 0.000000\n"
        "\n";
    TempDir dir;
    StarList list;
    const std::string file = dir.path() + "/defaults.txt";
    EXPECT_EQ(list.writeStarParameter(file.c_str()), 1);
    // Opened in binary so that the line ends are compared exactly as they were written.
    std::FILE* fp = std::fopen(file.c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0)
        text.append(buf, n);
    std::fclose(fp);
    EXPECT_EQ(text, expected);

    // On the standard output the note is left out.
    CaptureStdout();
    EXPECT_EQ(list.writeStarParameterToStream(stdout), 1);
    // Text still waiting in the stdio buffer would miss the capture if it were not flushed first.
    std::fflush(stdout);
    std::string shown = GetCapturedStdout();
    std::string withoutNote = expected;
    // The erased piece is the note with its own line break and the two blank lines after it. The
    // blank line before the note stays.
    withoutNote.erase(withoutNote.find("# NOTE"), std::strlen("# NOTE : identifier names is important while order "
                                                             "is not important (only edit)\n\n\n"));
    EXPECT_EQ(shown, withoutNote);

    // The directories in this path do not exist, so opening the file for writing fails.
    const std::string bad = dir.path() + "/no/such/dir/p.txt";
    CaptureStderr();
    EXPECT_EQ(list.writeStarParameter(bad.c_str()), -1);
    EXPECT_EQ(GetCapturedStderr(), "Err (writeStarParameter): error writing star parameter to [" + bad + "]\n");
}

TEST(StarParameterFile, WrittenChoicesOfEveryKind)
{
    TempDir dir;
    StarList list;
    StarParameter p = unusualBlock(dir, _USE_SPECTRAL_COLOR_MAP, kTextureSourceFile);
    // A class that is switched off must be written without its limits, though the block still
    // holds them.
    p.Sptype_selection.on[1] = 0;
    p.filterType = _STAR_FILTER_SQUARE;
    // A vector with simple results: the speed is the root of 9 + 16, so 5. The longitude of (0,
    // -3) is 270 degrees rather than -90, and the latitude is the arcsine of -4/5, so -53.130102
    // degrees.
    p.LSR_KM[0] = 0.0;
    p.LSR_KM[1] = -3.0;
    p.LSR_KM[2] = -4.0;
    CaptureStdout();
    list.writeStarParameterBlock(stdout, p);
    std::fflush(stdout);
    const std::string t = GetCapturedStdout();
    // Each piece is looked for anywhere in the text, so this list does not fix the order of the
    // lines. The texts end in a line break, which also catches extra characters at the end of a
    // line.
    for (const char* want :
         {"constellation_colors  = 0.250000 0.500000 0.750000 1.000000 1.000000 0.125000 0.000000 0.500000\n",
          "constellation_width   = 1.000000 1.000000\n", "constellation_stipple = 0xf0f0 0xff\n",
          "zRange_selection     = on 11.500000 20.250000\n",
          "Vmag_Range_selection = on -1.500000 6.500000\n", "Absmag_Range_selection = on -5.000000 15.000000\n",
          "Sptype_selection     = on O 0.000000 9.500000\n", "Sptype_selection     = off B\n",
          "Sptype_selection     = on Other 3.500000 9.500000\n", "texParaMinFilter = GL_NEAREST_MIPMAP_NEAREST\n",
          "texParaMagFilter = GL_NEAREST\n", "filterType    = square \n", "texture_source = File star.sgi\n",
          "LSR_KM       = 0.000000 -3.000000 -4.000000\n", "LSR_LB_SPEED = 270.000000 -53.130102 5.000000\n"})
        EXPECT_NE(t.find(want), std::string::npos) << want;
    EXPECT_NE(t.find("color_map = sp_colormap " + std::string(p.sp_colormap_file) + "\n"), std::string::npos);
    EXPECT_NE(t.find("constellation_file    = " + std::string(p.constellation_file) + "\n"), std::string::npos);
    EXPECT_NE(t.find("extrasolar_planet_file        = " + std::string(p.extrasolar_planet_file) + "\n"),
              std::string::npos);

    // The block was built for the spectral map, so the limits of the other map were never filled
    // in and are written as 0.
    p.color_map = _USE_BV_COLOR_MAP;
    p.texture_source = kTextureSourceGauss;
    p.filterType = _STAR_FILTER_BUTTERWORTH;
    CaptureStdout();
    list.writeStarParameterBlock(stdout, p);
    std::fflush(stdout);
    const std::string u = GetCapturedStdout();
    EXPECT_NE(u.find("color_map = bv_colormap " + std::string(p.bv_colormap_file) + " 0.000000 0.000000\n"),
              std::string::npos);
    EXPECT_NE(u.find("texture_source = Gauss\n"), std::string::npos);
    // The word written has to be one the reader takes: it accepts "buttonworth" in either case and
    // refuses "butterworth". Changing the spelling here would make written files unreadable.
    EXPECT_NE(u.find("filterType    = buttonworth\n"), std::string::npos);
}

TEST(SetStarParameter, RefusedGroupsAreReportedAndTheRestApplied)
{
    StarList list;
    StarParameter p = list.getStarParameter();
    // 0x10000 is one above the largest 16-bit pattern.
    p.constellation_stipple.line = 0x10000;    // group 4: refused
    p.zRange_selection = RangeSelection{1, 12, 14};
    p.pxsizeTex = -2;                          // group 11: refused
    p.exposure = -1.0f;                        // group 16: refused
    p.vmagMin = 8.0f;                          // applied after it
    p.starAtYear = 2200;
    CaptureStderr();
    // One refused group is enough for -1, but it does not stop the groups after it.
    EXPECT_EQ(list.setStarParameter(p), -1);
    // The messages follow the order in which the groups are applied. Each setter first gives its
    // reason, then the caller names the setting.
    EXPECT_EQ(GetCapturedStderr(),
              "Err (setConstellationStipple): inLineStipple out of range [0,0xFFFF]\n"
              "Err (StarList::setStarParameter): the setting [constellation_stipple] was refused\n"
              "Err (setPXsizeTex) : inPtsizeTex should be non-negative.\n\n"
              "Err (StarList::setStarParameter): the setting [pxsizeTex] was refused\n"
              "Err (setExposure) : inExposure should be positive.\n\n"
              "Err (StarList::setStarParameter): the setting [exposure] was refused\n");
    // A refused setting keeps the value it had before, here the default, while the settings
    // between and after the refused ones are taken.
    EXPECT_EQ(list.params.constellation_stipple.line, 0u);
    EXPECT_EQ(list.params.zRange_selection.on, 1);
    EXPECT_EQ(list.params.pxsizeTex, 4);
    EXPECT_EQ(list.params.exposure, 1.0f);
    EXPECT_EQ(list.params.vmagMin, 8.0f);
    EXPECT_EQ(list.params.starAtYear, 2200);

    // Applying the current block changes nothing and succeeds.
    const std::vector<unsigned char> now = bytesOf(list.getStarParameter());
    CaptureStderr();
    EXPECT_EQ(list.setStarParameter(list.getStarParameter()), 1);
    EXPECT_EQ(GetCapturedStderr(), "");
    // Applying a block to the list it came from must be harmless in every byte, so a caller can
    // fetch it, edit one field and set it again.
    EXPECT_TRUE(bytesOf(list.getStarParameter()) == now);
}

// A file that reads cleanly is applied and gives 1: the caller tries another place only for a
// file it could not read, and the refusal itself is on standard error.
TEST(SetStarParameter, CleanFileWithARefusedSettingStillGivesOne)
{
    TempDir dir;
    StarList list;
    // Two settings are well formed but cannot be applied: the map file is missing, and the fifth
    // colour value, 2, is too large. Neither is a reading error, so the lines after them still
    // count.
    const Read r = readText(list, dir,
                            std::string(kHeader) + "color_map = bv_colormap " + dir.path() +
                                "/missing.txt 0 1\nexposure = 2\nconstellation_colors = 0 0 0 0 2 0 0 0\n");
    EXPECT_EQ(r.result, 1);
    EXPECT_NE(r.err.find("Err (StarList::setStarParameter): the setting [color_map] was refused\n"), std::string::npos);
    // The fifth value is the first of the boundary colour, hence component 0 of inBoundColor.
    EXPECT_NE(r.err.find("the (0)th component of inBoundColor"), std::string::npos);
    EXPECT_NE(r.err.find("the setting [constellation_colors] was refused\n"), std::string::npos);
    EXPECT_EQ(list.params.color_map, _NO_COLOR_MAP);  // the failed load leaves the choice
    EXPECT_FALSE(list.params.constellation_colors.set);
    EXPECT_EQ(list.params.exposure, 2.0f);
}

TEST(SetStarParameter, ChangedRangesUnderAnUnchangedFlag)
{
    TempDir dir;
    // The three distances are powers of ten, so their logarithms are 10, 12 and 14 and the
    // expected indices can be read off the window.
    const std::string text = "NUM_STARS 3\nSIZE 1 0\n1e10 0 0 0\n1e12 0 0 0\n1e14 0 0 0\n";
    const std::string cat = dir.write("z.star", text);
    char* names[] = {const_cast<char*>(cat.c_str())};
    StarList list;
    CaptureStderr();
    ASSERT_EQ(list.readStarFiles(1, names, 0, true), 1);
    GetCapturedStderr();
    ASSERT_EQ(list.setZRangeOn(9, 13), 1);
    ASSERT_EQ(list.setSptypeRangeOn(5, 1, 2), 1);
    // The window from 9 to 13 takes in 10 and 12, so the last star inside has index 1.
    EXPECT_EQ(list.zLast, 1);

    StarParameter p = list.getStarParameter();
    p.zRange_selection.max = 15;
    p.Sptype_selection.range[5][1] = 3;
    p.Vmag_Range_selection.min = -4;  // off, and stays off with its new window
    // None of the on flags differs from the current block, only the numbers behind them. Comparing
    // flags alone would miss these changes.
    EXPECT_EQ(list.setStarParameter(p), 1);
    EXPECT_EQ(list.params.zRange_selection.max, 15.0);
    // With the limit raised to 15 the star at 14 comes in too. The index must follow the new
    // window without a separate call.
    EXPECT_EQ(list.zLast, 2);
    EXPECT_EQ(list.params.Sptype_selection.range[5][1], 3.0f);
    EXPECT_EQ(list.params.Vmag_Range_selection.on, 0);
    EXPECT_EQ(list.params.Vmag_Range_selection.min, -4.0);

    // Flag set and unchanged, colours changed: the new colours are taken.
    const float a[4] = {0, 0, 0, 1}, b[4] = {1, 1, 1, 1};
    // Both colours start out equal, so the change made below can only come from the block.
    ASSERT_EQ(list.setConstellationColors(a, a), 1);
    p = list.getStarParameter();
    std::memcpy(p.constellation_colors.bound, b, sizeof b);
    EXPECT_EQ(list.setStarParameter(p), 1);
    EXPECT_EQ(list.params.constellation_colors.bound[0], 1.0f);
}

TEST(SetStarParameter, TextureSourceAloneAndNo)
{
    StarList list;
    // Airy with the default parameters: only the source differs, and it is taken.
    StarParameter p = list.getStarParameter();
    p.texture_source = kTextureSourceAiry;
    EXPECT_EQ(list.setStarParameter(p), 1);
    EXPECT_EQ(list.params.texture_source, kTextureSourceAiry);
    // The block asked only for another source, but choosing Airy also sets the size, from 1.0 to
    // 6.0.
    EXPECT_EQ(list.params.texSize, 6.0);
    p = list.getStarParameter();
    p.texture_source = kTextureSourceNo;
    EXPECT_EQ(list.setStarParameter(p), 1);
    EXPECT_EQ(list.params.texture_source, kTextureSourceNo);

    // Parameters that the chosen kind does not use are kept, within their bounds.
    p = list.getStarParameter();
    p.texture_source = kTextureSourceGauss;
    p.filterExp = 4.0f;
    // Nine is no known filter type. It is refused even though the Gauss profile does not use it,
    // whereas the equally unused exponent of 4.0 is within its bounds and kept.
    p.filterType = 9;
    CaptureStderr();
    EXPECT_EQ(list.setStarParameter(p), -1);
    EXPECT_EQ(GetCapturedStderr(), "Err (StarList::setStarParameter): the setting [filterType] was refused\n");
    // The refused type does not undo the choice of source made by the same block.
    EXPECT_EQ(list.params.texture_source, kTextureSourceGauss);
    EXPECT_EQ(list.params.filterExp, 4.0f);
    EXPECT_EQ(list.params.filterType, _STAR_FILTER_CIRCULAR);
}

// The colour map group: the same file and range only select; a new one is loaded.
TEST(SetStarParameter, ColorMapChoice)
{
    TempDir dir;
    StarList list;
    StarParameter p = list.getStarParameter();
    p.color_map = _USE_BV_COLOR_MAP;
    std::strcpy(p.bv_colormap_file, bvMap(dir).c_str());
    p.bv_colormap_start = 0;
    p.bv_colormap_end = 1;
    ASSERT_EQ(list.setStarParameter(p), 1);
    // The address is kept so that a later selection can be told apart from loading the file again.
    ColorMapBV* loaded = list.bvColorMap;
    ASSERT_NE(loaded, nullptr);
    p.color_map = _NO_COLOR_MAP;
    // Choosing no map only changes the selection. The loaded map stays in memory, which is what
    // lets the next step select it again.
    EXPECT_EQ(list.setStarParameter(p), 1);
    EXPECT_EQ(list.params.color_map, _NO_COLOR_MAP);
    p.color_map = _USE_BV_COLOR_MAP;
    EXPECT_EQ(list.setStarParameter(p), 1);
    EXPECT_EQ(list.params.color_map, _USE_BV_COLOR_MAP);
    EXPECT_EQ(list.bvColorMap, loaded);  // selected, not loaded again

    // The spectral choice without a file and without a map is refused by the selector.
    p.color_map = _USE_SPECTRAL_COLOR_MAP;
    CaptureStderr();
    EXPECT_EQ(list.setStarParameter(p), -1);
    EXPECT_EQ(GetCapturedStderr(),
              "Err: please call loadColorMapSpType to setup the SpType colormap first.\n"
              "Err (StarList::setStarParameter): the setting [color_map] was refused\n");
    // The earlier choice remains in force after the refusal.
    EXPECT_EQ(list.params.color_map, _USE_BV_COLOR_MAP);
}

// A constellation or planet file that cannot be loaded is reported and refused; the groups
// after it are still applied.
TEST(SetStarParameter, UnloadableConstellationAndPlanetFilesAreRefused)
{
    TempDir dir;
    StarList list;
    StarParameter p = list.getStarParameter();
    // Nothing is ever written under this name, so opening it must fail for both settings.
    const std::string gone = dir.path() + "/gone.txt";
    std::strcpy(p.constellation_file, gone.c_str());
    std::strcpy(p.extrasolar_planet_file, gone.c_str());
    p.label_scale = 3.0f;
    CaptureStderr();
    EXPECT_EQ(list.setStarParameter(p), -1);
    // The constellation file is handled before the planet file. Each gives its own reading error
    // and then the refusal.
    EXPECT_EQ(GetCapturedStderr(), "ERR : reading [" + gone +
                                       "]\n"
                                       "Err (StarList::setStarParameter): the setting [constellation_file] was refused\n"
                                       "ERR : reading [" +
                                       gone +
                                       "]\n"
                                       "Err (StarList::setStarParameter): the setting [extrasolar_planet_file] was "
                                       "refused\n");
    // The stored name is not replaced by one that failed to load, so the block keeps describing
    // what is really in use.
    EXPECT_STREQ(list.params.constellation_file, "");
    EXPECT_EQ(list.params.label_scale, 3.0f);
}

// The start-up file bundled with the program reads cleanly and is applied whole.
TEST(StarParameterFile, BundledStartupFile)
{
    const std::string file = std::string(KEL_SOURCE_DIR) + "/data/stardata/kelvanor.txt";
    StarList list;
    CaptureStderr();
    // The source directory also serves as the data directory, so the relative names inside the
    // file become full paths and the test does not depend on where it is started.
    EXPECT_EQ(list.readStarParameter(file.c_str(), KEL_SOURCE_DIR, false), 1);
    // Reading returns 1 even when a setting is refused, so only empty output shows that all of
    // them were applied.
    EXPECT_EQ(GetCapturedStderr(), "");
    const StarParameter p = list.getStarParameter();
    EXPECT_EQ(p.color_map, _USE_BV_COLOR_MAP);
    EXPECT_NE(list.bvColorMap, nullptr);
    EXPECT_EQ(std::string(p.bv_colormap_file), std::string(KEL_SOURCE_DIR) + "/data/stardata/bvcolor.txt");
    EXPECT_EQ(p.texture_source, kTextureSourceGauss);
    EXPECT_EQ(p.filterSize, 0.2f);
    EXPECT_EQ(p.starAtYear, 2000);
    EXPECT_EQ(p.datasetAtYear, 1991);
    EXPECT_EQ(std::string(p.constellation_file), std::string(KEL_SOURCE_DIR) + "/data/stardata/constellations.txt");
    // The sky is divided into 88 standard constellations, and all of them must have been loaded.
    EXPECT_EQ(list.getNumConstellations(), 88);
    EXPECT_STREQ(p.extrasolar_planet_file, "");
}
