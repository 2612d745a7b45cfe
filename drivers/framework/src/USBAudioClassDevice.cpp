/*
 * Drives the MIDI side of a USB audio class device and links it to a registered client.
 * prepareHardware selects the configuration, finds the MIDI pipes, creates a child device and
 * registers the query interface on it. Incoming transfers go from onContinuousReaderData to the
 * client; outgoing bytes go from sendMidiDataToDevice through the packer and writeMidiPacket to
 * the PipeWriter. m_client changes with m_midiClientLock and m_midiLock held, taken in that order;
 * audio calls hold the first and MIDI delivery the second. m_inD0 gates delivery to the client.
 */
#include "OV/Drivers/USBAudioClassDevice.h"

#include "OV/DeviceIds.h"
#include "OV/Drivers/DebugPrint.h"
#include "OV/Drivers/USBMidi.h"
#include "platform/sysinfo/SystemProbe.h"

#include <array>
#include <cstring>

namespace OV::Drivers {

namespace {

constexpr uint8_t kAcInterfaceDescriptorType = 4;
constexpr uint8_t kAudioInterfaceClass = 1;
constexpr uint8_t kAudioControlSubClass = 1;
constexpr uint8_t kMidiStreamingSubClass = 3;
constexpr uint8_t kMidiInEndpoint = 0x81;
constexpr uint8_t kMidiOutEndpoint = 0x01;
constexpr uint8_t kVendorInfoMaximum = 4;
// The largest count that fits the one length byte of the event payload in sendMidiDataToDevice.
constexpr size_t kMaxEventCount = 255;

// A 16-bit unit outside ASCII becomes an underscore, so the id stays plain ASCII. An empty serial
// gives an empty id.
std::string childInstanceId(const std::u16string& serial) {
    std::string text;
    for (const char16_t c : serial) {
        text += c < 0x80 ? char(c) : '_';
    }
    return text;
}

} // namespace

AudioMidiDeviceClientImpl::AudioMidiDeviceClientImpl() = default;

AudioMidiDeviceClientImpl::~AudioMidiDeviceClientImpl() = default;

NTSTATUS AudioMidiDeviceClientImpl::init() {
    return NtStatus::kSuccess; // the two locks exist with the object
}

// Holding both locks means that no MIDI delivery and no audio call is using the old client while
// it is replaced.
void AudioMidiDeviceClientImpl::setClient(MidiClient* client) {
    std::lock_guard clientLock(m_midiClientLock);
    std::lock_guard midiLock(m_midiLock);
    m_client = client;
}

void AudioMidiDeviceClientImpl::clearClient() {
    forgetClient();
}

// Returns whether a client was registered, which clearClient ignores. It waits for a running
// delivery or audio call to end, so afterwards this object no longer calls the old client.
bool AudioMidiDeviceClientImpl::forgetClient() {
    std::lock_guard clientLock(m_midiClientLock);
    std::lock_guard midiLock(m_midiLock);
    const bool registered = m_client != nullptr;
    m_client = nullptr;
    return registered;
}

// One lock is enough for reading, as writers hold both. The pointer can be cleared as soon as the
// lock is released, so code that calls the client tests m_client again under a lock.
MidiClient* AudioMidiDeviceClientImpl::client() const {
    std::lock_guard midiLock(m_midiLock);
    return m_client;
}

USBAudioClassDevice::USBAudioClassDevice(const DriverBuild& build) : USBAudioDevice(build) {
    m_queryInterface.client = this;
}

// Queued writes complete into m_writesInFlight through this, so the writer has to stop while the
// object is still whole.
USBAudioClassDevice::~USBAudioClassDevice() {
    m_midiOutWriter.stop();
}

NTSTATUS USBAudioClassDevice::init(DeviceInit* deviceInit) {
    const NTSTATUS status = USBAudioDevice::init(deviceInit);
    if (!ntSuccess(status)) {
        return status;
    }
    const NTSTATUS client = AudioMidiDeviceClientImpl::init();
    if (!ntSuccess(client)) {
        driverPrint("USBAudioClassDevice::init: AudioMidiDeviceClientImpl::init() failed with status %X (%s)!\n",
                    client, statusName(client));
    }
    return client;
}

// A USB MIDI event packet is 4 bytes, so a write carries as many as one USB packet holds: 64 bytes
// give 16 and 512 give 128. Larger pipes are capped at 128, and a size below 4 falls back to 16
// where the division would give 0.
void USBAudioClassDevice::useMidiOutPipe(const UsbPipe& pipe) {
    m_midiOutPipe = pipe;
    if (pipe.maximumPacketSize >= 516) {
        m_packetsPerWrite = 128;
    } else if (pipe.maximumPacketSize < 4) {
        m_packetsPerWrite = 16;
    } else {
        m_packetsPerWrite = pipe.maximumPacketSize / 4;
    }
}

// Finds the interfaces by class and subclass in the configuration descriptor, whatever their
// numbers. The walk does not stop at a match, so a later interface or pipe of the same kind
// replaces an earlier one. The checks after the loop report the first thing missing.
NTSTATUS USBAudioClassDevice::findMidiByClass() {
    size_t remaining = m_configurationDescriptor.size();
    for (const uint8_t* d = getNextDescriptor(m_configurationDescriptor.data(), remaining); d != nullptr;
         d = getNextDescriptor(d, remaining)) {
        // Offsets 2, 3, 5 and 6 are interface number, alternate setting, class and subclass; the
        // length test makes sure that they lie inside the descriptor. Alternate settings other
        // than 0 are passed over.
        if (d[1] != kAcInterfaceDescriptorType || d[0] <= 8 || d[3] != 0 || d[5] != kAudioInterfaceClass) {
            continue;
        }
        if (d[6] == kAudioControlSubClass) {
            m_audioControlInterface = d[2];
        } else if (d[6] == kMidiStreamingSubClass) {
            m_midiStreamingInterface = d[2];
            for (const UsbPipe& pipe : configuredPipes(d[2])) {
                if (!pipe.isBulk()) {
                    continue;
                }
                if (pipe.isIn()) {
                    // Stored before the reader is set up, as onContinuousReaderData recognises
                    // MIDI data by comparing with m_midiInPipe.
                    m_midiInPipe = pipe;
                    const NTSTATUS status = configureContinuousReader(pipe);
                    if (!ntSuccess(status)) {
                        driverPrint("USBAudioClassDevice::prepareHardware: configureContinuousReader(MIDIInPipe) "
                                    "failed!\n");
                        return status;
                    }
                } else {
                    useMidiOutPipe(pipe);
                }
            }
        }
    }
    if (!m_audioControlInterface) {
        driverPrint("USBAudioClassDevice::prepareHardware: No Audio Control interface found!\n");
        return NtStatus::kInvalidParameter;
    }
    if (!m_midiStreamingInterface) {
        driverPrint("USBAudioClassDevice::prepareHardware: No MIDI Streaming interface found!\n");
        return NtStatus::kInvalidParameter;
    }
    if (!m_midiInPipe) {
        driverPrint("USBAudioClassDevice::prepareHardware: unable to find MIDIIn endpoint!\n");
        return NtStatus::kInvalidParameter;
    }
    if (!m_midiOutPipe) {
        driverPrint("USBAudioClassDevice::prepareHardware: unable to find MIDIOut endpoint!\n");
        return NtStatus::kInvalidParameter;
    }
    return NtStatus::kSuccess;
}

// Takes interface 0 as audio control without looking at its class, then uses the first later
// interface that has bulk endpoint 0x81. The OUT endpoint 0x01 must be in that same interface.
NTSTATUS USBAudioClassDevice::findMidiByPosition() {
    const size_t interfaces = m_usbDevice ? m_usbDevice->interfaceCount() : 0;
    if (interfaces == 0) {
        driverPrint("USBAudioClassDevice::prepareHardware: WdfUsbTargetDeviceGetInterface(CONTROL) failed!\n");
        return NtStatus::kInvalidParameter;
    }
    m_audioControlInterface = 0;
    const auto findPipe = [](const std::vector<UsbPipe>& pipes, uint8_t address) -> std::optional<UsbPipe> {
        for (const UsbPipe& pipe : pipes) {
            if (pipe.isBulk() && pipe.endpointAddress == address) {
                return pipe;
            }
        }
        return std::nullopt;
    };
    std::vector<UsbPipe> pipes;
    for (size_t index = 1;; ++index) {
        // The second test ends the search once the index no longer fits the 8-bit interface
        // number; without it uint8_t(index) would wrap to 0.
        if (index >= interfaces || index > 0xFF) {
            driverPrint("USBAudioClassDevice::prepareHardware: WdfUsbTargetDeviceGetInterface(MIDI) failed!\n");
            return NtStatus::kInvalidParameter;
        }
        pipes = configuredPipes(uint8_t(index));
        if (findPipe(pipes, kMidiInEndpoint)) {
            m_midiStreamingInterface = uint8_t(index);
            break;
        }
    }
    const std::optional<UsbPipe> in = findPipe(pipes, kMidiInEndpoint);
    if (!in) {
        driverPrint("USBAudioClassDevice::prepareHardware: findPipe(MIDIIN) failed!\n");
        return NtStatus::kInvalidParameter;
    }
    m_midiInPipe = in;
    const NTSTATUS status = configureContinuousReader(*in);
    if (!ntSuccess(status)) {
        driverPrint("USBAudioClassDevice::prepareHardware: preparePipeAsContinuousReader(MIDIInPipe) failed!\n");
        return status;
    }
    const std::optional<UsbPipe> out = findPipe(pipes, kMidiOutEndpoint);
    if (!out) {
        driverPrint("USBAudioClassDevice::prepareHardware: findPipe(MIDIOUT) failed!\n");
        return NtStatus::kInvalidParameter;
    }
    useMidiOutPipe(*out);
    return NtStatus::kSuccess;
}

NTSTATUS USBAudioClassDevice::prepareHardware() {
    const NTSTATUS status = USBAudioDevice::prepareHardware();
    if (!ntSuccess(status)) {
        return status;
    }
    // These modes get a single interface, no child device and no MIDI pipes. Display mode alone
    // also needs its bulk pipe to succeed.
    if (m_deviceMode == DeviceMode::kFirmwareUpdate || m_deviceMode == DeviceMode::kDisplay ||
        m_dfuState == DFUState::kDfuMode || m_dfuState == DFUState::kRunTimeOnly) {
        selectConfig(Selection::SingleInterface);
        if (m_deviceMode == DeviceMode::kDisplay && !initBulkDataPipe()) {
            return NtStatus::kInvalidParameter;
        }
        return NtStatus::kSuccess;
    }
    const NTSTATUS selected = selectConfig(Selection::MultipleInterfaces);
    if (!ntSuccess(selected)) {
        driverPrint("USBAudioClassDevice::prepareHardware: UsbTargetDeviceSelectConfig() failed with status %X "
                    "(%s)!\n",
                    selected, statusName(selected));
        return selected;
    }
    const NTSTATUS found = m_build.midiByClass ? findMidiByClass() : findMidiByPosition();
    if (!ntSuccess(found)) {
        return found;
    }
    return connectToAudioMIDIDevice();
}

// The child has to exist before registerInterface can publish m_queryInterface on it. The vendor
// byte is optional: if reading it fails, 0 is used and the setup goes on.
NTSTATUS USBAudioClassDevice::connectToAudioMIDIDevice() {
    uint8_t vendorByte = 0;
    m_vendorInfoByte = ntSuccess(getVendorByte(vendorByte, kVendorInfoMaximum)) ? vendorByte : 0;
    NTSTATUS status = createChildDevice(std::string(kMidiEnumerator), std::string(m_build.midiHardwareId),
                                        std::string(m_build.midiLocation), std::string(m_build.midiDescription),
                                        childInstanceId(m_serialNumber), m_child);
    if (!ntSuccess(status)) {
        driverPrint("AudioMidiDeviceClientImpl::connectToAudioMIDIDevice: createChildDevice() failed with status %X "
                    "(%s)!\n",
                    status, statusName(status));
        return status;
    }
    status = registerInterface(*m_child, &m_queryInterface, MidiQueryInterface::kSize, MidiQueryInterface::kVersion,
                               std::string(DeviceIds::kMidiQueryInterfaceGuid));
    if (!ntSuccess(status)) {
        driverPrint("AudioMidiDeviceClientImpl::connectToAudioMIDIDevice: registerInterface() failed with status %X "
                    "(%s)!\n",
                    status, statusName(status));
    }
    return status;
}

// Takes both locks like forgetClient, so a running delivery or audio call ends before the client
// and the child go.
void USBAudioClassDevice::disconnect() {
    std::lock_guard clientLock(m_midiClientLock);
    std::lock_guard midiLock(m_midiLock);
    if (m_client == nullptr) {
        return;
    }
    m_client = nullptr;
    m_queryInterface.client = nullptr;
    if (m_child) {
        // Marked before the reset, after which m_child no longer reaches the device.
        m_child->removed = true;
        m_child.reset();
    }
}

// The order matters: streaming and the client go first, then the writer, which completes its
// waiting writes as cancelled, then the USB device. The pipes are forgotten after that, and the
// base class releases its part last.
NTSTATUS USBAudioClassDevice::releaseHardware() {
    releaseStreaming();
    disconnect();
    m_midiOutWriter.stop();
    if (m_usbDevice) {
        m_usbDevice->stop(); // the MIDI IN reader ends, and a read that runs now finishes, before its pipe is forgotten
    }
    m_audioControlInterface.reset();
    m_controlInPipe.reset();
    m_midiStreamingInterface.reset();
    m_midiInPipe.reset();
    m_midiOutPipe.reset();
    return USBAudioDevice::releaseHardware();
}

NTSTATUS USBAudioClassDevice::deviceD0Entry(PowerState previous) {
    const NTSTATUS status = USBAudioDevice::deviceD0Entry(previous);
    // In the DFU modes there is no MIDI traffic, so neither the writer nor m_inD0 is switched on.
    if (!ntSuccess(status) || m_dfuState == DFUState::kDfuMode || m_dfuState == DFUState::kRunTimeOnly) {
        return status;
    }
    // The MIDI IN reader runs from prepare hardware on; in D0 its data is delivered.
    if (m_midiOutPipe) {
        m_midiOutWriter.start(m_usbDevice, m_midiOutPipe->endpointAddress);
    }
    m_inD0.store(true);
    return NtStatus::kSuccess;
}

// m_inD0 falls first so that later transfers are dropped instead of reaching the client. The stop
// then completes the waiting writes as cancelled before the base class leaves D0.
NTSTATUS USBAudioClassDevice::deviceD0Exit(PowerState target) {
    m_inD0.store(false);
    m_midiOutWriter.stop();
    return USBAudioDevice::deviceD0Exit(target);
}

// Ends delivery to the client but leaves the writer running until deviceD0Exit. deviceD0Entry
// raises m_inD0 again.
NTSTATUS USBAudioClassDevice::selfManagedIoSuspend() {
    m_inD0.store(false);
    return USBAudioDevice::selfManagedIoSuspend();
}

void USBAudioClassDevice::onFileCleanup(FileObject& fileObject) {
    USBAudioDevice::onFileCleanup(fileObject); // the handle's streaming client, then the event queue
}

void USBAudioClassDevice::ioDeviceControl(IoQueue& queue, const RequestPtr& request, size_t outputLength,
                                          size_t inputLength, uint32_t code) {
    const bool served =
        m_deviceMode == DeviceMode::kNormal && (m_dfuState == DFUState::kNone || m_dfuState == DFUState::kRunTime);
    if (served) {
        switch (code) {
        // Completed here with an error, so that in normal operation the base class does not get to
        // handle these codes.
        case AudioClassCode::kRefusedC0:
        case AudioClassCode::kRefusedC4:
        case AudioClassCode::kRefusedCC:
            request->complete(NtStatus::kInvalidDeviceRequest);
            return;
        case AudioClassCode::kPropertyByte: {
            std::span<uint8_t> output;
            const NTSTATUS status = request->retrieveOutputBuffer(1, output);
            if (!ntSuccess(status)) {
                request->complete(status);
                return;
            }
            output[0] = m_propertyByte;
            request->completeWithInformation(NtStatus::kSuccess, 1);
            return;
        }
        case AudioClassCode::kInjectMidi:
            ioctlInjectMidi(request);
            return;
        default:
            break;
        }
    }
    USBAudioDevice::ioDeviceControl(queue, request, outputLength, inputLength, code);
}

// The input is cable, length, then the MIDI bytes: with length 3 at least 5 bytes are needed, and
// extra ones are ignored. The cable must be the build's inject cable. Outside D0 the bytes are
// dropped but the request still succeeds.
void USBAudioClassDevice::ioctlInjectMidi(const RequestPtr& request) {
    if (client() == nullptr) {
        request->complete(NtStatus::kInvalidDeviceRequest);
        return;
    }
    std::span<const uint8_t> input;
    request->retrieveInputBuffer(0, input);
    if (input.size() < 2 || input[0] != m_build.injectCable || input.size() < size_t(input[1]) + 2) {
        request->complete(NtStatus::kInvalidParameter);
        return;
    }
    if (m_inD0.load()) {
        std::lock_guard midiLock(m_midiLock);
        // client() above has released the lock since, so the client may be gone by now.
        if (m_client != nullptr) {
            m_client->receiveMidi(m_build.injectCable, input.data() + 2, input[1]);
        }
    }
    request->complete(NtStatus::kSuccess);
}

void USBAudioClassDevice::onContinuousReaderData(const UsbPipe& pipe, std::span<const uint8_t> data,
                                                 uint64_t timestamp) {
    if (!m_midiInPipe || pipe.endpointAddress != m_midiInPipe->endpointAddress) {
        USBAudioDevice::onContinuousReaderData(pipe, data, timestamp); // the control-in pipe's data is dropped
        return;
    }
    if (!m_inD0.load()) {
        return; // the pipe is stopped outside D0
    }
    // One hold of the MIDI lock for the whole transfer: the client sees its packets in order, and a client being
    // cleared waits for the transfer to end.
    std::lock_guard midiLock(m_midiLock);
    if (m_client == nullptr) {
        return;
    }
    USBMidi::forEachMidiInPacket(data, [client = m_client](uint8_t cable, std::span<const uint8_t> bytes) {
        client->receiveMidi(cable, bytes.data(), bytes.size());
    });
}

// Returns kTimeout when too many writes are waiting, which sendMidiDataToDevice takes as the sign
// to stop. Adding first and undoing on refusal reserves the slot in one atomic step; a separate
// test and add could let two threads both take the last one.
NTSTATUS USBAudioClassDevice::writeMidiPacket(std::span<const uint8_t> packets) {
    if (m_writesInFlight.fetch_add(1) >= kMaxWritesInFlight) {
        m_writesInFlight.fetch_sub(1);
        return NtStatus::kTimeout;
    }
    // The completion gives the slot back, for cancelled writes too. A write the writer refuses
    // never gets its completion called, so the slot is given back below.
    const NTSTATUS status = m_midiOutWriter.writeAsync(packets, [this](NTSTATUS) { m_writesInFlight.fetch_sub(1); });
    if (!ntSuccess(status)) {
        m_writesInFlight.fetch_sub(1); // not sent: counts nothing
    }
    return status;
}

// Turns MIDI bytes into USB packets and reports in consumed how many bytes were taken, so that
// after kTimeout the caller can go on from there. sysExState carries an open SysEx message from
// one call to the next.
NTSTATUS USBAudioClassDevice::sendMidiDataToDevice(uint8_t cable, const uint8_t* bytes, size_t count,
                                                   uint8_t* sysExState, size_t* consumed) {
    // Cleared before the checks, so a rejected call reports 0 bytes taken.
    if (consumed != nullptr) {
        *consumed = 0;
    }
    if (sysExState == nullptr || consumed == nullptr || (bytes == nullptr && count != 0)) {
        return NtStatus::kInvalidParameter;
    }
    bool sysExOpen = *sysExState != 0;
    // Just kTimeout stops the packer. Another failure, such as a writer that is not running,
    // counts as sent, so those bytes are dropped and not offered again.
    const USBMidi::MidiOutPacker::Result result = USBMidi::MidiOutPacker::convert(
        cable, std::span<const uint8_t>(bytes, count), sysExOpen, m_packetsPerWrite,
        [this](std::span<const uint8_t> packets) { return writeMidiPacket(packets) != NtStatus::kTimeout; });
    *sysExState = sysExOpen ? 1 : 0;
    if (result.stop == USBMidi::MidiOutPacker::Stop::RunningStatus) {
        driverPrint("USBAudioClassDevice::sendMidiDataToDevice: Running status not supported!\n");
    }
    // The bytes taken are also broadcast as an event of cable, count and bytes, so 3 bytes make a
    // payload of 5. More than 255 at once get no event, as the count is a single byte.
    if (result.consumed > 0 && result.consumed <= kMaxEventCount) {
        std::array<uint8_t, kMaxEventCount + 2> payload;
        payload[0] = cable;
        payload[1] = uint8_t(result.consumed);
        std::memcpy(&payload[2], bytes, result.consumed);
        broadcastEvent(ICEvent(kMidiOutEventKind, Platform::SysInfo::monotonicNanoseconds(),
                               std::span<const uint8_t>(payload.data(), result.consumed + 2)));
    }
    *consumed = result.consumed;
    return result.stop == USBMidi::MidiOutPacker::Stop::WriteRefused ? NtStatus::kTimeout : NtStatus::kSuccess;
}

// True without a client or outside D0, so having nothing to do does not look like a failure. It
// holds m_midiClientLock and not m_midiLock, so a long audio call does not hold up MIDI delivery.
bool USBAudioClassDevice::processKernelClient(const int32_t* inBuffer, int32_t* outBuffer, uint32_t sampleRate,
                                              uint32_t frames) {
    if (!m_inD0.load()) {
        return true;
    }
    std::lock_guard clientLock(m_midiClientLock);
    return m_client == nullptr || m_client->processAudio(inBuffer, outBuffer, sampleRate, frames);
}

// Rate 0 removes the kernel client; another rate adds it or makes it active again.
NTSTATUS USBAudioClassDevice::setAudioClient(uint32_t rate) {
    return setKernelClient(rate);
}

// This class does not stream audio on the device, so a start is refused whatever the settings.
NTSTATUS USBAudioClassDevice::startAudioStreamingOnDevice(const StreamSettings&) {
    const NTSTATUS status = NtStatus::kInvalidDeviceRequest;
    driverPrint("USBAudioClassDevice::startAudioStreamingOnDevice: setSampleRate failed with status %X (%s)!\n", status,
                statusName(status));
    return status;
}

} // namespace OV::Drivers
