/*
 * Decodes the pad part of an input report into device events. PadHandler walks a list of
 * three-byte entries, each packing a pad number, an event type and a 12-bit reading, and sends one
 * event for each entry whose type it knows. Trace output for an entry comes before its event.
 * PedalHandler leaves the decoding to the shared analog handler and fixes just the event id.
 */
#include "OV/Dawlink/GrooveBoxHandlers.h"

#include "OV/QHL2/SERVER/ServerTrace.h"

#include <algorithm>

namespace OV::QHL2 {

using SERVER::kTraceInfo;

namespace {

constexpr size_t kEntrySize = 3;
// 1/4095 as the device's readings are scaled: 4095 gives 1.0.
constexpr float kReadingScale = 0.00024420026f;
constexpr const char* kSwitchChannel = "Pad.Switch.Event";
constexpr const char* kHitChannel = "Pad.Hit.Event";
constexpr const char* kPressureChannel = "Pad.Pressure.Event";

} // namespace

PadHandler::PadHandler(DeviceEventCallback callback) : ControlHandler(0, std::move(callback)) {}

void PadHandler::begin() {
    send(DeviceEvent{kBeginEvent, 0, kPadPressureEvent});
}

void PadHandler::end() {
    send(DeviceEvent{kEndEvent, 0, kPadPressureEvent});
}

void PadHandler::handle(ReportPayload payload, uint32_t offset) {
    if (offset >= payload.size()) {
        return;
    }
    // The division drops a trailing partial entry: 10 bytes at offset 2 leave 8, so two entries
    // are read and two bytes ignored. The subtraction is unsigned and would wrap around if offset
    // were not checked against the size first.
    const size_t entries = std::min<size_t>((payload.size() - offset) / kEntrySize, kMaxEntries);
    if (entries == 0) {
        return;
    }
    // The trace filter once per report, not once per entry: a full list is 21 entries.
    const auto& trace = SERVER::TraceSettings::instance();
    const bool traceSwitch = trace.isEnabled(kTraceInfo, kSwitchChannel);
    const bool traceHit = trace.isEnabled(kTraceInfo, kHitChannel);
    const bool tracePressure = trace.isEnabled(kTraceInfo, kPressureChannel);
    const uint8_t* entry = payload.data() + offset;
    for (size_t n = 0; n < entries; ++n, entry += kEntrySize) {
        const uint8_t pad = entry[0];
        // Pad number 0 alone does not end the list, since all three bytes must be zero: {0, 0x20,
        // 0} is still a switch-off for pad 0.
        if (pad == 0 && entry[1] == 0 && entry[2] == 0) {
            return; // the end of the list
        }
        // The low nibble of the second byte holds the reading's top four bits, its high nibble the
        // event type. {5, 0x18, 0x00} is type 1 for pad 5 with 0x800 = 2048, which scales to about
        // 0.5.
        const float value = float(((entry[1] & 0x0Fu) << 8) | entry[2]) * kReadingScale;
        switch (entry[1] >> 4) {
        case 0:
            if (traceSwitch) {
                SERVER::serverLogPrint(kTraceInfo, "%s: %2i ON: %f\n", kSwitchChannel, int(pad), double(value));
            }
            send(DeviceEvent{kPadSwitchOnEvent, pad, DeviceEvent::floatBits(value)});
            break;
        case 1:
            if (traceHit) {
                SERVER::serverLogPrint(kTraceInfo, "%s:    %2i ON: %f\n", kHitChannel, int(pad), double(value));
            }
            send(DeviceEvent{kPadHitOnEvent, pad, DeviceEvent::floatBits(value)});
            break;
        case 2:
            if (traceSwitch) {
                SERVER::serverLogPrint(kTraceInfo, "%s: %2i OFF\n", kSwitchChannel, int(pad));
            }
            send(DeviceEvent{kPadSwitchOffEvent, pad, DeviceEvent::floatBits(0.0f)});
            break;
        case 3:
            if (traceHit) {
                SERVER::serverLogPrint(kTraceInfo, "%s:    %2i OFF\n", kHitChannel, int(pad));
            }
            send(DeviceEvent{kPadHitOffEvent, pad, DeviceEvent::floatBits(0.0f)});
            break;
        case 4:
            if (tracePressure) {
                SERVER::serverLogPrint(kTraceInfo, "%s: %2i: %f\n", kPressureChannel, int(pad), double(value));
            }
            send(DeviceEvent{kPadPressureEvent, pad, DeviceEvent::floatBits(value)});
            break;
        default:
            break; // no pad event of this type
        }
    }
}

PedalHandler::PedalHandler(uint32_t count, uint32_t resolution, DeviceEventCallback callback, uint32_t firstIndex)
    : AnalogControlHandler(count, resolution, kPedalEvent, std::move(callback), firstIndex) {}

} // namespace OV::QHL2
