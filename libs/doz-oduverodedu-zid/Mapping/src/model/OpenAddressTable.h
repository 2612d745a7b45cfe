#pragma once

// The hash table behind the model's private look-ups (assignments by control id, listener runs by MIDI key, ...): one
// array of slots, a power of two in number and at most half full, probed linearly from the top bits of a
// multiplicative hash. A look-up reads one or two neighbouring slots and follows no pointer. Entries are never taken
// out, so a probe ends at the first free slot; a table that must forget entries is made again (reset).
//
// The slot type brings what is its own:
//   Key          the key type, compared with ==;
//   key()        the key of a filled slot;
//   isFree()     whether the slot holds nothing; a value-initialised slot is free;
//   hash(key)    the key times an odd constant (multiplicativeHash), an unsigned number of 32 bits or more: the
//                table takes as many of its top bits as it needs, which the multiplication mixes best.
// A look-up that misses answers with a free slot, so that a user whose free slot reads as "nothing" (a null
// assignment, an empty run) needs no test of its own.

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace OV::QHL2 {

// The key times 2^32 or 2^64 divided by the golden ratio: every bit of the key reaches the top bits of the result.
constexpr uint32_t multiplicativeHash(uint32_t key) {
    return key * 0x9E3779B1u;
}
constexpr uint64_t multiplicativeHash(uint64_t key) {
    return key * 0x9E3779B97F4A7C15ull;
}

template <class Slot>
concept OpenAddressSlot = std::default_initializable<Slot> && std::copyable<Slot> && requires(const Slot& slot) {
    { slot.key() } -> std::convertible_to<typename Slot::Key>;
    { slot.isFree() } -> std::same_as<bool>;
    { Slot::hash(slot.key()) } -> std::unsigned_integral;
};

// Slot is checked against OpenAddressSlot where the table is used, not where it is declared: a slot type nested in
// the class that holds the table is complete (its default member initialisers usable) only after that class.
template <class Slot> class OpenAddressTable {
public:
    using Key = typename Slot::Key;

    // The slot that holds key, or a free one when the table does not hold it.
    const Slot& find(const Key& key) const {
        static_assert(OpenAddressSlot<Slot>);
        static constexpr Slot nothing{};
        if (m_slots.empty())
            return nothing;
        for (size_t i = indexOf(key);; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.isFree() || slot.key() == key)
                return slot;
        }
    }

    // Enters filled (which is not free) unless the table holds its key already; whether it did. The table grows
    // when it would be more than half full; a failed allocation leaves it as it was.
    bool add(const Slot& filled) {
        static_assert(OpenAddressSlot<Slot>);
        if (m_count >= (m_mask + 1) / 2) // no slots (mask 0), or half full
            growTo(std::max(kFewestSlots, 2 * m_slots.size()));
        size_t i = indexOf(filled.key());
        for (; !m_slots[i].isFree(); i = (i + 1) & m_mask)
            if (m_slots[i].key() == filled.key())
                return false;
        m_slots[i] = filled;
        ++m_count;
        return true;
    }

    // Drops every entry and makes room for count new ones, keeping the array's memory: a table made again with as
    // many entries allocates nothing. With count 0 the table has no slots until something is added.
    void reset(size_t count) {
        m_slots.assign(slotsFor(count), Slot{});
        m_count = 0;
        takeShape();
    }

    // Room for count entries in all, the entries kept: adding up to that many never grows the table again.
    void reserve(size_t count) {
        if (2 * count > m_slots.size())
            growTo(slotsFor(count));
    }

    size_t size() const { return m_count; }
    // The number of slots: a power of two, at least twice size(), or none.
    size_t slotCount() const { return m_slots.size(); }

private:
    using Hash = decltype(Slot::hash(std::declval<const Key&>()));
    static_assert(std::numeric_limits<Hash>::digits >= 32, "the hash gives the table 32 bits or more");

    static constexpr size_t kFewestSlots = 16;

    // At least twice as many slots as entries, a power of two and never fewer than kFewestSlots; none for none.
    static size_t slotsFor(size_t count) { return count == 0 ? 0 : std::bit_ceil(std::max(kFewestSlots, 2 * count)); }

    size_t indexOf(const Key& key) const { return static_cast<size_t>(Slot::hash(key) >> m_shift); }

    void takeShape() {
        m_mask = m_slots.empty() ? 0 : m_slots.size() - 1;
        m_shift = std::numeric_limits<Hash>::digits -
                  (m_slots.empty() ? 0 : static_cast<uint32_t>(std::countr_zero(m_slots.size())));
    }

    // The slots, slots in number (a power of two), with every entry entered again; a failed allocation leaves the
    // table as it was. Out of line: the rare path stays out of the callers' code.
    [[gnu::noinline]] void growTo(size_t slots) {
        std::vector<Slot> bigger(slots);
        bigger.swap(m_slots);
        takeShape();
        for (const Slot& slot : bigger)
            if (!slot.isFree())
                place(slot);
    }

    // Enters a slot whose key the table does not hold, in the first free slot from its own.
    void place(const Slot& filled) {
        size_t i = indexOf(filled.key());
        while (!m_slots[i].isFree())
            i = (i + 1) & m_mask;
        m_slots[i] = filled;
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    uint32_t m_shift = std::numeric_limits<Hash>::digits; // never used while there are no slots
    size_t m_count = 0;
};

} // namespace OV::QHL2
