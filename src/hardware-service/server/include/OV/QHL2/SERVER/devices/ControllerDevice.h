#pragma once

// The device object of the newer HID controllers: the controller base that the controller models talk to, an open
// HID device, and the table that says which control handlers read which input report. Every input report is
// dispatched through that table; the handlers turn what changed into DeviceEvents, framed by a report begin and a
// report end, that all go to one event callback. The model classes build the table, choose their LED, screen and
// level-meter interfaces and override the hooks.
//
// Reports are dispatched one at a time under the device's dispatch lock, whether they come from the reading
// thread or from requestState on the opening thread; resending the analog values takes the same lock. The device
// mutex is a separate lock the models use for their user data. The event callback runs under the dispatch lock: it
// must not call setEventCallback or requestEncoderValues of the same device.

#include "OV/QHL2/SERVER/devices/ControlHandlers.h"
#include "OV/QHL2/SERVER/devices/DeviceEvent.h"
#include "OV/QHL2/SERVER/devices/HIDDevice.h"

#include "OV/QHL2/ControllerBase.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace OV::QHL2 {

// The eight control counts of a model: LEDs, buttons, the 'psO' bound, endless potentiometers, analog controls
// (the 'osO' bound), encoders, a seventh count, touch strips.
using ControllerDimensions = ModelDescription;

struct HandlerEntry {
    uint32_t payloadOffset = 0; // into the bytes after the report id
    std::shared_ptr<ControlHandler> handler;
};
using HandlerList = std::vector<HandlerEntry>;
using HandlerMap = std::map<uint8_t, HandlerList>;

class ControllerDevice : public ControllerBase, public HIDDevice {
public:
    ControllerDevice(const ControllerDimensions& dimensions, HandlerMap handlers, DeviceEventCallback callback = {});
    ~ControllerDevice() override;

    // --- controller base ---
    bool getValueU(uint32_t valueId, uint32_t& value) override;
    // FUsr: a non-zero value writes the user data; true also for 0. Any other id: false.
    bool setValueU(uint32_t valueId, uint32_t value) override;
    bool getValueF(uint32_t valueId, float& value) override;
    bool setValueF(uint32_t valueId, float value) override;
    bool setDeviceMode(uint32_t mode) override;
    bool getUnitNumber(uint8_t& unit) override;
    bool setUnitNumber(uint8_t unit) override;
    bool sendShortMidi(uint32_t word, uint8_t port, uint32_t selector) override;
    bool sendMidiWords(std::span<const uint32_t> words, uint8_t port, uint32_t selector) override;
    bool sendMidiBytes(const SysExRecord& sysex, uint8_t port, uint32_t selector) override;
    bool setMidiUsage(uint32_t usage) override;
    bool getHostTransportControl() override;
    bool setHostTransportControl(bool enabled) override;
    bool getServiceVersion(uint32_t& version) override;
    bool getHardwareRevision(uint32_t& revision) override;
    // The identity read at open; false while closed.
    bool getFirmwareVersion(uint32_t& version) override;
    bool getDriverVersion(std::string& version) override;
    bool getSerialNumber(std::string& serial) override;
    // Every analog handler sends its stored values again, in table order.
    bool requestEncoderValues() override;

    // --- device ---
    bool isOpen() const { return isOpened(); }
    const std::string& getDevicePath() const { return path(); }
    const USBDeviceInfo& getDeviceInfo() const { return info(); }

    // Stores the callback and gives every handler its own copy (an empty one silences them all).
    virtual void setEventCallback(const DeviceEventCallback& callback);
    // Every handler back to its initial state, in table order.
    virtual void resetState();
    // Runs f under the dispatch lock: for the owner's state that the event callback also changes.
    template <typename F> decltype(auto) underDispatchLock(F&& f) {
        std::lock_guard lock(m_dispatchMutex);
        return f();
    }
    // The control-mode output report {0xF4, kind code, index, mode, zeros} of 33 bytes; false for an unknown kind.
    virtual bool setControlMode(uint32_t kind, uint32_t index, uint32_t mode);
    virtual bool readUserData() { return false; }
    virtual bool writeUserData() { return false; }
    virtual void releaseScreens() {}
    virtual void requestState() {}
    // Dispatches one input report (id first): report begin, raw report, the handlers of its id, report end.
    virtual void processReport(const HIDReport& report, int64_t timestamp);

    void close() override;
    // Resets the handlers, reads the user data, starts reading and asks for the current state.
    void onOpened() override;

protected:
    // processReport under the dispatch lock: the one way reports reach the handlers.
    void dispatchReport(const HIDReport& report, int64_t timestamp);
    // Reads one input report of the given total length (id included) and dispatches it; false when the read failed.
    bool requestReport(uint8_t reportId, size_t length);
    void sendEvent(const DeviceEvent& event) const {
        if (m_callback) {
            m_callback(event);
        }
    }
    bool hasEventCallback() const { return static_cast<bool>(m_callback); }
    std::mutex& deviceMutex() { return m_deviceMutex; }
    std::mutex& dispatchMutex() { return m_dispatchMutex; }

private:
    std::mutex m_deviceMutex;
    std::mutex m_dispatchMutex;
    std::vector<std::pair<uint32_t, HandlerList>> m_reportTable; // ascending report id
    DeviceEventCallback m_callback;
};

} // namespace OV::QHL2
