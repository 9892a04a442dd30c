/*
 * Builds a set of random particles and moves it over time. createRandomParticles replaces the set
 * and its BSP tree, the setters then fill in velocities and start times, and update computes
 * currPos from pos, velocity and elapsed time. Since update leaves pos alone, repeated calls do
 * not accumulate. The velocity setters switch on animate, and until it is set update moves
 * nothing.
 */
#include "common_package/particle/src/particle.h"

#include "foundation/helpers.h"
#include "foundation/vec.h"

#include <cstdio>
#include <cstring>

namespace {

void seedWithCalendarTime() { seedRandom(static_cast<unsigned int>(getTimeSec())); }

double unitDraw() { return static_cast<double>(nextRandom()) / kRandMax; }

}  // namespace

// The new particles and the index list are allocated before the old set is released, so a
// failure leaves the set as it was.
int ParticleList::createRandomParticles(int N)
{
    if (N < 1) {
        std::fprintf(stderr, "Err (ParticleList::createRandomParticles): input N should be positive.\n");
        return -1;
    }
    auto* made = static_cast<Particle*>(allocFn(sizeof(Particle) * std::size_t(N)));
    if (!made) {
        std::fprintf(stderr, "Err (ParticleList::createRandomParticles): fail to allocate memory for particles\n");
        return -1;
    }
    auto* indexList = static_cast<int*>(allocFn(sizeof(int) * std::size_t(N)));
    if (!indexList) {
        std::fprintf(stderr, "Err : ParticleList::read : Can't allocate memory!\n");
        freeFn(made);
        return -1;
    }
    freeFn(particles);
    freeBSP(bspRoot);
    bspRoot = nullptr;
    // The sort order holds indices into the old set, and qSortRender reuses it while it exists.
    releaseSortIndex();
    sphereValid = false;
    std::snprintf(name, sizeof name, "%s", "Generic-Particles");
    particles = made;
    numParticles = N;

    const bool textured = numTextures > 0;
    // The fixed seed gives the same particles on each call with the same N, provided the order of
    // the draws below is kept.
    seedRandom(9999);
    for (int i = 0; i < N; ++i) {
        Particle& p = particles[i];
        std::memset(&p, 0, sizeof p);
        p.pos.x = 2.0 * nextRandom() / kRandMax - 1.0;
        p.pos.y = 2.0 * nextRandom() / kRandMax - 1.0;
        p.pos.z = 2.0 * nextRandom() / kRandMax - 1.0;
        p.pos.p = 0.0;
        for (int c = 0; c < 4; ++c)
            p.color[c] = static_cast<float>(unitDraw());
        // Sizes lie between 0.03 and 0.05.
        p.size = 0.03 + 0.02 * unitDraw();
        p.sizeExp = 0.0;
        p.currPos = p.pos;
        p.startTime = 0.0;
        p.texName = textured ? texNames[0] : 0;
        p.texRatio = textured ? texRatio[0] : 0.0f;
        // With no texture in the set the particles are marked invalid and the renderers skip them,
        // so a texture has to be created first.
        p.valid = textured;
    }

    for (int i = 0; i < N; ++i)
        indexList[i] = i;
    std::fprintf(stderr, "- build the BSP tree\n");
    bspRoot = BSPBuild(indexList, N);
    freeFn(indexList);
    std::fprintf(stderr, "  done!\n");
    return 1;
}

// Points are drawn in a cube of side 1 and redrawn until they fall inside the ball of radius 0.5.
// Normalizing points from the whole cube would favour its corners.
void ParticleList::randomDirection(double out[3])
{
    double len;
    do {
        out[0] = unitDraw() - 0.5;
        out[1] = unitDraw() - 0.5;
        out[2] = unitDraw() - 0.5;
        len = length3(out);
    } while (!(len < 0.5));
    normalize3(out);
}

double ParticleList::defaultSpeed(double speed, double spread) { return speed; }

void ParticleList::setRandomVelocities(double speed, double spread, double exponent)
{
    animate = 1;
    seedWithCalendarTime();
    for (int i = 0; i < numParticles; ++i) {
        double d[3];
        randomDirection(d);
        const double s = defaultSpeed(speed, spread);
        particles[i].velocity = PowerVec{d[0] * s, d[1] * s, d[2] * s, exponent};
    }
}

void ParticleList::setExplodeVelocities()
{
    animate = 1;
    if (numParticles <= 0)
        return;
    // Each velocity is the offset from the centroid, taken before pos is overwritten. With
    // particles at 0 and 4 the centroid is 2 and the velocities are -2 and 2, so an elapsed time
    // of 1 brings them back to 0 and 4.
    PowerVec c = particles[0].pos;
    for (int i = 1; i < numParticles; ++i)
        c = powerVecAdd(particles[i].pos, c);
    c = powerVecScale(c, 1.0 / numParticles);
    for (int i = 0; i < numParticles; ++i) {
        particles[i].velocity = powerVecSub(particles[i].pos, c);
        particles[i].pos = c;
        particles[i].currPos = c;
    }
}

void ParticleList::setTimeFunc(ParticleTimeFunc inTimeFunc) { timeFunc = inTimeFunc; }

void ParticleList::setRandomStartTimes(double minTime, double maxTime)
{
    seedWithCalendarTime();
    for (int i = 0; i < numParticles; ++i)
        particles[i].startTime = unitDraw() * (maxTime - minTime) + minTime;
}

int ParticleList::update(double time)
{
    if (!animate)
        return 0;
    seedWithCalendarTime();
    for (int i = 0; i < numParticles; ++i) {
        Particle& p = particles[i];
        // Start times count only through timeFunc; without one, all particles share the same
        // elapsed time.
        const double elapsed = timeFunc ? timeFunc(time, p.startTime) : time;
        p.currPos = powerVecAdd(p.pos, powerVecScale(p.velocity, elapsed));
    }
    return 1;
}
