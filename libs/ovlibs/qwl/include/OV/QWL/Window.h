#pragma once

// A widget tree in a platform window. Window<W> is at once a platform window of class W (StandaloneWindow,
// PopupWindow or ChildWindow) and a WindowingPane, the pane whose host services (cursor, capture, clipboard, focus,
// file dialogs) act on that window. Once the platform window exists, the host runs on every 40 ms tick of the
// event-timer manager: the widget timers, the pane's layout and dirty collection, the platform invalidation, the
// painting of the dirty rectangles into its back buffer and the presentation (layered windows) or the copy on the
// window's paint event. Window events (creation, size, scale, focus and capture loss, drags) become pane
// operations. UI thread only.

#include "OV/GP/Region.h"
#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/Pane.h"
#include "OV/UIA/EventTimerManager.h"
#include "OV/UIA/WindowBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OV::QWL {

// The pane of a window host. The services that act on the window skip that action while there is none; the
// clipboard works without one.
class WindowingPane : public Pane {
public:
    UIA::WindowBase* getWindow() const override { return hostWindow(); }
    UIA::WindowBase* getPlatformWindow() const override { return getWindow(); }
    void setCursor(std::int32_t platformCursor) override;
    // The index of the platform's standard cursors (0 arrow ... 12 none ... 16 arrow).
    void setCursorShape(std::int32_t index) override;
    void setCursorPos(const Point& screenPoint) override;
    void resetCursor() override;
    Point mapToScreen(const Point& point) const override;
    void capturePointer() override;
    void releasePointer() override;
    std::string getClipboardText() const override;
    void setClipboardText(const std::string& text) override;
    void setWindowUserValue(std::intptr_t value) override;
    void clearWindowUserValue() override;
    // Open (or save) dialog on the window; the callback runs with the chosen path when the user confirms and is
    // released either way.
    void openFileDialog(bool save, const std::string& title, const std::string& initialPath,
                        FileDialogCallback callback) override;
    // Drags over the window (1300) go to the widget under the pointer and up through its ancestors until one
    // accepts; capture loss (1000007) ends hover and press; keyboard focus loss (1000009) forgets the focus widget;
    // everything else is the pane's dispatch.
    bool onEvent(unsigned code, void* data) override;
    // Gives the platform keyboard focus to the window.
    void focusChanged() override;
    // Forgets the focus widget and gives the platform keyboard focus to the window's top-level ancestor.
    void dropFocus() override;

protected:
    virtual UIA::Window* hostWindow() const { return nullptr; }
};

// The window side of a host: the tick registration, the back buffer and the dirty region, and the handling of the
// platform's window events. Window<W> holds one. Its tick registration wants the tick while the pane has work for it
// (Pane::needsTick) or a dirty region waits.
class WindowHost final : public UIA::TickDemand {
public:
    WindowHost(UIA::Window& window, WindowingPane& pane);
    // Ends a remaining tick registration and clears the window user value.
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // The host's part of the window's event handler, after the platform window's own (its result given).
    bool handleEvent(std::uint32_t code, void* data, bool platformResult);
    // Paints the dirty region (a pane of some size only) and presents a layered window that is visible (or when
    // forced).
    void repaintDirty(bool force);
    // Updates the pane, invalidates what it collected, then paints the whole root and presents a layered window.
    void updateAndRepaint();

    BackgroundDrawingCanvas& getCanvas() { return *m_canvas; }
    const GP::Region& getDirtyRegion() const { return m_dirty; }
    bool isTickRegistered() const { return m_tickRegistration != nullptr; }
    bool needsTick() const override;

private:
    void sizeToWindow();
    void present(bool force);
    void endTickRegistration();

    UIA::Window& m_window;
    WindowingPane& m_pane;
    UIA::TimerNode* m_tickRegistration = nullptr;
    std::unique_ptr<BackgroundDrawingCanvas> m_canvas;
    GP::Region m_dirty;
};

template <class W> class Window : public W, public WindowingPane {
public:
    Window() : m_host(*this, *this) {}

    // The platform window's handler first, then the host's; events given to the pane part take the same way.
    bool onEvent(std::uint32_t code, void* data) override {
        const bool platformResult = W::onEvent(code, data);
        return m_host.handleEvent(code, data, platformResult);
    }
    void setCursor(int cursor) override { W::setCursor(cursor); }
    void resetCursor() override { W::resetCursor(); }

    using W::setSize;
    using WindowingPane::setSize;

    void repaintDirty(bool force) { m_host.repaintDirty(force); }
    void updateAndRepaint() { m_host.updateAndRepaint(); }
    BackgroundDrawingCanvas& getCanvas() { return m_host.getCanvas(); }
    const GP::Region& getDirtyRegion() const { return m_host.getDirtyRegion(); }
    bool isTickRegistered() const { return m_host.isTickRegistered(); }

protected:
    UIA::Window* hostWindow() const override { return const_cast<Window*>(this); }

private:
    WindowHost m_host;
};

} // namespace OV::QWL
