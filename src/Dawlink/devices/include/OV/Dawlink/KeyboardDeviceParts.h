#pragma once

// What the agent's keyboard device classes share: the state their flag handler and the device both see, the flag
// handler itself (pedal detectors and the root key of input report 1), and the device-mode report; the user data
// block and the pedal report are the agent's devices' own (AgentDeviceParts.h).

#include "OV/Dawlink/AgentDeviceParts.h"

#include "OV/QHL2/SERVER/devices/ControlHandlers.h"
#include "OV/QHL2/SERVER/devices/ControllerDevice.h"

#include "OV/QHL2/MessageCodes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

namespace OV::QHL2::Plenara {

inline constexpr uint32_t kRKey = makeFourCC('R', 'K', 'e', 'y');
inline constexpr int32_t kDefaultRootKey = 48;

// Written by the flag handler on the input thread and read by the value operations on any thread; each field is
// a relaxed atomic, so a reader sees the old or the new value.
struct KeyboardDetectState {
    explicit KeyboardDetectState(int32_t keys) : keyCount(keys) {}
    std::atomic<int32_t> keyCount;
    std::atomic<int32_t> rootKey{kDefaultRootKey};
    std::atomic<uint8_t> detectFlags{0}; // the whole flags byte of the last report 1
};

// One pedal detector: a bit of the flags byte, the value id of its event and the trace of its change.
struct PedalDetector {
    uint8_t bit = 0;
    uint32_t valueId = 0;
    const char* trace = nullptr; // "%s: ... changed to %d\n", on "Detect.Event"
};

// Report 1's flags byte and root key byte (both counted in the payload, the bytes after the report id) at fixed
// places, whatever payload offset the handler is listed with; the offset only decides, with the block size, that
// the report holds both bytes. A change of a detector bit sends its value event, a new root key of -3 or more
// "RKey"; lower root keys are traced as invalid and kept out.
class KeyboardFlagHandler : public ControlHandler {
public:
    KeyboardFlagHandler(KeyboardDetectState& state, uint32_t listedOffset, uint32_t flagsByte, uint32_t rootKeyByte,
                        std::initializer_list<PedalDetector> detectors);
    // Detect flags 0 and root key 48, without an event.
    void resetState() override;
    void begin() override {}
    void handle(ReportPayload payload, uint32_t offset) override;
    void end() override {}

private:
    KeyboardDetectState& m_state;
    uint32_t m_flagsByte;
    uint32_t m_rootKeyByte;
    std::vector<PedalDetector> m_detectors;
};

using KeyboardUserData = UserDataBlock;

// The three-byte mode report A0 first second.
bool sendModeReport(HIDDevice& device, uint8_t first, uint8_t second);

} // namespace OV::QHL2::Plenara
