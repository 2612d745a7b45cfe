// The keyboard's template: its default controls, the knob pages and the content of its "midi-map" element.

#include "OV/QHL2/PlenaraDirix.h"
#include "OV/QHL2/XmlOutput.h"

#include "../xml/XmlValues.h"

#include <array>
#include <string_view>

namespace OV::QHL2::Plenara::DirixMK1 {

namespace {

// The keyboard's control names as the template file and the editor know them.
namespace Names {
constexpr const char* TouchstripTstLeft = "TouchstripTstLeft";
constexpr const char* ButtonTstLeft = "ButtonTstLeft";
constexpr const char* TouchstripTstRight = "TouchstripTstRight";
constexpr const char* ButtonTstRight = "ButtonTstRight";
constexpr const char* ButtonKeys = "ButtonKeys";
constexpr const char* ButtonArp = "ButtonArp";
constexpr const char* FSwTip = "FSwTip";
constexpr const char* FSwRing = "FSwRing";
constexpr const char* FSwPedal = "FSwPedal";
constexpr const char* Pedal = "Pedal";
constexpr std::array<const char*, 8> EndlessKnobs = {"EndlessKnob1", "EndlessKnob2", "EndlessKnob3", "EndlessKnob4",
                                                     "EndlessKnob5", "EndlessKnob6", "EndlessKnob7", "EndlessKnob8"};
} // namespace Names

// Named because two places need them: the table below and readDeviceXml, which looks both buttons
// up again by id.
constexpr uint32_t kButtonKeysId = 0x10000011;
constexpr uint32_t kButtonArpId = 0x10000012;
// First controller number by page kind: kind 0 covers 14 to 21 and kind 1 covers 22 to 29, so the
// two pages do not overlap.
constexpr uint32_t kFirstKnobNumber[2] = {14, 22};

// One table row per control. The defaulted fields come last so that plain rows can leave them out.
struct DefaultControl {
    const char* id;
    int32_t kind;
    uint32_t controlId;
    int32_t messageType;
    uint8_t number;
    int32_t behavior = -1; // -1: the kind's default
    uint32_t flags = 0;
    bool enabled = true;
};

// clang-format off
constexpr DefaultControl kDefaultControls[] = {
    {Names::TouchstripTstLeft, KindTouchstrip, 0x80000000, MsgPitchBend, 0},
    {Names::ButtonTstLeft, KindButton, 0x100003E8, MsgNote, 0, IButtonAssignment::BehaviorGate, FlagTouch},
    {Names::TouchstripTstRight, KindTouchstrip, 0x80000001, MsgControlChange, 1},
    {Names::ButtonTstRight, KindButton, 0x100003E9, MsgNote, 1, IButtonAssignment::BehaviorGate, FlagTouch},
    {Names::ButtonKeys, KindButton, kButtonKeysId, MsgControlChange, 45, IButtonAssignment::BehaviorToggle, 0, false},
    {Names::ButtonArp, KindButton, kButtonArpId, MsgControlChange, 46, IButtonAssignment::BehaviorToggle, 0, false},
    {Names::FSwTip, KindFootswitch, 0x10000022, MsgControlChange, 64, IButtonAssignment::BehaviorGate},
    {Names::FSwRing, KindFootswitch, 0x10000021, MsgControlChange, 65, IButtonAssignment::BehaviorGate},
    {Names::FSwPedal, KindPedal, 0x30000001, MsgControlChange, 64},
    {Names::Pedal, KindPedal, 0x30000000, MsgControlChange, 11},
};
// clang-format on

// The touch strips' own settings beyond the table.
void applyTouchstripSettings(Assignment& strip) {
    if (strip.id == Names::TouchstripTstLeft) {
        // The change to pitch bend set the minimum of a touch strip to 8192, the upper half only;
        // 0 opens the full range up to 16383.
        strip.minValue = 0;
        // Repeated after the minimum has moved, so that the value is checked against the new
        // range.
        strip.setValue(strip.clampToRange(strip.defaultValue), true);
        strip.touchstrip.mode = 1;
        strip.touchstrip.springStrength = 3;
    } else {
        strip.touchstrip.mode = 0;
        strip.touchstrip.ledMode = 0;
    }
}

void addDefaultControls(AssignmentMap& map) {
    for (const DefaultControl& row : kDefaultControls) {
        auto a = std::make_unique<Assignment>(row.kind, row.id);
        a->setMessageType(row.messageType); // before the number: the type sets its own number
        a->setMcuNumberRecursive(row.number);
        a->setMidiChannel(0);
        a->controlFlags |= row.flags;
        // Rows with -1 keep the behavior from the constructor. The reset also recomputes the value
        // for the range the message type has set.
        if (row.behavior >= 0)
            a->setBehavior(row.behavior, true);
        if (row.kind == KindTouchstrip)
            applyTouchstripSettings(*a);
        // Last step, because ownership of the assignment passes to the map here.
        map.addAssignment(std::move(a), row.controlId, 0, row.enabled);
    }
}

// The prefixes removed from control names in labels.
constexpr std::string_view kNamePrefixes[] = {"Button", "Endless", "Touchstrip"};

} // namespace

// --- knob pages ---

KnobsPage::KnobsPage(uint32_t value) : AssignmentMap("KnobsPage", static_cast<int32_t>(value & 0xFFu)) {
    // The low byte picks the page kind and the rest carries the unit: 257 is unit 1, kind 1.
    const uint32_t kind = value & 0xFFu;
    // Other kinds stay without knobs; the test also keeps the index into kFirstKnobNumber within
    // its two entries.
    if (kind > 1)
        return;
    for (uint32_t i = 0; i < Names::EndlessKnobs.size(); ++i) {
        auto knob = std::make_unique<Assignment>(KindKnob, Names::EndlessKnobs[i]);
        knob->setMessageType(MsgControlChange);
        // Knob 8 of kind 1 gets 22 + 7 = 29.
        knob->setMcuNumberRecursive(kFirstKnobNumber[kind] + i);
        knob->setMidiChannel(0);
        knob->setValue(0, true);
        // The index fills the low bits of the id, which gives the eight knobs different ids within
        // the page.
        addAssignment(std::move(knob), ControlClass::Knob | i, 0, true);
    }
}

// --- template ---

Map::Map(uint8_t unit, TemplatePages pages)
    : ControllerMap(kTypeName), m_unit(unit),
      m_knobsPages(std::make_unique<AssignmentMapColl<KnobsPage>>(kKnobsPagesName)) {
    // The builder lock keeps builds on other threads from lending their temporary defaults to this one.
    ScopedAssignmentDefaults defaults(defaultOnIfDown());
    setTemplateName("Template 1");
    setProperty(TemplateProperty::ofUnsigned(PropertyKey::FootswitchContinuous, 1));
    addDefaultControls(*this);
    // For callers that bring their own pages: the collection exists but stays empty.
    if (pages == TemplatePages::WithoutFilePages)
        return;
    // Unit 2 gives 512 and 513; KnobsPage takes the kind 0 or 1 back out of the low byte.
    const uint32_t base = uint32_t{unit} * 256u;
    m_knobsPages->addPage("Page 1", true, base + 0);
    m_knobsPages->addPage("Page 2", false, base + 1);
}

// The explicit steps clear the key zones while the pages still exist, whatever the order in which
// the members are declared.
Map::~Map() {
    m_keyZones.clear();
    m_knobsPages.reset();
}

// Appends to the list without clearing it: first the map's own controls, then those of the current
// page only. Without a current page just the first group is added.
void Map::collectAssignments(std::vector<Assignment*>& list) const {
    for (Assignment* a : assignments())
        list.push_back(a);
    if (const AssignmentMap* page = m_knobsPages->currentPage())
        for (Assignment* a : page->assignments())
            list.push_back(a);
}

// Both arguments are ignored, as the knob pages are the one collection here. The map keeps
// ownership.
AssignmentMapCollBase* Map::getPageCollection(uint32_t, uint32_t) const {
    return m_knobsPages.get();
}

bool Map::stripControlNamePrefix(std::string& controlName) const {
    for (const std::string_view prefix : kNamePrefixes) {
        // At least two characters must remain: "ButtonArp" becomes "Arp", but "Button1" stays
        // whole. Only the first matching prefix is removed.
        if (controlName.size() >= prefix.size() + 2 && std::string_view(controlName).starts_with(prefix)) {
            controlName.erase(0, prefix.size());
            return true;
        }
    }
    return false;
}

void Map::writeDeviceXml(XmlOutput& out, bool withValues) const {
    writeTemplatePropertiesXml(*this, out);
    writeAssignmentMapXml(*this, out, withValues);
    writePageCollectionXml(*m_knobsPages, out, withValues);
    m_keyZones.writeXml(out);
}

bool Map::readDeviceXml(XmlNode element, bool withValues) {
    // Removes the pages made by the constructor, so that the pages read below do not add to them.
    m_knobsPages->clearPages();
    resetToDefaults();
    for (XmlNode child = element.first_child(); child; child = child.next_sibling()) {
        // Text and comments between elements are skipped, and an element taken as a property needs
        // no further handling.
        if (child.type() != XmlNodeKind::Element || readPropertyXmlElement(*this, child))
            continue;
        // Dispatch goes by name, so the order of the elements does not matter and unknown ones are
        // ignored.
        const std::string_view childName = child.name();
        if (childName == name())
            readAssignmentMapXml(*this, child, withValues);
        else if (childName == kKnobsPagesName)
            readPageCollectionXml(*m_knobsPages, child, withValues);
        else if (childName == kKeyZonesName)
            m_keyZones.readXml(child);
    }
    // Runs after the assignments are read, so these two buttons end up disabled even if the file
    // enables them.
    for (const uint32_t controlId : {kButtonKeysId, kButtonArpId})
        if (Assignment* a = IMapAssignmentStorage::findAssignmentByControlId(controlId))
            a->enabled = false;
    return true;
}

} // namespace OV::QHL2::Plenara::DirixMK1
