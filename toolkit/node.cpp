/*
 * Appends a node to the tail of a doubly linked sibling list or takes it out again without walking
 * the list, whose two ends are kept in the owning node.
 */
#include "toolkit/glui.h"

void GLUI_Node::link_last_in(GLUI_Node* list, GLUI_Node* parent)
{
    parent_node = parent;
    // Kept apart from the parent because the two can differ; unlink needs it to mend the ends of
    // the right list.
    list_owner = list;
    prev_sibling = list->child_tail;
    next_sibling = nullptr;
    if (list->child_tail)
        list->child_tail->next_sibling = this;
    else
        list->child_head = this;
    list->child_tail = this;
}

void GLUI_Node::link_this_to_parent_last(GLUI_Node* parent) { link_last_in(parent, parent); }

void GLUI_Node::unlink(int clear_children)
{
    if (list_owner) {
        if (prev_sibling)
            prev_sibling->next_sibling = next_sibling;
        else
            list_owner->child_head = next_sibling;
        if (next_sibling)
            next_sibling->prev_sibling = prev_sibling;
        else
            list_owner->child_tail = prev_sibling;
    }
    parent_node = nullptr;
    prev_sibling = nullptr;
    next_sibling = nullptr;
    list_owner = nullptr;
    if (clear_children) {
        child_head = nullptr;
        child_tail = nullptr;
    }
}
