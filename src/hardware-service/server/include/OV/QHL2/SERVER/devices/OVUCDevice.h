#pragma once

// An interface of the maker's USB audio/MIDI class driver (device mode, bulk display data, the driver's event
// queue), and the firmware-update interface whose status is read when it opens.

#include "OV/QHL2/SERVER/devices/USBDevice.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>

namespace OV::QHL2 {

// One record of the class driver's event queue: a 12-byte header (time stamp, type, payload length) and the
// payload. A view over the reply; the payload never runs past the bytes the record was given.
class WinDriverEvent {
public:
    static constexpr size_t kTimestampOffset = Platform::DriverCode::ClassEventRecord::kTimestampOffset;
    static constexpr size_t kTypeOffset = Platform::DriverCode::ClassEventRecord::kTypeOffset;
    static constexpr size_t kLengthOffset = Platform::DriverCode::ClassEventRecord::kLengthOffset;
    static constexpr size_t kHeaderSize = Platform::DriverCode::ClassEventRecord::kHeaderSize;

    explicit WinDriverEvent(std::span<const uint8_t> record) : m_record(record) {}

    uint64_t timestamp() const;
    uint8_t type() const;
    // The length field as it stands.
    uint16_t declaredLength() const;
    std::span<const uint8_t> payload() const;
    std::span<const uint8_t> bytes() const { return m_record; }

private:
    std::span<const uint8_t> m_record;
};

class OVUCDevice : public USBDevice {
public:
    using DriverEventCallback = std::function<void(const WinDriverEvent& event)>;
    using DisplayEventCallback = std::function<void(const uint8_t* payload, size_t length)>;

    enum CallbackKind : uint32_t {
        kDisplayEvents = 1,
        kSecondCallback = 4,
    };
    static constexpr uint8_t kDisplayInterface = 0xBD;
    static constexpr uint32_t kDisplayMode = 3;

    class OSImpl;

    OVUCDevice();
    ~OVUCDevice() override;

    virtual bool supportsInterface(uint8_t interfaceId, uint32_t version);
    virtual bool writeBulk(uint32_t interfaceKind, const uint8_t* data, size_t size);
    virtual bool startEventReading(uint32_t callbackKind, DisplayEventCallback callback);
    virtual void stopEventReading();
    virtual uint32_t getDeviceMode();

    // The MIDI device's form: the general event callback, then the event thread.
    void setDriverEventCallback(DriverEventCallback callback);
    bool startEventReading();

    // Walks one reply of the event queue and hands each record to its callback.
    void dispatchEvents(std::span<const uint8_t> reply);

private:
    bool startEventThread();
    void eventThread();

    std::mutex m_bulkMutex;
    DriverEventCallback m_driverEventCallback;
    DisplayEventCallback m_displayCallback;
    DisplayEventCallback m_secondCallback;
};

class OVUCDevice::OSImpl : public USBDevice::OSImpl {
public:
    explicit OSImpl(OVUCDevice& owner) : USBDevice::OSImpl(owner) {}
};

// A firmware-update interface, used as a probe: its status is read when it opens.
class DFUDevice : public USBDevice {
public:
    struct Status {
        uint8_t valid = 0; // non-zero when the status is valid
        uint8_t second = 0;
        uint16_t first16 = 0;
        uint16_t second16 = 0;
        uint8_t state = 0;
    };

    DFUDevice() = default;
    void onOpened() override;
    const Status& status() const { return m_status; }

private:
    Status m_status;
};

// The device mode of the interface at path: 255 when it does not open, 0 when the query fails or answers other
// than 4 bytes.
uint32_t queryDeviceMode(const std::string& path);

} // namespace OV::QHL2
