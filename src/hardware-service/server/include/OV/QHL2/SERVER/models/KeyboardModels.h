#pragma once

// The first keyboard generation (four sizes in one class): its control handling lives in its wrapped device; it
// has three MIDI ports each way and switches its mapping client and its device between 'MIDI' and 'APP '.

#include "OV/QHL2/SERVER/clients/KeyboardMappingClient.h"
#include "OV/QHL2/SERVER/controllers/ControllerDeviceProxy.h"
#include "OV/QHL2/SERVER/models/ModelInterfaces.h"

#include <cstdint>
#include <span>

namespace OV::QHL2::SERVER {

class PlenaraDirixMK1 : public ModelConstruction<ControllerDeviceProxy> {
public:
    // The keyboard's own mapping client, which uploads its template and takes the configuration requests.
    using MappingClient = KeyboardMK1::MappingClient;

    // Over a new device of the hardware service's class, or over the given one (the agent's, which rounds its LED
    // levels differently).
    PlenaraDirixMK1();
    explicit PlenaraDirixMK1(std::shared_ptr<ControllerDevice> device);

    // Calls applyDeviceMode while connected.
    void onModeChange(uint32_t mode) override;
    // The keyboard's own buttons first: the transport-note buttons 8, 9, 10, 19, 22 and 23 become note messages on
    // the device's MIDI port 1 (while usesTransportNotes), the transport buttons 11, 12, 13 and 15 go to the
    // transport client, 5 pressed while 16 is held (or 16 while 5) switches the mode; all of them are taken out,
    // and what remains goes to the focus client unless that is the sleep client.
    void handleButtons(Message& event) override;
    // Also turns the transport LEDs off (and marks them changed).
    void resetInputState() override;
    // Drops a pending transport-LED change first: the refresh sends every LED anyway.
    void refreshOutputs() override;
    // 'Ds@' (the user data written), 'MY' (templates saved by the editor), 'MsD', 'ksV' and 'tsC'.
    bool handleLockMessage(uint64_t clientId, Message& request) override;
    // 'psC' (the application's pedal configuration) and 'psO' (a pedal command to the keyboard).
    bool handlePedalMessage(uint64_t clientId, Message& request) override;
    // Host transport notes set the transport LEDs; the MIDI goes on to the transport client.
    void onMIDIInput(uint8_t port, uint8_t cable, const uint8_t* bytes, uint32_t count, uint64_t timestamp) override;

    // --- the keyboard's operations, after those of the proxy ---
    // Switches the mapping client and the wrapped device to mode ('MIDI' or 'APP ').
    virtual void applyDeviceMode(uint32_t mode);
    // The transport buttons send notes.
    virtual bool usesTransportNotes() const { return true; }

    // The application's pedal and footswitch, keybed curve and touch-strip configuration ('psC', 'ksV', 'tsC',
    // checked by the message hooks), through the mapping client's report caches; nothing without the client.
    void configurePedals(std::span<const uint8_t, KeyboardMK1::KeyboardConfiguration::kPedalPayloadSize> payload);
    void setVelocityCurve(uint32_t curve);
    void
    configureTouchstrip(std::span<const uint8_t, KeyboardMK1::KeyboardConfiguration::kTouchstripPayloadSize> payload);
    // The mapping client the model keeps; none before the clients are made.
    std::shared_ptr<MappingClient> keyboardMappingClient();

private:
    // The two mode-switch buttons' held states, on the device's input thread.
    bool m_button5Held = false;
    bool m_button16Held = false;
};

} // namespace OV::QHL2::SERVER
