#include "OV/Drivers/DriverHost.h"

#include "OV/Drivers/InterfaceServer.h"
#include "OV/Drivers/KeyboardDevice.h"
#include "OV/Drivers/MidiChildFunction.h"
#include "platform/devices/DriverInterfaceProtocol.h"
#include "platform/pipes/PipeFolder.h"
#include "platform/service/EventLog.h"
#include "platform/usb/SimulatedUsbDevice.h"

#include <chrono>

namespace OV::Drivers {

namespace {

std::string serialText(const std::u16string& serial) {
    std::string text;
    for (const char16_t c : serial) {
        text += c < 0x80 ? char(c) : '_';
    }
    return text;
}

} // namespace

bool PendingCall::isDone() const {
    std::lock_guard lock(m_mutex);
    return m_finished;
}

bool PendingCall::wait(int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    return m_done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_finished; });
}

HostAnswer PendingCall::answer() const {
    std::lock_guard lock(m_mutex);
    return m_answer;
}

void PendingCall::cancel() {
    if (auto request = m_request.lock()) {
        request->cancel();
    }
}

std::shared_ptr<PendingCall> HostHandle::send(uint32_t code, std::span<const uint8_t> input, uint32_t outputCapacity,
                                              std::vector<Platform::OwnedDescriptor> descriptors) {
    auto call = std::make_shared<PendingCall>();
    std::weak_ptr<PendingCall> weak = call;
    call->m_request = m_handle->submit(
        m_nextId.fetch_add(1), code, std::vector<uint8_t>(input.begin(), input.end()), outputCapacity,
        [weak](Request& done) {
            auto pending = weak.lock();
            if (!pending) {
                return;
            }
            std::lock_guard lock(pending->m_mutex);
            pending->m_answer.status = done.status();
            pending->m_answer.information = done.information();
            const auto output = done.completedOutput();
            pending->m_answer.output.assign(output.begin(), output.end());
            pending->m_finished = true;
            pending->m_done.notify_all();
        },
        std::move(descriptors));
    return call;
}

HostAnswer HostHandle::ioControl(uint32_t code, std::span<const uint8_t> input, uint32_t outputCapacity,
                                 std::vector<Platform::OwnedDescriptor> descriptors) {
    auto call = send(code, input, outputCapacity, std::move(descriptors));
    while (!call->wait(1000)) {
    }
    return call->answer();
}

HostDevice::HostDevice() = default;

HostDevice::~HostDevice() = default;

KeyboardDevice* HostDevice::keyboard() const {
    return dynamic_cast<KeyboardDevice*>(m_framework->context());
}

Device* HostDevice::device() const {
    return m_framework->context();
}

std::unique_ptr<HostHandle> HostDevice::open(const std::string& fileName, uint8_t pointerWidth, NTSTATUS* status) {
    NTSTATUS created = NtStatus::kSuccess;
    auto handle = FileHandle::open(m_framework, fileName, pointerWidth, created);
    if (status != nullptr) {
        *status = created;
    }
    return handle ? std::make_unique<HostHandle>(std::move(handle)) : nullptr;
}

void HostDevice::broadcastTestEvent(uint8_t kind, std::span<const uint8_t> payload, uint64_t value) {
    std::shared_lock lock(m_framework->objectLock());
    if (auto* device = dynamic_cast<ICDevice*>(m_framework->context())) {
        device->broadcastEvent(ICEvent(kind, value, payload));
    }
}

NTSTATUS HostDevice::suspend() {
    std::lock_guard lock(m_pnpMutex);
    const NTSTATUS status = Routing::selfManagedIoSuspend(*m_framework);
    if (!ntSuccess(status)) {
        return status;
    }
    return Routing::d0Exit(*m_framework, PowerState::D3);
}

NTSTATUS HostDevice::restart() {
    std::lock_guard lock(m_pnpMutex);
    const NTSTATUS status = Routing::d0Entry(*m_framework, PowerState::D3);
    if (!ntSuccess(status)) {
        return status;
    }
    return Routing::selfManagedIoRestart(*m_framework);
}

size_t HostDevice::connectionCount() const {
    return m_server ? m_server->connectionCount() : 0;
}

DriverHost::DriverHost(const DriverBuild& build)
    : DriverHost(build, [&build] { return std::make_unique<KeyboardDriver>(build); }) {}

DriverHost::DriverHost(const DriverBuild& build, const std::function<std::unique_ptr<Driver>()>& factory)
    : m_build(build) {
    m_entryStatus = DriverEntry(m_driverObject,
                                "\\Registry\\Machine\\System\\CurrentControlSet\\Services\\" + std::string(build.name),
                                factory, build.noExecutePoolCheck);
    m_pnpThread.start("ovdrvpnp", [this] { pnpLoop(); });
}

DriverHost::~DriverHost() {
    {
        std::lock_guard lock(m_pnpMutex);
        m_pnpStop = true;
    }
    m_pnpChanged.notify_all();
    m_pnpThread.join();
    for (const auto& device : devices()) {
        unplug(device);
    }
    unloadDriver(m_driverObject);
}

GP::Status DriverHost::publishInterfaces(const std::string& folder) {
    GP::Status prepared = Platform::DriverInterface::prepareDriverInterfaceFolder(folder);
    if (prepared) {
        m_folder = folder;
    }
    return prepared;
}

std::shared_ptr<HostDevice> DriverHost::plug(std::shared_ptr<Platform::UsbTarget> target, NTSTATUS* status,
                                             std::map<FrameworkCall, NTSTATUS> failures) {
    NTSTATUS ignored = NtStatus::kSuccess;
    NTSTATUS& result = status != nullptr ? *status : ignored;
    if (!m_driverObject.driver || !m_driverObject.driver->deviceAdd) {
        result = NtStatus::kInvalidParameter;
        return nullptr;
    }
    DeviceInit init;
    init.lowerDevice = target;
    init.failures = std::move(failures);
    result = m_driverObject.driver->deviceAdd(*m_driverObject.driver, &init);
    if (!ntSuccess(result)) {
        return nullptr;
    }
    auto device = std::make_shared<HostDevice>();
    device->m_target = std::move(target);
    device->m_framework = init.createdDevice;
    FrameworkDevice& framework = *device->m_framework;

    result = Routing::prepareHardware(framework);
    if (!ntSuccess(result)) {
        Routing::releaseHardware(framework);
        return nullptr;
    }
    result = Routing::d0Entry(framework, PowerState::D3Final);
    if (ntSuccess(result)) {
        result = Routing::selfManagedIoInit(framework);
    }
    if (!ntSuccess(result)) {
        Routing::d0Exit(framework, PowerState::D3Final);
        Routing::releaseHardware(framework);
        return nullptr;
    }
    if (KeyboardDevice* keyboard = device->keyboard()) {
        const std::vector<uint8_t> descriptor = device->m_target->deviceDescriptor();
        const auto field = [&](size_t at) {
            return descriptor.size() >= 18 ? uint16_t(descriptor[at] | (descriptor[at + 1] << 8)) : uint16_t(0);
        };
        device->m_path = Platform::DriverInterface::makeDriverInterfacePath(
            framework.interfaceGuid().empty() ? kNullGuid : framework.interfaceGuid(), field(8), field(10), field(12),
            serialText(keyboard->serialNumber()));
    }
    if (m_midiBus != nullptr) {
        for (const auto& child : framework.staticChildren()) {
            std::string error;
            if (auto function = MidiChildFunction::bind(*child, *m_midiBus, std::string(m_build.name), &error)) {
                device->m_midiFunctions.push_back(std::move(function));
            } else {
                Platform::reportWarningLine(std::string(m_build.name) + ": the MIDI child \"" + child->description +
                                            "\" has no port: " + error);
            }
        }
    }
    device->m_present.store(true);
    if (!m_folder.empty() && !framework.interfaceGuid().empty()) {
        if (const auto socketPath = Platform::pipeSocketPath(m_folder, device->m_path)) {
            device->m_server = std::make_unique<InterfaceServer>(device->m_framework, *socketPath);
            device->m_server->start();
        }
    }
    if (auto* simulated = dynamic_cast<Platform::SimulatedUsbDevice*>(device->m_target.get())) {
        std::weak_ptr<HostDevice> weak = device;
        simulated->setDisconnectObserver([this, weak] {
            if (auto gone = weak.lock()) {
                unplugLater(gone);
            }
        });
    }
    {
        std::lock_guard lock(m_mutex);
        m_devices.push_back(device);
    }
    return device;
}

void DriverHost::unplug(const std::shared_ptr<HostDevice>& device) {
    {
        std::lock_guard lock(m_mutex);
        std::erase(m_devices, device);
    }
    std::lock_guard lock(device->m_pnpMutex);
    if (!device->m_present.exchange(false)) {
        return;
    }
    // The interface goes first, its handles' connections before its socket: from here on their callers are told the
    // device is not connected, and none of their requests reaches the device while it is suspended and released
    // (after release hardware the routing would find no object and answer an invalid parameter).
    if (device->m_server) {
        device->m_server->stop();
    }
    FrameworkDevice& framework = *device->m_framework;
    for (const auto& function : device->m_midiFunctions) {
        function->unbind(); // the children go before their parent
    }
    device->m_midiFunctions.clear();
    Routing::selfManagedIoSuspend(framework);
    Routing::selfManagedIoFlush(framework);
    Routing::d0Exit(framework, PowerState::D3Final);
    Routing::releaseHardware(framework);
    Routing::selfManagedIoCleanup(framework);
}

void DriverHost::unplugLater(const std::shared_ptr<HostDevice>& device) {
    {
        std::lock_guard lock(m_pnpMutex);
        m_removals.push_back(device);
    }
    m_pnpChanged.notify_all();
}

void DriverHost::settle() {
    std::unique_lock lock(m_pnpMutex);
    m_pnpChanged.wait(lock, [this] { return m_pnpStop || (m_removals.empty() && m_pnpBusy == 0); });
}

std::vector<std::shared_ptr<HostDevice>> DriverHost::devices() const {
    std::lock_guard lock(m_mutex);
    return m_devices;
}

void DriverHost::pnpLoop() {
    std::unique_lock lock(m_pnpMutex);
    for (;;) {
        m_pnpChanged.wait(lock, [this] { return m_pnpStop || !m_removals.empty(); });
        if (m_pnpStop) {
            return;
        }
        auto device = std::move(m_removals.front());
        m_removals.pop_front();
        ++m_pnpBusy;
        lock.unlock();
        unplug(device);
        lock.lock();
        --m_pnpBusy;
        m_pnpChanged.notify_all();
    }
}

} // namespace OV::Drivers
