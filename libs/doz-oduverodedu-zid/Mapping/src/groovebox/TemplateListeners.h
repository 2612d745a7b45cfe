#pragma once

// Which assignments of a whole groove-box template (its own store and every page of every collection) a MIDI word
// can concern, in one index: the template's own output reaches the same control on many pages, and one look-up
// replaces one per page. Kept out of the public headers.

#include "OV/QHL2/AssignmentMapColl.h"

#include "../model/MidiListenerIndex.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace OV::QHL2 {

class TemplateListeners {
public:
    // The index answers as long as the template's layout generation is the one it was built at (so the stores are
    // the same ones) and no store's key generation moved (stores only gain assignments, so with the same stores the
    // sum of their generations moves with every change).
    bool isCurrent(uint64_t layoutGeneration) const {
        return m_built && layoutGeneration == m_layoutGeneration && keySum() == m_keySum;
    }

    // consulted(a): whether the template's look-ups answer a for its control id, which only the layout generation
    // changes; kept for isConsulted.
    template <class Consulted>
    void rebuild(uint64_t layoutGeneration, const IMapAssignmentStorage& own,
                 std::span<const std::unique_ptr<AssignmentMapCollBase>> collections, Consulted consulted) {
        m_built = false;
        m_all.clear();
        m_stores.clear();
        const auto take = [&](const IMapAssignmentStorage& store) {
            const std::span<Assignment* const> stored = store.assignmentsUnordered();
            m_all.insert(m_all.end(), stored.begin(), stored.end());
            m_stores.push_back(&store);
        };
        take(own);
        for (const auto& collection : collections)
            for (size_t p = 0; p < collection->pageCount(); ++p)
                take(*collection->getPage(p));
        m_index.rebuild(m_all);
        std::vector<const Assignment*> found;
        for (const Assignment* a : m_all)
            if (consulted(*a))
                found.push_back(a);
        m_consulted.assign(std::bit_ceil(2 * found.size() + 2), nullptr);
        for (const Assignment* a : found)
            m_consulted[slotOf(a)] = a;
        m_layoutGeneration = layoutGeneration;
        m_keySum = keySum();
        m_built = true;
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
    uint64_t keySum() const {
        uint64_t sum = 0;
        for (const IMapAssignmentStorage* store : m_stores)
            sum += store->keyGeneration();
        return sum;
    }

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

    MidiListenerIndex m_index;
    std::vector<Assignment*> m_all;
    std::vector<const IMapAssignmentStorage*> m_stores; // the template's own store, then every page
    std::vector<const Assignment*> m_consulted;         // hash table by address, empty slots null
    uint64_t m_layoutGeneration = 0;
    uint64_t m_keySum = 0;
    bool m_built = false;
};

} // namespace OV::QHL2
