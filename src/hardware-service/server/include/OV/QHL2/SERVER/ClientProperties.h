#pragma once

#include <cstdint>
#include <string>

namespace OV::QHL2::SERVER {

// Flag bits of ClientProperties::flags.
inline constexpr uint32_t kClientFlagMidiUsageMask = 0x3; // the client's MIDI usage ('Mu')
inline constexpr uint32_t kClientFlagWantsUpdates = 0x4;  // the client wants client-list updates ('cu')

// What the server knows of one client; copied whole into callers' buffers and the controller's focus copy.
struct ClientProperties {
    uint32_t owner = 0;     // four-character code of the owning application; 'Srvc' for in-service clients
    uint32_t serial = 0;    // client number: the id's low half; in-service clients: 'MapH', 'SlpH', 'Inst'
    uint32_t type = 0;      // 'prmy', 'Midi' or an in-service type ('SMap', 'Slep', 'Inst')
    uint32_t transport = 0; // 0 or 1 ('IsT')
    uint32_t flags = 0;
    std::string name; // UTF-8

    friend bool operator==(const ClientProperties&, const ClientProperties&) = default;
};

} // namespace OV::QHL2::SERVER
