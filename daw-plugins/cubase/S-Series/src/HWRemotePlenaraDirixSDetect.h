#pragma once

// The S-series detector: binds the device to the agent's port pair "Plenara Dirix DAW - 1" to "- 8", whichever the
// host lists first.

#include "HWRemotePlenaraDirixS.h"

#include "dawremote/PortDetection.h"

namespace OV::DawRemote {

inline constexpr const char* kSSeriesDisplayName = "Plenara Dirix S-Series";

// The port names looked for, in this order.
std::vector<std::string> sSeriesPortNames();

class HWRemotePlenaraDirixSDetect : public RemoteDetector {
public:
    static constexpr Steinberg::TUID kClassId = Steinberg::makeTUID("OV.DirixS.Detect");
    HWRemotePlenaraDirixSDetect();
};

} // namespace OV::DawRemote
