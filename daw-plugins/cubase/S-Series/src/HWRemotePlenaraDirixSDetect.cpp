/*
 * Builds the eight candidate port names, numbered from 1, and passes the function that makes them
 * to the base detector with display name and class identifier.
 */
#include "HWRemotePlenaraDirixSDetect.h"

namespace OV::DawRemote {

namespace {

const DetectionValues kDetection{kSSeriesDisplayName, HWRemotePlenaraDirixS::kClassId, &sSeriesPortNames};

} // namespace

std::vector<std::string> sSeriesPortNames() {
    std::vector<std::string> names;
    for (int number = 1; number <= 8; ++number) {
        names.push_back("Plenara Dirix DAW - " + std::to_string(number));
    }
    return names;
}

HWRemotePlenaraDirixSDetect::HWRemotePlenaraDirixSDetect() : RemoteDetector(kDetection) {}

} // namespace OV::DawRemote
