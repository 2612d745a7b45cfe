#pragma once

// A widget tree shown as a modal dialog: a platform dialog whose client area is filled, once the dialog exists, by a
// child window host carrying the tree. Content is set first (it is styled and laid out at once); show then runs the
// platform's modal loop until the dialog ends, sized from the root widget unless the parameters give a size (400 by
// 100 for a root without width or height). Escape in the content, when no widget takes it, is the dialog's cancel
// request, as Escape on the dialog itself is. UI thread only.

#include "OV/QWL/Window.h"
#include "OV/UIA/Dialog.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OV::QWL {

class Widget;

class Dialog : public UIA::Dialog {
public:
    Dialog();
    ~Dialog() override;

    // The platform dialog's handling first; then creation builds the content window, a resize sizes it, activation
    // focuses the root widget, and capture loss, size queries, close and cancel requests go to the content window too.
    bool onEvent(std::uint32_t code, void* data) override;
    // Restyles the content and lays it out, so that the root's size follows the style sheet.
    virtual void prepareContent();

    void setContent(std::shared_ptr<Widget> root, const std::string& id);
    std::shared_ptr<Widget> getContent() const;
    // Runs the dialog modally; false when the platform could not make it.
    bool show(const UIA::WindowDescription& params);
    // The cancel request (1000014) as the platform sends it; ends the dialog when it is handled and allowed.
    void requestCancel();

    Window<UIA::ChildWindow>& getContentHost() const;

private:
    class ContentHost;
    std::unique_ptr<ContentHost> m_host;
};

} // namespace OV::QWL
