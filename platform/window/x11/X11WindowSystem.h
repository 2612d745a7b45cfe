#pragma once

// The window system on an X display, over Xlib. Top-level windows carry the window-manager conventions (title,
// close protocol, process id, type, state, decorations, owner, size hints); subwindows serve child windows.
// Pictures are shown from a per-window shared-memory image (a plain image without MIT-SHM), layered windows use a
// 32-bit visual with alpha where the server has one. The DPI comes from Xft.dpi, else from the monitor's size in
// millimetres, else 96. Xlib stays inside this backend's source.

#include "platform/window/WindowSystem.h"

#include <memory>

namespace OV::Platform {

class X11WindowSystem final : public WindowSystem {
public:
    // Opens the display (null: $DISPLAY); null when it does not open.
    static std::unique_ptr<X11WindowSystem> open(const char* displayName);
    ~X11WindowSystem() override;

    int fd() const override;
    void dispatch(WindowInputSink& sink) override;
    void prepareToWait() override;

    NativeWindow createWindow(const std::string& title) override;
    bool destroyWindow(NativeWindow window) override;
    bool exists(NativeWindow window) const override;
    // Asks the server for a window that is not this program's; its error for an id that names none is taken here.
    bool isWindow(NativeWindow window) const override;
    // XRaiseWindow alone: the window manager restacks without giving the focus.
    bool raiseWithoutActivation(NativeWindow window) override;
    bool setTitle(NativeWindow window, const std::string& title) override;
    std::string title(NativeWindow window) const override;
    bool setIcons(NativeWindow window, const std::vector<WindowPicture>& icons) override;
    std::vector<WindowPicture> icons(NativeWindow window) const override;
    bool show(NativeWindow window, bool visible) override;
    bool isVisible(NativeWindow window) const override;
    bool minimise(NativeWindow window) override;
    bool isMinimised(NativeWindow window) const override;
    bool restore(NativeWindow window) override;
    bool raise(NativeWindow window) override;
    NativeWindow foregroundWindow() const override;
    std::optional<ScreenRect> windowRect(NativeWindow window) const override;
    bool setWindowRect(NativeWindow window, const ScreenRect& rect) override;
    bool setPicture(NativeWindow window, WindowPicture picture) override;
    // What the server shows in the window's client area, read back.
    std::optional<WindowPicture> picture(NativeWindow window) const override;
    std::vector<NativeWindow> topLevelWindows() const override;
    NativeWindow createNativeWindow(const NativeWindowOptions& options) override;
    NativeWindow parentOf(NativeWindow window) const override;
    bool setParent(NativeWindow window, NativeWindow parent) override;
    std::optional<ScreenPoint> clientOrigin(NativeWindow window) const override;
    bool setSizeLimits(NativeWindow window, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                       int32_t maxHeight) override;
    bool putPixels(NativeWindow window, const PixelView& pixels, const ScreenRect& source, ScreenPoint to) override;
    bool showPicture(NativeWindow window, const PixelView& pixels) override;
    // Premultiplies straight into the window's shared image and sends the server only the rows that changed
    // since the last picture.
    bool showStraightPicture(NativeWindow window, const PixelView& pixels) override;
    bool fillRect(NativeWindow window, const ScreenRect& rect, uint32_t colour) override;
    bool grabPointer(NativeWindow window) override;
    void ungrabPointer() override;
    NativeWindow pointerGrab() const override;
    bool startRawMotion(NativeWindow window) override;
    void stopRawMotion() override;
    bool setFocus(NativeWindow window) override;
    uint32_t dpi(NativeWindow window) const override;
    bool postCommand(NativeWindow window, uint32_t command) override;
    std::vector<MonitorArea> monitors() const override;
    ScreenRect screenArea() const override;
    ScreenRect workArea() const override;
    void setCursor(CursorShape shape) override;
    CursorShape cursor() const override;
    void setPointerPosition(ScreenPoint point) override;
    ScreenPoint pointerPosition() const override;
    ModifierKeys modifierKeys() const override;
    bool setTopStrip(NativeWindow window, int32_t height) override;
    int32_t topStrip(NativeWindow window) const override;
    bool putStripPixels(NativeWindow window, const PixelView& pixels) override;
    // The window manager's frame (_NET_FRAME_EXTENTS) and states (_NET_WM_STATE, WM_STATE), asked for through
    // EWMH and ICCCM; without a window manager the backend sizes and decorates the window itself. The normal
    // rectangle is followed while the window is normal and put back when it is normal again.
    ScreenRect frameExtents(NativeWindow window) const override;
    bool maximise(NativeWindow window) override;
    bool isMaximised(NativeWindow window) const override;
    std::optional<ScreenRect> normalRect(NativeWindow window) const override;
    bool setNormalRect(NativeWindow window, const ScreenRect& rect) override;
    bool setFullScreen(NativeWindow window, bool on, const ScreenRect& bounds) override;
    bool isFullScreen(NativeWindow window) const override;
    // The server's keymap and group, followed as they change.
    const KeyboardLayout* keyboardLayout() const override;
    // CLIPBOARD by the ICCCM (x11/X11Clipboard.h): reads wait at most a few seconds a step.
    bool setClipboard(ClipboardContent content) override;
    std::optional<std::vector<uint8_t>> clipboardData(const std::string& formatName) const override;
    // Reads of other programs' clipboard and drag data turn the UI loop through it while they wait.
    void setLoopTurner(LoopTurner turner) override;
    // Drag and drop by XDND 5 (x11/X11DragDrop.h).
    bool setDropTarget(NativeWindow window, bool accepts) override;
    void answerDrag(NativeWindow window, uint32_t effect) override;
    bool startDrag(ClipboardContent content, uint32_t allowedEffects) override;
    void cancelDrag() override;
    // Shown in an override-redirect window that the pointer passes through.
    void setDragPicture(std::optional<DragPicture> picture) override;

    // Whether pictures go through MIT-SHM; X errors seen since the connection opened.
    bool usesSharedMemory() const;
    uint64_t errorCount() const;
    // Waits for the server to have handled every request sent (XSync).
    void sync();
    // The requests this connection has sent the server so far: what a call costs the server is the difference.
    uint64_t requestsSent() const;

    struct State;

private:
    explicit X11WindowSystem(std::unique_ptr<State> state);
    // A Resized input for each top-level window whose minimised or maximised state changed without a resize.
    void reportStates(WindowInputSink& sink);
    // A BroughtToTop input when one of this process's windows became the topmost.
    void reportRestack(WindowInputSink& sink);
    std::unique_ptr<State> m_state;
};

// The DPI of a monitor from its size: pixels per inch to the nearest step of 24, at least 96; 96 without a size.
uint32_t dpiFromMonitorSize(int32_t widthPixels, int32_t widthMillimetres);
// Xft.dpi of a resource-manager text, rounded; 0 when it is not there or not a positive number.
uint32_t xftDpiFromResources(const std::string& resources);

} // namespace OV::Platform
