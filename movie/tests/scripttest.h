/*
 * Lets a test hand script text to a loader that wants a path, and read back what code printed or
 * saved. loadText ties the parts together: the text goes into a TempFile, the record reads that
 * path while captureStderr holds the messages, and the file is gone when the call returns. capture
 * works on the descriptors of the process, so nothing else should print meanwhile. AllocCount
 * keeps its counters in static locals shared by the whole program, so a test calls reset before it
 * counts.
 */
#pragma once

// Helpers of the movie tests: scripts written to temporary files, captured standard streams,
// and an allocation pair that counts.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "movie/movierecord.h"

namespace scripttest {

inline std::string readFile(const std::string& path)
{
    // An empty file and one that cannot be opened both give an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A file that removes itself.
class TempFile {
public:
    explicit TempFile(const std::string& text)
    {
        char name[] = "/tmp/kel_movie_XXXXXX";
        const int fd = mkstemp(name);
        path_ = name;
        if (fd >= 0) {
            const ssize_t n = write(fd, text.data(), text.size());
            (void)n;
            close(fd);
        }
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

// Runs fn with the stream fd (1 or 2) sent to a temporary file; returns what was written.
inline std::string capture(int fd, const std::function<void()>& fn)
{
    // Text buffered before the switch would otherwise land in the temporary file; the flush after
    // fn has the opposite job, pushing its text out before the descriptor is restored.
    std::fflush(stdout);
    std::fflush(stderr);
    std::FILE* tmp = std::tmpfile();
    const int saved = dup(fd);
    dup2(fileno(tmp), fd);
    fn();
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved, fd);
    close(saved);
    std::rewind(tmp);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, tmp)) > 0)
        out.append(buf, n);
    std::fclose(tmp);
    return out;
}

inline std::string captureStderr(const std::function<void()>& fn) { return capture(2, fn); }
inline std::string captureStdout(const std::function<void()>& fn) { return capture(1, fn); }

// The record's allocation pair, counting; failAfter < 0 never fails.
struct AllocCount {
    static int& allocs() { static int n = 0; return n; }
    static int& frees() { static int n = 0; return n; }
    static int& failAfter() { static int n = -1; return n; }
    static void reset(int fail = -1)
    {
        allocs() = 0;
        frees() = 0;
        failAfter() = fail;
    }
    static void* allocate(std::size_t n)
    {
        // The count stops growing at the limit: with failAfter 2, two calls reach malloc and later
        // ones return null until reset.
        if (failAfter() >= 0 && allocs() >= failAfter())
            return nullptr;
        ++allocs();
        return std::malloc(n);
    }
    static void release(void* p)
    {
        if (p)
            ++frees();
        std::free(p);
    }
};

inline std::unique_ptr<MovieRecord> countingRecord()
{
    auto rec = std::make_unique<MovieRecord>();
    rec->allocFn = AllocCount::allocate;
    rec->freeFn = AllocCount::release;
    return rec;
}

// Loads a script text quietly; *err receives standard error.
inline int loadText(MovieRecord& rec, const std::string& text, std::string* err = nullptr)
{
    TempFile f(text);
    int rc = 0;
    const std::string e = captureStderr([&] { rc = rec.loadRecord(f.path(), 1); });
    if (err)
        *err = e;
    return rc;
}

inline std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        lines.push_back(l);
    return lines;
}

inline std::string joinLines(const std::vector<std::string>& lines)
{
    std::string s;
    // Ends the last line too, so a text without a final line break gains one when split and
    // joined.
    for (const auto& l : lines)
        s += l + "\n";
    return s;
}

inline std::string fixture(const char* name) { return readFile(std::string(KEL_TEST_DATA_DIR) + "/" + name); }

inline KeyFrame* node(MovieRecord& rec, int index)
{
    KeyFrame* kf = rec.keyFrames;
    // Ends as null when no key frame has this index.
    while (kf && kf->index != index)
        kf = kf->next;
    return kf;
}

}  // namespace scripttest
