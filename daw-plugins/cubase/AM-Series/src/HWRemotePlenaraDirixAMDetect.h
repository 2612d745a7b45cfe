#pragma once

// The A/M-series detector: binds the device to the keyboard's port pair "Plenara Dirix A DAW" or
// "Plenara Dirix M DAW", whichever the host lists first.

#include "HWRemotePlenaraDirixAM.h"

#include "dawremote/PortDetection.h"

namespace OV::DawRemote {

inline constexpr const char* kAMSeriesDisplayName = "Plenara Dirix A/M-Series";

std::vector<std::string> amSeriesPortNames();

class HWRemotePlenaraDirixAMDetect : public RemoteDetector {
public:
    static constexpr Steinberg::TUID kClassId = Steinberg::makeTUID("OV.DirixAM.Detec");
    HWRemotePlenaraDirixAMDetect();
};

} // namespace OV::DawRemote
