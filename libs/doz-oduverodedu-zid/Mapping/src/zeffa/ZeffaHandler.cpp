// The Zeffa map handler: the on-device navigation between the interface's pages, the screen-side button, wheel
// and knob rules of its update thread, and the LED feedback of the pages and the template.

#include "OV/QHL2/ZeffaMaps.h"

#include "OV/QHL2/ControllerBase.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/MessageCodes.h"

#include <algorithm>
#include <cmath>

namespace OV::QHL2::ZEFFA {

namespace {

// Keeps the low 28 bits of a control id, so that it can be compared with the plain indices in
// Buttons.
constexpr uint32_t kZeffaIndexMask = 0x0FFFFFFFu;
constexpr uint32_t kZeffaLit = 2; // the full brightness step

ControllerBase* zeffaProxyOf(ControllerBase* controller) {
    return controller;
}

// With the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
int32_t nearestLevel(float value) {
    return static_cast<int32_t>(std::nearbyint(value * static_cast<float>(MapUpdateThread::kMaxBacklightLevel)));
}

// The views 0 to 2 form a ring. Going back adds 2 instead of subtracting 1, so that the unsigned
// value cannot wrap: from 0 it reaches 2.
uint32_t stepView(uint32_t view, bool forward) {
    return forward ? (view + 1) % 3 : (view + 2) % 3;
}

} // namespace

// --- update thread ---

MapUpdateThread::MapUpdateThread(ControllerBase* controller) : GrooveUpdateThread(controller) {
    templateList.visibleRows = kRowsShown;
    pageList.visibleRows = kRowsShown;
    instanceList.visibleRows = kRowsShown;
}

MapUpdateThread::~MapUpdateThread() {
    // Switched off here, while this class's fields and overrides still exist; in the base
    // destructor they would already be gone.
    setRunning(false);
}

void MapUpdateThread::setDeviceControls(ControllerBase* controller) {
    // The pointer is replaced and read atomically. Methods that use it load it once into a local
    // variable, so that their null test and their calls see the same device; null means that none
    // is attached.
    m_device.store(controller);
}

// The button, encoder and wheel methods call this while they hold the screen data, so neither
// requestUpdate() nor wake() may wait for another thread that wants that lock.
void MapUpdateThread::redraw() {
    ++redrawRequests;
    requestUpdate(0);
    wake();
}

// Takes the device's own settings over into the screen's fields, scaled or clamped to 0 to 1,
// before the base method runs. Each lock ends with its block and is no longer held during that
// call.
void MapUpdateThread::onStateChanged(bool changed) {
    if (ControllerBase* device = m_device.load()) {
        if (Interfaces::LCDDisplay* lcd = device->getLCDDisplay()) {
            const auto data = lockScreenData();
            contrast = std::clamp(lcd->getContrast(0), 0.0f, 1.0f);
            backlight = std::clamp(static_cast<float>(lcd->getBrightness(0)) / kMaxBacklightLevel, 0.0f, 1.0f);
        }
        float sensitivity = 0.0f;
        // If the device does not give the value, the sensitivity shown so far stays.
        if (device->getValueF(kTouchSensitivityKey, sensitivity)) {
            const auto data = lockScreenData();
            touchSensitivity = std::clamp(sensitivity, 0.0f, 1.0f);
        }
    }
    GrooveUpdateThread::onStateChanged(changed);
}

// Applies a button to the page on screen and tells the caller what remains to be done. Handled
// means the button is used up, None leaves it to others, and the two load actions ask the caller
// to load the row stored in value. The screen data stays locked throughout, so the mode cannot
// change halfway under that lock.
uint32_t MapUpdateThread::handleScreenButton(uint32_t button, bool pressed, int32_t& value) {
    const auto data = lockScreenData();
    const uint32_t index = button & kZeffaIndexMask;
    const uint32_t mode = screenMode;

    if (mode == ModeControl) {
        // These soft keys need a fresh picture, but None still leaves them to the template.
        if (index >= Buttons::SoftKeys[3] && index <= Buttons::SoftKeys[7]) {
            redraw();
            return ScreenActionNone;
        }
        if (index >= Buttons::FirstTouch && index <= Buttons::LastTouch) {
            const uint32_t sensor = index - Buttons::FirstTouch;
            knobTouched[sensor] = pressed ? 1 : 0;
            if (pressed) {
                knobShown = kKnobOfTouchSensor[sensor];
            } else {
                // When a finger leaves, the lowest sensor still touched takes over: with 1 and 4
                // held, releasing 4 shows the knob of sensor 1.
                const auto still = std::find(knobTouched.begin(), knobTouched.end(), 1);
                if (still == knobTouched.end())
                    return ScreenActionNone; // keeps showing the last touched knob until the next redraw
                knobShown = kKnobOfTouchSensor[static_cast<size_t>(still - knobTouched.begin())];
            }
            redraw();
            return ScreenActionNone;
        }
        return ScreenActionNone;
    }

    if (pressed) {
        switch (mode) {
        case ModeMenu:
            if (index == Buttons::Down || index == Buttons::Up) {
                // The eight entries form two rows of four, so up and down are the same move: 1
                // goes to 5 and 5 back to 1.
                menuCursor = (menuCursor + 4) % 8;
            } else if (index == Buttons::Right || index == Buttons::Left) {
                // Left is three steps right within the same row, which avoids going below zero.
                // From entry 4 it gives 4 + (4 + 3) % 4 = 7.
                const uint32_t step = index == Buttons::Right ? 1 : 3;
                menuCursor = menuCursor / 4 * 4 + (menuCursor + step) % 4;
            } else {
                break;
            }
            redraw();
            return ScreenActionHandled;
        case ModeInstances:
        case ModeTemplates:
        case ModeKnobPages: {
            DisplayList* list = listOfMode(mode);
            if (index == Buttons::Down || index == Buttons::Up) {
                // The cursor stops at both ends of the list instead of wrapping. The button counts
                // as handled even if the cursor could not move or the list is empty.
                if (list->count > 0) {
                    if (index == Buttons::Down && list->cursor + 1 < list->count)
                        list->placeCursor(list->cursor + 1);
                    else if (index == Buttons::Up && list->cursor > 0)
                        list->placeCursor(list->cursor - 1);
                }
                value = static_cast<int32_t>(list->cursor);
                // The list's cursor moved: only a redraw (a change report would put it back on the current entry).
                redraw();
                return ScreenActionHandled;
            }
            if (index == Buttons::Enter && mode != ModeInstances) {
                // Choosing the entry that is already loaded, or anything in an empty list, does
                // nothing, but the button is still used up.
                if (list->count == 0 || list->cursor == list->selected)
                    return ScreenActionHandled;
                value = static_cast<int32_t>(list->cursor);
                return mode == ModeTemplates ? ScreenActionLoadTemplate : ScreenActionLoadPage;
            }
            break;
        }
        case ModeSetup:
            if (index == Buttons::Down || index == Buttons::Up) {
                // The setup page has the rows 0 to 2, and the cursor stops at either end; there
                // the row stays the same and no redraw is asked for.
                const uint32_t row =
                    index == Buttons::Down ? std::min<uint32_t>(setupRow + 1, 2) : (setupRow == 0 ? 0 : setupRow - 1);
                if (row != setupRow) {
                    setupRow = row;
                    redraw();
                }
                return ScreenActionNone;
            }
            break;
        case ModeOptions:
            if (index == Buttons::Right || index == Buttons::Left) {
                view = stepView(view, index == Buttons::Right);
                redraw();
                return ScreenActionHandled;
            }
            break;
        default:
            break;
        }
    }
    // Outside the control page the four page buttons belong to the interface.
    switch (index) {
    // Releases get here as well, on every page but the control page, so both halves of a press of
    // these buttons are kept from the template.
    case Buttons::Control:
    case Buttons::Enter:
    case Buttons::Esc:
    case Buttons::Sound:
        return ScreenActionHandled;
    default:
        return ScreenActionNone;
    }
}

// The menu uses up knob turns. On the control page a turn only asks for a redraw and is left to
// the template, as it is on the other pages.
bool MapUpdateThread::handleScreenEncoder(uint32_t, float) {
    const auto data = lockScreenData();
    if (screenMode == ModeMenu)
        return true;
    if (screenMode == ModeControl)
        redraw();
    return false;
}

bool MapUpdateThread::scrollList(uint32_t ignored, int32_t rows) {
    {
        // The lock covers the setup and options pages only. It is released before the base method
        // scrolls a list.
        const auto data = lockScreenData();
        ControllerBase* device = m_device.load();
        Interfaces::LCDDisplay* lcd = device == nullptr ? nullptr : device->getLCDDisplay();
        if (screenMode == ModeSetup) {
            if (setupRow == 0) {
                // One row of the wheel is a hundredth of the range, so 5 rows add 0.05, and the
                // result is held within 0 to 1.
                contrast = std::clamp(contrast + static_cast<float>(rows) * 0.01f, 0.0f, 1.0f);
                if (lcd != nullptr)
                    lcd->setContrast(0, contrast);
            } else if (setupRow == 1) {
                // One row moves the backlight by 1/64, but the device knows whole levels only. It
                // is written to just when the rounded level changes, while the field keeps the
                // fraction so that small turns add up.
                const int32_t before = std::clamp(nearestLevel(backlight), 0, kMaxBacklightLevel);
                backlight = std::clamp(backlight + static_cast<float>(rows) / 64.0f, 0.0f, 1.0f);
                const int32_t after = std::clamp(nearestLevel(backlight), 0, kMaxBacklightLevel);
                if (after != before && lcd != nullptr)
                    lcd->setBrightness(0, static_cast<uint32_t>(after));
            } else {
                touchSensitivity = std::clamp(touchSensitivity + static_cast<float>(rows) * 0.01f, 0.0f, 1.0f);
                if (device != nullptr)
                    device->setValueF(kTouchSensitivityKey, touchSensitivity);
            }
            redraw();
            return true;
        }
        if (screenMode == ModeOptions) {
            // Only the direction counts: 3 rows at once move one view, just like a single row.
            view = stepView(view, rows > 0);
            redraw();
            return true;
        }
    }
    const bool handled = GrooveUpdateThread::scrollList(ignored, rows);
    // Only the control page lets the wheel make its MIDI.
    return handled || screenMode != ModeControl;
}

// --- handler ---

MapHandler::MapHandler(std::string name, ControllerBase* controller)
    : MapHandlerUT(std::move(name), std::make_unique<Map>(),
                   std::make_unique<MapUpdateThread>(zeffaProxyOf(controller)), controller),
      m_thread(static_cast<MapUpdateThread&>(updateThread())), m_displayState(MapHandlerUT::display()) {
    m_thread.setDeviceControls(controller);
}

MapHandler::~MapHandler() = default;

std::unique_ptr<ControllerMap> MapHandler::createTemplate() {
    return std::make_unique<Map>();
}

std::unique_ptr<ControllerMap> MapHandler::createTemplateForReading() {
    return std::make_unique<Map>(TemplatePages::WithoutFilePages);
}

void MapHandler::setController(ControllerBase* controller) {
    MapHandlerUT::setController(controller);
    // The thread keeps a device pointer of its own, so it must be told of each change or it would
    // go on using the old controller.
    m_thread.setDeviceControls(controller);
}

void MapHandler::setDisplayMode(uint32_t mode) {
    // Read before the base call, which may overwrite it with the new mode.
    const uint32_t remembered = m_displayState.lastPageMode;
    {
        const auto data = m_thread.lockScreenData();
        m_thread.previousMode = remembered;
    }
    MapHandlerUT::setDisplayMode(mode, true);
    // The template list never becomes the page to go back to. Opened from the control page, it
    // leaves the control page remembered, so Esc or a second press of the list button returns
    // there.
    if (m_displayState.lastPageMode == ModeTemplates)
        m_displayState.lastPageMode = remembered;
}

// Turns presses into page changes. The buttons that work on every page come first, then those of
// the lists, the menu and the control page; whatever is left goes to the base class, as do all
// releases.
bool MapHandler::handleNavigationButton(uint32_t controlId, bool pressed) {
    if (!pressed)
        return MapHandlerUT::handleNavigationButton(controlId, pressed);
    const uint32_t index = controlId & kZeffaIndexMask;
    const uint32_t mode = displayMode();
    const uint32_t remembered = m_displayState.lastPageMode;

    if (index == Buttons::Sound) {
        // Does not return: after the screenshot call the button goes on through the page rules
        // below.
        saveScreenshotIfActive();
    } else if (index == Buttons::TemplateList) {
        setDisplayMode(mode != ModeTemplates ? ModeTemplates : remembered);
        return true;
    } else if (index == Buttons::Esc) {
        // Esc goes back if another page is remembered. With nowhere to go it is used up, except on
        // the control page, where it travels on to the base class.
        if (mode != remembered) {
            setDisplayMode(remembered);
            return true;
        }
        if (mode != ModeControl)
            return true;
    }

    if (mode == ModeInstances || mode == ModeTemplates) {
        if (index == Buttons::Menu) {
            setDisplayMode(ModeMenu);
            return true;
        }
        if (index == Buttons::Control) {
            // Without a device there is no mode to switch, yet the button still counts as handled.
            if (ControllerBase* device = controller.load())
                device->setDeviceMode(FourCC::App);
            return true;
        }
        return MapHandlerUT::handleNavigationButton(controlId, pressed);
    }
    if (index == Buttons::Menu) {
        setDisplayMode(ModeMenu);
        return true;
    }
    if (mode == ModeMenu) {
        // 0 stands for no page.
        uint32_t target = 0;
        switch (index) {
        case Buttons::Control:
        // The numbered buttons are shortcuts to the entries of kEntryModes: 19 opens entry 0, 18
        // entry 1, 22 entry 6 and 23 entry 7. updateDeviceLEDs() lights the same four, so the
        // three places must change together.
        case 18:
            target = ModeControl;
            break;
        case 19:
            target = ModeKnobPages;
            break;
        case 22:
            target = ModeSetup;
            break;
        case 23:
            target = ModeOptions;
            break;
        case Buttons::Enter: {
            uint32_t cursor = 0;
            {
                // Held just long enough to copy the cursor, because setDisplayMode() below takes
                // the same lock itself.
                const auto data = m_thread.lockScreenData();
                cursor = m_thread.menuCursor;
            }
            static constexpr uint32_t kEntryModes[8] = {ModeKnobPages, ModeControl, 0, 0, 0, 0, ModeSetup, ModeOptions};
            target = kEntryModes[cursor % 8];
            if (target == 0)
                return MapHandlerUT::handleNavigationButton(controlId, pressed);
            break;
        }
        default:
            return MapHandlerUT::handleNavigationButton(controlId, pressed);
        }
        setDisplayMode(target);
        return true;
    }
    if (mode == ModeControl) {
        if (index == Buttons::Down) {
            nextPage(0, true);
            return true;
        }
        if (index == Buttons::Up) {
            previousPage(0, true);
            return true;
        }
    }
    return MapHandlerUT::handleNavigationButton(controlId, pressed);
}

// --- LEDs ---

bool MapHandler::setButtonLed(Interfaces::LEDs& leds, uint32_t button, bool on) {
    const uint32_t led = kButtonLeds[button];
    return on ? leds.setBrightness(led, kZeffaLit) : leds.clearLED(led);
}

bool MapHandler::followAssignment(Interfaces::LEDs& leds, uint32_t button, uint32_t controlId) {
    const Assignment* a = currentTemplate == nullptr ? nullptr : currentTemplate->findAssignmentByControlId(controlId);
    // Without an assignment the LED is left as it was, not switched off.
    if (a == nullptr)
        return false;
    return setButtonLed(leds, button, a->enabled && a->isLit());
}

// Sets the LEDs for the current page and template and returns whether any call reported a change.
// The results are gathered with |=, which runs every call; a short-circuiting || would skip the
// remaining LEDs after the first change.
bool MapHandler::updateDeviceLEDs(Interfaces::LEDs& leds) {
    const uint32_t mode = displayMode();
    const uint32_t remembered = m_displayState.lastPageMode;
    auto* levels = dynamic_cast<Interfaces::LEDsV1*>(&leds);
    const auto setLevel = [&](uint32_t led, int32_t value) {
        // Clamped before the cast, since -1 would otherwise turn into 255. Devices with the V1
        // interface get the full byte; for others the level ends at 127, so 200 is sent as 127.
        const uint8_t byte = static_cast<uint8_t>(std::clamp(value, 0, 255));
        return levels != nullptr ? levels->setLimited(led, byte) : leds.setLED(led, std::min<uint8_t>(byte, 127));
    };

    bool changed = setButtonLed(leds, Buttons::Menu, true);
    changed |= setButtonLed(leds, Buttons::TemplateList, true);
    for (const uint32_t button : {Buttons::Stop, Buttons::Start, Buttons::Record, Buttons::Prehear})
        changed |= followAssignment(leds, button, ControlClass::Button | button);

    const bool verticalArrows =
        mode == ModeMenu || mode == ModeControl || mode == ModeTemplates || mode == ModeKnobPages || mode == ModeSetup;
    const bool horizontalArrows = mode == ModeMenu || mode == ModeOptions;
    changed |= setButtonLed(leds, Buttons::Up, verticalArrows);
    changed |= setButtonLed(leds, Buttons::Down, verticalArrows);
    changed |= setButtonLed(leds, Buttons::Left, horizontalArrows);
    changed |= setButtonLed(leds, Buttons::Right, horizontalArrows);

    if (mode != ModeMenu) {
        const AssignmentMapCollBase* pages =
            currentTemplate == nullptr ? nullptr : currentTemplate->getPageCollection(0, 0);
        // Without a current page the knob and soft key LEDs keep their state. With one, a knob
        // that is missing or disabled goes dark, while all eight soft keys are lit.
        if (pages != nullptr && pages->currentPage() != nullptr) {
            for (uint32_t k = 0; k < 8; ++k) {
                const Assignment* knob = currentTemplate->findAssignmentByControlId(ControlClass::Knob | k);
                changed |= setLevel(kKnobLeds[k], knob != nullptr && knob->enabled ? knob->lastValue : 0);
                changed |= setButtonLed(leds, Buttons::SoftKeys[k], true);
            }
        }
    } else {
        // Only the menu entries that lead to a page are lit; the other four are dark.
        for (const uint32_t on : {19u, 18u, 22u, 23u})
            changed |= setButtonLed(leds, on, true);
        for (const uint32_t off : {17u, 16u, 20u, 21u})
            changed |= setButtonLed(leds, off, false);
    }

    if (mode == ModeControl) {
        // On the control page these buttons belong to the template, so their LEDs follow its
        // assignments instead of the navigation.
        for (const uint32_t button : {Buttons::Control, Buttons::Sound, Buttons::Esc, Buttons::Enter})
            changed |= followAssignment(leds, button, ControlClass::Button | button);
        const Assignment* wheel =
            currentTemplate == nullptr ? nullptr : currentTemplate->findAssignmentByControlId(ControlClass::Wheel | 0);
        const float level = wheel == nullptr ? 0.0f : std::clamp(wheel->normalizedValue, 0.0f, 1.0f);
        const int32_t maximum = levels != nullptr ? levels->ledMaximum() : 127;
        // The cast drops the fraction: half level with a maximum of 127 gives 63.5 and is sent as
        // 63.
        changed |= setLevel(kButtonLeds[Buttons::WheelLed], static_cast<int32_t>(level * static_cast<float>(maximum)));
    } else {
        changed |=
            setButtonLed(leds, Buttons::Control, mode == ModeMenu || mode == ModeInstances || mode == ModeTemplates);
        changed |= setButtonLed(leds, Buttons::Sound, false);
        // Lit exactly when Esc has a page to go back to, by the same comparison as in
        // handleNavigationButton().
        changed |= setButtonLed(leds, Buttons::Esc, mode != remembered);
        // The instance list is left out because Enter loads nothing there.
        changed |=
            setButtonLed(leds, Buttons::Enter, mode == ModeMenu || mode == ModeTemplates || mode == ModeKnobPages);
        // Relies on the order of the mode values: every mode numbered from ModeTemplates to
        // ModeOptions lights the wheel.
        changed |= setButtonLed(leds, Buttons::WheelLed, mode >= ModeTemplates && mode <= ModeOptions);
    }
    return changed;
}

} // namespace OV::QHL2::ZEFFA
