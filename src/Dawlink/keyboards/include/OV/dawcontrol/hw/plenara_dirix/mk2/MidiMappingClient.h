#pragma once

// The V-OZ2's in-process client "MIDI Mapping": it holds the keyboard in MIDI mode. It owns the MIDI-control page
// (the page manager's default page), hands the keyboard's button, wheel and encoder events of that mode to the page
// manager, and at creation applies the stored MIDI-mode settings to the keyboard (the built-in template when there
// are none).
//
// The hardware server owns it through its in-process connection and delivers its messages on that connection's
// thread; the controller that made it must outlive it, since its page handle removes the page from the controller's
// page manager and turns the page's LED off through the controller's handle.

#include "OV/dawcontrol/hw/HardwarePageManager.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/DeviceTemplate.h"

#include "OV/QHL2/SERVER/ipc/InternalClient.h"

#include <cstdint>
#include <list>

namespace OV::dawcontrol::hw::plenara_dirix::mk2 {

class DirixS_MK2;

class MidiMappingClient final : public QHL2::SERVER::InternalClient {
public:
    static constexpr uint32_t kOwner = QHL2::ClientCode::ServiceOwner;
    static constexpr uint32_t kClientCode = QHL2::ClientCode::MappingSerial;
    static constexpr uint32_t kType = QHL2::ClientCode::MappingType;
    // MIDI usage 2 in bits 0-1.
    static constexpr uint32_t kFlags = 2;

    // Adds the MIDI-control page, then loads the stored settings: with settings, their pedals, foot switches, pedal
    // configurations and touch strip go into the device template and their active template is selected; without,
    // the built-in template is sent.
    explicit MidiMappingClient(DirixS_MK2& controller);
    // The page goes first (LED 39 off).
    ~MidiMappingClient() override;

    // While this client holds the keyboard (the controller's whileFocused): 'sN' entries to the page manager's
    // page-button handling, 'wN' entries to its wheel handling, 'eN' entries to its encoder handling; the entries it
    // used are taken out of the message. Events that come after the keyboard went on to another client are dropped.
    void handleMessage(QHL2::Message& message) override;

    // Nothing for a position at or past the template count; otherwise the template goes into the keyboard's mapping
    // (with the curve that applies now), the controls' current values are reset, the position becomes the active
    // template, the settings are saved and the mapping is sent to the keyboard, all under the settings lock.
    void selectTemplate(uint64_t position);

    DirixS_MK2& controller() const { return m_controller; }

private:
    std::list<OwnedPageHandle> m_pageHandles;
    DirixS_MK2& m_controller;
};

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2
