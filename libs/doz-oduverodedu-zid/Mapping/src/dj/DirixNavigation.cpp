// The DJ controllers' buttons that navigate instead of (or besides) sending MIDI: the screen models' settings
// button with its early-press rule, their template arrows and touch sensors, the S4 MK2's footswitch inputs and the
// Z2's mode buttons. They run on the thread that delivers device events.

#include "OV/QHL2/SpindraDirix.h"

#include "OV/GP/SystemInfo.h"
#include "OV/QHL2/ControllerBase.h"
#include "OV/QHL2/MapHandlerDisplay.h"
#include "OV/QHL2/MessageCodes.h"
#include "dj/DirixUpdateThreads.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <span>

namespace OV::QHL2::Spindra {

namespace {

// A first press this soon after the device came up opens the settings screen and hands the device back later.
constexpr uint64_t kEarlyPressWindowMs = 800;
constexpr uint32_t kFootswitchMode = makeFourCC('F', 'S', 'M', 'd');
constexpr uint32_t kFootswitchId = ControlClass::Button + 0x64;

// The navigation buttons of one screen model.
struct ScreenModelButtons {
    static constexpr uint32_t kRoleButtons = 128;

    int16_t screenshot;
    std::array<int16_t, 2> settings;
    std::array<int16_t, 2> next;
    std::array<int16_t, 2> previous;
    std::array<std::pair<uint8_t, uint8_t>, 2> touchRanges; // inclusive; {1, 0} none
    // One bit for each of the buttons 0-127 that the lists above name (withRoles), so that every other button, the
    // pads among them, goes on to its assignment at once. Every listed button is below 128; -1 marks no button.
    std::array<uint64_t, 2> roles{};

    constexpr bool mayHaveRole(uint32_t button) const {
        return button < kRoleButtons && (roles[button / 64] >> (button % 64) & 1u) != 0;
    }
};

constexpr ScreenModelButtons withRoles(ScreenModelButtons buttons) {
    const auto mark = [&buttons](int button) {
        if (button >= 0 && static_cast<uint32_t>(button) < ScreenModelButtons::kRoleButtons)
            buttons.roles[static_cast<size_t>(button) / 64] |= uint64_t{1} << (button % 64);
    };
    mark(buttons.screenshot);
    for (const auto& list : {buttons.settings, buttons.next, buttons.previous})
        for (const int16_t button : list)
            mark(button);
    for (const auto& [first, last] : buttons.touchRanges)
        for (int button = first; button <= last; ++button)
            mark(button);
    return buttons;
}

constexpr ScreenModelButtons kD2Buttons = withRoles({6, {5, -1}, {14, -1}, {22, -1}, {{{56, 69}, {1, 0}}}});
constexpr ScreenModelButtons kS5Buttons = withRoles({54, {38, 76}, {26, 105}, {32, 79}, {{{0, 7}, {84, 87}}}});
constexpr ScreenModelButtons kS8Buttons = withRoles({6, {5, 69}, {14, 78}, {22, 86}, {{{48, 61}, {112, 125}}}});

// The touch group (a touch-sensitivity item of the settings screen) of each touch control, by button number.
struct TouchGroupRange {
    uint8_t first;
    uint8_t last;
    uint8_t group;
};
constexpr TouchGroupRange kD2TouchGroups[] = {{56, 56, 0}, {61, 61, 0}, {57, 60, 1},
                                              {62, 63, 2}, {68, 69, 2}, {64, 67, 3}};
constexpr TouchGroupRange kS5TouchGroups[] = {{84, 87, 0}, {0, 7, 1}};
constexpr TouchGroupRange kS8TouchGroups[] = {{48, 48, 0},   {53, 53, 0},   {112, 112, 0}, {117, 117, 0},
                                              {49, 52, 1},   {113, 116, 1}, {54, 55, 2},   {60, 61, 2},
                                              {118, 119, 2}, {124, 125, 2}, {56, 59, 3},   {120, 123, 3}};

// The touch group of a touch control; -1 for another button.
int32_t touchGroupOf(DirixModel model, uint32_t button) {
    std::span<const TouchGroupRange> ranges;
    if (model == DirixModel::D2)
        ranges = kD2TouchGroups;
    else if (model == DirixModel::S5)
        ranges = kS5TouchGroups;
    else if (model == DirixModel::S8)
        ranges = kS8TouchGroups;
    for (const TouchGroupRange& range : ranges)
        if (button >= range.first && button <= range.last)
            return range.group;
    return -1;
}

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

// Whether a table entry names this button; the placeholder -1 names none.
constexpr bool names(int16_t entry, uint32_t button) {
    return entry >= 0 && static_cast<uint32_t>(entry) == button;
}

bool listed(const std::array<int16_t, 2>& buttons, uint32_t button) {
    return std::any_of(buttons.begin(), buttons.end(), [button](int16_t entry) { return names(entry, button); });
}

// One of the model's SHIFT and DECK buttons: the only section states the family's handlers register.
bool isStateButton(const DirixModelInfo& info, uint32_t button) {
    return std::any_of(info.stateButtons.begin(), info.stateButtons.end(),
                       [button](int16_t state) { return names(state, button); });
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

void DirixMapHandler::stopThreads() {
    if (m_thread)
        m_thread->setRunning(false);
}

void DirixMapHandler::setController(ControllerBase* proxy) {
    // The update thread's cycles use the screen and the proxy through pointers they took before; the previous proxy
    // may be freed as soon as this returns, so no cycle runs while they change.
    const auto cycles = m_thread ? m_thread->holdCycles() : std::unique_lock<std::mutex>();
    MapHandler::setController(proxy);
    if (m_thread)
        m_thread->setDevice(proxy);
    if (m_info.model != DirixModel::S4MK2 || proxy == nullptr)
        return;
    uint32_t mode = 0;
    if (proxy->getValueU(kFootswitchMode, mode))
        m_footswitchMode.store(mode);
}

bool DirixMapHandler::handleNavigationButton(uint32_t controlId, bool pressed) {
    const uint32_t button = controlId & 0x0FFFFFFFu; // the button number, with or without its control class
    // The base consumes section-state buttons only (the family has no navigation controls of the base's kind), so
    // every other button skips its section look-ups.
    if (isStateButton(m_info, button) && MapHandler::handleNavigationButton(controlId, pressed))
        return true;
    switch (m_info.model) {
    case DirixModel::D2:
    case DirixModel::S5:
    case DirixModel::S8: {
        // The update thread's settings-screen button (Reset or Undo) comes first.
        int32_t unused = 0;
        if (m_thread && m_thread->handleScreenButton(button, pressed, unused) != ScreenActionNone)
            return true;
        return handleScreenModelButton(button, pressed);
    }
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
    if (!buttons.mayHaveRole(button))
        return false;
    if (listed(buttons.settings, button))
        return handleSettingsButton(pressed);
    if (names(buttons.screenshot, button)) {
        // The screenshot button still reaches its assignment.
        if (pressed && m_thread && screenshotSettings().active)
            m_thread->requestScreenshot();
        return false;
    }
    const bool next = listed(buttons.next, button);
    if (next || listed(buttons.previous, button)) {
        // The arrows are consumed in every screen and state; they switch templates in the template screen, and on
        // the S5 they move the settings screen's selected column of their side.
        if (pressed && displayMode() == kTemplateScreen) {
            if (next)
                nextTemplate(true);
            else
                previousTemplate(true);
        } else if (pressed && displayMode() == kSettingsScreen && m_info.model == DirixModel::S5 && m_thread) {
            const uint32_t screen = names(buttons.next[1], button) || names(buttons.previous[1], button) ? 1 : 0;
            m_thread->stepSettingsColumn(screen, next);
        }
        return true;
    }
    // A touch sensor belongs to the settings screen there and to its assignment elsewhere.
    if (!isTouchControl(button) || displayMode() != kSettingsScreen)
        return false;
    return recordTouch(button, pressed);
}

bool DirixMapHandler::recordTouch(uint32_t button, bool pressed) {
    const int32_t group = touchGroupOf(m_info.model, button);
    if (m_thread && group >= 0)
        m_thread->controlGroupState().setMemberState(static_cast<uint32_t>(group), button, pressed ? 1 : 0);
    return true;
}

bool DirixMapHandler::handleNavigationEncoder(uint32_t controlId, float delta) {
    if (!m_thread)
        return MapHandler::handleNavigationEncoder(controlId, delta);
    const uint32_t encoder = controlId & 0x0FFFFFFFu; // with or without its control class
    if (!m_thread->handleScreenEncoder(encoder, delta))
        return false;
    m_thread->wake();
    return true;
}

bool DirixMapHandler::handleNavigationWheel(uint32_t controlId, int32_t rows) {
    if (!m_thread)
        return MapHandler::handleNavigationWheel(controlId, rows);
    const uint32_t wheel = controlId & 0x0FFFFFFFu;
    if (m_thread->scrollList(wheel, rows)) {
        m_thread->wake();
        const uint32_t selection = m_thread->undoSelected() ? 1 : 0;
        WriteLockGuard guard(lock);
        if (currentTemplate != nullptr)
            setPropertyU(*currentTemplate, PropertyKey::ResetUndoSelection, selection, 1);
        return true;
    }
    // The S5's value wheels step the selected column of their side in the settings screen.
    if (m_info.model == DirixModel::S5 && (wheel == 1 || wheel == 3) && displayMode() == kSettingsScreen) {
        m_thread->stepSettingsValue(wheel == 1 ? 0 : 1, rows > 0);
        return true;
    }
    return false;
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
