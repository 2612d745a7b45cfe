/*
 * Turns control bits into value-changed events and meter levels into lit LEDs. Both handlers swap
 * the new bits into a shared atomic and compare them field by field with the bits swapped out, so
 * just the differing fields are traced and sent. The bar meter keeps no level and works out the
 * whole bar on each call.
 */
#include "devices/ModelHandlers.h"

#include "core/ServerTrace.h"

#include <cmath>

namespace OV::QHL2 {

using SERVER::kTraceInfo;

namespace {

void traceSwitch(const SwitchField& field, uint32_t value) {
    if (SERVER::TraceSettings::instance().isEnabled(kTraceInfo, field.category)) {
        SERVER::serverLogPrint(kTraceInfo, field.format, field.category, int(value));
    }
}

constexpr uint8_t kLitStep = 2;

} // namespace

FlagBitsHandler::FlagBitsHandler(std::span<const SwitchField> bits, std::atomic<uint8_t>& state,
                                 std::atomic<uint16_t>* clearedWord)
    : ControlHandler(1), m_bits(bits), m_state(state), m_clearedWord(clearedWord) {}

void FlagBitsHandler::resetState() {
    // With the state at 0, the next report sends an event for each watched bit that is set.
    m_state.store(0);
    if (m_clearedWord != nullptr) {
        m_clearedWord->store(0);
    }
}

void FlagBitsHandler::handle(ReportPayload payload, uint32_t offset) {
    const uint8_t now = payload[offset];
    // The new byte is stored before the events go out, so a reader reacting to one already finds
    // it in the state.
    const uint8_t old = m_state.exchange(now);
    for (const SwitchField& bit : m_bits) {
        const uint32_t value = (now >> bit.shift) & 1u;
        if (value == ((old >> bit.shift) & 1u)) {
            continue;
        }
        traceSwitch(bit, value);
        send(DeviceEvent{kValueChangedEvent, bit.valueId, value});
    }
}

SelectorBitsHandler::SelectorBitsHandler(std::span<const SwitchField> fields, std::atomic<uint16_t>& state)
    : ControlHandler(2), m_fields(fields), m_state(state) {}

void SelectorBitsHandler::handle(ReportPayload payload, uint32_t offset) {
    // Bytes 0x34 0x12 give 0x1234, whose field at shift 4 is 3. The payload must reach offset + 1.
    const uint16_t now = static_cast<uint16_t>(payload[offset] | (payload[offset + 1] << 8));
    const uint16_t old = m_state.exchange(now);
    for (const SwitchField& field : m_fields) {
        const uint32_t value = (now >> field.shift) & 3u;
        if (value == ((old >> field.shift) & 3u)) {
            continue;
        }
        traceSwitch(field, value);
        send(DeviceEvent{kValueChangedEvent, field.valueId, value});
    }
}

bool BarMeter::setLevel(uint32_t meter, float level, bool peak) {
    if (meter >= m_bars.size()) {
        return false;
    }
    const BarLayout& bar = m_bars[meter];
    if (bar.length == 0) {
        return false;
    }
    const uint32_t last = bar.length - 1u;
    const float shown = level > 0.0f ? level : 0.0f; // NaN and negative levels light nothing
    const float scaled = float(last) * shown + 0.5f;
    // With 11 LEDs, level 0.5 gives 10 x 0.5 + 0.5 = 5.5 and lights 5. Comparing before the cast
    // keeps huge or infinite levels out of the integer conversion.
    const uint32_t lit = scaled >= float(last) ? last : static_cast<uint32_t>(scaled);
    const bool lastLit = peak || level > 1.0f;
    bool changed = false;
    for (uint32_t i = 0; i < bar.length; ++i) {
        const uint32_t index = bar.firstLED + i;
        const bool on = i < lit || (i == last && lastLit);
        changed |= on ? m_leds.setBrightness(index, kLitStep) : m_leds.clearLED(index);
    }
    return changed;
}

} // namespace OV::QHL2
