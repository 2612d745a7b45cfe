/*
 * Keeps an index from assignments and control ids to the LED units that read them, so that a moved
 * value leads straight to the units to compute again. A plan is made by start, then add and
 * alsoReads, then finish. Until finish, the reads gather as loose pairs of key and unit; finish
 * folds them into a hash table with a bit filter in front. After that markReaders sets bits in
 * m_bits, which computeMoved in the header consumes.
 */
#include "GrooveLedPlan.h"

#include <algorithm>

namespace OV::QHL2::Groove {

void LedPlan::start(const Key& key) {
    m_key = key;
    m_mapLifetime = key.map == nullptr ? std::weak_ptr<const int>() : key.map->lifetime();
    m_built = false;
    m_units.clear();
    m_reads.clear();
}

void LedPlan::add(const Unit& unit) {
    const auto position = static_cast<uint32_t>(m_units.size());
    m_units.push_back(unit);
    addReader(unit.assignment, position);
    addReader(unit.other, position);
}

// With no unit yet, size() - 1 would wrap round, so the call is ignored.
void LedPlan::alsoReads(const Assignment* a) {
    if (!m_units.empty())
        addReader(a, static_cast<uint32_t>(m_units.size() - 1));
}

void LedPlan::addReader(const Assignment* a, uint32_t unit) {
    if (a == nullptr)
        return;
    // Children are entered by address alone; the control id below is that of the parent.
    for (const Assignment* reader : a->ledChildren)
        m_reads.push_back(Read{keyOf(reader), unit});
    m_reads.push_back(Read{keyOf(a), unit});
    m_reads.push_back(Read{keyOfControl(a->controlId), unit});
}

void LedPlan::finish() {
    // By key, then unit; a unit that reads a key twice is one reader of it.
    std::sort(m_reads.begin(), m_reads.end(),
              [](const Read& x, const Read& y) { return x.key != y.key ? x.key < y.key : x.unit < y.unit; });
    m_reads.erase(std::unique(m_reads.begin(), m_reads.end(),
                              [](const Read& x, const Read& y) { return x.key == y.key && x.unit == y.unit; }),
                  m_reads.end());
    size_t keys = 0;
    for (size_t i = 0; i < m_reads.size(); ++i)
        keys += i == 0 || m_reads[i].key != m_reads[i - 1].key ? 1 : 0;
    // Ten keys ask for 20 slots and get 32, so the shift is 59 and the top five hash bits pick the
    // slot. A power of two lets the mask wrap the probing, and the free half guarantees that a
    // search ends.
    const size_t slots = std::bit_ceil(std::max<size_t>(16, keys * 2));
    m_slotShift = static_cast<uint32_t>(64 - std::countr_zero(slots));
    m_slots.assign(slots, Slot{});
    m_filter.fill(0);
    m_readerUnits.clear();
    size_t slot = 0;
    for (size_t i = 0; i < m_reads.size(); ++i) {
        // Sorting put equal keys side by side, so the first of a run claims the slot and the rest
        // just extend it. Reads (A,0), (A,2), (B,1) give the units 0, 2, 1, with A at first 0,
        // count 2 and B at first 2, count 1.
        if (i == 0 || m_reads[i].key != m_reads[i - 1].key) {
            slot = slotOf(m_reads[i].key);
            while (m_slots[slot].key != 0)
                slot = (slot + 1) & (slots - 1);
            m_slots[slot] = Slot{m_reads[i].key, static_cast<uint32_t>(m_readerUnits.size()), 0};
            const size_t bit = filterBit(m_reads[i].key);
            m_filter[bit / 64] |= uint64_t{1} << (bit % 64);
        }
        m_readerUnits.push_back(m_reads[i].unit);
        ++m_slots[slot].count;
    }
    m_reads.clear();
    // 70 units need two pairs, thus four words. Zeroing also drops the change reports of the
    // former plan.
    m_bits.assign((m_units.size() + 63) / 64 * 2, 0);
    m_built = true;
}

std::span<const LedPlan::Unit> LedPlan::unitsOf(uint16_t kind) const {
    // The binary search relies on units having been added with ascending kinds. A kind without
    // units gives an empty span.
    const auto begin = std::lower_bound(m_units.begin(), m_units.end(), kind,
                                        [](const Unit& unit, uint16_t k) { return unit.kind < k; });
    auto end = begin;
    while (end != m_units.end() && end->kind == kind)
        ++end;
    return {begin, end};
}

void LedPlan::markReaders(std::span<const ValueJournal::Entry> moved) {
    for (const ValueJournal::Entry& entry : moved)
        markReadersOf(entry.assignment != nullptr ? keyOf(entry.assignment) : keyOfControl(entry.controlId));
}

void LedPlan::markReadersOf(uintptr_t key) {
    // A clear bit proves that no unit reads the key; a set bit may come from another key, so the
    // table decides.
    const size_t bit = filterBit(key);
    if ((m_filter[bit / 64] >> (bit % 64) & 1) == 0)
        return;
    for (size_t slot = slotOf(key);; slot = (slot + 1) & (m_slots.size() - 1)) {
        const Slot& found = m_slots[slot];
        if (found.key == 0)
            return;
        if (found.key != key)
            continue;
        for (uint32_t i = found.first; i < found.first + found.count; ++i) {
            const uint32_t unit = m_readerUnits[i];
            // The even word of a pair holds the marks: unit 70 sets bit 6 of word 2.
            m_bits[unit / 64 * 2] |= uint64_t{1} << (unit % 64);
        }
        return;
    }
}

} // namespace OV::QHL2::Groove
