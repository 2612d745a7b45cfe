/*
 * Serves audio streaming clients: user programs that share a buffer with the driver, and one
 * kernel client set through setKernelClient. A user client registers with two events and then
 * locks a shared buffer, which makes it active and starts a stopped stream. Requests enter at
 * ioDeviceControl, and codes that handleStreamingControl does not know go on to the base class.
 * m_clientLock guards the client list, its counts and the settings, and is released before the
 * stream is started or stopped. New settings are stored after the stream is stopped and before the
 * clients are notified.
 */
#include "OV/Drivers/USBAudioDevice.h"

#include "OV/Drivers/DebugPrint.h"
#include "OV/Drivers/Pool.h"
#include "platform/devices/LittleEndian.h"
#include "platform/settings/SettingsKey.h"
#include "platform/threads/TaskThread.h"
#include "platform/timers/OneShotTimer.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace OV::Drivers {

using Platform::loadLE32;
using Platform::loadLE64;
using Platform::storeLE32;

namespace {

// Buffer sizes in frames, ascending. presets() cuts small ones off the front at higher rates, so
// the same index can mean a different size after a rate change.
constexpr uint32_t kPresetFrames[] = {32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024, 1526, 2048, 3072, 4096};
constexpr uint32_t kMaxUsbBufferMs = 4;
// The last index that exists at every rate: the shortest table, used above 96000, has 15 - 4 = 11
// entries.
constexpr int32_t kMaxValidPreset = 10;
constexpr uint32_t kKernelInputFrames = 1920;
constexpr uint32_t kKernelOutputFrames = 5632;
constexpr uint32_t kMaxNotifiedClients = 32;
constexpr uint32_t kRegistryVersion = 2;

bool isPresetRate(uint32_t rate) {
    return rate == 44100 || rate == 48000 || rate == 88200 || rate == 96000 || rate == 192000;
}

// Narrower than isPresetRate: 88200 and 192000 have presets but are refused by ioctlSetSampleRate.
bool isSettableRate(uint32_t rate) {
    return rate == 44100 || rate == 48000 || rate == 96000;
}

// The streaming client record comes from the driver pool: an allocation failure means no client.
bool clientRecordAvailable() {
    // The block is a probe and is freed at once; the record itself comes from make_unique. Through
    // it a ScopedPoolFailure can make a registration fail.
    void* probe = poolAllocate(sizeof(KSClient));
    if (probe == nullptr) {
        return false;
    }
    poolFree(probe);
    return true;
}

} // namespace

// Keeps the shortest buffer at about the same duration: 32 frames at 48000, 64 at 96000 and 128 at
// 192000 are all about 0.67 ms.
std::span<const uint32_t> AudioFormatSettings::presets(uint32_t rate) {
    const std::span<const uint32_t> all(kPresetFrames);
    if (rate <= 48000) {
        return all;
    }
    return rate <= 96000 ? all.subspan(2) : all.subspan(4);
}

// Index -1 keeps the bufferSize already in settings, raised to the smallest preset for the rate,
// so 50 at 96000 becomes 64. Other indexes are clamped to the table: 14 at 192000 becomes 10,
// which is 4096 frames. An unknown rate sets bufferSize to 1024 and returns false; a bad index or
// USB buffer time returns false and changes nothing.
bool AudioFormatSettings::set(AudioFormatSettings& settings, int32_t index, uint32_t rate, uint32_t usbBufferMs) {
    if (!isPresetRate(rate)) {
        settings.bufferSize = 1024;
        return false;
    }
    if (usbBufferMs > kMaxUsbBufferMs || index < -1) {
        return false;
    }
    settings.usbBufferMs = usbBufferMs == 0 ? 1 : usbBufferMs;
    const std::span<const uint32_t> table = presets(rate);
    if (index == -1) {
        settings.presetIndex = -1;
        settings.bufferSize = std::max(settings.bufferSize, table.front());
        return true;
    }
    const size_t clamped = std::min<size_t>(size_t(index), table.size() - 1);
    settings.presetIndex = int32_t(clamped);
    settings.bufferSize = table[clamped];
    return true;
}

bool AudioFormatSettings::isValid() const {
    return presetIndex >= -1 && presetIndex <= kMaxValidPreset && usbBufferMs <= kMaxUsbBufferMs && bufferSize > 31;
}

USBAudioDevice::USBAudioDevice(const DriverBuild& build) : USBDFUDevice(build) {}

USBAudioDevice::~USBAudioDevice() {
    stopRecovery();
    resetPipes();
    m_mixBuffer.free();
}

USBAudioDevice::ErrorCounters USBAudioDevice::errorCounters() const {
    return {m_inputErrors.load(), m_outputErrors.load(), m_streamErrors.load(), m_clientOverruns.load()};
}

// Returns a copy made under m_clientLock. Code that already holds the lock reads m_streamSettings
// directly.
StreamSettings USBAudioDevice::streamSettings() const {
    std::lock_guard lock(m_clientLock);
    return m_streamSettings;
}

AudioFormatSettings USBAudioDevice::bufferSettings() const {
    std::lock_guard lock(m_clientLock);
    return m_bufferSettings;
}

uint32_t USBAudioDevice::registeredClients() const {
    std::lock_guard lock(m_clientLock);
    return m_registeredClients;
}

uint32_t USBAudioDevice::activeClients() const {
    std::lock_guard lock(m_clientLock);
    return m_activeClients;
}

NTSTATUS USBAudioDevice::deviceD0Entry(PowerState previous) {
    {
        std::lock_guard lock(m_clientLock);
        m_suspended = false;
    }
    return USBDFUDevice::deviceD0Entry(previous);
}

NTSTATUS USBAudioDevice::deviceD0Exit(PowerState target) {
    {
        std::lock_guard lock(m_clientLock);
        m_suspended = true;
    }
    return USBDFUDevice::deviceD0Exit(target);
}

// The clients are left registered here, so that selfManagedIoRestart can tell from m_activeClients
// whether the stream has to run again. A failed stop is printed and does not hold up the suspend.
NTSTATUS USBAudioDevice::selfManagedIoSuspend() {
    {
        std::lock_guard lock(m_clientLock);
        m_suspended = true;
    }
    stopRecovery();
    const NTSTATUS stopped = stopAudioStreaming(false);
    if (!ntSuccess(stopped)) {
        driverPrint("USBAudioDevice::selfManagedIoSuspend: stopAudioStreaming() failed with status %X (%s)!\n", stopped,
                    statusName(stopped));
    }
    m_errorFlag.store(false);
    return USBDFUDevice::selfManagedIoSuspend();
}

NTSTATUS USBAudioDevice::selfManagedIoRestart() {
    uint32_t rate = 0;
    bool active = false;
    {
        // The values are copied under the lock, because startAudioStreaming is called without it.
        std::lock_guard lock(m_clientLock);
        m_suspended = false;
        active = m_activeClients > 0;
        rate = m_streamSettings.sampleRate;
    }
    if (active) {
        startAudioStreaming(rate);
    }
    return USBDFUDevice::selfManagedIoRestart();
}

// Just ASCII letters and digits of the serial go into the path, so a backslash in it cannot add a
// key level: 12-A3 gives 12A3. If none are left, the key is named 0. The test against 0x80 comes
// first, as isalnum is not defined for values beyond unsigned char.
std::string USBAudioDevice::registryKeyPath() const {
    std::string serial;
    for (const char16_t c : m_serialNumber) {
        if (c < 0x80 && std::isalnum(int(c))) {
            serial += char(c);
        }
    }
    return "Drivers\\" + std::string(m_build.name) + "\\" + (serial.empty() ? std::string("0") : serial);
}

// Copies the settings under the lock and writes them without it, so that slow key access does not
// block the clients. The first failure ends the writing and is printed, but callers are not told.
// A preset of -1 is stored as 0xFFFFFFFF.
void USBAudioDevice::writeRegistrySettings() {
    StreamSettings stream;
    AudioFormatSettings buffer;
    {
        std::lock_guard lock(m_clientLock);
        stream = m_streamSettings;
        buffer = m_bufferSettings;
    }
    GP::Expected<Platform::SettingsKey> key =
        Platform::SettingsKey::create(Platform::SettingsHive::Machine, registryKeyPath());
    GP::Status written = key ? GP::Status() : GP::Status(GP::unexpected(key.error()));
    const std::pair<const char*, uint32_t> values[] = {
        {"Version", kRegistryVersion},       {"SampleRate", stream.sampleRate},
        {"BufferSize", buffer.bufferSize},   {"BufferSizePreset", uint32_t(buffer.presetIndex)},
        {"USBBufferMS", buffer.usbBufferMs},
    };
    for (const auto& [name, value] : values) {
        // key holds an object only if it was opened, so this test has to come before key is used.
        if (!written) {
            break;
        }
        written = key->setValue(name, Platform::SettingsValue::number(value));
    }
    if (!written) {
        driverPrint("USBAudioDevice::writeRegistrySettings: WdfDeviceOpenRegistryKey() failed: %s\n",
                    written.error().code().message().c_str());
    }
}

// The caller must hold m_clientLock and keep it while using the result, which points to a record
// owned by m_clients. A file object has at most one user client, as ioctlRegisterClient refuses a
// second.
KSClient* USBAudioDevice::findUserClient(FileObject* fileObject) {
    for (const auto& client : m_clients) {
        if (client->kind == KSClient::Kind::User && client->fileObject == fileObject) {
            return client.get();
        }
    }
    return nullptr;
}

// Puts a client back to its starting point; the caller holds m_clientLock. A user client with a
// valid buffer has its period and both shared counters set to 1. At 48000 the silence calls pass
// 96, which is 2 ms of frames, to outBuffer and 6 to inBuffer.
void USBAudioDevice::resetClient(KSClient& client) {
    const uint32_t rate = m_streamSettings.sampleRate;
    if (client.kind == KSClient::Kind::User && client.shared.isValid()) {
        client.nextOutputPeriod = 1;
        client.inputFill = client.shared.bufferSize() - 1;
        client.shared.writeHeader(SharedAudioBuffer::kInputCounterOffset, 1);
        client.shared.writeHeader(SharedAudioBuffer::kOutputCounterOffset, 1);
    }
    client.outBuffer.silence((rate * 2 + 500) / 1000);
    client.inBuffer.silence((rate + 500) / 8000);
}

// Changes the flag and the count together to keep m_activeClients in step with the list, so a
// second call changes nothing. The caller holds m_clientLock.
void USBAudioDevice::deactivateClient(KSClient& client) {
    if (client.active) {
        client.active = false;
        --m_activeClients;
    }
}

// A client has room for one pending code. If a different one is still unread, the two are merged
// into kReset; the same code twice stays as it is. Takes m_clientLock itself, so callers must have
// released it.
void USBAudioDevice::notifyClients(uint32_t code) {
    std::lock_guard lock(m_clientLock);
    uint32_t signalled = 0;
    for (const auto& client : m_clients) {
        if (client->kind != KSClient::Kind::User) {
            continue;
        }
        uint32_t pending = client->pendingNotification.load();
        // A failed exchange reloads pending, and the code to store is worked out again from it, so
        // a change made in between is taken into account.
        while (!client->pendingNotification.compare_exchange_weak(
            pending, pending != 0 && pending != code ? StreamNotification::kReset : code)) {
        }
        // Clients after the first 32 are not signalled, but their code still waits for
        // ioctlGetNotification.
        if (signalled++ < kMaxNotifiedClients) {
            client->notificationEvent.signal(); // an eventfd write never blocks
        }
    }
}

// Bit 0 selects input, 1 output, 2 stream and 3 client overruns: 0x5 clears the input and stream
// counters, 0xF all four.
void USBAudioDevice::resetErrorCounters(uint32_t which) {
    std::atomic<uint32_t>* counters[] = {&m_inputErrors, &m_outputErrors, &m_streamErrors, &m_clientOverruns};
    for (uint32_t bit = 0; bit < 4; ++bit) {
        if ((which & (1u << bit)) != 0) {
            counters[bit]->store(0);
        }
    }
}

// Serves both the explicit request and file cleanup, so an unknown file object is not an error.
// The record leaves the list under the lock, the stream is stopped without it, and the record is
// destroyed last.
void USBAudioDevice::unregisterUserClient(FileObject* fileObject) {
    std::unique_ptr<KSClient> removed;
    bool stop = false;
    {
        std::lock_guard lock(m_clientLock);
        for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
            if ((*it)->kind == KSClient::Kind::User && (*it)->fileObject == fileObject) {
                removed = std::move(*it);
                m_clients.erase(it);
                break;
            }
        }
        if (!removed) {
            return;
        }
        const uint32_t state = m_state.load();
        // Worked out before the counts drop: 1 means that this is the last registered client, of
        // either kind.
        stop = m_registeredClients == 1 && removed->active &&
               (state == StreamState::kStarting || state == StreamState::kRunning);
        if (removed->active) {
            --m_activeClients;
        }
        --m_registeredClients;
    }
    if (stop) {
        stopAudioStreaming(false);
    }
    removed.reset(); // unmaps the buffer, releases the events, frees the rings
}

void USBAudioDevice::onFileCleanup(FileObject& fileObject) {
    // Covers a handle closed without an unregister request, so that no record keeps pointing to
    // the file object.
    unregisterUserClient(&fileObject);
    USBDFUDevice::onFileCleanup(fileObject);
}

// Adds the single kernel client, makes it active again or, with rate 0, removes it. Removing does
// not stop the stream and succeeds even if there was no client.
NTSTATUS USBAudioDevice::setKernelClient(uint32_t rate) {
    if (rate == 0) {
        std::lock_guard lock(m_clientLock);
        for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
            if ((*it)->kind == KSClient::Kind::Kernel) {
                deactivateClient(**it);
                m_clients.erase(it);
                --m_registeredClients;
                break;
            }
        }
        return NtStatus::kSuccess;
    }
    uint32_t startRate = 0;
    {
        std::lock_guard lock(m_clientLock);
        KSClient* kernel = nullptr;
        for (const auto& client : m_clients) {
            if (client->kind == KSClient::Kind::Kernel) {
                kernel = client.get();
            }
        }
        if (kernel == nullptr) {
            if (!clientRecordAvailable()) {
                return NtStatus::kInsufficientResources;
            }
            auto client = std::make_unique<KSClient>();
            client->kind = KSClient::Kind::Kernel;
            if (!client->inBuffer.init(m_streamSettings.inputChannels, kKernelInputFrames)) {
                driverPrint("USBAudioDevice::registerKSClient: KSClient::inBuffer.init() failed!\n");
                return NtStatus::kInsufficientResources;
            }
            if (!client->outBuffer.init(m_streamSettings.outputChannels, kKernelOutputFrames)) {
                driverPrint("USBAudioDevice::registerKSClient: KSClient::outBuffer.init() failed!\n");
                return NtStatus::kInsufficientResources;
            }
            // Added to the list after both rings are ready, so a failed init leaves nothing
            // registered. The raw pointer stays good because moving the unique_ptr does not move
            // the client.
            kernel = client.get();
            m_clients.push_back(std::move(client));
            ++m_registeredClients;
        }
        if (!kernel->active) {
            kernel->active = true;
            ++m_activeClients;
            // The wanted rate is taken over just while the stream is stopped. If the stream runs
            // at 44100 and the kernel client asks for 48000, the settings stay at 44100 and that
            // is the rate passed on below.
            if (m_state.load() == StreamState::kStopped && rate != m_streamSettings.sampleRate) {
                m_streamSettings.sampleRate = rate;
                AudioFormatSettings::set(m_bufferSettings, m_bufferSettings.presetIndex, rate,
                                         m_bufferSettings.usbBufferMs);
            }
        }
        resetClient(*kernel);
        startRate = m_streamSettings.sampleRate;
    }
    startAudioStreaming(startRate); // on the keyboards only a debug message: the stream stays stopped
    return NtStatus::kSuccess;
}

// The other device modes and DFU states leave the streaming codes to the base class.
bool USBAudioDevice::servesStreaming() const {
    return m_deviceMode == DeviceMode::kNormal && (m_dfuState == DFUState::kNone || m_dfuState == DFUState::kRunTime);
}

void USBAudioDevice::ioDeviceControl(IoQueue& queue, const RequestPtr& request, size_t outputLength, size_t inputLength,
                                     uint32_t code) {
    if (servesStreaming() && handleStreamingControl(request, code)) {
        return;
    }
    USBDFUDevice::ioDeviceControl(queue, request, outputLength, inputLength, code);
}

// Fills 16 bytes; the caller holds m_clientLock and has checked the size. The latency is in
// frames: the USB buffer time plus 2 ms, then 1 ms more, each rounded. A 1 ms buffer at 48000
// gives 144 + 48 = 192.
void USBAudioDevice::writeStreamFormat(std::span<uint8_t> output) const {
    const uint64_t rate = m_streamSettings.sampleRate;
    const uint64_t latency = ((m_bufferSettings.usbBufferMs + 2) * rate + 500) / 1000 + (rate * 1000 + 500) / 1000000;
    storeLE32(&output[0], uint32_t(rate));
    storeLE32(&output[4], m_bufferSettings.bufferSize);
    storeLE32(&output[8], 0);
    storeLE32(&output[12], uint32_t(latency));
}

// True means that the request has been completed, with success or an error, and must not be
// completed again; false means that the code is not known here. needsFile and output complete the
// request themselves when they return false.
bool USBAudioDevice::handleStreamingControl(const RequestPtr& request, uint32_t code) {
    const auto needsFile = [&] {
        if (request->fileObject() == nullptr) {
            request->complete(NtStatus::kInvalidParameter);
            return false;
        }
        return true;
    };
    const auto output = [&](size_t minimum, std::span<uint8_t>& buffer) {
        const NTSTATUS status = request->retrieveOutputBuffer(minimum, buffer);
        if (!ntSuccess(status)) {
            request->complete(status);
            return false;
        }
        return true;
    };
    std::span<uint8_t> out;
    switch (code) {
    case StreamCode::kRegisterClient:
        if (needsFile()) {
            ioctlRegisterClient(request);
        }
        return true;
    case StreamCode::kUnregisterClient:
        if (needsFile()) {
            unregisterUserClient(request->fileObject());
            request->complete(NtStatus::kSuccess);
        }
        return true;
    case StreamCode::kGetStreamFormat:
        if (output(16, out)) {
            std::lock_guard lock(m_clientLock);
            writeStreamFormat(out);
            request->completeWithInformation(NtStatus::kSuccess, 16);
        }
        return true;
    case StreamCode::kGetChannels:
        if (output(32, out)) {
            // The whole reply is cleared first, as just 8 of its 32 bytes are set below.
            std::fill_n(out.begin(), 32, uint8_t(0));
            std::lock_guard lock(m_clientLock);
            storeLE32(&out[0], m_streamSettings.inputChannels);
            storeLE32(&out[4], m_streamSettings.outputChannels);
            request->completeWithInformation(NtStatus::kSuccess, 32);
        }
        return true;
    case StreamCode::kSetSampleRate:
        ioctlSetSampleRate(request);
        return true;
    case StreamCode::kGetBufferSettings:
        if (output(12, out)) {
            std::lock_guard lock(m_clientLock);
            storeLE32(&out[0], uint32_t(m_bufferSettings.presetIndex));
            storeLE32(&out[4], m_bufferSettings.bufferSize);
            storeLE32(&out[8], m_bufferSettings.usbBufferMs);
            request->completeWithInformation(NtStatus::kSuccess, 12);
        }
        return true;
    case StreamCode::kSetBufferSettings:
        ioctlSetBufferSettings(request);
        return true;
    case StreamCode::kGetNotification:
        if (needsFile()) {
            ioctlGetNotification(request);
        }
        return true;
    case StreamCode::kGetStatus:
        ioctlGetStatus(request);
        return true;
    case StreamCode::kResetErrors:
        ioctlResetErrors(request);
        return true;
    case StreamCode::kLockBuffer:
        if (needsFile()) {
            ioctlLockBuffer(request);
        }
        return true;
    case StreamCode::kUnlockBuffer:
        if (needsFile()) {
            ioctlUnlockBuffer(request);
        }
        return true;
    default:
        return false;
    }
}

// Registers the client without starting the stream; ioctlLockBuffer makes it active. A 64-bit
// caller sends two 8-byte handles and a 32-bit caller two 4-byte ones, and the input size must
// match exactly.
void USBAudioDevice::ioctlRegisterClient(const RequestPtr& request) {
    FileObject* fileObject = request->fileObject();
    const bool wide = fileObject->pointerWidth() != 4;
    std::span<const uint8_t> input;
    request->retrieveInputBuffer(0, input);
    if (input.size() != (wide ? 16u : 8u)) {
        request->complete(NtStatus::kInvalidParameter);
        return;
    }
    // The two handles name descriptors passed with the request: notification event, then data event.
    const auto handle = [&](size_t at) {
        const uint64_t value = wide ? loadLE64(&input[at * 8]) : loadLE32(&input[at * 4]);
        // A value above 0xFFFF becomes -1 and is not looked up among the request's descriptors.
        return value > 0xFFFF ? -1 : request->descriptor(size_t(value));
    };
    std::lock_guard lock(m_clientLock);
    if (findUserClient(fileObject) != nullptr) {
        request->complete(NtStatus::kInvalidDeviceState);
        return;
    }
    // Both events are referenced before a record is made, so a bad handle leaves no
    // half-registered client.
    Platform::SignalEvent notification;
    Platform::SignalEvent data;
    if (!notification.reference(handle(0)) || !data.reference(handle(1))) {
        request->complete(NtStatus::kInvalidHandle);
        return;
    }
    if (!clientRecordAvailable()) {
        request->complete(NtStatus::kInsufficientResources);
        return;
    }
    auto client = std::make_unique<KSClient>();
    client->kind = KSClient::Kind::User;
    client->fileObject = fileObject;
    client->notificationEvent = std::move(notification);
    client->dataEvent = std::move(data);
    m_clients.push_back(std::move(client));
    ++m_registeredClients;
    request->complete(NtStatus::kSuccess);
}

// Accepts exactly 4 bytes. The format reply is optional: with less than 16 bytes of output the
// rate is still set and the request reports 0 bytes. The settings are written even when the rate
// did not change.
void USBAudioDevice::ioctlSetSampleRate(const RequestPtr& request) {
    std::span<const uint8_t> input;
    request->retrieveInputBuffer(0, input);
    const uint32_t rate = input.size() == 4 ? loadLE32(input.data()) : 0;
    if (input.size() != 4 || !isSettableRate(rate)) {
        request->complete(NtStatus::kInvalidParameter);
        return;
    }
    if (rate != streamSettings().sampleRate) {
        stopAudioStreaming(true);
        resetErrorCounters(0xF);
        {
            std::lock_guard lock(m_clientLock);
            m_streamSettings.sampleRate = rate;
            // A preset index can give another size at the new rate: index 3 is 96 frames at 48000
            // and 192 at 96000. A custom size (-1) is kept.
            if (m_bufferSettings.presetIndex != -1) {
                AudioFormatSettings::set(m_bufferSettings, m_bufferSettings.presetIndex, rate,
                                         m_bufferSettings.usbBufferMs);
            }
        }
        notifyClients(StreamNotification::kReset);
    }
    size_t information = 0;
    std::span<uint8_t> output;
    if (request->outputLength() >= 16 && ntSuccess(request->retrieveOutputBuffer(16, output))) {
        std::lock_guard lock(m_clientLock);
        writeStreamFormat(output);
        information = 16;
    }
    writeRegistrySettings();
    request->completeWithInformation(NtStatus::kSuccess, information);
}

// Works on a copy, so a refused request leaves the live settings alone. The bufferSize sent counts
// for preset -1 alone; otherwise the table value replaces it: 3, 0, 0 at 48000 becomes preset 3,
// 96 frames, 1 ms.
void USBAudioDevice::ioctlSetBufferSettings(const RequestPtr& request) {
    std::span<const uint8_t> input;
    request->retrieveInputBuffer(0, input);
    if (input.size() != 12) {
        request->complete(NtStatus::kInvalidParameter);
        return;
    }
    AudioFormatSettings wanted;
    wanted.presetIndex = int32_t(loadLE32(&input[0]));
    wanted.bufferSize = loadLE32(&input[4]);
    wanted.usbBufferMs = loadLE32(&input[8]);
    const AudioFormatSettings current = bufferSettings();
    if (!AudioFormatSettings::set(wanted, wanted.presetIndex, streamSettings().sampleRate, wanted.usbBufferMs)) {
        request->complete(NtStatus::kInvalidParameter);
        return;
    }
    // set clamps to the table for the rate, and this also limits the index to 10. Index 12 at
    // 48000 is refused here, while at 192000 it has already been clamped to 10 and passes.
    if (!wanted.isValid()) {
        request->complete(NtStatus::kInvalidParameterMix);
        return;
    }
    if (!(wanted == current)) {
        stopAudioStreaming(true);
        resetErrorCounters(0xF);
        {
            std::lock_guard lock(m_clientLock);
            m_bufferSettings = wanted;
        }
        notifyClients(wanted.usbBufferMs != current.usbBufferMs ? StreamNotification::kReset
                                                                : StreamNotification::kBufferSize);
    }
    writeRegistrySettings();
    request->complete(NtStatus::kSuccess);
}

void USBAudioDevice::ioctlGetNotification(const RequestPtr& request) {
    std::span<uint8_t> output;
    // The buffer is checked before the code is taken, so a failing request does not lose the
    // notification.
    const NTSTATUS status = request->retrieveOutputBuffer(4, output);
    if (!ntSuccess(status)) {
        request->complete(status);
        return;
    }
    uint32_t code = 0;
    {
        std::lock_guard lock(m_clientLock);
        if (KSClient* client = findUserClient(request->fileObject())) {
            // Reads and clears in one step, so a code that notifyClients sets at the same moment
            // is returned now or by the next request. Without a client the answer stays 0.
            code = client->pendingNotification.exchange(0);
        }
    }
    storeLE32(output.data(), code);
    request->completeWithInformation(NtStatus::kSuccess, 4);
}

// Replies with seven 32-bit fields. The stream status is 0 without registered clients, whatever
// the flags say; otherwise the error flag (2) goes before starting or running (1).
void USBAudioDevice::ioctlGetStatus(const RequestPtr& request) {
    std::span<uint8_t> output;
    const NTSTATUS status = request->retrieveOutputBuffer(28, output);
    if (!ntSuccess(status)) {
        request->complete(status);
        return;
    }
    const uint32_t registered = registeredClients();
    const uint32_t state = m_state.load();
    uint32_t streamStatus = 0;
    if (registered != 0) {
        if (m_errorFlag.load()) {
            streamStatus = 2;
        } else if (state == StreamState::kStarting || state == StreamState::kRunning) {
            streamStatus = 1;
        }
    }
    const uint32_t fields[] = {0,
                               streamStatus,
                               registered,
                               m_inputErrors.load(),
                               m_outputErrors.load(),
                               m_streamErrors.load(),
                               m_clientOverruns.load()};
    for (size_t i = 0; i < std::size(fields); ++i) {
        storeLE32(&output[i * 4], fields[i]);
    }
    request->completeWithInformation(NtStatus::kSuccess, 28);
}

// No input, or flags of 0, resets all four counters. Flags of 0x100 alone reset none and just arm
// the recovery timer, provided the error flag is set.
void USBAudioDevice::ioctlResetErrors(const RequestPtr& request) {
    std::span<const uint8_t> input;
    request->retrieveInputBuffer(0, input);
    if (input.size() != 0 && input.size() != 4) {
        request->complete(NtStatus::kInvalidParameter);
        return;
    }
    const uint32_t flags = input.empty() ? 0 : loadLE32(input.data());
    resetErrorCounters(flags == 0 ? 0xF : flags & 0xF);
    if ((flags & 0x100) != 0 && m_errorFlag.load()) {
        armRecoveryTimer(kRecoveryIntervalMs, true);
    }
    request->complete(NtStatus::kSuccess);
}

// Checks, maps and activates a client's shared buffer. The input is a 4-byte size followed by a
// handle as wide as the caller's pointers, so 12 or 8 bytes in all. Locking again replaces the
// earlier buffer.
void USBAudioDevice::ioctlLockBuffer(const RequestPtr& request) {
    FileObject* fileObject = request->fileObject();
    const bool wide = fileObject->pointerWidth() != 4;
    std::span<const uint8_t> input;
    request->retrieveInputBuffer(0, input);
    if (input.size() != (wide ? 12u : 8u)) {
        request->complete(NtStatus::kInvalidParameter);
        return;
    }
    const uint64_t size = loadLE32(&input[0]);
    const uint64_t handle = wide ? loadLE64(&input[4]) : loadLE32(&input[4]);
    bool start = false;
    uint32_t rate = 0;
    {
        std::lock_guard lock(m_clientLock);
        const uint32_t bufferSize = m_bufferSettings.bufferSize;
        const uint32_t inputs = m_streamSettings.inputChannels;
        const uint32_t outputs = m_streamSettings.outputChannels;
        const uint64_t expected = SharedAudioBuffer::totalSize(bufferSize, inputs, outputs);
        // The size must be exactly what the current settings give, so a buffer laid out for
        // another size is refused here, before the client's old mapping is touched.
        if (size != expected) {
            request->complete(NtStatus::kInvalidParameter);
            return;
        }
        KSClient* client = findUserClient(fileObject);
        if (client == nullptr) {
            request->complete(NtStatus::kInvalidDeviceState);
            return;
        }
        // From here on the old lock is gone: the client is made inactive and its view dropped
        // before map replaces the memory under it. A later failure leaves the client registered
        // but inactive.
        deactivateClient(*client);
        client->shared = SharedAudioBuffer();
        const Platform::SharedMapping::Result mapped =
            client->mapping.map(handle > 0xFFFF ? -1 : request->descriptor(size_t(handle)), size);
        if (mapped != Platform::SharedMapping::Result::Mapped) {
            request->complete(mapped == Platform::SharedMapping::Result::Failed ? NtStatus::kInsufficientResources
                                                                                : NtStatus::kInvalidParameter);
            return;
        }
        SharedAudioBuffer shared(client->mapping.bytes(), bufferSize, inputs, outputs);
        // The header in the shared memory has to agree with the driver's own values, and the view
        // is built from the latter.
        if (shared.readHeader(SharedAudioBuffer::kTotalSizeOffset) != size ||
            shared.readHeader(SharedAudioBuffer::kBufferSizeOffset) != bufferSize ||
            shared.readHeader(SharedAudioBuffer::kInputChannelsOffset) != inputs ||
            shared.readHeader(SharedAudioBuffer::kOutputChannelsOffset) != outputs ||
            shared.readHeader(SharedAudioBuffer::kInputMaskHighOffset) != 0 ||
            shared.readHeader(SharedAudioBuffer::kOutputMaskHighOffset) != 0) {
            client->mapping.unmap();
            request->complete(NtStatus::kInvalidParameter);
            return;
        }
        rate = m_streamSettings.sampleRate;
        // Both rings hold 4 ms plus some whole buffers: at 48000 with 256 frames, 192 + 512 = 704
        // for input and 192 + 1024 = 1216 for output.
        const uint32_t fourMs = rate * 4 / 1000;
        if (!client->inBuffer.init(inputs, fourMs + 2 * bufferSize) ||
            !client->outBuffer.init(outputs, fourMs + 4 * bufferSize)) {
            client->mapping.unmap();
            request->complete(NtStatus::kInsufficientResources);
            return;
        }
        // Set once the mapping and both rings are good, and before resetClient, which writes the
        // shared counters just for a valid view.
        client->shared = shared;
        resetClient(*client);
        client->active = true;
        ++m_activeClients;
        // Decided under the lock and carried out after it is released.
        start = m_state.load() == StreamState::kStopped;
    }
    if (start) {
        startAudioStreaming(rate); // on the keyboards only a debug message: the stream stays stopped
    }
    request->complete(NtStatus::kSuccess);
}

// The client stays registered and may lock a buffer again. The request succeeds even if the file
// object has no client.
void USBAudioDevice::ioctlUnlockBuffer(const RequestPtr& request) {
    bool stop = false;
    {
        std::lock_guard lock(m_clientLock);
        if (KSClient* client = findUserClient(request->fileObject())) {
            deactivateClient(*client);
            // The view has to go before unmap, as it refers to the mapped bytes.
            client->shared = SharedAudioBuffer();
            client->mapping.unmap();
        }
        const uint32_t state = m_state.load();
        // The stream runs on as long as another client, the kernel one included, is active.
        stop = m_activeClients == 0 && (state == StreamState::kStarting || state == StreamState::kRunning);
    }
    if (stop) {
        stopAudioStreaming(false);
    }
    request->complete(NtStatus::kSuccess);
}

} // namespace OV::Drivers
