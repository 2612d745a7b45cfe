#pragma once

// The window side of every plug-in editor over the UI layer: one plug-in window (PluginWindow.h), opened, closed,
// shown, hidden, sized and placed; the window's size questions answered from the editor's minimum and maximum
// size; close requests and resizes reported through the owner's callbacks; and the integration standard's
// requests that a plug-in sends to its host handed to the owner's handlers. The format's editors create the window
// object and supply the plug-in side. Window operations on a closed editor do nothing (queries answer false, 0 or a
// default record). UI thread only, except dispatchODSRequest (see there).

#include "OV/HOSTING/EditorBase.h"
#include "OV/UIA/WindowImpl.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace OV::GP {
class Stream;
}
namespace OV::UIA {
class Window;
}

namespace OV::HOSTING {

// The owner's handlers of the integration standard's requests from a plug-in, numbered as the requests' argument
// layouts are; the kind each answers is noted. Empty handlers are not called.
struct ODSRequestHandlers {
    std::function<void(std::int64_t value, void* pointer)> handler1;       // kind 6
    std::function<void(GP::Stream* stream)> handler2;                      // kind 17: null without bytes
    std::function<void(std::int64_t value, void* pointer)> handler3;       // kind 33
    std::function<void(void* pointer, std::int64_t value)> handler4;       // kind 34
    std::function<void(void* pointer, std::int64_t value)> handler5;       // kind 35
    std::function<void(std::uint8_t a, bool b)> handler6;                  // kind 19
    std::function<void(std::uint8_t a, std::uint8_t b)> handler7;          // kind 20
    std::function<void(std::uint8_t a, const std::string& text)> handler8; // kind 21
    std::function<void(std::uint8_t a, std::uint8_t b)> handler9;          // kind 27
    std::function<void(bool a)> handler10;                                 // kind 22
    std::function<void(std::uint8_t a, std::uint8_t b)> handler11;         // kind 23
    std::function<void(std::uint8_t a, std::int32_t b)> handler12;         // kind 25
    std::function<void(std::uint8_t a, std::int32_t b)> handler13;         // kind 24
    std::function<void(std::uint8_t a, std::int32_t b, std::int32_t c, std::int32_t d)> handler14; // kind 26
};

// The width and height of an editor rectangle; a negative extent counts as 0.
UIA::WindowSize editorRectSize(const UIA::WindowRect& rect);

class EditorBaseUIA : public EditorBase {
public:
    using Callback = std::function<void()>;

    ~EditorBaseUIA() override;

    // Hands a plug-in's request (kind, value, pointer to its record) to the handler of the editor's owner, with the
    // arguments decoded from the record's bytes. Unknown kinds, empty handlers, a null editor, an editor of another
    // kind and, for the kinds read from the record, a null pointer do nothing. Runs on the thread of the plug-in's
    // request and calls the handler there.
    static void dispatchODSRequest(EditorBase* editor, std::uint16_t kind, std::int64_t value, void* pointer);

    void notifyClosed() override;
    void requestClose() override;
    void onResized() override;
    // When the plug-in has an editor: openWindow.
    void open(NativeWindowHandle parent, const UIA::WindowPlacementInfo& placement) override;
    // closeWindow, then the three callbacks are cleared.
    void close() override;
    // A window object exists and has its native window.
    bool isOpen() const override;
    // Makes a hidden window visible, then puts it on top without activating it.
    void show() override;
    void hide() override;
    bool isVisible() const override;
    bool isChildWindow() const override;
    bool hasPluginView() const override { return false; }
    void setParentWindow(NativeWindowHandle parent) override;
    void placement(UIA::WindowPlacementInfo& placement) const override;
    // Applies the placement with the editor rectangle's size as its client size.
    void setPlacement(const UIA::WindowPlacementInfo& placement) override;
    void setSize(UIA::WindowSize size, std::uint32_t kind) override;
    UIA::WindowSize size(std::uint32_t kind) const override;
    void setPosition(UIA::WindowPoint point, bool scaled) override;
    // (0, 0) when not open.
    UIA::WindowPoint position() const override;
    UIA::WindowRect rect() override { return {}; }
    // The closed callback, then the native window is destroyed (the window object stays).
    void closeWindow() override;
    // Creates the native window through the window object (see the source for the options it builds); nothing when
    // open already or without a window object.
    void openWindow(NativeWindowHandle parent, const UIA::WindowPlacementInfo& placement) override;
    NativeWindowHandle nativeHandle() const override;
    // Show states 0 (hidden) and 5 (shown as it is) ask for a top-level window.
    bool isTopLevelPlacement(const UIA::WindowPlacementInfo& placement) const override;
    bool canResize() override { return false; }

    // Set by the owner before opening; every close clears them.
    void setClosedCallback(Callback callback) { m_closed = std::move(callback); }
    void setCloseRequestedCallback(Callback callback) { m_closeRequested = std::move(callback); }
    void setResizedCallback(Callback callback) { m_resized = std::move(callback); }
    ODSRequestHandlers& odsHandlers() { return m_odsHandlers; }

    // The client size limits the window's size query answers with (logical units); none at first.
    void setMinimumSize(std::optional<UIA::WindowSize> size) { m_minimumSize = size; }
    void setMaximumSize(std::optional<UIA::WindowSize> size) { m_maximumSize = size; }
    const std::optional<UIA::WindowSize>& minimumSize() const { return m_minimumSize; }
    const std::optional<UIA::WindowSize>& maximumSize() const { return m_maximumSize; }

    // The window object; null while there is none.
    UIA::Window* window() const { return m_window.get(); }

protected:
    EditorBaseUIA();
    // Replaces (and deletes) the window object.
    void setWindow(std::unique_ptr<UIA::Window> window);

private:
    std::unique_ptr<UIA::Window> m_window;
    std::optional<UIA::WindowSize> m_minimumSize;
    std::optional<UIA::WindowSize> m_maximumSize;
    Callback m_closed;
    Callback m_closeRequested;
    Callback m_resized;
    ODSRequestHandlers m_odsHandlers;
};

} // namespace OV::HOSTING
