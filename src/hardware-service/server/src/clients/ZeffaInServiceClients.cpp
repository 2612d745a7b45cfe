/*
 * Runs the instance page of a one-screen controller: presses change the mode, select an instance
 * or scroll the list, and drawPage() redraws the whole screen from the list it is given. Scrolling
 * only asks for a redraw.
 */
#include "clients/ZeffaInServiceClients.h"

#include "OV/QHL2/Interfaces.h"

namespace OV::QHL2::SERVER::ZEFFA {

// --- instance page ---

InstanceModeHandler::InstanceModeHandler(InstanceModeClient& client, InstancePageController& controller)
    : InstanceModeClient::UpdateThread(client), m_controller(controller) {}

InstanceModeHandler::~InstanceModeHandler() {
    setRunning(false);
}

void InstanceModeHandler::selectInstance(uint32_t controlId, bool pressed) {
    // Releases are dropped here, so one press acts once and the base class sees only presses.
    if (!pressed)
        return;
    // The top four bits do not take part in the choice.
    switch (controlId & 0x0FFFFFFFu) {
    case 0:
    case 5:
    case 6:
        m_controller.applyMode(m_controller.deviceMode(), true);
        break;
    case 2:
        m_controller.applyMode(kModeMidi, true);
        break;
    case 3:
        InstanceModeClient::UpdateThread::selectInstance(controlId, pressed);
        break;
    case 9:
        scrollInstancesBySteps(1);
        requestRedraw();
        break;
    case 10:
        scrollInstancesBySteps(-1);
        requestRedraw();
        break;
    default:
        break;
    }
}

void InstanceModeHandler::drawPage(const DisplayList& list, std::span<const uint32_t>) {
    DisplayList shown = list;
    m_drawer.clear();
    m_drawer.drawTitlePair("ZEFFA INSTANCES", "MIDI");
    m_drawer.drawList(shown);
    m_drawer.sendScreen(m_controller.screen(), true);
}

} // namespace OV::QHL2::SERVER::ZEFFA
