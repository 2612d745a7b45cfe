#pragma once

// Which stores of a DJ template hold each control, in the order a control event is offered to them: the template's
// own store, then every page of the first collection and (three sections) of the third, pages in list order. An
// event then visits the few assignments that hold its control instead of asking every store. Built for one layout
// generation of the template (every stored assignment and every change of a page list advances it); the current
// page is read when the event comes, so switching pages keeps the index.

#include "OV/QHL2/AssignmentMapColl.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace OV::QHL2::Spindra {

class DirixControlRoutes {
public:
    struct Holder {
        Assignment* assignment;
        const AssignmentMapCollBase* pages; // null: the template's own store
        const AssignmentMap* page;
        // What the holder's taking the event counts for: the own store always, a page while it is current.
        bool counts() const { return pages == nullptr || pages->currentPage() == page; }
    };

    bool isCurrent(uint64_t generation) const { return m_built && generation == m_generation; }

    // The holders of every control of the own store and of the collections' pages. Keeps the arrays' room, so that
    // a rebuild of the same template allocates nothing new.
    void rebuild(uint64_t generation, const IMapAssignmentStorage& own,
                 std::span<const AssignmentMapCollBase* const> collections) {
        m_entries.clear();
        const auto collect = [this](const IMapAssignmentStorage& store, const AssignmentMapCollBase* pages,
                                    const AssignmentMap* page) {
            for (const ControlEntry& entry : store.assignmentsOfControls(0, std::numeric_limits<uint32_t>::max()))
                m_entries.push_back(Entry{entry.controlId, Holder{entry.assignment, pages, page}});
        };
        collect(own, nullptr, nullptr);
        for (const AssignmentMapCollBase* pages : collections)
            for (size_t p = 0; p < pages->pageCount(); ++p)
                collect(*pages->getPage(p), pages, pages->getPage(p));
        // By control, each control's holders in the order they were collected.
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const Entry& a, const Entry& b) { return a.controlId < b.controlId; });

        m_holders.clear();
        m_holders.reserve(m_entries.size());
        size_t controls = 0;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            controls += i == 0 || m_entries[i].controlId != m_entries[i - 1].controlId ? 1 : 0;
            m_holders.push_back(m_entries[i].holder);
        }
        const size_t slots = std::bit_ceil(std::max<size_t>(16, 2 * controls)); // at most half full
        m_slots.assign(slots, Slot{});
        m_mask = slots - 1;
        m_shift = 32 - static_cast<uint32_t>(std::countr_zero(slots));
        for (size_t i = 0; i < m_entries.size();) {
            size_t end = i + 1;
            while (end < m_entries.size() && m_entries[end].controlId == m_entries[i].controlId)
                ++end;
            place(Slot{m_entries[i].controlId, static_cast<uint32_t>(i), static_cast<uint32_t>(end - i)});
            i = end;
        }
        m_generation = generation;
        m_built = true;
    }

    // What the template's lookup finds for the control: the first holder that counts (the own store's, else the
    // current page's of the first collection, then of the third); null when none does.
    Assignment* countingHolderOf(uint32_t controlId) const {
        for (const Holder& holder : holdersOf(controlId))
            if (holder.counts())
                return holder.assignment;
        return nullptr;
    }

    // The holders of the control, in offering order; empty when no store holds it.
    std::span<const Holder> holdersOf(uint32_t controlId) const {
        if (m_slots.empty())
            return {};
        for (size_t i = slotOf(controlId);; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.count == 0)
                return {};
            if (slot.controlId == controlId)
                return {m_holders.data() + slot.first, slot.count};
        }
    }

private:
    struct Entry {
        uint32_t controlId;
        Holder holder;
    };
    struct Slot {
        uint32_t controlId = 0;
        uint32_t first = 0;
        uint32_t count = 0; // 0: a free slot
    };

    // The control-id table's hash: class bits and low index bits both reach the top bits.
    size_t slotOf(uint32_t controlId) const { return (controlId * 0x9E3779B1u) >> m_shift; }

    void place(const Slot& filled) {
        size_t i = slotOf(filled.controlId);
        while (m_slots[i].count != 0)
            i = (i + 1) & m_mask;
        m_slots[i] = filled;
    }

    std::vector<Entry> m_entries; // the rebuild's working list, kept for its room
    std::vector<Holder> m_holders;
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    uint32_t m_shift = 32;
    uint64_t m_generation = 0;
    bool m_built = false;
};

} // namespace OV::QHL2::Spindra
