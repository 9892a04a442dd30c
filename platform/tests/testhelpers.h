#pragma once

// Test helpers: output capture and environment changes, undone at the end of the scope.

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

// Sends one of our own file descriptors (1 or 2) to a file.
class FdCapture {
public:
    explicit FdCapture(int fd) : fd_(fd)
    {
        char name[] = "/tmp/kel_capture_XXXXXX";
        const int tmp = mkstemp(name);
        path_ = name;
        std::fflush(nullptr);
        saved_ = dup(fd_);
        dup2(tmp, fd_);
        close(tmp);
    }
    ~FdCapture()
    {
        restore();
        unlink(path_.c_str());
    }
    // Ends the capture and returns what was written.
    std::string text()
    {
        restore();
        std::ifstream in(path_);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(nullptr);
        dup2(saved_, fd_);
        close(saved_);
        saved_ = -1;
    }
    int fd_;
    int saved_ = -1;
    std::string path_;
};

// Sets (or, with nullptr, unsets) an environment variable.
class EnvSetting {
public:
    EnvSetting(const char* name, const char* value) : name_(name)
    {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvSetting()
    {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    bool had_;
    std::string old_;
};
