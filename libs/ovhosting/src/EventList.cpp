#include "OV/HOSTING/EventList.h"

#include <new>

namespace OV::HOSTING {

namespace {
constexpr std::size_t kNodesPerChunk = 1024;
}

EventList::EventList() : m_allocator(sizeof(EventNode), kNodesPerChunk, kNodesPerChunk) {}

EventList::~EventList() {
    clear();
}

void EventList::add(std::int32_t kind, std::int32_t samplePosition, std::uint32_t word) {
    auto* node = new (m_allocator.allocate()) EventNode{kind, samplePosition, word, nullptr};
    if (m_tail != nullptr) {
        m_tail->next = node;
    } else {
        m_head = node;
    }
    m_tail = node;
    ++m_count;
}

void EventList::clear() {
    EventNode* node = m_head;
    while (node != nullptr) {
        EventNode* next = node->next;
        m_allocator.push(node);
        node = next;
    }
    m_head = nullptr;
    m_tail = nullptr;
    m_count = 0;
}

} // namespace OV::HOSTING
