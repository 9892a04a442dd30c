// The overlays' layout arithmetic without a window.

#include "tools/kelvanor/wim/wimoverlays.h"

#include "tools/kelvanor/wim/scalewim.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(WimOverlays, SizesOfA400PixelWindow)
{
    // The slider and help sizes are computed from the window size passed in, so these figures pin
    // the ratios for one size.
    const HelpSizes h = helpSizes(400);
    EXPECT_EQ(h.title, 17);
    EXPECT_EQ(h.line, 8);
    EXPECT_EQ(h.header, 8);
    EXPECT_DOUBLE_EQ(h.step, 8.8);

    ScaleWIM node(nullptr, "Sun", 0);
    // The chart takes its layout from the node as constructed. Ten cells of 12 make the width of
    // 120 and fourteen make the height of 168.
    const KeyChartLayout k = keyChartLayout(&node);
    EXPECT_DOUBLE_EQ(k.cell, 12.0);
    EXPECT_DOUBLE_EQ(k.width, 120.0);
    EXPECT_DOUBLE_EQ(k.height, 168.0);
    EXPECT_EQ(k.titleSize, 9);
    EXPECT_DOUBLE_EQ(k.labelSize, 0.1);
    EXPECT_DOUBLE_EQ(k.x0, 10.0);
    EXPECT_DOUBLE_EQ(k.y0, 165.0);

    // Both ends of the slider are checked: scale 0.01 puts the handle at 0 with no height, and
    // 27.0 puts it at the full length of 200.
    SliderLayout s = sliderLayout(400, 0.01);
    EXPECT_DOUBLE_EQ(s.length, 200.0);
    EXPECT_DOUBLE_EQ(s.halfOpening, 0.15);
    EXPECT_DOUBLE_EQ(s.handle, 0.0);
    EXPECT_DOUBLE_EQ(s.handleHalfHeight, 0.0);
    s = sliderLayout(400, 27.0);
    EXPECT_DOUBLE_EQ(s.handle, 200.0);
    EXPECT_DOUBLE_EQ(s.handleHalfHeight, 30.0);
}

TEST(WimOverlays, CompassTicksAndTheirLabels)
{
    // Equatorial labels count hours of 15 degrees, so 90 reads 6h and 270 reads 18h. The other two
    // systems print plain degrees.
    for (int a : {0, 90, 180, 270}) {
        EXPECT_EQ(compassTickLabel(kCoordEquatorial, a), std::to_string(a / 15) + "h");
        EXPECT_EQ(compassTickLabel(kCoordGalactic, a), std::to_string(a));
        EXPECT_EQ(compassTickLabel(kCoordSupergalactic, a), std::to_string(a));
    }
    EXPECT_EQ(compassTickLabel(kCoordEquatorial, 30), "");
    struct Case {
        int a;
        double length;
        float width;
    };
    // 90 is also a multiple of 30, yet it must get the longer and wider tick of the quarter turns.
    for (const Case& c : {Case{6, 0.09, 1.0f}, Case{30, 0.15, 1.5f}, Case{90, 0.21, 2.5f}, Case{270, 0.21, 2.5f}}) {
        double l = 0;
        float w = 0;
        compassTick(c.a, &l, &w);
        EXPECT_EQ(l, c.length) << c.a;
        EXPECT_EQ(w, c.width) << c.a;
    }
}

TEST(WimOverlays, NamesInTheInfoPanel)
{
    EXPECT_STREQ(coordSystemName(kCoordEquatorial), "Equatorial");
    EXPECT_STREQ(coordSystemName(kCoordSupergalactic), "SuperGal.");
    EXPECT_STREQ(coordSystemName(kCoordGalactic), "Galactic");
    EXPECT_STREQ(coordSystemName(7), "Galactic");
    ScaleWIM node(nullptr, "Sirius", 0);
    std::strcpy(node.initCenterName, "Sirius");
    EXPECT_STREQ(centreName(&node), "Sirius");
    node.centerMode = kCenterSpacecraft;
    EXPECT_STREQ(centreName(&node), "Spacecraft");
    // The picked mode alone is not enough: until a name is stored, the initial centre is still
    // reported, as drawWIM also falls back to initCenter.
    node.centerMode = kCenterPicked;
    EXPECT_STREQ(centreName(&node), "Sirius");  // nothing picked
    std::strcpy(node.pickedName, "LMC");
    EXPECT_STREQ(centreName(&node), "Picked Obj");
}

}  // namespace
