#pragma once

// The interface between a keyboard's device object and the function of its MIDI child device: the child's
// function finds the query interface on the child by the maker's MIDI interface GUID, registers its MidiClient,
// receives every MIDI message of the keyboard through it and hands MIDI bytes to the device, which packs them for
// the keyboard.

#include "OV/Drivers/NtStatus.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace OV::Drivers {

// The child's object: what the device calls.
class MidiClient {
public:
    virtual ~MidiClient() = default;
    // Slot 0: MIDI bytes from the keyboard (one packet's worth) on a cable. Called under the device's MIDI lock: it
    // must not call back into the interface.
    virtual void receiveMidi(uint8_t port, const uint8_t* bytes, size_t count) = 0;
    // Slot 1: one period of the kernel streaming client; true when it was processed.
    virtual bool processAudio(const int32_t* inBuffer, int32_t* outBuffer, uint32_t sampleRate, uint32_t frames) = 0;
};

// What the device offers the child, in slot order.
class AudioMidiDeviceClientImpl {
public:
    AudioMidiDeviceClientImpl();
    virtual ~AudioMidiDeviceClientImpl();
    AudioMidiDeviceClientImpl(const AudioMidiDeviceClientImpl&) = delete;
    AudioMidiDeviceClientImpl& operator=(const AudioMidiDeviceClientImpl&) = delete;

    // Slot 0: registers the client (client lock, then MIDI lock).
    virtual void setClient(MidiClient* client);
    // Slot 1.
    virtual void clearClient();
    // Slot 2: packs count bytes for the keyboard on the cable. sysExState is the caller's byte that says whether a
    // system-exclusive message is open; consumed receives how many leading bytes were packed or dropped (the rest
    // is the caller's to hand again). STATUS_TIMEOUT when the keyboard has too many writes outstanding.
    virtual NTSTATUS sendMidiDataToDevice(uint8_t cable, const uint8_t* bytes, size_t count, uint8_t* sysExState,
                                          size_t* consumed) = 0;
    // Slot 3: registers (non-zero rate) or unregisters (0) the kernel streaming client.
    virtual NTSTATUS setAudioClient(uint32_t rate) = 0;
    // Slot 4.
    virtual uint32_t getVendorInfoByte() const { return m_vendorInfoByte; }

    // The registered client; null when none.
    MidiClient* client() const;

    NTSTATUS init();

protected:
    // Forgets the client under both locks; answers whether one was registered.
    bool forgetClient();

    MidiClient* m_client = nullptr;
    mutable std::mutex m_midiClientLock; // the client against the kernel streaming client's processing
    mutable std::mutex m_midiLock;       // the client against MIDI IN delivery and injection
    uint32_t m_vendorInfoByte = 0;
};

// The query interface the child is given (40 bytes): size, version, context, reference and dereference functions
// (both do nothing), and the object whose operations the child calls.
struct MidiQueryInterface {
    static constexpr uint16_t kSize = 40;
    static constexpr uint16_t kVersion = 0x0202;

    uint16_t size = kSize;
    uint16_t version = kVersion;
    void* context = nullptr;
    void (*interfaceReference)(void*) = [](void*) {};
    void (*interfaceDereference)(void*) = [](void*) {};
    AudioMidiDeviceClientImpl* client = nullptr;
};
static_assert(sizeof(void*) != 8 || sizeof(MidiQueryInterface) == MidiQueryInterface::kSize,
              "the query interface is 40 bytes");

} // namespace OV::Drivers
