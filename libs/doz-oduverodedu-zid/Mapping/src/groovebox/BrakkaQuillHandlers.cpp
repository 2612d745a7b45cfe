// The map handlers of the three Quill generations.

#include "OV/QHL2/BrakkaHandlers.h"
#include "groovebox/BrakkaUpdateThreads.h"

#include "OV/DeviceIds.h"
#include "OV/QHL2/ControllerBase.h"

#include "GrooveHandlerSupport.h"

namespace OV::QHL2 {

using namespace Groove;

namespace {
constexpr uint32_t kQuillMK1TransportLEDs[] = {0, 4, 5, 10, 7};
constexpr uint32_t kQuillMK2TransportLEDs[] = {14, 15, 16, 18, 20};
} // namespace

uint32_t BrakkaQuillMK1::ledIndexOfGroup(uint32_t group) {
    static constexpr uint8_t kLeds[8] = {33, 32, 30, 28, 34, 35, 31, 29};
    return group < 8 ? kLeds[group] : 0;
}

uint32_t BrakkaQuillMK1::ledIndexOfPad(uint32_t pad) {
    return pad < 8 ? 51 - pad : 27 - (pad - 8);
}

// ============================================================================== shared by the first two Quills

QuillMapHandlerBase::QuillMapHandlerBase(std::string name, std::unique_ptr<ControllerMap> initial,
                                         std::unique_ptr<GrooveUpdateThread> thread, ControllerBase* controller,
                                         bool secondGeneration)
    : MapHandlerUT(std::move(name), std::move(initial), std::move(thread), controller),
      m_secondGeneration(secondGeneration), m_groupButton(secondGeneration ? 15 : 13),
      m_screenshotButton(secondGeneration ? 20 : 16) {}

std::span<const uint32_t> QuillMapHandlerBase::transportLEDs() const {
    return m_secondGeneration ? std::span<const uint32_t>(kQuillMK2TransportLEDs)
                              : std::span<const uint32_t>(kQuillMK1TransportLEDs);
}

bool QuillMapHandlerBase::hasAssignmentForControl(uint32_t controlId) const {
    if (controlId == (ControlClass::Button | m_groupButton) && isTemplateOptionEnabled(1))
        return false;
    return MapHandlerUT::hasAssignmentForControl(controlId);
}

bool QuillMapHandlerBase::handleNavigationButton(uint32_t index, bool pressed) {
    int32_t passed = -1; // the screen button number this button goes to the update thread as
    if (index == 0) {
        shiftHeld.store(pressed);
        return true;
    }
    if (index == m_groupButton) {
        m_groupModeHeld.store(pressed);
        refreshLocked();
        return isTemplateOptionEnabled(1);
    }
    if (index == 17 || index == 18) {
        const bool next = index == 17;
        (next ? m_nextHeld : m_previousHeld).store(pressed);
        if (m_screenModifierHeld.load() || passScreenButton(next ? 7 : 6, pressed))
            return true;
        if (!pressed) {
            if (m_secondGeneration)
                refreshLocked();
            return true;
        }
        if (shiftHeld.load())
            next ? nextTemplate(true) : previousTemplate(true);
        else
            next ? nextPage(0, true) : previousPage(0, true);
        return true;
    }
    if (index == m_screenshotButton) {
        if (pressed && shiftHeld.load())
            saveScreenshotIfActive();
        passed = 0;
    } else if (index == 11) {
        passed = 4;
    } else if (index == 19) {
        m_screenModifierHeld.store(pressed);
        refreshLocked();
        passed = 5;
    } else if (index >= 21 && index <= 23) {
        static constexpr uint32_t kModes[3] = {ScreenDeviceSettings, ScreenValues, ScreenTemplateList};
        if (m_screenModifierHeld.load() && pressed) {
            setDisplayMode(kModes[index - 21], true);
            return true;
        }
        passed = static_cast<int32_t>(24 - index); // F1 (23) is screen button 1
    } else {
        return shiftHeld.load();
    }
    if (!passScreenButton(static_cast<uint32_t>(passed), pressed))
        return shiftHeld.load();
    if (m_secondGeneration || m_screenModifierHeld.load())
        return true;
    return passed < 1 || passed > 3; // the function buttons still send their MIDI
}

bool QuillMapHandlerBase::handlePadNavigation(uint32_t pad, uint32_t state) {
    if (pad > 15 || !m_groupModeHeld.load())
        return false;
    return selectPadGroup(pad, state == 1, 8);
}

void QuillMapHandlerBase::updateTransportState(bool on, bool connected) {
    shiftHeld.store(false);
    m_groupModeHeld.store(false);
    m_screenModifierHeld.store(false);
    m_nextHeld.store(false);
    m_previousHeld.store(false);
    MapHandlerUT::updateTransportState(on, connected);
}

bool QuillMapHandlerBase::updateCommonLEDs(Interfaces::LEDs& leds, const LEDTables::Table& table,
                                           bool skipWithChildren) {
    const ControllerMap* map = currentTemplate;
    const auto buttonLed = [&](uint32_t button, uint32_t& led) {
        return LEDTables::findButtonLED(table, button, led, false);
    };
    bool changed = false;
    for (uint32_t b = 0; b <= 31; ++b) {
        const Assignment* a = map->findAssignmentByControlId(ControlClass::Button | b);
        uint32_t led = 0;
        if (a == nullptr || !buttonLed(b, led) || (skipWithChildren && !a->ledChildren.empty()))
            continue;
        changed |= a->enabled ? leds.setBrightness(led, a->isLit() ? kLevelLit : 0) : leds.clearLED(led);
    }
    changed |= leds.setBrightness(m_secondGeneration ? 21 : 11, shiftHeld.load() ? kLevelLit : 0);
    const uint32_t mode = displayMode();
    const auto setButton = [&](uint32_t button, uint32_t level) {
        uint32_t led = 0;
        if (buttonLed(button, led))
            changed |= leds.setBrightness(led, level);
    };
    if (mode != ScreenValues)
        for (const uint32_t b : {23u, 22u, 21u})
            setButton(b, 0);
    if (mode == ScreenInstances || mode == ScreenTemplateList || mode == ScreenDeviceSettings)
        setButton(m_screenshotButton, 0);
    setButton(19, m_screenModifierHeld.load() ? kLevelLit : 0);
    setButton(18, m_previousHeld.load() ? kLevelLit : 0);
    setButton(17, m_nextHeld.load() ? kLevelLit : 0);
    return changed;
}

// ============================================================================================ BrakkaQuillMK1

BrakkaQuillMK1::MapHandler::MapHandler(ControllerBase* controller)
    : MapHandler(controller, std::make_unique<BrakkaQuillMK1::MapUpdateThread>(controller)) {}

BrakkaQuillMK1::MapHandler::MapHandler(ControllerBase* controller, std::unique_ptr<GrooveUpdateThread> thread)
    : QuillMapHandlerBase("BrakkaQuill", std::make_unique<Map>(), std::move(thread), controller, false) {}

std::unique_ptr<ControllerMap> BrakkaQuillMK1::MapHandler::createTemplate() {
    return std::make_unique<Map>();
}

std::unique_ptr<ControllerMap> BrakkaQuillMK1::MapHandler::createTemplateForReading() {
    return std::make_unique<Map>(TemplatePages::WithoutFilePages);
}

bool BrakkaQuillMK1::MapHandler::updatePadLEDs(Interfaces::LEDs& leds) {
    const ControllerMap* map = currentTemplate;
    const AssignmentMap* page = map->getCurrentPage(1, 0);
    const bool groupMode = m_groupModeHeld.load() && map->isTemplateOptionEnabled(1);
    bool changed = false;
    for (uint32_t pad = 0; pad < 16; ++pad) {
        const uint32_t led = ledIndexOfPad(pad);
        if (groupMode) {
            changed |= leds.clearLED(led);
            continue;
        }
        const Assignment* trigger =
            page == nullptr ? nullptr : page->findAssignmentByControlId(ControlClass::PadTrigger | pad);
        if (trigger == nullptr)
            continue;
        if (trigger->enabled) {
            changed |= leds.setBrightness(led, trigger->isLit() ? kLevelLit : 0);
            continue;
        }
        const Assignment* pressure = page->findAssignmentByControlId(ControlClass::PadPressure | pad);
        if (pressure == nullptr || !pressure->enabled)
            changed |= leds.clearLED(led);
        else
            changed |= leds.setBrightness(
                led, pressure->messageType == MsgNote && pressure->normalizedValue >= 0.5f ? kLevelLit : 0);
    }
    return changed;
}

bool BrakkaQuillMK1::MapHandler::updateDeviceLEDs(Interfaces::LEDs& leds) {
    const ControllerMap* map = currentTemplate;
    if (map == nullptr)
        return false;
    bool changed = updateCommonLEDs(leds, LEDTables::BrakkaQuillMK1, false);
    changed |= updatePadLEDs(leds);
    uint32_t groupButtonLed = 0;
    const bool hasGroupLed = LEDTables::findButtonLED(LEDTables::BrakkaQuillMK1, 13, groupButtonLed, false);
    const bool groupsNavigate = map->isTemplateOptionEnabled(1);
    if (m_groupModeHeld.load() && groupsNavigate) {
        const AssignmentMapCollBase* groups = collectionOf(map, 1);
        const uint32_t current = currentPageIndex(map, 1);
        for (uint32_t j = 0; j < 8; ++j) {
            const uint32_t led = ledIndexOfGroup(j);
            if (groups == nullptr || j >= groups->pageCount())
                changed |= leds.clearLED(led);
            else
                changed |= leds.setBrightness(led, j == current ? kLevelLit : 0);
        }
        if (hasGroupLed)
            changed |= leds.setBrightness(groupButtonLed, kLevelLit);
    } else {
        if (groupsNavigate && hasGroupLed)
            changed |= leds.setBrightness(groupButtonLed, 0);
        for (uint32_t j = 0; j < 8; ++j)
            changed |= leds.clearLED(ledIndexOfGroup(j));
    }
    return changed;
}

// ============================================================================================ BrakkaQuillMK2

BrakkaQuillMK2::MapHandler::MapHandler(ControllerBase* controller)
    : MapHandler(controller, std::make_unique<BrakkaQuillMK2::MapUpdateThread>(controller)) {}

BrakkaQuillMK2::MapHandler::MapHandler(ControllerBase* controller, std::unique_ptr<GrooveUpdateThread> thread)
    : QuillMapHandlerBase("BrakkaQuillMK2", std::make_unique<Map>(), std::move(thread), controller, true) {}

std::unique_ptr<ControllerMap> BrakkaQuillMK2::MapHandler::createTemplate() {
    return std::make_unique<Map>();
}

std::unique_ptr<ControllerMap> BrakkaQuillMK2::MapHandler::createTemplateForReading() {
    return std::make_unique<Map>(TemplatePages::WithoutFilePages);
}

int32_t BrakkaQuillMK2::MapHandler::getGroupColorOfCurrentPage() const {
    return padGroupColourOfCurrentPage();
}

void BrakkaQuillMK2::MapHandler::setGroupColorOfCurrentPage(int32_t colour) {
    setPadGroupColourOfCurrentPage(colour, ChangeRefresh);
}

bool BrakkaQuillMK2::MapHandler::updateDeviceLEDs(Interfaces::LEDs& plain) {
    auto* v1 = dynamic_cast<Interfaces::LEDsV1*>(&plain);
    const ControllerMap* map = currentTemplate;
    if (v1 == nullptr || map == nullptr)
        return false;
    Interfaces::LEDsV1& leds = *v1;
    bool changed = updateCommonLEDs(leds, LEDTables::BrakkaQuillMK2, true);
    const bool groupsNavigate = map->isTemplateOptionEnabled(1);
    const bool groupMode = m_groupModeHeld.load() && groupsNavigate;
    const AssignmentMapCollBase* groups = collectionOf(map, 1);
    const uint32_t current = currentPageIndex(map, 1);
    if (groupMode) {
        for (uint32_t p = 0; p < 16; ++p) {
            const AssignmentMap* page = (p < 8 && groups != nullptr) ? groups->getPage(p) : nullptr;
            if (page == nullptr) {
                changed |= setBlack(leds, 30 + 3 * p);
                continue;
            }
            const GroupColour& colour = groupColourPalette(pageColour(page));
            changed |= setRgb(leds, 30 + 3 * p, p == current ? colour.bright : colour.dim);
        }
    } else {
        changed |= updateColourPadLEDs(*this, leds, map->getCurrentPage(1, 0));
    }
    if (groupsNavigate) {
        if (const AssignmentMap* page = map->getCurrentPage(1, 0)) {
            const GroupColour& colour = groupColourPalette(pageColour(page));
            changed |= setRgb(leds, 8, groupMode ? colour.bright : colour.dim);
        }
    } else {
        const Assignment* group = map->findAssignmentByControlId(ControlClass::Button | 15);
        if (group == nullptr || !group->enabled) {
            changed |= setBlack(leds, 8);
        } else {
            uint32_t colour = 0;
            uint32_t brightness = 0;
            uint8_t hsb[4] = {};
            getLEDColor(group, colour, brightness, hsb, nullptr);
            changed |= hsb[3] != 0 ? leds.setHSB(8, hsb[0], hsb[1], hsb[2])
                                   : leds.setColorAndBrightness(8, colour, brightness);
        }
    }
    return changed;
}

// ============================================================================================ BrakkaQuillMK3

BrakkaQuillMK3::MapHandler::MapHandler(ControllerBase* controller)
    : MapHandler(controller, std::make_unique<BrakkaQuillMK3::MapUpdateThread>(controller)) {}

BrakkaQuillMK3::MapHandler::MapHandler(ControllerBase* controller, std::unique_ptr<GrooveUpdateThread> thread)
    : MapHandlerUT("BrakkaQuillMK3", std::make_unique<Map>(), std::move(thread), controller) {
    setTouchstripRange(200);
}

std::unique_ptr<ControllerMap> BrakkaQuillMK3::MapHandler::createTemplate() {
    return std::make_unique<Map>();
}

std::unique_ptr<ControllerMap> BrakkaQuillMK3::MapHandler::createTemplateForReading() {
    return std::make_unique<Map>(TemplatePages::WithoutFilePages);
}

bool BrakkaQuillMK3::MapHandler::handleNavigationButton(uint32_t index, bool pressed) {
    if (index == 25) {
        shiftHeld.store(pressed);
        refreshLocked();
        return true;
    }
    if (index == 14) {
        m_groupModeHeld.store(pressed);
        refreshLocked();
        return isTemplateOptionEnabled(1);
    }
    return shiftHeld.load();
}

bool BrakkaQuillMK3::MapHandler::handleNavigationEncoder(uint32_t encoder, float delta) {
    if (encoder == 0 && passScreenEncoder(0, delta))
        return true;
    return shiftHeld.load();
}

bool BrakkaQuillMK3::MapHandler::handlePadNavigation(uint32_t pad, uint32_t state) {
    if (pad > 15 || !m_groupModeHeld.load())
        return false;
    return selectPadGroup(pad, state == 1);
}

void BrakkaQuillMK3::MapHandler::updateTransportState(bool on, bool connected) {
    shiftHeld.store(false);
    MapHandlerUT::updateTransportState(on, connected);
    if (on && connected)
        if (ControllerBase* proxy = controller.load())
            sendGrooveDeviceCommand(*proxy, DeviceIds::Product::kBrakkaQuillMK3, 'F', 1);
}

int32_t BrakkaQuillMK3::MapHandler::getGroupColorOfCurrentPage() const {
    return padGroupColourOfCurrentPage();
}

void BrakkaQuillMK3::MapHandler::setGroupColorOfCurrentPage(int32_t colour) {
    setPadGroupColourOfCurrentPage(colour, ChangeCurrentTemplate);
}

bool BrakkaQuillMK3::MapHandler::updatePadLEDs(Interfaces::LEDs& leds) {
    const ControllerMap* map = currentTemplate;
    const bool groupMode = m_groupModeHeld.load() && map->isTemplateOptionEnabled(1);
    const AssignmentMapCollBase* groups = collectionOf(map, 1);
    const AssignmentMap* page = map->getCurrentPage(1, 0);
    const uint32_t current = currentPageIndex(map, 1);
    bool changed = false;
    for (uint32_t pad = 0; pad < 16; ++pad) {
        uint32_t led = 0;
        if (!padLed(leds, pad, led))
            continue;
        if (groupMode) {
            const AssignmentMap* group = groups == nullptr ? nullptr : groups->getPage(pad);
            changed |= group == nullptr ? leds.clearLED(led)
                                        : leds.setColorAndBrightness(led, deviceColourOfPageColour(pageColour(group)),
                                                                     pad == current ? kLevelLit : 0);
            continue;
        }
        const Assignment* trigger =
            page == nullptr ? nullptr : page->findAssignmentByControlId(ControlClass::PadTrigger | pad);
        if (trigger == nullptr)
            continue;
        uint32_t colour = 0;
        uint32_t brightness = 0;
        uint8_t hsb[4] = {};
        getLEDColor(trigger, colour, brightness, hsb, page->findAssignmentByControlId(ControlClass::PadPressure | pad));
        changed |= leds.setColorAndBrightness(led, colour, brightness);
    }
    return changed;
}

bool BrakkaQuillMK3::MapHandler::updateDeviceLEDs(Interfaces::LEDs& leds) {
    const ControllerMap* map = currentTemplate;
    bool changed = false;
    if (dynamic_cast<const Map*>(map) != nullptr) {
        changed |= updateLEDs(map, leds, 41);
        changed |= updateKnobLEDRings(map, leds, 1, false);
        changed |= updatePadLEDs(leds);
    }
    changed |= leds.setBrightness(25, shiftHeld.load() ? kLevelLit : 0);
    return changed;
}

} // namespace OV::QHL2
