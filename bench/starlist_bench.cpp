#include "starlist/starlist.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/helpers.h"
#include "foundation/textline.h"

// Reading a catalogue into a star list against reading the same file line by line and
// nothing else, shuffled and in distance order. The counter vs_plain is the ratio of the two
// times in the same run.
namespace {

const char* const kClasses[] = {"O", "B", "A", "F", "G", "K", "M"};
const char* const kLum[] = {"I", "II", "III", "IV", "V"};

// A synthetic catalogue of n stars with every item of a star line, as path; cached per run.
std::string catalogue(int n, bool sorted)
{
    static std::map<std::pair<int, bool>, std::string> made;
    auto key = std::make_pair(n, sorted);
    auto it = made.find(key);
    if (it != made.end())
        return it->second;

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
        x *= 1000, y *= 1000, z *= 1000;
        std::snprintf(buf, sizeof buf,
                      "%.6f %.6f %.6f %.4f %.3f %.3f %.3f %.4f %.4f %.4f %.3f %.5g %.3f %.3f %.3f 1 %s %.1f %s "
                      "%d %d HIP %d\n",
                      x, y, z, 0.1 * randUnit(), 60 * randUnit() - 30, 60 * randUnit() - 30, 60 * randUnit() - 30,
                      randUnit(), randUnit(), randUnit(), 2.4 * randUnit() - 0.4, std::pow(10.0, 6 * randUnit() - 3),
                      randUnit(), randUnit(), randUnit(), kClasses[nextRandom() % 7], 9.5 * randUnit(),
                      kLum[nextRandom() % 5], i + 1, i + 1, i + 1);
        lines[std::size_t(i)] = {x * x + y * y + z * z, buf};
    }
    if (sorted)
        std::sort(lines.begin(), lines.end());

    std::string path = "/tmp/starlist_bench_" + std::to_string(getpid()) + "_" + std::to_string(n) +
                       (sorted ? "_sorted" : "_shuffled") + ".star";
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    std::fprintf(fp, "NUM_STARS %d\nSIZE 1 16.4894\n# synthetic\n", n);
    for (const auto& l : lines)
        std::fputs(l.second.c_str(), fp);
    std::fclose(fp);
    made[key] = path;
    return path;
}

double plainReadSeconds(const std::string& path)
{
    double best = 1e30;
    for (int k = 0; k < 3; ++k) {
        auto t0 = std::chrono::steady_clock::now();
        std::FILE* fp = std::fopen(path.c_str(), "rb");
        char line[kTextLineSize];
        int n = 0;
        while (readTextLine(fp, line, kTextLineSize, &n))
            benchmark::DoNotOptimize(line[0]);
        std::fclose(fp);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

void BM_PlainRead(benchmark::State& state)
{
    const std::string path = catalogue(int(state.range(0)), state.range(1) != 0);
    char line[kTextLineSize];
    for (auto _ : state) {
        std::FILE* fp = std::fopen(path.c_str(), "rb");
        int n = 0;
        while (readTextLine(fp, line, kTextLineSize, &n))
            benchmark::DoNotOptimize(line[0]);
        std::fclose(fp);
    }
}

void BM_ReadStarFiles(benchmark::State& state)
{
    const std::string path = catalogue(int(state.range(0)), state.range(1) != 0);
    const double plain = plainReadSeconds(path);
    char* names[] = {const_cast<char*>(path.c_str())};
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        auto* list = new StarList;
        if (list->readStarFiles(1, names, 1, true) != 1)
            state.SkipWithError("catalogue refused");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++runs;
        state.PauseTiming();
        delete list;
        state.ResumeTiming();
    }
    state.counters["vs_plain"] = total / runs / plain;
    state.counters["plain_s"] = plain;
}

// {stars, sorted by distance}
BENCHMARK(BM_PlainRead)->Args({120000, 0})->Args({120000, 1})->Args({1000000, 0})->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStarFiles)->Args({120000, 0})->Args({120000, 1})->Args({1000000, 0})->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
