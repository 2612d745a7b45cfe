// The paint context's drawing operations: each one cut into the pieces of the dirty region it meets.

#include "OV/QWL/Canvas.h"
#include "OV/QWL/LazyPicture.h"
#include "OV/QWL/PaintContext.h"
#include "OV/UIA/Font.h"
#include "OV/UIA/Picture.h"

#include <algorithm>

namespace OV::QWL {

void PaintContext::dirtyPieces(const Rect& rect, const std::function<void(const Rect& piece)>& piece) const {
    if (canvas == nullptr || dirtyRegion == nullptr || clipRect == nullptr)
        return;
    const Point origin = canvas->getOrigin();
    const Rect area = intersectRects(offsetRect(rect, origin.x, origin.y), *clipRect);
    if (area.isEmpty())
        return;
    for (GP::RegionRectIterator it(*dirtyRegion, area); it.valid(); it.next()) {
        const Rect shared = intersectRects(it.rect(), area);
        if (!shared.isEmpty())
            piece(offsetRect(shared, -origin.x, -origin.y));
    }
}

void PaintContext::fillAndFrame(const Rect& rect, std::uint32_t fill, std::uint32_t frame) const {
    dirtyPieces(rect, [&](const Rect& piece) {
        if ((fill >> 24) != 0)
            canvas->fillRect(piece, fill);
        if ((frame >> 24) != 0) {
            canvas->setClipRect(piece);
            canvas->drawRect(rect, frame);
            canvas->resetClipRect();
        }
    });
}

void PaintContext::drawLine(const Point& a, const Point& b, std::uint32_t colour) const {
    const Rect box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
    dirtyPieces(box, [&](const Rect& piece) {
        canvas->setClipRect(piece);
        canvas->drawLine(a, b, colour);
        canvas->resetClipRect();
    });
}

void PaintContext::drawHorizontalLine(const Point& start, std::int32_t length, std::uint32_t colour) const {
    dirtyPieces({start.x, start.y, start.x + length, start.y + 1}, [&](const Rect& piece) {
        canvas->drawHorizontalLine({piece.left, piece.top}, piece.right - piece.left, colour);
    });
}

void PaintContext::drawPicture(const Rect& rect, const UIA::Picture& picture, std::int32_t frame,
                               bool blend) const {
    const bool stretched = picture.fixedFlags() != 0;
    dirtyPieces(rect, [&](const Rect& piece) {
        canvas->setClipRect(piece);
        if (stretched)
            canvas->drawPictureStretched(rect, picture, frame, std::nullopt, blend);
        else
            canvas->drawPicture({rect.left, rect.top}, picture, frame, std::nullopt, blend);
        canvas->resetClipRect();
    });
}

void PaintContext::drawPictureScaled(const Rect& rect, const UIA::Picture& picture, std::int32_t frame) const {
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
    dirtyPieces(rect, [&](const Rect& piece) {
        canvas->setClipRect(piece);
        canvas->drawText(text, rect, font, colour, flags, rotated);
        canvas->resetClipRect();
    });
}

void PaintContext::dye(const Rect& rect, std::uint32_t colour, const LazyPicture& mask, std::int32_t frame) const {
    const std::shared_ptr<UIA::Picture> picture = mask.resolve(scale);
    if (!picture)
        return;
    dirtyPieces(rect, [&](const Rect& piece) {
        canvas->setClipRect(piece);
        canvas->dyePicture(rect, colour, *picture, frame, std::nullopt);
        canvas->resetClipRect();
    });
}

void PaintContext::plotPixel(const Point& point, std::uint32_t colour) const {
    if (canvas == nullptr || dirtyRegion == nullptr)
        return;
    const Point origin = canvas->getOrigin();
    if (dirtyRegion->containsPoint(point.x + origin.x, point.y + origin.y))
        canvas->plotPixel(point, colour);
}

} // namespace OV::QWL
