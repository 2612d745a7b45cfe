#pragma once

// The editor part of a hosted VST3 plug-in: the controller's view ("editor") attached to a plug-in window of the
// editor base, with the window's client size and the view's size kept in step, and the plug frame through which the
// view asks for a new size. The view's platform type is "HWND"; its handle is the X11 window id. UI thread only.

#include "OV/HOSTING/EditorBaseUIA.h"

namespace Steinberg {
class IPlugView;
}

namespace OV::HOSTING {

class VST3Plugin;
class VST3EditorPlugFrame;

class VST3Editor final : public EditorBaseUIA {
public:
    explicit VST3Editor(VST3Plugin* plugin);
    // Closes the editor, then lets go of the plug frame and of a view still held.
    ~VST3Editor() override;

    // The window's client size goes to the view, then the owner's resized callback runs.
    void onResized() override;
    // Obtains the view when there is none; true when it exists and supports "HWND".
    bool hasEditor() override;
    // Closes an open editor first, then obtains the view, opens the window, sets the size limits from the view's
    // size constraints and attaches the view; nothing without a view.
    void open(NativeWindowHandle parent, const UIA::WindowPlacementInfo& placement) override;
    // The closed callback, the view detached and released, the window destroyed and its object deleted.
    void close() override;
    bool hasPluginView() const override { return true; }
    // The view's size; all zero without a view.
    UIA::WindowRect rect() override;
    bool canResize() override;

    Steinberg::IPlugView* view() const { return m_view; }
    // The view asks for a new size through its plug frame: the window's client size is set; the view hears its new
    // size when the window reports the resize (at once while it is being attached, before the window's placement).
    void resizeRequested(UIA::WindowSize size);

private:
    void releaseView();
    void readSizeLimits();

    VST3Plugin* m_plugin;
    Steinberg::IPlugView* m_view = nullptr; // one reference held
    VST3EditorPlugFrame* m_frame = nullptr; // one reference held for the editor's life
    bool m_attached = false;
    bool m_opening = false; // the view is being attached
};

} // namespace OV::HOSTING
