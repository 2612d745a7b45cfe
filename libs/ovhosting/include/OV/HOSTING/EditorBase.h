#pragma once

// The editor part of a hosted plug-in: its own window, opened top-level or inside a window of the host application,
// shown, hidden, sized and placed through these operations. EditorBaseUIA (Editor/) implements the window side over
// the UI layer; the format's editors supply the plug-in side (whether there is an editor, its rectangle, its view).
// The records are the UI layer's (OV/UIA/WindowImpl.h); callers that use them include that header.

#include <cstdint>

namespace OV::UIA {
struct WindowPlacementInfo;
struct WindowPoint;
struct WindowRect;
struct WindowSize;
} // namespace OV::UIA

namespace OV::HOSTING {

// A native window: the window system's id (on X11 the Window id), 0 for none.
using NativeWindowHandle = std::uint64_t;

class EditorBase {
public:
    virtual ~EditorBase();

    // The owner's callbacks: the window closed, the user asked to close it, it was resized.
    virtual void notifyClosed() = 0;
    virtual void requestClose() = 0;
    virtual void onResized() = 0;
    // True when the plug-in has an editor of its own.
    virtual bool hasEditor() = 0;
    // Opens the editor inside the parent (0: none) at the placement; a top-level window when the placement asks
    // for one (isTopLevelPlacement).
    virtual void open(NativeWindowHandle parent, const UIA::WindowPlacementInfo& placement) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
    virtual bool isChildWindow() const = 0;
    virtual bool hasPluginView() const = 0;
    virtual void setParentWindow(NativeWindowHandle parent) = 0;
    virtual void placement(UIA::WindowPlacementInfo& placement) const = 0;
    virtual void setPlacement(const UIA::WindowPlacementInfo& placement) = 0;
    // Size kinds are the UI layer's rectangle kinds: 1 the client area.
    virtual void setSize(UIA::WindowSize size, std::uint32_t kind) = 0;
    virtual UIA::WindowSize size(std::uint32_t kind) const = 0;
    // `scaled`: the point is in logical units, scaled by the window's scale factor.
    virtual void setPosition(UIA::WindowPoint point, bool scaled) = 0;
    virtual UIA::WindowPoint position() const = 0;
    // The plug-in's editor rectangle: left, top, right, bottom.
    virtual UIA::WindowRect rect() = 0;
    virtual void closeWindow() = 0;
    virtual void openWindow(NativeWindowHandle parent, const UIA::WindowPlacementInfo& placement) = 0;
    virtual NativeWindowHandle nativeHandle() const = 0;
    virtual bool isTopLevelPlacement(const UIA::WindowPlacementInfo& placement) const = 0;
    virtual bool canResize() = 0;

protected:
    EditorBase() = default;
    EditorBase(const EditorBase&) = delete;
    EditorBase& operator=(const EditorBase&) = delete;
};

} // namespace OV::HOSTING
