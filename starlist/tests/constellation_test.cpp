// The constellation file read back field by field, every message of its reader, the figure
// stars found by HD number, the label-star look-ups, and the bundled file against the
// bundled catalogue.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "skyfixtures.h"
#include "starlist/starlist.h"
#include "testfiles.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Absolute magnitudes follow from lum and distance: HD1 0, HD2 and HD3 -1.5 (a tie), HD4 -5
// (brightest, but shared), HD5 -0.75, HD7 twice (the nearer record comes first).
const std::vector<sky::Star> kStars = {
    {10, 0, 0, 1, 1, "One"},          {0, 10, 0, 4, 2, "Two"},          {0, 0, 10, 4, 3, "Three"},
    {-10, 0, 0, 100, 4, "Four"},      {5, 5, 0, 1, 5, "Five"},          {20, 0, 0, 0.001, 7, "Seven far"},
    {1, 1, 1, 0.001, 7, "Seven near"}, {0, -10, 0, 1, 0, "No number"},
};

// Physical lines 1-33; comments and blank lines among them.
const char* const kFile =
    "# a test file\n"                                                          // 1
    "CONSTELLATION Abc First Constellation   \n"                               // 2
    "BEGIN BOUNDARY\n"                                                         // 3
    "0.0 0.0 a\n"                                                              // 4
    "6.0 0.0 b\n"                                                              // 5
    "  12.0\t60.0 c extra words\n"                                             // 6
    "END BOUNDARY\n"                                                           // 7
    "\n"                                                                       // 8
    "BEGIN BOUNDARY\n"                                                         // 9
    "-1.5 -30.0 x\n"                                                           // 10
    "END BOUNDARY\n"                                                           // 11
    "BEGIN LINE\n"                                                             // 12
    "HD1\n"                                                                    // 13
    "HD2\n"                                                                    // 14
    "HD4 SHARED\n"                                                             // 15
    "END LINE\n"                                                               // 16
    "BEGIN LINE\n"                                                             // 17
    "  HD5\n"                                                                  // 18
    "END LINE\n"                                                               // 19
    "   # the middle star is not in the catalogue\n"                           // 20
    "BEGIN LINE\n"                                                             // 21
    "HD1\n"                                                                    // 22
    "HD999\n"                                                                  // 23
    "HD3\n"                                                                    // 24
    "END LINE\n"                                                               // 25
    "CONSTELLATION Defg A name that is longer than thirty-one characters\n"    // 26
    "BEGIN LINE\n"                                                             // 27
    "HD3\n"                                                                    // 28
    "HD2\n"                                                                    // 29
    "HD7\n"                                                                    // 30
    "END LINE\n"                                                               // 31
    "\n"                                                                       // 32
    "# end\n";                                                                 // 33

// Gives each test a fresh temporary directory and a StarList that already holds kStars, since a
// constellation file refers to stars by HD number and needs the catalogue first. The helpers write
// a file, load it with stderr captured, and turn the state left behind into text, so that "nothing
// changed" can be tested by comparing two strings.
class Constellations : public ::testing::Test {
protected:
    void SetUp() override { sky::loadCatalogue(list_, sky::writeCatalogue(dir_, "stars.star", kStars)); }

    std::string write(const std::string& text, const char* name = "c.txt") { return dir_.write(name, text); }

    // Returns the loader's result without checking it, because many tests expect a failure. err_
    // holds the stderr text of the latest load and is overwritten by the next one.
    int load(const std::string& path)
    {
        CaptureStderr();
        const int r = list_.loadConstellation(path.c_str());
        err_ = GetCapturedStderr();
        return r;
    }

    int hdOf(int index) { return list_.stars[index].hd; }
    // The number must be in the catalogue: indexOfHD gives a negative index for an unknown one,
    // and that index is used here unchecked.
    const StarObj& star(int hd) { return list_.stars[sky::indexOfHD(list_, hd)]; }

    // Everything a load leaves behind, as text.
    std::string dump()
    {
        // Segments and label stars are written as HD numbers, not addresses, so dumps of two
        // separate lists can be compared. The marks of all stars are included, which lets a
        // comparison catch a failed load that touched the star table but not the constellations.
        std::string out;
        char buf[256];
        for (int i = 0; i < list_.getNumConstellations(); ++i) {
            const Constellation& c = list_.constellations[i];
            out += std::string("[") + c.name + "|" + c.code + "]";
            for (int b = 0; b < c.numBounds; ++b) {
                out += " bound";
                for (int k = 0; k < c.boundCounts[b]; ++k) {
                    const PowerVec& p = c.boundaries[b][k];
                    // Twelve decimals for the direction show even a tiny shift of a point; the
                    // logarithmic distance needs fewer.
                    std::snprintf(buf, sizeof buf, " (%.12f %.12f %.12f %.6f)", p.x, p.y, p.z, p.p);
                    out += buf;
                }
            }
            for (int k = 0; k < c.numLines; ++k)
                out += " " + std::to_string(c.lines[k].first->hd) + "-" + std::to_string(c.lines[k].second->hd);
            out += c.labelStar ? " label " + std::to_string(c.labelStar->hd) : " no label";
            out += "\n";
        }
        for (int i = 0; i < list_.numStars; ++i)
            out += std::string(list_.stars[i].name) + ":" + list_.stars[i].constellName + "/" +
                   list_.stars[i].constellCode + "\n";
        return out;
    }

    TempDir dir_;
    StarList list_;
    std::string err_;
};

TEST_F(Constellations, FileReadBackFieldByField)
{
    ASSERT_EQ(load(write(kFile)), 1) << err_;
    EXPECT_EQ(err_, "");
    EXPECT_EQ(list_.getNumConstellations(), 2);
    EXPECT_STREQ(list_.params.constellation_file, (dir_.path() + "/c.txt").c_str());

    // Names from column 18 without trailing blanks, cut to 31 characters; codes cut to 3.
    EXPECT_STREQ(list_.getConstellationName(0), "First Constellation");
    EXPECT_STREQ(list_.getConstellationCode(0), "Abc");
    // The name is taken from a fixed column that suits a three-letter code. Behind the four-letter
    // Defg that column holds the blank before the name, so the name keeps a leading blank, which
    // counts as one of its 31 characters.
    EXPECT_STREQ(list_.getConstellationName(1), " A name that is longer than thi");
    EXPECT_STREQ(list_.getConstellationCode(1), "Def");

    // Boundaries: points on the sky sphere in the galactic frame.
    const Constellation& first = list_.constellations[0];
    // The counts are asserted, not just expected, because the loop below indexes the boundaries by
    // them.
    ASSERT_EQ(first.numBounds, 2);
    ASSERT_EQ(first.boundCounts[0], 3);
    ASSERT_EQ(first.boundCounts[1], 1);
    const double raDec[4][2] = {{0.0, 0.0}, {6.0, 0.0}, {12.0, 60.0}, {-1.5, -30.0}};
    for (int k = 0; k < 4; ++k) {
        // The first three pairs are the points of the first boundary in file order; the fourth is
        // the lone point of the second boundary.
        const PowerVec& p = k < 3 ? first.boundaries[0][k] : first.boundaries[1][0];
        double want[3];
        sky::galacticOf(raDec[k][0], raDec[k][1], want);
        SCOPED_TRACE(k);
        // The system's fixed rotation agrees with the IAU frame to 40 arcseconds.
        const double cross[3] = {p.y * want[2] - p.z * want[1], p.z * want[0] - p.x * want[2],
                                 p.x * want[1] - p.y * want[0]};
        // The angle is taken from both the cross and the dot product. At some arcseconds the dot
        // product alone is so close to 1 that its arc cosine would lose most of its digits.
        const double sep = std::atan2(std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]),
                                      p.x * want[0] + p.y * want[1] + p.z * want[2]);
        EXPECT_LT(sep * 180.0 / sky::kPi * 3600.0, 40.0);
        EXPECT_NEAR(p.x * p.x + p.y * p.y + p.z * p.z, 1.0, 1e-12);
        EXPECT_DOUBLE_EQ(p.p, list_.skyLogDist);
    }
    EXPECT_EQ(list_.constellations[1].numBounds, 0);

    // Segments: the shared star joins the figure; a single star makes none; no segment
    // crosses the missing star. The duplicate HD number finds the first (nearer) record.
    int n = -1;
    // The result is an array of 2 * n star indices, two for each segment, which the caller
    // releases with std::free. n receives the number of segments, not of indices.
    int* set = list_.getConstellationLineSet(0, &n);
    ASSERT_NE(set, nullptr);
    // Three figures give two segments: HD1-HD2 and HD2-HD4 from the first, none from HD5 alone,
    // and none from HD1, HD999, HD3, since the gap at HD999 is not bridged.
    ASSERT_EQ(n, 2);
    EXPECT_EQ(hdOf(set[0]), 1);
    EXPECT_EQ(hdOf(set[1]), 2);
    EXPECT_EQ(hdOf(set[2]), 2);
    EXPECT_EQ(hdOf(set[3]), 4);
    std::free(set);
    set = list_.getConstellationLineSet(1, &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(hdOf(set[0]), 3);
    EXPECT_EQ(hdOf(set[1]), 2);
    // HD7 stands in the catalogue at 20 units and at about 1.7 units from the origin. The name
    // check proves that the nearer record was taken.
    EXPECT_EQ(set[3], sky::indexOfHD(list_, 7));
    EXPECT_STREQ(list_.stars[set[3]].name, "Seven near");
    std::free(set);

    // Label stars: the brightest figure star that is not shared, the first of equals.
    ASSERT_NE(first.labelStar, nullptr);
    // HD4 is brightest at -5 but shared, so HD2 and HD3 compete at -1.5 and HD2 comes first in the
    // file. HD3 is a candidate although no segment reaches it. In the second constellation the
    // same tie goes to HD3, which is listed first there.
    EXPECT_EQ(first.labelStar->hd, 2);
    // The marks below show HD2 in the star table under the second constellation, yet the label
    // star here still carries the first. The label star is therefore a record of its own and not a
    // pointer into the star table.
    EXPECT_STREQ(first.labelStar->constellName, "First Constellation");
    EXPECT_STREQ(first.labelStar->constellCode, "Abc");
    ASSERT_NE(list_.constellations[1].labelStar, nullptr);
    EXPECT_EQ(list_.constellations[1].labelStar->hd, 3);

    // Marks: the later constellation wins; shared and missing stars stay unmarked.
    const std::map<int, std::string> marks = {{1, "First Constellation/Abc"},
                                              {5, "First Constellation/Abc"},
                                              {2, " A name that is longer than thi/Def"},
                                              {3, " A name that is longer than thi/Def"},
                                              {4, "---/---"}};
    for (const auto& [hd, want] : marks)
        EXPECT_EQ(std::string(star(hd).constellName) + "/" + star(hd).constellCode, want) << hd;
    // The Sun differs from other unmarked stars in its code, which is empty instead of dashes.
    EXPECT_STREQ(list_.stars[0].constellName, "---");  // the Sun
    EXPECT_STREQ(list_.stars[0].constellCode, "");
}

// The same content is read with CR LF line ends, without a final line break, with both at once,
// and from a packed file. All four must leave the same state as the plain file, compared through
// dump().
TEST_F(Constellations, LineEndsAndPackedCopiesReadTheSame)
{
    ASSERT_EQ(load(write(kFile)), 1);
    const std::string want = dump();
    std::string noBreak = kFile;
    // Cuts from the line break after the last END LINE to the end of the text, so the closing
    // keyword itself becomes the unterminated last line.
    noBreak.erase(noBreak.rfind("\n\n# end\n"));  // ends with "END LINE", no line break
    const std::string crlf = write(sky::withCrLf(kFile), "crlf.txt");
    const std::string variants[] = {crlf, write(noBreak, "nobreak.txt"), write(sky::withCrLf(noBreak), "both.txt"),
                                    sky::packedCopy(crlf, dir_.path() + "/packed.ez")};
    for (const std::string& path : variants) {
        StarList other;
        sky::loadCatalogue(other, sky::writeCatalogue(dir_, "stars.star", kStars));
        CaptureStderr();
        EXPECT_EQ(other.loadConstellation(path.c_str()), 1) << path;
        EXPECT_EQ(GetCapturedStderr(), "") << path;
        // dump() reads list_, so the tables of the other list are lent to it for the comparison.
        // Stars and constellations have to move together with their counts, because the segments
        // point into the star table.
        std::swap(list_.constellations, other.constellations);
        std::swap(list_.numConstellations, other.numConstellations);
        std::swap(list_.stars, other.stars);
        std::swap(list_.numStars, other.numStars);
        EXPECT_EQ(dump(), want) << path;
        // Each list gets its own tables back before other is destroyed at the end of the round.
        // The comparison above is an EXPECT and does not leave the loop, so this part runs even
        // after a mismatch.
        std::swap(list_.constellations, other.constellations);
        std::swap(list_.numConstellations, other.numConstellations);
        std::swap(list_.stars, other.stars);
        std::swap(list_.numStars, other.numStars);
    }
}

// One broken file with the exact message its load must give.
struct FaultCase {
    const char* what;
    const char* file;
    const char* err;  // %F is the file name
};

const FaultCase kFaults[] = {
    {"no header first", "# c\nBEGIN LINE\nHD1\nEND LINE\nCONSTELLATION Abc Name\nBEGIN LINE\nEND LINE\n",
     "Err (line 2): missing identifier [CONSTELLATION]\n"},
    {"point with two numbers", "CONSTELLATION Abc Name\nBEGIN BOUNDARY\n\n1.0 2.0\nEND BOUNDARY\n",
     "Err (line 4): invalid data\n[1.0 2.0]\n"},
    {"point that is no number", "CONSTELLATION Abc Name\nBEGIN BOUNDARY\n1.0 nan x\nEND BOUNDARY\nBEGIN LINE\nEND LINE\n",
     "Err (line 3): invalid data\n[1.0 nan x]\n"},
    {"end of the file in a boundary", "CONSTELLATION Abc Name\nBEGIN BOUNDARY\n1 2 x\n# c\n\n",
     "Err (line 5): not enough data\n"},
    {"no figure", "CONSTELLATION Abc Name\nBEGIN BOUNDARY\n1 2 x\nEND BOUNDARY\n", "Err (line 4): not enough data\n"},
    {"header alone", "CONSTELLATION Abc Name", "Err (line 1): not enough data\n"},
    {"end of the file in a figure", "CONSTELLATION Abc Name\nBEGIN LINE\nHD1\n", "Err (line 3): not enough data\n"},
    {"boundary after a figure", "CONSTELLATION Abc Name\nBEGIN LINE\nHD1\nEND LINE\nBEGIN BOUNDARY\n1 2 x\nEND BOUNDARY\n",
     "Err (line 5): invalid data\n[BEGIN BOUNDARY]\n"},
    {"something else after the header", "CONSTELLATION Abc Name\nHD1\n", "Err (line 2): invalid data\n[HD1]\n"},
    {"block keyword with more words", "CONSTELLATION Abc Name\nBEGIN LINE now\nHD1\nEND LINE\n",
     "Err (line 2): invalid data\n[BEGIN LINE now]\n"},
    {"star line without HD", "CONSTELLATION Abc Name\nBEGIN LINE\nXD12\nEND LINE\n", "Err (line 3): invalid data\n[XD12]\n"},
    {"second word not SHARED", "CONSTELLATION Abc Name\nBEGIN LINE\nHD1 shared\nEND LINE\n",
     "Err (line 3): invalid data\n[HD1 shared]\n"},
    {"three words", "CONSTELLATION Abc Name\nBEGIN LINE\nHD1 SHARED x\nEND LINE\n",
     "Err (line 3): invalid data\n[HD1 SHARED x]\n"},
    {"short header after a figure", "CONSTELLATION Abc Name\nBEGIN LINE\nHD1\nEND LINE\nCONSTELLATION Xyz\nBEGIN LINE\nEND LINE\n",
     "Err (line 5): invalid data\n[CONSTELLATION Xyz]\n"},
    {"second constellation broken", "CONSTELLATION Abc Name\nBEGIN LINE\nHD1\nEND LINE\n\nCONSTELLATION Xyz Other\nEND LINE\n",
     "Err (line 7): invalid data\n[END LINE]\n"},
};

TEST_F(Constellations, EveryMessageOfTheReaderAndTheTableKept)
{
    // The good file has a name of its own, because the broken ones are all written as c.txt. That
    // lets the check on params.constellation_file tell whether a failed load stored its path.
    ASSERT_EQ(load(write(kFile, "good.txt")), 1);
    const std::string before = dump();
    for (const FaultCase& f : kFaults) {
        SCOPED_TRACE(f.what);
        // In the last case a complete constellation comes before the broken one. It must not
        // appear in the table either, so a file is taken over as a whole or not at all.
        EXPECT_EQ(load(write(f.file)), -1);
        EXPECT_EQ(err_, f.err);
        // A failed load changes nothing: table, marks and file name stay.
        EXPECT_EQ(dump(), before);
        EXPECT_STREQ(list_.params.constellation_file, (dir_.path() + "/good.txt").c_str());
    }
    const std::string gone = dir_.path() + "/none.txt";
    EXPECT_EQ(load(gone), -1);
    EXPECT_EQ(err_, "ERR : reading [" + gone + "]\n");
    EXPECT_EQ(load(std::string()), -1);
    EXPECT_EQ(err_, "ERR : reading []\n");
}

// Every allocation of a load can fail: its message, -1, and the previous table kept.
TEST_F(Constellations, FailedAllocations)
{
    ASSERT_EQ(load(write(kFile, "good.txt")), 1);
    const std::string before = dump();
    const std::string other = write("CONSTELLATION Xyz Other\nBEGIN BOUNDARY\n1 2 x\nEND BOUNDARY\nBEGIN LINE\nHD4\nHD5\n"
                                    "END LINE\n",
                                    "other.txt");
    // Installed after the good table is loaded, so that the failures hit just the loads in the
    // loop.
    list_.allocFn = sky::FailingAlloc::alloc;
    std::set<std::string> messages;
    for (int n = 1;; ++n) {
        // Makes a later allocation fail in each round. The loop ends with the first load that
        // succeeds, when the countdown outlasts the allocations a load makes, so the number of
        // allocations need not be known here.
        sky::FailingAlloc::countdown() = n;
        const int r = load(other);
        if (r == 1)
            break;
        EXPECT_EQ(r, -1);
        // A set, because several allocations may share one message. What counts is that the four
        // texts, and no others, turn up.
        messages.insert(err_);
        EXPECT_EQ(dump(), before) << n;
    }
    // The countdown is shared by all users of FailingAlloc and not part of the fixture, so it is
    // put back by hand.
    sky::FailingAlloc::countdown() = 0;
    EXPECT_EQ(messages, (std::set<std::string>{"Err: Failed to allocate memory for constellation.\n\n",
                                               "Err: Failed to allocate memory for constellation boundaries.\n\n",
                                               "Err: failed to allocate memory.\n\n",
                                               "Err: Failed to allocate memory for constellation lines.\n\n"}));
    // The round that ended the loop was a successful load, so the new table is now in place of the
    // old one.
    EXPECT_STREQ(list_.getConstellationName(0), "Other");
}

TEST_F(Constellations, StarReferencesByHDNumber)
{
    // Only a positive number after "HD" names a star: the Sun and the stars without a number
    // (HD 0) are never figure stars. Digits are read up to the first other character.
    const std::string text = "CONSTELLATION Abc Name\nBEGIN LINE\nHD1\nHD0\nHD2\nEND LINE\n"
                             "BEGIN LINE\nHD\nHD-3\nHD99999999999999\nHD+1\nHD5x\nEND LINE\n";
    ASSERT_EQ(load(write(text)), 1) << err_;
    const Constellation& c = list_.constellations[0];
    // The first figure gives no segment, because HD0 separates HD1 from HD2. In the second, the
    // first three references find no star, HD+1 reads as 1 and HD5x as 5, and these two neighbours
    // form the single segment.
    ASSERT_EQ(c.numLines, 1);
    EXPECT_EQ(c.lines[0].first->hd, 1);
    EXPECT_EQ(c.lines[0].second->hd, 5);
    // Covers the Sun and the star called "No number", which both have hd 0 and which a look-up of
    // HD0 could have marked.
    for (int i = 0; i < list_.numStars; ++i) {
        if (list_.stars[i].hd == 0) {
            EXPECT_STREQ(list_.stars[i].constellName, "---") << list_.stars[i].name;
        }
    }
    EXPECT_STREQ(star(2).constellName, "Name");  // marked though no segment reaches it
}

TEST_F(Constellations, AReloadReplacesTheTableAndItsMarks)
{
    ASSERT_EQ(load(write(kFile)), 1);
    ASSERT_EQ(load(write("CONSTELLATION Xyz Other\nBEGIN LINE\nHD4\nHD5\nEND LINE\n", "other.txt")), 1);
    EXPECT_EQ(list_.getNumConstellations(), 1);
    EXPECT_STREQ(star(4).constellName, "Other");
    EXPECT_STREQ(star(5).constellCode, "Xyz");
    // HD1 was marked by the first file and is not in the second, so its marks have to return to
    // dashes. A loader that just added new marks would fail here.
    EXPECT_STREQ(star(1).constellName, "---");
    EXPECT_STREQ(star(1).constellCode, "---");
    // HD4 was passed over as a label star in kFile for being shared. Here it is listed without
    // SHARED and, at -5 against -0.75 for HD5, it wins.
    EXPECT_EQ(list_.constellations[0].labelStar->hd, 4);
    EXPECT_STREQ(list_.params.constellation_file, (dir_.path() + "/other.txt").c_str());

    // A file without constellations loads as an empty table.
    ASSERT_EQ(load(write("# nothing\n", "empty.txt")), 1);
    EXPECT_EQ(list_.getNumConstellations(), 0);
    EXPECT_STREQ(star(4).constellName, "---");

    // The segments point into the star table: reading the catalogue again releases them.
    ASSERT_EQ(load(write(kFile)), 1);
    // Without this release the segments would go on pointing into a star table that has been
    // replaced. The caller has to load the constellations again after the catalogue.
    sky::loadCatalogue(list_, sky::writeCatalogue(dir_, "stars.star", kStars));
    EXPECT_EQ(list_.getNumConstellations(), 0);
    EXPECT_EQ(list_.constellations, nullptr);
}

TEST_F(Constellations, LabelStarLookUps)
{
    // The sole star of the first constellation is missing from the catalogue, so it has no label
    // star. The look-ups must pass over it and go on: "ursa" then finds UMa, the next match in
    // file order.
    const std::string text =
        "CONSTELLATION Umj Ursa Major\nBEGIN LINE\nHD999\nEND LINE\n"           // no label star
        "CONSTELLATION UMa Ursa Major\nBEGIN LINE\nHD1\nEND LINE\n"
        "CONSTELLATION Srp Serpens (Caput)//Head-of.it\nBEGIN LINE\nHD2\nEND LINE\n"
        "CONSTELLATION UMi Ursa Minor\nBEGIN LINE\nHD3\nEND LINE\n";
    ASSERT_EQ(load(write(text)), 1) << err_;
    // A text matches by name when it begins a word, whatever its case. Words start after a blank,
    // a bracket, a slash, a hyphen or a dot, so "of" and "it" are found while "ajor", inside a
    // word, is not. The text has to match in full ("minor x" fails), and an empty text takes the
    // first constellation with a label star.
    struct Case {
        const char* text;
        int hd;  // -1: not found
    } byName[] = {{"ursa", 1}, {"Ursa M", 1}, {"major", 1}, {"MINOR", 3}, {"minor x", -1}, {"caput", 2},
                  {"Head", 2}, {"of", 2},     {"it", 2},    {"(Caput)", 2}, {"ajor", -1}, {"", 1}};
    for (const Case& c : byName) {
        StarObj out{};
        // A value no star has, so that a failed look-up can be seen to leave the output record
        // alone.
        out.hd = -7;
        EXPECT_EQ(list_.getConstellationStarByName(&out, c.text), c.hd < 0 ? -1 : 1) << c.text;
        EXPECT_EQ(out.hd, c.hd < 0 ? -7 : c.hd) << c.text;
    }
    // Codes are compared without regard to case and on three characters at most: "U" matches as a
    // prefix and "UMaxx" matches UMa. "Umj" names a constellation that exists but has no label
    // star, so it is not found.
    const Case byCode[] = {{"uma", 1}, {"UMI", 3}, {"U", 1}, {"UMaxx", 1}, {"", 1}, {"Umj", -1}, {"x", -1}};
    for (const Case& c : byCode) {
        StarObj out{};
        out.hd = -7;
        EXPECT_EQ(list_.getConstellationStarByCode(&out, c.text), c.hd < 0 ? -1 : 1) << c.text;
        EXPECT_EQ(out.hd, c.hd < 0 ? -7 : c.hd) << c.text;
    }
    // The label star is a copy that carries its constellation.
    StarObj out{};
    ASSERT_EQ(list_.getConstellationStarByName(&out, "caput"), 1);
    EXPECT_STREQ(out.constellName, "Serpens (Caput)//Head-of.it");
    EXPECT_STREQ(out.constellCode, "Srp");
}

TEST_F(Constellations, GettersOutOfRange)
{
    ASSERT_EQ(load(write(kFile)), 1);
    // A value the getter would not give here, to show that a refused call does not write to the
    // count.
    int n = 5;
    CaptureStderr();
    // The file holds two constellations, so 2 is the first index past the end; -1 below tests the
    // other side.
    EXPECT_EQ(list_.getConstellationName(2), nullptr);
    EXPECT_EQ(list_.getConstellationCode(-1), nullptr);
    EXPECT_EQ(list_.getConstellationLineSet(2, &n), nullptr);
    EXPECT_EQ(GetCapturedStderr(), "Err (StarList::getConstellationName): constellationID out of range.\n"
                                   "Err (StarList::getConstellationCode): constellationID out of range.\n"
                                   "Err (StarList::getConstellationLineSet): constellationID out of range.\n");
    EXPECT_EQ(n, 5);
    list_.freeConstellations();
    EXPECT_EQ(list_.getNumConstellations(), 0);
    StarObj out{};
    // An empty code matches the first labelled constellation of a loaded table, so -1 here shows
    // that the table is really empty.
    EXPECT_EQ(list_.getConstellationStarByCode(&out, ""), -1);
}

// The figure stars of the bundled file that the bundled catalogue lacks, and why.
const std::set<int> kBundledMisses = {
    14386,   // Mira (omicron Ceti): V 6.65 in the source, fainter than the catalogue's limit 6.5
    222287,  // theta Phoenicis: V 6.53, fainter than 6.5
    68243,   // gamma1 Velorum: the HIP-HD cross-index of the source gives it no Hipparcos number
    98230,   // xi Ursae Majoris: left out of the catalogue, its Hipparcos entry has no proper motion
};

// Loads both shipped files and scans the constellation file a second time by hand, so that stars
// the loader silently skips as missing come to light.
TEST(BundledConstellations, LoadAgainstTheBundledCatalogue)
{
    StarList list;
    sky::loadCatalogue(list, std::string(KEL_SOURCE_DIR) + "/data/stardata/naked-eye.star");
    const std::string file = std::string(KEL_SOURCE_DIR) + "/data/stardata/constellations.txt";
    CaptureStderr();
    ASSERT_EQ(list.loadConstellation(file.c_str()), 1);
    EXPECT_EQ(GetCapturedStderr(), "");
    ASSERT_EQ(list.getNumConstellations(), 88);

    // Every referenced star is found but the known misses.
    std::FILE* fp = std::fopen(file.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    char line[512];
    std::set<int> referenced, missing;
    while (std::fgets(line, sizeof line, fp)) {
        // Takes star lines by their first two characters, so they must not be indented in the
        // bundled file. atoi then stops at the first character after the digits, which leaves a
        // following SHARED out of account.
        if (std::strncmp(line, "HD", 2) != 0)
            continue;
        const int hd = std::atoi(line + 2);
        referenced.insert(hd);
        if (sky::indexOfHD(list, hd) < 0)
            missing.insert(hd);
    }
    std::fclose(fp);
    // Makes sure the scan really found the star lines; a scan that matched nothing would make the
    // check of the misses meaningless.
    EXPECT_GT(referenced.size(), 650u);
    // The sets must be equal, so a star that goes missing fails the test, and so does a known miss
    // that the catalogue has gained. kBundledMisses has to be kept in step with both files.
    EXPECT_EQ(missing, kBundledMisses);

    std::set<std::string> codes;
    for (int i = 0; i < 88; ++i) {
        const Constellation& c = list.constellations[i];
        codes.insert(c.code);
        EXPECT_GE(c.numBounds, 1) << c.name;
        EXPECT_GT(c.numLines, 0) << c.name;
        EXPECT_NE(c.labelStar, nullptr) << c.name;
    }
    // Duplicates collapse in a set, so 88 entries mean that no two constellations share a code.
    EXPECT_EQ(codes.size(), 88u);

    // The brightest star of a figure labels it; a star in another constellation's figure
    // keeps its own constellation.
    const struct {
        const char* code;
        int hd;
    } labels[] = {{"CMa", 48915}, {"Lyr", 172167}, {"Boo", 124897}, {"Tau", 29139}, {"Aql", 187642},
                  {"Cyg", 197345}, {"Vir", 116658}, {"Leo", 87901}, {"Sco", 148478}, {"Ori", 34085}};
    for (const auto& l : labels) {
        StarObj out{};
        ASSERT_EQ(list.getConstellationStarByCode(&out, l.code), 1) << l.code;
        EXPECT_EQ(out.hd, l.hd) << l.code;
    }
    // Both stars are drawn in two figures: Alpheratz also closes the square of Pegasus, and Elnath
    // also belongs to the outline of Auriga. The SHARED word in the file decides which
    // constellation marks them, whatever the file order.
    StarObj alpheratz{}, elnath{};
    ASSERT_EQ(list.getStarByHD(&alpheratz, 358), 1);
    EXPECT_STREQ(alpheratz.constellName, "Andromeda");
    ASSERT_EQ(list.getStarByHD(&elnath, 35497), 1);
    EXPECT_STREQ(elnath.constellCode, "Tau");
    StarObj uma{};
    ASSERT_EQ(list.getConstellationStarByName(&uma, "major"), 1);
    EXPECT_STREQ(uma.constellName, "Canis Major");  // the first in file order with that word
    ASSERT_EQ(list.getConstellationStarByName(&uma, "ursa"), 1);
    EXPECT_STREQ(uma.constellCode, "UMa");
}

}  // namespace
