/*
 * Packs plain data into the "EZ" container and unpacks it again, using cp_fread and cp_fwrite for
 * the tables and DeflateBuffer and InflateBuffer for single chunks. On the way in, OpenDeflateZip
 * looks at the first two bytes and sends a packed file through UnpackDeflateZip, which has
 * ReadDeflateZip build the whole contents in memory before copying them out. On the way out,
 * PackFromFile loads the input and hands it to WriteDeflateZip. Both directions work from the
 * stream's current position, but the offsets in the tables count from the start of the file.
 * Failed allocations end the process, while damaged data and I/O errors come back as results.
 */
#include "foundation/deflatezip.h"

#include "foundation/binio.h"
#include "foundation/fatal.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr char kMagic[2] = {'E', 'Z'};
// Largest chunk count whose contents still have an int length.
constexpr std::uint32_t kMaxChunks = INT_MAX / kDeflateZipChunk;
// A stored chunk holds at least one byte of deflate data and its 8-byte trailer.
constexpr std::uint32_t kMinStored = 9;

// Blocks held by MallocPtr come from malloc, and ReadDeflateZip releases one to a caller who calls
// free, so the default delete would not match.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using MallocPtr = std::unique_ptr<T, FreeDeleter>;

// malloc that treats a zero-byte request as success.
template <typename T>
T* allocate(std::size_t count)
{
    // malloc(0) may return null, which the callers would take for lack of memory and treat as
    // fatal. An empty container (n = 0) does ask for zero elements.
    return static_cast<T*>(std::malloc(count > 0 ? count * sizeof(T) : 1));
}

}  // namespace

std::FILE* OpenDeflateZip(const char* path, const char* mode)
{
    std::FILE* fp = std::fopen(path, "rb");
    if (!fp)
        return nullptr;
    char magic[2];
    std::size_t got = std::fread(magic, 1, 2, fp);
    std::rewind(fp);
    // A file shorter than two bytes cannot be packed, so it is also opened plainly. Testing here
    // matters because ReadDeflateZip ends the process on a wrong magic.
    if (got != 2 || std::memcmp(magic, kMagic, 2) != 0) {
        std::fclose(fp);
        return std::fopen(path, mode);
    }

    std::FILE* tmp = std::tmpfile();
    if (!tmp) {
        std::fputs("[OpenDeflateZip]: no temporary file for unpacking\n", stderr);
        std::fclose(fp);
        return nullptr;
    }
    int ok = UnpackDeflateZip(fp, tmp);
    // A packed data file ends with its last chunk: anything after it means the tables are
    // damaged (a count of 0, say) and part of the contents would go missing.
    if (ok) {
        // The last read of the unpacking was the last chunk, so the position is now the
        // container's end. With a count of 0 it is 6, just behind the magic and the count.
        long end = std::ftell(fp);
        if (end < 0 || end != fileLength(fp)) {
            std::fprintf(stderr, "[OpenDeflateZip]: %s: data after the packed contents\n", path);
            ok = 0;
        }
    }
    std::fclose(fp);
    // Damaged contents never reach a reader as if they were sound.
    if (!ok) {
        // Unpacking may already have written part of the contents; closing the stream also removes
        // the temporary file.
        std::fclose(tmp);
        return nullptr;
    }
    std::rewind(tmp);
    return tmp;
}

int ReadDeflateZip(std::FILE* fp, unsigned char** data, int* length)
{
    *data = nullptr;
    *length = 0;

    // One buffer serves all the chunks. The size check against kDeflateZipMaxStored below is what
    // keeps the reads within it.
    MallocPtr<unsigned char> inbuf(allocate<unsigned char>(kDeflateZipMaxStored));
    if (!inbuf) {
        std::fputs("[ReadDeflateZip]: No memory for inbuf\n", stderr);
        fatalExit(1);
    }
    char magic[2];
    if (std::fread(magic, 1, 2, fp) != 2 || std::memcmp(magic, kMagic, 2) != 0) {
        std::fputs("[ReadDeflateZip]: input file is not in our zip file format\n", stderr);
        fatalExit(1);
    }

    // Every count, offset and size below comes from the file: check it against the file
    // before using it.
    long fileLen = fileLength(fp);
    // Taken after fileLength, and the count is read from here, so this code relies on fileLength
    // putting the position back.
    long tablePos = std::ftell(fp);
    if (fileLen < 0 || tablePos < 0) {
        std::fputs("[ReadDeflateZip]: cannot seek in the input file\n", stderr);
        return 0;
    }
    std::uint32_t n = 0;
    // The count must be read first: once its 4 bytes are known to exist, the subtraction cannot go
    // negative. The product is 64-bit because n = 0x20000000 times 8 would wrap to 0 in 32 bits.
    // In a 100-byte file with the container at 0, 94 bytes remain behind the count, so n may be at
    // most 11.
    if (cp_fread(&n, 4, 1, fp) != 1 ||
        static_cast<std::uint64_t>(n) * 8 > static_cast<std::uint64_t>(fileLen - tablePos - 4)) {
        std::fputs("[ReadDeflateZip]: chunk tables cut short\n", stderr);
        return 0;
    }
    if (n > kMaxChunks) {
        std::fputs("[ReadDeflateZip]: too many chunks\n", stderr);
        return 0;
    }

    MallocPtr<std::uint32_t> offset(allocate<std::uint32_t>(n));
    if (!offset) {
        std::fputs("[ReadDeflateZip]: no memory for offset table\n", stderr);
        fatalExit(1);
    }
    MallocPtr<std::uint32_t> size(allocate<std::uint32_t>(n));
    if (!size) {
        std::fputs("[ReadDeflateZip]: no memory for chrunksize table\n", stderr);
        fatalExit(1);
    }
    if (cp_fread(offset.get(), 4, n, fp) != n || cp_fread(size.get(), 4, n, fp) != n) {
        std::fputs("[ReadDeflateZip]: chunk tables cut short\n", stderr);
        return 0;
    }
    // The chunks follow the tables back to back; a table that says otherwise is damaged (a
    // smaller count, for one, would silently drop the tail of the contents).
    std::uint64_t expected =
        static_cast<std::uint64_t>(tablePos) + 4 + 8 * static_cast<std::uint64_t>(n);
    // With the container at position 0 and two chunks, expected starts at 2 + 4 + 16 = 22. If the
    // first stored size is 100, the second offset must be 122.
    for (std::uint32_t i = 0; i < n; ++i) {
        // The output buffer is sized by the count: chunks that cannot hold even their trailer
        // would let a small file claim up to 2 GiB.
        if (size.get()[i] < kMinStored) {
            std::fprintf(stderr, "[ReadDeflateZip]: chunk %u smaller than its trailer\n", i);
            return 0;
        }
        if (size.get()[i] > static_cast<std::uint32_t>(kDeflateZipMaxStored)) {
            std::fprintf(stderr, "[ReadDeflateZip]: chunk %u larger than %d bytes\n", i,
                         kDeflateZipMaxStored);
            return 0;
        }
        if (static_cast<std::uint64_t>(offset.get()[i]) + size.get()[i] >
            static_cast<std::uint64_t>(fileLen)) {
            std::fprintf(stderr, "[ReadDeflateZip]: chunk %u beyond the end of the file\n", i);
            return 0;
        }
        if (offset.get()[i] != expected) {
            std::fprintf(stderr, "[ReadDeflateZip]: chunk %u out of place\n", i);
            return 0;
        }
        expected += size.get()[i];
    }

    // Cannot overflow: n is at most 65535 here, which gives 2147450880, just below INT_MAX.
    const int capacity = static_cast<int>(n) * kDeflateZipChunk;
    MallocPtr<unsigned char> out(allocate<unsigned char>(static_cast<std::size_t>(capacity)));
    if (!out) {
        std::fputs("[ReadDeflateZip]: No memory for outbuf\n", stderr);
        fatalExit(1);
    }

    // Each chunk is inflated right behind the bytes already produced, into what is left of
    // the output buffer.
    int produced = 0;
    bool sound = true;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::size_t got = 0;
        // A failed seek or short read is not reported here; it leaves got too small, and
        // InflateBuffer then fails on data that ends early.
        if (std::fseek(fp, static_cast<long>(offset.get()[i]), SEEK_SET) == 0)
            got = std::fread(inbuf.get(), 1, size.get()[i], fp);
        int made = 0;
        if (InflateBuffer(inbuf.get(), out.get() + produced, static_cast<int>(got), &made,
                          capacity - produced) != 0)
            sound = false;
        // Bytes from a failed chunk count too, so the next chunk follows them directly. If a
        // damaged chunk yields 1000 bytes, the next one starts 1000 bytes on, not 32768.
        produced += made;
    }
    *data = out.release();
    *length = produced;
    return sound ? 1 : 0;
}

int UnpackDeflateZip(std::FILE* in, std::FILE* out)
{
    unsigned char* raw = nullptr;
    int length = 0;
    int ok = ReadDeflateZip(in, &raw, &length);
    // Takes ownership before anything else, since ReadDeflateZip can deliver a buffer along with a
    // result of 0.
    MallocPtr<unsigned char> data(raw);
    // Damaged contents are written as well, and the result still reports the damage. A length of
    // 70000 goes out as 32768, 32768 and 4464 bytes.
    for (int pos = 0; pos < length; pos += kDeflateZipChunk) {
        std::size_t n = static_cast<std::size_t>(
            length - pos < kDeflateZipChunk ? length - pos : kDeflateZipChunk);
        if (std::fwrite(data.get() + pos, 1, n, out) != n) {
            std::fputs("[UnpackDeflateZip]: write failed\n", stderr);
            return 0;
        }
    }
    return ok;
}

int WriteDeflateZip(std::FILE* fp, const unsigned char* data, int length)
{
    // Kept for the seek back to the tables, as the container need not begin at position 0.
    long start = std::ftell(fp);
    if (start < 0) {
        std::fputs("[WriteDeflateZip]: seek failed\n", stderr);
        return 0;
    }
    if (std::fwrite(kMagic, 1, 2, fp) != 2) {
        std::fputs("[WriteDeflateZip]: write failed\n", stderr);
        return 0;
    }

    // Rounds up without adding to length, which could overflow: 65536 gives 2 chunks, 70000 gives
    // 3 and 0 gives none.
    std::uint32_t n = static_cast<std::uint32_t>(length / kDeflateZipChunk +
                                                 (length % kDeflateZipChunk != 0 ? 1 : 0));
    MallocPtr<unsigned char> chunk(allocate<unsigned char>(kDeflateZipMaxStored));
    if (!chunk) {
        std::fputs("[WriteDeflateZip]: Not enough memory.\n", stderr);
        fatalExit(1);
    }
    MallocPtr<std::uint32_t> offset(allocate<std::uint32_t>(n));
    if (!offset) {
        std::fputs("[WriteDeflateZip]: no memory for offset table\n", stderr);
        fatalExit(1);
    }
    MallocPtr<std::uint32_t> size(allocate<std::uint32_t>(n));
    if (!size) {
        std::fputs("[WriteDeflateZip]: no memory for chrunk size table\n", stderr);
        fatalExit(1);
    }
    if (n > 0) {
        // malloc leaves the tables unset, and they are written once before their values are known.
        std::memset(offset.get(), 0, n * sizeof(std::uint32_t));
        std::memset(size.get(), 0, n * sizeof(std::uint32_t));
    }

    // The tables go out twice: as placeholders now, with the real values at the end.
    if (cp_fwrite(&n, 4, 1, fp) != 1 || cp_fwrite(offset.get(), 4, n, fp) != n ||
        cp_fwrite(size.get(), 4, n, fp) != n) {
        std::fputs("[WriteDeflateZip]: write failed\n", stderr);
        return 0;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        int begin = static_cast<int>(i) * kDeflateZipChunk;
        int len = length - begin < kDeflateZipChunk ? length - begin : kDeflateZipChunk;
        int stored = 0;
        DeflateBuffer(data + begin, chunk.get(), len, &stored);
        // The offset has to be taken before the chunk is written. It is an absolute file position,
        // which is what ReadDeflateZip compares with.
        long pos = std::ftell(fp);
        if (pos < 0) {
            std::fputs("[WriteDeflateZip]: seek failed\n", stderr);
            return 0;
        }
        if (static_cast<unsigned long>(pos) > UINT32_MAX) {
            std::fputs("[WriteDeflateZip]: file position too large for the offset table\n", stderr);
            return 0;
        }
        offset.get()[i] = static_cast<std::uint32_t>(pos);
        size.get()[i] = static_cast<std::uint32_t>(stored);
        if (std::fwrite(chunk.get(), 1, static_cast<std::size_t>(stored), fp) !=
            static_cast<std::size_t>(stored)) {
            std::fputs("[WriteDeflateZip]: write failed\n", stderr);
            return 0;
        }
    }

    long end = std::ftell(fp);
    // Skips the 2-byte magic and the 4-byte count, which was already right the first time. This
    // needs a seekable stream that is not in append mode, where the tables would land at the end
    // instead.
    if (end < 0 || std::fseek(fp, start + 6, SEEK_SET) != 0) {
        std::fputs("[WriteDeflateZip]: seek failed\n", stderr);
        return 0;
    }
    if (cp_fwrite(offset.get(), 4, n, fp) != n || cp_fwrite(size.get(), 4, n, fp) != n) {
        std::fputs("[WriteDeflateZip]: write failed\n", stderr);
        return 0;
    }
    // PackFromFile measures the container from the position left here; without this step it would
    // count only up to the end of the tables.
    if (std::fseek(fp, end, SEEK_SET) != 0) {
        std::fputs("[WriteDeflateZip]: seek failed\n", stderr);
        return 0;
    }
    return 1;
}

long PackFromFile(std::FILE* out, std::FILE* in)
{
    long pos = std::ftell(in);
    long end = fileLength(in);
    long outStart = std::ftell(out);
    if (pos < 0 || end < 0 || outStart < 0) {
        std::fputs("[PackFromFile]: seek failed\n", stderr);
        return -1;
    }
    // A position at or past the end packs as an empty container of 6 bytes, not as an error.
    long count = end > pos ? end - pos : 0;
    // WriteDeflateZip takes its length as an int, so this must come before the cast below.
    if (count > INT_MAX) {
        std::fputs("[PackFromFile]: file too large to pack\n", stderr);
        return -1;
    }
    MallocPtr<unsigned char> buf(allocate<unsigned char>(static_cast<std::size_t>(count)));
    if (!buf) {
        std::fputs("[PackFromFile]: no memory for zipping\n", stderr);
        fatalExit(1);
    }
    if (std::fread(buf.get(), 1, static_cast<std::size_t>(count), in) !=
        static_cast<std::size_t>(count)) {
        std::fputs("[PackFromFile]: read failed\n", stderr);
        return -1;
    }
    // On failure out may already hold part of a container, which stays there.
    if (!WriteDeflateZip(out, buf.get(), static_cast<int>(count)))
        return -1;
    long outEnd = std::ftell(out);
    if (outEnd < 0) {
        std::fputs("[PackFromFile]: seek failed\n", stderr);
        return -1;
    }
    // For one chunk stored in 100 bytes this is 2 + 4 + 8 + 100 = 114.
    return outEnd - outStart;
}
