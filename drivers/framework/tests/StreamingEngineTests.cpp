// The streaming engine on the simulated audio interface: every device format at 2 and 16 channels through a
// user-mode client, the feedback rate in the output's packet sizes, failures and their recovery, a client that falls
// behind, the last client leaving, the kernel client, and suspend and restart.

#include "OV/TestSupport/DriverTestSupport.h"
#include "OV/TestSupport/StreamingTestDevice.h"
#include "OV/TestSupport/WaitTestSupport.h"

#include <chrono>

namespace OV::Drivers::Testing {
namespace {

using namespace std::chrono_literals;
using Platform::UsbStatus;
using TestSupport::waitUntil;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kRate = 48000;
constexpr uint32_t kBufferSize = 128;                                      // preset 4, the default
constexpr uint32_t kInputPrefill = kBufferSize - 1 + (kRate + 500) / 8000; // the first period's fill + 1 microframe
constexpr uint32_t kOutputPrefill = (kRate * 2 + 500) / 1000;              // 2 ms
constexpr uint32_t kFramesPerMs = kRate / 1000;
constexpr uint32_t kSilentRequests = 32;

class StreamingEngine : public ::testing::Test {
protected:
    void plug(const StreamingDeviceConfig& config, uint32_t feedbackRate = kRate * 65536 / 8000) {
        m_config = config;
        const DriverBuild& build = ovpdsm2usbBuild();
        m_host = std::make_unique<DriverHost>(
            build, [&build, config] { return std::make_unique<StreamingTestDriver>(build, config); });
        m_usb = makeSimulatedKeyboard(build, streamingConfiguration(), "SIMSTREAM");
        m_usb->setIsoInput(kIsoInEndpoint, streamingInput(config.format, config.inputChannels, kRate));
        m_usb->setIsoFeedback(kIsoFeedbackEndpoint, feedbackRate);
        // The bus waits for the clients: a loaded machine slows the stream down but never makes a client late.
        m_usb->setFrameGate([this] {
            std::lock_guard lock(m_gateMutex);
            return std::all_of(m_gated.begin(), m_gated.end(), [](StreamingClient* c) { return c->caughtUp(); });
        });
        NTSTATUS status = NtStatus::kSuccess;
        m_device = m_host->plug(m_usb, &status);
        ASSERT_TRUE(m_device) << std::hex << status;
        m_handle = m_device->open();
        ASSERT_TRUE(m_handle);
    }
    void TearDown() override {
        {
            std::lock_guard lock(m_gateMutex);
            m_gated.clear();
        }
        m_clients.clear();
        m_handles.clear();
        m_handle.reset();
        m_device.reset();
        m_host.reset();
    }

    StreamingTestDevice& device() { return *dynamic_cast<StreamingTestDevice*>(m_device->device()); }

    // A client on handle (the fixture's own when null) with its buffer locked; the bus waits for it.
    StreamingClient& startClient(HostHandle* handle = nullptr) {
        handle = handle != nullptr ? handle : m_handle.get();
        m_clients.push_back(
            std::make_unique<StreamingClient>(*handle, kBufferSize, m_config.inputChannels, m_config.outputChannels));
        StreamingClient& client = *m_clients.back();
        EXPECT_EQ(client.registerEvents(), NtStatus::kSuccess);
        {
            std::lock_guard lock(m_gateMutex);
            m_gated.push_back(&client);
        }
        EXPECT_EQ(client.lock(), NtStatus::kSuccess);
        return client;
    }

    std::vector<uint32_t> status() {
        const HostAnswer answer = m_handle->ioControl(StreamCode::kGetStatus, {}, 28);
        std::vector<uint32_t> fields;
        for (size_t i = 0; i + 4 <= answer.output.size(); i += 4) {
            fields.push_back(Platform::loadLE32(&answer.output[i]));
        }
        return fields;
    }
    uint32_t notification() {
        return Platform::loadLE32(m_handle->ioControl(StreamCode::kGetNotification, {}, 4).output.data());
    }
    size_t recordedFrames() {
        const DeviceFormatLayout layout(m_config.format, m_config.outputChannels, false);
        return m_usb->isoOutput(kIsoOutEndpoint).bytes.size() / layout.frameBytes();
    }
    bool nothingInFlight() {
        return m_usb->isoInFlight(kIsoInEndpoint) == 0 && m_usb->isoInFlight(kIsoOutEndpoint) == 0 &&
               m_usb->isoInFlight(kIsoFeedbackEndpoint) == 0;
    }

    StreamingDeviceConfig m_config;
    std::unique_ptr<DriverHost> m_host;
    std::shared_ptr<SimulatedUsbDevice> m_usb;
    std::shared_ptr<HostDevice> m_device;
    std::unique_ptr<HostHandle> m_handle;
    std::vector<std::unique_ptr<HostHandle>> m_handles;
    std::vector<std::unique_ptr<StreamingClient>> m_clients;
    std::mutex m_gateMutex;
    std::vector<StreamingClient*> m_gated;
};

// The client receives the device's signal sample for sample after the first period's fill and one microframe of
// silence; the device's output endpoint records the client's signal after 32 silent requests and 2 ms of silence.
TEST_F(StreamingEngine, EveryFormatCarriesTheSignalBothWays) {
    struct Case {
        uint32_t format;
        uint32_t channels;
    };
    const Case cases[] = {{DeviceFormat::kPCM24, 2},       {DeviceFormat::kPCM24, 16},
                          {DeviceFormat::kPCM24Packed, 2}, {DeviceFormat::kPCM24Packed, 16},
                          {DeviceFormat::kVobex0, 2},      {DeviceFormat::kVobex0, 16},
                          {DeviceFormat::kVobex2, 2},      {DeviceFormat::kVobex2, 16},
                          {DeviceFormat::kVobex3, 2},      {DeviceFormat::kVobex3, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << ", " << c.channels << " channels");
        StreamingDeviceConfig config;
        config.format = c.format;
        config.inputChannels = c.channels;
        config.outputChannels = c.channels;
        plug(config);
        StreamingClient& client = startClient();
        EXPECT_EQ(device().streamState(), StreamState::kRunning);
        constexpr size_t kPeriods = 6;
        const size_t outputWanted = kSilentRequests * kFramesPerMs + kOutputPrefill + kPeriods * kBufferSize;
        ASSERT_TRUE(waitUntil(
            [&] {
                return client.receivedFrames() >= kInputPrefill + kPeriods * kBufferSize &&
                       recordedFrames() >= outputWanted;
            },
            20s));
        client.stop();

        const auto received = client.received();
        for (size_t k = 0; k < kInputPrefill; ++k) {
            ASSERT_EQ(received[k], std::vector<int32_t>(c.channels, 0)) << "input frame " << k;
        }
        // The vendor layouts 0 and 2 begin each request inside a frame: the first frame after the silence has
        // only its odd channels whole.
        const uint64_t first = streamingFrameOf(received[kInputPrefill][1]);
        const bool partial = c.format == DeviceFormat::kVobex0 || c.format == DeviceFormat::kVobex2;
        for (size_t k = kInputPrefill + (partial ? 1 : 0); k < received.size(); ++k) {
            for (uint32_t ch = 0; ch < c.channels; ++ch) {
                ASSERT_EQ(received[k][ch], streamingSample(first + k - kInputPrefill, ch))
                    << "input frame " << k << " channel " << ch;
            }
        }

        const DeviceFormatLayout layout(c.format, c.channels, false);
        const auto recorded = layout.frames(m_usb->isoOutput(kIsoOutEndpoint).bytes, c.channels);
        const size_t silent = kSilentRequests * kFramesPerMs + kOutputPrefill;
        ASSERT_GE(recorded.size(), outputWanted);
        for (size_t k = 0; k < silent; ++k) {
            ASSERT_EQ(recorded[k], std::vector<int32_t>(c.channels, 0)) << "output frame " << k;
        }
        for (size_t k = silent; k + 1 < recorded.size(); ++k) { // the last frame may end in the next request
            for (uint32_t ch = 0; ch < c.channels; ++ch) {
                ASSERT_EQ(recorded[k][ch], streamingSample(k - silent, ch))
                    << "output frame " << k << " channel " << ch;
            }
        }
        const auto errors = device().errorCounters();
        EXPECT_EQ(errors.input + errors.output + errors.stream + errors.clientOverruns, 0u);
        EXPECT_EQ(m_usb->isoCounters(kIsoInEndpoint).late + m_usb->isoCounters(kIsoOutEndpoint).late, 0u);
        TearDown();
    }
}

// Input requests follow each other by the USB buffer length from 100 frames on; an output request goes out for its
// input's frames plus the buffer length and 2.
TEST_F(StreamingEngine, RequestsTakeTheirFrames) {
    plug({});
    ASSERT_EQ(m_handle->ioControl(StreamCode::kSetBufferSettings, le32Words({4, 0, 2})).status, NtStatus::kSuccess);
    const uint32_t before = *m_usb->currentFrameNumber();
    StreamingClient& client = startClient();
    ASSERT_TRUE(waitUntil([&] { return m_usb->isoOutput(kIsoOutEndpoint).startFrames.size() >= 10; }, 20s));
    client.stop();
    // One picture of the output endpoint, then the input's, which leads it: requests may still complete after the
    // stop, between two readings.
    const auto output = m_usb->isoOutput(kIsoOutEndpoint);
    const auto& frames = output.startFrames;
    const auto inputs = m_usb->isoOutput(kIsoInEndpoint).startFrames;
    ASSERT_GE(inputs.size(), frames.size());
    EXPECT_GE(inputs[0], before + 100);
    for (size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(inputs[i] - inputs[i - 1], 2u);
        EXPECT_EQ(frames[i], inputs[i] + 2 + 2) << "the input's frames, then 2";
    }
    EXPECT_EQ(frames[0], inputs[0] + 2 + 2);
    EXPECT_EQ(output.packetLengths.size(), frames.size() * 16) << "2 ms of microframe packets a request";
}

// With the output on its own requests, each packet carries the frames the 16.16 feedback rate gives: 6.5 frames a
// microframe alternate 6 and 7.
TEST_F(StreamingEngine, TheFeedbackRateSizesTheOutput) {
    StreamingDeviceConfig config;
    config.outputEnabled = true;
    plug(config, 0x68000);
    StreamingClient& client = startClient();
    ASSERT_TRUE(waitUntil([&] { return m_usb->isoOutput(kIsoOutEndpoint).packetLengths.size() >= 60 * 8; }, 20s));
    client.stop();
    EXPECT_EQ(device().feedbackRate(), 0x68000u);
    const auto lengths = m_usb->isoOutput(kIsoOutEndpoint).packetLengths;
    EXPECT_EQ(lengths.front(), 6u * 8) << "the nominal rate until the first feedback";
    const uint32_t frameBytes = 2 * 4;
    std::vector<uint32_t> tail(lengths.end() - 32, lengths.end());
    uint32_t frames = 0;
    for (size_t i = 0; i < tail.size(); ++i) {
        ASSERT_TRUE(tail[i] == 6 * frameBytes || tail[i] == 7 * frameBytes) << tail[i];
        if (i > 0) {
            EXPECT_NE(tail[i], tail[i - 1]);
        }
        frames += tail[i] / frameBytes;
    }
    EXPECT_EQ(frames, 32u * 13 / 2);
}

// A device rate beyond a packet's room is held to what a packet takes.
TEST(IsochronousPackets, AFeedbackRateNeverOverfillsAPacket) {
    std::vector<IsoPacket> packets(8);
    uint32_t accumulator = 0;
    IsocUSBRequestQueue::formatRequestWithFeedback(packets, 64, 0x3FFFFF, accumulator, 1024);
    for (const IsoPacket& packet : packets) {
        EXPECT_EQ(packet.length, 1024u);
    }
    std::vector<IsoPacket> input(8, IsoPacket{0, 1020, 0});
    std::vector<IsoPacket> output(8);
    IsocUSBRequestQueue::formatRequestWithLayout(output, input, 16, 2, 64, 1024);
    for (const IsoPacket& packet : output) {
        EXPECT_LE(packet.length, 1024u);
    }
}

// A failed request stops the stream with an error; 100 ms later the recovery timer restarts it, and the client
// goes on receiving.
TEST_F(StreamingEngine, AFailedRequestIsRecovered) {
    plug({});
    StreamingClient& client = startClient();
    ASSERT_TRUE(waitUntil([&] { return client.receivedFrames() >= 4 * kBufferSize; }, 20s));
    m_usb->failIsoTransfers(kIsoInEndpoint, UsbStatus::Stall);
    ASSERT_TRUE(waitUntil([&] { return device().errorCounters().input == 1; }, 20s));
    ASSERT_TRUE(
        waitUntil([&] { return device().starts() == 2 && device().streamState() == StreamState::kRunning; }, 20s));
    EXPECT_FALSE(device().errorPending());
    const size_t frames = client.receivedFrames();
    EXPECT_TRUE(waitUntil([&] { return client.receivedFrames() > frames + 2 * kBufferSize; }, 20s));
    EXPECT_EQ(status()[1], 1u) << "streaming";
}

// The first request of a stream may miss its frame; any other failure is an error.
TEST_F(StreamingEngine, OnlyTheFirstRequestMayMissItsFrame) {
    struct Case {
        UsbStatus status;
        uint32_t errors;
    };
    for (const Case& c : {Case{UsbStatus::BadStartFrame, 0}, Case{UsbStatus::Timeout, 1}}) {
        plug({});
        m_usb->failIsoTransfers(kIsoInEndpoint, c.status);
        StreamingClient& client = startClient();
        ASSERT_TRUE(waitUntil([&] { return client.receivedFrames() >= 2 * kBufferSize; }, 20s));
        EXPECT_EQ(device().errorCounters().input, c.errors) << int(c.status);
        EXPECT_EQ(device().starts(), 1 + c.errors);
        TearDown();
    }
}

// A device that stops completing output runs the engine out of output requests; the recovery timer waits for the
// requests 20 times, 100 ms apart, and then leaves the stream stopped.
TEST_F(StreamingEngine, TwentyFailedTriesLeaveTheStreamStopped) {
    plug({});
    ScopedDebugCapture capture;
    StreamingClient& client = startClient();
    ASSERT_TRUE(waitUntil([&] { return client.receivedFrames() >= kBufferSize; }, 20s));
    m_usb->holdIsoTransfers(kIsoOutEndpoint, true);
    ASSERT_TRUE(waitUntil([&] { return device().errorPending(); }, 20s));
    EXPECT_TRUE(capture.contains("USBAudioDevice::queueUSBAudioWriteRequestFor: out of output requests"));
    EXPECT_EQ(status()[1], 2u) << "error";
    const auto failedAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitUntil([&] { return device().streamState() == StreamState::kStopped; }, 20s));
    EXPECT_GE(std::chrono::steady_clock::now() - failedAt, 1900ms);
    EXPECT_EQ(device().starts(), 1u);
    // A reset of the errors with bit 8 tries again; with the device completing again, the stream comes back.
    m_usb->holdIsoTransfers(kIsoOutEndpoint, false);
    EXPECT_EQ(m_handle->ioControl(StreamCode::kResetErrors, le32(0x100)).status, NtStatus::kSuccess);
    ASSERT_TRUE(waitUntil([&] { return device().streamState() == StreamState::kRunning; }, 20s));
    EXPECT_EQ(device().starts(), 2u);
}

// A client that stops answering its periods falls behind: each period it misses counts an overrun.
TEST_F(StreamingEngine, AClientThatFallsBehindCountsOverruns) {
    plug({});
    StreamingClient& client = startClient();
    ASSERT_TRUE(waitUntil([&] { return client.receivedFrames() >= kBufferSize; }, 20s));
    client.pause(true);
    ASSERT_TRUE(waitUntil([&] { return status()[6] >= 3; }, 20s));
    EXPECT_EQ(device().streamState(), StreamState::kRunning) << "the stream goes on";
    client.pause(false);
    const size_t frames = client.receivedFrames();
    EXPECT_TRUE(waitUntil([&] { return client.receivedFrames() > frames; }, 20s));
}

// Unregistering the last active client stops the stream and takes back every request; settings changed while
// streaming stop it too and tell the clients.
TEST_F(StreamingEngine, TheStreamStopsWithItsLastClientAndWithNewSettings) {
    plug({});
    m_handles.push_back(m_device->open());
    StreamingClient& first = startClient();
    StreamingClient& second = startClient(m_handles.back().get());
    ASSERT_TRUE(waitUntil([&] { return second.receivedFrames() >= 2 * kBufferSize; }, 20s));
    EXPECT_EQ(device().activeClients(), 2u);
    EXPECT_EQ(device().errorCounters().output, 0u) << "two clients mixed";
    EXPECT_EQ(m_handle->ioControl(StreamCode::kUnregisterClient).status, NtStatus::kSuccess);
    EXPECT_EQ(device().streamState(), StreamState::kRunning) << "one client remains";
    const size_t frames = second.receivedFrames();
    EXPECT_TRUE(waitUntil([&] { return second.receivedFrames() > frames; }, 20s));
    first.stop();
    EXPECT_EQ(m_handles.back()->ioControl(StreamCode::kUnregisterClient).status, NtStatus::kSuccess);
    EXPECT_EQ(device().streamState(), StreamState::kStopped);
    EXPECT_TRUE(nothingInFlight());
    TearDown();

    plug({});
    startClient();
    ASSERT_TRUE(waitUntil([&] { return device().streamState() == StreamState::kRunning; }, 20s));
    EXPECT_EQ(m_handle->ioControl(StreamCode::kSetBufferSettings, le32Words({5, 0, 1})).status, NtStatus::kSuccess);
    EXPECT_EQ(device().streamState(), StreamState::kStopped);
    EXPECT_EQ(device().activeClients(), 0u);
    EXPECT_TRUE(nothingInFlight());
    EXPECT_EQ(m_handle->ioControl(StreamCode::kSetBufferSettings, le32Words({5, 0, 2})).status, NtStatus::kSuccess);
    EXPECT_EQ(notification(), 255u) << "2, then 255";
}

// Suspend stops the stream and takes back its requests; restart starts it again for the active client.
TEST_F(StreamingEngine, SuspendAndRestart) {
    plug({});
    StreamingClient& client = startClient();
    ASSERT_TRUE(waitUntil([&] { return client.receivedFrames() >= kBufferSize; }, 20s));
    EXPECT_EQ(m_device->suspend(), NtStatus::kSuccess);
    EXPECT_EQ(device().streamState(), StreamState::kStopped);
    EXPECT_TRUE(nothingInFlight());
    EXPECT_EQ(m_device->restart(), NtStatus::kSuccess);
    EXPECT_EQ(device().streamState(), StreamState::kRunning);
    const size_t frames = client.receivedFrames();
    EXPECT_TRUE(waitUntil([&] { return client.receivedFrames() > frames + kBufferSize; }, 20s));
}

// The kernel client starts the stream alone and plays its input back to the device.
TEST_F(StreamingEngine, TheKernelClientStreams) {
    plug({});
    EXPECT_EQ(device().registerKernelClient(kRate), NtStatus::kSuccess);
    EXPECT_EQ(device().streamState(), StreamState::kRunning);
    // The output ring's 2 ms, then the input ring's microframe of silence played back.
    const size_t silent = kSilentRequests * kFramesPerMs + kOutputPrefill + (kRate + 500) / 8000;
    ASSERT_TRUE(waitUntil([&] { return recordedFrames() >= silent + 4 * kFramesPerMs; }, 20s));
    EXPECT_GT(device().kernelFrames(), 0u);
    const DeviceFormatLayout layout(m_config.format, 2, false);
    const auto recorded = layout.frames(m_usb->isoOutput(kIsoOutEndpoint).bytes, 2);
    const uint64_t first = streamingFrameOf(recorded[silent][0]);
    for (size_t k = silent; k < recorded.size(); ++k) {
        ASSERT_EQ(recorded[k][1], streamingSample(first + k - silent, 1)) << k;
    }
    EXPECT_EQ(device().registerKernelClient(0), NtStatus::kSuccess);
}

// A device class whose device refuses the start leaves the stream stopped, with only a debug message.
TEST_F(StreamingEngine, ARefusedStartLeavesTheStreamStopped) {
    StreamingDeviceConfig config;
    config.startStatus = NtStatus::kInvalidDeviceRequest;
    plug(config);
    ScopedDebugCapture capture;
    startClient();
    EXPECT_EQ(device().streamState(), StreamState::kStopped);
    EXPECT_TRUE(capture.contains("USBAudioDevice::startAudioStreaming: startAudioStreamingOnDevice() failed"));
    EXPECT_TRUE(nothingInFlight());
}

} // namespace
} // namespace OV::Drivers::Testing
