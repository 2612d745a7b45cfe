#pragma once

// Assignment maps: a store of assignments, unique by id and by control id, with the operations that walk all of
// them. Templates and pages are assignment maps. None of these classes lock; the map handler's lock guards them.

#include "OV/QHL2/Assignment.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace OV::QHL2 {

// A visitor that may change assignments in place.
class AssignmentModifier {
public:
    virtual ~AssignmentModifier() = default;
    virtual void visit(Assignment& assignment) = 0;
};

// Empty marker base of the mapping structures.
class IMapStructures {
public:
    virtual ~IMapStructures() = default;
};

class AssignmentStore;
class IXmlPageAttributes;

// Many ids to look up at once in one or more stores (IMapAssignmentStorage::findEachInStoreById), put once in the
// order every store keeps its ids in: each store then finds them all in one pass along its own order. The ids are
// viewed, not copied: they must outlive the batch.
class IdsInStoreOrder {
public:
    explicit IdsInStoreOrder(std::span<const std::string_view> ids);
    size_t size() const { return m_ids.size(); }

private:
    friend class AssignmentStore;
    struct Wanted {
        uint64_t prefix;
        size_t index;
    };
    // Whether a's id comes before b's in the stores' order; whether the two are the same id. Ids of at most eight
    // characters are whole in their prefixes: equal prefixes leave only their lengths to compare.
    bool before(const Wanted& a, const Wanted& b) const {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        const std::string_view first = m_ids[a.index];
        const std::string_view second = m_ids[b.index];
        // Both ids within their equal prefixes: the shorter one ends in zeros the longer one holds as characters.
        if (first.size() <= sizeof a.prefix && second.size() <= sizeof b.prefix)
            return first.size() < second.size();
        return first < second;
    }
    bool same(const Wanted& a, const Wanted& b) const {
        return a.prefix == b.prefix && m_ids[a.index].size() == m_ids[b.index].size() &&
               (m_ids[a.index].size() <= sizeof a.prefix || m_ids[a.index] == m_ids[b.index]);
    }
    std::span<const std::string_view> m_ids;
    std::vector<Wanted> m_order;
};

// A stored assignment beside its control id, for walks over a range of control ids.
struct ControlEntry {
    uint32_t controlId;
    Assignment* assignment;
};

// The store: owns its assignments; ordered by id (the order of every walk), by control id (unsigned) and by section
// (equal sections in insertion order). An assignment is stored only when neither its id nor its control id is
// stored yet.
class IMapAssignmentStorage : public IMapStructures {
public:
    IMapAssignmentStorage();
    ~IMapAssignmentStorage() override;
    IMapAssignmentStorage(const IMapAssignmentStorage&) = delete;
    IMapAssignmentStorage& operator=(const IMapAssignmentStorage&) = delete;

    // True when an assignment of the section has that control id.
    virtual bool findAssignment(uint32_t controlId, int32_t section) const;
    virtual void setSectionOfAll(int32_t section);
    virtual Assignment* findAssignmentById(std::string_view id) const;
    // This store's own findAssignmentById (never an override) for each id of the batch whose place in found (one
    // place per id, in the order the ids were given) is still null; places that hold an assignment stay. For many
    // ids at once: cheaper than one call each.
    void findEachInStoreById(const IdsInStoreOrder& batch, std::span<Assignment*> found) const;
    virtual Assignment* findAssignmentByControlId(uint32_t controlId) const;
    // Every own assignment takes the values of the other store's assignment of the same id when that one is a pedal
    // or an absolute knob without an LED ring, so that physical positions carry over.
    virtual void copyValuesFrom(const IMapAssignmentStorage& other);

    size_t assignmentCount() const;
    // Room for count assignments in all, for a builder that knows how many it stores; storing more still works.
    void reserveAssignments(size_t count);
    // Asks the processor for what destroying the store reads first: an owner that drops many stores at once (a
    // page collection) asks for all of them before it destroys the first, so that the fetches overlap.
    void prefetchForRelease() const;
    // The stored assignments in id order.
    std::span<Assignment* const> assignments() const;
    // The stored assignments of one section, in insertion order.
    std::vector<Assignment*> assignmentsOfSection(int32_t section) const;
    // The stored assignments in no particular order (the fastest to walk).
    std::span<Assignment* const> assignmentsUnordered() const;
    // The stored assignments whose control ids lie in first..last, in ascending control-id order.
    std::span<const ControlEntry> assignmentsOfControls(uint32_t first, uint32_t last) const;
    // Advances with every newly stored assignment and every change of a stored one's message type, channel or
    // number.
    uint64_t keyGeneration() const { return m_keyGeneration.count; }
    // A counter that every advance of the key generation advances as well (null: none): a template that indexes
    // the listeners of all its stores learns from it alone that one of them changed.
    void watchKeysWith(uint64_t* generation) { m_keyGeneration.alsoAdvance = generation; }
    // A counter that every newly stored assignment advances as well (null: none): the template whose lookups consult
    // this store learns that they may answer differently.
    void watchLayoutWith(uint64_t* generation) { m_layoutWatch = generation; }

protected:
    // Takes ownership; false (and the assignment destroyed) when its id or control id is stored already.
    bool store(std::unique_ptr<Assignment> assignment);
    // Every enabled assignment that listens to one of the words gets all of them; true when any of them changed.
    bool offerMidiToListeners(std::span<const uint32_t> words, bool fromOwnOutput);

private:
    // The store's room, big enough for its class (which the library keeps to itself; its source checks the size):
    // a map and its store are one allocation, and every lookup reaches the store without following a pointer.
    static constexpr size_t kStoreBytes = 256;
    AssignmentStore& orders() const;

    alignas(std::max_align_t) mutable std::byte m_storeBytes[kStoreBytes];
    // Advanced by every newly stored assignment and every change of a stored one's message type, channel or number;
    // the listener index is rebuilt when it was built at another generation. Its summary is kept here, so that a
    // word that concerns none of the map's assignments is turned away without reaching the index.
    KeyGeneration m_keyGeneration;
    uint64_t m_listenersBuiltAt = 0;
    uint64_t m_listenerKeyBits = 0;
    bool m_listenersBuilt = false;
    bool m_wideListeners = false;
    uint64_t* m_layoutWatch = nullptr;
};

class AssignmentMap : public IMapAssignmentStorage {
public:
    AssignmentMap(std::string name, int32_t mapKind);

    // Every enabled assignment gets the words; true when any of them changed.
    virtual bool processMidiInput(std::span<const uint32_t> words, bool fromOwnOutput);
    // The messages that end what the controls hold (held buttons and pads, pressure), in id order.
    virtual void collectReleaseMidi(MidiWords& out);
    // The channel of every assignment, LED children included, at most 15.
    virtual void setMidiChannelOfAll(uint32_t channel);
    virtual void forEachAssignment(AssignmentModifier& visitor);

    // Sets the assignment's control id, section (-1 becomes 0) and enabled flag and stores it. False for a null
    // assignment; true otherwise, also when an assignment with the same id or control id is stored already (the new
    // one is then discarded).
    bool addAssignment(std::unique_ptr<Assignment> assignment, uint32_t controlId, int32_t section, bool enabled);
    // Creates and stores the LED children of parent: H, S and B on channels 0-2 with the RGB flag, else one IDX
    // child on the parent's channel; each is stored with control id = LED id - 0x10000000 and appended to the
    // parent's ledChildren.
    void addRGBLEDAssignments(Assignment& parent, const RGBLEDMode& mode, const std::array<uint32_t, 3>& ledIds,
                              int32_t palette);

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& displayName() const { return m_displayName; }
    void setDisplayName(std::string displayName) { m_displayName = std::move(displayName); }
    int32_t mapKind() const { return m_mapKind; }
    // The further attributes the map keeps in template files: a page class that has some implements
    // IXmlPageAttributes and answers itself; null for the others. The readers and writers ask once per map element.
    virtual IXmlPageAttributes* xmlPageAttributes() { return nullptr; }
    const IXmlPageAttributes* xmlPageAttributes() const {
        return const_cast<AssignmentMap*>(this)->xmlPageAttributes();
    }

private:
    std::string m_name;        // the map's element name in the template file
    std::string m_displayName; // the name the user sees
    int32_t m_mapKind;
};

} // namespace OV::QHL2
