/*
 * Holds the state shown on the displays of three controller families, updates it from buttons,
 * encoders and device values, and draws it. Each namespace below has its own thread class on top
 * of GrooveUpdateThread, and the free functions at the top hold what they share. Event and fill
 * methods change the shared fields under lockScreenData, and drawScreen reads them under the same
 * lock before it draws. A settings edit is stored under the lock first, then passed to the device
 * and the notify callbacks with the lock released. In the first two families settingsChanged
 * remembers such edits until commitSettings runs, which the second models do on leaving the
 * settings page or on stopping. Where frameMutex and the data lock are both needed, frameMutex
 * comes first.
 */
#include "groovebox/BrakkaUpdateThreads.h"

#include "GrooveUpdateSupport.h"
#include "OV/QHL2/Assignment.h"
#include "OV/QHL2/ControllerBase.h"
#include "OV/QHL2/ControllerMap.h"
#include "OV/QHL2/Interfaces.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace OV::QHL2 {

namespace ScreenSettings {

// nearbyint follows the current rounding mode, which by default sends halves to the even
// neighbour: 12.5 gives 12 and 37.5 gives 38.
int32_t nearest(double x) {
    return static_cast<int32_t>(std::nearbyint(x));
}

// Change checks compare these whole percents instead of raw floats, so 0.501 and 0.504 both count
// as 50 and cause no redraw. The clamp comes after rounding, so 1.2 gives 100 and -0.1 gives 0.
int32_t percentOf(float value) {
    return std::clamp(nearest(static_cast<double>(value) * 100.0), 0, 100);
}

} // namespace ScreenSettings

using namespace ScreenSettings;

namespace GrooveUpdate {

// Call this after the buttons and knobs of the same pass are filled, because mcuSeen is complete
// only then. If no MCU assignment was met, or there is no map, the four text fields keep their old
// content and mcuShown tells whether they count.
void fillMcuDisplay(MapHandlerUpdateThread& thread, const ControllerMap* map) {
    thread.mcuShown = thread.mcuSeen;
    if (!thread.mcuShown || map == nullptr)
        return;
    const auto& stored = map->mcuDisplayText();
    // Built from pointer and size, so the stored text needs no terminating zero.
    const McuDisplayText text(std::string_view(stored.data(), stored.size()));
    text.splitLine(0, thread.mcuUpperLeft, thread.mcuUpperRight);
    text.splitLine(1, thread.mcuLowerLeft, thread.mcuLowerRight);
}

const Assignment* assignmentOf(const ControllerMap* map, uint32_t controlId) {
    return map == nullptr ? nullptr : map->findAssignmentByControlId(controlId);
}

// Sets mcuSeen but does not clear it, so the caller has to reset the flag before the first control
// of a pass. A null map or an unassigned control still reaches setFromAssignment, as null, so the
// record is updated in that case too.
const Assignment* fillButton(MapHandlerUpdateThread& thread, ButtonValueRecord& record, const ControllerMap* map,
                             uint32_t controlId) {
    const Assignment* a = assignmentOf(map, controlId);
    record.setFromAssignment(a);
    if (a != nullptr && isMcuType(a->messageType))
        thread.mcuSeen = true;
    return a;
}

void fillKnob(MapHandlerUpdateThread& thread, KnobValueRecord& record, const ControllerMap* map, uint32_t controlId) {
    const Assignment* a = assignmentOf(map, controlId);
    record.setFromAssignment(a);
    if (a != nullptr && isMcuType(a->messageType))
        thread.mcuSeen = true;
}

// Treats a disabled assignment like a missing one. Callers can then blank the pad name, or try
// another control id, with a single null check.
const Assignment* enabledPad(const ControllerMap* map, uint32_t controlId) {
    const Assignment* a = assignmentOf(map, controlId);
    return a != nullptr && a->enabled ? a : nullptr;
}

void setDisplayName(ScreenText& target, const Assignment* a) {
    if (a == nullptr) {
        // An empty string replaces the old name, otherwise a pad that lost its assignment would
        // keep showing it.
        target[0] = '\0';
        return;
    }
    std::string name;
    a->getDisplayNameOrId(name, 0);
    setScreenText(target, name);
}

// The return value says whether the template exists, and handles carries the answer. For an index
// past the end or a null entry handles is not written, and both drawList callers then leave their
// flags as they were.
bool templateHandles(const MapHandlerUpdateThread::TemplateList& templates, size_t index, uint32_t collection,
                     bool& handles) {
    if (index >= templates.size() || templates[index] == nullptr)
        return false;
    handles = templates[index]->isTemplateOptionEnabled(collection);
    return true;
}

// Takes the fields by reference because they belong to the calling class, while the lock is the
// thread's own. The caller must not hold that lock, since setValueF and the callback are meant to
// run without it.
void stepPadSensitivity(MapHandlerUpdateThread& thread, float& sensitivity, uint8_t& settingsChanged, float delta) {
    float value = 0.0f;
    {
        const auto data = thread.lockScreenData();
        const int32_t oldPercent = percentOf(sensitivity);
        // The new value is kept even when the rounded percent stays the same, so slow turns add
        // up. From 0.500 a delta of 0.003 gives 0.503, still 50, and returns; the next gives
        // 0.506, which is 51 and goes on to the device.
        sensitivity = std::clamp(sensitivity + delta, 0.0f, 1.0f);
        if (percentOf(sensitivity) == oldPercent)
            return;
        value = sensitivity;
    }
    thread.requestUpdate(0);
    ControllerBase* proxy = thread.controller();
    // Only a value the device accepted is marked for committing and reported. After a refusal the
    // screen still shows the new value, because the field was changed above.
    if (proxy == nullptr || !proxy->setValueF(PadS, value))
        return;
    {
        const auto data = thread.lockScreenData();
        settingsChanged = 1;
    }
    if (thread.notifyValueF)
        thread.notifyValueF(PadS, value);
}

} // namespace GrooveUpdate

using namespace GrooveUpdate;

namespace {

constexpr uint32_t kFirstGenButtons = 0x10000027; // counting down
constexpr uint32_t kSecondGenButtons = 0x10000000;
constexpr uint32_t kFirstGenKnobs = 0x20000003;
constexpr uint32_t kSecondGenKnobs = 0x20000000;
constexpr uint32_t kPadTrigger = 0x50000000;
constexpr uint32_t kPadPressure = 0x60000000;
constexpr uint32_t kQuillButtons[3] = {0x10000017, 0x10000016, 0x10000015};
constexpr uint32_t kQuillWheel = 0x40000000;

// The control index of the pad shown in slot 4 r + c.
constexpr uint32_t padIndexOfSlot(uint32_t slot) {
    return slot / 4 + 4 * (slot % 4);
}

} // namespace

// --- first and second generation ---

namespace Brakka {

// The generation fixes the brightness range for the life of the object: levels 0 to 127 for the
// first, 0 to 100 for the second. Brightness itself is stored as a fraction of that range. A null
// controller is accepted and leaves no display to talk to.
MapUpdateThreadBase::MapUpdateThreadBase(ControllerBase* controller, bool secondGen)
    : GrooveUpdateThread(controller), DisplayDrawer(secondGen ? 256 : 255), m_maxBrightness(secondGen ? 100 : 127),
      m_secondGeneration(secondGen ? 1 : 0) {
    m_shared.screenInterface = controller != nullptr ? controller->getLCDDisplay() : nullptr;
}

MapUpdateThreadBase::~MapUpdateThreadBase() {
    // Stopped before the drawer goes; committing is the owner's stop, not the destructor's.
    ControllerUpdateThread::setRunning(false);
}

// The commit here covers a stop while the settings page is still open. onScreenModeChanged commits
// only when the mode changes, so without this call those edits would stay uncommitted.
void MapUpdateThreadBase::setRunning(bool run) {
    GrooveUpdateThread::setRunning(run);
    if (!run && m_secondGeneration != 0)
        commitSettings();
}

// The display pointer belongs to the controller, so it is replaced along with it. onStateChanged
// runs last and outside the lock, because it reads contrast, brightness and the rest from the new
// display.
void MapUpdateThreadBase::setController(ControllerBase* proxy) {
    GrooveUpdateThread::setController(proxy);
    {
        const auto data = lockScreenData();
        m_shared.screenInterface = proxy != nullptr ? proxy->getLCDDisplay() : nullptr;
    }
    onStateChanged(false);
}

void MapUpdateThreadBase::onThreadStart() {
    GrooveUpdateThread::onThreadStart();
    const auto data = lockScreenData();
    m_shared.hardwareInfoFresh = 1;
}

// Reloads the settings from the device, then passes the event on to the base class. Without a
// display the stored values stay as they are, and a failed pad sensitivity read leaves just that
// one field unchanged.
void MapUpdateThreadBase::onStateChanged(bool changed) {
    Interfaces::LCDDisplay* display = nullptr;
    {
        const auto data = lockScreenData();
        display = m_shared.screenInterface;
    }
    if (display != nullptr) {
        // The device answers over the pipe: read first, store under the lock.
        const bool invert0 = display->isInverted(0);
        const bool invert1 = display->isInverted(1);
        const float contrast0 = display->getContrast(0);
        const float contrast1 = display->getContrast(1);
        const uint32_t level = display->getBrightness(0);
        float pads = 0.0f;
        ControllerBase* proxy = controller();
        const bool padsRead = proxy != nullptr && proxy->getValueF(PadS, pads);
        const auto data = lockScreenData();
        m_shared.invertLeft = invert0 ? 1 : 0;
        m_shared.invertRight = invert1 ? 1 : 0;
        m_shared.contrastLeft = std::clamp(contrast0, 0.0f, 1.0f);
        m_shared.contrastRight = std::clamp(contrast1, 0.0f, 1.0f);
        // Limits the level before dividing, so the fraction cannot exceed 1. With a maximum of
        // 127, level 64 is stored as about 0.504, and multiplying and rounding gives 64 again.
        m_shared.brightness = static_cast<float>(std::min<uint32_t>(level, static_cast<uint32_t>(m_maxBrightness))) /
                              static_cast<float>(m_maxBrightness);
        if (padsRead)
            m_shared.padSensitivity = std::clamp(pads, 0.0f, 1.0f);
    }
    GrooveUpdateThread::onStateChanged(changed);
}

void MapUpdateThreadBase::onDeviceValueU(uint32_t key, uint32_t value) {
    {
        const auto data = lockScreenData();
        if (key == DisB) {
            // Compares in device levels, not fractions, so a report of the level already shown
            // ends here without a redraw.
            const int32_t shown =
                std::clamp(nearest(double(m_maxBrightness) * m_shared.brightness), 0, m_maxBrightness);
            if (static_cast<int64_t>(value) == shown)
                return;
            m_shared.brightness =
                static_cast<float>(std::min<uint32_t>(value, static_cast<uint32_t>(m_maxBrightness))) /
                static_cast<float>(m_maxBrightness);
        } else if (key == DisI) {
            // One device value covers both displays, so both flags get the same state.
            m_shared.invertLeft = m_shared.invertRight = value != 0 ? 1 : 0;
        } else {
            return;
        }
    }
    // Names the base class to bypass this class's onStateChanged, which would read all settings
    // from the device again just to show one value that is already stored.
    GrooveUpdateThread::onStateChanged(true);
}

void MapUpdateThreadBase::onDeviceValueF(uint32_t key, float value) {
    {
        const auto data = lockScreenData();
        float* field = key == DisC   ? &m_shared.contrastLeft
                       : key == DisD ? &m_shared.contrastRight
                       : key == PadS ? &m_shared.padSensitivity
                                     : nullptr;
        if (field == nullptr || percentOf(value) == percentOf(*field))
            return;
        *field = std::clamp(value, 0.0f, 1.0f);
    }
    GrooveUpdateThread::onStateChanged(true);
}

// The flags are set before the base class draws the list, and the lock is held across both so that
// no other thread changes the screen data in between.
void MapUpdateThreadBase::drawList(uint32_t listKind, const TemplateList& templates, size_t index) {
    const auto data = lockScreenData();
    bool handles = false;
    if (templateHandles(templates, index, 1, handles)) {
        secondCollectionHandled = handles ? 0 : 1;
        m_hasPadPages = handles;
    }
    GrooveUpdateThread::drawList(listKind, templates, index);
}

// Returns the action for the caller to carry out. out is written only together with a load action,
// where it holds the list cursor. The value screen records the button state but returns
// ScreenActionNone.
uint32_t MapUpdateThreadBase::handleScreenButton(uint32_t button, bool pressed, int32_t& out) {
    const auto data = lockScreenData();
    const uint32_t mode = screenMode;
    const bool inRange = button >= 1 && button <= 8;
    switch (mode) {
    case ScreenInstances:
    case ScreenTemplateList:
    case ScreenPageList: {
        DisplayList* list = listOfMode(mode);
        if (button == 5 || button == 6) {
            // Set on press and cleared on release, so both events ask for a redraw, while only the
            // press scrolls.
            screenButtonDown[button - 1] = pressed ? 1 : 0;
            if (pressed && list != nullptr)
                list->scrollByRows(button == 5 ? -1 : 1);
            return ScreenActionRedraw;
        }
        if (button == 8 && mode != ScreenInstances) {
            screenButtonDown[7] = pressed ? 1 : 0;
            requestUpdate(0);
            // A release or an empty list loads nothing. The redraw was already requested above,
            // because the drawn button state changes either way.
            if (!pressed || list->count == 0)
                return ScreenActionHandled;
            out = static_cast<int32_t>(list->cursor);
            return mode == ScreenTemplateList ? ScreenActionLoadTemplate : ScreenActionLoadPage;
        }
        return ScreenActionHandled;
    }
    case ScreenValues:
        // Guards the array index below: button 0 would wrap around when 1 is subtracted.
        if (!inRange)
            return ScreenActionNone;
        screenButtonDown[button - 1] = pressed ? 1 : 0;
        requestUpdate(0);
        return ScreenActionNone;
    case ScreenDeviceSettings:
        return ScreenActionHandled;
    default:
        return ScreenActionNone;
    }
}

bool MapUpdateThreadBase::handleScreenEncoder(uint32_t encoder, float delta) {
    switch (screenMode) {
    case ScreenStart:
        // The direction alone picks the knob mode, 1 for a positive turn and 0 for a negative one,
        // however far it goes. The threshold keeps a zero delta from selecting mode 0.
        if (encoder == 5 && std::fabs(delta) > 0.00001f) {
            const auto data = lockScreenData();
            knobMode = delta > 0.0f ? 1 : 0;
            requestUpdate(0);
        }
        return true;
    case ScreenInstances:
    case ScreenTemplateList:
    case ScreenPageList:
        if (encoder >= 5 && encoder <= 8)
            scrollListBy(delta);
        return true;
    case ScreenValues:
        if (encoder >= 1 && encoder <= 8)
            requestUpdate(0);
        // The screen is redrawn but false is returned, unlike on the list and settings screens,
        // which return true for any encoder.
        return false;
    case ScreenDeviceSettings:
        if (encoder == 1)
            stepBrightness(delta);
        else if (encoder == 2 || encoder == 3)
            stepContrast(encoder - 2, delta);
        else if (encoder == 4)
            stepPadSensitivity(delta);
        return true;
    default:
        return false;
    }
}

// Works like the pad sensitivity step, but in device levels. With a maximum of 100, a delta of
// 0.004 takes 0.500 to 0.504, still level 50, and nothing is sent; the next takes it to 0.508,
// level 51.
void MapUpdateThreadBase::stepBrightness(float delta) {
    int32_t level = 0;
    Interfaces::LCDDisplay* display = nullptr;
    {
        const auto data = lockScreenData();
        const float old = m_shared.brightness;
        m_shared.brightness = std::clamp(m_shared.brightness + delta, 0.0f, 1.0f);
        const int32_t oldLevel = std::clamp(nearest(double(m_maxBrightness) * old), 0, m_maxBrightness);
        level = std::clamp(nearest(double(m_maxBrightness) * m_shared.brightness), 0, m_maxBrightness);
        if (level == oldLevel)
            return;
        m_shared.settingsChanged = 1;
        // The pointer is copied under the lock because setController can replace it. The device
        // call then runs unlocked and does not hold up threads waiting for the screen data.
        display = m_shared.screenInterface;
    }
    if (display != nullptr)
        display->setBrightness(0, static_cast<uint32_t>(level));
    if (notifyValueU)
        notifyValueU(DisB, static_cast<uint32_t>(level));
    requestUpdate(0);
}

void MapUpdateThreadBase::stepContrast(uint32_t screen, float delta) {
    float value = 0.0f;
    Interfaces::LCDDisplay* display = nullptr;
    {
        const auto data = lockScreenData();
        float& contrast = screen == 0 ? m_shared.contrastLeft : m_shared.contrastRight;
        const int32_t oldPercent = percentOf(contrast);
        contrast = std::clamp(contrast + delta, 0.0f, 1.0f);
        if (percentOf(contrast) == oldPercent)
            return;
        value = contrast;
        m_shared.settingsChanged = 1;
        display = m_shared.screenInterface;
    }
    if (display != nullptr)
        display->setContrast(screen, value);
    if (notifyValueF)
        notifyValueF(screen == 0 ? DisC : DisD, value);
    requestUpdate(0);
}

void MapUpdateThreadBase::stepPadSensitivity(float delta) {
    GrooveUpdate::stepPadSensitivity(*this, m_shared.padSensitivity, m_shared.settingsChanged, delta);
}

void MapUpdateThreadBase::commitSettings() {
    {
        const auto data = lockScreenData();
        if (m_shared.settingsChanged == 0)
            return;
        // Cleared before the device call, so an edit made by another thread during the call sets
        // the flag again and is committed next time.
        m_shared.settingsChanged = 0;
    }
    if (ControllerBase* proxy = controller())
        proxy->setValueU(FourCC::FUsr, 1);
}

void MapUpdateThreadBase::onScreenModeChanged(uint32_t oldMode, uint32_t newMode) {
    // Commits once on leaving the settings page rather than on every encoder step. First
    // generation devices get no commit.
    if (m_secondGeneration != 0 && oldMode == ScreenDeviceSettings && newMode != ScreenDeviceSettings)
        commitSettings();
}

void MapUpdateThreadBase::fillValues(const ControllerMap* map) {
    const auto data = lockScreenData();
    // Must come before the loop, or an MCU assignment from an earlier map would keep the MCU text
    // on screen.
    mcuSeen = false;
    for (uint32_t i = 0; i < 8; ++i) {
        // First generation button ids fall as the position rises, from 0x10000027 for i = 0 down
        // to 0x10000020 for i = 7. Second generation ids rise from 0x10000000, and knob ids rise
        // in both.
        fillButton(*this, buttonValues[i], map, m_secondGeneration != 0 ? kSecondGenButtons + i : kFirstGenButtons - i);
        fillKnob(*this, knobValues[i], map, m_secondGeneration != 0 ? kSecondGenKnobs + i : kFirstGenKnobs + i);
    }
    fillMcuDisplay(*this, map);
}

void MapUpdateThreadBase::fillPads(const ControllerMap* map) {
    const auto data = lockScreenData();
    // Names go by screen slot and assignments by pad index, so slot 1 takes its name from control
    // 0x50000004.
    for (uint32_t slot = 0; slot < kPads; ++slot)
        setDisplayName(padNames[slot], enabledPad(map, kPadTrigger + padIndexOfSlot(slot)));
}

void MapUpdateThreadBase::drawScreen(uint32_t mode) {
    // The frame mutex keeps a screenshot from seeing half a frame. The screen data is held only while it is copied,
    // so the handler's threads never wait for a page to be drawn or sent.
    std::lock_guard frame(frameMutex());
    Interfaces::LCDDisplay* display = nullptr;
    bool full = false;
    {
        const auto data = lockScreenData();
        m_family.isMK2 = m_secondGeneration != 0;
        m_family.hasPadPages = m_hasPadPages;
        m_family.contrastLeft = m_shared.contrastLeft;
        m_family.contrastRight = m_shared.contrastRight;
        m_family.brightness = m_shared.brightness;
        m_family.padSensitivity = m_shared.padSensitivity;
        m_snapshot.takeFrom(*this);
        display = m_shared.screenInterface;
        // Reads and clears the flag in one locked step. A full redraw requested while this frame
        // is being drawn stays set for the next one.
        full = std::exchange(redrawAll, false);
    }
    MonoScreenPages pages(m_snapshot, m_family, *this, display);
    {
        // The font lock is taken after the data lock is released, so the two are not held together
        // here.
        std::lock_guard<std::mutex> fonts(fontMutex());
        pages.drawPage(mode);
    }
    {
        const auto data = lockScreenData();
        // Drawing worked on the snapshot, so the list windows it settled on have to be copied back
        // for later scrolling to start from them.
        m_snapshot.returnListWindows(*this);
    }
    pages.sendChanges(full);
}

} // namespace Brakka

// --- the small MK1 and MK2 ---

namespace BrakkaQuill {

bool ScreenScreenshot::saveScreenshot(bool old) {
    UIA::Picture picture;
    m_drawer.copyScreen(picture, old);
    // The qualified name is needed because the plain one would find this member function first.
    // The picture is copied beforehand, so the drawer takes no part in the saving.
    return Display::DataDefs::saveScreenshot(picture, old);
}

MapUpdateThreadBase::MapUpdateThreadBase(ControllerBase* controller, bool secondModel)
    : GrooveUpdateThread(controller), m_secondModel(secondModel) {
    m_shared.screenInterface = controller != nullptr ? controller->getLCDDisplay() : nullptr;
}

MapUpdateThreadBase::~MapUpdateThreadBase() {
    // Calls the ControllerUpdateThread version directly, so destruction stops the thread without
    // committing settings.
    ControllerUpdateThread::setRunning(false);
}

void MapUpdateThreadBase::setRunning(bool run) {
    GrooveUpdateThread::setRunning(run);
    if (!run && m_secondModel)
        commitSettings();
}

void MapUpdateThreadBase::setController(ControllerBase* proxy) {
    GrooveUpdateThread::setController(proxy);
    {
        const auto data = lockScreenData();
        m_shared.screenInterface = proxy != nullptr ? proxy->getLCDDisplay() : nullptr;
    }
    onStateChanged(false);
}

void MapUpdateThreadBase::onThreadStart() {
    GrooveUpdateThread::onThreadStart();
    const auto data = lockScreenData();
    m_shared.hardwareInfoFresh = 1;
}

// The monitor page is updated before the base class sees the event. A control without an
// assignment is passed on as null together with its id. The lock ends before the base call.
void MapUpdateThreadBase::onControlEvent(const ControllerMap* map, uint32_t controlId) {
    {
        const auto data = lockScreenData();
        if (screenMode == ScreenMonitor)
            drawControlInfo(map, assignmentOf(map, controlId), controlId);
    }
    GrooveUpdateThread::onControlEvent(map, controlId);
}

// Settings are kept as whole numbers from 0 to 100 here, not as fractions. When pad sensitivity
// cannot be read it falls back to 1.0, shown as 100, instead of keeping the earlier value.
void MapUpdateThreadBase::onStateChanged(bool changed) {
    Interfaces::LCDDisplay* display = nullptr;
    {
        const auto data = lockScreenData();
        display = m_shared.screenInterface;
    }
    if (display != nullptr) {
        const float contrast = display->getContrast(0);
        const uint32_t level = display->getBrightness(0);
        float pads = 1.0f;
        ControllerBase* proxy = controller();
        if (proxy == nullptr || !proxy->getValueF(PadS, pads))
            pads = 1.0f;
        const auto data = lockScreenData();
        m_shared.contrastPercent = percentOf(contrast);
        m_shared.brightnessLevel = static_cast<int32_t>(std::min<uint32_t>(level, 100));
        m_shared.padSensitivityPercent = percentOf(pads);
    }
    GrooveUpdateThread::onStateChanged(changed);
}

void MapUpdateThreadBase::onDeviceValueU(uint32_t key, uint32_t value) {
    if (key != DisB)
        return;
    {
        const auto data = lockScreenData();
        // Limited before the comparison, so a report of 130 while 100 is shown counts as no
        // change.
        const int32_t level = static_cast<int32_t>(std::min<uint32_t>(value, 100));
        if (level == m_shared.brightnessLevel)
            return;
        m_shared.brightnessLevel = level;
    }
    GrooveUpdateThread::onStateChanged(true);
}

void MapUpdateThreadBase::onDeviceValueF(uint32_t key, float value) {
    {
        const auto data = lockScreenData();
        int32_t* field = key == DisC   ? &m_shared.contrastPercent
                         : key == PadS ? &m_shared.padSensitivityPercent
                                       : nullptr;
        if (field == nullptr || *field == percentOf(value))
            return;
        *field = percentOf(value);
    }
    GrooveUpdateThread::onStateChanged(true);
}

void MapUpdateThreadBase::drawList(uint32_t listKind, const TemplateList& templates, size_t index) {
    const auto data = lockScreenData();
    bool handles = false;
    if (templateHandles(templates, index, 1, handles))
        secondCollectionHandled = handles ? 1 : 0;
    GrooveUpdateThread::drawList(listKind, templates, index);
}

// Returns the action for the caller, as the first family does, with out set only when the cursor
// matters. The second model often skips requestUpdate where the first model calls it, so check
// both when changing a branch.
uint32_t MapUpdateThreadBase::handleScreenButton(uint32_t button, bool pressed, int32_t& out) {
    const auto data = lockScreenData();
    const uint32_t mode = screenMode;
    // Button 0 gets here on press and release, button 4 only on press. A release of button 4 falls
    // through to the checks below, which return ScreenActionHandled on the instance screen and
    // ScreenActionNone elsewhere.
    if (button == 0 || (button == 4 && pressed)) {
        switch (mode) {
        case ScreenTemplateList:
            requestUpdate(0);
            if (templateList.count == 0)
                return ScreenActionHandled;
            out = static_cast<int32_t>(templateList.cursor);
            return ScreenActionLoadTemplate;
        case ScreenInstances:
            out = static_cast<int32_t>(instanceList.cursor);
            requestUpdate(0);
            if (!m_secondModel)
                return ScreenActionRedraw;
            wake();
            return ScreenActionHandled;
        case ScreenDeviceSettings:
            return ScreenActionHandled;
        default:
            return ScreenActionNone;
        }
    }
    // Every button not dealt with above is swallowed on the instance screen, so the branches below
    // need not consider that mode.
    if (mode == ScreenInstances)
        return ScreenActionHandled;
    if (button >= 1 && button <= 3) {
        if (mode == ScreenValues) {
            screenButtonDown[button] = pressed ? 1 : 0;
            requestUpdate(0);
            return m_secondModel ? ScreenActionNone : ScreenActionRedraw;
        }
        // Outside the value screen even a press clears the flag, so a button held across a page
        // change does not stay marked as down.
        screenButtonDown[button] = 0;
        if (!m_secondModel)
            requestUpdate(0);
        return ScreenActionRedraw;
    }
    if (button == 5) {
        m_shared.modeButtonDown = pressed ? 1 : 0;
        if (!m_secondModel)
            requestUpdate(0);
        return ScreenActionRedraw;
    }
    if (button == 6 || button == 7) {
        const int32_t rows = button == 6 ? -1 : 1;
        switch (mode) {
        case ScreenDeviceSettings:
            if (pressed) {
                // Three rows without wrap-around: brightness 0, contrast 1, pad sensitivity 2.
                // Moving down from row 2 stays on 2.
                m_shared.settingsRow = std::clamp(m_shared.settingsRow + rows, 0, 2);
                requestUpdate(0);
                wake();
            }
            return ScreenActionRedraw;
        case ScreenTemplateList:
            if (pressed)
                scrollList(0, rows);
            return ScreenActionRedraw;
        case ScreenValues:
            return ScreenActionNone;
        default:
            return ScreenActionRedraw;
        }
    }
    return ScreenActionNone;
}

// The same step moves a list cursor or changes the selected setting, depending on the screen. The
// settings case takes no lock here, because stepSetting must release it before it calls the
// device.
bool MapUpdateThreadBase::scrollList(uint32_t, int32_t rows) {
    const uint32_t mode = screenMode;
    switch (mode) {
    case ScreenTemplateList:
    case ScreenInstances: {
        const auto data = lockScreenData();
        listOfMode(mode)->scrollByRows(rows);
        requestUpdate(0);
        if (mode == ScreenInstances)
            wake();
        return true;
    }
    case ScreenDeviceSettings:
        stepSetting(rows);
        return true;
    default:
        return false;
    }
}

// One row is one unit of the 0 to 100 range. Returns false only when the value is already at its
// limit, for example 100 with rows = 1; then nothing is sent or redrawn.
bool MapUpdateThreadBase::stepSetting(int32_t rows) {
    uint32_t row = 0;
    int32_t value = 0;
    Interfaces::LCDDisplay* display = nullptr;
    {
        const auto data = lockScreenData();
        row = static_cast<uint32_t>(std::clamp(m_shared.settingsRow, 0, 2));
        int32_t& field = row == 0   ? m_shared.brightnessLevel
                         : row == 1 ? m_shared.contrastPercent
                                    : m_shared.padSensitivityPercent;
        value = std::clamp(field + rows, 0, 100);
        if (value == field)
            return false;
        field = value;
        // Brightness and contrast are marked at once. Pad sensitivity has to wait until the device
        // has accepted it further down.
        if (row != 2)
            m_shared.settingsChanged = 1;
        display = m_shared.screenInterface;
    }
    requestUpdate(0);
    // The device takes contrast and pad sensitivity as fractions: 37 is sent as about 0.37, which
    // percentOf turns back into 37. If the device reports it back, onDeviceValueF sees no change.
    const float fraction = static_cast<float>(value) * 0.01f;
    switch (row) {
    case 0:
        if (display != nullptr)
            display->setBrightness(0, static_cast<uint32_t>(value));
        if (notifyValueU)
            notifyValueU(DisB, static_cast<uint32_t>(value));
        return true;
    case 1:
        if (display != nullptr)
            display->setContrast(0, fraction);
        if (notifyValueF)
            notifyValueF(DisC, fraction);
        return true;
    default: {
        ControllerBase* proxy = controller();
        if (proxy == nullptr || !proxy->setValueF(PadS, fraction))
            return true;
        {
            const auto data = lockScreenData();
            m_shared.settingsChanged = 1;
        }
        if (notifyValueF)
            notifyValueF(PadS, fraction);
        return true;
    }
    }
}

void MapUpdateThreadBase::commitSettings() {
    {
        // Test and reset share one lock, so two threads calling this at once cannot both commit
        // the same edit.
        const auto data = lockScreenData();
        if (m_shared.settingsChanged == 0)
            return;
        m_shared.settingsChanged = 0;
    }
    if (ControllerBase* proxy = controller())
        proxy->setValueU(FourCC::FUsr, 1);
}

void MapUpdateThreadBase::onScreenModeChanged(uint32_t oldMode, uint32_t newMode) {
    if (m_secondModel && oldMode == ScreenDeviceSettings && newMode != ScreenDeviceSettings)
        commitSettings();
}

void MapUpdateThreadBase::fillValues(const ControllerMap* map) {
    const auto data = lockScreenData();
    mcuSeen = false;
    for (uint32_t i = 0; i < 3; ++i)
        fillButton(*this, buttonValues[i], map, kQuillButtons[i]);
    fillKnob(*this, knobValues[0], map, kQuillWheel);
    // Without a map the flag becomes 0, so nothing from the previous map is left over.
    m_shared.knobPagesHandled = map != nullptr && map->isTemplateOptionEnabled(1) ? 1 : 0;
}

// A pad without an enabled trigger assignment shows the name of its pressure assignment instead.
// Slot 1 tries 0x50000004 first, then 0x60000004, and stays blank if neither is enabled.
void MapUpdateThreadBase::fillPads(const ControllerMap* map) {
    const auto data = lockScreenData();
    for (uint32_t slot = 0; slot < kPads; ++slot) {
        const uint32_t index = padIndexOfSlot(slot);
        const Assignment* a = enabledPad(map, kPadTrigger + index);
        if (a == nullptr)
            a = enabledPad(map, kPadPressure + index);
        setDisplayName(padNames[slot], a);
    }
}

// Follows the same steps as the first family: copy under the data lock, draw under the font lock,
// hand the list windows back, then send. The frame mutex is held throughout, so two frames cannot
// share m_snapshot.
void MapUpdateThreadBase::drawScreen(uint32_t mode) {
    std::lock_guard frame(frameMutex());
    Interfaces::LCDDisplay* display = nullptr;
    bool full = false;
    {
        const auto data = lockScreenData();
        m_family.menuHeld = m_shared.modeButtonDown != 0;
        m_family.hasPadPage = m_shared.knobPagesHandled != 0;
        // Limited again so that the page gets a valid row whatever the field holds.
        m_family.selectedSetting = static_cast<uint32_t>(std::clamp(m_shared.settingsRow, 0, 2));
        m_family.brightnessLevel = m_shared.brightnessLevel;
        m_family.contrast = m_shared.contrastPercent;
        m_family.padSensitivity = m_shared.padSensitivityPercent;
        m_snapshot.takeFrom(*this);
        display = m_shared.screenInterface;
        full = std::exchange(redrawAll, false);
    }
    {
        std::lock_guard<std::mutex> fonts(fontMutex());
        QuillScreenPages(m_snapshot, m_family, *this, display).drawPage(mode);
    }
    {
        const auto data = lockScreenData();
        m_snapshot.returnListWindows(*this);
    }
    QuillScreen::sendChanges(*this, display, full);
}

} // namespace BrakkaQuill

// --- the small MK3 ---

namespace BrakkaQuillMK3 {

MapUpdateThread::MapUpdateThread(ControllerBase* controller) : GrooveUpdateThread(controller) {
    m_shared.screenInterface = controller != nullptr ? controller->getLCDDisplay() : nullptr;
}

MapUpdateThread::~MapUpdateThread() {
    ControllerUpdateThread::setRunning(false);
}

// Only swaps the display pointer. Unlike in the other two families, no settings are read from the
// new controller here.
void MapUpdateThread::setController(ControllerBase* proxy) {
    GrooveUpdateThread::setController(proxy);
    const auto data = lockScreenData();
    m_shared.screenInterface = proxy != nullptr ? proxy->getLCDDisplay() : nullptr;
}

void MapUpdateThread::onDeviceValueU(uint32_t key, uint32_t value) {
    {
        const auto data = lockScreenData();
        // The key is tested first, so the stored brightness is compared only with values of its
        // own kind. The value is kept as received, without a limit.
        if (key != LED1 || value == m_shared.ledBrightness)
            return;
        m_shared.ledBrightness = value;
    }
    GrooveUpdateThread::onStateChanged(true);
}

void MapUpdateThread::onDeviceValueF(uint32_t key, float value) {
    {
        const auto data = lockScreenData();
        // The stored side is already a whole percent, so only the incoming fraction is converted:
        // 0.504 against a stored 50 is no change.
        if (key != PadS || percentOf(value) == m_shared.padSensitivityPercent)
            return;
        m_shared.padSensitivityPercent = percentOf(value);
    }
    GrooveUpdateThread::onStateChanged(true);
}

// Only the display pointer and the redraw flag are fetched under the data lock, which is released
// before drawing and sending. The frame mutex covers both steps, so frames cannot overlap.
void MapUpdateThread::drawScreen(uint32_t mode) {
    std::lock_guard frame(frameMutex());
    Interfaces::LCDDisplay* display = nullptr;
    bool full = false;
    {
        const auto data = lockScreenData();
        display = m_shared.screenInterface;
        full = std::exchange(redrawAll, false);
    }
    QuillBannerPages(*this, *this, display).drawPage(mode);
    QuillScreen::sendChanges(*this, display, full);
}

} // namespace BrakkaQuillMK3

} // namespace OV::QHL2
