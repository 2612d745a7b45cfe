/*
 * Keeps the MIDI settings, current value and LED state of one control consistent while any of them
 * changes. Construction and a change of kind load defaults; the setters then fit the ranges to the
 * message type, restart the value and reapply the last host value where the control has one.
 * assignSettingsFrom sends another control's settings through much the same steps, in an order
 * that matters. The LED predicates and name functions only read the result. Default behavior and
 * on-if-down are process-wide values, which ScopedAssignmentDefaults replaces for a limited time
 * under a lock.
 */
#include "OV/QHL2/Assignment.h"

#include "OV/GP/StringUtils.h"
#include "OV/QHL2/NameAbbreviation.h"
#include "model/NoteNames.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>

namespace OV::QHL2 {

namespace {

// A function-local static is created on first use, so assignments built during static
// initialization can already read it.
std::atomic<int32_t>& buttonBehaviorDefault() {
    static std::atomic<int32_t> value{0};
    return value;
}
std::atomic<bool>& onIfDownDefault() {
    static std::atomic<bool> value{false};
    return value;
}

using Behavior = IButtonAssignment::eButtonBehavior;

// Negative values become 0 and large ones the top of the type: 8192 stays for a 14-bit type and
// becomes 127 for a 7-bit one.
int32_t limitRange(int32_t type, int32_t value) {
    if (value < 0)
        return 0;
    const int32_t top = isFourteenBitType(type) ? 16383 : 127;
    return value > top ? top : value;
}

// The sign is kept because a negative increment counts down: -200 on a control change becomes
// -127.
int32_t limitIncrement(int32_t type, int32_t value) {
    const int32_t top = (type == MsgPitchBend || type == MsgSongPosition) ? 16383 : 127;
    return std::clamp(value, -top, top);
}

// True only if all wanted bits are set; a plain & test would accept one of them.
bool hasFlags(uint32_t flags, uint32_t wanted) {
    return (flags & wanted) == wanted;
}

// "Record 1", "Solo 3", ... "F7", "Stop": the name an MCU button of the number shows.
std::string mcuButtonName(int32_t n) {
    // The offset is added to the button number to get the number shown: 8 - 7 gives "Solo 1" and
    // 54 - 53 gives "F1".
    struct Range {
        int32_t first;
        int32_t last;
        const char* word;
        int32_t offset;
    };
    static constexpr Range ranges[] = {{0, 7, "Record ", 1},     {8, 15, "Solo ", -7},    {16, 23, "Mute ", -15},
                                       {24, 31, "Select ", -23}, {32, 39, "V-Pot ", -31}, {54, 69, "F", -53}};
    for (const Range& r : ranges)
        if (n >= r.first && n <= r.last)
            return r.word + std::to_string(n + r.offset);
    // Covers 40 to 53, the gap between the V-Pot and F ranges; the 14 entries must match the
    // bounds tested below.
    static constexpr std::array<const char*, 14> from40 = {"Assign.1", "Assign.2", "Pan",    "Plug-In", "EQ",
                                                           "Dyn.",     "< Bank",   "Bank >", "< Chn.",  "Chn. >",
                                                           "Flip",     "Edit",     "Name",   "SMPTE"};
    // Covers 70 to 101, so 93 reads entry 23, "Stop".
    static constexpr std::array<const char*, 32> from70 = {
        "Ctrl",  "Option", "Snapshot",  "Shift",      "Read/Off",   "Write",       "Undo",      "Save",
        "Touch", "Redo",   "FDR Group", "CLR Solo",   "MRKR",       "MIXR",        "< From",    "From >",
        "Loop",  "PI",     "PO",        "Click",      "Home",       "Rewind",      "Fast Fwd.", "Stop",
        "Play",  "Record", "Arrow Up",  "Arrow Down", "Arrow Left", "Arrow Right", "Zoom",      "Scrub"};
    if (n >= 40 && n < 54)
        return from40[n - 40];
    if (n >= 70 && n < 102)
        return from70[n - 70];
    // Numbers outside all ranges get a one-based name: 102 becomes "Button 103".
    return "Button " + std::to_string(n + 1);
}

// Last resort for makeDefaultName, when neither the message type nor the id gives a name.
const char* kindWord(int32_t kind) {
    switch (kind) {
    case KindKnob:
        return "Knob";
    case KindPedal:
        return "Pedal";
    case KindButton:
        return "Button";
    case KindFootswitch:
        return "Footswitch";
    case KindWheel:
        return "Wheel";
    case KindPadTrigger:
    case KindPadPressure:
        return "Pad";
    case KindLed:
        return "LED";
    case KindTouchstrip:
        return "Touchstrip";
    default:
        return "Unknown";
    }
}

} // namespace

int32_t defaultButtonBehavior() {
    return buttonBehaviorDefault().load();
}
// Existing assignments keep their behavior; the new default is read when an assignment is built or
// changes kind.
void setDefaultButtonBehavior(int32_t behavior) {
    buttonBehaviorDefault().store(behavior);
}
bool defaultOnIfDown() {
    return onIfDownDefault().load();
}
void setDefaultOnIfDown(bool on) {
    onIfDownDefault().store(on);
}

namespace {
// Recursive, so that one thread can open a defaults scope inside another without blocking itself.
std::recursive_mutex& builderMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}
} // namespace

// The old values must be saved with the lock held, or another thread's temporary defaults could be
// saved and later restored for good. Members initialize in declaration order, so this relies on
// the lock being declared first.
ScopedAssignmentDefaults::ScopedAssignmentDefaults(int32_t buttonBehavior, bool onIfDown)
    : m_builderLock(builderMutex()), m_savedBehavior(defaultButtonBehavior()), m_savedOnIfDown(defaultOnIfDown()) {
    setDefaultButtonBehavior(buttonBehavior);
    setDefaultOnIfDown(onIfDown);
}

// Leaves the button behavior alone but still saves it, because the destructor restores both
// values.
ScopedAssignmentDefaults::ScopedAssignmentDefaults(bool onIfDown)
    : m_builderLock(builderMutex()), m_savedBehavior(defaultButtonBehavior()), m_savedOnIfDown(defaultOnIfDown()) {
    setDefaultOnIfDown(onIfDown);
}

// The body runs before the members are destroyed, so the defaults are back in place before the
// lock is released.
ScopedAssignmentDefaults::~ScopedAssignmentDefaults() {
    setDefaultButtonBehavior(m_savedBehavior);
    setDefaultOnIfDown(m_savedOnIfDown);
}

// Length of a value bar, with the sign as direction. Unipolar values give 0 to 42. Bipolar ones
// have their centre at 63 and 64: 0 gives 0 / 3 - 22 = -22, and 127 gives 62 / 3 = 20.
int32_t valueBarLength(int32_t value, bool bipolar) {
    value = std::clamp(value, 0, 127);
    if (!bipolar)
        return value / 3;
    if (value == 63 || value == 64)
        return 0;
    return value < 63 ? value / 3 - 22 : (value - 65) / 3;
}

// --- construction and kind defaults ---

Assignment::Assignment() {
    applyKindDefaults();
}

Assignment::Assignment(int32_t kindValue, std::string idText) : id(std::move(idText)) {
    kind = (kindValue >= KindKnob && kindValue <= KindUnset) ? kindValue : KindUnset;
    applyKindDefaults();
}

// Besides the kind blocks, the message type, number, channel, range and value go back to defaults.
// The id, name, control flags and LED children stay.
void Assignment::changeKind(int32_t newKind) {
    // The properties of the old kind mean nothing to the new one.
    knob = {};
    button = {};
    pad = {};
    wheel = {};
    led = {};
    touchstrip = {};
    kind = (newKind >= KindKnob && newKind <= KindUnset) ? newKind : KindUnset;
    applyKindDefaults();
}

void Assignment::setKind(int32_t newKind) {
    // Mapped before the comparison, so that an invalid kind on an unset control counts as no
    // change and keeps its settings.
    if (newKind < KindKnob || newKind > KindUnset)
        newKind = KindUnset;
    if (newKind != kind)
        changeKind(newKind);
}

// Sets the block of the current kind first and then the fields common to all kinds. It reads
// controlFlags, so flags added later have no part in these defaults.
void Assignment::applyKindDefaults() {
    switch (kind) {
    case KindWheel:
        wheel.wheelMode = 0;
        wheel.ticks = 20;
        break;
    case KindKnob:
    case KindPedal:
        knob.range = 360;
        knob.bipolar = 0;
        knob.vertical = 0;
        knob.steps = 20;
        knob.knobLedFlags = 0;
        knob.ledPattern = 0;
        // Must follow the clearing of knobLedFlags, since the flag lives in bit 0 of that word.
        if (kind == KindKnob && (controlFlags & FlagKnobLed))
            setOnIfDownFlag(defaultOnIfDown());
        break;
    case KindPadPressure:
        pad.noteOnPressure = 0.2f;
        pad.noteOffPressure = 0.1f;
        break;
    case KindLed:
        led = {};
        led.colorOnIndex = 2;
        led.colorOffIndex = 1;
        break;
    case KindTouchstrip:
        touchstrip.range = 360;
        touchstrip.steps = 20;
        touchstrip.mode = 0;
        touchstrip.walls = 1;
        touchstrip.gravity = 13;
        touchstrip.friction = 6;
        touchstrip.springStrength = 3;
        touchstrip.ledMode = 0;
        touchstrip.stripSteps = 3;
        touchstrip.display = 1;
        break;
    default:
        break;
    }
    if (isButtonLike() || kind == KindPadPressure) {
        // Without the reset: the values it would set are all set below.
        setBehavior(defaultButtonBehavior(), false);
        button.reaction = IButtonAssignment::ReactionOnPress;
        setOnIfDownFlag(defaultOnIfDown());
        button.pressed = 0;
    }
    // Written directly: setMessageType would also clear the name and pass the type on to the LED
    // children.
    messageType = MsgControlChange;
    controllerMode = 0;
    minValue = 0;
    defaultValue = 0;
    maxValue = 127;
    increment = 1;
    decrement = 0;
    midiChannel = 0;
    midiNumber = 1;
    wrap = false;
    lastValue = 0;
    lastExtValue = 0;
    normalizedValue = 0.0f;
    wheel.tickDelta = 0;
    touchstripPosition = 0;
    relativeRemainder = 0.0f;
}

// --- setters ---

void Assignment::limitRangeFields() {
    // Uses the stored message type, so the new type must be in place first. A maximum of 16383
    // left over from pitch bend becomes 127 on a control change.
    minValue = limitRange(messageType, minValue);
    maxValue = limitRange(messageType, maxValue);
    defaultValue = limitRange(messageType, defaultValue);
    increment = limitIncrement(messageType, increment);
}

// Changes the type and everything that depends on it: range, number, value, behavior, name and LED
// children. Setting the same type again does nothing, so a custom range and name survive it.
void Assignment::setMessageType(int32_t type) {
    if (type == messageType)
        return;
    const int32_t old = messageType;
    // Without this, limitRangeFields would turn the centre 8192 into 127 and leave the control
    // with a minimum and default at the top of its range.
    if (old == MsgPitchBend) {
        minValue = 0;
        defaultValue = 0;
    } else if (old == MsgStart || old == MsgContinue) {
        lastValue = 0;
    } else if (old == MsgStop) {
        lastValue = 127;
    }

    if (type == MsgPitchBend) {
        // A knob without FlagCentre covers the full 0 to 16383; other controls start at the centre
        // and cover the upper half.
        minValue = (kind == KindKnob && !(controlFlags & FlagCentre)) ? 0 : 8192;
        defaultValue = 8192;
        maxValue = 16383;
        normalizedValue = 0.0f;
    } else if (type == MsgSongPosition) {
        minValue = 0;
        defaultValue = 0;
        maxValue = 16383;
        normalizedValue = 0.0f;
    } else if (type == MsgMcuButton || type == MsgMcuChannel) {
        // This and the V-Pot case pick the lowest number clampMcuNumber allows for the type. They
        // overwrite the old number, so callers set the type before the number.
        midiNumber = 0;
    } else if (type == MsgMcuVPot) {
        midiNumber = 16;
    }
    // Stored before the calls below, because limitRangeFields and hasHostValue read it.
    messageType = type;
    wrap = false;

    limitRangeFields();

    // The last host value is applied again under the new type; a control without one drops it, so
    // that no stale value comes back later.
    if (hasHostValue())
        applyIncomingValue(lastExtValue);
    else
        lastExtValue = 0;

    if (isButtonLike()) {
        // Not every behavior fits every type. MCU buttons become gates with the flag off, a note
        // allows only toggle or gate, pitch bend turns increment into toggle, and start, continue
        // and stop become triggers.
        const int32_t b = behavior();
        if (type == MsgMcuButton) {
            setBehavior(Behavior::BehaviorGate, true);
            setOnIfDownFlag(false);
        } else if (type == MsgNote && b != Behavior::BehaviorToggle && b != Behavior::BehaviorGate) {
            setBehavior(Behavior::BehaviorGate, true);
        } else if (type == MsgPitchBend && b == Behavior::BehaviorIncrement) {
            setBehavior(Behavior::BehaviorToggle, true);
        } else if (type == MsgStart || type == MsgContinue || type == MsgStop) {
            setBehavior(Behavior::BehaviorTrigger, true);
            setOnIfDown(false, false);
        }
    }

    // A custom name belonged to the old type; an empty one makes getName build a name from the new
    // type.
    name.clear();
    // Each child runs the full setter, so it also adapts its own range and loses its custom name.
    for (Assignment* child : ledChildren)
        child->setMessageType(type);
}

// Values outside the enumeration become toggle. Without the reset only the behavior is stored and
// the value stays as it is.
void Assignment::setBehavior(int32_t newBehavior, bool reset) {
    if (newBehavior < Behavior::BehaviorToggle || newBehavior > Behavior::BehaviorIncrement)
        newBehavior = Behavior::BehaviorToggle;
    button.behavior = newBehavior;
    if (!reset)
        return;

    // The new behavior must already be stored, since clampToRange works differently for increment.
    lastValue = clampToRange(defaultValue);
    if (kind == KindWheel) {
        wheel.tickDelta = 0;
        normalizedValue = normalisedValue(lastValue);
    } else if (!isButtonLike() || newBehavior == Behavior::BehaviorIncrement) {
        // An unset control keeps its old normalized value.
        if (kind != KindUnset)
            normalizedValue = normalisedValue(lastValue);
    } else {
        // Switches other than increment know only two states, so their normalized value is exactly
        // 0 or 1.
        normalizedValue = countsAsOn(lastValue) ? 1.0f : 0.0f;
    }

    if (hasHostValue())
        applyIncomingValue(lastExtValue);
    else
        lastExtValue = 0;
}

void Assignment::setControllerMode(int32_t mode) {
    if (mode < IMidiAssignment::ControllerAbsolute || mode > IMidiAssignment::ControllerRelativeOffset)
        mode = IMidiAssignment::ControllerAbsolute;
    // The remainder is a fraction left from the old mode and would distort the first step in the
    // new one.
    if (mode != controllerMode)
        relativeRemainder = 0.0f;
    controllerMode = mode;
    if (mode == IMidiAssignment::ControllerAbsolute)
        return;
    // Relative modes start afresh: the value goes to its default, then a 0 comes in as host value
    // or, for controls without one, as own value.
    setValue(defaultValue, true);
    if (hasHostValue())
        applyIncomingValue(0);
    else
        setValue(0, false);
    // Sets the flag only; with apply the value would go back to the default and the last host
    // value would be applied once more.
    if (canShowLedFeedback())
        setOnIfDown(true, false);
}

// With apply, the value restarts at the default and the last host value is run through again, so
// that both agree with the new flag.
void Assignment::setOnIfDown(bool on, bool apply) {
    setOnIfDownFlag(on);
    if (!apply)
        return;
    setValue(defaultValue, true);
    applyIncomingValue(lastExtValue);
}

// The flag has two homes: button.onIfDown for switches and pads, bit 0 of knobLedFlags for knobs
// with LED flags. For other controls the call has no effect. The conditions must match those in
// onIfDownFlag, or a flag would be written in one place and read from another.
void Assignment::setOnIfDownFlag(bool on) {
    if (kind == KindButton || kind == KindFootswitch || hasFlags(controlFlags, FlagLed | FlagPush)) {
        button.onIfDown = on ? 1 : 0;
    } else if (kind == KindKnob &&
               ((controlFlags & FlagKnobLed) || (knob.knobType == 1 && (controlFlags & FlagLedRing)))) {
        // Touches bit 0 only; the other knob LED flags are kept.
        knob.knobLedFlags = static_cast<uint16_t>(on ? (knob.knobLedFlags | 1u) : (knob.knobLedFlags & ~1u));
    } else if (isPad()) {
        button.onIfDown = on ? 1 : 0;
    }
}

bool Assignment::onIfDownFlag() const {
    if (kind == KindButton || kind == KindFootswitch || hasFlags(controlFlags, FlagLed | FlagPush))
        return button.onIfDown != 0;
    if (kind == KindKnob && ((controlFlags & FlagKnobLed) || (knob.knobType == 1 && (controlFlags & FlagLedRing))))
        return (knob.knobLedFlags & 1u) != 0;
    if (isPad())
        return button.onIfDown != 0;
    return false;
}

void Assignment::setMidiChannel(uint32_t channel) {
    // Channels count from 0, so 15 is the last; 16 and above end there.
    midiChannel = static_cast<uint8_t>(std::min<uint32_t>(channel, 15));
}

void Assignment::setMcuNumberRecursive(uint32_t number) {
    // Limited before the cast to 8 bits, which would otherwise turn 256 into 0.
    midiNumber = static_cast<uint8_t>(std::min<uint32_t>(number, 127));
    clampMcuNumber(false);
    // Children get the number as passed in, and each fits it to its own message type.
    for (Assignment* child : ledChildren)
        child->setMcuNumberRecursive(number);
}

// Only the three MCU types below have a number range of their own; numbers of other types stay
// unchanged.
void Assignment::clampMcuNumber(bool reset) {
    int32_t low = 0;
    int32_t high = 0;
    switch (messageType) {
    case MsgMcuButton:
        high = 103;
        break;
    case MsgMcuVPot:
        low = 16;
        high = 23;
        break;
    case MsgMcuChannel:
        high = 7;
        break;
    default:
        return;
    }
    if (midiNumber >= low && midiNumber <= high)
        return;
    // With reset the number restarts at the low end, otherwise it goes to the nearest bound: a
    // V-Pot number of 45 becomes 16 or 23.
    midiNumber = static_cast<uint8_t>(reset ? low : std::clamp<int32_t>(midiNumber, low, high));
}

// A value outside the range becomes the low end, not the nearest bound: 200 in 0 to 127 gives 0.
int32_t Assignment::clampToRange(int32_t value) const {
    const int32_t low = lowValue();
    const int32_t high = highValue();
    if ((isButtonLike() || isPad()) && behavior() == Behavior::BehaviorIncrement) {
        // Increment ignores the given value and starts one step early: with low 0 and increment 1
        // it is -1, so that one step reaches 0. With wrap and high 127 it is 128 - 1 = 127. The
        // 64-bit arithmetic avoids overflow.
        const int64_t start = (wrap ? int64_t(high) + 1 : int64_t(low)) - increment;
        return static_cast<int32_t>(std::clamp<int64_t>(start, INT32_MIN, INT32_MAX));
    }
    return (value >= low && value <= high) ? value : low;
}

// --- copies ---

void Assignment::copyFrom(const Assignment& other) {
    if (this != &other)
        *this = other;
}

// Takes the running state without the settings. Nothing is clamped, so both controls should have
// the same message type and range.
void Assignment::copyValuesFrom(const Assignment& other) {
    normalizedValue = other.normalizedValue;
    lastValue = other.lastValue;
    lastExtValue = other.lastExtValue;
    if (kind == KindWheel)
        wheel.tickDelta = other.wheel.tickDelta;
}

// Takes the settings of another control but keeps the own id, control flags and LED children.
// Without withKind the own kind stays, and only what fits it is taken from the source's kind
// block.
void Assignment::assignSettingsFrom(const Assignment& source, bool withKind) {
    if (this == &source)
        return;
    // Comes first, because a change of kind resets the fields copied below.
    if (withKind && source.kind != kind)
        changeKind(source.kind);
    enabled = source.enabled;
    colorSource = source.colorSource;

    // Before the number and the range, both of which a type change overwrites.
    setMessageType(source.messageType);
    // The name is taken after the type: a type change clears the name, and the source's name is the one wanted.
    name = source.name;

    setMidiChannel(source.midiChannel);
    setMcuNumberRecursive(source.midiNumber);

    const int32_t mode = std::clamp(source.controllerMode, 0, 2);
    if (mode != controllerMode)
        relativeRemainder = 0.0f;
    controllerMode = mode;
    if (controllerMode != IMidiAssignment::ControllerAbsolute) {
        // The same restart for relative modes as in setControllerMode, still with the old default;
        // the source's default follows further down.
        setValue(defaultValue, true);
        if (hasHostValue())
            applyIncomingValue(0);
        else
            setValue(0, false);
        if (canShowLedFeedback())
            setOnIfDownFlag(true);
    }

    minValue = limitRange(messageType, source.minValue);
    // Checked against the new minimum while the old maximum still applies.
    setValue(clampToRange(lastValue), true);
    maxValue = limitRange(messageType, source.maxValue);

    // Second check, now with both new bounds: a value of 100 falls to the low end if the new
    // maximum is 64.
    const int32_t low = lowValue();
    const int32_t high = highValue();
    if ((isButtonLike() || isPad()) && behavior() == Behavior::BehaviorIncrement)
        lastValue = clampToRange(lastValue);
    else if (lastValue < low || lastValue > high)
        lastValue = low;
    if (kind == KindWheel) {
        wheel.tickDelta = 0;
    } else if (kind == KindPadTrigger ||
               ((kind == KindButton || kind == KindFootswitch) && behavior() != Behavior::BehaviorIncrement)) {
        // On or off only, as in setBehavior; the remaining kinds get a continuous value.
        normalizedValue = countsAsOn(lastValue) ? 1.0f : 0.0f;
    } else if (kind != KindUnset) {
        normalizedValue = normalisedValue(lastValue);
    }

    defaultValue = limitRange(messageType, source.defaultValue);
    increment = limitIncrement(messageType, source.increment);
    decrement = source.decrement;
    wrap = source.wrap;

    takeKindBlock(source);
    if (isButtonLike() || kind == KindPadPressure) {
        // Needs the default, increment and wrap copied above, because the reset works out the
        // starting value from them.
        setBehavior(source.behavior(), true);
        button.reaction = source.button.reaction == IButtonAssignment::ReactionOnRelease
                              ? IButtonAssignment::ReactionOnRelease
                              : IButtonAssignment::ReactionOnPress;
        takeOnIfDownFrom(source);
        // A button being held is a momentary state, not a setting, so it is not carried over.
        button.pressed = 0;
    }

    // The own LED children keep their place; each takes the settings of the source's child of the same id.
    for (Assignment* child : ledChildren) {
        for (const Assignment* sourceChild : source.ledChildren) {
            // Children without a partner of the same id keep their settings. The first match wins.
            if (sourceChild != nullptr && sourceChild != child && sourceChild->id == child->id) {
                child->assignSettingsFrom(*sourceChild, true);
                break;
            }
        }
    }
}

// Copies the block only between related kinds. Knobs and pedals share one block, and they exchange
// range and steps with touch strips. From other kinds the own values stay.
void Assignment::takeKindBlock(const Assignment& source) {
    const bool sourceIsKnob = source.kind == KindKnob || source.kind == KindPedal;
    switch (kind) {
    case KindWheel:
        if (source.kind == KindWheel) {
            wheel.wheelMode = source.wheel.wheelMode;
            wheel.ticks = source.wheel.ticks;
        }
        break;
    case KindKnob:
    case KindPedal:
        if (sourceIsKnob) {
            knob = source.knob;
            // The line above has copied the range unchecked; this puts it back within 30 to 3600.
            knob.range = std::clamp(source.knob.range, 30, 3600);
        } else if (source.kind == KindTouchstrip) {
            knob.range = std::clamp(source.touchstrip.range, 30, 3600);
            knob.steps = source.touchstrip.steps;
        }
        break;
    case KindPadPressure:
        if (source.kind == KindPadPressure) {
            pad.noteOnPressure = std::clamp(source.pad.noteOnPressure, 0.0f, 1.0f);
            pad.noteOffPressure = std::clamp(source.pad.noteOffPressure, 0.0f, 1.0f);
        }
        break;
    case KindLed:
        if (source.kind == KindLed)
            led = source.led;
        // Applies even if the source is not an LED, so the type ends up as 0 or 1 and the mode as
        // 0 to 3.
        if (led.colorType >= 2 || led.colorType < 0)
            led.colorType = 0;
        if (led.colorMode >= 4 || led.colorMode < 0)
            led.colorMode = 0;
        break;
    case KindTouchstrip:
        if (source.kind == KindTouchstrip) {
            touchstrip = source.touchstrip;
        } else if (sourceIsKnob) {
            touchstrip.range = source.knob.range;
            touchstrip.steps = source.knob.steps;
        }
        // Outside the branches, so that it limits the range from either source as well as the
        // control's own.
        touchstrip.range = std::clamp(touchstrip.range, 30, 3600);
        break;
    default:
        break;
    }
}

// Takes over the effective setting, not the stored flag: for a toggle or increment switch it is
// on, whatever button.onIfDown says. Wheels, plain LEDs and touch strips as sources give off.
void Assignment::takeOnIfDownFrom(const Assignment& source) {
    const int32_t b = source.behavior();
    bool on = false;
    if (source.kind == KindButton || source.kind == KindFootswitch || hasFlags(source.controlFlags, FlagLed | FlagPush))
        on = (b == Behavior::BehaviorTrigger || b == Behavior::BehaviorGate) ? source.button.onIfDown != 0 : true;
    else if (source.kind == KindKnob)
        on = source.onIfDownFlag();
    else if (source.kind == KindPadTrigger)
        on = (b == Behavior::BehaviorToggle || b == Behavior::BehaviorIncrement) ? true : source.button.onIfDown != 0;
    else if (source.kind == KindPadPressure)
        on = true;
    // Stored where the kind of this control keeps it, so the flag of a button can end up in the
    // LED word of a knob.
    setOnIfDownFlag(on);
}

// --- LED feedback predicates ---

namespace {

// The steps of isLedOnIfDown and canShowLedFeedback, inline where isLit asks them: a screen refresh asks it on
// every pad hit.
inline bool ledOnIfDown(const Assignment& a) {
    // Toggle and increment follow their own value regardless of the stored flag, which counts only
    // for trigger and gate.
    const int32_t b = a.behavior();
    const bool toggleOrIncrement = b == Behavior::BehaviorToggle || b == Behavior::BehaviorIncrement;
    if (a.kind == KindButton || a.kind == KindFootswitch || hasFlags(a.controlFlags, FlagLed | FlagPush))
        return toggleOrIncrement || a.button.onIfDown != 0;
    if (a.kind == KindKnob)
        return a.onIfDownFlag();
    if (a.kind == KindPadTrigger)
        return toggleOrIncrement || a.button.onIfDown != 0;
    return a.kind == KindPadPressure;
}

inline bool showsLedFeedback(const Assignment& a) {
    const int32_t type = a.messageType;
    // These types have no feedback of their own; isLit lets the MCU types back in, since the host
    // drives their LEDs.
    if (isMcuType(type) || type == MsgSongPosition || type == MsgStart || type == MsgContinue || type == MsgStop)
        return false;
    // Push and touch parts of a control count as lit only if they carry FlagLed themselves.
    const bool pushOrTouch = (a.controlFlags & (FlagPush | FlagTouch)) != 0;
    if (a.kind == KindButton && a.button.noLed == 0 && !pushOrTouch)
        return true;
    if (a.kind == KindPadTrigger && !pushOrTouch)
        return true;
    if (a.controlFlags & FlagLed)
        return true;
    if (a.kind == KindPadPressure)
        return true;
    return (a.kind == KindKnob || a.kind == KindPedal) && (a.controlFlags & (FlagLedRing | FlagLedRing2));
}

} // namespace

bool Assignment::isLedOnIfDown() const {
    return ledOnIfDown(*this);
}

// Chooses between two sources: the control's own value when on-if-down is in effect, otherwise
// mostly the last value sent by the host.
bool Assignment::isLit() const {
    if (!showsLedFeedback(*this) && !isMcuType(messageType))
        return false;
    const int32_t b = behavior();
    if (ledOnIfDown(*this)) {
        // A held toggle or trigger lights at once, before its value is looked at.
        if ((b == Behavior::BehaviorToggle || b == Behavior::BehaviorTrigger) && button.pressed != 0)
            return true;
        // Lit from the first step above zero: 1 of 127 is about 0.00787, just over 1/128 =
        // 0.0078125.
        if (b == Behavior::BehaviorIncrement)
            return normalizedValue > 1.0f / 128.0f;
        // Pads light at a very light pressure; ranges above 127 use the higher threshold of 1/128.
        if (kind == KindPadPressure)
            return normalizedValue >= (maxValue <= 127 ? 1.0f / 16384.0f : 1.0f / 128.0f);
        return normalizedValue >= 0.5f;
    }
    // From here the host decides for MCU types, ring knobs, triggers and gates: any value other
    // than 0 lights the LED.
    const bool switchLike = isButtonLike();
    if (isMcuType(messageType) || (kind == KindKnob && (controlFlags & FlagKnobLed)) ||
        (switchLike && (b == Behavior::BehaviorTrigger || b == Behavior::BehaviorGate)) ||
        (kind == KindKnob && knob.knobType == 1 && (controlFlags & FlagLedRing)))
        return lastExtValue != 0;
    if (switchLike)
        return b == Behavior::BehaviorToggle && normalizedValue >= 0.5f;
    // Pedals, wheels, LEDs, touch strips and knobs without ring flags follow their own value.
    return normalizedValue >= 0.5f;
}

// Tells the setters whether to reapply lastExtValue after a change or to clear it.
bool Assignment::hasHostValue() const {
    if (isMcuType(messageType))
        return true;
    if (kind == KindKnob && ((controlFlags & FlagKnobLed) || (knob.knobType == 1 && (controlFlags & FlagLedRing))))
        return true;
    const int32_t b = behavior();
    return isButtonLike() && (b == Behavior::BehaviorTrigger || b == Behavior::BehaviorGate);
}

bool Assignment::canShowLedFeedback() const {
    return showsLedFeedback(*this);
}

// Tells whether the on-if-down choice has a meaning for this control. Toggle and increment
// switches have none, because their flag is treated as on anyway.
bool Assignment::supportsOnIfDown() const {
    if (!canShowLedFeedback())
        return false;
    if (isButtonLike()) {
        const int32_t b = behavior();
        return b == Behavior::BehaviorTrigger || b == Behavior::BehaviorGate;
    }
    // In relative modes these two cases drop out, and only the ring flags below still allow the
    // choice.
    if (controllerMode == IMidiAssignment::ControllerAbsolute) {
        if (kind == KindTouchstrip && (controlFlags & FlagLed))
            return true;
        if (kind == KindKnob && hasFlags(controlFlags, FlagKnobLed | FlagLed))
            return true;
    }
    return (kind == KindKnob || kind == KindPedal) && (controlFlags & (FlagLedRing | FlagLedRing2));
}

uint32_t Assignment::knobLedWord() const {
    if (kind != KindKnob && kind != KindPedal)
        return 0;
    // The flags take the low 16 bits and the pattern the bits above: flags 1 with pattern 2 give
    // 0x00020001.
    return uint32_t(knob.knobLedFlags) | uint32_t(knob.ledPattern) << 16;
}

uint32_t Assignment::ledDisplayPattern() const {
    if (kind == KindKnob || kind == KindPedal)
        return knob.ledPattern;
    if (kind == KindTouchstrip)
        return touchstrip.ledMode;
    return 0;
}

// --- names ---

namespace {

// out = prefix followed by the decimal number, built in place (names are made on every screen refresh).
void assignWithNumber(std::string& out, std::string_view prefix, int32_t number) {
    // A 32-bit number needs at most 11 characters with its sign, so to_chars cannot run out of
    // room.
    char digits[16];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    out.assign(prefix);
    out.append(digits, end);
}

} // namespace

// Builds a name from the message type and number. A disabled control is "Off" whatever its
// settings.
void Assignment::makeDefaultName(std::string& out) const {
    out.clear();
    if (!enabled) {
        out = "Off";
        return;
    }
    switch (messageType) {
    case MsgMcuButton:
        out = mcuButtonName(midiNumber);
        break;
    case MsgMcuVPot:
        // V-Pot numbers run from 16 to 23 and show as 1 to 8.
        assignWithNumber(out, "V-Pot ", int32_t(midiNumber) - 15);
        break;
    case MsgMcuChannel:
        assignWithNumber(out, "Channel ", int32_t(midiNumber) + 1);
        break;
    case MsgMcuMaster:
        out = "Master";
        break;
    case MsgMcuWheel:
        out = "Wheel";
        break;
    case MsgNote:
        // A wheel gets the plain word, without a note name made from its number.
        out = kind == KindWheel ? std::string("Note") : noteName(midiNumber);
        break;
    case MsgPolyPressure:
        out = "Poly Press.";
        break;
    case MsgControlChange:
        assignWithNumber(out, "CC ", int32_t(midiNumber));
        break;
    case MsgProgramChange:
        out = "PC";
        // An increment of 0 leaves the plain "PC".
        if ((isButtonLike() || isPad()) && behavior() == Behavior::BehaviorIncrement) {
            if (increment > 0)
                out += " Inc";
            else if (increment < 0)
                out += " Dec";
        }
        break;
    case MsgChannelPressure:
        out = "Chan. Press.";
        break;
    case MsgPitchBend:
        out = "Pitchbend";
        break;
    case MsgSongPosition:
        out = "Position";
        break;
    case MsgStart:
        out = "Start";
        break;
    case MsgContinue:
        out = "Cont.";
        break;
    case MsgStop:
        out = "Stop";
        break;
    default:
        break;
    }
    // Types without a case above fall back to the id, and without an id to the word for the kind.
    if (out.empty())
        out = id.empty() ? kindWord(kind) : id;
}

// Fills the text in either case; the result tells whether it is a custom name (true) or a
// generated one (false).
bool Assignment::getName(std::string& out) const {
    if (!name.empty()) {
        out = name;
        return true;
    }
    makeDefaultName(out);
    return false;
}

void Assignment::getDisplayNameOrId(std::string& out, size_t maxLength) const {
    getName(out);
    // A length of 0 means no limit.
    if (maxLength == 0)
        return;
    // Shortened as UTF-16, so that no multi-byte UTF-8 character is cut in the middle.
    std::u16string wide = GP::toWide(out);
    abbreviateName(wide, maxLength);
    out = GP::toUtf8(wide);
}

} // namespace OV::QHL2
