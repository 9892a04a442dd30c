/*
 * Tests the SGI image readers with files from netpbm and ImageMagick and with files built here
 * byte by byte. The builder turns a packed, bottom-first picture into separate channel rows,
 * stores them verbatim or run-length coded, and puts a header in front. It is first checked
 * against netpbm, and then used to make grey-alpha files and files with one precise defect.
 * Readers return rows bottom first, so pictures that go through a tool are flipped before
 * comparing. The last test replaces the allocator and fails each allocation in turn.
 */
#include "foundation/sgi.h"

#include "imagefiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace imagetest;

// ---- SGI files made by the test itself, for the cases the tools never write ----

void put16(Bytes& b, size_t at, unsigned v)
{
    // High byte first, as the format stores its numbers: 474 becomes 0x01, 0xDA.
    b[at] = static_cast<unsigned char>(v >> 8);
    b[at + 1] = static_cast<unsigned char>(v);
}

void put32(Bytes& b, size_t at, unsigned long v)
{
    // Shifts of 24, 16, 8 and 0 put the highest byte first. Wider values lose their upper bits.
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// Builds the 512-byte header; fields that are not set stay zero. Sizes are not checked, which lets
// the tests write any 16-bit value.
Bytes sgiHeader(int storage, int w, int h, int comp)
{
    Bytes b(512, 0);
    put16(b, 0, 474);
    b[2] = static_cast<unsigned char>(storage);
    b[3] = 1;
    // The number of dimensions: 2 for a single channel, 3 once there are several.
    put16(b, 4, comp == 1 ? 2 : 3);
    put16(b, 6, w);
    put16(b, 8, h);
    put16(b, 10, comp);
    put32(b, 16, 255);
    return b;
}

// Channel z of row y (bottom first) of a packed picture stored bottom first.
Bytes channelRow(const Bytes& p, int w, int comp, int y, int z)
{
    Bytes row(w);
    // Steps over whole pixels and picks one sample: with w = 9 and comp = 3, row 1, column 2,
    // channel 1 is byte (9 + 2) * 3 + 1 = 34.
    for (int x = 0; x < w; ++x)
        row[x] = p[(static_cast<size_t>(y) * w + x) * comp + z];
    return row;
}

// Runs of three or more equal bytes as repeat packets, the rest as literal packets, then the
// end packet.
Bytes encodeRow(const Bytes& row)
{
    // Example: 5 5 5 7 8 becomes 0x03 5, then 0x82 7 8, then 0. The high bit marks a literal
    // packet and the low seven bits hold the count, hence the limit of 127 for both kinds.
    Bytes out;
    size_t i = 0;
    while (i < row.size()) {
        size_t run = 1;
        while (i + run < row.size() && row[i + run] == row[i] && run < 127)
            ++run;
        if (run >= 3) {
            out.push_back(static_cast<unsigned char>(run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        size_t n = 0;
        auto runStarts = [&](size_t k) {
            return k + 2 < row.size() && row[k] == row[k + 1] && row[k] == row[k + 2];
        };
        // Takes at least one byte each time, because a run starting at i itself was handled above;
        // so the outer loop cannot stall.
        while (i + n < row.size() && n < 127 && !runStarts(i + n))
            ++n;
        out.push_back(static_cast<unsigned char>(0x80 | n));
        out.insert(out.end(), row.begin() + i, row.begin() + i + n);
        i += n;
    }
    out.push_back(0);
    return out;
}

// The channels are stored one after the other, not interleaved: all rows of channel 0, then all
// rows of channel 1, and so on.
Bytes sgiVerbatim(const Bytes& bottomFirst, int w, int h, int comp)
{
    Bytes b = sgiHeader(0, w, h, comp);
    for (int z = 0; z < comp; ++z)
        for (int y = 0; y < h; ++y) {
            const Bytes row = channelRow(bottomFirst, w, comp, y, z);
            b.insert(b.end(), row.begin(), row.end());
        }
    return b;
}

// Stored rows given directly (entry y + z * h), so that a test can damage one.
Bytes sgiRleRows(const std::vector<Bytes>& rows, int w, int h, int comp)
{
    // Needs h * comp rows. The header is followed by two tables with n four-byte entries each,
    // offsets first and lengths second, and then by the row data.
    Bytes b = sgiHeader(1, w, h, comp);
    const size_t n = static_cast<size_t>(h) * comp;
    b.resize(512 + 8 * n, 0);
    for (size_t i = 0; i < n; ++i) {
        // Must come before the insert, while the size of b is still the place where this row will
        // start. With a single row that is 512 + 8 = 520.
        put32(b, 512 + 4 * i, b.size());
        put32(b, 512 + 4 * n + 4 * i, rows[i].size());
        b.insert(b.end(), rows[i].begin(), rows[i].end());
    }
    return b;
}

Bytes sgiRle(const Bytes& bottomFirst, int w, int h, int comp)
{
    std::vector<Bytes> rows;
    // Channel outside, row inside: this gives the order y + z * h that the tables expect.
    for (int z = 0; z < comp; ++z)
        for (int y = 0; y < h; ++y)
            rows.push_back(encodeRow(channelRow(bottomFirst, w, comp, y, z)));
    return sgiRleRows(rows, w, h, comp);
}

Bytes sgiFile(const Bytes& bottomFirst, int w, int h, int comp, bool rle)
{
    return rle ? sgiRle(bottomFirst, w, h, comp) : sgiVerbatim(bottomFirst, w, h, comp);
}

// readSgiImageRgba's expansion of a packed picture.
Bytes toRgba(const Bytes& p, int comp)
{
    Bytes out;
    // One or two channels repeat the grey value three times. Alpha comes from the second or fourth
    // channel and is 255 where there is none.
    for (size_t i = 0; i < p.size(); i += comp) {
        const unsigned char* s = &p[i];
        const bool grey = comp < 3;
        out.push_back(s[0]);
        out.push_back(grey ? s[0] : s[1]);
        out.push_back(grey ? s[0] : s[2]);
        out.push_back(comp == 2 ? s[1] : comp == 4 ? s[3] : 255);
    }
    return out;
}

struct Read {
    Bytes pixels;
    int w = -1, h = -1, comp = -1;
    bool ok = false;
};

// With rgba set there are four bytes per pixel, but comp still tells how many channels the file
// has. That is why the copy size does not use r.comp in that case.
Read readSgi(const std::string& path, bool rgba = false)
{
    Read r;
    unsigned char* p = rgba ? readSgiImageRgba(path.c_str(), &r.w, &r.h, &r.comp)
                            : readSgiImage(path.c_str(), &r.w, &r.h, &r.comp);
    if (p) {
        r.ok = true;
        r.pixels.assign(p, p + static_cast<size_t>(r.w) * r.h * (rgba ? 4 : r.comp));
        std::free(p);
    }
    return r;
}

constexpr int kW = 9, kH = 5;

// The tools' own SGI files: netpbm and ImageMagick, run-length and verbatim, grey, RGB and
// RGBA, against the picture they were made from.
TEST(SgiFiles, ToolFilesReadPixelForPixel)
{
    ScratchDir dir;
    // SRC and OUT stand for the real paths, which are filled in just before the command runs. Each
    // may appear once, as only the first match is replaced.
    struct Case {
        int comp;
        const char* name;
        std::string cmd;  // from src to out
    } cases[] = {
        {1, "netpbm grey rle", "pnmtosgi -rle SRC > OUT"},
        {1, "netpbm grey verbatim", "pnmtosgi -verbatim SRC > OUT"},
        {3, "netpbm rgb rle", "pnmtosgi -rle SRC > OUT"},
        {3, "netpbm rgb verbatim", "pnmtosgi -verbatim SRC > OUT"},
        {1, "magick grey rle", std::string(kConvert) + " SRC -compress RLE sgi:OUT"},
        {3, "magick rgb verbatim", std::string(kConvert) + " SRC -compress None sgi:OUT"},
        {4, "magick rgba rle", std::string(kConvert) + " SRC -compress RLE sgi:OUT"},
        {4, "magick rgba verbatim", std::string(kConvert) + " SRC -compress None sgi:OUT"},
    };
    for (const Case& c : cases) {
        const Bytes picture = testPicture(kW, kH, c.comp);
        const std::string src = dir.file(c.comp == 4 ? "src.pam" : "src.pnm");
        const std::string out = dir.file("out.sgi");
        // Plain PNM has no alpha channel, so four-channel pictures reach the tool as PAM.
        if (c.comp == 4)
            writeFile(src, pam(picture, kW, kH, 4));
        else
            writeFile(src, plainPnm(picture, kW, kH, c.comp));
        std::string cmd = c.cmd;
        cmd.replace(cmd.find("SRC"), 3, src);
        cmd.replace(cmd.find("OUT"), 3, out);
        ASSERT_TRUE(run(cmd)) << cmd;

        const Bytes stored = flipRows(picture, kW, kH, c.comp);  // SGI rows are bottom first
        const Read r = readSgi(out);
        ASSERT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.w, kW);
        EXPECT_EQ(r.h, kH);
        EXPECT_EQ(r.comp, c.comp) << c.name;
        EXPECT_EQ(r.pixels, stored) << c.name;
        const Read rgba = readSgi(out, true);
        ASSERT_TRUE(rgba.ok) << c.name;
        EXPECT_EQ(rgba.comp, c.comp);
        EXPECT_EQ(rgba.pixels, toRgba(stored, c.comp)) << c.name;
    }
}

// The test's own writer agrees with netpbm, so the damaged files below differ from valid
// ones only where a test damages them.
TEST(SgiFiles, TestWriterMatchesNetpbm)
{
    ScratchDir dir;
    const Bytes picture = testPicture(kW, kH, 3);
    const Bytes stored = flipRows(picture, kW, kH, 3);
    for (bool rle : {true, false}) {
        writeFile(dir.file("t.sgi"), sgiFile(stored, kW, kH, 3, rle));
        ASSERT_TRUE(
            run("sgitopnm " + dir.file("t.sgi") + " | pnmtopnm -plain > " + dir.file("t.ppm")));
        // Compared with the unflipped picture, since sgitopnm writes the top row first. The direct
        // read below returns the stored order.
        const Plain p = parsePlain(readFile(dir.file("t.ppm")));
        EXPECT_EQ(p.samples, asInts(picture.data(), picture.size()));
        EXPECT_EQ(readSgi(dir.file("t.sgi")).pixels, stored);
    }
}

// netpbm's files packed in the container read the same as the plain ones.
TEST(SgiFiles, PackedFileReadsIdentically)
{
    ScratchDir dir;
    for (const char* option : {"-rle", "-verbatim"}) {
        const Bytes picture = testPicture(kW, kH, 3);
        const std::string src = dir.file("src.ppm"), plain = dir.file("plain.sgi");
        writeFile(src, plainPnm(picture, kW, kH, 3));
        ASSERT_TRUE(run(std::string("pnmtosgi ") + option + " " + src + " > " + plain));
        ASSERT_NO_FATAL_FAILURE(pack(plain, dir.file("packed.sgi")));
        const Read a = readSgi(plain), b = readSgi(dir.file("packed.sgi"));
        ASSERT_TRUE(b.ok) << option;
        EXPECT_EQ(b.comp, 3);
        EXPECT_EQ(b.pixels, a.pixels) << option;
        EXPECT_EQ(b.pixels, flipRows(picture, kW, kH, 3)) << option;
    }
}

TEST(SgiFiles, GreyAndAlpha)
{
    ScratchDir dir;
    // Used as bottom first without a flip: no tool is involved, so the same bytes go in and come
    // out.
    const Bytes stored = testPicture(kW, kH, 2);
    for (bool rle : {true, false}) {
        writeFile(dir.file("ga.sgi"), sgiFile(stored, kW, kH, 2, rle));
        const Read r = readSgi(dir.file("ga.sgi"));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.comp, 2);
        EXPECT_EQ(r.pixels, stored);
        const Read rgba = readSgi(dir.file("ga.sgi"), true);
        ASSERT_TRUE(rgba.ok);
        EXPECT_EQ(rgba.comp, 2);
        EXPECT_EQ(rgba.pixels, toRgba(stored, 2));  // (g, g, g, a)
    }
}

TEST(SgiFiles, RunLengthPackets)
{
    ScratchDir dir;
    // Literal 1, 2, 3; 9 twice; end.
    writeFile(dir.file("row.sgi"), sgiRleRows({{0x83, 1, 2, 3, 0x02, 9, 0x00}}, 5, 1, 1));
    SgiImage* img = sgiImageOpen(dir.file("row.sgi").c_str());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->xsize, 5);
    EXPECT_EQ(img->zsize, 1);
    unsigned char out[5] = {0};
    // The arguments after the buffer are row and channel, both counted from 0. The result is 1 for
    // a decoded row and 0 for one outside the image.
    ASSERT_EQ(sgiImageGetRow(img, out, 0, 0), 1);
    EXPECT_EQ(asInts(out, 5), (std::vector<int>{1, 2, 3, 9, 9}));
    EXPECT_EQ(sgiImageGetRow(img, out, 1, 0), 0);  // no such row
    EXPECT_EQ(sgiImageGetRow(img, out, 0, 1), 0);  // no such channel
    sgiImageClose(img);
}

// Files that must be refused: the failure result and a message, no pixels, no overrun.
TEST(SgiFiles, DamagedFilesAreRefused)
{
    ScratchDir dir;
    // Small numbers that keep the table offsets easy to follow: 3 rows of 3 channels make 9
    // entries.
    const int w = 6, h = 3;
    const Bytes stored = testPicture(w, h, 3);
    const Bytes rle = sgiRle(stored, w, h, 3), verbatim = sgiVerbatim(stored, w, h, 3);
    const size_t n = h * 3;  // table entries
    // Takes its bytes by value, so each case damages a copy and the two good files stay intact.
    auto patched = [](Bytes b, const std::function<void(Bytes&)>& f) {
        f(b);
        return b;
    };
    // Fills the table with good rows and replaces only entry 4, which is row 1 of channel 1. A
    // refusal can then only be due to the row under test.
    auto oneRow = [&](const Bytes& row) {
        std::vector<Bytes> rows(n, encodeRow(channelRow(stored, w, 3, 0, 0)));
        rows[n / 2] = row;
        return sgiRleRows(rows, w, h, 3);
    };
    // Each file breaks one rule. At 512 + 4 lies the offset of the second row, at 512 + 4 * n the
    // first length. The cut at 512 + 36 + 5 falls inside the length table. The claimed 60000 *
    // 60000 * 4 is 1.44e10 bytes, more than 32 bits hold. Among the packet cases, 4 literals and 3
    // repeats give 7 samples for a width of 6, and 0x86 promises 6 bytes where 3 follow.
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"short header", Bytes(rle.begin(), rle.begin() + 10)},
        {"wrong magic", patched(rle, [](Bytes& b) { put16(b, 0, 475); })},
        {"two bytes per channel", patched(verbatim, [](Bytes& b) { b[3] = 2; })},
        {"no channels", patched(verbatim, [](Bytes& b) { put16(b, 10, 0); })},
        {"five channels", patched(rle, [](Bytes& b) { put16(b, 10, 5); })},
        {"no columns", patched(verbatim, [](Bytes& b) { put16(b, 6, 0); })},
        {"no rows", patched(rle, [](Bytes& b) { put16(b, 8, 0); })},
        {"verbatim one byte short", Bytes(verbatim.begin(), verbatim.end() - 1)},
        {"verbatim claims 60000 x 60000 x 4",
         patched(verbatim, [](Bytes& b) { put16(b, 6, 60000);
             put16(b, 8, 60000);
             put16(b, 10, 4); })},
        {"rle tables cut", Bytes(rle.begin(), rle.begin() + 512 + 4 * n + 5)},
        {"rle claims 60000 rows", patched(rle, [](Bytes& b) { put16(b, 8, 60000); })},
        {"rle last row cut", Bytes(rle.begin(), rle.end() - 1)},
        {"rle offset past the end", patched(rle, [&](Bytes& b) { put32(b, 512 + 4, 1u << 30); })},
        {"rle offset wraps", patched(rle, [&](Bytes& b) { put32(b, 512 + 4, 0xFFFFFFF0u); })},
        {"rle offset in the header", patched(rle, [&](Bytes& b) { put32(b, 512 + 4, 100); })},
        {"rle length over the row buffer",
         patched(rle, [&](Bytes& b) {
             b.resize(b.size() + 4000);  // so that only the row buffer's size is exceeded
             // Gives a length of 1537, which the 4000 added bytes keep inside the file.
             put32(b, 512 + 4 * n, w * 256 + 1);
         })},
        {"row decodes too long", oneRow({0x84, 1, 2, 3, 4, 0x03, 7, 0})},
        {"row ends early", oneRow({0x83, 1, 2, 3, 0})},
        {"literal past the stored row", oneRow({0x86, 1, 2, 3})},
        {"repeat without its byte", oneRow({0x83, 1, 2, 3, 0x03})},
        {"row without packets", oneRow({})},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("bad.sgi");
        writeFile(path, c.file);
        // Both readers must refuse the file, each with a message of its own.
        for (bool rgba : {false, true}) {
            testing::internal::CaptureStderr();
            const Read r = readSgi(path, rgba);
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_FALSE(r.ok) << c.name;
            // The prefix stops before the function name, so any function of the reader may be the
            // one to report.
            EXPECT_EQ(err.rfind("Err (", 0), 0u) << c.name << ": [" << err << "]";
        }
    }
}

// A file that cannot be opened is no damaged file: the null result is the only sign, with nothing
// printed.
TEST(SgiFiles, MissingFileIsSilent)
{
    int w, h, comp;
    testing::internal::CaptureStderr();
    EXPECT_EQ(readSgiImage("/nonexistent/x.sgi", &w, &h, &comp), nullptr);
    EXPECT_EQ(sgiImageOpen("/nonexistent/x.sgi"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The readers' pair: results come from it, everything else goes back to it, and a failure of
// any one allocation leaves nothing behind.
struct Pair {
    static std::set<void*> live;
    // allocs counts calls, including the failed one, and failAt is the number of the call to
    // refuse, from 0; -1 refuses none.
    static int allocs, failAt;
    static void* alloc(size_t n)
    {
        if (allocs++ == failAt)
            return nullptr;
        void* p = std::malloc(n ? n : 1);
        live.insert(p);
        return p;
    }
    static void release(void* p)
    {
        // Stricter than merely ignoring unknown pointers: a block from elsewhere, or one released
        // twice, fails the test. Null is accepted.
        if (p && live.erase(p))
            std::free(p);
        else if (p)
            ADD_FAILURE() << "released a block the pair did not allocate";
    }
};
std::set<void*> Pair::live;
int Pair::allocs = 0, Pair::failAt = -1;

TEST(SgiFiles, AllocationPair)
{
    ScratchDir dir;
    const Bytes stored = testPicture(kW, kH, 3);
    setImageFileAllocator(Pair::alloc, Pair::release);
    // The two storage forms are decoded differently, so both go through the whole series.
    for (bool rle : {true, false}) {
        writeFile(dir.file("p.sgi"), sgiFile(stored, kW, kH, 3, rle));
        const std::string path = dir.file("p.sgi");
        int w, h, comp;
        Pair::allocs = 0;
        Pair::failAt = -1;
        unsigned char* p = readSgiImage(path.c_str(), &w, &h, &comp);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Pair::live, std::set<void*>{p});
        Pair::release(p);
        // The clean read above shows how many allocations there are, so the loop can refuse each
        // of them once. The number must be taken before the counter is reset.
        const int total = Pair::allocs;
        for (int k = 0; k < total; ++k) {
            Pair::allocs = 0;
            Pair::failAt = k;
            EXPECT_EQ(readSgiImage(path.c_str(), &w, &h, &comp), nullptr) << "allocation " << k;
            EXPECT_TRUE(Pair::live.empty()) << "allocation " << k;
            // Counting starts again so that the same k is refused in the RGBA reader. Expecting
            // null there for each k means that it has to make at least as many allocations as the
            // plain one.
            Pair::allocs = 0;
            EXPECT_EQ(readSgiImageRgba(path.c_str(), &w, &h, &comp), nullptr) << "allocation " << k;
            EXPECT_TRUE(Pair::live.empty()) << "allocation " << k;
        }
    }
    // The other tests free their pixels with std::free, so Pair must not stay installed.
    setImageFileAllocator(nullptr, nullptr);
}

}  // namespace
