// Particle sets without an OpenGL context: settings, accessors, random sets, the dump, the
// read that has no context, and the bundled Sun's generator.

#include "common_package/particle/src/particle.h"
#include "common_package/particle/src/tests/particletest.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// The system's generator written out again from its definition.
struct Lcg {
    // The seed is stored here as it is, and next() advances the state before it gives a value, so
    // the seed itself is not returned.
    unsigned int state;
    int next()
    {
        // Unsigned overflow wraps modulo 2^32, and the recurrence depends on that. From 9999 the
        // state becomes 2142446998.
        state = state * 214013u + 2531011u;
        // Bits 16 to 30 give a value from 0 to 32767, so dividing by 32767 can reach exactly 1.
        // State 2142446998 gives 32691.
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

TEST(ParticleSettings, RefusedValuesKeepTheOldOnesWithTheirMessage)
{
    ParticleList set;
    CaptureStderr();
    set.setParticleScale(0.0);
    set.setParticleScale(-2.0);
    set.setZRange(5.0, 4.0);
    // One capture spans the three calls, so the messages must also come in call order.
    EXPECT_EQ(GetCapturedStderr(),
              "Err (setParticleScale): inParticleScale should be positive.\n\n"
              "Err (setParticleScale): inParticleScale should be positive.\n\n"
              "Err (ParticleList::setZRange): inLogScaleNear should be smaller than inLogScaleFar\n\n");
    CaptureStderr();
    set.setParticleScale(2.5);
    // Equal bounds are accepted; a range is refused when near exceeds far, as 5 and 4 do above.
    set.setZRange(4.0, 4.0);
    EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(ParticleAccess, IndicesOutOfRangeAndNullPointersAreRefused)
{
    ParticleList set;
    ParticleInfo info{};
    CaptureStderr();
    // The upper bound in the message is the count less one, hence [0,-1] for an empty set.
    EXPECT_EQ(set.getParticle(0, &info), -1);
    EXPECT_EQ(GetCapturedStderr(), "Err (ParticleList::getParticle): input i out of range [0,-1]\n");

    ASSERT_EQ(set.createRandomParticles(3), 1);
    struct Case {
        int i;
        bool null;
        const char* get;
        const char* set;
    };
    // The null case uses the valid index 1, so the range check cannot be what refuses it. Indices
    // -1 and 3 lie just outside a set of three.
    const Case cases[] = {
        {-1, false, "Err (ParticleList::getParticle): input i out of range [0,2]\n",
         "Err (ParticleList::setParticle): input i out of range [0,2]\n"},
        {3, false, "Err (ParticleList::getParticle): input i out of range [0,2]\n",
         "Err (ParticleList::setParticle): input i out of range [0,2]\n"},
        {1, true, "Err (ParticleList::getParticle): input particle is NULL\n",
         "Err (ParticleList::setParticle): input particle is NULL\n"},
    };
    for (const Case& c : cases) {
        CaptureStderr();
        EXPECT_EQ(set.getParticle(c.i, c.null ? nullptr : &info), -1);
        EXPECT_EQ(GetCapturedStderr(), c.get);
        CaptureStderr();
        EXPECT_EQ(set.setParticle(c.i, c.null ? nullptr : &info), -1);
        EXPECT_EQ(GetCapturedStderr(), c.set);
    }
    ASSERT_EQ(set.getParticle(1, &info), 1);
    // Size is the one field changed in a particle just read back, so the refusal can come from
    // nothing else. Zero counts as not positive.
    info.size = 0.0;
    CaptureStderr();
    EXPECT_EQ(set.setParticle(1, &info), -1);
    EXPECT_EQ(GetCapturedStderr(), "Err (ParticleList::setParticle): input particle size should be positive\n");
}

// Seed 9999, then x, y, z, r, g, b, a and size for each particle in turn.
TEST(RandomParticles, RepeatFromTheFixedSeed)
{
    ParticleList set;
    CaptureStderr();
    ASSERT_EQ(set.createRandomParticles(5), 1);
    EXPECT_EQ(GetCapturedStderr(), "- build the BSP tree\n  done!\n");
    EXPECT_EQ(set.getNumParticles(), 5);
    EXPECT_EQ(set.countValid(), 0);  // no texture in the table: never drawn

    // This copy must draw in step with the set. One draw more or fewer, or two fields swapped,
    // would shift the values that follow.
    Lcg lcg{9999};
    for (int i = 0; i < 5; ++i) {
        ParticleInfo p{};
        ASSERT_EQ(set.getParticle(i, &p), 1);
        // Doubles are compared exactly, so this must keep the generator's order of operations. A
        // draw of 32691 gives 65382 / 32767 - 1, about 0.99536.
        EXPECT_EQ(p.pos.x, 2.0 * lcg.next() / 32767 - 1.0);
        EXPECT_EQ(p.pos.y, 2.0 * lcg.next() / 32767 - 1.0);
        EXPECT_EQ(p.pos.z, 2.0 * lcg.next() / 32767 - 1.0);
        EXPECT_EQ(p.pos.p, 0.0);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(p.color[c], static_cast<float>(lcg.next() / 32767.0));
        EXPECT_EQ(p.size, 0.03 + 0.02 * lcg.next() / 32767);
        EXPECT_EQ(p.sizeExp, 0.0);
        EXPECT_EQ(p.startTime, 0.0);
        EXPECT_EQ(p.texName, 0u);
        EXPECT_FALSE(p.valid);
        EXPECT_TRUE(p.size >= 0.03 && p.size <= 0.05);
    }

    // A second call replaces the set by the same particles.
    ParticleInfo first{}, again{};
    // Each particle takes eight draws, so the last of five follows 32 others. Its equality after
    // the second call shows that the seed was set again.
    set.getParticle(4, &first);
    CaptureStderr();
    ASSERT_EQ(set.createRandomParticles(5), 1);
    GetCapturedStderr();
    set.getParticle(4, &again);
    EXPECT_EQ(first.pos.x, again.pos.x);
    EXPECT_EQ(first.size, again.size);

    CaptureStderr();
    // A refused count must leave the earlier five particles in place, which the size check below
    // confirms.
    EXPECT_EQ(set.createRandomParticles(0), -1);
    EXPECT_EQ(GetCapturedStderr(), "Err (ParticleList::createRandomParticles): input N should be positive.\n");
    EXPECT_EQ(set.getNumParticles(), 5);
}

TEST(Animation, UpdateBeforeVelocitiesDoesNothing)
{
    ParticleList set;
    EXPECT_EQ(set.update(1.0), 0);
    CaptureStderr();
    set.createRandomParticles(4);
    GetCapturedStderr();
    // Having particles is not enough: update returns 0 until velocities are set, then 1.
    EXPECT_EQ(set.update(1.0), 0);
    set.setRandomVelocities(2.0, 0.5, 3.0);
    EXPECT_EQ(set.update(1.0), 1);
    // The start times lie in the range asked for.
    set.setRandomStartTimes(10.0, 12.0);
    for (int i = 0; i < 4; ++i) {
        ParticleInfo p{};
        set.getParticle(i, &p);
        EXPECT_TRUE(p.startTime >= 10.0 && p.startTime <= 12.0) << p.startTime;
        // Speed 2 in a random direction, at power 3.
        EXPECT_NEAR(std::sqrt(p.velocity.x * p.velocity.x + p.velocity.y * p.velocity.y +
                              p.velocity.z * p.velocity.z),
                    2.0, 1e-12);
        EXPECT_EQ(p.velocity.p, 3.0);
    }
}

TEST(ParticleDump, TwoParticlesMakeFourLines)
{
    ParticleList set;
    CaptureStderr();
    set.createRandomParticles(2);
    GetCapturedStderr();
    const std::string path = ptest::scratchPath("dump.txt");
    // The return value is the number of particles written, not lines or bytes.
    EXPECT_EQ(set.write(path.c_str()), 2);
    const std::string text = ptest::readFile(path);
    ParticleInfo p{};
    set.getParticle(0, &p);
    char first[256];
    std::snprintf(first, sizeof first, "%f %f %f (%f) %f (%f) %f %f %f %f\n", p.pos.x, p.pos.y,
                  p.pos.z, p.pos.p, p.size, p.sizeExp, p.color[0], p.color[1], p.color[2], p.color[3]);
    // The two header lines "PARTICLE\n2\n" take 11 characters, so the prefix ends with the first
    // particle's line break.
    EXPECT_EQ(text.substr(0, 11 + std::string(first).size()), std::string("PARTICLE\n2\n") + first);
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    // Two header lines and one line for each of two particles make four.
    EXPECT_EQ(lines, 4);

    const std::string missing = ptest::scratchPath("no-such-dir/dump.txt");
    CaptureStderr();
    EXPECT_EQ(set.write(missing.c_str()), -1);
    EXPECT_EQ(GetCapturedStderr(), "Err : can't open [" + missing + "] for writing\n");
    // A full disk is a failure too, not a count.
    CaptureStderr();
    // On Linux this device opens normally but fails writes for lack of space. With buffered output
    // the error may first appear at the flush or close.
    EXPECT_EQ(set.write("/dev/full"), -1);
    EXPECT_EQ(GetCapturedStderr(), "Err : failed to write [/dev/full]\n");
}

TEST(ParticleReadDeathTest, ReadingNeedsAnOpenGLContext)
{
    const std::string path = ptest::writeFile("nocontext.prt",
                                              "PARTICLE 1 1 0\ntexture t gaussian 200 0.25\n0 0 0 1 1 1 1 1 t\n");
    // The statement runs in a child process, so its exit with status 1 does not end the test
    // program. The expected text is a regular expression, hence the escaped brackets.
    EXPECT_EXIT(
        {
            ParticleList set;
            set.read(path.c_str(), false);
        },
        ::testing::ExitedWithCode(1),
        "Err \\(read\\) : cannot generate texture before OpenGL initializes!\n"
        "             please call particleList::read after OpenGL initialized.\n\n");
}

// The bundled Sun is what its documented generator writes.
TEST(BundledSun, GeneratorRewritesTheBundledFile)
{
    // The script writes to the scratch directory, so the bundled file stays untouched and can
    // serve as the reference.
    const std::string out = ptest::scratchPath("sun.prt");
    const ProgramStatus st = platformRunProgram(
        {"/usr/bin/python3", KEL_SOURCE_DIR "/tools/particles/make_sun.py", "-o", out});
    // A failed script stops the test here, before its output is compared.
    ASSERT_TRUE(st.succeeded());
    EXPECT_EQ(ptest::readFile(out), ptest::readFile(KEL_SOURCE_DIR "/data/prtdata/SolarSystem/sun.prt"));
}

}  // namespace
