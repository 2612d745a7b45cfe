#pragma once

// The platform part of a window behind its facade (WindowBase.h): it owns the native window, turns the window
// system's input into events for the facade and the application, paints, and answers the window's DPI. The
// facade forwards its operations here.

#include "OV/UIA/MenuColours.h"
#include "OV/UIA/Picture.h"

#include <cstdint>

namespace OV::GP {
class Region;
}

namespace OV::UIA {

class HMenuBar;
class WindowBase;

// Rectangle kinds of getRect and setRect: the low byte selects the client area (1) or the whole frame (0);
// kRectPhysical asks for physical pixels instead of logical units.
inline constexpr uint32_t kRectFrame = 0;
inline constexpr uint32_t kRectClient = 1;
inline constexpr uint32_t kRectPhysical = 0x100;

struct WindowRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const WindowRect&) const = default;
};

struct WindowPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const WindowPoint&) const = default;
};

struct WindowSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const WindowSize&) const = default;
};

// A window's saved place (getPlacement, setPlacement), in the system's DPI-unaware units: physical pixels x 96 / the
// primary monitor's DPI.
struct WindowPlacementInfo {
    int32_t state = 1;           // 0 hidden, 1 normal, 2 minimised, 3 maximised; applied also: 5 shown as it is
    WindowPoint normalPosition;  // the restore rectangle's top-left (frame)
    WindowSize normalClientSize; // the client size that belongs to the restore rectangle
    WindowPoint minimisedPosition{-10000, -10000}; // -10000 or less: not given
    int32_t layer = 0;        // 0 ordinary, 3 MDI child, 4 topmost, 5 tool popup, 10 tool popup never activated
    int32_t orderInLayer = 0; // windows of the same layer directly above it
    bool operator==(const WindowPlacementInfo&) const = default;
};

namespace DETAIL {

class WindowImpl {
public:
    virtual ~WindowImpl() = default;

    // Shows a layered window's picture; true.
    virtual bool present(const Picture& picture) = 0;
    virtual bool isVisible() const = 0;
    virtual void setTitle(const char* text) = 0;
    virtual void setCursor(int cursor) = 0;
    virtual void resetCursor() = 0;
    virtual void show(bool visible) = 0;
    virtual void bringToFront() = 0;
    virtual void destroyWindow() = 0;
    virtual void maximize() {}
    virtual void minimize() {}
    virtual void restore() {}
    virtual bool isMaximized() const { return false; }
    virtual bool isMinimized() const { return false; }
    virtual bool isNormal() const { return !isMaximized() && !isMinimized(); }
    virtual void invalidate() = 0;
    // Logical client rectangle.
    virtual void invalidateRect(const WindowRect& rect) = 0;
    virtual void invalidateRegion(const GP::Region& region);
    // Paints the invalid area now.
    virtual void update() = 0;
    virtual void setParent(WindowBase*) {}
    // Re-parents under a native window, which may be another program's (0: top-level); false when the window
    // system refused it.
    virtual bool setParentNative(uint64_t) { return false; }
    // On top of its siblings without moving, sizing or activating it.
    virtual void raiseWithoutActivation() {}
    virtual WindowRect getRect(uint32_t kind) const = 0;
    virtual void setRect(const WindowRect& rect, uint32_t kind) = 0;
    virtual WindowSize getSize(uint32_t kind) const;
    virtual void setSize(WindowSize size, uint32_t kind);
    // Moves the rectangle of the kind so that its top-left is the point, keeping its size; the physical variant
    // reads the point in physical pixels.
    virtual void setPosition(WindowPoint point, uint32_t kind);
    virtual void setPhysicalPosition(WindowPoint point, uint32_t kind);
    // A normal window takes the logical client size its owner answers to the zoom size query.
    virtual void zoom();
    // False unless normal; true when the owner does not answer the query, else whether the client size is the
    // answered one.
    virtual bool isZoomed();
    // Full screen of a program's main window; no effect, and false, for other windows.
    virtual void enterFullScreen() {}
    virtual void exitFullScreen() {}
    virtual bool isFullScreen() const { return false; }
    virtual float getScaleFactor() const { return 1; }
    virtual float getDpiScale() const { return 1; }
    virtual void clientToScreenRect(WindowRect& rect) const = 0;
    virtual void clientToScreen(WindowPoint& point) const = 0;
    virtual WindowPoint screenToClient(WindowPoint point) const = 0;
    virtual void setFocus() = 0;
    virtual bool focusTopLevel() = 0;
    virtual void setNonClientButtonEvents(bool) {}
    virtual void captureRawMouse() {}
    virtual void releaseRawMouse() {}
    virtual bool isDpiAware() const = 0;
    virtual bool isMixedDpiHosting() const = 0;
    virtual uint32_t getDpi() const = 0;
    virtual void setModified(bool modified) = 0;
    // The owner first, then, when toApplication and the owner left it, the application.
    virtual bool dispatchEvent(uint32_t code, void* data, bool toApplication) = 0;
    virtual uint64_t nativeHandle() const { return 0; }
    virtual void setDeleteWithWindow(bool) {}
    // Attaches the bar above the client area; the window owns it from then on and destroys the bar it replaces.
    // No effect for child windows.
    virtual void setMenuBar(const HMenuBar&) {}
    // The colours the bar and its drop-downs are drawn in.
    virtual void setMenuColours(const MenuColours&) {}
    // Whether characters typed with Alt held may fire the accelerators of bare keys.
    virtual void setSysCharAccelerators(bool) {}

    // Positions and sizes of the rectangle of a kind (its low byte), in its units or in physical pixels.
    virtual WindowPoint getPosition(uint32_t kind) const;
    virtual WindowPoint getPhysicalPosition(uint32_t kind) const;
    virtual WindowSize getPhysicalSize(uint32_t kind) const;
    virtual void setPhysicalSize(WindowSize size, uint32_t kind);
    // The restore rectangle: the one the window has when it is normal. Here they are the window's rectangle.
    virtual WindowRect getNormalRect(uint32_t kind) const { return getRect(kind); }
    virtual void setNormalRect(const WindowRect& rect, uint32_t kind) { setRect(rect, kind); }
    virtual WindowRect getPhysicalNormalRect(uint32_t kind) const { return getRect((kind & 0xFF) | kRectPhysical); }
    virtual void setPhysicalNormalRect(const WindowRect& rect, uint32_t kind) {
        setRect(rect, (kind & 0xFF) | kRectPhysical);
    }
    // The saved place; nothing here.
    virtual void getPlacement(WindowPlacementInfo&) const {}
    virtual void setPlacement(const WindowPlacementInfo&) {}
    // The work area of the primary monitor, physical pixels.
    virtual WindowRect primaryWorkArea() const { return {}; }
};

} // namespace DETAIL
} // namespace OV::UIA
