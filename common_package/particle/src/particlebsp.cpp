/*
 * Sorts the particles of a set into a BSP tree and encloses them in a bounding sphere. BSPBuild
 * splits a list by the plane that choosePartitionPlane puts midway between two particles far
 * apart, with planeSide deciding the side, until single particles remain as leaves. Because
 * positions may span many powers of ten, distances are compared as logarithms and the sphere is
 * summed at one common exponent. Tree and sphere are computed from currPos, so they describe the
 * positions at the time they were built. render_boundsphere draws the sphere as a wire frame from
 * angle tables kept between calls.
 */
#include "common_package/particle/src/particle.h"

#include "common_package/particle/src/particlestate.h"
#include "foundation/fatal.h"
#include "foundation/helpers.h"
#include "foundation/vec.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kPi = 3.141592653589793;

// log10 of |a - b| in the units of the positions' powers (metres); -DBL_MAX when they meet.
double logDistance(PowerVec a, PowerVec b)
{
    PowerVec d = powerVecSub(a, b);
    // A negative result means a zero vector, which has no logarithm. Otherwise normalising leaves
    // the log10 of the length in p.
    if (powerVecNormalize(powerVecData(d)) < 0)
        return -DBL_MAX;
    return d.p;
}

// A pending subtree of the builder: the particles of list[0..n) go below *slot.
struct BuildTask {
    // Points at the builder's root or at the front or back pointer of a node already made, so
    // storing the node there links it into the tree.
    BSPNode** slot;
    int* list;
    int n;
};

}  // namespace

int ParticleList::planeSide(PowerVec point, const double plane[4])
{
    const double s = plane[0] * point.x + plane[1] * point.y + plane[2] * point.z;
    // A plane through the origin: the side is the sign of normal . X alone.
    if (plane[3] == 0.0)
        return s > 0.0 ? 1 : 0;
    // The point is in front when s * 10^p > d, that is, when s is positive and p > log10(d / s);
    // comparing exponents avoids forming 10^p, which could overflow. With d = 100 and s = 2, t is
    // 50 and its log10 about 1.7: p = 2 (200 m) is in front, p = 1 (20 m) behind. A negative s
    // gives a negative t, and s = 0 an infinite one, so both land behind.
    const double t = plane[3] / s;
    return (t > 0.0 && std::log10(t) < point.p) ? 1 : 0;
}

// Both output lists need room for n entries, since all particles may fall on one side. The order
// within each side is kept, and the caller gets the back count as n minus the result.
int ParticleList::splitByPlane(const int* indices, int n, const double plane[4], int* frontList,
                               int* backList)
{
    int nf = 0, nb = 0;
    for (int i = 0; i < n; ++i) {
        if (planeSide(particles[indices[i]].currPos, plane))
            frontList[nf++] = indices[i];
        else
            backList[nb++] = indices[i];
    }
    return nf;
}

// Looks for two particles far apart without comparing all pairs: it starts from the first pair at
// different positions and lets random samples stretch it. The plane is the perpendicular bisector
// of the final pair. Returns -1, with plane untouched, when all positions are equal, which
// includes a list of one.
int ParticleList::choosePartitionPlane(const int* indices, int n, double plane[4])
{
    seedRandom(static_cast<unsigned int>(getTimeSec()));
    int ia = -1, ib = -1;
    for (int i = 0; i < n && ia < 0; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (!powerVecEqual(particles[indices[i]].currPos, particles[indices[j]].currPos)) {
                ia = i;
                ib = j;
                break;
            }
        }
    }
    if (ia < 0)
        return -1;
    PowerVec a = particles[indices[ia]].currPos;
    PowerVec b = particles[indices[ib]].currPos;
    double D = logDistance(a, b);
    // With two particles there is no third index to draw, and the do loop below would never end.
    if (n > 2) {
        const int trials = n < 256 ? n : 256;
        for (int k = 0; k < trials; ++k) {
            int r;
            do {
                r = nextRandom() % n;
            } while (r == ia || r == ib);
            const PowerVec c = particles[indices[r]].currPos;
            const double d1 = logDistance(a, c);
            const double d2 = logDistance(b, c);
            // The sample replaces the end it is nearer to, and only if that makes the pair longer.
            // So D never shrinks, and a and b stay at different positions, which the normal needs.
            if (d1 >= d2 && d1 > D) {
                b = c;
                ib = r;
                D = d1;
            } else if (d1 < d2 && d2 > D) {
                a = c;
                ia = r;
                D = d2;
            }
        }
    }
    // Points from b to a; after normalising, x, y and z form the unit vector and p is no longer
    // needed.
    PowerVec normal = powerVecSub(a, b);
    powerVecNormalize(powerVecData(normal));
    const PowerVec m = powerVecScale(powerVecAdd(a, b), 0.5);
    double offset = (m.x * normal.x + m.y * normal.y + m.z * normal.z) * std::pow(10.0, m.p);
    // Turning the normal round along with the offset describes the same plane and keeps d >= 0,
    // which planeSide relies on when it divides d by s.
    if (offset < 0.0) {
        offset = -offset;
        normal = powerVecScale(normal, -1.0);
    }
    plane[0] = normal.x;
    plane[1] = normal.y;
    plane[2] = normal.z;
    plane[3] = offset;
    return 1;
}

// Built with an explicit stack over one working copy of the list, partitioned in place, so
// that a badly split set costs neither deep recursion nor a list per level.
BSPNode* ParticleList::BSPBuild(int* indices, int n)
{
    if (n <= 0)
        return nullptr;
    const std::size_t bytes = sizeof(int) * std::size_t(n);
    auto* work = static_cast<int*>(allocFn(bytes));
    auto* front = static_cast<int*>(allocFn(bytes));
    auto* back = static_cast<int*>(allocFn(bytes));
    // Pending subtrees: at most one per level plus the one being split, so n + 1 suffice.
    auto* tasks = static_cast<BuildTask*>(allocFn(sizeof(BuildTask) * (std::size_t(n) + 1)));
    if (!work || !front || !back || !tasks) {
        std::fprintf(stderr, "Err : ParticleList::BSPBuild : Can't allocate memory!\n");
        freeFn(work);
        freeFn(front);
        freeFn(back);
        freeFn(tasks);
        return nullptr;
    }
    // The partitioning reorders the list, so it is done on a copy and the caller's indices stay as
    // they were.
    std::memcpy(work, indices, bytes);

    BSPNode* root = nullptr;
    int top = 0;
    tasks[top++] = BuildTask{&root, work, n};
    while (top > 0) {
        const BuildTask task = tasks[--top];
        auto* node = static_cast<BSPNode*>(allocFn(sizeof(BSPNode)));
        if (!node) {
            std::fprintf(stderr, "Err : ParticleList::BSPBuild : Can't allocate memory!\n");
            // The slot keeps its null, so the tree stays well formed for freeBSP but lacks the
            // particles of this task.
            continue;
        }
        std::memset(node, 0, sizeof *node);
        node->front = nullptr;
        node->back = nullptr;
        *task.slot = node;
        if (task.n == 1) {
            node->isLeaf = 1;
            node->particleIndex = task.list[0];
            continue;
        }
        node->isLeaf = 0;
        node->particleIndex = -1;
        int nf, nb;
        if (choosePartitionPlane(task.list, task.n, node->plane) < 0) {
            // All at one position: alternate halves; the plane means nothing here.
            nf = nb = 0;
            // Five coincident particles go 3 to the front and 2 to the back. Halving keeps the
            // depth logarithmic, and both halves are non-empty because n is at least 2 here.
            for (int i = 0; i < task.n; ++i) {
                if (i % 2 == 0)
                    front[nf++] = task.list[i];
                else
                    back[nb++] = task.list[i];
            }
            node->plane[0] = node->plane[1] = node->plane[2] = node->plane[3] = 0.0;
        } else {
            nf = splitByPlane(task.list, task.n, node->plane, front, back);
            nb = task.n - nf;
            // The plane lies between two particles of this list, so both sides should receive one.
            // An empty side would put the same list back on the stack without making it smaller.
            if (nf == 0 || nb == 0) {
                std::printf("Something is wrong!\n");
                std::printf("Partition Plane (%f %f %f) %f\n", node->plane[0], node->plane[1],
                            node->plane[2], node->plane[3]);
                std::printf("Partition %d : %d\n", nf, nb);
                for (int i = 0; i < task.n; ++i)
                    printParticleFull(particles[task.list[i]]);
                fatalExit(1);
            }
        }
        // Copied back before the next task, because front and back are scratch space shared by all
        // splits. The two children then own adjacent, separate ranges of work.
        std::memcpy(task.list, front, sizeof(int) * std::size_t(nf));
        std::memcpy(task.list + nf, back, sizeof(int) * std::size_t(nb));
        if (nb > 0)
            tasks[top++] = BuildTask{&node->back, task.list + nf, nb};
        if (nf > 0)
            tasks[top++] = BuildTask{&node->front, task.list, nf};
    }
    freeFn(work);
    freeFn(front);
    freeFn(back);
    freeFn(tasks);
    return root;
}

// Releases without a stack: a node's front subtree is rotated up until it has none.
void ParticleList::freeBSP(BSPNode* node)
{
    while (node) {
        // The front child takes the node's place and the node becomes its back child, handing over
        // the child's old back subtree as its new front. Each rotation moves one more node onto
        // the back chain, where nodes are freed in turn, so the total work is linear.
        if (node->front) {
            BSPNode* f = node->front;
            node->front = f->back;
            f->back = node;
            node = f;
        } else {
            BSPNode* next = node->back;
            freeFn(node);
            node = next;
        }
    }
}

void ParticleList::computeBoundSphere()
{
    if (numParticles <= 0) {
        sphereCentre = PowerVec{0.0, 0.0, 0.0, 0.0};
        sphereRadiusLog = -DBL_MAX;
        sphereValid = true;
        return;
    }
    double pMin = particles[0].currPos.p, pMax = pMin;
    for (int i = 1; i < numParticles; ++i) {
        const double p = particles[i].currPos.p;
        pMin = p < pMin ? p : pMin;
        pMax = p > pMax ? p : pMax;
    }
    // Halfway between the extreme exponents, so neither end is scaled further than needed. With
    // exponents 0 and 4, cp is 2: a coordinate 1 becomes 0.01 in the first case and 100 in the
    // second.
    const double cp = 0.5 * (pMin + pMax);
    double c[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < numParticles; ++i) {
        PowerVec v = particles[i].currPos;
        powerVecRescale(powerVecData(v), cp);
        c[0] += v.x;
        c[1] += v.y;
        c[2] += v.z;
    }
    c[0] /= numParticles;
    c[1] /= numParticles;
    c[2] /= numParticles;
    double radius = 0.0;
    for (int i = 0; i < numParticles; ++i) {
        PowerVec v = particles[i].currPos;
        powerVecRescale(powerVecData(v), cp);
        const double xyz[3] = {v.x, v.y, v.z};
        // The size has its own exponent and must be brought to cp as well: size 5 with sizeExp 3
        // counts as 50 at cp = 2.
        const double r = dist3(xyz, c) +
                         particles[i].size * std::pow(10.0, particles[i].sizeExp - cp);
        radius = r > radius ? r : radius;
    }
    sphereCentre = PowerVec{c[0], c[1], c[2], cp};
    // A zero radius is stored as -DBL_MAX, which turns back into 0 when raised as a power of ten
    // for drawing.
    sphereRadiusLog = radius > 0.0 ? std::log10(radius) + cp : -DBL_MAX;
    sphereValid = true;
}

void ParticleList::enableBoundSphere() { cullingOn = true; }

void ParticleList::disableBoundSphere() { cullingOn = false; }

void ParticleList::render_boundsphere(double scale, int slices, int stacks)
{
    if (!sphereValid)
        computeBoundSphere();
    if (stacks > kSphereMaxDivisions) {
        std::fprintf(stderr, "warning (ParticleList::render_boundsphere): too many stacks.\n");
        stacks = kSphereMaxDivisions;
    }
    if (slices > kSphereMaxDivisions) {
        std::fprintf(stderr, "warning (ParticleList::render_boundsphere): too many slices.\n");
        slices = kSphereMaxDivisions;
    }
    if (slices < 1 || stacks < 1)
        return;
    // The tables are recomputed only when the division count changes. Both ends are stored, so
    // they hold one entry more than the count.
    if (slices != sphereTableSlices) {
        for (int i = 0; i <= slices; ++i) {
            const double a = 2.0 * kPi * i / slices;
            sphereSliceCos[i] = std::cos(a);
            sphereSliceSin[i] = std::sin(a);
        }
        sphereTableSlices = slices;
    }
    if (stacks != sphereTableStacks) {
        for (int j = 0; j <= stacks; ++j) {
            // Latitude from the +z pole down to the -z pole: 4 stacks give 90, 45, 0, -45 and -90
            // degrees.
            const double a = (0.5 - static_cast<double>(j) / stacks) * kPi;
            sphereStackCos[j] = std::cos(a);
            sphereStackSin[j] = std::sin(a);
        }
        sphereTableStacks = stacks;
    }
    PowerVec centre = sphereCentre;
    powerVecRescale(powerVecData(centre), scale);
    // Subtracting logarithms converts metres to display units: a radius of 10^5 m at scale 3 is
    // drawn as 100.
    const double R = std::pow(10.0, sphereRadiusLog - scale);
    for (int i = 0; i <= slices; ++i) {
        glBegin(GL_LINE_STRIP);
        for (int j = 0; j <= stacks; ++j) {
            glVertex3d(centre.x + R * sphereSliceCos[i] * sphereStackCos[j],
                       centre.y + R * sphereSliceSin[i] * sphereStackCos[j],
                       centre.z + R * sphereStackSin[j]);
        }
        glEnd();
    }
    // The first and last rows are the poles, where a circle would shrink to a point. GL_LINE_LOOP
    // closes each circle, so the last slice is left out.
    for (int j = 1; j < stacks; ++j) {
        glBegin(GL_LINE_LOOP);
        for (int i = 0; i < slices; ++i) {
            glVertex3d(centre.x + R * sphereSliceCos[i] * sphereStackCos[j],
                       centre.y + R * sphereSliceSin[i] * sphereStackCos[j],
                       centre.z + R * sphereStackSin[j]);
        }
        glEnd();
    }
}
