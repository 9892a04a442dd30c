/*
 * Tests the binary I/O helpers against temporary files with known bytes. Reads and writes are
 * checked for big-endian order, short counts and untouched caller data, followed by the range
 * helpers, the file size queries and the fatal exit on element size 0.
 */
#include "foundation/binio.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Rewinds so that the next read starts at the first byte. The caller closes the file.
std::FILE* fileWith(const std::vector<unsigned char>& bytes)
{
    std::FILE* fp = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), fp);
    std::rewind(fp);
    return fp;
}

std::vector<unsigned char> contents(std::FILE* fp)
{
    std::rewind(fp);
    std::vector<unsigned char> out;
    int c;
    while ((c = std::fgetc(fp)) != EOF)
        out.push_back(static_cast<unsigned char>(c));
    return out;
}

TEST(BinIo, ReadsBigEndian)
{
    std::FILE* fp = fileWith({0, 0, 0, 1, 0, 0, 1, 0});
    std::int32_t v[2];
    EXPECT_EQ(cp_fread(v, 4, 2, fp), 2u);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 256);
    std::fclose(fp);

    // 0x3ff0 followed by six zero bytes is the big-endian IEEE 754 form of 1.0.
    fp = fileWith({0x3f, 0xf0, 0, 0, 0, 0, 0, 0});
    double d;
    EXPECT_EQ(cp_fread(&d, 8, 1, fp), 1u);
    EXPECT_EQ(d, 1.0);
    std::fclose(fp);
}

TEST(BinIo, ShortReadReversesOnlyWhatWasRead)
{
    std::vector<unsigned char> bytes;
    for (int e = 0; e < 3; ++e)
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<unsigned char>(e * 8 + i));
    std::FILE* fp = fileWith(bytes);
    // Room for five 8-byte elements although the file holds three. The 0xAA fill shows whether the
    // last two were touched.
    unsigned char buf[40];
    std::memset(buf, 0xAA, sizeof buf);
    EXPECT_EQ(cp_fread(buf, 8, 5, fp), 3u);
    // Each element is reversed within itself: the first, stored as 0 to 7, arrives as 7 to 0.
    for (int e = 0; e < 3; ++e)
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(buf[e * 8 + i], e * 8 + 7 - i);
    for (int i = 24; i < 40; ++i)
        EXPECT_EQ(buf[i], 0xAA);
    std::fclose(fp);
}

TEST(BinIo, WriteLeavesCallerDataAlone)
{
    std::FILE* fp = std::tmpfile();
    const std::int32_t one = 1;
    EXPECT_EQ(cp_fwrite(&one, 4, 1, fp), 1u);
    EXPECT_EQ(one, 1);
    // A large array, so that the byte order is also checked well beyond a single element.
    std::vector<std::uint16_t> many(100000);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = static_cast<std::uint16_t>(i);
    EXPECT_EQ(cp_fwrite(many.data(), 2, many.size(), fp), many.size());
    std::vector<unsigned char> got = contents(fp);
    ASSERT_EQ(got.size(), 4u + 200000u);
    EXPECT_EQ(got[3], 1);
    EXPECT_EQ(got[0], 0);
    // The 4 bytes of the first write come before the array, so element 300 is at bytes 604 and
    // 605. 300 is 0x012C, so they hold 1 and 44.
    EXPECT_EQ(got[4 + 2 * 300], 300 >> 8);
    EXPECT_EQ(got[4 + 2 * 300 + 1], 300 & 0xFF);
    EXPECT_EQ(many[300], 300);
    std::fclose(fp);
}

TEST(BinIo, BytesPassUnchangedAndSwap)
{
    std::FILE* fp = fileWith({1, 2, 3});
    unsigned char b[3];
    EXPECT_EQ(cp_fread(b, 1, 3, fp), 3u);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[2], 3);
    std::fclose(fp);

    unsigned char s[6] = {1, 2, 3, 4, 5, 6};
    swapByteOrder(s, 3, 2);
    const unsigned char want[6] = {3, 2, 1, 6, 5, 4};
    EXPECT_EQ(std::memcmp(s, want, 6), 0);
    // With elements of one byte there is nothing to reverse, so the earlier result must stay.
    swapByteOrder(s, 1, 6);
    EXPECT_EQ(std::memcmp(s, want, 6), 0);
}

TEST(BinIo, PairsAndRanges)
{
    int p[2] = {5, 2};
    orderPair(p);
    EXPECT_EQ(p[0], 2);
    EXPECT_EQ(p[1], 5);
    // In x, 0..10 and 5..20 share 5..10; in y, 0..10 and -5..3 share 0..3.
    const int ax[2] = {0, 10}, ay[2] = {0, 10}, bx[2] = {5, 20}, by[2] = {-5, 3};
    int ox[2], oy[2];
    intersectRanges(ax, ay, bx, by, ox, oy);
    EXPECT_EQ(ox[0], 5);
    EXPECT_EQ(ox[1], 10);
    EXPECT_EQ(oy[0], 0);
    EXPECT_EQ(oy[1], 3);
}

// The sizes leave the position where it was; a pipe cannot seek and so cannot tell.
TEST(BinIo, FileLengthAndBytesLeftKeepThePosition)
{
    std::FILE* fp = fileWith({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // Start, middle and end of the file; at 10 no bytes are left, which must give 0 and not the
    // error value -1.
    for (long at : {0L, 3L, 10L}) {
        std::fseek(fp, at, SEEK_SET);
        EXPECT_EQ(fileLength(fp), 10);
        EXPECT_EQ(streamBytesLeft(fp), 10 - at);
        EXPECT_EQ(std::ftell(fp), at);
    }
    std::fclose(fp);

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::FILE* pipe = fdopen(fds[0], "r");
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(fileLength(pipe), -1);
    EXPECT_EQ(streamBytesLeft(pipe), -1);
    // Closing the stream also closes fds[0], so only the write end is left to close.
    std::fclose(pipe);
    close(fds[1]);
}

TEST(BinIoDeathTest, ElementSizeZeroEndsTheProcess)
{
    std::FILE* fp = std::tmpfile();
    char buf[4];
    // EXPECT_EXIT runs the call in a child process, so the test itself survives the exit and can
    // go on to the write case.
    EXPECT_EXIT(cp_fread(buf, 0, 1, fp), testing::ExitedWithCode(1), "\\[cp_fread\\]: fread size < 1");
    EXPECT_EXIT(cp_fwrite(buf, 0, 1, fp), testing::ExitedWithCode(1), "\\[cp_fwrite\\]: fwrite size < 1");
    std::fclose(fp);
}

}  // namespace
