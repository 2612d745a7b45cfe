/*
 * Turns raw driver payloads into button, encoder, jog wheel and value events for several
 * controller models. A static table maps a model name to its counts and decoders; the decodeFX2
 * functions switch on that row, check the payload length and call the decoder, which itself relies
 * on that check. Decoders compare the payload with the positions and states kept in the input
 * context, append only changes to an event list and hand the list on. Counters need a baseline, so
 * the first event after an unknown position yields no encoder steps from the decoders written
 * here. The S4 MK1 also keeps press times and mode-combination flags in its own state object.
 */
#include "FX2InputDecoders.h"

#include "catalogue/ModelCatalogue.h"
#include "core/ServerTrace.h"

#include "OV/QHL2/MessageCodes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace OV::QHL2::SERVER {

namespace {

constexpr InputCounts fx2Counts(uint32_t buttons, uint32_t encoders, uint32_t potis, uint32_t erps, uint32_t pedals,
                                uint32_t pads, uint32_t jogwheels = 0, uint32_t jogTops = 0) {
    InputCounts c;
    c.buttons = buttons;
    c.encoders = encoders;
    c.potis = potis;
    c.erps = erps;
    c.pedals = pedals;
    c.pads = pads;
    c.jogwheels = jogwheels;
    c.jogTops = jogTops;
    c.dualByteERPs = true;
    return c;
}

using C = FX2ControlDecoder;
using A = FX2AnalogDecoder;

// The wiper channels of a model's endless potentiometers, as the model catalogue keeps them.
std::span<const WiperChannels> catalogueChannels(std::string_view model) {
    const ModelEntry* entry = findModel(model);
    // An unknown model gets an empty span, which decodeFX2ERPs later takes as having no endless
    // potentiometers.
    return entry != nullptr ? entry->erpChannels : std::span<const WiperChannels>{};
}

// Built once on the first call, which the language makes thread-safe, and constant afterwards.
// Pointers and spans into the table therefore stay valid until static destruction.
const std::vector<FX2InputLayout>& layouts() {
    static const std::vector<FX2InputLayout> table = [] {
        std::vector<FX2InputLayout> rows{
            {"AudioDirix1", fx2Counts(4, 0, 0, 1, 0, 0), C::Buttons, A::PedalsBigEndian, {}},
            {"Zeffa1Dirix", fx2Counts(32, 1, 0, 8, 3, 0), C::Zeffa, A::PedalsBigEndian, {}},
            {"Zeffa2Dirix", fx2Counts(32, 1, 0, 8, 4, 0), C::Zeffa, A::PedalsBigEndian, {}},
            {"TolvoControl2", fx2Counts(9, 0, 0, 0, 3, 0), C::Tolvo2, A::PedalsBigEndian, {}},
            {"TolvoControl3", fx2Counts(9, 0, 0, 0, 3, 0), C::Buttons, A::PedalsBigEndian, {}},
            {"BrakkaMK1", fx2Counts(42, 0, 0, 11, 0, 16), C::Buttons, A::None, {}, true},
            {"SpindraDirixS4MK1", fx2Counts(96, 14, 40, 0, 0, 0, 2, 2), C::S4MK1, A::S4MK1, {}},
            {"SpindraDirixX1MK1", fx2Counts(40, 4, 8, 0, 0, 0), C::X1MK1, A::X1MK1, {}},
        };
        for (FX2InputLayout& row : rows) {
            // The span does not own its channels, so the catalogue's data has to outlive this
            // table.
            row.erpChannels = catalogueChannels(row.model);
        }
        return rows;
    }();
    return table;
}

// The Tolvo 2's seven buttons, by bit, as the button indices they report.
constexpr uint32_t kTolvo2Buttons[] = {0, 1, 2, 4, 5, 6, 8};

// S4 MK1 control event.
constexpr std::size_t kS4DetectByte = 3;
constexpr std::size_t kS4ButtonBytes = 4;
constexpr std::size_t kS4SecondHalf = 16;
constexpr uint32_t kS4Footswitch = 80;
constexpr uint32_t kS4PhonoA = 86;
constexpr uint32_t kS4PhonoB = 87;
// The jog tops are reported under button numbers 81 and 82 but come from analog channels 14 and
// 15. s4ButtonIgnored skips the same two numbers in the control event, so that only the analog
// decoder reports them.
constexpr uint32_t kS4JogTopButtons[] = {81, 82};
constexpr uint32_t kS4JogTopChannels[] = {14, 15};
// Position slots 3 to 11 hold the 4-bit encoders and slots 12 and 13 the two jog wheels, which
// makes up the 14 encoders of the layout row together with the undecoded slots 0 to 2.
constexpr uint32_t kS4FirstEncoder = 3;
constexpr uint32_t kS4LastEncoder = 11;
constexpr uint32_t kS4FirstJogSlot = 12;
constexpr uint8_t kS4FootswitchDetectBit = 3;
constexpr uint8_t kS4MainsPowerBit = 0x01;

// The parameter type accepts exactly four characters plus the terminator, which is why shorter
// keys such as "FS  " are padded with spaces.
constexpr uint32_t key(const char (&text)[5]) {
    return makeFourCC(text[0], text[1], text[2], text[3]);
}

constexpr SwitchField kS4Detectors[] = {{0, 1, key("DCIn"), true, "Uses DC In"},
                                        {3, 1, key("FS  "), true, "Footswitch detect"},
                                        {4, 1, key("MIC "), true, "Microphone detect"}};

bool s4ButtonIgnored(uint32_t i) {
    return (i >= 20 && i <= 23) || (i >= 37 && i <= 39) || (i >= 44 && i <= 47) || i == 64 || (i >= 81 && i <= 84) ||
           i == 88;
}

// The writer fills the context's shared message for this kind, and begin discards what it held.
// Two lists may be open at once only if their kinds differ, and a list must be handed on before
// the next one of its kind is started.
EventListWriter startList(InputContext& context, EventKind kind, uint64_t stamp) {
    EventListWriter writer(context.messages.message(kind), kind);
    writer.begin(stamp);
    return writer;
}

// Answers true when the payload must be dropped, so callers return false on it. A payload longer
// than needed is accepted.
bool dropShort(const FX2InputLayout& layout, std::span<const uint8_t> payload, std::size_t needed, const char* what) {
    if (payload.size() >= needed) {
        return false;
    }
    serverTrace(kTraceError, "Device", "%s: %.*s: %s event of %zu bytes dropped (%zu expected)\n",
                static_cast<int>(layout.model.size()), layout.model.data(), what, payload.size(), needed);
    return true;
}

std::size_t buttonBytes(const InputCounts& counts) {
    // Rounds up to whole bytes: 9 buttons need 2 bytes and 42 need 6.
    return (counts.buttons + 7) / 8;
}

// Takes the shorter way round a counter that wraps at full. With half 7 and full 16, going from 15
// to 1 gives -14, which becomes +2. Both checks run in turn, so a jump of 8 in either direction
// comes out as +8. With half 512 and full 1024, a change of exactly 512 or -512 stays as it is.
int32_t wrapped(int32_t change, int32_t half, int32_t full) {
    if (change > half) {
        change -= full;
    }
    if (change < -half) {
        change += full;
    }
    return change;
}

void decodeX1MK1Analog(InputContext& context, std::span<const uint8_t> payload, uint64_t stamp) {
    EventListWriter values = startList(context, EventKind::Values, stamp);
    auto& potis = context.state.potis();
    // Bounded by both the potentiometers kept in the state and the complete 2-byte values in the
    // payload, so an odd last byte is ignored.
    const std::size_t count = std::min(potis.size(), payload.size() / 2);
    for (std::size_t k = 0; k < count; ++k) {
        // High byte first: 0x0A, 0xBC reads as 0xABC.
        const int32_t raw = (payload[2 * k] << 8) | payload[2 * k + 1];
        float value = 0.0f;
        if (potis[k].processRawValue(raw, value)) {
            serverTrace(kTraceInfo, "Poti.Event", "%s: %02d changed to %f\n", static_cast<unsigned>(k),
                        static_cast<double>(value));
            values.appendFloat(static_cast<uint32_t>(k), value);
        }
    }
    handOn(context, values);
}

} // namespace

// Matches the whole name exactly and returns null for a model that is not in the table.
const FX2InputLayout* findFX2InputLayout(std::string_view model) {
    for (const FX2InputLayout& layout : layouts()) {
        if (layout.model == model) {
            return &layout;
        }
    }
    return nullptr;
}

std::span<const FX2InputLayout> fx2InputLayouts() {
    return layouts();
}

// Revision 8 gets the table, revision 9 does not. A later revision leaves an existing table in
// place, and reset removes it, so start has to follow a reset for suppression to be active again.
void S4MK1InputState::start(uint32_t hardwareRevision) {
    if (hardwareRevision < kSuppressionRevision) {
        m_lastPress.emplace();
        // Zero means no press recorded yet; the decoder lets such a press through without a time
        // check.
        m_lastPress->fill(0);
    }
}

void S4MK1InputState::reset() {
    m_lastPress.reset();
    m_firstCombination = false;
    m_secondCombination = false;
}

// Bytes 0 to 3 carry the 32 buttons and byte 4 a free-running 8-bit encoder counter. The caller
// has checked for five bytes.
void decodeZeffaControls(InputContext& context, std::span<const uint8_t> payload, uint64_t stamp) {
    const int32_t counter = payload[4];
    int32_t& stored = context.state.encoderPosition(0);
    if (stored == kUnknownPosition) {
        stored = counter;
        return; // the buttons of the first event are not decoded
    }
    if (counter != stored) {
        // Corrects for the wrap at 256: from 250 to 3 gives -247, which becomes +9 and is reported
        // as -9 steps.
        int32_t change = counter - stored;
        if (change > 128) {
            change -= 256;
        } else if (change < -128) {
            change += 256;
        }
        if (change != 0) {
            EventListWriter encoders = startList(context, EventKind::Encoders, stamp);
            serverTrace(kTraceInfo, "Encoder.Event", "%s: %02d changed by %d\n", 0, -change);
            encoders.appendSteps(0, -change); // the counter runs against the turn
            handOn(context, encoders);
        }
        stored = counter;
    }
    decodeButtons(context, payload.first(4), stamp);
}

// State is kept by bit position while the event carries the mapped index. With payload 0x77, bit 3
// is clear and counts as pressed: state button 3 is toggled and index 4 is reported. Bit 7 is not
// read.
void decodeTolvo2Buttons(InputContext& context, std::span<const uint8_t> payload, uint64_t stamp) {
    EventListWriter buttons = startList(context, EventKind::Buttons, stamp);
    for (uint32_t bit = 0; bit < std::size(kTolvo2Buttons); ++bit) {
        const bool pressed = ((payload[0] >> bit) & 1u) == 0; // active low
        if (pressed == context.state.button(bit)) {
            continue;
        }
        context.state.toggleButton(bit);
        const uint32_t index = kTolvo2Buttons[bit];
        serverTrace(kTraceInfo, "Button.Event", "%s: %02d changed to %d\n", index, pressed ? 1 : 0);
        buttons.appendButton(index, pressed);
    }
    handOn(context, buttons);
}

// Reads 32 bytes: the detector bits in byte 3, 96 button bits in bytes 4 to 15, and the encoders
// and jog wheels in the second half from byte 16. Buttons are handed on before the encoder
// baseline is checked, so button changes in the first event are still reported.
void decodeS4MK1Controls(InputContext& context, std::span<const uint8_t> payload, uint64_t stamp, S4MK1InputState& s4,
                         S4MK1Controls& controls) {
    InputState& state = context.state;
    const uint8_t detect = payload[kS4DetectByte];
    // Copied before decodeSwitchByte receives the new byte, so that the footswitch test compares
    // with the previous event.
    const uint8_t storedDetect = state.switchByte(0);
    const bool footswitchArrived =
        ((storedDetect >> kS4FootswitchDetectBit) & 1u) == 0 && ((detect >> kS4FootswitchDetectBit) & 1u) != 0;
    decodeSwitchByte(context, kS4Detectors, 0, detect);
    s4.m_onMainsPower.store((detect & kS4MainsPowerBit) != 0, std::memory_order_relaxed);

    EventListWriter buttons = startList(context, EventKind::Buttons, stamp);
    for (uint32_t i = 0; i < S4MK1InputState::kButtons; ++i) {
        if (s4ButtonIgnored(i)) {
            continue;
        }
        // Lowest bit first: button 28 is bit 4 of payload byte 7.
        bool pressed = ((payload[kS4ButtonBytes + i / 8] >> (i % 8)) & 1u) != 0;
        if (i == kS4Footswitch) {
            // The footswitch level is not used while none is detected, nor in the event that first
            // detects one. Its stored state stays unchanged in both cases.
            if (footswitchArrived || ((detect >> kS4FootswitchDetectBit) & 1u) == 0) {
                continue;
            }
            pressed = ((detect >> (controls.footswitchMode() != 0 ? 1 : 2)) & 1u) != 0;
            if (pressed != state.button(i)) {
                state.toggleButton(i);
                serverTrace(kTraceInfo, "Pedal.Event", "%s: Footswitch changed to %d\n", pressed ? 1 : 0);
                buttons.appendButton(i, pressed);
            }
            continue;
        }
        if (pressed == state.button(i)) {
            continue;
        }
        // The phono/line switches share the button state for change detection, but go out at once
        // as a keyed value notification to the clients instead of joining the button list.
        if (i == kS4PhonoA || i == kS4PhonoB) {
            state.toggleButton(i);
            const uint32_t which = i - kS4PhonoA;
            serverTrace(kTraceInfo, "Switch.Event", "%s: Phono/Line %d changed to %d\n", which, pressed ? 1 : 0);
            Message& message = context.messages.notification();
            setValueNotification(message, which == 0 ? key("PhnA") : key("PhnB"), pressed ? 1 : 0);
            context.sink.sendToAllClients(message);
            continue;
        }
        if (pressed && s4.m_lastPress) {
            uint64_t& last = (*s4.m_lastPress)[i];
            // Only presses are timed. A suppressed press changes neither the state nor the
            // recorded time, so its release raises no event, and a button still held is reported
            // by the first event at least 50 ms after the last accepted press. For a press
            // accepted at 100 ms, one at 130 ms is dropped and an event at 155 ms passes. The test
            // stamp >= last keeps the unsigned difference from wrapping.
            if (last != 0 && stamp >= last && stamp - last < S4MK1InputState::kSuppressionNs) {
                const auto elapsed = static_cast<int>(std::lround(static_cast<double>(stamp - last) / 1e6));
                serverTrace(kTraceInfo, "Button.Event", "%s: Suppressed Down event (%d ms)\n", elapsed);
                continue;
            }
            last = stamp;
        }
        state.toggleButton(i);
        serverTrace(kTraceInfo, "Button.Event", "%s: %02d changed to %d\n", i, pressed ? 1 : 0);
        // Buttons 1 and 57 share the first flag and button 28 sets the second. With 1 held,
        // pressing 28 switches the mode and that press is left out of the list. The state was
        // toggled before, so the release of 28 is still noticed and reported.
        if (i == 1 || i == 57 || i == 28) {
            (i == 28 ? s4.m_secondCombination : s4.m_firstCombination) = pressed;
            if (s4.m_firstCombination && s4.m_secondCombination) {
                controls.switchMode();
                continue;
            }
        }
        buttons.appendButton(i, pressed);
    }
    handOn(context, buttons);

    const auto second = payload.subspan(kS4SecondHalf);
    const auto nibble = [&](uint32_t i) {
        // Two encoders share a byte, the even one in the high half: encoder 4 is the high half of
        // second[4] and encoder 11 the low half of second[7].
        const uint8_t byte = second[2 + i / 2];
        return static_cast<int32_t>(i % 2 == 1 ? (byte & 0x0F) : (byte >> 4));
    };
    const auto jogPosition = [&](uint32_t k) {
        // A 10-bit position: the low two bits of the first byte above the whole second byte, so
        // 0x02, 0x10 reads as 528. The other six bits of the first byte belong to the device time.
        return static_cast<int32_t>(((second[8 + 4 * k] & 3) << 8) | second[9 + 4 * k]);
    };
    // Slot 0 is not decoded and serves as the marker for the whole set. Setting it to 0 here ends
    // the unknown state, and the return avoids reporting the distance from an unknown position as
    // movement.
    if (state.encoderPosition(0) == kUnknownPosition) {
        for (uint32_t slot = 0; slot < kS4FirstEncoder; ++slot) {
            state.encoderPosition(slot) = 0;
        }
        for (uint32_t i = kS4FirstEncoder; i <= kS4LastEncoder; ++i) {
            state.encoderPosition(i) = nibble(i);
        }
        for (uint32_t k = 0; k < 2; ++k) {
            state.encoderPosition(kS4FirstJogSlot + k) = jogPosition(k);
        }
        return;
    }

    EventListWriter encoders = startList(context, EventKind::Encoders, stamp);
    for (uint32_t i = kS4FirstEncoder; i <= kS4LastEncoder; ++i) {
        int32_t& stored = state.encoderPosition(i);
        const int32_t now = nibble(i);
        if (now == stored) {
            continue;
        }
        const int32_t step = wrapped(now - stored, 7, 16);
        stored = now;
        if (step != 0) {
            serverTrace(kTraceInfo, "Encoder.Event", "%s: %02d changed by %d\n", i, step);
            encoders.appendSteps(i, step);
        }
    }
    handOn(context, encoders);

    EventListWriter jogs = startList(context, EventKind::Jogwheels, stamp);
    // Bit 4 of the byte whose low half holds encoder 3. Both wheels send it as the kind byte of
    // their jog entry.
    const uint8_t flag = (second[3] >> 4) & 1u;
    for (uint32_t k = 0; k < 2; ++k) {
        int32_t& stored = state.encoderPosition(kS4FirstJogSlot + k);
        const int32_t now = jogPosition(k);
        if (now == stored) {
            continue;
        }
        // From 1020 to 4 the raw difference of -1016 becomes +8.
        const int32_t change = wrapped(now - stored, 512, 1024);
        stored = now;
        if (change == 0) {
            continue;
        }
        const uint32_t deviceTime =
            (uint32_t(second[8 + 4 * k] >> 2) << 16) | (uint32_t(second[10 + 4 * k]) << 8) | second[11 + 4 * k];
        jogs.appendJog(kS4FirstJogSlot + k, deviceTime, change, flag, 0);
        serverTrace(kTraceInfo, "Jogwheel.Event", "%s: %d (%03X) changed by %d @%lld\n", kS4FirstJogSlot + k, now,
                    change, static_cast<long long>(stamp));
    }
    handOn(context, jogs);
}

// One pass over the channels feeds two lists, jog tops as buttons and the rest as values, so both
// writers stay open until the loop ends.
void decodeS4MK1Analog(InputContext& context, std::span<const uint8_t> payload, uint64_t stamp) {
    EventListWriter buttons = startList(context, EventKind::Buttons, stamp);
    EventListWriter values = startList(context, EventKind::Values, stamp);
    auto& potis = context.state.potis();
    auto& tops = context.state.jogTops();
    const uint32_t channels = static_cast<uint32_t>(potis.size());
    for (uint32_t c = 0; c < channels; ++c) {
        // Channel 6 is at byte 14, and channel 7 at byte 18 because a second header lies between
        // them. Channel 39 takes bytes 90 and 91, the last of the 92.
        const std::size_t at = 2 * (c / 7 + 1) + 2 * c; // each group of seven starts with a 2-byte header
        if (at + 1 >= payload.size()) {
            break;
        }
        const int32_t raw = (payload[at] << 8) | payload[at + 1];
        const bool isTop = c == kS4JogTopChannels[0] || c == kS4JogTopChannels[1];
        if (isTop) {
            const std::size_t top = c - kS4JogTopChannels[0];
            uint8_t pressed = 0;
            // The index is checked first because the number of jog tops comes from the state, not
            // from the two channels named here.
            if (top < tops.size() &&
                tops[top].process(static_cast<uint32_t>(raw), static_cast<int64_t>(stamp), pressed)) {
                serverTrace(kTraceInfo, "JWPush.Event", "%s: %02d changed to %d\n", kS4JogTopButtons[top], pressed);
                buttons.appendButton(kS4JogTopButtons[top], pressed != 0);
            }
            continue;
        }
        float value = 0.0f;
        if (potis[c].processRawValue(raw, value)) {
            serverTrace(kTraceInfo, "Poti.Event", "%s: %02d changed to %f\n", c, static_cast<double>(value));
            values.appendFloat(c, value);
        }
    }
    handOn(context, buttons);
    handOn(context, values);
}

// True means that a decoder ran, not that anything changed. False covers a model without a control
// decoder, a short payload and, for the S4 MK1, missing state or controls.
bool decodeFX2Controls(const FX2InputLayout& layout, InputContext& context, std::span<const uint8_t> payload,
                       uint64_t stamp, S4MK1InputState* s4, S4MK1Controls* s4Controls) {
    switch (layout.controls) {
    case C::None:
        return false;
    case C::Buttons:
        if (dropShort(layout, payload, buttonBytes(layout.counts), "control")) {
            return false;
        }
        decodeButtons(context, payload, stamp);
        return true;
    case C::Zeffa:
        if (dropShort(layout, payload, kZeffaControlsLength, "control")) {
            return false;
        }
        decodeZeffaControls(context, payload, stamp);
        return true;
    case C::Tolvo2:
        if (dropShort(layout, payload, 1, "control")) {
            return false;
        }
        decodeTolvo2Buttons(context, payload, stamp);
        return true;
    case C::S4MK1:
        // The null checks come first, so a call without the S4 objects is declined without an
        // error line about the length.
        if (s4 == nullptr || s4Controls == nullptr || dropShort(layout, payload, kS4MK1ControlsLength, "control")) {
            return false;
        }
        decodeS4MK1Controls(context, payload, stamp, *s4, *s4Controls);
        return true;
    case C::X1MK1:
        if (dropShort(layout, payload, kX1MK1ControlsLength, "control")) {
            return false;
        }
        // The 40 button bits fill bytes 0 to 4, so the encoder data begins at byte 5. Encoders are
        // decoded before buttons.
        decodeEncoders(context, payload.subspan(5), stamp);
        decodeButtons(context, payload, stamp);
        return true;
    }
    return false;
}

bool decodeFX2Analog(const FX2InputLayout& layout, InputContext& context, std::span<const uint8_t> payload,
                     uint64_t stamp) {
    switch (layout.analog) {
    case A::None:
        return false;
    case A::PedalsBigEndian:
        // Two bytes per pedal. A layout with no pedals needs 0 bytes, so even an empty payload
        // goes on to the decoder.
        if (dropShort(layout, payload, 2 * std::size_t(layout.counts.pedals), "analog")) {
            return false;
        }
        decodePedals(context, payload, stamp, false);
        return true;
    case A::S4MK1:
        if (dropShort(layout, payload, kS4MK1AnalogLength, "analog")) {
            return false;
        }
        decodeS4MK1Analog(context, payload, stamp);
        return true;
    case A::X1MK1:
        if (dropShort(layout, payload, 2 * std::size_t(layout.counts.potis), "analog")) {
            return false;
        }
        decodeX1MK1Analog(context, payload, stamp);
        return true;
    }
    return false;
}

bool decodeFX2ERPs(const FX2InputLayout& layout, InputContext& context, std::span<const uint8_t> payload,
                   uint64_t stamp) {
    if (layout.erpChannels.empty()) {
        return false;
    }
    // The channel numbers index payload bytes, so the highest one plus 1 is the length needed: the
    // pairs (0, 3) and (5, 2) need 6 bytes.
    std::size_t needed = 0;
    for (const WiperChannels& where : layout.erpChannels) {
        needed = std::max<std::size_t>({needed, std::size_t(where.first) + 1, std::size_t(where.second) + 1});
    }
    if (dropShort(layout, payload, needed, "endless potentiometer")) {
        return false;
    }
    decodeDualByteERPs(context, payload, stamp, layout.erpChannels);
    return true;
}

bool decodeFX2Pads(const FX2InputLayout& layout, InputContext& context, std::span<const uint8_t> payload,
                   uint64_t stamp) {
    // The pads flag is tested first, so a model without pads declines the event without logging a
    // length error.
    if (!layout.pads || dropShort(layout, payload, kFX2PadPayloadLength, "pad")) {
        return false;
    }
    forwardPadFrame(context, payload.subspan(kFX2PadOffset), stamp);
    return true;
}

} // namespace OV::QHL2::SERVER
