/*
 * Decodes the control blocks of an input report into device events. A handler covers a run of
 * equal controls: it reads its block at the given payload offset, compares each control with the
 * state kept from the last report and sends an event for those that changed. Encoders, endless
 * potentiometers and jog wheels send a signed step, analog controls a scaled value, buttons and
 * touch strips their new state. The handlers do no bounds check, so the caller must first make
 * sure that the whole block lies inside the payload.
 */
#include "devices/ControlHandlers.h"

#include "core/ServerTrace.h"

namespace OV::QHL2 {

using SERVER::kTraceInfo;

namespace {

// Reads a little-endian word: the bytes 34 12 give 0x1234. Both bytes must exist.
uint16_t wordAt(ReportPayload payload, size_t offset) {
    return static_cast<uint16_t>(payload[offset] | (payload[offset + 1] << 8));
}

const char* dataCategory(uint32_t kind) {
    switch (kind) {
    case kPotiEvent:
        return "Poti.Data";
    case kFaderEvent:
        return "Fader.Data";
    case kPedalEvent:
        return "Pedal.Data";
    default:
        return "";
    }
}

const char* eventCategory(uint32_t kind) {
    switch (kind) {
    case kPotiEvent:
        return "Poti.Event";
    case kFaderEvent:
        return "Fader.Event";
    case kPedalEvent:
        return "Pedal.Event";
    default:
        return "";
    }
}

} // namespace

// --- buttons ---

ButtonHandler::ButtonHandler(uint32_t count, DeviceEventCallback callback, uint32_t firstIndex)
    : ControlHandlerWithState(count, 0, firstIndex, kButtonEvent, (count + 7) / 8, std::move(callback)) {}

// One bit per button, lowest bit first: button 10 is bit 2 of the second byte. The state starts as
// released, so a button already held in the first report sends a press.
void ButtonHandler::handle(ReportPayload payload, uint32_t offset) {
    for (uint32_t i = 0; i < count(); ++i) {
        const bool pressed = (payload[offset + i / 8] >> (i % 8)) & 1;
        if (pressed == state(i)) {
            continue;
        }
        setState(i, pressed);
        serverTrace(kTraceInfo, "Button.Event", "%s: %02d changed to %d\n", i, pressed ? 1 : 0);
        send(DeviceEvent{kButtonEvent, firstIndex() + i, pressed ? 1u : 0u});
    }
}

// --- encoders ---

EncoderHandler::EncoderHandler(uint32_t count, DeviceEventCallback callback, uint32_t firstIndex)
    : ControlHandlerWithState(count, static_cast<uint32_t>(kUnread), firstIndex, kEncoderEvent, (count + 1) / 2,
                              std::move(callback)) {}

// Two 4-bit counters share a byte, the even encoder in the low half. The first reading only sets
// the state, since there is nothing yet to take a difference from.
void EncoderHandler::handle(ReportPayload payload, uint32_t offset) {
    for (uint32_t i = 0; i < count(); ++i) {
        const uint8_t byte = payload[offset + i / 2];
        const int counter = (i % 2 == 0) ? (byte & 0x0F) : (byte >> 4);
        const int old = state(i);
        if (old == kUnread) {
            setState(i, counter);
            continue;
        }
        if (counter == old) {
            continue;
        }
        setState(i, counter);
        int step = counter - old;
        // The counter wraps at 16, so the shorter way round is taken: 15 to 1 is -14, which
        // becomes 2. The second test also sees the result of the first, so a jump of exactly 8 in
        // either direction ends as 8.
        if (step > 7) {
            step -= 16;
        }
        if (step < -7) {
            step += 16;
        }
        if (step != 0) {
            serverTrace(kTraceInfo, "Encoder.Event", "%s: %02d changed by %d\n", i, step);
            // A negative step travels as its two's complement, -1 as 0xFFFFFFFF, so the receiver
            // has to read the value as signed.
            send(DeviceEvent{kEncoderEvent, firstIndex() + i, static_cast<uint32_t>(step)});
        }
    }
}

// --- endless potentiometers ---

ERPHandler::ERPHandler(uint32_t count, DeviceEventCallback callback, uint32_t firstIndex)
    : ControlHandlerWithState(count, static_cast<uint32_t>(kUnread), firstIndex, kERPEvent, size_t(count) * 2,
                              std::move(callback)) {}

// Positions are 16-bit words on a circle of 1000 steps, and the event carries the change as a
// fraction of a turn.
void ERPHandler::handle(ReportPayload payload, uint32_t offset) {
    for (uint32_t i = 0; i < count(); ++i) {
        const int position = wordAt(payload, offset + size_t(i) * 2);
        const int old = state(i);
        if (old == kUnread) {
            setState(i, position);
            serverTrace(kTraceInfo, "ERP.Data", "%s: %02d: initializing to %03d\n", i, position);
            continue;
        }
        if (position == old) {
            continue;
        }
        serverTrace(kTraceInfo, "ERP.Data", "%s: %02d:      changed to %03d\n", i, position);
        int step = position - old;
        // Takes the shorter way round: 990 to 10 is -980, which becomes 20 and is sent as 0.02. A
        // jump of exactly 500 keeps its sign.
        if (step > 500) {
            step -= 1000;
        } else if (step < -500) {
            step += 1000;
        }
        setState(i, position);
        const float change = static_cast<float>(step * 0.001);
        serverTrace(kTraceInfo, "ERP.Event", "%s: %02d changed by %f\n", i, step * 0.001);
        send(DeviceEvent{kERPEvent, firstIndex() + i, DeviceEvent::floatBits(change)});
    }
}

// --- potentiometers, faders, pedals ---

AnalogControlHandler::AnalogControlHandler(uint32_t count, uint32_t range, uint32_t kind, DeviceEventCallback callback,
                                           uint32_t firstIndex)
    : ControlHandlerWithState(count, kUnread, firstIndex, kind, size_t(count) * 2, std::move(callback)), m_range(range),
      m_dataCategory(dataCategory(kind)), m_eventCategory(eventCategory(kind)) {}

// The highest value is m_range - 1, so that is the divisor: with a range of 1024, 1023 gives 1.0.
float AnalogControlHandler::scaled(unsigned int value) const {
    // A range of 0 or 1 has no scale: every value reads as full.
    return m_range > 1 ? static_cast<float>(value) / static_cast<float>(m_range - 1) : 1.0f;
}

void AnalogControlHandler::handle(ReportPayload payload, uint32_t offset) {
    // Readings above the range are cut to its last value, which keeps the scaled result at or
    // below 1. The test for 0 stops the unsigned subtraction from wrapping to a huge limit.
    const unsigned int limit = m_range > 0 ? m_range - 1 : 0;
    for (uint32_t i = 0; i < count(); ++i) {
        const unsigned int value = std::min<unsigned int>(wordAt(payload, offset + size_t(i) * 2), limit);
        const unsigned int old = state(i);
        // The first reading is stored without an event; until the control moves, resendValues is
        // what makes it known.
        if (old == kUnread) {
            setState(i, value);
            serverTrace(kTraceInfo, m_dataCategory, "%s: %02d: initializing to %03d\n", i, value);
            continue;
        }
        if (value == old) {
            continue;
        }
        serverTrace(kTraceInfo, m_dataCategory, "%s: %02d:      changed to %03d\n", i, value);
        setState(i, value);
        const float x = scaled(value);
        serverTrace(kTraceInfo, m_eventCategory, "%s: %02d changed to %f\n", i, double(x));
        send(DeviceEvent{kind(), firstIndex() + i, DeviceEvent::floatBits(x)});
    }
}

// Sends the stored values again between begin and end, as for a report. Controls that have not
// been read yet are left out, because the marker is not a position.
void AnalogControlHandler::resendValues() {
    begin();
    for (uint32_t i = 0; i < count(); ++i) {
        const unsigned int value = state(i);
        if (value != kUnread) {
            send(DeviceEvent{kind(), firstIndex() + i, DeviceEvent::floatBits(scaled(value))});
        }
    }
    end();
}

PotiHandler::PotiHandler(uint32_t count, uint32_t range, DeviceEventCallback callback, uint32_t firstIndex)
    : AnalogControlHandler(count, range, kPotiEvent, std::move(callback), firstIndex) {}

// --- jog wheels ---

JogwheelHandler::JogwheelHandler(uint32_t count, DeviceEventCallback callback)
    : ControlHandlerWithState(count, static_cast<uint32_t>(kUnread), 0, kJogwheelEvent, size_t(count) * 4,
                              std::move(callback)) {}

// Four bytes per wheel hold a 10-bit position and a 22-bit time, which share the second byte. The
// bytes 05 06 01 00 give position 5 + 256 * 2 = 517 and time 1 * 64 + 1 = 65.
void JogwheelHandler::handle(ReportPayload payload, uint32_t offset) {
    const int range = static_cast<int>(m_range);
    for (uint32_t i = 0; i < count(); ++i) {
        const uint8_t* b = payload.data() + offset + size_t(i) * 4;
        const int position = b[0] + 256 * (b[1] & 3);
        const uint32_t time = (uint32_t(b[3]) * 256 + b[2]) * 64 + (b[1] >> 2);
        const int old = state(i);
        if (old == kUnread) {
            setState(i, position);
            continue;
        }
        if (position == old) {
            continue;
        }
        setState(i, position);
        int step = position - old;
        // Wraps at the wheel's own range: if that is 1024, 1020 to 4 is -1016, which becomes 8.
        if (step > range / 2) {
            step -= range;
        }
        if (step < -(range / 2)) {
            step += range;
        }
        if (step != 0) {
            serverTrace(kTraceInfo, "Jogwheel.Event", "%s: %d (%03X) changed by %d @%d\n", i, position, step,
                        int(time));
            send(DeviceEvent{kJogwheelEvent, firstIndex() + i, static_cast<uint32_t>(step), time, m_tag, 0});
        }
    }
}

// --- touch strips ---

TouchstripHandler::TouchstripHandler(uint32_t count, DeviceEventCallback callback, uint32_t firstIndex)
    : ControlHandlerWithState(count, 0, firstIndex, kTouchstripEvent, size_t(count) * 6, std::move(callback)) {}

// Six bytes per strip, three words. Only the last two decide whether something changed; the first
// is passed along with the event, and a change in it alone sends nothing.
void TouchstripHandler::handle(ReportPayload payload, uint32_t offset) {
    for (uint32_t i = 0; i < count(); ++i) {
        const size_t at = offset + size_t(i) * 6;
        const uint16_t w0 = wordAt(payload, at);
        const uint16_t w1 = wordAt(payload, at + 2);
        const uint16_t w2 = wordAt(payload, at + 4);
        const auto old = state(i);
        if (old.first == w1 && old.second == w2) {
            continue;
        }
        setState(i, {w1, w2});
        serverTrace(kTraceInfo, "Touch.Event", "%s: %02d changed to (%04x, %04x)\n", i, unsigned(w1), unsigned(w2));
        send(DeviceEvent{kTouchstripEvent, firstIndex() + i, DeviceEvent::pairBits(w1, w2), w0});
    }
}

} // namespace OV::QHL2
