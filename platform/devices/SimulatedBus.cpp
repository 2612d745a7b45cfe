#include "platform/devices/SimulatedBus.h"

#include "platform/devices/DeviceBusProtocol.h"
#include "platform/devices/DeviceStatus.h"
#include "platform/devices/DriverRequestTable.h"
#include "platform/devices/LittleEndian.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <shared_mutex>
#include <unistd.h>
#include <unordered_map>

namespace OV::Platform {

namespace {

constexpr size_t kRingSlots = 256;
constexpr int kSynchronousTimeoutMs = 5000; // HID get and set calls have no time-out of their own
constexpr int kFrameWriteTimeoutMs = 2000;
constexpr size_t kMaxDevicesPerCreator = 64;

std::string lowerCase(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        c = char(std::tolower(uint8_t(c)));
    }
    return lowered;
}

// Reports waiting for one handle's reader: one producer at a time (the device's delivery, under its node's
// lock), one reader. Slots keep their capacity, so a warm ring allocates nothing.
class ReportRing {
public:
    bool push(std::span<const uint8_t> report) {
        const size_t head = m_head.load(std::memory_order_relaxed);
        if (head - m_tail.load(std::memory_order_acquire) >= kRingSlots) {
            return false; // full: the newest report is dropped
        }
        m_slots[head % kRingSlots].assign(report.begin(), report.end());
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }
    bool pop(std::span<uint8_t> buffer, size_t& length) {
        const size_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail == m_head.load(std::memory_order_acquire)) {
            return false;
        }
        const std::vector<uint8_t>& slot = m_slots[tail % kRingSlots];
        length = std::min(slot.size(), buffer.size());
        if (length != 0) { // an empty report has no bytes to copy (and its vector no storage)
            std::memcpy(buffer.data(), slot.data(), length);
        }
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }
    bool empty() const { return m_tail.load(std::memory_order_acquire) == m_head.load(std::memory_order_acquire); }

private:
    std::array<std::vector<uint8_t>, kRingSlots> m_slots;
    std::atomic<size_t> m_head{0};
    std::atomic<size_t> m_tail{0};
};

struct HandleState {
    DriverRequestTable table;
    ReportRing ring;
    StopEvent readable;
    std::atomic<bool> gone{false};
};

} // namespace

struct SimulatedBus::Node {
    using Submit = std::function<bool(const SimulatedRequest&, SimulatedDevice::Completion)>;

    SimulatedDeviceDescription description;
    std::string interfaceClass;
    Submit submit;
    std::function<void(uint32_t)> cancel;

    std::shared_mutex linkMutex; // shared while a request goes out; exclusive when the device leaves
    bool gone = false;
    std::mutex handleMutex;
    std::vector<std::weak_ptr<HandleState>> handles;

    bool send(const SimulatedRequest& request, SimulatedDevice::Completion done) {
        std::shared_lock lock(linkMutex);
        return !gone && submit(request, std::move(done));
    }
    void cancelRequest(uint32_t id) {
        std::shared_lock lock(linkMutex);
        if (!gone) {
            cancel(id);
        }
    }
    void deliver(std::span<const uint8_t> report) {
        std::lock_guard lock(handleMutex);
        for (const auto& weak : handles) {
            if (auto state = weak.lock()) {
                if (state->ring.push(report)) {
                    state->readable.set();
                }
            }
        }
    }
    void leave() {
        {
            std::unique_lock lock(linkMutex);
            gone = true;
        }
        std::lock_guard lock(handleMutex);
        for (const auto& weak : handles) {
            if (auto state = weak.lock()) {
                state->gone.store(true);
                state->table.markGone();
                state->readable.set();
            }
        }
    }
};

namespace {

class SimulatedHandle : public DeviceHandle {
public:
    SimulatedHandle(std::shared_ptr<SimulatedBus::Node> node) : m_node(std::move(node)) {
        std::lock_guard lock(m_node->handleMutex);
        m_node->handles.erase(std::remove_if(m_node->handles.begin(), m_node->handles.end(),
                                             [](const auto& weak) { return weak.expired(); }),
                              m_node->handles.end());
        m_node->handles.push_back(m_state);
        std::shared_lock link(m_node->linkMutex);
        if (m_node->gone) {
            m_state->gone.store(true);
            m_state->table.markGone();
        }
    }
    ~SimulatedHandle() override {
        std::lock_guard lock(m_node->handleMutex);
        std::erase_if(m_node->handles, [this](const auto& weak) {
            const auto state = weak.lock();
            return !state || state == m_state;
        });
    }

    uint32_t ioControl(uint32_t code, std::span<const uint8_t> input, std::span<uint8_t> output, uint32_t& returned,
                       int timeoutMs, const StopEvent* abort) override {
        return request(SimulatedRequestOp::IoControl, code, input, output, returned, timeoutMs, abort);
    }

    GP::Expected<HidAttributes> hidAttributes() override {
        const auto& d = m_node->description;
        if (const GP::Status usable = usableAsHid("HID attributes"); !usable) {
            return GP::unexpected(usable.error());
        }
        return HidAttributes{d.vendorId, d.productId, d.revision};
    }
    GP::Expected<std::string> hidString(HidStringKind kind) override {
        const auto& d = m_node->description;
        const std::string& value = kind == HidStringKind::Manufacturer ? d.manufacturer
                                   : kind == HidStringKind::Product    ? d.product
                                                                       : d.serialNumber;
        if (const GP::Status usable = usableAsHid("HID string"); !usable) {
            return GP::unexpected(usable.error());
        }
        if (value.empty()) {
            return GP::unexpected(std::errc::no_such_file_or_directory, "HID string");
        }
        return value;
    }
    GP::Expected<std::vector<uint8_t>> hidReportDescriptor() override {
        if (const GP::Status usable = usableAsHid("HID report descriptor"); !usable) {
            return GP::unexpected(usable.error());
        }
        return m_node->description.reportDescriptor;
    }
    GP::Status getInputReport(std::span<uint8_t> report) override {
        const GP::Expected<size_t> answered =
            reportRequest(SimulatedRequestOp::GetInputReport, report, report, "HID input report");
        if (!answered) {
            return GP::unexpected(answered.error());
        }
        return {};
    }
    GP::Expected<size_t> getFeature(std::span<uint8_t> report) override {
        return reportRequest(SimulatedRequestOp::GetFeature, report, report, "HID feature report");
    }
    GP::Status setFeature(std::span<const uint8_t> report) override {
        const GP::Expected<size_t> answered =
            reportRequest(SimulatedRequestOp::SetFeature, report, {}, "HID feature report");
        if (!answered) {
            return GP::unexpected(answered.error());
        }
        return {};
    }
    uint32_t writeReport(std::span<const uint8_t> report, int timeoutMs, const StopEvent* abort) override {
        uint32_t returned = 0;
        return request(SimulatedRequestOp::WriteReport, 0, report, {}, returned, timeoutMs, abort);
    }

    uint32_t readReport(std::span<uint8_t> buffer, size_t& length, int timeoutMs, const StopEvent* stop) override {
        length = 0;
        for (;;) {
            if (m_state->ring.pop(buffer, length)) {
                return DeviceStatus::kSuccess;
            }
            m_state->readable.reset();
            if (m_state->ring.pop(buffer, length)) {
                return DeviceStatus::kSuccess;
            }
            if (m_state->gone.load()) {
                return DeviceStatus::kDeviceNotConnected;
            }
            pollfd fds[2] = {{m_state->readable.fd(), POLLIN, 0}, {stop != nullptr ? stop->fd() : -1, POLLIN, 0}};
            const int ready = ::poll(fds, 2, timeoutMs);
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready == 0) {
                return DeviceStatus::kWaitTimeout;
            }
            if (ready < 0) {
                return DeviceStatus::fromErrno(errno);
            }
            if (fds[1].revents != 0) {
                return DeviceStatus::kCancelled;
            }
        }
    }

private:
    // The HID calls the description answers itself: only a HID device's, and only while it is there.
    GP::Status usableAsHid(const char* what) const {
        if (!m_node->description.hid) {
            return GP::unexpected(std::errc::operation_not_supported, what);
        }
        if (m_state->gone.load()) {
            return GP::unexpected(std::errc::no_such_device, what);
        }
        return {};
    }

    // A report request the device answers: how many bytes it answered, or its status as the error.
    GP::Expected<size_t> reportRequest(SimulatedRequestOp op, std::span<const uint8_t> report,
                                       std::span<uint8_t> answer, const char* what) {
        if (report.empty()) {
            return GP::unexpected(std::errc::invalid_argument, what);
        }
        uint32_t returned = 0;
        if (const uint32_t status = request(op, 0, report, answer, returned, kSynchronousTimeoutMs, nullptr);
            status != DeviceStatus::kSuccess) {
            return GP::unexpected(DeviceStatus::errorCode(status), what);
        }
        return size_t(returned);
    }

    uint32_t request(SimulatedRequestOp op, uint32_t code, std::span<const uint8_t> input, std::span<uint8_t> output,
                     uint32_t& returned, int timeoutMs, const StopEvent* abort) {
        const auto send = [&](uint32_t id) {
            SimulatedRequest request{id, op, code, std::vector<uint8_t>(input.begin(), input.end()),
                                     uint32_t(output.size())};
            std::shared_ptr<HandleState> state = m_state;
            return m_node->send(request, [state, id](uint32_t status, std::span<const uint8_t> answer) {
                state->table.complete(id, status, answer);
            });
        };
        const auto cancel = [&](uint32_t id) { m_node->cancelRequest(id); };
        return m_state->table.call(send, cancel, output, returned, timeoutMs, abort);
    }

    std::shared_ptr<SimulatedBus::Node> m_node;
    std::shared_ptr<HandleState> m_state = std::make_shared<HandleState>();
};

} // namespace

// One device creator's connection: its devices, and the requests sent to them that wait for answers.
class SimulatedBus::Creator {
public:
    Creator(SimulatedBus& bus, std::unique_ptr<PipeConnection> connection)
        : m_bus(bus), m_connection(std::move(connection)) {
        m_thread.start("OVBusCreator", [this] { run(); });
    }
    ~Creator() {
        m_connection->shutdown();
        m_thread.join();
    }
    Creator(const Creator&) = delete;
    Creator& operator=(const Creator&) = delete;

    bool finished() const { return m_finished.load(); }

private:
    bool write(const std::vector<uint8_t>& frame) {
        std::lock_guard lock(m_writeMutex);
        return m_connection->writeFrame(frame.data(), frame.size(), kFrameWriteTimeoutMs).ok();
    }

    bool submit(uint32_t device, const SimulatedRequest& request, SimulatedDevice::Completion done) {
        {
            std::lock_guard lock(m_mutex);
            m_pending.emplace(request.id, std::move(done));
        }
        if (write(DeviceBus::encodeRequest(device, request))) {
            return true;
        }
        std::lock_guard lock(m_mutex);
        m_pending.erase(request.id);
        return false;
    }

    void cancel(uint32_t device, uint32_t id) {
        {
            std::lock_guard lock(m_mutex);
            m_pending.erase(id);
        }
        write(DeviceBus::encodeCancel(device, id));
    }

    void plug(std::span<const uint8_t> frame) {
        const uint32_t number = DeviceBus::frameDevice(frame);
        auto description = DeviceBus::decodePlug(frame);
        if (!description || m_devices.count(number) != 0 || m_devices.size() >= kMaxDevicesPerCreator) {
            write(DeviceBus::encodePlugged(number, DeviceStatus::kInvalidParameter));
            return;
        }
        auto node = std::make_shared<Node>();
        node->description = std::move(*description);
        node->submit = [this, number](const SimulatedRequest& request, SimulatedDevice::Completion done) {
            return submit(number, request, std::move(done));
        };
        node->cancel = [this, number](uint32_t id) { cancel(number, id); };
        if (!m_bus.addNode(node, true)) {
            write(DeviceBus::encodePlugged(number, DeviceStatus::kAccessDenied));
            return;
        }
        m_devices.emplace(number, node->description.path);
        write(DeviceBus::encodePlugged(number, DeviceStatus::kSuccess));
    }

    void unplug(uint32_t number) {
        const auto found = m_devices.find(number);
        if (found != m_devices.end()) {
            m_bus.removeNode(found->second, true);
            m_devices.erase(found);
        }
    }

    void answer(std::span<const uint8_t> frame) {
        if (frame.size() < DeviceBus::AnswerFrame::kOutputOffset) {
            return;
        }
        const uint32_t id = loadLE32(&frame[DeviceBus::AnswerFrame::kRequestOffset]);
        const uint32_t status = loadLE32(&frame[DeviceBus::AnswerFrame::kStatusOffset]);
        SimulatedDevice::Completion done;
        {
            std::lock_guard lock(m_mutex);
            const auto found = m_pending.find(id);
            if (found == m_pending.end()) {
                return; // cancelled, timed out, or never asked
            }
            done = std::move(found->second);
            m_pending.erase(found);
        }
        done(status, frame.subspan(DeviceBus::AnswerFrame::kOutputOffset));
    }

    void inputReport(std::span<const uint8_t> frame) {
        const auto found = m_devices.find(DeviceBus::frameDevice(frame));
        const auto report = frame.subspan(DeviceBus::InputReportFrame::kReportOffset);
        if (found == m_devices.end() || report.empty() || report.size() > DeviceBus::kMaxReportSize) {
            return;
        }
        if (auto node = m_bus.findNode(found->second)) {
            node->deliver(report);
        }
    }

    void run() {
        const std::unique_ptr<uint8_t[]> buffer = DeviceBus::frameReadBuffer();
        // One system call per read, and shutdown() wakes it; without it each read polls first.
        static_cast<void>(m_connection->setBlockingReads(kWaitForever));
        for (;;) {
            const PipeResult result = m_connection->readFrame(buffer.get(), DeviceBus::kMaxFrameSize, kWaitForever);
            if (result.status == PipeStatus::TooLong) {
                continue;
            }
            if (!result.ok()) {
                break;
            }
            const std::span<const uint8_t> frame(buffer.get(), result.bytes);
            if (frame.size() < DeviceBus::FrameHeader::kSize) {
                continue;
            }
            switch (DeviceBus::frameType(frame)) {
            case DeviceBus::kPlug:
                plug(frame);
                break;
            case DeviceBus::kUnplug:
                unplug(DeviceBus::frameDevice(frame));
                break;
            case DeviceBus::kInputReport:
                inputReport(frame);
                break;
            case DeviceBus::kAnswer:
                answer(frame);
                break;
            default:
                break; // unknown frames are dropped
            }
        }
        // The creator is gone: so are its devices, and nothing will answer their requests.
        for (const auto& [number, path] : m_devices) {
            m_bus.removeNode(path, true);
        }
        m_devices.clear();
        std::unordered_map<uint32_t, SimulatedDevice::Completion> pending;
        {
            std::lock_guard lock(m_mutex);
            pending.swap(m_pending);
        }
        for (auto& [id, done] : pending) {
            done(DeviceStatus::kDeviceNotConnected, {});
        }
        m_finished.store(true);
        m_bus.creatorFinished();
    }

    SimulatedBus& m_bus;
    std::unique_ptr<PipeConnection> m_connection;
    std::mutex m_writeMutex;
    std::mutex m_mutex;
    std::unordered_map<uint32_t, SimulatedDevice::Completion> m_pending;
    std::map<uint32_t, std::string> m_devices; // only the reading thread touches it
    std::atomic<bool> m_finished{false};
    OwnedThread m_thread;
};

SimulatedBus::SimulatedBus() = default;

void SimulatedBus::listenersChanged(bool any) {
    m_driverInterfaces.watch(
        any ? DriverInterfaces::Notify([this](const DeviceInterfaceEvent& event) { notifyListeners(event); })
            : nullptr);
}

SimulatedBus::~SimulatedBus() {
    m_driverInterfaces.watch(nullptr);
    stopListening();
    std::map<std::string, std::shared_ptr<Node>> nodes;
    {
        std::lock_guard lock(m_mutex);
        nodes.swap(m_nodes);
    }
    for (auto& [path, node] : nodes) {
        node->leave();
    }
}

std::shared_ptr<SimulatedBus::Node> SimulatedBus::findNode(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_nodes.find(path);
    return found != m_nodes.end() ? found->second : nullptr;
}

bool SimulatedBus::addNode(const std::shared_ptr<Node>& node, bool queued) {
    SimulatedDeviceDescription& d = node->description;
    d.path = d.path.empty() ? makeSimulatedDevicePath("sim", d.vendorId, d.productId, d.revision, d.serialNumber)
                            : lowerCase(d.path);
    node->interfaceClass = normalizeInterfaceClass(d.interfaceClass);
    {
        std::lock_guard lock(m_mutex);
        if (!m_nodes.emplace(d.path, node).second) {
            return false;
        }
    }
    DeviceInterfaceEvent event{false, node->interfaceClass, d.path};
    queued ? post(std::move(event)) : notifyListeners(event);
    return true;
}

void SimulatedBus::removeNode(const std::string& path, bool queued) {
    std::shared_ptr<Node> node;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_nodes.find(path);
        if (found == m_nodes.end()) {
            return;
        }
        node = found->second;
        m_nodes.erase(found);
    }
    node->leave();
    DeviceInterfaceEvent event{true, node->interfaceClass, path};
    queued ? post(std::move(event)) : notifyListeners(event);
}

void SimulatedBus::post(DeviceInterfaceEvent event) {
    std::lock_guard lock(m_noticeMutex);
    m_notices.push_back(std::move(event));
    m_noticeChanged.notify_all();
}

void SimulatedBus::creatorFinished() {
    std::lock_guard lock(m_noticeMutex);
    m_creatorsToReap = true;
    m_noticeChanged.notify_all();
}

void SimulatedBus::notifyLoop() {
    std::unique_lock lock(m_noticeMutex);
    for (;;) {
        m_noticeChanged.wait(lock, [this] { return m_noticeStop || m_creatorsToReap || !m_notices.empty(); });
        if (m_creatorsToReap && !m_noticeStop) {
            // A creator that left goes at once, with its thread and its connection.
            m_creatorsToReap = false;
            lock.unlock();
            reapCreators(false);
            lock.lock();
            continue;
        }
        if (m_notices.empty()) {
            return; // stopping, and everything posted was delivered
        }
        DeviceInterfaceEvent event = std::move(m_notices.front());
        m_notices.pop_front();
        lock.unlock();
        notifyListeners(event);
        lock.lock();
    }
}

bool SimulatedBus::plug(const std::shared_ptr<SimulatedDevice>& device) {
    auto node = std::make_shared<Node>();
    node->description = device->description();
    std::weak_ptr<SimulatedDevice> weak = device;
    node->submit = [weak](const SimulatedRequest& request, SimulatedDevice::Completion done) {
        const auto target = weak.lock();
        if (!target) {
            return false;
        }
        target->submit(request, std::move(done));
        return true;
    };
    node->cancel = [weak](uint32_t id) {
        if (const auto target = weak.lock()) {
            target->cancel(id);
        }
    };
    Node* raw = node.get();
    device->setInputSink([raw](std::span<const uint8_t> report) { raw->deliver(report); });
    if (!addNode(node)) {
        device->setInputSink(nullptr);
        return false;
    }
    return true;
}

bool SimulatedBus::unplug(std::string_view path) {
    const std::string key = lowerCase(path);
    if (!findNode(key)) {
        return false;
    }
    removeNode(key);
    return true;
}

PipeResult SimulatedBus::listen(const std::string& socketPath) {
    stopListening();
    PipeResult result = m_listener.create(socketPath);
    if (!result.ok()) {
        return result;
    }
    m_stop.reset();
    {
        std::lock_guard lock(m_noticeMutex);
        m_noticeStop = false;
        m_creatorsToReap = false;
    }
    m_noticeThread.start("OVBusNotices", [this] { notifyLoop(); });
    m_acceptThread.start("OVBusAccept", [this] { acceptLoop(); });
    return result;
}

void SimulatedBus::stopListening() {
    if (m_acceptThread.isStarted()) {
        m_stop.set();
        m_acceptThread.join();
        m_stop.reset();
    }
    m_listener.close();
    reapCreators(true);
    if (m_noticeThread.isStarted()) {
        {
            std::lock_guard lock(m_noticeMutex);
            m_noticeStop = true;
            m_noticeChanged.notify_all();
        }
        m_noticeThread.join();
    }
}

size_t SimulatedBus::creatorCount() const {
    std::lock_guard lock(m_creatorMutex);
    return size_t(
        std::count_if(m_creators.begin(), m_creators.end(), [](const auto& creator) { return !creator->finished(); }));
}

void SimulatedBus::reapCreators(bool all) {
    std::list<std::unique_ptr<Creator>> done;
    {
        std::lock_guard lock(m_creatorMutex);
        for (auto it = m_creators.begin(); it != m_creators.end();) {
            if (all || (*it)->finished()) {
                done.push_back(std::move(*it));
                it = m_creators.erase(it);
            } else {
                ++it;
            }
        }
    }
    done.clear(); // joins outside the lock
}

void SimulatedBus::acceptLoop() {
    // Waits without a time-out: creators that leave are reaped on the notification thread.
    while (!m_stop.isSet()) {
        auto connection = std::make_unique<PipeConnection>();
        const auto peer = m_listener.accept(*connection, kWaitForever, &m_stop);
        if (!peer && peer.error().status == PipeStatus::Stopped) {
            break;
        }
        if (!peer) {
            continue;
        }
        // Devices are this process's own business: only its user or root may create them.
        if (peer->uid != ::geteuid() && peer->uid != 0) {
            connection->close();
            continue;
        }
        std::lock_guard lock(m_creatorMutex);
        m_creators.push_back(std::make_unique<Creator>(*this, std::move(connection)));
    }
}

std::vector<std::string> SimulatedBus::listInterfaces(std::string_view interfaceClass) {
    const std::string wanted = normalizeInterfaceClass(interfaceClass);
    std::vector<std::string> paths;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [path, node] : m_nodes) {
            if (node->interfaceClass == wanted) {
                paths.push_back(path);
            }
        }
    }
    m_driverInterfaces.list(wanted, paths);
    return paths;
}

std::unique_ptr<DeviceHandle> SimulatedBus::open(std::string_view path) {
    if (DriverInterfaces::isDriverInterfacePath(path)) {
        return m_driverInterfaces.open(path);
    }
    auto node = findNode(lowerCase(path));
    if (!node) {
        return nullptr;
    }
    return std::make_unique<SimulatedHandle>(std::move(node));
}

} // namespace OV::Platform
