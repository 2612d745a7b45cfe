// The push button: pointer, key and timer events into its nine signals.

#include "OV/QWL/Button.h"

#include "OV/QWL/Pane.h"
#include "ReturnKey.h"

namespace OV::QWL {

namespace {

// Added to the pane's base codes, these give the event codes that onPointer switches on.
constexpr unsigned kButtonPointerFirst = UIA::kMouseButtonLeft;
constexpr unsigned kButtonPointerSecond = UIA::kMouseButtonRight;
// The modifier byte of a key word.
constexpr std::uint32_t kButtonKeyModifierByte = 0xFF000000;
// Timing settings of the pane: the first repeat, and every repeat after it.
constexpr int kRepeatDelaySetting = 0;
constexpr int kRepeatIntervalSetting = 1;

// An event without data reads as an all-zero record, so onPointer can use the reference without
// testing it.
const UIA::MouseEventData& buttonMouseEvent(const void* data) {
    static const UIA::MouseEventData none{};
    return data != nullptr ? *static_cast<const UIA::MouseEventData*>(data) : none;
}

std::int32_t paneTimingSetting(const Widget& widget, int index, std::int32_t fallback) {
    const Pane* pane = widget.getPane();
    return pane != nullptr ? pane->getTimingSetting(index) : fallback;
}

} // namespace

Button::Button() = default;

Button::~Button() = default;

GP::InternedString Button::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("Button");
    return symbol;
}

// Cuts a running hover short by reporting it as elapsed at once. Leaving the button differs: it
// drops the hover without that signal.
void Button::endHover() {
    if (!m_hoverRunning)
        return;
    hoverElapsed();
    m_hoverRunning = false;
}

void Button::pressWith(const UIA::MouseEventData& event, bool doubleClick) {
    const std::int32_t firstRepeat = paneTimingSetting(*this, kRepeatDelaySetting, 5);
    // Hover and auto-repeat share one timer, and m_hoverRunning tells onTimer which of them it
    // serves. The hover must therefore end before the timer is started for the first repeat.
    endHover();
    startTimer(firstRepeat);
    tSignalData data{event.modifiers, true, doubleClick};
    GP::Point position{event.x, event.y};
    pressed(&data, position);
    if (!doubleClick)
        return;
    if (m_separateDoubleClick)
        doubleClicked(&data);
    else
        clicked(&data);
}

void Button::onPointer(unsigned code, void* data) {
    const UIA::MouseEventData& event = buttonMouseEvent(data);
    switch (code) {
    case UIA::kPointerEnterEventCode:
        entered();
        if (hoverDelay > 0) {
            m_hoverRunning = true;
            startTimer(hoverDelay);
        }
        break;
    case UIA::kPointerLeaveEventCode:
        left();
        m_doublePending = false;
        // The timer is stopped only if it was serving the hover, so a repeat armed by a press goes
        // on after the pointer leaves.
        if (m_hoverRunning) {
            m_hoverRunning = false;
            startTimer(0);
        }
        break;
    case kWidgetPressCode + kButtonPointerFirst:
        m_doublePending = false;
        pressWith(event, false);
        break;
    case kWidgetReleaseCode + kButtonPointerFirst:
        endHover();
        startTimer(0);
        m_doublePending = false;
        released();
        break;
    case kWidgetClickCode + kButtonPointerFirst: {
        endHover();
        startTimer(0);
        // m_doublePending was set by the double-click press, so the click completing that gesture
        // carries the double flag. Press, release and leave clear it.
        tSignalData signalData{event.modifiers, true, m_doublePending};
        m_doublePending = false;
        clicked(&signalData);
        break;
    }
    case kWidgetClickCode + kButtonPointerSecond: {
        // The handlers get a copy they may change, as the event may be the shared empty record.
        UIA::MouseEventData copy = event;
        secondClicked(&copy);
        break;
    }
    case kWidgetDoubleClickCode + kButtonPointerFirst:
        m_doublePending = true;
        pressWith(event, true);
        break;
    default:
        break;
    }
}

// The return key is consumed even when the mode matches neither branch and no signal is sent.
// Other keys are left to the caller.
bool Button::onKey(unsigned code, void* data) {
    const UIA::KeyDownEventData* key = DETAIL::returnKeyDown(code, data);
    if (key == nullptr)
        return false;
    tSignalData signalData{key->keyCode & kButtonKeyModifierByte, key->firstPress != 0, false};
    if (mode == kButtonReturnClicks)
        clicked(&signalData);
    else if (mode == kButtonReturnDoubleClicks)
        doubleClicked(&signalData);
    return true;
}

// A hover fires once and does not restart the timer. A repeat re-arms it at the pane's interval,
// or 1 without a pane, until a release, click or new press changes it.
void Button::onTimer() {
    if (m_hoverRunning) {
        m_hoverRunning = false;
        hoverElapsed();
        return;
    }
    repeated();
    startTimer(paneTimingSetting(*this, kRepeatIntervalSetting, 1));
}

} // namespace OV::QWL
