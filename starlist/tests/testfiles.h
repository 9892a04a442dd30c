#pragma once

// Small helpers of the star list tests: files in a private temporary folder, and the count of
// open file descriptors that shows whether a reader closed what it opened.

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

class TempDir {
public:
    TempDir()
    {
        char tmpl[] = "/tmp/starlist_test_XXXXXX";
        const char* d = mkdtemp(tmpl);
        path_ = d ? d : "/tmp";
    }
    ~TempDir()
    {
        std::error_code ec;
        if (path_ != "/tmp")
            std::filesystem::remove_all(path_, ec);
    }
    // Writes text exactly as given (no line break added) and returns the file's path.
    std::string write(const std::string& name, const std::string& text) const
    {
        std::string p = path_ + "/" + name;
        std::FILE* fp = std::fopen(p.c_str(), "wb");
        if (fp) {
            std::fwrite(text.data(), 1, text.size(), fp);
            std::fclose(fp);
        }
        return p;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline std::string dataPath(const char* name)
{
    return std::string(KEL_TEST_DATA_DIR) + "/" + name;
}

inline int openFdCount()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}
