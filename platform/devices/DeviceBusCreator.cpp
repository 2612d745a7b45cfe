/*
 * Runs the creator's side of a connection: a reading thread takes the host's frames, looks up the
 * addressed device and hands it requests and cancels, while reports and answers go back through
 * one write path. m_mutex guards the device and plug status maps, m_writeMutex the sending side. A
 * plug() call sleeps on m_answered until the reading thread records the host's status or sees the
 * connection end. connect() must succeed before devices are plugged.
 */
#include "platform/devices/DeviceBusCreator.h"

#include "platform/devices/DeviceBusProtocol.h"
#include "platform/devices/LittleEndian.h"

#include <chrono>

namespace OV::Platform {

namespace {
constexpr int kFrameWriteTimeoutMs = 2000;
}

DeviceBusCreator::~DeviceBusCreator() {
    close();
}

PipeResult DeviceBusCreator::connect(const std::string& socketPath, int timeoutMs) {
    close();
    PipeResult result = m_connection.connect(socketPath, timeoutMs);
    if (result.ok()) {
        // Set before the thread starts: run() clears the flag when the connection ends, and a
        // later store here would overwrite that.
        m_connected.store(true);
        m_thread.start("OVBusDevices", [this] { run(); });
    }
    return result;
}

void DeviceBusCreator::close() {
    // The shutdown wakes the reading thread so that the join can finish; the connection is closed
    // only once nobody reads from it.
    m_connection.shutdown();
    m_thread.join();
    m_connection.close();
    std::map<uint32_t, std::shared_ptr<SimulatedDevice>> devices;
    {
        std::lock_guard lock(m_mutex);
        // Swapped out so that the calls into the devices run without m_mutex held.
        devices.swap(m_devices);
    }
    for (auto& [number, device] : devices) {
        device->setInputSink(nullptr);
        device->dropHeld();
    }
}

bool DeviceBusCreator::write(const std::vector<uint8_t>& frame) {
    std::lock_guard lock(m_writeMutex);
    return m_connection.writeFrame(frame.data(), frame.size(), kFrameWriteTimeoutMs).ok();
}

std::optional<uint32_t> DeviceBusCreator::plug(uint32_t number, const std::shared_ptr<SimulatedDevice>& device,
                                               int timeoutMs) {
    {
        std::lock_guard lock(m_mutex);
        // Registered before the plug frame leaves, so a request that follows the host's reply at
        // once finds its device.
        m_devices[number] = device;
        // A status left from an earlier plug of this number would satisfy the wait below
        // immediately.
        m_plugStatus.erase(number);
    }
    device->setInputSink(
        [this, number](std::span<const uint8_t> report) { write(DeviceBus::encodeInputReport(number, report)); });
    if (!write(DeviceBus::encodePlug(number, device->description()))) {
        return std::nullopt;
    }
    std::unique_lock lock(m_mutex);
    if (!m_answered.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return m_plugStatus.count(number) != 0 || !m_connected.load(); }) ||
        m_plugStatus.count(number) == 0) {
        return std::nullopt;
    }
    return m_plugStatus[number];
}

bool DeviceBusCreator::unplug(uint32_t number) {
    std::shared_ptr<SimulatedDevice> device;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_devices.find(number);
        if (found == m_devices.end()) {
            return false;
        }
        device = found->second;
        // Out of the map first, so the reading thread finds no device for further requests under
        // this number.
        m_devices.erase(found);
    }
    device->setInputSink(nullptr);
    device->dropHeld();
    return write(DeviceBus::encodeHeaderOnly(DeviceBus::kUnplug, number));
}

void DeviceBusCreator::run() {
    const std::unique_ptr<uint8_t[]> buffer = DeviceBus::frameReadBuffer();
    // One system call per read, and close() wakes it; without it each read polls first.
    static_cast<void>(m_connection.setBlockingReads(kWaitForever));
    for (;;) {
        const PipeResult result = m_connection.readFrame(buffer.get(), DeviceBus::kMaxFrameSize, kWaitForever);
        if (result.status == PipeStatus::TooLong) {
            continue;
        }
        if (!result.ok()) {
            break;
        }
        const std::span<const uint8_t> frame(buffer.get(), result.bytes);
        const uint32_t number = DeviceBus::frameDevice(frame);
        // The shared pointer keeps the device alive while it is served, even if unplug() erases it
        // meanwhile.
        std::shared_ptr<SimulatedDevice> device;
        {
            std::lock_guard lock(m_mutex);
            if (const auto found = m_devices.find(number); found != m_devices.end()) {
                device = found->second;
            }
        }
        switch (DeviceBus::frameType(frame)) {
        case DeviceBus::kPlugged:
            if (frame.size() >= DeviceBus::PluggedFrame::kSize) {
                std::lock_guard lock(m_mutex);
                m_plugStatus[number] = loadLE32(&frame[DeviceBus::PluggedFrame::kStatusOffset]);
                m_answered.notify_all();
            }
            break;
        case DeviceBus::kRequest:
            if (const auto request = DeviceBus::decodeRequest(frame); request && device) {
                const uint32_t id = request->id;
                device->submit(*request, [this, number, id](uint32_t status, std::span<const uint8_t> output) {
                    write(DeviceBus::encodeAnswer(number, id, status, output));
                });
            }
            break;
        case DeviceBus::kCancel:
            if (frame.size() >= DeviceBus::CancelFrame::kSize && device) {
                device->cancel(loadLE32(&frame[DeviceBus::CancelFrame::kRequestOffset]));
            }
            break;
        default:
            break;
        }
    }
    {
        std::lock_guard lock(m_mutex);
        // Changed under m_mutex so that a plug() about to sleep cannot miss the notification.
        m_connected.store(false);
        m_answered.notify_all();
    }
    if (m_onDisconnect) {
        m_onDisconnect();
    }
}

} // namespace OV::Platform
