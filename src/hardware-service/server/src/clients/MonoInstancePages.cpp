#include "clients/MonoInstancePages.h"

#include "OV/QHL2/ColorScreen.h"
#include "OV/QHL2/DisplayPacking.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/MonoScreen.h"
#include "OV/QHL2/ScreenDrawing.h"

#include <mutex>

namespace OV::QHL2::SERVER {

namespace {

constexpr uint32_t kPageWhite = 0xffffffff;
constexpr uint32_t kPageBlack = 0xff000000;

uint32_t indexOf(uint32_t controlId) {
    return controlId & 0x0FFFFFFFu;
}

} // namespace

// --- two screens ---

BCInstanceModeHandlerBase::BCInstanceModeHandlerBase(InstanceModeClient& client, InstancePageScreens& screens,
                                                     uint32_t width, const Buttons& buttons)
    : InstanceModeClient::UpdateThread(client), m_screens(screens), m_drawer(width), m_buttons(buttons) {}

BCInstanceModeHandlerBase::~BCInstanceModeHandlerBase() {
    setRunning(false);
}

void BCInstanceModeHandlerBase::onListReset() {
    m_upHeld.store(0);
    m_downHeld.store(0);
}

void BCInstanceModeHandlerBase::selectInstance(uint32_t controlId, bool pressed) {
    const uint32_t index = indexOf(controlId);
    if (index == m_buttons.up || index == m_buttons.down) {
        (index == m_buttons.up ? m_upHeld : m_downHeld).store(pressed ? 1 : 0);
        if (pressed)
            scrollInstancesBySteps(index == m_buttons.up ? -1 : 1);
        requestRedraw();
        return;
    }
    if (index == m_buttons.select || index == m_buttons.select2) {
        bool empty = false;
        withList([&](const DisplayList& list, std::span<const uint32_t>) { empty = list.count == 0; });
        if (empty && pressed)
            requestRedraw();
        InstanceModeClient::UpdateThread::selectInstance(controlId, pressed);
    }
}

void BCInstanceModeHandlerBase::drawPage(const DisplayList& list, std::span<const uint32_t>) {
    DisplayList shown = list;
    std::lock_guard frame(m_drawer.frameMutex());
    std::lock_guard<std::mutex> fonts(m_drawer.fontMutex());
    UIA::Picture& left = m_drawer.screen(0);
    UIA::Picture& right = m_drawer.screen(1);
    left.fill(kPageWhite);
    right.fill(kPageWhite);
    ColorScreen::drawButtonLabel(left, m_drawer.font(0), Rect(1, 1, 59, 10), "Instance", kPageBlack, kTextLeft);
    // The groove box's navigation cells: up and down lit while their buttons are held; the load cell stays dark
    // (picking an instance is immediate).
    MonoScreen::drawLoadButton(m_drawer, right, m_upHeld.load() != 0, m_downHeld.load() != 0, false);
    if (shown.count > 0)
        MonoScreen::drawList(m_drawer, right, shown);
    else
        ColorScreen::drawButtonLabel(right, m_drawer.font(0), Rect(8, 41, 247, 52), "No instances connected.",
                                     kPageBlack, kTextCentred);
    if (Interfaces::LCDDisplay* displays = m_screens.screens())
        for (uint32_t d = 0; d < 2; ++d)
            displays->sendPicture(d, m_drawer.screen(d), 0, nullptr);
}

// --- Quill ---

BQInstanceModeHandler::BQInstanceModeHandler(InstanceModeClient& client, InstancePageScreens& screens)
    : InstanceModeClient::UpdateThread(client), m_screens(screens) {}

BQInstanceModeHandler::~BQInstanceModeHandler() {
    setRunning(false);
}

void BQInstanceModeHandler::onListReset() {
    m_held0.store(0);
    m_held22.store(0);
    m_held23.store(0);
}

void BQInstanceModeHandler::selectInstance(uint32_t controlId, bool pressed) {
    const uint32_t index = indexOf(controlId);
    const uint8_t state = pressed ? 1 : 0;
    bool pick = false;
    switch (index) {
    case 0:
        m_held0.store(state);
        pick = pressed && m_held22.load() != 0;
        break;
    case 22:
        m_held22.store(state);
        pick = pressed && m_held0.load() != 0;
        break;
    case 23:
        m_held23.store(state);
        pick = pressed && m_held0.load() != 0;
        break;
    case 11:
        pick = pressed;
        break;
    default:
        break;
    }
    if (pick)
        InstanceModeClient::UpdateThread::selectInstance(controlId, true);
}

void BQInstanceModeHandler::drawPage(const DisplayList& list, std::span<const uint32_t>) {
    DisplayList shown = list;
    std::lock_guard frame(m_drawer.frameMutex());
    std::lock_guard<std::mutex> fonts(m_drawer.fontMutex());
    UIA::Picture& screen = m_drawer.screen();
    screen.fill(kPageWhite);
    screen.fillRect(0, 0, 128, 11, kPageBlack);
    ColorScreen::drawButtonLabel(screen, m_drawer.font(0), Rect(2, 1, 126, 12), "INSTANCES", kPageWhite, kTextLeft);
    if (shown.count > 0) {
        QuillScreen::drawList(m_drawer, screen, shown);
    } else {
        ColorScreen::drawButtonLabel(screen, m_drawer.font(0), Rect(2, 27, 121, 38), "No instances", kPageBlack,
                                     kTextLeft);
        ColorScreen::drawButtonLabel(screen, m_drawer.font(0), Rect(2, 39, 121, 50), "connected.", kPageBlack,
                                     kTextLeft);
    }
    QuillScreen::sendChanges(m_drawer, m_screens.screens(), true);
}

} // namespace OV::QHL2::SERVER
