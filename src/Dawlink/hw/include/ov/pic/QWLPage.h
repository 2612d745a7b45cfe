#pragma once

// A display page drawn by a widget tree: the page is at the same time a widget-library pane that owns the root
// widget (a top-to-bottom Bar), runs the layout passes and collects what the widgets marked dirty. No window hosts
// it: a view's picture takes the place of a window's back buffer and the display update thread the place of the
// paint tick. Concrete pages build their widgets under rootBar(), pick their style sheet (Pane::setStyleSheet) and
// implement the parameter and text hooks by changing widget properties.
//
// The widget library belongs to one thread, and the agent uses it from several (the context's worker runs the
// hooks, the display update thread renders, controllers build pages). One process-wide lock, lockWidgetLibrary(),
// serialises every use: this class takes it for its own construction and destruction, render, refreshStyle and
// tickTimers; concrete pages take it in their constructors and in every hook that touches widgets. A render holds
// its view's lock and then this one, so code holding this lock never emits a page's changed signal
// (notifyChanged, setText, setValue): release it first.

#include "ov/pic/Page.h"

#include "OV/GP/Region.h"
#include "OV/QWL/Pane.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace OV::QWL {
class Bar;
class BackgroundDrawingCanvas;
} // namespace OV::QWL

namespace ov::pic {

using WidgetLibraryLock = std::unique_lock<std::recursive_mutex>;
// The lock over every use of the widget library in the process; recursive, so that a page's constructor and the
// base's setup nest.
WidgetLibraryLock lockWidgetLibrary();

namespace detail {
// Holds the widget-library lock around the pane base's construction and destruction (a base before the pane is
// made before it and destroyed after it): QWLPage's constructor releases it at its end and its destructor takes it
// again at its start.
class WidgetLibraryHold {
protected:
    WidgetLibraryHold() : m_hold(lockWidgetLibrary()) {}
    WidgetLibraryLock m_hold;
};
} // namespace detail

class QWLPage : public Page, private detail::WidgetLibraryHold, public OV::QWL::Pane {
public:
    // A pane of width x height with the root Bar "root" laid out top to bottom. The agent's colour pages are 960 x
    // 272: the two 480 x 272 displays side by side.
    QWLPage(InternedString id, std::int32_t width, std::int32_t height);
    ~QWLPage() override;

    // Paints what changed inside the view's rectangle (all of it with fullRedraw) into the view's picture, which
    // has the rectangle's size. The rectangle comes back as the bounding box of what was painted, in page
    // coordinates, or unchanged when nothing inside it was to be painted. What a view has not drawn yet stays
    // pending for it.
    void render(OV::UIA::Picture& picture, OV::GP::Rect& rectangle, bool fullRedraw) override;
    // Reads the style sheets and cached pictures again, restyles and lays out the tree, then marks every view that
    // shows the page dirty.
    void refreshStyle() override;
    // One countdown step of the widgets' timers.
    void tickTimers();

    OV::QWL::Bar& rootBar() const { return *m_root; }
    // The area collected from the pane and not yet painted into every view (for tests and diagnostics).
    const OV::GP::Region& pendingRegion() const { return m_pending; }

private:
    OV::GP::Region m_pending;
    std::shared_ptr<OV::QWL::Bar> m_root;
    // The page's drawing at its full size: every render paints into it and copies its part into the view.
    std::unique_ptr<OV::QWL::BackgroundDrawingCanvas> m_drawing;
};

} // namespace ov::pic
