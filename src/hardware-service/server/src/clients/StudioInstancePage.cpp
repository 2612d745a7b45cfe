/*
 * Draws the list of instances on two colour screens and lights the LEDs that go with it.
 * drawPage() draws and sends both pictures under the drawer's locks, then sets the LEDs from the
 * number of instances. Presses are filtered by control number before the base class handles them.
 */
#include "clients/StudioInstancePage.h"

#include "OV/QHL2/ColorScreen.h"
#include "OV/QHL2/DisplayPacking.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/ScreenDrawing.h"

#include <mutex>

namespace OV::QHL2::SERVER::BrakkaStudio {

namespace {

constexpr int32_t kStudioHeaderHeight = 36;
constexpr uint32_t kNoInstancesColour = 0xff776f6f;

} // namespace

InstanceModeHandler::InstanceModeHandler(InstanceModeClient& client, InstancePageOutputs& outputs)
    : InstanceModeClient::UpdateThread(client), m_outputs(outputs) {
    setVisibleRows(kVisibleRows);
}

InstanceModeHandler::~InstanceModeHandler() {
    // Done here, while m_drawer and the drawPage() override still exist; in the base destructor
    // both would already be gone.
    setRunning(false);
}

void InstanceModeHandler::selectInstance(uint32_t controlId, bool pressed) {
    // The top four bits are dropped before the comparison, so 0x10000033 counts as control 51.
    switch (controlId & 0x0FFFFFFFu) {
    case 51:
    case 52:
    case 65:
        InstanceModeClient::UpdateThread::selectInstance(controlId, pressed);
        break;
    default:
        break;
    }
}

void InstanceModeHandler::refreshLeds(uint32_t instances) {
    Interfaces::LEDs* leds = m_outputs.leds();
    if (leds == nullptr)
        return;
    bool changed = false;
    for (uint32_t led = 0; led < kLedCount && led < leds->ledCount(); ++led) {
        const bool lit = led >= kFirstPageLed || (led == kLoadLed && instances > 0);
        // The call stands on the right of |=, so it runs for each LED even after an earlier one
        // has changed.
        changed |= lit ? leds->setBrightness(led, kLit) : leds->clearLED(led);
    }
    if (changed)
        leds->flush(false);
}

void drawColourInstancePage(QHL2::BrakkaStudio::DisplayDrawer& drawer, DisplayList list,
                            Interfaces::LCDDisplay* screens) {
    // Both locks are held until the pictures are sent. Other code that takes both must use the
    // same order, frame before font, or the two can deadlock.
    std::lock_guard frame(drawer.frameMutex());
    std::lock_guard<std::mutex> fonts(drawer.fontMutex());
    ColorScreen::drawHeader(drawer, kStudioHeaderHeight);
    UIA::Picture& left = drawer.screen(0);
    ColorScreen::drawSoftButton(drawer, left, "INSTANCES");
    if (list.count > 0) {
        ColorScreen::drawValueCell(drawer, left, 3, 0, "LOAD", 0, 0);
        ColorScreen::drawListItems(drawer, left, 0, "Instance", list, ColorScreen::kBlue, false);
    } else {
        ColorScreen::drawButtonLabel(left, drawer.font(1), Rect(10, 36, 470, 226), "No instances connected.",
                                     kNoInstancesColour, kTextCentred);
    }
    if (screens != nullptr)
        for (uint32_t d = 0; d < 2; ++d)
            screens->sendPicture(d, drawer.screen(d), 0, nullptr);
}

void InstanceModeHandler::drawPage(const DisplayList& list, std::span<const uint32_t>) {
    drawColourInstancePage(m_drawer, list, m_outputs.screens());
    refreshLeds(list.count);
}

} // namespace OV::QHL2::SERVER::BrakkaStudio
