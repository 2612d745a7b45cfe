#pragma once

// Which assignments of a whole groove-box template (its own store and every page of every collection) a MIDI word
// can concern, in one index: the template's own output reaches the same control on many pages, and one look-up
// replaces one per page. Beside it, the template's answer for every control id its assignments hold, so that an
// event finds its assignment in one probe instead of one look-up per store. Both are made again when the layout or
// a listener key moves; the template makes them in processMidiInput, which runs under the handler's writer lock, so
// no look-up reads them while they change. Kept out of the public headers.

#include "OV/QHL2/AssignmentMapColl.h"

#include "../model/MidiListenerIndex.h"
#include "../model/OpenAddressTable.h"

#include <algorithm>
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
        m_consulted.reset(found.size());
        for (const Assignment* a : found)
            m_consulted.add(ConsultedSlot{a});
        // Every control id that an assignment holds, with the look-up's answer; any other id finds nothing.
        m_controls.reset(m_all.size());
        for (const Assignment* a : m_all)
            if (m_controls.find(a->controlId).isFree())
                m_controls.add(ControlSlot{a->controlId, true, lookUp(a->controlId)});
        m_layoutGeneration = layoutGeneration;
        m_keyGeneration = keyGeneration;
        m_built = true;
    }

    // The template's look-up answer for the control id into found, while the layout is the one the table was made
    // at; false (found untouched) otherwise.
    bool findControl(uint64_t layoutGeneration, uint32_t controlId, Assignment*& found) const {
        if (!m_built || layoutGeneration != m_layoutGeneration)
            return false;
        found = m_controls.find(controlId).assignment; // null in a free slot
        return true;
    }

    const MidiListenerIndex& index() const { return m_index; }
    // Whether the template's look-ups answered a for its control id when the index was built.
    bool isConsulted(const Assignment* a) const { return !m_consulted.find(a).isFree(); }

private:
    struct ConsultedSlot {
        using Key = const Assignment*;
        const Assignment* assignment = nullptr; // null: a free slot

        const Assignment* key() const { return assignment; }
        bool isFree() const { return assignment == nullptr; }
        // Assignments live on the heap, 16-byte aligned: the low four bits of their addresses are always the same.
        static uint64_t hash(const Assignment* a) {
            return multiplicativeHash(uint64_t(reinterpret_cast<uintptr_t>(a) >> 4));
        }
    };
    struct ControlSlot {
        using Key = uint32_t;
        uint32_t controlId = 0;
        bool used = false; // false: a free slot (a control whose look-up finds nothing has a null assignment)
        Assignment* assignment = nullptr;

        uint32_t key() const { return controlId; }
        bool isFree() const { return !used; }
        static uint32_t hash(uint32_t controlId) { return multiplicativeHash(controlId); }
    };

    MidiListenerIndex m_index;
    std::vector<Assignment*> m_all;
    OpenAddressTable<ConsultedSlot> m_consulted; // by address
    OpenAddressTable<ControlSlot> m_controls;    // by control id
    uint64_t m_layoutGeneration = 0;
    uint64_t m_keyGeneration = 0;
    bool m_built = false;
};

} // namespace OV::QHL2
