/*
 * Gives the fuzz targets their input files and their clean-up between inputs. A target installs
 * the hook first, writes its input into the process's folder and runs the reader through fuzzRun,
 * which catches the exception thrown here and then has the open descriptors checked. The folder's
 * path is shared by the writing and the checking, which uses it to recognise the files that belong
 * to the run.
 */
#include "fuzz/fuzzsupport.h"

#include "foundation/fatal.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Leaves by exception instead of returning, so control unwinds out of the reader to the catch in
// fuzzRun.
void throwRefusal(int exitCode)
{
    throw FatalRefusal{exitCode};
}

} // namespace

void fuzzInstallFatalHook()
{
    static bool done = false;
    if (!done) {
        setFatalHook(throwRefusal);
        done = true;
    }
}

const std::string& fuzzDir()
{
    static std::string dir;
    if (dir.empty()) {
        const char* base = std::getenv("KEL_FUZZ_TMP");
        // The process id in the name keeps fuzzers running side by side out of each other's files.
        dir = std::string(base ? base : "/tmp") + "/kelfuzz-" + std::to_string(getpid());
        mkdir(dir.c_str(), 0700);
    }
    return dir;
}

std::string fuzzWriteFile(const char* name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzzDir() + "/" + name;
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp)
        std::abort();
    // An empty input skips the write and leaves an empty file.
    if (size && std::fwrite(data, 1, size, fp) != size)
        std::abort();
    std::fclose(fp);
    return path;
}

std::string fuzzWriteFile(const char* name, const std::string& text)
{
    return fuzzWriteFile(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void fuzzSplit(const std::uint8_t* data, std::size_t size, std::string* first, std::string* second)
{
    const std::string all(reinterpret_cast<const char*>(data), size);
    // The separator is 6 characters long and its first line feed stays with the first part:
    // "a\n====\nb" has it at 1 and gives "a\n" and "b".
    const std::size_t at = all.find("\n====\n");
    if (at == std::string::npos) {
        *first = all;
        second->clear();
    } else {
        *first = all.substr(0, at + 1);
        *second = all.substr(at + 6);
    }
}

void fuzzCheckFds(bool refused)
{
    std::vector<int> open;
    if (DIR* d = opendir("/proc/self/fd")) {
        // The listing includes the descriptor that opendir itself holds, which must not be
        // counted.
        const int own = dirfd(d);
        while (dirent* e = readdir(d)) {
            const int fd = std::atoi(e->d_name);
            if (e->d_name[0] == '.' || fd == own)
                continue;
            char target[4096];
            const std::string link = std::string("/proc/self/fd/") + e->d_name;
            const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
            if (n <= 0)
                continue;
            // readlink does not terminate the text; the size passed to it left room for this byte.
            target[n] = '\0';
            const bool ours = std::strncmp(target, fuzzDir().c_str(), fuzzDir().size()) == 0 ||
                              std::strstr(target, "(deleted)") != nullptr;
            if (ours)
                open.push_back(fd);
        }
        closedir(d);
    }
    if (open.empty())
        return;
    if (!refused) {
        std::fprintf(stderr, "fuzz: the reader left %zu descriptor(s) open\n", open.size());
        std::abort();
    }
    // Many inputs share one process, so descriptors abandoned by refusals would otherwise pile up.
    for (int fd : open)
        close(fd);
}
