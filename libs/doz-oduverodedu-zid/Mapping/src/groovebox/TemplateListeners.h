#pragma once

// Which assignments of a whole groove-box template (its own store and every page of every collection) a MIDI word
// can concern, in one index: the template's own output reaches the same control on many pages, and one look-up
// replaces one per page. Kept out of the public headers.

#include "OV/QHL2/AssignmentMapColl.h"

#include "../model/MidiListenerIndex.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace OV::QHL2 {

class TemplateListeners {
public:
    // The index answers for these stores as long as the template's layout generation is the one it was built at
    // and no store's key generation moved (stores only gain assignments, so with the same stores the sum of their
    // generations moves with every change).
    bool isCurrent(uint64_t layoutGeneration, const IMapAssignmentStorage& own,
                   std::span<const std::unique_ptr<AssignmentMapCollBase>> collections) const {
        return m_built && layoutGeneration == m_layoutGeneration && keySum(own, collections) == m_keySum;
    }

    // consulted(a): whether the template's look-ups answer a for its control id, which only the layout generation
    // changes; kept for isConsulted.
    template <class Consulted>
    void rebuild(uint64_t layoutGeneration, const IMapAssignmentStorage& own,
                 std::span<const std::unique_ptr<AssignmentMapCollBase>> collections, Consulted consulted) {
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
        m_index.rebuild(m_all);
        m_consulted.clear();
        for (const Assignment* a : m_all)
            if (consulted(*a))
                m_consulted.push_back(a);
        std::sort(m_consulted.begin(), m_consulted.end(), std::less<>());
        m_layoutGeneration = layoutGeneration;
        m_keySum = keySum(own, collections);
        m_built = true;
    }

    const MidiListenerIndex& index() const { return m_index; }
    // Whether the template's look-ups answered a for its control id when the index was built.
    bool isConsulted(const Assignment* a) const {
        return std::binary_search(m_consulted.begin(), m_consulted.end(), a, std::less<>());
    }

private:
    static uint64_t keySum(const IMapAssignmentStorage& own,
                           std::span<const std::unique_ptr<AssignmentMapCollBase>> collections) {
        uint64_t sum = own.keyGeneration();
        for (const auto& collection : collections)
            for (size_t p = 0; p < collection->pageCount(); ++p)
                sum += collection->getPage(p)->keyGeneration();
        return sum;
    }

    MidiListenerIndex m_index;
    std::vector<Assignment*> m_all;
    std::vector<const Assignment*> m_consulted; // by address
    uint64_t m_layoutGeneration = 0;
    uint64_t m_keySum = 0;
    bool m_built = false;
};

} // namespace OV::QHL2
