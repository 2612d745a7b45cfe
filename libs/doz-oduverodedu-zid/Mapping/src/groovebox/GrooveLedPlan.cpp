#include "GrooveLedPlan.h"

#include <algorithm>

namespace OV::QHL2::Groove {

void LedPlan::start(const Key& key) {
    m_key = key;
    m_mapLifetime = key.map == nullptr ? std::weak_ptr<const int>() : key.map->lifetime();
    m_built = false;
    m_units.clear();
    m_readers.clear();
    m_readerFilter.fill(0);
    m_controlReaders.clear();
}

void LedPlan::add(const Unit& unit) {
    const auto position = static_cast<uint32_t>(m_units.size());
    m_units.push_back(unit);
    addReader(unit.assignment, position);
    addReader(unit.other, position);
}

void LedPlan::alsoReads(const Assignment* a) {
    if (!m_units.empty())
        addReader(a, static_cast<uint32_t>(m_units.size() - 1));
}

void LedPlan::addReader(const Assignment* a, uint32_t unit) {
    if (a == nullptr)
        return;
    for (const Assignment* reader : a->ledChildren)
        addRead(reader, unit);
    addRead(a, unit);
    m_controlReaders.push_back(ControlReader{a->controlId, unit});
}

void LedPlan::addRead(const Assignment* a, uint32_t unit) {
    m_readers.push_back(Reader{a, unit});
    const size_t bit = filterBit(a);
    m_readerFilter[bit / 64] |= uint64_t{1} << (bit % 64);
}

void LedPlan::finish() {
    std::sort(m_readers.begin(), m_readers.end(), [](const Reader& x, const Reader& y) {
        return std::less<const Assignment*>()(x.assignment, y.assignment);
    });
    std::sort(m_controlReaders.begin(), m_controlReaders.end(),
              [](const ControlReader& x, const ControlReader& y) { return x.controlId < y.controlId; });
    const size_t words = (m_units.size() + 63) / 64;
    m_pending.assign(words, 0);
    m_reportedChange.assign(words, 0);
    m_built = true;
}

std::span<const LedPlan::Unit> LedPlan::unitsOf(uint16_t kind) const {
    const auto begin = std::lower_bound(m_units.begin(), m_units.end(), kind,
                                        [](const Unit& unit, uint16_t k) { return unit.kind < k; });
    auto end = begin;
    while (end != m_units.end() && end->kind == kind)
        ++end;
    return {begin, end};
}

void LedPlan::markReaders(std::span<const ValueJournal::Entry> moved) {
    const auto before = [](const Reader& reader, const Assignment* a) {
        return std::less<const Assignment*>()(reader.assignment, a);
    };
    const auto controlBefore = [](const ControlReader& reader, uint32_t id) { return reader.controlId < id; };
    for (const ValueJournal::Entry& entry : moved) {
        if (entry.assignment != nullptr) {
            const size_t bit = filterBit(entry.assignment);
            if ((m_readerFilter[bit / 64] >> (bit % 64) & 1) == 0)
                continue;
            for (auto it = std::lower_bound(m_readers.begin(), m_readers.end(), entry.assignment, before);
                 it != m_readers.end() && it->assignment == entry.assignment; ++it)
                setBit(m_pending, it->unit, true);
            continue;
        }
        for (auto it = std::lower_bound(m_controlReaders.begin(), m_controlReaders.end(), entry.controlId,
                                        controlBefore);
             it != m_controlReaders.end() && it->controlId == entry.controlId; ++it)
            setBit(m_pending, it->unit, true);
    }
}

} // namespace OV::QHL2::Groove
