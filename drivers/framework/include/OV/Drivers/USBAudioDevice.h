#pragma once

// The streaming layer of the class chain: stream settings (sample rate, buffer presets, USB buffer length) and
// their registry values, streaming clients (user-mode clients sharing a buffer with the driver, and the kernel
// client of the MIDI child), notifications, the stream state and the status I/O controls of the 0x8087 family.
//
// The request engine that would move isochronous requests is not part of this build: no device class here has an
// isochronous pipe, and the keyboards refuse startAudioStreamingOnDevice, so a stream never starts. The packet
// sizes such requests would carry are computed by IsocUSBRequestQueue.

#include "OV/Drivers/AudioBuffer.h"
#include "OV/Drivers/USBAudioFormat.h"
#include "OV/Drivers/USBDFUDevice.h"
#include "platform/handles/PassedHandles.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <span>

namespace OV::Drivers {

namespace StreamCode {
inline constexpr uint32_t kRegisterClient = 0x80872400;
inline constexpr uint32_t kUnregisterClient = 0x80872404;
inline constexpr uint32_t kGetStreamFormat = 0x80872408;
inline constexpr uint32_t kGetChannels = 0x8087240C;
inline constexpr uint32_t kSetSampleRate = 0x80872440;
inline constexpr uint32_t kGetBufferSettings = 0x80872444;
inline constexpr uint32_t kSetBufferSettings = 0x80872448;
inline constexpr uint32_t kGetNotification = 0x80872450;
inline constexpr uint32_t kGetStatus = 0x80872454;
inline constexpr uint32_t kResetErrors = 0x80872458;
inline constexpr uint32_t kLockBuffer = 0x80872480;
inline constexpr uint32_t kUnlockBuffer = 0x80872484;
} // namespace StreamCode

namespace StreamState {
inline constexpr uint32_t kStopped = 0;
inline constexpr uint32_t kStarting = 1;
inline constexpr uint32_t kRunning = 2;
inline constexpr uint32_t kStoppingOrFailed = 4;
} // namespace StreamState

namespace StreamNotification {
inline constexpr uint32_t kBufferSize = 2;
inline constexpr uint32_t kReset = 255;
} // namespace StreamNotification

struct StreamSettings {
    uint32_t sampleRate = 48000;
    uint32_t format = DeviceFormat::kNone;
    uint32_t inputChannels = 0;
    uint32_t outputChannels = 0;
};

// The buffer settings: preset index (-1 = a custom size), buffer size in frames, USB buffer length in ms.
struct AudioFormatSettings {
    int32_t presetIndex = 4;
    uint32_t bufferSize = 128;
    uint32_t usbBufferMs = 1;

    // The presets of a rate: 32 ... 4096 frames up to 48000 Hz, the list from 64 up to 96000 Hz, from 128 above.
    static std::span<const uint32_t> presets(uint32_t rate);
    // Applies index for the rate (bufferSize is the size kept for index -1). False for a rate without presets (the
    // size becomes 1024), a USB buffer length above 4 or an index below -1.
    static bool set(AudioFormatSettings& settings, int32_t index, uint32_t rate, uint32_t usbBufferMs);
    bool isValid() const;
    bool operator==(const AudioFormatSettings&) const = default;
};

// The packet sizes of isochronous requests.
class IsocUSBRequestQueue {
public:
    // Every packet has the maximum packet size (input and feedback requests).
    static void formatRequest(std::span<IsoPacket> packets, uint32_t maximumPacketSize);
    // Output without input: per packet the accumulator gains the 16.16 rate (samples per microframe); its integer
    // part is the packet's frame count and is removed.
    static void formatRequestWithFeedback(std::span<IsoPacket> packets, uint32_t frameBytes, uint32_t rate,
                                          uint32_t& accumulator);
    // Output for a completed input request: the input's packet lengths converted to the output channels, their
    // frames spread evenly over the packets (at least one each), the remainder in the last.
    static void formatRequestWithLayout(std::span<IsoPacket> packets, std::span<const IsoPacket> input,
                                        uint32_t outputChannels, uint32_t inputChannels, uint32_t frameBytes);
};

// A streaming client: kind 1 a user-mode client (one per handle), kind 2 the kernel client.
struct KSClient {
    enum class Kind { User = 1, Kernel = 2 };

    Kind kind = Kind::User;
    AudioBuffer inBuffer;
    AudioBuffer outBuffer;
    FileObject* fileObject = nullptr;
    Platform::SignalEvent notificationEvent;
    Platform::SignalEvent dataEvent;
    Platform::SharedMapping mapping; // the locked shared buffer
    SharedAudioBuffer shared;
    bool active = false;
    std::atomic<uint32_t> pendingNotification{0};
    uint32_t inputFill = 0;
    uint32_t nextOutputPeriod = 0;
};

class USBAudioDevice : public USBDFUDevice {
public:
    explicit USBAudioDevice(const DriverBuild& build);
    ~USBAudioDevice() override;

    NTSTATUS deviceD0Entry(PowerState previous) override;
    NTSTATUS deviceD0Exit(PowerState target) override;
    NTSTATUS selfManagedIoSuspend() override;
    NTSTATUS selfManagedIoRestart() override;
    void ioDeviceControl(IoQueue& queue, const RequestPtr& request, size_t outputLength, size_t inputLength,
                         uint32_t code) override;
    void onFileCleanup(FileObject& fileObject) override;

    // Slots 20-22.
    virtual NTSTATUS startAudioStreamingOnDevice(const StreamSettings& settings) = 0;
    virtual NTSTATUS stopAudioStreamingOnDevice() = 0;
    virtual bool processKernelClient(const int32_t* inBuffer, int32_t* outBuffer, uint32_t sampleRate,
                                     uint32_t frames) = 0;

    NTSTATUS startAudioStreaming(uint32_t rate);
    NTSTATUS stopAudioStreaming(bool deactivateClients);

    uint32_t streamState() const { return m_state.load(); }
    StreamSettings streamSettings() const;
    AudioFormatSettings bufferSettings() const;
    uint32_t registeredClients() const;
    uint32_t activeClients() const;
    // The settings key the registry values go to: "Drivers\<build>\<serial>" of the machine hive.
    std::string registryKeyPath() const;

protected:
    // Waits for the streaming requests, writes the registry and frees every client (release hardware).
    void releaseStreaming();
    // The kernel client: registers or re-activates it for a non-zero rate, unregisters it for 0.
    NTSTATUS setKernelClient(uint32_t rate);

    StreamSettings m_streamSettings;

private:
    bool servesStreaming() const;
    bool handleStreamingControl(const RequestPtr& request, uint32_t code);
    void ioctlRegisterClient(const RequestPtr& request);
    void ioctlSetSampleRate(const RequestPtr& request);
    void ioctlSetBufferSettings(const RequestPtr& request);
    void ioctlGetNotification(const RequestPtr& request);
    void ioctlGetStatus(const RequestPtr& request);
    void ioctlResetErrors(const RequestPtr& request);
    void ioctlLockBuffer(const RequestPtr& request);
    void ioctlUnlockBuffer(const RequestPtr& request);
    void writeStreamFormat(std::span<uint8_t> output) const;

    void unregisterUserClient(FileObject* fileObject);
    // Under the client lock.
    KSClient* findUserClient(FileObject* fileObject);
    void resetClient(KSClient& client);
    void deactivateClient(KSClient& client);
    void notifyClients(uint32_t code);
    void resetErrorCounters(uint32_t which);
    void writeRegistrySettings();

    AudioFormatSettings m_bufferSettings;
    bool m_outputEnabled = false;
    mutable std::mutex m_clientLock; // the client list, the settings and the suspended flag
    std::list<std::unique_ptr<KSClient>> m_clients;
    uint32_t m_registeredClients = 0;
    uint32_t m_activeClients = 0;
    std::atomic<uint32_t> m_state{StreamState::kStopped};
    std::atomic<bool> m_errorFlag{false};
    bool m_suspended = false;
    std::atomic<uint32_t> m_inputErrors{0};
    std::atomic<uint32_t> m_outputErrors{0};
    std::atomic<uint32_t> m_streamErrors{0};
    std::atomic<uint32_t> m_clientOverruns{0};
    uint32_t m_feedbackRate = 0;
    uint32_t m_feedbackAccumulator = 0;
    AudioBuffer m_mixBuffer;
};

} // namespace OV::Drivers
