#pragma once

// The templates of the groove-box families. Each family's template holds its fixed controls in its own store
// ("controls") and two to four page collections; its constructor builds the complete default template. GrooveMap
// is what the eight families share: collection look-ups, the per-collection template options, control labels and
// the family content of a "midi-map" element (flag elements, properties, controls, collections).

#include "OV/QHL2/BrakkaPages.h"
#include "OV/QHL2/ControllerMap.h"
#include "OV/QHL2/TemplateXml.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace OV::QHL2 {

class TemplateListeners;

// Where a control-id look-up searches, by the id's class.
enum class ControlLookupRule : uint8_t {
    MK,    // pads only on the pad page; buttons and knobs on the own store, then the sound page
    Quill, // as MK, the sound page also serves the wheel class
    Loop,  // the own store, then the current page of every collection
};

// One flag element of the template content; its presence turns an option off (or liveScriptMode on).
struct GrooveFlagElement {
    static constexpr int8_t kLiveScriptMode = -1;
    const char* element;
    int8_t option; // collection index, or kLiveScriptMode
};

struct ControlLabel {
    const char* id;
    const char* label;
};

struct GrooveMapTraits {
    ControlLookupRule lookup = ControlLookupRule::Loop;
    uint8_t optionMask = 0;   // collections that have an option
    uint8_t alwaysOnMask = 0; // collections that are always enabled
    std::span<const ControlLabel> labels{};
    std::span<const GrooveFlagElement> flags{};
    bool skipColorColumnElements = false; // Studio: children "colorColumn..." are skipped when reading
    bool internalPortOnly = false;        // MK1: the template always uses the internal port after reading
};

// What control events and MIDI moved since the journal was last cleared, in the order it moved: assignments, and the
// controls (by control id) whose events the handler took. A full journal keeps only that it overflowed.
class ValueJournal {
public:
    static constexpr size_t kCapacity = 32;

    // An assignment (null: none) or a control (its id).
    struct Entry {
        const Assignment* assignment = nullptr;
        uint32_t controlId = NoControl;
    };

    void record(const Assignment* a) { add(Entry{a, NoControl}); }
    void recordControl(uint32_t controlId) { add(Entry{nullptr, controlId}); }
    void clear() {
        m_count = 0;
        m_overflowed = false;
    }
    bool overflowed() const { return m_overflowed; }
    std::span<const Entry> entries() const { return {m_entries.data(), m_count}; }

private:
    void add(const Entry& entry) {
        if (m_count < kCapacity)
            m_entries[m_count++] = entry;
        else
            m_overflowed = true;
    }

    std::array<Entry, kCapacity> m_entries{};
    size_t m_count = 0;
    bool m_overflowed = false;
};

class GrooveMap : public ControllerMap, public IXmlDeviceContent {
public:
    static constexpr uint32_t kMaxCollections = 4;

    ~GrooveMap() override;

    // From the table of the template's controls that processMidiInput keeps, while the layout is the one it was
    // made at; else through the stores (lookUpControl).
    Assignment* findAssignmentByControlId(uint32_t controlId) const override;
    // The own store and every page of every collection, through one index of the whole template's listeners; true
    // when an assignment of the own store or of a current page changed.
    bool processMidiInput(std::span<const uint32_t> words, bool fromOwnOutput) override;
    // Whether a single word of the handler's own output reaches its listeners through Assignment::processOwnOutput
    // (the default) or through processMidiInput, as all other words do; both leave the same values and answer the
    // same. Tests compare the two.
    void setOwnWordPathUsed(bool used) { m_ownWordPathUsed = used; }
    // The own store, then the current page of every collection.
    void collectReleaseMidi(MidiWords& out) override;

    uint32_t getPageCollectionCount() const override { return static_cast<uint32_t>(m_collections.size()); }
    AssignmentMapCollBase* getPageCollection(uint32_t collection, uint32_t section) const override;
    bool isTemplateOptionEnabled(uint32_t collection) const override;
    void setTemplateOptionEnabled(uint32_t collection, bool enabled) override;
    bool stripControlNamePrefix(std::string& controlName) const override;

    void writeDeviceXml(XmlOutput& out, bool withValues) const override;
    bool readDeviceXml(XmlNode element, bool withValues) override;

    bool liveScriptMode() const { return m_liveScriptMode; }
    void setLiveScriptMode(bool on) { m_liveScriptMode = on; }

    // Advances whenever findAssignmentByControlId may answer differently: an assignment stored in the own store or
    // on any page, a page added, removed, moved or made current. Equal values mean equal answers.
    uint64_t layoutGeneration() const { return m_layoutGeneration; }
    // The assignments that MIDI moved (processMidiInput) and the controls whose events the handler took; the
    // handler's LED pass clears it.
    ValueJournal& valueJournal() { return m_valueJournal; }
    // The assignments that MIDI moved since a screen's value refresh last took them (it clears the journal). Kept
    // apart from valueJournal, which the LED pass clears; bookkeeping of its reader, not template content, so a
    // reader holding the template read-only clears it too.
    ValueJournal& shownValuesJournal() const { return m_shownValuesJournal; }
    // Expires with the template, so that what was kept for it is not taken for a later template at its address.
    std::weak_ptr<const int> lifetime() const { return m_lifetime; }

protected:
    // Without file pages, addDefaultPages adds nothing: every collection is kept in files.
    GrooveMap(std::string typeName, const GrooveMapTraits& traits, TemplatePages pages);

    template <class Page> AssignmentMapColl<Page>& addCollection(const char* name) {
        auto collection = std::make_unique<AssignmentMapColl<Page>>(name);
        AssignmentMapColl<Page>& added = *collection;
        addCollection(std::move(collection));
        return added;
    }
    void addCollection(std::unique_ptr<AssignmentMapCollBase> collection);
    // Steps 4 and 5 of every default template: the name "Template 1" and the family's template properties.
    void setDefaultProperties(uint32_t transportApplied, bool withVelocityCurve);
    // The default pages of a collection: the first becomes current; page i gets base + i.
    void addDefaultPages(uint32_t collection, std::span<const char* const> names, uint32_t base);

private:
    // True when the assignment is one that findAssignmentByControlId consults (own store or a current page).
    bool isConsulted(const Assignment& a) const;
    // The look-up of findAssignmentByControlId through the stores, by the family's look-up rule.
    Assignment* lookUpControl(uint32_t controlId) const;

    GrooveMapTraits m_traits;
    TemplatePages m_pages;
    uint64_t m_layoutGeneration = 0;
    uint64_t m_keyGeneration = 0; // advanced with the key generation of the own store and of every page
    ValueJournal m_valueJournal;
    mutable ValueJournal m_shownValuesJournal;
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
    std::unique_ptr<TemplateListeners> m_listeners;
    std::vector<std::unique_ptr<AssignmentMapCollBase>> m_collections;
    std::array<bool, kMaxCollections> m_options{true, true, true, true};
    bool m_liveScriptMode = false;
    bool m_ownWordPathUsed = true;
};

namespace BrakkaMK1 {
class Map : public GrooveMap {
public:
    explicit Map(TemplatePages pages = TemplatePages::Default);
};
} // namespace BrakkaMK1

namespace BrakkaMK2 {
class Map : public GrooveMap {
public:
    explicit Map(TemplatePages pages = TemplatePages::Default);
};
} // namespace BrakkaMK2

namespace BrakkaMK3 {
// The MK3 template; with the plus flag the Plus model's ("BrakkaPlus", "Ideas" in place of "Arranger").
class Map : public GrooveMap {
public:
    explicit Map(bool plus, TemplatePages pages = TemplatePages::Default);
    bool isPlus() const { return m_plus; }

private:
    bool m_plus;
};
} // namespace BrakkaMK3

namespace BrakkaQuillMK1 {
class Map : public GrooveMap {
public:
    explicit Map(TemplatePages pages = TemplatePages::Default);
};
} // namespace BrakkaQuillMK1

namespace BrakkaQuillMK2 {
class Map : public GrooveMap {
public:
    explicit Map(TemplatePages pages = TemplatePages::Default);
};
} // namespace BrakkaQuillMK2

namespace BrakkaQuillMK3 {
class Map : public GrooveMap {
public:
    explicit Map(TemplatePages pages = TemplatePages::Default);
    // Only the pad groups (collection 1) are a valid collection index.
    bool isValidCollectionIndex(uint32_t collection) const override { return collection == 1; }
};
} // namespace BrakkaQuillMK3

namespace BrakkaStudio {
class Map : public GrooveMap {
public:
    explicit Map(uint32_t unit, TemplatePages pages = TemplatePages::Default);
    bool stripControlNamePrefix(std::string& controlName) const override;
};

// The LED of a Studio button (213: none).
uint32_t ledIndexOfButton(uint32_t button);

namespace DETAIL {
// Give pad triggers (AdjustRGBAssignments) or the group buttons "ButtonGroupA" .. "ButtonGroupH"
// (AdjustRGBAssignmentsOfGroupButtons) their three RGB LED children, in the store the visitor was made with.
class AdjustRGBAssignments : public AssignmentModifier {
public:
    explicit AdjustRGBAssignments(AssignmentMap& store) : m_store(store) {}
    void visit(Assignment& assignment) override;

private:
    AssignmentMap& m_store;
};
class AdjustRGBAssignmentsOfGroupButtons : public AssignmentModifier {
public:
    explicit AdjustRGBAssignmentsOfGroupButtons(AssignmentMap& store) : m_store(store) {}
    void visit(Assignment& assignment) override;

private:
    AssignmentMap& m_store;
};
} // namespace DETAIL
} // namespace BrakkaStudio

namespace BrakkaRove {
class Map : public GrooveMap {
public:
    // Command bytes of host feedback and their payload limits.
    static constexpr size_t kHeaderBytes = 7;

    explicit Map(uint8_t unit, TemplatePages pages = TemplatePages::Default);
    // Host feedback: values for buttons and touch strips, and touch-strip display settings.
    bool handleSysex(const SysExRecord& sysex) override;
    uint8_t unitIndex() const { return m_unit; }

private:
    uint8_t m_unit;
};
} // namespace BrakkaRove

} // namespace OV::QHL2
