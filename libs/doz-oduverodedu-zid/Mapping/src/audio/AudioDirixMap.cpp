// The audio-interface controller's template and handler: two pages switched by the shift button, LED feedback.

#include "OV/QHL2/AudioDirixMaps.h"

#include "OV/QHL2/ControllerBase.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/LEDInterface.h"

namespace OV::QHL2::AD1 {

namespace {

// One row per control. firstNumber is the number the control has on page 0; page p uses
// firstNumber + p.
struct AudioControl {
    const char* id;
    int32_t kind;
    uint32_t controlId;
    uint8_t firstNumber;
};

// The rows' numbers overlap across pages: 81 is Middle on page 0 and Right on page 1.
constexpr AudioControl kAudioControls[] = {
    {"Knob", KindKnob, ControlClass::Knob | 0, 12},
    {"Left", KindButton, ControlClass::Button | 2, 82},
    {"Middle", KindButton, ControlClass::Button | 1, 81},
    {"Right", KindButton, ControlClass::Button | 0, 80},
};

// The capped level of an LED; true when it changed.
bool setAudioLed(Interfaces::LEDs& leds, uint32_t led, bool on) {
    const uint8_t value = on ? MapHandler::kLedOn : 0;
    // Interfaces of the LEDsV1 kind take the level through setLimited, the others through setLED;
    // either result goes back so that the caller can skip an unneeded flush.
    if (auto* levels = dynamic_cast<Interfaces::LEDsV1*>(&leds))
        return levels->setLimited(led, value);
    return leds.setLED(led, value);
}

bool litAndEnabled(const Assignment* a) {
    return a != nullptr && a->enabled && a->isLit();
}

} // namespace

Page::Page(uint32_t pageIndex) : AssignmentMap("page", 0) {
    ScopedAssignmentDefaults defaults(true);
    // Only the low byte of the page index reaches the numbers: index 0x101 gives the knob 12 + 1 =
    // 13, as index 1 does.
    const uint32_t p = pageIndex & 0xFFu;
    for (const AudioControl& row : kAudioControls) {
        auto a = std::make_unique<Assignment>(row.kind, row.id);
        a->setMessageType(MsgControlChange);
        a->setMcuNumberRecursive(row.firstNumber + p);
        if (row.kind == KindButton)
            a->setBehavior(IButtonAssignment::BehaviorToggle, true);
        addAssignment(std::move(a), row.controlId, 0, true);
    }
}

Map::Map(TemplatePages pages)
    : ControllerMap(kTypeName), m_pages(std::make_unique<AssignmentMapColl<Page>>(kPagesName)) {
    ScopedAssignmentDefaults defaults(true);
    setTemplateName("Template 1");
    setProperty(TemplateProperty::ofUnsigned(PropertyKey::ShiftMode, 0));
    // The variant for reading has the name and the ShiftMode property but stops before the default
    // pages, so its collection starts empty.
    if (pages == TemplatePages::WithoutFilePages)
        return;
    m_pages->addPage("Basic", true, 0);
    m_pages->addPage("Shift", false, kShiftPage);
}

Map::~Map() {
    m_pages.reset();
}

AssignmentMapCollBase* Map::getPageCollection(uint32_t, uint32_t) const {
    // One collection serves every page set and index.
    return m_pages.get();
}

void Map::collectAssignments(std::vector<Assignment*>& list) const {
    if (const AssignmentMap* page = m_pages->currentPage())
        for (Assignment* a : page->assignments())
            list.push_back(a);
}

MapHandler::MapHandler(ControllerBase* controller)
    : OV::QHL2::MapHandler(kHandlerName, std::make_unique<Map>(), controller) {
    // The shift button of section 0; the base navigation selects the page of the shift state.
    registerSectionState(0, static_cast<int32_t>(kShiftButton), PropertyKey::ShiftMode);
}

MapHandler::~MapHandler() = default;

std::unique_ptr<ControllerMap> MapHandler::createTemplate() {
    return std::make_unique<Map>();
}

std::unique_ptr<ControllerMap> MapHandler::createTemplateForReading() {
    return std::make_unique<Map>(TemplatePages::WithoutFilePages);
}

void MapHandler::onMapChanged(const MapChange& change) {
    keepModifiedMark(change);
    // The pointer is loaded once, so the null test and the later use see the same controller even
    // if it is swapped meanwhile.
    ControllerBase* proxy = controller.load();
    if (proxy == nullptr || !mayUpdateDevice())
        return;
    Interfaces::LEDs* leds = proxy->getLEDs();
    const ControllerMap* map = currentTemplate;
    if (leds == nullptr || map == nullptr)
        return;

    const auto find = [map](uint32_t controlId) { return map->findAssignmentByControlId(controlId); };
    bool shiftLed = false;
    // With ShiftMode 2 the shift LED follows its button's own assignment; with another value, or
    // without the property, it shows whether the shift page is current.
    if (map->hasProperty(PropertyKey::ShiftMode, 0) && map->getIntProperty(PropertyKey::ShiftMode, 0) == 2)
        shiftLed = litAndEnabled(find(ControlClass::Button | kShiftButton));
    else
        shiftLed = map->getCurrentPageIndex(0, 0) == static_cast<int32_t>(kShiftPage);
    bool changed = setAudioLed(*leds, 2, shiftLed);
    // The |= form, unlike ||, still writes each LED after an earlier one has changed; one flush
    // then covers them all.
    changed |= setAudioLed(*leds, 1, litAndEnabled(find(ControlClass::Button | 1)));
    changed |= setAudioLed(*leds, 0, litAndEnabled(find(ControlClass::Button | 0)));
    const Assignment* knob = find(ControlClass::Knob | 0);
    // For the knob, being enabled is enough; isLit is not asked.
    changed |= setAudioLed(*leds, 3, knob != nullptr && knob->enabled);
    if (changed)
        leds->flush(false);
}

} // namespace OV::QHL2::AD1
