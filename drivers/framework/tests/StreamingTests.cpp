// The streaming controls on a keyboard: settings and presets with their registry values, client registration with
// passed event handles, the shared buffer's checks, notifications, the kernel client, status, and the packet sizes
// of isochronous requests.

#include "OV/TestSupport/DriverTestSupport.h"
#include "platform/handles/PassedHandles.h"
#include "platform/settings/SettingsKey.h"

#include <sys/mman.h>
#include <unistd.h>

namespace OV::Drivers::Testing {
namespace {

using Platform::OwnedDescriptor;
using Bytes = std::vector<uint8_t>;

uint32_t word(const HostAnswer& answer, size_t index) {
    return Platform::loadLE32(&answer.output[index * 4]);
}

class StreamingFixture : public KeyboardFixture {
protected:
    void SetUp() override { plug(ovpdsm2usbBuild()); }

    // Registers the handle as a streaming client with two fresh eventfds; the notification event stays readable.
    NTSTATUS registerClient(HostHandle& handle, bool wide = true) {
        std::vector<OwnedDescriptor> fds;
        fds.push_back(Platform::createEventDescriptor());
        fds.push_back(Platform::createEventDescriptor());
        m_notification = OwnedDescriptor::duplicate(fds[0].get());
        const Bytes input =
            wide ? Bytes{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0} : Bytes{0, 0, 0, 0, 1, 0, 0, 0};
        return handle.ioControl(StreamCode::kRegisterClient, input, 0, std::move(fds)).status;
    }
    uint32_t registryValue(const char* name) {
        const auto key = Platform::SettingsKey::open(
            Platform::SettingsHive::Machine, m_device->keyboard()->registryKeyPath(), Platform::SettingsAccess::Read);
        EXPECT_TRUE(key);
        const auto stored =
            key ? key->getValue(name) : OV::GP::Expected<Platform::SettingsValue>(OV::GP::unexpected(key.error()));
        EXPECT_TRUE(stored) << name;
        const Platform::SettingsValue value = stored.value_or(Platform::SettingsValue{});
        EXPECT_EQ(value.type, Platform::SettingsValueType::Number) << name;
        return value.data.size() == 4 ? Platform::loadLE32(value.data.data()) : 0;
    }

    OwnedDescriptor m_notification;
};

TEST_F(StreamingFixture, SampleRateAndBufferSettingsWithTheirRegistryValues) {
    HostAnswer format = call(StreamCode::kGetStreamFormat, {}, 16);
    EXPECT_EQ(format.information, 16u);
    EXPECT_EQ(word(format, 0), 48000u);
    EXPECT_EQ(word(format, 1), 128u);
    EXPECT_EQ(word(format, 3), 144u + 48u) << "3 ms of USB buffer and 1 ms";
    EXPECT_EQ(call(StreamCode::kGetStreamFormat, {}, 15).status, NtStatus::kBufferTooSmall);
    EXPECT_EQ(call(StreamCode::kGetChannels, {}, 32).output, Bytes(32, 0));

    EXPECT_EQ(call(StreamCode::kSetSampleRate, le32(88200)).status, NtStatus::kInvalidParameter)
        << "a preset rate that cannot be set";
    EXPECT_EQ(call(StreamCode::kSetSampleRate, Bytes{0x80, 0xBB, 0}).status, NtStatus::kInvalidParameter);
    format = call(StreamCode::kSetSampleRate, le32(96000), 16);
    EXPECT_EQ(format.status, NtStatus::kSuccess);
    EXPECT_EQ(format.information, 16u);
    EXPECT_EQ(word(format, 0), 96000u);
    EXPECT_EQ(word(format, 1), 256u) << "preset 4 again, from the 96 kHz list";
    EXPECT_EQ(registryValue("Version"), 2u);
    EXPECT_EQ(registryValue("SampleRate"), 96000u);
    EXPECT_EQ(registryValue("BufferSize"), 256u);
    EXPECT_EQ(registryValue("BufferSizePreset"), 4u);

    struct SetCase {
        int32_t index;
        uint32_t size;
        uint32_t ms;
        NTSTATUS status;
        AudioFormatSettings stored;
    };
    const SetCase cases[] = {
        {9, 0, 2, NtStatus::kSuccess, {9, 1526, 2}}, // 1526, not 1536
        {12, 0, 1, NtStatus::kInvalidParameterMix, {9, 1526, 2}},
        {3, 0, 0, NtStatus::kSuccess, {3, 192, 1}}, // 0 ms stores 1
        {3, 0, 5, NtStatus::kInvalidParameter, {3, 192, 1}},
        {-1, 40, 4, NtStatus::kSuccess, {-1, 64, 4}},          // a custom size is raised to the first preset
        {-2, 64, 1, NtStatus::kInvalidParameter, {-1, 64, 4}}, // no preset below -1
    };
    for (const SetCase& c : cases) {
        EXPECT_EQ(call(StreamCode::kSetBufferSettings, le32Words({uint32_t(c.index), c.size, c.ms})).status, c.status)
            << c.index;
        const HostAnswer stored = call(StreamCode::kGetBufferSettings, {}, 12);
        EXPECT_EQ(int32_t(word(stored, 0)), c.stored.presetIndex) << c.index;
        EXPECT_EQ(word(stored, 1), c.stored.bufferSize) << c.index;
        EXPECT_EQ(word(stored, 2), c.stored.usbBufferMs) << c.index;
    }
    EXPECT_EQ(registryValue("BufferSizePreset"), 0xFFFFFFFFu);
    EXPECT_EQ(registryValue("BufferSize"), 64u);
    EXPECT_EQ(registryValue("USBBufferMS"), 4u);
    EXPECT_EQ(call(StreamCode::kSetBufferSettings, le32Words({1, 2})).status, NtStatus::kInvalidParameter);
}

TEST(BufferPresets, EachRateHasItsList) {
    EXPECT_EQ(AudioFormatSettings::presets(44100).size(), 15u);
    EXPECT_EQ(AudioFormatSettings::presets(88200).size(), 13u);
    EXPECT_EQ(AudioFormatSettings::presets(192000).size(), 11u);
    for (const uint32_t rate : {48000u, 96000u, 192000u}) {
        const auto list = AudioFormatSettings::presets(rate);
        EXPECT_NE(std::find(list.begin(), list.end(), 1526u), list.end());
        EXPECT_EQ(std::find(list.begin(), list.end(), 1536u), list.end());
    }
    AudioFormatSettings settings;
    EXPECT_FALSE(AudioFormatSettings::set(settings, 2, 22050, 1));
    EXPECT_EQ(settings.bufferSize, 1024u);
    EXPECT_TRUE(AudioFormatSettings::set(settings, 40, 192000, 1));
    EXPECT_EQ(settings.bufferSize, 4096u) << "clamped to the last preset";
}

TEST_F(StreamingFixture, RegistrationTakesTwoEventsOncePerHandle) {
    EXPECT_EQ(call(StreamCode::kRegisterClient, Bytes(12)).status, NtStatus::kInvalidParameter);
    EXPECT_EQ(call(StreamCode::kRegisterClient, Bytes(16)).status, NtStatus::kInvalidHandle) << "no descriptors";
    std::vector<OwnedDescriptor> notEvents;
    notEvents.push_back(Platform::createSharedMemory("notanevent", 64));
    notEvents.push_back(Platform::createEventDescriptor());
    EXPECT_EQ(m_handle->ioControl(StreamCode::kRegisterClient, Bytes(16), 0, std::move(notEvents)).status,
              NtStatus::kInvalidHandle);
    EXPECT_EQ(registerClient(*m_handle), NtStatus::kSuccess);
    EXPECT_EQ(registerClient(*m_handle), NtStatus::kInvalidDeviceState);
    EXPECT_EQ(m_device->keyboard()->registeredClients(), 1u);

    auto narrow = m_device->open({}, 4);
    EXPECT_EQ(narrow->ioControl(StreamCode::kRegisterClient, Bytes(16)).status, NtStatus::kInvalidParameter)
        << "a 32-bit caller passes 8 bytes";
    EXPECT_EQ(registerClient(*narrow, false), NtStatus::kSuccess);
    HostAnswer status = call(StreamCode::kGetStatus, {}, 28);
    EXPECT_EQ(word(status, 1), 0u) << "not streaming";
    EXPECT_EQ(word(status, 2), 2u);
    narrow.reset(); // the handle's cleanup unregisters it
    EXPECT_EQ(m_device->keyboard()->registeredClients(), 1u);
    EXPECT_EQ(call(StreamCode::kUnregisterClient).status, NtStatus::kSuccess);
    EXPECT_EQ(call(StreamCode::kUnregisterClient).status, NtStatus::kSuccess) << "also without a client";
    EXPECT_EQ(m_device->keyboard()->registeredClients(), 0u);

    ScopedPoolFailure noMemory;
    EXPECT_EQ(registerClient(*m_handle), NtStatus::kInsufficientResources);
}

TEST_F(StreamingFixture, NotificationsCollapseToResetWhenTheyDiffer) {
    EXPECT_EQ(word(call(StreamCode::kGetNotification, {}, 4), 0), 0u) << "no client";
    ASSERT_EQ(registerClient(*m_handle), NtStatus::kSuccess);
    call(StreamCode::kSetBufferSettings, le32Words({5, 0, 1})); // size only: 2
    EXPECT_GT(Platform::takeEventCount(m_notification.get()), 0u);
    call(StreamCode::kSetBufferSettings, le32Words({6, 0, 1}));
    EXPECT_EQ(word(call(StreamCode::kGetNotification, {}, 4), 0), 2u) << "2 then 2";
    EXPECT_EQ(word(call(StreamCode::kGetNotification, {}, 4), 0), 0u) << "read and cleared";
    call(StreamCode::kSetBufferSettings, le32Words({5, 0, 1}));
    call(StreamCode::kSetBufferSettings, le32Words({5, 0, 2})); // the USB buffer length: 255
    EXPECT_EQ(word(call(StreamCode::kGetNotification, {}, 4), 0), 255u) << "2 then 255";
    call(StreamCode::kSetBufferSettings, le32Words({5, 0, 2}));
    EXPECT_EQ(word(call(StreamCode::kGetNotification, {}, 4), 0), 0u) << "equal settings change nothing";
    call(StreamCode::kSetSampleRate, le32(44100));
    EXPECT_EQ(word(call(StreamCode::kGetNotification, {}, 4), 0), 255u);
    EXPECT_EQ(call(StreamCode::kGetNotification, {}, 3).status, NtStatus::kBufferTooSmall);
}

TEST_F(StreamingFixture, TheSharedBufferIsCheckedBeforeItIsUsedAndTheStreamStaysStopped) {
    // The keyboards have no channels: the buffer is its 40-byte header.
    const auto lockInput = [](uint32_t size) {
        Bytes input = le32(size);
        input.resize(12, 0); // descriptor 0
        return input;
    };
    const auto memfd = [](uint64_t size, bool seal) {
        std::vector<OwnedDescriptor> fds;
        fds.push_back(seal ? Platform::createSharedMemory("buffer", size) : OwnedDescriptor(::memfd_create("b", 0)));
        if (!seal) {
            EXPECT_EQ(::ftruncate(fds[0].get(), off_t(size)), 0);
        }
        return fds;
    };
    EXPECT_EQ(call(StreamCode::kLockBuffer, lockInput(39)).status, NtStatus::kInvalidParameter);
    EXPECT_EQ(m_handle->ioControl(StreamCode::kLockBuffer, lockInput(40), 0, memfd(40, true)).status,
              NtStatus::kInvalidDeviceState)
        << "no client";
    ASSERT_EQ(registerClient(*m_handle), NtStatus::kSuccess);
    EXPECT_EQ(m_handle->ioControl(StreamCode::kLockBuffer, lockInput(40), 0, memfd(40, false)).status,
              NtStatus::kInvalidParameter)
        << "a buffer its client could shrink";
    EXPECT_EQ(m_handle->ioControl(StreamCode::kLockBuffer, lockInput(40), 0, memfd(32, true)).status,
              NtStatus::kInvalidParameter)
        << "smaller than it says";
    EXPECT_EQ(m_handle->ioControl(StreamCode::kLockBuffer, lockInput(40), 0, memfd(40, true)).status,
              NtStatus::kInvalidParameter)
        << "a header that does not match";

    std::vector<OwnedDescriptor> good = memfd(40, true);
    Platform::SharedMapping client;
    ASSERT_EQ(client.map(good[0].get(), 40), Platform::SharedMapping::Result::Mapped);
    Platform::storeLE32(&client.bytes()[0], 40);
    Platform::storeLE32(&client.bytes()[4], 128);
    ScopedDebugCapture capture;
    EXPECT_EQ(m_handle->ioControl(StreamCode::kLockBuffer, lockInput(40), 0, std::move(good)).status,
              NtStatus::kSuccess);
    EXPECT_EQ(m_device->keyboard()->streamState(), StreamState::kStopped);
    EXPECT_EQ(m_device->keyboard()->activeClients(), 1u);
    EXPECT_TRUE(capture.contains("USBAudioClassDevice::startAudioStreamingOnDevice: setSampleRate failed with status "
                                 "C0000010 (INVALID_DEVICE_REQUEST)!"));
    EXPECT_TRUE(capture.contains("USBAudioDevice::startAudioStreaming: startAudioStreamingOnDevice() failed with "
                                 "status C0000010 (INVALID_DEVICE_REQUEST)!"));
    EXPECT_EQ(Platform::loadLE32(&client.bytes()[32]), 1u) << "input period counter";
    EXPECT_EQ(Platform::loadLE32(&client.bytes()[36]), 1u) << "output period counter";

    EXPECT_EQ(call(StreamCode::kUnlockBuffer).status, NtStatus::kSuccess);
    EXPECT_EQ(m_device->keyboard()->activeClients(), 0u);
}

TEST_F(StreamingFixture, TheKernelClientRegistersThroughTheMidiInterface) {
    USBAudioClassDevice& device = *m_device->keyboard();
    EXPECT_EQ(device.setAudioClient(44100), NtStatus::kSuccess);
    EXPECT_EQ(device.registeredClients(), 1u);
    EXPECT_EQ(device.activeClients(), 1u);
    EXPECT_EQ(device.streamSettings().sampleRate, 44100u) << "taken while the stream is stopped";
    EXPECT_EQ(device.streamState(), StreamState::kStopped);
    EXPECT_EQ(device.setAudioClient(48000), NtStatus::kSuccess) << "re-activation keeps the one record";
    EXPECT_EQ(device.registeredClients(), 1u);
    EXPECT_EQ(device.setAudioClient(0), NtStatus::kSuccess);
    EXPECT_EQ(device.registeredClients(), 0u);
    EXPECT_EQ(device.activeClients(), 0u);
    {
        ScopedPoolFailure noMemory;
        EXPECT_EQ(device.setAudioClient(48000), NtStatus::kInsufficientResources);
    }
    EXPECT_EQ(device.registeredClients(), 0u);
    EXPECT_TRUE(device.processKernelClient(nullptr, nullptr, 48000, 0)) << "no MIDI client: nothing to process";
}

TEST_F(StreamingFixture, ErrorResetTakesNoneOrFourBytes) {
    EXPECT_EQ(call(StreamCode::kResetErrors).status, NtStatus::kSuccess);
    EXPECT_EQ(call(StreamCode::kResetErrors, le32(0x10F)).status, NtStatus::kSuccess);
    EXPECT_EQ(call(StreamCode::kResetErrors, Bytes{1, 0}).status, NtStatus::kInvalidParameter);
    const HostAnswer status = call(StreamCode::kGetStatus, {}, 28);
    EXPECT_EQ(status.information, 28u);
    EXPECT_EQ(status.output, Bytes(28, 0));
}

TEST(IsochronousPackets, SizesOfEachKindOfRequest) {
    std::vector<IsoPacket> packets(8);
    IsocUSBRequestQueue::formatRequest(packets, 192);
    EXPECT_EQ(packets[7].offset, 7u * 192);
    EXPECT_EQ(packets[7].status, 0xFFFFFFFFu);

    // 44100 Hz is 5.5125 frames a microframe: five and six frame packets, the fraction carried on.
    uint32_t accumulator = 0;
    IsocUSBRequestQueue::formatRequestWithFeedback(packets, 8, 44100u * 65536 / 8000, accumulator);
    uint32_t frames = 0;
    for (const IsoPacket& packet : packets) {
        EXPECT_TRUE(packet.length == 40 || packet.length == 48) << packet.length;
        frames += packet.length / 8;
    }
    EXPECT_EQ(frames, 44u);
    EXPECT_EQ(accumulator, (8 * (44100u * 65536 / 8000)) & 0xFFFF);

    // Input of 2 channels (3 bytes a sample) as output of 4 channels: the frames spread, the rest in the last.
    std::vector<IsoPacket> input = {{0, 36, 0}, {36, 36, 0}, {72, 42, 0}};
    std::vector<IsoPacket> output(3);
    IsocUSBRequestQueue::formatRequestWithLayout(output, input, 4, 2, 12);
    EXPECT_EQ(output[0].length + output[1].length + output[2].length, 2u * (36 + 36 + 42));
    EXPECT_EQ(output[0].length, 12u * 6);
    EXPECT_EQ(output[2].length, 12u * 7);
    EXPECT_EQ(output[1].offset, output[0].length);
}

} // namespace
} // namespace OV::Drivers::Testing
