#pragma once

// MIDI that a controller itself sends: parsed per port (kind-1 ports first, then kind-2 ports, one parser each, so
// running status survives between calls) and forwarded as 'MS' messages to the client that should have it: one
// message with every complete short message as words, then one per system-exclusive message. The first keyboard
// generation also reads the host's transport notes back into its six transport LEDs.
//
// Input of one controller arrives on one thread (its MIDI device's or its driver's event thread); the focus client
// is read through the owner, which takes the controller's mutex for it and releases it before anything is sent.

#include "OV/QHL2/SERVER/midi/MIDIParser.h"

#include "OV/QHL2/Message.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

namespace OV::QHL2::SERVER {

// The focus client as the MIDI input needs it.
struct MIDIFocus {
    uint64_t clientId = 0; // 0: none
    uint32_t clientType = 0;
    uint32_t midiInputMask = 0; // bit set per port kind the client wants
};

// What the MIDI input asks of its controller.
class MIDIInputOwner {
public:
    // Read under the controller's mutex.
    virtual MIDIFocus midiFocus() const = 0;
    virtual uint64_t transportClient() const = 0;
    // The device mode word ('APP ', 'MIDI', 'Inst').
    virtual uint32_t deviceMode() const = 0;
    // Sends one message to one client of the device; nothing without a client manager.
    virtual void sendToClient(uint64_t clientId, Message& message) = 0;
    // Stores one transport LED's value in the LED output (nothing without one).
    virtual void setTransportLED(uint32_t /*index*/, uint8_t /*value*/) {}
    // The transport LEDs changed: flush the LED output without forcing.
    virtual void flushTransportLEDs() {}

protected:
    ~MIDIInputOwner() = default;
};

class ControllerMIDIInput {
public:
    static constexpr uint8_t kFirstKind = 1;
    static constexpr uint8_t kSecondKind = 2;
    // FX2 MIDI packet: port number, byte count, the bytes.
    static constexpr std::size_t kPacketPortOffset = 0;
    static constexpr std::size_t kPacketCountOffset = 1;
    static constexpr std::size_t kPacketBytesOffset = 2;
    static constexpr std::size_t kTransportLEDs = 6;
    // Transport LED bit n lights LED kFirstTransportLED + n of the LED output, at kTransportLEDLit.
    static constexpr uint32_t kFirstTransportLED = 3;
    static constexpr uint8_t kTransportLEDLit = 228; // the full value (100 %)

    ControllerMIDIInput(MIDIInputOwner& owner, uint32_t firstKindPorts, uint32_t secondKindPorts);
    ControllerMIDIInput(const ControllerMIDIInput&) = delete;
    ControllerMIDIInput& operator=(const ControllerMIDIInput&) = delete;

    // MIDI of the HID models and the control-handler models, read by their MIDI device.
    void onMIDIInput(uint8_t kind, uint8_t port, std::span<const uint8_t> bytes, uint64_t stamp);
    // MIDI inside the driver's event stream (events 6 and 7). A model with its own MIDI device ignores it.
    void onFX2MIDIInput(uint8_t kind, std::span<const uint8_t> packet, uint64_t stamp, bool hasOwnMIDIDevice);
    // The first keyboard generation: kind-2 input only; transport notes set the transport LEDs, and everything
    // goes to the transport client.
    void onTransportMIDIInput(uint8_t kind, uint8_t port, std::span<const uint8_t> bytes, uint64_t stamp);

    std::size_t parserCount() const { return m_parsers.size(); }
    // Bit n: transport LED n.
    uint8_t transportLEDBits() const { return m_transportBits.load(); }
    // The LED output reads and clears the change flag.
    bool takeTransportLEDsChanged() { return m_transportChanged.exchange(false); }
    // Input reset: every transport LED off, the change flag set.
    void resetTransportLEDs();

private:
    // The parser of a port, or -1 for a port beyond the controller's ports.
    int parserIndex(uint8_t kind, uint8_t port) const;
    void parse(int parser, std::span<const uint8_t> bytes, bool collect);
    void forward(uint64_t clientId, uint8_t kind, uint64_t stamp);
    void clearCollected();
    void applyTransportNote(uint32_t word);
    // While the change flag is set: stores the six transport LEDs and flushes the LED output (unchanged values
    // write nothing).
    void showTransportLEDs();

    MIDIInputOwner& m_owner;
    uint32_t m_firstKindPorts;
    std::vector<MIDIParser> m_parsers;
    std::vector<uint32_t> m_words;
    std::vector<SysExRecord> m_sysEx;
    std::atomic<uint8_t> m_transportBits{0};
    std::atomic<bool> m_transportChanged{false};
};

} // namespace OV::QHL2::SERVER
