#pragma once

// The pane of a monochrome page of the A and M keyboards (128 x 32): a pane of a fixed pixel size whose root is
// the vertical bar "root". No window hosts it; render lays it out and paints what changed into a picture.

#include "OV/GP/Region.h"
#include "OV/QWL/Pane.h"

#include <cstdint>
#include <memory>

namespace OV::UIA {
class Picture;
}

namespace OV::QWL {
class Bar;
class BackgroundDrawingCanvas;
} // namespace OV::QWL

namespace OV::dawcontrol::hw::gui {

class QWLPage : public QWL::Pane {
public:
    QWLPage(std::int32_t width, std::int32_t height);
    ~QWLPage() override;

    // Lays the pane out and paints its dirty region (everything with full) into the picture, which shows the pane
    // from the rectangle's top-left corner on. The rectangle comes back as the bounding box of what was painted,
    // in pane coordinates, and unchanged when nothing was.
    virtual void render(UIA::Picture& picture, GP::Rect& rectangle, bool full);

    QWL::Bar& rootBar() const { return *root; }

protected:
    GP::Region dirtyRegion;
    std::shared_ptr<QWL::Bar> root;

private:
    std::unique_ptr<QWL::BackgroundDrawingCanvas> m_drawing;
};

} // namespace OV::dawcontrol::hw::gui
