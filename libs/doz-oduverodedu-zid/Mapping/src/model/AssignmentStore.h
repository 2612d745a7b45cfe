#pragma once

// The orders and lookups behind IMapAssignmentStorage, kept out of the public headers: flat arrays of the stored
// assignments beside the control-id table, each kept in order as assignments come in. Pages and templates are built
// one assignment at a time, so adding one costs a few binary searches and short moves, and no allocation besides
// the arrays' growth.

#include "OV/QHL2/Assignment.h"

#include "ControlIdTable.h"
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
#include <vector>

namespace OV::QHL2 {

class AssignmentStore {
public:
    // The assignments in the order they were stored; the store owns them alone.
    std::vector<std::unique_ptr<Assignment>> owned;
    // The assignments in id order: the id lookup, and walks over all of them, read this flat array.
    std::vector<Assignment*> inIdOrder;
    // Beside each of them, the first eight characters of its id as a number in the ids' order (idPrefix): most steps
    // of an id search end at these numbers without reading the assignment and its id.
    std::vector<uint64_t> idPrefixes;
    // The same in memory order: walks whose order nobody sees (offering a MIDI word to every assignment) read the
    // objects front to back, which the processor's prefetching follows.
    std::vector<Assignment*> inMemoryOrder;
    // The control ids with their assignments in ascending control-id order: walks over a range of controls read
    // one flat array instead of visiting every assignment.
    std::vector<ControlEntry> inControlOrder;
    // The assignments in ascending section order, equal sections in the order they came in.
    std::vector<Assignment*> inSectionOrder;
    // The lookup by control id that events and LED passes make; control ids are unique in a store.
    ControlIdTable byControlId;

    // Which assignments listen to which MIDI words; current at the key generation of its map (see
    // IMapAssignmentStorage::offerMidiToListeners).
    MidiListenerIndex listeners;

    Assignment* findById(std::string_view id) const {
        const uint64_t prefix = idPrefix(id);
        const size_t found = idIndex(id, prefix);
        return found < inIdOrder.size() && idPrefixes[found] == prefix && inIdOrder[found]->id == id
                   ? inIdOrder[found]
                   : nullptr;
    }

    // Takes the assignment and enters it at its place in every order, unless its id or its control id is stored
    // already: then it is destroyed and null comes back.
    Assignment* add(std::unique_ptr<Assignment> assignment) {
        makeRoom();
        const uint64_t prefix = idPrefix(assignment->id);
        const size_t byId = idIndex(assignment->id, prefix);
        if ((byId < inIdOrder.size() && idPrefixes[byId] == prefix && inIdOrder[byId]->id == assignment->id) ||
            byControlId.find(assignment->controlId))
            return nullptr;
        Assignment* const added = assignment.get();
        byControlId.add(added); // a failure leaves the table as it was
        // Nothing below allocates or throws: every array has room for one more.
        owned.push_back(std::move(assignment));
        inIdOrder.insert(inIdOrder.begin() + static_cast<std::ptrdiff_t>(byId), added);
        idPrefixes.insert(idPrefixes.begin() + static_cast<std::ptrdiff_t>(byId), prefix);
        // Builders allocate and number their controls mostly in ascending order, and a page holds one section: the
        // new one usually goes last, which one comparison with the last entry tells before any search.
        if (inMemoryOrder.empty() || std::less<>()(inMemoryOrder.back(), added))
            inMemoryOrder.push_back(added);
        else
            inMemoryOrder.insert(std::lower_bound(inMemoryOrder.begin(), inMemoryOrder.end(), added, std::less<>()),
                                 added);
        if (inControlOrder.empty() || inControlOrder.back().controlId < added->controlId)
            inControlOrder.push_back(ControlEntry{added->controlId, added});
        else
            inControlOrder.insert(std::lower_bound(inControlOrder.begin(), inControlOrder.end(), added->controlId,
                                                   [](const ControlEntry& entry, uint32_t controlId) {
                                                       return entry.controlId < controlId;
                                                   }),
                                  ControlEntry{added->controlId, added});
        if (inSectionOrder.empty() || !(added->section < inSectionOrder.back()->section))
            inSectionOrder.push_back(added);
        else
            inSectionOrder.insert(sectionEnd(added->section), added);
        return added;
    }

    // Room for count assignments in all: a builder that knows how many it stores grows no array on the way.
    void reserve(size_t count) {
        owned.reserve(count);
        inIdOrder.reserve(count);
        idPrefixes.reserve(count);
        inMemoryOrder.reserve(count);
        inControlOrder.reserve(count);
        inSectionOrder.reserve(count);
        byControlId.reserve(count);
    }

    // The assignments of one section, in the order they came in.
    std::span<Assignment* const> ofSection(int32_t section) const {
        const auto begin = std::lower_bound(inSectionOrder.begin(), inSectionOrder.end(), section,
                                            [](const Assignment* a, int32_t s) { return a->section < s; });
        return {begin, sectionEnd(section)};
    }

    // Gives a stored assignment another section. One that stays between its neighbours in section order keeps its
    // place; any other moves behind the assignments that have the new section already.
    void setSection(Assignment* assignment, int32_t section) {
        auto at = std::find(inSectionOrder.begin(), inSectionOrder.end(), assignment);
        assignment->section = section;
        if (at == inSectionOrder.end())
            return;
        const bool afterPrevious = at == inSectionOrder.begin() || !(section < (*(at - 1))->section);
        const bool beforeNext = at + 1 == inSectionOrder.end() || !((*(at + 1))->section < section);
        if (afterPrevious && beforeNext)
            return;
        inSectionOrder.erase(at);
        inSectionOrder.insert(sectionEnd(section), assignment);
    }

private:
    // Room for one more assignment in every array, grown by doubling.
    void makeRoom() {
        const auto roomFor = [](auto& array) {
            if (array.size() == array.capacity())
                array.reserve(std::max<size_t>(16, 2 * array.capacity()));
        };
        roomFor(owned);
        roomFor(inIdOrder);
        roomFor(idPrefixes);
        roomFor(inMemoryOrder);
        roomFor(inControlOrder);
        roomFor(inSectionOrder);
    }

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

    // The index of the first stored id that is not less than id (whose idPrefix is prefix).
    size_t idIndex(std::string_view id, uint64_t prefix) const {
        size_t first = 0;
        size_t count = inIdOrder.size();
        while (count > 0) {
            const size_t half = count / 2;
            const size_t middle = first + half;
            const uint64_t stored = idPrefixes[middle];
            if (stored != prefix ? stored < prefix : inIdOrder[middle]->id < id) {
                first = middle + 1;
                count -= half + 1;
            } else {
                count = half;
            }
        }
        return first;
    }

    std::vector<Assignment*>::const_iterator sectionEnd(int32_t section) const {
        return std::upper_bound(inSectionOrder.begin(), inSectionOrder.end(), section,
                                [](int32_t s, const Assignment* a) { return s < a->section; });
    }
};

} // namespace OV::QHL2
