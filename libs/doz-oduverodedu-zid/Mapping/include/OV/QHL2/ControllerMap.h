#pragma once

// A template: an assignment map of its own (the controls that never change), page collections per device section
// with one current page each, template properties, and the text of the host's MCU display. Families derive their
// templates from it and add the page collections.

#include "OV/QHL2/AssignmentMap.h"
#include "OV/QHL2/AssignmentMapColl.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/TemplateProperties.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace OV::QHL2 {

// One control event as the map handler offers it to a template: the control, the assignment that the template's
// lookup found for it (null: none), and what the event does to an assignment (appends its MIDI words; true when the
// assignment acted on the event).
struct ControlEvent {
    using Act = bool (*)(const void* context, Assignment& target, MidiWords& out);

    uint32_t controlId = NoControl;
    Assignment* found = nullptr;
    Act act = nullptr;
    const void* context = nullptr;

    bool apply(Assignment& target, MidiWords& out) const { return act(context, target, out); }

    // An event whose act calls action(target, out); the action must outlive the event.
    template <class Action> static ControlEvent of(uint32_t controlId, Assignment* found, const Action& action) {
        return {controlId, found,
                [](const void* context, Assignment& target, MidiWords& out) -> bool {
                    return (*static_cast<const Action*>(context))(target, out);
                },
                &action};
    }
};

// What a new template holds: everything, or (for a template that a file is read into next) no pages in the
// collections that files keep, since reading replaces them. A handler's createTemplateForReading asks for the second.
enum class TemplatePages { Default, WithoutFilePages };

class ControllerMap : public AssignmentMap, public IMapTemplatePropertiesSupport {
public:
    // Two lines of 55 characters written by MCU display messages.
    static constexpr size_t kMcuLineLength = 55;
    static constexpr size_t kMcuDisplayBytes = 126;
    // The manufacturer id whose display messages the template takes.
    static constexpr uint32_t kMcuManufacturerId = 0x000066;

    // An own map named "controls" of kind 0, and the properties 'MpWm' = 0 and 'MpMp' = 1.
    explicit ControllerMap(std::string typeName);

    // The page collections first (every page, current or not), then the own store.
    bool findAssignment(uint32_t controlId, int32_t section) const override;
    // The own store first, then the current page of section 0 of every collection in order.
    Assignment* findAssignmentById(std::string_view id) const override;
    Assignment* findAssignmentByControlId(uint32_t controlId) const override;
    // The own assignments, then every collection of every section.
    void forEachAssignment(AssignmentModifier& visitor) override;
    // Applies a control event: the base acts on the assignment the lookup found when it is enabled; families that
    // let other assignments follow the hardware too route it themselves. The event's words go to out; true when the
    // event was taken.
    virtual bool processControlEvent(const ControlEvent& event, MidiWords& out);

    virtual uint32_t getSectionCount() const { return 1; }
    virtual uint32_t getPageCollectionCount() const { return 0; }
    virtual bool isValidCollectionIndex(uint32_t collection) const { return collection < getPageCollectionCount(); }
    // The collection of a section, or none; the base has none.
    virtual AssignmentMapCollBase* getPageCollection(uint32_t collection, uint32_t section) const;
    virtual AssignmentMap* getCurrentPage(uint32_t collection, uint32_t section) const;
    virtual AssignmentMap* getCurrentPageForEdit(uint32_t collection, uint32_t section);
    // -1 without collection; 0 for an empty collection or when the current page is not in the list.
    virtual int32_t getCurrentPageIndex(uint32_t collection, uint32_t section) const;
    // For every collection whose template option is on, the current page of the last section below
    // sectionCount that has one.
    virtual void getCurrentPagesByCollection(std::map<uint32_t, AssignmentMap*>& out, uint32_t sectionCount) const;
    virtual bool isTemplateOptionEnabled(uint32_t collection) const;
    virtual void setTemplateOptionEnabled(uint32_t collection, bool enabled);
    // A new page from createPage(0), named and appended; nothing without collection.
    virtual void addPage(uint32_t collection, uint32_t section, std::string displayName, bool makeCurrent);
    // The last page is never removed.
    virtual void removeCurrentPage(uint32_t collection, uint32_t section);
    // An index past the end changes nothing.
    virtual void setCurrentPage(uint32_t collection, uint32_t section, uint32_t pageIndex);
    // False (nothing changes) without collection or for an index past the end.
    virtual bool movePage(uint32_t collection, uint32_t section, uint32_t from, uint32_t to);
    virtual bool stripControlNamePrefix(std::string& controlName) const;
    // MCU display text; true for the MCU manufacturer id, false for any other.
    virtual bool handleSysex(const SysExRecord& sysex);

    void setProperty(const TemplateProperty& property) override;
    bool getProperty(TemplateProperty& property) const override;
    bool hasProperty(uint32_t key, uint32_t flags) const override;
    const TemplatePropertyStore& properties() const { return m_properties; }

    const std::string& typeName() const { return m_typeName; }
    const std::string& templateName() const { return m_templateName; }
    void setTemplateName(std::string templateName) { m_templateName = std::move(templateName); }
    const std::array<char, kMcuDisplayBytes>& mcuDisplayText() const { return m_mcuDisplayText; }

private:
    TemplatePropertyStore m_properties;
    std::string m_typeName;
    std::string m_templateName;
    std::array<char, kMcuDisplayBytes> m_mcuDisplayText{};
};

// Equality of two zero-terminated texts.
bool stringsEqual(const char* a, const char* b);

} // namespace OV::QHL2
