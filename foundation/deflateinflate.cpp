// Inflation half of the deflate engine: stored, fixed and dynamic Huffman blocks decoded
// straight into the caller's buffer, which also serves as the history window. Nothing is read
// beyond the input nor written beyond the given capacity, whatever the data.

#include "foundation/deflate.h"

#include <cstdio>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the bit reader loads little-endian words");

namespace {

constexpr int kMaxBits = 15;
constexpr int kMaxMatch = 258;
constexpr int kLitTableBits = 10;
constexpr int kDistTableBits = 8;
constexpr int kClTableBits = 7;

// A table entry: code length in bits 0-4, extra bits (or subtable bits) in 5-9, flags, and the
// literal, base value or subtable offset in the upper half.
constexpr std::uint32_t kLenMask = 0x1F;
constexpr int kExtraShift = 5;
constexpr std::uint32_t kLiteral = 1u << 10;
constexpr std::uint32_t kEnd = 1u << 11;
constexpr std::uint32_t kSub = 1u << 12;
constexpr std::uint32_t kInvalid = 1u << 13;
constexpr int kValueShift = 16;

// Room for any set of code lengths that passes the completeness check: the primary table and
// at most one full subtable per symbol.
constexpr int kLitTableSize = (1 << kLitTableBits) + 288 * (1 << (kMaxBits - kLitTableBits));
constexpr int kDistTableSize = (1 << kDistTableBits) + 32 * (1 << (kMaxBits - kDistTableBits));
constexpr int kClTableSize = 1 << kClTableBits;

constexpr unsigned short kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                            15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                            67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr unsigned char kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                            2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr unsigned short kDistBase[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr unsigned char kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                          6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr unsigned char kClOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                        11, 4,  12, 3, 13, 2, 14, 1, 15};

enum class TableKind { LitLen, Dist, CodeLen };

enum class BuildResult { Ok, Incomplete, Invalid };

inline std::uint32_t makeEntry(unsigned len, unsigned extra, std::uint32_t flags, unsigned value)
{
    return len | (extra << kExtraShift) | flags |
           (static_cast<std::uint32_t>(value) << kValueShift);
}

inline unsigned entryLen(std::uint32_t e)
{
    return e & kLenMask;
}
inline unsigned entryExtra(std::uint32_t e)
{
    return (e >> kExtraShift) & 0x1F;
}
inline unsigned entryValue(std::uint32_t e)
{
    return e >> kValueShift;
}

std::uint32_t symbolEntry(TableKind kind, unsigned sym, unsigned len)
{
    switch (kind) {
        case TableKind::LitLen:
            if (sym < 256)
                return makeEntry(len, 0, kLiteral, sym);
            if (sym == 256)
                return makeEntry(len, 0, kEnd, 0);
            if (sym < 286)
                return makeEntry(len, kLengthExtra[sym - 257], 0, kLengthBase[sym - 257]);
            return makeEntry(len, 0, kInvalid, 0);
        case TableKind::Dist:
            if (sym < 30)
                return makeEntry(len, kDistExtra[sym], 0, kDistBase[sym]);
            return makeEntry(len, 0, kInvalid, 0);
        case TableKind::CodeLen:
            break;
    }
    return makeEntry(len, 0, 0, sym);
}

unsigned reverseBits(unsigned code, unsigned len)
{
    unsigned res = 0;
    for (unsigned i = 0; i < len; ++i) {
        res = (res << 1) | (code & 1);
        code >>= 1;
    }
    return res;
}

// Builds a decoding table for n code lengths. An over-subscribed set is invalid; an incomplete
// one is refused unless it is a single code of one bit (which encoders send for a lone symbol).
// No lengths at all give a table of invalid entries.
BuildResult buildTable(const unsigned char* lengths, unsigned n, TableKind kind,
                       std::uint32_t* table, unsigned tableBits)
{
    unsigned count[kMaxBits + 1] = {};
    for (unsigned s = 0; s < n; ++s)
        count[lengths[s]]++;
    count[0] = 0;

    int left = 1;
    unsigned used = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
        left <<= 1;
        left -= static_cast<int>(count[len]);
        if (left < 0)
            return BuildResult::Invalid;
        used += count[len];
    }
    const std::uint32_t invalid = makeEntry(tableBits, 0, kInvalid, 0);
    const unsigned primarySize = 1u << tableBits;
    for (unsigned i = 0; i < primarySize; ++i)
        table[i] = invalid;
    if (used == 0)
        return BuildResult::Ok;
    if (left > 0 && !(used == 1 && count[1] == 1))
        return BuildResult::Incomplete;

    unsigned nextCode[kMaxBits + 2];
    unsigned code = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
        code = (code + count[len - 1]) << 1;
        nextCode[len] = code;
    }

    // First pass: the reversed code of every symbol, and the size of each subtable.
    unsigned rev[288];
    unsigned subBits[1 << kLitTableBits] = {};
    for (unsigned s = 0; s < n; ++s) {
        unsigned len = lengths[s];
        if (len == 0)
            continue;
        rev[s] = reverseBits(nextCode[len]++, len);
        if (len > tableBits) {
            unsigned prefix = rev[s] & (primarySize - 1);
            if (len - tableBits > subBits[prefix])
                subBits[prefix] = len - tableBits;
        }
    }
    unsigned next = primarySize;
    for (unsigned p = 0; p < primarySize; ++p) {
        if (subBits[p] == 0)
            continue;
        table[p] = makeEntry(tableBits, subBits[p], kSub, next);
        for (unsigned i = 0; i < (1u << subBits[p]); ++i)
            table[next + i] = invalid;
        next += 1u << subBits[p];
    }

    // Second pass: every index whose low bits are a symbol's code gets its entry.
    for (unsigned s = 0; s < n; ++s) {
        unsigned len = lengths[s];
        if (len == 0)
            continue;
        if (len <= tableBits) {
            std::uint32_t e = symbolEntry(kind, s, len);
            for (unsigned i = rev[s]; i < primarySize; i += 1u << len)
                table[i] = e;
        } else {
            unsigned prefix = rev[s] & (primarySize - 1);
            std::uint32_t* sub = table + entryValue(table[prefix]);
            unsigned subLen = len - tableBits;
            std::uint32_t e = symbolEntry(kind, s, subLen);
            for (unsigned i = rev[s] >> tableBits; i < (1u << subBits[prefix]); i += 1u << subLen)
                sub[i] = e;
        }
    }
    return BuildResult::Ok;
}

struct Inflater {
    const unsigned char* in;
    const unsigned char* inEnd;
    const unsigned char* pos;
    std::uint64_t bitBuf;
    unsigned bitCount;
    unsigned overrun;  // zero bytes fed in past the end of the input

    unsigned char* outBase;
    unsigned char* outPos;
    unsigned char* outEnd;

    std::uint32_t litTable[kLitTableSize];
    std::uint32_t distTable[kDistTableSize];
    std::uint32_t clTable[kClTableSize];
};

struct FixedTables {
    bool built = false;
    std::uint32_t lit[kLitTableSize];
    std::uint32_t dist[kDistTableSize];
};

Inflater g_inf;
FixedTables g_fixed;

inline std::uint64_t load64(const unsigned char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);  // little-endian host
    return v;
}

// Tops the bit buffer up to more than 56 bits, feeding zeros past the end of the input.
inline void refillSlow(Inflater& s)
{
    while (s.bitCount <= 56) {
        if (s.pos < s.inEnd)
            s.bitBuf |= static_cast<std::uint64_t>(*s.pos++) << s.bitCount;
        else
            ++s.overrun;
        s.bitCount += 8;
    }
}

inline void consume(Inflater& s, unsigned n)
{
    s.bitBuf >>= n;
    s.bitCount -= n;
}

// True when bits from beyond the end of the input have been consumed.
inline bool overran(const Inflater& s)
{
    return s.overrun * 8 > s.bitCount;
}

inline unsigned takeBits(Inflater& s, unsigned n)
{
    unsigned v = static_cast<unsigned>(s.bitBuf & ((1u << n) - 1));
    consume(s, n);
    return v;
}

inline unsigned peekMask(const Inflater& s, unsigned bits)
{
    return static_cast<unsigned>(s.bitBuf & ((1u << bits) - 1));
}

// Looks up the entry for the next code, stepping into a subtable if needed.
inline std::uint32_t lookup(Inflater& s, const std::uint32_t* table, unsigned tableBits)
{
    std::uint32_t e = table[peekMask(s, tableBits)];
    if (e & kSub) {
        consume(s, tableBits);
        e = table[entryValue(e) + peekMask(s, entryExtra(e))];
    }
    return e;
}

// Invalid code in the slow path: a truncated stream if the code reached past the input.
inline InflateResult invalidCode(const Inflater& s, std::uint32_t e)
{
    return s.overrun * 8 + entryLen(e) > s.bitCount ? kInflateInputEnded : kInflateBadData;
}

// Byte offset of the next whole input byte: a partly used byte counts as used.
long bytePosition(const Inflater& s)
{
    long p = static_cast<long>(s.pos - s.in) - static_cast<long>(s.bitCount >> 3) +
             static_cast<long>(s.overrun);
    long len = static_cast<long>(s.inEnd - s.in);
    return p < len ? p : len;
}

// Aligns to the next byte boundary and gives back the whole bytes held in the bit buffer.
void alignToByte(Inflater& s)
{
    consume(s, s.bitCount & 7);
    s.pos = s.in + bytePosition(s);
    s.bitBuf = 0;
    s.bitCount = 0;
    s.overrun = 0;
}

InflateResult storedBlock(Inflater& s)
{
    alignToByte(s);
    if (s.inEnd - s.pos < 4)
        return kInflateInputEnded;
    unsigned len = s.pos[0] | (s.pos[1] << 8);
    unsigned nlen = s.pos[2] | (s.pos[3] << 8);
    s.pos += 4;
    if (len != (~nlen & 0xFFFF))
        return kInflateBadData;
    if (static_cast<unsigned long>(s.outEnd - s.outPos) < len)
        return kInflateBadData;
    unsigned avail = static_cast<unsigned>(s.inEnd - s.pos);
    unsigned n = len < avail ? len : avail;
    if (n > 0)
        std::memcpy(s.outPos, s.pos, n);
    s.outPos += n;
    s.pos += n;
    return n == len ? kInflateOk : kInflateInputEnded;
}

// Copies a match of length bytes from dist back; room for length + 8 bytes is guaranteed, and
// up to 7 bytes past the match may be overwritten.
inline void copyMatchFast(unsigned char* dst, unsigned dist, unsigned length)
{
    const unsigned char* src = dst - dist;
    unsigned char* end = dst + length;
    if (dist >= 8) {
        do {
            std::memcpy(dst, src, 8);
            dst += 8;
            src += 8;
        } while (dst < end);
    } else if (dist == 1) {
        std::uint64_t v = 0x0101010101010101ull * *src;
        do {
            std::memcpy(dst, &v, 8);
            dst += 8;
        } while (dst < end);
    } else {
        do {
            *dst++ = *src++;
        } while (dst < end);
    }
}

InflateResult huffmanBlock(Inflater& s, const std::uint32_t* lt, const std::uint32_t* dt)
{
    const unsigned lmask = (1u << kLitTableBits) - 1;
    const unsigned dmask = (1u << kDistTableBits) - 1;
    for (;;) {
        // Fast path: enough input for a whole symbol and room for the longest match. The state
        // lives in locals here, where the output writes cannot alias it.
        const unsigned char* pos = s.pos;
        const unsigned char* const inEnd = s.inEnd;
        std::uint64_t bitBuf = s.bitBuf;
        unsigned bitCount = s.bitCount;
        unsigned char* out = s.outPos;
        unsigned char* const outEnd = s.outEnd;
        unsigned char* const outBase = s.outBase;
        InflateResult result = kInflateOk;
        bool blockDone = false;
        while (inEnd - pos >= 8 && outEnd - out >= kMaxMatch + 8) {
            // Refill to 56..63 bits. Bits above bitCount may hold part of the next byte; the
            // next load brings the same bits again.
            bitBuf |= load64(pos) << bitCount;
            pos += (63 - bitCount) >> 3;
            bitCount |= 56;
            std::uint32_t e = lt[bitBuf & lmask];
            if (e & kSub) {
                bitBuf >>= kLitTableBits;
                bitCount -= kLitTableBits;
                e = lt[entryValue(e) + (bitBuf & ((1u << entryExtra(e)) - 1))];
            }
            if (e & kLiteral) {
                bitBuf >>= entryLen(e);
                bitCount -= entryLen(e);
                *out++ = static_cast<unsigned char>(entryValue(e));
                // A second literal fits in the bits left without a refill.
                e = lt[bitBuf & lmask];
                if ((e & (kLiteral | kSub)) == kLiteral) {
                    bitBuf >>= entryLen(e);
                    bitCount -= entryLen(e);
                    *out++ = static_cast<unsigned char>(entryValue(e));
                }
                continue;
            }
            if (e & (kEnd | kInvalid)) {
                if (e & kEnd) {
                    bitBuf >>= entryLen(e);
                    bitCount -= entryLen(e);
                } else {
                    result = kInflateBadData;
                }
                blockDone = true;
                break;
            }
            unsigned clen = entryLen(e);
            unsigned extra = entryExtra(e);
            unsigned length =
                entryValue(e) + static_cast<unsigned>((bitBuf >> clen) & ((1u << extra) - 1));
            bitBuf >>= clen + extra;
            bitCount -= clen + extra;

            e = dt[bitBuf & dmask];
            if (e & kSub) {
                bitBuf >>= kDistTableBits;
                bitCount -= kDistTableBits;
                e = dt[entryValue(e) + (bitBuf & ((1u << entryExtra(e)) - 1))];
            }
            if (e & kInvalid) {
                result = kInflateBadData;
                blockDone = true;
                break;
            }
            clen = entryLen(e);
            extra = entryExtra(e);
            unsigned dist =
                entryValue(e) + static_cast<unsigned>((bitBuf >> clen) & ((1u << extra) - 1));
            bitBuf >>= clen + extra;
            bitCount -= clen + extra;
            if (dist > static_cast<unsigned long>(out - outBase)) {
                result = kInflateBadData;
                blockDone = true;
                break;
            }
            copyMatchFast(out, dist, length);
            out += length;
        }
        s.pos = pos;
        s.bitBuf = bitBuf;
        s.bitCount = bitCount;
        s.outPos = out;
        if (blockDone)
            return result;

        // Slow path: one symbol with every check.
        refillSlow(s);
        std::uint32_t e = lookup(s, lt, kLitTableBits);
        if (e & kInvalid)
            return invalidCode(s, e);
        consume(s, entryLen(e));
        if (overran(s))
            return kInflateInputEnded;
        if (e & kLiteral) {
            if (s.outPos == s.outEnd)
                return kInflateBadData;
            *s.outPos++ = static_cast<unsigned char>(entryValue(e));
            continue;
        }
        if (e & kEnd)
            return kInflateOk;
        unsigned length = entryValue(e) + takeBits(s, entryExtra(e));
        e = lookup(s, dt, kDistTableBits);
        if (e & kInvalid)
            return invalidCode(s, e);
        consume(s, entryLen(e));
        unsigned dist = entryValue(e) + takeBits(s, entryExtra(e));
        if (overran(s))
            return kInflateInputEnded;
        if (dist > static_cast<unsigned long>(s.outPos - s.outBase) ||
            length > static_cast<unsigned long>(s.outEnd - s.outPos))
            return kInflateBadData;
        const unsigned char* src = s.outPos - dist;
        for (unsigned i = 0; i < length; ++i)
            s.outPos[i] = src[i];
        s.outPos += length;
    }
}

void buildFixedTables()
{
    unsigned char lengths[288];
    unsigned n = 0;
    while (n <= 143)
        lengths[n++] = 8;
    while (n <= 255)
        lengths[n++] = 9;
    while (n <= 279)
        lengths[n++] = 7;
    while (n <= 287)
        lengths[n++] = 8;
    buildTable(lengths, 288, TableKind::LitLen, g_fixed.lit, kLitTableBits);
    for (n = 0; n < 32; ++n)
        lengths[n] = 5;
    buildTable(lengths, 32, TableKind::Dist, g_fixed.dist, kDistTableBits);
    g_fixed.built = true;
}

InflateResult dynamicBlock(Inflater& s)
{
    refillSlow(s);
    unsigned nlen = takeBits(s, 5) + 257;
    unsigned ndist = takeBits(s, 5) + 1;
    unsigned ncode = takeBits(s, 4) + 4;
    if (overran(s))
        return kInflateInputEnded;
    if (nlen > 286 || ndist > 30)
        return kInflateBadData;

    unsigned char lengths[286 + 30];
    unsigned char clLengths[19] = {};
    refillSlow(s);
    for (unsigned i = 0; i < ncode; ++i)
        clLengths[kClOrder[i]] = static_cast<unsigned char>(takeBits(s, 3));
    if (overran(s))
        return kInflateInputEnded;
    if (buildTable(clLengths, 19, TableKind::CodeLen, s.clTable, kClTableBits) != BuildResult::Ok)
        return kInflateBadData;

    unsigned total = nlen + ndist;
    unsigned i = 0;
    while (i < total) {
        refillSlow(s);
        std::uint32_t e = s.clTable[peekMask(s, kClTableBits)];
        if (e & kInvalid)
            return invalidCode(s, e);
        consume(s, entryLen(e));
        unsigned sym = entryValue(e);
        if (sym < 16) {
            lengths[i++] = static_cast<unsigned char>(sym);
        } else {
            unsigned char value = 0;
            unsigned rep;
            if (sym == 16) {
                if (i == 0)
                    return kInflateBadData;
                value = lengths[i - 1];
                rep = 3 + takeBits(s, 2);
            } else if (sym == 17) {
                rep = 3 + takeBits(s, 3);
            } else {
                rep = 11 + takeBits(s, 7);
            }
            if (overran(s))
                return kInflateInputEnded;
            if (i + rep > total)
                return kInflateBadData;
            while (rep--)
                lengths[i++] = value;
        }
        if (overran(s))
            return kInflateInputEnded;
    }

    BuildResult r = buildTable(lengths, nlen, TableKind::LitLen, s.litTable, kLitTableBits);
    if (r != BuildResult::Ok) {
        if (r == BuildResult::Incomplete)
            std::fputs(" incomplete literal tree\n", stderr);
        return kInflateBadData;
    }
    r = buildTable(lengths + nlen, ndist, TableKind::Dist, s.distTable, kDistTableBits);
    if (r != BuildResult::Ok) {
        if (r == BuildResult::Incomplete)
            std::fputs(" incomplete distance tree\n", stderr);
        return kInflateBadData;
    }
    return huffmanBlock(s, s.litTable, s.distTable);
}

InflateResult inflateBlocks(Inflater& s)
{
    for (;;) {
        refillSlow(s);
        unsigned last = takeBits(s, 1);
        unsigned type = takeBits(s, 2);
        if (overran(s))
            return kInflateInputEnded;
        InflateResult r;
        switch (type) {
            case 0:
                r = storedBlock(s);
                break;
            case 1:
                if (!g_fixed.built)
                    buildFixedTables();
                r = huffmanBlock(s, g_fixed.lit, g_fixed.dist);
                break;
            case 2:
                r = dynamicBlock(s);
                break;
            default:
                return kInflateBadBlock;
        }
        if (r != kInflateOk)
            return r;
        if (last)
            return kInflateOk;
    }
}

}  // namespace

InflateResult inflateStream(const unsigned char* in, int inLength, unsigned char* out,
                            int outCapacity, int* produced, int* consumed)
{
    Inflater& s = g_inf;
    s.in = in;
    s.inEnd = in + (inLength > 0 ? inLength : 0);
    s.pos = in;
    s.bitBuf = 0;
    s.bitCount = 0;
    s.overrun = 0;
    s.outBase = out;
    s.outPos = out;
    s.outEnd = out + (outCapacity > 0 ? outCapacity : 0);

    InflateResult r = inflateBlocks(s);
    consume(s, s.bitCount & 7);
    *produced = static_cast<int>(s.outPos - s.outBase);
    *consumed = static_cast<int>(bytePosition(s));
    return r;
}
