#pragma once

// The controller of a newer model whose control handling lives in a shared ControllerDevice: the proxy forwards the
// interfaces, values, unit number, identity and opening to the wrapped device, receives its device events, and
// keeps the MIDI device of the model (none unless the model creates one).

#include "OV/QHL2/SERVER/ControllerBase.h"
#include "OV/QHL2/SERVER/controllers/ControllerEventSink.h"
#include "OV/QHL2/SERVER/devices/DeviceEvent.h"
#include "OV/QHL2/SERVER/input/ControllerMIDIInput.h"
#include "OV/QHL2/SERVER/input/ProxyEventBatcher.h"

#include <functional>
#include <memory>

namespace OV::QHL2 {
class ControllerDevice;
}

namespace OV::QHL2::SERVER {

class MIDIDevice;

class ControllerDeviceProxy : public ControllerBase {
public:
    ~ControllerDeviceProxy() override;

    Interfaces::LEDs* getLEDs() override;
    Interfaces::LEDsV1* getLEDsV1() override;
    Interfaces::LCDDisplay* getLCDDisplay() override;
    Interfaces::LEDDisplay* getLEDDisplay() override;
    Interfaces::LevelMeter* getLevelMeter() override;
    bool getValueU(uint32_t valueId, uint32_t& value) override;
    bool setValueU(uint32_t valueId, uint32_t value) override;
    bool getValueF(uint32_t valueId, float& value) override;
    bool setValueF(uint32_t valueId, float value) override;
    bool getUnitNumber(uint8_t& unit) override;
    bool setUnitNumber(uint8_t unit) override;
    bool getFirmwareVersion(uint32_t& version) override;
    // False: the wrapped device has no driver-version text.
    bool getDeviceString(std::string& text) override;
    std::string getDevicePath() const override;
    bool openDevice(const std::string& path) override;
    void closeDevice() override;
    // Sizes the MIDI parsers and binds the MIDI device's input.
    bool connectDeviceCallbacks() override;
    // Also has the wrapped device reset its control states.
    void resetInputState() override;
    // Opens the MIDI device with the wrapped device's identity when there is one.
    void startDevice() override;
    void stopMIDIDevice() override;
    // The wrapped device's LEDs cleared and, while it is open, sent (forced) and its HID screens filled black.
    void refreshOutputs() override;
    bool sendToMIDIPort(uint32_t port, std::span<const uint8_t> bytes) override;
    bool ownsMIDIInterface(const std::string& path) const override;
    // The class driver's interface arrived: the MIDI device opens when it is not open (its answer), and bulk screens
    // still without their bulk device take it, the focus client told again (setFocusClient) when they did.
    bool openMIDIDevice(const std::string& path) override;
    void closeMIDIDevice(const std::string& path) override;
    // The wrapped device's own user-data operations.
    void readUserData() override;
    void writeUserData() override;
    // 'dsD' to the wrapped device's HID screens while connected (true in every case); the other screen codes are
    // not answered here.
    bool handleDisplayMessage(uint64_t clientId, Message& request) override;
    // 'psO' (index, command): the device's calibration command for a pedal it has, while connected.
    bool handlePedalMessage(uint64_t clientId, Message& request) override;
    // 'osO' (index, command): the device's calibration command for a potentiometer it has; 'eq0' from the focus
    // client: the device sends its analog values again.
    bool handleOutputMessage(uint64_t clientId, Message& request) override;
    // 'Ds@': the wrapped device writes its user data.
    bool handleLockMessage(uint64_t clientId, Message& request) override;

    // --- the proxy's operations, in their order ---
    // MIDI from the MIDI device.
    virtual void onMIDIInput(uint8_t port, uint8_t cable, const uint8_t* bytes, uint32_t count, uint64_t timestamp);
    // One event of the wrapped device, on the device's thread.
    virtual void onDeviceEvent(const DeviceEvent& event);

    // The mode to the wrapped device's setDeviceMode, whatever the controller's own mode (the agent's controllers
    // switch their keyboards with it); answers the device's answer.
    bool applyModeToDevice(uint32_t mode);
    // A 32-bit setting of the machine scope; value comes in as the default and stays when the setting is missing.
    static bool readMachineSettingInt(const char* name, int32_t& value);
    // False when the machine settings cannot be written (no rights).
    static bool writeMachineSettingInt(const char* name, int32_t value);

    const std::shared_ptr<ControllerDevice>& wrappedDevice() const { return m_device; }
    MIDIDevice* midiDevice() const { return m_midiDevice.get(); }

protected:
    // The wrapped device gives the count record; both MIDI port counts are 1.
    ControllerDeviceProxy(std::shared_ptr<ControllerDevice> device, std::string name);

    void setMIDIDevice(std::shared_ptr<MIDIDevice> device) { m_midiDevice = std::move(device); }
    // The wrapped device's calibration command for a control (a potentiometer or a pedal).
    bool sendCalibrationCommand(uint32_t command, uint32_t index);

    ControllerMIDIInput* midiInput() const { return m_midiInput.get(); }
    // Runs f under the wrapped device's dispatch lock, which its reading thread holds while a report's events reach
    // this controller (the held button states that a reset lets go of).
    void underInputLock(const std::function<void()>& f);

private:
    ControllerEventSink m_eventSink;
    ProxyEventBatcher m_batcher;
    ControllerMIDIOwner m_midiOwner;
    std::unique_ptr<ControllerMIDIInput> m_midiInput;
    std::shared_ptr<ControllerDevice> m_device;
    std::shared_ptr<MIDIDevice> m_midiDevice;
};

} // namespace OV::QHL2::SERVER
