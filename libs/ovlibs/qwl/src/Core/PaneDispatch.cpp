// The pane's input side: pointer, wheel and key events of the platform turned into widget codes, the hit tests,
// hover help and the widget timers.

#include "OV/QWL/HoverHelpController.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/Widget.h"
#include "OV/UIA/WindowEvents.h"

#include <cmath>

namespace OV::QWL {

namespace {

// Turns platform events into widget calls. A pointer event becomes one record, its point goes to
// m_lastPointer, and the popups and then the root are hit tested. Unless a filter or an
// intercepting widget takes it, the case for its code updates hover, press and focus and sends
// widget codes with local coordinates. The hover, entered and pressed widgets and the button table
// carry state from one event to the next. Handlers may change that state or remove widgets, so
// widgets are held during calls and the members read again afterwards. Keys climb from the input
// widget, and fireTimers counts the timers down.
constexpr unsigned kFirstPointerCode = 1000;
constexpr unsigned kLastPointerCode = 1099;
constexpr unsigned kFirstKeyCode = 1100;
constexpr unsigned kLastKeyCode = 1199;
constexpr double kWheelDeltaPerStep = UIA::kWheelStep;

// Holds a widget for the length of a dispatch: a slot may remove it from its tree. Widgets that are not shared
// objects are only pointed to.
std::shared_ptr<Widget> hold(Widget* widget) {
    // A widget without a shared owner gives an empty pointer, just as null does. The pointer code
    // therefore tests the raw pointer, not this result, to learn whether there is a widget.
    return widget != nullptr ? widget->weak_from_this().lock() : nullptr;
}

Point relativeTo(const Point& point, const Widget& widget) {
    const Point& origin = widget.getAbsolutePosition();
    return {point.x - origin.x, point.y - origin.y};
}

} // namespace

// The five words every pointer record starts with, taken from the record type of the code. For the wheel the button
// word is the delta and the action word the axis, as the pointer filter sees them.
struct Pane::PointerWords {
    UIA::MouseEventData record;
};

// ---------------------------------------------------------------------------------------------------------------
// Entry points

bool Pane::onEvent(unsigned code, void* data) {
    // Both ranges include their last code. A code outside them returns false, which leaves the
    // event unhandled.
    if (code >= kFirstPointerCode && code <= kLastPointerCode)
        return dispatchPointer(code, data);
    if (code >= kFirstKeyCode && code <= kLastKeyCode)
        return dispatchKey(code, data);
    return false;
}

// With a root present every code of the pointer range returns true, even one that no case below
// handles or that hits no widget.
bool Pane::dispatchPointer(unsigned code, void* data) {
    if (!m_root)
        return false;
    PointerWords words;
    if (data != nullptr) {
        if (code == UIA::kWheelEventCode) {
            const auto& wheel = *static_cast<const UIA::MouseWheelEventData*>(data);
            words.record = {wheel.x, wheel.y, wheel.modifiers, wheel.delta, wheel.vertical};
        } else if (code == UIA::kRawMouseEventCode) {
            const auto& raw = *static_cast<const UIA::RawMouseEventData*>(data);
            // A raw record has no button or action words, so both are set to 0 for the filters.
            words.record = {raw.x, raw.y, raw.modifiers, 0, 0};
        } else {
            words.record = *static_cast<const UIA::MouseEventData*>(data);
        }
    }
    UIA::MouseEventData& record = words.record;
    // Stored before anything is sent: sendToWidget and onWheel work out local coordinates from
    // m_lastPointer, not from the record.
    m_lastPointer = {record.x, record.y};

    // A popup closed by an outside press leaves the pane inside the hit test: the layers are held until the
    // dispatch ends, and a widget that left the pane is no hit.
    const std::vector<std::shared_ptr<Widget>> heldPopups = m_popups;
    HitResult hit;
    // A leave has no widget under it. The hit stays empty, and the filter below is asked with a
    // null widget.
    if (code != UIA::kPointerLeaveEventCode)
        hit = hitTestPointer(code, data, m_lastPointer);
    if (hit.widget != nullptr && hit.widget->getPane() != this)
        hit.widget = nullptr;
    const std::shared_ptr<Widget> keepHit = hold(hit.widget);

    // The filter and interception count only while no widget is pressed, so a press that has begun
    // still gets its moves and its release. An intercepting widget has already seen the event in
    // the hit test; nothing more is sent to it from here, and the widget that was entered gets a
    // leave.
    if (m_pressed == nullptr && (runPointerFilter(hit.widget, code, &record) || hit.intercepted)) {
        handleLeave(words);
        return true;
    }

    switch (code) {
    case UIA::kPointerButtonEventCode:
        // Any action other than a release counts as a press; onButtonDown tells a double click
        // from a single one.
        if (record.kind == UIA::kMouseRelease)
            onButtonUp(words, hit.widget);
        else
            onButtonDown(words, hit.widget);
        break;
    case UIA::kPointerCapturedMoveEventCode:
        onCapturedMove(words, hit.widget);
        break;
    case UIA::kPointerMoveEventCode: {
        // Leave and enter go out first, so a widget gets its enter before its first move.
        updateHover(hit.widget, m_lastPointer, record.modifiers);
        const std::shared_ptr<Widget> hover = hold(m_hover);
        if (m_hover != nullptr) {
            if (m_hoverCallback)
                m_hoverCallback(m_hover);
            if (m_hoverHelp != nullptr)
                m_hoverHelp->pointerMoved(m_hover, m_lastPointer);
            // Tested again because the callback or the hover help may have changed the hover. The
            // holder above keeps the earlier widget alive meanwhile.
            if (m_hover != nullptr)
                sendToWidget(*m_hover, UIA::kPointerMoveEventCode, record.modifiers, 0, 0);
        }
        break;
    }
    case UIA::kWheelEventCode:
        onWheel(words, hit.widget);
        break;
    case UIA::kPointerEnterEventCode:
        if (m_hoverCallback)
            m_hoverCallback(nullptr);
        // Sets only m_hover. m_entered still differs, so the widget gets its enter code from
        // updateHover at the next move.
        setHoverWidget(hit.widget);
        break;
    case UIA::kRawMouseEventCode:
        // Raw events go to the hover widget, not to the hit. The filter sees the common record,
        // while onPointer gets the platform's own data, both with untranslated coordinates.
        if (const std::shared_ptr<Widget> hover = hold(m_hover); m_hover != nullptr) {
            if (m_hover->filterPointer(code, &record, this) == 0)
                m_hover->onPointer(code, data);
        }
        break;
    case UIA::kPointerLeaveEventCode:
        handleLeave(words);
        break;
    default:
        break;
    }
    return true;
}

namespace {

using WidgetHitTest = HitResult (Widget::*)(unsigned, void*, const Point&);

// Popups from the last registered to the first, then the root: the first that yields a widget.
HitResult hitTestLayers(const std::vector<std::shared_ptr<Widget>>& popups, const std::shared_ptr<Widget>& root,
                        WidgetHitTest test, unsigned code, void* data, const Point& point) {
    // The test comes before the decrement, so three popups are visited as 2, 1, 0 and an empty
    // list goes straight to the root.
    for (std::size_t i = popups.size(); i-- > 0;) {
        const std::shared_ptr<Widget> popup = popups[i];
        const HitResult hit = ((*popup).*test)(code, data, point);
        if (hit.widget != nullptr)
            return hit;
    }
    return root ? ((*root).*test)(code, data, point) : HitResult{};
}

} // namespace

HitResult Pane::hitTestPointer(unsigned code, void* data, const Point& point) {
    return hitTestLayers(m_popups, m_root, &Widget::hitTestPointer, code, data, point);
}

HitResult Pane::hitTestDrag(unsigned code, void* data, const Point& point) {
    return hitTestLayers(m_popups, m_root, &Widget::hitTestDrag, code, data, point);
}

// ---------------------------------------------------------------------------------------------------------------
// Buttons, moves and the wheel

void Pane::sendToWidget(Widget& widget, unsigned code, std::uint32_t modifiers, std::int32_t button,
                        std::int32_t action) {
    // The point is always m_lastPointer made relative to the widget: pointer (130, 70) and widget
    // origin (100, 50) give (30, 20). A caller that needs another point must set m_lastPointer
    // first, as updateHover does.
    const Point local = relativeTo(m_lastPointer, widget);
    UIA::MouseEventData data{local.x, local.y, modifiers, button, action};
    // The filter shares the record with onPointer, so a change it makes is seen there. A result
    // other than 0 ends the delivery.
    if (widget.filterPointer(code, &data, this) == 0)
        widget.onPointer(code, &data);
}

// The index in the table is the button number. With several buttons held the lowest one names the
// drag, and -1 means that none is held.
int Pane::lowestPressedButton() const {
    for (std::size_t i = 0; i < m_pressedButtons.size(); ++i)
        if (m_pressedButtons[i] != 0)
            return int(i);
    return -1;
}

void Pane::onButtonDown(const PointerWords& words, Widget* hit) {
    const UIA::MouseEventData& record = words.record;
    // A button word outside the table is ignored: it would index past pressedButtons.
    if (hit == nullptr || !hit->isEffectivelyEnabled() || record.button <= 0 ||
        record.button >= int(m_pressedButtons.size()))
        return;
    // Only the first button of a press picks the widget and moves focus and input. Further buttons
    // join the same press, even when the pointer is over another widget by then.
    if (m_pressed == nullptr) {
        setFocusWidget(hit);
        setInputWidget(hit);
        setPressedWidget(hit);
        m_pressedButtons.fill(0);
    }
    m_pressedButtons[std::size_t(record.button)] = 1;
    setHoverWidget(hit);
    if (const std::shared_ptr<Widget> pressed = hold(m_pressed); m_pressed != nullptr) {
        // The button number is part of the code: button 1 sends kWidgetPressCode + 1. Release,
        // click, double-click and drag codes are built the same way.
        sendToWidget(*m_pressed, kWidgetPressCode + unsigned(record.button), record.modifiers, record.button,
                     record.kind);
    }
    m_doubleClickSent = false;
    // A double click sends the press code first and then its own. m_pressed is read again because
    // the press handler may have ended the press.
    if (const std::shared_ptr<Widget> pressed = hold(m_pressed);
        m_pressed != nullptr && record.kind == UIA::kMouseDoubleClick) {
        sendToWidget(*m_pressed, kWidgetDoubleClickCode + unsigned(record.button), record.modifiers, record.button,
                     record.kind);
        // Makes onButtonUp leave out the click, so the second release does not add one to the
        // double click.
        m_doubleClickSent = true;
    }
}

void Pane::onButtonUp(const PointerWords& words, Widget* hit) {
    const UIA::MouseEventData& record = words.record;
    // The release goes to the widget that took the press, wherever the pointer is now. The hit is
    // used only when nothing is pressed.
    Widget* target = m_pressed != nullptr ? m_pressed : hit;
    const std::shared_ptr<Widget> keepTarget = hold(target);
    if (target != nullptr) {
        setHoverWidget(hit);
        // One release ends the press for every button in the table: with buttons 1 and 2 held,
        // both get a release code, whichever was let go.
        for (std::size_t i = 0; i < m_pressedButtons.size(); ++i) {
            if (m_pressedButtons[i] == 0)
                continue;
            sendToWidget(*target, kWidgetReleaseCode + unsigned(i), record.modifiers, std::int32_t(i),
                         UIA::kMouseRelease);
            // A click needs the pointer still over the pressed widget and no double click in this
            // press. m_pressed is compared again for each code, since a release handler may have
            // changed it; the held target stays valid either way.
            if (m_hover == m_pressed && !m_doubleClickSent && target == m_pressed)
                sendToWidget(*target, kWidgetClickCode + unsigned(i), record.modifiers, std::int32_t(i),
                             UIA::kMouseRelease);
        }
    }
    m_doubleClickSent = false;
    // The press ends after the codes are sent, so release and click handlers still find the widget
    // pressed.
    setPressedWidget(nullptr);
    m_pressedButtons.fill(0);
}

void Pane::onCapturedMove(const PointerWords& words, Widget* hit) {
    const std::uint32_t modifiers = words.record.modifiers;
    const int button = lowestPressedButton();
    if (Widget* pressed = m_pressed; pressed != nullptr) {
        const std::shared_ptr<Widget> keep = hold(pressed);
        // Off its own area the pressed widget is repainted at each move, though its hover state
        // may not have changed.
        if (hit != pressed)
            pressed->invalidate();
        // During a press the hover moves to another widget only if the pressed one has this flag;
        // otherwise it stays as the press left it.
        if (hit != nullptr && (pressed->getFlags() & kWidgetHoverFollowsPress) != 0 && hit != pressed)
            setHoverWidget(hit);
        if (button >= 0)
            sendToWidget(*pressed, kWidgetDragMoveCode + unsigned(button), modifiers, button, 0);
        return;
    }
    // With no pressed widget but a button still in the table, the drag goes to whatever lies under
    // the pointer.
    if (button >= 0 && hit != nullptr) {
        setHoverWidget(hit);
        sendToWidget(*hit, kWidgetDragMoveCode + unsigned(button), modifiers, button, 0);
    }
}

void Pane::onWheel(const PointerWords& words, Widget* hit) {
    const UIA::MouseEventData& record = words.record;
    const int axis = record.kind;
    // An axis outside the table is ignored: it would index past wheelRemainder.
    if (hit == nullptr || m_pressed != nullptr || axis < 0 || axis >= int(m_wheelRemainder.size()))
        return;
    double& remainder = m_wheelRemainder[std::size_t(axis)];
    // The sign is turned, so a positive platform delta gives negative steps.
    double steps = -double(record.button) / kWheelDeltaPerStep;
    // Fractions add up only in one direction. Two deltas of half a step give -0.5, which is kept,
    // and then -1.0, which is sent as -1 and leaves 0. Turning the wheel the other way drops the
    // old fraction.
    if (std::signbit(steps) == std::signbit(remainder))
        steps += remainder;
    remainder = steps;
    if (std::fabs(steps) < 1.0)
        return;
    // Truncation goes toward zero, so -1.5 sends -1 and keeps -0.5 for the next event.
    const double whole = std::trunc(steps);
    remainder = steps - whole;
    const Point local = relativeTo(m_lastPointer, *hit);
    // The delta given to the widget is a count of whole steps, not the platform's delta.
    UIA::MouseWheelEventData data{local.x, local.y, record.modifiers, std::int32_t(whole), axis};
    hit->onWheel(&data);
}

// Serves a real leave and also an event taken by a filter or an interceptor. Hover ends in both
// cases, while m_pressed and the button table stay untouched.
void Pane::handleLeave(const PointerWords& words) {
    if (m_hoverCallback)
        m_hoverCallback(nullptr);
    if (m_hoverHelp != nullptr)
        m_hoverHelp->hide();
    updateHover(nullptr, m_lastPointer, words.record.modifiers);
    m_doubleClickSent = false;
}

void Pane::updateHover(Widget* widget, const Point& position, std::uint32_t modifiers) {
    setHoverWidget(widget);
    // m_hover is the widget under the pointer, m_entered the last one that was sent an enter. If
    // they agree, nobody needs to be told.
    if (m_entered == m_hover)
        return;
    const Point saved = m_lastPointer;
    // sendToWidget reads m_lastPointer, so the given position takes its place for both messages
    // and the saved one is put back at the end.
    m_lastPointer = position;
    if (const std::shared_ptr<Widget> entered = hold(m_entered); m_entered != nullptr)
        sendToWidget(*m_entered, UIA::kPointerLeaveEventCode, modifiers, 0, 0);
    // Read from m_hover again after the leave handler, which may have moved the hover; the enter
    // then goes to the widget that is current.
    m_entered = m_hover;
    if (const std::shared_ptr<Widget> hover = hold(m_hover); m_hover != nullptr)
        sendToWidget(*m_hover, UIA::kPointerEnterEventCode, modifiers, 0, 0);
    m_lastPointer = saved;
}

// An axis outside the table reads as 0.0 instead of indexing past it.
double Pane::getWheelRemainder(int axis) const {
    return axis >= 0 && axis < int(m_wheelRemainder.size()) ? m_wheelRemainder[std::size_t(axis)] : 0.0;
}

bool Pane::runPointerFilter(Widget* widget, unsigned code, UIA::MouseEventData* data) {
    if (!m_pointerFilter)
        return false;
    // The filter may replace itself (a pick that ends its own mode): the call runs on a copy.
    const PointerFilter filter = m_pointerFilter;
    return filter(widget, code, data);
}

// Delivers an event to a chosen widget without a hit test. The widget takes focus, input and the
// press as if it had been hit, and the press lasts until something clears it. The coordinates in
// the record are not used: sendToWidget works them out from m_lastPointer.
void Pane::sendPointerEventTo(Widget* widget, unsigned code, UIA::MouseEventData* data) {
    if (widget == nullptr)
        return;
    if (runPointerFilter(widget, code, data))
        return;
    const std::shared_ptr<Widget> keep = hold(widget);
    setFocusWidget(widget);
    setInputWidget(widget);
    setHoverWidget(nullptr);
    setPressedWidget(widget);
    const UIA::MouseEventData given = data != nullptr ? *data : UIA::MouseEventData{};
    sendToWidget(*widget, code, given.modifiers, given.button, given.kind);
}

// ---------------------------------------------------------------------------------------------------------------
// Keys

bool Pane::dispatchKey(unsigned code, void* data) {
    // Climbs from the start to the root and stops at the first enabled widget with the role whose
    // onKey returns true; others are passed over. The loop runs on held pointers, so a widget
    // without a shared owner ends the climb.
    const auto walk = [&](Widget* start, std::uint32_t role) {
        for (std::shared_ptr<Widget> w = hold(start); w; w = hold(w->getParent())) {
            if ((w->getFlags() & role) != 0 && w->isEffectivelyEnabled() && w->onKey(code, data))
                return true;
        }
        return false;
    };
    if (walk(m_input, kWidgetAcceptsInput))
        return true;
    // The focus chain is asked only if the input chain did not take the key and m_keysToFocus is
    // set.
    return m_keysToFocus && walk(m_focus, kWidgetFocusable);
}

void Pane::forgetFocusQuietly() {
    if (m_focus == nullptr)
        return;
    // Clears the member directly instead of going through setFocusWidget. The repaint is requested
    // first, while the widget is still known.
    m_focus->invalidate();
    m_focus = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Timers

void Pane::fireTimers() {
    for (auto entry = m_timers.begin(); entry != m_timers.end();) {
        // Taken before onTimer runs. It stays usable because entries are erased only at depth 0,
        // and a pass started from inside onTimer runs at a greater depth.
        const auto next = std::next(entry);
        if (entry->second != 0) {
            Widget* widget = entry->first;
            // An inactive widget keeps its count, so its timer pauses. With 2 ticks the first pass
            // leaves 1 and the second reaches 0 and fires; a later pass at depth 0 erases the
            // entry unless it was started again.
            if (widget->isEffectivelyActive() && --entry->second == 0) {
                // Raises the depth for the length of onTimer and lowers it on every way out, an
                // exception included.
                struct Depth {
                    std::uint32_t& depth;
                    explicit Depth(std::uint32_t& d) : depth(d) { ++depth; }
                    ~Depth() { --depth; }
                } depth(m_timerDepth);
                const std::shared_ptr<Widget> keep = hold(widget);
                widget->onTimer();
            }
        } else if (m_timerDepth == 0) {
            m_timers.erase(entry);
        }
        entry = next;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Widget hit tests and hover help

namespace {

// The shared walk of both hit tests. They differ in the interception question and in the member
// function that recurse names, which carries the same test down to the children.
template <class Intercepts>
HitResult hitTest(Widget& widget, const Point& point, Intercepts intercepts, WidgetHitTest recurse, unsigned code,
                  void* data) {
    // An inactive, invisible or disabled widget hides its whole subtree from the test,
    // interception included.
    if (!widget.isEffectivelyActive() || !widget.isVisible() || !widget.isEffectivelyEnabled())
        return {};
    const Rect& clip = widget.getClipRect();
    // Right and bottom edges lie outside: a clip from 10 to 20 takes x = 19 but not x = 20, so
    // neighbours that touch do not share a pixel.
    const bool inside = point.x >= clip.left && point.x < clip.right && point.y >= clip.top && point.y < clip.bottom;
    // Asked before the clip test and before the children, so a widget can claim a point outside
    // its clip or over a child. Its ancestors must contain the point, though, or the walk does not
    // get this far.
    if (intercepts(widget, inside))
        return {&widget, true};
    if (!inside)
        return {};
    widget.sortChildrenByZ();
    const Widget::ChildList& children = widget.getZOrderedChildren();
    // Back to front through the sorted list, so the child with the highest z index is tried first.
    for (std::size_t i = children.size(); i-- > 0;) {
        const std::shared_ptr<Widget> child = children[i];
        const HitResult hit = ((*child).*recurse)(code, data, point);
        if (hit.widget != nullptr)
            return hit;
    }
    // Asked after the children, so a shaped widget can refuse a point and still have a child hit
    // there. A refusal lets the search go on to the next sibling below or to the parent.
    if (!widget.acceptsHitAt(relativeTo(point, widget)))
        return {};
    return {&widget, false};
}

} // namespace

HitResult Widget::hitTestPointer(unsigned code, void* data, const Point& point) {
    return hitTest(
        *this, point, [&](Widget& w, bool inside) { return w.interceptsPointer(inside, code, data); },
        &Widget::hitTestPointer, code, data);
}

HitResult Widget::hitTestDrag(unsigned code, void* data, const Point& point) {
    return hitTest(
        *this, point, [&](Widget& w, bool inside) { return w.interceptsDrag(inside, code, data); },
        &Widget::hitTestDrag, code, data);
}

void HoverHelpController::pointerMoved(Widget* hover, const Point& position) {
    Widget* carrier = hover;
    // Climbs to the nearest widget with a help key. Keys are valid from 0 up; a negative key means
    // none.
    while (carrier != nullptr && carrier->getHelpKey() < 0)
        carrier = carrier->getParent();
    if (carrier != nullptr) {
        const Rect& clip = carrier->getClipRect();
        const auto entry = m_table.find(carrier->getHelpKey());
        // The pointer must be inside the carrier's own clip and the key in the table. If either
        // fails, help is hidden and no further ancestor is tried.
        if (position.x >= clip.left && position.x < clip.right && position.y >= clip.top && position.y < clip.bottom &&
            entry != m_table.end()) {
            show(hover, entry->second);
            return;
        }
    }
    hide();
}

} // namespace OV::QWL
