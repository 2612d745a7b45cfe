#pragma once

// A USB device in memory: descriptor bytes, scripted answers to control requests, bulk endpoints that record what
// the host writes and input endpoints fed by the test, and a disconnect that can be tied to a chosen request.
//
// Without a handler's answer, standard GET_DESCRIPTOR requests are answered from the descriptors (device,
// configuration, strings) and every other request stalls.

#include "platform/usb/UsbTarget.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace OV::Platform {

struct SimulatedUsbDescription {
    std::vector<uint8_t> deviceDescriptor;        // 18 bytes
    std::vector<uint8_t> configurationDescriptor; // the whole configuration
    std::map<uint8_t, std::u16string> strings;    // string descriptors by index (language 0x0409)
};

// Builds an 18-byte device descriptor.
std::vector<uint8_t> makeUsbDeviceDescriptor(uint16_t vendorId, uint16_t productId, uint16_t release,
                                             uint8_t manufacturerIndex, uint8_t productIndex, uint8_t serialIndex);

class SimulatedUsbDevice : public UsbTarget {
public:
    struct ControlAnswer {
        UsbStatus status = UsbStatus::Success;
        std::vector<uint8_t> data; // device-to-host: the bytes the device sends (cut to wLength)
    };
    // Decides a request's answer; nothing passes it to the default behaviour. Runs without the device's lock.
    using ControlHandler =
        std::function<std::optional<ControlAnswer>(const UsbSetupPacket& setup, std::span<const uint8_t> hostData)>;
    using SetupPredicate = std::function<bool(const UsbSetupPacket& setup)>;

    struct ControlRecord {
        UsbSetupPacket setup;
        std::vector<uint8_t> hostData;
    };

    explicit SimulatedUsbDevice(SimulatedUsbDescription description);
    ~SimulatedUsbDevice() override;

    // Test and script controls.
    void setControlHandler(ControlHandler handler);
    // The device leaves the bus instead of answering the first request the predicate picks (the request then
    // answers NotConnected).
    void disconnectOn(SetupPredicate predicate);
    void disconnect();
    // Told once when the device leaves.
    void setDisconnectObserver(std::function<void()> observer);
    // Hands bytes to the continuous reader of the endpoint, on the calling thread, with the time stamp the feeder
    // gives (0: none); false when no reader runs. A delivery takes no lock, so feeders on two threads deliver at
    // once, each read whole.
    bool pushInput(uint8_t endpoint, std::span<const uint8_t> data, uint64_t timestampNs = 0);
    void setBulkWriteStatus(UsbStatus status);
    // Told of every bulk write the device takes (after it is recorded, on the writing thread, without the lock).
    void setBulkWriteObserver(std::function<void(uint8_t endpoint, std::span<const uint8_t> data)> observer);
    // While held, bulk writes wait (each until the hold ends, the device stops or leaves) before they complete.
    void holdBulkWrites(bool hold);
    // Bulk writes waiting in a hold now.
    size_t heldBulkWrites() const;
    std::vector<ControlRecord> controlRequests() const;
    std::vector<std::vector<uint8_t>> bulkWrites(uint8_t endpoint) const;
    bool configured() const;

    std::vector<uint8_t> deviceDescriptor() override;
    UsbResult<std::vector<uint8_t>> configurationDescriptor() override;
    size_t interfaceCount() override;
    UsbResult<size_t> controlTransfer(const UsbSetupPacket& setup, std::span<uint8_t> data, int timeoutMs) override;
    UsbResult<size_t> bulkWrite(uint8_t endpoint, std::span<const uint8_t> data, int timeoutMs) override;
    UsbResult<void> startContinuousReader(uint8_t endpoint, size_t transferLength, ReaderCallback callback) override;
    void stop() override;
    void start() override;
    void deconfigure() override;
    bool isConnected() override;

private:
    std::optional<ControlAnswer> defaultAnswer(const UsbSetupPacket& setup) const;
    void leave();

    const SimulatedUsbDescription m_description;
    mutable std::mutex m_mutex;
    ControlHandler m_handler;
    SetupPredicate m_disconnectOn;
    std::function<void()> m_disconnectObserver;
    std::vector<ControlRecord> m_controlRequests;
    std::map<uint8_t, std::vector<std::vector<uint8_t>>> m_bulkWrites;
    UsbStatus m_bulkWriteStatus = UsbStatus::Success;
    std::function<void(uint8_t, std::span<const uint8_t>)> m_bulkWriteObserver;
    bool m_holdWrites = false;
    size_t m_heldWrites = 0;
    std::condition_variable m_holdChanged;
    // The continuous reader of one input endpoint. A delivery counts itself in `delivering` and runs the callback
    // only while `active`; what ends or replaces the reader clears `active` first, then waits until no delivery
    // runs, so the callback never changes under a delivery.
    struct ReaderSlot {
        std::atomic<bool> active{false};
        std::atomic<uint32_t> delivering{0};
        ReaderCallback callback;
    };
    // Ends the slot's reader; with waitForDeliveries, returns once no delivery runs.
    static void retire(ReaderSlot& slot, bool waitForDeliveries);

    std::array<ReaderSlot, 16> m_readers; // by endpoint number
    std::mutex m_readerChangeMutex;       // one start, stop or new reader at a time; never held by a delivery
    bool m_connected = true;
    bool m_stopped = false;
    bool m_configured = true;
};

} // namespace OV::Platform
