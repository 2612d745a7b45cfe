#pragma once

// The editor's small modal dialogs on the headless window system: an application registered for the test, the
// widget library started, and scripted work that runs inside a dialog's modal loop one step per timer, with a guard
// that ends a dialog that never closes. Clicks go to the dialog's content window as pointer events; the close box
// and Escape come through the window system's script.

#include "OV/GP/ResourceLists.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Dialog.h"
#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/WindowEvents.h"
#include "platform/window/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OV::AssigneryTesting {

inline Platform::HeadlessWindowSystem& headless() {
    return Platform::headlessWindowSystem();
}

class DialogTestHost {
public:
    using Step = std::function<void()>;
    static constexpr std::int64_t kStepMicroseconds = 1000;
    static constexpr std::int64_t kGuardMicroseconds = 20'000'000;
    static constexpr std::uint32_t kEscapeKeycode = 9;

    DialogTestHost() {
        // Input an earlier test of the process left queued reaches no window of this one.
        discardQueuedInput();
        GP::registerEmbeddedResources();
        QWL::Init_QWL();
        std::unique_ptr<UIA::IApplication> application = std::make_unique<UIA::Application>();
        m_application = static_cast<UIA::Application*>(application.get());
        m_registered = m_module.registerApplication(application);
        headless().setSystemDpi(96);
    }
    ~DialogTestHost() {
        discardQueuedInput();
        m_module.unregisterApplication();
        QWL::shutdownWidgetLibrary();
    }
    DialogTestHost(const DialogTestHost&) = delete;
    DialogTestHost& operator=(const DialogTestHost&) = delete;

    bool registered() const { return m_registered; }
    UIA::Application& application() const { return *m_application; }
    void loadSheet(const std::string& text) const {
        QWL::ManagerContainer::instance()->styleSheets().mainSheet().loadText(text);
    }

    // Runs the steps inside the dialog's loop, one per timer, once show (inside run) has put it up; a step that
    // finds the dialog closed ends the script. The guard closes a dialog that outlives the deadline, and fails.
    void script(UIA::Dialog& dialog, std::vector<Step> steps, const std::function<void()>& run) {
        m_steps = std::move(steps);
        m_next = 0;
        m_dialog = &dialog;
        scheduleNext();
        const std::uint64_t guard = m_application->startTimer(kGuardMicroseconds, [&dialog] {
            ADD_FAILURE() << "the dialog did not close in time";
            dialog.close();
        });
        run();
        m_application->stopTimer(guard);
        m_application->stopTimer(m_pending);
        m_dialog = nullptr;
        m_steps.clear();
    }

    // A press and release of the first pointer button in the middle of the widget; with doubleClick, a second
    // press as the double click and its release follow.
    static void click(QWL::WindowingPane& pane, const QWL::Widget& widget, bool doubleClick = false) {
        const QWL::Point at = widget.getAbsolutePosition();
        const QWL::Size size = widget.getSize();
        const auto send = [&](std::int32_t kind) {
            UIA::MouseEventData event{at.x + size.width / 2, at.y + size.height / 2, 0, UIA::kMouseButtonLeft, kind};
            pane.onEvent(UIA::kPointerButtonEventCode, &event);
        };
        send(UIA::kMousePress);
        send(UIA::kMouseRelease);
        if (doubleClick) {
            send(UIA::kMouseDoubleClick);
            send(UIA::kMouseRelease);
        }
    }
    // The close box of the window, as the window system reports it.
    static void closeBox(const UIA::Dialog& dialog) { headless().scriptCloseRequest(dialog.nativeHandle()); }
    // Escape typed in the content window.
    static void escape(const QWL::Dialog& dialog) {
        const std::uint64_t target = dialog.getContentHost().nativeHandle();
        headless().scriptKeycode(target, kEscapeKeycode, true);
        headless().scriptKeycode(target, kEscapeKeycode, false);
    }

private:
    static void discardQueuedInput() {
        class Discard : public Platform::WindowInputSink {
            void onWindowInput(const Platform::WindowInput&) override {}
        } discard;
        headless().dispatch(discard);
    }
    void scheduleNext() {
        m_pending = m_application->startTimer(kStepMicroseconds, [this] {
            if (m_dialog == nullptr || m_dialog->nativeHandle() == 0 || m_next >= m_steps.size())
                return;
            m_steps[m_next++]();
            scheduleNext();
        });
    }

    class Module : public UIA::AppModule {
    public:
        bool init() override { return true; }
        void shutdown(bool) override {}
    } m_module;
    UIA::Application* m_application = nullptr;
    bool m_registered = false;
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    UIA::Dialog* m_dialog = nullptr;
    std::uint64_t m_pending = 0;
};

} // namespace OV::AssigneryTesting
