#pragma once

// The MIDI input of the A/M keyboard controller: the server's per-port parsers, with every parsed 'MS' message
// handed to one function (the controller's DAW-side forwarding) instead of the focus client.

#include "OV/QHL2/SERVER/input/ControllerMIDIInput.h"

#include <functional>
#include <span>

namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM {

class DawMidiInput final : private QHL2::SERVER::MIDIInputOwner {
public:
    using Forward = std::function<void(QHL2::Message&)>;

    explicit DawMidiInput(Forward forward) : m_forward(std::move(forward)), m_input(*this, 1, 1) {}

    void onMIDIInput(uint8_t kind, uint8_t port, std::span<const uint8_t> bytes, uint64_t stamp) {
        m_input.onMIDIInput(kind, port, bytes, stamp);
    }

private:
    // Every kind of port is forwarded, always to the one function.
    QHL2::SERVER::MIDIFocus midiFocus() const override { return {kForwarded, 0, 0xFFFFFFFFu}; }
    uint64_t transportClient() const override { return 0; }
    uint32_t deviceMode() const override { return 0; }
    void sendToClient(uint64_t, QHL2::Message& message) override { m_forward(message); }

    static constexpr uint64_t kForwarded = 1;
    Forward m_forward;
    QHL2::SERVER::ControllerMIDIInput m_input;
};

} // namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM
