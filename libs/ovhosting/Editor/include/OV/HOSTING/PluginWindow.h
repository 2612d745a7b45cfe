#pragma once

// The plug-in windows that editors (EditorBaseUIA.h) show a plug-in's own editor in: PluginWindowWin32, a top-level
// window, and ChildWindowWin32, a child of a host application's window (possibly another program's). Both are
// facades of the UI layer that answer the window's size, close and resize events for their editor. The names keep
// the ones the editors were first written with; here they are X11 windows.

#include "OV/UIA/WindowBase.h"
#include "OV/UIA/WindowDescription.h"

#include <cstdint>

namespace OV::HOSTING {

class EditorBaseUIA;

class IPluginWindowBase {
public:
    virtual ~IPluginWindowBase() = default;
    // Creates the native window from the options; the window object has none when that fails.
    virtual void create(const UIA::WindowDescription& options) = 0;
    virtual std::uint64_t nativeHandle() const = 0;
};

// A plug-in window over the layer's facade (UIA::Window or UIA::ChildWindow), for its editor. Its events: a resize
// tells the editor (onResized); the size-limits query is answered from the editor's minimum and maximum size; a
// close request is refused (the window stays) and reported to the editor (requestClose), whose owner decides.
template <class Facade> class PluginWindowBase : public Facade, public IPluginWindowBase {
public:
    explicit PluginWindowBase(EditorBaseUIA* editor) : m_editor(editor) {}

    std::uint64_t nativeHandle() const override { return Facade::nativeHandle(); }
    bool onEvent(std::uint32_t code, void* data) override;
    EditorBaseUIA* editor() const { return m_editor; }

private:
    EditorBaseUIA* m_editor;
};

// A top-level window: a title bar with the window menu and close button, resizable when the options' style word
// has 0x2 (else of fixed size); bit 0x8 of the style word takes the border (and so the title bar) away, 0x20 the
// window menu and close button, 0x80 the title bar and window menu. Always a tool window of its owner, the parent
// the options give.
class PluginWindowWin32 : public PluginWindowBase<UIA::Window> {
public:
    using PluginWindowBase::PluginWindowBase;
    void create(const UIA::WindowDescription& options) override;
    // The frame the options ask for.
    static UIA::WindowFrameStyle frameStyle(const UIA::WindowDescription& options);
};

// A child of the parent the options give, made from a copy of the options with the child bit (0x4000) added.
class ChildWindowWin32 : public PluginWindowBase<UIA::ChildWindow> {
public:
    using PluginWindowBase::PluginWindowBase;
    void create(const UIA::WindowDescription& options) override;
};

extern template class PluginWindowBase<UIA::Window>;
extern template class PluginWindowBase<UIA::ChildWindow>;

} // namespace OV::HOSTING
