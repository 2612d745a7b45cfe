// The DJ controllers' buttons that navigate instead of (or besides) sending MIDI: the screen models' settings
// button with its early-press rule, their template arrows and touch sensors, the S4 MK2's footswitch inputs and the
// Z2's mode buttons. They run on the thread that delivers device events.

#include "OV/QHL2/SpindraDirix.h"

#include "OV/GP/SystemInfo.h"
#include "OV/QHL2/ControllerBase.h"
#include "OV/QHL2/MessageCodes.h"

#include <algorithm>
#include <array>

namespace OV::QHL2::Spindra {

namespace {

// A first press this soon after the device came up opens the settings screen and hands the device back later.
constexpr uint64_t kEarlyPressWindowMs = 800;
constexpr uint32_t kFootswitchMode = makeFourCC('F', 'S', 'M', 'd');
constexpr uint32_t kFootswitchId = ControlClass::Button + 0x64;

// The navigation buttons of one screen model.
struct ScreenModelButtons {
    std::array<int16_t, 2> settings;
    std::array<int16_t, 2> next;
    std::array<int16_t, 2> previous;
    std::array<std::pair<uint8_t, uint8_t>, 2> touchRanges; // inclusive; {1, 0} none
};

constexpr ScreenModelButtons kD2Buttons{{5, -1}, {14, -1}, {22, -1}, {{{56, 69}, {1, 0}}}};
constexpr ScreenModelButtons kS5Buttons{{38, 76}, {26, 105}, {32, 79}, {{{0, 7}, {84, 87}}}};
constexpr ScreenModelButtons kS8Buttons{{5, 69}, {14, 78}, {22, 86}, {{{48, 61}, {112, 125}}}};

const ScreenModelButtons* screenModelButtons(DirixModel model) {
    switch (model) {
    case DirixModel::D2:
        return &kD2Buttons;
    case DirixModel::S5:
        return &kS5Buttons;
    case DirixModel::S8:
        return &kS8Buttons;
    default:
        return nullptr;
    }
}

bool listed(const std::array<int16_t, 2>& buttons, uint32_t button) {
    return std::find(buttons.begin(), buttons.end(), static_cast<int16_t>(button)) != buttons.end();
}

} // namespace

uint64_t DirixMapHandler::nowMilliseconds() const {
    return m_clock ? m_clock() : GP::counterToMilliseconds(GP::performanceCounter());
}

bool DirixMapHandler::isTouchControl(uint32_t controlId) const {
    const uint32_t button = controlId & 0x0FFFFFFFu;
    const ScreenModelButtons* buttons = screenModelButtons(m_info.model);
    if (buttons == nullptr)
        return MapHandler::isTouchControl(button);
    return std::any_of(buttons->touchRanges.begin(), buttons->touchRanges.end(),
                       [button](const auto& range) { return button >= range.first && button <= range.second; });
}

void DirixMapHandler::setController(ControllerBase* proxy) {
    MapHandler::setController(proxy);
    if (m_info.model != DirixModel::S4MK2 || proxy == nullptr)
        return;
    uint32_t mode = 0;
    if (proxy->getValueU(kFootswitchMode, mode))
        m_footswitchMode.store(mode);
}

bool DirixMapHandler::handleNavigationButton(uint32_t controlId, bool pressed) {
    if (MapHandler::handleNavigationButton(controlId, pressed))
        return true;
    const uint32_t button = controlId & 0x0FFFFFFFu; // the button number, with or without its control class
    switch (m_info.model) {
    case DirixModel::D2:
    case DirixModel::S5:
    case DirixModel::S8:
        return handleScreenModelButton(button, pressed);
    case DirixModel::S4MK2:
        return (button == 3 || button == 4) && handleFootswitchButton(button, pressed);
    case DirixModel::Z2:
        return (button == 10 || button == 11) && handleZ2ModeButton(pressed);
    default:
        return false;
    }
}

bool DirixMapHandler::handleScreenModelButton(uint32_t button, bool pressed) {
    const ScreenModelButtons& buttons = *screenModelButtons(m_info.model);
    if (listed(buttons.settings, button))
        return handleSettingsButton(pressed);
    const bool next = listed(buttons.next, button);
    if (next || listed(buttons.previous, button)) {
        // The arrows are consumed in every screen and state; they switch templates in the template screen only.
        if (pressed && displayMode() == kTemplateScreen) {
            if (next)
                nextTemplate(true);
            else
                previousTemplate(true);
        }
        return true;
    }
    // A touch sensor belongs to the settings screen there and to its assignment elsewhere.
    return isTouchControl(button) && displayMode() == kSettingsScreen;
}

bool DirixMapHandler::handleSettingsButton(bool pressed) {
    if (!pressed)
        return true;
    const uint32_t mode = displayMode();
    if (firstPressPending.load()) {
        const uint64_t upTime = deviceUpTime.load();
        // The up time is kept in 32 bits: compare in the same width, without overflow at the window's end.
        const uint64_t now = nowMilliseconds() & 0xFFFFFFFFu;
        const bool early = now < upTime + kEarlyPressWindowMs;
        earlyPress.store(early);
        firstPressPending.store(false);
        switchDisplayMode(early || mode == kTemplateScreen ? kSettingsScreen : kTemplateScreen);
    } else if (mode == kTemplateScreen) {
        switchDisplayMode(kSettingsScreen);
    } else if (mode == kSettingsScreen) {
        if (earlyPress.load()) {
            updateTransportState(true, false);
            if (ControllerBase* proxy = getController())
                proxy->setDeviceMode(FourCC::App);
            earlyPress.store(false);
        } else {
            switchDisplayMode(kTemplateScreen);
        }
    }
    return true;
}

void DirixMapHandler::switchDisplayMode(uint32_t mode) {
    setDisplayMode(mode);
    WriteLockGuard guard(lock);
    onMapChanged(MapChange{ChangeRefresh, 0});
}

bool DirixMapHandler::handleFootswitchButton(uint32_t button, bool pressed) {
    const int64_t mode = m_footswitchMode.load();
    const bool selected = mode >= 0 && ((button == 4) == ((mode & 1) != 0));
    if (!selected)
        return true; // the other input, or a mode not known yet
    MidiWords words;
    {
        // The writer lock: the MIDI that goes out also feeds back into the template.
        WriteLockGuard guard(lock);
        Assignment* a =
            currentTemplate == nullptr ? nullptr : currentTemplate->findAssignmentByControlId(kFootswitchId);
        if (a == nullptr || !deviceState.load())
            return true;
        if (a->enabled) {
            if (pressed)
                a->makePressMidi(words);
            else
                a->makeReleaseMidi(words);
        }
        reportTouchedControl(kFootswitchId, a->enabled, pressed);
        if (!words.empty()) {
            sendMidiOutput(words);
            onMapChanged(MapChange{ChangeRefresh, 0});
        }
    }
    return true;
}

bool DirixMapHandler::handleZ2ModeButton(bool pressed) {
    ControllerBase* proxy = getController();
    Interfaces::LEDs* leds = proxy == nullptr ? nullptr : proxy->getLEDs();
    if (leds != nullptr) {
        const uint32_t level = pressed ? 2 : 0;
        leds->setBrightness(128, level);
        leds->setBrightness(129, level);
        leds->flush(true);
    }
    return true;
}

} // namespace OV::QHL2::Spindra
