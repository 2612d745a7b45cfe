/*
 * Links the plug-in windows to their editor: events that concern size and closing go to the
 * editor, the rest to the facade. It also turns the style word of a window description into the
 * frame of a top-level window, or marks it as a child's, before the UI layer creates the native
 * window.
 */
#include "OV/HOSTING/PluginWindow.h"

#include "OV/HOSTING/EditorBaseUIA.h"
#include "OV/UIA/WindowEvents.h"

namespace OV::HOSTING {

namespace {

// Bits of the options' style word that the plug-in windows read.
constexpr std::uint32_t kStyleSizingFrame = 0x2;
constexpr std::uint32_t kStyleNoBorder = 0x8;
constexpr std::uint32_t kStyleNoSystemMenu = 0x20;
constexpr std::uint32_t kStyleNoCaption = 0x80;
constexpr std::uint32_t kStyleChild = 0x4000;

} // namespace

// Resize and size-limit events end here and do not reach the facade, while a close request goes to
// both. A window without an editor leaves everything to the facade.
template <class Facade> bool PluginWindowBase<Facade>::onEvent(std::uint32_t code, void* data) {
    if (m_editor == nullptr) {
        return Facade::onEvent(code, data);
    }
    switch (code) {
    case UIA::kSizeChangedEventCode:
        m_editor->onResized();
        return true;
    case UIA::kSizeLimitsEventCode:
        if (auto* query = static_cast<UIA::SizeLimitsQuery*>(data)) {
            // A limit the editor does not give leaves its flag and fields untouched, so an editor
            // with only a minimum still has no upper bound set here.
            if (const auto& minimum = m_editor->minimumSize()) {
                query->flags |= UIA::kSizeLimitMinimum;
                query->minWidth = minimum->width;
                query->minHeight = minimum->height;
            }
            if (const auto& maximum = m_editor->maximumSize()) {
                query->flags |= UIA::kSizeLimitMaximum;
                query->maxWidth = maximum->width;
                query->maxHeight = maximum->height;
            }
        }
        return true;
    case UIA::kCloseRequestEventCode: {
        if (data != nullptr) {
            *static_cast<bool*>(data) = false;
        }
        // The facade's own handling comes first: the owner may close the editor, and with it delete this window
        // object, from the close-requested callback.
        const bool handled = Facade::onEvent(code, data);
        // This window object may be gone when the call returns, so no member may be used after it;
        // the result waits in a local.
        m_editor->requestClose();
        return handled;
    }
    default:
        return Facade::onEvent(code, data);
    }
}

// The member template is defined in this file only, and the header declares these instantiations
// extern. A further facade needs its own line here, or its users fail to link.
template class PluginWindowBase<UIA::Window>;
template class PluginWindowBase<UIA::ChildWindow>;

// The bits are independent and can be combined: 0x22 gives a sizing frame with a border but no
// system menu. 0x80 does not touch the sizing frame, so 0x82 is still resizable without a title
// bar.
UIA::WindowFrameStyle PluginWindowWin32::frameStyle(const UIA::WindowDescription& options) {
    UIA::WindowFrameStyle frame; // a caption (border and dialog frame) and the system menu
    frame.sizingFrame = (options.style & kStyleSizingFrame) != 0;
    frame.toolWindow = true;
    if ((options.style & kStyleNoBorder) != 0) {
        frame.border = false;
    }
    if ((options.style & kStyleNoSystemMenu) != 0) {
        frame.systemMenu = false;
    }
    if ((options.style & kStyleNoCaption) != 0) {
        frame.border = false;
        frame.dialogFrame = false;
        frame.systemMenu = false;
    }
    return frame;
}

void PluginWindowWin32::create(const UIA::WindowDescription& options) {
    UIA::createTopLevelWindowFromDescription(*this, options, frameStyle(options));
}

void ChildWindowWin32::create(const UIA::WindowDescription& options) {
    // The options are the caller's and const, so the child bit goes into a copy.
    UIA::WindowDescription child = options;
    child.style |= kStyleChild;
    UIA::createChildWindowFromDescription(*this, child);
}

} // namespace OV::HOSTING
