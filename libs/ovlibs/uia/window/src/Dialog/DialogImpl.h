#pragma once

// The platform part of a modal dialog and the modal state of the UI thread: which dialog runs innermost, and which
// window input that leaves to the program's other windows.

#include "../Window/WindowImplSystem.h"

#include "OV/UIA/Dialog.h"

namespace OV::UIA::DETAIL {

// What one run of a dialog shares between its runner, its implementation and its facade, any of which may go first.
struct DialogRun {
    bool ended = false;      // the dialog was asked to end
    bool implGone = false;   // the implementation was deleted (its window is gone)
    bool facadeGone = false; // the facade was deleted
};

class DialogImpl final : public WindowImplSystem {
public:
    DialogImpl(Dialog& owner, DialogRun& run) : WindowImplSystem(owner), m_run(&run) {}
    ~DialogImpl() override;

    // A dialog is shown and hidden by its run alone.
    void show(bool) override {}
    void minimize() override {}
    void restore() override {}

    // Takes what the description and its template say about the dialog before its window is made.
    void configure(const WindowDescription& description, const std::string& title, bool deleteWithWindow);
    // The window exists: the owner hears 1000000.
    void handleCreated();
    // The close (kDialogCloseCommand) and cancel (kDialogCancelCommand) commands; false for any other command,
    // which then goes the way of every window's commands. The implementation may be deleted when it returns true.
    bool takeCommand(uint32_t command);
    void endDialog();
    // The runner is leaving: nothing reports to it any more.
    void detachRun() { m_run = nullptr; }
    // The DPI the dialog's size was made for; a DPI-aware dialog is resized by the ratio when its DPI changes.
    void setLayoutDpi(uint32_t dpi) { m_layoutDpi = dpi; }

protected:
    void windowProcedure(const Platform::WindowInput& input) override;
    // The owner's size limits are physical pixels as they stand.
    bool scalesSizeLimits() const override { return false; }

private:
    // Scales the client area by the new DPI over the old one, its top-left kept.
    void followDpi(uint32_t dpi);

    void closeRequest();
    void cancelRequest();

    DialogRun* m_run;
    uint32_t m_layoutDpi = 96;
};

// While it lives, the program's windows other than the dialog's (all of them for 0) take no pointer or key input
// and no close request. Scopes nest; the innermost counts. A scope that keeps close requests hands those it blocked
// to their windows, through the UI thread's queue, when it ends.
class ModalInputScope {
public:
    explicit ModalInputScope(uint64_t dialogWindow, bool keepsCloseRequests = false);
    ~ModalInputScope();
    ModalInputScope(const ModalInputScope&) = delete;
    ModalInputScope& operator=(const ModalInputScope&) = delete;

private:
    uint64_t m_window;
};

// True when the input is pointer or key input or a close request for a window outside the innermost running dialog
// (a close request the dialog keeps is blocked now and delivered later).
bool inputBlockedByModalDialog(const Platform::WindowInput& input);

} // namespace OV::UIA::DETAIL
