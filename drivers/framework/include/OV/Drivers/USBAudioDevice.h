#pragma once

// The streaming layer of the class chain: stream settings (sample rate, buffer presets, USB buffer length) and
// their registry values, streaming clients (user-mode clients sharing a buffer with the driver, and the kernel
// client of the MIDI child), notifications, the stream state and the status I/O controls of the 0x8087 family; and
// the engine of a running stream: pools of isochronous requests on up to three pipes (audio in, audio out,
// feedback), the clients' audio moved between the requests and their rings, and the recovery from stream errors.
//
// A device class sets the device format, the channel counts, the output flag and the pipes (setStreamingPipes).
// The keyboards set none and refuse startAudioStreamingOnDevice, so on them a stream never starts.

#include "OV/Drivers/AudioBuffer.h"
#include "OV/Drivers/IsocUSBRequestQueue.h"
#include "OV/Drivers/USBAudioFormat.h"
#include "OV/Drivers/USBDFUDevice.h"
#include "platform/handles/PassedHandles.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

namespace OV::Platform {
class OneShotTimer;
class TaskThread;
} // namespace OV::Platform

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

    // Requests of each pool: 7 input, 8 output and 2 feedback requests are queued at the start.
    static constexpr uint32_t kInputRequests = 8;
    static constexpr uint32_t kOutputRequests = 16;
    static constexpr uint32_t kFeedbackRequests = 4;
    static constexpr uint32_t kRecoveryIntervalMs = 100;
    static constexpr uint32_t kRecoveryTries = 20;

    struct ErrorCounters {
        uint32_t input = 0;
        uint32_t output = 0;
        uint32_t stream = 0;
        uint32_t clientOverruns = 0;
    };
    ErrorCounters errorCounters() const;
    bool errorPending() const { return m_errorFlag.load(); }
    // Samples per microframe, 16.16.
    uint32_t feedbackRate() const { return m_feedbackRate.load(); }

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
    // The device class's streaming pipes (each optional) and whether output runs on its own requests, sized by the
    // feedback rate; call at prepare hardware, with the format and channel counts in m_streamSettings.
    NTSTATUS setStreamingPipes(std::optional<UsbPipe> audioIn, std::optional<UsbPipe> audioOut,
                               std::optional<UsbPipe> feedback, bool outputEnabled);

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

    // The engine (USBAudioEngine.cpp).
    Platform::UsbTarget* usbTarget() const { return m_usbDevice.get(); }
    void waitForOutstandingRequests();
    NTSTATUS restartPipe(const std::optional<UsbPipe>& pipe);
    void resetPipes();
    // Under the request lock.
    void queueUSBAudioReadRequests(uint32_t count);
    void queueUSBAudioFeedbackRequests(uint32_t count);
    void queueUSBAudioWriteRequests(uint32_t count, bool fromClients);
    void queueUSBAudioWriteRequestFor(IsoRequest& input, bool fromClients);
    void onUSBAudioReceived(IsoRequest& request);
    void onUSBAudioSent(IsoRequest& request);
    void onUSBAudioFeedback(IsoRequest& request);
    // Counts the error, sets the error flag and state 4 and arms the recovery timer.
    void streamFailed(std::atomic<uint32_t>& counter, uint32_t dueMs);
    // Client processing for one request: the input decoded into every active client, the clients' published
    // output moved, their output encoded into output (either may be null), completed input periods handed on.
    void processClients(const IsoRequestData* input, IsoRequestData* output, uint32_t outputFrames);
    bool processUserClient(KSClient& client, uint32_t channelsOut);
    void processKernelClientRings(KSClient& client, uint32_t frames);
    void deliverInputPeriods(KSClient& client);
    void armRecoveryTimer(uint32_t dueMs, bool freshTries);
    void DispatchUSBAudioPanicRecoveryTimer();
    void recoverStreaming();
    void stopRecovery();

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
    std::atomic<uint32_t> m_feedbackRate{0};
    uint32_t m_feedbackAccumulator = 0; // under the request lock
    AudioBuffer m_mixBuffer;            // under the client lock

    std::mutex m_requestLock; // completion bookkeeping and the sending of requests
    std::optional<UsbPipe> m_audioInPipe;
    std::optional<UsbPipe> m_audioOutPipe;
    std::optional<UsbPipe> m_feedbackPipe;
    IsocUSBRequestQueue m_audioInQueue;
    IsocUSBRequestQueue m_audioOutQueue;
    IsocUSBRequestQueue m_feedbackQueue;
    std::atomic<uint32_t> m_inputCompletions{0};
    std::atomic<uint32_t> m_outputCompletions{0};
    std::atomic<uint32_t> m_feedbackCompletions{0};
    uint32_t m_nextInputFrame = 0; // under the request lock
    uint32_t m_startFrame = 0;
    uint32_t m_usbBufferMs = 1; // of the running stream
    uint32_t m_streamFormat = DeviceFormat::kNone;
    uint32_t m_inputChannels = 0;
    uint32_t m_outputChannels = 0;
    std::vector<int32_t> m_kernelIn; // interleaved frames for the kernel client, under the client lock
    std::vector<int32_t> m_kernelOut;

    std::mutex m_recoveryLock; // making the timer and the work-item thread
    std::unique_ptr<Platform::OneShotTimer> m_recoveryTimer;
    std::unique_ptr<Platform::TaskThread> m_workItems;
    std::atomic<uint32_t> m_recoveryTries{0};
};

} // namespace OV::Drivers
