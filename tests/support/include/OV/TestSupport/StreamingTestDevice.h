/*
 * Simulates both ends of an isochronous audio interface, so that a test can follow a known signal
 * through the driver. streamingSample puts frame and channel into each value, streamingInput sends
 * that signal from the device's input endpoint in the layout of one format, and DeviceFormatLayout
 * also turns the bytes an output endpoint received back into samples. On the host side
 * StreamingClient shares a buffer with the driver and answers completed periods from its own
 * thread, with the counters in the buffer's header as the hand-over. A client calls registerEvents
 * before lock, because the thread started by lock waits on an event made there.
 */
#pragma once

// A streaming device class for the tests and the benchmark (no product uses it): an audio interface with an
// isochronous input (0x82), output (0x02) and feedback (0x83) endpoint, in one of the five device formats with the
// channel counts a test chooses; the device's side of each format (what its input endpoint sends, what its output
// endpoint's bytes mean); and a user-mode streaming client with its shared buffer, events and thread.

#include "OV/Drivers/DriverHost.h"
#include "OV/Drivers/SimulatedKeyboard.h"
#include "OV/Drivers/USBAudioDevice.h"
#include "platform/devices/LittleEndian.h"
#include "platform/handles/PassedHandles.h"
#include "platform/threads/OwnedThread.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>

namespace OV::Drivers::Testing {

inline constexpr uint8_t kIsoInEndpoint = 0x82;
inline constexpr uint8_t kIsoOutEndpoint = 0x02;
inline constexpr uint8_t kIsoFeedbackEndpoint = 0x83;
inline constexpr uint16_t kIsoMaxPacket = 1024;

struct StreamingDeviceConfig {
    uint32_t format = DeviceFormat::kPCM24;
    uint32_t inputChannels = 2;
    uint32_t outputChannels = 2;
    // Passed on to setStreamingPipes together with the three pipes.
    bool outputEnabled = false; // output on its own requests, sized by the feedback rate
    // What startAudioStreamingOnDevice answers; a failure status here plays a device that refuses
    // to start.
    NTSTATUS startStatus = NtStatus::kSuccess;
};

// Audio Control (no endpoints), then one streaming interface with the three isochronous endpoints.
inline std::vector<uint8_t> streamingConfiguration() {
    // Bytes 2 and 3 hold the total length, which is known only once all descriptors are added, so
    // they start as 0 and are patched at the end: 9 + 9 + 9 + 3 x 7 = 48 gives 48 and 0. A
    // descriptor added later must go in before that patch.
    std::vector<uint8_t> bytes = {9, 2, 0, 0, 2, 1, 0, 0x80, 50};
    const auto add = [&](std::initializer_list<uint8_t> values) {
        for (const uint8_t value : values) {
            bytes.push_back(value);
        }
    };
    add({9, 4, 0, 0, 0, 1, 1, 0, 0});
    add({9, 4, 1, 0, 3, 1, 2, 0, 0});
    // The packet size goes in low byte first: 1024 becomes 0, 4.
    add({7, 5, kIsoInEndpoint, 0x05, uint8_t(kIsoMaxPacket), uint8_t(kIsoMaxPacket >> 8), 1});
    add({7, 5, kIsoOutEndpoint, 0x05, uint8_t(kIsoMaxPacket), uint8_t(kIsoMaxPacket >> 8), 1});
    add({7, 5, kIsoFeedbackEndpoint, 0x11, 4, 0, 4});
    bytes[2] = uint8_t(bytes.size());
    bytes[3] = uint8_t(bytes.size() >> 8);
    return bytes;
}

// The start and frame counts are atomics, so a test can read them while streaming runs on other
// threads.
class StreamingTestDevice : public USBAudioDevice {
public:
    StreamingTestDevice(const DriverBuild& build, const StreamingDeviceConfig& config)
        : USBAudioDevice(build), m_config(config) {}
    ~StreamingTestDevice() override = default;

    std::string deviceInterfaceGuid() const override { return std::string(m_build.interfaceGuid); }

    NTSTATUS prepareHardware() override {
        // The call names USBDFUDevice, not the direct base USBAudioDevice, so an override in the
        // direct base would not run; releaseHardware does the same, which keeps the two in step.
        const NTSTATUS status = USBDFUDevice::prepareHardware();
        if (!ntSuccess(status)) {
            return status;
        }
        // The configuration is selected before its pipes are looked up below.
        selectConfig(Selection::MultipleInterfaces);
        m_streamSettings.format = m_config.format;
        m_streamSettings.inputChannels = m_config.inputChannels;
        m_streamSettings.outputChannels = m_config.outputChannels;
        std::optional<UsbPipe> in;
        std::optional<UsbPipe> out;
        std::optional<UsbPipe> feedback;
        // Interface 1 is the streaming interface of streamingConfiguration. Pipes are told apart
        // by endpoint address, not by position, and an endpoint that is not found is passed on as
        // an empty optional.
        for (const UsbPipe& pipe : configuredPipes(1)) {
            if (pipe.endpointAddress == kIsoInEndpoint) {
                in = pipe;
            } else if (pipe.endpointAddress == kIsoOutEndpoint) {
                out = pipe;
            } else if (pipe.endpointAddress == kIsoFeedbackEndpoint) {
                feedback = pipe;
            }
        }
        return setStreamingPipes(in, out, feedback, m_config.outputEnabled);
    }
    NTSTATUS releaseHardware() override {
        // Streaming is released first, while the hardware under it is still held; this is the
        // reverse of the order in prepareHardware.
        releaseStreaming();
        return USBDFUDevice::releaseHardware();
    }
    NTSTATUS startAudioStreamingOnDevice(const StreamSettings&) override {
        // Counted before the configured status is returned, so starts() includes refused starts.
        m_starts.fetch_add(1);
        return m_config.startStatus;
    }
    NTSTATUS stopAudioStreamingOnDevice() override { return NtStatus::kSuccess; }
    // The kernel client plays its input back.
    bool processKernelClient(const int32_t* in, int32_t* out, uint32_t, uint32_t frames) override {
        // Both buffers are interleaved, each with its own channel count as stride. With 2 inputs
        // and 4 outputs, frame 3 channel 1 copies in[7] to out[13], and output channels 2 and 3
        // keep what the caller left in them.
        const uint32_t channels = std::min(m_config.inputChannels, m_config.outputChannels);
        for (uint32_t f = 0; f < frames; ++f) {
            for (uint32_t c = 0; c < channels; ++c) {
                out[f * m_config.outputChannels + c] = in[f * m_config.inputChannels + c];
            }
        }
        m_kernelFrames.fetch_add(frames);
        return true;
    }
    NTSTATUS registerKernelClient(uint32_t rate) { return setKernelClient(rate); }

    uint32_t starts() const { return m_starts.load(); }
    uint64_t kernelFrames() const { return m_kernelFrames.load(); }

private:
    const StreamingDeviceConfig m_config;
    std::atomic<uint32_t> m_starts{0};
    std::atomic<uint64_t> m_kernelFrames{0};
};

// Each device made here gets a copy of the configuration, but the build is held by reference and
// must outlive the driver.
class StreamingTestDriver : public Driver {
public:
    StreamingTestDriver(const DriverBuild& build, const StreamingDeviceConfig& config)
        : m_build(build), m_config(config) {}
    std::unique_ptr<Device> createDevice() override { return std::make_unique<StreamingTestDevice>(m_build, m_config); }

private:
    const DriverBuild& m_build;
    const StreamingDeviceConfig m_config;
};

// The test signal: a 24-bit value that names its frame and channel (never 0).
inline int32_t streamingSample(uint64_t frame, uint32_t channel) {
    // The low four bits carry the channel, so it must stay below 16: channel 16 of frame 0 would
    // give 32, the value of frame 1 channel 0. Frame 0 channel 1 gives 17. From 0x800000 on the
    // value is sign-extended, as a 24-bit sample is: frame 524287 channel 0 gives -8388608.
    const uint32_t value = uint32_t(((frame + 1) * 16 + channel) & 0xFFFFFF);
    return value >= 0x800000 ? int32_t(value) - 0x1000000 : int32_t(value);
}
// The frame a sample of streamingSample names.
inline uint64_t streamingFrameOf(int32_t sample) {
    // Masking to 24 bits undoes the sign extension, and the shift drops the channel: 17 gives 1 -
    // 1 = 0. Only the low 20 bits of frame + 1 survive in a sample, so long streams repeat.
    // Silence (0) wraps to 4294967295 and so is not taken for an early frame.
    return ((uint32_t(sample) & 0xFFFFFF) >> 4) - 1;
}

// The device's side of a format: where each byte of a frame belongs.
class DeviceFormatLayout {
public:
    enum class Role { High, Middle, Low, Zero, Marker };
    // One byte position of a frame: which channel it belongs to and which part of the sample it
    // carries. marker is the constant sent when the role is Marker.
    struct Byte {
        uint32_t channel = 0;
        Role role = Role::Zero;
        uint8_t marker = 0;
    };

    // toHost: the layout of what the device sends (input), else of what it receives (output).
    DeviceFormatLayout(uint32_t format, uint32_t channels, bool toHost) {
        // The last two formats lay a frame out as two halves of c channels each, so they need an
        // even channel count of at least 2.
        const uint32_t c = channels / 2;
        switch (format) {
        case DeviceFormat::kPCM24:
            m_frameBytes = 4 * channels;
            break;
        case DeviceFormat::kPCM24Packed:
            m_frameBytes = 3 * channels;
            break;
        case DeviceFormat::kVobex3:
            m_frameBytes = 4 * channels;
            break;
        case DeviceFormat::kVobex0:
            m_frameBytes = 6 * c;
            // The stream does not begin at a frame boundary but this many bytes into frame 0. With
            // 4 channels to the host, c is 2 and a frame has 12 bytes, so the first byte sent is
            // position 4, the low byte of channel 0, and frame 1 begins at stream byte 8.
            m_streamOffset = toHost ? 2 * c : 4 * c;
            break;
        default:
            m_frameBytes = 8 * c;
            m_streamOffset = toHost ? 3 * c : 5 * c;
            break;
        }
        for (uint32_t p = 0; p < m_frameBytes; ++p) {
            Byte byte;
            if (format == DeviceFormat::kPCM24) {
                constexpr Role roles[] = {Role::Zero, Role::Low, Role::Middle, Role::High};
                byte = {p / 4, roles[p % 4], 0};
            } else if (format == DeviceFormat::kPCM24Packed) {
                constexpr Role roles[] = {Role::Low, Role::Middle, Role::High};
                byte = {p / 3, roles[p % 3], 0};
            } else if (format == DeviceFormat::kVobex3) {
                constexpr Role roles[] = {Role::High, Role::Middle, Role::Low, Role::Marker};
                byte = {p / 4, roles[p % 4], uint8_t(p / 4)};
            } else {
                // Each row holds one byte of c different channels; the first rows carry the even
                // channels, the rest the odd ones. For 4 channels in the three-row format,
                // position 7 is row 3, k 1, half 1: the high byte of channel 3.
                const uint32_t rows = format == DeviceFormat::kVobex0 ? 3 : 4;
                const uint32_t row = p / c;
                const uint32_t k = p % c;
                const uint32_t half = row / rows;
                constexpr Role roles[] = {Role::High, Role::Middle, Role::Low, Role::Marker};
                const uint32_t channel = 2 * k + half;
                // Towards the host the markers of each channel pair are swapped: channel 2 carries
                // 3 and channel 3 carries 2. Towards the device a marker equals its channel.
                const uint8_t marker = uint8_t(toHost ? 2 * k + (half == 0 ? 1 : 0) : channel);
                byte = {channel, roles[row % rows], marker};
            }
            m_bytes.push_back(byte);
        }
    }

    uint32_t frameBytes() const { return m_frameBytes; }

    // The bytes of a stream whose byte 0 is byte `first x frameBytes` of the device's whole stream.
    void produce(std::span<uint8_t> bytes, uint64_t first,
                 const std::function<int32_t(uint64_t, uint32_t)>& sample) const {
        for (size_t j = 0; j < bytes.size(); ++j) {
            // The position follows from the absolute byte number alone, so consecutive calls join
            // without a seam wherever the packets are cut, as long as each starts on a multiple of
            // the frame size.
            const uint64_t at = first * m_frameBytes + j + m_streamOffset;
            const Byte& byte = m_bytes[at % m_frameBytes];
            const int32_t value = sample(at / m_frameBytes, byte.channel);
            bytes[j] = byte.role == Role::High     ? uint8_t(uint32_t(value) >> 16)
                       : byte.role == Role::Middle ? uint8_t(uint32_t(value) >> 8)
                       : byte.role == Role::Low    ? uint8_t(value)
                       : byte.role == Role::Marker ? byte.marker
                                                   : 0;
        }
    }
    // The frames of a received stream, channel by channel (frames[f][c]).
    std::vector<std::vector<int32_t>> frames(std::span<const uint8_t> bytes, uint32_t channels) const {
        std::vector<std::vector<int32_t>> out;
        for (size_t j = 0; j < bytes.size(); ++j) {
            const uint64_t at = j + m_streamOffset;
            const size_t frame = size_t(at / m_frameBytes);
            // The position rises by one per byte and the offset is less than a frame, so one new
            // frame at a time is enough. Missing bytes stay 0: with an offset, frame 0 lacks its
            // leading bytes, and a stream cut mid-frame leaves the last one incomplete.
            if (frame >= out.size()) {
                out.emplace_back(channels, 0);
            }
            const Byte& byte = m_bytes[at % m_frameBytes];
            int32_t& sample = out[frame][byte.channel];
            // Each branch replaces only its own bits, so the three parts may arrive in any order.
            // The high byte also brings the sign: 0xFF sets the upper half to 0xFFFF. Zero and
            // marker bytes are skipped.
            if (byte.role == Role::High) {
                sample = int32_t((uint32_t(sample) & 0xFFFF) | (uint32_t(int32_t(int8_t(bytes[j]))) << 16));
            } else if (byte.role == Role::Middle) {
                sample = int32_t((uint32_t(sample) & ~0xFF00u) | (uint32_t(bytes[j]) << 8));
            } else if (byte.role == Role::Low) {
                sample = int32_t((uint32_t(sample) & ~0xFFu) | bytes[j]);
            }
        }
        return out;
    }

private:
    uint32_t m_frameBytes = 0;
    uint32_t m_streamOffset = 0;
    std::vector<Byte> m_bytes;
};

// The device's input endpoint sending streamingSample in the format.
inline Platform::SimulatedIsoInput streamingInput(uint32_t format, uint32_t channels, uint32_t rate) {
    // The callback shares ownership of the layout, which therefore lives as long as the last copy
    // of the callback.
    auto layout = std::make_shared<DeviceFormatLayout>(format, channels, true);
    Platform::SimulatedIsoInput input;
    input.sampleRate = rate;
    input.frameBytes = layout->frameBytes();
    input.produce = [layout](std::span<uint8_t> bytes, uint64_t first, uint32_t) {
        layout->produce(bytes, first, streamingSample);
    };
    return input;
}

// A user-mode streaming client: registered with its two events, its shared buffer locked, and a thread that takes
// each input period the driver completes and answers it with an output period of streamingSample (counting its
// own output frames). Until paused, it answers every period.
class StreamingClient {
public:
    // The handle is kept by reference and must outlive the client.
    StreamingClient(HostHandle& handle, uint32_t bufferSize, uint32_t inputChannels, uint32_t outputChannels)
        : m_handle(handle), m_bufferSize(bufferSize), m_inputChannels(inputChannels), m_outputChannels(outputChannels),
          m_size(SharedAudioBuffer::totalSize(bufferSize, inputChannels, outputChannels)) {}
    ~StreamingClient() { stop(); }

    NTSTATUS registerEvents() {
        std::vector<Platform::OwnedDescriptor> fds;
        fds.push_back(Platform::createEventDescriptor());
        fds.push_back(Platform::createEventDescriptor());
        // The originals are moved into the request below, so the client keeps duplicates, which
        // refer to the same events.
        m_notification = Platform::OwnedDescriptor::duplicate(fds[0].get());
        m_data = Platform::OwnedDescriptor::duplicate(fds[1].get());
        const std::vector<uint8_t> input = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
        return m_handle.ioControl(StreamCode::kRegisterClient, input, 0, std::move(fds)).status;
    }
    // Makes, fills in and locks the shared buffer; the thread starts first.
    NTSTATUS lock() {
        std::vector<Platform::OwnedDescriptor> fds;
        fds.push_back(Platform::createSharedMemory("streaming", m_size));
        if (m_mapping.map(fds[0].get(), m_size) != Platform::SharedMapping::Result::Mapped) {
            return NtStatus::kUnsuccessful;
        }
        m_shared = SharedAudioBuffer(m_mapping.bytes(), m_bufferSize, m_inputChannels, m_outputChannels);
        m_shared.writeHeader(SharedAudioBuffer::kTotalSizeOffset, uint32_t(m_size));
        m_shared.writeHeader(SharedAudioBuffer::kBufferSizeOffset, m_bufferSize);
        m_shared.writeHeader(SharedAudioBuffer::kInputChannelsOffset, m_inputChannels);
        m_shared.writeHeader(SharedAudioBuffer::kOutputChannelsOffset, m_outputChannels);
        // One bit per channel, all of them on: 2 channels give 3. The shift needs fewer than 32
        // channels.
        m_shared.writeHeader(SharedAudioBuffer::kInputMaskOffset, (1u << m_inputChannels) - 1);
        m_shared.writeHeader(SharedAudioBuffer::kOutputMaskOffset, (1u << m_outputChannels) - 1);
        // The thread uses m_nextPeriod and the mapping without a lock, so both are set before it
        // starts, and a second lock() must come after stop().
        m_nextPeriod = 1;
        m_ready.store(true);
        m_quit.store(false);
        // Started before the request, so the client is already waiting when the driver completes
        // its first period. If the request fails, the thread runs on until stop().
        m_thread.start("ovstreamclient", [this] { run(); });
        std::vector<uint8_t> input(12, 0);
        Platform::storeLE32(input.data(), uint32_t(m_size));
        return m_handle.ioControl(StreamCode::kLockBuffer, input, 0, std::move(fds)).status;
    }
    void stop() {
        m_quit.store(true);
        m_thread.join();
    }
    void pause(bool paused) { m_paused.store(paused); }

    // Every period the driver completed has been answered (the bus clock's gate in the tests).
    bool caughtUp() const {
        // A client that is not set up yet or is paused counts as caught up; otherwise a clock
        // gated on this would stand still for as long as the pause lasts.
        if (!m_ready.load() || m_paused.load()) {
            return true;
        }
        return counter(SharedAudioBuffer::kInputCounterOffset) == counter(SharedAudioBuffer::kOutputCounterOffset);
    }
    // The input received so far, frame by frame.
    std::vector<std::vector<int32_t>> received() const {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    size_t receivedFrames() const {
        std::lock_guard lock(m_mutex);
        return m_received.size();
    }
    int notificationFd() const { return m_notification.get(); }

private:
    uint32_t counter(size_t offset) const {
        // The driver writes these counters too, so they are read atomically; acquire makes the
        // samples written before the counter visible with it.
        auto* word = reinterpret_cast<uint32_t*>(m_mapping.bytes().data() + offset);
        return std::atomic_ref<uint32_t>(*word).load(std::memory_order_acquire);
    }
    void run() {
        while (!m_quit.load()) {
            // The timeout lets the loop notice m_quit and the end of a pause without an event. The
            // counters, not the event, decide what there is to do, so an event taken during a
            // pause loses no period.
            pollfd wait{m_data.get(), POLLIN, 0};
            ::poll(&wait, 1, 10);
            Platform::takeEventCount(m_data.get());
            if (m_paused.load()) {
                continue;
            }
            const uint32_t completed = counter(SharedAudioBuffer::kInputCounterOffset);
            // The signed difference stays right when the counter wraps: 2 against 0xFFFFFFFF is 3
            // ahead. After a reset only the period number starts over; the received frames and the
            // output signal carry on.
            if (int32_t(completed - m_nextPeriod) < 0) {
                m_nextPeriod = 1; // the driver reset the client for a new start: its periods count from 1 again
            }
            // A counter of n means that the periods before n are ready. With completed at 3 and
            // m_nextPeriod at 1, periods 1 and 2 are answered and the output counter ends at 3,
            // which is what caughtUp compares.
            while (int32_t(completed - m_nextPeriod) > 0) {
                answer(m_nextPeriod);
                ++m_nextPeriod;
                auto* word =
                    reinterpret_cast<uint32_t*>(m_mapping.bytes().data() + SharedAudioBuffer::kOutputCounterOffset);
                // Stored only after answer() has written the period, with release order, so a
                // reader that sees the new counter also sees the samples.
                std::atomic_ref<uint32_t>(*word).store(m_nextPeriod, std::memory_order_release);
            }
        }
    }
    void answer(uint32_t period) {
        {
            // Held only while the input is copied; the output blocks and m_outputFrames are not
            // touched by received() or receivedFrames().
            std::lock_guard lock(m_mutex);
            for (uint32_t f = 0; f < m_bufferSize; ++f) {
                std::vector<int32_t> frame(m_inputChannels);
                for (uint32_t c = 0; c < m_inputChannels; ++c) {
                    frame[c] = m_shared.inputBlock(period, c)[f];
                }
                m_received.push_back(std::move(frame));
            }
        }
        for (uint32_t c = 0; c < m_outputChannels; ++c) {
            auto* block = const_cast<int32_t*>(m_shared.outputBlock(period, c));
            for (uint32_t f = 0; f < m_bufferSize; ++f) {
                // The frame number runs on across periods: with 64 frames per period, the second
                // answer starts at frame 64, so a lost or repeated period shows up as a jump in
                // streamingFrameOf.
                block[f] = streamingSample(m_outputFrames + f, c);
            }
        }
        m_outputFrames += m_bufferSize;
    }

    HostHandle& m_handle;
    const uint32_t m_bufferSize;
    const uint32_t m_inputChannels;
    const uint32_t m_outputChannels;
    const uint64_t m_size;
    Platform::OwnedDescriptor m_notification;
    Platform::OwnedDescriptor m_data;
    Platform::SharedMapping m_mapping;
    SharedAudioBuffer m_shared;
    uint32_t m_nextPeriod = 1;
    uint64_t m_outputFrames = 0;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_ready{false}; // the shared buffer is mapped and filled in
    mutable std::mutex m_mutex;
    std::vector<std::vector<int32_t>> m_received;
    // Declared last and so destroyed first, before the mapping, events and mutex that its loop
    // uses.
    Platform::OwnedThread m_thread;
};

} // namespace OV::Drivers::Testing
