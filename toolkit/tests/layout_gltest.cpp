// Packing: columns, alignment, fixed widths, separators as spacers, rollouts opening and
// closing, and controls taken out of a panel and put back.

#include "toolkit/tests/gluitest.h"

#include <gtest/gtest.h>

namespace {

using namespace gluitest;

int labelWidth(const char* s)
{
    return glutBitmapLength(GLUT_BITMAP_HELVETICA_12, reinterpret_cast<const unsigned char*>(s));
}

int bottom(const GLUI_Control* c) { return c->y_abs + c->h; }

TEST(Layout, FixedWidthKeepsAButtonNarrowerThanItsLabel)
{
    GLUI* g = newPanel();
    GLUI_Button* b = g->add_button_to_panel(g->get_main_panel(), "About", 42, recordCallback);
    b->set_w(12, 1);
    EXPECT_EQ(b->w, 12);
    b->set_name("About this program");  // renaming and re-packing keep it
    g->refresh();
    EXPECT_EQ(b->w, 12);
    b->set_w(12, 0);
    EXPECT_EQ(b->w, labelWidth("About this program") + 16);
    // A wider width than the label needs stays, fixed or not.
    b->set_w(300, 0);
    EXPECT_EQ(b->w, 300);
}

TEST(Layout, FixedWidthPanelKeepsItsWidthAndCentresItsChildren)
{
    GLUI* g = newPanel();
    GLUI_Rollout* r = g->add_rollout("Rollout", 1);
    r->set_w(180, 1);
    GLUI_Button* wide = g->add_button_to_panel(r, "b", -1, nullptr);
    wide->set_w(300, 1);
    EXPECT_EQ(r->w, 180);
    GLUI_Button* b = g->add_button_to_panel(r, "b", -1, nullptr);
    wide->set_w(60, 1);
    b->set_w(100, 1);
    b->set_alignment(GLUI_ALIGN_CENTER);
    EXPECT_EQ(r->w, 180);
    // Centred in the rollout's inner width: equal room on both sides.
    const int leftRoom = b->x_abs - r->x_abs, rightRoom = r->x_abs + r->w - (b->x_abs + b->w);
    EXPECT_LE(std::abs(leftRoom - rightRoom), 1);
    // Left alignment keeps the margin from the rollout's side.
    EXPECT_LT(wide->x_abs - r->x_abs, leftRoom);
}

TEST(Layout, ColumnsPlaceControlsSideBySide)
{
    GLUI* g = newPanel();
    GLUI_Panel* group = g->add_panel("", GLUI_PANEL_NONE);
    GLUI_Button* a = g->add_button_to_panel(group, "a", -1, nullptr);
    g->add_column_to_panel(group, 0);
    GLUI_Button* b = g->add_button_to_panel(group, "b", -1, nullptr);
    g->add_column_to_panel(group, 0);
    GLUI_Button* c = g->add_button_to_panel(group, "c", -1, nullptr);
    for (GLUI_Button* x : {a, b, c})
        x->set_w(40, 1);
    EXPECT_EQ(a->y_abs, b->y_abs);
    EXPECT_EQ(b->y_abs, c->y_abs);
    EXPECT_EQ(b->x_abs - a->x_abs, c->x_abs - b->x_abs);
    EXPECT_GE(b->x_abs, a->x_abs + a->w);
    // The group is as wide as its columns.
    EXPECT_GE(group->x_abs + group->w, c->x_abs + c->w);
    EXPECT_LT(group->w, 3 * 40 + 3 * 12);
}

TEST(Layout, SeparatorsMoveTheNextControlByTheirHeight)
{
    // The gap a separator of height h leaves is the gap without it plus h, for any h.
    GLUI* g = newPanel();
    GLUI_Panel* p = g->get_main_panel();
    GLUI_StaticText* first = g->add_statictext("first");
    GLUI_StaticText* second = g->add_statictext("second");
    const int plainGap = second->y_abs - bottom(first);
    for (int height : {20, 8, 0, -5, -12}) {
        GLUI* h = newPanel();
        GLUI_StaticText* one = h->add_statictext("first");
        h->add_separator(0, height);
        GLUI_StaticText* two = h->add_statictext("second");
        EXPECT_EQ(two->y_abs - bottom(one), plainGap + height) << height;
        // A line costs nothing more than a spacer of the same height.
        GLUI* l = newPanel();
        GLUI_StaticText* lineOne = l->add_statictext("first");
        l->add_separator(1, height);
        GLUI_StaticText* lineTwo = l->add_statictext("second");
        EXPECT_EQ(lineTwo->y_abs - bottom(lineOne), plainGap + height) << height;
    }
    EXPECT_EQ(p->count_children(0), 2);
}

TEST(Layout, ATrailingNegativeSeparatorLeavesTheLastControlInsideItsRollout)
{
    GLUI* g = newPanel();
    GLUI_Rollout* r = g->add_rollout("Rollout", 1);
    GLUI_StaticText* last = g->add_statictext_to_panel(r, "last");
    g->add_separator_to_panel(r, 0, -20);
    GLUI_Button* next = g->add_button_to_panel(g->get_main_panel(), "next", -1, nullptr);
    g->refresh();
    EXPECT_GE(r->y_abs + r->h, bottom(last));
    EXPECT_GE(next->y_abs, bottom(last));
}

TEST(Layout, RolloutsFoldTheirChildrenAwayAndTheWindowReflows)
{
    GLUI* g = newPanel();
    GLUI_Rollout* r = g->add_rollout("Rollout", 0);
    GLUI_Button* below = g->add_button_to_panel(g->get_main_panel(), "below", -1, nullptr);
    GLUI_Button* a = g->add_button_to_panel(r, "a", -1, nullptr);
    GLUI_Button* b = g->add_button_to_panel(r, "b", -1, nullptr);
    // Created closed: the children wait in the collapsed list, hidden.
    EXPECT_EQ(r->count_children(0), 0);
    EXPECT_EQ(r->count_children(1), 2);
    EXPECT_TRUE(a->hidden && b->hidden);
    const int closedHeight = r->h, closedBelow = below->y_abs, closedPanel = g->get_main_panel()->h;

    r->open();
    EXPECT_EQ(r->count_children(0), 2);
    EXPECT_EQ(r->count_children(1), 0);
    EXPECT_FALSE(a->hidden || b->hidden);
    EXPECT_GT(r->h, closedHeight + a->h + b->h);
    EXPECT_EQ(below->y_abs - closedBelow, r->h - closedHeight);
    EXPECT_EQ(g->get_main_panel()->h - closedPanel, r->h - closedHeight);
    EXPECT_GT(a->y_abs, r->y_abs);
    EXPECT_LT(bottom(b), r->y_abs + r->h);

    r->close();
    EXPECT_EQ(r->h, closedHeight);
    EXPECT_EQ(below->y_abs, closedBelow);
    EXPECT_TRUE(a->hidden && b->hidden);

    // The title bar opens and closes it.
    clickIn(g, r, 20, 5);
    EXPECT_TRUE(r->is_open);
    clickIn(g, r, 20, 5);
    EXPECT_FALSE(r->is_open);
    // A click below the title bar of an open rollout does not close it.
    r->open();
    clickIn(g, r, 2, r->h - 2);
    EXPECT_TRUE(r->is_open);
}

TEST(Layout, ControlsAddedToAClosedRolloutAppearWhenItOpens)
{
    GLUI* g = newPanel();
    GLUI_Rollout* outer = g->add_rollout("outer", 0);
    GLUI_Rollout* inner = g->add_rollout_to_panel(outer, "inner", 0);
    GLUI_Button* deep = g->add_button_to_panel(inner, "deep", -1, nullptr);
    outer->open();
    EXPECT_FALSE(inner->hidden);
    EXPECT_TRUE(deep->hidden);  // inner is still closed
    inner->open();
    EXPECT_FALSE(deep->hidden);
    outer->close();
    EXPECT_TRUE(inner->hidden && deep->hidden);
    outer->open();
    EXPECT_FALSE(deep->hidden);  // inner kept its state
}

TEST(Layout, RemovingAndReinsertingKeepsARolloutsChildren)
{
    GLUI* g = newPanel();
    GLUI_Panel* main = g->get_main_panel();
    g->add_statictext("top");
    g->add_separator(0, 0);
    GLUI_Rollout* r1 = g->add_rollout("one", 0);
    g->add_separator(0, 0);
    GLUI_Rollout* r2 = g->add_rollout("two", 1);
    GLUI_Button* inClosed = g->add_button_to_panel(r1, "in one", -1, nullptr);
    GLUI_Button* inOpen = g->add_button_to_panel(r2, "in two", -1, nullptr);
    ASSERT_EQ(main->count_children(0), 5);

    // No child at index 5, and a control that is not a child: nothing changes.
    EXPECT_EQ(g->remove_control_at(main, 5, 1), 0);
    EXPECT_EQ(g->remove_control_at(main, -1, 1), 0);
    EXPECT_EQ(g->remove_control(main, inClosed, 1), 0);
    EXPECT_EQ(main->count_children(0), 5);

    // Take out everything after the top text, as a re-layout does.
    std::vector<GLUI_Control*> removed;
    while (main->count_children(0) > 1) {
        GLUI_Control* c = static_cast<GLUI_Control*>(main->first_child()->next());
        EXPECT_EQ(g->remove_control_at(main, 1, 0), 1);
        removed.push_back(c);
    }
    EXPECT_EQ(r1->parent(), nullptr);
    EXPECT_EQ(r1->count_children(1), 1);  // children stay with the removed rollout
    EXPECT_EQ(r2->count_children(0), 1);
    g->refresh();
    const int emptyHeight = main->h;

    // Back in the other order, with fresh spacers; the old ones are not needed.
    delete removed[0];
    delete removed[2];
    g->add_separator(0, 0);
    EXPECT_EQ(g->add_control(main, r2, 1), 1);
    g->add_separator(0, 0);
    EXPECT_EQ(g->add_control(main, r1, 1), 1);
    EXPECT_EQ(main->count_children(0), 5);
    EXPECT_EQ(static_cast<GLUI_Control*>(main->last_child()), r1);
    EXPECT_GT(main->h, emptyHeight);
    EXPECT_LT(r2->y_abs, r1->y_abs);
    EXPECT_EQ(r1->count_children(1), 1);
    EXPECT_TRUE(inClosed->hidden);
    EXPECT_FALSE(inOpen->hidden);
    EXPECT_GT(inOpen->y_abs, r2->y_abs);

    r1->open();
    EXPECT_FALSE(inClosed->hidden);
    EXPECT_EQ(inClosed->parent(), r1);
    EXPECT_GT(inClosed->y_abs, r1->y_abs);
    EXPECT_LT(bottom(inClosed), r1->y_abs + r1->h);
}

TEST(Layout, RemovingTheFocusedFieldTakesTheFocusAway)
{
    GLUI* g = newPanel();
    GLUI_String text = "";
    GLUI_Panel* group = g->add_panel("", GLUI_PANEL_NONE);
    GLUI_EditText* e = g->add_edittext_to_panel(group, "name:", GLUI_EDITTEXT_TEXT, text, 5, recordCallback);
    clickIn(g, e, e->w - 5, 5);
    ASSERT_EQ(g->active_control, e);
    type(g, "x");
    EXPECT_EQ(g->remove_control(g->get_main_panel(), group, 1), 1);
    EXPECT_EQ(g->active_control, nullptr);
    EXPECT_STREQ(text, "x");
    EXPECT_EQ(calls(), std::vector<int>{5});
    delete group;
}

}  // namespace
