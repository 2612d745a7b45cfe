#pragma once

// The MIDI ports other programs offer on this system, and output into one of them: the other direction of
// MidiBus.h, where this program offers the ports. The ALSA sequencer serves where it is usable (the ports of every
// other client but the system's: readable ones are inputs, writable ones outputs), otherwise the loopback bus (its
// ports in the pipe folder, each both an input and an output).

#include "OV/GP/Expected.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace OV::Platform {

struct SystemMidiPort {
    // The name the port's owner gave it.
    std::string name;
    // Where the port is reached: "client:port" on the sequencer, the socket's path on the loopback bus.
    std::string address;
};

struct SystemMidiPorts {
    std::vector<SystemMidiPort> inputs;
    std::vector<SystemMidiPort> outputs;
};

// The ports now, in the backend's order (sequencer client and port numbers; loopback socket paths). Never waits on
// a port's owner.
SystemMidiPorts listSystemMidiPorts();

// An output into a port another program owns. Sends are serialised by the caller.
class SystemMidiOutput {
public:
    // How long a send waits for an owner that does not read before it fails.
    static constexpr int kSendTimeoutMs = 1000;

    virtual ~SystemMidiOutput() = default;
    // One complete MIDI message (a system-exclusive message from F0 to its F7), as exactly these bytes: one sequencer
    // event, or one loopback frame into the port's input direction. Fails once the port is gone.
    virtual GP::Status send(std::span<const uint8_t> message) = 0;
};

// Connects to the port; fails when it is gone or refuses the connection.
GP::Expected<std::unique_ptr<SystemMidiOutput>> openSystemMidiOutput(const SystemMidiPort& port);

} // namespace OV::Platform
