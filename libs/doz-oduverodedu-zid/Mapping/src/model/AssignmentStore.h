#pragma once

// The orders and lookups behind IMapAssignmentStorage, kept out of the public headers: flat arrays of the stored
// assignments beside the control-id table, each kept in order as assignments come in. Pages and templates are built
// one assignment at a time, so adding one costs a few binary searches and short moves, and no allocation besides
// the arrays' growth.

#include "OV/QHL2/Assignment.h"

#include "ControlIdTable.h"
#include "MidiListenerIndex.h"

#include <algorithm>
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
        const auto found = idPosition(id);
        return found != inIdOrder.end() && (*found)->id == id ? *found : nullptr;
    }

    // Takes the assignment and enters it at its place in every order, unless its id or its control id is stored
    // already: then it is destroyed and null comes back.
    Assignment* add(std::unique_ptr<Assignment> assignment) {
        makeRoom();
        const auto byId = idPosition(assignment->id);
        if ((byId != inIdOrder.end() && (*byId)->id == assignment->id) || byControlId.find(assignment->controlId))
            return nullptr;
        Assignment* const added = assignment.get();
        byControlId.add(added); // a failure leaves the table as it was
        // Nothing below allocates or throws: every array has room for one more.
        owned.push_back(std::move(assignment));
        inIdOrder.insert(byId, added);
        inMemoryOrder.insert(std::lower_bound(inMemoryOrder.begin(), inMemoryOrder.end(), added, std::less<>()),
                             added);
        const auto byControl =
            std::lower_bound(inControlOrder.begin(), inControlOrder.end(), added->controlId,
                             [](const ControlEntry& entry, uint32_t controlId) { return entry.controlId < controlId; });
        inControlOrder.insert(byControl, ControlEntry{added->controlId, added});
        inSectionOrder.insert(sectionEnd(added->section), added);
        return added;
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
        roomFor(inMemoryOrder);
        roomFor(inControlOrder);
        roomFor(inSectionOrder);
    }

    std::vector<Assignment*>::const_iterator idPosition(std::string_view id) const {
        return std::lower_bound(inIdOrder.begin(), inIdOrder.end(), id,
                                [](const Assignment* a, std::string_view wanted) { return a->id < wanted; });
    }

    std::vector<Assignment*>::const_iterator sectionEnd(int32_t section) const {
        return std::upper_bound(inSectionOrder.begin(), inSectionOrder.end(), section,
                                [](int32_t s, const Assignment* a) { return s < a->section; });
    }
};

} // namespace OV::QHL2
