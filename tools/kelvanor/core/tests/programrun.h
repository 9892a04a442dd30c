#pragma once

// Runs of the built program on the test's X display, each in a directory of its own, several
// at once; and the images they write, read here with a PPM reader of the test's own.

#include "testsupport/gltest.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace programrun {

inline const std::string kProgram = KEL_BINARY_DIR "/tools/kelvanor/kelvanor";
inline const std::string kSceneDir = KEL_TEST_DATA_DIR "/scene";

struct ProgramRun {
    std::vector<std::string> args;  // after the program name
    fs::path cwd;
    std::vector<std::pair<std::string, std::string>> env;  // set in the child
    bool unsetTopdir = true;        // TOPDIR removed unless env sets it
    pid_t pid = -1;
    int exitCode = -1;
    std::string out, err;
};

// A new empty directory below the build tree, named after the test.
inline fs::path freshDir(const std::string& name)
{
    fs::path dir = fs::path(KEL_BINARY_DIR) / "tools/kelvanor/core/tests/runs" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A new directory holding a copy of the fixture tree (stars, movie, star settings, black test
// models and an invisible Sun) and the first records of the bundled planetary ephemeris: they
// end in 1960, so the orrery finds no planet at the current date and the frames do not depend
// on the clock.
inline fs::path fixtureCopy(const std::string& name)
{
    fs::path dir = freshDir(name);
    fs::copy(kSceneDir, dir, fs::copy_options::recursive);
    fs::create_directories(dir / "data/ephemerisdata");
    constexpr std::size_t kRecordBytes = 8144, kRecords = 2 + 4;  // header, constants, data
    std::ifstream in(KEL_SOURCE_DIR "/data/ephemerisdata/binp_all.405", std::ios::binary);
    std::string head(kRecordBytes * kRecords, '\0');
    in.read(&head[0], static_cast<std::streamsize>(head.size()));
    std::ofstream(dir / "data/ephemerisdata/binp_all.405", std::ios::binary) << head;
    return dir;
}

inline std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void start(ProgramRun& r)
{
    const fs::path outFile = r.cwd.string() + ".stdout";
    const fs::path errFile = r.cwd.string() + ".stderr";
    r.pid = fork();
    if (r.pid == 0) {
        int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0 || chdir(r.cwd.c_str()) != 0)
            _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (r.unsetTopdir)
            unsetenv("TOPDIR");
        for (const auto& [k, v] : r.env)
            setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(kProgram.c_str()));
        for (const std::string& a : r.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(kProgram.c_str(), argv.data());
        _exit(127);
    }
}

inline void finish(ProgramRun& r)
{
    int status = 0;
    if (r.pid > 0 && waitpid(r.pid, &status, 0) == r.pid)
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = slurp(r.cwd.string() + ".stdout");
    r.err = slurp(r.cwd.string() + ".stderr");
}

// Starts every run, then waits for all of them.
inline void runAll(const std::vector<ProgramRun*>& runs)
{
    for (ProgramRun* r : runs)
        start(*r);
    for (ProgramRun* r : runs)
        finish(*r);
}

// Names of the files in dir that begin with prefix.
inline std::set<std::string> filesStartingWith(const fs::path& dir, const std::string& prefix)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n.compare(0, prefix.size(), prefix) == 0)
            names.insert(n);
    }
    return names;
}

struct Image {
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    std::vector<std::uint8_t> rgb;  // top row first

    int at(int x, int y, int c) const { return rgb[(static_cast<size_t>(y) * width + x) * 3 + c]; }
    int brightest(int x, int y) const { return std::max(at(x, y, 0), std::max(at(x, y, 1), at(x, y, 2))); }
};

// A binary PPM as bytes: magic, width, height, maxval, one white-space byte, the samples.
inline bool parsePpm(const std::string& bytes, Image* img)
{
    std::istringstream in(bytes);
    if (!(in >> img->magic >> img->width >> img->height >> img->maxval))
        return false;
    in.get();
    const size_t n = static_cast<size_t>(img->width) * img->height * 3;
    const size_t at = static_cast<size_t>(in.tellg());
    if (img->magic != "P6" || at + n != bytes.size())
        return false;
    img->rgb.assign(bytes.begin() + static_cast<long>(at), bytes.end());
    return true;
}

inline bool readPpm(const fs::path& p, Image* img) { return parsePpm(slurp(p), img); }

// A connected patch of lit pixels (brightest channel above the threshold).
struct Blob {
    double x, y;  // centroid weighted by brightness, pixel indices, y from the top
    int pixels;
    long sum;
};

inline std::vector<Blob> findBlobs(const Image& img, int threshold = 0)
{
    std::vector<int> label(static_cast<size_t>(img.width) * img.height, 0);
    std::vector<Blob> blobs;
    for (int y0 = 0; y0 < img.height; ++y0)
        for (int x0 = 0; x0 < img.width; ++x0) {
            if (label[static_cast<size_t>(y0) * img.width + x0] || img.brightest(x0, y0) <= threshold)
                continue;
            Blob b{0, 0, 0, 0};
            double sx = 0, sy = 0;
            std::vector<std::pair<int, int>> stack{{x0, y0}};
            label[static_cast<size_t>(y0) * img.width + x0] = 1;
            while (!stack.empty()) {
                auto [x, y] = stack.back();
                stack.pop_back();
                const int v = img.brightest(x, y);
                ++b.pixels;
                b.sum += v;
                sx += double(v) * x;
                sy += double(v) * y;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= img.width || ny >= img.height)
                            continue;
                        int& l = label[static_cast<size_t>(ny) * img.width + nx];
                        if (!l && img.brightest(nx, ny) > threshold) {
                            l = 1;
                            stack.push_back({nx, ny});
                        }
                    }
            }
            b.x = sx / b.sum;
            b.y = sy / b.sum;
            blobs.push_back(b);
        }
    return blobs;
}

inline long litPixels(const Image& img)
{
    long n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            n += img.brightest(x, y) > 0;
    return n;
}

}  // namespace programrun
