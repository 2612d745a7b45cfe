/*
 * Hands out event nodes from chunked storage and recycles them. When refill runs, raw blocks
 * become nodes on the free list; clear gives used nodes back without releasing memory.
 */
#include "OV/HOSTING/EventList.h"

#include <new>

namespace OV::HOSTING {

namespace {
constexpr std::size_t kNodesPerChunk = 1024;
}

EventList::EventList() : m_allocator(sizeof(EventNode), kNodesPerChunk, kNodesPerChunk) {}

EventList::~EventList() = default; // the allocator frees the nodes' chunks

void EventList::refill() {
    void* block = m_allocator.takeAll();
    if (block == nullptr) {
        if (!m_allocator.grow())
            throw std::bad_alloc();
        block = m_allocator.takeAll();
    }
    EventNode* last = nullptr;
    while (block != nullptr) {
        // Read the link before the node is built over the same block.
        void* next = m_allocator.nextFree(block);
        auto* node = new (block) EventNode{};
        (last != nullptr ? last->next : m_free) = node;
        last = node;
        block = next;
    }
}

void EventList::clear() {
    if (m_tail != nullptr) {
        // Splicing whole lists takes the same time for any event count.
        m_tail->next = m_free;
        m_free = m_head;
    }
    m_head = nullptr;
    m_tail = nullptr;
    m_count = 0;
}

} // namespace OV::HOSTING
