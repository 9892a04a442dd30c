// The texts the panel formats from its state and reads back from its fields.

#include "tools/kelvanor/panel/panelformat.h"
#include "tools/kelvanor/panel/panelstate.h"

#include <gtest/gtest.h>

TEST(PanelFormat, LeadingNumberTakesOnlyADecimalAtTheStart)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12.5 km/s", 12.5}, {"  -3", -3.0}, {"+.5x", 0.5}, {"1e2", 100.0}, {"km 5", 0.0},
        {"", 0.0},          {"nan", 0.0},   {"inf", 0.0},  {"0x10", 0.0}, {"-", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.value) << c.text;
}
