#pragma once

// The LED plan of a groove-box handler: the units of its LED pass (one button, pad or ring each) with the
// assignments each unit reads, worked out once per template layout and handler state. After a control event only
// the units whose assignments moved are computed again; the whole pass stays for every other change.

#include "OV/QHL2/Assignment.h"
#include "OV/QHL2/BrakkaMaps.h"
#include "OV/QHL2/LEDInterface.h"

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace OV::QHL2::Groove {

class LedPlan {
public:
    // What the units were worked out for: the template (its layout generation answers for its lookups), the LED
    // buffer and the family's handler state (shift, display mode, options) that decides which units there are.
    struct Key {
        GrooveMap* map = nullptr;
        uint64_t layout = 0;
        const Interfaces::LEDs* leds = nullptr;
        uint32_t state = 0;
        bool operator==(const Key&) const = default;
    };
    static Key keyOf(GrooveMap* map, const Interfaces::LEDs& leds, uint32_t state) {
        return {map, map == nullptr ? 0 : map->layoutGeneration(), &leds, state};
    }

    struct Unit {
        uint16_t kind = 0;  // the family's kind of unit; the units of one kind stand together, kinds ascending
        uint32_t index = 0; // the family's number of it: button, pad or ring
        uint32_t led = 0;   // its LED, where the family keeps one
        const Assignment* assignment = nullptr;
        const Assignment* other = nullptr;
    };

    // Whether the units hold for the current template (the one they were made for, not a later one at its
    // address), the buffer and the state.
    bool isFor(const ControllerMap* map, const Interfaces::LEDs& leds, uint32_t state) const {
        return m_built && map != nullptr && m_key.map == map && !m_mapLifetime.expired() &&
               m_key == keyOf(m_key.map, leds, state);
    }
    const Key& key() const { return m_key; }
    // Forgets the units; the plan is for nothing until finish().
    void start(const Key& key);
    // Appends a unit that reads its assignment and other, and their LED children. The unit is computed again when one
    // of them moved or an event of the control of its assignment or of other came.
    void add(const Unit& unit);
    // The last unit also reads a (and its LED children).
    void alsoReads(const Assignment* a);
    void finish();

    // Enters a control event in the journal of the plan's template while that is the current one (otherwise the
    // next pass is a whole one).
    void noteControlEvent(const ControllerMap* current, uint32_t controlId) {
        if (m_built && current != nullptr && m_key.map == current && !m_mapLifetime.expired())
            m_key.map->valueJournal().recordControl(controlId);
    }

    // The units of one kind, in the order they were added.
    std::span<const Unit> unitsOf(uint16_t kind) const;

    // The whole pass of one kind of units, each through compute(unit); true when one reported a change.
    template <class Compute> bool computeKind(uint16_t kind, Compute compute) {
        bool changed = false;
        const std::span<const Unit> units = unitsOf(kind);
        const size_t first = static_cast<size_t>(units.data() - m_units.data());
        for (size_t i = 0; i < units.size(); ++i)
            changed |= computeOne(first + i, compute);
        return changed;
    }

    // The partial pass: in the plan's order, every unit that reads one of the moved assignments and every unit that
    // reported a change when last computed. The whole pass reports such a unit's change again where it writes an LED
    // that the pass wrote before it, or where an LED write reports a change without one; so does this pass.
    template <class Compute> bool computeMoved(std::span<const ValueJournal::Entry> moved, Compute compute) {
        markReaders(moved);
        bool changed = false;
        for (size_t word = 0; word < m_bits.size(); word += 2) {
            uint64_t bits = m_bits[word] | m_bits[word + 1];
            m_bits[word] = 0;
            while (bits != 0) {
                const size_t position = word / 2 * 64 + static_cast<size_t>(std::countr_zero(bits));
                bits &= bits - 1;
                changed |= computeOne(position, compute);
            }
        }
        return changed;
    }

private:
    // Computes a unit and keeps whether it reported a change.
    template <class Compute> bool computeOne(size_t position, Compute& compute) {
        const bool changed = compute(m_units[position]);
        const uint64_t mask = uint64_t{1} << (position % 64);
        uint64_t& reported = m_bits[position / 64 * 2 + 1];
        reported = changed ? reported | mask : reported & ~mask;
        return changed;
    }

    // What a unit reads, as one key: an assignment by its address, a control by its id (odd, so that it never equals
    // an address).
    static uintptr_t keyOf(const Assignment* a) {
        static_assert(alignof(Assignment) % 2 == 0);
        return reinterpret_cast<uintptr_t>(a);
    }
    static uintptr_t keyOfControl(uint32_t controlId) { return uintptr_t{controlId} << 1 | 1; }
    struct Read {
        uintptr_t key;
        uint32_t unit;
    };
    // A key of the reader table with its readers, units[first, first + count); key 0 is a free slot.
    struct Slot {
        uintptr_t key = 0;
        uint32_t first = 0;
        uint32_t count = 0;
    };

    // a and its LED children, and the control of a.
    void addReader(const Assignment* a, uint32_t unit);
    void markReaders(std::span<const ValueJournal::Entry> moved);
    void markReadersOf(uintptr_t key);
    size_t slotOf(uintptr_t key) const {
        return static_cast<size_t>(key * 0x9E3779B97F4A7C15ull >> m_slotShift) & (m_slots.size() - 1);
    }
    // A position in the filter of keys: a key that is read by no unit (most moved assignments are on pages that are
    // not current) is mostly turned away by its bit, in a few cache lines, before the table is probed.
    static size_t filterBit(uintptr_t key) { return static_cast<size_t>(key * 0xC2B2AE3D27D4EB4Full >> 52); }

    Key m_key;
    std::weak_ptr<const int> m_mapLifetime;
    bool m_built = false;
    std::vector<Unit> m_units;
    std::vector<Read> m_reads; // while the plan is made
    // The readers by key: an open-addressed table (linear probing, at most half full) into the units of each key.
    std::array<uint64_t, 64> m_filter{}; // filterBit of every key
    std::vector<Slot> m_slots;
    uint32_t m_slotShift = 63;
    std::vector<uint32_t> m_readerUnits;
    // Two words per 64 units, side by side: read a moved assignment; reported a change when last computed.
    std::vector<uint64_t> m_bits;
};

} // namespace OV::QHL2::Groove
