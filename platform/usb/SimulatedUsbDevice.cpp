#include "platform/usb/SimulatedUsbDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <time.h>

namespace OV::Platform {

namespace {

uint64_t threadCpuNs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

std::vector<uint8_t> stringDescriptor(const std::u16string& text) {
    const size_t characters = std::min<size_t>(text.size(), 126);
    std::vector<uint8_t> bytes(2 + characters * 2);
    bytes[0] = uint8_t(bytes.size());
    bytes[1] = kUsbStringDescriptorType;
    for (size_t i = 0; i < characters; ++i) {
        bytes[2 + i * 2] = uint8_t(text[i]);
        bytes[3 + i * 2] = uint8_t(text[i] >> 8);
    }
    return bytes;
}

} // namespace

std::vector<uint8_t> makeUsbDeviceDescriptor(uint16_t vendorId, uint16_t productId, uint16_t release,
                                             uint8_t manufacturerIndex, uint8_t productIndex, uint8_t serialIndex) {
    return {18,
            kUsbDeviceDescriptorType,
            0x00,
            0x02, // USB 2.0
            0xEF,
            0x02,
            0x01, // miscellaneous device, interface association
            64,
            uint8_t(vendorId),
            uint8_t(vendorId >> 8),
            uint8_t(productId),
            uint8_t(productId >> 8),
            uint8_t(release),
            uint8_t(release >> 8),
            manufacturerIndex,
            productIndex,
            serialIndex,
            1};
}

SimulatedUsbDevice::SimulatedUsbDevice(SimulatedUsbDescription description) : m_description(std::move(description)) {}

SimulatedUsbDevice::~SimulatedUsbDevice() {
    cancelIsoTransfers(0xFF);
    {
        std::lock_guard lock(m_isoMutex);
        m_clockQuit = true;
    }
    m_isoChanged.notify_all();
    m_clock.join();
}

void SimulatedUsbDevice::setControlHandler(ControlHandler handler) {
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

void SimulatedUsbDevice::disconnectOn(SetupPredicate predicate) {
    std::lock_guard lock(m_mutex);
    m_disconnectOn = std::move(predicate);
}

void SimulatedUsbDevice::disconnect() {
    leave();
}

void SimulatedUsbDevice::setDisconnectObserver(std::function<void()> observer) {
    std::lock_guard lock(m_mutex);
    m_disconnectObserver = std::move(observer);
}

void SimulatedUsbDevice::leave() {
    std::function<void()> observer;
    {
        std::lock_guard lock(m_mutex);
        if (!m_connected) {
            return;
        }
        m_connected = false;
        for (ReaderSlot& slot : m_readers) {
            retire(slot, false); // a delivery may be what made the device leave: nothing waits for it
        }
        observer = std::move(m_disconnectObserver);
    }
    m_holdChanged.notify_all();
    cancelIsoTransfers(0xFF);
    if (observer) {
        observer();
    }
}

bool SimulatedUsbDevice::pushInput(uint8_t endpoint, std::span<const uint8_t> data, uint64_t timestampNs) {
    if ((endpoint & 0x80) == 0) {
        return false;
    }
    ReaderSlot& slot = m_readers[endpoint & 0x0F];
    // Counted before active is read: whoever clears active and then sees no delivery knows none will start.
    slot.delivering.fetch_add(1);
    const bool active = slot.active.load();
    if (active) {
        slot.callback(data, timestampNs);
    }
    if (slot.delivering.fetch_sub(1) == 1) {
        slot.delivering.notify_all();
    }
    return active;
}

void SimulatedUsbDevice::retire(ReaderSlot& slot, bool waitForDeliveries) {
    slot.active.store(false);
    if (!waitForDeliveries) {
        return;
    }
    for (uint32_t running = slot.delivering.load(); running != 0; running = slot.delivering.load()) {
        slot.delivering.wait(running);
    }
}

void SimulatedUsbDevice::setBulkWriteStatus(UsbStatus status) {
    std::lock_guard lock(m_mutex);
    m_bulkWriteStatus = status;
}

void SimulatedUsbDevice::setBulkWriteObserver(
    std::function<void(uint8_t endpoint, std::span<const uint8_t> data)> observer) {
    std::lock_guard lock(m_mutex);
    m_bulkWriteObserver = std::move(observer);
}

void SimulatedUsbDevice::holdBulkWrites(bool hold) {
    {
        std::lock_guard lock(m_mutex);
        m_holdWrites = hold;
    }
    m_holdChanged.notify_all();
}

size_t SimulatedUsbDevice::heldBulkWrites() const {
    std::lock_guard lock(m_mutex);
    return m_heldWrites;
}

std::vector<SimulatedUsbDevice::ControlRecord> SimulatedUsbDevice::controlRequests() const {
    std::lock_guard lock(m_mutex);
    return m_controlRequests;
}

std::vector<std::vector<uint8_t>> SimulatedUsbDevice::bulkWrites(uint8_t endpoint) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_bulkWrites.find(endpoint);
    return found == m_bulkWrites.end() ? std::vector<std::vector<uint8_t>>{} : found->second;
}

bool SimulatedUsbDevice::configured() const {
    std::lock_guard lock(m_mutex);
    return m_configured;
}

std::vector<uint8_t> SimulatedUsbDevice::deviceDescriptor() {
    return m_description.deviceDescriptor;
}

UsbResult<std::vector<uint8_t>> SimulatedUsbDevice::configurationDescriptor() {
    std::lock_guard lock(m_mutex);
    if (!m_connected) {
        return GP::Unexpected(UsbStatus::NotConnected);
    }
    return m_description.configurationDescriptor;
}

size_t SimulatedUsbDevice::interfaceCount() {
    const auto& config = m_description.configurationDescriptor;
    return config.size() >= 5 ? config[4] : 0;
}

std::optional<SimulatedUsbDevice::ControlAnswer> SimulatedUsbDevice::defaultAnswer(const UsbSetupPacket& setup) const {
    if (setup.requestType != 0x80 || setup.request != kUsbGetDescriptor) {
        return ControlAnswer{UsbStatus::Stall, {}};
    }
    const uint8_t type = uint8_t(setup.value >> 8);
    const uint8_t index = uint8_t(setup.value);
    if (type == kUsbDeviceDescriptorType) {
        return ControlAnswer{UsbStatus::Success, m_description.deviceDescriptor};
    }
    if (type == kUsbConfigurationDescriptorType && index == 0) {
        return ControlAnswer{UsbStatus::Success, m_description.configurationDescriptor};
    }
    if (type == kUsbStringDescriptorType) {
        if (index == 0) {
            return ControlAnswer{UsbStatus::Success, {4, kUsbStringDescriptorType, 0x09, 0x04}};
        }
        const auto found = m_description.strings.find(index);
        if (found != m_description.strings.end()) {
            return ControlAnswer{UsbStatus::Success, stringDescriptor(found->second)};
        }
    }
    return ControlAnswer{UsbStatus::Stall, {}};
}

UsbResult<size_t> SimulatedUsbDevice::controlTransfer(const UsbSetupPacket& setup, std::span<uint8_t> data, int) {
    ControlHandler handler;
    bool leaveNow = false;
    {
        std::lock_guard lock(m_mutex);
        if (!m_connected) {
            return GP::Unexpected(UsbStatus::NotConnected);
        }
        if (m_stopped) {
            return GP::Unexpected(UsbStatus::Cancelled);
        }
        const size_t length = std::min<size_t>(setup.length, data.size());
        m_controlRequests.push_back(
            {setup, setup.isDeviceToHost() ? std::vector<uint8_t>{}
                                           : std::vector<uint8_t>(data.begin(), data.begin() + ptrdiff_t(length))});
        leaveNow = m_disconnectOn && m_disconnectOn(setup);
        handler = m_handler;
    }
    if (leaveNow) {
        leave();
        return GP::Unexpected(UsbStatus::NotConnected);
    }
    const std::span<const uint8_t> hostData =
        setup.isDeviceToHost() ? std::span<const uint8_t>{}
                               : std::span<const uint8_t>(data.first(std::min<size_t>(setup.length, data.size())));
    std::optional<ControlAnswer> answer = handler ? handler(setup, hostData) : std::nullopt;
    if (!answer) {
        answer = defaultAnswer(setup);
    }
    if (answer->status != UsbStatus::Success) {
        return GP::Unexpected(answer->status);
    }
    if (setup.isDeviceToHost()) {
        const size_t transferred = std::min({answer->data.size(), data.size(), size_t(setup.length)});
        std::memcpy(data.data(), answer->data.data(), transferred);
        return transferred;
    }
    return std::min<size_t>(setup.length, data.size());
}

UsbResult<size_t> SimulatedUsbDevice::bulkWrite(uint8_t endpoint, std::span<const uint8_t> data, int) {
    std::unique_lock lock(m_mutex);
    if (m_holdWrites) {
        ++m_heldWrites;
        m_holdChanged.wait(lock, [this] { return !m_holdWrites || m_stopped || !m_connected; });
        --m_heldWrites;
    }
    if (!m_connected) {
        return GP::Unexpected(UsbStatus::NotConnected);
    }
    if (m_stopped) {
        return GP::Unexpected(UsbStatus::Cancelled);
    }
    if (m_bulkWriteStatus != UsbStatus::Success) {
        return GP::Unexpected(m_bulkWriteStatus);
    }
    m_bulkWrites[endpoint].emplace_back(data.begin(), data.end());
    const auto observer = m_bulkWriteObserver;
    lock.unlock();
    if (observer) {
        observer(endpoint, data);
    }
    return data.size();
}

UsbResult<void> SimulatedUsbDevice::startContinuousReader(uint8_t endpoint, size_t, ReaderCallback callback) {
    if ((endpoint & 0x80) == 0 || !callback) {
        return GP::Unexpected(UsbStatus::InvalidParameter);
    }
    std::lock_guard change(m_readerChangeMutex);
    ReaderSlot& slot = m_readers[endpoint & 0x0F];
    retire(slot, true); // outside the device's lock: a running callback may call into the device
    std::lock_guard lock(m_mutex);
    if (!m_connected) {
        return GP::Unexpected(UsbStatus::NotConnected);
    }
    slot.callback = std::move(callback);
    slot.active.store(!m_stopped); // a reader set up while stopped runs from start()
    return {};
}

void SimulatedUsbDevice::stop() {
    std::lock_guard change(m_readerChangeMutex);
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        for (ReaderSlot& slot : m_readers) {
            retire(slot, false);
        }
    }
    m_holdChanged.notify_all();
    for (ReaderSlot& slot : m_readers) {
        retire(slot, true); // a callback that runs now ends before stop returns
        slot.callback = nullptr;
    }
    cancelIsoTransfers(0xFF);
}

void SimulatedUsbDevice::start() {
    std::lock_guard change(m_readerChangeMutex);
    std::lock_guard lock(m_mutex);
    m_stopped = false;
    for (ReaderSlot& slot : m_readers) {
        slot.active.store(m_connected && slot.callback != nullptr);
    }
}

void SimulatedUsbDevice::deconfigure() {
    std::lock_guard lock(m_mutex);
    m_configured = false;
}

bool SimulatedUsbDevice::isConnected() {
    std::lock_guard lock(m_mutex);
    return m_connected;
}

void SimulatedUsbDevice::setIsoInput(uint8_t endpoint, SimulatedIsoInput input) {
    std::lock_guard lock(m_isoMutex);
    m_isoEndpoints[endpoint].input = std::move(input);
}

void SimulatedUsbDevice::setIsoFeedback(uint8_t endpoint, uint32_t rate) {
    std::lock_guard lock(m_isoMutex);
    m_isoEndpoints[endpoint].feedbackRate = rate;
}

void SimulatedUsbDevice::failIsoTransfers(uint8_t endpoint, UsbStatus status, uint32_t count) {
    std::lock_guard lock(m_isoMutex);
    IsoEndpoint& state = m_isoEndpoints[endpoint];
    state.failStatus = status;
    state.failCount = count;
}

void SimulatedUsbDevice::holdIsoTransfers(uint8_t endpoint, bool hold) {
    {
        std::lock_guard lock(m_isoMutex);
        m_isoEndpoints[endpoint].hold = hold;
    }
    m_isoChanged.notify_all();
}

SimulatedIsoOutput SimulatedUsbDevice::isoOutput(uint8_t endpoint) const {
    std::lock_guard lock(m_isoMutex);
    const auto found = m_isoEndpoints.find(endpoint);
    return found == m_isoEndpoints.end() ? SimulatedIsoOutput{} : found->second.output;
}

SimulatedIsoCounters SimulatedUsbDevice::isoCounters(uint8_t endpoint) const {
    std::lock_guard lock(m_isoMutex);
    const auto found = m_isoEndpoints.find(endpoint);
    return found == m_isoEndpoints.end() ? SimulatedIsoCounters{} : found->second.counters;
}

size_t SimulatedUsbDevice::isoInFlight(uint8_t endpoint) const {
    std::lock_guard lock(m_isoMutex);
    return size_t(std::count_if(m_isoPending.begin(), m_isoPending.end(), [endpoint](const IsoPending& pending) {
        return pending.transfer->endpoint() == endpoint;
    }));
}

void SimulatedUsbDevice::setFramePeriod(std::chrono::nanoseconds period) {
    {
        std::lock_guard lock(m_isoMutex);
        m_framePeriod = period;
    }
    m_isoChanged.notify_all();
}

void SimulatedUsbDevice::setFrameGate(std::function<bool()> gate) {
    std::lock_guard lock(m_isoMutex);
    m_frameGate = std::move(gate);
}

std::unique_ptr<UsbIsoTransfer> SimulatedUsbDevice::allocateIsoTransfer(uint8_t endpoint, uint32_t maxPackets) {
    if ((endpoint & 0x0F) == 0 || maxPackets == 0) {
        return nullptr;
    }
    std::lock_guard lock(m_isoMutex);
    if (!m_clock.isStarted()) {
        m_clock.start("ovusbframes", [this] { runClock(); });
    }
    return std::make_unique<UsbIsoTransfer>(endpoint, maxPackets);
}

UsbResult<void> SimulatedUsbDevice::submitIsoTransfer(UsbIsoTransfer& transfer) {
    if (transfer.packetCount == 0 || transfer.packetCount > transfer.maxPackets()) {
        return GP::Unexpected(UsbStatus::InvalidParameter);
    }
    uint64_t bytes = 0;
    for (const UsbIsoPacket& packet : transfer.packets()) {
        bytes += packet.length;
    }
    if (bytes > transfer.data.size()) {
        return GP::Unexpected(UsbStatus::InvalidParameter);
    }
    if (!isConnected()) {
        return GP::Unexpected(UsbStatus::NotConnected);
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped) {
            return GP::Unexpected(UsbStatus::Cancelled);
        }
    }
    for (UsbIsoPacket& packet : transfer.packets()) {
        packet.actualLength = 0;
        packet.status = UsbStatus::Success;
    }
    std::lock_guard lock(m_isoMutex);
    IsoEndpoint& state = m_isoEndpoints[transfer.endpoint()];
    const uint32_t frames = (transfer.packetCount + 7) / 8;
    IsoPending pending;
    pending.transfer = &transfer;
    pending.firstFrame = transfer.asap ? std::max(state.queuedUntil, m_frame) : transfer.startFrame;
    pending.lastFrame = pending.firstFrame + frames - 1;
    pending.late = int32_t(pending.firstFrame - m_frame) < 0;
    transfer.startFrame = pending.firstFrame;
    state.queuedUntil = std::max(state.queuedUntil, pending.lastFrame + 1);
    ++state.counters.submitted;
    state.counters.late += pending.late ? 1 : 0;
    m_isoPending.push_back(pending);
    return {};
}

UsbResult<uint32_t> SimulatedUsbDevice::currentFrameNumber() {
    if (!isConnected()) {
        return GP::Unexpected(UsbStatus::NotConnected);
    }
    std::lock_guard lock(m_isoMutex);
    return m_frame;
}

UsbResult<void> SimulatedUsbDevice::resetPipe(uint8_t endpoint) {
    cancelIsoTransfers(endpoint);
    return {};
}

void SimulatedUsbDevice::cancelIsoTransfers(uint8_t endpoint) {
    std::unique_lock lock(m_isoMutex);
    bool any = false;
    for (IsoPending& pending : m_isoPending) {
        if (endpoint == 0xFF || pending.transfer->endpoint() == endpoint) {
            pending.cancelled = true;
            any = true;
        }
    }
    if (!any && m_completing == 0) {
        return;
    }
    m_isoChanged.notify_all();
    if (m_clock.isCurrentThread() || !m_clock.isStarted()) {
        return;
    }
    m_isoChanged.wait(lock, [&] {
        return m_completing == 0 &&
               std::none_of(m_isoPending.begin(), m_isoPending.end(), [](const IsoPending& p) { return p.cancelled; });
    });
}

void SimulatedUsbDevice::produceInput(IsoEndpoint& endpoint, uint8_t address, uint32_t frame) {
    // Every microframe of the frame carries the signal's next frames, whether or not a transfer takes them.
    UsbIsoTransfer* transfer = nullptr;
    uint32_t firstFrame = 0;
    for (const IsoPending& pending : m_isoPending) {
        if (pending.transfer->endpoint() == address && !pending.late && !pending.cancelled &&
            int32_t(frame - pending.firstFrame) >= 0 && int32_t(pending.lastFrame - frame) >= 0) {
            transfer = pending.transfer;
            firstFrame = pending.firstFrame;
            break;
        }
    }
    const uint32_t rate = uint32_t(uint64_t(endpoint.input.sampleRate) * 65536 / 8000);
    for (uint32_t micro = 0; micro < 8; ++micro) {
        endpoint.accumulator += rate;
        const uint32_t frames = endpoint.accumulator >> 16;
        endpoint.accumulator &= 0xFFFF;
        const uint64_t first = endpoint.streamFrame;
        endpoint.streamFrame += frames;
        if (transfer == nullptr) {
            continue;
        }
        const uint32_t index = (frame - firstFrame) * 8 + micro;
        if (index >= transfer->packetCount) {
            continue;
        }
        uint32_t offset = 0;
        for (uint32_t i = 0; i < index; ++i) {
            offset += transfer->packets()[i].length;
        }
        UsbIsoPacket& packet = transfer->packets()[index];
        const uint32_t fit = endpoint.input.frameBytes == 0 ? 0 : packet.length / endpoint.input.frameBytes;
        const uint32_t taken = std::min(frames, fit);
        packet.actualLength = taken * endpoint.input.frameBytes;
        packet.status = taken < frames ? UsbStatus::Overflow : UsbStatus::Success;
        if (taken > 0 && endpoint.input.produce) {
            endpoint.input.produce(transfer->data.subspan(offset, packet.actualLength), first, taken);
        }
    }
}

std::vector<UsbIsoTransfer*> SimulatedUsbDevice::endFrame() {
    const uint32_t frame = m_frame;
    for (auto& [address, endpoint] : m_isoEndpoints) {
        if ((address & 0x80) != 0 && !endpoint.feedbackRate) {
            produceInput(endpoint, address, frame);
        }
    }
    std::vector<UsbIsoTransfer*> done;
    for (auto it = m_isoPending.begin(); it != m_isoPending.end();) {
        IsoEndpoint& endpoint = m_isoEndpoints[it->transfer->endpoint()];
        const bool ends = int32_t(it->lastFrame - frame) <= 0;
        if (!it->cancelled && !it->late && (!ends || endpoint.hold)) {
            ++it;
            continue;
        }
        UsbIsoTransfer& transfer = *it->transfer;
        const bool input = (transfer.endpoint() & 0x80) != 0;
        transfer.status = it->cancelled ? UsbStatus::Cancelled
                          : it->late    ? UsbStatus::BadStartFrame
                                        : UsbStatus::Success;
        if (transfer.status == UsbStatus::Success && endpoint.failCount > 0) {
            --endpoint.failCount;
            transfer.status = endpoint.failStatus;
        }
        uint32_t offset = 0;
        for (UsbIsoPacket& packet : transfer.packets()) {
            if (transfer.status != UsbStatus::Success) {
                packet.actualLength = 0;
                packet.status = transfer.status;
            } else if (!input) {
                packet.actualLength = packet.length;
                packet.status = UsbStatus::Success;
                endpoint.output.packetLengths.push_back(packet.length);
                const auto bytes = transfer.data.subspan(offset, packet.length);
                endpoint.output.bytes.insert(endpoint.output.bytes.end(), bytes.begin(), bytes.end());
            } else if (endpoint.feedbackRate) {
                const uint32_t length = std::min<uint32_t>(packet.length, 4);
                for (uint32_t i = 0; i < length; ++i) {
                    transfer.data[offset + i] = uint8_t(*endpoint.feedbackRate >> (8 * i));
                }
                packet.actualLength = length;
                packet.status = UsbStatus::Success;
            }
            offset += packet.length;
        }
        if (transfer.status == UsbStatus::Success) {
            endpoint.output.startFrames.push_back(it->firstFrame);
        }
        ++endpoint.counters.completed;
        done.push_back(&transfer);
        it = m_isoPending.erase(it);
    }
    return done;
}

void SimulatedUsbDevice::runClock() {
    using Clock = std::chrono::steady_clock;
    Clock::time_point due = Clock::now();
    std::unique_lock lock(m_isoMutex);
    while (!m_clockQuit) {
        due += m_framePeriod;
        const bool cancelling =
            std::any_of(m_isoPending.begin(), m_isoPending.end(), [](const IsoPending& p) { return p.cancelled; });
        if (!cancelling) {
            m_isoChanged.wait_until(lock, due, [this] {
                return m_clockQuit || std::any_of(m_isoPending.begin(), m_isoPending.end(),
                                                  [](const IsoPending& p) { return p.cancelled; });
            });
        }
        if (m_clockQuit) {
            break;
        }
        std::vector<UsbIsoTransfer*> done;
        if (Clock::now() < due) {
            // Woken early to cancel: only the cancelled transfers complete, the frame goes on.
            for (auto it = m_isoPending.begin(); it != m_isoPending.end();) {
                if (it->cancelled) {
                    it->transfer->status = UsbStatus::Cancelled;
                    for (UsbIsoPacket& packet : it->transfer->packets()) {
                        packet.actualLength = 0;
                        packet.status = UsbStatus::Cancelled;
                    }
                    ++m_isoEndpoints[it->transfer->endpoint()].counters.completed;
                    done.push_back(it->transfer);
                    it = m_isoPending.erase(it);
                } else {
                    ++it;
                }
            }
            due -= m_framePeriod;
        } else {
            const std::function<bool()> gate = m_frameGate;
            if (gate) {
                lock.unlock();
                const bool open = gate();
                lock.lock();
                if (!open) {
                    // The clock stands: it goes on paced from now, without catching up.
                    due = Clock::now();
                    m_isoChanged.wait_for(lock, std::chrono::microseconds(100), [this] { return m_clockQuit; });
                    continue;
                }
            }
            done = endFrame();
            ++m_frame;
            if (Clock::now() - due > 100 * m_framePeriod) {
                due = Clock::now(); // far behind (a stopped process): no burst of frames
            }
        }
        m_completing += done.size();
        lock.unlock();
        std::vector<std::pair<uint8_t, uint64_t>> spent;
        for (UsbIsoTransfer* transfer : done) {
            const uint8_t endpoint = transfer->endpoint(); // the completion may reuse the transfer
            const uint64_t before = threadCpuNs();
            if (transfer->completion) {
                transfer->completion(*transfer);
            }
            spent.emplace_back(endpoint, threadCpuNs() - before);
        }
        lock.lock();
        for (const auto& [endpoint, ns] : spent) {
            m_isoEndpoints[endpoint].counters.completionCpuNs += ns;
        }
        m_completing -= done.size();
        m_isoChanged.notify_all();
    }
    // Whatever is left when the device goes completes cancelled.
    std::vector<UsbIsoTransfer*> left;
    for (IsoPending& pending : m_isoPending) {
        pending.transfer->status = UsbStatus::Cancelled;
        left.push_back(pending.transfer);
    }
    m_isoPending.clear();
    lock.unlock();
    for (UsbIsoTransfer* transfer : left) {
        if (transfer->completion) {
            transfer->completion(*transfer);
        }
    }
}

} // namespace OV::Platform
