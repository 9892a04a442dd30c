#include "starlist/mst.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/textline.h"

// The tree is the one that Prim's algorithm grows from point 0 over all pairs of points, in
// the same order; but Prim's scan of every outside point for each new tree point is
// quadratic. Instead, copies of one position are set aside; the minimum spanning tree of the
// distinct positions is built in Boruvka's rounds, in which every part of the forest takes its
// shortest edge to another part, found with a k-d tree; Prim's order is then that tree's edges
// taken from point 0, nearest first. With distinct distances the minimum spanning tree is
// unique, so it is Prim's; copies join right after the first point of their position, as in
// Prim's, so only equal distances between distinct positions may give another tree of the
// same length.

namespace {

void* standardAlloc(std::size_t size)
{
    return std::malloc(size);
}

void standardFree(void* p)
{
    std::free(p);
}

MSTAllocFn g_alloc = standardAlloc;  // allocation of every array of the module
MSTFreeFn g_free = standardFree;     // its release

// Bytes of count items of size bytes, 0 when that overflows.
std::size_t arrayBytes(std::size_t count, std::size_t size)
{
    if (count == 0)
        return 1;
    if (count > SIZE_MAX / size)
        return 0;
    return count * size;
}

template <class T>
T* allocArray(std::size_t count)
{
    const std::size_t bytes = arrayBytes(count, sizeof(T));
    return bytes ? static_cast<T*>(g_alloc(bytes)) : nullptr;
}

// Work arrays of one call, all released with the pair that allocated them.
class Scratch {
public:
    Scratch() : free_(g_free) {}
    ~Scratch()
    {
        for (int i = 0; i < count_; ++i)
            free_(blocks_[i]);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    template <class T>
    T* get(std::size_t count)
    {
        if (count_ == kMaxBlocks)
            return nullptr;
        T* p = allocArray<T>(count);
        if (p)
            blocks_[count_++] = p;
        return p;
    }

private:
    static constexpr int kMaxBlocks = 32;
    MSTFreeFn free_;
    void* blocks_[kMaxBlocks] = {};
    int count_ = 0;
};

constexpr int kNone = INT_MAX;  // no point
constexpr int kLeafSize = 8;
// Nearest points of other parts that a point keeps between the rounds.
constexpr int kListSize = 4;

// The nearest point found so far: smaller distance first, then lower index.
struct Candidate {
    double d;
    int index;

    bool beatenBy(double od, int oi) const { return od < d || (od == d && oi < index); }
};

// An edge between two parts of the forest, a < b. Shorter edges come first, then by the lower
// and the higher index: a strict order, so that Boruvka's rounds never close a cycle. For one
// end fixed, it orders the other ends as Candidate does.
struct Link {
    double d;
    int a, b;
};

bool before(const Link& x, const Link& y)
{
    if (x.d != y.d)
        return x.d < y.d;
    if (x.a != y.a)
        return x.a < y.a;
    return x.b < y.b;
}

double pointDist(const double* points, int dim, int a, int b)
{
    const double* pa = points + std::size_t(a) * std::size_t(dim);
    const double* pb = points + std::size_t(b) * std::size_t(dim);
    return dim == 3 ? distSquared3(pa, pb, 3) : distSquaredN(pa, pb, dim);
}

struct Node {
    int begin, end;   // points order[begin..end)
    int left, right;  // children; -1 for a leaf
    int minIndex;     // lowest point index of the node
    int part;         // the part of the forest all its points belong to, -1 when mixed
};

// A k-d tree over a set of points, asked for the nearest point of another part. Its points'
// coordinates and parts are kept in its own order, so that a leaf is read in one run.
// D is the dimension when it is known at compile time (3, the common case), else 0.
template <int D>
class PointTree {
public:
    PointTree(const double* points, int dim) : points_(points), dim_(D ? D : dim) {}

    bool build(Scratch& work, const int* ids, int count)
    {
        // Leaves hold at least half a full leaf.
        const std::size_t maxNodes = 2 * (std::size_t(count) / ((kLeafSize + 1) / 2) + 1);
        count_ = count;
        order_ = work.get<int>(std::size_t(count));
        coords_ = work.get<double>(std::size_t(count) * std::size_t(dim_));
        partAt_ = work.get<int>(std::size_t(count));
        nodes_ = work.get<Node>(maxNodes);
        box_ = work.get<double>(maxNodes * 2 * std::size_t(dim_));
        if (!order_ || !coords_ || !partAt_ || !nodes_ || !box_)
            return false;
        std::memcpy(order_, ids, sizeof(int) * std::size_t(count));
        numNodes_ = 0;
        buildNode(0, count);
        for (int k = 0; k < count; ++k)
            std::memcpy(coords_ + std::size_t(k) * std::size_t(dim_), at(order_[k]), sizeof(double) * std::size_t(dim_));
        return true;
    }

    // The point at place k of the tree's order: neighbours in space are near in it.
    int pointAt(int k) const { return order_[k]; }

    // Takes the parts of the points and marks the nodes whose points all lie in one part.
    void labelParts(const int* partOf)
    {
        for (int k = 0; k < count_; ++k)
            partAt_[k] = partOf[order_[k]];
        // Children follow their parent in the array.
        for (int id = numNodes_ - 1; id >= 0; --id) {
            Node& nd = nodes_[id];
            if (nd.left < 0) {
                nd.part = partAt_[nd.begin];
                for (int k = nd.begin + 1; k < nd.end && nd.part >= 0; ++k) {
                    if (partAt_[k] != nd.part)
                        nd.part = -1;
                }
            } else {
                const int l = nodes_[nd.left].part;
                nd.part = l == nodes_[nd.right].part ? l : -1;
            }
        }
    }

    // The k nearest points to `from` outside its part `part` (k at most kListSize), nearest
    // first, none farther than `radius`: their number.
    int nearestForeign(int from, int part, double radius, int k, Candidate* out) const
    {
        Nearest found{out, k, 0, radius};
        const double* q = at(from);
        searchNode(0, bound(0, q), q, part, found);
        return found.count;
    }

private:
    // The best points found so far, nearest first.
    struct Nearest {
        Candidate* items;
        int k;
        int count;
        double radius;

        Candidate worst() const { return count < k ? Candidate{radius, kNone} : items[count - 1]; }
        void offer(double d, int i)
        {
            if (!worst().beatenBy(d, i))
                return;
            int j = count < k ? count++ : k - 1;
            for (; j > 0 && items[j - 1].beatenBy(d, i); --j)
                items[j] = items[j - 1];
            items[j] = Candidate{d, i};
        }
    };

    const double* at(int i) const { return points_ + std::size_t(i) * std::size_t(dim_); }
    const double* lower(int id) const { return box_ + std::size_t(id) * 2 * std::size_t(dim_); }

    // Squared distance from q to the node's box, summed like the point distances so that it
    // never exceeds the computed distance of a point inside the box.
    double bound(int id, const double* q) const
    {
        const double* lo = lower(id);
        const int dim = D ? D : dim_;
        const double* hi = lo + dim;
        double s = 0.0;
        for (int k = 0; k < dim; ++k) {
            double d = 0.0;
            if (q[k] < lo[k])
                d = lo[k] - q[k];
            else if (q[k] > hi[k])
                d = q[k] - hi[k];
            s += d * d;
        }
        return s;
    }

    void searchNode(int id, double b, const double* q, int part, Nearest& found) const
    {
        const Node& nd = nodes_[id];
        // Nothing better inside: all of its points in the same part, all farther, or as far
        // and of higher index.
        const Candidate w = found.worst();
        if (nd.part == part || b > w.d || (b == w.d && nd.minIndex > w.index))
            return;
        if (nd.left < 0) {
            for (int k = nd.begin; k < nd.end; ++k) {
                if (partAt_[k] == part)
                    continue;
                const double* p = coords_ + std::size_t(k) * std::size_t(dim_);
                found.offer(D == 3 ? distSquared3(q, p, 3) : distSquaredN(q, p, dim_), order_[k]);
            }
            return;
        }
        const double bl = bound(nd.left, q);
        const double br = bound(nd.right, q);
        if (bl <= br) {
            searchNode(nd.left, bl, q, part, found);
            searchNode(nd.right, br, q, part, found);
        } else {
            searchNode(nd.right, br, q, part, found);
            searchNode(nd.left, bl, q, part, found);
        }
    }

    // Halves by count, so the depth stays logarithmic whatever the coordinates.
    int buildNode(int begin, int end)
    {
        const int id = numNodes_++;
        Node& nd = nodes_[id];
        nd.begin = begin;
        nd.end = end;
        nd.left = nd.right = -1;
        nd.part = -1;
        nd.minIndex = kNone;
        double* lo = box_ + std::size_t(id) * 2 * std::size_t(dim_);
        double* hi = lo + dim_;
        for (int k = 0; k < dim_; ++k) {
            lo[k] = HUGE_VAL;
            hi[k] = -HUGE_VAL;
        }
        for (int j = begin; j < end; ++j) {
            const int i = order_[j];
            nd.minIndex = std::min(nd.minIndex, i);
            const double* p = at(i);
            for (int k = 0; k < dim_; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        }
        if (end - begin <= kLeafSize)
            return id;

        int axis = 0;
        for (int k = 1; k < dim_; ++k) {
            if (hi[k] - lo[k] > hi[axis] - lo[axis])
                axis = k;
        }
        const double* pts = points_;
        const std::size_t dim = std::size_t(dim_);
        const int mid = begin + (end - begin) / 2;
        std::nth_element(order_ + begin, order_ + mid, order_ + end, [pts, dim, axis](int a, int b) {
            const double va = pts[std::size_t(a) * dim + std::size_t(axis)];
            const double vb = pts[std::size_t(b) * dim + std::size_t(axis)];
            return va < vb || (va == vb && a < b);
        });
        const int left = buildNode(begin, mid);
        const int right = buildNode(mid, end);
        nodes_[id].left = left;
        nodes_[id].right = right;
        return id;
    }

    const double* points_;
    const int dim_;
    int count_ = 0;
    int* order_ = nullptr;     // point indices, grouped by node
    double* coords_ = nullptr; // their coordinates in that order
    int* partAt_ = nullptr;    // their parts in that order
    Node* nodes_ = nullptr;
    double* box_ = nullptr;    // per node: dim lower then dim upper bounds
    int numNodes_ = 0;
};

int findPart(int* up, int i)
{
    while (up[i] != i) {
        up[i] = up[up[i]];
        i = up[i];
    }
    return i;
}

// The minimum spanning tree of the m distinct points ids (indices below n), as m - 1 pairs in
// tree.
template <int D>
bool spanningTree(const double* points, int n, int dim, const int* ids, int m, int* tree, Scratch& work)
{
    PointTree<D> kd(points, dim);
    int* up = work.get<int>(std::size_t(n));
    int* partOf = work.get<int>(std::size_t(n));
    int* lists = work.get<int>(std::size_t(n) * kListSize);     // per point: nearest points of other parts
    unsigned char* listLen = work.get<unsigned char>(std::size_t(n));
    unsigned char* listAt = work.get<unsigned char>(std::size_t(n));  // first entry still of another part
    double* beyond = work.get<double>(std::size_t(n));  // no point of another part off the list is nearer
    int* firstAsk = work.get<int>(std::size_t(n));      // per part: its point of least bound
    Link* best = work.get<Link>(std::size_t(n));        // per part: its shortest edge out
    if (!up || !partOf || !lists || !listLen || !listAt || !beyond || !firstAsk || !best || !kd.build(work, ids, m))
        return false;
    for (int k = 0; k < m; ++k) {
        up[ids[k]] = ids[k];
        listLen[ids[k]] = listAt[ids[k]] = 0;
        beyond[ids[k]] = 0.0;
    }

    // A point keeps its nearest points of other parts, nearest first; the first of them that
    // has not joined its part since is still its nearest point of another part, as the other
    // parts only lose points. Once they all have, the farthest of them still bounds the
    // distance from below, so only points whose bound does not exceed their part's shortest
    // edge so far are asked again, the least bound of each part first.
    auto near = [&](int u) {
        const int* list = lists + std::size_t(u) * kListSize;
        while (listAt[u] < listLen[u] && partOf[list[listAt[u]]] == partOf[u])
            ++listAt[u];
        return listAt[u] < listLen[u] ? list[listAt[u]] : kNone;
    };
    auto offer = [&](int u, int v) {
        const Link l{pointDist(points, dim, u, v), std::min(u, v), std::max(u, v)};
        if (before(l, best[partOf[u]]))
            best[partOf[u]] = l;
    };
    auto ask = [&](int u) {
        const double radius = best[partOf[u]].d;
        Candidate c[kListSize];
        const int count = kd.nearestForeign(u, partOf[u], radius, kListSize, c);
        int* list = lists + std::size_t(u) * kListSize;
        for (int j = 0; j < count; ++j)
            list[j] = c[j].index;
        listLen[u] = static_cast<unsigned char>(count);
        listAt[u] = 0;
        beyond[u] = count == kListSize ? c[count - 1].d : radius;
        if (count > 0)
            offer(u, list[0]);
    };

    int edges = 0;
    while (edges < m - 1) {
        for (int k = 0; k < m; ++k)
            partOf[kd.pointAt(k)] = findPart(up, kd.pointAt(k));
        kd.labelParts(partOf);
        for (int k = 0; k < m; ++k) {
            best[partOf[kd.pointAt(k)]] = Link{HUGE_VAL, kNone, kNone};
            firstAsk[partOf[kd.pointAt(k)]] = kNone;
        }
        for (int k = 0; k < m; ++k) {
            const int u = kd.pointAt(k);
            const int v = near(u);
            if (v != kNone) {
                offer(u, v);
                continue;
            }
            int& f = firstAsk[partOf[u]];
            if (f == kNone || beyond[u] < beyond[f])
                f = u;
        }
        for (int k = 0; k < m; ++k) {
            const int u = kd.pointAt(k);
            if (partOf[u] == u && firstAsk[u] != kNone)
                ask(firstAsk[u]);
        }
        for (int k = 0; k < m; ++k) {
            const int u = kd.pointAt(k);
            if (firstAsk[partOf[u]] != u && near(u) == kNone && !(beyond[u] > best[partOf[u]].d))
                ask(u);
        }

        const int joined = edges;
        for (int k = 0; k < m; ++k) {
            const int u = ids[k];
            if (partOf[u] != u || best[u].a == kNone)
                continue;
            const int ra = findPart(up, best[u].a);
            const int rb = findPart(up, best[u].b);
            if (ra == rb)
                continue;  // the part on the other side chose the same edge
            up[ra] = rb;
            tree[2 * edges] = best[u].a;
            tree[2 * edges + 1] = best[u].b;
            ++edges;
        }
        if (edges == joined)
            return false;  // cannot happen: every round joins parts
    }
    return true;
}

// An outside point next to the tree: its distance, its index, and the tree point it would
// join.
struct Reach {
    double d;
    int target;
    int from;
};

bool laterReach(const Reach& a, const Reach& b)
{
    return a.d != b.d ? a.d > b.d : a.target > b.target;
}

// The tree's edges in Prim's order from root: always the nearest outside point, the lower
// index on ties. Each outside point touches the growing tree by at most one tree edge, so
// it is reached once. Appends (point, tree point) pairs to out.
bool primOrder(const double* points, int n, int dim, const int* tree, int m, int root, int* out, Scratch& work)
{
    int* start = work.get<int>(std::size_t(n) + 1);
    int* next = work.get<int>(2 * std::size_t(m));
    Reach* heap = work.get<Reach>(std::size_t(m));
    if (!start || !next || !heap)
        return false;
    std::fill(start, start + n + 1, 0);
    for (int e = 0; e < 2 * (m - 1); ++e)
        ++start[tree[e] + 1];
    for (int i = 0; i < n; ++i)
        start[i + 1] += start[i];
    // Neighbours by position; start[i] runs ahead while filling and is moved back after.
    for (int e = 0; e < m - 1; ++e) {
        next[start[tree[2 * e]]++] = tree[2 * e + 1];
        next[start[tree[2 * e + 1]]++] = tree[2 * e];
    }
    for (int i = n; i > 0; --i)
        start[i] = start[i - 1];
    start[0] = 0;

    int size = 0;
    auto reachFrom = [&](int t, int parent) {
        for (int k = start[t]; k < start[t + 1]; ++k) {
            const int j = next[k];
            if (j == parent)
                continue;
            heap[size++] = Reach{pointDist(points, dim, t, j), j, t};
            std::push_heap(heap, heap + size, laterReach);
        }
    };
    reachFrom(root, -1);
    for (int e = 0; e < m - 1; ++e) {
        if (size == 0)
            return false;  // cannot happen: the tree spans the points
        std::pop_heap(heap, heap + size, laterReach);
        const Reach r = heap[--size];
        out[2 * e] = r.target;
        out[2 * e + 1] = r.from;
        reachFrom(r.target, r.from);
    }
    return true;
}

// Prim's tree over the finite points from root (the lowest finite index), appended to edges
// at *e.
bool growTree(const double* points, int n, int dim, const unsigned char* finite, int root, int* edges, int* e)
{
    Scratch work;
    int* byPlace = work.get<int>(std::size_t(n));
    int* firstOf = work.get<int>(std::size_t(n));   // lowest index of the point's position
    int* nextCopy = work.get<int>(std::size_t(n));  // next higher index of the same position
    int* ids = work.get<int>(std::size_t(n));
    if (!byPlace || !firstOf || !nextCopy || !ids)
        return false;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (finite[i])
            byPlace[count++] = i;
    }
    const std::size_t d = std::size_t(dim);
    std::sort(byPlace, byPlace + count, [points, d](int a, int b) {
        const double* pa = points + std::size_t(a) * d;
        const double* pb = points + std::size_t(b) * d;
        for (std::size_t k = 0; k < d; ++k) {
            if (pa[k] != pb[k])
                return pa[k] < pb[k];
        }
        return a < b;
    });
    int m = 0;
    for (int k = 0; k < count; ++k) {
        const int i = byPlace[k];
        nextCopy[i] = kNone;
        const int prev = k > 0 ? byPlace[k - 1] : -1;
        if (prev >= 0 && std::equal(points + std::size_t(i) * d, points + std::size_t(i) * d + d,
                                    points + std::size_t(prev) * d)) {
            firstOf[i] = firstOf[prev];
            nextCopy[prev] = i;
        } else {
            firstOf[i] = i;
            ids[m++] = i;
        }
    }
    std::sort(ids, ids + m);

    auto add = [&](int a, int b) {
        edges[2 * *e] = a;
        edges[2 * *e + 1] = b;
        ++*e;
    };
    // Copies join in index order, right after the first point of their position, as Prim's
    // nearest points at distance 0; those of the root wait for the first edge, which goes to
    // a point apart from it, and then mingle with the copies of that point.
    auto addCopies = [&](int a, int b) {
        int i = nextCopy[a], j = b >= 0 ? nextCopy[b] : kNone;
        while (i != kNone || j != kNone) {
            if (i < j) {
                add(i, a);
                i = nextCopy[i];
            } else {
                add(j, b);
                j = nextCopy[j];
            }
        }
    };
    if (m == 1) {
        addCopies(root, -1);
        return true;
    }

    int* tree = work.get<int>(2 * std::size_t(m - 1));
    int* order = work.get<int>(2 * std::size_t(m - 1));
    if (!tree || !order ||
        !(dim == 3 ? spanningTree<3>(points, n, dim, ids, m, tree, work) : spanningTree<0>(points, n, dim, ids, m, tree, work)) ||
        !primOrder(points, n, dim, tree, m, root, order, work))
        return false;
    for (int k = 0; k < m - 1; ++k) {
        add(order[2 * k], order[2 * k + 1]);
        if (k == 0)
            addCopies(root, order[0]);
        else
            addCopies(order[2 * k], -1);
    }
    return true;
}

// Closes a stream when it goes out of scope.
struct FileCloser {
    std::FILE* fp;
    ~FileCloser()
    {
        if (fp)
            std::fclose(fp);
    }
};

// A whole word of text as a decimal integer.
bool parseLong(const char* word, long* out)
{
    if (!*word)
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(word, &end, 10);
    if (errno == ERANGE || *end != '\0')
        return false;
    *out = v;
    return true;
}

constexpr int kHeaderLineSize = 1025;  // a header line of up to 1024 characters
constexpr std::size_t kFirstEdgeBlock = 4096;

}  // namespace

void setMSTAllocator(MSTAllocFn allocFn, MSTFreeFn freeFn)
{
    g_alloc = allocFn ? allocFn : standardAlloc;
    g_free = freeFn ? freeFn : standardFree;
}

double distSquared3(const double* a, const double* b, int /*dim*/)
{
    const double dx = a[0] - b[0];
    const double dy = a[1] - b[1];
    const double dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

double distSquaredN(const double* a, const double* b, int dim)
{
    double s = 0.0;
    for (int k = 0; k < dim; ++k) {
        const double d = a[k] - b[k];
        s += d * d;
    }
    return s;
}

int* computeMST(const double* points, int n, int dim)
{
    if (!points || n < 2 || dim < 1 || std::size_t(n) > SIZE_MAX / sizeof(double) / std::size_t(dim))
        return nullptr;
    int* edges = allocArray<int>(2 * std::size_t(n - 1));
    Scratch work;
    unsigned char* finite = work.get<unsigned char>(std::size_t(n));
    if (!edges || !finite) {
        if (edges)
            g_free(edges);
        return nullptr;
    }

    int firstFinite = -1;
    for (int i = 0; i < n; ++i) {
        const double* p = points + std::size_t(i) * std::size_t(dim);
        bool ok = true;
        for (int k = 0; k < dim; ++k)
            ok = ok && std::isfinite(p[k]);
        finite[i] = ok ? 1 : 0;
        if (ok && firstFinite < 0)
            firstFinite = i;
    }

    int e = 0;
    // Without a finite point 0 the finite points grow from the first of them, joined to 0.
    if (firstFinite > 0) {
        edges[0] = firstFinite;
        edges[1] = 0;
        e = 1;
    }
    if (firstFinite >= 0 && !growTree(points, n, dim, finite, firstFinite, edges, &e)) {
        g_free(edges);
        return nullptr;
    }
    for (int i = 1; i < n; ++i) {
        if (!finite[i]) {
            edges[2 * e] = i;
            edges[2 * e + 1] = 0;
            ++e;
        }
    }
    return edges;
}

int* load_MST(const char* file, int* numPoints)
{
    const char* name = file ? file : "";
    FileCloser in{file ? std::fopen(file, "r") : nullptr};
    if (!in.fp) {
        std::fprintf(stderr, "Err (load_MST): opening file [%s].\n", name);
        return nullptr;
    }

    char line[kHeaderLineSize];
    char word[kHeaderLineSize];
    int lineNo = 0;
    // The header's words around the number are not looked at.
    long n = 0;
    bool headerOk = readTextLine(in.fp, line, sizeof line, &lineNo);
    if (headerOk) {
        const char* cur = line;
        headerOk = scanWord(&cur, word, sizeof word) == WordScan::Ok && scanWord(&cur, word, sizeof word) == WordScan::Ok &&
                   parseLong(word, &n) && n >= 2 && n <= INT_MAX;
    }
    if (!headerOk) {
        std::fprintf(stderr, "Err (load_MST): invalid header in [%s].\n", name);
        return nullptr;
    }
    if (numPoints)
        *numPoints = int(n);

    // The array grows with the edges read, so a header's count claims no memory the file
    // does not fill.
    const std::size_t want = std::size_t(n - 1);
    std::size_t cap = std::min(want, kFirstEdgeBlock);
    int* edges = allocArray<int>(2 * cap);
    if (!edges) {
        std::fprintf(stderr, "Err (load_MST): allocating memory to edges.\n");
        return nullptr;
    }
    for (std::size_t k = 0; k < want; ++k) {
        if (k == cap) {
            const std::size_t bigger = std::min(want, 2 * cap);
            int* grown = allocArray<int>(2 * bigger);
            if (!grown) {
                std::fprintf(stderr, "Err (load_MST): allocating memory to edges.\n");
                g_free(edges);
                return nullptr;
            }
            std::memcpy(grown, edges, 2 * cap * sizeof(int));
            g_free(edges);
            edges = grown;
            cap = bigger;
        }
        if (!readTextLine(in.fp, line, sizeof line, &lineNo)) {
            std::fprintf(stderr, "Err (load_MST): not enough edges in [%s] (%d/%d edges read).\n", name, int(k),
                         int(n - 1));
            g_free(edges);
            return nullptr;
        }
        const char* cur = line;
        long v[2];
        bool ok = true;
        for (long& x : v)
            ok = ok && scanWord(&cur, word, sizeof word) == WordScan::Ok && parseLong(word, &x);
        if (!ok) {
            std::fprintf(stderr, "Err (load_MST): invalid edge [%s] on line %d of [%s].\n", line, lineNo, name);
            g_free(edges);
            return nullptr;
        }
        for (long x : v) {
            if (x < 0 || x > n - 1) {
                std::fprintf(stderr, "Err (load_MST): there is a vertex [%ld] in [%s], which out of range [0,%ld]\n",
                             x, name, n - 1);
                g_free(edges);
                return nullptr;
            }
        }
        edges[2 * k] = int(v[0]);
        edges[2 * k + 1] = int(v[1]);
    }
    return edges;
}

int save_MST(const char* file, const int* edges, int n)
{
    const char* name = file ? file : "";
    if (!edges || n < 2) {
        std::fprintf(stderr, "Err (save_MST): no tree to write to [%s]\n", name);
        return -1;
    }
    std::FILE* fp = file ? std::fopen(file, "w") : nullptr;
    if (!fp) {
        std::fprintf(stderr, "Err (save_MST): opening file [%s]\n", name);
        return -1;
    }
    bool ok = std::fprintf(fp, "%s %d points\n", "MST-FILE", n) > 0;
    for (int k = 0; ok && k < n - 1; ++k)
        ok = std::fprintf(fp, "%d %d\n", edges[2 * k], edges[2 * k + 1]) > 0;
    ok = !std::ferror(fp) && ok;
    if (std::fclose(fp) != 0)
        ok = false;
    if (!ok) {
        std::fprintf(stderr, "Err (save_MST): writing file [%s]\n", name);
        return -1;
    }
    return 1;
}
