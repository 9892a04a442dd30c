#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/helpers.h"
#include "starlist/mst.h"
#include "starlist/starlist.h"
#include "testfiles.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

using Edges = std::vector<std::pair<int, int>>;

double sq(const std::vector<double>& p, int dim, int a, int b)
{
    double s = 0;
    for (int k = 0; k < dim; ++k) {
        const double d = p[a * dim + k] - p[b * dim + k];
        s += d * d;
    }
    return s;
}

// The plain quadratic algorithm, straight from its description: best distance to the tree,
// parent, strictly smaller replaces, lowest index on ties; the first pick skips points that
// coincide with point 0.
Edges primReference(const std::vector<double>& p, int n, int dim)
{
    std::vector<double> best(n);
    std::vector<int> parent(n, 0);
    std::vector<bool> outside(n, true);
    for (int i = 0; i < n; ++i)
        best[i] = sq(p, dim, 0, i);
    outside[0] = false;
    int pick = -1;
    for (int i = 1; i < n; ++i)
        if (best[i] > 0 && (pick < 0 || best[i] < best[pick]))
            pick = i;
    if (pick < 0)
        pick = 1;
    Edges e;
    for (int k = 0; k < n - 2; ++k) {
        e.emplace_back(pick, parent[pick]);
        outside[pick] = false;
        int next = -1;
        for (int i = 1; i < n; ++i) {
            if (!outside[i])
                continue;
            const double d = sq(p, dim, pick, i);
            if (d < best[i]) {
                best[i] = d;
                parent[i] = pick;
            }
            if (next < 0 || best[i] < best[next])
                next = i;
        }
        pick = next;
    }
    e.emplace_back(pick, parent[pick]);
    return e;
}

// Kruskal's algorithm over all pairs with a union-find: the tree's weight and edge set.
Edges kruskalReference(const std::vector<double>& p, int n, int dim)
{
    struct Pair {
        double d;
        int a, b;
    };
    std::vector<Pair> all;
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            all.push_back({std::sqrt(sq(p, dim, a, b)), a, b});
    std::sort(all.begin(), all.end(), [](const Pair& x, const Pair& y) { return x.d < y.d; });
    std::vector<int> up(n);
    std::iota(up.begin(), up.end(), 0);
    auto root = [&](int v) {
        while (up[v] != v)
            v = up[v] = up[up[v]];
        return v;
    };
    Edges e;
    for (const Pair& q : all) {
        const int ra = root(q.a), rb = root(q.b);
        if (ra != rb) {
            up[ra] = rb;
            e.emplace_back(q.a, q.b);
        }
    }
    return e;
}

double weight(const std::vector<double>& p, int dim, const Edges& e)
{
    double w = 0;
    for (const auto& x : e)
        w += std::sqrt(sq(p, dim, x.first, x.second));
    return w;
}

// Every edge joins an outside point to the tree at the least distance between the two, as
// Prim's algorithm goes (the first one to a point apart from point 0 when there is one).
bool isPrimSequence(const std::vector<double>& p, int n, int dim, const Edges& e)
{
    if (int(e.size()) != n - 1)
        return false;
    std::vector<double> best(n);
    std::vector<bool> in(n, false);
    in[0] = true;
    for (int i = 0; i < n; ++i)
        best[i] = sq(p, dim, 0, i);
    for (int k = 0; k < n - 1; ++k) {
        const int a = e[k].first, b = e[k].second;
        if (a < 0 || a >= n || b < 0 || b >= n || in[a] || !in[b])
            return false;
        double least = HUGE_VAL;
        for (int i = 0; i < n; ++i)
            if (!in[i] && (k > 0 || best[i] > 0))
                least = std::min(least, best[i]);
        if (least == HUGE_VAL)
            least = 0;  // every point on point 0
        if (sq(p, dim, a, b) != least)
            return false;
        in[a] = true;
        for (int i = 0; i < n; ++i)
            best[i] = std::min(best[i], sq(p, dim, a, i));
    }
    return true;
}

std::set<std::pair<int, int>> unordered(const Edges& e)
{
    std::set<std::pair<int, int>> s;
    for (const auto& x : e)
        s.insert(std::minmax(x.first, x.second));
    return s;
}

Edges mst(const std::vector<double>& p, int n, int dim)
{
    int* raw = computeMST(p.data(), n, dim);
    Edges e;
    if (!raw)
        return e;
    for (int k = 0; k < n - 1; ++k)
        e.emplace_back(raw[2 * k], raw[2 * k + 1]);
    std::free(raw);
    return e;
}

double uniform()
{
    return randUnit();
}

enum class Layout { Cube, Clusters, Copies, Lattice, Line };

std::vector<double> points(Layout layout, int n, int dim)
{
    std::vector<double> p(n * dim);
    std::vector<double> centres(20 * dim);
    for (double& c : centres)
        c = 100 * uniform();
    for (int i = 0; i < n; ++i) {
        // Exact copies of 20 positions, point 0 among them.
        const int copyOf = nextRandom() % 20;
        for (int k = 0; k < dim; ++k) {
            double& v = p[i * dim + k];
            switch (layout) {
            case Layout::Cube: v = uniform(); break;
            case Layout::Clusters: v = centres[(i % 8) * dim + k] + 0.01 * (uniform() - 0.5) * (1 + i % 3); break;
            case Layout::Copies: v = centres[copyOf * dim + k]; break;
            // Integer points: distances between distinct points tie all the time.
            case Layout::Lattice: v = double(nextRandom() % 6); break;
            case Layout::Line: v = k == 0 ? double(nextRandom() % 1000) : 0.0; break;
            }
        }
    }
    return p;
}

}  // namespace

TEST(SpanningTree, FourPointsInJoiningOrder)
{
    const std::vector<double> p = {0, 0, 0, 1, 0, 0, 3, 0, 0, 1, 2, 0};
    EXPECT_EQ(mst(p, 4, 3), (Edges{{1, 0}, {2, 1}, {3, 1}}));
}

// The same tree as the plain algorithm, edge for edge and in its order, over layouts with
// distinct distances and with copies of points; its weight against Kruskal's, and its edge
// set too. Where distances between distinct points tie, another tree of the same weight may
// come out, but still in an order that Prim's algorithm could take.
TEST(SpanningTree, SameTreeAsThePlainAlgorithm)
{
    struct Case {
        Layout layout;
        int n, dim;
    };
    const Case cases[] = {
        {Layout::Cube, 2, 3},     {Layout::Cube, 3, 3},       {Layout::Cube, 9, 3},     {Layout::Cube, 200, 3},
        {Layout::Cube, 2000, 3},  {Layout::Clusters, 1500, 3}, {Layout::Cube, 300, 2},   {Layout::Cube, 300, 5},
        {Layout::Cube, 100, 1},   {Layout::Copies, 300, 3},   {Layout::Copies, 25, 2},  {Layout::Copies, 3, 1},
        {Layout::Lattice, 400, 3}, {Layout::Lattice, 150, 2},  {Layout::Line, 500, 3},
    };
    seedRandom(4711);
    for (const Case& c : cases) {
        const bool ties = c.layout == Layout::Lattice || c.layout == Layout::Line;
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(testing::Message() << "layout " << int(c.layout) << " n " << c.n << " dim " << c.dim
                                            << " round " << round);
            const std::vector<double> p = points(c.layout, c.n, c.dim);
            const Edges fast = mst(p, c.n, c.dim);
            ASSERT_EQ(fast.size(), std::size_t(c.n - 1));
            if (ties)
                EXPECT_TRUE(isPrimSequence(p, c.n, c.dim, fast));
            else
                EXPECT_EQ(fast, primReference(p, c.n, c.dim));
            if (c.n > 600)
                continue;  // Kruskal over all pairs is slow beyond this
            const Edges k = kruskalReference(p, c.n, c.dim);
            EXPECT_NEAR(weight(p, c.dim, fast), weight(p, c.dim, k), 1e-9 * (1 + weight(p, c.dim, k)));
            if (c.layout == Layout::Cube) {
                EXPECT_EQ(unordered(fast), unordered(k));
            }
        }
    }
}

TEST(SpanningTree, FirstPickSkipsCopiesOfPointZero)
{
    // Points 1 and 3 lie on point 0: the first edge goes to the nearest other point, then the
    // copies join point 0 at distance 0.
    const std::vector<double> p = {5, 5, 5, 5, 5, 5, 9, 5, 5, 5, 5, 5, 6, 5, 5};
    EXPECT_EQ(mst(p, 5, 3), (Edges{{4, 0}, {1, 0}, {3, 0}, {2, 4}}));
    // Every point on point 0: a chain of copies from it.
    const std::vector<double> same(9, 1.0);
    EXPECT_EQ(mst(same, 3, 3), (Edges{{1, 0}, {2, 0}}));
}

TEST(SpanningTree, PointsThatAreNotFiniteJoinPointZeroLast)
{
    seedRandom(99);
    std::vector<double> p = points(Layout::Cube, 40, 3);
    std::vector<double> finite;
    std::vector<int> index;  // index of each finite point in p
    const int bad[] = {3, 17, 39};
    for (int i = 0; i < 40; ++i) {
        if (std::find(std::begin(bad), std::end(bad), i) != std::end(bad))
            continue;
        index.push_back(i);
        finite.insert(finite.end(), p.begin() + 3 * i, p.begin() + 3 * i + 3);
    }
    p[3 * 3 + 1] = NAN;
    p[17 * 3] = HUGE_VAL;
    p[39 * 3 + 2] = -HUGE_VAL;
    Edges want;
    for (const auto& e : primReference(finite, int(index.size()), 3))
        want.emplace_back(index[e.first], index[e.second]);
    for (int b : bad)
        want.emplace_back(b, 0);
    EXPECT_EQ(mst(p, 40, 3), want);

    // Point 0 itself unusable: the others grow from point 1, which joins point 0 first.
    const std::vector<double> q = {NAN, 0, 0, 0, 0, 0, 5, 0, 0, 1, 0, 0};
    EXPECT_EQ(mst(q, 4, 3), (Edges{{1, 0}, {3, 1}, {2, 3}}));
}

TEST(SpanningTree, NoTreeBelowTwoPoints)
{
    const double p[3] = {1, 2, 3};
    EXPECT_EQ(computeMST(p, 1, 3), nullptr);
    EXPECT_EQ(computeMST(p, 0, 3), nullptr);
    EXPECT_EQ(computeMST(nullptr, 5, 3), nullptr);
    EXPECT_EQ(computeMST(p, 1, 0), nullptr);
}

namespace {

// A counting allocation pair that can refuse its k-th request.
int g_live = 0;
int g_calls = 0;
int g_failAt = -1;

void* countingAlloc(std::size_t n)
{
    if (g_calls++ == g_failAt)
        return nullptr;
    ++g_live;
    return std::malloc(n);
}

void countingFree(void* p)
{
    if (p)
        --g_live;
    std::free(p);
}

}  // namespace

// Everything goes through the installed pair; any refused request gives null and leaves
// nothing allocated.
TEST(SpanningTree, AllocationPair)
{
    seedRandom(5);
    const std::vector<double> p = points(Layout::Cube, 300, 3);
    setMSTAllocator(countingAlloc, countingFree);
    g_live = g_calls = 0;
    g_failAt = -1;
    int* e = computeMST(p.data(), 300, 3);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(g_live, 1);  // the edges, released by the caller with the same pair
    countingFree(e);
    const int calls = g_calls;
    EXPECT_GE(calls, 3);
    for (int k = 0; k < calls; ++k) {
        g_live = g_calls = 0;
        g_failAt = k;
        EXPECT_EQ(computeMST(p.data(), 300, 3), nullptr) << "refused request " << k;
        EXPECT_EQ(g_live, 0) << "refused request " << k;
    }
    g_failAt = -1;
    setMSTAllocator(nullptr, nullptr);
}

// --- Files ---

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Edges loaded(const std::string& path, int* n)
{
    int* raw = load_MST(path.c_str(), n);
    Edges e;
    if (!raw)
        return e;
    for (int k = 0; k < *n - 1; ++k)
        e.emplace_back(raw[2 * k], raw[2 * k + 1]);
    std::free(raw);
    return e;
}

}  // namespace

TEST(SpanningTreeFile, RoundTrip)
{
    TempDir dir;
    seedRandom(12);
    const std::vector<double> p = points(Layout::Cube, 50, 3);
    int* raw = computeMST(p.data(), 50, 3);
    ASSERT_NE(raw, nullptr);
    const std::string path = dir.path() + "/tree.mst";
    ASSERT_EQ(save_MST(path.c_str(), raw, 50), 1);

    std::string expected = "MST-FILE 50 points\n";
    for (int k = 0; k < 49; ++k)
        expected += std::to_string(raw[2 * k]) + " " + std::to_string(raw[2 * k + 1]) + "\n";
    EXPECT_EQ(readFile(path), expected);

    int n = 0;
    const Edges back = loaded(path, &n);
    EXPECT_EQ(n, 50);
    Edges want;
    for (int k = 0; k < 49; ++k)
        want.emplace_back(raw[2 * k], raw[2 * k + 1]);
    EXPECT_EQ(back, want);
    std::free(raw);
}

TEST(SpanningTreeFile, LenientForms)
{
    TempDir dir;
    struct Case {
        const char* text;
        int n;
        Edges edges;
    };
    const Case cases[] = {
        // Only the number of the header is used.
        {"TREE 3 vertices\n1 0\n2 1\n", 3, {{1, 0}, {2, 1}}},
        {"MST-FILE 3\n1 0\n2 1\n", 3, {{1, 0}, {2, 1}}},
        {"MST-FILE 3 points\r\n1 0\r\n2 1\r\n", 3, {{1, 0}, {2, 1}}},
        // A last edge line without a line end is still read.
        {"MST-FILE 3 points\n1 0\n2 1", 3, {{1, 0}, {2, 1}}},
        // Lines after the last edge are not read.
        {"MST-FILE 2 points\n  1   0  extra\nnot an edge\n", 2, {{1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = dir.write("t.mst", c.text);
        int n = 0;
        CaptureStderr();
        const Edges e = loaded(path, &n);
        EXPECT_EQ(GetCapturedStderr(), "");
        EXPECT_EQ(n, c.n);
        EXPECT_EQ(e, c.edges);
    }
}

TEST(SpanningTreeFile, Refusals)
{
    TempDir dir;
    const std::string big = "MST-FILE 2000000000 points\n1 0\n";
    struct Case {
        const char* name;
        std::string text;
        std::string message;  // with @ for the file's path
    };
    const Case cases[] = {
        {"empty", "", "Err (load_MST): invalid header in [@].\n"},
        {"no number", "MST-FILE points\n", "Err (load_MST): invalid header in [@].\n"},
        {"one word", "MST-FILE\n1 0\n", "Err (load_MST): invalid header in [@].\n"},
        {"one point", "MST-FILE 1 points\n", "Err (load_MST): invalid header in [@].\n"},
        {"negative count", "MST-FILE -4 points\n", "Err (load_MST): invalid header in [@].\n"},
        {"count overflow", "MST-FILE 99999999999 points\n", "Err (load_MST): invalid header in [@].\n"},
        {"short", "MST-FILE 4 points\n1 0\n2 0\n", "Err (load_MST): not enough edges in [@] (2/3 edges read).\n"},
        {"no edge", "MST-FILE 4 points\n", "Err (load_MST): not enough edges in [@] (0/3 edges read).\n"},
        // The count claims far more than the file holds: refused once the file ends.
        {"huge count", big, "Err (load_MST): not enough edges in [@] (1/1999999999 edges read).\n"},
        {"vertex 12 of 10", "MST-FILE 10 points\n1 0\n2 12\n",
         "Err (load_MST): there is a vertex [12] in [@], which out of range [0,9]\n"},
        {"vertex 10 of 10", "MST-FILE 10 points\n10 0\n",
         "Err (load_MST): there is a vertex [10] in [@], which out of range [0,9]\n"},
        {"negative vertex", "MST-FILE 10 points\n1 -1\n",
         "Err (load_MST): there is a vertex [-1] in [@], which out of range [0,9]\n"},
        {"beyond int", "MST-FILE 10 points\n1 4294967296\n",
         "Err (load_MST): there is a vertex [4294967296] in [@], which out of range [0,9]\n"},
        {"one index", "MST-FILE 3 points\n1 0\n2\n", "Err (load_MST): invalid edge [2] on line 3 of [@].\n"},
        {"not a number", "MST-FILE 3 points\n1 0\n2 x\n", "Err (load_MST): invalid edge [2 x] on line 3 of [@].\n"},
        {"number and text", "MST-FILE 3 points\n1 0\n2 1b\n",
         "Err (load_MST): invalid edge [2 1b] on line 3 of [@].\n"},
        {"blank line", "MST-FILE 3 points\n1 0\n\n2 1\n", "Err (load_MST): invalid edge [] on line 3 of [@].\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write("bad.mst", c.text);
        std::string want = c.message;
        want.replace(want.find('@'), 1, path);
        int n = -7;
        CaptureStderr();
        int* e = load_MST(path.c_str(), &n);
        EXPECT_EQ(GetCapturedStderr(), want);
        EXPECT_EQ(e, nullptr);
        std::free(e);
    }

    const std::string missing = dir.path() + "/none.mst";
    int n = 0;
    CaptureStderr();
    EXPECT_EQ(load_MST(missing.c_str(), &n), nullptr);
    EXPECT_EQ(GetCapturedStderr(), "Err (load_MST): opening file [" + missing + "].\n");
}

TEST(SpanningTreeFile, WriterFailures)
{
    TempDir dir;
    const int edges[4] = {1, 0, 2, 1};
    const std::string noDir = dir.path() + "/no/such/dir.mst";
    CaptureStderr();
    EXPECT_EQ(save_MST(noDir.c_str(), edges, 3), -1);
    EXPECT_EQ(GetCapturedStderr(), "Err (save_MST): opening file [" + noDir + "]\n");

    // A device that takes no byte: the failure shows when the stream is flushed.
    CaptureStderr();
    EXPECT_EQ(save_MST("/dev/full", edges, 3), -1);
    EXPECT_EQ(GetCapturedStderr(), "Err (save_MST): writing file [/dev/full]\n");

    const std::string path = dir.path() + "/t.mst";
    CaptureStderr();
    EXPECT_EQ(save_MST(path.c_str(), nullptr, 3), -1);
    EXPECT_EQ(save_MST(path.c_str(), edges, 1), -1);
    EXPECT_EQ(GetCapturedStderr(), "Err (save_MST): no tree to write to [" + path + "]\n" +
                                       "Err (save_MST): no tree to write to [" + path + "]\n");
}

// --- The catalogue's tree ---

namespace {

constexpr double kParsec = 3.0856775814913673e16;

// Stars at the given positions (pc), read with the Sun.
void loadStars(StarList& list, TempDir& dir, const std::vector<std::vector<double>>& pc)
{
    std::string text = "NUM_STARS " + std::to_string(pc.size()) + "\nSIZE 1 0\n";
    char line[256];
    for (const auto& p : pc) {
        std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", p[0] * kParsec, p[1] * kParsec, p[2] * kParsec);
        text += line;
    }
    const std::string path = dir.write("s.star", text);
    char* names[] = {const_cast<char*>(path.c_str())};
    CaptureStderr();
    ASSERT_EQ(list.readStarFiles(1, names, 1, true), 1);
    GetCapturedStderr();
}

}  // namespace

TEST(CatalogueTree, BuildSaveAndLoad)
{
    TempDir dir;
    StarList list;
    seedRandom(321);
    std::vector<std::vector<double>> pc;
    for (int i = 0; i < 120; ++i)
        pc.push_back({200 * uniform() - 100, 200 * uniform() - 100, 200 * uniform() - 100});
    loadStars(list, dir, pc);
    ASSERT_EQ(list.numStars, 121);

    const std::string path = dir.path() + "/cat.mst";
    ASSERT_EQ(list.buildMST(path.c_str()), 1);
    ASSERT_NE(list.mstEdges, nullptr);

    // Against Kruskal's tree over the positions in parsecs as the records hold them.
    std::vector<double> p;
    for (int i = 0; i < list.numStars; ++i) {
        const PowerVec& s = list.stars[i].pos;
        const double f = std::pow(10.0, s.p) / kParsec;
        p.insert(p.end(), {s.x * f, s.y * f, s.z * f});
    }
    Edges built;
    for (int k = 0; k < list.numStars - 1; ++k)
        built.emplace_back(list.mstEdges[2 * k], list.mstEdges[2 * k + 1]);
    EXPECT_EQ(unordered(built), unordered(kruskalReference(p, list.numStars, 3)));
    EXPECT_EQ(built.front().second, 0);  // grown from the Sun

    // The saved tree loads back as the same edges.
    StarList other;
    loadStars(other, dir, pc);
    ASSERT_EQ(other.loadMST(path.c_str()), 1);
    EXPECT_EQ(std::vector<int>(other.mstEdges, other.mstEdges + 240), std::vector<int>(list.mstEdges, list.mstEdges + 240));

    // A tree of another number of points is refused and no tree remains.
    int* small = computeMST(p.data(), 10, 3);
    const std::string ten = dir.path() + "/ten.mst";
    ASSERT_EQ(save_MST(ten.c_str(), small, 10), 1);
    std::free(small);
    CaptureStderr();
    EXPECT_EQ(other.loadMST(ten.c_str()), -1);
    EXPECT_EQ(GetCapturedStderr(),
              "Err (loadMST): number of points in [" + ten + "] does not match the number points I have.\n");
    EXPECT_EQ(other.mstEdges, nullptr);

    // A file that cannot be read leaves no tree either.
    ASSERT_EQ(other.loadMST(path.c_str()), 1);
    CaptureStderr();
    EXPECT_EQ(other.loadMST((dir.path() + "/none").c_str()), -1);
    GetCapturedStderr();
    EXPECT_EQ(other.mstEdges, nullptr);
}

TEST(CatalogueTree, OnlyTheSunHasNoTree)
{
    TempDir dir;
    StarList list;
    loadStars(list, dir, {});
    ASSERT_EQ(list.numStars, 1);
    CaptureStderr();
    EXPECT_EQ(list.buildMST(nullptr), -1);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(list.mstEdges, nullptr);

    StarList empty;
    EXPECT_EQ(empty.buildMST(nullptr), -1);
}

// The object's own pair allocates the tree, and the tree is rebuilt in place.
TEST(CatalogueTree, ObjectAllocationPair)
{
    TempDir dir;
    {
        StarList list;
        loadStars(list, dir, {{1, 0, 0}, {2, 0, 0}, {0, 5, 0}});
        const AllocFn standardAlloc = list.allocFn;
        const FreeFn standardFree = list.freeFn;
        list.allocFn = countingAlloc;
        list.freeFn = countingFree;
        g_live = g_calls = 0;
        g_failAt = -1;
        ASSERT_EQ(list.buildMST(nullptr), 1);
        EXPECT_EQ(g_live, 1);
        ASSERT_EQ(list.buildMST(nullptr), 1);
        EXPECT_EQ(g_live, 1);
        EXPECT_EQ(std::vector<int>(list.mstEdges, list.mstEdges + 6), (std::vector<int>{1, 0, 2, 1, 3, 0}));

        // Out of memory for the points: no tree, and the old one is gone.
        g_failAt = g_calls;
        CaptureStderr();
        EXPECT_EQ(list.buildMST(nullptr), -1);
        EXPECT_EQ(GetCapturedStderr(), "Err: StarList::buildMST : Can't allocate memory.\n");
        EXPECT_EQ(list.mstEdges, nullptr);
        EXPECT_EQ(g_live, 0);
        g_failAt = -1;

        ASSERT_EQ(list.buildMST(nullptr), 1);
        // The catalogue itself came from the standard pair; the tree goes with the object.
        list.allocFn = standardAlloc;
        list.freeFn = standardFree;
        countingFree(list.mstEdges);
        list.mstEdges = nullptr;
    }
    EXPECT_EQ(g_live, 0);
    setMSTAllocator(nullptr, nullptr);
}
