/*
 * Ties the MIDI control page to the keyboard's device template. Construction adds the page and
 * brings the template in line with the stored settings; after that, messages go to the hardware
 * pages while this client has the focus, and selectTemplate switches the active template.
 */
#include "OV/dawcontrol/hw/plenara_dirix/mk2/MidiMappingClient.h"

#include "OV/dawcontrol/hw/plenara_dirix/mk2/DirixS_MK2.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/KeyboardPages.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/PageInput.h"

#include "OV/dawcontrol/Identifiers.h"

namespace OV::dawcontrol::hw::plenara_dirix::mk2 {

MidiMappingClient::MidiMappingClient(DirixS_MK2& controller)
    : InternalClient(kOwner, kClientCode, kMidiMappingClientName), m_controller(controller) {
    m_properties.type = kType;
    m_properties.flags = kFlags;

    m_pageHandles.emplace_back(controller.hardwarePageManager().addPage(
        std::make_unique<pages::MidiControl>(controller.controllerHandle(), *this)));

    const DirixS_MK2::LockedDeviceTemplate locked = controller.mutableDeviceTemplate();
    if (controller.loadStoredSettings()) {
        applyStoredPedals(locked.deviceTemplate, locked.storedSettings);
        selectTemplate(locked.storedSettings.activeTemplateIndex);
    } else {
        // Without stored settings the template goes out as it stands; in the other branch
        // selectTemplate does the sending.
        controller.sendDeviceTemplate();
    }
}

MidiMappingClient::~MidiMappingClient() {
    // The page was given a reference to this client, so its handle is dropped while the client's
    // members still exist.
    m_pageHandles.clear();
}

void MidiMappingClient::handleMessage(QHL2::Message& message) {
    // An event that reaches this client after the keyboard went to another client is that client's no more.
    static_cast<void>(m_controller.whileFocused(kType, [&] {
        static_cast<void>(routeEventsToPages(message, m_controller.hardwarePageManager())); // other codes: none
    }));
}

void MidiMappingClient::selectTemplate(uint64_t position) {
    const DirixS_MK2::LockedDeviceTemplate locked = m_controller.mutableDeviceTemplate();
    cmm::Settings& settings = locked.storedSettings;
    // A position past the end leaves the template, the settings and the keyboard as they were.
    if (position >= settings.templates.size())
        return;
    applyTemplate(locked.deviceTemplate, settings.templates[position], m_controller.effectiveVelocityCurve());
    resetCurrentValues(locked.deviceTemplate);
    settings.activeTemplateIndex = position;
    m_controller.saveStoredSettings();
    m_controller.sendDeviceTemplate();
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2
