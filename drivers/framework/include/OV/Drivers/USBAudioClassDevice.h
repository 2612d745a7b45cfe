#pragma once

// The layer that makes the keyboard's USB MIDI function usable: selects the configuration, finds the Audio Control
// and MIDI Streaming interfaces and their bulk MIDI pipes, creates the static MIDI child device and serves it
// through the query interface (AudioMidiDeviceClientImpl): MIDI IN packets reach the registered client, MIDI bytes
// from the client leave as USB-MIDI packets and reach every open handle as a kind-7 event.

#include "OV/Drivers/AudioMidiDeviceClient.h"
#include "OV/Drivers/PipeWriter.h"
#include "OV/Drivers/USBAudioDevice.h"

#include <atomic>
#include <optional>

namespace OV::Drivers {

namespace AudioClassCode {
inline constexpr uint32_t kRefusedC0 = 0x808724C0;
inline constexpr uint32_t kRefusedC4 = 0x808724C4;
inline constexpr uint32_t kPropertyByte = 0x808724C8;
inline constexpr uint32_t kRefusedCC = 0x808724CC;
inline constexpr uint32_t kInjectMidi = 0x80892040;
} // namespace AudioClassCode

// The event kind of an outgoing MIDI block: payload cable, count, then the bytes.
inline constexpr uint8_t kMidiOutEventKind = 7;

class USBAudioClassDevice : public USBAudioDevice, public AudioMidiDeviceClientImpl {
public:
    // Writes the MIDI OUT pipe may have outstanding; a further write is refused with STATUS_TIMEOUT.
    static constexpr uint32_t kMaxWritesInFlight = 50;

    explicit USBAudioClassDevice(const DriverBuild& build);
    ~USBAudioClassDevice() override;

    NTSTATUS init(DeviceInit* deviceInit) override;
    NTSTATUS prepareHardware() override;
    NTSTATUS releaseHardware() override;
    NTSTATUS deviceD0Entry(PowerState previous) override;
    NTSTATUS deviceD0Exit(PowerState target) override;
    void ioDeviceControl(IoQueue& queue, const RequestPtr& request, size_t outputLength, size_t inputLength,
                         uint32_t code) override;
    void onFileCleanup(FileObject& fileObject) override;
    NTSTATUS selfManagedIoSuspend() override;
    void onContinuousReaderData(const UsbPipe& pipe, std::span<const uint8_t> data, uint64_t timestamp) override;

    NTSTATUS startAudioStreamingOnDevice(const StreamSettings& settings) override;
    NTSTATUS stopAudioStreamingOnDevice() override { return NtStatus::kSuccess; }
    bool processKernelClient(const int32_t* inBuffer, int32_t* outBuffer, uint32_t sampleRate,
                             uint32_t frames) override;

    NTSTATUS sendMidiDataToDevice(uint8_t cable, const uint8_t* bytes, size_t count, uint8_t* sysExState,
                                  size_t* consumed) override;
    NTSTATUS setAudioClient(uint32_t rate) override;

    NTSTATUS connectToAudioMIDIDevice();
    void disconnect();

    bool isInD0() const { return m_inD0.load(); }
    uint32_t packetsPerWrite() const { return m_packetsPerWrite; }
    uint32_t writesInFlight() const { return m_writesInFlight.load(); }
    const std::optional<UsbPipe>& midiInPipe() const { return m_midiInPipe; }
    const std::optional<UsbPipe>& midiOutPipe() const { return m_midiOutPipe; }
    const std::shared_ptr<ChildDevice>& childDevice() const { return m_child; }

private:
    NTSTATUS findMidiByClass();
    NTSTATUS findMidiByPosition();
    void useMidiOutPipe(const UsbPipe& pipe);
    // One write of packets on the MIDI OUT pipe; STATUS_TIMEOUT with too many in flight.
    NTSTATUS writeMidiPacket(std::span<const uint8_t> packets);
    void ioctlInjectMidi(const RequestPtr& request);

    std::atomic<bool> m_inD0{false};
    std::optional<uint8_t> m_audioControlInterface;
    std::optional<UsbPipe> m_controlInPipe; // left empty by this class
    std::optional<uint8_t> m_midiStreamingInterface;
    std::optional<UsbPipe> m_midiInPipe;
    std::optional<UsbPipe> m_midiOutPipe;
    uint32_t m_packetsPerWrite = 16;
    std::atomic<uint32_t> m_writesInFlight{0};
    uint8_t m_propertyByte = 0;
    PipeWriter m_midiOutWriter;
    std::shared_ptr<ChildDevice> m_child;
    MidiQueryInterface m_queryInterface;
};

} // namespace OV::Drivers
