#include "starlist/mst.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/helpers.h"
#include "starlist/starlist.h"

// The spanning tree against the plain quadratic algorithm (best distance to the tree per
// point, one scan of all outside points per new tree point) on the same points: the bundled
// catalogue and a synthetic catalogue of 100,000 stars; the counter vs_plain is the ratio of
// the two times in the same run, and both trees are compared edge for edge. The million-star
// catalogue has no plain time (over an hour).
namespace {

constexpr double kParsec = 3.0856775814913673e16;

// Positions in units of 10^15 m, as the catalogue's tree takes them.
using Points = std::vector<double>;

Points bundled()
{
    const std::string path = std::string(KEL_SOURCE_DIR) + "/data/stardata/naked-eye.star";
    StarList list;
    char* names[] = {const_cast<char*>(path.c_str())};
    Points p;
    if (list.readStarFiles(1, names, 1, true) != 1)
        return p;
    p.resize(3 * std::size_t(list.numStars));
    for (int i = 0; i < list.numStars; ++i)
        powerVecToVec3(list.stars[i].pos, 15.0, &p[3 * std::size_t(i)]);
    return p;
}

// The Sun, then stars in a thick disc: dense within 150 pc, thinning out to 1500 pc.
Points synthetic(int n)
{
    seedRandom(2024);
    Points p(3 * std::size_t(n), 0.0);
    const double unit = kParsec / 1e15;
    for (int i = 1; i < n; ++i) {
        double x, y, z, l;
        do {
            x = 2 * randUnit() - 1;
            y = 2 * randUnit() - 1;
            z = 2 * randUnit() - 1;
            l = std::sqrt(x * x + y * y + z * z);
        } while (l > 1 || l < 1e-3);
        const double r = i % 10 < 6 ? 150 * std::cbrt(randUnit()) : 150 * std::pow(10.0, randUnit());
        const double flat = r > 150 ? 0.3 : 1.0;
        p[3 * std::size_t(i)] = x / l * r * unit;
        p[3 * std::size_t(i) + 1] = y / l * r * unit;
        p[3 * std::size_t(i) + 2] = z / l * r * flat * unit;
    }
    return p;
}

const Points& pointSet(int which)
{
    static std::map<int, Points> made;
    auto it = made.find(which);
    if (it != made.end())
        return it->second;
    return made[which] = which == 0 ? bundled() : synthetic(which == 1 ? 100000 : 1000000);
}

double sq(const double* a, const double* b)
{
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// The plain algorithm, O(n^2) time and O(n) memory.
std::vector<int> plainPrim(const Points& pts)
{
    const int n = int(pts.size() / 3);
    std::vector<int> edges(2 * std::size_t(n - 1));
    std::vector<double> best(n);
    std::vector<int> parent(n, 0);
    std::vector<unsigned char> outside(n, 1);
    const double* p = pts.data();
    for (int i = 0; i < n; ++i)
        best[std::size_t(i)] = sq(p, p + 3 * std::size_t(i));
    outside[0] = 0;
    int pick = -1;
    for (int i = 1; i < n; ++i)
        if (best[std::size_t(i)] > 0 && (pick < 0 || best[std::size_t(i)] < best[std::size_t(pick)]))
            pick = i;
    for (int e = 0; e < n - 2; ++e) {
        edges[2 * std::size_t(e)] = pick;
        edges[2 * std::size_t(e) + 1] = parent[std::size_t(pick)];
        outside[std::size_t(pick)] = 0;
        const double* q = p + 3 * std::size_t(pick);
        int next = -1;
        double nextBest = 0;
        for (int i = 1; i < n; ++i) {
            if (!outside[std::size_t(i)])
                continue;
            const double d = sq(q, p + 3 * std::size_t(i));
            if (d < best[std::size_t(i)]) {
                best[std::size_t(i)] = d;
                parent[std::size_t(i)] = pick;
            }
            if (next < 0 || best[std::size_t(i)] < nextBest) {
                next = i;
                nextBest = best[std::size_t(i)];
            }
        }
        pick = next;
    }
    edges[2 * std::size_t(n - 2)] = pick;
    edges[2 * std::size_t(n - 2) + 1] = parent[std::size_t(pick)];
    return edges;
}

double seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// {point set: 0 bundled catalogue, 1 100,000 stars, 2 1,000,000 stars}
void BM_ComputeMST(benchmark::State& state)
{
    const Points& pts = pointSet(int(state.range(0)));
    const int n = int(pts.size() / 3);
    if (n < 2) {
        state.SkipWithError("no catalogue");
        return;
    }
    double fast = 0;
    int runs = 0;
    std::vector<int> tree;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        int* e = computeMST(pts.data(), n, 3);
        fast += seconds(t0);
        ++runs;
        if (!e) {
            state.SkipWithError("no tree");
            return;
        }
        tree.assign(e, e + 2 * std::size_t(n - 1));
        std::free(e);
    }
    state.counters["points"] = n;
    if (state.range(0) == 2)
        return;
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<int> plain = plainPrim(pts);
    const double plainTime = seconds(t0);
    if (plain != tree)
        state.SkipWithError("the trees differ");
    state.counters["plain_s"] = plainTime;
    state.counters["vs_plain"] = fast / runs / plainTime;
}

// The start-up step of the viewer over the bundled catalogue.
void BM_BuildMST(benchmark::State& state)
{
    const std::string path = std::string(KEL_SOURCE_DIR) + "/data/stardata/naked-eye.star";
    StarList list;
    char* names[] = {const_cast<char*>(path.c_str())};
    if (list.readStarFiles(1, names, 1, true) != 1) {
        state.SkipWithError("no catalogue");
        return;
    }
    for (auto _ : state) {
        if (list.buildMST(nullptr) != 1)
            state.SkipWithError("no tree");
    }
}

BENCHMARK(BM_ComputeMST)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ComputeMST)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ComputeMST)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BuildMST)->Unit(benchmark::kMillisecond);

}  // namespace
