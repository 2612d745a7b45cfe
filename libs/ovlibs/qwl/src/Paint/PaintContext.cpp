// The paint context's drawing operations: each one cut into the pieces of the dirty region it meets.

#include "OV/QWL/PaintContext.h"
#include "OV/QWL/Canvas.h"
#include "OV/QWL/LazyPicture.h"
#include "OV/UIA/Font.h"
#include "OV/UIA/Picture.h"

#include <algorithm>

namespace OV::QWL {

namespace {

// The pieces of the rectangle (widget coordinates) inside the clip rectangle and each dirty rectangle, handed to
// the drawing as they are found.
template <class Draw> void forEachPiece(const PaintContext& context, const Rect& rect, Draw&& draw) {
    // Without a canvas, dirty region or clip rectangle nothing is drawn, so the operations built
    // on this need no null tests of their own.
    if (context.canvas == nullptr || context.dirtyRegion == nullptr || context.clipRect == nullptr)
        return;
    // Clip rectangle and dirty region lie in canvas coordinates, so the rectangle is shifted by
    // the origin for the tests and each piece is shifted back for drawing. With origin (100, 50),
    // the rectangle 0, 0, 20, 10 is tested as 100, 50, 120, 60.
    const Point origin = context.canvas->getOrigin();
    const Rect area = intersectRects(offsetRect(rect, origin.x, origin.y), *context.clipRect);
    if (area.isEmpty())
        return;
    for (GP::RegionRectIterator it(*context.dirtyRegion, area); it.valid(); it.next()) {
        const Rect shared = intersectRects(it.rect(), area);
        if (!shared.isEmpty())
            draw(offsetRect(shared, -origin.x, -origin.y));
    }
}

} // namespace

// Gives callers the same cutting for drawing of their own. The pieces arrive in widget
// coordinates, and the function is not called when nothing is dirty.
void PaintContext::dirtyPieces(const Rect& rect, const std::function<void(const Rect& piece)>& piece) const {
    forEachPiece(*this, rect, piece);
}

void PaintContext::fillAndFrame(const Rect& rect, std::uint32_t fill, std::uint32_t frame) const {
    forEachPiece(*this, rect, [&](const Rect& piece) {
        // A colour whose top byte is zero is skipped: 0x00FF0000 draws nothing, 0x80FF0000 does.
        // Fill and frame are tested separately.
        if ((fill >> 24) != 0)
            canvas->fillRect(piece, fill);
        if ((frame >> 24) == 0)
            return;
        // The outline stays inside the rectangle: a piece that is the whole rectangle needs no clip.
        if (piece == rect) {
            canvas->drawRect(rect, frame);
            return;
        }
        // The outline is drawn for the full rectangle and clipped to the piece. Drawing it around
        // the piece would put frame lines along the borders of the dirty region.
        canvas->setClipRect(piece);
        canvas->drawRect(rect, frame);
        canvas->resetClipRect();
    });
}

void PaintContext::drawLine(const Point& a, const Point& b, std::uint32_t colour) const {
    // Right and bottom are exclusive, hence the added 1. A line from (2, 5) to (8, 5) gets the box
    // 2, 5, 9, 6; without the addition the box would have no height and the line would vanish.
    const Rect box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
    forEachPiece(*this, box, [&](const Rect& piece) {
        canvas->setClipRect(piece);
        canvas->drawLine(a, b, colour);
        canvas->resetClipRect();
    });
}

void PaintContext::drawHorizontalLine(const Point& start, std::int32_t length, std::uint32_t colour) const {
    // A piece of a one-pixel-high box is itself a shorter line, so it can be drawn directly
    // without a clip.
    forEachPiece(*this, {start.x, start.y, start.x + length, start.y + 1}, [&](const Rect& piece) {
        canvas->drawHorizontalLine({piece.left, piece.top}, piece.right - piece.left, colour);
    });
}

void PaintContext::drawPicture(const Rect& rect, const UIA::Picture& picture, std::int32_t frame, bool blend) const {
    // Non-zero flags stretch the picture over the whole rectangle; otherwise it is drawn from the
    // top left corner, and the clip cuts off what reaches beyond the rectangle.
    const bool stretched = picture.fixedFlags() != 0;
    forEachPiece(*this, rect, [&](const Rect& piece) {
        canvas->setClipRect(piece);
        if (stretched)
            canvas->drawPictureStretched(rect, picture, frame, std::nullopt, blend);
        else
            canvas->drawPicture({rect.left, rect.top}, picture, frame, std::nullopt, blend);
        canvas->resetClipRect();
    });
}

void PaintContext::drawPictureScaled(const Rect& rect, const UIA::Picture& picture, std::int32_t frame) const {
    // At a scale of exactly 1 the picture is used directly. Otherwise a scaled copy is made for
    // this call alone, and nothing is drawn if that yields none.
    if (scale == 1.0f) {
        drawPicture(rect, picture, frame, false);
        return;
    }
    const std::unique_ptr<UIA::Picture> copy = picture.scaled(scale, false);
    if (copy)
        drawPicture(rect, *copy, frame, false);
}

void PaintContext::drawText(const std::string& text, const Rect& rect, UIA::Font& font, std::uint32_t colour,
                            std::int32_t flags, bool rotated) const {
    // Every piece gets the full text rectangle, so alignment and line positions agree across
    // pieces; only the clip differs.
    forEachPiece(*this, rect, [&](const Rect& piece) {
        canvas->setClipRect(piece);
        canvas->drawText(text, rect, font, colour, flags, rotated);
        canvas->resetClipRect();
    });
}

void PaintContext::dye(const Rect& rect, std::uint32_t colour, const LazyPicture& mask, std::int32_t frame) const {
    // The mask is resolved once for all pieces, and the shared pointer keeps the picture alive
    // until the last one is drawn.
    const std::shared_ptr<UIA::Picture> picture = mask.resolve(scale);
    if (!picture)
        return;
    forEachPiece(*this, rect, [&](const Rect& piece) {
        canvas->setClipRect(piece);
        canvas->dyePicture(rect, colour, *picture, frame, std::nullopt);
        canvas->resetClipRect();
    });
}

void PaintContext::plotPixel(const Point& point, std::uint32_t colour) const {
    if (canvas == nullptr || dirtyRegion == nullptr)
        return;
    // A pixel cannot be cut, so one test of the shifted point against the dirty region replaces
    // the walk over pieces.
    const Point origin = canvas->getOrigin();
    if (dirtyRegion->containsPoint(point.x + origin.x, point.y + origin.y))
        canvas->plotPixel(point, colour);
}

} // namespace OV::QWL
