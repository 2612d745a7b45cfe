#pragma once

// What the Live callbacks' and mixer pages' tests stand on: the fake Live session, and the Cubase link's recording
// handle and routing page manager with the LED states that setButtonLedState leaves.

#include "CubaseTestDoubles.h"
#include "FakeLiveClient.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OV::dawcontrol::live::testing {

using cubase::testing::LedState;
using cubase::testing::RecordingHandle;
using cubase::testing::SimplePageManager;
using Actions = std::vector<std::string>;

// An LED set with setButtonLedState while available: the colour at brightness 2 or 0.
inline LedState lit(bool bright, uint8_t colour) {
    return {true, uint8_t(bright ? 2 : 0), colour};
}
inline const LedState kOff{};

} // namespace OV::dawcontrol::live::testing
