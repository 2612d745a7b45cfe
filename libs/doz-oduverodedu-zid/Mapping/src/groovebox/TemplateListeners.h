#pragma once

// Which assignments of a whole groove-box template (its own store and every page of every collection) a MIDI word
// can concern, in one index: the template's own output reaches the same control on many pages, and one look-up
// replaces one per page. Beside it, the template's answer for every control id its assignments hold, so that an
// event finds its assignment in one probe instead of one look-up per store. Both are made again when the layout or
// a listener key moves; the template makes them in processMidiInput, which runs under the handler's writer lock, so
// no look-up reads them while they change. Kept out of the public headers.

#include "OV/QHL2/AssignmentMapColl.h"

#include "../model/MidiListenerIndex.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace OV::QHL2 {

class TemplateListeners {
public:
    // The index answers as long as the template's layout generation is the one it was built at (so the stores are
    // the same ones) and so is the key generation that every store advances with its own.
    bool isCurrent(uint64_t layoutGeneration, uint64_t keyGeneration) const {
        return m_built && layoutGeneration == m_layoutGeneration && keyGeneration == m_keyGeneration;
    }

    // consulted(a): whether the template's look-ups answer a for its control id; lookUp(controlId): the template's
    // look-up through its stores. Both depend on the layout generation alone.
    template <class Consulted, class LookUp>
    void rebuild(uint64_t layoutGeneration, uint64_t keyGeneration, const IMapAssignmentStorage& own,
                 std::span<const std::unique_ptr<AssignmentMapCollBase>> collections, Consulted consulted,
                 LookUp lookUp) {
        m_built = false;
        m_all.clear();
        const auto take = [&](const IMapAssignmentStorage& store) {
            const std::span<Assignment* const> stored = store.assignmentsUnordered();
            m_all.insert(m_all.end(), stored.begin(), stored.end());
        };
        take(own);
        for (const auto& collection : collections)
            for (size_t p = 0; p < collection->pageCount(); ++p)
                take(*collection->getPage(p));
        // The consulted ones first, also among the listeners of a word: the template stops asking whether a changed
        // listener is consulted once one was.
        const auto others =
            std::stable_partition(m_all.begin(), m_all.end(), [&](const Assignment* a) { return consulted(*a); });
        const std::span<const Assignment* const> found(m_all.begin(), others);
        m_index.rebuild(m_all);
        m_consulted.assign(std::bit_ceil(2 * found.size() + 2), nullptr);
        for (const Assignment* a : found)
            m_consulted[slotOf(a)] = a;
        // Every control id that an assignment holds, with the look-up's answer; any other id finds nothing.
        m_controls.assign(std::bit_ceil(2 * m_all.size() + 2), ControlSlot{});
        for (const Assignment* a : m_all) {
            ControlSlot& slot = controlSlotOf(a->controlId);
            if (!slot.used)
                slot = ControlSlot{a->controlId, true, lookUp(a->controlId)};
        }
        m_layoutGeneration = layoutGeneration;
        m_keyGeneration = keyGeneration;
        m_built = true;
    }

    // The template's look-up answer for the control id into found, while the layout is the one the table was made
    // at; false (found untouched) otherwise.
    bool findControl(uint64_t layoutGeneration, uint32_t controlId, Assignment*& found) const {
        if (!m_built || layoutGeneration != m_layoutGeneration)
            return false;
        const ControlSlot& slot = controlSlotOf(controlId);
        found = slot.used ? slot.assignment : nullptr;
        return true;
    }

    const MidiListenerIndex& index() const { return m_index; }
    // Whether the template's look-ups answered a for its control id when the index was built.
    bool isConsulted(const Assignment* a) const {
        const size_t mask = m_consulted.size() - 1;
        for (size_t i = hashOf(a) & mask;; i = (i + 1) & mask) {
            if (m_consulted[i] == a)
                return true;
            if (m_consulted[i] == nullptr)
                return false;
        }
    }

private:
    struct ControlSlot {
        uint32_t controlId = 0;
        bool used = false;
        Assignment* assignment = nullptr;
    };

    static size_t hashOf(const Assignment* a) {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(a) >> 4) * 0x9E3779B97F4A7C15ull >> 32);
    }
    // The free slot of a in the consulted table (open addressing; the table is never more than half full).
    size_t slotOf(const Assignment* a) const {
        const size_t mask = m_consulted.size() - 1;
        size_t i = hashOf(a) & mask;
        while (m_consulted[i] != nullptr)
            i = (i + 1) & mask;
        return i;
    }

    // The slot of the control id: its own, or the free one where it would go (open addressing; the table is never
    // more than half full).
    template <class Self> static auto& controlSlotIn(Self& self, uint32_t controlId) {
        const size_t mask = self.m_controls.size() - 1;
        size_t i = static_cast<size_t>((controlId * 0x9E3779B1u) >> 16) & mask;
        while (self.m_controls[i].used && self.m_controls[i].controlId != controlId)
            i = (i + 1) & mask;
        return self.m_controls[i];
    }
    ControlSlot& controlSlotOf(uint32_t controlId) { return controlSlotIn(*this, controlId); }
    const ControlSlot& controlSlotOf(uint32_t controlId) const { return controlSlotIn(*this, controlId); }

    MidiListenerIndex m_index;
    std::vector<Assignment*> m_all;
    std::vector<const Assignment*> m_consulted; // hash table by address, empty slots null
    std::vector<ControlSlot> m_controls;        // hash table by control id
    uint64_t m_layoutGeneration = 0;
    uint64_t m_keyGeneration = 0;
    bool m_built = false;
};

} // namespace OV::QHL2
