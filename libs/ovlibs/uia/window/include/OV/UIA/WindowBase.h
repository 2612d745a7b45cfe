#pragma once

// The facades of windows: the program holds one and receives the window's events as an event target, while the
// platform part (WindowImpl.h) owns the native window in the window system and forwards its input here. A window
// is described by a WindowDescription and created by the operation of its kind; the facade answers 0, false or
// nothing for every operation while it has no platform part.

#include "OV/UIA/EventTarget.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/WindowDescription.h"
#include "OV/UIA/WindowImpl.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OV::GP {
class Region;
}

namespace OV::UIA {

inline constexpr uint32_t kWindowDestroyedEventCode = 1000001; // no data
inline constexpr uint32_t kCloseRequestEventCode = 1000012;    // bool, true on entry; false keeps the window

class WindowBase;
class Window;
class ChildWindow;
namespace DETAIL {
class WindowImplBase;
}

// The frame of a top-level window whose creator chooses it piece by piece (kind 3, the plug-in windows). A title
// bar takes both the border and the dialog frame; the system menu brings the window menu and the close button.
struct WindowFrameStyle {
    bool border = true;
    bool dialogFrame = true;
    bool systemMenu = true;
    bool sizingFrame = false; // the user may resize it; else its size is fixed
    bool toolWindow = false;  // a utility window of its owner
    bool operator==(const WindowFrameStyle&) const = default;
};

// The common work of the creation operations (kind 0 standalone, 1 popup, 2 child, 3 top-level with the frame).
bool createNative(WindowBase& facade, std::unique_ptr<DETAIL::WindowImplBase> impl,
                  const WindowDescription& description, int classIndex, uint32_t kind,
                  const WindowFrameStyle* frame = nullptr);

class WindowBase : public EventTarget {
public:
    WindowBase() = default;
    // Deletes the platform part, which destroys the native window when it still exists.
    ~WindowBase() override;
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    // Makes a plain top-level window with the title; false when this facade has a platform part already.
    bool create(const std::string& title);
    void destroyWindow();
    // The native window, 0 when there is none.
    uint64_t nativeHandle() const;

    // The facade of a native window, or null.
    static WindowBase* fromNative(uint64_t native);

    virtual void setCursor(int cursor);
    virtual void resetCursor();
    // Asked before a key is translated; true leaves it untranslated. False in every window of this layer.
    virtual bool interceptKeyMessage(uint32_t, uintptr_t, intptr_t) { return false; }

    WindowSize size(uint32_t kind) const;
    // Calls the platform part only when the size differs from the current one.
    void setSize(WindowSize size, uint32_t kind);
    void invalidate();

    DETAIL::WindowImpl* impl() const { return m_impl.get(); }
    WindowBase* parent() const { return m_parent; }
    bool deleteWithWindow() const { return m_deleteWithWindow != 0; }
    bool isLayered() const { return m_layeredQuery != 0; }

protected:
    friend class DETAIL::WindowImplBase;
    friend bool createNative(WindowBase& facade, std::unique_ptr<DETAIL::WindowImplBase> impl,
                             const WindowDescription& description, int classIndex, uint32_t kind,
                             const WindowFrameStyle* frame);
    friend void createChildWindowFromDescription(ChildWindow& window, const WindowDescription& description);
    friend void createTopLevelWindowFromDescription(Window& window, const WindowDescription& description,
                                                    const WindowFrameStyle& frame);

    std::unique_ptr<DETAIL::WindowImpl> m_impl;
    WindowBase* m_parent = nullptr;
    uint8_t m_deleteWithWindow = 0;
    uint8_t m_layered = 0;
    uint8_t m_layeredQuery = 0;
};

class Window : public WindowBase {
public:
    bool isVisible() const;
    // Sends 1000013 to itself first when it shows a window that is not visible.
    void setVisible(bool visible);
    void invalidateRegion(const GP::Region& region);
    // 1: the facade is deleted together with its native window. Such a facade must have been made with
    // std::make_unique and released to the window (its platform part then owns it).
    void setOption(bool deleteWithWindow);
    // Only for layered windows; 0 otherwise.
    int32_t presentPicture(const Picture& picture);
    void bringToFront();
    void restore();
    void setFocus();
    bool focusTopLevel();
    void captureRawMouse();
    void releaseRawMouse();
    void setIcon(int32_t resourceId);
    void clientToScreen(WindowPoint& point) const;
    // The platform part must exist.
    float scaleFactor() const;

    // On top of its siblings without moving, sizing or activating it.
    void raise();
    // Destroys the native window; the facade stays, without a platform part.
    void destroyPlatformWindow();
    // The top-left of the window's frame (a child's in its parent's client area); (-1, -1) without a native window.
    WindowPoint position() const;
    // Moves the frame's top-left there; `scaled`: the point is in logical units, scaled by the window's scale
    // factor, else in physical pixels.
    void setPosition(WindowPoint point, bool scaled);
    // The saved place of the window; the record stays as it was without a native window.
    void placement(WindowPlacementInfo& placement) const;
    // Applies a saved place. A normal position that is negative or outside the screen's extent becomes (0, 0); a
    // state that shows a hidden window sends 1000013 first.
    void setPlacement(const WindowPlacementInfo& placement);
    // Re-parents the native window under a native window, which may be another program's (0: top-level), and
    // remembers it; nothing when the window system refuses.
    void setParent(uint64_t parentNative);
    // The native parent last set by setParent or given at creation; 0 for none.
    uint64_t parentNative() const { return m_parentNative; }
    // One value the window's owner keeps with the facade (the text-input target of the widget library); nothing
    // of the layer reads it.
    void setWindowUserValue(intptr_t value) { m_userValue = value; }
    void clearWindowUserValue() { m_userValue = 0; }
    intptr_t windowUserValue() const { return m_userValue; }

private:
    friend void createTopLevelWindowFromDescription(Window& window, const WindowDescription& description,
                                                    const WindowFrameStyle& frame);
    friend void createChildWindowFromDescription(ChildWindow& window, const WindowDescription& description);

    intptr_t m_userValue = 0;
    uint64_t m_parentNative = 0;
};

class MainWindow : public Window {};

// A program's main window: destroying it ends the program, and a close request asks the application's quit query.
class StandaloneWindow : public MainWindow {
public:
    // 1000001: requestQuit unless the quit flag is set (false when it was). 1000012: asks the quit query through
    // the application's window-event entry and copies its answer into the request's bool (true). 1300 to 1399 go
    // to the same entry.
    bool onEvent(uint32_t code, void* data) override;
};

class PopupWindow : public Window {};
class ChildWindow : public Window {};

// The creation operations; the caller checks nativeHandle. Nothing is made while another creation runs.
void createWindowFromDescription(StandaloneWindow& window, const WindowDescription& description);
void createPopupWindowFromDescription(PopupWindow& window, const WindowDescription& description);
// Without both position and size the child fills its parent's client area. The parent may be another program's
// native window (WindowDescription::parentNative).
void createChildWindowFromDescription(ChildWindow& window, const WindowDescription& description);
// A top-level window with the frame its creator chose (kind 3); a parent given is its owner, possibly another
// program's window. Without a native window afterwards (a parent that names no window) the facade keeps no
// platform part.
void createTopLevelWindowFromDescription(Window& window, const WindowDescription& description,
                                         const WindowFrameStyle& frame);

// Whether a point of the virtual screen lies on it: not negative and within the screen's extent.
bool isOnScreen(WindowPoint point);

// Start and stop of the layer's window machinery.
bool initUIA();
void shutdownUIA();

} // namespace OV::UIA
