/*
 * Generates two fixed test inputs, a text table and a PPM picture, cuts them into chunks, and
 * times DeflateBuffer and InflateBuffer against raw zlib streams. The zlib wrappers write and
 * check the same layout as the chunk engine, deflate data followed by an 8-byte trailer, so work
 * and sizes are compared like for like. The inputs live in function statics and the chunks only
 * point into them. Both inflate sides read chunks packed by DeflateBuffer, prepared before the
 * timed loop, so they decode identical bits.
 */
#include "foundation/deflatezip.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// The chunk engine against zlib on the same data in 32 KiB chunks: deflate at level 6 and
// inflate, each with the CRC-32 of the chunk as the container needs it, and the compressed
// sizes. The Ratio benchmarks time both in turn and report ours relative to zlib:
// inflate_speed and deflate_speed (> 1: ours faster) and size (< 1: ours smaller); packed is
// our stored size over the plain size.
namespace {

using Bytes = std::vector<unsigned char>;

// The fixed seed gives a build the same bytes on each run. Rows are appended until n is reached
// and the excess is cut off: for 2,097,152 bytes, the 33-byte head and 84-byte rows take 24,966
// rows, the last one cut after 59 bytes.
Bytes catalogueText(std::size_t n)
{
    std::mt19937 rng(42);
    static const char* const kTypes[] = {"G2V", "K0III", "M4.5V", "A1V", "F5IV-V", "B8Ia", "K3V"};
    std::string s = "# star catalogue\nNUM_STARS 30000\n";
    int i = 0;
    while (s.size() < n) {
        char line[200];
        // The casts to int are needed twice over: %d expects an int, and the signed columns go
        // negative after the subtraction, such as 0 to 179.999999 shifted to -90 to +89.999999.
        std::snprintf(line, sizeof line,
                      "%6d HD%-6d %10.6f %+10.6f %8.3f %6.2f %5.2f %-7s %7.2f %7.2f\n", i++,
                      static_cast<int>(rng() % 300000), (rng() % 360000000) / 1e6,
                      static_cast<int>(rng() % 180000000) / 1e6 - 90.0, (rng() % 100000) / 100.0,
                      (rng() % 1600) / 100.0 - 1.0, (rng() % 250) / 100.0 - 0.3, kTypes[rng() % 7],
                      static_cast<int>(rng() % 40000) / 100.0 - 200.0,
                      static_cast<int>(rng() % 40000) / 100.0 - 200.0);
        s += line;
    }
    s.resize(n);
    return Bytes(s.begin(), s.end());
}

// A sky photograph as a binary PPM: a smooth glow across the frame, sensor noise, a band of
// mottled light and a few thousand stars.
Bytes skyImage(int w, int h)
{
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 1.6f);
    std::vector<float> px(static_cast<std::size_t>(w) * h * 3);
    // One random brightness per 16-pixel cell. The two extra columns and rows keep the ix + 1 and
    // iy + 1 lookups inside the grid: at w = 1024 there are 66 columns and the highest one read is
    // 64.
    std::vector<float> band(static_cast<std::size_t>(w / 16 + 2) * (h / 16 + 2));
    for (auto& b : band)
        b = static_cast<float>(rng() % 1000) / 1000.0f;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float fx = x / 16.0f, fy = y / 16.0f;
            int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
            float tx = fx - ix, ty = fy - iy;
            auto at = [&](int bx, int by) {
                return band[static_cast<std::size_t>(by) * (w / 16 + 2) + bx];
            };
            // Bilinear blend of the four surrounding cells, so the mottling has no visible steps
            // at cell borders; the result stays between 0 and 1.
            float mottle = (at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx) * (1 - ty) +
                           (at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx) * ty;
            // Vertical distance from a slanted line through the point (0.5 w, 0.4 h), in units of
            // 0.12 h. At h = 768 and x = 512 the centre is at row 307; 92 rows further down d is
            // about 1 and the band has fallen to 37 percent.
            float d = (y - h * 0.4f - (x - w * 0.5f) * 0.3f) / (h * 0.12f);
            float glow = 12.0f + 8.0f * x / w + 40.0f * std::exp(-d * d) * (0.6f + 0.8f * mottle);
            float* p = &px[(static_cast<std::size_t>(y) * w + x) * 3];
            p[0] = glow * 1.05f + noise(rng);
            p[1] = glow + noise(rng);
            p[2] = glow * 1.2f + noise(rng);
        }
    }
    for (int s = 0; s < 3000; ++s) {
        float cx = static_cast<float>(rng() % w), cy = static_cast<float>(rng() % h);
        float peak = 30.0f + static_cast<float>(rng() % 225);
        float sigma = 0.6f + static_cast<float>(rng() % 100) / 60.0f;
        float tint[3] = {1.0f, 0.9f + static_cast<float>(rng() % 20) / 100.0f,
                         0.8f + static_cast<float>(rng() % 40) / 100.0f};
        // The square reaches just past three sigma, where the Gaussian is down to about 1 percent
        // of its peak. The widest star, sigma 2.25, gets r = 7.
        int r = static_cast<int>(sigma * 3) + 1;
        for (int y = static_cast<int>(cy) - r; y <= static_cast<int>(cy) + r; ++y) {
            for (int x = static_cast<int>(cx) - r; x <= static_cast<int>(cx) + r; ++x) {
                // Centres may lie right at the border, so the part of a star outside the frame is
                // skipped.
                if (x < 0 || y < 0 || x >= w || y >= h)
                    continue;
                float q = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (2 * sigma * sigma);
                float v = peak * std::exp(-q);
                for (int c = 0; c < 3; ++c)
                    px[(static_cast<std::size_t>(y) * w + x) * 3 + c] += v * tint[c];
            }
        }
    }
    char head[64];
    int n = std::snprintf(head, sizeof head, "P6\n%d %d\n255\n", w, h);
    Bytes out(head, head + n);
    // Noise can push a value below 0 and stars can push it above 255. The clamp must come before
    // the cast, as converting an out-of-range float to unsigned char is undefined; adding 0.5
    // rounds to nearest.
    for (float v : px)
        out.push_back(static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5f));
    return out;
}

// The first call builds both sets, whichever is asked for, so call it before timing starts. The
// references stay valid until the program exits, which the chunks rely on.
const Bytes& dataSet(int which)
{
    static const Bytes text = catalogueText(2 << 20);
    static const Bytes image = skyImage(1024, 768);
    return which == 0 ? text : image;
}

const char* dataName(int which)
{
    return which == 0 ? "text" : "ppm";
}

// Borrows its bytes: the buffer it was cut from must outlive it and must not be resized.
struct Chunk {
    const unsigned char* data;
    int length;
};

// The last chunk holds the remainder, and empty input gives no chunks. The picture is 2,359,312
// bytes, so it makes 72 full chunks and one of 16 bytes.
std::vector<Chunk> chunksOf(const Bytes& b)
{
    std::vector<Chunk> v;
    for (std::size_t at = 0; at < b.size(); at += kDeflateZipChunk) {
        std::size_t n = b.size() - at < static_cast<std::size_t>(kDeflateZipChunk)
                            ? b.size() - at
                            : kDeflateZipChunk;
        v.push_back({b.data() + at, static_cast<int>(n)});
    }
    return v;
}

// Stored chunks: deflate data, CRC, length.
using Stored = std::vector<Bytes>;

// Keeps one stream for all chunks and resets it for each, so the allocation in deflateInit2 stays
// out of the per-chunk cost. The destructor frees that state, so an object must not be copied.
class ZlibDeflater {
public:
    // Negative window bits select raw deflate with a 32 KiB window: no zlib header and no
    // Adler-32, since the trailer carries its own checksum.
    ZlibDeflater() { deflateInit2(&z_, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY); }
    ~ZlibDeflater() { deflateEnd(&z_); }
    int pack(const Chunk& c, unsigned char* out)
    {
        deflateReset(&z_);
        // zlib declares next_in without const by default; deflate only reads through it.
        z_.next_in = const_cast<Bytef*>(c.data);
        z_.avail_in = static_cast<uInt>(c.length);
        z_.next_out = out;
        z_.avail_out = kDeflateZipMaxStored;
        deflate(&z_, Z_FINISH);
        // The reset zeroed total_out, so this is the size of this chunk alone and the place where
        // the trailer starts.
        int n = static_cast<int>(z_.total_out);
        uLong crc = crc32(0, c.data, static_cast<uInt>(c.length));
        for (int i = 0; i < 4; ++i)
            out[n + i] = static_cast<unsigned char>(crc >> (8 * i));
        // Low byte first, like the CRC: a length of 32768 is stored as 00 80 00 00.
        for (int i = 0; i < 4; ++i)
            out[n + 4 + i] = static_cast<unsigned char>(static_cast<unsigned>(c.length) >> (8 * i));
        return n + 8;
    }

private:
    z_stream z_{};
};

class ZlibInflater {
public:
    ZlibInflater() { inflateInit2(&z_, -15); }
    ~ZlibInflater() { inflateEnd(&z_); }
    // Needs at least the 8 trailer bytes in the input, or the size subtraction wraps around, and
    // room for kDeflateZipChunk bytes in out. A CRC mismatch ends the whole run, so no speed is
    // reported for wrong output.
    int unpack(const Bytes& in, unsigned char* out)
    {
        inflateReset(&z_);
        z_.next_in = const_cast<Bytef*>(in.data());
        z_.avail_in = static_cast<uInt>(in.size() - 8);
        z_.next_out = out;
        z_.avail_out = kDeflateZipChunk;
        inflate(&z_, Z_FINISH);
        int n = static_cast<int>(z_.total_out);
        const unsigned char* t = in.data() + in.size() - 8;
        // The top byte is widened before the shift. Shifted as an int, a value of 128 or more
        // would reach the sign bit and, with a 64-bit uLong, spoil the comparison.
        uLong want = t[0] | (t[1] << 8) | (t[2] << 16) | (static_cast<uLong>(t[3]) << 24);
        if (crc32(0, out, static_cast<uInt>(n)) != want)
            std::abort();
        return n;
    }

private:
    z_stream z_{};
};

Stored packOurs(const std::vector<Chunk>& chunks)
{
    Stored s;
    Bytes buf(kDeflateZipMaxStored);
    for (const Chunk& c : chunks) {
        int n = 0;
        DeflateBuffer(c.data, buf.data(), c.length, &n);
        // The scratch buffer is reused, so exactly the n bytes of this chunk are copied out.
        s.emplace_back(buf.begin(), buf.begin() + n);
    }
    return s;
}

Stored packZlib(const std::vector<Chunk>& chunks)
{
    Stored s;
    Bytes buf(kDeflateZipMaxStored);
    ZlibDeflater z;
    for (const Chunk& c : chunks) {
        int n = z.pack(c, buf.data());
        s.emplace_back(buf.begin(), buf.begin() + n);
    }
    return s;
}

// Trailers are counted too, 8 bytes per chunk on both sides.
std::size_t totalSize(const Stored& s)
{
    std::size_t n = 0;
    for (const Bytes& b : s)
        n += b.size();
    return n;
}

void BM_DeflateOurs(benchmark::State& state)
{
    auto chunks = chunksOf(dataSet(static_cast<int>(state.range(0))));
    Bytes buf(kDeflateZipMaxStored);
    for (auto _ : state) {
        for (const Chunk& c : chunks) {
            int n = 0;
            DeflateBuffer(c.data, buf.data(), c.length, &n);
            benchmark::DoNotOptimize(n);
        }
    }
    // Throughput counts plain bytes, not compressed ones, here and in the inflate benchmarks, so
    // the rates can be compared directly.
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) *
        static_cast<std::int64_t>(dataSet(static_cast<int>(state.range(0))).size()));
    state.SetLabel(dataName(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_DeflateOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DeflateZlib6(benchmark::State& state)
{
    auto chunks = chunksOf(dataSet(static_cast<int>(state.range(0))));
    Bytes buf(kDeflateZipMaxStored);
    ZlibDeflater z;
    for (auto _ : state) {
        for (const Chunk& c : chunks)
            benchmark::DoNotOptimize(z.pack(c, buf.data()));
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) *
        static_cast<std::int64_t>(dataSet(static_cast<int>(state.range(0))).size()));
    state.SetLabel(dataName(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_DeflateZlib6)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_InflateOurs(benchmark::State& state)
{
    Stored stored = packOurs(chunksOf(dataSet(static_cast<int>(state.range(0)))));
    Bytes out(kDeflateZipChunk);
    for (auto _ : state) {
        for (const Bytes& s : stored) {
            int n = 0;
            // Any nonzero result counts as failure and stops the run.
            if (InflateBuffer(s.data(), out.data(), static_cast<int>(s.size()), &n,
                              kDeflateZipChunk) != 0)
                std::abort();
            benchmark::DoNotOptimize(n);
        }
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) *
        static_cast<std::int64_t>(dataSet(static_cast<int>(state.range(0))).size()));
    state.SetLabel(dataName(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_InflateOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_InflateZlib(benchmark::State& state)
{
    Stored stored = packOurs(chunksOf(dataSet(static_cast<int>(state.range(0)))));
    Bytes out(kDeflateZipChunk);
    ZlibInflater z;
    for (auto _ : state) {
        for (const Bytes& s : stored)
            benchmark::DoNotOptimize(z.unpack(s, out.data()));
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) *
        static_cast<std::int64_t>(dataSet(static_cast<int>(state.range(0))).size()));
    state.SetLabel(dataName(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_InflateZlib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Runs f once and returns the elapsed wall time; the steady clock is not moved by system time
// changes.
template <typename F>
double secondsOf(F&& f)
{
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Ours and zlib timed in turn on the same chunks (both inflaters read our stored chunks); the
// counters are ours relative to zlib.
void BM_Ratio(benchmark::State& state)
{
    const Bytes& data = dataSet(static_cast<int>(state.range(0)));
    auto chunks = chunksOf(data);
    Stored ours = packOurs(chunks);
    Stored theirs = packZlib(chunks);
    // Serves as output for packing and unpacking alike, so kDeflateZipMaxStored must be no smaller
    // than kDeflateZipChunk.
    Bytes buf(kDeflateZipMaxStored);
    ZlibDeflater zd;
    ZlibInflater zi;
    double oursDeflate = 0, zlibDeflate = 0, oursInflate = 0, zlibInflate = 0;
    // All four passes run within each iteration, so a slow spell of the machine tends to touch
    // both sides. The time the library reports for this benchmark is therefore the sum of the
    // four.
    for (auto _ : state) {
        oursDeflate += secondsOf([&] {
            for (const Chunk& c : chunks) {
                int n = 0;
                DeflateBuffer(c.data, buf.data(), c.length, &n);
                benchmark::DoNotOptimize(n);
            }
        });
        zlibDeflate += secondsOf([&] {
            for (const Chunk& c : chunks)
                benchmark::DoNotOptimize(zd.pack(c, buf.data()));
        });
        oursInflate += secondsOf([&] {
            for (const Bytes& s : ours) {
                int n = 0;
                InflateBuffer(s.data(), buf.data(), static_cast<int>(s.size()), &n,
                              kDeflateZipChunk);
                benchmark::DoNotOptimize(n);
            }
        });
        zlibInflate += secondsOf([&] {
            for (const Bytes& s : ours)
                benchmark::DoNotOptimize(zi.unpack(s, buf.data()));
        });
    }
    // zlib's time is on top: 60 ms against our 40 ms gives 1.5. Both sums cover the same
    // iterations, so their number cancels out.
    state.counters["deflate_speed"] = zlibDeflate / oursDeflate;
    state.counters["inflate_speed"] = zlibInflate / oursInflate;
    state.counters["size"] =
        static_cast<double>(totalSize(ours)) / static_cast<double>(totalSize(theirs));
    state.counters["packed"] =
        static_cast<double>(totalSize(ours)) / static_cast<double>(data.size());
    state.SetLabel(dataName(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Ratio)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
