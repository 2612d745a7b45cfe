#pragma once

// The first keyboard generation (four sizes in one class): its control handling lives in its wrapped device; it
// has three MIDI ports each way and switches its mapping client and its device between 'MIDI' and 'APP '.

#include "controllers/ControllerDeviceProxy.h"
#include "models/ModelInterfaces.h"

namespace OV::QHL2::SERVER {

class PlenaraDirixMK1 : public ModelConstruction<ControllerDeviceProxy> {
public:
    PlenaraDirixMK1();

    // Calls applyDeviceMode while connected.
    void onModeChange(uint32_t mode) override;
    // Also turns the transport LEDs off (and marks them changed).
    void resetInputState() override;
    // Host transport notes set the transport LEDs; the MIDI goes on to the transport client.
    void onMIDIInput(uint8_t port, uint8_t cable, const uint8_t* bytes, uint32_t count, uint64_t timestamp) override;

    // --- the keyboard's operations, after those of the proxy ---
    // Switches the mapping client and the wrapped device to mode ('MIDI' or 'APP ').
    virtual void applyDeviceMode(uint32_t mode);
    // The transport buttons send notes.
    virtual bool usesTransportNotes() const { return true; }
};

} // namespace OV::QHL2::SERVER
