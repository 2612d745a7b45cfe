#pragma once

// What the groove-box template and page builders share: the row type of the fixed-control tables, the helpers that
// make one assignment from a few settings, and the look-up of an LED in a model's LED table.

#include "OV/QHL2/AssignmentMap.h"
#include "OV/QHL2/LEDTables.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace OV::QHL2::Groove {

// Settings of a fixed control beside its kind and number.
enum ControlTraits : uint16_t {
    Disabled = 0x001,
    Push = 0x002,         // FlagPush
    Touch = 0x004,        // FlagTouch
    NoLed = 0x008,        // a footswitch jack or button without an LED
    Gate = 0x010,         // behaviour gate, value reset
    Toggle = 0x020,       // behaviour toggle, value reset
    McuButton = 0x040,    // message type MsgMcuButton (the number is the MCU number)
    PolyPressure = 0x080, // message type MsgPolyPressure
    Strip = 0x100,        // a touch strip: endless knob with an LED that follows its own touch
};

// Where a fixed control's LED children come from.
enum class LedSource : uint8_t {
    None,
    Index,             // one IDX child on leds[0]
    Rgb,               // H, S and B children on leds[0..2]
    TableButton,       // one IDX child on the model table's LED of button leds[0] (none when the table has none)
    TableButtonOrZero, // as TableButton, on LED 0 when the table has none
    TableStrip,        // one IDX child on the model table's LED of touch strip leds[0] (LED 0 when the table has none)
};

struct FixedControl {
    uint32_t controlId;
    const char* id;
    uint8_t number;
    int8_t kind = KindButton;
    uint16_t traits = 0;
    LedSource led = LedSource::None;
    uint16_t leds[3] = {0, 0, 0};
    int8_t palette = 0;
    int8_t colourOn = 2;
    int8_t colourOff = 1;
};

// The channel of every control and the model table the Table* LED sources use.
struct FixedControlContext {
    uint8_t channel = 0;
    const LEDTables::Table* ledTable = nullptr;
};

// Creates the rows in order and adds them to the store, with their LED children.
void addFixedControls(AssignmentMap& store, std::span<const FixedControl> rows, const FixedControlContext& context);

// The model table's first LED of an element; false when the element has none.
bool tableLed(const LEDTables::Table& table, uint32_t elementClass, uint32_t element, uint32_t& led);

// A new assignment of a kind with its message type, number (limited to 127) and channel.
std::unique_ptr<Assignment> makeAssignment(int32_t kind, std::string id, int32_t messageType, uint32_t number,
                                           uint32_t channel = 0);
// Stores an assignment and answers it as stored (null when the store already held its id or control id).
Assignment* storeAssignment(AssignmentMap& map, std::unique_ptr<Assignment> assignment, uint32_t controlId,
                            bool enabled = true);
// One IDX child (colour-on 2, colour-off 1) on an LED.
void addIndexLed(AssignmentMap& map, Assignment& parent, uint32_t led, int32_t palette);
// Three RGB children (colour-on 2, colour-off 1).
void addRgbLeds(AssignmentMap& map, Assignment& parent, uint32_t h, uint32_t s, uint32_t b, int32_t palette);

} // namespace OV::QHL2::Groove
