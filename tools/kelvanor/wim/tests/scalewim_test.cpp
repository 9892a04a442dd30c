// The tree of nodes without windows (a node of window id 0 is no window's data).

#include "tools/kelvanor/wim/scalewim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
bool g_failAllocations = false;
}

// Allocation that can be made to fail, for the child list's allocation failure. The compiler
// takes the matched malloc and free of the replacement for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n)
{
    if (g_failAllocations)
        throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::vector<ScaleWIM*> childrenOf(const ScaleWIM* n)
{
    return n->children ? *n->children : std::vector<ScaleWIM*>{};
}

class WimTree : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(rootWIMs.empty()); }
};

TEST_F(WimTree, NodesJoinTheirParentOrTheRoots)
{
    ScaleWIM* a = new ScaleWIM(nullptr, "A", 0);
    ScaleWIM* b = new ScaleWIM(nullptr, nullptr, 0);
    ScaleWIM* c = new ScaleWIM(a, "C", 0);
    ScaleWIM* d = new ScaleWIM(a, "D", 0);
    EXPECT_EQ(rootWIMs, (std::vector<ScaleWIM*>{a, b}));
    EXPECT_EQ(childrenOf(a), (std::vector<ScaleWIM*>{c, d}));
    EXPECT_EQ(c->parent, a);
    EXPECT_EQ(a->isRoot, 1);
    EXPECT_EQ(c->isRoot, 0);
    EXPECT_STREQ(a->name, "A");
    EXPECT_EQ(b->name, nullptr);
    EXPECT_STREQ(c->pickedName, "None");
    EXPECT_EQ(b->children, nullptr);

    // A root taken in by another node leaves the roots.
    a->insertChild(b);
    EXPECT_EQ(rootWIMs, (std::vector<ScaleWIM*>{a}));
    EXPECT_EQ(b->isRoot, 0);
    EXPECT_EQ(childrenOf(a), (std::vector<ScaleWIM*>{c, d, b}));

    // A child let go becomes a root; the list goes when it empties.
    a->removeChild(c);
    a->removeChild(c);  // no longer a child: nothing changes
    EXPECT_EQ(rootWIMs, (std::vector<ScaleWIM*>{a, c}));
    EXPECT_EQ(c->parent, nullptr);
    EXPECT_EQ(c->isRoot, 1);
    a->removeChild(d);
    a->removeChild(b);
    EXPECT_EQ(a->children, nullptr);
    for (ScaleWIM* n : {a, b, c, d})
        delete n;
}

TEST_F(WimTree, DeletionHandsChildrenToTheFormerParentUnderPolicyOne)
{
    ScaleWIM* top = new ScaleWIM(nullptr, "top", 0);
    ScaleWIM* first = new ScaleWIM(top, "first", 0);
    ScaleWIM* mid = new ScaleWIM(top, "mid", 0);
    ScaleWIM* x = new ScaleWIM(mid, "x", 0);
    ScaleWIM* y = new ScaleWIM(mid, "y", 0);
    mid->childPolicy = kChildrenToParent;
    delete mid;
    EXPECT_EQ(childrenOf(top), (std::vector<ScaleWIM*>{first, x, y}));
    EXPECT_EQ(x->parent, top);
    EXPECT_EQ(rootWIMs, (std::vector<ScaleWIM*>{top}));

    // A root's children become roots.
    top->childPolicy = kChildrenToParent;
    delete top;
    EXPECT_EQ(rootWIMs, (std::vector<ScaleWIM*>{first, x, y}));
    for (ScaleWIM* n : {first, x, y}) {
        EXPECT_EQ(n->parent, nullptr);
        EXPECT_EQ(n->isRoot, 1);
        delete n;
    }
}

TEST_F(WimTree, DeletionUnderPolicyZeroEndsTheWholeSubtree)
{
    ScaleWIM* top = new ScaleWIM(nullptr, "top", 0);
    ScaleWIM* mid = new ScaleWIM(top, "mid", 0);
    new ScaleWIM(mid, "x", 0);
    new ScaleWIM(mid, "y", 0);
    ScaleWIM* other = new ScaleWIM(nullptr, "other", 0);
    delete top;  // the leak check of the sanitizer build sees any node left behind
    EXPECT_EQ(rootWIMs, (std::vector<ScaleWIM*>{other}));
    delete other;
}

TEST(WimTreeDeathTest, FailedChildListEndsWithExitCodeZero)
{
    EXPECT_EXIT(
        {
            ScaleWIM parent(nullptr, "parent", 0);
            ScaleWIM child(nullptr, "child", 0);
            g_failAllocations = true;
            parent.insertChild(&child);
        },
        ::testing::ExitedWithCode(0),
        "In ScaleWIM::insertChild :Fail to allocate memory for children list\n");
}

TEST(CylinderRamp, ClearInTheMiddleVisibleAtTheSilhouette)
{
    EXPECT_FLOAT_EQ(cylinderRampAlpha(0), 0.5625f);
    EXPECT_FLOAT_EQ(cylinderRampAlpha(255), 0.5625f);
    EXPECT_FLOAT_EQ(cylinderRampAlpha(127), 0.0f);
    EXPECT_FLOAT_EQ(cylinderRampAlpha(128), 0.0f);
    for (int i = 0; i < kCylinderRampSize; ++i) {
        EXPECT_FLOAT_EQ(cylinderRampAlpha(i), cylinderRampAlpha(255 - i)) << i;
        const int k = std::min(i, 255 - i);
        EXPECT_NEAR(cylinderRampAlpha(i), 0.5625 * std::pow((127.0 - k) / 127.0, 2), 1e-7) << i;
    }
}

}  // namespace
