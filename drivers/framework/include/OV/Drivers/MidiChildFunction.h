#pragma once

// The function of a keyboard's MIDI child device: finds the query interface on the child, registers itself as the
// MIDI client and offers the keyboard as a port pair on a MIDI bus, named by the child's description (a second
// keyboard of the same build adds " 2", and so on). What the
// keyboard sends leaves the port (system-exclusive messages whole, the rest message by message); what programs
// send into the port goes to the keyboard on cable 0.

#include "OV/Drivers/AudioMidiDeviceClient.h"
#include "OV/Drivers/Framework.h"
#include "platform/midi/MidiBus.h"

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

namespace OV::Drivers {

class MidiChildFunction : public MidiClient {
public:
    // A system-exclusive message from the keyboard longer than this is dropped.
    static constexpr size_t kMaxSysExLength = 64 * 1024;
    // Bytes from the port kept for the keyboard while it cannot take them; beyond that the oldest are dropped.
    static constexpr size_t kMaxPendingOutput = 64 * 1024;
    // Keyboards of one build whose ports can be told apart by a number after the description.
    static constexpr int kMaxSameNamedPorts = 16;

    // Binds to the child: null (and error receives why) when the child offers no MIDI query interface of the
    // expected size and version, or the port cannot be made.
    static std::unique_ptr<MidiChildFunction> bind(ChildDevice& child, Platform::MidiBus& bus,
                                                   const std::string& busName, std::string* error = nullptr);
    ~MidiChildFunction() override;
    MidiChildFunction(const MidiChildFunction&) = delete;
    MidiChildFunction& operator=(const MidiChildFunction&) = delete;

    // The child goes away: the client is cleared and the port removed; afterwards nothing reaches the device.
    void unbind();

    const std::string& portName() const { return m_portName; }

    void receiveMidi(uint8_t port, const uint8_t* bytes, size_t count) override;
    bool processAudio(const int32_t* inBuffer, int32_t* outBuffer, uint32_t sampleRate, uint32_t frames) override;

    // The port's input: bytes for the keyboard (the bus's thread).
    void sendToDevice(const uint8_t* bytes, size_t count);

private:
    MidiChildFunction(AudioMidiDeviceClientImpl& device, Platform::MidiBus& bus, std::string busName,
                      std::string portName);
    void sendToPort(const uint8_t* bytes, size_t count);

    std::shared_mutex m_deviceLock; // exclusive while unbinding: no call reaches the device after it
    AudioMidiDeviceClientImpl* m_device;
    Platform::MidiBus& m_bus;
    const std::string m_busName;
    const std::string m_portName;
    int m_portIndex = -1;
    Platform::MidiBus::Handle m_handle = 0;

    // What the keyboard sends; touched under the device's MIDI lock only.
    std::vector<uint8_t> m_sysEx;
    bool m_sysExDropped = false;

    // What goes to the keyboard.
    std::mutex m_outputLock;
    std::vector<uint8_t> m_pendingOutput; // bytes the device left unconsumed, handed again first
    uint8_t m_sysExState = 0;
};

} // namespace OV::Drivers
