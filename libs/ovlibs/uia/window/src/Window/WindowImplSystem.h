#pragma once

// The window implementation over the platform window system (platform/window/): the binding of one native window
// to its facade, the deferred deletion, the input-to-event rules, painting and the DPI rules.

#include "OV/UIA/DeviceContext.h"
#include "OV/UIA/HMenu.h"
#include "OV/UIA/MenuColours.h"
#include "OV/UIA/WindowBase.h"

#include "platform/window/WindowSystem.h"

#include <memory>
#include <string>
#include <vector>

namespace OV::UIA::DETAIL {

struct MenuLayout;
class MenuPainter;

// Window class indexes.
inline constexpr int kClassNormal = 0;
inline constexpr int kClassFrameless = 1;
inline constexpr int kClassChild = 2;
inline constexpr int kClassVstChild = 3;
inline constexpr int kClassOverlay = 4;

class WindowImplBase : public WindowImpl {
public:
    explicit WindowImplBase(WindowBase& owner);
    // Destroys the native window when it still exists, without events.
    ~WindowImplBase() override;

    // The implementation bound to a native window, or null. UI thread.
    static WindowImplBase* fromNative(uint64_t native);
    // Paints every window with an invalid area (the loop calls it when no input is pending).
    static void paintPendingWindows();
    static bool paintsPending();
    // True while a native creation runs.
    static bool creationInProgress();

    WindowBase* owner() const { return m_owner; }
    uint64_t nativeHandle() const override { return m_native; }
    // Binds the native window (0 unbinds).
    virtual void setNativeHandle(uint64_t native);
    // One input of the window system for this window; the implementation may be deleted when it returns.
    void handleInput(const Platform::WindowInput& input);

    // WindowImpl
    bool isVisible() const override;
    void setTitle(const char* text) override;
    void setCursor(int cursor) override;
    void resetCursor() override;
    void show(bool visible) override;
    void bringToFront() override;
    void raiseWithoutActivation() override;
    void destroyWindow() override;
    void setModified(bool modified) override;
    bool isDpiAware() const override { return m_dpiAware != 0; }
    bool isMixedDpiHosting() const override { return m_mixedDpiHosting != 0; }
    uint32_t getDpi() const override;
    float getDpiScale() const override;
    float getScaleFactor() const override;
    bool dispatchEvent(uint32_t code, void* data, bool toApplication) override;
    void setDeleteWithWindow(bool value) override { m_deleteWithWindow = value ? 1 : 0; }
    void setFocus() override;
    bool focusTopLevel() override;

    const std::string& title() const { return m_title; }
    bool modified() const { return m_modified != 0; }
    bool captured() const { return m_captured != 0; }
    bool raiseOnRightClick() const { return m_raiseOnRightClick != 0; }
    void setRaiseOnRightClick(bool value) { m_raiseOnRightClick = value ? 1 : 0; }

    // The attached menu bar, 0 for none.
    MenuHandle menuBar() const { return m_menu; }
    // A drop-down of the menu opens: 1202 for the menu (id -1); unless handled, 1201 for each item that opens no
    // submenu, where an unanswered zoom item (30301) is enabled only while the window is normal. True when the
    // last item asked was answered, or none was asked. The implementation may be deleted when it returns.
    bool initMenuPopup(MenuHandle menu);
    // 1200 with the command to the owner, then the application. The implementation may be deleted when it
    // returns.
    bool menuCommand(int32_t id);
    // Chooses the item at the position of the menu as the pointer would: an enabled text item sends its command;
    // false for anything else.
    bool chooseMenuItem(MenuHandle menu, int position);

protected:
    friend bool UIA::createNative(WindowBase& facade, std::unique_ptr<WindowImplBase> impl,
                                  const WindowDescription& description, int classIndex, uint32_t kind,
                                  const WindowFrameStyle* frame);

    // Counts the implementation as busy while it lives, also when an exception leaves.
    class InDispatch {
    public:
        explicit InDispatch(WindowImplBase& impl) : m_impl(impl) { ++m_impl.m_inDispatch; }
        ~InDispatch() { --m_impl.m_inDispatch; }
        InDispatch(const InDispatch&) = delete;
        InDispatch& operator=(const InDispatch&) = delete;

    private:
        WindowImplBase& m_impl;
    };

    virtual void windowProcedure(const Platform::WindowInput& input);
    // The native window is gone: unbinds, leaves the facade and waits to be deleted.
    void finalMessage();
    // Deletes the implementation (and the facade when asked) once nothing of it runs. Last call of a caller.
    void deleteIfPending();
    void applyTitle();

    WindowBase* m_owner;
    uint8_t m_deleteWithWindow = 0;
    int32_t m_inDispatch = 0;
    uint64_t m_native = 0;
    int m_cursor = -1;
    uint8_t m_destroyPending = 0;
    uint8_t m_captured = 0;
    uint8_t m_modified = 0;
    uint8_t m_deferErase = 0;
    uint8_t m_raiseOnRightClick = 1;
    uint8_t m_foreignParent = 0;
    std::string m_title;
    uint8_t m_scaleByDpi = 0;
    uint8_t m_dpiAware = 0;
    uint8_t m_cursorSet = 0;
    uint8_t m_mixedDpiHosting = 0;
    MenuHandle m_menu = 0;
    MenuColours m_menuColours;
    // Owns the implementation between the native window's end and the deletion.
    std::unique_ptr<WindowImpl> m_self;
};

class WindowImplSystem : public WindowImplBase {
public:
    explicit WindowImplSystem(WindowBase& owner) : WindowImplBase(owner) {}
    ~WindowImplSystem() override;

    void setNativeHandle(uint64_t native) override;

    bool present(const Picture& picture) override;
    // Asks the size limits before the window is shown.
    void show(bool visible) override;
    void invalidate() override;
    void invalidateRect(const WindowRect& rect) override;
    void update() override;
    void setParent(WindowBase* parent) override;
    bool setParentNative(uint64_t parent) override;
    // Rectangles of a top-level window: the frame is the client area with the window manager's frame around it;
    // a maximised window's frame reports no negative coordinates. Logical values are physical ones divided by the
    // DPI scale for client values and for every value of a window in a foreign parent; frame values of other
    // windows are physical.
    WindowRect getRect(uint32_t kind) const override;
    // A normal window moves and resizes; a minimised or maximised one keeps its look, takes the rectangle as its
    // restore rectangle and tells its owner alone of a resize (size changed, state 0).
    void setRect(const WindowRect& rect, uint32_t kind) override;
    void setPosition(WindowPoint point, uint32_t kind) override;
    void setSize(WindowSize size, uint32_t kind) override;
    void setPhysicalSize(WindowSize size, uint32_t kind) override;
    // A child window moves where it is told; a top-level one is kept on a monitor, taken as at least 250 pixels
    // wide, and a minimised or maximised one moves its restore rectangle.
    void setPhysicalPosition(WindowPoint point, uint32_t kind) override;
    WindowRect getNormalRect(uint32_t kind) const override;
    void setNormalRect(const WindowRect& rect, uint32_t kind) override;
    // The restore rectangle the window system keeps, with the present frame around its client area.
    WindowRect getPhysicalNormalRect(uint32_t kind) const override;
    void setPhysicalNormalRect(const WindowRect& rect, uint32_t kind) override;
    // In the system's DPI-unaware units. The window system has no minimised position: one that is set is kept and
    // answered, never applied. The layer and the order in it are answered, never applied.
    void getPlacement(WindowPlacementInfo& placement) const override;
    void setPlacement(const WindowPlacementInfo& placement) override;
    WindowRect primaryWorkArea() const override;
    bool isMaximized() const override;
    void maximize() override;
    // The window's layer in the stacking order (see WindowPlacementInfo), from how it was made.
    void setLayer(int32_t layer) { m_layer = layer; }
    void clientToScreenRect(WindowRect& rect) const override;
    void clientToScreen(WindowPoint& point) const override;
    WindowPoint screenToClient(WindowPoint point) const override;
    void setNonClientButtonEvents(bool value) override { m_nonClientButtonEvents = value ? 1 : 0; }
    void setSysCharAccelerators(bool value) override { m_sysCharAccelerators = value ? 1 : 0; }
    void captureRawMouse() override;
    void releaseRawMouse() override;
    bool isMinimized() const override;
    void restore() override;
    void minimize() override;

    // Adds a physical client rectangle to the invalid area.
    void invalidatePhysical(const Platform::ScreenRect& rect);
    const Platform::ScreenRect& invalidArea() const { return m_invalid; }
    // Paints the invalid area now when there is one.
    void paint();
    // Asks the owner for the size limits and hands them to the window system.
    void querySizeLimits();
    DeviceContextImpl* deviceContext() const { return m_deviceContext.get(); }
    void setBackground(bool has, uint32_t colour) {
        m_hasBackground = has;
        m_background = colour;
    }
    WindowPoint wrapOffset() const { return m_wrapOffset; }
    // One key message (KeyTranslation.h) through the key steps: the facade may take it untranslated first. True
    // when an event handler consumed it.
    bool keyMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

    // The bar above the client area: attached, replaced (the old bar is destroyed) or taken away with handle 0.
    void setMenuBar(const HMenuBar& menuBar) override;
    // The colours of the bar and its drop-downs; a change redraws the bar.
    void setMenuColours(const MenuColours& colours) override;
    const MenuColours& menuColours() const { return m_menuColours; }
    // The bar's layout over the window's width, and drawing it into its strip.
    MenuLayout menuBarLayout() const;
    void drawMenuBar();
    // Draws the window's menus at its DPI.
    MenuPainter& menuPainter() const;

protected:
    void windowProcedure(const Platform::WindowInput& input) override;
    // Whether the owner's size limits are logical values scaled to the window's DPI (else taken as they are).
    virtual bool scalesSizeLimits() const { return true; }
    // Fits a window kept inside this one to a new client size (physical pixels) when the owner did not handle the
    // resize; true when one was fitted. Only standalone windows keep such a child.
    virtual bool fitAttachedChild(int32_t width, int32_t height) {
        (void)width;
        (void)height;
        return false;
    }

private:
    void onMotion(const Platform::WindowInput& input);
    void onButton(const Platform::WindowInput& input);
    // A key press or release of the window system: its key message, then for a press the characters it types.
    void onKey(const Platform::WindowInput& input);
    bool keyDownSteps(uint32_t message, uint32_t virtualKey, intptr_t lParam);
    bool keyUpSteps(uint32_t virtualKey, intptr_t lParam);
    bool characterSteps(uint32_t message, uint32_t character);
    // The accelerator of the key as a command: 30301 zooms; true when it was taken.
    bool fireAccelerator(uint32_t key);
    void updateModifiers();
    void releaseCapture();
    void takeCapture();
    int32_t toLogical(int32_t value) const;
    int32_t toPhysical(int32_t value) const;
    // The scale between the kind's logical and physical values.
    double scaleOf(uint32_t kind) const;
    // The present frame's widths (left, top, right, bottom): the window manager's frame and the menu bar's strip.
    // A window manager publishes its frame whenever it gets to it, so one change reads them once and converts
    // with that one reading: a frame arriving between two readings would move and shrink the client area.
    Platform::ScreenRect frameWidths() const;
    // The present frame and client rectangles, physical (screen for top-level windows, the parent's client
    // coordinates for child windows), and the widths between them; false without a window.
    bool currentRects(WindowRect& frame, WindowRect& client, Platform::ScreenRect& widths) const;
    bool currentRects(WindowRect& frame, WindowRect& client) const;
    // The frame rectangle around a client rectangle and back.
    static WindowRect frameAround(const WindowRect& client, const Platform::ScreenRect& widths);
    static WindowRect clientWithin(const WindowRect& frame, const Platform::ScreenRect& widths);
    // The normal rectangle of the kind, physical, with the frame's widths as read.
    WindowRect physicalNormalRect(uint32_t kind, const Platform::ScreenRect& widths) const;

    std::unique_ptr<DeviceContextImpl> m_deviceContext;
    std::unique_ptr<DeviceContextImpl> m_retiredContext;
    bool m_hasBackground = false;
    uint32_t m_background = 0;
    WindowSize m_fixedTrackingSize{-1, -1};
    WindowPoint m_lastPointer;
    uint8_t m_pointerInside = 0;
    WindowPoint m_wrapOffset;
    uint8_t m_nonClientButtonEvents = 0;
    uint8_t m_rawMotion = 0;
    uint32_t m_pendingAcceleratorKey = 0;
    uint32_t m_lastModifiers = 0;
    uint8_t m_sysCharAccelerators = 0;
    uint32_t m_keyTakenByMenu = 0; // the native key an open menu took, until its release
    int32_t m_layer = 0;
    WindowPoint m_minimisedPosition{-10000, -10000}; // given by a placement, kept
    Platform::ScreenRect m_invalid;
};

class StandaloneWindowImpl : public WindowImplSystem {
public:
    explicit StandaloneWindowImpl(WindowBase& owner) : WindowImplSystem(owner) {}

    // Covers the bounds (not the work area) of the foreground window's monitor without decorations; leaving gives
    // the window back its client rectangle from before.
    void enterFullScreen() override;
    void exitFullScreen() override;
    bool isFullScreen() const override { return m_fullScreen; }

    // The child window that follows this window's width (none: null). It is held by its native window, so a
    // child that is gone is simply not found.
    void setAttachedChild(WindowBase* child);
    // False when there is no attached child, it has no implementation or it is hidden. Otherwise the child is
    // placed at (0, 0) with the width and its own client height, without activation or restacking, and its owner
    // alone hears size changed (state 0); true.
    bool fitAttachedChild(int32_t width, int32_t height) override;

private:
    uint64_t m_attachedChild = 0;
    bool m_fullScreen = false;
    WindowRect m_savedClientRect; // logical
    int32_t m_savedStrip = 0;     // the menu bar's strip, physical
};

// Premultiplies 0xAARRGGBB: each colour channel becomes channel * alpha / 255 (integer division).
uint32_t premultiply(uint32_t pixel);
void premultiplyPixels(const uint32_t* source, uint32_t* destination, size_t count);

} // namespace OV::UIA::DETAIL
