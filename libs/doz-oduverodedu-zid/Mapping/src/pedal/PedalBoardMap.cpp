// The pedal board's template and handler: footswitch LEDs from the template and the " con" greeting.

#include "OV/QHL2/PedalBoardMaps.h"

#include "OV/QHL2/ControllerBase.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/LEDInterface.h"

namespace OV::QHL2::Chordane {

namespace {

// One row per control, from which the Map constructor makes one assignment. Rows that give no
// flags get 0, as the pedals and PedalSwitch do.
struct PedalBoardControl {
    const char* id;
    int32_t kind;
    uint32_t controlId;
    uint8_t number;
    uint32_t flags = 0;
};

constexpr uint32_t kPedalBoardLit = 2; // the full brightness step

// clang-format off
constexpr PedalBoardControl kPedalBoardControls[] = {
    {"Pedal", KindPedal, ControlClass::Pedal | 2, 4},
    {"PedalPlug1", KindPedal, ControlClass::Pedal | 0, 16},
    {"PedalPlug2", KindPedal, ControlClass::Pedal | 1, 17},
    {"Fsw1", KindFootswitch, ControlClass::Button | 4, 80, FlagLed},
    {"Fsw2", KindFootswitch, ControlClass::Button | 5, 81, FlagLed},
    {"Fsw3", KindFootswitch, ControlClass::Button | 6, 82, FlagLed},
    {"Fsw4", KindFootswitch, ControlClass::Button | 7, 83, FlagLed},
    {"Fsw5", KindFootswitch, ControlClass::Button | 0, 76, FlagLed},
    {"Fsw6", KindFootswitch, ControlClass::Button | 1, 77, FlagLed},
    {"Fsw7", KindFootswitch, ControlClass::Button | 2, 78, FlagLed},
    {"Fsw8", KindFootswitch, ControlClass::Button | 3, 79, FlagLed},
    {"PedalSwitch", KindFootswitch, ControlClass::Button | 8, 64},
};
// clang-format on

} // namespace

Map::Map() : ControllerMap(kTypeName) {
    // New footswitches leave their LED to the host value while the defaults are built.
    ScopedAssignmentDefaults defaults(false);
    setTemplateName("Template 1");
    // Fsw1, for example, becomes a control-change assignment with number 80 and FlagLed, entered
    // under ControlClass::Button | 4.
    for (const PedalBoardControl& row : kPedalBoardControls) {
        auto a = std::make_unique<Assignment>(row.kind, row.id);
        a->setMessageType(MsgControlChange);
        a->setMcuNumberRecursive(row.number);
        // Added with |= so that flags the assignment already has are kept.
        a->controlFlags |= row.flags;
        addAssignment(std::move(a), row.controlId, 0, true);
    }
}

MapHandler::MapHandler(ControllerBase* controller)
    : OV::QHL2::MapHandler(kHandlerName, std::make_unique<Map>(), controller) {}

MapHandler::~MapHandler() = default;

std::unique_ptr<ControllerMap> MapHandler::createTemplate() {
    return std::make_unique<Map>();
}

// Writes the greeting one character per digit position, and only when the device is up and
// connected. The controller pointer is loaded once, so the null test and the later calls use the
// same value. Digits and LEDs are tested separately: without LEDs the text is still set, but no
// flush follows.
void MapHandler::updateTransportState(bool deviceUp, bool isConnected) {
    ControllerBase* proxy = controller.load();
    if (!deviceUp || !isConnected || proxy == nullptr)
        return;
    Interfaces::LEDDisplay* digits = proxy->getLEDDisplay();
    if (digits == nullptr)
        return;
    for (uint32_t position = 0; position < kConnectedText.size(); ++position)
        digits->setSegments(position, kConnectedText[position]);
    if (Interfaces::LEDs* leds = proxy->getLEDs())
        leds->flush(false);
}

void MapHandler::onMapChanged(const MapChange& change) {
    // Comes before the early returns, so that it also runs when there is no controller or the
    // device may not be updated.
    keepModifiedMark(change);
    ControllerBase* proxy = controller.load();
    if (proxy == nullptr || !mayUpdateDevice())
        return;
    Interfaces::LEDs* leds = proxy->getLEDs();
    const ControllerMap* map = currentTemplate;
    if (leds == nullptr || map == nullptr)
        return;
    bool changed = false;
    // The button number serves as both control id and LED index, so LED 0 belongs to Fsw5 (Button
    // | 0) and LED 4 to Fsw1 (Button | 4).
    for (uint32_t button = 0; button < kLedButtons; ++button) {
        const Assignment* a = map->findAssignmentByControlId(ControlClass::Button | button);
        if (a == nullptr)
            continue; // a deleted assignment leaves its LED as it was
        // The conditional is evaluated before |=, so either call adds its result to changed. A
        // disabled assignment has its LED cleared even if isLit() would be true.
        changed |= a->enabled && a->isLit() ? leds->setBrightness(button, kPedalBoardLit) : leds->clearLED(button);
    }
    // One flush after the loop covers all buttons, and none is sent when no call reported a
    // change.
    if (changed)
        leds->flush(false);
}

} // namespace OV::QHL2::Chordane
