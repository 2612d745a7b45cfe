#include "ov/pic/QWLPage.h"

#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/Bar.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/PictureCombiner.h"

#include <algorithm>

namespace ov::pic {

namespace {

using OV::GP::Rect;
using OV::GP::Region;

// The region less the rectangle: each of its rectangles that meets the cut leaves up to four pieces.
void removeRect(Region& region, const Rect& cut) {
    if (region.isEmpty() || cut.isEmpty() || !region.bounds().intersects(cut))
        return;
    Region rest;
    region.forEachRect([&](const Rect& r) {
        if (!r.intersects(cut)) {
            rest.addRect(r);
            return;
        }
        const std::int32_t top = std::max(r.top, cut.top);
        const std::int32_t bottom = std::min(r.bottom, cut.bottom);
        rest.addRect({r.left, r.top, r.right, top});
        rest.addRect({r.left, bottom, r.right, r.bottom});
        rest.addRect({r.left, top, std::min(r.right, cut.left), bottom});
        rest.addRect({std::max(r.left, cut.right), top, r.right, bottom});
    });
    Region::takeOver(region, rest);
}

Rect intersection(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

} // namespace

WidgetLibraryLock lockWidgetLibrary() {
    static std::recursive_mutex widgetLibrary;
    return WidgetLibraryLock(widgetLibrary);
}

QWLPage::QWLPage(InternedString id, std::int32_t width, std::int32_t height)
    : Page(id), m_root(std::make_shared<OV::QWL::Bar>()),
      m_drawing(std::make_unique<OV::QWL::BackgroundDrawingCanvas>()) {
    setSize(width, height);
    m_root->initBar(OV::QWL::kDirectionTopToBottom, nullptr);
    setRootWidget(m_root, "root");
    m_drawing->setScale(1.0f);
    m_drawing->resize({width, height});
    m_hold.unlock();
}

QWLPage::~QWLPage() {
    m_hold.lock(); // released by the hold base once the members and the pane are gone
}

void QWLPage::render(OV::UIA::Picture& picture, Rect& rectangle, bool fullRedraw) {
    const WidgetLibraryLock lock = lockWidgetLibrary();
    update(m_pending);
    // Nothing of this view to paint: the rectangle stays the view's whole one, so that its display is sent against
    // its last frame (which costs nothing when that frame shows the same pixels, and brings a display up to date that
    // missed a frame). What is pending for the other view stays.
    Region work;
    if (fullRedraw)
        work.setRect(intersection(rectangle, getRect()));
    else if (m_pending.isEmpty() || !m_pending.bounds().intersects(rectangle))
        return;
    else if (rectangle.contains(m_pending.bounds()))
        Region::takeOver(work, m_pending); // the common case: everything pending lies in this view
    else
        Region::intersect(work, m_pending, Region(rectangle));
    if (work.isEmpty()) {
        removeRect(m_pending, rectangle);
        return;
    }
    paint(*m_drawing, work, OV::QWL::kPaintAllLayers);
    // Only the pixels of the work region: the rest of its bounding box keeps what the view shows.
    const OV::UIA::Picture& drawing = m_drawing->getPicture();
    work.forEachRect([&](const Rect& r) {
        OV::UIA::copyPictureRect(picture, r.left - rectangle.left, r.top - rectangle.top, r.right - r.left,
                                 r.bottom - r.top, drawing, r.left, r.top);
    });
    rectangle = work.bounds();
    removeRect(m_pending, rectangle);
}

void QWLPage::refreshStyle() {
    {
        const WidgetLibraryLock lock = lockWidgetLibrary();
        reloadStyles();
        updateLayoutOnly();
    }
    notifyChanged();
}

void QWLPage::tickTimers() {
    const WidgetLibraryLock lock = lockWidgetLibrary();
    fireTimers();
}

} // namespace ov::pic
