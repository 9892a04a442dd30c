#pragma once

// Shared by the model library's tests: fixtures, scratch files, and a model that releases
// itself.

#include "common_package/glm/src/glm.h"
#include "foundation/tests/imagefiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

namespace glmtest {

using imagetest::pack;
using imagetest::readFile;
using imagetest::ScratchDir;
using imagetest::writeFile;

struct ModelDeleter {
    void operator()(GlmModel* m) const { glmDelete(m); }
};
using Model = std::unique_ptr<GlmModel, ModelDeleter>;

inline std::string dataPath(const std::string& name)
{
    return std::string(KEL_TEST_DATA_DIR) + "/" + name;
}

inline Model readModel(const std::string& path, int quiet = 1)
{
    return Model(glmReadOBJEx(path.c_str(), quiet));
}

// Standard output joins standard error, so that a death test can match messages on either.
inline void stdoutToStderr()
{
    std::fflush(stdout);
    dup2(fileno(stderr), fileno(stdout));
}

inline const float* vertex(const GlmModel* m, int i) { return &m->vertices[3 * i]; }

}  // namespace glmtest

#include "foundation/pnm.h"

#include <vector>

namespace glmtest {

// A verbatim SGI image: bytes are w x h x c, channel-interleaved, bottom row first.
inline void writeSgi(const std::string& path, int w, int h, int c, const std::vector<unsigned char>& px)
{
    std::vector<unsigned char> out(512, 0);
    auto put16 = [&](int at, int v) {
        out[at] = static_cast<unsigned char>(v >> 8);
        out[at + 1] = static_cast<unsigned char>(v & 0xFF);
    };
    put16(0, 474);
    out[2] = 0;  // verbatim
    out[3] = 1;  // one byte per channel
    put16(4, 3);
    put16(6, w);
    put16(8, h);
    put16(10, c);
    out[19] = 255;  // maximum value
    for (int z = 0; z < c; ++z)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.push_back(px[(static_cast<std::size_t>(y) * w + x) * c + z]);
    writeFile(path, out);
}

inline void writePnm(const std::string& path, int w, int h, int c, const std::vector<unsigned char>& px)
{
    ASSERT_EQ(write_pnm(path.c_str(), w, h, c, px.data()), 0);
}

// A model of one material whose texture line is td, read from dir.
inline Model texturedModel(const ScratchDir& dir, const std::string& td)
{
    writeFile(dir.file("t.obj"),
              "mtllib t.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
              "usemtl tex\nf 1/1 2/2 3/3 4/4\n");
    writeFile(dir.file("t.mtl"), "newmtl tex\nKd 1 1 1\nTd " + td + "\n");
    testing::internal::CaptureStdout();
    Model m(glmReadOBJQuiet(dir.file("t.obj").c_str()));
    testing::internal::GetCapturedStdout();
    return m;
}

}  // namespace glmtest
