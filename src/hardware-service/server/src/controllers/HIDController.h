#pragma once

// A controller on a HID device: input reports arrive on the device's read thread, LEDs and commands go out as
// output and feature reports, and the unit's MIDI goes through a separate MIDI device (the unit's class-compliant
// MIDI interface, opened while it is present, or a virtual port; none on some models).

#include "controllers/ControllerEventSink.h"
#include "controllers/USBController.h"
#include "devices/HIDDevice.h"
#include "input/ControllerInput.h"
#include "input/ControllerMIDIInput.h"
#include "midi/MIDIDevice.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace OV::QHL2::SERVER {

class MIDIDevice;

class HIDController : public USBController {
public:
    static constexpr uint8_t kDeviceCommandReport = 0xF4;
    static constexpr size_t kDeviceCommandSize = 32;

    ~HIDController() override;

    // Sizes the MIDI parsers (one input, one output port), binds the MIDI device's input and the input reports.
    bool connectDeviceCallbacks() override;
    // Resets the decoders' states (the model's LED output forgets what the device shows, ModelInterfaces.h).
    void resetInputState() override;
    // Polls the current input report, opens the MIDI device when there is one, starts the read thread.
    void startDevice() override;
    void stopMIDIDevice() override;
    void resetControls() override;
    void setFocusClient() override;
    // Also polls the input reports, unless the input thread is decoding at that moment (it holds the input mutex
    // and may be waiting for the focus lock that a focus change holds).
    void refreshAfterFocusChange() override;
    bool sendToMIDIPort(uint32_t port, std::span<const uint8_t> bytes) override;
    // 'osO' and 'eq0' on the potentiometer calibrators.
    bool handleOutputMessage(uint64_t clientId, Message& request) override;
    // The MIDI device exists, is open and was opened on path.
    bool ownsMIDIInterface(const std::string& path) const override;
    // Opens the MIDI device (when there is one and it is closed) with the HID device's identity.
    bool openMIDIDevice(const std::string& path) override;
    void closeMIDIDevice(const std::string& path) override;

    // --- the HID operations, in their order ---
    // Reads and decodes the current input report once; the base has no report to poll.
    virtual void pollInputReport();
    // The device's input-report callback.
    virtual void decodeInputReport(const HIDReport& report, int64_t timestamp);
    // MIDI from the MIDI device.
    virtual void onMIDIInput(uint8_t port, uint8_t cable, const uint8_t* bytes, uint32_t count, uint64_t timestamp);
    // The identity the MIDI device is opened with: that of the open HID device.
    virtual USBDeviceInfo getMIDIInterfaceId() const;
    virtual bool getInputReport(HIDReport& report);
    // A feature report read whole: a shorter answer is a failed read.
    virtual bool getFeatureReport(HIDReport& report);
    virtual bool writeOutputReport(const HIDReport& report);
    virtual bool setFeatureReport(const HIDReport& report);
    virtual void startReading();
    // Output report 0xF4 with the 32 data bytes.
    virtual bool sendDeviceCommand(std::span<const uint8_t, kDeviceCommandSize> data);
    // A device command by kind (1, 2, 3, 16, 21, 22), value and flag; false for another kind or a failed write.
    bool sendDeviceCommand(uint8_t kind, uint8_t value, uint8_t flag);

    MIDIDevice* midiDevice() const { return m_midiDevice.get(); }

protected:
    HIDController(const ModelDescription& counts, std::string name, uint32_t requestBufferSize = 0);

    // The input side of the model (null for a model whose reports this service does not decode).
    HIDReportInput* reportInput() const { return m_input.get(); }
    ControllerEventSink& eventSink() { return m_eventSink; }
    // Runs f under the input mutex (the pad control's settings, the calibration commands).
    template <typename F> decltype(auto) underInputLock(F&& f) {
        if (m_input) {
            return m_input->withInput([&](InputState&) { return f(); });
        }
        std::lock_guard lock(m_fallbackInputMutex);
        return f();
    }

    HIDDevice& hidDevice() const { return m_hidDevice; }
    // The model's MIDI device (created unopened by the model's constructor).
    void setMIDIDevice(std::unique_ptr<MIDIDevice> device) { m_midiDevice = std::move(device); }

private:
    void pollReports(bool onlyWhenIdle);

    HIDDevice& m_hidDevice;
    std::unique_ptr<MIDIDevice> m_midiDevice;
    ControllerEventSink m_eventSink;
    FixedERPTolerance m_erpTolerance;
    std::unique_ptr<HIDReportInput> m_input;
    std::mutex m_fallbackInputMutex;
    ControllerMIDIOwner m_midiOwner;
    std::unique_ptr<ControllerMIDIInput> m_midiInput;
};

} // namespace OV::QHL2::SERVER
