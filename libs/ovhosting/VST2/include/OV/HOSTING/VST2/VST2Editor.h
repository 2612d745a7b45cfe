#pragma once

// The editor part of a VST2 plug-in: the effect's own editor inside a plug-in window of the editor base
// (EditorBaseUIA.h), kept alive by the UI layer's 40 ms timer. The effect gets the native window (the X11 Window id)
// as the pointer of effEditOpen, as Linux VST2 hosts hand it over. UI thread only.

#include "OV/HOSTING/EditorBaseUIA.h"
#include "OV/UIA/EventTarget.h"

#include <cstdint>

namespace OV::UIA {
struct TimerNode;
}

namespace OV::HOSTING {

class VST2Plugin;

class VST2Editor final : public EditorBaseUIA, public UIA::EventTarget {
public:
    // The plug-in owns the editor.
    explicit VST2Editor(VST2Plugin* plugin) : m_plugin(plugin) {}
    // Closes the editor.
    ~VST2Editor() override;

    // The effect exists and has effFlagsHasEditor.
    bool hasEditor() override;
    // Opens the effect's editor in a new plug-in window: top-level when the placement asks for it, else a child of
    // the parent. Opening an open editor closes it first; a parent that names no window opens nothing.
    void open(NativeWindowHandle parent, const UIA::WindowPlacementInfo& placement) override;
    // Closes the effect's editor and destroys the window; nothing when closed.
    void close() override;
    // effEditGetRect's rectangle; all 0 when the effect gives none.
    UIA::WindowRect rect() override;
    bool hasPluginView() const override { return true; }
    // The idle tick (code 2): effIdle for effects older than 2400, effEditIdle while the window is shown.
    bool onEvent(std::uint32_t code, void* data) override;

    // effEditOpen was sent and effEditClose not yet.
    bool editorOpen() const { return m_editorOpen; }
    bool idleTimerRunning() const { return m_idleTimer != nullptr; }

private:
    void closeOnce();
    void sendEditClose();

    VST2Plugin* m_plugin;
    UIA::TimerNode* m_idleTimer = nullptr;
    bool m_editorOpen = false;
};

} // namespace OV::HOSTING
