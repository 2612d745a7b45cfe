// The pages of the groove-box templates (pad groups, sound and knob pages, the Studio and Rove control groups) and
// their page attributes in the template file.

#include "OV/QHL2/BrakkaPages.h"
#include "OV/QHL2/BrakkaMaps.h"
#include "OV/QHL2/LedColourPalette.h"
#include "OV/QHL2/XmlOutput.h"

#include "../xml/XmlValues.h"
#include "GrooveBuild.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace OV::QHL2 {

using namespace Groove;

namespace {

std::string numbered(const char* prefix, uint32_t n) {
    return prefix + std::to_string(n);
}

// The LED children a pad trigger of each family gets.
enum class PadLeds { None, RgbFromZero, RgbFromThirty, TableMK3, TableQuillMK3 };

// Pads "Pad1" .. "Pad16" of pad-group page k with their pressure assignments.
void buildPadGroup(AssignmentMap& page, uint32_t k, PadLeds leds) {
    const uint32_t base = 12 * (k + 1);
    for (uint32_t n = 1; n <= 16; ++n) {
        const uint32_t u = padControlOfNumber(n);
        auto trigger = makeAssignment(KindPadTrigger, numbered("Pad", n), MsgNote, base + n - 1);
        trigger->setBehavior(IButtonAssignment::BehaviorGate, true);
        trigger->setMcuNumberRecursive(base + n - 1);
        Assignment* stored = storeAssignment(page, std::move(trigger), ControlClass::PadTrigger | u);
        if (stored != nullptr) {
            uint32_t led = 0;
            switch (leds) {
            case PadLeds::None:
                break;
            case PadLeds::RgbFromZero:
                addRgbLeds(page, *stored, 3 * u, 3 * u + 1, 3 * u + 2, 4);
                break;
            case PadLeds::RgbFromThirty:
                addRgbLeds(page, *stored, 30 + 3 * u, 31 + 3 * u, 32 + 3 * u, 4);
                break;
            case PadLeds::TableMK3:
                if (!tableLed(LEDTables::BrakkaMK3, Interfaces::kPadElement, u, led))
                    led = 0;
                addIndexLed(page, *stored, led, 0);
                break;
            case PadLeds::TableQuillMK3:
                if (!tableLed(LEDTables::BrakkaQuillMK3, Interfaces::kPadElement, u, led))
                    led = 0;
                addIndexLed(page, *stored, led, 0);
                break;
            }
        }
        storeAssignment(page, makeAssignment(KindPadPressure, numbered("Pressure", n), MsgPolyPressure, base + n - 1),
                        ControlClass::PadPressure | u);
    }
}

// The page kinds read their attributes with the XML layer's conversions: decimal or "0x" hexadecimal, clamped to
// the type, 0 for no number.
int32_t legacyColourIndex(uint32_t argb, int32_t palette, int32_t notFound) {
    int32_t index = 0;
    if (findPaletteColourIndex(palette, argb, index) && index < 16)
        return index;
    return notFound;
}

constexpr ColourIndexPage::Style kPadGroupWithLegacySigned{9, ColourIndexPage::LegacyColour::Signed, 4, 0};
constexpr ColourIndexPage::Style kPadGroupWithLegacyUnsigned{9, ColourIndexPage::LegacyColour::Unsigned, 4, 0};
constexpr ColourIndexPage::Style kIndexOnly(int32_t defaultIndex) {
    return {defaultIndex, ColourIndexPage::LegacyColour::None, 4, 0};
}
constexpr ColourIndexPage::Style kStudioGroup{9, ColourIndexPage::LegacyColour::Unsigned, 5, 9};

} // namespace

// --- page attributes ---

ColourIndexPage::ColourIndexPage(const char* name, const Style& style)
    : AssignmentMap(name, 0), colorIndex(style.defaultIndex), m_style(style) {}

void ColourIndexPage::writeXmlAttributes(XmlOutput& out, bool) const {
    out.numberAttribute("color-index", static_cast<uint32_t>(colorIndex));
}

bool ColourIndexPage::readXmlAttributes(XmlNode element, bool) {
    if (m_style.legacy == LegacyColour::None) {
        if (const XmlAttribute index = element.attribute("color-index"))
            colorIndex = static_cast<int32_t>(index.as_uint(0));
        return true;
    }
    for (const XmlAttribute attribute : element.attributes()) {
        const char* name = attribute.name();
        if (std::strcmp(name, "color-index") == 0) {
            colorIndex = static_cast<int32_t>(attribute.as_uint(0));
            return true;
        }
        if (std::strcmp(name, "color") == 0) {
            const uint32_t argb = m_style.legacy == LegacyColour::Signed ? static_cast<uint32_t>(attribute.as_int(0))
                                                                         : attribute.as_uint(0);
            colorIndex = legacyColourIndex(argb, m_style.palette, m_style.notInPalette);
            return true;
        }
    }
    return true;
}

ColumnColourPage::ColumnColourPage(const char* name, bool withLegacyColours)
    : AssignmentMap(name, 0), m_withLegacyColours(withLegacyColours) {
    columnColors.fill(kDefaultColour);
    columnColorsB.fill(kDefaultColour);
}

void ColumnColourPage::writeXmlAttributes(XmlOutput& out, bool) const {
    char name[32];
    for (size_t c = 0; c < kColumns; ++c) {
        std::snprintf(name, sizeof name, "colorColumn%zu-index", c + 1);
        out.numberAttribute(name, static_cast<uint32_t>(columnColors[c]));
        std::snprintf(name, sizeof name, "colorColumn%zuB-index", c + 1);
        out.numberAttribute(name, static_cast<uint32_t>(columnColorsB[c]));
    }
    out.numberAttribute("explicitMCU", explicitMCU ? 1u : 0u);
}

bool ColumnColourPage::readXmlAttributes(XmlNode element, bool) {
    explicitMCU = false;
    for (const XmlAttribute attribute : element.attributes()) {
        const std::string_view name = attribute.name();
        if (name == "explicitMCU") {
            explicitMCU = attribute.as_int(0) != 0;
            continue;
        }
        constexpr std::string_view prefix = "colorColumn";
        if (name.size() < prefix.size() + 1 || name.substr(0, prefix.size()) != prefix)
            continue;
        const char digit = name[prefix.size()];
        if (digit < '1' || digit > '8')
            continue;
        const size_t column = static_cast<size_t>(digit - '1');
        const std::string_view suffix = name.substr(prefix.size() + 1);
        const uint32_t value = attribute.as_uint(0);
        const auto fromLegacy = [&](uint32_t v) { return legacyColourIndex(v, 5, kDefaultColour); };
        const auto fromIndex = [&](uint32_t v) {
            if (!m_withLegacyColours)
                return static_cast<int32_t>(v); // stored as read; users of the index bring it into range
            return v <= static_cast<uint32_t>(kDefaultColour) ? static_cast<int32_t>(v) : fromLegacy(v);
        };
        if (suffix == "-index")
            columnColors[column] = fromIndex(value);
        else if (suffix == "B-index")
            columnColorsB[column] = fromIndex(value);
        else if (suffix.empty() && m_withLegacyColours)
            columnColors[column] = fromLegacy(value);
    }
    return true;
}

// --- pad groups: page k in the argument's low three bits ---

BrakkaMK1::PadGroup::PadGroup(uint32_t argument) : AssignmentMap("group", 0) {
    ScopedAssignmentDefaults defaults(true);
    buildPadGroup(*this, argument & 7, PadLeds::None);
}
BrakkaMK2::PadGroup::PadGroup(uint32_t argument) : ColourIndexPage("group", kPadGroupWithLegacySigned) {
    ScopedAssignmentDefaults defaults(true);
    buildPadGroup(*this, argument & 7, PadLeds::RgbFromZero);
}
BrakkaMK3::PadGroup::PadGroup(uint32_t argument) : ColourIndexPage("group", kIndexOnly(9)) {
    ScopedAssignmentDefaults defaults(true);
    buildPadGroup(*this, argument & 7, PadLeds::TableMK3);
}
BrakkaQuillMK1::PadGroup::PadGroup(uint32_t argument) : AssignmentMap("group", 0) {
    ScopedAssignmentDefaults defaults(true);
    buildPadGroup(*this, argument & 7, PadLeds::None);
}
BrakkaQuillMK2::PadGroup::PadGroup(uint32_t argument) : ColourIndexPage("group", kPadGroupWithLegacyUnsigned) {
    ScopedAssignmentDefaults defaults(true);
    buildPadGroup(*this, argument & 7, PadLeds::RgbFromThirty);
}
BrakkaQuillMK3::PadGroup::PadGroup(uint32_t argument) : ColourIndexPage("group", kIndexOnly(0)) {
    ScopedAssignmentDefaults defaults(true);
    buildPadGroup(*this, argument & 7, PadLeds::TableQuillMK3);
}

// --- sound and knob pages: page type t in bit 0 ---

BrakkaMK1::SoundPage::SoundPage(uint32_t argument) : AssignmentMap("page", 0) {
    ScopedAssignmentDefaults defaults(true);
    const uint32_t t = argument & 1;
    for (uint32_t j = 1; j <= 8; ++j)
        storeAssignment(*this, makeAssignment(KindKnob, numbered("Knob", j), MsgControlChange, 14 + 8 * t + j - 1),
                        ControlClass::Knob + 3 + (j - 1));
    for (uint32_t j = 1; j <= 8; ++j)
        storeAssignment(*this, makeAssignment(KindButton, numbered("Button", j), MsgControlChange, 46 + 8 * t + j - 1),
                        ControlClass::Button + 0x27 - (j - 1));
}

BrakkaMK2::SoundPage::SoundPage(uint32_t argument) : AssignmentMap("page", 0) {
    ScopedAssignmentDefaults defaults(true);
    const uint32_t t = argument & 1;
    for (uint32_t j = 1; j <= 8; ++j)
        storeAssignment(*this, makeAssignment(KindButton, numbered("Button", j), MsgControlChange, 46 + 8 * t + j - 1),
                        ControlClass::Button + (j - 1));
    for (uint32_t j = 1; j <= 8; ++j)
        storeAssignment(*this, makeAssignment(KindKnob, numbered("Knob", j), MsgControlChange, 14 + 8 * t + j - 1),
                        ControlClass::Knob + (j - 1));
}

namespace {
// The sound page of both Quill generations with a screen: the encoder, its push and the three function buttons.
void buildQuillSoundPage(AssignmentMap& page, uint32_t argument) {
    const uint32_t t = argument & 1;
    storeAssignment(page, makeAssignment(KindWheel, "Dial", MsgControlChange, 14 + 8 * t), ControlClass::Wheel);
    auto push = makeAssignment(KindButton, "Push", MsgControlChange, 15 + 8 * t);
    push->controlFlags |= FlagPush;
    storeAssignment(page, std::move(push), ControlClass::Button | 0x0B);
    storeAssignment(page, makeAssignment(KindButton, "F1", MsgControlChange, 89), ControlClass::Button | 0x17);
    storeAssignment(page, makeAssignment(KindButton, "F2", MsgControlChange, 90), ControlClass::Button | 0x16);
    storeAssignment(page, makeAssignment(KindButton, "F3", MsgControlChange, 91), ControlClass::Button | 0x15);
}
} // namespace

BrakkaQuillMK1::SoundPage::SoundPage(uint32_t argument) : AssignmentMap("page", 0) {
    ScopedAssignmentDefaults defaults(true);
    buildQuillSoundPage(*this, argument);
}
BrakkaQuillMK2::SoundPage::SoundPage(uint32_t argument) : AssignmentMap("page", 0) {
    ScopedAssignmentDefaults defaults(true);
    buildQuillSoundPage(*this, argument);
}

BrakkaMK3::KnobPage::KnobPage(uint32_t argument) : ColumnColourPage("page", false) {
    ScopedAssignmentDefaults defaults(true);
    static constexpr uint8_t kButtonNumbers[2][8] = {{22, 23, 24, 25, 26, 27, 28, 29},
                                                     {60, 61, 62, 63, 66, 67, 68, 69}};
    const uint32_t t = argument & 1;
    for (uint32_t j = 1; j <= 8; ++j) {
        auto button = makeAssignment(KindButton, numbered("Button", j), MsgControlChange, kButtonNumbers[t][j - 1]);
        button->colorSource = static_cast<uint8_t>(j - 1);
        storeAssignment(*this, std::move(button),
                        j < 8 ? ControlClass::Button + 0x40 + (j - 1) : ControlClass::Button + 7);
    }
    for (uint32_t j = 1; j <= 8; ++j) {
        auto knob = makeAssignment(KindKnob, numbered("Knob", j), MsgControlChange, (t == 0 ? 70 : 108) + j - 1);
        knob->colorSource = static_cast<uint8_t>(j - 1);
        storeAssignment(*this, std::move(knob), ControlClass::Knob + (j - 1));
    }
    for (uint32_t j = 1; j <= 8; ++j) {
        auto cap = makeAssignment(KindButton, numbered("KnobCap", j), MsgControlChange, 112 + j - 1);
        cap->setBehavior(IButtonAssignment::BehaviorToggle, true);
        cap->controlFlags |= FlagTouch;
        storeAssignment(*this, std::move(cap), ControlClass::Button + 0x4F - (j - 1), false);
    }
}

BrakkaQuillMK3::KnobPage::KnobPage(uint32_t) : AssignmentMap("page", 0) {}

// --- Studio control groups: the whole argument is compared with the page numbers ---

BrakkaStudio::Group::Group(uint32_t argument) : ColourIndexPage("group", kStudioGroup) {
    ScopedAssignmentDefaults defaults(true);
    const uint32_t k = argument & 0xFF;
    if (k > 7 || (argument & 0x300) != 0)
        return;
    for (uint32_t u = 0; u < 16; ++u) {
        const uint32_t n = 4 * (3 - u / 4) + u % 4 + 1; // the pad number of control u
        const uint32_t note = 12 * (k + 1) + n - 1;
        const std::string pad = numbered("Pad", n);
        auto trigger = makeAssignment(KindPadTrigger, pad + "_TRIGGER", MsgNote, note);
        trigger->setBehavior(IButtonAssignment::BehaviorGate, true);
        trigger->setMcuNumberRecursive(note);
        storeAssignment(*this, std::move(trigger), ControlClass::PadTrigger | u);
        auto pressure = makeAssignment(KindPadPressure, pad + "_PRESSURE", MsgPolyPressure, note);
        pressure->setBehavior(IButtonAssignment::BehaviorGate, true);
        pressure->setMcuNumberRecursive(note);
        storeAssignment(*this, std::move(pressure), ControlClass::PadPressure | u);
    }
    DETAIL::AdjustRGBAssignments adjust(*this);
    forEachAssignment(adjust);
}

BrakkaStudio::Knob::Knob(uint32_t argument) : ColumnColourPage("knob", true) {
    ScopedAssignmentDefaults defaults(true);
    if (argument > 1)
        return;
    const bool first = argument == 0;
    static constexpr uint32_t kButtonControls[8] = {0x40, 0x47, 0x46, 0x41, 0x45, 0x42, 0x44, 0x43};
    for (uint32_t j = 1; j <= 8; ++j) {
        auto button = makeAssignment(KindButton, numbered("Button", j), MsgControlChange, (first ? 46 : 54) + j - 1);
        button->setBehavior(IButtonAssignment::BehaviorToggle, true);
        button->setMcuNumberRecursive((first ? 46 : 54) + j - 1);
        if (first)
            button->colorSource = static_cast<uint8_t>(j - 1);
        storeAssignment(*this, std::move(button), ControlClass::Button | kButtonControls[j - 1]);
    }
    for (uint32_t j = 1; j <= 8; ++j) {
        auto encoder =
            makeAssignment(KindKnob, numbered("EncoderKnob", j), MsgControlChange, (first ? 14 : 30) + 2 * (j - 1));
        encoder->knob.knobType = 0;
        encoder->colorSource = static_cast<uint8_t>(j - 1);
        storeAssignment(*this, std::move(encoder), ControlClass::Knob + (j - 1));
        auto cap =
            makeAssignment(KindButton, numbered("ButtonKnobCap", j), MsgControlChange, (first ? 15 : 31) + 2 * (j - 1));
        cap->setBehavior(IButtonAssignment::BehaviorToggle, true);
        cap->setMcuNumberRecursive((first ? 15 : 31) + 2 * (j - 1));
        cap->controlFlags |= FlagTouch;
        storeAssignment(*this, std::move(cap), ControlClass::Button + 0x58 + (j - 1), !first);
    }
}

BrakkaStudio::Master::Master(uint32_t argument) : AssignmentMap("master", 0) {
    ScopedAssignmentDefaults defaults(true);
    if (argument > 7)
        return;
    auto level = makeAssignment(KindKnob, "EncoderLevel", MsgControlChange, 5, argument);
    level->knob.knobType = 0;
    storeAssignment(*this, std::move(level), ControlClass::Knob | 8);
}

BrakkaStudio::Jogwheel::Jogwheel(uint32_t argument) : AssignmentMap("jogwheel", 0) {
    ScopedAssignmentDefaults defaults(true);
    if (argument > 5)
        return;
    auto ring = makeAssignment(KindKnob, "LedchainJogwheelRing", MsgControlChange, 76, argument);
    ring->controlFlags |= FlagLedRing;
    ring->knob.knobType = 1;
    storeAssignment(*this, std::move(ring), ControlClass::Knob | 0x3EA);
    auto turn = makeAssignment(KindWheel, "DialJogwheelTurn", MsgControlChange, 74, argument);
    turn->wheel.wheelMode = 0;
    turn->setControllerMode(IMidiAssignment::ControllerAbsolute);
    storeAssignment(*this, std::move(turn), ControlClass::Wheel);
    auto push = makeAssignment(KindButton, "ButtonJogwheelPush", MsgControlChange, 75, argument);
    push->setBehavior(IButtonAssignment::BehaviorToggle, true);
    push->setMcuNumberRecursive(75);
    push->controlFlags |= FlagPush;
    storeAssignment(*this, std::move(push), ControlClass::Button | 0x33);
}

// --- Rove control groups: page p in bits 0-2, the MIDI channel (the unit) in bits 8-11 ---

namespace {
constexpr uint32_t rovePage(uint32_t argument) {
    return argument & 7;
}
constexpr uint32_t roveChannel(uint32_t argument) {
    return (argument >> 8) & 0xF;
}
constexpr char kLetters[] = "ABCDEFGH";
} // namespace

BrakkaRove::MatrixButton::MatrixButton(uint32_t argument) : ColourIndexPage("scene", kIndexOnly(9)) {
    ScopedAssignmentDefaults defaults(IButtonAssignment::BehaviorGate, true);
    const uint32_t channel = roveChannel(argument);
    uint32_t running = 12 * rovePage(argument);
    bool exhausted = false;
    for (uint32_t row = 8; row >= 1; --row) {
        for (uint32_t column = 0; column < 8; ++column, ++running) {
            exhausted = exhausted || running >= 127;
            const std::string id = std::string("Btn") + kLetters[column] + std::to_string(row);
            const uint32_t index = 0x12 + 8 * (row - 1) + column;
            Assignment* button = storeAssignment(*this, makeAssignment(KindButton, id, MsgNote, running, channel),
                                                 ControlClass::Button | index, !exhausted);
            uint32_t led = 0;
            if (!tableLed(LEDTables::BrakkaRove, Interfaces::kButtonElement, index, led))
                led = 0;
            if (button != nullptr)
                addIndexLed(*this, *button, led, 0);
        }
    }
}

BrakkaRove::IOLevel::IOLevel(uint32_t argument) : AssignmentMap("page", 0) {
    ScopedAssignmentDefaults defaults(IButtonAssignment::BehaviorGate, true);
    const uint32_t channel = roveChannel(argument);
    const uint32_t number = 42 + rovePage(argument);
    for (uint32_t meter = 0; meter < 2; ++meter) {
        auto level = makeAssignment(KindKnob, numbered("MetLevel", meter + 1), MsgControlChange, number, channel);
        level->controlFlags |= FlagLedRing;
        level->knob.knobType = 1;
        storeAssignment(*this, std::move(level), ControlClass::Knob + 0x3E8 + meter);
    }
    auto browse = makeAssignment(KindWheel, "EncBrowse", MsgControlChange, number, channel);
    browse->wheel.wheelMode = 0;
    browse->setControllerMode(IMidiAssignment::ControllerAbsolute);
    storeAssignment(*this, std::move(browse), ControlClass::Wheel);
    auto push = makeAssignment(KindButton, "PshBrowse", MsgNote, number, channel);
    push->controlFlags |= FlagPush;
    storeAssignment(*this, std::move(push), ControlClass::Button | 0x74);
    auto touch = makeAssignment(KindButton, "CapBrowse", MsgPolyPressure, number, channel);
    touch->controlFlags |= FlagTouch;
    storeAssignment(*this, std::move(touch), ControlClass::Button | 0x73, false);
}

BrakkaRove::Touchstrip::Touchstrip(uint32_t argument) : AssignmentMap("page", 0) {
    ScopedAssignmentDefaults defaults(IButtonAssignment::BehaviorGate, true);
    const uint32_t channel = roveChannel(argument);
    for (uint32_t j = 0; j < 8; ++j) {
        const uint32_t number = 48 + 8 * rovePage(argument) + j;
        auto strip = makeAssignment(KindKnob, std::string("Tst") + kLetters[j], MsgControlChange, number, channel);
        strip->knob.knobType = 0;
        strip->controlFlags |= FlagLed | FlagKnobLed;
        strip->knob.knobLedFlags |= 1;
        if (Assignment* stored = storeAssignment(*this, std::move(strip), ControlClass::Touchstrip | j))
            addIndexLed(*this, *stored, 133 + 11 * j, 0);
        auto touch = makeAssignment(KindButton, std::string("CapTst") + kLetters[j], MsgPolyPressure, number, channel);
        touch->controlFlags |= FlagTouch;
        storeAssignment(*this, std::move(touch), ControlClass::Button + 0x3E8 + j);
    }
}

} // namespace OV::QHL2
