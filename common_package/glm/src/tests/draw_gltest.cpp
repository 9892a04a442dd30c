// Drawing under a real GL context: textures, opacity, materials and the depth sort, checked
// by reading back pixels and texture images.

#include "common_package/glm/src/glmstate.h"
#include "common_package/glm/src/tests/glmtest.h"
#include "testsupport/gltest.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace glmtest;

namespace {

constexpr int kSize = 64;

class GlmDraw : public ::testing::Test {
protected:
    static void SetUpTestSuite() { openTestWindow(kSize, kSize); }
    void SetUp() override
    {
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glColor4f(1, 1, 1, 1);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // GL's default, under which rows of 2 RGB pixels would be read as padded.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    // Mode reductions warn once per run; each test starts afresh.
    void TearDown() override { std::memset(g_glmDrawWarned, 0, sizeof g_glmDrawWarned); }
};

// A full-view quad with texture coordinates 0..1, its material's texture line td and Kd kd.
Model quadModel(const ScratchDir& dir, const std::string& td, const std::string& kd = "1 1 1",
                const std::string& extra = "")
{
    writeFile(dir.file("q.obj"),
              "mtllib q.mtl\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
              "vt 0 1\nvn 0 0 1\nusemtl quad\nf 1/1/1 2/2/1 3/3/1 4/4/1\n");
    writeFile(dir.file("q.mtl"),
              "newmtl quad\nKd " + kd + "\n" + (td.empty() ? "" : "Td " + td + "\n") + extra);
    testing::internal::CaptureStdout();
    Model m(glmReadOBJQuiet(dir.file("q.obj").c_str()));
    testing::internal::GetCapturedStdout();
    return m;
}

// 4 x 4 texture, each 2 x 2 quarter one colour; memory rows in order (first row first).
std::vector<unsigned char> quarters(const unsigned char c[4][3])
{
    std::vector<unsigned char> px;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const unsigned char* q = c[(y / 2) * 2 + x / 2];
            px.insert(px.end(), q, q + 3);
        }
    return px;
}

const unsigned char kQuarters[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

std::string drawCaptured(GlmModel* m, GLuint mode, double opacity = 1.0)
{
    testing::internal::CaptureStdout();
    glmDrawOpacity(m, mode, opacity);
    return testing::internal::GetCapturedStdout();
}

Rgb rgb(const unsigned char* c) { return {c[0], c[1], c[2]}; }

TEST_F(GlmDraw, TexturedQuadShowsItsTexture)
{
    ScratchDir dir;
    writePnm(dir.file("quad.ppm"), 4, 4, 3, quarters(kQuarters));
    for (const std::string env : {"modulate", "replace", "decal"}) {
        SCOPED_TRACE(env);
        // The replace and decal environments ignore the half-grey colour.
        Model m = quadModel(dir, env + " quad.ppm", env == "modulate" ? "1 1 1" : "0.5 0.5 0.5");
        ASSERT_NE(m, nullptr);
        glClear(GL_COLOR_BUFFER_BIT);
        drawCaptured(m.get(), GLM_TEXTURE | GLM_COLOR);
        EXPECT_FALSE(m->materials[1].textureToLoad);
        EXPECT_NE(m->materials[1].textureId, 0u);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));  // restored after drawing
        // The first memory row is uploaded first: it lies at the bottom (t = 0).
        EXPECT_TRUE(nearColour(backPixel(16, 16), rgb(kQuarters[0])));
        EXPECT_TRUE(nearColour(backPixel(48, 16), rgb(kQuarters[1])));
        EXPECT_TRUE(nearColour(backPixel(16, 48), rgb(kQuarters[2])));
        EXPECT_TRUE(nearColour(backPixel(48, 48), rgb(kQuarters[3])));
    }
    // Without GLM_TEXTURE the same model is drawn in its colour alone.
    Model m = quadModel(dir, "modulate quad.ppm", "0 1 1");
    glClear(GL_COLOR_BUFFER_BIT);
    drawCaptured(m.get(), GLM_COLOR);
    EXPECT_NE(m->materials[1].textureId, 0u);  // loaded at the first draw all the same
    EXPECT_TRUE(nearColour(backPixel(16, 16), {0, 255, 255}));
    const GLuint id = m->materials[1].textureId;
    EXPECT_TRUE(glIsTexture(id));
    m.reset();
    EXPECT_FALSE(glIsTexture(id));
}

TEST_F(GlmDraw, RescalesToPowersOfTwo)
{
    ScratchDir dir;
    const struct {
        int w, h, pw, ph;
    } cases[] = {{640, 480, 512, 512}, {512, 256, 512, 256}, {3, 7, 2, 8}};
    for (const auto& c : cases) {
        writePnm(dir.file("big.ppm"), c.w, c.h, 3,
                 std::vector<unsigned char>(static_cast<std::size_t>(c.w) * c.h * 3, 77));
        Model m = quadModel(dir, "modulate big.ppm");
        const std::string out = drawCaptured(m.get(), GLM_TEXTURE);
        const std::string lines = c.w == c.pw && c.h == c.ph
                                      ? ""
                                      : "- call gluScaleImage : " + std::to_string(c.w) + "x" +
                                            std::to_string(c.h) + " to " + std::to_string(c.pw) +
                                            "x" + std::to_string(c.ph) + "\n- done.\n";
        EXPECT_EQ(out, lines);
        glBindTexture(GL_TEXTURE_2D, m->materials[1].textureId);
        GLint w = 0, h = 0, minFilter = 0, magFilter = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        EXPECT_EQ(w, c.pw);
        EXPECT_EQ(h, c.ph);
        EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(magFilter, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

// Level 0 of the material's texture as RGBA bytes, first row first.
std::vector<unsigned char> textureImage(const GlmMaterial& m, int w, int h)
{
    std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 4);
    glBindTexture(GL_TEXTURE_2D, m.textureId);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return px;
}

TEST_F(GlmDraw, AlphaImagesAndLookUpTables)
{
    ScratchDir dir;
    // 2 x 2 images with distinct texels; the alpha image's memory rows are 10 20 / 30 40.
    writePnm(dir.file("a.pgm"), 2, 2, 1, {10, 20, 30, 40});
    writePnm(dir.file("grey.pgm"), 2, 2, 1, {1, 2, 3, 4});
    writePnm(dir.file("rgb.ppm"), 2, 2, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // SGI rows are bottom first in memory, as the file stores them.
    writeSgi(dir.file("rgba.sgi"), 2, 2, 4, {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99, 10, 11, 12, 99});
    std::string lut;
    for (int i = 0; i < 256; ++i)
        lut += std::to_string(i + 100) + " " + std::to_string(i) + " " + std::to_string(2 * i) +
               " " + std::to_string(255 - i) + "\n";
    writeFile(dir.file("t.lut"), lut);

    const struct {
        const char* td;
        std::vector<unsigned char> rgba;  // 4 texels
        GLint components;  // texture's luminance or red size > 0, alpha size > 0
    } cases[] = {
        // Luminance reads back as red.
        {"modulate grey.pgm a.pgm", {1, 0, 0, 10, 2, 0, 0, 20, 3, 0, 0, 30, 4, 0, 0, 40}, 2},
        {"modulate rgb.ppm a.pgm", {1, 2, 3, 10, 4, 5, 6, 20, 7, 8, 9, 30, 10, 11, 12, 40}, 4},
        // Merged in memory order: the SGI's bottom row meets the PGM's top row.
        {"modulate rgba.sgi a.pgm", {1, 2, 3, 10, 4, 5, 6, 20, 7, 8, 9, 30, 10, 11, 12, 40}, 4},
        {"modulate rgb.ppm", {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}, 3},
        // A table maps red through its red entries (+100), green unchanged, blue doubled.
        {"lut_pgm t.lut modulate rgb.ppm",
         {101, 2, 6, 255, 104, 5, 12, 255, 107, 8, 18, 255, 110, 11, 24, 255}, 3},
        // With an alpha image the merged alpha goes through the alpha entries (255 - a).
        {"lut_both t.lut modulate rgb.ppm a.pgm",
         {101, 2, 6, 245, 104, 5, 12, 235, 107, 8, 18, 225, 110, 11, 24, 215}, 4},
        {"lut_ppm t.lut modulate grey.pgm a.pgm",
         {101, 0, 0, 245, 102, 0, 0, 235, 103, 0, 0, 225, 104, 0, 0, 215}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.td);
        Model m = quadModel(dir, c.td);
        ASSERT_NE(m, nullptr);
        testing::internal::CaptureStdout();
        glmLoadTextures(m.get());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(m->materials[1].textureToLoad);
        if (m->materials[1].lutOption) {
            EXPECT_NE(out.find("Apply LUTFILE [t.lut] using option ["), std::string::npos);
        }
        EXPECT_EQ(textureImage(m->materials[1], 2, 2), c.rgba);
        glBindTexture(GL_TEXTURE_2D, m->materials[1].textureId);
        GLint alphaBits = 0, redBits = 0, lumBits = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alphaBits);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_SIZE, &redBits);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_LUMINANCE_SIZE, &lumBits);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(alphaBits > 0, c.components == 2 || c.components == 4);
        EXPECT_EQ(lumBits > 0, c.components <= 2);
        EXPECT_EQ(redBits > 0, c.components >= 3);
    }
}

TEST_F(GlmDraw, OpacityScalesAlphaOrAllComponents)
{
    ScratchDir dir;
    Model m = quadModel(dir, "", "1 0.5 0");
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const std::string warning = "glmDrawOpacity() warning: opacity out of range [0,1]\n";
    const struct {
        GLuint mode;
        double opacity;
        Rgb expect;
        bool warns;
    } cases[] = {
        {GLM_COLOR, 1.0, {255, 128, 0}, false},
        {GLM_COLOR, 0.5, {128, 64, 0}, false},
        {GLM_COLOR | GLM_OPACITY_RGB, 0.5, {64, 32, 0}, false},
        {GLM_COLOR, 1.5, {255, 128, 0}, true},
        {GLM_COLOR, 1.5, {255, 128, 0}, true},  // again: it warns at every clamped call
        {GLM_COLOR, -0.2, {0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opacity);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(drawCaptured(m.get(), c.mode, c.opacity), c.warns ? warning : "");
        EXPECT_TRUE(nearColour(backPixel(32, 32), c.expect));
    }

    // Material mode, lit by a white light straight on: the diffuse 0.8 with opacity 0.5 is
    // sent as (0.8, 0.8, 0.8, 0.5), or with GLM_OPACITY_RGB as (0.4, 0.4, 0.4, 0.5).
    Model lit = quadModel(dir, "", "0.8 0.8 0.8 1.0", "Ka 0 0 0\n");
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const float black[4] = {0, 0, 0, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glClear(GL_COLOR_BUFFER_BIT);
    drawCaptured(lit.get(), GLM_SMOOTH | GLM_MATERIAL, 0.5);
    EXPECT_TRUE(nearColour(backPixel(32, 32), {102, 102, 102}));
    glClear(GL_COLOR_BUFFER_BIT);
    drawCaptured(lit.get(), GLM_SMOOTH | GLM_MATERIAL | GLM_OPACITY_RGB, 0.5);
    EXPECT_TRUE(nearColour(backPixel(32, 32), {51, 51, 51}));
    // Colour and material together: material only, so the current colour does not matter.
    glClear(GL_COLOR_BUFFER_BIT);
    const std::string out = drawCaptured(lit.get(), GLM_SMOOTH | GLM_MATERIAL | GLM_COLOR, 1.0);
    EXPECT_EQ(out, "glmDraw() warning: color and material render mode requested using only "
                   "material mode.\n");
    // (with colour material on, the white current colour would have made it 255)
    EXPECT_TRUE(nearColour(backPixel(32, 32), {204, 204, 204}));
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_BLEND);
}

// Two full-view triangles of one group at z = +0.5 (red) and z = -0.5 (blue), the red one
// first in the file; depth testing off, so the one drawn last shows.
TEST_F(GlmDraw, DepthSortOrder)
{
    ScratchDir dir;
    writePnm(dir.file("rb.ppm"), 2, 1, 3, {255, 0, 0, 0, 0, 255});
    writeFile(dir.file("z.obj"),
              "mtllib z.mtl\nv -3 -3 0.5\nv 3 -3 0.5\nv 0 3 0.5\nv -3 -3 -0.5\nv 3 -3 -0.5\n"
              "v 0 3 -0.5\nvt 0.25 0.5\nvt 0.75 0.5\nusemtl rb\nf 1/1 2/1 3/1\nf 4/2 5/2 6/2\n");
    writeFile(dir.file("z.mtl"), "newmtl rb\nTd replace rb.ppm\n");
    Model m(glmReadOBJQuiet(dir.file("z.obj").c_str()));
    ASSERT_NE(m, nullptr);
    const Rgb red{255, 0, 0}, blue{0, 0, 255};
    const struct {
        double turn;  // degrees about y: 0 puts the eye at z = +3, 180 at z = -3
        GLuint sort;
        Rgb expect;
    } cases[] = {
        {0, 0, blue},  // file order
        {0, GLM_ZSORT, red},
        {0, GLM_ZSORT_NEG, blue},
        {0, GLM_ZSORT | GLM_ZSORT_NEG, red},
        {180, 0, blue},
        {180, GLM_ZSORT, blue},
        {180, GLM_ZSORT_NEG, red},
        {180, GLM_ZSORT | GLM_ZSORT_NEG, blue},
    };
    glMatrixMode(GL_PROJECTION);
    glOrtho(-1, 1, -1, 1, 0, 10);
    glMatrixMode(GL_MODELVIEW);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.turn) + " " + std::to_string(c.sort));
        glLoadIdentity();
        glTranslated(0, 0, -3);
        glRotated(c.turn, 0, 1, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        drawCaptured(m.get(), GLM_TEXTURE | c.sort);
        EXPECT_TRUE(nearColour(backPixel(32, 32), c.expect));
    }
    glLoadIdentity();
    const GlmGroup* g = m->groups;
    ASSERT_NE(g->sortedIndex, nullptr);
    // The last sort had the eye at z = -3: the blue triangle (index 1) is the nearer.
    EXPECT_EQ(g->sortedIndex[0], 1u);
    EXPECT_EQ(g->sortedIndex[1], 0u);
    EXPECT_FLOAT_EQ(g->sortKeys[0], 2.5f * 2.5f + 1.0f);  // centroid (0, -1, -0.5)
    EXPECT_TRUE(m->centroidsDone);
}

TEST_F(GlmDraw, ModeWarningsOncePerRun)
{
    ScratchDir dir;
    writeFile(dir.file("bare.obj"), "v -1 -1 0\nv 1 -1 0\nv 0 1 0\nf 1 2 3\n");
    Model bare(glmReadOBJQuiet(dir.file("bare.obj").c_str()));
    Model bare2(glmReadOBJQuiet(dir.file("bare.obj").c_str()));
    Model quad = quadModel(dir, "");
    Model quad2 = quadModel(dir, "");
    glmFacetNormals(quad.get());
    glmFacetNormals(quad2.get());
    const struct {
        GlmModel* model;
        GlmModel* other;
        GLuint mode;
        const char* message;
    } cases[] = {
        {bare.get(), bare2.get(), GLM_FLAT,
         "glmDraw() warning: flat render mode requested with no facet normals defined.\n"},
        {bare.get(), bare2.get(), GLM_SMOOTH,
         "glmDraw() warning: smooth render mode requested with no normals defined.\n"},
        {bare.get(), bare2.get(), GLM_TEXTURE,
         "glmDraw() warning: texture render mode requested with no texture coordinates defined.\n"},
        {quad.get(), quad2.get(), GLM_FLAT | GLM_SMOOTH,
         "glmDraw() warning: flat render mode requested (assume smooth).\n"},
        {quad.get(), quad2.get(), GLM_ZSORT | GLM_ZSORT_NEG,
         "glmDraw() warning: GLM_ZSORT and GLM_ZSORT_NEG render mode requested (assume "
         "GLM_ZSORT).\n"},
        {bare.get(), bare2.get(), GLM_COLOR,
         "glmDraw() warning: color render mode requested with no materials defined.\n"},
        {bare.get(), bare2.get(), GLM_MATERIAL,
         "glmDraw() warning: material render mode requested with no materials defined.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(drawCaptured(c.model, c.mode), c.message);
        EXPECT_EQ(drawCaptured(c.model, c.mode), "");
        EXPECT_EQ(drawCaptured(c.other, c.mode), "");
        std::memset(g_glmDrawWarned, 0, sizeof g_glmDrawWarned);
    }
    // A model without materials draws with every bit asked for, in the current colour.
    glClear(GL_COLOR_BUFFER_BIT);
    drawCaptured(bare.get(), 0xFF);
    EXPECT_TRUE(nearColour(backPixel(32, 20), {255, 255, 255}));
}

TEST_F(GlmDraw, SetTextureReplacesTheMaterialsTexture)
{
    ScratchDir dir;
    writePnm(dir.file("old.ppm"), 2, 2, 3, std::vector<unsigned char>(12, 0));
    std::vector<unsigned char> green;
    for (int i = 0; i < 4; ++i)
        green.insert(green.end(), {0, 255, 0});
    writePnm(dir.file("new.ppm"), 2, 2, 3, green);
    Model m = quadModel(dir, "modulate old.ppm");
    glmSetTexWarpMode(m.get(), "quad", GL_CLAMP, GL_CLAMP);
    // Before the first draw: the new texture, found beside the model, is the one drawn.
    EXPECT_EQ(glmSetTexture(m.get(), "quad", "new.ppm", nullptr, GL_REPLACE), 0);
    EXPECT_FALSE(m->materials[1].textureToLoad);
    EXPECT_EQ(m->materials[1].texEnvMode, GL_REPLACE);
    EXPECT_STREQ(m->materials[1].textureFile, "old.ppm");  // the file fields stay
    const GLuint first = m->materials[1].textureId;
    drawCaptured(m.get(), GLM_TEXTURE);
    EXPECT_EQ(m->materials[1].textureId, first);
    EXPECT_TRUE(nearColour(backPixel(32, 32), {0, 255, 0}));
    glBindTexture(GL_TEXTURE_2D, first);
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(wrap, GL_CLAMP);
    // Again: the old texture object goes.
    EXPECT_EQ(glmSetTexture(m.get(), "quad", "new.ppm", nullptr, GL_MODULATE), 0);
    EXPECT_FALSE(glIsTexture(first) && first != m->materials[1].textureId);
}

TEST_F(GlmDraw, ListAndNormals)
{
    ScratchDir dir;
    Model m = quadModel(dir, "", "0 1 0");
    const GLuint list = glmList(m.get(), GLM_COLOR);
    ASSERT_NE(list, 0u);
    glClear(GL_COLOR_BUFFER_BIT);
    glCallList(list);
    EXPECT_TRUE(nearColour(backPixel(32, 32), {0, 255, 0}));
    glDeleteLists(list, 1);

    // Normals as lines: the vertex normals (0, 0, 1) seen edge-on from the side.
    glMatrixMode(GL_PROJECTION);
    glOrtho(-2, 2, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glRotated(90, 0, 1, 0);  // z now points along screen x
    glClear(GL_COLOR_BUFFER_BIT);
    glmDrawNormals(m.get(), GLM_SMOOTH, 1.0f);
    // The segments from z = 0 to z = 1 lie at screen x 32..48 (64 pixels for 4 units), at
    // screen y 16 and 48.
    const auto lit = [](int x) {
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            n += backPixel(x, y).r > 128;
        return n;
    };
    EXPECT_GE(lit(40), 2);
    EXPECT_EQ(lit(24), 0);
    glmFacetNormals(m.get());
    glClear(GL_COLOR_BUFFER_BIT);
    glmDrawNormals(m.get(), GLM_FLAT, -1.0f);
    EXPECT_TRUE(m->centroidsDone);
}

}  // namespace
