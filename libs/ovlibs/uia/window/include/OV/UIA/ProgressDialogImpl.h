#pragma once

// The progress interface on a dialog class D: show opens D modally (owned by the owner window given at
// construction) unless it is open already, close ends it, and it is visible while its window is. A job's start
// shows it (so the job runs inside its modal loop), the job steps only while it is visible, and its end closes it.
// D must offer bool show(const WindowDescription&), bool close() and the window facade's impl(); the hooks run
// before the show (prepareShow, then configureWindow with the description the dialog is made from) and the close.
// The cancel handler is dropped here; a dialog that can cancel keeps it. UI thread.

#include "OV/UIA/ProgressIndicator.h"
#include "OV/UIA/WindowBase.h"

#include <functional>

namespace OV::UIA {

template <class D> class ProgressDialogImpl : public D, public ProgressIndicator {
public:
    explicit ProgressDialogImpl(WindowBase* owner) : m_owner(owner) {}

    using D::show;
    // Runs the dialog's modal loop: returns when the dialog ended.
    void show() override {
        if (isOpen())
            return;
        WindowDescription description;
        if (m_owner != nullptr) {
            description.flags |= kDescParentGiven;
            description.parent = m_owner;
        }
        prepareShow();
        configureWindow(description);
        D::show(description);
    }
    void close() override {
        closeHook();
        D::close();
    }
    bool isVisible() const override { return this->impl() != nullptr && this->impl()->isVisible(); }
    void setCancelHandler(std::function<void()>) override {}

    void jobStarted() override { show(); }
    void jobEnded() override { close(); }
    bool mayStep(uint32_t, void*) override { return isVisible(); }

    WindowBase* owner() const { return m_owner; }
    bool isOpen() const { return this->nativeHandle() != 0; }

    // Before the dialog is shown.
    virtual void prepareShow() {}
    // Adjusts the description of the dialog's window (its place, size and style) before it is made.
    virtual void configureWindow(WindowDescription& /*description*/) {}
    // Before the dialog is closed.
    virtual void closeHook() {}

private:
    WindowBase* m_owner;
};

} // namespace OV::UIA
