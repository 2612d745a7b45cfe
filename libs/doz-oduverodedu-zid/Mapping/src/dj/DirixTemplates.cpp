// The default pages of the DJ models, as tables: one row per control, in the order the controls are added, with the
// numbers of the "Basic" and "Shift" columns. Each model's page builder picks its column and channel from the page
// hint and applies the model's rules (button behaviour, knob flavour, wheel mode, LED children) to the rows. Models
// whose default pages are not tabled yet build their pages empty.

#include "OV/QHL2/SpindraDirix.h"

#include "OV/QHL2/ControlNames.h"

#include "DirixBuilders.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace OV::QHL2::Spindra {

namespace {

using namespace ControlFlag;

constexpr int8_t K = KindKnob;
constexpr int8_t B = KindButton;
constexpr int8_t W = KindWheel;
constexpr int8_t F = KindFootswitch;

struct Row {
    const char* name;
    int8_t kind;
    uint32_t controlId;
    uint8_t number[2];  // "Basic", "Shift"
    uint8_t channel[2]; // "Basic", "Shift"
    uint32_t flags = 0;
    bool note = false;
    bool enabled = true;
    uint8_t led = 0; // the first LED of a button with three LED children (0: none)
};

// How a model turns its rows into assignments.
struct Rules {
    std::optional<int32_t> buttonBehavior; // none: buttons keep the creation default
    bool pushKeepsDefault = false;         // encoder pushes keep the creation default
    bool relativeWheels = false;           // wheels send two's complement
    bool ledsAfterAll = false;             // LED children once every row is added, else right after their button
    bool ledsHSBAroundFirst = false;       // LEDs H, S, B are led, led + 1, led - 1 (else led, led + 1, led + 2)
    int32_t palette = 0;
};

// Adds the rows of one column; channel, when given, replaces the rows' channels.
void buildRows(AssignmentMap& page, std::span<const Row> rows, const Rules& rules, size_t column,
               std::optional<uint8_t> channel = std::nullopt, const std::vector<uint8_t>* numbers = nullptr) {
    std::vector<std::pair<Assignment*, uint8_t>> withLeds;
    auto addLeds = [&](Assignment& parent, uint8_t first) {
        const std::array<uint32_t, 3> leds = rules.ledsHSBAroundFirst
                                                 ? std::array<uint32_t, 3>{first, first + 1u, first - 1u}
                                                 : std::array<uint32_t, 3>{first, first + 1u, first + 2u};
        page.addRGBLEDAssignments(parent, RGBLEDMode{2, 1, true}, leds, rules.palette);
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        auto a = std::make_unique<Assignment>(row.kind, row.name);
        if (row.kind == KindKnob) {
            setKnobFlavour(*a, (row.flags & hostLed) != 0 ? 0 : 1);
        } else if (row.kind == KindButton) {
            const bool keepsDefault = rules.pushKeepsDefault && (row.flags & encoderPush) != 0;
            if (rules.buttonBehavior && !keepsDefault)
                a->setBehavior(*rules.buttonBehavior, true);
        } else if (row.kind == KindWheel && rules.relativeWheels) {
            a->setControllerMode(IMidiAssignment::ControllerRelativeTwosComplement);
        }
        a->setMessageType(row.note ? MsgNote : MsgControlChange);
        a->setMcuNumberRecursive(numbers != nullptr ? (*numbers)[i] : row.number[column]);
        a->setMidiChannel(channel.value_or(row.channel[column]));
        a->controlFlags = row.flags;
        Assignment& added = *a;
        page.addAssignment(std::move(a), row.controlId, 0, row.enabled);
        if (row.led != 0) {
            if (rules.ledsAfterAll)
                withLeds.emplace_back(&added, row.led);
            else
                addLeds(added, row.led);
        }
    }
    for (const auto& [parent, first] : withLeds)
        addLeds(*parent, first);
}

// Every page builder keeps new buttons without onIfDown while it builds.
struct PageDefaults : ScopedAssignmentDefaults {
    PageDefaults() : ScopedAssignmentDefaults(false) {}
};

// --- Z1: one page, channel 0 the left strip, 1 the right strip, 2 the middle ---

constexpr Row z1(const char* name, int8_t kind, uint32_t id, uint8_t channel, uint8_t number, uint32_t flags = 0) {
    return {name, kind, id, {number, number}, {channel, channel}, flags};
}

// clang-format off
const Row kZ1Rows[] = {
    z1("PotiGain1", K, 0x20000000, 0, 0),
    z1("PotiHi1", K, 0x20000001, 0, 1),
    z1("PotiMid1", K, 0x20000002, 0, 2),
    z1("PotiLow1", K, 0x20000003, 0, 3),
    z1("PotiFilter1", K, 0x20000004, 0, 4),
    z1("ButtonFx1", B, 0x10000002, 0, 5),
    z1("PotiFader1", K, 0x2000000b, 0, 6, fader),
    z1("PotiCueMix", K, 0x2000000a, 2, 0),
    z1("ButtonCue1", B, 0x10000004, 2, 1),
    z1("ButtonCue2", B, 0x10000000, 2, 2),
    z1("LedchainLevelmeter1", K, 0x2000000e, 2, 3, valueLeds),
    z1("LedchainLevelmeter2", K, 0x2000000f, 2, 4, valueLeds),
    z1("PotiXfader", K, 0x2000000d, 2, 5),
    z1("PotiGain2", K, 0x20000005, 1, 0),
    z1("PotiHi2", K, 0x20000006, 1, 1),
    z1("PotiMid2", K, 0x20000007, 1, 2),
    z1("PotiLow2", K, 0x20000008, 1, 3),
    z1("PotiFilter2", K, 0x20000009, 1, 4),
    z1("ButtonFx2", B, 0x10000003, 1, 5),
    z1("PotiFader2", K, 0x2000000c, 1, 6, fader),
};
// clang-format on

// --- X1 MK1: the page builder sets no channel; three numberings from four group bases ---

constexpr Row x1(const char* name, int8_t kind, uint32_t id, uint32_t flags = 0) {
    return {name, kind, id, {0, 0}, {0, 0}, flags};
}

// clang-format off
const Row kX1MK1Rows[] = {
    x1("Left D/W", K, 0x20000004),      x1("Right D/W", K, 0x20000002),
    x1("Left P1", K, 0x20000006),       x1("Right P1", K, 0x20000001),
    x1("Left P2", K, 0x20000007),       x1("Right P2", K, 0x20000000),
    x1("Left P3", K, 0x20000005),       x1("Right P3", K, 0x20000003),
    x1("Left On", B, 0x1000001c),       x1("Right On", B, 0x10000020),
    x1("Left 1", B, 0x1000001d),        x1("Right 1", B, 0x10000021),
    x1("Left 2", B, 0x1000001e),        x1("Right 2", B, 0x10000022),
    x1("Left 3", B, 0x1000001f),        x1("Right 3", B, 0x10000023),
    x1("Left Browse", W, 0x40000000),   x1("Right Browse", W, 0x40000001),
    x1("BtnUpperA", B, 0x10000018, encoderPush), x1("BtnUpperB", B, 0x10000019, encoderPush),
    x1("Left FX 1", B, 0x10000009),     x1("Right FX 1", B, 0x10000026),
    x1("Left FX 2", B, 0x10000008),     x1("Right FX 2", B, 0x10000025),
    x1("BtnLowerA", B, 0x1000001a, encoderPush), x1("BtnLowerB", B, 0x1000001b, encoderPush),
    x1("Left Size", W, 0x40000002),     x1("Right Size", W, 0x40000003),
    x1("Left In", B, 0x10000014),       x1("Right In", B, 0x1000000c),
    x1("Left Out", B, 0x10000003),      x1("Right Out", B, 0x10000013),
    x1("Left < Beat", B, 0x10000002),   x1("Right < Beat", B, 0x10000012),
    x1("Left Beat >", B, 0x10000015),   x1("Right Beat >", B, 0x1000000d),
    x1("Left Cue", B, 0x10000001),      x1("Right Cue", B, 0x10000011),
    x1("Left Cup", B, 0x10000016),      x1("Right Cup", B, 0x1000000e),
    x1("Left Play", B, 0x10000000),     x1("Right Play", B, 0x10000010),
    x1("Left Sync", B, 0x10000017),     x1("Right Sync", B, 0x1000000f),
};
// clang-format on

// The groups of the X1 MK1 numbering: knobs, the first eight buttons, rows 17-28, the transport buttons.
constexpr size_t kX1MK1GroupStart[4] = {0, 8, 16, 28};

std::vector<uint8_t> x1mk1Numbers(uint32_t hint) {
    const std::array<uint8_t, 4> bases = hint == 0   ? std::array<uint8_t, 4>{0, 8, 16, 28}
                                         : hint == 2 ? std::array<uint8_t, 4>{80, 80, 88, 100}
                                                     : std::array<uint8_t, 4>{44, 52, 60, 72};
    std::vector<uint8_t> numbers(std::size(kX1MK1Rows));
    for (size_t i = 0; i < numbers.size(); ++i) {
        const size_t group =
            static_cast<size_t>(std::upper_bound(std::begin(kX1MK1GroupStart), std::end(kX1MK1GroupStart), i) -
                                std::begin(kX1MK1GroupStart)) -
            1;
        numbers[i] = static_cast<uint8_t>(bases[group] + (i - kX1MK1GroupStart[group]));
    }
    return numbers;
}

// --- X1 MK2: two columns; buttons note, knobs and wheels controller unless noted ---

constexpr Row x2(const char* name, int8_t kind, uint32_t id, uint8_t basic, uint8_t shift, uint32_t flags = 0,
                 uint8_t led = 0) {
    return {name, kind, id, {basic, shift}, {0, 0}, flags, kind == KindButton, (flags & touch) == 0 || id == 0x100003e8,
            led};
}
constexpr Row x2Chain(const char* name, uint32_t id, uint8_t channel) {
    return {name, K, id, {127, 127}, {channel, channel}, valueLeds | ledOutput, true};
}

// clang-format off
const Row kX1MK2Rows[] = {
    x2("ButtonFxonLeft", B, 0x10000007, 8, 52),
    x2("ButtonFx1bLeft", B, 0x10000006, 10, 54),
    x2("ButtonFx2bLeft", B, 0x10000005, 12, 56),
    x2("ButtonFx3bLeft", B, 0x10000004, 14, 58),
    x2("PotiDrywetkLeft", K, 0x20000000, 0, 44),
    x2("PotiFx1kLeft", K, 0x20000001, 2, 46),
    x2("PotiFx2kLeft", K, 0x20000002, 4, 48),
    x2("PotiFx3kLeft", K, 0x20000003, 6, 50),
    x2("ButtonFxassign1Left", B, 0x1000000f, 20, 64),
    x2("ButtonFxassign2Left", B, 0x1000000e, 22, 66),
    x2Chain("LedchainFx1ledLeft", 0x20000066, 0),
    x2Chain("LedchainFx2ledLeft", 0x20000068, 1),
    x2("Ledchain7SegmentLeft", K, 0x20000064, 24, 68, valueLeds | segmentDisplay),
    x2("DialLooptLeft", W, 0x40000000, 24, 68),
    x2("ButtonLooptcLeft", B, 0x10000022, 46, 90, touch),
    x2("ButtonLooppLeft", B, 0x10000020, 26, 70, encoderPush),
    x2("ButtonLoadLeft", B, 0x1000000b, 18, 62),
    x2("ButtonHotcue1Left", B, 0x1000001f, 30, 74, 0, 19),
    x2("ButtonHotcue2Left", B, 0x1000001e, 32, 76, 0, 22),
    x2("ButtonHotcue3Left", B, 0x1000001d, 34, 78, 0, 31),
    x2("ButtonHotcue4Left", B, 0x1000001c, 36, 80, 0, 34),
    x2("ButtonMacroLeft", B, 0x1000001b, 38, 82),
    x2("ButtonSyncLeft", B, 0x1000001a, 40, 84),
    x2("ButtonCueLeft", B, 0x10000019, 42, 86),
    x2("ButtonPlayLeft", B, 0x10000018, 44, 88),
    x2("DialBrowset", W, 0x40000001, 16, 60),
    x2("ButtonBrowsetc", B, 0x10000023, 48, 92, touch),
    x2("ButtonBrowsep", B, 0x10000021, 17, 61, encoderPush),
    x2("LedchainTouchstripled", K, 0x2000006a, 29, 73, valueLeds | ledOutput),
    x2("Touchstrip", K, 0x80000000, 29, 73, ownLed | hostLed),
    x2("ButtonTouchstrip", B, 0x100003e8, 29, 73, touch),
    x2("PotiDrywetkRight", K, 0x20000004, 1, 45),
    x2("PotiFx1kRight", K, 0x20000005, 3, 47),
    x2("PotiFx2kRight", K, 0x20000006, 5, 49),
    x2("PotiFx3kRight", K, 0x20000007, 7, 51),
    x2("ButtonFxonRight", B, 0x10000003, 9, 53),
    x2("ButtonFx1bRight", B, 0x10000002, 11, 55),
    x2("ButtonFx2bRight", B, 0x10000001, 13, 57),
    x2("ButtonFx3bRight", B, 0x10000000, 15, 59),
    x2Chain("LedchainFx1ledRight", 0x20000067, 2),
    x2Chain("LedchainFx2ledRight", 0x20000069, 3),
    {"ButtonFxassign1Right", B, 0x1000000d, {21, 65}, {0, 2}, 0, true},
    {"ButtonFxassign2Right", B, 0x1000000c, {23, 67}, {0, 3}, 0, true},
    x2("Ledchain7SegmentRight", K, 0x20000065, 25, 69, valueLeds | segmentDisplay),
    x2("ButtonLoadRight", B, 0x10000009, 19, 63),
    x2("DialLooptRight", W, 0x40000002, 25, 69),
    x2("ButtonLooptcRight", B, 0x10000024, 47, 91, touch),
    x2("ButtonLooppRight", B, 0x10000008, 27, 71, encoderPush),
    x2("ButtonHotcue1Right", B, 0x10000017, 31, 75, 0, 25),
    x2("ButtonHotcue2Right", B, 0x10000016, 33, 77, 0, 28),
    x2("ButtonHotcue3Right", B, 0x10000015, 35, 79, 0, 37),
    x2("ButtonHotcue4Right", B, 0x10000014, 37, 81, 0, 40),
    x2("ButtonMacroRight", B, 0x10000013, 39, 83),
    x2("ButtonSyncRight", B, 0x10000012, 41, 85),
    x2("ButtonCueRight", B, 0x10000011, 43, 87),
    x2("ButtonPlayRight", B, 0x10000010, 45, 89),
};
// clang-format on

// --- F1: two columns, the channel from the unit bits of the hint ---

constexpr Row f1(const char* name, int8_t kind, uint32_t id, uint8_t basic, uint8_t shift, uint32_t flags = 0,
                 uint8_t led = 0) {
    return {name, kind, id, {basic, shift}, {12, 12}, flags, false, true, led};
}

// clang-format off
const Row kF1Rows[] = {
    f1("Sync", B, 0x1000001b, 12, 51),          f1("Quant", B, 0x1000001a, 13, 52),
    f1("Capture", B, 0x10000019, 14, 53),       f1("Reverse", B, 0x10000016, 15, 54),
    f1("Type", B, 0x10000015, 16, 55),          f1("Size", B, 0x10000014, 17, 56),
    f1("Browse", B, 0x10000013, 18, 57),        f1("Mute1", B, 0x1000001f, 37, 74),
    f1("Mute2", B, 0x1000001e, 38, 75),         f1("Mute3", B, 0x1000001d, 39, 76),
    f1("Mute4", B, 0x1000001c, 40, 77),         f1("DialTurn", W, 0x40000000, 41, 78),
    f1("DialPush", B, 0x10000012, 42, 79, encoderPush),
    f1("Filter1", K, 0x20000000, 2, 43),        f1("Filter2", K, 0x20000001, 3, 44),
    f1("Filter3", K, 0x20000002, 4, 45),        f1("Filter4", K, 0x20000003, 5, 46),
    f1("Volume1", K, 0x20000004, 6, 47),        f1("Volume2", K, 0x20000005, 7, 48),
    f1("Volume3", K, 0x20000006, 8, 49),        f1("Volume4", K, 0x20000007, 9, 50),
    f1("7Segment", K, 0x20000008, 41, 78, valueLeds | segmentDisplay),
    f1("PadA1", B, 0x10000007, 10, 51, 0, 25),  f1("PadA2", B, 0x10000006, 11, 52, 0, 28),
    f1("PadA3", B, 0x10000005, 12, 53, 0, 31),  f1("PadA4", B, 0x10000004, 13, 54, 0, 34),
    f1("PadB1", B, 0x10000003, 14, 55, 0, 37),  f1("PadB2", B, 0x10000002, 15, 56, 0, 40),
    f1("PadB3", B, 0x10000001, 16, 57, 0, 43),  f1("PadB4", B, 0x10000000, 17, 58, 0, 46),
    f1("PadC1", B, 0x1000000f, 18, 59, 0, 49),  f1("PadC2", B, 0x1000000e, 19, 60, 0, 52),
    f1("PadC3", B, 0x1000000d, 20, 61, 0, 55),  f1("PadC4", B, 0x1000000c, 21, 62, 0, 58),
    f1("PadD1", B, 0x1000000b, 22, 63, 0, 61),  f1("PadD2", B, 0x1000000a, 23, 64, 0, 64),
    f1("PadD3", B, 0x10000009, 24, 65, 0, 67),  f1("PadD4", B, 0x10000008, 25, 66, 0, 70),
};
// clang-format on

// --- Z2: two columns, every control on channel 3 ---

constexpr Row z2(const char* name, int8_t kind, uint32_t id, uint8_t basic, uint8_t shift, uint32_t flags = 0,
                 uint8_t led = 0) {
    return {name, kind, id, {basic, shift}, {3, 3}, flags, false, true, led};
}

// clang-format off
const Row kZ2Rows[] = {
    z2("DwAC", K, 0x20000006, 0, 53),           z2("FxAC", K, 0x20000007, 1, 54),
    z2("SelectAC", B, 0x10000011, 2, 55),       z2("DeckC", K, 0x20000014, 3, 56),
    z2("LoopAC", W, 0x40000001, 4, 57),         z2("LoopPushAC", B, 0x10000016, 105, 106, encoderPush),
    z2("FocusC", B, 0x10000018, 5, 58),         z2("FocusA", B, 0x10000019, 6, 59),
    z2("Pad1AC", B, 0x1000001a, 7, 60, 0, 28),  z2("Pad2AC", B, 0x1000001b, 8, 61, 0, 31),
    z2("Pad3AC", B, 0x1000001c, 9, 62, 0, 34),  z2("Pad4AC", B, 0x1000001d, 10, 63, 0, 37),
    z2("MacroAC", B, 0x1000001e, 11, 64),       z2("GainAC", K, 0x20000008, 12, 65),
    z2("HiAC", K, 0x20000009, 13, 66),          z2("MidAC", K, 0x2000000a, 14, 67),
    z2("LowAC", K, 0x2000000b, 15, 68),         z2("FilterAC", K, 0x2000000c, 16, 69),
    z2("FX1AC", B, 0x10000012, 17, 70),         z2("FX2AC", B, 0x10000013, 18, 71),
    z2("FaderAC", K, 0x20000016, 20, 72, fader), z2("Snap", B, 0x10000002, 21, 73),
    z2("Quantize", B, 0x10000004, 23, 75),      z2("Browse", W, 0x40000000, 24, 76),
    z2("BrowsePush", B, 0x10000007, 107, 108, encoderPush),
    z2("LoadA", B, 0x10000008, 25, 77),         z2("LoadB", B, 0x10000009, 26, 78),
    z2("RelA", B, 0x1000000c, 27, 79),          z2("RelB", B, 0x1000000d, 28, 80),
    z2("SyncA", B, 0x1000000e, 29, 81),         z2("SyncB", B, 0x1000000f, 30, 82),
    z2("XFader", K, 0x20000018, 31, 83),        z2("GainBD", K, 0x2000000f, 32, 84),
    z2("HiBD", K, 0x20000010, 33, 85),          z2("MidBD", K, 0x20000011, 34, 86),
    z2("LowBD", K, 0x20000012, 35, 87),         z2("FilterBD", K, 0x20000013, 36, 88),
    z2("FX1BD", B, 0x10000029, 37, 89),         z2("FX2BD", B, 0x1000002a, 38, 90),
    z2("FaderBD", K, 0x20000017, 39, 91, fader), z2("DwBD", K, 0x2000000d, 40, 92),
    z2("FxBD", K, 0x2000000e, 41, 93),          z2("SelectBD", B, 0x10000028, 42, 94),
    z2("DeckD", K, 0x20000015, 43, 95),         z2("LoopBD", W, 0x40000002, 45, 97),
    z2("LoopPushBD", B, 0x1000002d, 109, 110, encoderPush),
    z2("FocusB", B, 0x10000021, 46, 98),        z2("FocusD", B, 0x10000022, 47, 99),
    z2("Pad1BD", B, 0x10000023, 48, 100, 0, 40), z2("Pad2BD", B, 0x10000024, 49, 101, 0, 43),
    z2("Pad3BD", B, 0x10000025, 50, 102, 0, 46), z2("Pad4BD", B, 0x10000026, 51, 103, 0, 49),
    z2("MacroBD", B, 0x10000027, 52, 104),
};
// clang-format on

// --- the first-generation deck models (S2 MK1, S4 MK1): ids formed from a stem and a side, channel or strip ---

// What a row sets beyond kind, number, channel and flags.
enum class Extra : uint8_t {
    None,
    JogTurn, // CC mode two's complement, tick mode 1
    JogPush, // behaviour gate with a reset of the value
    NoLed,   // a button without an LED of its own
};

// Creates one controller-message assignment and adds it enabled to the store.
void addControl(AssignmentMap& store, int8_t kind, std::string id, uint32_t controlId, int32_t section,
                uint32_t channel, uint32_t number, uint32_t flags, Extra extra = Extra::None) {
    auto a = std::make_unique<Assignment>(kind, std::move(id));
    if (kind == KindKnob)
        setKnobFlavour(*a, 1);
    a->setMessageType(MsgControlChange);
    a->setMcuNumberRecursive(number);
    a->setMidiChannel(channel);
    switch (extra) {
    case Extra::None:
        break;
    case Extra::JogTurn:
        a->setControllerMode(IMidiAssignment::ControllerRelativeTwosComplement);
        a->wheel.wheelMode = 1;
        break;
    case Extra::JogPush:
        a->setBehavior(IButtonAssignment::BehaviorGate, true);
        break;
    case Extra::NoLed:
        setButtonWithoutLed(*a, 1);
        break;
    }
    a->controlFlags = flags;
    store.addAssignment(std::move(a), controlId, section, true);
}

// A control of the master or mixer section, stored under its own name.
struct OwnRow {
    const char* name;
    int8_t kind;
    uint32_t controlId;
    uint8_t section;
    uint8_t channel;
    uint8_t number;
    uint32_t flags = 0;
    Extra extra = Extra::None;
};

// A control of each channel strip: the same number on every strip, the strip's id, the strip number as channel.
struct StripRow {
    const char* stem;
    int8_t kind;
    uint8_t number;
    std::array<uint32_t, 4> ids; // strips A, B, C, D
    uint32_t flags = 0;
};

// A control of the two effect units: channel 4, numbers counting from the unit's first number.
struct EffectRow {
    std::array<const char*, 2> names;
    int8_t kind;
    std::array<uint32_t, 2> ids;
};

// A control of each deck page: ids of the left and the right side.
struct SideRow {
    const char* stem;
    int8_t kind;
    uint8_t number; // "Basic"; a Shift page adds 30
    std::array<uint32_t, 2> ids;
    uint32_t flags = 0;
    Extra extra = Extra::None;
};

constexpr uint8_t kEffectChannel = 4;
constexpr uint8_t kShiftOffset = 30;

struct DeckTemplate {
    std::span<const OwnRow> own;
    std::span<const StripRow> strips;
    size_t stripCount;
    std::span<const EffectRow> effects;
    std::array<uint8_t, 2> effectFirstNumbers;
};

void buildDeckTemplate(AssignmentMap& map, const DeckTemplate& t) {
    static constexpr const char* kStripLetters[4] = {"A", "B", "C", "D"};
    for (const OwnRow& row : t.own)
        addControl(map, row.kind, row.name, row.controlId, row.section, row.channel, row.number, row.flags, row.extra);
    for (size_t strip = 0; strip < t.stripCount; ++strip)
        for (const StripRow& row : t.strips)
            addControl(map, row.kind, formatTwoArguments(DirixS4MK1::IdPattern, row.stem, kStripLetters[strip]),
                       row.ids[strip], 1, static_cast<uint32_t>(strip), row.number, row.flags);
    for (size_t unit = 0; unit < 2; ++unit)
        for (size_t i = 0; i < t.effects.size(); ++i) {
            const EffectRow& row = t.effects[i];
            addControl(map, row.kind, row.names[unit], row.ids[unit], unit == 0 ? 0 : 2, kEffectChannel,
                       t.effectFirstNumbers[unit] + static_cast<uint32_t>(i), 0);
        }
}

// A deck page from its hint: bit 0 shift, bits 8-9 the deck (also the channel), even decks on the left side.
void buildDeckPage(AssignmentMap& page, uint32_t hint, std::span<const SideRow> rows,
                   const std::array<const char*, 2>& suffixes) {
    const uint32_t deck = (hint >> 8) & 3u;
    const uint32_t shift = hint & 1u;
    const size_t side = deck % 2;
    for (const SideRow& row : rows)
        addControl(page, row.kind, formatTwoArguments(DirixS4MK1::IdPattern, row.stem, suffixes[side]), row.ids[side],
                   side == 0 ? 0 : 2, deck, row.number + kShiftOffset * shift, row.flags, row.extra);
}

// clang-format off
const OwnRow kS4MK1Master[] = {
    {"TempoT", W, 0x40000003, 1, 4, 2},
    {"TempoP", B, 0x10000024, 1, 4, 3, encoderPush},
    {"D/W", K, 0x20000004, 1, 4, 4},
    {"MSize", B, 0x10000018, 1, 4, 5},
    {"MDelete", B, 0x1000001a, 1, 4, 6},
    {"MRecord", B, 0x10000019, 1, 4, 7},
    {"MPlay", B, 0x1000001b, 1, 4, 8},
    {"MCopy", B, 0x1000001c, 1, 4, 9},
    {"XFader", K, 0x20000006, 1, 4, 10},
    {"HPMix", K, 0x2000000d, 2, 4, 11},
    {"MicVol", K, 0x2000000c, 2, 4, 12},
    {"FootSw", B, 0x10000050, 0, 4, 13, 0, Extra::NoLed},
};
const StripRow kS4MK1Strips[] = {
    {"GainT", W, 60, {0x40000008, 0x40000009, 0x4000000a, 0x4000000b}},
    {"GainP", B, 61, {0x10000047, 0x1000005e, 0x10000046, 0x1000005f}, encoderPush},
    {"FX1", B, 62, {0x1000004a, 0x1000004c, 0x10000048, 0x1000004e}},
    {"FX2", B, 63, {0x1000004b, 0x1000004d, 0x10000049, 0x1000004f}},
    {"EqHi", K, 64, {0x2000001f, 0x2000001b, 0x20000023, 0x20000013}},
    {"EqMid", K, 65, {0x2000001e, 0x2000001a, 0x20000022, 0x20000012}},
    {"EqLow", K, 66, {0x2000001d, 0x20000019, 0x20000021, 0x20000011}},
    {"EqFilt", K, 67, {0x2000001c, 0x20000018, 0x20000020, 0x20000010}},
    {"Cue", B, 68, {0x10000021, 0x10000022, 0x10000020, 0x10000023}},
    {"Fader", K, 69, {0x20000002, 0x20000001, 0x20000003, 0x20000000}, fader},
    {"LED", K, 70, {0x20000064, 0x20000065, 0x20000066, 0x20000067}, valueLeds},
};
const EffectRow kS4MK1Effects[] = {
    {{"FX1D/W", "FX2D/W"}, K, {0x20000027, 0x20000017}},
    {{"FX1K1", "FX2K1"}, K, {0x20000026, 0x20000016}},
    {{"FX1K2", "FX2K2"}, K, {0x20000025, 0x20000015}},
    {{"FX1K3", "FX2K3"}, K, {0x20000024, 0x20000014}},
    {{"FX1On", "FX2On"}, B, {0x10000041, 0x10000059}},
    {{"FX1B1", "FX2B1"}, B, {0x10000042, 0x1000005a}},
    {{"FX1B2", "FX2B2"}, B, {0x10000043, 0x1000005b}},
    {{"FX1B3", "FX2B3"}, B, {0x10000044, 0x1000005c}},
    {{"FX1Mode", "FX2Mode"}, B, {0x10000045, 0x1000005d}},
};
const SideRow kS4MK1Page[] = {
    {"Assign", B, 0, {0x10000008, 0x10000030}},
    {"JogMode", B, 1, {0x1000000e, 0x10000036}},
    {"JogTurn", W, 2, {0x7000000c, 0x7000000d}, 0, Extra::JogTurn},
    {"JogPush", B, 3, {0x10000051, 0x10000052}, encoderPush, Extra::JogPush},
    {"PitchF", K, 4, {0x2000000a, 0x20000009}},
    {"PitchDn", B, 5, {0x10000011, 0x10000029}},
    {"PitchUp", B, 6, {0x10000010, 0x10000028}},
    {"Shift", B, 7, {0x10000001, 0x10000039}},
    {"Sync", B, 8, {0x10000003, 0x1000003b}},
    {"Cue", B, 9, {0x10000005, 0x1000003d}},
    {"Play", B, 10, {0x10000007, 0x1000003f}},
    {"Cue1", B, 11, {0x10000000, 0x10000038}},
    {"Cue2", B, 12, {0x10000002, 0x1000003a}},
    {"Cue3", B, 13, {0x10000004, 0x1000003c}},
    {"Cue4", B, 14, {0x10000006, 0x1000003e}},
    {"Play1", B, 15, {0x10000009, 0x10000031}},
    {"Play2", B, 16, {0x1000000b, 0x10000033}},
    {"Play3", B, 17, {0x1000000d, 0x10000035}},
    {"Play4", B, 18, {0x1000000f, 0x10000037}},
    {"LoopMT", W, 19, {0x40000004, 0x40000006}},
    {"LoopMP", B, 20, {0x10000013, 0x1000002b}, encoderPush},
    {"LoopST", W, 21, {0x40000005, 0x40000007}},
    {"LoopSP", B, 22, {0x10000012, 0x1000002a}, encoderPush},
    {"LoopIn", B, 23, {0x1000000a, 0x10000032}},
    {"LoopOut", B, 24, {0x1000000c, 0x10000034}},
};

const OwnRow kS2MK1Mixer[] = {
    {"Volume", K, 0x20000007, 1, 2, 69},
    {"AssignC", B, 0x10000011, 1, 0, 0},
    {"AssignD", B, 0x10000010, 1, 1, 0},
    {"BrowseT", W, 0x40000003, 1, 4, 2},
    {"BrowseP", B, 0x1000002b, 1, 4, 3, encoderPush},
    {"LoadA", B, 0x10000013, 1, 0, 1},
    {"LoadB", B, 0x10000012, 1, 1, 1},
    {"XFader", K, 0x20000015, 1, 4, 10},
    {"CueMix", K, 0x20000016, 2, 4, 11},
};
const StripRow kS2MK1Strips[] = {
    {"GainT", W, 60, {0x40000000, 0x40000004}},
    {"GainP", B, 61, {0x10000028, 0x1000002c}, encoderPush},
    {"FX1", B, 62, {0x10000009, 0x1000000b}},
    {"FX2", B, 63, {0x10000008, 0x1000000a}},
    {"EqHi", K, 64, {0x20000006, 0x2000000e}},
    {"EqMid", K, 65, {0x20000010, 0x2000000f}},
    {"EqLow", K, 66, {0x20000011, 0x20000012}},
    {"MCue", B, 68, {0x10000007, 0x10000017}},
    {"Fader", K, 69, {0x20000013, 0x20000014}, fader},
    {"LED", K, 70, {0x20000064, 0x20000065}, valueLeds},
};
const EffectRow kS2MK1Effects[] = {
    {{"FX1D/W", "FX2D/W"}, K, {0x20000003, 0x2000000b}},
    {{"FX1K1", "FX2K1"}, K, {0x20000002, 0x2000000a}},
    {{"FX1K2", "FX2K2"}, K, {0x20000001, 0x20000009}},
    {{"FX1K3", "FX2K3"}, K, {0x20000000, 0x20000008}},
    {{"FX1On", "FX2On"}, B, {0x10000003, 0x1000000f}},
    {{"FX1B1", "FX2B1"}, B, {0x10000002, 0x1000000e}},
    {{"FX1B2", "FX2B2"}, B, {0x10000001, 0x1000000d}},
    {{"FX1B3", "FX2B3"}, B, {0x10000000, 0x1000000c}},
};
const SideRow kS2MK1Page[] = {
    {"JogTurn", W, 2, {0x70000000, 0x70000001}, 0, Extra::JogTurn},
    {"JogPush", B, 3, {0x10000030, 0x10000031}, encoderPush, Extra::JogPush},
    {"TempoF", K, 4, {0x20000005, 0x2000000d}},
    {"TempoRst", B, 5, {0x10000004, 0x10000014}},
    {"Sync", B, 8, {0x10000026, 0x1000001e}},
    {"Cue", B, 9, {0x10000025, 0x1000001d}},
    {"Play", B, 10, {0x10000024, 0x1000001c}},
    {"Cue1", B, 11, {0x10000023, 0x1000001b}},
    {"Cue2", B, 12, {0x10000022, 0x1000001a}},
    {"Cue3", B, 13, {0x10000021, 0x10000019}},
    {"Cue4", B, 14, {0x10000020, 0x10000018}},
    {"LoopMT", W, 19, {0x40000001, 0x40000005}},
    {"LoopMP", B, 20, {0x10000029, 0x1000002d}, encoderPush},
    {"LoopST", W, 21, {0x40000002, 0x40000006}},
    {"LoopSP", B, 22, {0x1000002a, 0x1000002e}, encoderPush},
    {"LoopIn", B, 23, {0x10000006, 0x10000016}},
    {"LoopOut", B, 24, {0x10000005, 0x10000015}},
};
// clang-format on

// --- the RGB deck models (S2 MK2, S4 MK2): every button gate, every wheel two's complement ---

// A template-level control stored under its own name; tick mode 1 marks a jog wheel.
struct RgbOwnRow {
    const char* name;
    int8_t kind;
    uint32_t controlId;
    uint8_t section;
    uint8_t channel;
    uint8_t number;
    uint32_t flags = 0;
};

// A control of each mixer strip: stem and strip letter, one number, the strip's id, the strip's deck as channel.
struct RgbStripRow {
    const char* stem;
    int8_t kind;
    uint8_t number;
    std::array<uint32_t, 4> ids; // strips A, B, C, D
    uint32_t flags = 0;
};

// A control of each deck page: stem and side suffix, ids of the left and the right side.
struct RgbPageRow {
    const char* stem;
    int8_t kind;
    uint8_t number; // "Basic"; a Shift page adds 30
    std::array<uint32_t, 2> ids;
    uint32_t flags = 0;
    bool jog = false;       // tick mode 1
    bool rightLast = false; // the right side adds it after the other rows
};

// Creates one assignment of these models and adds it enabled to the store.
void addRgbControl(AssignmentMap& store, int8_t kind, std::string id, uint32_t controlId, int32_t section,
                   uint32_t channel, uint32_t number, uint32_t flags, bool jog = false) {
    auto a = std::make_unique<Assignment>(kind, std::move(id));
    if (kind == KindButton || kind == KindFootswitch) {
        a->setBehavior(IButtonAssignment::BehaviorGate, true);
    } else if (kind == KindKnob) {
        setKnobFlavour(*a, 1);
    } else if (kind == KindWheel) {
        a->wheel.wheelMode = jog ? 1 : 0;
        a->setControllerMode(IMidiAssignment::ControllerRelativeTwosComplement);
    }
    a->controlFlags = flags;
    a->setMessageType(MsgControlChange);
    a->setMcuNumberRecursive(number);
    a->setMidiChannel(channel);
    store.addAssignment(std::move(a), controlId, section, true);
}

void addRgbOwnRows(AssignmentMap& map, std::span<const RgbOwnRow> rows) {
    for (const RgbOwnRow& row : rows)
        addRgbControl(map, row.kind, row.name, row.controlId, row.section, row.channel, row.number, row.flags);
}

void addRgbStrip(AssignmentMap& map, std::span<const RgbStripRow> rows, size_t strip) {
    static constexpr const char* kLetters[4] = {"A", "B", "C", "D"};
    for (const RgbStripRow& row : rows)
        addRgbControl(map, row.kind, std::string(row.stem) + kLetters[strip], row.ids[strip], 1,
                      static_cast<uint32_t>(strip), row.number, row.flags);
}

// The rows of one deck page, added with section 0 (the page builder moves them to the page's section at the end).
void addRgbPageRows(AssignmentMap& page, std::span<const RgbPageRow> rows, size_t side, const char* suffix,
                    uint32_t channel, uint32_t shift) {
    auto add = [&](const RgbPageRow& row) {
        addRgbControl(page, row.kind, std::string(row.stem) + suffix, row.ids[side], 0, channel,
                      row.number + kShiftOffset * shift, row.flags, row.jog);
    };
    for (const RgbPageRow& row : rows)
        if (side == 0 || !row.rightLast)
            add(row);
    if (side == 1)
        for (const RgbPageRow& row : rows)
            if (row.rightLast)
                add(row);
}

// clang-format off
const RgbOwnRow kS4MK2Left[] = {
    {"Footswitch", F, 0x10000064, 0, 4, 13},
    {"PotiFx1dw", K, 0x2000001c, 0, 4, 20},
    {"PotiFx1k1", K, 0x2000001d, 0, 4, 21},
    {"PotiFx1k2", K, 0x2000001e, 0, 4, 22},
    {"PotiFx1k3", K, 0x2000001f, 0, 4, 23},
    {"ButtonFx1mode", B, 0x10000043, 0, 4, 28},
    {"ButtonFx1on", B, 0x1000004f, 0, 4, 24},
    {"ButtonFx1b1", B, 0x1000004e, 0, 4, 25},
    {"ButtonFx1b2", B, 0x1000004d, 0, 4, 26},
    {"ButtonFx1b3", B, 0x1000004c, 0, 4, 27},
};
const RgbOwnRow kS4MK2Right[] = {
    {"PotiFx2dw", K, 0x20000020, 2, 4, 30},
    {"PotiFx2k1", K, 0x20000021, 2, 4, 31},
    {"PotiFx2k2", K, 0x20000022, 2, 4, 32},
    {"PotiFx2k3", K, 0x20000023, 2, 4, 33},
    {"ButtonFx2mode", B, 0x10000042, 2, 4, 38},
    {"ButtonFx2on", B, 0x1000003b, 2, 4, 34},
    {"ButtonFx2b1", B, 0x1000003a, 2, 4, 35},
    {"ButtonFx2b2", B, 0x10000039, 2, 4, 36},
    {"ButtonFx2b3", B, 0x10000038, 2, 4, 37},
    {"PotiHpmix", K, 0x20000003, 2, 4, 11},
    {"PotiMicVol", K, 0x20000004, 2, 4, 12},
};
const RgbStripRow kS4MK2Strips[] = {
    {"DialGaint", W, 60, {0x40000005, 0x40000006, 0x40000007, 0x40000008}},
    {"ButtonGainp", B, 61, {0x10000045, 0x10000046, 0x10000044, 0x10000047}, encoderPush},
    {"ButtonFx1", B, 62, {0x10000049, 0x1000003f, 0x1000004b, 0x1000003d}},
    {"ButtonFx2", B, 63, {0x10000048, 0x1000003e, 0x1000004a, 0x1000003c}},
    {"PotiEqhi", K, 64, {0x20000008, 0x2000000c, 0x20000010, 0x20000014}},
    {"PotiEqmid", K, 65, {0x20000009, 0x2000000d, 0x20000011, 0x20000015}},
    {"PotiEqlow", K, 66, {0x2000000a, 0x2000000e, 0x20000012, 0x20000016}},
    {"PotiEqfilt", K, 67, {0x2000000b, 0x2000000f, 0x20000013, 0x20000017}},
    {"ButtonCue", B, 68, {0x10000036, 0x1000000e, 0x10000037, 0x1000000f}},
    {"LedchainStatusLed", K, 77, {0x20000068, 0x20000069, 0x2000006a, 0x2000006b}, valueLeds | ledOutput},
    {"PotiFader", K, 69, {0x20000018, 0x20000019, 0x2000001a, 0x2000001b}, fader},
    {"LedchainLevelmeter", K, 70, {0x20000064, 0x20000065, 0x20000066, 0x20000067}, valueLeds},
    {"LedchainLLed", K, 78, {0x20000074, 0x20000076, 0x20000078, 0x2000007a}, valueLeds | ledOutput},
    {"LedchainRLed", K, 79, {0x20000075, 0x20000077, 0x20000079, 0x2000007b}, valueLeds | ledOutput},
};
const RgbOwnRow kS4MK2Centre[] = {
    {"DialTempot", W, 0x40000002, 1, 4, 2},
    {"ButtonTempop", B, 0x10000052, 1, 4, 3, encoderPush},
    {"ButtonMsnap", B, 0x10000009, 1, 4, 80},
    {"ButtonMmaster", B, 0x1000000a, 1, 4, 81},
    {"ButtonMquant", B, 0x1000000b, 1, 4, 82},
    {"PotiMdw", K, 0x20000007, 1, 4, 4},
    {"ButtonMsize", B, 0x10000033, 1, 4, 5},
    {"ButtonMdelete", B, 0x10000008, 1, 4, 6},
    {"ButtonMrec", B, 0x10000032, 1, 4, 7},
    {"ButtonMplay", B, 0x10000031, 1, 4, 8},
    {"ButtonMbrowse", B, 0x10000030, 1, 4, 9},
    {"PotiXfader", K, 0x20000000, 1, 4, 10},
};
const RgbPageRow kS4MK2Page[] = {
    {"ButtonJogmode", B, 1, {0x10000034, 0x1000000c}},
    {"JogwheelJogturn", W, 2, {0x70000000, 0x70000001}, 0, true},
    {"ButtonJogpush", B, 3, {0x10000040, 0x10000041}, encoderPush},
    {"ButtonPitchdn", B, 5, {0x10000029, 0x10000011}, 0, false, true},
    {"ButtonPitchup", B, 6, {0x10000028, 0x10000010}, 0, false, true},
    {"PotiPitchf", K, 4, {0x20000001, 0x20000002}, 0, false, true},
    {"LedchainOnairLed", K, 71, {0x2000006c, 0x2000006d}, valueLeds | ledOutput},
    {"LedchainKeylockLed", K, 75, {0x20000070, 0x20000071}, valueLeds | ledOutput},
    {"LedchainRemixLed", K, 72, {0x2000006e, 0x2000006f}, valueLeds | ledOutput},
    {"LedchainMasterLed", K, 76, {0x20000072, 0x20000073}, valueLeds | ledOutput},
    {"DialLoopmt", W, 19, {0x40000000, 0x40000003}},
    {"ButtonLoopmp", B, 20, {0x10000050, 0x10000053}, encoderPush},
    {"ButtonLoopin", B, 23, {0x1000002a, 0x10000012}},
    {"ButtonLoopout", B, 24, {0x1000002b, 0x10000013}},
    {"DialLoopst", W, 21, {0x40000001, 0x40000004}},
    {"ButtonLoopsp", B, 22, {0x10000051, 0x10000054}, encoderPush},
    {"ButtonPlay1", B, 15, {0x1000002f, 0x10000017}},
    {"ButtonPlay2", B, 16, {0x1000002e, 0x10000016}},
    {"ButtonPlay3", B, 17, {0x1000002d, 0x10000015}},
    {"ButtonPlay4", B, 18, {0x1000002c, 0x10000014}},
    {"ButtonCue1", B, 11, {0x10000027, 0x1000001f}},
    {"ButtonCue2", B, 12, {0x10000026, 0x1000001e}},
    {"ButtonCue3", B, 13, {0x10000025, 0x1000001d}},
    {"ButtonCue4", B, 14, {0x10000024, 0x1000001c}},
    {"ButtonSync", B, 8, {0x10000022, 0x1000001a}},
    {"ButtonCue", B, 9, {0x10000021, 0x10000019}},
    {"ButtonPlay", B, 10, {0x10000020, 0x10000018}},
};

const RgbOwnRow kS2MK2Own[] = {
    {"PotiFx1Dw", K, 0x20000009, 0, 4, 20},
    {"PotiFx1K1", K, 0x2000000a, 0, 4, 21},
    {"PotiFx1K2", K, 0x2000000b, 0, 4, 22},
    {"PotiFx1K3", K, 0x2000000c, 0, 4, 23},
    {"ButtonFx1On", B, 0x1000002c, 0, 4, 24},
    {"ButtonFx1B1", B, 0x1000002f, 0, 4, 25},
    {"ButtonFx1B2", B, 0x1000002e, 0, 4, 26},
    {"ButtonFx1B3", B, 0x1000002d, 0, 4, 27},
    {"DialGaintA", W, 0x40000005, 1, 0, 60},
    {"ButtonGainpA", B, 0x10000026, 1, 0, 61},
    {"ButtonFx1A", B, 0x1000002b, 1, 0, 62},
    {"ButtonFx2A", B, 0x1000002a, 1, 0, 63},
    {"PotiEqhiA", K, 0x20000011, 1, 0, 64},
    {"PotiEqmidA", K, 0x20000012, 1, 0, 65},
    {"PotiEqlowA", K, 0x20000013, 1, 0, 66},
    {"ButtonMcueA", B, 0x1000001c, 1, 0, 68},
    {"PotiFaderA", K, 0x20000007, 1, 0, 69, fader},
    {"PotiVolume", K, 0x20000004, 1, 2, 69},
    {"ButtonAssignC", B, 0x10000019, 1, 0, 0},
    {"ButtonAssignD", B, 0x10000018, 1, 1, 0},
    {"DialBrowset", W, 0x40000002, 1, 4, 2},
    {"ButtonBrowsep", B, 0x10000032, 1, 4, 3, encoderPush},
    {"ButtonLoadA", B, 0x1000001b, 1, 0, 1},
    {"ButtonLoadB", B, 0x1000001a, 1, 1, 1},
    {"LedchainLevelmeterA", K, 0x20000064, 1, 0, 70, valueLeds},
    {"LedchainLevelmeterB", K, 0x20000065, 1, 1, 70, valueLeds},
    {"PotiXfader", K, 0x20000000, 1, 4, 10},
    {"DialGaintB", W, 0x40000006, 1, 1, 60},
    {"ButtonGainpB", B, 0x10000027, 1, 1, 61},
    {"ButtonFx1B", B, 0x10000029, 1, 1, 62},
    {"ButtonFx2B", B, 0x10000028, 1, 1, 63},
    {"PotiEqhiB", K, 0x20000014, 1, 1, 64},
    {"PotiEqmidB", K, 0x20000015, 1, 1, 65},
    {"PotiEqlowB", K, 0x20000016, 1, 1, 66},
    {"ButtonMcueB", B, 0x1000000c, 1, 1, 68},
    {"PotiFaderB", K, 0x20000008, 1, 1, 69, fader},
    {"PotiFx2Dw", K, 0x2000000d, 2, 4, 30},
    {"PotiFx2K1", K, 0x2000000e, 2, 4, 31},
    {"PotiFx2K2", K, 0x2000000f, 2, 4, 32},
    {"PotiFx2K3", K, 0x20000010, 2, 4, 33},
    {"ButtonFx2On", B, 0x10000022, 2, 4, 34},
    {"ButtonFx2B1", B, 0x10000025, 2, 4, 35},
    {"ButtonFx2B2", B, 0x10000024, 2, 4, 36},
    {"ButtonFx2B3", B, 0x10000023, 2, 4, 37},
    {"PotiCuemixK", K, 0x20000003, 2, 4, 11},
};
const RgbPageRow kS2MK2Page[] = {
    {"JogwheelJogturn", W, 2, {0x70000000, 0x70000001}, 0, true},
    {"ButtonJogpush", B, 3, {0x10000008, 0x10000009}, encoderPush},
    {"ButtonTemporst", B, 5, {0x1000001d, 0x1000000d}, 0, false, true},
    {"PotiTempof", K, 4, {0x20000001, 0x20000002}, 0, false, true},
    {"DialLoopmt", W, 19, {0x40000000, 0x40000003}},
    {"ButtonLoopmp", B, 20, {0x10000030, 0x10000033}, encoderPush},
    {"ButtonLoopin", B, 23, {0x1000001e, 0x1000000e}},
    {"ButtonLoopout", B, 24, {0x1000001f, 0x1000000f}},
    {"DialLoopst", W, 21, {0x40000001, 0x40000004}},
    {"ButtonLoopsp", B, 22, {0x10000031, 0x10000034}, encoderPush},
    {"ButtonCue1", B, 11, {0x10000017, 0x10000007}},
    {"ButtonCue2", B, 12, {0x10000016, 0x10000006}},
    {"ButtonCue3", B, 13, {0x10000015, 0x10000005}},
    {"ButtonCue4", B, 14, {0x10000014, 0x10000004}},
    {"ButtonSync", B, 8, {0x10000012, 0x10000002}},
    {"ButtonCue", B, 9, {0x10000011, 0x10000001}},
    {"ButtonPlay", B, 10, {0x10000010, 0x10000000}},
};
// clang-format on

using DETAIL::CueLeds;

// clang-format off
constexpr CueLeds kS2MK2CueLeds[] = {
    {"ButtonCue1A", {37, 38, 39}}, {"ButtonCue2A", {40, 41, 42}}, {"ButtonCue3A", {43, 44, 45}},
    {"ButtonCue4A", {46, 47, 48}}, {"ButtonCue1B", {49, 50, 51}}, {"ButtonCue2B", {52, 53, 54}},
    {"ButtonCue3B", {55, 56, 57}}, {"ButtonCue4B", {58, 59, 60}},
};
constexpr CueLeds kS4MK2CueLeds[] = {
    {"ButtonCue1Ac", {52, 53, 54}}, {"ButtonCue2Ac", {55, 56, 57}}, {"ButtonCue3Ac", {58, 59, 60}},
    {"ButtonCue4Ac", {61, 62, 63}}, {"ButtonCue1Bd", {64, 65, 66}}, {"ButtonCue2Bd", {67, 68, 69}},
    {"ButtonCue3Bd", {70, 71, 72}}, {"ButtonCue4Bd", {73, 74, 75}},
};
// clang-format on

// Runs AddMissingRGBAssignments over the page, then moves every assignment to the page's section.
void finishRgbPage(AssignmentMap& page, DirixModel model, uint32_t section) {
    DETAIL::AddMissingRGBAssignments visitor(page, model);
    page.forEachAssignment(visitor);
    page.setSectionOfAll(static_cast<int32_t>(section));
}

// --- D2: one deck collection per unit; numbers of the Basic and Shift layers, channels from the unit ---

struct D2Row {
    const char* name;
    int8_t kind;
    uint32_t controlId;
    std::array<uint8_t, 2> numbers; // Basic, Shift
    uint32_t flags = 0;
    bool enabled = true;
    uint8_t flavour = 1; // knobs
    bool note = false;   // message type note instead of controller
    int8_t padLed = -1;  // a pad: the first of its three LEDs
};

constexpr uint32_t kTouchOff = touch; // the touch sensors are added disabled

// clang-format off
const D2Row kD2Own[] = {
    {"PotiFx1", K, 0x20000008, {30, 30}},
    {"TouchFx1", B, 0x1000003e, {70, 70}, kTouchOff, false},
    {"PotiFx2", K, 0x20000009, {31, 31}},
    {"TouchFx2", B, 0x1000003f, {71, 71}, kTouchOff, false},
    {"PotiFx3", K, 0x2000000a, {32, 32}},
    {"TouchFx3", B, 0x10000044, {72, 72}, kTouchOff, false},
    {"PotiFx4", K, 0x2000000b, {33, 33}},
    {"TouchFx4", B, 0x10000045, {73, 73}, kTouchOff, false},
    {"ButtonFx1", B, 0x10000007, {34, 34}},
    {"ButtonFx2", B, 0x1000000a, {35, 35}},
    {"ButtonFx3", B, 0x10000009, {36, 36}},
    {"ButtonFx4", B, 0x10000008, {37, 37}},
    {"ButtonA", B, 0x10000018, {49, 49}},
    {"ButtonB", B, 0x10000019, {50, 50}},
    {"ButtonC", B, 0x1000001a, {51, 51}},
    {"ButtonD", B, 0x1000001b, {52, 52}},
    {"ButtonFxSelect", B, 0x10000006, {39, 39}},
};
const D2Row kD2Page[] = {
    {"Erp1", K, 0x20000000, {92, 112}, 0, true, 0},
    {"TouchErp1", B, 0x10000039, {96, 116}, kTouchOff, false},
    {"Erp2", K, 0x20000001, {93, 113}, 0, true, 0},
    {"TouchErp2", B, 0x1000003a, {97, 117}, kTouchOff, false},
    {"Erp3", K, 0x20000002, {94, 114}, 0, true, 0},
    {"TouchErp3", B, 0x1000003b, {98, 118}, kTouchOff, false},
    {"Erp4", K, 0x20000003, {95, 115}, 0, true, 0},
    {"TouchErp4", B, 0x1000003c, {99, 119}, kTouchOff, false},
    {"ButtonOn1", B, 0x10000014, {24, 28}},
    {"ButtonOn2", B, 0x10000013, {25, 29}},
    {"ButtonOn3", B, 0x10000012, {26, 30}},
    {"ButtonOn4", B, 0x10000011, {27, 31}},
    {"Fader1", K, 0x20000004, {84, 104}, fader},
    {"TouchFader1", B, 0x10000040, {88, 108}, kTouchOff, false},
    {"Fader2", K, 0x20000005, {85, 105}, fader},
    {"TouchFader2", B, 0x10000041, {89, 109}, kTouchOff, false},
    {"Fader3", K, 0x20000006, {86, 106}, fader},
    {"TouchFader3", B, 0x10000042, {90, 110}, kTouchOff, false},
    {"Fader4", K, 0x20000007, {87, 107}, fader},
    {"TouchFader4", B, 0x10000043, {91, 111}, kTouchOff, false},
    {"ButtonPad1", B, 0x1000002b, {15, 45}, 0, true, 1, false, 0},
    {"ButtonPad2", B, 0x10000028, {16, 46}, 0, true, 1, false, 3},
    {"ButtonPad3", B, 0x10000020, {17, 47}, 0, true, 1, false, 6},
    {"ButtonPad4", B, 0x10000021, {18, 48}, 0, true, 1, false, 9},
    {"ButtonPad5", B, 0x1000002d, {11, 41}, 0, true, 1, false, 12},
    {"ButtonPad6", B, 0x1000002e, {12, 42}, 0, true, 1, false, 15},
    {"ButtonPad7", B, 0x1000002f, {13, 43}, 0, true, 1, false, 18},
    {"ButtonPad8", B, 0x10000029, {14, 44}, 0, true, 1, false, 21},
    {"Touchstrip", K, 0x80000000, {2, 32}, ownLed | hostLed, true, 0},
    {"TouchTouchstrip", B, 0x100003e8, {2, 32}, touch, true, 1, true},
    {"ButtonSync", B, 0x10000036, {8, 38}},
    {"ButtonCue", B, 0x10000035, {9, 39}},
    {"ButtonPlay", B, 0x10000034, {10, 40}},
    {"EncoderBrowse", W, 0x40000001, {100, 120}},
    {"PushBrowse", B, 0x10000003, {101, 121}, encoderPush},
    {"TouchBrowse", B, 0x1000003d, {102, 122}, kTouchOff, false},
    {"ButtonBack", B, 0x10000017, {103, 123}},
    {"ButtonCapture", B, 0x10000015, {56, 57}},
    {"ButtonEdit", B, 0x10000010, {58, 59}},
    {"EncoderLoop", W, 0x40000000, {21, 51}},
    {"PushLoop", B, 0x10000024, {22, 52}, ownLed | encoderPush},
    {"TouchLoop", B, 0x10000038, {23, 53}, kTouchOff, false},
    {"ButtonHotcue", B, 0x10000033, {74, 78}},
    {"ButtonLoop", B, 0x10000032, {75, 79}},
    {"ButtonFreeze", B, 0x10000031, {76, 80}},
    {"ButtonRemix", B, 0x10000030, {77, 81}},
    {"ButtonFlux", B, 0x1000002c, {6, 36}},
};
// clang-format on

void addD2Rows(AssignmentMap& store, std::span<const D2Row> rows, size_t column, uint32_t channel) {
    for (const D2Row& row : rows) {
        auto a = std::make_unique<Assignment>(row.kind, row.name);
        if (row.kind == KindButton) {
            a->setBehavior(IButtonAssignment::BehaviorGate, true);
        } else if (row.kind == KindKnob) {
            setKnobFlavour(*a, row.flavour);
        } else if (row.kind == KindWheel) {
            a->wheel.wheelMode = 0;
            a->setControllerMode(IMidiAssignment::ControllerRelativeTwosComplement);
        }
        a->controlFlags = row.flags;
        a->setMessageType(row.note ? MsgNote : MsgControlChange);
        a->setMcuNumberRecursive(row.numbers[column]);
        a->setMidiChannel(channel);
        Assignment& added = *a;
        store.addAssignment(std::move(a), row.controlId, -1, row.enabled);
        if (row.padLed >= 0) {
            const auto first = static_cast<uint32_t>(row.padLed);
            store.addRGBLEDAssignments(added, RGBLEDMode{2, 1, true}, {first, first + 1, first + 2}, 0);
        }
    }
}

// --- the screen models (S8): template-level FX units and mixer, deck pages by layer and side ---

constexpr int32_t kBtnGate = IButtonAssignment::BehaviorGate;
constexpr int32_t kBtnToggle = IButtonAssignment::BehaviorToggle;

struct ScreenOwnRow {
    const char* name;
    int8_t kind;
    uint32_t controlId;
    uint8_t section;
    uint8_t channel;
    uint8_t number;
    uint32_t flags;
    bool enabled;
    bool note;
    int32_t behavior; // buttons
};

// A deck-page control under its left name ("Left" becomes "Right" on the right side).
struct ScreenPageRow {
    const char* name;
    int8_t kind;
    std::array<uint32_t, 2> ids;    // left, right
    std::array<uint8_t, 2> numbers; // Basic, Shift
    uint32_t flags;
    bool enabled;
    bool note;
    uint8_t flavour;             // knobs
    std::array<int16_t, 2> leds; // a pad's first LED, left and right; -1 none
};

Assignment& addScreenControl(AssignmentMap& store, int8_t kind, std::string name, uint32_t controlId, int32_t section,
                             uint32_t channel, uint32_t number, uint32_t flags, bool enabled, bool note,
                             int32_t behavior, uint32_t flavour) {
    auto a = std::make_unique<Assignment>(kind, std::move(name));
    if (kind == KindButton) {
        a->setBehavior(behavior, true);
    } else if (kind == KindKnob) {
        setKnobFlavour(*a, flavour);
    } else if (kind == KindWheel) {
        a->wheel.wheelMode = 0;
        a->setControllerMode(IMidiAssignment::ControllerRelativeTwosComplement);
    }
    a->controlFlags = flags;
    a->setMessageType(note ? MsgNote : MsgControlChange);
    a->setMcuNumberRecursive(number);
    a->setMidiChannel(channel);
    Assignment& added = *a;
    store.addAssignment(std::move(a), controlId, section, enabled);
    return added;
}

// clang-format off
const ScreenOwnRow kS8Own[] = {
    {"BtnSelectButtonLeft", B, 0x10000006, 0, 4, 29, 0, true, false, kBtnGate},
    {"KnbFx1KnobLeft", K, 0x20000015, 0, 4, 20, 0, true, false, kBtnGate},
    {"CapFx1KnobLeft", B, 0x10000036, 0, 4, 60, touch, false, false, kBtnGate},
    {"KnbFx2KnobLeft", K, 0x20000016, 0, 4, 21, 0, true, false, kBtnGate},
    {"CapFx2KnobLeft", B, 0x10000037, 0, 4, 61, touch, false, false, kBtnGate},
    {"KnbFx3KnobLeft", K, 0x20000017, 0, 4, 22, 0, true, false, kBtnGate},
    {"CapFx3KnobLeft", B, 0x1000003c, 0, 4, 62, touch, false, false, kBtnGate},
    {"KnbFx4KnobLeft", K, 0x20000018, 0, 4, 23, 0, true, false, kBtnGate},
    {"CapFx4KnobLeft", B, 0x1000003d, 0, 4, 63, touch, false, false, kBtnGate},
    {"BtnFx1ButtonLeft", B, 0x10000007, 0, 4, 24, 0, true, false, kBtnGate},
    {"BtnFx2ButtonLeft", B, 0x1000000a, 0, 4, 25, 0, true, false, kBtnGate},
    {"BtnFx3ButtonLeft", B, 0x10000009, 0, 4, 26, 0, true, false, kBtnGate},
    {"BtnFx4ButtonLeft", B, 0x10000008, 0, 4, 27, 0, true, false, kBtnGate},
    {"KnbGainCMixer", K, 0x2000002c, 1, 2, 60, 0, true, false, kBtnGate},
    {"KnbGainAMixer", K, 0x20000022, 1, 0, 60, 0, true, false, kBtnGate},
    {"KnbGainBMixer", K, 0x20000027, 1, 1, 60, 0, true, false, kBtnGate},
    {"KnbGainDMixer", K, 0x20000031, 1, 3, 60, 0, true, false, kBtnGate},
    {"BtnFxassLCMixer", B, 0x10000093, 1, 2, 62, 0, true, false, kBtnGate},
    {"BtnFxassRCMixer", B, 0x10000094, 1, 2, 63, 0, true, false, kBtnGate},
    {"BtnFxassLAMixer", B, 0x10000095, 1, 0, 62, 0, true, false, kBtnGate},
    {"BtnFxassRAMixer", B, 0x10000096, 1, 0, 63, 0, true, false, kBtnGate},
    {"BtnSnapMixer", B, 0x10000097, 1, 4, 80, 0, true, false, kBtnGate},
    {"BtnQuantizeMixer", B, 0x100000ab, 1, 4, 82, 0, true, false, kBtnGate},
    {"BtnFxassLBMixer", B, 0x100000ac, 1, 1, 62, 0, true, false, kBtnGate},
    {"BtnFxassRBMixer", B, 0x100000ad, 1, 1, 63, 0, true, false, kBtnGate},
    {"BtnFxassLDMixer", B, 0x100000ae, 1, 3, 62, 0, true, false, kBtnGate},
    {"BtnFxassRDMixer", B, 0x100000af, 1, 3, 63, 0, true, false, kBtnGate},
    {"KnbHiCMixer", K, 0x2000002d, 1, 2, 64, 0, true, false, kBtnGate},
    {"KnbMidCMixer", K, 0x2000002e, 1, 2, 65, 0, true, false, kBtnGate},
    {"KnbLowCMixer", K, 0x2000002f, 1, 2, 66, 0, true, false, kBtnGate},
    {"KnbFilterCMixer", K, 0x20000030, 1, 2, 67, 0, true, false, kBtnGate},
    {"KnbHiAMixer", K, 0x20000023, 1, 0, 64, 0, true, false, kBtnGate},
    {"KnbMidAMixer", K, 0x20000024, 1, 0, 65, 0, true, false, kBtnGate},
    {"KnbLowAMixer", K, 0x20000025, 1, 0, 66, 0, true, false, kBtnGate},
    {"KnbFilterAMixer", K, 0x20000026, 1, 0, 67, 0, true, false, kBtnGate},
    {"EncTempoMixer", W, 0x40000004, 1, 4, 86, 0, true, false, kBtnGate},
    {"BtnTempoMixer", B, 0x1000009a, 1, 4, 86, encoderPush, true, true, kBtnToggle},
    {"KnbHiBMixer", K, 0x20000028, 1, 1, 64, 0, true, false, kBtnGate},
    {"KnbMidBMixer", K, 0x20000029, 1, 1, 65, 0, true, false, kBtnGate},
    {"KnbLowBMixer", K, 0x2000002a, 1, 1, 66, 0, true, false, kBtnGate},
    {"KnbFilterBMixer", K, 0x2000002b, 1, 1, 67, 0, true, false, kBtnGate},
    {"KnbHiDMixer", K, 0x20000032, 1, 3, 64, 0, true, false, kBtnGate},
    {"KnbMidDMixer", K, 0x20000033, 1, 3, 65, 0, true, false, kBtnGate},
    {"KnbLowDMixer", K, 0x20000034, 1, 3, 66, 0, true, false, kBtnGate},
    {"KnbFilterDMixer", K, 0x20000035, 1, 3, 67, 0, true, false, kBtnGate},
    {"FadLinefaderCMixer", K, 0x20000012, 1, 2, 69, fader, true, false, kBtnGate},
    {"FadLinefaderAMixer", K, 0x20000010, 1, 0, 69, fader, true, false, kBtnGate},
    {"FadLinefaderBMixer", K, 0x20000011, 1, 1, 69, fader, true, false, kBtnGate},
    {"FadLinefaderDMixer", K, 0x20000013, 1, 3, 69, fader, true, false, kBtnGate},
    {"XfdCrossfaderMixer", K, 0x20000014, 1, 4, 10, fader, true, false, kBtnGate},
    {"KnbFx1KnobRight", K, 0x20000019, 2, 4, 30, 0, true, false, kBtnGate},
    {"CapFx1KnobRight", B, 0x10000076, 2, 4, 70, touch, false, false, kBtnGate},
    {"KnbFx2KnobRight", K, 0x2000001a, 2, 4, 31, 0, true, false, kBtnGate},
    {"CapFx2KnobRight", B, 0x10000077, 2, 4, 71, touch, false, false, kBtnGate},
    {"KnbFx3KnobRight", K, 0x2000001b, 2, 4, 32, 0, true, false, kBtnGate},
    {"CapFx3KnobRight", B, 0x1000007c, 2, 4, 72, touch, false, false, kBtnGate},
    {"KnbFx4KnobRight", K, 0x2000001c, 2, 4, 33, 0, true, false, kBtnGate},
    {"CapFx4KnobRight", B, 0x1000007d, 2, 4, 73, touch, false, false, kBtnGate},
    {"BtnFx1ButtonRight", B, 0x10000047, 2, 4, 34, 0, true, false, kBtnGate},
    {"BtnFx2ButtonRight", B, 0x1000004a, 2, 4, 35, 0, true, false, kBtnGate},
    {"BtnFx3ButtonRight", B, 0x10000049, 2, 4, 36, 0, true, false, kBtnGate},
    {"BtnFx4ButtonRight", B, 0x10000048, 2, 4, 37, 0, true, false, kBtnGate},
    {"BtnSelectButtonRight", B, 0x10000046, 2, 4, 39, 0, true, false, kBtnGate},
};
const ScreenPageRow kS8Page[] = {
    {"EncBrowseKnobLeft", W, {0x40000001, 0x40000003}, {100, 120}, 0, true, false, 0, {-1, -1}},
    {"BtnBrowseKnobLeft", B, {0x10000003, 0x10000043}, {101, 121}, encoderPush, true, false, 0, {-1, -1}},
    {"CapBrowseKnobLeft", B, {0x10000035, 0x10000075}, {102, 122}, touch, false, false, 0, {-1, -1}},
    {"BtnBackButtonLeft", B, {0x10000017, 0x10000057}, {103, 123}, 0, true, false, 0, {-1, -1}},
    {"BtnCaptureButtonLeft", B, {0x10000015, 0x10000055}, {56, 57}, 0, true, false, 0, {-1, -1}},
    {"BtnEditButtonLeft", B, {0x10000010, 0x10000050}, {58, 59}, 0, true, false, 0, {-1, -1}},
    {"EncLoopKnobLeft", W, {0x40000000, 0x40000002}, {21, 51}, 0, true, false, 0, {-1, -1}},
    {"BtnLoopKnobLeft", B, {0x1000001c, 0x1000005c}, {22, 52}, ownLed|encoderPush, true, false, 0, {-1, -1}},
    {"CapLoopKnobLeft", B, {0x10000030, 0x10000070}, {23, 53}, touch, false, false, 0, {-1, -1}},
    {"BtnHotcueButtonLeft", B, {0x1000002b, 0x1000006b}, {74, 78}, 0, true, false, 0, {-1, -1}},
    {"BtnLoopButtonLeft", B, {0x1000002a, 0x1000006a}, {75, 79}, 0, true, false, 0, {-1, -1}},
    {"BtnSliceButtonLeft", B, {0x10000029, 0x10000069}, {76, 80}, 0, true, false, 0, {-1, -1}},
    {"BtnRemixButtonLeft", B, {0x10000028, 0x10000068}, {77, 81}, 0, true, false, 0, {-1, -1}},
    {"BtnFluxButtonLeft", B, {0x10000024, 0x10000064}, {6, 36}, 0, true, false, 0, {-1, -1}},
    {"EndKnob1Left", K, {0x20000000, 0x20000004}, {92, 112}, 0, true, false, 0, {-1, -1}},
    {"CapKnob1Left", B, {0x10000031, 0x10000071}, {96, 116}, touch, false, false, 0, {-1, -1}},
    {"EndKnob2Left", K, {0x20000001, 0x20000005}, {93, 113}, 0, true, false, 0, {-1, -1}},
    {"CapKnob2Left", B, {0x10000032, 0x10000072}, {97, 117}, touch, false, false, 0, {-1, -1}},
    {"EndKnob3Left", K, {0x20000002, 0x20000006}, {94, 114}, 0, true, false, 0, {-1, -1}},
    {"CapKnob3Left", B, {0x10000033, 0x10000073}, {98, 118}, touch, false, false, 0, {-1, -1}},
    {"EndKnob4Left", K, {0x20000003, 0x20000007}, {95, 115}, 0, true, false, 0, {-1, -1}},
    {"CapKnob4Left", B, {0x10000034, 0x10000074}, {99, 119}, touch, false, false, 0, {-1, -1}},
    {"BtnOnButton1Left", B, {0x10000014, 0x10000054}, {24, 28}, 0, true, false, 0, {-1, -1}},
    {"BtnOnButton2Left", B, {0x10000013, 0x10000053}, {25, 29}, 0, true, false, 0, {-1, -1}},
    {"BtnOnButton3Left", B, {0x10000012, 0x10000052}, {26, 30}, 0, true, false, 0, {-1, -1}},
    {"BtnOnButton4Left", B, {0x10000011, 0x10000051}, {27, 31}, 0, true, false, 0, {-1, -1}},
    {"FadFader1Left", K, {0x20000008, 0x2000000c}, {84, 104}, fader, true, false, 1, {-1, -1}},
    {"CapFader1Left", B, {0x10000038, 0x10000078}, {88, 108}, touch, false, false, 0, {-1, -1}},
    {"FadFader2Left", K, {0x20000009, 0x2000000d}, {85, 105}, fader, true, false, 1, {-1, -1}},
    {"CapFader2Left", B, {0x10000039, 0x10000079}, {89, 109}, touch, false, false, 0, {-1, -1}},
    {"FadFader3Left", K, {0x2000000a, 0x2000000e}, {86, 106}, fader, true, false, 1, {-1, -1}},
    {"CapFader3Left", B, {0x1000003a, 0x1000007a}, {90, 110}, touch, false, false, 0, {-1, -1}},
    {"FadFader4Left", K, {0x2000000b, 0x2000000f}, {87, 107}, fader, true, false, 1, {-1, -1}},
    {"CapFader4Left", B, {0x1000003b, 0x1000007b}, {91, 111}, touch, false, false, 0, {-1, -1}},
    {"BtnPad1Left", B, {0x10000023, 0x10000063}, {15, 45}, 0, true, false, 0, {0, 118}},
    {"BtnPad2Left", B, {0x10000020, 0x10000060}, {16, 46}, 0, true, false, 0, {3, 121}},
    {"BtnPad3Left", B, {0x10000018, 0x10000058}, {17, 47}, 0, true, false, 0, {6, 124}},
    {"BtnPad4Left", B, {0x10000019, 0x10000059}, {18, 48}, 0, true, false, 0, {9, 127}},
    {"BtnPad5Left", B, {0x10000025, 0x10000065}, {11, 41}, 0, true, false, 0, {12, 130}},
    {"BtnPad6Left", B, {0x10000026, 0x10000066}, {12, 42}, 0, true, false, 0, {15, 133}},
    {"BtnPad7Left", B, {0x10000027, 0x10000067}, {13, 43}, 0, true, false, 0, {18, 136}},
    {"BtnPad8Left", B, {0x10000021, 0x10000061}, {14, 44}, 0, true, false, 0, {21, 139}},
    {"TstTouchstripLeft", K, {0x80000000, 0x80000001}, {2, 32}, ownLed|hostLed, true, false, 0, {-1, -1}},
    {"BtnTouchstripLeft", B, {0x100003e8, 0x100003e9}, {2, 32}, touch, true, true, 0, {-1, -1}},
    {"BtnSyncButtonLeft", B, {0x1000002e, 0x1000006e}, {8, 38}, 0, true, false, 0, {-1, -1}},
    {"BtnCueButtonLeft", B, {0x1000002d, 0x1000006d}, {9, 39}, 0, true, false, 0, {-1, -1}},
    {"BtnPlayButtonLeft", B, {0x1000002c, 0x1000006c}, {10, 40}, 0, true, false, 0, {-1, -1}},
};
// clang-format on

// The first page row that the right side adds first (the rows before it come last there).
constexpr size_t kS8RightFirst = 14;

void addS8Page(AssignmentMap& page, uint32_t layer) {
    static constexpr uint32_t kChannels[8] = {0, 0, 2, 2, 1, 1, 3, 3};
    const size_t side = layer >= 4 ? 1 : 0;
    const size_t column = layer & 1u;
    const int32_t section = side == 0 ? 0 : 2;
    auto add = [&](const ScreenPageRow& row) {
        std::string name = row.name;
        if (side == 1)
            name.replace(name.size() - 4, 4, "Right");
        uint32_t flags = row.flags;
        uint32_t number = row.numbers[column];
        // The loop button lights by itself on the first page only; the touch strip's button on Deck B Basic
        // sends note 1.
        if (row.ids[0] == 0x1000002a && layer == 0)
            flags |= ownLed;
        if (row.ids[0] == 0x100003e8 && layer == 4)
            number = 1;
        Assignment& a = addScreenControl(page, row.kind, std::move(name), row.ids[side], section, kChannels[layer],
                                         number, flags, row.enabled, row.note, kBtnGate, row.flavour);
        if (row.leds[side] >= 0) {
            const auto first = static_cast<uint32_t>(row.leds[side]);
            page.addRGBLEDAssignments(a, RGBLEDMode{2, 1, true}, {first, first + 1, first + 2}, 0);
        }
    };
    const std::span<const ScreenPageRow> rows = kS8Page;
    // Every row, and three LED children for each row with LEDs on this side.
    const auto withLeds =
        std::count_if(rows.begin(), rows.end(), [side](const ScreenPageRow& row) { return row.leds[side] >= 0; });
    page.reserveAssignments(rows.size() + 3 * static_cast<size_t>(withLeds));
    if (side == 0) {
        for (const ScreenPageRow& row : rows)
            add(row);
    } else {
        for (const ScreenPageRow& row : rows.subspan(kS8RightFirst))
            add(row);
        for (const ScreenPageRow& row : rows.first(kS8RightFirst))
            add(row);
    }
}

// --- S5: template-level FX units and mixer; deck pages whose hint gives first number, section and channel ---

struct S5OwnRow {
    const char* name;
    int8_t kind;
    uint32_t controlId;
    uint8_t section;
    uint8_t channel;
    uint8_t number;
    uint32_t flags;
};

struct S5PageRow {
    std::array<const char*, 2> names; // left, right
    std::array<uint32_t, 2> ids;
    int8_t kind;
    uint32_t flags;
    bool enabled;
    std::array<int16_t, 2> leds; // a pad's first LED, left and right; -1 none
};

// clang-format off
const S5OwnRow kS5Own[] = {
    {"KnbFX1Left", K, 0x2000001d, 0, 4, 0, 0},
    {"CapFX1Left", B, 0x10000003, 0, 4, 1, touch},
    {"KnbFX2Left", K, 0x2000001e, 0, 4, 2, 0},
    {"CapFX2Left", B, 0x10000002, 0, 4, 3, touch},
    {"KnbFX3Left", K, 0x2000001f, 0, 4, 4, 0},
    {"CapFX3Left", B, 0x10000001, 0, 4, 5, touch},
    {"KnbFX4Left", K, 0x20000020, 0, 4, 6, 0},
    {"CapFX4Left", B, 0x10000000, 0, 4, 7, touch},
    {"BtnFX1Left", B, 0x10000012, 0, 4, 8, 0},
    {"BtnFX2Left", B, 0x10000015, 0, 4, 9, 0},
    {"BtnFX3Left", B, 0x10000013, 0, 4, 10, 0},
    {"BtnFX4Left", B, 0x10000014, 0, 4, 11, 0},
    {"KnbGainC", K, 0x20000013, 1, 10, 0, 0},
    {"BtnArrowLeftC", B, 0x1000000b, 1, 10, 1, 0},
    {"BtnArrowRightC", B, 0x1000000a, 1, 10, 2, 0},
    {"MtrC", K, 0x200000e3, 1, 10, 3, valueLeds},
    {"KnbHiC", K, 0x20000014, 1, 10, 4, 0},
    {"KnbMidC", K, 0x20000015, 1, 10, 5, 0},
    {"KnbLowC", K, 0x20000016, 1, 10, 6, 0},
    {"KnbFilterC", K, 0x20000017, 1, 10, 7, 0},
    {"BtnFilterC", B, 0x1000000d, 1, 10, 40, 0},
    {"BtnCueC", B, 0x1000000c, 1, 10, 8, 0},
    {"FadC", K, 0x20000002, 1, 10, 9, fader},
    {"KnbGainA", K, 0x20000009, 1, 10, 10, 0},
    {"BtnArrowLeftA", B, 0x10000009, 1, 10, 11, 0},
    {"BtnArrowRightA", B, 0x1000000e, 1, 10, 12, 0},
    {"MtrA", K, 0x200000ee, 1, 10, 13, valueLeds},
    {"KnbHiA", K, 0x2000000a, 1, 10, 14, 0},
    {"KnbMidA", K, 0x2000000b, 1, 10, 15, 0},
    {"KnbLowA", K, 0x2000000c, 1, 10, 16, 0},
    {"KnbFilterA", K, 0x2000000d, 1, 10, 17, 0},
    {"BtnFilterA", B, 0x10000011, 1, 10, 18, 0},
    {"BtnCueA", B, 0x10000010, 1, 10, 19, 0},
    {"FadA", K, 0x20000000, 1, 10, 20, fader},
    {"BtnS", B, 0x10000008, 1, 10, 21, 0},
    {"BtnQ", B, 0x1000000f, 1, 10, 22, 0},
    {"EncTempo", W, 0x40000004, 1, 10, 23, 0},
    {"PshTempo", B, 0x1000003f, 1, 10, 24, encoderPush},
    {"FadXFader", K, 0x20000004, 1, 10, 25, fader},
    {"KnbGainB", K, 0x2000000e, 1, 10, 26, 0},
    {"BtnArrowLeftB", B, 0x10000048, 1, 10, 50, 0},
    {"BtnArrowRightB", B, 0x10000049, 1, 10, 27, 0},
    {"MtrB", K, 0x200000f9, 1, 10, 28, valueLeds},
    {"KnbHiB", K, 0x2000000f, 1, 10, 29, 0},
    {"KnbMidB", K, 0x20000010, 1, 10, 30, 0},
    {"KnbLowB", K, 0x20000011, 1, 10, 31, 0},
    {"KnbFilterB", K, 0x20000012, 1, 10, 32, 0},
    {"BtnFilterB", B, 0x1000003a, 1, 10, 33, 0},
    {"BtnCueB", B, 0x1000003d, 1, 10, 34, 0},
    {"FadB", K, 0x20000001, 1, 10, 35, fader},
    {"KnbGainD", K, 0x20000018, 1, 10, 36, 0},
    {"BtnArrowLeftD", B, 0x1000004a, 1, 10, 37, 0},
    {"BtnArrowRightD", B, 0x1000004b, 1, 10, 38, 0},
    {"MtrD", K, 0x20000104, 1, 10, 39, valueLeds},
    {"KnbHiD", K, 0x20000019, 1, 10, 40, 0},
    {"KnbMidD", K, 0x2000001a, 1, 10, 41, 0},
    {"KnbLowD", K, 0x2000001b, 1, 10, 42, 0},
    {"KnbFilterD", K, 0x2000001c, 1, 10, 43, 0},
    {"BtnFilterD", B, 0x1000003e, 1, 10, 44, 0},
    {"BtnCueD", B, 0x1000003c, 1, 10, 45, 0},
    {"FadD", K, 0x20000003, 1, 10, 46, fader},
    {"KnbFX1Right", K, 0x20000021, 2, 9, 0, 0},
    {"CapFX1Right", B, 0x10000007, 2, 9, 1, touch},
    {"KnbFX2Right", K, 0x20000022, 2, 9, 2, 0},
    {"CapFX2Right", B, 0x10000006, 2, 9, 3, touch},
    {"KnbFX3Right", K, 0x20000023, 2, 9, 4, 0},
    {"CapFX3Right", B, 0x10000005, 2, 9, 5, touch},
    {"KnbFX4Right", K, 0x20000024, 2, 9, 6, 0},
    {"CapFX4Right", B, 0x10000004, 2, 9, 7, touch},
    {"BtnFX1Right", B, 0x10000050, 2, 9, 8, 0},
    {"BtnFX2Right", B, 0x10000051, 2, 9, 9, 0},
    {"BtnFX3Right", B, 0x10000052, 2, 9, 10, 0},
    {"BtnFX4Right", B, 0x10000053, 2, 9, 11, 0},
};
const S5PageRow kS5Page[] = {
    {{"EncBrowseLeft", "EncBrowseRight"}, {0x40000000, 0x40000002}, W, 0, true, {-1, -1}},
    {{"PshBrowseLeft", "PshBrowseRight"}, {0x10000019, 0x10000058}, B, encoderPush, true, {-1, -1}},
    {{"CapBrowseLeft", "CapBrowseRight"}, {0x10000054, 0x10000056}, B, touch, true, {-1, -1}},
    {{"BtnBrowseLeftLeft", "BtnBrowseLeftRight"}, {0x10000018, 0x10000059}, B, 0, true, {-1, -1}},
    {{"EncLoopLeft", "EncLoopRight"}, {0x40000001, 0x40000003}, W, 0, true, {-1, -1}},
    {{"PshLoopLeft", "PshLoopRight"}, {0x1000001e, 0x1000005b}, B, encoderPush, true, {-1, -1}},
    {{"CapLoopLeft", "CapLoopRight"}, {0x10000055, 0x10000057}, B, touch, true, {-1, -1}},
    {{"BtnHotcueLeft", "BtnHotcueRight"}, {0x10000036, 0x10000068}, B, 0, true, {-1, -1}},
    {{"BtnFreezeLeft", "BtnFreezeRight"}, {0x10000031, 0x1000006f}, B, 0, true, {-1, -1}},
    {{"BtnRemixLeft", "BtnRemixRight"}, {0x10000037, 0x10000067}, B, 0, true, {-1, -1}},
    {{"BtnFluxLeft", "BtnFluxRight"}, {0x10000030, 0x10000060}, B, 0, true, {-1, -1}},
    {{"BtnPad1Left", "BtnPad1Right"}, {0x10000034, 0x10000063}, B, 0, true, {0, 104}},
    {{"BtnPad2Left", "BtnPad2Right"}, {0x10000033, 0x10000065}, B, 0, true, {3, 107}},
    {{"BtnPad3Left", "BtnPad3Right"}, {0x10000035, 0x10000061}, B, 0, true, {6, 110}},
    {{"BtnPad4Left", "BtnPad4Right"}, {0x10000032, 0x1000006c}, B, 0, true, {9, 113}},
    {{"BtnPad5Left", "BtnPad5Right"}, {0x1000002e, 0x10000064}, B, 0, true, {12, 116}},
    {{"BtnPad6Left", "BtnPad6Right"}, {0x10000029, 0x10000062}, B, 0, true, {15, 119}},
    {{"BtnPad7Left", "BtnPad7Right"}, {0x1000002f, 0x10000066}, B, 0, true, {18, 122}},
    {{"BtnPad8Left", "BtnPad8Right"}, {0x10000028, 0x1000006b}, B, 0, true, {21, 125}},
    {{"TstTSLeft", "TstTSRight"}, {0x80000000, 0x80000001}, K, ownLed|hostLed, true, {-1, -1}},
    {{"BtnTSLeft", "BtnTSRight"}, {0x100003e8, 0x100003e9}, B, touch, false, {-1, -1}},
    {{"BtnSyncLeft", "BtnSyncRight"}, {0x1000002b, 0x10000041}, B, 0, true, {-1, -1}},
    {{"BtnCueLeft", "BtnCueRight"}, {0x1000002d, 0x10000042}, B, 0, true, {-1, -1}},
    {{"BtnPlayLeft", "BtnPlayRight"}, {0x1000002a, 0x10000045}, B, 0, true, {-1, -1}},
};
// clang-format on

// Buttons send notes and keep the behaviour the builder defaults give; knobs and wheels send controller messages.
Assignment& addS5Control(AssignmentMap& store, int8_t kind, const char* name, uint32_t controlId, int32_t section,
                         uint32_t channel, uint32_t number, uint32_t flags, bool enabled) {
    auto a = std::make_unique<Assignment>(kind, name);
    if (kind == KindKnob) {
        setKnobFlavour(*a, (flags & hostLed) != 0 ? 0 : 1);
    } else if (kind == KindWheel) {
        a->wheel.wheelMode = 0;
        a->setControllerMode(IMidiAssignment::ControllerAbsolute);
    }
    a->controlFlags = flags;
    a->setMessageType(kind == KindButton ? MsgNote : MsgControlChange);
    a->setMcuNumberRecursive(number);
    a->setMidiChannel(channel);
    Assignment& added = *a;
    store.addAssignment(std::move(a), controlId, section, enabled);
    return added;
}

constexpr int32_t kToggle = IButtonAssignment::BehaviorToggle;
constexpr int32_t kGate = IButtonAssignment::BehaviorGate;

} // namespace

// --- pages ---

DirixZ1::Page::Page(uint32_t hint) : AssignmentMap("page", 0) {
    const PageDefaults defaults;
    if (hint == 0)
        buildRows(*this, kZ1Rows, Rules{kToggle}, 0);
}

DirixX1MK1::Page::Page(uint32_t hint) : AssignmentMap("page", 0) {
    const PageDefaults defaults;
    const std::vector<uint8_t> numbers = x1mk1Numbers(hint);
    buildRows(*this, kX1MK1Rows, Rules{kGate, false, true}, 0, std::nullopt, &numbers);
}

DirixX1MK2::Page::Page(uint32_t hint) : AssignmentMap("page", 0) {
    const PageDefaults defaults;
    const uint32_t column = hint & 0xFFu;
    if (column <= 1)
        buildRows(*this, kX1MK2Rows, Rules{kGate, false, true, true, false, 2}, column);
}

DirixF1::Page::Page(uint32_t hint) : AssignmentMap("page", 0) {
    const PageDefaults defaults;
    const auto channel = static_cast<uint8_t>(12 + ((hint >> 8) & 3u));
    buildRows(*this, kF1Rows, Rules{kGate, false, false, false, true, 0}, hint & 1u, channel);
}

DirixZ2::Page::Page(uint32_t hint) : AssignmentMap("page", 0) {
    const PageDefaults defaults;
    buildRows(*this, kZ2Rows, Rules{kToggle, true, false, true, false, 3}, hint == 0 ? 0 : 1);
}

DirixS4MK1::Page::Page(uint32_t hint) : AssignmentMap("page", 0) {
    const PageDefaults defaults;
    buildDeckPage(*this, hint, kS4MK1Page, {"AC", "BD"});
}

DirixS2MK1::Page::Page(uint32_t hint) : AssignmentMap("page", 0) {
    const PageDefaults defaults;
    buildDeckPage(*this, hint, kS2MK1Page, {"A", "B"});
}

// Bits 0-7 the page (0-3 decks A and C, Basic and Shift, on the left; 4-7 decks B and D on the right), bits 8-9 the
// section; the page keeps the whole hint as its kind.
DirixS4MK2::Page::Page(uint32_t hint) : AssignmentMap("page", static_cast<int32_t>(hint)) {
    const PageDefaults defaults;
    const uint32_t kind = hint & 0xFFu;
    const uint32_t section = (hint >> 8) & 3u;
    if ((section == 0 && kind <= 3) || (section == 2 && kind >= 4 && kind <= 7)) {
        static constexpr uint32_t kChannels[8] = {0, 0, 2, 2, 1, 1, 3, 3};
        const size_t side = section == 0 ? 0 : 1;
        addRgbPageRows(*this, kS4MK2Page, side, side == 0 ? "Ac" : "Bd", kChannels[kind], kind & 1u);
    }
    finishRgbPage(*this, DirixModel::S4MK2, section);
}

// Bits 0-7 the page (0 Basic, 1 Shift), bits 8-9 the section (0 deck A, 2 deck B); the page keeps the hint as kind.
DirixS2MK2::Page::Page(uint32_t hint) : AssignmentMap("page", static_cast<int32_t>(hint)) {
    const PageDefaults defaults;
    const uint32_t kind = hint & 0xFFu;
    const uint32_t section = (hint >> 8) & 3u;
    if (kind <= 1 && (section == 0 || section == 2)) {
        const size_t side = section == 0 ? 0 : 1;
        addRgbPageRows(*this, kS2MK2Page, side, side == 0 ? "A" : "B", static_cast<uint32_t>(side), kind);
    }
    finishRgbPage(*this, DirixModel::S2MK2, section);
}

// Low byte 0-3: Deck A Basic, Deck A Shift, Deck C Basic, Deck C Shift (others: empty); bit 8 the odd units'
// channels. The page's kind stays 0 whatever the hint.
DirixD2::Page::Page(uint32_t hint) : AssignmentMap("pageSet1", 0) {
    const uint32_t layer = hint & 0xFFu;
    if (layer > 3)
        return;
    const uint32_t channel = ((hint & 0x100u) != 0 ? 5u : 0u) + (layer >= 2 ? 2u : 0u);
    addD2Rows(*this, kD2Page, layer & 1u, channel);
}

// The screen models' pages have no default content yet.
// Bits 16-23 the first MIDI number, bits 8-15 the section (0 left deck, 2 right deck, else empty), bits 0-7 the
// channel; the page keeps the whole hint as its kind. The k-th control takes the number N + k in byte arithmetic.
DirixS5::Page::Page(uint32_t hint) : AssignmentMap("pageSet1", static_cast<int32_t>(hint)) {
    const uint32_t first = (hint >> 16) & 0xFFu;
    const uint32_t section = (hint >> 8) & 0xFFu;
    const uint32_t channel = std::min<uint32_t>(hint & 0xFFu, 15);
    if (section != 0 && section != 2)
        return;
    const size_t side = section == 0 ? 0 : 1;
    for (size_t k = 0; k < std::size(kS5Page); ++k) {
        const S5PageRow& row = kS5Page[k];
        Assignment& a = addS5Control(*this, row.kind, row.names[side], row.ids[side], static_cast<int32_t>(section),
                                     channel, static_cast<uint8_t>(first + k), row.flags, row.enabled);
        if (row.leds[side] >= 0) {
            const auto led = static_cast<uint32_t>(row.leds[side]);
            addRGBLEDAssignments(a, RGBLEDMode{2, 1, true}, {led, led + 1, led + 2}, 0);
        }
    }
}
// Bits 0-7 the layer (0-3 decks A and C, Basic and Shift, on the left; 4-7 decks B and D on the right), bits 8-10
// the collection; the page keeps the whole hint as its kind.
DirixS8::Page::Page(uint32_t hint) : AssignmentMap("pageSet1", static_cast<int32_t>(hint)) {
    const uint32_t layer = hint & 0xFFu;
    const uint32_t side = hint & 0x700u;
    if ((layer <= 3 && side == 0) || (layer >= 4 && layer <= 7 && side == 0x200))
        addS8Page(*this, layer);
}

// --- templates and handlers ---

#define OV_DIRIX_MODEL_DEFINITIONS(Model)                                                                              \
    Dirix##Model::Map::Map(uint8_t unit, Pages pages) : DirixMapOf<Page>(DirixModel::Model, unit, pages) {             \
        finishMap(*this, unit);                                                                                        \
    }                                                                                                                  \
    Dirix##Model::MapHandler::MapHandler(ControllerBase* proxy, uint32_t unit)                                         \
        : DirixMapHandler(DirixModel::Model,                                                                           \
                          std::make_unique<Map>(dirixModelInfo(DirixModel::Model).unitInTemplate                       \
                                                    ? static_cast<uint8_t>(unit & 0xFFu)                               \
                                                    : uint8_t{0}),                                                     \
                          proxy, unit) {}                                                                              \
    std::unique_ptr<ControllerMap> Dirix##Model::MapHandler::createTemplate() {                                        \
        return std::make_unique<Map>(templateUnit());                                                                  \
    }                                                                                                                  \
    std::unique_ptr<ControllerMap> Dirix##Model::MapHandler::createTemplateForReading() {                              \
        return std::make_unique<Map>(templateUnit(), Map::Pages::WithoutFilePages);                                    \
    }

namespace {
// What a model's template builder does after its pages: the X1 MK1 puts both pages on the unit's channel.
void finishMap(DirixMap& map, uint8_t unit) {
    if (map.modelInfo().model != DirixModel::X1MK1)
        return;
    AssignmentMapCollBase& pages = *map.collectionAt(0);
    for (size_t p = 0; p < pages.pageCount(); ++p)
        pages.getPage(p)->setMidiChannelOfAll(std::min<uint32_t>(unit, 15));
}
} // namespace

OV_DIRIX_MODEL_DEFINITIONS(D2)
OV_DIRIX_MODEL_DEFINITIONS(F1)
OV_DIRIX_MODEL_DEFINITIONS(S2MK1)
OV_DIRIX_MODEL_DEFINITIONS(S2MK2)
OV_DIRIX_MODEL_DEFINITIONS(S4MK1)
OV_DIRIX_MODEL_DEFINITIONS(S4MK2)
OV_DIRIX_MODEL_DEFINITIONS(S5)
OV_DIRIX_MODEL_DEFINITIONS(S8)
OV_DIRIX_MODEL_DEFINITIONS(X1MK1)
OV_DIRIX_MODEL_DEFINITIONS(X1MK2)
OV_DIRIX_MODEL_DEFINITIONS(Z1)
OV_DIRIX_MODEL_DEFINITIONS(Z2)

#undef OV_DIRIX_MODEL_DEFINITIONS

std::string formatTwoArguments(std::string_view format, std::string_view first, std::string_view second) {
    std::string out;
    out.reserve(format.size() + first.size() + second.size());
    for (size_t i = 0; i < format.size();) {
        const std::string_view rest = format.substr(i);
        if (rest.starts_with("%1%") || rest.starts_with("%2%")) {
            out += rest[1] == '1' ? first : second;
            i += 3;
        } else {
            out += format[i++];
        }
    }
    return out;
}

namespace DETAIL {

AddMissingRGBAssignments::AddMissingRGBAssignments(AssignmentMap& page, DirixModel model) : m_page(page) {
    if (model == DirixModel::S2MK2)
        m_table = kS2MK2CueLeds;
    else if (model == DirixModel::S4MK2)
        m_table = kS4MK2CueLeds;
}

void AddMissingRGBAssignments::visit(Assignment& assignment) {
    if (assignment.kind != KindButton || !assignment.ledChildren.empty())
        return;
    for (const CueLeds& cue : m_table)
        if (assignment.id == cue.name) {
            m_page.addRGBLEDAssignments(assignment, RGBLEDMode{2, 1, true}, cue.leds, 1);
            return;
        }
}

void AdjustKnobFlavour::visit(Assignment& assignment) {
    if (assignment.kind == KindKnob)
        setKnobFlavour(assignment, 1);
}

} // namespace DETAIL

void buildDirixTemplateControls(DirixMap& map, uint8_t unit) {
    switch (map.modelInfo().model) {
    case DirixModel::S5:
        for (const S5OwnRow& row : kS5Own)
            addS5Control(map, row.kind, row.name, row.controlId, row.section, row.channel, row.number, row.flags, true);
        break;
    case DirixModel::S8:
        map.reserveAssignments(std::size(kS8Own));
        for (const ScreenOwnRow& row : kS8Own)
            addScreenControl(map, row.kind, row.name, row.controlId, row.section, row.channel, row.number, row.flags,
                             row.enabled, row.note, row.behavior, 1);
        break;
    case DirixModel::D2:
        addD2Rows(map, kD2Own, 0, std::min<uint32_t>(static_cast<uint8_t>(5 * unit + 4), 15));
        break;
    case DirixModel::S4MK1:
        buildDeckTemplate(map, {kS4MK1Master, kS4MK1Strips, 4, kS4MK1Effects, {20, 30}});
        break;
    case DirixModel::S2MK1:
        buildDeckTemplate(map, {kS2MK1Mixer, kS2MK1Strips, 2, kS2MK1Effects, {20, 30}});
        break;
    case DirixModel::S4MK2:
        addRgbOwnRows(map, kS4MK2Left);
        addRgbStrip(map, kS4MK2Strips, 2);
        addRgbStrip(map, kS4MK2Strips, 0);
        addRgbOwnRows(map, kS4MK2Centre);
        addRgbStrip(map, kS4MK2Strips, 1);
        addRgbStrip(map, kS4MK2Strips, 3);
        addRgbOwnRows(map, kS4MK2Right);
        break;
    case DirixModel::S2MK2:
        addRgbOwnRows(map, kS2MK2Own);
        break;
    default:
        break;
    }
}

std::unique_ptr<DirixMapHandler> makeDirixMapHandler(DirixModel model, ControllerBase* proxy, uint32_t unit) {
    switch (model) {
    case DirixModel::D2:
        return std::make_unique<DirixD2::MapHandler>(proxy, unit);
    case DirixModel::F1:
        return std::make_unique<DirixF1::MapHandler>(proxy, unit);
    case DirixModel::S2MK1:
        return std::make_unique<DirixS2MK1::MapHandler>(proxy, unit);
    case DirixModel::S2MK2:
        return std::make_unique<DirixS2MK2::MapHandler>(proxy, unit);
    case DirixModel::S4MK1:
        return std::make_unique<DirixS4MK1::MapHandler>(proxy, unit);
    case DirixModel::S4MK2:
        return std::make_unique<DirixS4MK2::MapHandler>(proxy, unit);
    case DirixModel::S5:
        return std::make_unique<DirixS5::MapHandler>(proxy, unit);
    case DirixModel::S8:
        return std::make_unique<DirixS8::MapHandler>(proxy, unit);
    case DirixModel::X1MK1:
        return std::make_unique<DirixX1MK1::MapHandler>(proxy, unit);
    case DirixModel::X1MK2:
        return std::make_unique<DirixX1MK2::MapHandler>(proxy, unit);
    case DirixModel::Z1:
        return std::make_unique<DirixZ1::MapHandler>(proxy, unit);
    case DirixModel::Z2:
        return std::make_unique<DirixZ2::MapHandler>(proxy, unit);
    }
    return nullptr;
}

} // namespace OV::QHL2::Spindra
