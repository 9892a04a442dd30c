// The ephemeris file: header, record table and the round-robin record cache.

#include "tools/kelvanor/core/ephemeris.h"

#include "foundation/binio.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Offsets of the header fields within record 0.
constexpr int kOffTtl = 0;
// The three title lines fill 3 * 84 = 252 bytes, so the names follow directly.
constexpr int kOffCnam = 252;
// The names end at 252 + 400 * 6 = 2652; the doubles begin at the next multiple of 8.
constexpr int kOffSs = 2656;
constexpr int kOffNcon = 2680;
// ncon ends at 2684, and again the next double starts at a multiple of 8.
constexpr int kOffAu = 2688;
constexpr int kOffEmrat = 2696;
constexpr int kOffIpt = 2704;
// The 12 triples of 4-byte integers take 144 bytes: 2704 + 144 = 2848.
constexpr int kOffDenum = 2848;
constexpr int kOffLpt = 2852;
constexpr int kMaxConstants = 400;

// Converts count big-endian elements at offset in place and copies them out.
void takeField(unsigned char* record, int offset, std::size_t size, std::size_t count, void* out)
{
    // The record itself is changed, so each field may be taken only once; a second call would
    // convert it again.
    swapByteOrder(record + offset, size, count);
    std::memcpy(out, record + offset, size * count);
}

// A coefficient triple that is evaluated (at least one granule) must lie inside a record.
bool tripleFits(const int triple[3], int components)
{
    // first counts from 1. Positions 1 and 2 hold the record's start and end dates, so
    // coefficients cannot begin before 3.
    const int first = triple[0], ncoef = triple[1], granules = triple[2];
    if (granules < 1)
        return true;  // never read: the evaluators refuse it
    if (first < 3 || ncoef < 1 || ncoef > Ephemeris::kRecordDoubles ||
        granules > Ephemeris::kRecordDoubles)
        return false;
    // Position of the last coefficient. A triple of 3, 14, 4 with three components ends at 2 + 4 *
    // 3 * 14 = 170, well inside 1018. The limits above keep the 64-bit product from overflowing.
    const std::int64_t end = std::int64_t(first) - 1 +
                             std::int64_t(granules) * components * std::int64_t(ncoef);
    return end <= Ephemeris::kRecordDoubles;
}

} // namespace

static_assert(sizeof(double) == 8, "records hold 8-byte doubles");

Ephemeris::Ephemeris()
    : opened(0), fp(nullptr), recordBytes(kRecordBytes), numRecords(0), firstStart(0.0),
      firstEnd(0.0), span(0.0), table(nullptr), cache(nullptr), numSlots(0), nextSlot(0),
      allocate(std::malloc), release(std::free)
{
    // 1018 doubles take 8144 bytes; the int mark and its padding to a multiple of 8 add 8.
    static_assert(sizeof(Slot) == kSlotBytes, "a slot is counted as 8152 bytes");
    fileName[0] = '\0';
    std::memset(rawRecords, 0, sizeof rawRecords);
    std::memset(&header, 0, sizeof header);
}

Ephemeris::~Ephemeris()
{
    close();
}

// Also serves as cleanup for an open that failed halfway: null pointers may be released, and each
// pointer is cleared so that a second call finds nothing to free.
void Ephemeris::close()
{
    opened = 0;
    release(table);
    table = nullptr;
    release(cache);
    cache = nullptr;
    numSlots = 0;
    nextSlot = 0;
    numRecords = 0;
    firstStart = firstEnd = span = 0.0;
    if (fp) {
        std::fclose(fp);
        fp = nullptr;
    }
}

// Since close drops the cache, the open that follows starts with kDefaultSlots; calling open
// directly keeps the present slot count.
int Ephemeris::reopen(const char* path, bool quiet)
{
    close();
    return open(path, quiet);
}

int Ephemeris::open(const char* path, bool quiet)
{
    // Must be read before close, which sets numSlots to 0.
    const int slots = cache ? numSlots : kDefaultSlots;
    close();
    if (!path)
        path = "";
    std::strncpy(fileName, path, sizeof fileName - 1);
    fileName[sizeof fileName - 1] = '\0';

    fp = std::fopen(path, "rb");
    if (!fp) {
        if (!quiet)
            std::fprintf(stderr, "Err: Unable to open ephemeris file: [%s].\n", path);
        return -1;
    }
    // A file shorter than its header and constant records is refused before any field is used.
    if (std::fread(rawRecords, 1, sizeof rawRecords, fp) != sizeof rawRecords) {
        if (!quiet)
            std::fprintf(stderr, "Err: reading from the ephemeris dataset.\n");
        close();
        return -1;
    }
    unsigned char* rec0 = rawRecords[0];
    std::memcpy(header.ttl, rec0 + kOffTtl, sizeof header.ttl);
    std::memcpy(header.cnam, rec0 + kOffCnam, sizeof header.cnam);
    takeField(rec0, kOffSs, sizeof(double), 3, header.ss);
    takeField(rec0, kOffNcon, sizeof(int), 1, &header.ncon);
    takeField(rec0, kOffAu, sizeof(double), 1, &header.au);
    takeField(rec0, kOffEmrat, sizeof(double), 1, &header.emrat);
    takeField(rec0, kOffIpt, sizeof(int), 36, header.ipt);
    takeField(rec0, kOffDenum, sizeof(int), 1, &header.denum);
    takeField(rec0, kOffLpt, sizeof(int), 3, header.lpt);
    // The constants stay in the raw record, converted in place.
    swapByteOrder(rawRecords[1], sizeof(double), kMaxConstants);

    if (header.denum != kDenum) {
        if (!quiet)
            std::fprintf(stderr, "\nErr: Opened wrong file: [%s] for ephemeris: %d != %d.", path,
                         kDenum, header.denum);
        close();
        return -1;
    }
    // evaluate indexes a record by these triples without checking them again, so a bad layout has
    // to be refused here.
    if (!headerLayoutValid()) {
        if (!quiet)
            std::fprintf(stderr, "Err: Bad header in ephemeris file: [%s].\n", path);
        close();
        return -1;
    }
    const long length = fileLength(fp);
    // The header and constant records are not data, and the division drops a partial record at the
    // end: 5 * 8144 + 100 bytes give 3 records.
    const long records = length < 0 ? -1 : (length - 2L * kRecordBytes) / kRecordBytes;
    if (records < 1) {
        if (!quiet)
            std::fprintf(stderr, "Err: No data records in ephemeris file: [%s].\n", path);
        close();
        return -1;
    }
    // Sizes are reported as int: a file beyond that cannot be sized.
    if (records > INT_MAX / kSlotBytes) {
        if (!quiet)
            std::fprintf(stderr, "Err: Ephemeris file too large: [%s].\n", path);
        close();
        return -1;
    }
    numRecords = static_cast<int>(records);
    const std::size_t tableBytes = sizeof(Slot*) * static_cast<std::size_t>(numRecords);
    // The entries are undefined until initCache sets them to null.
    table = static_cast<Slot**>(allocate(tableBytes));
    if (!table) {
        if (!quiet)
            std::fprintf(stderr, "Err: cannot allocate so many memory [%d bytes].\n\n",
                         static_cast<int>(tableBytes));
        close();
        return -1;
    }
    if (initCache(slots, quiet) < 0) {
        close();
        return -1;
    }
    // Set last, so the evaluators refuse an object whose table, cache or dates are not ready.
    opened = 1;
    return 0;
}

bool Ephemeris::headerLayoutValid() const
{
    if (header.ncon < 0 || header.ncon > kMaxConstants)
        return false;
    // Row 11, the nutations, has two components; the bodies have three.
    for (int body = 0; body < 12; ++body)
        if (!tripleFits(header.ipt[body], body == 11 ? 2 : 3))
            return false;
    return tripleFits(header.lpt, 3);
}

bool Ephemeris::readRecord(int index, Slot* slot, bool quiet)
{
    // Skips the header and constant records: data record 0 starts at byte 16288.
    const long offset = (static_cast<long>(index) + 2) * recordBytes;
    if (std::fseek(fp, offset, SEEK_SET) != 0 ||
        cp_fread(slot->coef, sizeof(double), kRecordDoubles, fp) != std::size_t(kRecordDoubles)) {
        // A short read (the file shrank since it was opened) is refused like a failed seek.
        if (!quiet)
            std::fprintf(stderr, "Err: reading from the ephemeris dataset.\n");
        return false;
    }
    return true;
}

// Serves both open and setCacheBytes. Two slots are the minimum because record 0 fills slot 0 and
// the next fill goes to slot 1.
int Ephemeris::initCache(int slots, bool quiet)
{
    if (slots < 2 || !fp || !table)
        return -1;
    const std::size_t bytes = sizeof(Slot) * static_cast<std::size_t>(slots);
    // The new cache is filled before the old one goes, so a failure leaves a working cache.
    Slot* fresh = static_cast<Slot*>(allocate(bytes));
    if (!fresh) {
        std::fprintf(stderr, "Err: cannot allocate so many memory [%d bytes].\n\n",
                     static_cast<int>(bytes));
        return -1;
    }
    if (!readRecord(0, &fresh[0], quiet)) {
        release(fresh);
        return -1;
    }
    // The first record's dates set the time grid for the whole file. span is a divisor later, so
    // an empty, reversed or non-finite interval is refused; the negated test catches NaN.
    const double start = fresh[0].coef[0];
    const double end = fresh[0].coef[1];
    if (!(std::isfinite(start) && std::isfinite(end) && end > start)) {
        if (!quiet)
            std::fprintf(stderr, "Err: Bad data record in ephemeris file: [%s].\n", fileName);
        release(fresh);
        return -1;
    }
    release(cache);
    cache = fresh;
    numSlots = slots;
    // The old entries point into the cache just released and must be cleared before any lookup.
    for (int i = 0; i < numRecords; ++i)
        table[i] = nullptr;
    // Fresh memory holds arbitrary marks; without -1, findRecord would take one for a table index
    // when it reuses the slot.
    for (int i = 0; i < numSlots; ++i)
        cache[i].record = -1;
    cache[0].record = 0;
    table[0] = &cache[0];
    nextSlot = 1;
    firstStart = start;
    firstEnd = end;
    span = end - start;
    return numSlots;
}

const double* Ephemeris::findRecord(double jd)
{
    // With record 0 covering 100 to 132 and a span of 32, date 132 gives 0 and 132.5 gives 1: a
    // date on a boundary belongs to the earlier record.
    double k = std::ceil((jd - firstEnd) / span);
    // The negated test also turns NaN into 0, as converting NaN to int is undefined.
    if (!(k >= 0.0))
        k = 0.0;
    if (k > numRecords - 1)
        k = numRecords - 1;
    const int index = static_cast<int>(k);
    if (table[index])
        return table[index]->coef;

    // The oldest filled slot is reused, however recently it was looked up. Its former record must
    // leave the table, or a later lookup would return the wrong coefficients.
    Slot* victim = &cache[nextSlot];
    if (victim->record >= 0)
        table[victim->record] = nullptr;
    // Marked empty before the read, because a failed read may leave the coefficients half
    // overwritten.
    victim->record = -1;
    nextSlot = (nextSlot + 1) % numSlots;
    if (!readRecord(index, victim, false))
        return nullptr;
    victim->record = index;
    table[index] = victim;
    // Points into the cache, so it holds only until the slot is refilled or the cache is replaced.
    return victim->coef;
}

int Ephemeris::getCacheBytes() const
{
    return numSlots * kSlotBytes;
}

int Ephemeris::setCacheBytes(int bytes)
{
    if (!opened) {
        std::fprintf(stderr, "\nErr: Ephemeris Data not initialized yet.\n");
        return -1;
    }
    // Rounds down: 20000 bytes make 2 slots, and 16304 is returned. Negative sizes fall under the
    // minimum as well.
    const int slots = bytes / kSlotBytes;
    if (slots < 2) {
        std::fprintf(stderr, "Err: ephemeris cache of [%d bytes] is too small: at least %d.\n",
                     bytes, 2 * kSlotBytes);
        return -1;
    }
    if (initCache(slots, false) < 0)
        return -1;
    return getCacheBytes();
}

int Ephemeris::getDataBytes() const
{
    // Cannot overflow, because open refuses more than INT_MAX / kSlotBytes records.
    return opened ? numRecords * kSlotBytes : -1;
}
