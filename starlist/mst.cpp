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

// The tree is the one that Prim's algorithm grows from point 0 over all pairs of points, edge
// for edge and in the same order, ties included; but instead of scanning every outside point
// for each new tree point (quadratic), each tree point asks a k-d tree of the outside points
// for its nearest one. A tree point keeps its answer in a heap until the point it named has
// joined the tree; answers only grow as the outside set shrinks, so a stale answer at the top
// of the heap is asked again and the first current one is the nearest outside point overall.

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
    static constexpr int kMaxBlocks = 16;
    MSTFreeFn free_;
    void* blocks_[kMaxBlocks] = {};
    int count_ = 0;
};

constexpr int kNone = INT_MAX;  // no point
constexpr int kLeafSize = 8;

// The nearest outside point found so far: smaller distance first, then lower index.
struct Candidate {
    double d;
    int index;

    bool beatenBy(double od, int oi) const { return od < d || (od == d && oi < index); }
};

// An answer of a tree point: the nearest outside point `target` at squared distance d from
// `from`, which joined the tree as the ord-th point. Prim's choice is the smallest (d, target,
// ord): the nearest outside point, the lowest index on ties, reached from the tree point that
// joined first.
struct Answer {
    double d;
    int target;
    int ord;
    int from;
};

// Orders the heap with the smallest answer on top.
bool laterAnswer(const Answer& a, const Answer& b)
{
    if (a.d != b.d)
        return a.d > b.d;
    if (a.target != b.target)
        return a.target > b.target;
    return a.ord > b.ord;
}

struct Node {
    int begin, end;   // points order[begin..end)
    int left, right;  // children; -1 for a leaf
    int parent;       // -1 for the root
    int outside;      // points of the node not yet in the tree
    int minOutside;   // lowest index among them, kNone when there is none
};

// A k-d tree of the finite points that knows which of them are still outside the tree.
class OutsideSet {
public:
    OutsideSet(const double* points, int dim) : points_(points), dim_(dim) {}

    bool build(Scratch& work, int n, const unsigned char* finite)
    {
        int count = 0;
        for (int i = 0; i < n; ++i)
            count += finite[i] ? 1 : 0;
        const std::size_t maxNodes = std::size_t(count) / 2 + 2;
        order_ = work.get<int>(std::size_t(count));
        nodes_ = work.get<Node>(maxNodes);
        box_ = work.get<double>(maxNodes * 2 * std::size_t(dim_));
        leafOf_ = work.get<int>(std::size_t(n));
        outside_ = work.get<unsigned char>(std::size_t(n));
        if (!order_ || !nodes_ || !box_ || !leafOf_ || !outside_)
            return false;
        int k = 0;
        for (int i = 0; i < n; ++i) {
            outside_[i] = finite[i];
            leafOf_[i] = -1;
            if (finite[i])
                order_[k++] = i;
        }
        numNodes_ = 0;
        if (count > 0)
            buildNode(0, count, -1);
        return true;
    }

    bool isOutside(int i) const { return outside_[i] != 0; }
    bool empty() const { return numNodes_ == 0 || nodes_[0].outside == 0; }

    void remove(int i)
    {
        outside_[i] = 0;
        int id = leafOf_[i];
        Node& leaf = nodes_[id];
        --leaf.outside;
        if (leaf.minOutside == i) {
            leaf.minOutside = kNone;
            for (int k = leaf.begin; k < leaf.end; ++k) {
                const int j = order_[k];
                if (outside_[j] && j < leaf.minOutside)
                    leaf.minOutside = j;
            }
        }
        for (id = leaf.parent; id >= 0; id = nodes_[id].parent) {
            Node& nd = nodes_[id];
            --nd.outside;
            nd.minOutside = std::min(nodes_[nd.left].minOutside, nodes_[nd.right].minOutside);
        }
    }

    // The nearest outside point to point `from`; with `positive` only points at a distance
    // above zero count. index kNone when there is none.
    Candidate nearest(int from, bool positive) const
    {
        Candidate best{HUGE_VAL, kNone};
        if (!empty()) {
            const double* q = points_ + std::size_t(from) * std::size_t(dim_);
            search(0, bound(0, q), q, positive, best);
        }
        return best;
    }

private:
    double dist(const double* a, const double* b) const
    {
        return dim_ == 3 ? distSquared3(a, b, 3) : distSquaredN(a, b, dim_);
    }

    // Squared distance from q to the node's box, summed like the point distances so that it
    // never exceeds the computed distance of a point inside the box.
    double bound(int id, const double* q) const
    {
        const double* lo = box_ + std::size_t(id) * 2 * std::size_t(dim_);
        const double* hi = lo + dim_;
        double s = 0.0;
        for (int k = 0; k < dim_; ++k) {
            double d = 0.0;
            if (q[k] < lo[k])
                d = lo[k] - q[k];
            else if (q[k] > hi[k])
                d = q[k] - hi[k];
            s += d * d;
        }
        return s;
    }

    void search(int id, double b, const double* q, bool positive, Candidate& best) const
    {
        const Node& nd = nodes_[id];
        // A node holds nothing better when all its points are farther, or as far and of
        // higher index.
        if (nd.outside == 0 || b > best.d || (b == best.d && nd.minOutside > best.index))
            return;
        if (nd.left < 0) {
            for (int k = nd.begin; k < nd.end; ++k) {
                const int i = order_[k];
                if (!outside_[i])
                    continue;
                const double d = dist(q, points_ + std::size_t(i) * std::size_t(dim_));
                if (positive && !(d > 0.0))
                    continue;
                if (best.beatenBy(d, i))
                    best = Candidate{d, i};
            }
            return;
        }
        const double bl = bound(nd.left, q);
        const double br = bound(nd.right, q);
        if (bl <= br) {
            search(nd.left, bl, q, positive, best);
            search(nd.right, br, q, positive, best);
        } else {
            search(nd.right, br, q, positive, best);
            search(nd.left, bl, q, positive, best);
        }
    }

    // Halves by count, so the depth stays logarithmic whatever the coordinates.
    int buildNode(int begin, int end, int parent)
    {
        const int id = numNodes_++;
        Node& nd = nodes_[id];
        nd.begin = begin;
        nd.end = end;
        nd.parent = parent;
        nd.left = nd.right = -1;
        nd.outside = end - begin;
        nd.minOutside = kNone;

        double* lo = box_ + std::size_t(id) * 2 * std::size_t(dim_);
        double* hi = lo + dim_;
        for (int k = 0; k < dim_; ++k) {
            lo[k] = HUGE_VAL;
            hi[k] = -HUGE_VAL;
        }
        for (int j = begin; j < end; ++j) {
            const int i = order_[j];
            nd.minOutside = std::min(nd.minOutside, i);
            const double* p = points_ + std::size_t(i) * std::size_t(dim_);
            for (int k = 0; k < dim_; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        }

        if (end - begin <= kLeafSize) {
            for (int j = begin; j < end; ++j)
                leafOf_[order_[j]] = id;
            return id;
        }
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
        const int left = buildNode(begin, mid, id);
        const int right = buildNode(mid, end, id);
        nodes_[id].left = left;
        nodes_[id].right = right;
        return id;
    }

    const double* points_;
    int dim_;
    int* order_ = nullptr;             // finite point indices, grouped by node
    Node* nodes_ = nullptr;
    double* box_ = nullptr;            // per node: dim lower then dim upper bounds
    int* leafOf_ = nullptr;            // leaf of each finite point, -1 for the others
    unsigned char* outside_ = nullptr; // finite and not yet in the tree
    int numNodes_ = 0;
};

// Heap of answers, at most one per tree point.
class AnswerHeap {
public:
    bool init(Scratch& work, int n)
    {
        items_ = work.get<Answer>(std::size_t(n));
        return items_ != nullptr;
    }
    bool empty() const { return size_ == 0; }
    void push(const Answer& a)
    {
        items_[size_++] = a;
        std::push_heap(items_, items_ + size_, laterAnswer);
    }
    Answer pop()
    {
        std::pop_heap(items_, items_ + size_, laterAnswer);
        return items_[--size_];
    }

private:
    Answer* items_ = nullptr;
    int size_ = 0;
};

// Prim's edges over the finite points from root, appended to edges at *e.
bool growTree(const double* points, int n, int dim, const unsigned char* finite, int root, int* edges, int* e)
{
    Scratch work;
    OutsideSet outside(points, dim);
    AnswerHeap heap;
    if (!outside.build(work, n, finite) || !heap.init(work, n))
        return false;

    outside.remove(root);
    if (outside.empty())
        return true;
    // The first point to join is the nearest one that does not coincide with the root.
    Candidate c = outside.nearest(root, true);
    if (c.index == kNone)
        c = outside.nearest(root, false);
    heap.push(Answer{c.d, c.index, 0, root});

    int nextOrd = 1;
    while (!outside.empty()) {
        if (heap.empty())
            return false;  // cannot happen while outside points remain
        const Answer a = heap.pop();
        if (outside.isOutside(a.target)) {
            edges[2 * *e] = a.target;
            edges[2 * *e + 1] = a.from;
            ++*e;
            outside.remove(a.target);
            if (outside.empty())
                break;
            c = outside.nearest(a.target, false);
            heap.push(Answer{c.d, c.index, nextOrd++, a.target});
        }
        c = outside.nearest(a.from, false);
        heap.push(Answer{c.d, c.index, a.ord, a.from});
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
