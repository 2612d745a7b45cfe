#pragma once

// The control-id lookup of a store: an open-addressed table with the control ids beside the assignments, so that a
// lookup reads one or two neighbouring slots and no assignment besides the one it answers. Kept out of the public
// headers. Stores never give an assignment up, so the table only grows.

#include "OV/QHL2/Assignment.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace OV::QHL2 {

class ControlIdTable {
public:
    // The assignment stored under the control id, or null.
    Assignment* find(uint32_t controlId) const {
        if (m_slots.empty())
            return nullptr;
        for (size_t i = slotOf(controlId);; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.assignment == nullptr)
                return nullptr;
            if (slot.controlId == controlId)
                return slot.assignment;
        }
    }

    // Enters an assignment whose control id the table does not hold yet (the store checked it).
    void add(Assignment* assignment) {
        if (2 * (m_count + 1) > m_slots.size())
            growTo(m_slots.empty() ? 16 : 2 * m_slots.size());
        place(assignment->controlId, assignment);
        ++m_count;
    }

    // Slots for count entries in all, so that adding up to that many never grows the table again.
    void reserve(size_t count) {
        if (2 * count > m_slots.size())
            growTo(std::bit_ceil(std::max<size_t>(16, 2 * count)));
    }

private:
    struct Slot {
        uint32_t controlId = 0;
        Assignment* assignment = nullptr; // null: a free slot
    };

    // Control ids differ in their class bits (the top four) and their low index bits: a multiplicative hash takes
    // both into its top bits.
    size_t slotOf(uint32_t controlId) const { return (controlId * 0x9E3779B1u) >> m_shift; }

    void place(uint32_t controlId, Assignment* assignment) {
        size_t i = slotOf(controlId);
        while (m_slots[i].assignment != nullptr)
            i = (i + 1) & m_mask;
        m_slots[i] = Slot{controlId, assignment};
    }

    // The slots, a power of two in number, entered again; a failed allocation leaves the table as it was.
    void growTo(size_t slots) {
        std::vector<Slot> bigger(slots);
        bigger.swap(m_slots);
        m_mask = m_slots.size() - 1;
        m_shift = 32 - static_cast<uint32_t>(std::countr_zero(m_slots.size()));
        for (const Slot& slot : bigger)
            if (slot.assignment != nullptr)
                place(slot.controlId, slot.assignment);
    }

    std::vector<Slot> m_slots; // a power of two in size, at most half full
    size_t m_mask = 0;
    uint32_t m_shift = 32;
    size_t m_count = 0;
};

} // namespace OV::QHL2
