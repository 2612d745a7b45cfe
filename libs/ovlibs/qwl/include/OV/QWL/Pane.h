#pragma once

// The root of one widget tree inside a host: it owns the root widget and the popup layers, keeps the interaction
// roles (hover, pressed, focus, previous focus, text input) and the widget timers, and runs the passes: per update
// at most five layout iterations, then the collection of the dirty region; per paint the dirty rectangles are
// cleared and repainted in z order, popups last. Host services (cursor, clipboard, file dialog, pointer capture)
// are virtual slots that do nothing here; a windowing pane implements them over its platform window.
//
// A pane belongs to the UI thread. Only its flags word may be set from another thread (through the widgets'
// invalidate and requestLayout).

#include "OV/GP/Signal.h"
#include "OV/QWL/Geometry.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV::UIA {
struct MouseEventData;
class WindowBase;
} // namespace OV::UIA

namespace OV::QWL {

class Canvas;
class HoverHelpController;
class StyleSheet;
class Widget;

struct HitResult;

// Codes the pane derives for widgets; the button index is added (1 first, 2 second, 4 third button).
inline constexpr unsigned kWidgetPressCode = 100001;
inline constexpr unsigned kWidgetReleaseCode = 100007;
inline constexpr unsigned kWidgetClickCode = 100013;
inline constexpr unsigned kWidgetDoubleClickCode = 100019;
inline constexpr unsigned kWidgetDragMoveCode = 100025;

// Bits of the pane's flags word.
inline constexpr std::uint32_t kPaneRepaint = 1;
inline constexpr std::uint32_t kPaneLayout = 2;

// Layers of Pane::paint and Pane::paintRegion.
inline constexpr int kPaintRootLayer = 1;
inline constexpr int kPaintPopupLayers = 2;
inline constexpr int kPaintAllLayers = 3;

// Layout iterations one update runs at most.
inline constexpr int kMaxLayoutIterations = 5;

class Pane {
public:
    using PointerFilter = std::function<bool(Widget*, unsigned, UIA::MouseEventData*)>;
    using HoverCallback = std::function<void(Widget*)>;
    using FileDialogCallback = std::function<void(const std::string& path)>;

    Pane();
    virtual ~Pane();
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;

    // --- slots ---

    // (0, 0, width, height).
    virtual Rect getRect() const;
    virtual void invalidateRoot();
    // A cursor of the platform's table (its index), kept until reset.
    virtual void setCursor(std::int32_t /*platformCursor*/) {}
    virtual void setCursorShape(std::int32_t /*index*/) {}
    virtual void setCursorPos(const Point& /*screenPoint*/) {}
    virtual void resetCursor() {}
    virtual Point mapToScreen(const Point& point) const { return point; }
    virtual Point mapToWindow(const Point& point) const { return point; }
    // Layout iterations only, against a 100 by 100 rectangle; the next update lays the tree out again.
    virtual void updateLayoutOnly();
    virtual UIA::WindowBase* getWindow() const { return nullptr; }
    virtual void capturePointer() {}
    virtual void releasePointer() {}
    virtual std::string getClipboardText() const { return {}; }
    virtual void setClipboardText(const std::string& /*text*/) {}
    virtual void setWindowUserValue(std::intptr_t /*value*/) {}
    virtual void clearWindowUserValue() {}
    virtual UIA::WindowBase* getPlatformWindow() const { return nullptr; }
    // Drops the callback without calling it.
    virtual void openFileDialog(bool save, const std::string& title, const std::string& initialPath,
                                FileDialogCallback callback);
    virtual void addPopup(std::shared_ptr<Widget> popup);
    virtual void removePopup(Widget* popup);
    // Key codes 1100-1199: the input chain, then (keysToFocus) the focus chain; true when a widget took the key.
    virtual bool dispatchKey(unsigned code, void* data);
    // Pointer codes 1000-1099 to dispatchPointer, key codes 1100-1199 to dispatchKey; false for the others.
    virtual bool onEvent(unsigned code, void* data);
    virtual void textInputChanged(bool /*hasInput*/, Widget* /*input*/) {}
    virtual void focusChanged() {}
    virtual void dropFocus() {}

    // --- tree ---

    // Closes the popups, replaces the root and lays the new tree out at once, so that it is live and styled.
    void setRootWidget(std::shared_ptr<Widget> root, const std::string& id);
    const std::shared_ptr<Widget>& getRootWidget() const { return m_root; }
    void setSize(std::int32_t width, std::int32_t height);
    Size getSize() const { return m_size; }
    void closePopups();
    const std::vector<std::shared_ptr<Widget>>& getPopups() const { return m_popups; }
    // Popups from the top one down, then the root.
    std::shared_ptr<Widget> widgetAt(const Point& point);
    StyleSheet* getStyleSheet() const { return m_styleSheet; }
    // Makes the named sheet the library's main sheet and restyles the whole tree at the next layout.
    void setStyleSheet(const std::string& name);
    // Reads every sheet and cached picture again (at the pane's scale) and restyles the whole tree.
    void reloadStyles();

    // --- input ---

    // One platform pointer event (1000-1099) turned into widget codes; false only without a root. The record is
    // the platform's for the code: MouseEventData, MouseWheelEventData (1003, logical position) or
    // RawMouseEventData (1006).
    bool dispatchPointer(unsigned code, void* data);
    // Popups from the top one down, then the root; the point in pane coordinates.
    HitResult hitTestPointer(unsigned code, void* data, const Point& point);
    HitResult hitTestDrag(unsigned code, void* data, const Point& point);
    // Hands a pointer press over to the widget (focus, input role, pressed) unless the pointer filter refuses it.
    void sendPointerEventTo(Widget* widget, unsigned code, UIA::MouseEventData* data);
    // Moves the hover to the widget and sends leave (1005) to the widget entered before and enter (1004) to it.
    void updateHover(Widget* widget, const Point& position, std::uint32_t modifiers);
    // Once per host tick: counts the widget timers down and runs onTimer of those that expire.
    void fireTimers();
    const Point& getLastPointer() const { return m_lastPointer; }
    // The fractional wheel steps kept for the axis (0 horizontal, 1 vertical); 0 for another axis.
    double getWheelRemainder(int axis) const;
    std::uint32_t getTimerDepth() const { return m_timerDepth; }
    void setKeysToFocus(bool keysToFocus) { m_keysToFocus = keysToFocus; }

    // --- roles ---

    void setHoverWidget(Widget* widget);
    void setPressedWidget(Widget* widget);
    // The focus goes to the nearest focusable widget from the given one up; without one the focus is dropped.
    void setFocusWidget(Widget* widget);
    void setInputWidget(Widget* widget);
    void restorePreviousFocus();
    void cancelPointer();
    // A widget leaving the pane gives up every role, its popup registration and its timer.
    void forgetWidget(Widget* widget);

    Widget* getHoverWidget() const { return m_hover; }
    Widget* getEnteredWidget() const { return m_entered; }
    Widget* getPressedWidget() const { return m_pressed; }
    Widget* getFocusWidget() const { return m_focus; }
    Widget* getPreviousFocusWidget() const { return m_previousFocus; }
    Widget* getInputWidget() const { return m_input; }
    bool isButtonPressed(int index) const;

    // --- timers and settings ---

    // Inserts or overwrites the widget's remaining ticks.
    void setWidgetTimer(Widget* widget, std::int32_t ticks);
    const std::map<Widget*, std::int32_t>& getWidgetTimers() const { return m_timers; }
    // Tick counts 5, 1, 5, 10, 5 read by controls for their repeat and blink timers; 0 outside 0..4.
    std::int32_t getTimingSetting(int index) const;

    void setPointerFilter(PointerFilter filter, Widget* owner);
    const PointerFilter& getPointerFilter() const { return m_pointerFilter; }
    Widget* getPointerFilterOwner() const { return m_pointerFilterOwner; }
    void setHoverCallback(HoverCallback callback) { m_hoverCallback = std::move(callback); }
    void setHoverHelp(HoverHelpController* controller) { m_hoverHelp = controller; }

    // --- passes ---

    // Layout iterations, then the collection; dirty receives the region to repaint, cut to the pane rectangle.
    void update(GP::Region& dirty);
    // Paints the dirty region (the whole root when it is empty), then runs the after-paint walk.
    void paint(Canvas& canvas, GP::Region& dirty, int layers);
    // Clears and paints the dirty region: layers 1 root, 2 popups, 3 both.
    void paintRegion(int layers, GP::Region& dirty, Canvas& canvas);
    float getScale() const { return m_scale; }

    // Requests from the widgets (any thread). The first one after a pass also wakes a paused tick.
    void requestRepaint() { raiseFlags(kPaneRepaint); }
    void requestLayoutAndRepaint() { raiseFlags(kPaneRepaint | kPaneLayout); }
    std::uint32_t getFlags() const { return m_flags.load(); }
    // Whether the next tick has work here: a layout or repaint request, or a widget timer in the map (one that ran
    // out is erased by the tick after). A host adds what it keeps itself.
    virtual bool needsTick() const;

    // Emitted with true when the first popup is registered, with false when the last one goes.
    GP::Signal<void(bool)> popupsOpenSignal;

protected:
    void setLastPointer(const Point& point) { m_lastPointer = point; }
    // Invalidates the focus widget and forgets it, without any notification.
    void forgetFocusQuietly();

private:
    // The pointer record's words, whatever the code's record type.
    struct PointerWords;
    void onButtonDown(const PointerWords& words, Widget* hit);
    void onButtonUp(const PointerWords& words, Widget* hit);
    void onCapturedMove(const PointerWords& words, Widget* hit);
    void onWheel(const PointerWords& words, Widget* hit);
    void handleLeave(const PointerWords& words);
    // Sends the code to the widget with lastPointer relative to it: the drag source first, then onPointer.
    void sendToWidget(Widget& widget, unsigned code, std::uint32_t modifiers, std::int32_t button, std::int32_t action);
    int lowestPressedButton() const;
    // The pointer filter's answer; false without one.
    bool runPointerFilter(Widget* widget, unsigned code, UIA::MouseEventData* data);

    void raiseFlags(std::uint32_t bits);

    // The layout loop of update and updateLayoutOnly; answers the flags left for the collection.
    std::uint32_t runLayoutIterations(const Rect& rootClip, GP::Region& collected);

    Size m_size;
    StyleSheet* m_styleSheet = nullptr;
    std::shared_ptr<Widget> m_root;
    std::vector<std::shared_ptr<Widget>> m_popups;
    Widget* m_hover = nullptr;
    Widget* m_entered = nullptr;
    Widget* m_pressed = nullptr;
    bool m_doubleClickSent = false;
    Widget* m_focus = nullptr;
    Widget* m_previousFocus = nullptr;
    Widget* m_input = nullptr;
    bool m_keysToFocus = true;
    std::atomic<std::uint32_t> m_flags{0};
    std::array<std::uint8_t, 5> m_pressedButtons{};
    Point m_lastPointer;
    std::array<double, 2> m_wheelRemainder{};
    std::map<Widget*, std::int32_t> m_timers;
    std::uint32_t m_timerDepth = 0;
    PointerFilter m_pointerFilter;
    Widget* m_pointerFilterOwner = nullptr;
    HoverCallback m_hoverCallback;
    HoverHelpController* m_hoverHelp = nullptr;
    float m_scale = 1.0f;
    std::array<std::int32_t, 5> m_tickSettings{5, 1, 5, 10, 5};
};

} // namespace OV::QWL
