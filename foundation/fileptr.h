#pragma once

#include <cstdio>
#include <memory>

// A stream that is closed when its owner goes out of scope (a null one is left alone).
struct FileCloser {
    void operator()(std::FILE* fp) const { std::fclose(fp); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
