/*
 * Checks the readers and writers of PFM, PDM and PNM files at the level of bytes, so that two
 * matching mistakes in a writer and its reader cannot cancel out. Written files are compared with
 * bytes built by bigEndian or read by the netpbm tools, and the readers also get files made by
 * hand or by those tools. Failures must return -1, print a message and leave existing files and
 * the caller's pointers alone. The readers allocate the sample arrays and the caller frees them,
 * with std::free unless a test has installed another pair.
 */
#include "foundation/mapfile.h"

#include "imagefiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace imagetest;

// The bytes of a value most significant first, worked out with shifts (not byte swaps).
template <typename T, typename U>
Bytes bigEndian(T v)
{
    // U must be an unsigned integer as large as T, as the copy below takes sizeof(U) bytes from v.
    U bits;
    std::memcpy(&bits, &v, sizeof bits);
    Bytes out;
    // Shifts work on the value, so the result is the same on any host byte order. For -1.5f the
    // shifts 24, 16, 8 and 0 give BF C0 00 00.
    for (int i = int(sizeof(U)) - 1; i >= 0; --i)
        out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
    return out;
}

std::string headOf(const Bytes& file, size_t n)
{
    // Capped at the file size, so a short file gives a mismatch and not a read past its end.
    return std::string(file.begin(), file.begin() + std::min(n, file.size()));
}

TEST(MapFiles, FloatMapRoundTripIsBigEndian)
{
    ScratchDir dir;
    const std::string path = dir.file("m.pf");
    // Includes a negative zero, a tiny number and values needing many mantissa bits, so a detour
    // through text or integers would show.
    const std::vector<float> values = {0.0f, -1.5f, 3.14159274f, 1e-30f, 65504.25f, -0.0f};
    ASSERT_EQ(writePFM(path.c_str(), "PF", 3, 2, 0.1f, values.data()), 1);

    const Bytes file = readFile(path);
    // The scale is text with six decimals. The header has 16 bytes, so with six floats the file
    // must have 40.
    const std::string head = "PF\n3 2\n0.100000\n";
    // Fatal on mismatch, because the loop below indexes the file up to this size.
    ASSERT_EQ(file.size(), head.size() + 4 * values.size());
    EXPECT_EQ(headOf(file, head.size()), head);
    for (size_t i = 0; i < values.size(); ++i) {
        const Bytes want = bigEndian<float, std::uint32_t>(values[i]);
        const auto at = file.begin() + head.size() + 4 * i;
        EXPECT_EQ(Bytes(at, at + 4), want) << "value " << i;
    }

    int w = 0, h = 0;
    float scale = 0;
    float* back = nullptr;
    ASSERT_EQ(readPFM(path.c_str(), "PF", &w, &h, &scale, &back), 1);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_FLOAT_EQ(scale, 0.1f);
    // Compares bits, since == would accept 0.0 for -0.0.
    EXPECT_EQ(std::memcmp(back, values.data(), 4 * values.size()), 0);
    std::free(back);
}

TEST(MapFiles, DoubleMapRoundTripIsBigEndian)
{
    ScratchDir dir;
    const std::string path = dir.file("m.pd");
    // None of the first three survives a pass through float: 1/3 loses digits, -2.5e300 overflows,
    // and 4.9e-324, the smallest positive double, becomes 0.
    const std::vector<double> values = {1.0 / 3, -2.5e300, 4.9e-324, 7};
    ASSERT_EQ(writePDM(path.c_str(), "PD", 1, 4, 2.5, values.data()), 1);

    const Bytes file = readFile(path);
    const std::string head = "PD\n1 4\n2.500000\n";
    ASSERT_EQ(file.size(), head.size() + 8 * values.size());
    EXPECT_EQ(headOf(file, head.size()), head);
    for (size_t i = 0; i < values.size(); ++i) {
        const Bytes want = bigEndian<double, std::uint64_t>(values[i]);
        const auto at = file.begin() + head.size() + 8 * i;
        EXPECT_EQ(Bytes(at, at + 8), want) << "value " << i;
    }

    int w = 0, h = 0;
    double scale = 0;
    double* back = nullptr;
    ASSERT_EQ(readPDM(path.c_str(), "PD", &w, &h, &scale, &back), 1);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(scale, 2.5);
    EXPECT_EQ(std::memcmp(back, values.data(), 8 * values.size()), 0);
    std::free(back);

    // The scale comes back to float precision only.
    ASSERT_EQ(writePDM(path.c_str(), "PD", 1, 4, 0.1, values.data()), 1);
    ASSERT_EQ(readPDM(path.c_str(), "PD", &w, &h, &scale, &back), 1);
    // The text 0.100000 is read as a float, about 0.10000000149, and then widened. The 2.5 above
    // is exact in binary and so hides this.
    EXPECT_EQ(scale, double(0.1f));
    std::free(back);
}

TEST(MapFiles, PnmBothWaysWithNetpbm)
{
    ScratchDir dir;
    for (int comp : {1, 3}) {
        const int w = 7, h = 4;
        const Bytes picture = testPicture(w, h, comp);
        const char* type = comp == 1 ? "P5" : "P6";
        const std::string ours = dir.file("ours.pnm"), plain = dir.file("plain.pnm");
        ASSERT_EQ(writePNM(ours.c_str(), type, w, h, 255, picture.data()), 1);
        // An independent program decodes the file, so header and sample order are checked without
        // readPNM.
        ASSERT_TRUE(run("pnmtopnm -plain < " + ours + " > " + plain));
        const Plain p = parsePlain(readFile(plain));
        EXPECT_EQ(p.w, w);
        EXPECT_EQ(p.h, h);
        EXPECT_EQ(p.samples, asInts(picture.data(), picture.size()));

        const std::string theirs = dir.file("theirs.pnm");
        writeFile(dir.file("src.pnm"), plainPnm(picture, w, h, comp));
        // The other direction: the tool turns plain text into the binary form, so readPNM is
        // tested on a file that writePNM had no part in.
        ASSERT_TRUE(run("pnmtopnm < " + dir.file("src.pnm") + " > " + theirs));
        int rw = 0, rh = 0, maxval = 0;
        unsigned char* data = nullptr;
        ASSERT_EQ(readPNM(theirs.c_str(), type, &rw, &rh, &maxval, &data), 1);
        EXPECT_EQ(rw, w);
        EXPECT_EQ(rh, h);
        EXPECT_EQ(maxval, 255);
        EXPECT_EQ(Bytes(data, data + picture.size()), picture);
        std::free(data);
    }
}

// A wrong type creates nothing, so an existing file survives the mistake.
TEST(MapFiles, WrongTypesCreateNothing)
{
    ScratchDir dir;
    const std::string path = dir.file("keep");
    writeFile(path, std::string("precious"));
    const unsigned char px[3] = {1, 2, 3};
    const float f[1] = {1};
    const double d[1] = {1};
    testing::internal::CaptureStdout();
    // Opening a file for writing empties it, so the type has to be checked before the file is
    // opened. The text "precious" is still there afterwards only if that order is kept.
    EXPECT_EQ(writePNM(path.c_str(), "P4", 1, 1, 255, px), -1);
    EXPECT_EQ(writePFM(path.c_str(), "PD", 1, 1, 1, f), -1);
    EXPECT_EQ(writePDM(path.c_str(), "PF", 1, 1, 1, d), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "writePNM : Wrong Type! Must be P6 or P5!\n"
              "writePFM : Wrong Type! Must be PF!\n"
              "writePDM : Wrong Type! Must be PD!\n");
    EXPECT_EQ(readFile(path), Bytes({'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
    EXPECT_FALSE(exists(dir.file("new")));
    testing::internal::CaptureStdout();
    // P3 is a genuine PNM type, the plain text one, but only the binary P5 and P6 are accepted.
    EXPECT_EQ(writePNM(dir.file("new").c_str(), "P3", 1, 1, 255, px), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(exists(dir.file("new")));

    int w, h, maxval;
    float scale;
    double dscale;
    unsigned char* data = nullptr;
    float* fdata = nullptr;
    double* ddata = nullptr;
    testing::internal::CaptureStdout();
    // The type asked for is rejected as an argument, whatever the file holds, and the message
    // names the types that the reader takes.
    EXPECT_EQ(readPNM(path.c_str(), "PF", &w, &h, &maxval, &data), -1);
    EXPECT_EQ(readPFM(path.c_str(), "P6", &w, &h, &scale, &fdata), -1);
    EXPECT_EQ(readPDM(path.c_str(), "PF", &w, &h, &dscale, &ddata), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "readPNM : Wrong Type! Must be P6 or P5!\n"
              "readPFM : Wrong Type! Must be PF!\n"
              "readPDM : Wrong Type! Must be PD!\n");
}

TEST(MapFiles, OpenFailuresAndFullDisk)
{
    const unsigned char px[12] = {0};
    const float f[4] = {0};
    const double d[4] = {0};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();  // the disk-space test's own messages
    EXPECT_EQ(writePNM("/nonexistent/a.pnm", "P6", 2, 2, 255, px), -1);
    // On Linux /dev/full opens normally but every write fails for lack of space. Twelve bytes fit
    // in a stdio buffer, so the error may appear only when it is flushed or the file is closed,
    // and the writer has to notice it there too.
    EXPECT_EQ(writePNM("/dev/full", "P6", 2, 2, 255, px), -1);
    EXPECT_EQ(writePFM("/dev/full", "PF", 2, 2, 1, f), -1);
    EXPECT_EQ(writePDM("/dev/full", "PD", 2, 2, 1, d), -1);
    int w, h;
    float scale;
    float* data = nullptr;
    EXPECT_EQ(readPFM("/nonexistent/a.pf", "PF", &w, &h, &scale, &data), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    // Ends the capture and drops the text, which this test does not judge.
    testing::internal::GetCapturedStderr();
    // Searches for each message because other output may stand between them.
    EXPECT_NE(out.find("Can't open file [/nonexistent/a.pnm]!\n"), std::string::npos);
    EXPECT_NE(out.find("writePNM : Failed to write file [/dev/full]!\n"), std::string::npos);
    EXPECT_NE(out.find("writePFM : Failed to write file [/dev/full]!\n"), std::string::npos);
    EXPECT_NE(out.find("writePDM : Failed to write file [/dev/full]!\n"), std::string::npos);
    EXPECT_NE(out.find("Can't read file [/nonexistent/a.pf]!\n"), std::string::npos);
}

TEST(MapFiles, DamagedFilesAreRefused)
{
    ScratchDir dir;
    // Sixteen bytes are enough samples for the small sizes below, so those cases fail because of
    // their headers and not for lack of data. The cases that need a short file cut it by one byte:
    // 15 of 16, or 11 of 12.
    const std::string four(16, 'x');
    struct Case {
        const char* name;
        const char* type;
        std::string file;
    } cases[] = {
        {"empty", "PF", ""},
        {"double map read as float map", "PF", "PD\n1 1\n1.0\n" + four + four},
        {"magic with more after it", "PF", "PFX\n1 1\n1.0\n" + four},
        {"long first line", "PF", "PF" + std::string(500, ' ') + "x\n1 1\n1.0\n" + four},
        {"grey read as colour", "P6", "P5\n1 1\n255\n" + four},
        {"comment at the end", "PF", "PF\n# nothing else"},
        {"comment loop at the end", "PD", "PD\n#\n#\n#"},
        {"no size", "PF", "PF\n"},
        {"zero width", "PF", "PF\n0 4\n1.0\n" + four},
        {"negative height", "PD", "PD\n2 -1\n1.0\n" + four},
        {"size past the file", "PF", "PF\n60000 60000\n1.0\n" + four},
        {"size overflows", "PD", "PD\n2147483647 2147483647\n1.0\n" + four},
        {"one sample short", "PF", "PF\n2 2\n1.0\n" + four.substr(0, 15)},
        {"no scale", "PF", "PF\n1 1\n"},
        {"scale not a number", "PD", "PD\n1 1\nscale\n" + four},
        {"no maximum", "P5", "P5\n2 2\n"},
        {"16-bit samples", "P5", "P5\n2 1\n65535\n" + four},
        {"pixels short", "P6", "P6\n2 2\n255\n" + four.substr(0, 11)},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("bad");
        writeFile(path, c.file);
        int w = -7, h = -7, maxval = -7;
        float fs = -7;
        double ds = -7;
        // An address no reader can return. If a pointer still holds it after the failure, the
        // reader did not assign it, and the caller has nothing to free.
        void* sentinel = &w;
        unsigned char* bytes = static_cast<unsigned char*>(sentinel);
        float* floats = static_cast<float*>(sentinel);
        double* doubles = static_cast<double*>(sentinel);
        testing::internal::CaptureStdout();
        int result = 0;
        // The second letter of the type picks the reader: F for floats, D for doubles, and a digit
        // as in P5 or P6 for pixels.
        if (c.type[1] == 'F')
            result = readPFM(path.c_str(), c.type, &w, &h, &fs, &floats);
        else if (c.type[1] == 'D')
            result = readPDM(path.c_str(), c.type, &w, &h, &ds, &doubles);
        else
            result = readPNM(path.c_str(), c.type, &w, &h, &maxval, &bytes);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, -1) << c.name;
        // The wording differs from case to case, so it is enough that the failure is not silent.
        EXPECT_FALSE(out.empty()) << c.name;
        EXPECT_TRUE(bytes == sentinel && floats == sentinel && doubles == sentinel) << c.name;
    }
}

TEST(MapFiles, CommentLinesAfterTheType)
{
    ScratchDir dir;
    const std::string path = dir.file("c.pf");
    Bytes file;
    // Two comment lines, one of them a bare #, stand between the type and the size. The file is
    // put together by hand to place them there.
    const std::string head = "PF\n# written by hand\n#\n2 1\n1.5\n";
    file.assign(head.begin(), head.end());
    for (float v : {2.0f, -4.0f}) {
        const Bytes b = bigEndian<float, std::uint32_t>(v);
        file.insert(file.end(), b.begin(), b.end());
    }
    writeFile(path, file);
    int w, h;
    float scale;
    float* data = nullptr;
    ASSERT_EQ(readPFM(path.c_str(), "PF", &w, &h, &scale, &data), 1);
    EXPECT_EQ(scale, 1.5f);
    EXPECT_EQ(data[0], 2.0f);
    EXPECT_EQ(data[1], -4.0f);
    std::free(data);
}

// Blocks handed out and not yet returned. It is global because the pair consists of plain
// functions.
std::set<void*> g_live;
void* countedAlloc(size_t n)
{
    // At least one byte, since malloc(0) may return null and be taken for a failure.
    void* p = std::malloc(n ? n : 1);
    g_live.insert(p);
    return p;
}
void countedFree(void* p)
{
    g_live.erase(p);
    std::free(p);
}

TEST(MapFiles, ReadersAllocateThroughTheModulePair)
{
    ScratchDir dir;
    const std::string path = dir.file("pair.pf");
    const float values[2] = {1, 2};
    // Written before the pair is installed, so only the reader's allocations are recorded.
    ASSERT_EQ(writePFM(path.c_str(), "PF", 2, 1, 1, values), 1);
    setPNMMemFuncs(countedAlloc, countedFree);
    int w, h;
    float scale;
    float* data = nullptr;
    ASSERT_EQ(readPFM(path.c_str(), "PF", &w, &h, &scale, &data), 1);
    // Exactly one block may be live, the returned one: anything else the reader took from the pair
    // must have gone back.
    EXPECT_EQ(g_live, std::set<void*>{data});
    // Released through the matching function, which also removes it from g_live.
    countedFree(data);
    // The pair is shared by the whole process, and the other tests free their data with std::free.
    setPNMMemFuncs(nullptr, nullptr);
}

}  // namespace
