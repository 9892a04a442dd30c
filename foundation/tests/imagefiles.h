#pragma once

// Shared by the image-file tests: a scratch directory, whole-file I/O, a test picture, the
// independent tools (netpbm, ImageMagick) and a plain-PNM parser for their output.

#include "foundation/deflatezip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace imagetest {

using Bytes = std::vector<unsigned char>;

// A fresh directory, removed with everything in it at the end of the test.
class ScratchDir {
public:
    ScratchDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kelimgXXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            ADD_FAILURE() << "mkdtemp failed";
        path_ = tmpl;
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline void writeFile(const std::string& path, const std::string& text)
{
    writeFile(path, Bytes(text.begin(), text.end()));
}

inline Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file at plain packed into the "EZ" container at packed.
inline void pack(const std::string& plain, const std::string& packed)
{
    const Bytes data = readFile(plain);
    std::FILE* fp = std::fopen(packed.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(WriteDeflateZip(fp, data.data(), static_cast<int>(data.size())), 1);
    ASSERT_EQ(std::fclose(fp), 0);
    const Bytes head = readFile(packed);
    ASSERT_GE(head.size(), 2u);
    ASSERT_EQ(head[0], 'E');
    ASSERT_EQ(head[1], 'Z');
}

inline bool exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

// Runs a shell command of the test (tools and file names only the test chose).
inline bool run(const std::string& cmd)
{
    return std::system(cmd.c_str()) == 0;
}

// ImageMagick itself, not the wrapper earlier in PATH.
constexpr const char* kConvert = "/usr/bin/convert";

// A w x h x comp picture, top row first, with runs (for the run-length coders) and changing
// values (so that rows, columns and channels cannot be swapped unnoticed).
inline Bytes testPicture(int w, int h, int comp)
{
    Bytes p(static_cast<size_t>(w) * h * comp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < comp; ++c)
                p[(static_cast<size_t>(y) * w + x) * comp + c] = static_cast<unsigned char>(
                    x < 3 ? 200 - 40 * c : (x * 37 + y * 91 + c * 53 + 11) % 256);
    return p;
}

// Rows in the other order (top first <-> bottom first).
inline Bytes flipRows(const Bytes& p, int w, int h, int comp)
{
    Bytes out(p.size());
    const size_t row = static_cast<size_t>(w) * comp;
    for (int y = 0; y < h; ++y)
        std::copy(p.begin() + y * row, p.begin() + (y + 1) * row, out.begin() + (h - 1 - y) * row);
    return out;
}

// A plain (ASCII) PNM, P2 or P3, which the tools turn into whatever they are asked for.
inline std::string plainPnm(const Bytes& p, int w, int h, int comp)
{
    std::ostringstream s;
    s << (comp == 1 ? "P2" : "P3") << "\n" << w << " " << h << "\n255\n";
    for (size_t i = 0; i < p.size(); ++i)
        s << int(p[i]) << ((i + 1) % (static_cast<size_t>(w) * comp) ? " " : "\n");
    return s.str();
}

// A PAM with comp channels (P7), for pictures with alpha.
inline Bytes pam(const Bytes& p, int w, int h, int comp)
{
    static const char* types[] = {"", "GRAYSCALE", "GRAYSCALE_ALPHA", "RGB", "RGB_ALPHA"};
    std::ostringstream s;
    s << "P7\nWIDTH " << w << "\nHEIGHT " << h << "\nDEPTH " << comp << "\nMAXVAL 255\nTUPLTYPE "
      << types[comp] << "\nENDHDR\n";
    std::string head = s.str();
    Bytes out(head.begin(), head.end());
    out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The samples of a plain PNM (P1..P3, comments allowed), with its size.
struct Plain {
    int w = 0, h = 0, maxval = 0;
    std::vector<int> samples;
};

inline Plain parsePlain(const Bytes& file)
{
    std::string text(file.begin(), file.end());
    std::string clean;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '#') {
            while (i < text.size() && text[i] != '\n')
                ++i;
        }
        if (i < text.size())
            clean += text[i];
    }
    std::istringstream in(clean);
    std::string magic;
    Plain out;
    in >> magic >> out.w >> out.h >> out.maxval;
    int v;
    while (in >> v)
        out.samples.push_back(v);
    return out;
}

inline std::vector<int> asInts(const unsigned char* p, size_t n)
{
    return std::vector<int>(p, p + n);
}

}  // namespace imagetest
