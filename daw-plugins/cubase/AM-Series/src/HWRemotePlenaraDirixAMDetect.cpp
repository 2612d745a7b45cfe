/*
 * Supplies the detector with the display name, the surface's class id and the two port names to
 * look for.
 */
#include "HWRemotePlenaraDirixAMDetect.h"

namespace OV::DawRemote {

namespace {

const DetectionValues kDetection{kAMSeriesDisplayName, HWRemotePlenaraDirixAM::kClassId, &amSeriesPortNames};

} // namespace

std::vector<std::string> amSeriesPortNames() {
    return {"Plenara Dirix A DAW", "Plenara Dirix M DAW"};
}

HWRemotePlenaraDirixAMDetect::HWRemotePlenaraDirixAMDetect() : RemoteDetector(kDetection) {}

} // namespace OV::DawRemote
