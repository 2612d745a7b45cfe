/*
 * Tracks the pedal detectors and the root key that a keyboard reports, and sends its mode reports.
 * The flag handler compares each report with the shared KeyboardDetectState and sends events just
 * for what changed, so the device classes can answer value queries from that same state.
 */
#include "OV/Dawlink/KeyboardDeviceParts.h"

#include "OV/QHL2/SERVER/ServerTrace.h"

#include <algorithm>

namespace OV::QHL2::Plenara {

using SERVER::kTraceInfo;

namespace {

constexpr uint8_t kModeReport = 0xA0;
constexpr int32_t kLowestRootKey = -3;

} // namespace

// ------------------------------------------------------------------------------------------------------------
// Flag handler

KeyboardFlagHandler::KeyboardFlagHandler(KeyboardDetectState& state, uint32_t listedOffset, uint32_t flagsByte,
                                         uint32_t rootKeyByte, std::initializer_list<PedalDetector> detectors)
    : ControlHandler(std::max(flagsByte, rootKeyByte) + 1 - std::min(listedOffset, std::max(flagsByte, rootKeyByte))),
      m_state(state), m_flagsByte(flagsByte), m_rootKeyByte(rootKeyByte), m_detectors(detectors) {}

// Sends no events; the next report is compared with these defaults.
void KeyboardFlagHandler::resetState() {
    m_state.detectFlags.store(0, std::memory_order_relaxed);
    m_state.rootKey.store(kDefaultRootKey, std::memory_order_relaxed);
}

void KeyboardFlagHandler::handle(ReportPayload payload, uint32_t) {
    // Both positions count from the start of the payload, not from the offset passed in.
    if (payload.size() <= std::max(m_flagsByte, m_rootKeyByte)) {
        return; // the device sends report 1 in its full length; a shorter one leaves the detectors as they are
    }
    const uint8_t flags = payload[m_flagsByte];
    // The new flags are stored before any event goes out, so a callback that queries the device
    // already sees them.
    const uint8_t old = m_state.detectFlags.exchange(flags, std::memory_order_relaxed);
    for (const PedalDetector& detector : m_detectors) {
        const uint32_t now = (flags >> detector.bit) & 1u;
        // With old flags 0x01 and new flags 0x09, bit 0 is skipped and bit 3 sends an event with
        // value 1.
        if (now == ((old >> detector.bit) & 1u)) {
            continue;
        }
        traceChange("Detect.Event", detector.trace, int(now));
        send(DeviceEvent{kValueChangedEvent, detector.valueId, now});
    }
    // The byte is signed: 0xFD is -3 and accepted, 0xFC is -4 and rejected. Detector events have
    // already been sent by then.
    const int32_t key = static_cast<int8_t>(payload[m_rootKeyByte]);
    if (key < kLowestRootKey) {
        traceChange("Key.Event", "%s: Invalid root key %d\n", key);
        return;
    }
    if (m_state.rootKey.exchange(key, std::memory_order_relaxed) != key) {
        traceChange("Key.Event", "%s: Root key changed to %d\n", key);
        send(DeviceEvent{kValueChangedEvent, kRKey, static_cast<uint32_t>(key)});
    }
}

// ------------------------------------------------------------------------------------------------------------
// Reports

bool sendModeReport(HIDDevice& device, uint8_t first, uint8_t second) {
    const uint8_t bytes[] = {first, second};
    return device.writeOutputReport(HIDReport(kModeReport, bytes, sizeof bytes));
}

} // namespace OV::QHL2::Plenara
