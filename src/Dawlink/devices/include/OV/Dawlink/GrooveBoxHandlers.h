#pragma once

// The two control handlers only the agent's groove boxes use, beside the server library's family: the pad list of
// input report 2 and the pedal input of report 1.

#include "OV/QHL2/SERVER/devices/ControlHandlers.h"

#include <cstdint>

namespace OV::QHL2 {

// The pad events; the value is the pad's reading (0.0-1.0) as float bits, 0.0 for the two off kinds.
inline constexpr uint32_t kPadSwitchOnEvent = 9;
inline constexpr uint32_t kPadHitOnEvent = 10;
inline constexpr uint32_t kPadSwitchOffEvent = 11;
inline constexpr uint32_t kPadHitOffEvent = 12;
inline constexpr uint32_t kPadPressureEvent = 13;

// Decodes the pad list: entries of three bytes (pad number; entry type in the high nibble and the reading's top
// four bits in the low one; the reading's low byte) from the payload offset on, up to 21 and up to an all-zero
// entry. Types 0-4 give the five pad events in order, with the pad number as the device sends it; other types
// are skipped. Bytes that do not make a whole entry are not read. Keeps no state between reports and allocates
// nothing.
class PadHandler : public ControlHandler {
public:
    static constexpr uint32_t kMaxEntries = 21;

    explicit PadHandler(DeviceEventCallback callback = {});

    void resetState() override {}
    // Kind 1 and kind 2, id 0, value 13.
    void begin() override;
    void handle(ReportPayload payload, uint32_t offset) override;
    void end() override;
};

// The pedal input: an analog control of kind 8 ("Pedal.Data", "Pedal.Event"), 16-bit readings limited to
// resolution - 1 and sent as reading / (resolution - 1); the first reading after a reset is stored without an
// event.
class PedalHandler : public AnalogControlHandler {
public:
    PedalHandler(uint32_t count, uint32_t resolution, DeviceEventCallback callback = {}, uint32_t firstIndex = 0);
};

} // namespace OV::QHL2
