#pragma once

// An assignment maps one hardware control, or one LED, to one MIDI message. Templates are sets of assignments; the
// map handler finds the assignment of a control when the control moves, lets it produce MIDI words and asks it
// whether the control's LED is lit. The record does not lock: every access goes through the map handler's lock.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace OV::QHL2 {

// MIDI words: four bytes in the order status, data 1, data 2, 0, the status in the lowest byte.
using MidiWords = std::vector<uint32_t>;

// A MIDI word; the data bytes are masked to 0-127.
constexpr uint32_t packMidiWord(uint32_t status, uint32_t data1, uint32_t data2) {
    return (status & 0xFFu) | (data1 & 0x7Fu) << 8 | (data2 & 0x7Fu) << 16;
}

// What a control is.
enum AssignmentKind : int32_t {
    KindKnob = 0,
    KindPedal = 1,
    KindButton = 2,
    KindFootswitch = 3,
    KindWheel = 4, // jog wheels and encoders that report ticks
    KindPadTrigger = 5,
    KindPadPressure = 6,
    KindLed = 7,
    KindTouchstrip = 8,
    KindUnset = 9,
};

// A channel-message status with the channel bits zero, a system status, or one of the five MCU pseudo-types.
enum MidiMessageType : int32_t {
    MsgMcuButton = 16,
    MsgMcuVPot = 17,
    MsgMcuChannel = 18,
    MsgMcuMaster = 19,
    MsgMcuWheel = 20,
    MsgNote = 144,
    MsgPolyPressure = 160,
    MsgControlChange = 176,
    MsgProgramChange = 192,
    MsgChannelPressure = 208,
    MsgPitchBend = 224,
    MsgSongPosition = 242,
    MsgStart = 250,
    MsgContinue = 251,
    MsgStop = 252,
};

// The message types that carry values 0..16383; all others carry 0..127.
constexpr bool isFourteenBitType(int32_t type) {
    return type == MsgMcuChannel || type == MsgMcuMaster || type == MsgPitchBend || type == MsgSongPosition;
}
constexpr bool isMcuType(int32_t type) {
    return type >= MsgMcuButton && type <= MsgMcuWheel;
}

// What the hardware control offers; set by whoever builds the template.
enum ControlFlags : uint32_t {
    FlagLed = 0x01,      // an LED that can show state
    FlagLedRing = 0x02,  // an LED ring; on an absolute knob the ring follows the host value
    FlagLedRing2 = 0x04, // an LED ring of the second kind
    FlagKnobLed = 0x08,  // an on/off LED that follows the host value
    FlagCentre = 0x10,   // pitch bend on this knob starts at the centre
    FlagPush = 0x20,     // the push button of an encoder
    FlagTouch = 0x40,    // a capacitive touch sensor (no LED)
    FlagLedRing3 = 0x80, // a further ring kind, read only by the editor
};

// Control ids: the control class in the top nibble, the index below.
namespace ControlClass {
inline constexpr uint32_t Mask = 0xF0000000u;
inline constexpr uint32_t Button = 0x10000000u;
inline constexpr uint32_t Knob = 0x20000000u; // the device's encoder events
inline constexpr uint32_t Pedal = 0x30000000u;
inline constexpr uint32_t Wheel = 0x40000000u;
inline constexpr uint32_t PadTrigger = 0x50000000u;
inline constexpr uint32_t PadPressure = 0x60000000u;
inline constexpr uint32_t Jogwheel = 0x70000000u;
inline constexpr uint32_t Touchstrip = 0x80000000u; // also knob LED rings
inline constexpr uint32_t LedChild = 0xF0000000u;
} // namespace ControlClass
inline constexpr uint32_t NoControl = 0xFFFFFFFFu;

struct IButtonAssignment {
    enum eButtonBehavior : int32_t { BehaviorToggle = 0, BehaviorTrigger = 1, BehaviorGate = 2, BehaviorIncrement = 3 };
    enum eButtonReaction : int32_t { ReactionOnRelease = 0, ReactionOnPress = 1 };
};

struct IMidiAssignment {
    enum eMidiControllerMode : int32_t {
        ControllerAbsolute = 0,
        ControllerRelativeTwosComplement = 1,
        ControllerRelativeOffset = 2, // 64 = no change
    };
};

struct IKnobAssignment {
    enum eKnobBipolarDisplay : uint8_t { BipolarOff = 0, BipolarOn = 1 };
    enum eKnobDisplayDirection : uint8_t { DisplayHorizontal = 0, DisplayVertical = 1 };
};

struct ILEDProperties {
    enum eLEDColorMode : int32_t {
        ColorOnIndexDimmed = 0, // the on colour, bright when lit and dark otherwise
        ColorOnOffIndexes = 1,  // the on colour when lit, the off colour otherwise
        ColorFromChildren = 2,  // hue, saturation and brightness from three LED children
        ColorFromHostValue = 3, // the host sends the LED byte itself
    };
};

// Kind properties. Each kind reads only its own part; button-style fields also serve pads and push encoders.
struct KnobProperties {
    int32_t range = 0;         // degrees of travel over the whole value range; 0 and 360 mean one to one
    int32_t knobType = 0;      // 0 endless encoder reporting movement, 1 potentiometer reporting positions
    uint8_t bipolar = 0;       // IKnobAssignment::eKnobBipolarDisplay
    uint8_t vertical = 0;      // IKnobAssignment::eKnobDisplayDirection
    int32_t steps = 0;         // steps per full turn in relative output
    uint16_t knobLedFlags = 0; // bit 0: onIfDown of a knob LED
    uint16_t ledPattern = 0;   // bits 0-1 display mode, bit 2 second row first
};

struct ButtonProperties {
    int32_t behavior = 0; // IButtonAssignment::eButtonBehavior
    int32_t reaction = 0; // IButtonAssignment::eButtonReaction
    int32_t pressed = 0;  // 1 while the control is held
    int32_t onIfDown = 0; // the LED shows the control's own state
    int32_t noLed = 0;    // non-zero: a button without an LED of its own
};

struct PadPressureProperties {
    float noteOnPressure = 0.0f;  // pressure at which a pressure pad sends note-on
    float noteOffPressure = 0.0f; // pressure at or below which it sends note-off
};

struct WheelProperties {
    int32_t wheelMode = 0; // 0 plain, 1 ticks
    int32_t ticks = 0;     // ticks collected per output step
    int32_t tickDelta = 0; // ticks collected so far
};

struct LedProperties {
    int32_t displayType = 0; // 0 colour unit
    int32_t colorType = 0;   // 0 none, 1 colour by index
    int32_t colorMode = 0;   // ILEDProperties::eLEDColorMode
    int32_t colorOnIndex = 0;
    int32_t colorOffIndex = 0;
};

struct TouchstripProperties {
    int32_t range = 0;
    int32_t steps = 0;
    uint16_t mode = 0;
    uint16_t walls = 0;
    uint16_t gravity = 0;
    uint16_t friction = 0;
    uint16_t springStrength = 0;
    uint16_t ledMode = 0;
    uint16_t stripSteps = 0;
    uint8_t display = 0;
    uint8_t relative = 0;
};

// Process-wide creation defaults of button and pad assignments. Template builders set them while they build
// (ScopedAssignmentDefaults) and restore them on every exit. The scope also holds the process-wide builder lock
// (re-entrant: a template build builds its pages), so builders on different threads never mix their defaults.
int32_t defaultButtonBehavior();
void setDefaultButtonBehavior(int32_t behavior);
bool defaultOnIfDown();
void setDefaultOnIfDown(bool on);

class ScopedAssignmentDefaults {
public:
    ScopedAssignmentDefaults(int32_t buttonBehavior, bool onIfDown);
    // Sets onIfDown only; the button behaviour stays what it is once the builder lock is held.
    explicit ScopedAssignmentDefaults(bool onIfDown);
    ~ScopedAssignmentDefaults();
    ScopedAssignmentDefaults(const ScopedAssignmentDefaults&) = delete;
    ScopedAssignmentDefaults& operator=(const ScopedAssignmentDefaults&) = delete;

private:
    std::unique_lock<std::recursive_mutex> m_builderLock;
    int32_t m_savedBehavior;
    bool m_savedOnIfDown;
};

// The generation of a store's listener keys: its own count, and a counter of the template that holds the store
// (null: none), so that a template learns of a change in any of its stores from one number.
struct KeyGeneration {
    uint64_t count = 0;
    uint64_t* alsoAdvance = nullptr;
    void advance() {
        ++count;
        if (alsoAdvance != nullptr)
            ++*alsoAdvance;
    }
};

// A field that decides which MIDI words an assignment listens to (message type, channel, number). It reads as its
// value. Once a store holds the assignment, every write that changes the value advances the store's key generation,
// so that the store's index of listeners is rebuilt before it is used again. A copy is not watched.
template <class T> class ListenerKey {
public:
    ListenerKey() = default;
    ListenerKey(T value) : m_value(value) {}
    ListenerKey(const ListenerKey& other) noexcept : m_value(other.m_value) {}
    ListenerKey& operator=(const ListenerKey& other) noexcept {
        set(other.m_value);
        return *this;
    }
    ListenerKey& operator=(T value) {
        set(value);
        return *this;
    }
    operator T() const { return m_value; }
    T value() const { return m_value; }
    // The store's generation that this field advances; set by the store that takes the assignment.
    void watchWith(KeyGeneration* generation) { m_generation = generation; }

private:
    void set(T value) {
        if (value == m_value)
            return;
        m_value = value;
        if (m_generation != nullptr)
            m_generation->advance();
    }

    T m_value{};
    KeyGeneration* m_generation = nullptr;
};

// Three LED control ids and how their children show colour; see AssignmentMap::addRGBLEDAssignments.
struct RGBLEDMode {
    int32_t colorOnIndex = 2;
    int32_t colorOffIndex = 1;
    bool rgb = false; // three children H, S and B instead of one IDX child
};

// Length of a value bar on the device screens for a value 0-127: 0..42, or -22..20 when bipolar.
int32_t valueBarLength(int32_t value, bool bipolar);

class Assignment {
public:
    // Kind unset, empty id.
    Assignment();
    Assignment(int32_t kind, std::string id);
    // Copies every field, the LED child pointers included (the copy points at the same children).
    Assignment(const Assignment&) = default;
    Assignment& operator=(const Assignment&) = default;
    // A move takes the strings and the LED child list along instead of copying them; lists of copies (the editor's
    // selection) move their elements when they grow.
    Assignment(Assignment&&) noexcept = default;
    Assignment& operator=(Assignment&&) noexcept = default;
    ~Assignment() = default;

    // --- settings ---
    void setKind(int32_t kind);
    void applyKindDefaults();
    void setMessageType(int32_t type);
    void setBehavior(int32_t behavior, bool reset);
    void setControllerMode(int32_t mode);
    void setOnIfDown(bool on, bool apply);
    // Channel 0-15; larger numbers become 15.
    void setMidiChannel(uint32_t channel);
    // Numbers of 128 and above become 127, then clampMcuNumber without reset; passed on to every LED child.
    void setMcuNumberRecursive(uint32_t number);
    void clampMcuNumber(bool reset);
    int32_t clampToRange(int32_t value) const;

    // Copies every field from the other assignment (the editor's copy; the LED child pointers are shared).
    void copyFrom(const Assignment& other);
    // Copies normalizedValue, lastValue and lastExtValue (a wheel also its tickDelta).
    void copyValuesFrom(const Assignment& other);
    // Takes the settings of the source (values are left alone). The LED child list stays this assignment's own:
    // each own child takes the settings of the source child with the same id.
    void assignSettingsFrom(const Assignment& source, bool withKind);

    // --- what LED feedback it has ---
    bool isLedOnIfDown() const;
    bool hasHostValue() const;
    bool canShowLedFeedback() const;
    bool supportsOnIfDown() const;
    // Whether the control itself drives its LED: the controls that offer onIfDown are exactly those (switching
    // buttons and pads, absolute knobs with a knob LED, absolute touch strips with an LED, knobs and pedals with a
    // ring), so the two tests are one rule.
    bool drivesLed() const { return supportsOnIfDown(); }

    // --- names ---
    void makeDefaultName(std::string& out) const;
    // The user's name (true), else the default name (false).
    bool getName(std::string& out) const;
    // The name or the default name, abbreviated to maxLength characters when maxLength is not 0.
    void getDisplayNameOrId(std::string& out, size_t maxLength) const;

    // --- values and MIDI output ---
    bool setValue(int32_t value, bool force);
    float normalisedValue(int32_t value) const;
    bool applyIncomingValue(int32_t value);
    bool receiveValue(int32_t value);
    bool processMidiInput(std::span<const uint32_t> words, bool fromOwnOutput);
    // What processMidiInput of the one word from the own output does, in fewer steps: a template offers each word
    // the handler sends to every assignment that listens to it.
    bool processOwnOutput(uint32_t word);
    void makeMidiWord(int32_t type, MidiWords& out) const;
    // Limits the value, filters repeats and appends its word; true when a word was appended.
    bool emitValue(int32_t value, MidiWords& out);
    void makePressMidi(MidiWords& out);
    void makeReleaseMidi(MidiWords& out);
    void makeButtonMidi(int32_t velocity, MidiWords& out);
    void makeNoteReleaseMidi(MidiWords& out);
    void makeValueMidi(float pressure, MidiWords& out);
    void makeAbsoluteMidi(float position, MidiWords& out);
    void makeWheelMidi(float movement, MidiWords& out);
    void makeWheelTicksMidi(int32_t ticks, MidiWords& out);
    void stepValue(int32_t direction, int32_t& value);
    // The messages that end what this control holds when its template or page stops being current.
    void makeHeldReleaseMidi(MidiWords& out);
    bool isLit() const;

    // --- helpers shared with the handler ---
    bool isButtonLike() const { return kind == KindButton || kind == KindFootswitch || kind == KindPadTrigger; }
    bool isPad() const { return kind == KindPadTrigger || kind == KindPadPressure; }
    bool hasButtonBehavior() const { return isButtonLike() || kind == KindPadPressure; }
    int32_t behavior() const { return button.behavior; }
    // The onIfDown flag in its place for this kind; false for kinds that have none.
    bool onIfDownFlag() const;
    // Whether a value counts as "on" for an on/off control.
    bool countsAsOn(int32_t value) const;
    // minValue + (maxValue - minValue) * x, rounded half to even.
    int32_t scaledValue(float x) const;
    // A value limited to the range the message type carries.
    int32_t limitToType(int32_t value) const;
    int32_t lowValue() const { return minValue < maxValue ? minValue : maxValue; }
    int32_t highValue() const { return minValue < maxValue ? maxValue : minValue; }
    // The 32-bit word that follows a knob's steps (knobLedFlags and ledPattern); 0 for other kinds.
    uint32_t knobLedWord() const;
    // The LED display pattern: a knob's or pedal's ledPattern, a touch strip's ledMode, else 0.
    uint32_t ledDisplayPattern() const;
    // The column word of an assignment of a knob column (the MK3's and Studio's knob pages, from colorSource): bit 0
    // set, the column 0 to 7 in bits 8 to 15; 0 for an assignment of no column.
    uint32_t knobColumnWord() const { return colorSource ? 1u | uint32_t(*colorSource) << 8 : 0u; }
    // An MCU message type (16 to 20) or a transport message: start, continue, stop (250 to 252).
    bool isMcuOrTransport() const {
        const int32_t type = messageType;
        return isMcuType(type) || (type >= MsgStart && type <= MsgStop);
    }

    // The fields every event reads first.
    bool enabled = false;
    bool wrap = false;
    ListenerKey<uint8_t> midiChannel = 0;
    ListenerKey<uint8_t> midiNumber = 1;
    int32_t kind = KindUnset;
    ListenerKey<int32_t> messageType = MsgControlChange;
    int32_t controllerMode = 0;
    uint32_t controlFlags = 0;
    int32_t lastValue = 0;
    int32_t lastExtValue = 0;
    float normalizedValue = 0.0f;
    int32_t minValue = 0;
    int32_t defaultValue = 0;
    int32_t maxValue = 127;
    int32_t increment = 1;
    int32_t decrement = 0; // kept, copied and stored; not used by the mapping model

    // Identity. id, controlId and section are the store's keys: change them only before the store takes the
    // assignment (AssignmentMap::addAssignment) or through the store.
    uint32_t controlId = NoControl;
    int32_t section = 0;
    std::optional<uint8_t> colorSource; // group or slot whose colour the LED shows; not persisted
    int32_t palette = 0;
    std::string id;
    std::string name;
    std::vector<Assignment*> ledChildren; // not owned

    KnobProperties knob;     // knobs, pedals
    ButtonProperties button; // buttons, footswitches, both pad kinds, push encoders
    PadPressureProperties pad;
    WheelProperties wheel;
    LedProperties led;
    TouchstripProperties touchstrip;

    // Runtime state that is never stored: where a finger rests on a touch strip (0 = not touched), and the part
    // of a relative movement that has not been sent yet.
    uint32_t touchstripPosition = 0;
    float relativeRemainder = 0.0f;

private:
    void setOnIfDownFlag(bool on);
    void changeKind(int32_t newKind);
    // Step 3 of a press: the value a trigger, toggle or increment control sends when it acts.
    void emitSwitchedValue(MidiWords& out);
    bool emit(int32_t value, MidiWords& out, bool sendRepeats);
    // Whether the control's LED shows something else than the words the handler sends for it.
    bool ignoresOwnOutput() const;
    void appendNoteOn(uint32_t number, int32_t velocity, MidiWords& out) const;
    void limitRangeFields();
    bool triggerLike() const;
    bool alwaysSend() const;
    void takeKindBlock(const Assignment& source);
    void takeOnIfDownFrom(const Assignment& source);
};

} // namespace OV::QHL2
