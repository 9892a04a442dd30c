/*
 * Exercises PNM reading and writing against files made by netpbm and ImageMagick, against
 * hand-typed headers and against damaged bytes. Pictures come from a generator in the shared test
 * helpers, pass through a file in a scratch directory and are compared byte for byte with what
 * comes back. Error texts are part of what is checked, so stderr is captured around the calls
 * expected to fail, and rewording a message in the library breaks tests here. The allocation test
 * swaps the readers' allocator for its own and must put it back, because the other tests release
 * pixels with std::free.
 */
#include "foundation/pnm.h"

#include "imagefiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace imagetest;

// Outcome of one read. The sizes start at -1, so a value the reader did not set cannot pass for a
// real one.
struct Read {
    Bytes pixels;
    int w = -1, h = -1, comp = -1;
    bool ok = false;
};

// Copies the pixels into a Bytes and frees the block at once, so callers have nothing to release.
// This needs the default allocator to be in place, as the block goes to std::free.
Read readAny(const std::string& path)
{
    Read r;
    unsigned char* p = readPnm(path.c_str(), &r.w, &r.h, &r.comp);
    if (p) {
        r.ok = true;
        // The cast on the first factor makes the whole product size_t, not just its result.
        r.pixels.assign(p, p + static_cast<size_t>(r.w) * r.h * r.comp);
        std::free(p);
    }
    return r;
}

// Unequal sides, so a reader that swaps width and height is noticed. A colour picture takes 9 * 5
// * 3 = 135 bytes, a number that one expected message below spells out.
constexpr int kW = 9, kH = 5;

// Expects a header of exactly three lines: magic, size, maximum. The string may hold zero bytes,
// since it is built from a range and not from a C string.
std::string withComment(const Bytes& raw)
{
    // After the magic line and again before the maximum value.
    std::string s(raw.begin(), raw.end());
    const size_t magicEnd = s.find('\n') + 1;
    s.insert(magicEnd, "# made by a test\n");
    // The inner find ends the comment just inserted, the outer one ends the size line. For "P5\n9
    // 5\n255\n" magicEnd is 3, the 17-byte comment fills 3 to 19, the size line ends at 23, and
    // the second comment goes in at 24.
    const size_t sizeEnd = s.find('\n', s.find('\n', magicEnd) + 1) + 1;
    s.insert(sizeEnd, "#another comment\n");
    return s;
}

// Files written by netpbm and ImageMagick, one with comment lines, against their picture.
TEST(PnmFiles, ToolFilesReadPixelForPixel)
{
    ScratchDir dir;
    for (int comp : {1, 3}) {
        const Bytes picture = testPicture(kW, kH, comp);
        const std::string src = dir.file("src.pnm");
        writeFile(src, plainPnm(picture, kW, kH, comp));
        const std::string netpbm = dir.file("netpbm.pnm"), magick = dir.file("magick.pnm");
        ASSERT_TRUE(run("pnmtopnm < " + src + " > " + netpbm));
        // The prefix names the output format outright, so the choice between grey and colour does
        // not hang on the .pnm ending.
        const std::string format = comp == 1 ? "pgm:" : "ppm:";
        ASSERT_TRUE(run(std::string(kConvert) + " " + src + " " + format + magick));
        const std::string commented = dir.file("comment.pnm");
        writeFile(commented, withComment(readFile(netpbm)));
        // Makes sure that the tool wrote the raw form, P5 or P6. A plain text file would test
        // something else.
        ASSERT_EQ(readFile(netpbm)[1], comp == 1 ? '5' : '6');

        for (const std::string& file : {netpbm, magick, commented}) {
            const Read r = readAny(file);
            ASSERT_TRUE(r.ok) << file;
            EXPECT_EQ(r.w, kW);
            EXPECT_EQ(r.h, kH);
            EXPECT_EQ(r.comp, comp);
            EXPECT_EQ(r.pixels, picture) << file;
        }
    }
}

// What write_pnm writes, netpbm reads back unchanged.
// The same file packed in the container reads the same; the larger picture spans two chunks.
TEST(PnmFiles, PackedFileReadsIdentically)
{
    ScratchDir dir;
    const int sizes[][3] = {{kW, kH, 1}, {kW, kH, 3}, {200, 100, 3}};
    for (const auto& s : sizes) {
        const Bytes picture = testPicture(s[0], s[1], s[2]);
        const std::string plain = dir.file("plain.pnm"), packed = dir.file("packed.pnm");
        ASSERT_EQ(write_pnm(plain.c_str(), s[0], s[1], s[2], picture.data()), 0);
        // A fatal assertion inside a helper only leaves the helper; the wrapper also ends this
        // test when packing fails.
        ASSERT_NO_FATAL_FAILURE(pack(plain, packed));
        const Read a = readAny(plain), b = readAny(packed);
        ASSERT_TRUE(b.ok);
        EXPECT_EQ(b.w, a.w);
        EXPECT_EQ(b.h, a.h);
        EXPECT_EQ(b.comp, a.comp);
        EXPECT_EQ(b.pixels, picture);
        int w, h, comp;
        // Exactly as large as the picture, so this also shows that a packed file needs no spare
        // room in the caller's buffer.
        Bytes into(picture.size());
        EXPECT_EQ(readPnmInto(packed.c_str(), &w, &h, &comp, into.data(), into.size()), into.data());
        EXPECT_EQ(into, picture);
    }
}

TEST(PnmFiles, WrittenFilesReadByNetpbm)
{
    ScratchDir dir;
    for (int comp : {1, 3}) {
        const Bytes picture = testPicture(kW, kH, comp);
        const std::string out = dir.file("ours.pnm"), plain = dir.file("plain.pnm");
        ASSERT_EQ(write_pnm(out.c_str(), kW, kH, comp, picture.data()), 0);
        // The -plain form holds the samples as decimal text, so the check does not depend on
        // readPnm and an error shared by writer and reader cannot hide.
        ASSERT_TRUE(run("pnmtopnm -plain < " + out + " > " + plain));
        const Plain p = parsePlain(readFile(plain));
        EXPECT_EQ(p.w, kW);
        EXPECT_EQ(p.h, kH);
        EXPECT_EQ(p.maxval, 255);
        EXPECT_EQ(p.samples, asInts(picture.data(), picture.size()));
        // The header is compared byte by byte, with the size typed in: changing kW or kH means
        // changing these strings too.
        const std::string head = comp == 1 ? "P5\n9 5\n255\n" : "P6\n9 5\n255\n";
        const Bytes written = readFile(out);
        EXPECT_EQ(std::string(written.begin(), written.begin() + head.size()), head);
    }
}

// Pins down the result codes: 2 for a component count that is not supported, 1 for a path that
// cannot be opened, 3 for a failed write.
TEST(PnmFiles, WritePnmResults)
{
    ScratchDir dir;
    const Bytes picture = testPicture(kW, kH, 3);
    const std::string four = dir.file("four.pnm");
    // Four components would need 180 bytes and the picture has 135, so the refusal has to come
    // before any pixel is used. The next check shows that it also comes before the file is
    // created.
    EXPECT_EQ(write_pnm(four.c_str(), kW, kH, 4, picture.data()), 2);
    EXPECT_FALSE(exists(four));
    EXPECT_EQ(write_pnm(dir.file("no/such/dir.pnm").c_str(), kW, kH, 3, picture.data()), 1);
    // A full disk: the disk-space test already notices (its seek flushes the header), and
    // neither small data (failing at the close) nor large data (at the write) passes as written.
    testing::internal::CaptureStderr();
    EXPECT_EQ(write_pnm("/dev/full", kW, kH, 3, picture.data()), 3);
    // 360000 bytes against 135 above, so that the data is far larger than a usual stdio buffer.
    const Bytes big(3 * 400 * 300, 7);
    EXPECT_EQ(write_pnm("/dev/full", 400, 300, 3, big.data()), 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Disk Full? Failed to fseek in write_pnm.\n\n"
              "Disk Full? Failed to fseek in write_pnm.\n\n");
}

TEST(PnmFiles, ReserveFileSpace)
{
    ScratchDir dir;
    std::FILE* fp = std::fopen(dir.file("r").c_str(), "wb+");
    ASSERT_NE(fp, nullptr);
    // Moves the position to 3, so the ftell below can tell a return to the old position from a
    // return to the start.
    std::fputs("abc", fp);
    testing::internal::CaptureStderr();
    reserveFileSpace(fp, 1000);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(std::ftell(fp), 3);
    std::fclose(fp);

    // A stream that cannot seek gets both messages, and writing may go on.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The stream takes over fds[1], so fclose closes it; only fds[0] is left to close by hand.
    // Keeping the read end open until then means a flush cannot raise SIGPIPE.
    std::FILE* pipeOut = fdopen(fds[1], "w");
    testing::internal::CaptureStderr();
    reserveFileSpace(pipeOut, 10);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Disk Full? Failed to fseek in write_pnm.\n\nDisaster? Failed to fseek back.\n\n");
    std::fclose(pipeOut);
    close(fds[0]);
}

TEST(PnmFiles, HeaderForms)
{
    ScratchDir dir;
    const std::string data = "abcdef";
    // Each header describes six bytes, 3 * 2 * 1 or 2 * 1 * 3, to match the data. Comparing the
    // bytes shows that the reader stops right after the maximum's line. In the last case the
    // maximum is 100, yet 'a' to 'f' (97 to 102) must come back as stored, neither scaled nor
    // clipped.
    struct Case {
        std::string head;
        int w, h, comp;
    } cases[] = {
        {"P5\n3 2\n255\n", 3, 2, 1},
        {"P6\n2 1\n255\n", 2, 1, 3},
        {"#first\nP5\n#a\n#b\n3 2\n#c\n255\n", 3, 2, 1},
        {"P5\n\n   \n\t9\n3 2\n255\n", 3, 2, 1},  // lines that begin with white space
        {"P5 \r\n3 2\r\n100\n", 3, 2, 1},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("h.pnm");
        writeFile(path, c.head + data);
        const Read r = readAny(path);
        ASSERT_TRUE(r.ok) << c.head;
        EXPECT_EQ(r.w, c.w);
        EXPECT_EQ(r.h, c.h);
        EXPECT_EQ(r.comp, c.comp);
        EXPECT_EQ(std::string(r.pixels.begin(), r.pixels.end()), data) << c.head;
    }
}

// Files that must be refused, with the failure result and without reading past anything.
TEST(PnmFiles, DamagedFilesAreRefused)
{
    ScratchDir dir;
    // Sizes are chosen to pass integer limits: 60000 * 30000 * 3 is 5.4e9, beyond 32 bits, and
    // 2000000000 squared times 3 is 1.2e19, beyond signed 64 bits. The 16-bit case carries its
    // full 12 bytes, so only the maximum can be the reason for refusing it.
    struct Case {
        const char* name;
        std::string file;
        bool message;  // an unknown or missing magic stays silent
    } cases[] = {
        {"empty", "", false},
        {"plain P3", "P3\n1 1\n255\n1 2 3\n", false},
        {"only comments", "# a\n# b", false},
        {"comment at the end, size expected", "P6\n# only a comment", true},
        {"comment at the end, maximum expected", "P5\n3 2\n#", true},
        {"no size", "P5\n", true},
        {"size not numbers", "P5\nabc def\n255\nxxxxxx", true},
        {"one number", "P5\n3\n255\nxxxxxx", true},
        {"zero width", "P5\n0 2\n255\nxx", true},
        {"negative height", "P5\n3 -2\n255\nxxxxxx", true},
        {"size overflows", "P6\n2000000000 2000000000\n255\nxxxx", true},
        {"size past the file", "P6\n60000 30000\n255\nxxxx", true},
        {"one byte short", "P6\n2 1\n255\nxxxxx", true},
        {"no maximum", "P5\n3 2\n\nxxxxxx", true},
        {"maximum not a number", "P5\n3 2\nmax\nxxxxxx", true},
        {"16-bit samples", "P5\n3 2\n65535\nxxxxxxxxxxxx", true},
        {"maximum zero", "P5\n3 2\n0\nxxxxxx", true},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("bad.pnm");
        writeFile(path, c.file);
        // One capture spans both readers, so a silent case proves that neither of them printed.
        testing::internal::CaptureStderr();
        const Read r = readAny(path);
        int w, h, comp;
        unsigned char buf[64];
        EXPECT_EQ(readPnmInto(path.c_str(), &w, &h, &comp, buf, sizeof buf), nullptr) << c.name;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(r.ok) << c.name;
        // rfind with position 0 tests for a prefix: the message must open the output, whatever
        // detail follows.
        if (c.message)
            EXPECT_EQ(err.rfind("Err (readPnm) : ", 0), 0u) << c.name << ": [" << err << "]";
        else
            EXPECT_EQ(err, "") << c.name;
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(readAny("/nonexistent/x.pnm").ok);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(PnmFiles, ReadIntoTheCallersBuffer)
{
    ScratchDir dir;
    const Bytes picture = testPicture(kW, kH, 3);
    const std::string path = dir.file("into.ppm");
    ASSERT_EQ(write_pnm(path.c_str(), kW, kH, 3, picture.data()), 0);
    int w = 0, h = 0, comp = 0;

    // The tightest buffer that must be accepted; success is reported by returning the caller's own
    // pointer.
    Bytes exact(picture.size(), 0);
    EXPECT_EQ(readPnmInto(path.c_str(), &w, &h, &comp, exact.data(), exact.size()), exact.data());
    EXPECT_EQ(exact, picture);

    // One byte too small: refused, the buffer untouched, the size still reported.
    Bytes small(picture.size() - 1, 0xEE);
    testing::internal::CaptureStderr();
    EXPECT_EQ(readPnmInto(path.c_str(), &w, &h, &comp, small.data(), small.size()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Err (readPnmInto) : [" + path + "] needs 135 bytes; the buffer holds 134.\n");
    EXPECT_EQ(small, Bytes(picture.size() - 1, 0xEE));
    EXPECT_EQ(w * h * comp, int(picture.size()));

    // With a null buffer the function allocates the result itself, and the caller has to free it.
    unsigned char* fresh = readPnmInto(path.c_str(), &w, &h, &comp, nullptr, 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Bytes(fresh, fresh + picture.size()), picture);
    std::free(fresh);
}

// Allocator that records each block it hands out, so a test can see what is still held, and that
// can be told to fail.
struct Pair {
    static std::set<void*> live;
    static bool fail;
    static void* alloc(size_t n)
    {
        if (fail)
            return nullptr;
        // malloc(0) may return null, which would look like a failed allocation.
        void* p = std::malloc(n ? n : 1);
        live.insert(p);
        return p;
    }
    static void release(void* p)
    {
        // erase gives 1 only for a block still recorded, so a second release of the same pointer
        // does nothing.
        if (p && live.erase(p))
            std::free(p);
    }
};
std::set<void*> Pair::live;
bool Pair::fail = false;

TEST(PnmFiles, AllocationPair)
{
    ScratchDir dir;
    const Bytes picture = testPicture(kW, kH, 1);
    const std::string path = dir.file("pair.pgm"), cut = dir.file("cut.pgm");
    ASSERT_EQ(write_pnm(path.c_str(), kW, kH, 1, picture.data()), 0);
    Bytes file = readFile(path);
    // The header stays valid but only 44 of the 45 pixel bytes remain, so the read fails late and
    // has to clean up.
    file.pop_back();
    writeFile(cut, file);
    setImageFileAllocator(Pair::alloc, Pair::release);
    int w, h, comp;
    unsigned char* p = readPnm(path.c_str(), &w, &h, &comp);
    // The result must be the one block left: anything else taken from the pair has to be returned
    // by now.
    EXPECT_EQ(Pair::live, std::set<void*>{p});
    Pair::release(p);
    testing::internal::CaptureStderr();
    EXPECT_EQ(readPnm(cut.c_str(), &w, &h, &comp), nullptr);
    // Ends the capture and drops the text; only the released memory matters here.
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Pair::live.empty());
    Pair::fail = true;
    EXPECT_EQ(readPnm(path.c_str(), &w, &h, &comp), nullptr);
    Pair::fail = false;
    // Without this, later tests would pass blocks from Pair to std::free and leave stale addresses
    // in live.
    setImageFileAllocator(nullptr, nullptr);
}

}  // namespace
