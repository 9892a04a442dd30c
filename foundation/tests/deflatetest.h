#pragma once

// Shared by the deflate and "EZ" container tests: incompressible data and whole-file writes.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace deflatetest {

using Bytes = std::vector<unsigned char>;

// n bytes of noise, the same for the same seed.
inline Bytes makeRandom(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& c : b)
        c = static_cast<unsigned char>(rng());
    return b;
}

inline void writeFile(const std::string& path, const Bytes& b)
{
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    if (!b.empty()) {
        ASSERT_EQ(std::fwrite(b.data(), 1, b.size(), fp), b.size());
    }
    std::fclose(fp);
}

}  // namespace deflatetest
