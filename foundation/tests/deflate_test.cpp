#include "foundation/deflate.h"
#include "foundation/deflatezip.h"

#include "deflatetest.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using deflatetest::Bytes;
using deflatetest::makeRandom;
using deflatetest::writeFile;

// Catalogue-like text: repetitive structure with varying numbers, like the data files.
Bytes makeText(std::size_t n)
{
    std::mt19937 rng(7);
    static const char* const kTypes[] = {"G2V", "K0III", "M4.5V", "A1V", "F5IV-V", "B8Ia"};
    std::string s;
    int i = 0;
    while (s.size() < n) {
        char line[160];
        std::snprintf(line, sizeof line, "HD %6d  %9.5f %+9.5f %6.2f %5.2f %-7s # star %d\r\n",
                      static_cast<int>(rng() % 300000), (rng() % 36000000) / 100000.0,
                      static_cast<int>(rng() % 18000000) / 100000.0 - 90.0, (rng() % 1500) / 100.0,
                      (rng() % 300) / 100.0, kTypes[rng() % 6], i++);
        s += line;
    }
    s.resize(n);
    return Bytes(s.begin(), s.end());
}

struct CorpusItem {
    const char* name;
    Bytes data;
};

std::vector<CorpusItem> corpus()
{
    return {
        {"empty", {}},
        {"one byte", {'x'}},
        {"text", makeText(20000)},
        {"random", makeRandom(30000, 1)},
        {"all equal", Bytes(20000, 'a')},
        {"exactly 32768 text", makeText(32768)},
        {"exactly 32768 random", makeRandom(32768, 2)},
        {"exactly 32768 zeros", Bytes(32768, 0)},
    };
}

std::uint32_t zlibCrc(const Bytes& b)
{
    return static_cast<std::uint32_t>(crc32(0L, b.data(), static_cast<uInt>(b.size())));
}

std::uint32_t little32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void appendLittle32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Raw deflate by zlib with the given level and strategy.
Bytes zlibDeflate(const Bytes& in, int level, int strategy)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
    Bytes out(deflateBound(&z, in.size()) + 16);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Raw inflate by zlib; false when zlib finds the stream broken or not ended where it ends.
bool zlibInflate(const unsigned char* in, std::size_t n, Bytes* out, std::size_t capacity = 70000)
{
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    out->assign(capacity, 0);
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(n);
    z.next_out = out->data();
    z.avail_out = static_cast<uInt>(out->size());
    int r = inflate(&z, Z_FINISH);
    out->resize(z.total_out);
    bool ok = r == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return ok;
}

Bytes ourDeflate(const Bytes& in, int level = 6)
{
    Bytes out(in.size() + 64);
    int n = -1;
    EXPECT_EQ(zipChunk(in.data(), static_cast<int>(in.size()), out.data(), &n, level), 0);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

struct Inflated {
    int result;
    Bytes data;
    std::string messages;
};

// Inflates into a heap buffer of exactly capacity bytes, so that a write past it is caught by
// the sanitizer build.
Inflated ourInflate(const Bytes& chunk, int capacity = 32768)
{
    std::unique_ptr<unsigned char[]> in(new unsigned char[chunk.size() + 1]);
    if (!chunk.empty())
        std::memcpy(in.get(), chunk.data(), chunk.size());
    std::unique_ptr<unsigned char[]> out(new unsigned char[capacity > 0 ? capacity : 1]);
    int n = -1;
    testing::internal::CaptureStderr();
    int r = InflateBuffer(in.get(), out.get(), static_cast<int>(chunk.size()), &n, capacity);
    std::string msg = testing::internal::GetCapturedStderr();
    EXPECT_GE(n, 0);
    EXPECT_LE(n, capacity);
    return {r, Bytes(out.get(), out.get() + (n > 0 ? n : 0)), msg};
}

Bytes withTrailer(Bytes deflated, const Bytes& plain)
{
    appendLittle32(deflated, zlibCrc(plain));
    appendLittle32(deflated, static_cast<std::uint32_t>(plain.size()));
    return deflated;
}

// A hand-made deflate stream: values go in low bit first, Huffman codes high bit first.
struct BitWriter {
    Bytes bytes;
    int bit = 0;
    void put(unsigned v, int n)
    {
        for (int i = 0; i < n; ++i, ++bit) {
            if (bit % 8 == 0)
                bytes.push_back(0);
            bytes.back() = static_cast<unsigned char>(bytes.back() | (((v >> i) & 1) << (bit % 8)));
        }
    }
    void code(unsigned c, int n)
    {
        for (int i = n - 1; i >= 0; --i)
            put((c >> i) & 1, 1);
    }
};

TEST(Deflate, CrcMatchesZlib)
{
    for (const auto& item : corpus()) {
        EXPECT_EQ(updateCrc32(0, item.data.data(), item.data.size()), zlibCrc(item.data))
            << item.name;
    }
    const unsigned char check[] = "123456789";
    EXPECT_EQ(updateCrc32(0, check, 9), 0xCBF43926u);
    EXPECT_EQ(updateCrc32(updateCrc32(0, check, 4), check + 4, 5), 0xCBF43926u);
}

// Our chunks are read by zlib: the deflate data is a complete raw stream with nothing after it
// but the trailer, which holds the CRC-32 and the length.
TEST(Deflate, ZlibInflatesOurChunks)
{
    for (const auto& item : corpus()) {
        for (int level = 1; level <= 9; ++level) {
            SCOPED_TRACE(std::string(item.name) + " level " + std::to_string(level));
            Bytes chunk = ourDeflate(item.data, level);
            ASSERT_GE(chunk.size(), 8u);
            ASSERT_LE(chunk.size(), item.data.size() + 64);
            Bytes plain;
            ASSERT_TRUE(zlibInflate(chunk.data(), chunk.size() - 8, &plain));
            EXPECT_EQ(plain, item.data);
            EXPECT_EQ(little32(&chunk[chunk.size() - 8]), zlibCrc(item.data));
            EXPECT_EQ(little32(&chunk[chunk.size() - 4]), item.data.size());

            Inflated back = ourInflate(chunk);
            EXPECT_EQ(back.result, 0);
            EXPECT_EQ(back.data, item.data);
            EXPECT_EQ(back.messages, "");
        }
    }
}

// zlib's streams in all three block kinds: stored (level 0), fixed (Z_FIXED), dynamic (the
// others), with and without lazy matching.
TEST(Deflate, WeInflateZlibStreams)
{
    struct Setting {
        int level;
        int strategy;
    };
    const Setting settings[] = {{0, Z_DEFAULT_STRATEGY},
                                {1, Z_DEFAULT_STRATEGY},
                                {6, Z_DEFAULT_STRATEGY},
                                {9, Z_DEFAULT_STRATEGY},
                                {6, Z_FIXED},
                                {6, Z_HUFFMAN_ONLY},
                                {6, Z_RLE},
                                {6, Z_FILTERED}};
    for (const auto& item : corpus()) {
        for (const Setting& s : settings) {
            SCOPED_TRACE(std::string(item.name) + " level " + std::to_string(s.level) +
                         " strategy " + std::to_string(s.strategy));
            Inflated back =
                ourInflate(withTrailer(zlibDeflate(item.data, s.level, s.strategy), item.data));
            EXPECT_EQ(back.result, 0);
            EXPECT_EQ(back.data, item.data);
            EXPECT_EQ(back.messages, "");
        }
    }
}

// A stream of many blocks with long matches and distances across the whole window.
TEST(Deflate, LongStreamsBothWays)
{
    Bytes data = makeText(200000);
    Bytes rnd = makeRandom(5000, 3);
    for (std::size_t i = 0; i < data.size(); i += 40000)
        std::copy(rnd.begin(), rnd.end(), data.begin() + static_cast<long>(i));

    Bytes ours(data.size() + 1024);
    int n = deflateStream(data.data(), static_cast<int>(data.size()), ours.data(), 6);
    ASSERT_GT(n, 0);
    Bytes plain;
    EXPECT_TRUE(zlibInflate(ours.data(), static_cast<std::size_t>(n), &plain, data.size() + 16));
    EXPECT_EQ(plain, data);

    Bytes theirs = zlibDeflate(data, 9, Z_DEFAULT_STRATEGY);
    Inflated back = ourInflate(withTrailer(theirs, data), static_cast<int>(data.size()));
    EXPECT_EQ(back.result, 0);
    EXPECT_EQ(back.data, data);
}

TEST(Deflate, EmptyAndUniformChunks)
{
    Bytes empty = ourDeflate({});
    // One final fixed block holding only the end code, then CRC 0 and length 0.
    EXPECT_EQ(empty, (Bytes{0x03, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ourInflate(empty).data, Bytes{});

    Bytes same(32768, 'q');
    Bytes chunk = ourDeflate(same);
    EXPECT_LT(chunk.size(), 100u);
    EXPECT_EQ(little32(&chunk[chunk.size() - 8]), zlibCrc(same));
    EXPECT_EQ(little32(&chunk[chunk.size() - 4]), 32768u);
    Inflated back = ourInflate(chunk);
    EXPECT_EQ(back.result, 0);
    EXPECT_EQ(back.data, same);
}

TEST(Deflate, BadPackLevel)
{
    Bytes in(10, 'a');
    Bytes out(100);
    int n = 99;
    for (int level : {0, 10, -1}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(zipChunk(in.data(), 10, out.data(), &n, level), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nkelvanor: stdin: bad pack level\n");
    }
}

// Runs argv with stdin from inPath and stdout to outPath; returns the exit status.
int runProgram(const char* const* argv, const std::string& inPath, const std::string& outPath)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen(inPath.c_str(), "rb", stdin) ||
            !std::freopen(outPath.c_str(), "wb", stdout))
            _exit(127);
        execvp(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Bytes readAll(const std::string& path)
{
    Bytes b;
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp)
        return b;
    int c;
    while ((c = std::fgetc(fp)) != EOF)
        b.push_back(static_cast<unsigned char>(c));
    std::fclose(fp);
    return b;
}

// A gzip member without its 10-byte header is deflate data, CRC-32 and length: a chunk. gzip
// makes the same matcher and block choices per level, so our chunks are the same bytes.
TEST(Deflate, GzipMemberBodyIsAChunk)
{
    std::string dir = ::testing::TempDir();
    const std::string pid = std::to_string(getpid());
    std::string plainPath = dir + "/deflate_gzip_in_" + pid;
    std::string gzPath = dir + "/deflate_gzip_out_" + pid;
    Bytes mixed = makeText(12000);
    Bytes noise = makeRandom(6000, 4);
    mixed.insert(mixed.end(), noise.begin(), noise.end());
    Bytes tail = makeText(32768 - mixed.size());
    mixed.insert(mixed.end(), tail.begin(), tail.end());
    auto items = corpus();
    items.push_back({"text, noise, text", mixed});
    for (const auto& item : items) {
        for (const char* level : {"-1", "-6", "-9"}) {
            SCOPED_TRACE(std::string(item.name) + " " + level);
            writeFile(plainPath, item.data);
            const char* const argv[] = {"gzip", "-n", "-c", level, nullptr};
            ASSERT_EQ(runProgram(argv, plainPath, gzPath), 0);
            Bytes gz = readAll(gzPath);
            ASSERT_GE(gz.size(), 18u);
            ASSERT_EQ(gz[0], 0x1f);
            ASSERT_EQ(gz[3], 0);  // no optional header fields
            Bytes chunk(gz.begin() + 10, gz.end());
            Inflated back = ourInflate(chunk);
            EXPECT_EQ(back.result, 0);
            EXPECT_EQ(back.data, item.data);
            EXPECT_EQ(back.messages, "");
            EXPECT_EQ(ourDeflate(item.data, level[1] - '0'), chunk);
        }
    }
    std::remove(plainPath.c_str());
    std::remove(gzPath.c_str());
}

// The same chunk damaged in its trailer or its data.
TEST(Deflate, DamagedChunksAreReported)
{
    const Bytes text = makeText(5000);
    const Bytes good = ourDeflate(text);
    const std::string crcError = "\nkelvanor: stdin: invalid compressed data--crc error\n";
    const std::string lengthError = "\nkelvanor: stdin: invalid compressed data--length error\n";
    const std::string formatError = "\nkelvanor: stdin: invalid compressed data--format violated\n";
    const std::string endError = "\nkelvanor: stdin: unexpected end of file\n";

    {
        Bytes bad = good;
        bad[bad.size() - 8] ^= 0x01;
        Inflated r = ourInflate(bad);
        EXPECT_EQ(r.result, -1);
        EXPECT_EQ(r.data, text);  // the bytes themselves are right
        EXPECT_EQ(r.messages, crcError);
    }
    {
        Bytes bad = good;
        bad[bad.size() - 2] ^= 0x10;
        Inflated r = ourInflate(bad);
        EXPECT_EQ(r.result, -1);
        EXPECT_EQ(r.data, text);
        EXPECT_EQ(r.messages, lengthError);
    }
    {
        // Cut inside the deflate data, and inside the trailer.
        for (std::size_t cut : {std::size_t{1}, good.size() / 2, good.size() - 3}) {
            Bytes bad(good.begin(), good.begin() + static_cast<long>(cut));
            Inflated r = ourInflate(bad);
            EXPECT_EQ(r.result, -1) << cut;
            EXPECT_EQ(r.messages, endError) << cut;
        }
    }
    {
        // Block type 3 in the first byte: format error, then the trailer read from what follows
        // no longer matches.
        Bytes bad = good;
        bad[0] = static_cast<unsigned char>(bad[0] | 0x06);
        Inflated r = ourInflate(bad);
        EXPECT_EQ(r.result, -1);
        EXPECT_EQ(r.data, Bytes{});
        EXPECT_EQ(r.messages.rfind(formatError + crcError + lengthError, 0), 0u) << r.messages;
    }
    {
        // A stored block whose check word is not the complement of its length.
        Bytes bad = {0x01, 0x05, 0x00, 0x00, 0x00, 'h', 'e', 'l', 'l', 'o'};
        Inflated r = ourInflate(withTrailer(bad, Bytes{'h', 'e', 'l', 'l', 'o'}));
        EXPECT_EQ(r.result, -1);
        EXPECT_EQ(r.messages.rfind(formatError, 0), 0u) << r.messages;
    }
}

// Dynamic headers whose codes do not add up.
TEST(Deflate, IncompleteTreesAreReported)
{
    const std::string formatError = "\nkelvanor: stdin: invalid compressed data--format violated\n";
    // Code-length code: symbols 1, 2 and 0 with 2 bits each, 18 with 2 bits: complete.
    // Order of the lengths sent: 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1.
    auto header = [](BitWriter& w, unsigned hlit, unsigned hdist) {
        w.put(1, 1);
        w.put(2, 2);
        w.put(hlit - 257, 5);
        w.put(hdist - 1, 5);
        w.put(18 - 4, 4);
        const unsigned order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
        for (unsigned sym : order)
            w.put(sym == 18 || sym == 0 || sym == 1 || sym == 2 ? 2 : 0, 3);
    };
    // Canonical codes of the code-length code (lengths 2 for 0, 1, 2, 18): 0->00 1->01 2->10
    // 18->11, sent most significant bit first.
    auto sendSym = [](BitWriter& w, unsigned sym) {
        w.code(sym == 0 ? 0 : sym == 1 ? 1 : sym == 2 ? 2 : 3, 2);
    };

    {
        // Literal/length code: only 'a' (length 2) and the end code (length 2): incomplete.
        BitWriter w;
        header(w, 257, 1);
        for (unsigned i = 0; i < 257; ++i) {
            if (i == 'a' || i == 256) {
                sendSym(w, 2);
            } else {
                sendSym(w, 0);
            }
        }
        sendSym(w, 1);  // one distance code of one bit: allowed
        Inflated r = ourInflate(withTrailer(w.bytes, {}));
        EXPECT_EQ(r.result, -1);
        EXPECT_EQ(r.messages.rfind(" incomplete literal tree\n" + formatError, 0), 0u)
            << r.messages;
    }
    {
        // Literal/length code complete ('a' and end, one bit each); distance code of one
        // symbol with two bits: incomplete.
        BitWriter w;
        header(w, 257, 1);
        for (unsigned i = 0; i < 257; ++i)
            sendSym(w, i == 'a' || i == 256 ? 1 : 0);
        sendSym(w, 2);
        Inflated r = ourInflate(withTrailer(w.bytes, {}));
        EXPECT_EQ(r.result, -1);
        EXPECT_EQ(r.messages.rfind(" incomplete distance tree\n" + formatError, 0), 0u)
            << r.messages;
    }
    {
        // The same complete code, then 'a' and the end code: sound.
        BitWriter w;
        header(w, 257, 1);
        for (unsigned i = 0; i < 257; ++i)
            sendSym(w, i == 'a' || i == 256 ? 1 : 0);
        sendSym(w, 1);
        w.put(0, 1);  // 'a'
        w.put(1, 1);  // end
        Inflated r = ourInflate(withTrailer(w.bytes, {'a'}));
        EXPECT_EQ(r.result, 0) << r.messages;
        EXPECT_EQ(r.data, Bytes{'a'});
    }
}

// The output capacity bounds every write, and matches may not reach before the output.
TEST(Deflate, OutputCapacityAndDistanceLimits)
{
    const Bytes text = makeText(10000);
    const Bytes chunk = ourDeflate(text);
    for (int cap : {0, 1, 100, 9999}) {
        Inflated r = ourInflate(chunk, cap);
        EXPECT_EQ(r.result, -1) << cap;
        EXPECT_LE(r.data.size(), static_cast<std::size_t>(cap));
        EXPECT_EQ(
            r.messages.rfind("\nkelvanor: stdin: invalid compressed data--format violated\n", 0),
            0u)
            << r.messages;
    }
    EXPECT_EQ(ourInflate(chunk, 10000).result, 0);

    // Stored zlib blocks near the capacity take the exact-copy path.
    Bytes stored = withTrailer(zlibDeflate(text, 0, Z_DEFAULT_STRATEGY), text);
    EXPECT_EQ(ourInflate(stored, 10000).data, text);
    EXPECT_EQ(ourInflate(stored, 9000).result, -1);

    // Fixed block: literal 'a', then a match of length 3 at distance 2.
    // 'a' = 0x91 in 8 bits; length 3 = code 257 = 0000001 in 7 bits; distance 2 = 00001.
    BitWriter w;
    w.put(1, 1);
    w.put(1, 2);
    w.code(0x30 + 'a', 8);
    w.code(1, 7);
    w.code(1, 5);
    w.code(0, 7);  // end
    Inflated r = ourInflate(withTrailer(w.bytes, {}));
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.data, Bytes{'a'});
    EXPECT_EQ(r.messages.rfind("\nkelvanor: stdin: invalid compressed data--format violated\n", 0),
              0u);
}

}  // namespace

namespace {

// Mutated chunks in input and output buffers of exactly their size: the inflater ends on every
// one of them without reading or writing out of bounds (the sanitizer build checks), and a
// chunk it calls sound gives back the original bytes.
TEST(Deflate, FuzzedChunksStayInBounds)
{
    Bytes text = makeText(30000);
    Bytes noise = makeRandom(2000, 6);
    std::copy(noise.begin(), noise.end(), text.begin() + 12000);
    const std::vector<Bytes> sources = {
        ourDeflate(text),
        withTrailer(zlibDeflate(text, 0, Z_DEFAULT_STRATEGY), text),
        withTrailer(zlibDeflate(text, 6, Z_FIXED), text),
        ourDeflate(Bytes(5000, 'z')),
    };
    std::mt19937 rng(2024);
    int sound = 0;
    for (int iter = 0; iter < 2000; ++iter) {
        const Bytes& good = sources[static_cast<std::size_t>(iter) % sources.size()];
        Bytes bad = good;
        if (iter % 3 == 0) {
            bad.resize(rng() % good.size());
        } else {
            int flips = 1 + static_cast<int>(rng() % 3);
            for (int f = 0; f < flips; ++f)
                bad[rng() % bad.size()] ^= static_cast<unsigned char>(1u << (rng() % 8));
        }
        int capacity = static_cast<int>(rng() % 40000);
        Inflated r = ourInflate(bad, capacity);
        if (r.result == 0) {
            ++sound;
            EXPECT_TRUE(r.data == text || r.data == Bytes(5000, 'z')) << "iteration " << iter;
            EXPECT_EQ(r.messages, "");
        } else {
            EXPECT_FALSE(r.messages.empty()) << "iteration " << iter;
        }
    }
    EXPECT_LT(sound, 200);
}

}  // namespace
