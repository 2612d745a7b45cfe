#include "midi/BMIDIDevice.h"

#include "OV/GP/Check.h"

#include "core/ServerTrace.h"

#include "OV/QHL2/Timestamp.h"

#include <array>
#include <mutex>
#include <thread>

namespace OV::QHL2::SERVER {

namespace {

constexpr const char* kTraceCategory = "MIDIDevice";
constexpr std::chrono::milliseconds kReadyWait{10};
// Waits after failed connection attempts; the loop stops once more than 1000 ms were waited.
constexpr std::array<int, 5> kConnectWaitsMs = {100, 200, 300, 400, 500};
constexpr int kStopWaitingAfterMs = 1000;

enum class Availability { Undecided, Present, Missing };

Platform::MidiBus& busLoggingToTrace() {
    static Platform::MidiBus& bus = []() -> Platform::MidiBus& {
        Platform::MidiBus& b = Platform::processMidiBus();
        b.setLogSink(
            [](const std::string& line) { serverTrace(kTraceWarning, kTraceCategory, "%s: %s\n", line.c_str()); });
        return b;
    }();
    return bus;
}

} // namespace

bool isBMIDILibraryAvailable() {
    static const Availability availability = [] {
        busLoggingToTrace();
        return Availability::Present;
    }();
    return availability == Availability::Present;
}

class BMIDIDevice::Impl {
public:
    Impl(BMIDIDevice& owner, std::string name, Platform::MidiBus* bus, WaitFunction wait)
        : m_owner(owner), m_portName(std::move(name)), m_bus(bus), m_wait(std::move(wait)) {}

    BMIDIDevice& m_owner;
    const std::string m_portName;
    Platform::MidiBus* m_bus; // null: the process's bus, taken when the backend is available
    WaitFunction m_wait;
    // Guards the port and connection: clients send on their threads while the control thread opens and closes.
    std::mutex m_mutex;
    int m_portIndex = -1;
    bool m_addedPort = false; // this device added the port (rather than finding it on the bus)
    Platform::MidiBus::Handle m_connection = 0;

    Platform::MidiBus* bus() {
        if (m_bus == nullptr && isBMIDILibraryAvailable()) {
            m_bus = &busLoggingToTrace();
        }
        return m_bus;
    }
    void wait(std::chrono::milliseconds time) {
        if (m_wait) {
            m_wait(time);
        } else {
            std::this_thread::sleep_for(time);
        }
    }
    // The bus's input, on its thread: the message goes to the model as port 2 input.
    void onInput(const uint8_t* bytes, size_t length) {
        m_owner.deliverInput(kSecondPort, 0, bytes, uint32_t(length), uint64_t(Timestamp::now()));
    }
};

BMIDIDevice::BMIDIDevice(std::string portName, Platform::MidiBus* bus, WaitFunction wait)
    : m_impl(std::make_unique<Impl>(*this, std::move(portName), bus, std::move(wait))) {}

BMIDIDevice::~BMIDIDevice() {
    close();
    std::lock_guard lock(m_impl->m_mutex);
    closePort();
}

bool BMIDIDevice::busReady() {
    Platform::MidiBus* bus = m_impl->bus();
    if (bus == nullptr) {
        return false;
    }
    if (!bus->ready.load()) {
        if (!bus->isBusInstalled(kBusName)) {
            return false;
        }
        m_impl->wait(kReadyWait);
        bus->ready.store(true);
    }
    return true;
}

bool BMIDIDevice::open(const USBDeviceInfo&) {
    std::lock_guard lock(m_impl->m_mutex);
    if (!busReady()) {
        return isOpen();
    }
    const bool opened = openPort();
    setOpen(opened);
    return opened;
}

void BMIDIDevice::close() {
    std::lock_guard lock(m_impl->m_mutex);
    if (isOpen()) {
        setOpen(false);
        closePort();
    }
}

void BMIDIDevice::send(uint8_t port, std::span<const uint8_t> packet) {
    const std::size_t length = MidiPacketFrame::checkedLength(packet);
    std::lock_guard lock(m_impl->m_mutex);
    if (!isOpen() || port == kSecondPort || m_impl->m_connection == 0 || length == 0) {
        return;
    }
    // The layout check proved the count: the bytes it names are all in the packet.
    OV_DCHECK(length == MidiPacketFrame::kBytesOffset + packet[MidiPacketFrame::kCountOffset]);
    // What the bus cannot take is dropped, as a MIDI cable drops what nobody reads.
    static_cast<void>(m_impl->bus()->send(m_impl->m_connection, packet.data() + MidiPacketFrame::kBytesOffset,
                                          packet[MidiPacketFrame::kCountOffset]));
}

bool BMIDIDevice::openPort() {
    Platform::MidiBus& bus = *m_impl->bus();
    const std::string& name = m_impl->m_portName;
    m_impl->m_portIndex = bus.portIndexByName(kBusName, name);
    m_impl->m_addedPort = false;
    if (m_impl->m_portIndex < 0) {
        const GP::Expected<int> added = bus.addPort(kBusName, name, name);
        if (!added) {
            serverTrace(kTraceWarning, kTraceCategory, "%s: Unable to add BMIDI port '%s': %s\n", name.c_str(),
                        added.error().text().c_str());
            return false;
        }
        m_impl->m_portIndex = *added;
        m_impl->m_addedPort = true;
    }
    GP::Error error;
    int waitedMs = 0;
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        const GP::Expected<Platform::MidiBus::Handle> connected =
            bus.connect(kBusName, m_impl->m_portIndex, kConnectionMode,
                        [impl = m_impl.get()](const uint8_t* bytes, size_t length) { impl->onInput(bytes, length); });
        if (connected) {
            m_impl->m_connection = *connected;
            return true;
        }
        error = connected.error();
        if (waitedMs > kStopWaitingAfterMs || attempt >= int(kConnectWaitsMs.size())) {
            break;
        }
        m_impl->wait(std::chrono::milliseconds(kConnectWaitsMs[size_t(attempt)]));
        waitedMs += kConnectWaitsMs[size_t(attempt)];
    }
    serverTrace(kTraceWarning, kTraceCategory, "%s: Unable to connect to BMIDI port '%s': %s\n", name.c_str(),
                error.text().c_str());
    // No orphan port stays on the bus; a port that cannot be removed either is gone with the bus. A port this device
    // found (another unit of the same name holds it) stays with its holder.
    if (m_impl->m_addedPort) {
        static_cast<void>(bus.removePort(kBusName, m_impl->m_portIndex));
    }
    m_impl->m_addedPort = false;
    m_impl->m_connection = 0;
    m_impl->m_portIndex = -1;
    return false;
}

void BMIDIDevice::closePort() {
    Platform::MidiBus* bus = m_impl->bus();
    if (bus == nullptr) {
        return;
    }
    const std::string& name = m_impl->m_portName;
    if (m_impl->m_connection != 0) {
        if (const GP::Status disconnected = bus->disconnect(m_impl->m_connection, kConnectionMode); !disconnected) {
            serverTrace(kTraceInfo, kTraceCategory, "%s: Unable to disconnect from BMIDI port '%s': %s\n", name.c_str(),
                        disconnected.error().text().c_str());
        }
        m_impl->m_connection = 0;
    }
    // A port found on the bus and connected has no other holder (one connection per port): it goes too.
    if (m_impl->m_portIndex >= 0) {
        if (const GP::Status removed = bus->removePort(kBusName, m_impl->m_portIndex); !removed) {
            serverTrace(kTraceInfo, kTraceCategory, "%s: Unable to remove BMIDI port '%s': %s\n", name.c_str(),
                        removed.error().text().c_str());
        }
    }
    m_impl->m_portIndex = -1;
    m_impl->m_addedPort = false;
}

} // namespace OV::QHL2::SERVER
