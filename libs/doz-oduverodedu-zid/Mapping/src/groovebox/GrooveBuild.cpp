/*
 * Turns plain settings into assignments, hands them to an AssignmentMap and hangs LED children on
 * the stored result. addFixedControls does this for a whole table of rows: it configures an
 * assignment while it still owns it, passes ownership on through storeAssignment, then works on
 * the pointer that comes back. The other helpers offer the same steps singly for builders that
 * need one control at a time. LED children attach to a stored parent, so storing has to come
 * before the LED calls.
 */
#include "GrooveBuild.h"

#include <algorithm>

namespace OV::QHL2::Groove {

// led is written on success alone; after a miss the caller still holds its old value and has to
// choose a fallback itself.
bool tableLed(const LEDTables::Table& table, uint32_t elementClass, uint32_t element, uint32_t& led) {
    Interfaces::LEDInfo info{};
    if (!LEDTables::findElement(table, elementClass, element, info))
        return false;
    led = info.index;
    return true;
}

std::unique_ptr<Assignment> makeAssignment(int32_t kind, std::string id, int32_t messageType, uint32_t number,
                                           uint32_t channel) {
    auto assignment = std::make_unique<Assignment>(kind, std::move(id));
    assignment->setMessageType(messageType);
    assignment->setMidiChannel(channel);
    // The type is set earlier because setting it resets the number. A number of 200 is stored as
    // 127.
    assignment->setMcuNumberRecursive(std::min<uint32_t>(number, 127));
    return assignment;
}

Assignment* storeAssignment(AssignmentMap& map, std::unique_ptr<Assignment> assignment, uint32_t controlId,
                            bool enabled) {
    // The id is copied first, because the pointer is empty once it has been moved into the map.
    const std::string id = assignment->id;
    map.addAssignment(std::move(assignment), controlId, 0, enabled);
    Assignment* stored = map.findAssignmentById(id);
    // The look-up by id can land on an assignment that sits on another control. Comparing the
    // control id turns that case into null, so no caller hangs LEDs on it.
    return stored != nullptr && stored->controlId == controlId ? stored : nullptr;
}

void addIndexLed(AssignmentMap& map, Assignment& parent, uint32_t led, int32_t palette) {
    // An LED id is the child's control id plus the button class: LED index n gives the child control 0xF0000000 | n.
    map.addRGBLEDAssignments(parent, RGBLEDMode{2, 1, false}, {led, 0, 0}, palette);
}

void addRgbLeds(AssignmentMap& map, Assignment& parent, uint32_t h, uint32_t s, uint32_t b, int32_t palette) {
    map.addRGBLEDAssignments(parent, RGBLEDMode{2, 1, true}, {h, s, b}, palette);
}

void addFixedControls(AssignmentMap& map, std::span<const FixedControl> rows, const FixedControlContext& context) {
    for (const FixedControl& row : rows) {
        int32_t type = MsgControlChange;
        // McuButton wins when a row carries both message type traits; a row with neither sends a
        // control change.
        if ((row.traits & McuButton) != 0)
            type = MsgMcuButton;
        else if ((row.traits & PolyPressure) != 0)
            type = MsgPolyPressure;
        auto a = std::make_unique<Assignment>(row.kind, row.id);
        a->setMessageType(type); // before the number: setting the type resets the number
        if ((row.traits & Gate) != 0)
            a->setBehavior(IButtonAssignment::BehaviorGate, true);
        if ((row.traits & Toggle) != 0)
            a->setBehavior(IButtonAssignment::BehaviorToggle, true);
        a->setMcuNumberRecursive(row.number);
        a->setMidiChannel(context.channel);
        if ((row.traits & Push) != 0)
            a->controlFlags |= FlagPush;
        if ((row.traits & Touch) != 0)
            a->controlFlags |= FlagTouch;
        if ((row.traits & NoLed) != 0)
            a->button.noLed = 1;
        if ((row.traits & Strip) != 0) {
            a->knob.knobType = 0;
            a->controlFlags |= FlagLed | FlagKnobLed;
            a->knob.knobLedFlags |= 1;
        }
        Assignment* parent = storeAssignment(map, std::move(a), row.controlId, (row.traits & Disabled) == 0);
        // A row that was not stored gets no LED children, and the remaining rows are still
        // handled.
        if (parent == nullptr)
            continue;
        const RGBLEDMode single{row.colourOn, row.colourOff, false};
        // For the table sources this start value is an element number, not an LED index, so it
        // must be replaced before it is used as one.
        uint32_t led = row.leds[0];
        switch (row.led) {
        case LedSource::None:
            break;
        case LedSource::Index:
            map.addRGBLEDAssignments(*parent, single, {led, 0, 0}, row.palette);
            break;
        case LedSource::Rgb:
            map.addRGBLEDAssignments(*parent, RGBLEDMode{row.colourOn, row.colourOff, true},
                                     {row.leds[0], row.leds[1], row.leds[2]}, row.palette);
            break;
        case LedSource::TableButton:
            // A missing table or element leaves the parent without an LED child, unlike the two
            // cases below, which fall back to LED 0.
            if (context.ledTable != nullptr &&
                tableLed(*context.ledTable, Interfaces::kButtonElement, row.leds[0], led))
                map.addRGBLEDAssignments(*parent, single, {led, 0, 0}, row.palette);
            break;
        case LedSource::TableButtonOrZero:
            if (context.ledTable == nullptr ||
                !tableLed(*context.ledTable, Interfaces::kButtonElement, row.leds[0], led))
                led = 0;
            // Without the reset to 0 a miss would pass the button number on as an LED index.
            map.addRGBLEDAssignments(*parent, single, {led, 0, 0}, row.palette);
            break;
        case LedSource::TableStrip:
            if (context.ledTable == nullptr ||
                !tableLed(*context.ledTable, Interfaces::kTouchStripElement, row.leds[0], led))
                led = 0;
            map.addRGBLEDAssignments(*parent, single, {led, 0, 0}, row.palette);
            break;
        }
    }
}

} // namespace OV::QHL2::Groove
