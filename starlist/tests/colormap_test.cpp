/*
 * Exercises the two colour tables, one indexed by B-V and one by spectral type, first through
 * their read, look-up and free functions and then through StarList. Small table files are written
 * to a temporary directory, read back, and looked up at chosen points, while refused files are
 * checked by their exact stderr text. The StarList tests load a tiny catalogue first, then a map,
 * and read the resulting mapColor of the stars. One test compares the filling of unknown spectral
 * colours with a slow reference scan, and the last covers the choice between maps and loading a
 * map before the catalogue.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/helpers.h"
#include "starlist/starlist.h"
#include "testfiles.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

void expectColor(ColorRGBA c, float r, float g, float b, float a)
{
    EXPECT_NEAR(c.r, r, 1e-6);
    EXPECT_NEAR(c.g, g, 1e-6);
    EXPECT_NEAR(c.b, b, 1e-6);
    EXPECT_NEAR(c.a, a, 1e-6);
}

// Gathers the star's four stored floats into a ColorRGBA, so that expectColor and colorsEqual can
// be used on them.
ColorRGBA mapColor(const StarObj& s)
{
    return ColorRGBA{s.mapColor[0], s.mapColor[1], s.mapColor[2], s.mapColor[3]};
}

// One star per (bv, spectral class, number) at increasing distances.
void loadStars(StarList& list, TempDir& dir, const std::vector<std::pair<float, std::string>>& stars)
{
    // The x coordinate i + 1 grows with the index, so the records are written in order of distance
    // and a test can address its i-th star as list.stars[i]. A test that needs another table order
    // has to change the order of its list, not the coordinates.
    std::string text = "NUM_STARS " + std::to_string(stars.size()) + "\nSIZE 1 16\n";
    for (std::size_t i = 0; i < stars.size(); ++i)
        text += std::to_string(i + 1) + " 0 0 0 0 0 0 0 0 0 " + std::to_string(stars[i].first) + " 1 1 1 1 1 " +
                stars[i].second + "\n";
    // The named string must outlive the read, because names[] points into its buffer. The cast is
    // there because readStarFiles takes non-const char pointers.
    std::string file = dir.write("c.star", text);
    char* names[] = {const_cast<char*>(file.c_str())};
    // The load report is captured and dropped to keep it out of the test log. A capture must be
    // closed before the next one begins, so callers start their own after this helper returns.
    CaptureStderr();
    ASSERT_EQ(list.readStarFiles(1, names, 0, false), 1);
    GetCapturedStderr();
}

// The comment lines and the blank line lie before, between and after the entries to show that they
// do not count as entries. Alpha differs in each entry (1, 0.5, 0), so its interpolation is tested
// too.
const char* const kBV3 = "# three entries\n3\n1 0 0 1\n\n0 1 0 0.5\n# last\n0 0 1 0";

}  // namespace

// Three entries spread evenly over B-V 0 to 2 lie one unit apart, at 0, 1 and 2. Values between
// entries are blended linearly in all four channels, values outside take the nearer end, and NaN
// takes the first entry.
TEST(ColorMapBV, LookupAtEndsMidpointsAndOutside)
{
    TempDir dir;
    std::string file = dir.write("bv.txt", kBV3);  // the last line has no line break
    ColorMapBV* map = readColorMapBVDefault(file.c_str(), 0.0f, 2.0f);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->numEntries, 3);
    EXPECT_STREQ(map->fileName, file.c_str());
    expectColor(lookupColorMapBV(map, 0.0f), 1, 0, 0, 1);
    expectColor(lookupColorMapBV(map, 1.0f), 0, 1, 0, 0.5f);
    expectColor(lookupColorMapBV(map, 2.0f), 0, 0, 1, 0);
    // Halfway between entries 0 and 1: red and green are 0.5 each, alpha is (1 + 0.5) / 2 = 0.75.
    expectColor(lookupColorMapBV(map, 0.5f), 0.5f, 0.5f, 0, 0.75f);
    // Three quarters of the way from entry 1 to entry 2: green 0.25, blue 0.75, alpha 0.25 * 0.5 +
    // 0.75 * 0 = 0.125.
    expectColor(lookupColorMapBV(map, 1.75f), 0, 0.25f, 0.75f, 0.125f);
    expectColor(lookupColorMapBV(map, -3.0f), 1, 0, 0, 1);
    expectColor(lookupColorMapBV(map, 9.0f), 0, 0, 1, 0);
    expectColor(lookupColorMapBV(map, NAN), 1, 0, 0, 1);
    freeColorMapBVDefault(map);

    // With one entry there is no interval to blend over, so its colour holds inside the range and
    // on both sides of it.
    std::string one = dir.write("one.txt", "1\n0.2 0.4 0.6 0.8\n");
    map = readColorMapBVDefault(one.c_str(), -0.4f, 2.0f);
    ASSERT_NE(map, nullptr);
    for (float bv : {-1.0f, 0.0f, 0.65f, 5.0f})
        expectColor(lookupColorMapBV(map, bv), 0.2f, 0.4f, 0.6f, 0.8f);
    freeColorMapBVDefault(map);
}

TEST(ColorMapBV, RefusedTables)
{
    TempDir dir;
    struct Case {
        const char* text;
        float start, end;
        const char* err;  // %F is the file
    } cases[] = {
        {"2\n1 0 0 1\n", 0, 2, "Err : not enough color entries in file [%F]\n"},
        {"2\n1 0 0 1\n0 1 0\n", 0, 2, "Err : color entry in line 3 of [%F] needs four numbers\n"},
        {"0\n", 0, 2, "Err : number of color entry in [%F] = 0\n      it is quite unreasonable!\n\n"},
        {"100001\n", 0, 2, "Err : number of color entry in [%F] = 100001\n      it is quite unreasonable!\n\n"},
        {"# nothing\n\n", 0, 2, "Err : number of color entry in [%F] = 0\n      it is quite unreasonable!\n\n"},
        {"many\n1 0 0 1\n", 0, 2, "Err : number of color entry in [%F] = 0\n      it is quite unreasonable!\n\n"},
        {"1\n1 0 0 1\n", 0.5f, 0.5f, "Err : B-V range of colormap [%F] is empty (start = end = 0.500000)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string file = dir.write("bad.txt", c.text);
        CaptureStderr();
        EXPECT_EQ(readColorMapBVDefault(file.c_str(), c.start, c.end), nullptr);
        std::string err = GetCapturedStderr();
        std::string expect = c.err;
        // Fills in the file name, known only once the file is written. Each expected text must
        // contain %F exactly once: one replacement is made, and without a match
        // std::string::replace throws.
        expect.replace(expect.find("%F"), 2, file);
        EXPECT_EQ(err, expect);
    }
    CaptureStderr();
    EXPECT_EQ(readColorMapBVDefault("/nonexistent/bv.txt", 0, 1), nullptr);
    EXPECT_EQ(GetCapturedStderr(), "Err : opening colormap [/nonexistent/bv.txt]\n");
}

TEST(ColorMapBV, LoadApplyAndFailedReloadKeepsTheMap)
{
    TempDir dir;
    StarList list;
    // Over the range 0 to 2 these fall on the first entry, halfway to the second, and beyond the
    // end, where the last entry holds.
    loadStars(list, dir, {{0.0f, "G 2 V"}, {0.5f, "K 1 III"}, {3.0f, "M 0 I"}});
    std::string good = dir.write("bv.txt", kBV3);
    std::string bad = dir.write("bad.txt", "4\n1 1 1 1\n");
    ASSERT_EQ(list.loadColorMapBV(good.c_str(), 0.0f, 2.0f), 1);
    EXPECT_EQ(list.params.color_map, _USE_BV_COLOR_MAP);
    EXPECT_STREQ(list.params.bv_colormap_file, good.c_str());
    EXPECT_EQ(list.params.bv_colormap_end, 2.0);
    expectColor(mapColor(list.stars[0]), 1, 0, 0, 1);
    expectColor(mapColor(list.stars[1]), 0.5f, 0.5f, 0, 0.75f);
    expectColor(mapColor(list.stars[2]), 0, 0, 1, 0);
    // The address is kept to show that the failed load below leaves the very same map object in
    // place, not an equal copy.
    ColorMapBV* before = list.bvColorMap;

    CaptureStderr();
    // Two messages are expected in this order: the reader's reason, then the loader's own line
    // naming the file.
    EXPECT_EQ(list.loadColorMapBV(bad.c_str(), 0.0f, 1.0f), -1);
    EXPECT_EQ(GetCapturedStderr(), "Err : not enough color entries in file [" + bad +
                                       "]\nErr: (loadColorMapBV) failed to load colormap [" + bad + "]\n");
    EXPECT_EQ(list.bvColorMap, before);
    EXPECT_STREQ(list.params.bv_colormap_file, good.c_str());
    // Choosing the map again recolours from the surviving table, so the blended colour of star 1
    // has to come out as before.
    EXPECT_EQ(list.setWhichColorMap(_USE_BV_COLOR_MAP), 1);
    expectColor(mapColor(list.stars[1]), 0.5f, 0.5f, 0, 0.75f);

    // A new map replaces the old one; the report names the B-V colour.
    ASSERT_EQ(list.loadColorMapBV(good.c_str(), 0.0f, 1.0f), 1);
    // The range is now 0 to 1, so the entries lie 0.5 apart and B-V 0.5 hits the middle entry
    // exactly instead of falling between two.
    expectColor(mapColor(list.stars[1]), 0, 1, 0, 0.5f);
    std::FILE* fp = std::tmpfile();
    list.printStarInfo(&list.stars[1], fp);
    // The stream was just written to, and it has to be repositioned before it can be read.
    std::rewind(fp);
    // The zero fill, together with reading one byte less than the size, keeps the text terminated
    // for strstr.
    char buf[8192] = {};
    EXPECT_GT(std::fread(buf, 1, sizeof buf - 1, fp), 0u);
    std::fclose(fp);
    EXPECT_NE(std::strstr(buf, "bv-rgba   :   0.0000   1.0000   0.0000   0.5000\n"), nullptr);
}

// Covers the parts of a type: a class of one or two letters, a number that may have a fraction,
// and a luminosity class in brackets. Colour values are held within 0 to 255 (300 becomes 255, -5
// becomes 0), and text after the closing bracket is ignored.
TEST(ColorMapSpType, ReadTypesNumbersAndLuminosityClasses)
{
    TempDir dir;
    // The last line has no line break and is an entry like the others.
    std::string file = dir.write("sp.txt", "# type x y r g b\n"
                                           "G5(V)  0.1 0.2 255 240 200\n"
                                           "B0.5(IV) 0 0 150 170 300\n\n"
                                           "DA3 0 0 -5 20 30\n"
                                           "K0(III) 0 0 255 200 100\n"
                                           "K7(III)abc 0 0 255 150 50\n"
                                           "G(VeryLongClass) 0 0 1 2 3");
    ColorMapSpType* map = readColorMapSpTypeDefault(file.c_str());
    ASSERT_NE(map, nullptr);
    // Stops the test on a wrong count, since the checks below index the entries up to 5.
    ASSERT_EQ(map->numEntries, 6);
    const SpTypeColor* e = map->entries;
    EXPECT_STREQ(e[0].spClass, "G");
    EXPECT_EQ(e[0].spNum, 5.0f);
    EXPECT_STREQ(e[0].lumClass, "V");
    EXPECT_EQ(e[0].b, 200);
    EXPECT_STREQ(e[1].spClass, "B");
    EXPECT_EQ(e[1].spNum, 0.5f);
    EXPECT_STREQ(e[1].lumClass, "IV");
    EXPECT_EQ(e[1].b, 255);
    EXPECT_STREQ(e[2].spClass, "DA");
    EXPECT_EQ(e[2].spNum, 3.0f);
    EXPECT_STREQ(e[2].lumClass, "");
    EXPECT_EQ(e[2].r, 0);
    EXPECT_EQ(e[4].spNum, 7.0f);
    // The luminosity class is cut to nine characters.
    EXPECT_STREQ(e[5].lumClass, "VeryLongC");

    // Nearest number within the class, the first entry on ties; the class must match.
    expectColor(lookupColorMapSpType(map, "K", 3.4f, "III"), 1, 200 / 255.0f, 100 / 255.0f, 1);
    // The K entries have numbers 0 and 7. 3.4 is nearer 0, 3.6 is nearer 7 (3.4 against 3.6 away),
    // and 3.5 is a tie that goes to K0, the earlier entry. Both entries are of class III, yet a
    // query with V finds them: the luminosity class does not rule an entry out.
    expectColor(lookupColorMapSpType(map, "K", 3.6f, "V"), 1, 150 / 255.0f, 50 / 255.0f, 1);
    expectColor(lookupColorMapSpType(map, "K", 3.5f, "V"), 1, 200 / 255.0f, 100 / 255.0f, 1);
    expectColor(lookupColorMapSpType(map, "DA", 9, "---"), 0, 20 / 255.0f, 30 / 255.0f, 1);
    // D does not match DA, as classes are compared whole, and the lower-case k below does not
    // match K. A class without an entry gives opaque green, the unknown colour.
    expectColor(lookupColorMapSpType(map, "D", 9, "---"), 0, 1, 0, 1);
    expectColor(lookupColorMapSpType(map, "M", 2, "V"), 0, 1, 0, 1);
    expectColor(lookupColorMapSpType(map, "---", 0, "---"), 0, 1, 0, 1);
    expectColor(lookupColorMapSpType(map, "k", 0, "III"), 0, 1, 0, 1);
    freeColorMapSpTypeDefault(map);
}

TEST(ColorMapSpType, RefusedTables)
{
    TempDir dir;
    const std::string follow = "\tplease follow [http://www.vendian.org/mncharity/dir3/starcolor/]\n";
    struct Case {
        const char* text;
        std::string err;
    } cases[] = {
        {"# none\n\n", "Err: no spectral color entry found in [%F].\n"},
        {"G5(V) 0 0 1 2 3\nK0(III) 0 0 1 2\n", "Err (line 2 in [%F]) - not enough argument.\n" + follow},
        {"\n# x\nG5 0 0 1 2 3\n", "Err (line 3 in [%F]) - format of spectral type incorrect.\n" + follow},
        {"G5(V 0 0 1 2 3\n", "Err (line 1 in [%F]) - format of spectral type incorrect.\n" + follow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string file = dir.write("bad.txt", c.text);
        CaptureStderr();
        EXPECT_EQ(readColorMapSpTypeDefault(file.c_str()), nullptr);
        std::string expect = c.err;
        expect.replace(expect.find("%F"), 2, file);
        EXPECT_EQ(GetCapturedStderr(), expect);
    }
    CaptureStderr();
    EXPECT_EQ(readColorMapSpTypeDefault("/nonexistent/sp.txt"), nullptr);
    EXPECT_EQ(GetCapturedStderr(), "Err : opening spectral colormap [/nonexistent/sp.txt]\n");
}

TEST(ColorMapSpType, UnknownColoursTakeTheNearestBV)
{
    TempDir dir;
    std::string sp = dir.write("sp.txt", "G2(V) 0 0 255 0 0\nM0(I) 0 0 0 0 255\n");
    StarList list;
    // Known: G at bv 0 (red), M at bv 2 (blue); the others have no entry. The star at 0.9 is
    // nearer G; the one at 1.05 is nearer M than G, but nearer still to the star at 0.9 once
    // that one is filled.
    loadStars(list, dir,
              {{0.0f, "G 2 V"}, {0.9f, "K 1 III"}, {1.05f, "---"}, {2.0f, "M 0 I"}, {2.5f, "K 5 V"},
               {1.0f, "A 0 V"}});
    // Unknown stars are filled one after another in table order, and a star already filled serves
    // as a source for those after it. The star at 0.9 therefore has to be settled from G and M
    // before the one at 1.05 can take its colour from it.
    ASSERT_EQ(list.loadColorMapSpType(sp.c_str()), 1);
    EXPECT_EQ(list.params.color_map, _USE_SPECTRAL_COLOR_MAP);
    EXPECT_STREQ(list.params.sp_colormap_file, sp.c_str());
    expectColor(mapColor(list.stars[0]), 1, 0, 0, 1);
    expectColor(mapColor(list.stars[1]), 1, 0, 0, 1);  // from G (0.9 < 1.1)
    expectColor(mapColor(list.stars[2]), 1, 0, 0, 1);  // from the filled star at 0.9
    expectColor(mapColor(list.stars[3]), 0, 0, 1, 1);
    expectColor(mapColor(list.stars[4]), 0, 0, 1, 1);  // from M
    // bv 1.0: 0.05 from the filled star at 1.05 (red) and 0.1 from 0.9: red.
    expectColor(mapColor(list.stars[5]), 1, 0, 0, 1);
}

TEST(ColorMapSpType, FillTieTakesTheFirstRecord)
{
    TempDir dir;
    std::string sp = dir.write("sp.txt", "G2(V) 0 0 255 0 0\nM0(I) 0 0 0 0 255\n");
    StarList list;
    // The unknown star at 1.0 lies 0.5 from both known stars: the first in table order (M at
    // 1.5) gives its colour.
    loadStars(list, dir, {{1.5f, "M 0 I"}, {1.0f, "K 0 V"}, {0.5f, "G 2 V"}});
    // Both differences are exactly 0.5, so just the table order decides. The reversed catalogue
    // below has the same stars and must give the other colour.
    ASSERT_EQ(list.loadColorMapSpType(sp.c_str()), 1);
    expectColor(mapColor(list.stars[1]), 0, 0, 1, 1);

    StarList reversed;
    loadStars(reversed, dir, {{0.5f, "G 2 V"}, {1.0f, "K 0 V"}, {1.5f, "M 0 I"}});
    ASSERT_EQ(reversed.loadColorMapSpType(sp.c_str()), 1);
    expectColor(mapColor(reversed.stars[1]), 1, 0, 0, 1);

    // Nothing known: the unknown colour stays.
    StarList none;
    loadStars(none, dir, {{0.5f, "K 0 V"}, {1.0f, "---"}});
    ASSERT_EQ(none.loadColorMapSpType(sp.c_str()), 1);
    expectColor(mapColor(none.stars[0]), 0, 1, 0, 1);
    expectColor(mapColor(none.stars[1]), 0, 1, 0, 1);
}

// The fill against a plain scan of the rule over random catalogues with many equal colour
// indices, so that ties are common.
TEST(ColorMapSpType, FillMatchesTheRuleByPlainScan)
{
    TempDir dir;
    std::string sp = dir.write("sp.txt", "G2(V) 0 0 255 0 0\nM0(I) 0 0 0 0 255\nA0(V) 0 0 0 255 0\n");
    const char* classes[] = {"G 2 V", "M 0 I", "K 0 V", "---"};
    // A fixed seed gives the same catalogues on each run, so a failure can be repeated.
    seedRandom(7);
    for (int round = 0; round < 5; ++round) {
        std::vector<std::pair<float, std::string>> stars;
        // Forty possible values, from -0.5 to 1.45 in steps of 0.05, for 300 stars: on average
        // more than seven stars share a value.
        for (int i = 0; i < 300; ++i)
            stars.push_back({float(nextRandom() % 40) * 0.05f - 0.5f, classes[nextRandom() % 4]});
        StarList list;
        loadStars(list, dir, stars);
        ASSERT_EQ(list.loadColorMapSpType(sp.c_str()), 1);

        // The reference starts from the direct look-ups and is then filled in place, so the scan
        // for star i sees the colours given to earlier stars, just as the rule demands.
        std::vector<ColorRGBA> ref(std::size_t(list.numStars));
        for (int i = 0; i < list.numStars; ++i)
            ref[std::size_t(i)] = lookupColorMapSpType(list.spColorMap, list.stars[i].spClass, list.stars[i].spNum,
                                                       list.stars[i].lumClass);
        for (int i = 0; i < list.numStars; ++i) {
            if (!colorsEqual(ref[std::size_t(i)], kUnknownColor))
                continue;
            int best = -1;
            float bestDiff = 0;
            for (int j = 0; j < list.numStars; ++j) {
                // Leaves out the star itself and stars that are still unknown. Later unknown stars
                // are skipped here, while earlier ones that were filled take part.
                if (j == i || colorsEqual(ref[std::size_t(j)], kUnknownColor))
                    continue;
                float diff = std::fabs(list.stars[i].bv - list.stars[j].bv);
                // The strict comparison keeps the first star among equal differences. With <= the
                // last one would win and ties would disagree with the rule.
                if (best < 0 || diff < bestDiff) {
                    best = j;
                    bestDiff = diff;
                }
            }
            if (best >= 0)
                ref[std::size_t(i)] = ref[std::size_t(best)];
        }
        for (int i = 0; i < list.numStars; ++i)
            EXPECT_EQ(colorsEqual(mapColor(list.stars[i]), ref[std::size_t(i)]), 1) << round << " " << i;
    }
}

// A map has to be loaded before it can be chosen, and loading one also selects it. A refused
// choice returns -1 with a message and leaves the current selection alone, as the check after the
// spectral attempt shows.
TEST(ColorMaps, ChoosingAMap)
{
    TempDir dir;
    StarList list;
    loadStars(list, dir, {{0.0f, "G 2 V"}});
    CaptureStderr();
    EXPECT_EQ(list.setWhichColorMap(_USE_BV_COLOR_MAP), -1);
    EXPECT_EQ(GetCapturedStderr(), "Err: please call loadColorMapBV to setup the BV colormap first.\n");
    std::string bv = dir.write("bv.txt", kBV3);
    ASSERT_EQ(list.loadColorMapBV(bv.c_str(), 0, 2), 1);
    CaptureStderr();
    EXPECT_EQ(list.setWhichColorMap(_USE_SPECTRAL_COLOR_MAP), -1);
    EXPECT_EQ(GetCapturedStderr(), "Err: please call loadColorMapSpType to setup the SpType colormap first.\n");
    EXPECT_EQ(list.params.color_map, _USE_BV_COLOR_MAP);
    CaptureStderr();
    EXPECT_EQ(list.setWhichColorMap(3), -1);
    EXPECT_EQ(GetCapturedStderr(),
              "Err: unknown parameter for setWhichColorMap\n"
              "     input should be _NO_COLOR_MAP, _USE_BV_COLOR_MAP, or _USE_SPECTRAL_COLOR_MAP)\n");
    EXPECT_EQ(list.setWhichColorMap(_NO_COLOR_MAP), 1);
    EXPECT_EQ(list.params.color_map, _NO_COLOR_MAP);
    CaptureStderr();
    EXPECT_EQ(list.loadColorMapSpType("/nonexistent/sp.txt"), -1);
    EXPECT_EQ(GetCapturedStderr(), "Err : opening spectral colormap [/nonexistent/sp.txt]\n"
                                   "Err: (loadColorMapSpType) failed to load colormap [/nonexistent/sp.txt]\n");
    EXPECT_EQ(list.spColorMap, nullptr);

    // A map loaded before the catalogue is applied when the catalogue is read.
    StarList early;
    // No stars exist yet, so there is nothing to colour at this point. The check below shows that
    // reading the catalogue applies the waiting map: B-V 1.0 is the middle entry.
    ASSERT_EQ(early.loadColorMapBV(bv.c_str(), 0, 2), 1);
    loadStars(early, dir, {{1.0f, "G 2 V"}});
    expectColor(mapColor(early.stars[0]), 0, 1, 0, 0.5f);
}
