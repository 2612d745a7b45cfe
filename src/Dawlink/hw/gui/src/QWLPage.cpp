/*
 * Paints a widget tree into an off-screen drawing and copies the changed rectangles to a caller's
 * picture. Construction, destruction and rendering each hold the widget library lock while they
 * touch the tree.
 */
#include "OV/dawcontrol/hw/gui/QWLPage.h"

#include "ov/pic/QWLPage.h"

#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/Bar.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/PictureCombiner.h"

namespace OV::dawcontrol::hw::gui {

QWLPage::QWLPage(std::int32_t width, std::int32_t height)
    : root(std::make_shared<QWL::Bar>()), m_drawing(std::make_unique<QWL::BackgroundDrawingCanvas>()) {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    setSize(width, height);
    root->initBar(QWL::kDirectionTopToBottom, nullptr);
    setRootWidget(root, "root");
    m_drawing->setScale(1.0f);
    m_drawing->resize({width, height});
}

QWLPage::~QWLPage() {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    setRootWidget(nullptr, "root");
}

void QWLPage::render(UIA::Picture& picture, GP::Rect& rectangle, bool full) {
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    update(dirtyRegion);
    GP::Region work;
    if (full)
        work.setRect(getRect());
    else
        GP::Region::takeOver(work, dirtyRegion);
    // Cleared before painting, so an area marked dirty during paint stays for the next render.
    dirtyRegion = GP::Region();
    // Nothing to paint leaves both the picture and the rectangle as they were.
    if (work.isEmpty())
        return;
    paint(*m_drawing, work, QWL::kPaintAllLayers);
    const UIA::Picture& drawing = m_drawing->getPicture();
    work.forEachRect([&](const GP::Rect& r) {
        // The incoming rectangle gives the picture's origin: with its left at 40, a dirty column
        // 100 lands in column 60.
        UIA::copyPictureRect(picture, r.left - rectangle.left, r.top - rectangle.top, r.right - r.left,
                             r.bottom - r.top, drawing, r.left, r.top);
    });
    rectangle = work.bounds();
}

} // namespace OV::dawcontrol::hw::gui
