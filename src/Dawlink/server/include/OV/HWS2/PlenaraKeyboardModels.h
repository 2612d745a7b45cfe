#pragma once

// The agent's server models of the A, M and second-generation S (V-OZ2) keyboards: device proxies over the agent's
// device classes, with the model's display name and no MIDI ports of their own (a client's 'MS' is acknowledged
// and dropped, the device's MIDI data is not passed on: the keyboards' MIDI runs through the agent's controller
// objects). They create no in-process client and leave the device mode to their callers (applyModeToDevice).
// The first-generation S keyboard is the hardware service's model over the agent's device of it.

#include "OV/QHL2/SERVER/controllers/ControllerDeviceProxy.h"

#include <cstdint>
#include <memory>
#include <span>

namespace OV::QHL2::SERVER {

class PlenaraDirixA : public ControllerDeviceProxy {
public:
    // A new device of the A keyboards unless one is given.
    explicit PlenaraDirixA(std::shared_ptr<ControllerDevice> device = {});
};

class PlenaraDirixM : public ControllerDeviceProxy {
public:
    explicit PlenaraDirixM(std::shared_ptr<ControllerDevice> device = {});
};

class PlenaraDirixMK2 : public ControllerDeviceProxy {
public:
    explicit PlenaraDirixMK2(std::shared_ptr<ControllerDevice> device = {});

    // One HID output report each: the id, then exactly the given bytes. Nothing is checked, retried or recorded
    // (two equal writes are both sent) and the device's answer is not reported.
    // The mode word of the page shown.
    void writeReportA0(std::span<const uint8_t, 2> payload);
    // The device part of one knob page of the MIDI template.
    void writeReportA1(std::span<const uint8_t, 203> payload);
    // The two control blocks of the MIDI settings.
    void writeReportA2(std::span<const uint8_t, 44> payload);
    void writeReportA3(std::span<const uint8_t, 72> payload);
    // The key-zone table: 16 records of 8 bytes.
    void writeReportA4(std::span<const uint8_t, 128> payload);
    // A settings byte and the template's page count.
    void writeReportAF(std::span<const uint8_t, 2> payload);

    // --- after the proxy's operations ---
    // The keyboard's own step after a whole MIDI-mode configuration is written; the model does nothing (the
    // agent's V-OZ2 controller gives it a body).
    virtual void onConfigurationWritten() {}

private:
    void writeReport(uint8_t reportId, std::span<const uint8_t> payload);
};

} // namespace OV::QHL2::SERVER
