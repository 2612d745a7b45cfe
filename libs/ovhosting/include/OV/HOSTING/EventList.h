#pragma once

// The input events of one block: a singly linked list in the order they were added. Its nodes come from a block
// allocator of its own, in chunks; cleared nodes wait on the list's free chain for the next block, so that filling
// and clearing the list take no lock, no atomic operation and no allocation once the allocator has grown.

#include "OV/GP/BlockAllocator.h"

#include <cstdint>

namespace OV::HOSTING {

// Event kinds.
inline constexpr std::int32_t kEventMidi = 1;
inline constexpr std::int32_t kEventParameter = 3; // midiWord holds the parameter id, value its value

struct EventNode {
    std::int32_t kind = kEventMidi;
    std::int32_t samplePosition = 0; // inside the block
    // Bits 28-31 message type (2 channel message, 1 system message), 16-23 status, 8-15 data 1, 0-7 data 2.
    std::uint32_t midiWord = 0;
    EventNode* next = nullptr;
    float value = 0.0f;  // a parameter event's value
    float detune = 0.0f; // a note's tuning in cents
};

// The MIDI word of a short message.
constexpr std::uint32_t midiWord(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    const std::uint32_t type = status < 0xF0 ? 2 : 1;
    return type << 28 | std::uint32_t(status) << 16 | std::uint32_t(data1) << 8 | data2;
}

class EventList {
public:
    EventList();
    ~EventList();
    EventList(const EventList&) = delete;
    EventList& operator=(const EventList&) = delete;

    // Appends an event; std::bad_alloc when the allocator cannot grow.
    void add(std::int32_t kind, std::int32_t samplePosition, std::uint32_t word) {
        if (m_free == nullptr)
            refill();
        EventNode* node = m_free;
        m_free = node->next;
        *node = EventNode{kind, samplePosition, word, nullptr};
        (m_tail != nullptr ? m_tail->next : m_head) = node;
        m_tail = node;
        ++m_count;
    }
    void addMidi(std::int32_t samplePosition, std::uint32_t word) { add(kEventMidi, samplePosition, word); }
    void addParameter(std::int32_t samplePosition, std::uint32_t id, float value) {
        add(kEventParameter, samplePosition, id);
        m_tail->value = value;
    }
    // Returns every node to the free chain and empties the list.
    void clear();

    const EventNode* head() const { return m_head; }
    std::uint32_t count() const { return m_count; }

private:
    // Moves the allocator's free blocks (one further chunk when it has none) onto the free chain.
    void refill();

    OV::GP::DA::BlockAllocator m_allocator;
    EventNode* m_head = nullptr;
    EventNode* m_tail = nullptr;
    std::uint32_t m_count = 0;
    EventNode* m_free = nullptr;
};

} // namespace OV::HOSTING
