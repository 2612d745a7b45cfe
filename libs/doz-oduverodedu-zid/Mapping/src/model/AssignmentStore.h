#pragma once

// The multi-index container behind IMapAssignmentStorage, kept out of the public headers.

#include "OV/QHL2/Assignment.h"

#include "ControlIdTable.h"
#include "MidiListenerIndex.h"

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/tag.hpp>
#include <boost/multi_index_container.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace OV::QHL2 {

namespace mi = boost::multi_index;

struct ById {};
struct ByControlId {};
struct BySection {};

// Control ids are looked up on every control event and for every LED of a pass, never walked in order: hashed.
// The store owns its assignments alone: one allocation per assignment besides the container's node.
using AssignmentContainer = mi::multi_index_container<
    std::unique_ptr<Assignment>,
    mi::indexed_by<mi::ordered_unique<mi::tag<ById>, mi::member<Assignment, std::string, &Assignment::id>, std::less<>>,
                   mi::hashed_unique<mi::tag<ByControlId>, mi::member<Assignment, uint32_t, &Assignment::controlId>>,
                   mi::ordered_non_unique<mi::tag<BySection>, mi::member<Assignment, int32_t, &Assignment::section>>>>;

class AssignmentStore {
public:
    AssignmentContainer container;
    // The assignments in id order, kept beside the tree so that walks over all of them read a flat array.
    std::vector<Assignment*> inIdOrder;
    // The same in memory order: walks whose order nobody sees (offering a MIDI word to every assignment) read the
    // objects front to back, which the processor's prefetching follows.
    std::vector<Assignment*> inMemoryOrder;
    // The control ids with their assignments in ascending control-id order: walks over a range of controls read
    // one flat array instead of visiting every assignment.
    std::vector<ControlEntry> inControlOrder;
    // The lookup by control id that events and LED passes make (the container's hashed index keeps them unique).
    ControlIdTable byControlId;

    // Which assignments listen to which MIDI words; current at the key generation of its map (see
    // IMapAssignmentStorage::offerMidiToListeners).
    MidiListenerIndex listeners;

    // Enters a newly stored assignment at its place in both orders.
    void addToOrder(Assignment* added) {
        const auto byId = std::lower_bound(inIdOrder.begin(), inIdOrder.end(), added,
                                           [](const Assignment* a, const Assignment* b) { return a->id < b->id; });
        inIdOrder.insert(byId, added);
        const auto byAddress = std::lower_bound(inMemoryOrder.begin(), inMemoryOrder.end(), added, std::less<>());
        inMemoryOrder.insert(byAddress, added);
        const auto byControl =
            std::lower_bound(inControlOrder.begin(), inControlOrder.end(), added->controlId,
                             [](const ControlEntry& entry, uint32_t controlId) { return entry.controlId < controlId; });
        inControlOrder.insert(byControl, ControlEntry{added->controlId, added});
        byControlId.add(added);
    }
};

} // namespace OV::QHL2
