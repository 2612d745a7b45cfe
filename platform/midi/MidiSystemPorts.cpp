/*
 * Chooses between the two MIDI backends, the ALSA sequencer where it is usable and the loopback
 * sockets otherwise. Listing and opening each ask again which one serves, and a listed port's
 * address means something only to the backend that listed it, so a port must be opened while the
 * same backend is still chosen.
 */
#include "platform/midi/MidiSystemPorts.h"

#include "platform/midi/MidiAlsa.h"
#include "platform/midi/MidiLoopback.h"

#include <system_error>
#include <utility>

namespace OV::Platform {

namespace {

// A reader connection to a loopback port that only writes into the port's input direction.
class LoopbackMidiOutput final : public SystemMidiOutput {
public:
    GP::Status open(const std::string& path) { return m_connection.open(path); }

    GP::Status send(std::span<const uint8_t> message) override {
        // Also reached after a write that timed out inside a frame, since that closes the
        // connection: later sends fail here, and nothing reconnects.
        if (!m_connection.isOpen()) {
            return GP::unexpected(std::errc::not_connected, "loopback MIDI port");
        }
        // The port disconnects a reader over a longer frame, so refusing it here keeps the
        // connection for the next message: 65536 bytes pass, 65537 do not.
        if (message.size() > LoopbackMidiBus::kMaxFrameLength) {
            return GP::unexpected(std::errc::message_size,
                                  "MIDI message of " + std::to_string(message.size()) + " bytes");
        }
        m_connection.discardPending();
        if (!m_connection.write(message.data(), message.size(), kSendTimeoutMs)) {
            return GP::unexpected(std::errc::io_error, "the loopback MIDI port is gone or does not read");
        }
        return {};
    }

private:
    LoopbackMidiReader m_connection;
};

} // namespace

SystemMidiPorts listSystemMidiPorts() {
    if (isAlsaSequencerUsable()) {
        return listAlsaSequencerPorts();
    }
    SystemMidiPorts ports;
    for (LoopbackPortName& found : listLoopbackPorts()) {
        SystemMidiPort port{std::move(found.port), std::move(found.path)};
        // Copied first and moved second: the other order would list an emptied port.
        ports.inputs.push_back(port);
        ports.outputs.push_back(std::move(port));
    }
    return ports;
}

GP::Expected<std::unique_ptr<SystemMidiOutput>> openSystemMidiOutput(const SystemMidiPort& port) {
    if (isAlsaSequencerUsable()) {
        return openAlsaSequencerOutput(port);
    }
    auto output = std::make_unique<LoopbackMidiOutput>();
    if (GP::Status opened = output->open(port.address); !opened) {
        return GP::unexpected(opened.error());
    }
    return std::unique_ptr<SystemMidiOutput>(std::move(output));
}

} // namespace OV::Platform
