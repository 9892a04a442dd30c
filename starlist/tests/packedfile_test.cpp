/*
 * Packs plain star catalogues and colour tables into containers in a temporary directory, reads
 * both copies through the same readers and compares what comes back. load() gathers the return
 * value, the stderr text and the star table of one read, so that two reads can be set side by
 * side. The damage test goes the other way: it alters the bytes of a good container and expects
 * the reader's error path, with no table, an untouched count and no descriptor left open. pack()
 * has to run first, since the tests make their containers themselves.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/deflatezip.h"
#include "starlist/starlist.h"
#include "testfiles.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Catalogues and colour tables stored in the "EZ" container read exactly like the plain files;
// a damaged container is a file that cannot be read.
namespace {

// A file that cannot be opened gives an empty string rather than a failure; the catalogue tests
// notice it through their own checks on the prefix or the size.
std::string readAll(const std::string& path)
{
    std::string s;
    if (std::FILE* fp = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, fp)) > 0;)
            s.append(buf, n);
        std::fclose(fp);
    }
    return s;
}

// Packs the file at plain into a container at packed.
void pack(const std::string& plain, const std::string& packed)
{
    // A failed ASSERT leaves pack() but not the test that called it, so the caller carries on and
    // fails at its own later checks.
    std::FILE* in = std::fopen(plain.c_str(), "rb");
    std::FILE* out = std::fopen(packed.c_str(), "wb");
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_GT(PackFromFile(out, in), 6);
    std::fclose(in);
    // Closing flushes the buffered container; a reader that opens it by path before this could see
    // it cut short.
    std::fclose(out);
}

struct Loaded {
    int result;
    std::string err;
    std::vector<StarObj> table;
};

Loaded load(const std::string& file)
{
    StarList list;
    char* names[] = {const_cast<char*>(file.c_str())};
    CaptureStderr();
    Loaded r;
    r.result = list.readStarFiles(1, names, 1, false);
    r.err = GetCapturedStderr();
    // The records are copied out because list goes out of scope on return.
    r.table.assign(list.stars, list.stars + list.numStars);
    return r;
}

}  // namespace

TEST(PackedFiles, CatalogueReadsLikeThePlainFile)
{
    TempDir dir;
    // Many chunks (the bundled catalogue), and one: every record the same to the bit.
    for (const std::string& plain :
         {std::string(KEL_SOURCE_DIR) + "/data/stardata/naked-eye.star", dataPath("real_stars.star")}) {
        SCOPED_TRACE(plain);
        const std::string packed = dir.path() + "/packed.star";
        pack(plain, packed);
        // Without this check a plain copy would pass everything below and prove nothing about
        // containers.
        ASSERT_EQ(readAll(packed).substr(0, 2), "EZ");
        const Loaded a = load(plain), b = load(packed);
        ASSERT_EQ(a.result, 1) << a.err;
        ASSERT_EQ(b.result, 1) << b.err;
        // Two empty tables would compare equal, so a minimum size is required before the byte
        // comparison.
        ASSERT_GT(a.table.size(), 10u);
        ASSERT_EQ(a.table.size(), b.table.size());
        EXPECT_EQ(std::memcmp(a.table.data(), b.table.data(), a.table.size() * sizeof(StarObj)), 0);
        // The message may differ in the path alone: "   12 star objects from [plain path]" has to
        // become "   12 star objects from [packed path]".
        EXPECT_EQ(b.err, a.err.substr(0, a.err.find('[')) + "[" + packed + "]\n");
    }
}

TEST(PackedFiles, DamagedContainerIsUnreadable)
{
    TempDir dir;
    const std::string plain = std::string(KEL_SOURCE_DIR) + "/data/stardata/naked-eye.star";
    const std::string good = dir.path() + "/good.star";
    pack(plain, good);
    const std::string bytes = readAll(good);
    // Keeps the altered range 1000 to 1099 inside the data, and the halved copy at 1000 bytes or
    // more.
    ASSERT_GT(bytes.size(), 2000u);

    struct Damage {
        const char* what;
        std::string bytes;
    };
    std::string flipped = bytes;
    // XOR with a non-zero value is certain to change each of the 100 bytes, whatever they held.
    for (std::size_t at = 1000; at < 1100; ++at)
        flipped[at] = char(flipped[at] ^ 0x5a);
    std::string counted = bytes;
    counted[2] = '\x7f';  // a chunk count far beyond the file
    const Damage damages[] = {
        {"deflate data changed", flipped},
        {"cut short", bytes.substr(0, bytes.size() / 2)},
        {"chunk count", counted},
        {"magic alone", "EZ"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        const std::string file = dir.write("damaged.star", d.bytes);
        StarList list;
        // An arbitrary mark: a failed read must leave the caller's count as it was.
        int n = 77;
        // Counted before the capture starts and again after it ends, because capturing stderr
        // holds descriptors of its own.
        const int fds = openFdCount();
        CaptureStderr();
        EXPECT_EQ(list.readStarObj(file.c_str(), &n, false), nullptr);
        const std::string err = GetCapturedStderr();
        EXPECT_EQ(n, 77);
        const std::string tail = "Err : can't read file [" + file + "]!\n\n";
        // Without this the subtraction below would wrap around for a short message.
        ASSERT_GE(err.size(), tail.size());
        EXPECT_EQ(err.substr(err.size() - tail.size()), tail);
        EXPECT_EQ(openFdCount(), fds);

        char* names[] = {const_cast<char*>(file.c_str())};
        CaptureStderr();
        EXPECT_EQ(list.readStarFiles(1, names, 1, false), -1);
        GetCapturedStderr();
    }
}

TEST(PackedFiles, ColourTablesReadLikeThePlainFiles)
{
    TempDir dir;
    // The B-V table opens in text mode, the spectral table in binary mode; CR-LF line ends
    // arrive with their CR from a container and read the same.
    const std::string bv = std::string(KEL_SOURCE_DIR) + "/data/stardata/bvcolor.txt";
    const std::string bvPacked = dir.path() + "/bv.ez";
    pack(bv, bvPacked);
    ColorMapBV* a = readColorMapBVDefault(bv.c_str(), -0.4f, 2.0f);
    ColorMapBV* b = readColorMapBVDefault(bvPacked.c_str(), -0.4f, 2.0f);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The counts must agree first, or the comparison could run past the end of the shorter table.
    ASSERT_EQ(a->numEntries, b->numEntries);
    EXPECT_EQ(std::memcmp(a->entries, b->entries, sizeof(ColorRGBA) * std::size_t(a->numEntries)), 0);
    freeColorMapBVDefault(a);
    freeColorMapBVDefault(b);

    const std::string sp = dir.write("sp.txt", "# type x y r g b\r\nG5(V) 0.1 0.2 255 240 200\r\n\r\n"
                                               "B0.5(IV) 0 0 150 170 300\r\nDA3 0 0 -5 20 30\r\n");
    const std::string spPacked = dir.path() + "/sp.ez";
    pack(sp, spPacked);
    ColorMapSpType* c = readColorMapSpTypeDefault(sp.c_str());
    ColorMapSpType* d = readColorMapSpTypeDefault(spPacked.c_str());
    ASSERT_NE(c, nullptr);
    ASSERT_NE(d, nullptr);
    // The text holds one comment, one blank line and three records, so 3 shows that the first two
    // are skipped in both copies.
    ASSERT_EQ(c->numEntries, 3);
    ASSERT_EQ(d->numEntries, 3);
    for (int i = 0; i < 3; ++i) {
        const SpTypeColor &x = c->entries[i], &y = d->entries[i];
        EXPECT_EQ(std::string(x.spClass) + "/" + x.lumClass, std::string(y.spClass) + "/" + y.lumClass);
        // The input includes 300 and -5 as colour values; the test asks that both copies give the
        // same result for them, not what that result is.
        EXPECT_EQ(x.spNum, y.spNum);
        EXPECT_EQ(x.r, y.r);
        EXPECT_EQ(x.g, y.g);
        EXPECT_EQ(x.b, y.b);
    }
    freeColorMapSpTypeDefault(c);
    freeColorMapSpTypeDefault(d);

    // A damaged table is one that cannot be opened.
    const std::string cut = dir.write("cut.ez", readAll(bvPacked).substr(0, 40));
    CaptureStderr();
    EXPECT_EQ(readColorMapBVDefault(cut.c_str(), -0.4f, 2.0f), nullptr);
    const std::string err = GetCapturedStderr();
    const std::string tail = "Err : opening colormap [" + cut + "]\n";
    ASSERT_GE(err.size(), tail.size());
    EXPECT_EQ(err.substr(err.size() - tail.size()), tail);
}
