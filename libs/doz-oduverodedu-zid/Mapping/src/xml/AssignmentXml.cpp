// One assignment as an XML element: the element name gives the kind, children carry the message, the range, the
// kind's own settings and, with values, the current device state.

#include "OV/QHL2/Assignment.h"
#include "OV/QHL2/ControlNames.h"
#include "OV/QHL2/LedColourPalette.h"
#include "OV/QHL2/TemplateXml.h"

#include "XmlValues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

namespace OV::QHL2 {

namespace {

namespace Words = ValueWords;
using Behavior = IButtonAssignment::eButtonBehavior;

// --- element names ---

const char* elementNameOfKind(int32_t kind) {
    switch (kind) {
    case KindKnob:
        return "knob";
    case KindPedal:
        return "pedal";
    case KindButton:
        return "button";
    case KindFootswitch:
        return "footswitch";
    case KindWheel:
        return "wheel";
    case KindPadTrigger:
    case KindPadPressure:
        return "pad";
    case KindLed:
        return "led";
    case KindTouchstrip:
        return "touchstrip";
    default:
        return "unknown";
    }
}

std::optional<int32_t> kindOfElement(pugi::xml_node element) {
    const std::string_view name = element.name();
    if (name == "knob")
        return KindKnob;
    if (name == "pedal")
        return KindPedal;
    if (name == "button")
        return KindButton;
    if (name == "footswitch")
        return KindFootswitch;
    if (name == "wheel")
        return KindWheel;
    if (name == "pad")
        return std::string_view(element.attribute("subtype").value()) == "pressure" ? KindPadPressure : KindPadTrigger;
    if (name == "led")
        return KindLed;
    if (name == "touchstrip")
        return KindTouchstrip;
    return std::nullopt;
}

// The message elements: type and whether the element's text is the number.
struct MessageElement {
    int32_t type;
    const char* name;
    bool withNumber;
};
constexpr std::array<MessageElement, 15> kMessageElements = {{
    {MsgMcuButton, "mcu-button", true},
    {MsgMcuVPot, "mcu-vpot", true},
    {MsgMcuChannel, "mcu-channel", true},
    {MsgMcuMaster, "mcu-master", false},
    {MsgMcuWheel, "mcu-wheel", false},
    {MsgNote, "note", true},
    {MsgPolyPressure, "polyat", true},
    {MsgControlChange, "controller", true},
    {MsgProgramChange, "program", false},
    {MsgChannelPressure, "channelat", false},
    {MsgPitchBend, "pitchbend", false},
    {MsgSongPosition, "songpos", false},
    {MsgStart, "start", false},
    {MsgContinue, "continue", false},
    {MsgStop, "stop", false},
}};

const char* behaviorWord(int32_t behavior) {
    switch (behavior) {
    case Behavior::BehaviorToggle:
        return Words::Toggle.data();
    case Behavior::BehaviorTrigger:
        return Words::Trigger.data();
    case Behavior::BehaviorGate:
        return Words::Gate.data();
    case Behavior::BehaviorIncrement:
        return Words::Increment.data();
    default:
        return nullptr;
    }
}

// Pressure 0..1 as thousandths, rounded to nearest with halves to even.
int32_t thousandths(float pressure) {
    const float scaled = pressure * 1000.0f;
    if (!std::isfinite(scaled))
        return 0;
    return static_cast<int32_t>(std::nearbyint(std::clamp(scaled, -2.0e9f, 2.0e9f)));
}

// --- writing ---

void writeLedDisplay(const Assignment& a, pugi::xml_node parent) {
    pugi::xml_node display = parent.append_child("display");
    display.append_attribute("type").set_value(static_cast<int>(a.led.displayType));
    if (a.led.displayType != 0 || a.led.colorType != 1)
        return;
    pugi::xml_node unit = display.append_child("unit");
    unit.append_attribute("color-type").set_value(1);
    const int32_t mode = (a.led.colorMode >= 4 || a.led.colorMode < 0) ? 0 : a.led.colorMode;
    unit.append_attribute("color-mode").set_value(static_cast<int>(mode));
    unit.append_attribute("color-on-index").set_value(static_cast<unsigned int>(a.led.colorOnIndex));
    unit.append_attribute("color-off-index").set_value(static_cast<unsigned int>(a.led.colorOffIndex));
}

void writeTouchstripSettings(const Assignment& a, pugi::xml_node parent) {
    const TouchstripProperties& t = a.touchstrip;
    Xml::appendSigned(parent, "range", t.range);
    Xml::appendUnsigned(parent, "steps", static_cast<uint32_t>(t.steps));
    Xml::appendUnsigned(parent, "TouchstripMode", t.mode);
    Xml::appendUnsigned(parent, "TouchstripWalls", t.walls);
    Xml::appendUnsigned(parent, "TouchstripGravity", t.gravity);
    Xml::appendUnsigned(parent, "TouchstripFriction", t.friction);
    Xml::appendUnsigned(parent, "TouchstripSpringStrength", t.springStrength);
    Xml::appendUnsigned(parent, "TouchstripLedMode", t.ledMode);
    Xml::appendUnsigned(parent, "TouchstripSteps", t.stripSteps);
    Xml::appendUnsigned(parent, "TouchstripDisplay", t.display);
    Xml::appendUnsigned(parent, "TouchstripRelative", t.relative);
}

void writeMessage(const Assignment& a, pugi::xml_node parent) {
    for (const MessageElement& message : kMessageElements) {
        if (message.type != a.messageType)
            continue;
        pugi::xml_node element = parent.append_child(message.name);
        if (message.withNumber)
            element.text().set(static_cast<int>(a.midiNumber));
        if (message.type == MsgControlChange) {
            if (a.controllerMode == IMidiAssignment::ControllerRelativeTwosComplement)
                element.append_attribute("mode").set_value(Words::TwosComplement.data());
            else if (a.controllerMode == IMidiAssignment::ControllerRelativeOffset)
                element.append_attribute("mode").set_value(Words::Offset.data());
        }
        return;
    }
}

void writeBehavior(const Assignment& a, pugi::xml_node parent, const char* word) {
    pugi::xml_node behavior = parent.append_child("behavior");
    behavior.text().set(word);
    if (a.isLedOnIfDown())
        behavior.append_attribute("onIfDown").set_value(Words::On.data());
}

void writeKnobSettings(const Assignment& a, pugi::xml_node parent) {
    Xml::appendSigned(parent, "range", a.knob.range);
    Xml::appendUnsigned(parent, "steps", static_cast<uint32_t>(a.knob.steps));
    if (a.knob.bipolar == IKnobAssignment::BipolarOff)
        Xml::appendWord(parent, "bipolar", Words::Off);
    else if (a.knob.bipolar == IKnobAssignment::BipolarOn)
        Xml::appendWord(parent, "bipolar", Words::On);
    if (a.knob.vertical == IKnobAssignment::DisplayVertical)
        Xml::appendWord(parent, "vertical", Words::On);
    if (a.controlFlags & (FlagKnobLed | FlagLedRing)) {
        Xml::appendSigned(parent, "min", a.minValue);
        Xml::appendSigned(parent, "max", a.maxValue);
        Xml::appendUnsigned(parent, "ledPattern", a.knob.ledPattern);
        writeBehavior(a, parent, Words::None.data());
    }
}

void writeButtonSettings(const Assignment& a, pugi::xml_node parent) {
    if (const char* word = behaviorWord(a.button.behavior))
        writeBehavior(a, parent, word);
    if (a.button.reaction == IButtonAssignment::ReactionOnRelease)
        Xml::appendWord(parent, "reaction", Words::OnUp);
    else if (a.button.reaction == IButtonAssignment::ReactionOnPress)
        Xml::appendWord(parent, "reaction", Words::OnDown);
    if (a.kind == KindPadPressure && a.messageType == MsgNote) {
        Xml::appendSigned(parent, "note-on-pressure", thousandths(a.pad.noteOnPressure));
        Xml::appendSigned(parent, "note-off-pressure", thousandths(a.pad.noteOffPressure));
    }
}

// --- reading ---

enum class Child {
    Name,
    Enabled,
    Disabled,
    Note,
    PolyPressure,
    Controller,
    Program,
    ChannelPressure,
    SongPosition,
    Start,
    Continue,
    Stop,
    PitchBend,
    McuButton,
    McuVPot,
    McuChannel,
    McuMaster,
    McuWheel,
    Channel,
    Min,
    Max,
    Inc,
    Dec,
    Wrap,
    Default,
    Last,
    LastExt,
    DeltaTicks,
    Range,
    Steps,
    Bipolar,
    Vertical,
    BehaviorWord,
    Reaction,
    NoteOnPressure,
    NoteOffPressure,
    Display,
    LedPattern,
    StripMode,
    StripWalls,
    StripGravity,
    StripFriction,
    StripSpringStrength,
    StripLedMode,
    StripSteps,
    StripDisplay,
    StripRelative,
};

struct ChildName {
    const char* name;
    Child child;
};

// Sorted byte-wise, so that the names sharing a first character lie together.
constexpr ChildName kChildNames[] = {
    {"TouchstripDisplay", Child::StripDisplay},
    {"TouchstripFriction", Child::StripFriction},
    {"TouchstripGravity", Child::StripGravity},
    {"TouchstripLedMode", Child::StripLedMode},
    {"TouchstripMode", Child::StripMode},
    {"TouchstripRelative", Child::StripRelative},
    {"TouchstripSpringStrength", Child::StripSpringStrength},
    {"TouchstripSteps", Child::StripSteps},
    {"TouchstripWalls", Child::StripWalls},
    {"behavior", Child::BehaviorWord},
    {"bipolar", Child::Bipolar},
    {"channel", Child::Channel},
    {"channelat", Child::ChannelPressure},
    {"continue", Child::Continue},
    {"controller", Child::Controller},
    {"dec", Child::Dec},
    {"default", Child::Default},
    {"delta-ticks", Child::DeltaTicks},
    {"disabled", Child::Disabled},
    {"display", Child::Display},
    {"enabled", Child::Enabled},
    {"inc", Child::Inc},
    {"last", Child::Last},
    {"lastExt", Child::LastExt},
    {"ledPattern", Child::LedPattern},
    {"max", Child::Max},
    {"mcu-button", Child::McuButton},
    {"mcu-channel", Child::McuChannel},
    {"mcu-master", Child::McuMaster},
    {"mcu-vpot", Child::McuVPot},
    {"mcu-wheel", Child::McuWheel},
    {"min", Child::Min},
    {"name", Child::Name},
    {"note", Child::Note},
    {"note-off-pressure", Child::NoteOffPressure},
    {"note-on-pressure", Child::NoteOnPressure},
    {"off", Child::Min},
    {"on", Child::Max},
    {"pitchbend", Child::PitchBend},
    {"polyat", Child::PolyPressure},
    {"program", Child::Program},
    {"range", Child::Range},
    {"reaction", Child::Reaction},
    {"songpos", Child::SongPosition},
    {"start", Child::Start},
    {"steps", Child::Steps},
    {"stop", Child::Stop},
    {"vertical", Child::Vertical},
    {"wrap", Child::Wrap},
};

// The child kind of an element name; a lookup by first character, then a few comparisons.
std::optional<Child> childOf(const char* name) {
    struct Range {
        uint8_t first = 0;
        uint8_t end = 0;
    };
    static const std::array<Range, 256> ranges = [] {
        std::array<Range, 256> byFirst{};
        for (size_t i = 0; i < std::size(kChildNames); ++i) {
            Range& range = byFirst[static_cast<unsigned char>(kChildNames[i].name[0])];
            if (range.end == 0)
                range.first = static_cast<uint8_t>(i);
            range.end = static_cast<uint8_t>(i + 1);
        }
        return byFirst;
    }();
    const Range range = ranges[static_cast<unsigned char>(name[0])];
    for (size_t i = range.first; i < range.end; ++i)
        if (std::strcmp(kChildNames[i].name, name) == 0)
            return kChildNames[i].child;
    return std::nullopt;
}

bool needsText(Child child) {
    switch (child) {
    case Child::Enabled:
    case Child::Disabled:
    case Child::Program:
    case Child::ChannelPressure:
    case Child::SongPosition:
    case Child::Start:
    case Child::Continue:
    case Child::Stop:
    case Child::PitchBend:
    case Child::McuMaster:
    case Child::McuWheel:
    case Child::Display:
        return false;
    default:
        return true;
    }
}

// The normalised value that goes with lastValue: a fraction of the range for controls with a position, on or off
// for switching controls.
void normaliseLastValue(Assignment& a) {
    switch (a.kind) {
    case KindWheel:
        a.wheel.tickDelta = 0;
        a.normalizedValue = a.normalisedValue(a.lastValue);
        break;
    case KindKnob:
    case KindPedal:
    case KindPadPressure:
    case KindLed:
    case KindTouchstrip:
        a.normalizedValue = a.normalisedValue(a.lastValue);
        break;
    case KindButton:
    case KindFootswitch:
        if (a.behavior() == Behavior::BehaviorIncrement)
            a.normalizedValue = a.normalisedValue(a.lastValue);
        else
            a.normalizedValue = a.countsAsOn(a.lastValue) ? 1.0f : 0.0f;
        break;
    case KindPadTrigger:
        a.normalizedValue = a.countsAsOn(a.lastValue) ? 1.0f : 0.0f;
        break;
    default:
        break;
    }
}

uint8_t dataByte(uint32_t value) {
    return static_cast<uint8_t>(std::min<uint32_t>(value & 0xFFu, 127));
}

uint16_t atMost(uint32_t value, uint32_t top) {
    return static_cast<uint16_t>(std::min(value, top));
}

float pressureOf(pugi::xml_node child) {
    return std::clamp(static_cast<float>(Xml::signedText(child)) / 1000.0f, 0.0f, 1.0f);
}

void readLedDisplay(Assignment& a, pugi::xml_node display) {
    const pugi::xml_attribute type = display.attribute("type");
    if (!type)
        return;
    a.led.displayType = type.as_int(0);
    if (a.led.displayType != 0)
        return;
    const pugi::xml_node unit = display.first_child();
    if (unit.type() != pugi::node_element)
        return;
    for (pugi::xml_attribute attribute : unit.attributes()) {
        const std::string_view name = attribute.name();
        if (name == "color-type") {
            a.led.colorType = attribute.as_int(0);
        } else if (name == "color-mode") {
            a.led.colorMode = attribute.as_int(0);
        } else if (name == "color-on") {
            int32_t index = 2;
            findPaletteColourIndex(a.palette, attribute.as_uint(0), index);
            a.led.colorOnIndex = index;
        } else if (name == "color-on-index") {
            a.led.colorOnIndex = static_cast<int32_t>(attribute.as_uint(0));
        } else if (name == "color-off") {
            int32_t index = 1;
            findPaletteColourIndex(a.palette, attribute.as_uint(0), index);
            a.led.colorOffIndex = index;
        } else if (name == "color-off-index") {
            a.led.colorOffIndex = static_cast<int32_t>(attribute.as_uint(0));
        }
    }
}

void readBehavior(Assignment& a, pugi::xml_node child) {
    const std::string_view word = Xml::textOf(child);
    if (word == Words::Trigger)
        a.setBehavior(Behavior::BehaviorTrigger, true);
    else if (word == Words::Gate)
        a.setBehavior(Behavior::BehaviorGate, true);
    else if (word == Words::Toggle || word == Words::ToggleMisspelt)
        a.setBehavior(Behavior::BehaviorToggle, true);
    else if (word == Words::Increment)
        a.setBehavior(Behavior::BehaviorIncrement, true);
    const std::string_view onIfDown = child.attribute("onIfDown").value();
    if (!onIfDown.empty())
        a.setOnIfDown(onIfDown == Words::On, false);
    else if (a.supportsOnIfDown())
        a.setOnIfDown(false, false);
}

// What the children leave for the steps after the last one.
struct PendingValues {
    uint32_t version = 0;
    std::optional<int32_t> last;
    std::optional<int32_t> lastExt;
};

void readChild(Assignment& a, pugi::xml_node child, Child what, bool withValues, PendingValues& pending) {
    switch (what) {
    case Child::Name:
        a.name = Xml::textOf(child);
        break;
    case Child::Enabled:
        a.enabled = true;
        break;
    case Child::Disabled:
        a.enabled = false;
        break;
    case Child::Note:
        a.messageType = MsgNote;
        a.midiNumber = dataByte(Xml::unsignedText(child));
        break;
    case Child::PolyPressure:
        a.messageType = MsgPolyPressure;
        a.midiNumber = dataByte(Xml::unsignedText(child));
        break;
    case Child::Controller: {
        a.messageType = MsgControlChange;
        a.midiNumber = dataByte(Xml::unsignedText(child));
        const std::string_view mode = child.attribute("mode").value();
        if (mode == Words::TwosComplement)
            a.controllerMode = IMidiAssignment::ControllerRelativeTwosComplement;
        else if (mode == Words::Offset)
            a.controllerMode = IMidiAssignment::ControllerRelativeOffset;
        else
            a.controllerMode = IMidiAssignment::ControllerAbsolute;
        break;
    }
    case Child::Program:
        a.messageType = MsgProgramChange;
        break;
    case Child::ChannelPressure:
        a.messageType = MsgChannelPressure;
        break;
    case Child::SongPosition:
        a.messageType = MsgSongPosition;
        break;
    case Child::Start:
        a.messageType = MsgStart;
        break;
    case Child::Continue:
        a.messageType = MsgContinue;
        break;
    case Child::Stop:
        a.messageType = MsgStop;
        break;
    case Child::PitchBend:
        a.messageType = MsgPitchBend;
        a.minValue = 0;
        a.defaultValue = 8192;
        a.maxValue = 16383;
        break;
    case Child::McuButton:
    case Child::McuVPot:
    case Child::McuChannel:
        a.messageType = what == Child::McuButton ? MsgMcuButton : what == Child::McuVPot ? MsgMcuVPot : MsgMcuChannel;
        a.setMcuNumberRecursive(Xml::unsignedText(child));
        break;
    case Child::McuMaster:
        a.messageType = MsgMcuMaster;
        break;
    case Child::McuWheel:
        a.messageType = MsgMcuWheel;
        break;
    case Child::Channel:
        a.setMidiChannel(Xml::unsignedText(child) & 0xFFu);
        break;
    case Child::Min:
        a.minValue = Xml::signedText(child);
        break;
    case Child::Max:
        a.maxValue = Xml::signedText(child);
        break;
    case Child::Inc:
        a.increment = Xml::signedText(child);
        break;
    case Child::Dec:
        a.decrement = Xml::signedText(child);
        break;
    case Child::Wrap:
        a.wrap = Xml::textOf(child) == Words::On;
        break;
    case Child::Default:
        a.defaultValue = Xml::signedText(child);
        a.lastValue = a.defaultValue;
        normaliseLastValue(a);
        break;
    case Child::Last:
        if (withValues)
            pending.last = Xml::signedText(child);
        break;
    case Child::LastExt:
        if (withValues)
            pending.lastExt = Xml::signedText(child);
        break;
    case Child::DeltaTicks:
        if (withValues && a.wheel.wheelMode == 1)
            a.wheel.tickDelta = Xml::signedText(child);
        break;
    case Child::Range:
        if (a.kind == KindTouchstrip)
            a.touchstrip.range = std::clamp(Xml::signedText(child), 30, 3600);
        else if ((a.kind == KindKnob && !(a.controlFlags & FlagKnobLed)) || a.kind == KindPedal)
            a.knob.range = std::clamp(Xml::signedText(child), 30, 3600);
        break;
    case Child::Steps:
        if (a.kind == KindTouchstrip)
            a.touchstrip.steps = static_cast<int32_t>(Xml::unsignedText(child));
        else if (a.kind == KindKnob || a.kind == KindPedal)
            a.knob.steps = static_cast<int32_t>(Xml::unsignedText(child));
        break;
    case Child::Bipolar:
        a.knob.bipolar = Xml::textOf(child) == Words::On ? IKnobAssignment::BipolarOn : IKnobAssignment::BipolarOff;
        break;
    case Child::Vertical:
        a.knob.vertical =
            Xml::textOf(child) == Words::On ? IKnobAssignment::DisplayVertical : IKnobAssignment::DisplayHorizontal;
        break;
    case Child::BehaviorWord:
        readBehavior(a, child);
        break;
    case Child::Reaction: {
        const std::string_view word = Xml::textOf(child);
        if (word == Words::OnDown)
            a.button.reaction = IButtonAssignment::ReactionOnPress;
        else if (word == Words::OnUp)
            a.button.reaction = IButtonAssignment::ReactionOnRelease;
        break;
    }
    case Child::NoteOnPressure:
        a.pad.noteOnPressure = pressureOf(child);
        break;
    case Child::NoteOffPressure:
        a.pad.noteOffPressure = pressureOf(child);
        break;
    case Child::Display:
        readLedDisplay(a, child);
        break;
    case Child::LedPattern:
        a.knob.ledPattern = static_cast<uint16_t>(Xml::unsignedText(child) & 0xFFFFu);
        break;
    case Child::StripMode:
        a.touchstrip.mode = atMost(Xml::unsignedText(child), 3);
        break;
    case Child::StripWalls:
        a.touchstrip.walls = atMost(Xml::unsignedText(child), 1);
        break;
    case Child::StripGravity:
        a.touchstrip.gravity = atMost(Xml::unsignedText(child), 19);
        break;
    case Child::StripFriction:
        a.touchstrip.friction = atMost(Xml::unsignedText(child), 10);
        break;
    case Child::StripSpringStrength:
        a.touchstrip.springStrength = atMost(Xml::unsignedText(child), 8);
        break;
    case Child::StripLedMode:
        a.touchstrip.ledMode = atMost(Xml::unsignedText(child), 1);
        break;
    case Child::StripSteps:
        a.touchstrip.stripSteps = std::max<uint16_t>(atMost(Xml::unsignedText(child), 5), 2);
        break;
    case Child::StripDisplay:
        a.touchstrip.display = static_cast<uint8_t>(atMost(Xml::unsignedText(child), 1));
        break;
    case Child::StripRelative:
        a.touchstrip.relative = static_cast<uint8_t>(atMost(Xml::unsignedText(child), 1));
        break;
    }
}

// Knobs of files written before the version attribute existed stored relative steps as raw two's-complement
// bytes; such a pair around 64 is an offset-mode knob.
void convertLegacyRelativeKnob(Assignment& a) {
    const int64_t up = std::llabs(int64_t(a.increment) - 64);
    const int64_t down = std::llabs(int64_t(a.decrement) - 64);
    const bool symmetric = up == down;
    if (a.increment >= 64) {
        a.controllerMode = IMidiAssignment::ControllerRelativeOffset;
        a.increment = symmetric ? a.increment - 64 : 1;
    } else if (!symmetric) {
        a.increment = 1;
    }
    a.decrement = 0;
}

void finishReading(Assignment& a, bool withValues, const PendingValues& pending) {
    if (pending.version == 0 && a.kind == KindKnob && a.knob.knobType == 0 && a.messageType == MsgControlChange &&
        a.controllerMode == IMidiAssignment::ControllerRelativeTwosComplement) {
        convertLegacyRelativeKnob(a);
    } else if (a.kind == KindTouchstrip && a.messageType == MsgPitchBend) {
        a.minValue = 0;
        a.maxValue = 16383;
        a.normalizedValue = 0.0f;
    } else if ((a.kind == KindButton || a.kind == KindFootswitch || a.isPad()) &&
               a.behavior() == Behavior::BehaviorIncrement) {
        a.lastValue = a.clampToRange(a.defaultValue);
        normaliseLastValue(a);
    }
    if (withValues && pending.last) {
        // The stored tick count belongs with the stored value; normalising would drop it.
        const int32_t tickDelta = a.wheel.tickDelta;
        a.lastValue = *pending.last;
        normaliseLastValue(a);
        a.wheel.tickDelta = tickDelta;
    }
    if (withValues && pending.lastExt && (isMcuType(a.messageType) || a.hasHostValue()))
        a.applyIncomingValue(*pending.lastExt);
    for (Assignment* child : a.ledChildren) {
        if (child == nullptr || child->kind != KindLed)
            continue;
        child->setMessageType(a.messageType);
        child->midiNumber = std::min<uint8_t>(a.midiNumber, 127);
        child->clampMcuNumber(false);
        for (Assignment* grandchild : child->ledChildren)
            if (grandchild != nullptr)
                grandchild->setMcuNumberRecursive(child->midiNumber);
    }
}

} // namespace

void writeAssignmentXml(const Assignment& a, pugi::xml_node parent, bool withValues) {
    pugi::xml_node element = parent.append_child(elementNameOfKind(a.kind));
    if (a.kind == KindWheel && a.wheel.wheelMode == 1)
        element.append_attribute("ticks").set_value(static_cast<unsigned int>(a.wheel.ticks));
    else if (a.kind == KindPadTrigger)
        element.append_attribute("subtype").set_value("trigger");
    else if (a.kind == KindPadPressure)
        element.append_attribute("subtype").set_value("pressure");
    element.append_attribute("version").set_value(kTemplateFormatVersion);
    if (!a.id.empty())
        element.append_attribute("id").set_value(a.id.c_str());

    if (a.kind == KindLed)
        writeLedDisplay(a, element);
    if (a.kind == KindTouchstrip)
        writeTouchstripSettings(a, element);
    if (!a.name.empty())
        element.append_child("name").text().set(a.name.c_str());
    if (!a.enabled)
        element.append_child("disabled");
    writeMessage(a, element);

    if (a.messageType < 240 && !isMcuType(a.messageType)) {
        Xml::appendSigned(element, "channel", a.midiChannel);
        if (a.kind == KindButton || a.kind == KindFootswitch) {
            Xml::appendSigned(element, "off", a.minValue);
            Xml::appendSigned(element, "on", a.maxValue);
        } else {
            Xml::appendSigned(element, "min", a.minValue);
            Xml::appendSigned(element, "max", a.maxValue);
            Xml::appendSigned(element, "default", a.defaultValue);
        }
    }
    if (withValues) {
        Xml::appendSigned(element, "last", a.lastValue);
        if (a.kind == KindWheel && a.wheel.wheelMode == 1 && a.wheel.ticks > 1)
            Xml::appendSigned(element, "delta-ticks", a.wheel.tickDelta);
        if (a.hasHostValue())
            Xml::appendSigned(element, "lastExt", a.lastExtValue);
    }
    if (a.increment != 1)
        Xml::appendSigned(element, "inc", a.increment);
    if (a.decrement != 0)
        Xml::appendSigned(element, "dec", a.decrement);
    if (a.wrap)
        Xml::appendWord(element, "wrap", Words::On);

    if (a.kind == KindKnob)
        writeKnobSettings(a, element);
    else if (a.kind == KindButton || a.kind == KindFootswitch || a.isPad())
        writeButtonSettings(a, element);
}

bool readAssignmentXml(Assignment& a, pugi::xml_node element, bool withValues, bool allowRetype) {
    a.applyKindDefaults();
    a.name.clear();
    a.enabled = true;

    const std::optional<int32_t> kind = kindOfElement(element);
    if (!kind)
        return false;
    if (*kind != a.kind) {
        if (!allowRetype)
            return false;
        a.setKind(*kind);
        a.applyKindDefaults();
    }
    if (a.kind == KindWheel) {
        if (const pugi::xml_attribute ticks = element.attribute("ticks")) {
            a.wheel.wheelMode = 1;
            a.wheel.ticks = static_cast<int32_t>(ticks.as_uint(0));
        }
    }
    const char* id = element.attribute("id").value();
    if (a.id != id) {
        if (!allowRetype)
            return false;
        a.id = id;
    }

    PendingValues pending;
    pending.version = Xml::unsignedAttribute(element, "version");
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::optional<Child> what = childOf(child.name());
        if (!what || (needsText(*what) && !Xml::hasText(child)))
            continue;
        readChild(a, child, *what, withValues, pending);
    }
    finishReading(a, withValues, pending);
    return true;
}

} // namespace OV::QHL2
