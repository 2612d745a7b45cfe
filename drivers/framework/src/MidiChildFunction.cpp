/*
 * Connects a keyboard's MIDI child device to a port on the MIDI bus. bind() checks the child's
 * interface, adds a port, connects to it and registers as the device's client; unbind() undoes
 * this. Data from the keyboard enters receiveMidi(), which gathers system-exclusive messages
 * before passing them to the port. Data from the port enters sendToDevice(), which queues what the
 * keyboard does not take at once. m_deviceLock keeps the device pointer valid during a send, and
 * m_outputLock guards the queue.
 */
#include "OV/Drivers/MidiChildFunction.h"

#include "OV/DeviceIds.h"
#include "OV/Drivers/DebugPrint.h"

#include <cerrno>

namespace OV::Drivers {

namespace {

constexpr uint8_t kChildSysExStart = 0xF0;
constexpr uint8_t kChildSysExEnd = 0xF7;
constexpr uint8_t kChildFirstRealTime = 0xF8;
constexpr uint8_t kOutputCable = 0;

} // namespace

std::unique_ptr<MidiChildFunction> MidiChildFunction::bind(ChildDevice& child, Platform::MidiBus& bus,
                                                           const std::string& busName, std::string* error) {
    const auto fail = [error](std::string text) {
        if (error != nullptr) {
            *error = std::move(text);
        }
        return nullptr;
    };
    const ChildDevice::QueryInterface* found = nullptr;
    for (const auto& offered : child.queryInterfaces) {
        if (offered.guid == DeviceIds::kMidiQueryInterfaceGuid) {
            found = &offered;
        }
    }
    if (found == nullptr || found->interface == nullptr) {
        return fail("the child offers no MIDI interface");
    }
    const auto* interface = static_cast<const MidiQueryInterface*>(found->interface);
    // Both the offered record and the structure it points to must state the expected size before
    // the client pointer is used.
    if (found->size != MidiQueryInterface::kSize || found->version != MidiQueryInterface::kVersion ||
        interface->size != MidiQueryInterface::kSize || interface->client == nullptr) {
        return fail("the child's MIDI interface has an unknown size or version");
    }
    if (!bus.isBusInstalled(busName)) {
        return fail("the MIDI bus is not there");
    }
    // The first keyboard's port carries the child's description; a second keyboard of the build adds " 2", and so on.
    const auto addPortNamed = [&](const std::string& name) -> GP::Expected<int> {
        // Reports a taken name with the same error code as the retry loop below looks for.
        if (bus.portIndexByName(busName, name) >= 0) {
            return GP::unexpectedErrno(EEXIST, bus.errorString(EEXIST));
        }
        return bus.addPort(busName, name, name);
    };
    std::string portName = child.description;
    GP::Expected<int> added = addPortNamed(portName);
    // Only a name clash leads to another try: "Keys" taken gives "Keys 2", then "Keys 3", up to
    // the limit. Any other error ends the search.
    for (int number = 2; !added && added.error() == std::errc::file_exists && number <= kMaxSameNamedPorts; ++number) {
        portName = child.description + " " + std::to_string(number);
        added = addPortNamed(portName);
    }
    if (!added) {
        return fail("cannot add the port \"" + child.description + "\": " + added.error().text());
    }
    std::unique_ptr<MidiChildFunction> function(new MidiChildFunction(*interface->client, bus, busName, portName));
    // Stored before connecting: if the connect fails, destroying the function removes the port
    // again.
    function->m_portIndex = *added;
    MidiChildFunction* raw = function.get();
    const GP::Expected<Platform::MidiBus::Handle> connected =
        bus.connect(busName, function->m_portIndex, 0,
                    [raw](const uint8_t* bytes, size_t length) { raw->sendToDevice(bytes, length); });
    if (!connected) {
        return fail("cannot open the port \"" + function->m_portName + "\": " + connected.error().text());
    }
    function->m_handle = *connected;
    // Registered last, since receiveMidi() drops everything while the handle is still 0.
    interface->client->setClient(raw);
    return function;
}

MidiChildFunction::MidiChildFunction(AudioMidiDeviceClientImpl& device, Platform::MidiBus& bus, std::string busName,
                                     std::string portName)
    : m_device(&device), m_bus(bus), m_busName(std::move(busName)), m_portName(std::move(portName)) {}

void MidiChildFunction::sendToPort(const uint8_t* bytes, size_t count) {
    // What the bus cannot take is dropped, as a MIDI cable drops what nobody reads.
    static_cast<void>(m_bus.send(m_handle, bytes, count));
}

MidiChildFunction::~MidiChildFunction() {
    unbind();
}

// May run more than once, as the destructor calls it too: the handle and the port index are reset
// once given up.
void MidiChildFunction::unbind() {
    {
        // The exclusive lock waits for a running sendToDevice(). A port callback that comes later,
        // before the disconnect, finds no device and returns.
        std::unique_lock lock(m_deviceLock);
        if (m_device != nullptr && m_handle != 0) {
            m_device->clearClient(); // waits for a delivery that runs
        }
        m_device = nullptr;
    }
    // The function is unbound whatever the bus answers: the port is given up either way.
    if (m_handle != 0) {
        static_cast<void>(m_bus.disconnect(m_handle, 0));
        m_handle = 0;
    }
    if (m_portIndex >= 0) {
        static_cast<void>(m_bus.removePort(m_busName, m_portIndex));
        m_portIndex = -1;
    }
}

void MidiChildFunction::receiveMidi(uint8_t, const uint8_t* bytes, size_t count) {
    if (m_handle == 0 || count == 0) {
        return;
    }
    // Real-time bytes, and messages outside a system-exclusive one, need no gathering and go
    // straight through.
    if (bytes[0] >= kChildFirstRealTime || (m_sysEx.empty() && !m_sysExDropped && bytes[0] != kChildSysExStart)) {
        sendToPort(bytes, count);
        return;
    }
    // A system-exclusive message arrives three bytes a packet; the port gets it whole.
    if (bytes[0] == kChildSysExStart) {
        // A new start byte discards an unfinished message.
        m_sysEx.clear();
        m_sysExDropped = false;
    }
    for (size_t i = 0; i < count; ++i) {
        // Real-time bytes may fall inside a system-exclusive message; they are sent at once and
        // kept out of the gathered data.
        if (bytes[i] >= kChildFirstRealTime) {
            sendToPort(&bytes[i], 1);
            continue;
        }
        if (m_sysEx.size() < kMaxSysExLength) {
            m_sysEx.push_back(bytes[i]);
        } else {
            // A message that is too long is dropped whole, since a truncated one would reach the
            // port without its end byte.
            m_sysExDropped = true;
        }
        if (bytes[i] == kChildSysExEnd) {
            if (!m_sysExDropped) {
                // F0 7E 7F followed by 09 01 F7 leaves here as a single send of six bytes.
                sendToPort(m_sysEx.data(), m_sysEx.size());
            }
            m_sysEx.clear();
            m_sysExDropped = false;
        }
    }
}

bool MidiChildFunction::processAudio(const int32_t*, int32_t*, uint32_t, uint32_t) {
    return true; // this function registers no kernel streaming client
}

void MidiChildFunction::sendToDevice(const uint8_t* bytes, size_t count) {
    std::shared_lock device(m_deviceLock);
    if (m_device == nullptr) {
        return;
    }
    // The device lock is only shared, so this one keeps concurrent senders from mixing their
    // bytes.
    std::lock_guard lock(m_outputLock);
    if (m_pendingOutput.size() + count > kMaxPendingOutput) {
        driverPrint("MidiChildFunction: the keyboard takes no MIDI: %u bytes dropped\n",
                    unsigned(m_pendingOutput.size()));
        m_pendingOutput.clear();
        // The parse state belonged to the bytes just dropped; the new bytes start afresh.
        m_sysExState = 0;
    }
    m_pendingOutput.insert(m_pendingOutput.end(), bytes, bytes + count);
    size_t done = 0;
    while (done < m_pendingOutput.size()) {
        size_t consumed = 0;
        const NTSTATUS status = m_device->sendMidiDataToDevice(kOutputCable, m_pendingOutput.data() + done,
                                                               m_pendingOutput.size() - done, &m_sysExState, &consumed);
        // Counted before the status is checked, so bytes taken by a call that reports an error are
        // not sent twice.
        done += consumed;
        if (consumed == 0 || status != NtStatus::kSuccess) {
            break; // the rest waits: an incomplete message, or the keyboard is busy
        }
    }
    // If 3 of 5 bytes were taken, the other 2 stay in front and are tried again when the next call
    // appends its own.
    m_pendingOutput.erase(m_pendingOutput.begin(), m_pendingOutput.begin() + ptrdiff_t(done));
}

} // namespace OV::Drivers
