/*
 * Checks how star catalogues are read from text, sorted into one table and looked up again, along
 * with the line reading, size modes and construction defaults this rests on. The tests write small
 * catalogues into a temporary directory, read them through a StarList and compare records, return
 * values, stderr text and the number of open descriptors. Two routes run through the code:
 * readStarObj returns the records of one file in file order, to be released with the list's
 * freeFn, while readStarFiles joins several files into the list's own table and sorts it by log
 * distance. The number scanner is held against sscanf, item by item and bit by bit. Tests that
 * need a private allocator, count or mode set it on a StarList of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/fatal.h"
#include "foundation/helpers.h"
#include "starlist/starline.h"
#include "starlist/starlist.h"
#include "testfiles.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Puts a file path and a star line into the message templates. The pattern must not be empty,
// because find would then match at every position and the loop would not end.
std::string replaceAll(std::string s, const std::string& from, const std::string& to)
{
    // The search resumes behind the text just inserted, so a replacement that contains the pattern
    // itself is not expanded again.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

const char* const kHeader = "NUM_STARS 1\nSIZE 1 16.4894\n";

// %F is the file, %L the star line with its line break.
const char* const kInvalid = "Error : Line 3 in [%F]:\n\t[%L]\n\tThis data line is of invalid data format!\n\n";

// One star line and the exact stderr text its refusal must give. The %F and %L in the text are
// filled in by the test, since the path is known only at run time.
struct LineCase {
    const char* line;
    const char* err;  // nullptr: accepted
};

const LineCase kLineCases[] = {
    {"1 2 3", nullptr},
    {"1 2 3 0.05", nullptr},
    {"1 2 3 0.05 10", kInvalid},
    {"1 2 3 0.05 10 20", kInvalid},
    {"1 2 3 0.05 10 20 30", nullptr},
    {"1 2 3 0.05 10 20 30 0.1", kInvalid},
    {"1 2 3 0.05 10 20 30 0.1 0.2", kInvalid},
    {"1 2 3 0.05 10 20 30 0.1 0.2 0.3", nullptr},
    {"1 2 3 0.05 10 20 30 0.1 0.2 0.3 0.65", nullptr},
    {"1 2 3 0.05 10 20 30 0.1 0.2 0.3 0.65 2.5", nullptr},
    {"1 2 3 0.05 10 20 30 0.1 0.2 0.3 0.65 2.5 0.5", kInvalid},
    {"1 2 3 0.05 10 20 30 0.1 0.2 0.3 0.65 2.5 0.5 0.6", kInvalid},
    // A colour without alpha: the class word is read where alpha belongs.
    {"1 2 3 0.05 10 20 30 0.1 0.2 0.3 0.65 2.5 0.5 0.6 0.7 G", kInvalid},
    {"1 2 3 0.05 10 20 30 0.1 0.2 0.3 0.65 2.5 0.5 0.6 0.7 0.9", nullptr},
    {"1 2 3 0.05 10 20 30 0.1 0.2 0.3 0.65 2.5 0.5 0.6 0.7 0.9 G8III", nullptr},
    {"1 2 3 0.05 10 20 30 0.1 0.2 0.3 0.65 2.5 0.5 0.6 0.7 0.9 DA 3.5", nullptr},
    {"1 2 3 0.05 10 20 30 0.1 0.2 0.3 0.65 2.5 0.5 0.6 0.7 0.9 K 10 III", nullptr},
    {"1 2 3 0.05 10 20 30 0.1 0.2 0.3 0.65 2.5 0.5 0.6 0.7 0.9 K 0 IV 1234", nullptr},
    {"1 2 3 0.05 10 20 30 0.1 0.2 0.3 0.65 2.5 0.5 0.6 0.7 0.9 K 0 IV 1234 5678", nullptr},
    {"1 2 3 0.05 10 20 30 0.1 0.2 0.3 0.65 2.5 0.5 0.6 0.7 0.9 K 0 IV 1234 5678  Star of  Three   Words \t ", nullptr},
    {"1 2 3 -0.05", "Error : Line 3 in [%F]:\n\t[%L]\n\tpercentage error in distance should be non-negative.\n"},
    {"1 2 3 0 0 0 0 0 0 0 0 0 1.5 1 1 1", "Error : Line 3 in [%F]\n\tThe Red Channel is out of range [0,1]\n\n"},
    {"1 2 3 0 0 0 0 0 0 0 0 0 1 -0.1 1 1", "Error : Line 3 in [%F]\n\tThe Green Channel is out of range [0,1]\n\n"},
    {"1 2 3 0 0 0 0 0 0 0 0 0 1 1 2 1", "Error : Line 3 in [%F]\n\tThe Blue Channel is out of range [0,1]\n\n"},
    {"1 2 3 0 0 0 0 0 0 0 0 0 1 1 1 -1", "Error : Line 3 in [%F]\n\tThe Alpha Channel is out of range [0,1]\n\n"},
    {"1 2 3 0 0 0 0 0 0 0 0 0 1 1 1 1 G 10.5",
     "Err (line 3): spectral number [10.500000] out of range [0,10] :\n\t[%L]"},
    {"1 2 3 0 0 0 0 0 0 0 0 0 1 1 1 1 G -1",
     "Err (line 3): spectral number [-1.000000] out of range [0,10] :\n\t[%L]"},
    {"1 2 3 0 0 0 0 0 0 0 0 0 1 1 1 1 G 2 Ia", "Err (line 3): undefined spectral sequence [I,II,III,IV,V] :\n\t[Ia]"},
    {"1 2 3 0 0 0 0 0 0 0 0 0 1 1 1 1 G 2 v", "Err (line 3): undefined spectral sequence [I,II,III,IV,V] :\n\t[v]"},
    {"1 2 3 0 0 0 0 0 0 0 0 0 1 1 1 1 G 2 VVVVVVVVVVVVVVVVVVVVVVVVVVVVVV",
     "Err (line 3): undefined spectral sequence [I,II,III,IV,V] :\n\t[VVVVVVVVVVVVVVVVVVVVVVVVVVVVVV]"},
};

}  // namespace

// Each case gets a new file and a new StarList, so a refusal cannot influence the next line. An
// accepted line must also be silent, hence the comparison with an empty stderr.
TEST(StarLine, EveryItemCountAndEveryRefusal)
{
    TempDir dir;
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.line);
        std::string file = dir.write("one.star", std::string(kHeader) + c.line + "\n");
        StarList list;
        int n = -1;
        CaptureStderr();
        StarObj* recs = list.readStarObj(file.c_str(), &n, false);
        std::string err = GetCapturedStderr();
        if (!c.err) {
            ASSERT_NE(recs, nullptr) << err;
            EXPECT_EQ(n, 1);
            EXPECT_EQ(err, "");
            // The records returned by readStarObj belong to the caller and go back through the
            // freeFn of the same list.
            list.freeFn(recs);
        } else {
            EXPECT_EQ(recs, nullptr);
            // The message quotes the line as it was read, line break included, so the break is
            // added to the case's text before the closing bracket can match.
            EXPECT_EQ(err, replaceAll(replaceAll(c.err, "%F", file), "%L", std::string(c.line) + "\n"));
        }
    }
}

// The six lines hold 3, 4, 10, 12, 17 and more than 21 items, so each record shows which fields a
// given count fills and which keep their defaults.
TEST(StarLine, FieldsOfEachItemCount)
{
    TempDir dir;
    std::string text = "NUM_STARS 6\nSIZE 2 16\n"
                       "3 4 0\n"
                       "3 4 0 0.25\n"
                       "3 4 0 0.25 10 20 30 0.1 0.2 0.3\n"
                       "3 4 0 0.25 10 20 30 0.1 0.2 0.3 0.65 100\n"
                       "3 4 0 0 0 0 0 0 0 0 0.65 100 0.1 0.2 0.3 0.4 G8III\n"
                       "3 4 0 0 0 0 0 0 0 0 0.65 1 0.1 0.2 0.3 0.4 K 10 III 1234 5678  Star of  Three   Words \t \n";
    std::string file = dir.write("fields.star", text);
    StarList list;
    int n = 0;
    StarObj* r = list.readStarObj(file.c_str(), &n, false);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(n, 6);

    // Position: file units times the scale, in 10^logunit metres, then normalised.
    EXPECT_DOUBLE_EQ(r[0].catalogPos.x, 6.0);
    EXPECT_DOUBLE_EQ(r[0].catalogPos.y, 8.0);
    EXPECT_DOUBLE_EQ(r[0].catalogPos.p, 16.0);
    // The scaled vector (6, 8, 0) has length 10. Normalising divides it by 10, giving 0.6 and 0.8,
    // and adds log10(10) = 1 to the exponent, so 16 becomes 17 and the position itself is
    // unchanged.
    EXPECT_NEAR(r[0].pos.x, 0.6, 1e-12);
    EXPECT_NEAR(r[0].pos.y, 0.8, 1e-12);
    EXPECT_NEAR(r[0].pos.p, 17.0, 1e-12);
    EXPECT_EQ(r[0].distErr, 0.0f);
    // A bare three-item position gets magnitude 0, unlike the four-item star below, which has no
    // luminosity either but comes out infinitely faint. The two defaults differ and must be kept
    // apart.
    EXPECT_EQ(r[0].absVMag, 0.0f);
    EXPECT_STREQ(r[0].spClass, "---");
    EXPECT_STREQ(r[0].lumClass, "---");
    EXPECT_STREQ(r[0].name, "---");
    EXPECT_STREQ(r[0].constellName, "---");
    EXPECT_STREQ(r[0].constellCode, "---");
    EXPECT_EQ(r[0].fileColor[3], 0.8f);
    EXPECT_EQ(r[0].hd, 0);

    // Four items or more without a luminosity: infinitely faint.
    EXPECT_EQ(r[1].distErr, 0.25f);
    EXPECT_TRUE(std::isinf(r[1].absVMag) && r[1].absVMag > 0);

    EXPECT_EQ(r[2].vel[2], 30.0);
    EXPECT_EQ(r[2].velErr[1], 0.2);
    EXPECT_EQ(r[2].bv, 0.0f);

    // lum 100 at 10^17 m: M = -5, distance 10^17 / 10^16.4894 pc.
    EXPECT_EQ(r[3].bv, 0.65f);
    EXPECT_EQ(r[3].lum, 100.0f);
    // Traced: -2.5 * log10(100) = -5, and the distance term is 5 * (17 - 16.4894 - 1) = -2.447, so
    // the stored value is about -7.447. The field therefore holds the magnitude as seen from the
    // origin at the star's distance.
    EXPECT_NEAR(r[3].absVMag, -5.0 + 5.0 * (17.0 - 16.4894 - 1.0), 1e-5);
    EXPECT_EQ(r[3].fileColor[0], 0.8f);

    EXPECT_EQ(r[4].fileColor[0], 0.1f);
    EXPECT_EQ(r[4].fileColor[3], 0.4f);
    // A class written without spaces is one word and is not taken apart: two characters of "G8III"
    // fit the field, the 8 does not reach spNum, and the luminosity class keeps its default.
    EXPECT_STREQ(r[4].spClass, "G8");
    EXPECT_EQ(r[4].spNum, 0.0f);
    EXPECT_STREQ(r[4].lumClass, "---");

    EXPECT_STREQ(r[5].spClass, "K");
    EXPECT_EQ(r[5].spNum, 10.0f);
    EXPECT_STREQ(r[5].lumClass, "III");
    EXPECT_EQ(r[5].hd, 1234);
    EXPECT_EQ(r[5].hic, 5678);
    // The name is the rest of the line, not a single word. Runs of spaces inside it survive, while
    // the blanks before it and the trailing space, tab and line break are dropped.
    EXPECT_STREQ(r[5].name, "Star of  Three   Words");
    list.freeFn(r);
}

// Overlong words are cut and do not refuse the line. The class keeps 2 of its 300 letters and the
// name 31 of its 200, each followed by a terminator, and the items after the long class word are
// still found.
TEST(StarLine, LongNamesAreCutToTheField)
{
    TempDir dir;
    std::string name(200, 'n');
    std::string file = dir.write("long.star", std::string(kHeader) + "1 0 0 0 0 0 0 0 0 0 0 1 1 1 1 1 " +
                                                  std::string(300, 'G') + " 1 V 1 2 " + name + "\n");
    StarList list;
    int n = 0;
    StarObj* r = list.readStarObj(file.c_str(), &n, false);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r[0].spClass, "GG");
    EXPECT_EQ(std::string(r[0].name), std::string(31, 'n'));
    list.freeFn(r);
}

// The fast scan must count and convert exactly like the formatted reading.
TEST(StarLine, ScanAgreesWithFormattedReading)
{
    // The lines aim at places where a hand-written scanner tends to part from sscanf: numbers that
    // touch ("1.5-2.0"), hexadecimal, incomplete exponents, infinities, a lone sign or point,
    // values that overflow or underflow, and a fraction where an integer is due.
    const char* lines[] = {
        "1 2 3",
        "  +1.5\t-2e3 .5 7",
        "1.5-2.0 3 4",
        "0x1p3 0 0",
        "1e 2 3",
        "inf nan -INF 1",
        "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 A 17.5 III +12 -34 Some name",
        "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 A x",
        "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 A 1 V 12.5 3",
        "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 A 1 V 99999999999 3",
        "1 2 +-3",
        "1,2,3",
        "1e999 0 0",
        "1. -0 .000000000000000000000001 1e22 1e23 123456789012345 1234567890123456 - 0",
        "0.1 0.2 0.3 0 0 0 0 0 0 0 16777217 0.1 1e-46 3.4028236e38 1e-40 0.5000000298023224",
        "1.00000000000000011102230246251565404236316680908203125 3.4028235e38 1e-320",
        // Many digits, leading zeros, exponents out of range, a sign on an exponent.
        "0.1000000000000000055511151231257827021181583404541015625 1e-400 1e400 00000000000000000000001.5 -0e5 "
        "1E+2 12345678901234567890123 .000000000000000000000000000001 9007199254740993 1e22 1e23 1.5e-7 "
        "3.40282356779733661637539395458142568448e38 3.4028235677973366e38 1e-45 7e-46",
        "1 2 3 4 5 6 7 8 9 10 1.00000005960464477539062500001 1.000000059604644775390625 "
        "1.0000000596046448 0.30000001192092896 1e10 1e11 G 1e1 V 1 2 n",
        // Integers at and beyond the range of %d.
        "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 A 1 V 2147483647 -2147483648 n",
        "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 A 1 V 2147483648 -2147483649 n",
        "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 A 1 V 0000000000012 +7 n",
        "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 A 1 V 12 1.5 n",
        "1 2 3 . 4",
        "- 1 2",
        "1 2 3e+ 4",
        "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 A 1e V 1 2 n",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        // Both structures are cleared first because they are compared as raw bytes. Padding and
        // items that were not reached must then be equal too, so the scanner may not leave
        // anything in a field behind the point where it stopped.
        StarLineItems a, b;
        std::memset(&a, 0, sizeof a);
        std::memset(&b, 0, sizeof b);
        int na = scanStarLine(line, &a);
        // The format is the reference for the line layout: ten doubles, six floats, a word, a
        // float, a word, two integers and the first word of the name, 22 items in all. The width
        // 511 leaves room for the terminator in a 512-byte word.
        int nb = std::sscanf(line,
                             "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %f %f %f %f %f %f %511s %f %511s %d %d %511s",
                             &b.d[0], &b.d[1], &b.d[2], &b.d[3], &b.d[4], &b.d[5], &b.d[6], &b.d[7], &b.d[8],
                             &b.d[9], &b.f[0], &b.f[1], &b.f[2], &b.f[3], &b.f[4], &b.f[5], b.spClass, &b.spNum,
                             b.lumClass, &b.hd, &b.hic, b.nameWord);
        ASSERT_EQ(na, nb);
        // Comparing bytes also tells -0 from 0 and lets a NaN equal itself, neither of which a
        // comparison with == would do.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    }
}

// Random plain and not so plain numbers in every numeric item: the same items, bit for bit.
TEST(StarLine, ScanAgreesWithFormattedReadingOnRandomNumbers)
{
    // A fixed seed gives the same sequence in each run, so a line that fails can be met again.
    seedRandom(99);
    const char* forms[] = {"%.0f", "%.1f", "%.3f", "%.6f", "%.9f", "%.17g", "%.3e", "%.8e", "%g", "%.15g", "%.16g"};
    for (int round = 0; round < 3000; ++round) {
        std::string line;
        for (int k = 0; k < 16; ++k) {
            // The exponent runs from -6 to 6, and the further random factor below moves values
            // towards zero. Together with the eleven print forms this mixes short decimals, long
            // digit strings, exponents and texts that round to 0 or -0.
            double mag = std::pow(10.0, 12 * randUnit() - 6);
            double v = (nextRandom() & 1 ? -1 : 1) * mag * randUnit();
            char num[64];
            std::snprintf(num, sizeof num, forms[nextRandom() % 11], v);
            // About one separator in three is a space, a tab and a space, so that runs of mixed
            // white space between items are covered as well.
            line += std::string(num) + (nextRandom() % 3 ? " " : " \t ");
        }
        // The fixed tail completes the line to 22 items, so the scan also has to go on correctly
        // from the last random float into the words and integers.
        line += "G 2.5 V 12 34 Name";
        StarLineItems a, b;
        std::memset(&a, 0, sizeof a);
        std::memset(&b, 0, sizeof b);
        int na = scanStarLine(line.c_str(), &a);
        int nb = std::sscanf(line.c_str(),
                             "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %f %f %f %f %f %f %511s %f %511s %d %d %511s",
                             &b.d[0], &b.d[1], &b.d[2], &b.d[3], &b.d[4], &b.d[5], &b.d[6], &b.d[7], &b.d[8],
                             &b.d[9], &b.f[0], &b.f[1], &b.f[2], &b.f[3], &b.f[4], &b.f[5], b.spClass, &b.spNum,
                             b.lumClass, &b.hd, &b.hic, b.nameWord);
        ASSERT_EQ(na, nb) << line;
        ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << line;
    }
}

// Floats halfway between two floats, and just beside: rounding through a double must not
// round twice.
TEST(StarLine, ScanAgreesWithFormattedReadingNearFloatHalfways)
{
    seedRandom(7);
    const char* forms[] = {"%.9g", "%.12g", "%.15g", "%.17g", "%.40g", "%.8e"};
    for (int round = 0; round < 3000; ++round) {
        std::string line = "1 2 3 4 5 6 7 8 9 10";
        for (int k = 0; k < 6; ++k) {
            // A float of any magnitude, the midpoint above it, and the doubles next to that.
            const float f = float(std::ldexp(1.0 + randUnit(), int(nextRandom() % 200) - 100));
            // The sum of two neighbouring floats needs 25 significant bits, so the midpoint is
            // exact in a double. Example near 1: the text 1.00000005960464477539062500001 lies
            // just above 1 + 2^-24. Rounded to a double it becomes that midpoint, and the tie then
            // goes to the even float 1.0, whereas direct rounding gives 1 + 2^-23.
            double m = (double(f) + double(std::nextafter(f, HUGE_VALF))) / 2;
            // One time in three the value moves to an adjacent double, so that the text falls
            // barely beside the tie instead of on it. The shorter print forms shift it further, to
            // either side.
            if (nextRandom() % 3 == 0)
                m = std::nextafter(m, nextRandom() & 1 ? HUGE_VAL : -HUGE_VAL);
            char num[64];
            // The longest form prints 40 significant digits. With a point, leading zeros or an
            // exponent that stays below the 64 bytes of the buffer.
            std::snprintf(num, sizeof num, forms[nextRandom() % 6], m);
            line += std::string(" ") + num;
        }
        StarLineItems a, b;
        std::memset(&a, 0, sizeof a);
        std::memset(&b, 0, sizeof b);
        int na = scanStarLine(line.c_str(), &a);
        int nb = std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %f %f %f %f %f %f", &b.d[0],
                             &b.d[1], &b.d[2], &b.d[3], &b.d[4], &b.d[5], &b.d[6], &b.d[7], &b.d[8], &b.d[9],
                             &b.f[0], &b.f[1], &b.f[2], &b.f[3], &b.f[4], &b.f[5]);
        ASSERT_EQ(na, nb) << line;
        ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << line;
    }
}

// The name starts where the scan found its first word, or by the format's rule of runs when
// the formatted reading had to decide.
TEST(StarLine, NameAfterTwentyOneItems)
{
    // The first line takes the name from where the scan stopped. In the second, sscanf's split of
    // "0x8" would put the name one word too early, so the name is found by counting 21 runs of
    // non-blank characters instead.
    const struct {
        const char* line;
        const char* name;
    } cases[] = {
        {"1 2 3 4 5 6 7 8 9 10 11 0.5 1 1 1 1 G 2 V 7 8  Two  words ", "Two  words"},
        // sscanf reads "0x8" as 0 and "x8" as the name's first word; the name is still "name".
        {"\t1 2 3 4 5 6 7 8 9 10 11 0.5 1 1 1 1 G 2 V 7 0x8 name", "name"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string file = dir.write("n.star", std::string(kHeader) + c.line + "\n");
        StarList list;
        int n = 0;
        StarObj* r = list.readStarObj(file.c_str(), &n, false);
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r[0].name, c.name);
        list.freeFn(r);
    }
}

TEST(StarFile, HeaderFaults)
{
    struct Case {
        const char* text;
        bool quiet;
        const char* err;
    } cases[] = {
        {"num_stars 1\nSIZE 1 1\n1 2 3\n", false,
         "Error : Line 1 in [%F]\n\tIdentifier [NUM_STARS] missing, is it a .star file?\n\n"},
        {"num_stars 1\nSIZE 1 1\n1 2 3\n", true, ""},
        {"", false, "Error : Line 1 in [%F]\n\tIdentifier [NUM_STARS] missing, is it a .star file?\n\n"},
        {"NUM_STARS\nSIZE 1 1\n1 2 3\n", false, "Error : Line 1 in [%F]\n\tNot enough data!\n"},
        {"NUM_STARS x\nSIZE 1 1\n1 2 3\n", true, ""},
        {"NUM_STARS -1\nSIZE 1 1\n", false,
         "Error (StarList::readStarObj) allocating memory [-368] to obj.\n"},
        {"NUM_STARS 1\nsize 1 1\n1 2 3\n", true,
         "Error : Line 2 in [%F]\n\tIdentifier [SIZE] missing, is it a .star file?\n\n"},
        {"NUM_STARS 1\n# SIZE 1 1\n1 2 3\n", false,
         "Error : Line 2 in [%F]\n\tIdentifier [SIZE] missing, is it a .star file?\n\n"},
        {"NUM_STARS 1\nSIZE\n1 2 3\n", false, "Error : Line 2 in [%F]\n\tNot enough data!\n"},
        {"NUM_STARS 1\nSIZE 1\n1 2 3\n", true, "Error : Line 2 in [%F]\n\tNot enough data!\n"},
        {"NUM_STARS 3\nSIZE 1 1\n1 2 3\n\n# end\n", false,
         "Error : Line 5 in [%F]\n\tThe file ends after 1 of its 3 star lines!\n\n"},
    };
    // The case with count -1 expects a request of -1 * 368 bytes in its message. When a field
    // changes the size of StarObj, this stops the test with a clear reason, and the number in that
    // message must change with it.
    ASSERT_EQ(sizeof(StarObj), 368u) << "the allocation message above names the record size";
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string file = dir.write("h.star", c.text);
        StarList list;
        // 77 is a value no case would produce: a refused file must leave the caller's count as it
        // was, not set it to zero or to the number of lines read so far.
        int n = 77;
        // Descriptors are counted before the read and compared afterwards, so each of the refusal
        // paths is checked for closing its stream.
        int fds = openFdCount();
        CaptureStderr();
        StarObj* recs = list.readStarObj(file.c_str(), &n, c.quiet);
        std::string err = GetCapturedStderr();
        EXPECT_EQ(recs, nullptr);
        EXPECT_EQ(n, 77);
        EXPECT_EQ(err, replaceAll(c.err, "%F", file));
        EXPECT_EQ(openFdCount(), fds) << "a refused file must close its stream";
    }
}

// The largest single request of the reader: a header's count must not claim memory that the
// file's lines do not fill, and a table that grows keeps every record in its place.
std::size_t g_largestRequest = 0;
// Stands in for the list's allocator. It notes the largest size asked for and otherwise passes the
// request to malloc, so reading behaves as usual while being measured.
void* recordingAlloc(std::size_t bytes)
{
    g_largestRequest = std::max(g_largestRequest, bytes);
    return std::malloc(bytes);
}

TEST(StarFile, HeaderCountClaimsOnlyWhatTheLinesFill)
{
    TempDir dir;
    StarList list;
    list.allocFn = recordingAlloc;
    int n = 0;

    // The maximum is cleared right before the read under test, so that an earlier allocation
    // cannot count towards it.
    g_largestRequest = 0;
    std::string file = dir.write("huge.star", "NUM_STARS 2000000000\nSIZE 1 1\n1 2 3\n4 5 6\n");
    CaptureStderr();
    EXPECT_EQ(list.readStarObj(file.c_str(), &n, false), nullptr);
    EXPECT_EQ(GetCapturedStderr(),
              "Error : Line 4 in [" + file + "]\n\tThe file ends after 2 of its 2000000000 star lines!\n\n");
    // Taken at its word, the header would ask for 2000000000 * 368 bytes, about 736 GB. The limit
    // of 16 MiB is room for some 45000 records, which leaves the reader free to choose its first
    // block but not to follow the header.
    EXPECT_LT(g_largestRequest, std::size_t(16) << 20);

    // A count past the int range is taken as the largest int, not wrapped.
    file = dir.write("past.star", "NUM_STARS 99999999999999999999\nSIZE 1 1\n1 2 3\n");
    CaptureStderr();
    EXPECT_EQ(list.readStarObj(file.c_str(), &n, false), nullptr);
    EXPECT_EQ(GetCapturedStderr(),
              "Error : Line 3 in [" + file + "]\n\tThe file ends after 1 of its 2147483647 star lines!\n\n");

    // Star i lies at i + 1 with a unit exponent of 0, so its position tells its index. A record
    // lost, doubled or moved while the table grows would show up as a wrong distance.
    std::string text = "NUM_STARS 10000\nSIZE 1 0\n";
    for (int i = 0; i < 10000; ++i)
        text += std::to_string(i + 1) + " 0 0\n";
    file = dir.write("many.star", text);
    StarObj* r = list.readStarObj(file.c_str(), &n, true);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(n, 10000);
    // Undoing the normalisation, x * 10^p, gives back the number in the file. Steps of 997 look at
    // 11 records from index 0 to 9970, with a tolerance that grows with the value.
    for (int i = 0; i < n; i += 997)
        EXPECT_NEAR(r[i].pos.x * std::pow(10.0, r[i].pos.p), i + 1.0, 1e-6 * (i + 1)) << i;
    list.freeFn(r);
}

// A file that cannot be opened gives a null result either way; the quiet flag decides whether a
// message is printed.
TEST(StarFile, MissingFileQuietAndLoud)
{
    StarList list;
    int n = 0;
    CaptureStderr();
    EXPECT_EQ(list.readStarObj("/nonexistent/x.star", &n, true), nullptr);
    EXPECT_EQ(GetCapturedStderr(), "");
    CaptureStderr();
    EXPECT_EQ(list.readStarObj("/nonexistent/x.star", &n, false), nullptr);
    EXPECT_EQ(GetCapturedStderr(), "Err : can't read file [/nonexistent/x.star]!\n\n");
}

TEST(StarFile, EmptyCountCommentsCrLfAndLastLineWithoutBreak)
{
    TempDir dir;
    StarList list;
    int n = -1;
    // A count of 0 is a valid catalogue. The result is not null, because null means refusal, and
    // it still has to be released.
    std::string empty = dir.write("empty.star", "NUM_STARS 0\nSIZE 1 1\n");
    StarObj* r = list.readStarObj(empty.c_str(), &n, false);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(n, 0);
    list.freeFn(r);

    // A hand-edited catalogue: CR-LF, comments and blank lines between stars, no final break.
    std::string file = dir.write("edited.star", "NUM_STARS 3\r\nSIZE 1 16\r\n# first\r\n1 0 0\r\n\r\n"
                                                "   # second\r\n2 0 0 0 0 0 0 0 0 0 0 1 1 1 1 1 G 2 V 7 8 Two\r\n"
                                                "3 0 0");
    // The carriage returns must not end up in the name, blank and comment lines must not use up
    // the count of 3, and the last star must be read although the text ends without a line break.
    r = list.readStarObj(file.c_str(), &n, false);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(r[1].name, "Two");
    EXPECT_NEAR(r[2].pos.p, 16.0 + std::log10(3.0), 1e-12);
    list.freeFn(r);
}

// The third argument of 1 puts the Sun into the table as record 0. numStars counts it and
// getNumStars does not, so valid indices for getStar run from 0 to getNumStars() inclusive.
TEST(StarFiles, SunAloneIsRecordZero)
{
    StarList list;
    CaptureStderr();
    ASSERT_EQ(list.readStarFiles(0, nullptr, 1, false), 1);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(list.numStars, 1);
    EXPECT_EQ(list.getNumStars(), 0);
    StarObj s;
    ASSERT_EQ(list.getStar(&s, 0), 1);
    EXPECT_STREQ(s.name, "Sun");
    EXPECT_EQ(s.pos.p, 11.0);
    EXPECT_EQ(s.absVMag, -26.75f);
    EXPECT_EQ(s.bv, 0.63f);
    EXPECT_STREQ(s.spClass, "G");
    EXPECT_STREQ(s.lumClass, "V");
    EXPECT_STREQ(s.constellCode, "");
    // Luminosity of absolute magnitude 4.8 (10^-0.4 M), from the apparent one at 10^11 m.
    EXPECT_NEAR(s.lum / std::pow(10.0, -0.4 * (-26.75 - 5.0 * (11.0 - 16.4894 - 1.0))), 1.0, 1e-5);
    // The Sun carries catalogue number 0, so searching for 0 finds it.
    EXPECT_EQ(list.getStarByHD(&s, 0), 1);
    EXPECT_STREQ(s.name, "Sun");
    StarObj untouched;
    // The byte pattern makes any write visible: a failed lookup, by index on either side of the
    // table or by an unknown number, must leave the caller's record untouched.
    std::memset(&untouched, 0x5a, sizeof untouched);
    StarObj probe = untouched;
    EXPECT_EQ(list.getStar(&probe, 1), -1);
    EXPECT_EQ(list.getStar(&probe, -1), -1);
    EXPECT_EQ(list.getStarByHD(&probe, 12345), -1);
    EXPECT_EQ(std::memcmp(&probe, &untouched, sizeof probe), 0);
}

TEST(StarFiles, SunStaysFirstAndLaterFileWinsTies)
{
    TempDir dir;
    // Star "near" lies nearer than the Sun's entry (10^10 m < 10^11 m); star "tie" of the first
    // file and star "tie2" of the second share a distance.
    std::string a = dir.write("a.star", "NUM_STARS 3\nSIZE 1 10\n5 0 0 0 0 0 0 0 0 0 0 1 1 1 1 1 G 2 V 1 1 far\n"
                                        "0 2 0 0 0 0 0 0 0 0 0 1 1 1 1 1 G 2 V 2 2 tie\n"
                                        "1 0 0 0 0 0 0 0 0 0 0 1 1 1 1 1 G 2 V 3 3 near\n");
    std::string b = dir.write("b.star", "NUM_STARS 2\nSIZE 1 10\n0 0 2 0 0 0 0 0 0 0 0 1 1 1 1 1 G 2 V 4 4 tie2\n"
                                        "10 0 0 0 0 0 0 0 0 0 0 1 1 1 1 1 G 2 V 5 5 sun-distance\n");
    // The file list is taken as an array of char*, hence the casts. The strings a and b own the
    // text and have to outlive the call.
    std::vector<char*> names = {const_cast<char*>(a.c_str()), const_cast<char*>(b.c_str())};
    StarList list;
    CaptureStderr();
    ASSERT_EQ(list.readStarFiles(2, names.data(), 1, false), 1);
    EXPECT_EQ(GetCapturedStderr(), "    3 star objects from [" + a + "]\n    2 star objects from [" + b + "]\n");
    ASSERT_EQ(list.numStars, 6);
    // With unit exponent 10 the log distances are 10 for near, 10.301 for both ties, 10.699 for
    // far and 11 for the last star, equal to the Sun's. The Sun is first in spite of that, so it
    // is kept out of the ordering, and tie2 precedes tie because its file was read later.
    const char* order[] = {"Sun", "near", "tie2", "tie", "far", "sun-distance"};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(list.stars[i].name, order[i]) << i;
}

TEST(StarFiles, RefusedFileLeavesEarlierRecords)
{
    TempDir dir;
    // This star has a velocity and a luminosity, so the derived fields checked below would not be
    // zero if they had been computed and kept.
    std::string good = dir.write("good.star", "NUM_STARS 1\nSIZE 1 16\n1 0 0 0.1 10 20 30 0 0 0 0.5 2\n");
    std::string bad = dir.write("bad.star", "NUM_STARS 2\nSIZE 1 16\n1 0 0\n1 0 0 1 1\n");
    std::vector<char*> names = {const_cast<char*>(good.c_str()), const_cast<char*>(bad.c_str())};
    StarList list;
    int fds = openFdCount();
    CaptureStderr();
    EXPECT_EQ(list.readStarFiles(2, names.data(), 1, false), -1);
    std::string err = GetCapturedStderr();
    EXPECT_NE(err.find("This data line is of invalid data format!"), std::string::npos);
    // The Sun and the star of the first file stay in the table, although the call as a whole
    // returns -1. The second file contributes nothing, not even its valid first line.
    EXPECT_EQ(list.numStars, 2);
    // Nothing derived stays on the good file's star, though the reader sets some of it.
    const StarObj& s = list.stars[1];
    EXPECT_EQ(s.relAbsMag, 0.0f);
    EXPECT_EQ(s.relLum, 0.0f);
    EXPECT_EQ(s.velM.x, 0.0);
    EXPECT_EQ(s.velM.y, 0.0);
    EXPECT_EQ(s.velM.z, 0.0);
    EXPECT_EQ(openFdCount(), fds);
}

// Each star stores its place in the file as its hd number, which makes the order of equal
// distances visible. For 2 1 2 1 3 3 2 the table must read 1 3 0 2 6 4 5. The empty order checks
// that a file of no stars, without the Sun, still succeeds.
TEST(StarFiles, SortsAnyOrderKeepingEqualDistancesInFileOrder)
{
    TempDir dir;
    // Descending, ascending and shuffled files of distinct distances, and runs of equal ones.
    std::vector<std::vector<int>> orders = {{}, {5}, {9, 8, 7, 6, 5, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9},
                                            {3, 9, 1, 7, 5, 2, 8, 4, 6}, {2, 1, 2, 1, 3, 3, 2}};
    for (const auto& order : orders) {
        std::string text = "NUM_STARS " + std::to_string(order.size()) + "\nSIZE 1 16\n";
        for (std::size_t i = 0; i < order.size(); ++i)
            text += std::to_string(order[i]) + " 0 0 0 0 0 0 0 0 0 0 1 1 1 1 1 G 2 V " + std::to_string(i) +
                    " 0 s\n";
        std::string file = dir.write("s.star", text);
        char* names[] = {const_cast<char*>(file.c_str())};
        StarList list;
        CaptureStderr();
        ASSERT_EQ(list.readStarFiles(1, names, 0, false), 1);
        GetCapturedStderr();
        std::vector<int> idx(order.size());
        for (std::size_t i = 0; i < idx.size(); ++i)
            idx[i] = int(i);
        std::stable_sort(idx.begin(), idx.end(), [&](int x, int y) { return order[x] < order[y]; });
        ASSERT_EQ(list.numStars, int(order.size()));
        for (std::size_t i = 0; i < idx.size(); ++i)
            EXPECT_EQ(list.stars[i].hd, idx[i]);
    }
}

// A file far out of order, with runs of equal distances, distances on both sides of a power of
// two, a zero position and undefined distances: the table is in the order of a stable sort of
// the records as read, an undefined distance last.
TEST(StarFiles, LargeShuffledFileSortsLikeAStableSortOfItsRecords)
{
    TempDir dir;
    seedRandom(5);
    const int n = 5000;
    std::string text = "NUM_STARS " + std::to_string(n) + "\nSIZE 1 15\n";
    for (int i = 0; i < n; ++i) {
        // About one star in a hundred has an undefined position and another one a zero position.
        // Nearly half take a whole number from 1 to 40, which among 5000 stars makes long runs of
        // equal distances, and the rest are spread up to 400.
        const unsigned pick = nextRandom() % 100;
        std::string x = pick == 0 ? "nan" : pick == 1 ? "0" : pick < 50 ? std::to_string(1 + nextRandom() % 40)
                                                                          : std::to_string(randUnit() * 400);
        text += x + " 0 0 0 0 0 0 0 0 0 0 1 1 1 1 1 G 2 V " + std::to_string(i) + " 0 s\n";
    }
    std::string file = dir.write("big.star", text);
    StarList list;
    int count = 0;
    CaptureStderr();
    // The file is first read by readStarObj, which keeps file order, so the expected order comes
    // from the very distances the sort will see. Computing them here instead could differ in the
    // last bit and change which stars are equal.
    StarObj* asRead = list.readStarObj(file.c_str(), &count, false);
    ASSERT_NE(asRead, nullptr);
    ASSERT_EQ(count, n);
    std::vector<int> idx(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        idx[std::size_t(i)] = i;
    // A NaN compares false with everything, which would break the ordering std::stable_sort
    // requires. Mapped to infinity it sorts last, and several of them stay in file order.
    auto key = [&](int i) { return std::isnan(asRead[i].pos.p) ? HUGE_VAL : asRead[i].pos.p; };
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return key(a) < key(b); });
    list.freeFn(asRead);
    char* names[] = {const_cast<char*>(file.c_str())};
    ASSERT_EQ(list.readStarFiles(1, names, 0, false), 1);
    GetCapturedStderr();
    ASSERT_EQ(list.numStars, n);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(list.stars[i].hd, idx[std::size_t(i)]) << i;
}

TEST(StarFiles, FindByLogDistance)
{
    StarList list;
    StarObj recs[9];
    std::memset(recs, 0, sizeof recs);
    CaptureStderr();
    // An empty table has no index to return, so the search reports it and gives -1.
    EXPECT_EQ(list.findStarByLogDistance(1.0, recs, 0), -1);
    EXPECT_EQ(GetCapturedStderr(), "Error index found 0\n");
    recs[0].pos.p = 5;
    for (double key : {-100.0, 5.0, 100.0})
        EXPECT_EQ(list.findStarByLogDistance(key, recs, 1), 0);
    // Every table size up to 9 and keys below, on, between and above the values: the search
    // stops at i with v[i-1] <= key <= v[i] (i = 0 below all, n - 1 above all).
    for (int n = 2; n <= 9; ++n) {
        for (int i = 0; i < n; ++i)
            recs[i].pos.p = 10.0 + i;
        for (double key = 8.5; key <= 10.0 + n + 1; key += 0.5) {
            int i = list.findStarByLogDistance(key, recs, n);
            ASSERT_GE(i, 0);
            ASSERT_LT(i, n);
            EXPECT_TRUE(i == 0 || recs[i - 1].pos.p <= key) << n << " " << key;
            EXPECT_TRUE(i == n - 1 || key <= recs[i].pos.p) << n << " " << key;
            // A key strictly between two values has a single right answer, the upper neighbour:
            // 10.5 lies between 10 and 11 and gives ceil(10.5) - 10 = 1. A key equal to a value
            // may give either of two indices under the conditions above, so it is left out here.
            if (key != std::floor(key) && key > 10.0 && key < 9.0 + n) {
                EXPECT_EQ(i, int(std::ceil(key)) - 10) << n << " " << key;
            }
        }
    }
}

// The table is the Sun at 11 followed by stars at 12, 14, 16, 18 and 20, indices 0 to 5. Both
// limits are inclusive: 14 to 18 gives 2 to 4. A range that misses all stars yields last below
// first, as with 11.5 (1, 0) or 0 to 5 (0, -1), but one beyond the far end gives the last star, 5
// and 5.
TEST(StarFiles, ZRangeIndexAndBucketCapacity)
{
    TempDir dir;
    std::string text = "NUM_STARS 5\nSIZE 1 0\n";
    for (int i = 1; i <= 5; ++i)
        text += "1e" + std::to_string(10 + 2 * i) + " 0 0\n";  // log distances 12, 14, ..., 20
    std::string file = dir.write("z.star", text);
    char* names[] = {const_cast<char*>(file.c_str())};
    StarList list;
    CaptureStderr();
    ASSERT_EQ(list.readStarFiles(1, names, 1, false), 1);
    GetCapturedStderr();
    struct {
        double min, max;
        int first, last;
    } cases[] = {
        {10, 25, 0, 5}, {13, 17, 2, 3}, {14, 18, 2, 4}, {0, 5, 0, -1}, {30, 40, 5, 5}, {11, 11, 0, 0}, {11.5, 11.5, 1, 0},
    };
    for (auto& c : cases) {
        list.params.zRange_selection = RangeSelection{1, c.min, c.max};
        list.updateZRangeIndex();
        EXPECT_EQ(list.zFirst, c.first) << c.min << " " << c.max;
        EXPECT_EQ(list.zLast, c.last) << c.min << " " << c.max;
    }
    EXPECT_EQ(list.bucketCapacity, 16);
    // The expected values fit one bucket place per 20 stars, rounded down and held between 16 and
    // 256: 339 / 20 is 16, 340 / 20 is 17, 5119 / 20 is 255, and 100000 stops at 256. The pairs
    // sit right at the steps, where a change of rounding would show.
    for (auto [n, cap] : {std::pair{339, 16}, {340, 17}, {5119, 255}, {5120, 256}, {100000, 256}}) {
        list.numStars = n;
        list.allocBuckets();
        EXPECT_EQ(list.bucketCapacity, cap) << n;
    }
    // The table still holds 6 records; the larger counts served the capacity check alone. The true
    // count is put back so that nothing running later, destruction included, sees stars beyond the
    // end.
    list.numStars = 6;
}

TEST(StarList, ResetPtSizeModes)
{
    TempDir dir;
    std::string file = dir.write("l.star", "NUM_STARS 2\nSIZE 1 16\n1 0 0 0 0 0 0 0 0 0 0 4\n2 0 0 0 0 0 0 0 0 0 0 8\n");
    char* names[] = {const_cast<char*>(file.c_str())};
    StarList list;
    CaptureStderr();
    ASSERT_EQ(list.readStarFiles(1, names, 0, false), 1);
    GetCapturedStderr();
    // A new list is in mode 2, where luminosities are relative to the fixed refLum of 200000. The
    // scaling is already in place after readStarFiles, without a separate call.
    EXPECT_EQ(list.stars[1].relLum, 8.0f / 200000.0f);
    EXPECT_EQ(list.stars[0].relAbsMag, -2.5f * std::log10(4.0f));
    list.rescaleMode = 1;
    // Mode 1 measures against the brightest star of the table instead: 4 / 8 = 0.5 and 8 / 8 = 1.
    // Changing the mode has its effect when resetPtSize runs.
    list.resetPtSize();
    EXPECT_EQ(list.stars[0].relLum, 0.5f);
    EXPECT_EQ(list.stars[1].relLum, 1.0f);
    list.rescaleMode = 3;
    // An unknown mode ends the process with exit code 1. EXPECT_EXIT runs the call in a child
    // process, so the test program survives it, and the pattern is a regular expression, hence the
    // escaped brackets.
    EXPECT_EXIT(list.resetPtSize(), testing::ExitedWithCode(1), "Err : resetPtSize\\(\\) : something's wrong!");
}

TEST(StarList, ConstructionDefaults)
{
    StarList list;
    EXPECT_EQ(list.ptFaint, 0.05f);
    EXPECT_EQ(list.ptLarge, 16);
    EXPECT_EQ(list.rescaleMode, 2);
    EXPECT_EQ(list.refLum, 200000.0f);
    EXPECT_EQ(list.sizeBias, 9.7f);
    EXPECT_EQ(list.sphwarpAngleFrm, 90.0);
    EXPECT_STREQ(list.spClassNames[7], "Other");
    EXPECT_EQ(list.gammaTable[0], 0);
    EXPECT_EQ(list.gammaTable[255], 255);
    // Factor 255.99 instead of 256 keeps the top entry at 255, inside a byte. Entry 128 comes to
    // 255.99 * 0.759, which is cut to 194.
    EXPECT_EQ(list.gammaTable[128], int(255.99 * std::pow(128 / 255.0, 0.4)));
    // The boundary sphere: light-travel distance since 1950, some 75 years or more.
    EXPECT_GT(list.skyLogDist, std::log10(74 * 9.461e15));
    // The distance grows with the current date, so it is checked against wide limits of 74 and 200
    // light years, at 9.461e15 metres each, and not against a fixed value.
    EXPECT_LT(list.skyLogDist, std::log10(200 * 9.461e15));
    EXPECT_EQ(list.params.starAtYear, 1991);
    EXPECT_EQ(list.params.zRange_selection.max, 25.0);
    EXPECT_EQ(list.params.Sptype_selection.range[4][0], -1.0f);
    EXPECT_EQ(list.params.texParaMinFilter, GLenum(GL_LINEAR_MIPMAP_LINEAR));
    list.updatePtTables();
    // The thresholds are in units of 1/1024: 0.05 * 1024 = 51.2 is cut to 51, and the large size
    // enters squared, 16 * 16 * 1024 = 262144. They are checked after updatePtTables, which has to
    // run again whenever ptFaint or ptLarge changes.
    EXPECT_EQ(list.faintThreshold, 51);
    EXPECT_EQ(list.largeThreshold, 262144);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(list.ditherTable[i], int(list.randomBytes[i] * 0.05f));
}

TEST(TextLines, DataLinesAndLastLineWithoutBreak)
{
    TempDir dir;
    std::string file = dir.write("t.txt", "# c\n\n  \t\nfirst  \n # c2\nlast");
    std::FILE* fp = std::fopen(file.c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    char line[kTextLineSize];
    // The counter is set once and carried on by each call, including the lines that are skipped,
    // so messages can name the true line of the file.
    int lineNo = 0;
    ASSERT_EQ(readDataLine(fp, line, &lineNo), 0);
    EXPECT_EQ(lineNo, 4);
    // readDataLine leaves the blanks and the break at the end of the line, so the caller trims
    // them before comparing.
    trimTrailingSpace(line);
    EXPECT_STREQ(line, "first");
    ASSERT_EQ(readDataLine(fp, line, &lineNo), 0);
    EXPECT_STREQ(line, "last");
    EXPECT_EQ(lineNo, 6);
    EXPECT_EQ(readDataLine(fp, line, &lineNo), 1);
    std::fclose(fp);
    EXPECT_EQ(isCommentLine("  # x"), 1);
    // A blank line is not a comment, so code that skips both has to ask both questions.
    EXPECT_EQ(isCommentLine("   "), 0);
    EXPECT_EQ(isBlankLine(" \t\r\v\f"), 1);
    EXPECT_EQ(isBlankLine(" x"), 0);
}
