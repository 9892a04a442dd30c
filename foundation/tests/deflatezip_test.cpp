/*
 * Checks the writer, reader and opener of the "EZ" container by packing generated data and
 * comparing what comes back byte for byte. The layout under test is the two magic bytes, a
 * big-endian chunk count, a table of offsets, a table of sizes, then the chunks, which end in a
 * little-endian CRC-32 and length. Sound containers are also decoded by an independent walk with
 * zlib, so that a mistake shared by our writer and reader still shows. Damaged ones are made by
 * packing good data, patching bytes at computed positions and opening the result through a
 * temporary file, with the exact message on standard error compared. Standard error is captured by
 * one capture at a time, so a started capture has to be fetched before the next begins.
 */
#include "foundation/deflatezip.h"

#include "foundation/fatal.h"

#include "deflatetest.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using deflatetest::Bytes;
using deflatetest::makeRandom;
using deflatetest::writeFile;

// The same n and seed give the same bytes within one build, so a test can make its expected data
// again. The order in which the rng() calls among the snprintf arguments run is unspecified, so
// the text may differ between compilers and must not be compared with stored bytes.
Bytes makeText(std::size_t n, unsigned seed = 11)
{
    std::mt19937 rng(seed);
    std::string s;
    int i = 0;
    while (s.size() < n) {
        char line[128];
        std::snprintf(line, sizeof line, "%d %.4f %.4f %.4f  K%dV  # star %d\r\n",
                      static_cast<int>(rng() % 100000), (rng() % 2000000) / 1000.0 - 1000.0,
                      (rng() % 2000000) / 1000.0 - 1000.0, (rng() % 2000000) / 1000.0 - 1000.0,
                      static_cast<int>(rng() % 10), i++);
        s += line;
    }
    // The loop stops at or past n, so this cuts the last line wherever n falls; n = 1 keeps a
    // single character.
    s.resize(n);
    return Bytes(s.begin(), s.end());
}

std::string tempPath(const char* name)
{
    // Per process: other test runs on the machine use the same directory.
    return ::testing::TempDir() + "/deflatezip_" + std::to_string(getpid()) + "_" + name;
}

// Starts at the current position and does not rewind, which lets a test check where an opened
// stream stands. A read error ends the loop just as the end of the file does.
Bytes readStream(std::FILE* fp)
{
    Bytes b;
    int c;
    while ((c = std::fgetc(fp)) != EOF)
        b.push_back(static_cast<unsigned char>(c));
    return b;
}

// The whole stream's bytes, from its start.
Bytes streamBytes(std::FILE* fp)
{
    // Leaves the stream at its end: a caller that wants the position after a write must take ftell
    // first, and one that reads the container again must seek back.
    std::fflush(fp);
    std::rewind(fp);
    return readStream(fp);
}

// For the count and the two tables. The caller must make sure that four bytes exist from at on.
// The top byte is cast first because 0x80 or more shifted by 24 does not fit an int.
std::uint32_t big32(const Bytes& b, std::size_t at)
{
    return (static_cast<std::uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) |
           b[at + 3];
}

// For the chunk trailer, whose byte order is the opposite of the tables'.
std::uint32_t little32(const Bytes& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

void putBig32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// Reads a container laid out from byte `start` of file with zlib alone, checking the layout
// on the way: tables, chunks back to back after them, CRC and length of every chunk.
Bytes unpackWithZlib(const Bytes& file, std::size_t start)
{
    Bytes plain;
    EXPECT_GE(file.size(), start + 6);
    EXPECT_EQ(file[start], 'E');
    EXPECT_EQ(file[start + 1], 'Z');
    std::uint32_t n = big32(file, start + 2);
    // Where the first chunk must begin, counted from the start of the file and not of the
    // container. With start 100 and 4 chunks that is 100 + 6 + 32 = 138.
    std::size_t expectPos = start + 6 + 8 * static_cast<std::size_t>(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t off = big32(file, start + 6 + 4 * i);
        // The size table follows all n offsets, so with n = 3 the sizes begin 6 + 12 = 18 bytes
        // into the container.
        std::uint32_t size = big32(file, start + 6 + 4 * (n + i));
        EXPECT_EQ(off, expectPos) << "chunk " << i;
        expectPos = off + size;
        EXPECT_LE(expectPos, file.size());
        // The expectation above only records a failure and goes on, so this return is what keeps
        // zlib from reading past the vector.
        if (expectPos > file.size())
            return plain;

        // The spare byte lets a chunk that is one byte too long decode completely and show up as a
        // wrong size.
        Bytes piece(kDeflateZipChunk + 1);
        z_stream z{};
        // Negative window bits select raw deflate data without a zlib header; 15 stands for the 32
        // KiB window.
        inflateInit2(&z, -15);
        z.next_in = const_cast<Bytef*>(&file[off]);
        // The last 8 bytes are the trailer, 4 of CRC and 4 of length, and are kept from zlib.
        z.avail_in = size - 8;
        z.next_out = piece.data();
        z.avail_out = static_cast<uInt>(piece.size());
        EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
        EXPECT_EQ(z.avail_in, 0u);  // the trailer follows the data directly
        piece.resize(z.total_out);
        inflateEnd(&z);
        EXPECT_EQ(little32(file, off + size - 8),
                  crc32(0, piece.data(), static_cast<uInt>(piece.size())));
        EXPECT_EQ(little32(file, off + size - 4), piece.size());
        // Only the last chunk may be short: 32769 bytes must be split as 32768 + 1.
        if (i + 1 < n) {
            EXPECT_EQ(piece.size(), static_cast<std::size_t>(kDeflateZipChunk));
        }
        plain.insert(plain.end(), piece.begin(), piece.end());
    }
    // Nothing may follow the last chunk. With a count of 0 the loop does not run and the file must
    // end right after the 6 header bytes.
    EXPECT_EQ(expectPos, file.size());
    return plain;
}

// Thrown by the hook below to carry the exit code out of the reader, so that a fatal error can be
// examined in the running test.
struct FatalCalled {
    int code;
};
void throwingHook(int code)
{
    throw FatalCalled{code};
}

TEST(DeflateZip, RoundTripsAtSizesAndOffsets)
{
    // Sizes on both sides of the chunk limit; the last one, 102417 bytes, makes three full chunks
    // and one of 4113.
    const std::size_t sizes[] = {0, 1, 32767, 32768, 32769, 100 * 1024 + 17};
    // The 100 filler bytes show that a container can start anywhere in a stream and that its
    // offsets still count from the start of the file.
    for (long prefix : {0L, 100L}) {
        for (std::size_t size : sizes) {
            SCOPED_TRACE("size " + std::to_string(size) + " at " + std::to_string(prefix));
            Bytes data = makeText(size);
            std::FILE* fp = std::tmpfile();
            ASSERT_NE(fp, nullptr);
            for (long i = 0; i < prefix; ++i)
                std::fputc('#', fp);
            ASSERT_EQ(WriteDeflateZip(fp, data.data(), static_cast<int>(size)), 1);
            // Taken before streamBytes moves the position.
            long end = std::ftell(fp);

            Bytes file = streamBytes(fp);
            EXPECT_EQ(static_cast<long>(file.size()), end);  // left just after the last chunk
            std::uint32_t n = big32(file, static_cast<std::size_t>(prefix) + 2);
            // Rounded up: 0 bytes give 0 chunks, 32768 give 1 and 32769 give (32769 + 32767) /
            // 32768 = 2.
            EXPECT_EQ(n, (size + kDeflateZipChunk - 1) / kDeflateZipChunk);
            EXPECT_EQ(unpackWithZlib(file, static_cast<std::size_t>(prefix)), data);

            ASSERT_EQ(std::fseek(fp, prefix, SEEK_SET), 0);
            unsigned char* back = nullptr;
            int length = -1;
            EXPECT_EQ(ReadDeflateZip(fp, &back, &length), 1);
            ASSERT_EQ(length, static_cast<int>(size));
            // For size 0 the comparison is skipped, so nothing is demanded of the pointer an empty
            // container gives.
            EXPECT_TRUE(size == 0 || std::memcmp(back, data.data(), size) == 0);
            std::free(back);
            std::fclose(fp);
        }
    }
}

TEST(DeflateZip, EmptyAndBoundaryLayouts)
{
    std::FILE* fp = std::tmpfile();
    // A null pointer is accepted together with length 0.
    ASSERT_EQ(WriteDeflateZip(fp, nullptr, 0), 1);
    EXPECT_EQ(streamBytes(fp), (Bytes{'E', 'Z', 0, 0, 0, 0}));
    std::fclose(fp);

    Bytes data = makeRandom(32769, 5);
    fp = std::tmpfile();
    ASSERT_EQ(WriteDeflateZip(fp, data.data(), 32769), 1);
    Bytes file = streamBytes(fp);
    ASSERT_EQ(big32(file, 2), 2u);
    // With two chunks the offsets lie at 6 and 10 and the sizes at 14 and 18, so this is the end
    // of the second chunk. The 4 bytes before it hold its length, the 1 byte left over from 32768.
    std::uint32_t secondEnd = big32(file, 10) + big32(file, 18);
    EXPECT_EQ(little32(file, secondEnd - 4), 1u);
    std::fclose(fp);
}

// A container written by an independent script with Python's zlib, including stored chunks.
TEST(DeflateZip, OpensContainerPackedByScript)
{
    Bytes data = makeText(50000);
    Bytes noise = makeRandom(30000, 9);
    data.insert(data.end(), noise.begin(), noise.end());
    std::string in = tempPath("script_in");
    writeFile(in, data);
    std::string script = std::string(KEL_TEST_DATA_DIR) + "/pack_container.py";
    for (const char* level : {"0", "6", "9"}) {
        SCOPED_TRACE(level);
        std::string out = tempPath("script_out.ez");
        pid_t pid = fork();
        if (pid == 0) {
            execl("/usr/bin/python3", "python3", script.c_str(), in.c_str(), out.c_str(), level,
                  static_cast<char*>(nullptr));
            // Reached only when the exec fails. _exit ends the child without running the parent's
            // exit handlers or flushing its copied stdio buffers, and the status 127 fails the
            // assertion below.
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        testing::internal::CaptureStderr();
        std::FILE* fp = OpenDeflateZip(out.c_str(), "r");
        std::string messages = testing::internal::GetCapturedStderr();
        ASSERT_NE(fp, nullptr);
        // The unpacked contents must be delivered from their beginning, since readStream does not
        // rewind.
        EXPECT_EQ(std::ftell(fp), 0);
        EXPECT_EQ(readStream(fp), data);
        EXPECT_EQ(messages, "");
        std::fclose(fp);
        std::remove(out.c_str());
    }
    std::remove(in.c_str());
}

TEST(DeflateZip, OpenGivesPlainContentsEitherWay)
{
    // CR-LF text, packed: delivered byte for byte, CRs included, whatever the mode.
    const std::string text = "NUM_STARS 2\r\n1 2 3\r\n4 5 6\r\nlast line without end";
    Bytes plain(text.begin(), text.end());
    std::string packed = tempPath("crlf.ez");
    {
        std::FILE* fp = std::fopen(packed.c_str(), "wb");
        ASSERT_NE(fp, nullptr);
        ASSERT_EQ(WriteDeflateZip(fp, plain.data(), static_cast<int>(plain.size())), 1);
        std::fclose(fp);
    }
    for (const char* mode : {"r", "rb"}) {
        std::FILE* fp = OpenDeflateZip(packed.c_str(), mode);
        ASSERT_NE(fp, nullptr);
        EXPECT_EQ(readStream(fp), plain) << mode;
        std::fclose(fp);
    }

    // Plain files, including ones too short to hold the magic, open as with fopen.
    const std::vector<Bytes> plainFiles = {plain, {}, {'E'}, {'E', 'Y', 'Z'}};
    // The short contents test the look at the magic: {'E'} ends in the middle of it and {'E', 'Y',
    // 'Z'} shares only its first byte. The bytes looked at must still be delivered, which the
    // comparison with fopen shows.
    std::string path = tempPath("plain.txt");
    for (const Bytes& content : plainFiles) {
        writeFile(path, content);
        for (const char* mode : {"r", "rb"}) {
            std::FILE* ours = OpenDeflateZip(path.c_str(), mode);
            std::FILE* theirs = std::fopen(path.c_str(), mode);
            ASSERT_NE(ours, nullptr);
            EXPECT_EQ(readStream(ours), readStream(theirs));
            std::fclose(ours);
            std::fclose(theirs);
        }
    }
    EXPECT_EQ(OpenDeflateZip(tempPath("does_not_exist").c_str(), "r"), nullptr);
    std::remove(path.c_str());
    std::remove(packed.c_str());
}

// Packs data and returns the container's bytes.
Bytes packBytes(const Bytes& data)
{
    // Packed at position 0 of a fresh stream, so the offsets stay right when the bytes are later
    // written to a file of their own.
    std::FILE* fp = std::tmpfile();
    EXPECT_EQ(WriteDeflateZip(fp, data.data(), static_cast<int>(data.size())), 1);
    Bytes file = streamBytes(fp);
    std::fclose(fp);
    return file;
}

// When opened is false, contents is empty and messages should tell why.
struct OpenResult {
    bool opened;
    Bytes contents;
    std::string messages;
};

OpenResult openBytes(const Bytes& file)
{
    // The case with a count of 0 builds this same path into its expected message, so the two names
    // must stay equal.
    std::string path = tempPath("damaged.ez");
    writeFile(path, file);
    testing::internal::CaptureStderr();
    std::FILE* fp = OpenDeflateZip(path.c_str(), "rb");
    std::string messages = testing::internal::GetCapturedStderr();
    OpenResult r{fp != nullptr, {}, messages};
    if (fp) {
        r.contents = readStream(fp);
        std::fclose(fp);
    }
    std::remove(path.c_str());
    return r;
}

TEST(DeflateZip, DamagedChunksAreRefused)
{
    Bytes data = makeText(40000);
    const Bytes good = packBytes(data);
    // 40000 bytes make two chunks, so the offsets are at 6 and 10 and the sizes at 14 and 18.
    // Offset plus size is the end of a chunk, from which its trailer is reached by going back 8 or
    // 4 bytes.
    std::uint32_t firstEnd = big32(good, 6) + big32(good, 14);
    std::uint32_t secondEnd = big32(good, 10) + big32(good, 18);
    struct Case {
        const char* name;
        std::uint32_t at;
        unsigned char mask;
        const char* messages;
    };
    // One trailer bit is flipped per case and the deflate data stays whole, so exactly one of the
    // two checks fails. Chunk 1 holds 40000 - 32768 = 7232 bytes (0x1C40); with mask 0x01 its
    // trailer claims 7233.
    const Case cases[] = {
        {"crc of chunk 0", firstEnd - 8, 0x40,
         "\nkelvanor: stdin: invalid compressed data--crc error\n"},
        {"length of chunk 1", secondEnd - 4, 0x01,
         "\nkelvanor: stdin: invalid compressed data--length error\n"},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        bad[c.at] ^= c.mask;
        OpenResult r = openBytes(bad);
        EXPECT_FALSE(r.opened) << c.name;
        EXPECT_EQ(r.messages, c.messages) << c.name;

        // The reader itself still delivers every byte, and says the contents are not sound.
        std::FILE* fp = std::tmpfile();
        std::fwrite(bad.data(), 1, bad.size(), fp);
        std::rewind(fp);
        unsigned char* back = nullptr;
        int length = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadDeflateZip(fp, &back, &length), 0) << c.name;
        // The text was compared above; the call is needed to end the capture before the next case
        // starts one.
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(length, static_cast<int>(data.size()));
        EXPECT_EQ(std::memcmp(back, data.data(), data.size()), 0);
        std::free(back);
        std::fclose(fp);
    }
}

TEST(DeflateZip, TablesThatDoNotFitTheFileAreRefused)
{
    // 70000 bytes make three chunks: offsets at 6, 10 and 14, sizes at 18, 22 and 26, first chunk
    // at 30. The patches below rely on these positions.
    const Bytes good = packBytes(makeText(70000));
    struct Case {
        const char* name;
        Bytes file;
        std::string messages;
    };
    std::vector<Case> cases;
    cases.push_back({"no count", {'E', 'Z', 0, 0}, "[ReadDeflateZip]: chunk tables cut short\n"});
    {
        Bytes b = good;
        // 0x40000000 x 8 is 2^33, which is 0 in 32 bits, so a table size computed that narrowly
        // would seem to fit.
        putBig32(b, 2, 0x40000000u);  // tables of 8 GiB
        cases.push_back({"huge count", b, "[ReadDeflateZip]: chunk tables cut short\n"});
    }
    {
        Bytes b = good;
        // 29 bytes, one less than the header and tables of three chunks take.
        b.resize(6 + 8 * 3 - 1);
        cases.push_back({"tables cut", b, "[ReadDeflateZip]: chunk tables cut short\n"});
    }
    {
        Bytes b = good;
        // Entry 1 of the offsets. Only 10 bytes are left after this offset, fewer than the chunk's
        // size.
        putBig32(b, 6 + 4, static_cast<std::uint32_t>(good.size()) - 10);
        cases.push_back(
            {"offset past end", b, "[ReadDeflateZip]: chunk 1 beyond the end of the file\n"});
    }
    {
        Bytes b = good;
        // Offset plus size passes 2^32 and would come out as a small number in 32 bits, well
        // inside the file.
        putBig32(b, 6 + 4, 0xFFFFFFF0u);
        cases.push_back(
            {"offset wraps", b, "[ReadDeflateZip]: chunk 1 beyond the end of the file\n"});
    }
    {
        Bytes b = good;
        // Size of chunk 2, one above the limit. This size also runs past the end of the file, so
        // the expected message fixes which of the two is reported.
        putBig32(b, 6 + 12 + 8, 65537);
        cases.push_back(
            {"chunk too big", b, "[ReadDeflateZip]: chunk 2 larger than 65536 bytes\n"});
    }
    {
        Bytes b = good;
        b.resize(b.size() - 1);
        cases.push_back({"file cut", b, "[ReadDeflateZip]: chunk 2 beyond the end of the file\n"});
    }
    {
        // One chunk fewer: the offsets no longer follow the tables.
        Bytes b = good;
        // Two chunks would have to begin at 6 + 16 = 22, but the first offset still says 30.
        putBig32(b, 2, 2);
        cases.push_back({"count too small", b, "[ReadDeflateZip]: chunk 0 out of place\n"});
    }
    {
        Bytes b = good;
        // Chunk 0 now claims to end one byte after chunk 1 begins, so it is chunk 1 that is
        // reported.
        putBig32(b, 6 + 12, big32(good, 6 + 12) + 1);
        cases.push_back({"size too large", b, "[ReadDeflateZip]: chunk 1 out of place\n"});
    }
    {
        // 65536 chunks would hold more than an int can count.
        Bytes b(6 + 8 * 65536, 0);
        // 65536 x 32768 is 2^31, one more than the largest int. The tables are there in full, so
        // the count itself has to be refused.
        b[0] = 'E';
        b[1] = 'Z';
        putBig32(b, 2, 65536);
        cases.push_back({"too many chunks", b, "[ReadDeflateZip]: too many chunks\n"});
    }
    {
        // 65535 empty chunks: half a megabyte that would claim a 2 GiB output buffer.
        Bytes b(6 + 8 * 65535, 0);
        b[0] = 'E';
        b[1] = 'Z';
        putBig32(b, 2, 65535);
        // Offsets at the end of the file with sizes of 0 fit the file and follow each other
        // without a gap. 65535 x 32768 still fits an int, so the chunk size is the only thing left
        // to refuse.
        for (std::uint32_t i = 0; i < 65535; ++i)
            putBig32(b, 6 + 4 * i, static_cast<std::uint32_t>(b.size()));
        cases.push_back({"empty chunks", b, "[ReadDeflateZip]: chunk 0 smaller than its trailer\n"});
    }
    {
        Bytes b = good;
        // Exactly the 8 trailer bytes with no deflate data. Even an empty stream needs data of its
        // own, so 8 is refused as well.
        putBig32(b, 6 + 12 + 8, 8);
        cases.push_back({"chunk of a trailer only", b, "[ReadDeflateZip]: chunk 2 smaller than its trailer\n"});
    }
    {
        // A count of 0 makes a sound empty container, but then the file goes on.
        Bytes b = good;
        putBig32(b, 2, 0);
        cases.push_back(
            {"count zero", b,
             "[OpenDeflateZip]: " + tempPath("damaged.ez") + ": data after the packed contents\n"});
    }
    for (const Case& c : cases) {
        OpenResult r = openBytes(c.file);
        EXPECT_FALSE(r.opened) << c.name;
        EXPECT_EQ(r.messages, c.messages) << c.name;
    }
}

TEST(DeflateZip, WrongMagicIsFatalInTheReader)
{
    // The opener treats a file without the magic as plain, but the reader called directly must
    // take it as fatal.
    std::FILE* fp = std::tmpfile();
    std::fputs("PK not ours", fp);
    std::rewind(fp);
    FatalHook old = setFatalHook(throwingHook);
    unsigned char* data = nullptr;
    int length = 0;
    testing::internal::CaptureStderr();
    try {
        ReadDeflateZip(fp, &data, &length);
        // Reached only if the reader returns instead of calling the hook.
        ADD_FAILURE() << "no fatal exit";
    } catch (const FatalCalled& f) {
        EXPECT_EQ(f.code, 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[ReadDeflateZip]: input file is not in our zip file format\n");
    // Put back so that a fatal error in a later test does not throw this test's exception.
    setFatalHook(old);
    std::fclose(fp);
}

TEST(DeflateZip, PackFromFileAndUnpack)
{
    Bytes data = makeText(80000);
    std::FILE* in = std::tmpfile();
    std::fwrite(data.data(), 1, data.size(), in);
    std::rewind(in);
    std::FILE* out = std::tmpfile();
    std::fputs("head", out);
    long written = PackFromFile(out, in);
    // The result counts only the container, without the 4 bytes of "head" before it.
    EXPECT_EQ(written, std::ftell(out) - 4);
    Bytes file = streamBytes(out);
    EXPECT_EQ(static_cast<long>(file.size()), written + 4);
    EXPECT_EQ(unpackWithZlib(file, 4), data);

    // streamBytes left the stream at its end, and unpacking starts from the current position.
    ASSERT_EQ(std::fseek(out, 4, SEEK_SET), 0);
    std::FILE* plain = std::tmpfile();
    EXPECT_EQ(UnpackDeflateZip(out, plain), 1);
    EXPECT_EQ(streamBytes(plain), data);
    std::fclose(plain);
    std::fclose(out);
    std::fclose(in);
}

TEST(DeflateZip, WritersReportFailedWritesAndSeeks)
{
    Bytes data = makeText(1000);
    std::string path = tempPath("readonly");
    writeFile(path, data);

    // A stream open for reading only takes no writes.
    std::FILE* ro = std::fopen(path.c_str(), "rb");
    testing::internal::CaptureStderr();
    EXPECT_EQ(WriteDeflateZip(ro, data.data(), 1000), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[WriteDeflateZip]: write failed\n");

    std::FILE* packed = std::tmpfile();
    ASSERT_EQ(WriteDeflateZip(packed, data.data(), 1000), 1);
    std::rewind(packed);
    testing::internal::CaptureStderr();
    // The container is sound and the read-only stream is now the target, so the failure has to
    // come from writing the plain bytes.
    EXPECT_EQ(UnpackDeflateZip(packed, ro), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[UnpackDeflateZip]: write failed\n");
    std::fclose(packed);

    // A full device fails at the first write when unbuffered.
    if (std::FILE* full = std::fopen("/dev/full", "wb")) {
        std::setvbuf(full, nullptr, _IONBF, 0);
        // Clears the error state left by the refused writes and goes back to the start, as the
        // file is now the input.
        std::rewind(ro);
        testing::internal::CaptureStderr();
        EXPECT_EQ(PackFromFile(full, ro), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[WriteDeflateZip]: write failed\n");
        std::fclose(full);
    }

    // A pipe cannot tell its position.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::FILE* pipeOut = fdopen(fds[1], "wb");
    testing::internal::CaptureStderr();
    EXPECT_EQ(WriteDeflateZip(pipeOut, data.data(), 1000), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[WriteDeflateZip]: seek failed\n");
    // Also closes fds[1]. The read end is closed only afterwards, because flushing into a pipe
    // without a reader would raise SIGPIPE.
    std::fclose(pipeOut);
    close(fds[0]);

    std::fclose(ro);
    std::remove(path.c_str());
}

// Truncated, bit-flipped and oversized containers: the open either refuses them or yields the
// original contents (or, with the magic hit, the file itself as a plain file). Never anything
// else, and never a crash or an access out of bounds (the sanitizer build checks).
TEST(DeflateZip, FuzzedContainersNeverPassAsGood)
{
    Bytes data = makeText(45000, 21);
    Bytes noise = makeRandom(3000, 22);
    std::copy(noise.begin(), noise.end(), data.begin() + 20000);
    const Bytes good = packBytes(data);
    const std::uint32_t n = big32(good, 2);

    // The fixed seed repeats the same damage in every run, so a reported iteration number can be
    // reproduced.
    std::mt19937 rng(12345);
    int refused = 0;
    for (int iter = 0; iter < 600; ++iter) {
        Bytes bad = good;
        switch (iter % 4) {
            case 0:  // truncated
                // Shorter than the good file in every case, possibly 0 or 1 bytes, which then
                // opens as a plain file.
                bad.resize(rng() % good.size());
                break;
            case 1: {  // a few flipped bits anywhere past the magic
                // Two flips can hit the same bit and cancel out, which is one way for an iteration
                // to open with the original contents.
                int flips = 1 + static_cast<int>(rng() % 4);
                for (int f = 0; f < flips; ++f)
                    bad[2 + rng() % (bad.size() - 2)] ^=
                        static_cast<unsigned char>(1u << (rng() % 8));
                break;
            }
            case 2: {  // a table entry set to something large or odd
                // Entry 0 is the count and the 2n that follow are offsets and sizes. With two
                // chunks the five words start at bytes 2, 6, 10, 14 and 18.
                std::size_t entry = rng() % (1 + 2 * n);
                // Values next to the limits the reader keeps: the 8-byte trailer, the 65536-byte
                // chunk limit, the length of the file and the ends of the signed and unsigned
                // ranges.
                std::uint32_t values[] = {0,
                                          1,
                                          7,
                                          8,
                                          65535,
                                          65536,
                                          65537,
                                          static_cast<std::uint32_t>(good.size()),
                                          0x7FFFFFFFu,
                                          0xFFFFFFFFu,
                                          static_cast<std::uint32_t>(rng())};
                putBig32(bad, 2 + 4 * entry, values[rng() % (sizeof values / sizeof values[0])]);
                break;
            }
            case 3: {  // bytes of a chunk replaced by garbage
                // Starts at a random byte after the tables, so the header stays sound and the
                // damage has to be found while the chunks are decoded. The run of garbage is cut
                // off at the end of the file.
                std::size_t at = 6 + 8 * n + rng() % (good.size() - 6 - 8 * n);
                std::size_t len = 1 + rng() % 64;
                for (std::size_t i = at; i < at + len && i < bad.size(); ++i)
                    bad[i] = static_cast<unsigned char>(rng());
                break;
            }
        }
        OpenResult r = openBytes(bad);
        if (!r.opened) {
            ++refused;
            EXPECT_FALSE(r.messages.empty()) << "iteration " << iter;
        } else {
            // Only truncation can make this true, since the other three kinds of damage leave the
            // first two bytes alone.
            bool plainOpen = bad.size() < 2 || bad[0] != 'E' || bad[1] != 'Z';
            EXPECT_TRUE(r.contents == data || (plainOpen && r.contents == bad))
                << "iteration " << iter;
        }
    }
    // Guards the test itself: without a minimum, the loop would also pass if most of the damage
    // had no effect.
    EXPECT_GT(refused, 300);
}

}  // namespace
