#pragma once

// Linking and unlinking of nodes in a doubly linked list kept as first and last pointers; nodes have prev and next.

namespace OV::GP::DETAIL {

template <typename Node> void appendNode(Node* node, Node*& first, Node*& last) {
    node->next = nullptr;
    node->prev = last;
    if (last != nullptr)
        last->next = node;
    else
        first = node;
    last = node;
}

template <typename Node> void unlinkNode(Node* node, Node*& first, Node*& last) {
    if (node->prev != nullptr)
        node->prev->next = node->next;
    else
        first = node->next;
    if (node->next != nullptr)
        node->next->prev = node->prev;
    else
        last = node->prev;
}

} // namespace OV::GP::DETAIL
