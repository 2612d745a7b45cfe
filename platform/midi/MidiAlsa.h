#pragma once

// The ALSA sequencer as a MIDI bus: one sequencer client named after the bus, each port a simple port that other
// programs subscribe to (to read what the port sends) or write to (input). The library is loaded at run time by
// its soname from the system library folders only; nothing of it is linked.

#include "platform/midi/MidiBus.h"
#include "platform/midi/MidiSystemPorts.h"

#include <memory>
#include <string>

namespace OV::Platform {

// /dev/snd/seq exists and the library loads (decided once).
bool isAlsaSequencerUsable();

// The ports of every other client but the system's (MidiSystemPorts.h), this process's own left out.
SystemMidiPorts listAlsaSequencerPorts();
// A client of its own subscribed to the port at "client:port".
GP::Expected<std::unique_ptr<SystemMidiOutput>> openAlsaSequencerOutput(const SystemMidiPort& port);

class AlsaSequencerBus : public MidiBus {
public:
    AlsaSequencerBus();
    ~AlsaSequencerBus() override;

    const char* backendName() const override { return "alsa"; }
    bool isBusInstalled(const std::string& bus) override;
    int portIndexByName(const std::string& bus, const std::string& port) override;
    GP::Expected<int> addPort(const std::string& bus, const std::string& port, const std::string& displayName) override;
    GP::Expected<Handle> connect(const std::string& bus, int index, uint32_t mode, InputCallback input) override;
    GP::Status send(Handle handle, const uint8_t* bytes, size_t length) override;
    GP::Status disconnect(Handle handle, uint32_t mode) override;
    GP::Status removePort(const std::string& bus, int index) override;
    std::string errorString(int code) const override;

    // The sequencer client number of the bus, -1 before the first port.
    int clientId() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace OV::Platform
