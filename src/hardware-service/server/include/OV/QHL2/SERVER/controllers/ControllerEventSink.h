#pragma once

// What the input decoders hand on, delivered to the controller's event operations: buttons to handleButtons (the
// device-local functions, then the focus client), the other kinds to their operation, value notifications to every
// client of the device (nothing without a client manager), raw pad frames to the pad control.

#include "OV/QHL2/SERVER/input/ControllerMIDIInput.h"
#include "OV/QHL2/SERVER/input/InputDecoders.h"

#include <functional>

namespace OV::QHL2::SERVER {

class ControllerBase;

class ControllerEventSink : public InputEventSink {
public:
    using PadFrameHandler = std::function<void(std::span<const uint16_t, kPadFrameWords> frame, uint64_t stamp)>;

    explicit ControllerEventSink(ControllerBase& controller) : m_controller(controller) {}

    // Set once by a model with pads, before the device starts.
    void setPadFrameHandler(PadFrameHandler handler) { m_padFrames = std::move(handler); }

    void handleButtons(Message& message) override;
    void handleEvents(EventKind kind, Message& message) override;
    void sendToAllClients(Message& message) override;
    void processPadData(std::span<const uint16_t, kPadFrameWords> frame, uint64_t stamp) override;
    bool hasActiveFocusClient() const override;

private:
    ControllerBase& m_controller;
    PadFrameHandler m_padFrames;
};

// What the MIDI input reads of its controller: the focus client's id, type and MIDI usage (its MIDI-input mask)
// under the focus lock, the transport client and the device mode; what it sends goes to one client.
class ControllerMIDIOwner : public MIDIInputOwner {
public:
    explicit ControllerMIDIOwner(ControllerBase& controller) : m_controller(controller) {}

    MIDIFocus midiFocus() const override;
    uint64_t transportClient() const override;
    uint32_t deviceMode() const override;
    void sendToClient(uint64_t clientId, Message& message) override;
    void setTransportLED(uint32_t index, uint8_t value) override;
    void flushTransportLEDs() override;

private:
    ControllerBase& m_controller;
};

// The dual-wiper decoders' noise tolerance of a model: a fixed value.
class FixedERPTolerance : public ERPNoiseToleranceSource {
public:
    explicit FixedERPTolerance(uint8_t tolerance = 0) : m_tolerance(tolerance) {}
    uint8_t getNoiseTolerance() const override { return m_tolerance; }
    void set(uint8_t tolerance) { m_tolerance = tolerance; }

private:
    uint8_t m_tolerance;
};

} // namespace OV::QHL2::SERVER
