#pragma once

// The orders and lookups behind IMapAssignmentStorage, kept out of the public headers: flat arrays of the stored
// assignments and an open-addressed control-id table, all in one allocation, each kept in order as assignments come
// in. Pages and templates are built one assignment at a time, so adding one costs a few binary searches and short
// moves; a store allocates only when it grows (doubling), and a template of many small pages holds one block per
// page instead of one per order, which building, reading and dropping templates all feel.

#include "OV/QHL2/Assignment.h"
#include "OV/QHL2/AssignmentMap.h"

#include "MidiListenerIndex.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace OV::QHL2 {

class AssignmentStore {
public:
    AssignmentStore() = default;
    ~AssignmentStore() {
        // In address order, the next ones fetched while one is destroyed: a dropped template is seldom in the cache.
        // The first few are asked for together, before any is destroyed.
        Assignment* const* all = m_memoryOrder;
        for (size_t i = 0; i < std::min(m_size, kDestroyAhead); ++i)
            prefetchObject(all[i]);
        for (size_t i = 0; i < m_size; ++i) {
            if (i + kDestroyAhead < m_size)
                prefetchObject(all[i + kDestroyAhead]);
            delete all[i];
        }
    }
    AssignmentStore(const AssignmentStore&) = delete;
    AssignmentStore& operator=(const AssignmentStore&) = delete;

    size_t size() const { return m_size; }
    // The assignments in id order: the id lookup, and walks over all of them, read this flat array.
    std::span<Assignment* const> inIdOrder() const { return {m_idOrder, m_size}; }
    // In memory order: walks whose order nobody sees (offering a MIDI word to every assignment) read the objects
    // front to back, which the processor's prefetching follows.
    std::span<Assignment* const> inMemoryOrder() const { return {m_memoryOrder, m_size}; }
    // The control ids with their assignments in ascending control-id order: walks over a range of controls read one
    // flat array instead of visiting every assignment.
    std::span<const ControlEntry> inControlOrder() const { return {m_controlOrder, m_size}; }
    // In ascending section order, equal sections in the order they came in.
    std::span<Assignment* const> inSectionOrder() const { return {m_sectionOrder, m_size}; }

    // Which assignments listen to which MIDI words; current at the key generation of its map (see
    // IMapAssignmentStorage::offerMidiToListeners).
    MidiListenerIndex listeners;

    Assignment* findById(std::string_view id) const {
        const uint64_t prefix = idPrefix(id);
        const size_t found = idIndex(id, prefix);
        return found < m_size && m_idPrefixes[found] == prefix && m_idOrder[found]->id == id ? m_idOrder[found]
                                                                                             : nullptr;
    }

    // findById for each id of the batch whose place in found (one place per id) is still null; places that hold an
    // assignment stay. The batch comes in the id order, so each id is searched for from where the one before it was
    // found, in steps that double (a few comparisons when the ids lie close together, a binary search's when not).
    void findEachById(const IdsInStoreOrder& batch, std::span<Assignment*> found) const {
        size_t at = 0;
        const IdsInStoreOrder::Wanted* previous = nullptr;
        for (const IdsInStoreOrder::Wanted& wanted : batch.m_order) {
            if (found[wanted.index] != nullptr)
                continue;
            // The same id again (adjacent in the order): the same answer.
            if (previous != nullptr && batch.same(*previous, wanted)) {
                found[wanted.index] = found[previous->index];
                continue;
            }
            previous = &wanted;
            const std::string_view id = batch.m_ids[wanted.index];
            const auto before = [&](size_t i) {
                return m_idPrefixes[i] != wanted.prefix ? m_idPrefixes[i] < wanted.prefix : m_idOrder[i]->id < id;
            };
            size_t low = at;
            size_t high = at;
            for (size_t step = 1; high < m_size && before(high); step *= 2) {
                low = high + 1;
                high += step;
            }
            high = std::min(high, m_size);
            while (low < high) {
                const size_t middle = low + (high - low) / 2;
                if (before(middle))
                    low = middle + 1;
                else
                    high = middle;
            }
            at = low;
            if (at == m_size)
                return;
            if (m_idPrefixes[at] == wanted.prefix && m_idOrder[at]->id == id)
                found[wanted.index] = m_idOrder[at];
        }
    }

    // The assignment stored under the control id, or null: one or two neighbouring slots are read, and no
    // assignment besides the one found.
    Assignment* findByControlId(uint32_t controlId) const {
        if (m_slots == nullptr)
            return nullptr;
        for (size_t i = slotOf(controlId);; i = (i + 1) & m_slotMask) {
            const Slot& slot = m_slots[i];
            if (slot.assignment == nullptr)
                return nullptr;
            if (slot.controlId == controlId)
                return slot.assignment;
        }
    }

    // Takes the assignment and enters it at its place in every order, unless its id or its control id is stored
    // already: then it is destroyed and null comes back.
    Assignment* add(std::unique_ptr<Assignment> assignment) {
        const uint64_t prefix = idPrefix(assignment->id);
        const size_t byId = idIndex(assignment->id, prefix);
        if ((byId < m_size && m_idPrefixes[byId] == prefix && m_idOrder[byId]->id == assignment->id) ||
            findByControlId(assignment->controlId) != nullptr)
            return nullptr;
        if (m_size == m_capacity)
            growTo(std::max<size_t>(kSmallestCapacity, 2 * m_capacity)); // a failure leaves the store as it was
        // Nothing below allocates or throws: every array has room for one more.
        Assignment* const added = assignment.release();
        place(added->controlId, added);
        insertAt(m_idOrder, byId, added);
        insertAt(m_idPrefixes, byId, prefix);
        // Builders allocate and number their controls mostly in ascending order, and a page holds one section: the
        // new one usually goes last, which one comparison with the last entry tells before any search.
        Assignment** const memoryEnd = m_memoryOrder + m_size;
        if (m_size == 0 || std::less<>()(memoryEnd[-1], added))
            m_memoryOrder[m_size] = added;
        else
            insertAt(m_memoryOrder, std::lower_bound(m_memoryOrder, memoryEnd, added, std::less<>()) - m_memoryOrder,
                     added);
        const ControlEntry entry{added->controlId, added};
        if (m_size == 0 || m_controlOrder[m_size - 1].controlId < added->controlId)
            m_controlOrder[m_size] = entry;
        else
            insertAt(
                m_controlOrder,
                std::lower_bound(m_controlOrder, m_controlOrder + m_size, added->controlId,
                                 [](const ControlEntry& e, uint32_t controlId) { return e.controlId < controlId; }) -
                    m_controlOrder,
                entry);
        if (m_size == 0 || !(added->section < m_sectionOrder[m_size - 1]->section))
            m_sectionOrder[m_size] = added;
        else
            insertAt(m_sectionOrder, sectionEnd(added->section), added);
        ++m_size;
        return added;
    }

    // Asks the processor for the array that destroying the store reads first (see ~AssignmentStore).
    void prefetchForRelease() const { __builtin_prefetch(m_memoryOrder); }

    // Room for count assignments in all: a builder that knows how many it stores grows nothing on the way.
    void reserve(size_t count) {
        if (count > m_capacity)
            growTo(count);
    }

    // The assignments of one section, in the order they came in.
    std::span<Assignment* const> ofSection(int32_t section) const {
        Assignment* const* begin = std::lower_bound(m_sectionOrder, m_sectionOrder + m_size, section,
                                                    [](const Assignment* a, int32_t s) { return a->section < s; });
        return {begin, m_sectionOrder + sectionEnd(section)};
    }

    // Gives a stored assignment another section. One that stays between its neighbours in section order keeps its
    // place; any other moves behind the assignments that have the new section already.
    void setSection(Assignment* assignment, int32_t section) {
        Assignment** end = m_sectionOrder + m_size;
        Assignment** at = std::find(m_sectionOrder, end, assignment);
        assignment->section = section;
        if (at == end)
            return;
        const bool afterPrevious = at == m_sectionOrder || !(section < (*(at - 1))->section);
        const bool beforeNext = at + 1 == end || !((*(at + 1))->section < section);
        if (afterPrevious && beforeNext)
            return;
        std::copy(at + 1, end, at);
        --m_size;
        const size_t place = sectionEnd(section);
        insertAt(m_sectionOrder, place, assignment);
        ++m_size;
    }

private:
    struct Slot {
        uint32_t controlId;
        Assignment* assignment; // null: a free slot
    };

    // The arrays of a store that has taken anything have room for at least this many.
    static constexpr size_t kSmallestCapacity = 8;
    // How far ahead of the one destroyed the destructor fetches assignments.
    static constexpr size_t kDestroyAhead = 4;

    static void prefetchObject(const Assignment* assignment) {
        const char* bytes = reinterpret_cast<const char*>(assignment);
        for (size_t offset = 0; offset < sizeof(Assignment); offset += 64)
            __builtin_prefetch(bytes + offset);
    }

    // Moves the entries from index on one place up (there is room for one more) and puts value at index.
    template <class T> void insertAt(T* array, size_t index, T value) {
        std::copy_backward(array + index, array + m_size, array + m_size + 1);
        array[index] = value;
    }

    // Control ids differ in their class bits (the top four) and their low index bits: a multiplicative hash takes
    // both into its top bits.
    size_t slotOf(uint32_t controlId) const { return (controlId * 0x9E3779B1u) >> m_slotShift; }

    void place(uint32_t controlId, Assignment* assignment) {
        size_t i = slotOf(controlId);
        while (m_slots[i].assignment != nullptr)
            i = (i + 1) & m_slotMask;
        m_slots[i] = Slot{controlId, assignment};
    }

    // The next count entries of type T in a block (every type here has the alignment of the ones before it).
    template <class T> static T* carve(std::byte*& next, size_t count) {
        static_assert(alignof(T) <= alignof(Slot));
        T* const array = reinterpret_cast<T*>(next);
        next += count * sizeof(T);
        return array;
    }

    // One block with room for capacity assignments in every order and a control-id table at most half full; the
    // stored entries move over. A failed allocation leaves the store as it was.
    void growTo(size_t capacity) {
        const size_t slots = std::bit_ceil(std::max<size_t>(16, 2 * capacity));
        const size_t bytes =
            slots * sizeof(Slot) + capacity * (sizeof(ControlEntry) + 4 * sizeof(Assignment*) + sizeof(uint64_t));
        std::unique_ptr<std::byte[]> block = std::make_unique_for_overwrite<std::byte[]>(bytes);
        std::byte* next = block.get();
        Slot* const newSlots = carve<Slot>(next, slots);
        ControlEntry* const controlOrder = carve<ControlEntry>(next, capacity);
        uint64_t* const idPrefixes = carve<uint64_t>(next, capacity);
        Assignment** const idOrder = carve<Assignment*>(next, capacity);
        Assignment** const memoryOrder = carve<Assignment*>(next, capacity);
        Assignment** const sectionOrder = carve<Assignment*>(next, capacity);
        std::uninitialized_fill_n(newSlots, slots, Slot{0, nullptr});
        std::uninitialized_copy_n(m_controlOrder, m_size, controlOrder);
        std::uninitialized_copy_n(m_idPrefixes, m_size, idPrefixes);
        std::uninitialized_copy_n(m_idOrder, m_size, idOrder);
        std::uninitialized_copy_n(m_memoryOrder, m_size, memoryOrder);
        std::uninitialized_copy_n(m_sectionOrder, m_size, sectionOrder);

        m_block = std::move(block);
        m_slots = newSlots;
        m_slotMask = slots - 1;
        m_slotShift = 32 - static_cast<uint32_t>(std::countr_zero(slots));
        m_controlOrder = controlOrder;
        m_idPrefixes = idPrefixes;
        m_idOrder = idOrder;
        m_memoryOrder = memoryOrder;
        m_sectionOrder = sectionOrder;
        m_capacity = capacity;
        for (size_t i = 0; i < m_size; ++i)
            place(m_controlOrder[i].controlId, m_controlOrder[i].assignment);
    }

public:
    // The first eight characters, the first in the top byte and missing ones zero. Two ids whose numbers differ
    // are ordered as their numbers are (characters compare as unsigned bytes, as the strings compare them); equal
    // numbers leave the order to the whole ids.
    static uint64_t idPrefix(std::string_view id) {
        unsigned char bytes[8] = {};
        std::memcpy(bytes, id.data(), std::min<size_t>(id.size(), sizeof bytes));
        uint64_t prefix = 0;
        std::memcpy(&prefix, bytes, sizeof prefix);
        return std::endian::native == std::endian::big ? prefix : __builtin_bswap64(prefix);
    }

private:
    // The index of the first stored id that is not less than id (whose idPrefix is prefix). Beside each id the
    // prefix array holds its idPrefix: most steps end at these numbers without reading the assignment and its id.
    size_t idIndex(std::string_view id, uint64_t prefix) const {
        size_t first = 0;
        size_t count = m_size;
        while (count > 0) {
            const size_t half = count / 2;
            const size_t middle = first + half;
            const uint64_t stored = m_idPrefixes[middle];
            if (stored != prefix ? stored < prefix : m_idOrder[middle]->id < id) {
                first = middle + 1;
                count -= half + 1;
            } else {
                count = half;
            }
        }
        return first;
    }

    // The index behind the last assignment of the section in section order.
    size_t sectionEnd(int32_t section) const {
        return std::upper_bound(m_sectionOrder, m_sectionOrder + m_size, section,
                                [](int32_t s, const Assignment* a) { return s < a->section; }) -
               m_sectionOrder;
    }

    // Every array below lies in the block; the store owns the assignments (each listed once in every order).
    std::unique_ptr<std::byte[]> m_block;
    Slot* m_slots = nullptr; // a power of two in number
    size_t m_slotMask = 0;
    uint32_t m_slotShift = 32;
    ControlEntry* m_controlOrder = nullptr;
    uint64_t* m_idPrefixes = nullptr;
    Assignment** m_idOrder = nullptr;
    Assignment** m_memoryOrder = nullptr;
    Assignment** m_sectionOrder = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

} // namespace OV::QHL2
