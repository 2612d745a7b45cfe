#include "OV/HOSTING/EventList.h"

#include <new>

namespace OV::HOSTING {

namespace {
constexpr std::size_t kNodesPerChunk = 1024;
}

EventList::EventList() : m_allocator(sizeof(EventNode), kNodesPerChunk, kNodesPerChunk) {}

EventList::~EventList() = default; // the allocator frees the nodes' chunks

void EventList::add(std::int32_t kind, std::int32_t samplePosition, std::uint32_t word) {
    if (m_free == nullptr) {
        // Every free block of the allocator (one further chunk when it has none) onto the free chain.
        void* block = m_allocator.takeAll();
        if (block == nullptr) {
            if (!m_allocator.grow())
                throw std::bad_alloc();
            block = m_allocator.takeAll();
        }
        EventNode* last = nullptr;
        while (block != nullptr) {
            void* next = m_allocator.nextFree(block);
            auto* node = new (block) EventNode{};
            (last != nullptr ? last->next : m_free) = node;
            last = node;
            block = next;
        }
    }
    EventNode* node = m_free;
    m_free = node->next;
    *node = EventNode{kind, samplePosition, word, nullptr};
    if (m_tail != nullptr) {
        m_tail->next = node;
    } else {
        m_head = node;
    }
    m_tail = node;
    ++m_count;
}

void EventList::clear() {
    if (m_tail != nullptr) {
        m_tail->next = m_free;
        m_free = m_head;
    }
    m_head = nullptr;
    m_tail = nullptr;
    m_count = 0;
}

} // namespace OV::HOSTING
