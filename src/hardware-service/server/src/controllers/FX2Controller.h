#pragma once

// A controller on the maker's own USB driver: the device reports its encoders, analog inputs, buttons and pads as
// separate data streams, takes vendor commands and carries the unit's MIDI itself. Binding describes the device
// (which streams and how many MIDI ports) and connects each stream to its decoding operation; starting subscribes
// to the device's events.

#include "catalogue/ModelCatalogue.h"
#include "controllers/ControllerEventSink.h"
#include "controllers/USBController.h"
#include "devices/FX2Device.h"
#include "input/ControllerInput.h"
#include "input/ControllerMIDIInput.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace OV::QHL2::SERVER {

class FX2Controller : public USBController, public S4MK1Controls {
public:
    // The device description that binding hands the device; counts not filled are 0.
    struct DeviceDescription {
        std::string text; // not used by the service
        FX2Description counts;
    };

    // The revision word of the open device; false while closed.
    bool getHardwareRevision(uint32_t& revision) override;
    // Describes the device, takes its MIDI port counts and subscription parameters, and binds each data stream
    // the description counts (and the MIDI stream when there are MIDI ports) to its operation.
    bool connectDeviceCallbacks() override;
    void resetInputState() override;
    // Subscribes to the device's events; a failure closes the device and clears the connected flag.
    void startDevice() override;
    void resetControls() override;
    bool sendToMIDIPort(uint32_t port, std::span<const uint8_t> bytes) override;
    // 'pr', 'pX', 'pgS', 'pgt', 'psS', 'pst' on the pedal inputs; a flag change is sent with the device settings.
    bool handlePedalMessage(uint64_t clientId, Message& request) override;
    // 'osO' and 'eq0' on the potentiometer calibrators.
    bool handleOutputMessage(uint64_t clientId, Message& request) override;

    // --- the driver-device operations, in their order ---
    // The dual-byte encoder decoders' movement threshold.
    virtual uint32_t getERPThreshold() const;
    // Fills the description from the count record: encoders, analog inputs and buttons; models add theirs.
    virtual void describeDevice(DeviceDescription& description);
    // The 32-byte settings record with the pedal flags; false, nothing to send, without pedals.
    virtual bool buildDeviceSettings(std::span<uint8_t> settings);
    // While the device is open: the record built and sent as vendor command 15.
    virtual bool sendDeviceSettings();
    // The two raw channels of an encoder's dual-byte reading; false for an unknown index.
    virtual bool getERPChannels(uint32_t encoder, uint8_t& first, uint8_t& second) const;
    // The analog data stream; decodePedals in the base.
    virtual void onAnalogData(const uint8_t* data, size_t length, int64_t timestamp);
    virtual void onButtonData(const uint8_t* data, size_t length, int64_t timestamp);
    virtual void decodeERPs(const uint8_t* data, size_t length, int64_t timestamp);
    virtual void onPadData(const uint8_t* data, size_t length, int64_t timestamp);
    virtual void decodePedals(const uint8_t* data, size_t length, int64_t timestamp);
    virtual void onMIDIInput(MIDI::PortType port, const USBMidiBuffer& buffer, int64_t timestamp, bool flag);

    const ModelEntry& model() const { return m_model; }
    // The S4 MK1's mode combination: switches the device mode.
    void switchMode() override;

protected:
    // The model's catalogue row gives its counts, name and tables.
    FX2Controller(const ModelEntry& model, uint32_t requestBufferSize = 0);

    FX2Device& fx2Device() const { return m_fx2Device; }
    // The input side of the model (null for a model whose events this service does not decode).
    FX2EventInput* eventInput() const { return m_input.get(); }
    ControllerEventSink& eventSink() { return m_eventSink; }
    // The S4 MK1's footswitch-mode setting; 0 unless the model keeps one.
    uint32_t footswitchMode() const override { return 0; }

private:
    void bindStream(uint8_t count, void (FX2Device::*setter)(FX2Device::EventCallback),
                    void (FX2Controller::*operation)(const uint8_t*, size_t, int64_t));

    const ModelEntry& m_model;
    FX2Device& m_fx2Device;
    ControllerEventSink m_eventSink;
    FixedERPTolerance m_erpTolerance;
    std::unique_ptr<FX2EventInput> m_input;
    ControllerMIDIOwner m_midiOwner;
    std::unique_ptr<ControllerMIDIInput> m_midiInput;
};

} // namespace OV::QHL2::SERVER
