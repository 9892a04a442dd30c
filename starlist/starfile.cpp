#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/binio.h"
#include "foundation/fatal.h"
#include "foundation/fileptr.h"
#include "foundation/textline.h"
#include "foundation/vec.h"
#include "platform/memory.h"
#include "starlist/datafile.h"
#include "starlist/starfile.h"
#include "starlist/starline.h"
#include "starlist/starlist.h"

namespace {

// The shortest star line: three one-digit items and their separators ("1 2 3\n").
constexpr long kMinStarLineBytes = 6;

// Releases a record array through the list's release function unless it is handed on.
struct RecordGuard {
    StarObj* recs;
    FreeFn freeFn;
    ~RecordGuard()
    {
        if (recs)
            freeFn(recs);
    }
    // Clears recs so that the destructor has nothing to free; from here the caller owns the array.
    StarObj* release()
    {
        StarObj* r = recs;
        recs = nullptr;
        return r;
    }
};

// Matches exactly and with regard to case: "IV" passes, "iv" and "Ia" do not. Accepted words have
// at most three characters, which the reader relies on when it copies them.
bool isLumClass(const char* w)
{
    return std::strcmp(w, "I") == 0 || std::strcmp(w, "II") == 0 || std::strcmp(w, "III") == 0 ||
           std::strcmp(w, "IV") == 0 || std::strcmp(w, "V") == 0;
}

// Lets a 64-bit byte count be printed with %d: 3000000000 becomes INT_MAX instead of wrapping to a
// negative number.
int clampToInt(long long v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

inline bool isSpace(char c)
{
    // The range from tab to carriage return also covers line feed, vertical tab and form feed.
    // Unlike isspace, this depends on no locale and accepts negative char values.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The name: the rest of the line from where it starts, trailing white space removed, cut to the
// width of the name field.
void copyNameField(const char* p, char* name, std::size_t cap)
{
    std::size_t n = std::strlen(p);
    while (n > 0 && isSpace(p[n - 1]))
        --n;
    // Needs cap of at least 1, since cap - 1 would wrap at 0. With cap 5, "Sirius" is stored as
    // "Siri" plus the terminator.
    if (n > cap - 1)
        n = cap - 1;
    std::memcpy(name, p, n);
    name[n] = '\0';
}

// The name's start by the rule of the format: after the line's leading white space, 21 runs of
// non-blank characters each followed by white space.
const char* nameStart(const char* line)
{
    const char* p = line;
    while (*p && isSpace(*p))
        ++p;
    // The name is item 22, so 21 items are passed over. A line with fewer ends at its terminator
    // and yields an empty string; blanks inside the name are kept, because nothing after its start
    // is split.
    for (int k = 0; k < 21; ++k) {
        while (*p && !isSpace(*p))
            ++p;
        while (*p && isSpace(*p))
            ++p;
    }
    return p;
}

// pos.p as an integer in the same order: NaN counts as +infinity and -0 as 0, as the
// comparison of the sort has them.
inline std::uint64_t distanceKey(double p)
{
    if (std::isnan(p))
        p = HUGE_VAL;
    // Looks idle but is needed: -0 equals 0, yet its bits differ, and it would otherwise get a
    // smaller key than +0.
    if (p == 0.0)
        p = 0.0;
    std::uint64_t b;
    std::memcpy(&b, &p, sizeof b);
    // IEEE doubles order like integers apart from the sign. Setting the top bit lifts non-negative
    // values above the negative ones, and inverting all bits reverses the negatives, whose
    // magnitude bits grow as the value falls. For example 1.0 (0x3FF0...) becomes 0xBFF0..., while
    // -1.0 (0xBFF0...) becomes 0x400F..., which is smaller.
    return (b >> 63) ? ~b : b | (std::uint64_t(1) << 63);
}

// Indexed by the same k as fileColor, so the order must stay red, green, blue, alpha.
const char* const kColorChannelErr[4] = {
    "\tThe Red Channel is out of range [0,1]\n\n",
    "\tThe Green Channel is out of range [0,1]\n\n",
    "\tThe Blue Channel is out of range [0,1]\n\n",
    "\tThe Alpha Channel is out of range [0,1]\n\n",
};

}  // namespace

// Gives the records in file order, without room at the front, and drops the sorted flag, so a
// caller that needs distance order must sort them. relAbsMag stays 0 here. The caller owns the
// array and releases it through freeFn.
StarObj* StarList::readStarObj(const char* file, int* count, bool quiet)
{
    bool sorted = false;
    return readStarRecords(*this, file, 0, false, count, &sorted, quiet);
}

StarObj* readStarRecords(StarList& list, const char* file, int headRoom, bool withDerived, int* count,
                         bool* sorted, bool quiet, bool withPositions)
{
    FilePtr fp(openDataFile(file, "rb"));
    if (!fp) {
        if (!quiet)
            std::fprintf(stderr, "Err : can't read file [%s]!\n\n", file);
        return nullptr;
    }

    char head[kTextLineSize];
    char word[kTextLineSize];
    int lineNo = 0;

    if (!readTextLine(fp.get(), head, kTextLineSize, &lineNo))
        head[0] = '\0';
    lineNo = 1;
    int n = 0;
    // The count through strtoll, clamped to the int range: a count that overflows "%d" would
    // be undefined.
    int wordEnd = 0;
    int got = std::sscanf(head, "%511s%n", word, &wordEnd);
    if (got == 1) {
        char* end = nullptr;
        const long long count = std::strtoll(head + wordEnd, &end, 10);
        if (end != head + wordEnd) {
            n = int(std::clamp<long long>(count, INT_MIN, INT_MAX));
            got = 2;
        }
    }
    if (got < 1 || std::strcmp(word, "NUM_STARS") != 0) {
        if (!quiet) {
            std::fprintf(stderr, "Error : Line %d in [%s]\n", lineNo, file);
            std::fprintf(stderr, "\tIdentifier [NUM_STARS] missing, is it a .star file?\n\n");
        }
        return nullptr;
    }
    if (got < 2) {
        if (!quiet) {
            std::fprintf(stderr, "Error : Line %d in [%s]\n", lineNo, file);
            std::fprintf(stderr, "\tNot enough data!\n");
        }
        return nullptr;
    }

    if (!readTextLine(fp.get(), head, kTextLineSize, &lineNo))
        head[0] = '\0';
    lineNo = 2;
    float scale = 0.0f, logUnit = 0.0f;
    got = std::sscanf(head, "%511s %f %f", word, &scale, &logUnit);
    if (got < 1 || std::strcmp(word, "SIZE") != 0) {
        std::fprintf(stderr, "Error : Line %d in [%s]\n", lineNo, file);
        std::fprintf(stderr, "\tIdentifier [SIZE] missing, is it a .star file?\n\n");
        return nullptr;
    }
    if (got < 3) {
        std::fprintf(stderr, "Error : Line %d in [%s]\n", lineNo, file);
        std::fprintf(stderr, "\tNot enough data!\n");
        return nullptr;
    }

    const long long bytes = (long long)n * (long long)sizeof(StarObj);
    const long long total = (long long)headRoom + n;
    // A header's count claims no memory the file cannot fill: the table holds at most as many
    // records as the bytes left can hold star lines. A count of 0 still gets an array of its
    // own (malloc(0) may give null).
    const long left = streamBytesLeft(fp.get());
    const int cap = n > 0 && left >= 0 ? int(std::min<long>(n, left / kMinStarLineBytes + 1)) : n;
    StarObj* table = n >= 0 && total <= INT_MAX
                         ? static_cast<StarObj*>(list.allocFn(sizeof(StarObj) * std::size_t(headRoom + std::max(cap, 1))))
                         : nullptr;
    if (!table) {
        std::fprintf(stderr, "Error (StarList::readStarObj) allocating memory [%d] to obj.\n", clampToInt(bytes));
        return nullptr;
    }
    // Every record is written below: its pages come in with one call, not a fault each.
    platformPrefaultForWrite(table, sizeof(StarObj) * std::size_t(headRoom + std::max(cap, 1)));
    RecordGuard guard{table, list.freeFn};
    std::uint64_t lastKey = 0;
    bool inOrder = true;
    const double dt = double(list.params.starAtYear) - double(list.params.datasetAtYear);

    StarLineItems it;
    TextLineReader lines(fp.get());
    const char* line = nullptr;
    char shown[kTextLineSize + 1];  // the line as read, with its line break, for messages
    auto showLine = [&]() -> const char* {
        std::snprintf(shown, sizeof shown, "%s\n", line);
        return shown;
    };
    for (int i = 0; i < n; ++i) {
        // Past the table the file has ended: the bytes left could hold no more star lines (a
        // file that grew while it was read is refused the same way).
        line = lines.nextData(&lineNo);
        if (!line || i == cap) {
            std::fprintf(stderr, "Error : Line %d in [%s]\n", lineNo, file);
            std::fprintf(stderr, "\tThe file ends after %d of its %d star lines!\n\n", i, n);
            return nullptr;
        }
        StarObj& s = table[headRoom + i];
        std::memset(&s, 0, sizeof s);
        s.numPlanets = 0;
        s.planets = nullptr;

        const char* name = nullptr;
        const int items = scanStarLine(line, &it, &name);
        if (!isValidStarItemCount(items)) {
            std::fprintf(stderr, "Error : Line %d in [%s]:\n\t[%s]\n", lineNo, file, showLine());
            std::fprintf(stderr, "\tThis data line is of invalid data format!\n\n");
            return nullptr;
        }

        s.pos.x = double(scale) * it.d[0];
        s.pos.y = double(scale) * it.d[1];
        s.pos.z = double(scale) * it.d[2];
        s.pos.p = logUnit;

        s.distErr = items >= 4 ? float(it.d[3]) : 0.0f;
        if (s.distErr < 0.0f) {
            std::fprintf(stderr, "Error : Line %d in [%s]:\n\t[%s]\n", lineNo, file, showLine());
            std::fprintf(stderr, "\tpercentage error in distance should be non-negative.\n");
            return nullptr;
        }

        s.catalogPos = s.pos;

        for (int k = 0; k < 3; ++k) {
            s.vel[k] = items >= 7 ? it.d[4 + k] : 0.0;
            s.velErr[k] = items >= 10 ? it.d[7 + k] : 0.0;
        }
        s.bv = items >= 11 ? it.f[0] : 0.0f;
        s.lum = items >= 12 ? it.f[1] : 0.0f;

        for (int k = 0; k < 4; ++k)
            s.fileColor[k] = items >= 16 ? it.f[2 + k] : 0.8f;
        for (int k = 0; k < 4; ++k) {
            if (s.fileColor[k] < 0.0f || s.fileColor[k] > 1.0f) {
                std::fprintf(stderr, "Error : Line %d in [%s]\n", lineNo, file);
                std::fprintf(stderr, "%s", kColorChannelErr[k]);
                return nullptr;
            }
        }

        if (items >= 17) {
            s.spClass[0] = it.spClass[0];
            s.spClass[1] = it.spClass[0] ? it.spClass[1] : '\0';
            s.spClass[2] = '\0';
        } else {
            std::strcpy(s.spClass, "---");
        }

        s.spNum = items >= 18 ? it.spNum : 0.0f;
        if (s.spNum < 0.0f || s.spNum > 10.0f) {
            std::fprintf(stderr, "Err (line %d): spectral number [%f] out of range [0,10] :\n\t[%s]", lineNo,
                         s.spNum, showLine());
            return nullptr;
        }

        if (items >= 19) {
            if (!isLumClass(it.lumClass)) {
                std::fprintf(stderr, "Err (line %d): undefined spectral sequence [I,II,III,IV,V] :\n\t[%s]",
                             lineNo, it.lumClass);
                return nullptr;
            }
            std::strcpy(s.lumClass, it.lumClass);
        } else {
            std::strcpy(s.lumClass, "---");
        }

        s.hd = items >= 20 ? it.hd : 0;
        s.hic = items >= 21 ? it.hic : 0;

        if (items >= 22)
            copyNameField(name ? name : nameStart(line), s.name, sizeof s.name);
        else
            std::strcpy(s.name, "---");

        std::strcpy(s.constellName, "---");
        std::strcpy(s.constellCode, "---");

        powerVecNormalize(&s.pos.x);

        const float relAbsMag = -2.5f * std::log10(s.lum);
        s.absVMag = items >= 4 ? list.apparentMag(relAbsMag, float(s.pos.p)) : 0.0f;
        if (withDerived) {
            s.relAbsMag = relAbsMag;
            setStarVelocityM(s, list.params.LSR_KM);
            if (list.rescaleMode == 2)
                s.relLum = s.lum / list.refLum;
        }

        const std::uint64_t key = distanceKey(s.pos.p);
        inOrder = inOrder && key >= lastKey;
        lastKey = key;

        if (withPositions) {
            if (inOrder) {
                moveReadStarPosition(list, s, dt);
            } else {
                // The sort compares the positions as read: those moved so far go back.
                for (int k = 0; k < i; ++k) {
                    StarObj& r = table[headRoom + k];
                    r.pos = r.catalogPos;
                    powerVecNormalize(&r.pos.x);
                }
                withPositions = false;
            }
        }
    }

    *count = n;
    *sorted = inOrder;
    return guard.release();
}

namespace {

inline void prefetchRecord(const StarObj* r)
{
    const char* p = reinterpret_cast<const char*>(r);
    for (std::size_t at = 0; at < sizeof(StarObj); at += 64)
        __builtin_prefetch(p + at, 1);
    // Steps of 64 bytes can miss the last cache line when the record starts inside one: 120 bytes
    // starting at offset 60 touch three lines, but the steps hit only two. The argument 1 asks for
    // the line in order to write it.
    __builtin_prefetch(p + sizeof(StarObj) - 1, 1);
}

// A file already in order but for a few neighbours (a catalogue written in order of distance
// whose rounded numbers swap some of them) is settled by moving the few records out of place.
// Gives up, with the records still a stable rearrangement, once budget moves are spent.
bool settleNearlyInOrder(StarObj* recs, int n, long budget)
{
    // Needs at least one record. prev is the largest key so far; it stays right after a move,
    // because the record that held it has then shifted to index i.
    std::uint64_t prev = distanceKey(recs[0].pos.p);
    for (int i = 1; i < n; ++i) {
        const std::uint64_t key = distanceKey(recs[i].pos.p);
        if (key >= prev) {
            prev = key;
            continue;
        }
        const StarObj held = recs[i];
        int j = i;
        // The first shift needs no test, since key < prev is already known. The strict comparison
        // below stops at an equal key, which keeps equal distances in their order.
        do {
            recs[j] = recs[j - 1];
            --j;
            if (--budget < 0) {
                // Fills the gap with the held record before giving up; without this one record
                // would be lost and its neighbour doubled.
                recs[j] = held;
                return false;
            }
        } while (j > 0 && distanceKey(recs[j - 1].pos.p) > key);
        recs[j] = held;
    }
    return true;
}

// The key is kept beside the index so that comparisons never touch the large records.
struct SortEntry {
    std::uint64_t key;
    std::uint32_t from;
};

// recs[k] = old recs[from[k]] for every k, in place along the cycles of the permutation: each
// record is copied once, plus once per cycle. The records ahead on the cycle are fetched early,
// since they lie anywhere in the table. Uses up from[].
void permuteRecords(StarObj* recs, std::uint32_t* from, int n)
{
    constexpr int kAhead = 12;
    for (int s = 0; s < n; ++s) {
        // Either the record is already in place or an earlier cycle has passed here and marked it.
        if (from[s] == std::uint32_t(s))
            continue;
        // The first record of the cycle is overwritten at once and is needed again only at its
        // end. With from = {2, 0, 1} and records A, B, C: A is held, C goes to 0, B to 2, and A to
        // 1, giving C, A, B.
        const StarObj held = recs[s];
        int ahead = s;
        // Starts a scout up to 12 steps ahead on the cycle. It stops when it returns to s, so a
        // short cycle is fetched completely here and the loop below fetches nothing more.
        for (int d = 0; d < kAhead && (ahead = int(from[ahead])) != s; ++d)
            prefetchRecord(recs + ahead);
        int j = s;
        for (;;) {
            const int k = int(from[j]);
            // Marks the slot as done. The next index was read just before, and the scout is
            // already past this slot, so neither needs the old value.
            from[j] = std::uint32_t(j);
            if (k == s) {
                recs[j] = held;
                break;
            }
            recs[j] = recs[k];
            j = k;
            if (ahead != s && (ahead = int(from[ahead])) != s)
                prefetchRecord(recs + ahead);
        }
    }
}

// Sorts e[0..n) by key, keeping the order of equal keys, with scratch of n entries: a least
// significant digit first radix sort, 11 bits a pass. A pass whose digit is the same for all
// keys (the high bits of distances of one range) is left out.
void radixSortEntries(SortEntry* e, SortEntry* scratch, int n)
{
    constexpr int kBits = 11;
    constexpr int kPasses = (64 + kBits - 1) / kBits;
    constexpr std::uint32_t kMask = (1u << kBits) - 1;
    std::vector<std::uint32_t> count(std::size_t(kPasses) << kBits, 0);
    for (int i = 0; i < n; ++i) {
        const std::uint64_t key = e[i].key;
        for (int d = 0; d < kPasses; ++d)
            ++count[(std::size_t(d) << kBits) + ((key >> (d * kBits)) & kMask)];
    }
    SortEntry* from = e;
    SortEntry* to = scratch;
    for (int d = 0; d < kPasses; ++d) {
        std::uint32_t* c = &count[std::size_t(d) << kBits];
        const std::uint64_t digit0 = (from[0].key >> (d * kBits)) & kMask;
        if (c[digit0] == std::uint32_t(n))
            continue;
        std::uint32_t at = 0;
        for (std::uint32_t b = 0; b <= kMask; ++b) {
            const std::uint32_t k = c[b];
            c[b] = at;
            at += k;
        }
        for (int i = 0; i < n; ++i)
            to[c[(from[i].key >> (d * kBits)) & kMask]++] = from[i];
        std::swap(from, to);
    }
    if (from != e)
        std::memcpy(e, from, sizeof(SortEntry) * std::size_t(n));
}

}  // namespace

void sortStarRecords(StarList& list, StarObj* recs, int n)
{
    if (n < 2 || settleNearlyInOrder(recs, n, n / 8 + 64))
        return;
    // Sorting moves (key, index) pairs; each record then moves once into its place.
    auto* e = static_cast<SortEntry*>(list.allocFn(sizeof(SortEntry) * std::size_t(n)));
    auto* scratch = e ? static_cast<SortEntry*>(list.allocFn(sizeof(SortEntry) * std::size_t(n))) : nullptr;
    if (!scratch) {
        std::fprintf(stderr, "Error allocating memory to outObj (sortStarObj)\n");
        fatalExit(1);
    }
    for (int i = 0; i < n; ++i)
        e[i] = SortEntry{distanceKey(recs[i].pos.p), std::uint32_t(i)};
    // Stable, from entries in index order: equal distances keep their order.
    radixSortEntries(e, scratch, n);
    list.freeFn(scratch);
    // The permutation walks the sorted indices at random: packed, they stay in the cache.
    auto* from = static_cast<std::uint32_t*>(list.allocFn(sizeof(std::uint32_t) * std::size_t(n)));
    if (!from) {
        std::fprintf(stderr, "Error allocating memory to outObj (sortStarObj)\n");
        fatalExit(1);
    }
    for (int k = 0; k < n; ++k)
        from[k] = e[k].from;
    list.freeFn(e);
    permuteRecords(recs, from, n);
    list.freeFn(from);
}

// Takes over recs, which must hold numStars + n records with the file's stars from index numStars
// on, both tables ascending. The old table is freed and recs takes its place.
void mergeStarRecordsInto(StarList& list, StarObj* recs, int n)
{
    const int m = list.numStars;
    const StarObj* old = list.stars;
    StarObj* add = recs + m;
    // Writing at k = i + j never reaches a file record not yet taken (at m + j).
    int i = 0, j = 0, k = 0;
    // The Sun stays record 0 even when a catalogue star lies as near as its entry.
    for (const int head = (list.withSun && m > 0) ? 1 : 0; i < head; ++i)
        recs[k++] = old[i];
    while (i < m && j < n) {
        // On equal distances the file's record goes first. Old distances 1, 3 and file distances
        // 2, 3 give 1, 2, 3 (file), 3 (old).
        if (add[j].pos.p <= old[i].pos.p) {
            if (k != m + j)
                recs[k] = add[j];
            ++j;
        } else {
            recs[k] = old[i++];
        }
        ++k;
    }
    // No such loop is needed for the file's records: once i reaches m, k equals m + j and the rest
    // already lie in place.
    while (i < m)
        recs[k++] = old[i++];
    if (list.stars)
        list.freeFn(list.stars);
    list.stars = recs;
    list.numStars = m + n;
}

void StarList::sortStarObj(StarObj** records, int n)
{
    sortStarRecords(*this, *records, n);
}

// Orders index[lo] to index[hi], both ends included, from farthest to nearest, the reverse of the
// record tables. Only the indices move.
void StarList::quickSortStarIndex(int** index, const StarObj* records, int lo, int hi)
{
    if (lo >= hi)
        return;
    // Sort (key, index) pairs: contiguous keys keep the sort in cache, and the index as second
    // key makes the order total, so equal distances come out the same on every run. A NaN
    // distance counts as farthest so that the order stays strict.
    struct Entry {
        double key;
        int idx;
    };
    int* ix = *index;
    std::vector<Entry> entries(std::size_t(hi - lo + 1));
    for (int k = lo; k <= hi; ++k) {
        double key = records[ix[k]].pos.p;
        entries[std::size_t(k - lo)] = Entry{std::isnan(key) ? HUGE_VAL : key, ix[k]};
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Ties put the higher index first: distances 1, 5, 5 at indices 0, 1, 2 come out as 2, 1,
        // 0.
        return a.key > b.key || (a.key == b.key && a.idx > b.idx);
    });
    for (int k = lo; k <= hi; ++k)
        ix[k] = entries[std::size_t(k - lo)].idx;
}

// The same merge into a newly allocated table, for callers without room in front of their records.
// *table is freed and replaced; add is only read and stays with the caller.
void StarList::mergeStarObj(StarObj** table, int* count, const StarObj* add, int n)
{
    const int total = *count + n;
    StarObj* out = static_cast<StarObj*>(allocFn(sizeof(StarObj) * std::size_t(total > 0 ? total : 1)));
    if (!out) {
        std::fprintf(stderr, "Error allocating memory to outObj (mergeStarObj)\n");
        fatalExit(1);
    }
    const StarObj* old = *table;
    // The Sun stays record 0 even when a catalogue star lies as near as its entry.
    const int head = (withSun && *count > 0) ? 1 : 0;
    int i = 0, j = 0, k = 0;
    for (; i < head; ++i)
        out[k++] = old[i];
    while (i < *count && j < n) {
        if (add[j].pos.p <= old[i].pos.p)
            out[k++] = add[j++];
        else
            out[k++] = old[i++];
    }
    while (i < *count)
        out[k++] = old[i++];
    while (j < n)
        out[k++] = add[j++];
    if (*table)
        freeFn(*table);
    *table = out;
    *count = total;
}

// Expects ascending distances. Finds an index whose record is at or beyond key while the one
// before it is not beyond key. Keys nearer than the first record give 0, keys past the last give n
// - 1. With distances 1 to 5 and key 4.5, the index goes 2, 3, 4 and stops.
int StarList::findStarByLogDistance(double key, const StarObj* records, int n)
{
    int i = n / 2;
    int step = n / 2;
    while (i >= 0 && i < n) {
        // The step halves but never falls from 1 to 0, so the search can always finish one record
        // at a time.
        if (step >= 2)
            step /= 2;
        if (key > records[i].pos.p && i != n - 1) {
            i += step;
            continue;
        }
        if (i == 0 || records[i - 1].pos.p <= key)
            break;
        i -= step;
    }
    if (i < 0 || i >= n) {
        std::fprintf(stderr, "Error index found %li\n", long(i));
        // An empty table ends up here, since the loop does not run for n = 0.
        return -1;
    }
    return i;
}

void StarList::printStarInfo(const StarObj* star, std::FILE* fp)
{
    // Works on a copy, so printing leaves the record as it is. Normalising makes p alone the log10
    // of the distance and x, y, z a direction, as the angles below require.
    PowerVec v = star->pos;
    powerVecNormalize(&v.x);
    const double d = std::pow(10.0, v.p);

    std::fprintf(fp, "name      : HD(%d) HIC(%d) CommonName(%s)\n", star->hd, star->hic, star->name);
    if (star->constellName[0] == '\0')
        std::fprintf(fp, "constell. : none\n");
    else
        std::fprintf(fp, "constell. : %s (%s)\n", star->constellName, star->constellCode);
    std::fprintf(fp, "position  : %8.4f %8.4f %8.4f x 10e(%8.4f) meters\n", v.x, v.y, v.z, v.p);

    // Galactic to equatorial.
    double eq[3] = {v.x, v.y, v.z};
    const double zAxis[3] = {0.0, 0.0, 1.0};
    const double xAxis[3] = {1.0, 0.0, 0.0};
    // The rotations change eq in place and do not commute, so their order matters.
    rotateAboutAxis(eq, zAxis, -0.574761);
    rotateAboutAxis(eq, xAxis, 1.097501);
    rotateAboutAxis(eq, zAxis, -1.346376);
    double ra = std::atan2(eq[1], eq[0]) * 180.0 / M_PI;
    if (ra < 0)
        ra += 360.0;
    // Rounding can push a unit vector's component slightly past 1, where asin would give NaN; the
    // clamp prevents that.
    const double dec = std::asin(std::clamp(eq[2], -1.0, 1.0)) * 180.0 / M_PI;
    // Right ascension is printed in hours, 15 degrees each: 187.5 degrees print as 12.5.
    std::fprintf(fp, "RA,DEC    : %8.4fH %8.4f\n", ra / 15.0, dec);

    double l = std::atan2(v.y, v.x) * 180.0 / M_PI;
    if (l < 0)
        l += 360.0;
    const double b = std::asin(std::clamp(v.z, -1.0, 1.0)) * 180.0 / M_PI;
    std::fprintf(fp, "l,b       : %8.4f %8.4f\n", l, b);

    // A fraction of the distance, not a length: 0.1 prints as 10% and gives an error of a tenth in
    // each unit.
    const double e = star->distErr;
    std::fprintf(fp, "distance  : %8.4e +- %8.4e meters\n", d, e * d);
    std::fprintf(fp, "distance  : %8.4e +- %8.4e kilometers\n", d / 1000.0, e * (d / 1000.0));
    std::fprintf(fp, "distance  : %8.4f +- %8.4f parsecs\n", d / 3.086e16, e * (d / 3.086e16));
    std::fprintf(fp, "distance  : %8.4f +- %8.4f lightyears\n", d / 9.461e15, e * (d / 9.461e15));
    std::fprintf(fp, "%%err dist : %8.4f%% (percentage error in distance)\n", 100.0 * e);

    const double* vel = star->vel;
    // Also fractions: a velocity of 20 with 0.1 prints as 20 +- 2.
    const double* ve = star->velErr;
    const double* lsr = params.LSR_KM;
    std::fprintf(fp, "velX     : %8.4f +- %8.4f km/s\n", vel[0], vel[0] * ve[0]);
    std::fprintf(fp, "velY     : %8.4f +- %8.4f km/s\n", vel[1], vel[1] * ve[1]);
    std::fprintf(fp, "velZ     : %8.4f +- %8.4f km/s\n", vel[2], vel[2] * ve[2]);
    // Subtracting the fixed LSR velocity shifts the value only, so the error still comes from the
    // unshifted velocity.
    std::fprintf(fp, "velX-LSRX: %8.4f +- %8.4f km/s\n", vel[0] - lsr[0], vel[0] * ve[0]);
    std::fprintf(fp, "velY-LSRY: %8.4f +- %8.4f km/s\n", vel[1] - lsr[1], vel[1] * ve[1]);
    std::fprintf(fp, "velZ-LSRZ: %8.4f +- %8.4f km/s\n", vel[2] - lsr[2], vel[2] * ve[2]);
    std::fprintf(fp, "%%err vel  : %8.4f%% %8.4f%% %8.4f%% (percentage errors in velocity)\n", 100.0 * ve[0],
                 100.0 * ve[1], 100.0 * ve[2]);

    std::fprintf(fp, "b-v       : %8.4f\n", star->bv);
    std::fprintf(fp, "lum       : %8.4f\n", star->lum);
    std::fprintf(fp, "abs.VMag  : %8.4f\n", star->absVMag);
    const float* mc = star->mapColor;
    if (params.color_map == _USE_BV_COLOR_MAP)
        std::fprintf(fp, "bv-rgba   : %8.4f %8.4f %8.4f %8.4f\n", mc[0], mc[1], mc[2], mc[3]);
    else if (params.color_map == _USE_SPECTRAL_COLOR_MAP)
        std::fprintf(fp, "sp-rgba   : %8.4f %8.4f %8.4f %8.4f\n", mc[0], mc[1], mc[2], mc[3]);
    std::fprintf(fp, "spectral  : class(%s) num(%f) type(%s)\n", star->spClass, star->spNum, star->lumClass);

    if (star->numPlanets > 0) {
        std::fprintf(fp, "#. planet : %d\n", star->numPlanets);
        // A planet count without an array prints just the count.
        for (int i = 0; star->planets && i < star->numPlanets; ++i)
            printPlanetInfo(star->planets[i], fp);
    }
}

void StarList::printStarObjs(const StarObj* records, int n, std::FILE* fp)
{
    // Prints in table order; a count of 0 or less prints nothing.
    for (int i = 0; i < n; ++i)
        printStarInfo(&records[i], fp);
}
