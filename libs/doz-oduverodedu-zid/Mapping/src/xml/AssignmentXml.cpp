// One assignment as an XML element: the element name gives the kind, children carry the message, the range, the
// kind's own settings and, with values, the current device state.

#include "OV/QHL2/Assignment.h"
#include "OV/QHL2/ControlNames.h"
#include "OV/QHL2/LedColourPalette.h"
#include "OV/QHL2/TemplateXml.h"
#include "OV/QHL2/XmlOutput.h"

#include "AssignmentElementXml.h"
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

// Whether the text is the word, compared in place: the text is not measured, nor read past its end or the first
// character that differs. The words are mostly literals, whose length the compiler knows: the comparison is then
// unrolled.
constexpr bool isWord(const char* text, std::string_view word) {
    return isName(text, word);
}

// --- attribute names ---

// The attributes that assignment elements and their LED units carry, as atoms: a name is looked at once, by its
// first characters, and the readers compare atoms.
enum class AttributeName {
    Other,
    Id,
    Version,
    Ticks,
    Subtype,
    ColorType,
    ColorMode,
    ColorOn,
    ColorOnIndex,
    ColorOff,
    ColorOffIndex,
};

// The atom of an attribute name; Other for a name that is none of them.
AttributeName attributeNameOf(const char* name) {
    switch (name[0]) {
    case 'i':
        return isWord(name + 1, "d") ? AttributeName::Id : AttributeName::Other;
    case 'v':
        return isWord(name + 1, "ersion") ? AttributeName::Version : AttributeName::Other;
    case 't':
        return isWord(name + 1, "icks") ? AttributeName::Ticks : AttributeName::Other;
    case 's':
        return isWord(name + 1, "ubtype") ? AttributeName::Subtype : AttributeName::Other;
    case 'c':
        break;
    default:
        return AttributeName::Other;
    }
    // "color-" and the rest; the comparison stops at the first character that differs, the end of a shorter name.
    constexpr std::string_view kColour = "color-";
    for (size_t i = 1; i < kColour.size(); ++i)
        if (name[i] != kColour[i])
            return AttributeName::Other;
    const char* rest = name + kColour.size();
    if (isWord(rest, "type"))
        return AttributeName::ColorType;
    if (isWord(rest, "mode"))
        return AttributeName::ColorMode;
    if (rest[0] != 'o')
        return AttributeName::Other;
    if (rest[1] == 'n') {
        if (rest[2] == '\0')
            return AttributeName::ColorOn;
        return isWord(rest + 2, "-index") ? AttributeName::ColorOnIndex : AttributeName::Other;
    }
    if (rest[1] != 'f' || rest[2] != 'f')
        return AttributeName::Other;
    if (rest[3] == '\0')
        return AttributeName::ColorOff;
    return isWord(rest + 3, "-index") ? AttributeName::ColorOffIndex : AttributeName::Other;
}

// The element of each kind; both pad kinds are "pad", told apart by the "subtype" attribute "pressure".
struct KindElement {
    int32_t kind;
    std::string_view name; // a literal: its data ends in a NUL
};
constexpr std::array<KindElement, 9> kKindElements = {{
    {KindKnob, "knob"},
    {KindPedal, "pedal"},
    {KindButton, "button"},
    {KindFootswitch, "footswitch"},
    {KindWheel, "wheel"},
    {KindPadTrigger, "pad"},
    {KindPadPressure, "pad"},
    {KindLed, "led"},
    {KindTouchstrip, "touchstrip"},
}};

const char* elementNameOfKind(int32_t kind) {
    for (const KindElement& entry : kKindElements)
        if (entry.kind == kind)
            return entry.name.data();
    return "unknown";
}

std::optional<int32_t> kindOfElement(std::string_view name, XmlAttribute subtype) {
    for (const KindElement& entry : kKindElements) {
        if (entry.name.size() != name.size() || !isWord(name.data(), entry.name))
            continue;
        if (entry.kind == KindPadTrigger && isWord(subtype.value(), "pressure"))
            return KindPadPressure;
        return entry.kind;
    }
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

// Empty for a behaviour that has no word.
std::string_view behaviorWord(int32_t behavior) {
    switch (behavior) {
    case Behavior::BehaviorToggle:
        return Words::Toggle;
    case Behavior::BehaviorTrigger:
        return Words::Trigger;
    case Behavior::BehaviorGate:
        return Words::Gate;
    case Behavior::BehaviorIncrement:
        return Words::Increment;
    default:
        return {};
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

void writeLedDisplay(const Assignment& a, XmlOutput& out) {
    out.openElement("display");
    out.numberAttribute("type", a.led.displayType);
    if (a.led.displayType == 0 && a.led.colorType == 1) {
        out.openElement("unit");
        out.numberAttribute("color-type", 1);
        const int32_t mode = (a.led.colorMode >= 4 || a.led.colorMode < 0) ? 0 : a.led.colorMode;
        out.numberAttribute("color-mode", mode);
        out.numberAttribute("color-on-index", static_cast<uint32_t>(a.led.colorOnIndex));
        out.numberAttribute("color-off-index", static_cast<uint32_t>(a.led.colorOffIndex));
        out.closeElement();
    }
    out.closeElement();
}

void writeTouchstripSettings(const Assignment& a, XmlOutput& out) {
    const TouchstripProperties& t = a.touchstrip;
    out.numberElement("range", t.range);
    out.numberElement("steps", static_cast<uint32_t>(t.steps));
    out.numberElement("TouchstripMode", t.mode);
    out.numberElement("TouchstripWalls", t.walls);
    out.numberElement("TouchstripGravity", t.gravity);
    out.numberElement("TouchstripFriction", t.friction);
    out.numberElement("TouchstripSpringStrength", t.springStrength);
    out.numberElement("TouchstripLedMode", t.ledMode);
    out.numberElement("TouchstripSteps", t.stripSteps);
    out.numberElement("TouchstripDisplay", static_cast<uint32_t>(t.display));
    out.numberElement("TouchstripRelative", static_cast<uint32_t>(t.relative));
}

void writeMessage(const Assignment& a, XmlOutput& out) {
    for (const MessageElement& message : kMessageElements) {
        if (message.type != a.messageType)
            continue;
        out.openElement(message.name);
        if (message.type == MsgControlChange) {
            if (a.controllerMode == IMidiAssignment::ControllerRelativeTwosComplement)
                out.attribute("mode", Words::TwosComplement);
            else if (a.controllerMode == IMidiAssignment::ControllerRelativeOffset)
                out.attribute("mode", Words::Offset);
        }
        if (message.withNumber)
            out.numberText(static_cast<int32_t>(a.midiNumber));
        out.closeElement();
        return;
    }
}

void writeBehavior(const Assignment& a, XmlOutput& out, std::string_view word) {
    out.openElement("behavior");
    if (a.isLedOnIfDown())
        out.attribute("onIfDown", Words::On);
    out.text(word);
    out.closeElement();
}

void writeKnobSettings(const Assignment& a, XmlOutput& out) {
    out.numberElement("range", a.knob.range);
    out.numberElement("steps", static_cast<uint32_t>(a.knob.steps));
    if (a.knob.bipolar == IKnobAssignment::BipolarOff)
        out.textElement("bipolar", Words::Off);
    else if (a.knob.bipolar == IKnobAssignment::BipolarOn)
        out.textElement("bipolar", Words::On);
    if (a.knob.vertical == IKnobAssignment::DisplayVertical)
        out.textElement("vertical", Words::On);
    if (a.controlFlags & (FlagKnobLed | FlagLedRing)) {
        out.numberElement("min", a.minValue);
        out.numberElement("max", a.maxValue);
        out.numberElement("ledPattern", static_cast<uint32_t>(a.knob.ledPattern));
        writeBehavior(a, out, Words::None);
    }
}

void writeButtonSettings(const Assignment& a, XmlOutput& out) {
    if (const std::string_view word = behaviorWord(a.button.behavior); !word.empty())
        writeBehavior(a, out, word);
    if (a.button.reaction == IButtonAssignment::ReactionOnRelease)
        out.textElement("reaction", Words::OnUp);
    else if (a.button.reaction == IButtonAssignment::ReactionOnPress)
        out.textElement("reaction", Words::OnDown);
    if (a.kind == KindPadPressure && a.messageType == MsgNote) {
        out.numberElement("note-on-pressure", thousandths(a.pad.noteOnPressure));
        out.numberElement("note-off-pressure", thousandths(a.pad.noteOffPressure));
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
    std::string_view name;
    Child child;
};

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

// Child names are looked up in a table without collisions: a hash of the name's length and of five of its
// characters (the first two, the middle one and the last two) picks the one candidate, which a single comparison
// confirms. The seed is found at compile time. The name is measured once and its characters are read where they
// stand, so that the lookup takes no branch per character.
constexpr size_t kChildSlots = 256;
constexpr size_t kShortestChildName = 2;
constexpr size_t kLongestChildName = 24;
constexpr uint8_t kNoChild = 0xFF;

constexpr uint32_t mixIntoHash(uint32_t hash, uint32_t value) {
    return (hash ^ value) * 0x01000193u;
}
constexpr size_t slotOfHash(uint32_t hash) {
    return (hash ^ (hash >> 13)) & (kChildSlots - 1);
}
// A name of kShortestChildName characters or more.
constexpr size_t childSlot(const char* name, size_t length, uint32_t seed) {
    const auto at = [name](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(name[i])); };
    uint32_t hash = mixIntoHash(seed, static_cast<uint32_t>(length));
    hash = mixIntoHash(hash, at(0) | at(1) << 8 | at(length / 2) << 16);
    hash = mixIntoHash(hash, at(length - 2) | at(length - 1) << 8);
    return slotOfHash(hash);
}

constexpr bool seedSeparatesNames(uint32_t seed) {
    std::array<bool, kChildSlots> used{};
    for (const ChildName& entry : kChildNames) {
        const size_t slot = childSlot(entry.name.data(), entry.name.size(), seed);
        if (used[slot])
            return false;
        used[slot] = true;
    }
    return true;
}

constexpr uint32_t findChildSeed() {
    for (uint32_t seed = 0x811C9DC5u; seed < 0x811C9DC5u + 4096; ++seed)
        if (seedSeparatesNames(seed))
            return seed;
    return 0;
}

constexpr uint32_t kChildSeed = findChildSeed();
static_assert(kChildSeed != 0, "no seed separates the child names");
static_assert(std::all_of(std::begin(kChildNames), std::end(kChildNames), [](const ChildName& entry) {
    return entry.name.size() >= kShortestChildName && entry.name.size() <= kLongestChildName;
}));

constexpr std::array<uint8_t, kChildSlots> kChildBySlot = [] {
    std::array<uint8_t, kChildSlots> table{};
    table.fill(kNoChild);
    for (size_t i = 0; i < std::size(kChildNames); ++i)
        table[childSlot(kChildNames[i].name.data(), kChildNames[i].name.size(), kChildSeed)] = static_cast<uint8_t>(i);
    return table;
}();

// The bytes at text as one number, read where they stand.
template <class Word> Word wordAt(const char* text) {
    Word word;
    std::memcpy(&word, text, sizeof word);
    return word;
}

// Whether the first length characters of both are the same, for a length of kShortestChildName to
// kLongestChildName: compared as up to three overlapping words, without reading past the length of either.
bool sameCharacters(const char* a, const char* b, size_t length) {
    static_assert(kShortestChildName >= 2 && kLongestChildName <= 24);
    if (length >= 8) {
        bool same = wordAt<uint64_t>(a) == wordAt<uint64_t>(b) &&
                    wordAt<uint64_t>(a + length - 8) == wordAt<uint64_t>(b + length - 8);
        if (length > 16)
            same = same && wordAt<uint64_t>(a + 8) == wordAt<uint64_t>(b + 8);
        return same;
    }
    if (length >= 4)
        return wordAt<uint32_t>(a) == wordAt<uint32_t>(b) &&
               wordAt<uint32_t>(a + length - 4) == wordAt<uint32_t>(b + length - 4);
    return wordAt<uint16_t>(a) == wordAt<uint16_t>(b) &&
           wordAt<uint16_t>(a + length - 2) == wordAt<uint16_t>(b + length - 2);
}

std::optional<Child> childOf(std::string_view name) {
    const size_t length = name.size();
    if (length < kShortestChildName || length > kLongestChildName)
        return std::nullopt;
    const uint8_t index = kChildBySlot[childSlot(name.data(), length, kChildSeed)];
    if (index == kNoChild)
        return std::nullopt;
    const std::string_view candidate = kChildNames[index].name;
    if (candidate.size() != length || !sameCharacters(name.data(), candidate.data(), length))
        return std::nullopt;
    return kChildNames[index].child;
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

// The character data of a child element, found once and converted as the XML library converts an element's text.
// The text is the value of the element's first character-data child, which the library finds in one call; its own
// conversion is asked only for texts that are not plain decimal numbers.
class ChildText {
public:
    // The text as the element's facts give it (null when it has none).
    explicit ChildText(const char* text) : m_value(text != nullptr ? text : "") {}
    bool empty() const { return *m_value == '\0'; }
    std::string_view word() const { return m_value; }
    // Whether the text is the word, compared in place without measuring the text.
    bool is(std::string_view word) const { return isWord(m_value, word); }
    int32_t signedValue() const { return XmlConvert::toInt(m_value); }
    uint32_t unsignedValue() const { return XmlConvert::toUint(m_value); }

private:
    const char* m_value; // "" when the element has no character data
};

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

float pressureOf(const ChildText& text) {
    return std::clamp(static_cast<float>(text.signedValue()) / 1000.0f, 0.0f, 1.0f);
}

void readLedDisplay(Assignment& a, XmlNode display) {
    const XmlAttribute type = display.attribute("type");
    if (!type)
        return;
    a.led.displayType = Xml::signedValue(type);
    if (a.led.displayType != 0)
        return;
    const XmlNode unit = display.first_child();
    if (unit.type() != XmlNodeKind::Element)
        return;
    for (XmlAttribute attribute = unit.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        switch (attributeNameOf(attribute.name())) {
        case AttributeName::ColorType:
            a.led.colorType = Xml::signedValue(attribute);
            break;
        case AttributeName::ColorMode:
            a.led.colorMode = Xml::signedValue(attribute);
            break;
        case AttributeName::ColorOn: {
            int32_t index = 2;
            findPaletteColourIndex(a.palette, Xml::unsignedValue(attribute), index);
            a.led.colorOnIndex = index;
            break;
        }
        case AttributeName::ColorOnIndex:
            a.led.colorOnIndex = static_cast<int32_t>(Xml::unsignedValue(attribute));
            break;
        case AttributeName::ColorOff: {
            int32_t index = 1;
            findPaletteColourIndex(a.palette, Xml::unsignedValue(attribute), index);
            a.led.colorOffIndex = index;
            break;
        }
        case AttributeName::ColorOffIndex:
            a.led.colorOffIndex = static_cast<int32_t>(Xml::unsignedValue(attribute));
            break;
        default:
            break;
        }
    }
}

void readBehavior(Assignment& a, XmlNode child, const ChildText& text) {
    if (text.is(Words::Trigger))
        a.setBehavior(Behavior::BehaviorTrigger, true);
    else if (text.is(Words::Gate))
        a.setBehavior(Behavior::BehaviorGate, true);
    else if (text.is(Words::Toggle) || text.is(Words::ToggleMisspelt))
        a.setBehavior(Behavior::BehaviorToggle, true);
    else if (text.is(Words::Increment))
        a.setBehavior(Behavior::BehaviorIncrement, true);
    const char* onIfDown = child.attribute("onIfDown").value();
    if (*onIfDown != '\0')
        a.setOnIfDown(isWord(onIfDown, Words::On), false);
    else if (a.supportsOnIfDown())
        a.setOnIfDown(false, false);
}

// What the children leave for the steps after the last one.
struct PendingValues {
    uint32_t version = 0;
    std::optional<int32_t> last;
    std::optional<int32_t> lastExt;
};

// Inlined into the walk over the children, which calls it for each of them.
[[gnu::always_inline]] inline void readChild(Assignment& a, XmlNode child, const ChildText& text, Child what,
                                             bool withValues, PendingValues& pending) {
    switch (what) {
    case Child::Name:
        a.name = text.word();
        break;
    case Child::Enabled:
        a.enabled = true;
        break;
    case Child::Disabled:
        a.enabled = false;
        break;
    case Child::Note:
        a.messageType = MsgNote;
        a.midiNumber = dataByte(text.unsignedValue());
        break;
    case Child::PolyPressure:
        a.messageType = MsgPolyPressure;
        a.midiNumber = dataByte(text.unsignedValue());
        break;
    case Child::Controller: {
        a.messageType = MsgControlChange;
        a.midiNumber = dataByte(text.unsignedValue());
        const char* mode = child.attribute("mode").value();
        if (isWord(mode, Words::TwosComplement))
            a.controllerMode = IMidiAssignment::ControllerRelativeTwosComplement;
        else if (isWord(mode, Words::Offset))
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
        a.setMcuNumberRecursive(text.unsignedValue());
        break;
    case Child::McuMaster:
        a.messageType = MsgMcuMaster;
        break;
    case Child::McuWheel:
        a.messageType = MsgMcuWheel;
        break;
    case Child::Channel:
        a.setMidiChannel(text.unsignedValue() & 0xFFu);
        break;
    case Child::Min:
        a.minValue = text.signedValue();
        break;
    case Child::Max:
        a.maxValue = text.signedValue();
        break;
    case Child::Inc:
        a.increment = text.signedValue();
        break;
    case Child::Dec:
        a.decrement = text.signedValue();
        break;
    case Child::Wrap:
        a.wrap = text.is(Words::On);
        break;
    case Child::Default:
        a.defaultValue = text.signedValue();
        a.lastValue = a.defaultValue;
        normaliseLastValue(a);
        break;
    case Child::Last:
        if (withValues)
            pending.last = text.signedValue();
        break;
    case Child::LastExt:
        if (withValues)
            pending.lastExt = text.signedValue();
        break;
    case Child::DeltaTicks:
        if (withValues && a.wheel.wheelMode == 1)
            a.wheel.tickDelta = text.signedValue();
        break;
    case Child::Range:
        if (a.kind == KindTouchstrip)
            a.touchstrip.range = std::clamp(text.signedValue(), 30, 3600);
        else if ((a.kind == KindKnob && !(a.controlFlags & FlagKnobLed)) || a.kind == KindPedal)
            a.knob.range = std::clamp(text.signedValue(), 30, 3600);
        break;
    case Child::Steps:
        if (a.kind == KindTouchstrip)
            a.touchstrip.steps = static_cast<int32_t>(text.unsignedValue());
        else if (a.kind == KindKnob || a.kind == KindPedal)
            a.knob.steps = static_cast<int32_t>(text.unsignedValue());
        break;
    case Child::Bipolar:
        a.knob.bipolar = text.is(Words::On) ? IKnobAssignment::BipolarOn : IKnobAssignment::BipolarOff;
        break;
    case Child::Vertical:
        a.knob.vertical = text.is(Words::On) ? IKnobAssignment::DisplayVertical : IKnobAssignment::DisplayHorizontal;
        break;
    case Child::BehaviorWord:
        readBehavior(a, child, text);
        break;
    case Child::Reaction: {
        if (text.is(Words::OnDown))
            a.button.reaction = IButtonAssignment::ReactionOnPress;
        else if (text.is(Words::OnUp))
            a.button.reaction = IButtonAssignment::ReactionOnRelease;
        break;
    }
    case Child::NoteOnPressure:
        a.pad.noteOnPressure = pressureOf(text);
        break;
    case Child::NoteOffPressure:
        a.pad.noteOffPressure = pressureOf(text);
        break;
    case Child::Display:
        readLedDisplay(a, child);
        break;
    case Child::LedPattern:
        a.knob.ledPattern = static_cast<uint16_t>(text.unsignedValue() & 0xFFFFu);
        break;
    case Child::StripMode:
        a.touchstrip.mode = atMost(text.unsignedValue(), 3);
        break;
    case Child::StripWalls:
        a.touchstrip.walls = atMost(text.unsignedValue(), 1);
        break;
    case Child::StripGravity:
        a.touchstrip.gravity = atMost(text.unsignedValue(), 19);
        break;
    case Child::StripFriction:
        a.touchstrip.friction = atMost(text.unsignedValue(), 10);
        break;
    case Child::StripSpringStrength:
        a.touchstrip.springStrength = atMost(text.unsignedValue(), 8);
        break;
    case Child::StripLedMode:
        a.touchstrip.ledMode = atMost(text.unsignedValue(), 1);
        break;
    case Child::StripSteps:
        a.touchstrip.stripSteps = std::max<uint16_t>(atMost(text.unsignedValue(), 5), 2);
        break;
    case Child::StripDisplay:
        a.touchstrip.display = static_cast<uint8_t>(atMost(text.unsignedValue(), 1));
        break;
    case Child::StripRelative:
        a.touchstrip.relative = static_cast<uint8_t>(atMost(text.unsignedValue(), 1));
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
    XmlTreeOutput out(parent);
    writeAssignmentXml(a, out, withValues);
}

void writeAssignmentXml(const Assignment& a, XmlOutput& out, bool withValues) {
    out.openElement(elementNameOfKind(a.kind));
    if (a.kind == KindWheel && a.wheel.wheelMode == 1)
        out.numberAttribute("ticks", static_cast<uint32_t>(a.wheel.ticks));
    else if (a.kind == KindPadTrigger)
        out.attribute("subtype", "trigger");
    else if (a.kind == KindPadPressure)
        out.attribute("subtype", "pressure");
    out.numberAttribute("version", kTemplateFormatVersion);
    if (!a.id.empty())
        out.attribute("id", a.id);

    if (a.kind == KindLed)
        writeLedDisplay(a, out);
    if (a.kind == KindTouchstrip)
        writeTouchstripSettings(a, out);
    if (!a.name.empty())
        out.textElement("name", a.name);
    if (!a.enabled)
        out.emptyElement("disabled");
    writeMessage(a, out);

    if (a.messageType < 240 && !isMcuType(a.messageType)) {
        out.numberElement("channel", static_cast<int32_t>(a.midiChannel));
        if (a.kind == KindButton || a.kind == KindFootswitch) {
            out.numberElement("off", a.minValue);
            out.numberElement("on", a.maxValue);
        } else {
            out.numberElement("min", a.minValue);
            out.numberElement("max", a.maxValue);
            out.numberElement("default", a.defaultValue);
        }
    }
    if (withValues) {
        out.numberElement("last", a.lastValue);
        if (a.kind == KindWheel && a.wheel.wheelMode == 1 && a.wheel.ticks > 1)
            out.numberElement("delta-ticks", a.wheel.tickDelta);
        if (a.hasHostValue())
            out.numberElement("lastExt", a.lastExtValue);
    }
    if (a.increment != 1)
        out.numberElement("inc", a.increment);
    if (a.decrement != 0)
        out.numberElement("dec", a.decrement);
    if (a.wrap)
        out.textElement("wrap", Words::On);

    if (a.kind == KindKnob)
        writeKnobSettings(a, out);
    else if (a.kind == KindButton || a.kind == KindFootswitch || a.isPad())
        writeButtonSettings(a, out);
    out.closeElement();
}

AssignmentAttributes assignmentAttributesOf(XmlNode element) {
    AssignmentAttributes found;
    for (XmlAttribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        XmlAttribute* slot = nullptr;
        switch (attributeNameOf(attribute.name())) {
        case AttributeName::Id:
            slot = &found.id;
            break;
        case AttributeName::Version:
            slot = &found.version;
            break;
        case AttributeName::Ticks:
            slot = &found.ticks;
            break;
        case AttributeName::Subtype:
            slot = &found.subtype;
            break;
        default:
            break;
        }
        if (slot != nullptr && !*slot)
            *slot = attribute;
    }
    return found;
}

bool readAssignmentXml(Assignment& a, XmlNode element, bool withValues, bool allowRetype) {
    return readAssignmentElementXml(a, element, assignmentAttributesOf(element), withValues, allowRetype);
}

bool readAssignmentElementXml(Assignment& a, XmlNode element, const AssignmentAttributes& attributes, bool withValues,
                              bool allowRetype) {
    a.applyKindDefaults();
    a.name.clear();
    a.enabled = true;

    const std::optional<int32_t> kind = kindOfElement(element.nameView(), attributes.subtype);
    if (!kind)
        return false;
    if (*kind != a.kind) {
        if (!allowRetype)
            return false;
        a.setKind(*kind);
        a.applyKindDefaults();
    }
    if (a.kind == KindWheel) {
        if (attributes.ticks) {
            a.wheel.wheelMode = 1;
            a.wheel.ticks = static_cast<int32_t>(Xml::unsignedValue(attributes.ticks));
        }
    }
    const char* id = attributes.id.value();
    if (!attributes.idMatched && !isWord(id, a.id)) {
        if (!allowRetype)
            return false;
        a.id = id;
    }

    PendingValues pending;
    pending.version = Xml::unsignedValue(attributes.version);
    // A null node has the kind Null: each child is read once, which also ends the walk.
    for (XmlNode child = element.first_child();; child = child.next_sibling()) {
        const XmlNodeFacts facts = child.facts();
        if (facts.kind == XmlNodeKind::Null)
            break;
        if (facts.kind != XmlNodeKind::Element)
            continue;
        const std::optional<Child> what = childOf(facts.name);
        if (!what)
            continue;
        const ChildText text(facts.text);
        if (needsText(*what) && text.empty())
            continue;
        readChild(a, child, text, *what, withValues, pending);
    }
    finishReading(a, withValues, pending);
    return true;
}

} // namespace OV::QHL2
