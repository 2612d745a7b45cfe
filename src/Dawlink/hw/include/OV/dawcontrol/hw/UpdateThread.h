#pragma once

// The worker that puts a page manager's two display views on a controller's two colour displays. A view change
// fires the redraw trigger (on the service thread's I/O context), which merges changes into at most one render
// every 40 ms and wakes this thread ("ControllerUpdater"); each render pass asks both views to render and hands
// the part of each display that changed, with the picture last sent to that display, to the controller's display
// interface.
//
// The last frames belong to the render pass: a start (setRunning(true)) and a page shown only set the full-redraw
// flag, and the pass that takes the flag clears both frames and sends both displays whole. A rectangle the display
// refuses is not copied into its last frame and sets the flag again, so that the next pass sends it whole.

#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/RateLimitedTrigger.h"
#include "OV/dawcontrol/ServiceThread.h"
#include "ov/pic/Context.h"

#include "OV/GP/Check.h"
#include "OV/GP/InternedString.h"
#include "OV/GP/Region.h"
#include "OV/QHL2/ControllerBase.h"
#include "OV/QHL2/ControllerUpdateThread.h"
#include "OV/QHL2/DisplayPacking.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/UIA/Picture.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace OV::dawcontrol::hw {

// A view's rectangle in page coordinates as the rectangle of display `index`: moved left by index x width, cut to
// the display; empty (all 0) when nothing of it lies on the display.
GP::Rect displayRectangle(const GP::Rect& pageRectangle, unsigned index, std::int32_t width, std::int32_t height);
// Copies the rectangle of the picture into the frame at the same place.
void copyIntoFrame(UIA::Picture& frame, const UIA::Picture& picture, const GP::Rect& rectangle);

template <class Controller, unsigned Displays> class UpdateThread;

template <class Controller> class UpdateThread<Controller, 2> final : public QHL2::ControllerUpdateThread {
public:
    static constexpr std::int64_t kMinimumDelayMicroseconds = 500;
    static constexpr std::int64_t kMinimumIntervalMicroseconds = 40000;
    static constexpr std::uint32_t kOpaqueBlack = 0xFF000000;

    // Stopped; both last frames opaque black (painted when first read or sent).
    UpdateThread(Controller& controller, ov::pic::Context& context)
        : m_controller(controller), m_context(context), m_serviceThread(ServiceThread::instance()),
          m_redrawTrigger(m_serviceThread->ioContext(), kMinimumDelayMicroseconds, kMinimumIntervalMicroseconds,
                          [this] {
                              requestUpdate(0);
                              wake();
                          }) {
        setController(&controller);
        m_width = 480;
        m_height = 272;
        m_displayNames = kKeyboardViews;
        // Painted black when first read or sent: a model whose unit is away never does either, and each frame is
        // half a megabyte of memory once written.
        for (UIA::Picture& frame : m_lastFrames)
            frame.setSize(m_width, m_height, true);
    }

    ~UpdateThread() override { QHL2::ControllerUpdateThread::setRunning(false); }

    // Starting sets the full-redraw flag, so that the first pass sends both displays whole.
    void setRunning(bool run) override {
        if (run)
            m_fullRedraw.store(true);
        QHL2::ControllerUpdateThread::setRunning(run);
    }
    // The next pass sends both displays whole (after a page was shown).
    void setFullRedraw() { m_fullRedraw.store(true); }
    bool isFullRedrawPending() const { return m_fullRedraw.load(); }

    RateLimitedTrigger& redrawTrigger() { return m_redrawTrigger; }

    unsigned displayCount() const { return 2; }
    std::int32_t displayWidth() const { return m_width; }
    std::int32_t displayHeight() const { return m_height; }
    GP::InternedString displayName(unsigned index) const {
        return index < m_displayNames.size() ? m_displayNames[index] : GP::InternedString::empty();
    }
    // The pixels last handed to the display; read them only while the thread is stopped or idle.
    const UIA::Picture& lastFrame(unsigned index) const {
        paintUnsentFrames(kOpaqueBlack);
        return m_lastFrames.at(index);
    }

    // One render pass: on the update thread while it runs (a pass elsewhere would race its passes), on any thread
    // while it is stopped.
    void renderAndSend() {
        if (isRunning())
            OV_DCHECK_RUNS_ON(*this);
        const bool full = m_fullRedraw.exchange(false);
        if (full) {
            for (UIA::Picture& frame : m_lastFrames)
                frame.fill(0);
            m_framesUnpainted = false;
        }
        paintUnsentFrames(kOpaqueBlack);
        for (unsigned index = 0; index < 2; ++index) {
            GP::Rect rectangle{};
            const ov::pic::View* view = m_context.getView(m_displayNames[index]).get();
            const UIA::Picture& picture = view->render(rectangle);
            rectangle =
                full ? GP::Rect{0, 0, m_width, m_height} : displayRectangle(rectangle, index, m_width, m_height);
            if (rectangle.isEmpty())
                continue;
            QHL2::Interfaces::LCDDisplay* display = m_controller.getLCDDisplay();
            const QHL2::Rect sent(rectangle.left, rectangle.top, rectangle.right, rectangle.bottom);
            if (display != nullptr && display->sendPictureChanges(index, picture, &sent, &m_lastFrames[index]))
                copyIntoFrame(m_lastFrames[index], picture, rectangle);
            else
                m_fullRedraw.store(true);
        }
    }

protected:
    void onThreadStart() override {}
    void update() override {}
    void handleRequest(std::uint32_t /*mask*/) override { renderAndSend(); }

private:
    // Paints both last frames in the colour unless they were painted already.
    void paintUnsentFrames(std::uint32_t colour) const {
        if (!m_framesUnpainted)
            return;
        for (UIA::Picture& frame : m_lastFrames)
            frame.fill(colour);
        m_framesUnpainted = false;
    }

    Controller& m_controller;
    ov::pic::Context& m_context;
    mutable std::array<UIA::Picture, 2> m_lastFrames;
    mutable bool m_framesUnpainted = true; // the frames are still to be painted opaque black
    std::atomic<bool> m_fullRedraw{true};
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::array<GP::InternedString, 2> m_displayNames{GP::InternedString::empty(), GP::InternedString::empty()};
    std::shared_ptr<ServiceThread> m_serviceThread;
    RateLimitedTrigger m_redrawTrigger; // last: destroyed first, before the frames its callback's renders use
};

} // namespace OV::dawcontrol::hw
