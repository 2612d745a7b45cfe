#pragma once

// A DAW server whose integration is not built into this agent: it keeps the base's behaviour (it never has a
// client, takes no MIDI and forwards nothing), so that the controllers' fan-out runs over their full server lists.

#include "OV/dawcontrol/DawControlServer.h"

#include <cstdint>

namespace OV::dawcontrol::hw {

class DormantDawServer final : public DawControlServer {
public:
    explicit DormantDawServer(IControllerHandle& handle) : DawControlServer(handle) {}
    uint64_t registerClient() override { return 0; }
};

} // namespace OV::dawcontrol::hw
