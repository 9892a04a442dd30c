// Compression half of the deflate engine: the lazy hash-chain matcher and the block writer
// that picks stored, fixed or dynamic Huffman coding for each block.

#include "foundation/deflate.h"

#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the bit writer stores little-endian words");

namespace {

constexpr int kWSize = 0x8000;
constexpr int kWMask = kWSize - 1;
constexpr int kWindowSize = 2 * kWSize;
constexpr int kHashBits = 15;
constexpr int kHashSize = 1 << kHashBits;
constexpr int kHashMask = kHashSize - 1;
constexpr int kHashShift = 5;  // (kHashBits + kMinMatch - 1) / kMinMatch
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
// Lookahead kept filled while input remains, and so the farthest a match may reach back.
constexpr int kMinLookahead = kMaxMatch + kMinMatch + 1;
constexpr int kMaxDist = kWSize - kMinLookahead;
// A 3-byte match farther back than this costs more than its literals.
constexpr int kTooFar = 4096;
constexpr unsigned kNil = 0;  // end of a hash chain

constexpr int kLitBufSize = 0x8000;  // symbols per block at most

constexpr int kMaxBits = 15;
constexpr int kMaxBlBits = 7;
constexpr int kEndBlock = 256;
constexpr int kLengthCodes = 29;
constexpr int kLiterals = 256;
constexpr int kLCodes = kLiterals + 1 + kLengthCodes;
constexpr int kDCodes = 30;
constexpr int kBlCodes = 19;
constexpr int kHeapSize = 2 * kLCodes + 1;
constexpr int kRep3To6 = 16;
constexpr int kRepZ3To10 = 17;
constexpr int kRepZ11To138 = 18;

constexpr int kStoredBlock = 0;
constexpr int kStaticTrees = 1;
constexpr int kDynTrees = 2;

constexpr int kExtraLBits[kLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kExtraDBits[kDCodes] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr int kExtraBlBits[kBlCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
constexpr unsigned char kBlOrder[kBlCodes] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                              11, 4,  12, 3, 13, 2, 14, 1, 15};

// Matcher parameters per pack level.
struct LevelConfig {
    int good;   // previous match this long: search a quarter of the chain
    int lazy;   // match this long: no lazy search follows
    int nice;   // match this long ends the search
    int chain;  // most chain entries searched
};
constexpr LevelConfig kLevels[10] = {
    {0, 0, 0, 0},          // unused
    {4, 4, 8, 4},          // 1
    {4, 5, 16, 8},         // 2
    {4, 6, 32, 32},        // 3
    {4, 4, 16, 16},        // 4: lazy matching from here on
    {8, 16, 32, 32},       // 5
    {8, 16, 128, 128},     // 6: the container's level
    {8, 32, 128, 256},     // 7
    {32, 128, 258, 1024},  // 8
    {32, 258, 258, 4096},  // 9
};

struct TreeNode {
    unsigned short freq;
    unsigned short code;
    unsigned short dad;
    unsigned short len;
};

struct TreeDesc {
    TreeNode* dynTree;
    const TreeNode* staticTree;
    const int* extraBits;
    int extraBase;
    int elems;
    int maxLength;
    int maxCode;
};

// Tables that never change, built on first use.
struct StaticTables {
    bool built = false;
    TreeNode ltree[kLCodes + 2];
    TreeNode dtree[kDCodes];
    unsigned char lengthCode[kMaxMatch - kMinMatch + 1];
    unsigned char distCode[512];
    int baseLength[kLengthCodes];
    int baseDist[kDCodes];
};

// The whole compressor state, reset for every chunk.
struct Compressor {
    // Input
    const unsigned char* in;
    long inLength;
    long inPos;

    // Output: bits are collected low bit first and stored a 32-bit word at a time.
    unsigned char* out;
    long outPos;
    std::uint64_t bitBuf;
    int bitCount;

    // Matcher
    unsigned char window[kWindowSize + kMaxMatch + 8];  // the tail pads compares near the end
    unsigned short prev[kWSize];
    unsigned short head[kHashSize];
    unsigned insH;
    unsigned strStart;
    unsigned matchStart;
    unsigned lookahead;
    unsigned prevLength;
    long blockStart;
    bool eofile;
    int level;
    unsigned goodMatch;
    unsigned maxLazyMatch;
    unsigned niceMatch;
    unsigned maxChainLength;

    // Symbols of the current block: a literal, or a match length - 3 with its distance
    // (0 for a literal).
    unsigned char litBuf[kLitBufSize];
    unsigned short distBuf[kLitBufSize];
    unsigned lastLit;
    unsigned lastDist;

    // Trees
    TreeNode dynLtree[kHeapSize];
    TreeNode dynDtree[2 * kDCodes + 1];
    TreeNode blTree[2 * kBlCodes + 1];
    TreeDesc lDesc;
    TreeDesc dDesc;
    TreeDesc blDesc;
    unsigned short blCount[kMaxBits + 1];
    int heap[kHeapSize];
    int heapLen;
    int heapMax;
    unsigned char depth[kHeapSize];
    unsigned long optLen;
    unsigned long staticLen;
};

StaticTables g_tables;
Compressor g_c;

unsigned reverseBits(unsigned code, int len)
{
    unsigned res = 0;
    do {
        res |= code & 1;
        code >>= 1;
        res <<= 1;
    } while (--len > 0);
    return res >> 1;
}

// Assigns the codes of a tree whose lengths are set, given bit-length counts.
void genCodes(TreeNode* tree, int maxCode, const unsigned short* blCount)
{
    unsigned short nextCode[kMaxBits + 1];
    unsigned code = 0;
    for (int bits = 1; bits <= kMaxBits; ++bits) {
        code = (code + blCount[bits - 1]) << 1;
        nextCode[bits] = static_cast<unsigned short>(code);
    }
    for (int n = 0; n <= maxCode; ++n) {
        int len = tree[n].len;
        if (len == 0)
            continue;
        tree[n].code = static_cast<unsigned short>(reverseBits(nextCode[len]++, len));
    }
}

void buildStaticTables()
{
    StaticTables& t = g_tables;
    int length = 0;
    int code;
    for (code = 0; code < kLengthCodes - 1; ++code) {
        t.baseLength[code] = length;
        for (int n = 0; n < (1 << kExtraLBits[code]); ++n)
            t.lengthCode[length++] = static_cast<unsigned char>(code);
    }
    // Length 258 has two encodings; the shorter one, code 285, wins.
    t.lengthCode[length - 1] = static_cast<unsigned char>(code);
    t.baseLength[kLengthCodes - 1] = kMaxMatch - kMinMatch;

    int dist = 0;
    for (code = 0; code < 16; ++code) {
        t.baseDist[code] = dist;
        for (int n = 0; n < (1 << kExtraDBits[code]); ++n)
            t.distCode[dist++] = static_cast<unsigned char>(code);
    }
    dist >>= 7;  // from now on, distances are divided by 128
    for (; code < kDCodes; ++code) {
        t.baseDist[code] = dist << 7;
        for (int n = 0; n < (1 << (kExtraDBits[code] - 7)); ++n)
            t.distCode[256 + dist++] = static_cast<unsigned char>(code);
    }

    // The fixed codes cover 288 literal/length symbols, two more than a block may use.
    unsigned short blCount[kMaxBits + 1] = {};
    for (int n = 0; n <= kLCodes + 1; ++n) {
        int len = n <= 143 ? 8 : n <= 255 ? 9 : n <= 279 ? 7 : 8;
        t.ltree[n].len = static_cast<unsigned short>(len);
        blCount[len]++;
    }
    genCodes(t.ltree, kLCodes + 1, blCount);
    for (int n = 0; n < kDCodes; ++n) {
        t.dtree[n].len = 5;
        t.dtree[n].code = static_cast<unsigned short>(reverseBits(n, 5));
    }
    t.built = true;
}

inline unsigned distCodeOf(unsigned dist)
{
    return dist < 256 ? g_tables.distCode[dist] : g_tables.distCode[256 + (dist >> 7)];
}

// ---- bit output ----

inline void putWord32(std::uint32_t w)
{
    std::memcpy(g_c.out + g_c.outPos, &w, 4);  // little-endian host
    g_c.outPos += 4;
}

inline void sendBits(unsigned value, int length)
{
    Compressor& c = g_c;
    c.bitBuf |= static_cast<std::uint64_t>(value) << c.bitCount;
    c.bitCount += length;
    if (c.bitCount >= 32) {
        putWord32(static_cast<std::uint32_t>(c.bitBuf));
        c.bitBuf >>= 32;
        c.bitCount -= 32;
    }
}

// Pads to a byte boundary and writes out every pending bit.
void windupBits()
{
    Compressor& c = g_c;
    while (c.bitCount > 0) {
        c.out[c.outPos++] = static_cast<unsigned char>(c.bitBuf);
        c.bitBuf >>= 8;
        c.bitCount -= 8;
    }
    c.bitBuf = 0;
    c.bitCount = 0;
}

inline void sendCode(int c, const TreeNode* tree)
{
    sendBits(tree[c].code, tree[c].len);
}

// ---- Huffman trees ----

void initBlock()
{
    Compressor& c = g_c;
    for (int n = 0; n < kLCodes; ++n)
        c.dynLtree[n].freq = 0;
    for (int n = 0; n < kDCodes; ++n)
        c.dynDtree[n].freq = 0;
    for (int n = 0; n < kBlCodes; ++n)
        c.blTree[n].freq = 0;
    c.dynLtree[kEndBlock].freq = 1;
    c.optLen = c.staticLen = 0;
    c.lastLit = c.lastDist = 0;
}

inline bool smaller(const TreeNode* tree, int n, int m)
{
    return tree[n].freq < tree[m].freq ||
           (tree[n].freq == tree[m].freq && g_c.depth[n] <= g_c.depth[m]);
}

// Restores the heap property below node k.
void pqDownHeap(const TreeNode* tree, int k)
{
    Compressor& c = g_c;
    int v = c.heap[k];
    int j = k << 1;
    while (j <= c.heapLen) {
        if (j < c.heapLen && smaller(tree, c.heap[j + 1], c.heap[j]))
            ++j;
        if (smaller(tree, v, c.heap[j]))
            break;
        c.heap[k] = c.heap[j];
        k = j;
        j <<= 1;
    }
    c.heap[k] = v;
}

// Computes the optimal bit lengths for a tree, limited to desc->maxLength, and updates the
// block's cost estimates.
void genBitLen(TreeDesc* desc)
{
    Compressor& c = g_c;
    TreeNode* tree = desc->dynTree;
    const TreeNode* stree = desc->staticTree;
    int maxCode = desc->maxCode;
    int maxLength = desc->maxLength;
    int overflow = 0;

    for (int bits = 0; bits <= kMaxBits; ++bits)
        c.blCount[bits] = 0;
    tree[c.heap[c.heapMax]].len = 0;  // root

    int h;
    for (h = c.heapMax + 1; h < kHeapSize; ++h) {
        int n = c.heap[h];
        int bits = tree[tree[n].dad].len + 1;
        if (bits > maxLength) {
            bits = maxLength;
            ++overflow;
        }
        tree[n].len = static_cast<unsigned short>(bits);
        if (n > maxCode)
            continue;  // not a leaf
        c.blCount[bits]++;
        int xbits = n >= desc->extraBase ? desc->extraBits[n - desc->extraBase] : 0;
        unsigned long f = tree[n].freq;
        c.optLen += f * static_cast<unsigned long>(bits + xbits);
        if (stree)
            c.staticLen += f * static_cast<unsigned long>(stree[n].len + xbits);
    }
    if (overflow == 0)
        return;

    // Move leaves up from below the limit, keeping the code complete.
    do {
        int bits = maxLength - 1;
        while (c.blCount[bits] == 0)
            --bits;
        c.blCount[bits]--;
        c.blCount[bits + 1] += 2;
        c.blCount[maxLength]--;
        overflow -= 2;
    } while (overflow > 0);

    // Hand the lengths out again, longest to the least frequent.
    for (int bits = maxLength; bits != 0; --bits) {
        int n = c.blCount[bits];
        while (n != 0) {
            int m = c.heap[--h];
            if (m > maxCode)
                continue;
            if (tree[m].len != bits) {
                c.optLen += static_cast<unsigned long>((static_cast<long>(bits) - tree[m].len) *
                                                       static_cast<long>(tree[m].freq));
                tree[m].len = static_cast<unsigned short>(bits);
            }
            --n;
        }
    }
}

// Builds the Huffman tree of the frequencies in desc, sets the code lengths and codes, and adds
// the block cost of the tree to the estimates.
void buildTree(TreeDesc* desc)
{
    Compressor& c = g_c;
    TreeNode* tree = desc->dynTree;
    const TreeNode* stree = desc->staticTree;
    int elems = desc->elems;
    int maxCode = -1;
    int node = elems;

    c.heapLen = 0;
    c.heapMax = kHeapSize;
    for (int n = 0; n < elems; ++n) {
        if (tree[n].freq != 0) {
            c.heap[++c.heapLen] = maxCode = n;
            c.depth[n] = 0;
        } else {
            tree[n].len = 0;
        }
    }

    // A code needs at least two symbols; force some in.
    while (c.heapLen < 2) {
        int fresh = c.heap[++c.heapLen] = (maxCode < 2 ? ++maxCode : 0);
        tree[fresh].freq = 1;
        c.depth[fresh] = 0;
        c.optLen--;
        if (stree)
            c.staticLen -= stree[fresh].len;
    }
    desc->maxCode = maxCode;

    for (int n = c.heapLen / 2; n >= 1; --n)
        pqDownHeap(tree, n);

    do {
        int n = c.heap[1];
        c.heap[1] = c.heap[c.heapLen--];
        pqDownHeap(tree, 1);
        int m = c.heap[1];
        c.heap[--c.heapMax] = n;
        c.heap[--c.heapMax] = m;
        tree[node].freq = static_cast<unsigned short>(tree[n].freq + tree[m].freq);
        c.depth[node] =
            static_cast<unsigned char>((c.depth[n] >= c.depth[m] ? c.depth[n] : c.depth[m]) + 1);
        tree[n].dad = tree[m].dad = static_cast<unsigned short>(node);
        c.heap[1] = node++;
        pqDownHeap(tree, 1);
    } while (c.heapLen >= 2);
    c.heap[--c.heapMax] = c.heap[1];

    genBitLen(desc);
    genCodes(tree, maxCode, c.blCount);
}

// The run limits of the code-length code for the run that starts after curLen, of nextLen:
// zeros repeat up to 138 times, a length repeats up to 6 times after it has been sent once.
inline void runLimits(int curLen, int nextLen, int* maxCount, int* minCount)
{
    if (nextLen == 0)
        *maxCount = 138, *minCount = 3;
    else if (curLen == nextLen)
        *maxCount = 6, *minCount = 3;
    else
        *maxCount = 7, *minCount = 4;
}

// Counts the code-length symbols needed to send a tree.
void scanTree(TreeNode* tree, int maxCode)
{
    Compressor& c = g_c;
    int prevLen = -1;
    int nextLen = tree[0].len;
    int count = 0;
    int maxCount, minCount;
    runLimits(prevLen, nextLen, &maxCount, &minCount);
    tree[maxCode + 1].len = 0xffff;  // guard

    for (int n = 0; n <= maxCode; ++n) {
        int curLen = nextLen;
        nextLen = tree[n + 1].len;
        if (++count < maxCount && curLen == nextLen) {
            continue;
        } else if (count < minCount) {
            c.blTree[curLen].freq = static_cast<unsigned short>(c.blTree[curLen].freq + count);
        } else if (curLen != 0) {
            if (curLen != prevLen)
                c.blTree[curLen].freq++;
            c.blTree[kRep3To6].freq++;
        } else if (count <= 10) {
            c.blTree[kRepZ3To10].freq++;
        } else {
            c.blTree[kRepZ11To138].freq++;
        }
        count = 0;
        prevLen = curLen;
        runLimits(curLen, nextLen, &maxCount, &minCount);
    }
}

// Sends a tree in compressed form with the code-length code; scanTree set its guard.
void sendTree(const TreeNode* tree, int maxCode)
{
    const TreeNode* bl = g_c.blTree;
    int prevLen = -1;
    int nextLen = tree[0].len;
    int count = 0;
    int maxCount, minCount;
    runLimits(prevLen, nextLen, &maxCount, &minCount);

    for (int n = 0; n <= maxCode; ++n) {
        int curLen = nextLen;
        nextLen = tree[n + 1].len;
        if (++count < maxCount && curLen == nextLen) {
            continue;
        } else if (count < minCount) {
            do {
                sendCode(curLen, bl);
            } while (--count != 0);
        } else if (curLen != 0) {
            if (curLen != prevLen) {
                sendCode(curLen, bl);
                --count;
            }
            sendCode(kRep3To6, bl);
            sendBits(static_cast<unsigned>(count - 3), 2);
        } else if (count <= 10) {
            sendCode(kRepZ3To10, bl);
            sendBits(static_cast<unsigned>(count - 3), 3);
        } else {
            sendCode(kRepZ11To138, bl);
            sendBits(static_cast<unsigned>(count - 11), 7);
        }
        count = 0;
        prevLen = curLen;
        runLimits(curLen, nextLen, &maxCount, &minCount);
    }
}

// Builds the code-length tree; returns the index in kBlOrder of the last length to send.
int buildBlTree()
{
    Compressor& c = g_c;
    scanTree(c.dynLtree, c.lDesc.maxCode);
    scanTree(c.dynDtree, c.dDesc.maxCode);
    buildTree(&c.blDesc);
    int maxBlIndex;
    for (maxBlIndex = kBlCodes - 1; maxBlIndex >= 3; --maxBlIndex)
        if (c.blTree[kBlOrder[maxBlIndex]].len != 0)
            break;
    c.optLen += 3 * (static_cast<unsigned long>(maxBlIndex) + 1) + 5 + 5 + 4;
    return maxBlIndex;
}

void sendAllTrees(int lcodes, int dcodes, int blcodes)
{
    sendBits(static_cast<unsigned>(lcodes - 257), 5);
    sendBits(static_cast<unsigned>(dcodes - 1), 5);
    sendBits(static_cast<unsigned>(blcodes - 4), 4);
    for (int rank = 0; rank < blcodes; ++rank)
        sendBits(g_c.blTree[kBlOrder[rank]].len, 3);
    sendTree(g_c.dynLtree, lcodes - 1);
    sendTree(g_c.dynDtree, dcodes - 1);
}

void compressBlock(const TreeNode* ltree, const TreeNode* dtree)
{
    Compressor& c = g_c;
    const StaticTables& t = g_tables;
    for (unsigned i = 0; i < c.lastLit; ++i) {
        unsigned lc = c.litBuf[i];
        unsigned dist = c.distBuf[i];
        if (dist == 0) {
            sendCode(static_cast<int>(lc), ltree);
            continue;
        }
        --dist;
        unsigned code = t.lengthCode[lc];
        sendCode(static_cast<int>(code + kLiterals + 1), ltree);
        if (int extra = kExtraLBits[code])
            sendBits(lc - static_cast<unsigned>(t.baseLength[code]), extra);
        code = distCodeOf(dist);
        sendCode(static_cast<int>(code), dtree);
        if (int extra = kExtraDBits[code])
            sendBits(dist - static_cast<unsigned>(t.baseDist[code]), extra);
    }
    sendCode(kEndBlock, ltree);
}

// Writes the current block as stored, fixed or dynamic, whichever is cheapest. buf is the
// block's input when it is still in the window, else null.
void flushBlock(const unsigned char* buf, unsigned long storedLen, bool eof)
{
    Compressor& c = g_c;
    buildTree(&c.lDesc);
    buildTree(&c.dDesc);
    int maxBlIndex = buildBlTree();

    unsigned long optLenb = (c.optLen + 3 + 7) >> 3;
    unsigned long staticLenb = (c.staticLen + 3 + 7) >> 3;
    if (staticLenb <= optLenb)
        optLenb = staticLenb;

    unsigned last = eof ? 1u : 0u;
    if (storedLen + 4 <= optLenb && buf != nullptr) {
        sendBits((kStoredBlock << 1) + last, 3);
        windupBits();
        unsigned len = static_cast<unsigned>(storedLen);
        c.out[c.outPos++] = static_cast<unsigned char>(len);
        c.out[c.outPos++] = static_cast<unsigned char>(len >> 8);
        c.out[c.outPos++] = static_cast<unsigned char>(~len);
        c.out[c.outPos++] = static_cast<unsigned char>(~len >> 8);
        std::memcpy(c.out + c.outPos, buf, len);
        c.outPos += static_cast<long>(len);
    } else if (staticLenb == optLenb) {
        sendBits((kStaticTrees << 1) + last, 3);
        compressBlock(g_tables.ltree, g_tables.dtree);
    } else {
        sendBits((kDynTrees << 1) + last, 3);
        sendAllTrees(c.lDesc.maxCode + 1, c.dDesc.maxCode + 1, maxBlIndex + 1);
        compressBlock(c.dynLtree, c.dynDtree);
    }
    initBlock();
    if (eof)
        windupBits();
}

// Records a literal (dist 0) or a match; returns true when the block should be flushed.
bool tally(unsigned dist, unsigned lc)
{
    Compressor& c = g_c;
    c.litBuf[c.lastLit] = static_cast<unsigned char>(lc);
    c.distBuf[c.lastLit] = static_cast<unsigned short>(dist);
    ++c.lastLit;
    if (dist == 0) {
        c.dynLtree[lc].freq++;
    } else {
        --dist;
        c.dynLtree[g_tables.lengthCode[lc] + kLiterals + 1].freq++;
        c.dynDtree[distCodeOf(dist)].freq++;
        ++c.lastDist;
    }
    // From level 3 up, end a block early when it has few matches yet already compresses well.
    if (c.level > 2 && (c.lastLit & 0xfff) == 0) {
        unsigned long outLength = static_cast<unsigned long>(c.lastLit) * 8;
        unsigned long inLength = static_cast<unsigned long>(c.strStart - c.blockStart);
        for (int dcode = 0; dcode < kDCodes; ++dcode)
            outLength += static_cast<unsigned long>(c.dynDtree[dcode].freq) *
                         (5 + static_cast<unsigned long>(kExtraDBits[dcode]));
        outLength >>= 3;
        if (c.lastDist < c.lastLit / 2 && outLength < inLength / 2)
            return true;
    }
    // Every symbol keeps its own distance entry, so the literal buffer is the one that fills.
    return c.lastLit == kLitBufSize - 1;
}

// ---- matcher ----

inline void updateHash(unsigned& h, unsigned char b)
{
    h = ((h << kHashShift) ^ b) & kHashMask;
}

// Inserts the string at s into its hash chain; returns the previous head of the chain.
inline unsigned insertString(unsigned s)
{
    Compressor& c = g_c;
    updateHash(c.insH, c.window[s + kMinMatch - 1]);
    unsigned matchHead = c.head[c.insH];
    c.prev[s & kWMask] = static_cast<unsigned short>(matchHead);
    c.head[c.insH] = static_cast<unsigned short>(s);
    return matchHead;
}

unsigned readInput(unsigned char* buf, unsigned size)
{
    Compressor& c = g_c;
    long left = c.inLength - c.inPos;
    unsigned n = left < static_cast<long>(size) ? static_cast<unsigned>(left) : size;
    if (n > 0)
        std::memcpy(buf, c.in + c.inPos, n);
    c.inPos += n;
    return n;
}

// Refills the window when the lookahead runs short, sliding the upper half down when the
// matcher nears its end.
void fillWindow()
{
    Compressor& c = g_c;
    unsigned more = kWindowSize - c.lookahead - c.strStart;
    if (c.strStart >= kWSize + kMaxDist) {
        std::memcpy(c.window, c.window + kWSize, kWSize);
        c.matchStart -= kWSize;
        c.strStart -= kWSize;
        c.blockStart -= kWSize;
        for (int n = 0; n < kHashSize; ++n) {
            unsigned m = c.head[n];
            c.head[n] = static_cast<unsigned short>(m >= kWSize ? m - kWSize : kNil);
        }
        for (int n = 0; n < kWSize; ++n) {
            unsigned m = c.prev[n];
            c.prev[n] = static_cast<unsigned short>(m >= kWSize ? m - kWSize : kNil);
        }
        more += kWSize;
    }
    if (!c.eofile) {
        unsigned n = readInput(c.window + c.strStart + c.lookahead, more);
        if (n == 0)
            c.eofile = true;
        else
            c.lookahead += n;
    }
}

// Returns false after "bad pack level".
bool deflateLevelInit(int level)
{
    Compressor& c = g_c;
    if (level < 1 || level > 9) {
        deflateEngineError("bad pack level");
        return false;
    }
    c.level = level;
    std::memset(c.head, 0, sizeof c.head);
    std::memset(c.window, 0, sizeof c.window);
    c.maxLazyMatch = static_cast<unsigned>(kLevels[level].lazy);
    c.goodMatch = static_cast<unsigned>(kLevels[level].good);
    c.niceMatch = static_cast<unsigned>(kLevels[level].nice);
    c.maxChainLength = static_cast<unsigned>(kLevels[level].chain);

    c.strStart = 0;
    c.blockStart = 0;
    c.matchStart = 0;
    c.prevLength = kMinMatch - 1;
    c.insH = 0;
    c.lookahead = readInput(c.window, kWindowSize);
    if (c.lookahead == 0) {
        c.eofile = true;
        return true;
    }
    c.eofile = false;
    while (c.lookahead < kMinLookahead && !c.eofile)
        fillWindow();
    for (int j = 0; j < kMinMatch - 1; ++j)
        updateHash(c.insH, c.window[j]);
    return true;
}

inline std::uint64_t load64(const unsigned char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline unsigned load16(const unsigned char* p)
{
    unsigned short v;
    std::memcpy(&v, p, 2);
    return v;
}

// Length of the common prefix of a and b, at most kMaxMatch; both have kMaxMatch + 8 readable
// bytes.
inline unsigned commonLength(const unsigned char* a, const unsigned char* b)
{
    unsigned len = 0;
    while (len < kMaxMatch) {
        std::uint64_t x = load64(a + len) ^ load64(b + len);
        if (x != 0) {
            len += static_cast<unsigned>(__builtin_ctzll(x)) >> 3;
            return len < kMaxMatch ? len : kMaxMatch;
        }
        len += 8;
    }
    return kMaxMatch;
}

// Follows the hash chain from curMatch for the longest match at strStart, longer than the
// previous match; sets matchStart and returns its length (which may reach past the lookahead).
unsigned longestMatch(unsigned curMatch)
{
    Compressor& c = g_c;
    unsigned chainLength = c.maxChainLength;
    const unsigned char* scan = c.window + c.strStart;
    unsigned bestLen = c.prevLength;
    unsigned limit = c.strStart > static_cast<unsigned>(kMaxDist) ? c.strStart - kMaxDist : kNil;
    unsigned niceMatch = c.niceMatch;
    unsigned scanStart = load16(scan);
    unsigned scanEnd = load16(scan + bestLen - 1);

    if (c.prevLength >= c.goodMatch)
        chainLength >>= 2;
    do {
        const unsigned char* match = c.window + curMatch;
        if (load16(match + bestLen - 1) != scanEnd || load16(match) != scanStart)
            continue;
        unsigned len = commonLength(scan, match);
        if (len > bestLen) {
            c.matchStart = curMatch;
            bestLen = len;
            if (len >= niceMatch)
                break;
            scanEnd = load16(scan + bestLen - 1);
        }
    } while ((curMatch = c.prev[curMatch & kWMask]) > limit && --chainLength != 0);
    return bestLen;
}

void flushCurrentBlock(bool eof)
{
    Compressor& c = g_c;
    flushBlock(c.blockStart >= 0 ? c.window + c.blockStart : nullptr,
               static_cast<unsigned long>(static_cast<long>(c.strStart) - c.blockStart), eof);
}

// Levels 1 to 3: every match is taken at once; short matches go into the hash chains.
void deflateFast()
{
    Compressor& c = g_c;
    unsigned matchLength = 0;
    unsigned maxInsert = c.maxLazyMatch;
    c.prevLength = kMinMatch - 1;
    while (c.lookahead != 0) {
        unsigned hashHead = insertString(c.strStart);
        if (hashHead != kNil && c.strStart - hashHead <= static_cast<unsigned>(kMaxDist)) {
            matchLength = longestMatch(hashHead);
            if (matchLength > c.lookahead)
                matchLength = c.lookahead;
        }
        bool flush;
        if (matchLength >= static_cast<unsigned>(kMinMatch)) {
            flush = tally(c.strStart - c.matchStart, matchLength - kMinMatch);
            c.lookahead -= matchLength;
            if (matchLength <= maxInsert) {
                --matchLength;
                do {
                    ++c.strStart;
                    insertString(c.strStart);
                } while (--matchLength != 0);
                ++c.strStart;
            } else {
                c.strStart += matchLength;
                matchLength = 0;
                c.insH = c.window[c.strStart];
                updateHash(c.insH, c.window[c.strStart + 1]);
            }
        } else {
            flush = tally(0, c.window[c.strStart]);
            --c.lookahead;
            ++c.strStart;
        }
        if (flush) {
            flushCurrentBlock(false);
            c.blockStart = c.strStart;
        }
        while (c.lookahead < kMinLookahead && !c.eofile)
            fillWindow();
    }
    flushCurrentBlock(true);
}

// Levels 4 to 9: a match is emitted only when the match at the next byte is not longer.
void deflateLazy()
{
    Compressor& c = g_c;
    bool matchAvailable = false;
    unsigned matchLength = kMinMatch - 1;
    while (c.lookahead != 0) {
        unsigned hashHead = insertString(c.strStart);
        c.prevLength = matchLength;
        unsigned prevMatch = c.matchStart;
        matchLength = kMinMatch - 1;

        if (hashHead != kNil && c.prevLength < c.maxLazyMatch &&
            c.strStart - hashHead <= static_cast<unsigned>(kMaxDist)) {
            matchLength = longestMatch(hashHead);
            if (matchLength > c.lookahead)
                matchLength = c.lookahead;
            // A 3-byte match far away costs more than three literals.
            if (matchLength == static_cast<unsigned>(kMinMatch) &&
                c.strStart - c.matchStart > static_cast<unsigned>(kTooFar))
                --matchLength;
        }

        if (c.prevLength >= static_cast<unsigned>(kMinMatch) && matchLength <= c.prevLength) {
            bool flush = tally(c.strStart - 1 - prevMatch, c.prevLength - kMinMatch);
            c.lookahead -= c.prevLength - 1;
            c.prevLength -= 2;
            do {
                ++c.strStart;
                insertString(c.strStart);
            } while (--c.prevLength != 0);
            matchAvailable = false;
            matchLength = kMinMatch - 1;
            ++c.strStart;
            if (flush) {
                flushCurrentBlock(false);
                c.blockStart = c.strStart;
            }
        } else if (matchAvailable) {
            if (tally(0, c.window[c.strStart - 1])) {
                flushCurrentBlock(false);
                c.blockStart = c.strStart;
            }
            ++c.strStart;
            --c.lookahead;
        } else {
            matchAvailable = true;
            ++c.strStart;
            --c.lookahead;
        }
        while (c.lookahead < kMinLookahead && !c.eofile)
            fillWindow();
    }
    if (matchAvailable)
        tally(0, c.window[c.strStart - 1]);
    flushCurrentBlock(true);
}

void initTrees()
{
    Compressor& c = g_c;
    if (!g_tables.built)
        buildStaticTables();
    c.lDesc = {c.dynLtree, g_tables.ltree, kExtraLBits, kLiterals + 1, kLCodes, kMaxBits, 0};
    c.dDesc = {c.dynDtree, g_tables.dtree, kExtraDBits, 0, kDCodes, kMaxBits, 0};
    c.blDesc = {c.blTree, nullptr, kExtraBlBits, 0, kBlCodes, kMaxBlBits, 0};
    initBlock();
}

}  // namespace

int deflateStream(const unsigned char* in, int inLength, unsigned char* out, int level)
{
    Compressor& c = g_c;
    c.in = in;
    c.inLength = inLength;
    c.inPos = 0;
    c.out = out;
    c.outPos = 0;
    c.bitBuf = 0;
    c.bitCount = 0;
    initTrees();
    if (!deflateLevelInit(level))
        return -1;
    if (level <= 3)
        deflateFast();
    else
        deflateLazy();
    return static_cast<int>(c.outPos);
}
