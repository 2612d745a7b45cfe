#include "input/InputDecoders.h"

#include "core/ServerTrace.h"

#include <algorithm>
#include <array>

namespace OV::QHL2::SERVER {

namespace {

constexpr float kPadValueScale = 0.00024420026f; // 1 / 4095

uint16_t littleEndian16(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

uint16_t bigEndian16(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

EventListWriter startList(InputContext& context, EventKind kind, uint64_t stamp) {
    EventListWriter writer(context.messages.message(kind), kind);
    writer.begin(stamp);
    return writer;
}

// Compares button i with its bit in the field; on a change stores, traces and appends it.
void compareButton(InputContext& context, EventListWriter& buttons, std::span<const uint8_t> field, uint32_t i) {
    const bool pressed = ((field[i / 8] >> (i % 8)) & 1u) != 0;
    if (pressed == context.state.button(i)) {
        return;
    }
    context.state.toggleButton(i);
    serverTrace(kTraceInfo, "Button.Event", "%s: %02d changed to %d\n", i, pressed ? 1 : 0);
    buttons.appendButton(i, pressed);
}

// The buttons the field has room for.
uint32_t buttonsInField(const InputContext& context, std::span<const uint8_t> field) {
    return std::min<uint64_t>(context.state.counts().buttons, uint64_t(field.size()) * 8);
}

} // namespace

void handOn(InputContext& context, EventListWriter& writer) {
    if (writer.count() == 0) {
        return;
    }
    if (writer.kind() == EventKind::Buttons) {
        context.sink.handleButtons(writer.message());
    } else {
        context.sink.handleEvents(writer.kind(), writer.message());
    }
}

void notifySwitch(InputContext& context, const SwitchField& field, uint32_t value) {
    const char* category = field.detector ? "Detect.Event" : "Switch.Event";
    if (field.hex) {
        serverTrace(kTraceInfo, category, "%s: %s changed to 0x%X\n", field.name, value);
    } else {
        serverTrace(kTraceInfo, category, "%s: %s changed to %d\n", field.name, value);
    }
    Message& message = context.messages.notification();
    setValueNotification(message, field.key, value);
    context.sink.sendToAllClients(message);
}

void decodeSwitchByte(InputContext& context, std::span<const SwitchField> fields, std::size_t slot, uint8_t value) {
    const uint8_t previous = context.state.switchByte(slot);
    if (value == previous) {
        return;
    }
    context.state.setSwitchByte(slot, value);
    for (const SwitchField& field : fields) {
        const uint32_t mask = (1u << field.width) - 1u;
        const uint32_t before = (previous >> field.shift) & mask;
        const uint32_t after = (value >> field.shift) & mask;
        if (before != after) {
            notifySwitch(context, field, after);
        }
    }
}

void decodeButtons(InputContext& context, std::span<const uint8_t> field, uint64_t stamp) {
    EventListWriter buttons = startList(context, EventKind::Buttons, stamp);
    const uint32_t count = buttonsInField(context, field);
    for (uint32_t i = 0; i < count; ++i) {
        compareButton(context, buttons, field, i);
    }
    handOn(context, buttons);
}

void decodeButtonsShiftFirst(InputContext& context, std::span<const uint8_t> field, uint64_t stamp, uint32_t shift) {
    EventListWriter buttons = startList(context, EventKind::Buttons, stamp);
    const uint32_t count = buttonsInField(context, field);
    if (shift < count) {
        compareButton(context, buttons, field, shift);
    }
    for (uint32_t i = 0; i < count; ++i) {
        compareButton(context, buttons, field, i);
    }
    handOn(context, buttons);
}

void decodeButtonsAndSwitches(InputContext& context, std::span<const uint8_t> field, uint64_t stamp,
                              std::span<const ButtonSwitch> switches) {
    EventListWriter buttons = startList(context, EventKind::Buttons, stamp);
    const uint32_t count = buttonsInField(context, field);
    for (uint32_t i = 0; i < count; ++i) {
        const ButtonSwitch* asSwitch = nullptr;
        for (const ButtonSwitch& candidate : switches) {
            if (candidate.bit == i) {
                asSwitch = &candidate;
            }
        }
        if (asSwitch == nullptr) {
            compareButton(context, buttons, field, i);
            continue;
        }
        const bool on = ((field[i / 8] >> (i % 8)) & 1u) != 0;
        if (on != context.state.button(i)) {
            context.state.toggleButton(i);
            notifySwitch(context, asSwitch->field, on ? 1 : 0);
        }
    }
    handOn(context, buttons);
}

void decodeEncoders(InputContext& context, std::span<const uint8_t> field, uint64_t stamp) {
    EventListWriter encoders = startList(context, EventKind::Encoders, stamp);
    const uint32_t count = std::min<uint64_t>(context.state.counts().encoders, uint64_t(field.size()) * 2);
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t byte = field[k / 2];
        const int32_t nibble = (k % 2 == 0) ? (byte & 0x0F) : (byte >> 4);
        int32_t& stored = context.state.encoderPosition(k);
        if (stored == kUnknownPosition) {
            stored = nibble;
            continue;
        }
        if (stored == nibble) {
            continue;
        }
        int32_t step = nibble - stored;
        stored = nibble;
        if (step > 7) {
            step -= 16;
        }
        if (step < -7) {
            step += 16;
        }
        if (step != 0) {
            serverTrace(kTraceInfo, "Encoder.Event", "%s: %02d changed by %d\n", k, step);
            encoders.appendSteps(k, step);
        }
    }
    handOn(context, encoders);
}

void decodeERPs(InputContext& context, std::span<const uint8_t> field, uint64_t stamp) {
    EventListWriter values = startList(context, EventKind::Values, stamp);
    auto& erps = context.state.erps();
    const std::size_t count = std::min(erps.size(), field.size() / 2);
    for (std::size_t k = 0; k < count; ++k) {
        float step = 0.0f;
        if (erps[k].update(littleEndian16(field, 2 * k), step)) {
            serverTrace(kTraceInfo, "ERP.Event", "%s: %02d changed by %f\n", static_cast<unsigned>(k),
                        static_cast<double>(step));
            values.appendFloat(static_cast<uint32_t>(k + context.state.counts().erpBase), step);
        }
    }
    handOn(context, values);
}

void decodePotis(InputContext& context, std::span<const uint8_t> field, uint64_t stamp) {
    EventListWriter values = startList(context, EventKind::Values, stamp);
    auto& potis = context.state.potis();
    const std::size_t count = std::min(potis.size(), field.size() / 2);
    for (std::size_t k = 0; k < count; ++k) {
        float value = 0.0f;
        if (potis[k].processRawValue(littleEndian16(field, 2 * k), value)) {
            serverTrace(kTraceInfo, "Poti.Event", "%s: %02d changed to %f\n", static_cast<unsigned>(k),
                        static_cast<double>(value));
            values.appendFloat(static_cast<uint32_t>(k + context.state.counts().potiBase), value);
        }
    }
    handOn(context, values);
}

void decodePotisAndJogPush(InputContext& context, std::span<const uint8_t> field, uint64_t stamp,
                           const JogTopChannels& tops) {
    EventListWriter buttons = startList(context, EventKind::Buttons, stamp);
    EventListWriter values = startList(context, EventKind::Values, stamp);
    auto& potis = context.state.potis();
    auto& jogTops = context.state.jogTops();
    const std::size_t count = std::min(potis.size(), field.size() / 2);
    for (std::size_t k = 0; k < count; ++k) {
        const uint16_t raw = littleEndian16(field, 2 * k);
        int top = -1;
        for (int t = 0; t < 2; ++t) {
            if (tops.channel[t] == k && static_cast<std::size_t>(t) < jogTops.size()) {
                top = t;
            }
        }
        if (top >= 0) {
            uint8_t pressed = 0;
            if (jogTops[top].process(raw, static_cast<int64_t>(stamp), pressed)) {
                const uint32_t button = tops.button[top];
                serverTrace(kTraceInfo, "JWPush.Event", "%s: %02d changed to %d\n", button, pressed);
                buttons.appendButton(button, pressed != 0);
            }
            continue;
        }
        float value = 0.0f;
        if (potis[k].processRawValue(raw, value)) {
            serverTrace(kTraceInfo, "Poti.Event", "%s: %02d changed to %f\n", static_cast<unsigned>(k),
                        static_cast<double>(value));
            values.appendFloat(static_cast<uint32_t>(k), value);
        }
    }
    handOn(context, buttons);
    handOn(context, values);
}

void decodeJogwheels(InputContext& context, std::span<const uint8_t> field, uint64_t stamp, uint8_t flag) {
    EventListWriter jogs = startList(context, EventKind::Jogwheels, stamp);
    const std::size_t count = std::min<std::size_t>(context.state.counts().jogwheels, field.size() / 4);
    for (std::size_t k = 0; k < count; ++k) {
        const auto group = field.subspan(4 * k, 4);
        const int32_t position = ((group[1] & 3) << 8) | group[0];
        const uint32_t deviceTime = (uint32_t((group[3] << 8) | group[2]) << 6) | (group[1] >> 2);
        int32_t& stored = context.state.jogPosition(k);
        if (stored == kUnknownPosition) {
            stored = position;
            continue;
        }
        if (stored == position) {
            continue;
        }
        int32_t change = position - stored;
        stored = position;
        if (change > 512) {
            change -= 1024;
        }
        if (change < -512) {
            change += 1024;
        }
        if (change != 0) {
            jogs.appendJog(static_cast<uint32_t>(k), deviceTime, change, flag, 0);
            serverTrace(kTraceInfo, "Jogwheel.Event", "%s: %d (%03X) changed by %d @%d\n", static_cast<int>(k),
                        position, change, deviceTime);
        }
    }
    handOn(context, jogs);
}

void decodeTouchstrips(InputContext& context, std::span<const uint8_t> field, uint64_t stamp) {
    EventListWriter strips = startList(context, EventKind::Touchstrips, stamp);
    const std::size_t count = std::min<std::size_t>(context.state.counts().touchstrips, field.size() / 6);
    for (std::size_t k = 0; k < count; ++k) {
        const uint16_t w0 = littleEndian16(field, 6 * k);
        const uint16_t w1 = littleEndian16(field, 6 * k + 2);
        const uint16_t w2 = littleEndian16(field, 6 * k + 4);
        auto& stored = context.state.touchValues(k);
        if (stored[0] == w1 && stored[1] == w2) {
            continue;
        }
        stored = {w1, w2};
        serverTrace(kTraceInfo, "Touch.Event", "%s: %02d changed to (%04x, %04x)\n", static_cast<unsigned>(k), w1, w2);
        strips.appendTouch(static_cast<uint32_t>(k), w0, 0, w1, w2);
    }
    handOn(context, strips);
}

void decodePads(InputContext& context, std::span<const uint8_t> report, uint64_t stamp) {
    EventListWriter pads = startList(context, EventKind::Pads, stamp);
    const std::size_t records = report.empty() ? 0 : (report.size() - 1) / 3;
    for (std::size_t r = 0; r < records; ++r) {
        const auto record = report.subspan(1 + 3 * r, 3);
        if (record[0] == 0 && record[1] == 0 && record[2] == 0) {
            break;
        }
        const uint32_t pad = record[0];
        const uint32_t kind = record[1] >> 4;
        const float reading = static_cast<float>(((record[1] & 0x0F) << 8) | record[2]) * kPadValueScale;
        float value = 0.0f;
        switch (kind) {
        case 0:
            value = reading;
            serverTrace(kTraceInfo, "Pad.Switch.Event", "%s: %2i ON: %f\n", pad, static_cast<double>(value));
            break;
        case 1:
            value = reading;
            serverTrace(kTraceInfo, "Pad.Hit.Event", "%s:    %2i ON: %f\n", pad, static_cast<double>(value));
            break;
        case 2:
            serverTrace(kTraceInfo, "Pad.Switch.Event", "%s: %2i OFF\n", pad);
            break;
        case 3:
            serverTrace(kTraceInfo, "Pad.Hit.Event", "%s:    %2i OFF\n", pad);
            break;
        case 4:
            value = reading;
            serverTrace(kTraceInfo, "Pad.Pressure.Event", "%s: %2i: %f\n", pad, static_cast<double>(value));
            break;
        default:
            break; // an unknown kind travels as read, with no value
        }
        pads.appendPad(pad, kind, value);
    }
    handOn(context, pads);
}

void decodePedals(InputContext& context, std::span<const uint8_t> payload, uint64_t stamp, bool littleEndian) {
    EventListWriter pedals = startList(context, EventKind::Pedals, stamp);
    auto& inputs = context.state.pedals();
    const std::size_t count = std::min(inputs.size(), payload.size() / 2);
    for (std::size_t i = 0; i < count; ++i) {
        const uint16_t raw = littleEndian ? littleEndian16(payload, 2 * i) : bigEndian16(payload, 2 * i);
        float value = 0.0f;
        if (inputs[i].update(raw, value)) {
            serverTrace(kTraceInfo, "Pedal.Event", "%s: %02d changed to %f\n", static_cast<unsigned>(i),
                        static_cast<double>(value));
            pedals.appendFloat(static_cast<uint32_t>(i), value);
        }
    }
    handOn(context, pedals);
}

void decodeDualByteERPs(InputContext& context, std::span<const uint8_t> payload, uint64_t stamp,
                        std::span<const WiperChannels> channels) {
    EventListWriter values = startList(context, EventKind::Values, stamp);
    auto& erps = context.state.dualByteERPs();
    const std::size_t count = std::min(erps.size(), channels.size());
    for (std::size_t k = 0; k < count; ++k) {
        const WiperChannels where = channels[k];
        if (where.first >= payload.size() || where.second >= payload.size()) {
            continue;
        }
        float step = 0.0f;
        if (erps[k].update(payload[where.first], payload[where.second], step)) {
            serverTrace(kTraceInfo, "ERP.Event", "%s: %02d changed by %f\n", static_cast<unsigned>(k),
                        static_cast<double>(step));
            values.appendFloat(static_cast<uint32_t>(k), step);
        }
    }
    handOn(context, values);
}

void forwardPadFrame(InputContext& context, std::span<const uint8_t> field, uint64_t stamp) {
    if (field.size() < 2 * kPadFrameWords) {
        return;
    }
    std::array<uint16_t, kPadFrameWords> words{};
    for (std::size_t i = 0; i < kPadFrameWords; ++i) {
        words[i] = littleEndian16(field, 2 * i);
    }
    context.sink.processPadData(words, stamp);
}

void unpackStudioPadWords(std::span<const uint8_t, 48> groups, std::span<uint16_t, kPadFrameWords> words) {
    for (std::size_t g = 0; g < 16; ++g) {
        const uint32_t a = groups[3 * g];
        const uint32_t b = groups[3 * g + 1];
        const uint32_t c = groups[3 * g + 2];
        const uint32_t even = 2 * g;
        const uint32_t odd = 2 * g + 1;
        words[even] = static_cast<uint16_t>(((even % 16) << 12) | ((b >> 4) << 8) | a);
        words[odd] = static_cast<uint16_t>(((odd % 16) << 12) | (c << 4) | (b & 0x0F));
    }
}

void unpackStudioPads(InputContext& context, std::span<const uint8_t> field, uint64_t stamp) {
    if (field.size() < 48 || !context.sink.hasActiveFocusClient()) {
        return;
    }
    std::array<uint16_t, kPadFrameWords> words{};
    unpackStudioPadWords(field.first<48>(), words);
    context.sink.processPadData(words, stamp);
}

} // namespace OV::QHL2::SERVER
