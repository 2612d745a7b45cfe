#include "OV/dawcontrol/hw/plenara_dirix/mk2/MidiMappingClient.h"

#include "OV/dawcontrol/hw/plenara_dirix/mk2/DirixS_MK2.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/KeyboardPages.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/PageInput.h"

#include "OV/dawcontrol/Identifiers.h"

namespace OV::dawcontrol::hw::plenara_dirix::mk2 {

MidiMappingClient::MidiMappingClient(DirixS_MK2& controller)
    : InternalClient(kOwner, kClientCode, kMidiMappingClientName), m_controller(controller),
      m_deviceTemplate(controller.mutableDeviceTemplate()) {
    m_properties.type = kType;
    m_properties.flags = kFlags;

    m_pageHandles.emplace_back(controller.hardwarePageManager().addPage(
        std::make_unique<pages::MidiControl>(controller.controllerHandle(), *this)));

    if (controller.loadStoredSettings()) {
        applyStoredPedals(m_deviceTemplate, controller.storedSettings());
        selectTemplate(controller.storedSettings().activeTemplateIndex);
    } else {
        controller.sendDeviceTemplate();
    }
}

MidiMappingClient::~MidiMappingClient() {
    m_pageHandles.clear();
}

void MidiMappingClient::handleMessage(QHL2::Message& message) {
    routeEventsToPages(message, m_controller.hardwarePageManager());
}

void MidiMappingClient::selectTemplate(uint64_t position) {
    cmm::Settings& settings = m_controller.storedSettings();
    if (position >= settings.templates.size())
        return;
    applyTemplate(m_deviceTemplate, settings.templates[position], m_controller.effectiveVelocityCurve());
    resetCurrentValues(m_deviceTemplate);
    settings.activeTemplateIndex = position;
    m_controller.saveStoredSettings();
    m_controller.sendDeviceTemplate();
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2
