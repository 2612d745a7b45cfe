/*
 * Keeps the assignments of one map in an AssignmentStore that lives in a byte array inside the map
 * object, and passes MIDI words, section changes and visitors on to them. Lookups and walks go
 * through orders(), whose spans come in id, control, section or memory order as the caller needs.
 * store() hooks the key fields of an added assignment to m_keyGeneration, and
 * offerMidiToListeners() compares that counter with the count it last built for, to decide whether
 * its listener index must be rebuilt before any word is handed out.
 */
#include "OV/QHL2/AssignmentMap.h"

#include "AssignmentStore.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <span>

namespace OV::QHL2 {

// --- the store ---

IMapAssignmentStorage::IMapAssignmentStorage() {
    // The store is constructed in place in m_storeBytes, so a store that outgrows kStoreBytes has
    // to stop the build here instead of writing past the array.
    static_assert(sizeof(AssignmentStore) <= kStoreBytes && alignof(AssignmentStore) <= alignof(std::max_align_t));
    std::construct_at(reinterpret_cast<AssignmentStore*>(m_storeBytes));
}

IMapAssignmentStorage::~IMapAssignmentStorage() {
    // An object made with construct_at in raw bytes is not destroyed by the compiler. Without this
    // call the store's destructor would not run.
    std::destroy_at(&orders());
}

AssignmentStore& IMapAssignmentStorage::orders() const {
    // launder is needed because the address of the byte array does not by itself count as a
    // pointer to the object built in it. The result is not const, so const methods can still
    // change the store through it.
    return *std::launder(reinterpret_cast<AssignmentStore*>(m_storeBytes));
}

bool IMapAssignmentStorage::findAssignment(uint32_t controlId, int32_t section) const {
    // The control id alone picks the assignment and the section is compared afterwards: if control
    // 5 is found in section 0, asking for 5 in section 1 gives false.
    const Assignment* found = findAssignmentByControlId(controlId);
    return found != nullptr && found->section == section;
}

void IMapAssignmentStorage::setSectionOfAll(int32_t section) {
    // In the section order from before, each one moving as it takes the section.
    const std::span<Assignment* const> order = orders().inSectionOrder();
    // The span looks into the store's own list, which setSection() may rearrange, so the loop
    // walks a copy and reaches each assignment once.
    const std::vector<Assignment*> all(order.begin(), order.end());
    for (Assignment* a : all)
        orders().setSection(a, section);
}

Assignment* IMapAssignmentStorage::findAssignmentById(std::string_view id) const {
    return orders().findById(id);
}

IdsInStoreOrder::IdsInStoreOrder(std::span<const std::string_view> ids) : m_ids(ids) {
    // Sorts pairs of id prefix and position, not the ids themselves, so an entry can still be
    // traced to its place in the caller's list. m_ids is only a view: the list and its texts must
    // outlive this object.
    m_order.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        m_order.push_back({AssignmentStore::idPrefix(ids[i]), i});
    std::sort(m_order.begin(), m_order.end(), [this](const Wanted& a, const Wanted& b) { return before(a, b); });
}

void IMapAssignmentStorage::findEachInStoreById(const IdsInStoreOrder& batch, std::span<Assignment*> found) const {
    orders().findEachById(batch, found);
}

Assignment* IMapAssignmentStorage::findAssignmentByControlId(uint32_t controlId) const {
    return orders().findByControlId(controlId);
}

void IMapAssignmentStorage::copyValuesFrom(const IMapAssignmentStorage& other) {
    for (Assignment* own : orders().inIdOrder()) {
        const Assignment* theirs = other.findAssignmentById(own->id);
        // An assignment without a counterpart keeps its values, and so does one met again because
        // both maps are the same.
        if (theirs == nullptr || theirs == own)
            continue;
        const bool absoluteKnobWithoutRing =
            theirs->kind == KindKnob && theirs->knob.knobType == 1 && !(theirs->controlFlags & FlagLedRing);
        if (theirs->kind == KindPedal || absoluteKnobWithoutRing)
            own->copyValuesFrom(*theirs);
    }
}

size_t IMapAssignmentStorage::assignmentCount() const {
    return orders().size();
}

void IMapAssignmentStorage::reserveAssignments(size_t count) {
    orders().reserve(count);
}

void IMapAssignmentStorage::prefetchForRelease() const {
    orders().prefetchForRelease();
}

std::span<Assignment* const> IMapAssignmentStorage::assignments() const {
    return orders().inIdOrder();
}

std::span<Assignment* const> IMapAssignmentStorage::assignmentsUnordered() const {
    return orders().inMemoryOrder();
}

// Both ends of the range are included. The binary search relies on the list being sorted by
// control id, and the end is then found by walking. With ids 3, 5, 5, 9 the range 4 to 5 gives the
// two entries of 5; if first is above last the result is empty.
std::span<const ControlEntry> IMapAssignmentStorage::assignmentsOfControls(uint32_t first, uint32_t last) const {
    const std::span<const ControlEntry> all = orders().inControlOrder();
    const auto below = [](const ControlEntry& entry, uint32_t controlId) { return entry.controlId < controlId; };
    const auto begin = std::lower_bound(all.begin(), all.end(), first, below);
    auto end = begin;
    while (end != all.end() && end->controlId <= last)
        ++end;
    return {begin, end};
}

std::vector<Assignment*> IMapAssignmentStorage::assignmentsOfSection(int32_t section) const {
    const std::span<Assignment* const> found = orders().ofSection(section);
    // Returns a copy, so the caller may change sections while going through it.
    return {found.begin(), found.end()};
}

bool IMapAssignmentStorage::store(std::unique_ptr<Assignment> assignment) {
    if (!assignment)
        return false;
    // Ownership moves into the store, so the pointer it returns is the only way to reach the
    // assignment below; null means that it was refused.
    Assignment* const added = orders().add(std::move(assignment));
    const bool inserted = added != nullptr;
    if (inserted) {
        // Type, channel and number are the keys of the listener index. A later change of one must
        // count as a new generation, or words would be matched against old keys.
        added->messageType.watchWith(&m_keyGeneration);
        added->midiChannel.watchWith(&m_keyGeneration);
        added->midiNumber.watchWith(&m_keyGeneration);
        // The addition itself changes no watched field, so it is counted by hand; otherwise the
        // index would not learn of the new listener.
        m_keyGeneration.advance();
        if (m_layoutWatch != nullptr)
            ++*m_layoutWatch;
    }
    return inserted;
}

// --- the map ---

AssignmentMap::AssignmentMap(std::string name, int32_t mapKind) : m_name(std::move(name)), m_mapKind(mapKind) {}

bool IMapAssignmentStorage::offerMidiToListeners(std::span<const uint32_t> words, bool fromOwnOutput) {
    // Each assignment takes the words on its own, so the order does not matter; the index hands each word only to
    // the assignments that listen to its type, channel and number (and to the kinds that read other statuses).
    if (!m_listenersBuilt || m_listenersBuiltAt != m_keyGeneration.count) {
        orders().listeners.rebuild(orders().inMemoryOrder());
        m_listenersBuiltAt = m_keyGeneration.count;
        m_listenersBuilt = true;
        m_listenerKeyBits = orders().listeners.keyBits();
        m_wideListeners = orders().listeners.hasWideListeners();
    }
    // Most maps (pages) hold no listener of a word: they tell from their own fields, without the index.
    if (!m_wideListeners) {
        // A quick test by bit mask: no common bit means that no listener can want these words,
        // while a common bit means only that one might, which the index then settles.
        uint64_t wanted = 0;
        for (const uint32_t word : words)
            wanted |= MidiListenerIndex::bitsOfWord(word);
        if ((wanted & m_listenerKeyBits) == 0)
            return false;
    }
    // Every listener gets all of the words once.
    bool changed = false;
    // The enabled flag is tested at delivery, so switching an assignment on or off needs no
    // rebuild of the index.
    orders().listeners.forWords(words, fromOwnOutput, [&](Assignment* a) {
        if (a->enabled)
            changed |= a->processMidiInput(words, fromOwnOutput);
    });
    return changed;
}

bool AssignmentMap::processMidiInput(std::span<const uint32_t> words, bool fromOwnOutput) {
    return offerMidiToListeners(words, fromOwnOutput);
}

void AssignmentMap::collectReleaseMidi(MidiWords& out) {
    for (Assignment* assignment : assignments())
        assignment->makeHeldReleaseMidi(out);
}

void AssignmentMap::setMidiChannelOfAll(uint32_t channel) {
    for (Assignment* assignment : assignments()) {
        assignment->setMidiChannel(channel);
        for (Assignment* child : assignment->ledChildren)
            child->setMidiChannel(channel);
    }
}

void AssignmentMap::forEachAssignment(AssignmentModifier& visitor) {
    // A copy of the order: the visitor may not add or remove assignments, but it must not see a changing list.
    const std::vector<Assignment*> all(assignments().begin(), assignments().end());
    for (Assignment* assignment : all)
        visitor.visit(*assignment);
}

bool AssignmentMap::addAssignment(std::unique_ptr<Assignment> assignment, uint32_t controlId, int32_t section,
                                  bool enabled) {
    if (!assignment)
        return false;
    // Control id and section are set before store(), because the store keeps its orders by them. A
    // section of -1 becomes 0.
    assignment->controlId = controlId;
    assignment->section = section == -1 ? 0 : section;
    assignment->enabled = enabled;
    store(std::move(assignment));
    return true;
}

void AssignmentMap::addRGBLEDAssignments(Assignment& parent, const RGBLEDMode& mode,
                                         const std::array<uint32_t, 3>& ledIds, int32_t palette) {
    struct ChildLayout {
        const char* suffix;
        uint32_t channel;
        uint32_t ledId;
    };
    // A child's id is the parent's id plus the suffix: for a parent "pad1" these are "pad1H",
    // "pad1S" and "pad1B", or the single "pad1IDX" when the mode is not rgb.
    const std::array<ChildLayout, 3> rgb{{{"H", 0, ledIds[0]}, {"S", 1, ledIds[1]}, {"B", 2, ledIds[2]}}};
    const std::array<ChildLayout, 1> indexed{{{"IDX", std::min<uint32_t>(parent.midiChannel, 15), ledIds[0]}}};
    const std::span<const ChildLayout> layouts = mode.rgb ? std::span<const ChildLayout>(rgb) : indexed;

    parent.ledChildren.reserve(parent.ledChildren.size() + layouts.size());
    for (const ChildLayout& layout : layouts) {
        auto child = std::make_unique<Assignment>(KindLed, parent.id + layout.suffix);
        child->setMidiChannel(layout.channel);
        child->setMessageType(parent.messageType);
        child->setMcuNumberRecursive(parent.midiNumber);
        child->defaultValue = 0;
        child->setValue(0, true);
        child->led.colorType = 1;
        child->led.colorMode = ILEDProperties::ColorOnIndexDimmed;
        child->led.colorOnIndex = mode.colorOnIndex;
        child->led.colorOffIndex = mode.colorOffIndex;
        child->palette = palette;
        // A child whose id or control id is taken is discarded by the store and not linked.
        child->controlId = layout.ledId - ControlClass::Button;
        child->section = 0;
        child->enabled = true;
        // Taken before the move, and used only if store() accepted the child; after a refusal the
        // child is gone and the pointer must not be read.
        Assignment* const created = child.get();
        if (store(std::move(child)))
            parent.ledChildren.push_back(created);
    }
}

} // namespace OV::QHL2
