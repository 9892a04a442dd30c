#include "starlist/starlist.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/helpers.h"
#include "foundation/textline.h"

// Reading a catalogue into a star list against reading the same file line by line and nothing
// else, shuffled and in distance order. Each iteration times both, one after the other, so that
// the counter vs_plain (the ratio of the two totals) compares them under the same conditions.
// The catalogues are written before the timing starts and removed at exit.
namespace {

const char* const kClasses[] = {"O", "B", "A", "F", "G", "K", "M"};
const char* const kLum[] = {"I", "II", "III", "IV", "V"};

class Catalogues {
public:
    ~Catalogues()
    {
        for (const auto& entry : made_)
            std::remove(entry.second.c_str());
    }

    // A synthetic catalogue of n stars with every item of a star line, as path.
    const std::string& get(int n, bool sorted)
    {
        auto key = std::make_pair(n, sorted);
        auto it = made_.find(key);
        if (it == made_.end())
            it = made_.emplace(key, write(n, sorted)).first;
        return it->second;
    }

private:
    static std::string write(int n, bool sorted)
    {
        seedRandom(1234);
        std::vector<std::pair<double, std::string>> lines(static_cast<std::size_t>(n));
        char buf[512];
        for (int i = 0; i < n; ++i) {
            double x, y, z;
            do {
                x = 2 * randUnit() - 1;
                y = 2 * randUnit() - 1;
                z = 2 * randUnit() - 1;
            } while (x * x + y * y + z * z > 1);
            std::snprintf(buf, sizeof buf, "%.6f %.6f %.6f", x * 1000, y * 1000, z * 1000);
            // In order of the distance of the printed position, as the reader sees it.
            std::sscanf(buf, "%lf %lf %lf", &x, &y, &z);
            const std::size_t at = std::strlen(buf);
            std::snprintf(buf + at, sizeof buf - at,
                          " %.4f %.3f %.3f %.3f %.4f %.4f %.4f %.3f %.5g %.3f %.3f %.3f 1 %s %.1f %s %d %d HIP %d\n",
                          0.1 * randUnit(), 60 * randUnit() - 30, 60 * randUnit() - 30, 60 * randUnit() - 30,
                          randUnit(), randUnit(), randUnit(), 2.4 * randUnit() - 0.4,
                          std::pow(10.0, 6 * randUnit() - 3), randUnit(), randUnit(), randUnit(),
                          kClasses[nextRandom() % 7], 9.5 * randUnit(), kLum[nextRandom() % 5], i + 1, i + 1, i + 1);
            lines[std::size_t(i)] = {std::sqrt(x * x + y * y + z * z), buf};
        }
        if (sorted)
            std::stable_sort(lines.begin(), lines.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });

        std::string path = "/tmp/starlist_bench_" + std::to_string(getpid()) + "_" + std::to_string(n) +
                           (sorted ? "_sorted" : "_shuffled") + ".star";
        std::FILE* fp = std::fopen(path.c_str(), "wb");
        if (!fp) {
            std::perror(path.c_str());
            std::exit(1);
        }
        std::fprintf(fp, "NUM_STARS %d\nSIZE 1 16.4894\n# synthetic\n", n);
        for (const auto& l : lines)
            std::fputs(l.second.c_str(), fp);
        std::fclose(fp);
        return path;
    }

    std::map<std::pair<int, bool>, std::string> made_;
};

Catalogues gCatalogues;

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void plainRead(const std::string& path)
{
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    char line[kTextLineSize];
    int n = 0;
    while (readTextLine(fp, line, kTextLineSize, &n))
        benchmark::DoNotOptimize(line[0]);
    std::fclose(fp);
}

void BM_PlainRead(benchmark::State& state)
{
    const std::string& path = gCatalogues.get(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        plainRead(path);
}

void BM_ReadStarFiles(benchmark::State& state)
{
    const std::string& path = gCatalogues.get(int(state.range(0)), state.range(1) != 0);
    char* names[] = {const_cast<char*>(path.c_str())};
    plainRead(path);  // the file in the page cache for both
    double plain = 0, read = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto t0 = std::chrono::steady_clock::now();
        plainRead(path);
        plain += seconds(t0);
        state.ResumeTiming();

        t0 = std::chrono::steady_clock::now();
        auto* list = new StarList;
        if (list->readStarFiles(1, names, 1, true) != 1)
            state.SkipWithError("catalogue refused");
        read += seconds(t0);

        state.PauseTiming();
        delete list;
        state.ResumeTiming();
    }
    state.counters["vs_plain"] = read / plain;
    state.counters["plain_s"] = plain / double(state.iterations());
    state.counters["read_s"] = read / double(state.iterations());
}

// {stars, sorted by distance}
BENCHMARK(BM_PlainRead)->Args({120000, 0})->Args({120000, 1})->Args({1000000, 0})->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStarFiles)->Args({120000, 0})->Args({120000, 1})->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStarFiles)->Args({1000000, 0})->Args({1000000, 1})->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
