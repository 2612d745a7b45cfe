/*
 * Holds what the device backends share: default answers for handles without HID or descriptor
 * support, the listener list, and the choice of the process's backend. Events run through
 * notifyListeners under a dispatch lock that removeListener also takes, which is how removal waits
 * for running calls. An installed backend takes precedence over the one chosen from the
 * environment, which is made on first use and then kept.
 */
#include "platform/devices/DeviceBackend.h"

#include "platform/devices/DeviceStatus.h"
#include "platform/devices/LinuxDeviceBackend.h"
#include "platform/devices/SimulatedBus.h"
#include "platform/pipes/PipeFolder.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace OV::Platform {

std::string normalizeInterfaceClass(std::string_view interfaceClass) {
    std::string text(interfaceClass);
    for (char& c : text) {
        // toupper is defined for unsigned char values and EOF, so a negative char has to be
        // converted first. "{4d1e" becomes "{4D1E"; braces, digits and dashes stay.
        c = char(std::toupper(uint8_t(c)));
    }
    return text;
}

uint32_t DeviceHandle::ioControlWithDescriptors(uint32_t code, std::span<const uint8_t> input,
                                                std::span<const int> descriptors, std::span<uint8_t> output,
                                                uint32_t& returned, int timeoutMs, const StopEvent* abort) {
    // The base can pass no descriptors, so it refuses at once and reports zero output bytes.
    // Without descriptors the request is an ordinary ioControl.
    if (!descriptors.empty()) {
        returned = 0;
        return DeviceStatus::kNotSupported;
    }
    return ioControl(code, input, output, returned, timeoutMs, abort);
}

namespace {

GP::Unexpected<GP::Error> notHid(const char* what) {
    return GP::unexpected(std::errc::operation_not_supported,
                          std::string(what) + " of an interface that is no HID interface");
}

} // namespace

// This and the following defaults serve handles that are no HID interface; a HID handle overrides
// them.
GP::Expected<HidAttributes> DeviceHandle::hidAttributes() {
    return notHid("HID attributes");
}

GP::Expected<std::string> DeviceHandle::hidString(HidStringKind) {
    return notHid("HID string");
}

GP::Expected<std::vector<uint8_t>> DeviceHandle::hidReportDescriptor() {
    return notHid("HID report descriptor");
}

GP::Status DeviceHandle::getInputReport(std::span<uint8_t>) {
    return notHid("HID input report");
}

GP::Expected<size_t> DeviceHandle::getFeature(std::span<uint8_t>) {
    return notHid("HID feature report");
}

GP::Status DeviceHandle::setFeature(std::span<const uint8_t>) {
    return notHid("HID feature report");
}

uint64_t DeviceBackend::addListener(Listener listener) {
    bool first = false;
    uint64_t token = 0;
    {
        std::lock_guard lock(m_listenerMutex);
        token = m_nextToken++;
        // Decided under the lock, so of several threads adding at once one sees the empty list.
        // The hook runs after the lock is released, so an override may call notifyListeners
        // without blocking itself.
        first = m_listeners.empty();
        m_listeners.emplace_back(token, std::make_shared<Listener>(std::move(listener)));
    }
    if (first) {
        listenersChanged(true);
    }
    return token;
}

void DeviceBackend::removeListener(uint64_t token) {
    bool last = false;
    {
        // Taken before the listener lock, in the same order as in notifyListeners; the reverse
        // order could deadlock. The mutex is recursive so that a listener can remove itself during
        // its own call.
        std::lock_guard dispatch(m_dispatchMutex); // waits for a call in progress on another thread
        std::lock_guard lock(m_listenerMutex);
        const auto before = m_listeners.size();
        std::erase_if(m_listeners, [token](const auto& entry) { return entry.first == token; });
        // Comparing the sizes keeps an unknown or already removed token from reporting a last
        // listener that never left.
        last = before != m_listeners.size() && m_listeners.empty();
    }
    if (last) {
        listenersChanged(false);
    }
}

void DeviceBackend::notifyListeners(const DeviceInterfaceEvent& event) {
    std::lock_guard dispatch(m_dispatchMutex);
    std::vector<std::pair<uint64_t, std::shared_ptr<Listener>>> listeners;
    {
        std::lock_guard lock(m_listenerMutex);
        // Works on a copy so that listeners can add or remove others without the listener lock
        // being held during calls. One added meanwhile first hears the next event, and the shared
        // pointer keeps a listener alive while it removes itself.
        listeners = m_listeners;
    }
    for (const auto& [token, listener] : listeners) {
        bool present = false;
        {
            std::lock_guard lock(m_listenerMutex);
            // Looked up again before each call: if listener 1 removes listener 2, the copy still
            // holds 2, but it must not be called any more.
            present = std::any_of(m_listeners.begin(), m_listeners.end(),
                                  [id = token](const auto& entry) { return entry.first == id; });
        }
        if (present) {
            (*listener)(event);
        }
    }
}

namespace {

// Guards both pointers below. It is not recursive, so nothing that runs under it may call
// deviceBackend().
std::mutex g_backendMutex;
std::shared_ptr<DeviceBackend> g_installed;
std::shared_ptr<DeviceBackend> g_chosen;

} // namespace

std::shared_ptr<DeviceBackend> makeSelectedDeviceBackend(std::string_view busPipeName) {
    if (isSimulatedBusSelected()) {
        auto bus = std::make_shared<SimulatedBus>();
        const std::string folder = defaultPipeFolder();
        // If the folder cannot be prepared or no socket path results, the bus is still returned;
        // it just does not listen, and devices can be added in-process.
        if (preparePipeFolder(folder)) {
            if (const auto path = pipeSocketPath(folder, busPipeName)) {
                bus->listen(*path);
            }
        }
        return bus;
    }
    return std::make_shared<LinuxDeviceBackend>();
}

bool isSimulatedBusSelected() {
    const char* value = std::getenv("OV_DEVICE_BUS");
    // The comparison is exact: "Simulated" or an empty value selects the Linux backend.
    return value != nullptr && std::string_view(value) == "simulated";
}

std::shared_ptr<DeviceBackend> deviceBackend() {
    std::lock_guard lock(g_backendMutex);
    if (g_installed) {
        return g_installed;
    }
    if (!g_chosen) {
        // Made once while the lock is held, so threads asking at the same time share one backend.
        // Later changes of the variable have no effect on it.
        g_chosen = makeSelectedDeviceBackend(kDeviceBusPipeName);
    }
    return g_chosen;
}

ScopedDeviceBackend::ScopedDeviceBackend(std::shared_ptr<DeviceBackend> backend) {
    std::lock_guard lock(g_backendMutex);
    // Remembers the backend installed before, so scopes nest and must end in reverse order.
    // Installing null lets deviceBackend fall back to the chosen one.
    m_previous = std::exchange(g_installed, std::move(backend));
}

ScopedDeviceBackend::~ScopedDeviceBackend() {
    // Declared outside the locked block so that, if this was the last reference, the backend is
    // destroyed after the mutex is released. Its destructor may take time or ask for the current
    // backend.
    std::shared_ptr<DeviceBackend> replaced;
    {
        std::lock_guard lock(g_backendMutex);
        replaced = std::exchange(g_installed, std::move(m_previous));
    }
}

} // namespace OV::Platform
