/*
 * Measures how fast readTextLine gets through a 100000-line temporary file, with fgets over the
 * same content as the baseline. Both benchmarks build the file before timing starts and close it,
 * which also deletes it, afterwards.
 */
#include "foundation/textline.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

// Line reading throughput of the keyword-file reader against plain fgets on the same file.
namespace {

std::FILE* makeFile(int lines)
{
    std::FILE* fp = std::tmpfile();
    for (int i = 0; i < lines; ++i)
        std::fprintf(fp, "%d 1.2345 6.7890 -0.1234 2.5 K0 III  # star %d\r\n", i, i);
    return fp;
}

void BM_ReadTextLine(benchmark::State& state)
{
    std::FILE* fp = makeFile(100000);
    char buf[kTextLineSize];
    for (auto _ : state) {
        // Each pass ends at the end of the file, so without the rewind later iterations would read
        // nothing.
        std::rewind(fp);
        int n = 0;
        while (readTextLine(fp, buf, sizeof buf, &n)) {
        }
        benchmark::DoNotOptimize(n);
    }
    std::fclose(fp);
}
BENCHMARK(BM_ReadTextLine);

void BM_Fgets(benchmark::State& state)
{
    std::FILE* fp = makeFile(100000);
    char buf[kTextLineSize];
    for (auto _ : state) {
        std::rewind(fp);
        int n = 0;
        while (std::fgets(buf, sizeof buf, fp))
            ++n;
        benchmark::DoNotOptimize(n);
    }
    std::fclose(fp);
}
BENCHMARK(BM_Fgets);

}  // namespace
