#include "OV/dawcontrol/hw/plenara_dirix/mk2/KeyboardPages.h"

#include "OV/dawcontrol/Identifiers.h"
#include "ov/pic/Context.h"
#include "ov/pic/Exception.h"
#include "OV/dawcontrol/hw/gui/ColourPages.h"
#include "OV/dawcontrol/hw/gui/PageInstanceSelection.h"

#include "OV/QHL2/SERVER/ServerTrace.h"

#include <memory>
#include <string>

namespace OV::dawcontrol::hw::plenara_dirix::mk2::pages {

namespace {

constexpr const char* kLogChannel = "Dlnk.pds2";

// Pushes the page's drawing page into the manager's context and waits for it; a refusal is logged.
void attachDrawingPage(ov::pic::Context* context, std::unique_ptr<ov::pic::Page> page, const char* method) {
    if (context == nullptr)
        return;
    try {
        context->pushPage(std::move(page)).get();
    } catch (const ov::pic::Exception& failure) {
        serverTrace(QHL2::SERVER::kTraceWarning, kLogChannel, "%s: %s: %s\n", method, failure.what());
    }
}

} // namespace

ServerPage::ServerPage(IControllerHandle& handle) : PDS2HardwarePage(handle, kButton, kFallBackToDefaultFlag) {}

void ServerPage::attach() {
    attachDrawingPage(context(), std::make_unique<gui::QWLServerPage>(id()), "ServerPage::attach()");
}

GP::InternedString ServerPage::id() const {
    return kPageServer;
}

HardwareSetup::HardwareSetup(IControllerHandle& handle) : PDS2HardwarePage(handle, kButton, kFallBackToDefaultFlag) {}

void HardwareSetup::attach() {
    attachDrawingPage(context(), std::make_unique<gui::PageHardwareSetup>(id()), "HardwareSetup::attach()");
}

GP::InternedString HardwareSetup::id() const {
    return kPageSetup;
}

MidiControl::MidiControl(IControllerHandle& handle, MidiMappingClient& client)
    : PDS2HardwarePage(handle, kButton, kDefaultPageFlag | kFallBackToDefaultFlag), m_client(client) {}

void MidiControl::attach() {
    attachDrawingPage(context(), std::make_unique<gui::PageMidiControl>(id()), "MidiControl::attach()");
}

GP::InternedString MidiControl::id() const {
    return kPageMidiControl;
}

InstanceSelection::InstanceSelection(IControllerHandle& handle, InstanceModeClient& client,
                                     accessibility::ISpeechAssistance& speech)
    : PDS2HardwarePage(handle, kButton, 0), m_client(client), m_speech(speech) {}

void InstanceSelection::attach() {
    attachDrawingPage(context(), std::make_unique<gui::PageInstanceSelection>(id()), "InstanceSelection::attach()");
}

GP::InternedString InstanceSelection::id() const {
    return kPageInstanceSelection;
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2::pages
