#pragma once

// The control-id lookup of a store: an open-addressed table with the control ids beside the assignments, so that a
// lookup reads one or two neighbouring slots and no assignment besides the one it answers. Kept out of the public
// headers. Stores never give an assignment up, so the table only grows.

#include "OV/QHL2/Assignment.h"

#include "OpenAddressTable.h"

#include <cstddef>
#include <cstdint>

namespace OV::QHL2 {

class ControlIdTable {
public:
    // The assignment stored under the control id, or null.
    Assignment* find(uint32_t controlId) const { return m_slots.find(controlId).assignment; }

    // Enters the assignment unless the table holds its control id already; whether it did.
    bool add(Assignment* assignment) { return m_slots.add(Slot{assignment->controlId, assignment}); }

    // Slots for count entries in all, so that adding up to that many never grows the table again.
    void reserve(size_t count) { m_slots.reserve(count); }

private:
    struct Slot {
        using Key = uint32_t;
        uint32_t controlId = 0;
        Assignment* assignment = nullptr; // null: a free slot

        uint32_t key() const { return controlId; }
        bool isFree() const { return assignment == nullptr; }
        // Control ids differ in their class bits (the top four) and their low index bits: a multiplicative hash
        // takes both into its top bits.
        static uint32_t hash(uint32_t controlId) { return multiplicativeHash(controlId); }
    };

    OpenAddressTable<Slot> m_slots;
};

} // namespace OV::QHL2
