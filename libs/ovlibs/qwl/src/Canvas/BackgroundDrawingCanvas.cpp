// The back-buffer canvas: logical coordinates scaled into the picture's pixels.

#include "OV/QWL/BackgroundDrawingCanvas.h"

#include "OV/QWL/LazyPicture.h"
#include "OV/UIA/Font.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/PictureCombiner.h"
#include "PixelScaling.h"

#include <cmath>
#include <cstring>

namespace OV::QWL {

namespace {

// The casts narrow to 32 bits without a check, so the rectangle must already fit. The callers here
// pass the result of scaledRectWithinReach, which holds it near the picture's area.
UIA::PictureRect toPictureRect(const PixelRect& r) {
    return {static_cast<std::int32_t>(r.left), static_cast<std::int32_t>(r.top), static_cast<std::int32_t>(r.right),
            static_cast<std::int32_t>(r.bottom)};
}

// An absent rectangle stays absent, so the picture functions can tell "no source given" from an
// empty source.
std::optional<UIA::PictureRect> toPictureRect(const OptionalRect& r) {
    if (!r)
        return std::nullopt;
    return UIA::PictureRect{r->left, r->top, r->right, r->bottom};
}

} // namespace

// Multiplies by the reciprocal, so the scale must not be 0. At scale 2 the pixel (30, 40) becomes
// the logical point (15, 20).
Point scaleToLogical(const Point& pixels, float scale) {
    const float r = 1.0f / scale;
    return {scaleCoordinate(pixels.x, r), scaleCoordinate(pixels.y, r)};
}

// Both pictures live as long as the canvas. The back buffer gets its size through reallocate();
// the scratch picture serves only rotated text and is sized anew for each such drawing.
BackgroundDrawingCanvas::BackgroundDrawingCanvas()
    : m_backBuffer(std::make_unique<UIA::Picture>()), m_scratch(std::make_unique<UIA::Picture>()) {
    // Blending into the back buffer is the picture's straight-alpha over composition.
}

BackgroundDrawingCanvas::~BackgroundDrawingCanvas() = default;

void BackgroundDrawingCanvas::setPictureKind(std::uint8_t kind) {
    m_backBuffer->setKind(kind);
}

void BackgroundDrawingCanvas::resetClipRect() {
    m_backBuffer->resetClip();
}

void BackgroundDrawingCanvas::setClipRect(const Rect& rect) {
    m_backBuffer->setClip(toPictureRect(scaledRectWithinReach(rect, m_scale, m_backBuffer->area())));
}

// Zero is the same point at every scale, so nothing needs scaling here.
void BackgroundDrawingCanvas::resetOrigin() {
    m_origin = {0, 0};
    m_backBuffer->setOrigin({0, 0});
}

// m_origin is kept in pixels, scaled with the scale in force at this call. The copy held here is
// needed besides the picture's own: reallocate() hands it over again and drawRotatedText() uses it
// to index the raw pixels.
void BackgroundDrawingCanvas::setOrigin(const Point& origin) {
    m_origin = scalePoint(origin, m_scale);
    m_backBuffer->setOrigin({m_origin.x, m_origin.y});
}

Point BackgroundDrawingCanvas::getOrigin() const {
    return scaleToLogical(m_origin, m_scale);
}

// Derives the pixel size from the logical size and the scale together, so resize() and setScale()
// can come in either order: 100 x 40 at scale 1.5 gives 150 x 60 pixels. Negative sizes become 0.
// The contents are cleared to 0, so everything has to be painted again afterwards.
void BackgroundDrawingCanvas::reallocate() {
    const std::int32_t width = std::max(scaleCoordinate(m_logicalSize.width, m_scale), 0);
    const std::int32_t height = std::max(scaleCoordinate(m_logicalSize.height, m_scale), 0);
    m_backBuffer->setSize(width, height, true);
    m_backBuffer->setOrigin({m_origin.x, m_origin.y});
    m_backBuffer->fill(0);
}

void BackgroundDrawingCanvas::resize(const Point& size) {
    const Size logical{size.x, size.y};
    // An unchanged size keeps the painted pixels; going on would clear them.
    if (logical == m_logicalSize)
        return;
    m_logicalSize = logical;
    reallocate();
}

void BackgroundDrawingCanvas::setScale(float scale) {
    // As in resize(), setting the same scale again must not wipe the picture.
    if (scale == m_scale)
        return;
    m_scale = scale;
    reallocate();
}

// Fetch the pointer again after resize() or setScale(), since both can give the picture a new
// size.
std::uint32_t* BackgroundDrawingCanvas::getPixels() {
    return m_backBuffer->pixels();
}

void BackgroundDrawingCanvas::fill(std::uint32_t value) {
    m_backBuffer->fill(value);
}

void BackgroundDrawingCanvas::plotPixel(const Point& point, std::uint32_t colour) {
    const Point p = scalePoint(point, m_scale);
    // The clip is half-open: with x0 = 0 and x1 = 10, the columns 0 to 9 are painted and 10 is
    // not. The test is made here, before the single-pixel blend.
    const UIA::PictureRect clip = m_backBuffer->effectiveClip();
    if (p.x >= clip.x0 && p.x < clip.x1 && p.y >= clip.y0 && p.y < clip.y1)
        m_backBuffer->blendPixel(p.x, p.y, colour);
}

void BackgroundDrawingCanvas::drawLine(const Point& a, const Point& b, std::uint32_t colour) {
    const Point pa = scalePoint(a, m_scale);
    const Point pb = scalePoint(b, m_scale);
    // At scale 1 the picture's own line routine draws; at any other scale the line goes through
    // strokeLine() with end points already in pixels.
    if (m_scale == 1.0f)
        m_backBuffer->drawLine(pa.x, pa.y, pb.x, pb.y, colour);
    else
        strokeLine(pa.x, pa.y, pb.x, pb.y, colour);
}

void BackgroundDrawingCanvas::drawHorizontalLine(const Point& start, std::int32_t length, std::uint32_t colour) {
    const Point p = scalePoint(start, m_scale);
    const std::int32_t pixels = scaleCoordinate(length, m_scale);
    if (m_scale == 1.0f)
        m_backBuffer->drawHorizontalLine(p.x, p.y, pixels, colour);
    else
        strokeLine(p.x, p.y, double(p.x) + pixels, p.y, colour);
}

void BackgroundDrawingCanvas::drawVerticalLine(const Point& start, std::int32_t length, std::uint32_t colour) {
    const Point p = scalePoint(start, m_scale);
    const std::int32_t pixels = scaleCoordinate(length, m_scale);
    if (m_scale == 1.0f)
        m_backBuffer->drawVerticalLine(p.x, p.y, pixels, colour);
    else
        strokeLine(p.x, p.y, p.x, double(p.y) + pixels, colour);
}

void BackgroundDrawingCanvas::drawLineF(float x1, float y1, float x2, float y2, std::uint32_t colour) {
    x1 *= m_scale;
    y1 *= m_scale;
    x2 *= m_scale;
    y2 *= m_scale;
    if (m_scale == 1.0f) {
        m_backBuffer->drawLineAntialiased(x1, y1, x2, y2, colour);
        return;
    }
    // Tested after the multiplication, so a finite input whose scaled value overflows to infinity
    // is dropped as well.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return;
    strokeLine(std::trunc(x1), std::trunc(y1), std::trunc(x2), std::trunc(y2), colour);
}

void BackgroundDrawingCanvas::drawRect(const Rect& rect, std::uint32_t colour) {
    const PixelRect r = scaledRectWithinReach(rect, m_scale, m_backBuffer->area());
    // The picture takes a corner with width and height, so the size is the difference of the
    // scaled edges, not a separately scaled length.
    m_backBuffer->drawRect(static_cast<std::int32_t>(r.left), static_cast<std::int32_t>(r.top),
                           static_cast<std::int32_t>(r.right - r.left), static_cast<std::int32_t>(r.bottom - r.top),
                           colour);
}

void BackgroundDrawingCanvas::fillRect(const Rect& rect, std::uint32_t colour) {
    const PixelRect r = scaledRectWithinReach(rect, m_scale, m_backBuffer->area());
    m_backBuffer->fillRect(static_cast<std::int32_t>(r.left), static_cast<std::int32_t>(r.top),
                           static_cast<std::int32_t>(r.right - r.left), static_cast<std::int32_t>(r.bottom - r.top),
                           colour);
}

void BackgroundDrawingCanvas::fillRectNoBlend(const Rect& rect, std::uint32_t value) {
    m_backBuffer->fillRectNoBlend(toPictureRect(scaledRectWithinReach(rect, m_scale, m_backBuffer->area())), value);
}

void BackgroundDrawingCanvas::invertRect(const Rect& rect) {
    const PixelRect r = scaledRectWithinReach(rect, m_scale, m_backBuffer->area());
    m_backBuffer->invertRect(static_cast<std::int32_t>(r.left), static_cast<std::int32_t>(r.top),
                             static_cast<std::int32_t>(r.right - r.left), static_cast<std::int32_t>(r.bottom - r.top));
}

// ---------------------------------------------------------------------------------------------------------------
// Pictures

void BackgroundDrawingCanvas::drawPicture(const Point& point, const UIA::Picture& picture, std::int32_t frame,
                                          const OptionalRect& source, bool blend) {
    // The source is given in logical units like the destination point, so it is scaled too before
    // it selects pixels of the picture.
    OptionalRect pixelSource;
    if (source)
        pixelSource = scaleRect(*source, m_scale);
    const Point p = scalePoint(point, m_scale);
    if (blend)
        UIA::blendPicture(*m_backBuffer, p.x, p.y, picture, frame, toPictureRect(pixelSource));
    else
        UIA::copyPicture(*m_backBuffer, p.x, p.y, picture, frame, toPictureRect(pixelSource));
}

void BackgroundDrawingCanvas::drawLazyPicture(const Point& point, const LazyPicture& picture, std::int32_t frame,
                                              const OptionalRect& source, bool blend) {
    // The picture is resolved for the current scale, and the shared pointer keeps it alive until
    // the drawing is done. With nothing resolved, nothing is drawn. The source goes on unscaled,
    // as pixels of the resolved picture.
    const std::shared_ptr<UIA::Picture> resolved = picture.resolve(m_scale);
    if (!resolved)
        return;
    const Point p = scalePoint(point, m_scale);
    if (blend)
        UIA::blendPicture(*m_backBuffer, p.x, p.y, *resolved, frame, toPictureRect(source));
    else
        UIA::copyPicture(*m_backBuffer, p.x, p.y, *resolved, frame, toPictureRect(source));
}

void BackgroundDrawingCanvas::drawPictureStretched(const Rect& destination, const UIA::Picture& picture,
                                                   std::int32_t frame, const OptionalRect& source, bool blend) {
    const UIA::PictureRect target = toPictureRect(scaledRectWithinReach(destination, m_scale, m_backBuffer->area()));
    OptionalRect pixelSource;
    if (source)
        pixelSource = scaleRect(*source, m_scale);
    if (blend)
        UIA::blendPictureStretched(*m_backBuffer, target, picture, frame, toPictureRect(pixelSource));
    else
        UIA::copyPictureStretched(*m_backBuffer, target, picture, frame, toPictureRect(pixelSource));
}

void BackgroundDrawingCanvas::drawLazyPictureStretched(const Rect& destination, const LazyPicture& picture,
                                                       std::int32_t frame, const OptionalRect& source, bool blend) {
    const std::shared_ptr<UIA::Picture> resolved = picture.resolve(m_scale);
    if (resolved)
        drawPictureStretched(destination, *resolved, frame, source, blend);
}

// Only the destination is scaled; the source goes to the mask as given.
void BackgroundDrawingCanvas::dyePicture(const Rect& destination, std::uint32_t colour, const UIA::Picture& mask,
                                         std::int32_t frame, const OptionalRect& source) {
    const UIA::PictureRect target = toPictureRect(scaledRectWithinReach(destination, m_scale, m_backBuffer->area()));
    UIA::dyePictureStretched(*m_backBuffer, colour, target, mask, frame, toPictureRect(source));
}

void BackgroundDrawingCanvas::dyeLazyPicture(const Rect& destination, std::uint32_t colour, const LazyPicture& mask,
                                             std::int32_t frame, const OptionalRect& source) {
    const std::shared_ptr<UIA::Picture> resolved = mask.resolve(m_scale);
    if (resolved)
        dyePicture(destination, colour, *resolved, frame, source);
}

// ---------------------------------------------------------------------------------------------------------------
// Text

void BackgroundDrawingCanvas::drawText(const std::string& text, const Rect& rect, UIA::Font& font, std::uint32_t colour,
                                       std::int32_t flags, bool rotated) {
    // The font is shared with its other users and keeps the scale it was last given, so it is set
    // before each drawing. drawRotatedText() relies on this having happened.
    font.setScale(m_scale);
    // Cuts the text at the first NUL character: a string holding "ab", NUL, "cd" shows as "ab".
    const std::string shown(text.c_str(), std::strlen(text.c_str()));
    if (rotated) {
        drawRotatedText(shown, scaledRectWithinReach(rect, m_scale, m_backBuffer->area()), font, colour, flags);
        return;
    }
    // Not held near the picture: the alignment inside the whole rectangle decides where the text shows.
    const Rect pixels = scaleRect(rect, m_scale);
    font.drawTextWrapped(*m_backBuffer, {pixels.left, pixels.top, pixels.right, pixels.bottom}, shown, colour, flags,
                         0);
}

namespace {

// Text turned a quarter counter-clockwise: what was vertical alignment becomes horizontal and the reverse.
std::int32_t rotatedAlignment(std::int32_t flags) {
    // The scratch picture's left edge becomes the bottom of the rectangle and its top edge the
    // left side. So bottom with left turns into left with top. Bottom wins over top and left over
    // right when both are set; other flag bits are not carried over.
    std::int32_t turned = 0;
    if ((flags & UIA::kAlignBottom) != 0)
        turned |= UIA::kAlignLeft;
    else if ((flags & UIA::kAlignTop) != 0)
        turned |= UIA::kAlignRight;
    if ((flags & UIA::kAlignLeft) != 0)
        turned |= UIA::kAlignTop;
    else if ((flags & UIA::kAlignRight) != 0)
        turned |= UIA::kAlignBottom;
    return turned;
}

} // namespace

// The text is drawn upright into the scratch picture over a copy of the ground it will cover, and the result is
// copied back turned: scratch pixel (u, i) is back-buffer pixel (left + i, bottom - 1 - u). Both copies store the
// pixels, so the ground is composed with the glyphs exactly once.
void BackgroundDrawingCanvas::drawRotatedText(const std::string& text, const PixelRect& pixels, UIA::Font& font,
                                              std::uint32_t colour, std::int32_t flags) {
    // The two bounds have different jobs: the ground is read from the whole area, while only
    // pixels inside the clip are written back. Both are relative to the origin.
    const UIA::PictureRect area = m_backBuffer->area();
    const UIA::PictureRect clip = m_backBuffer->effectiveClip();
    // Only the part of the rectangle inside the picture can show; the scratch covers at most that.
    const std::int64_t width = pixels.right - pixels.left;
    const std::int64_t height = pixels.bottom - pixels.top;
    // Rejects empty rectangles and bounds the scratch allocation. The sums are 64-bit, so the
    // limit itself cannot overflow, and the casts below lose nothing.
    if (width <= 0 || height <= 0 || width > std::int64_t(area.width()) + 2 * kReachMargin ||
        height > std::int64_t(area.height()) + 2 * kReachMargin)
        return;
    const auto w = static_cast<std::int32_t>(width);
    const auto h = static_cast<std::int32_t>(height);
    // Width and height are swapped: a rectangle 20 wide and 100 high needs a scratch 100 wide and
    // 20 high. If the size cannot be set, the text is left out.
    if (!m_scratch->setSize(h, w, false))
        return;
    // Scratch pixels whose counterpart lies outside the picture get no ground copied, so they
    // start from 0 rather than from earlier text.
    m_scratch->fill(0);
    std::uint32_t* scratch = m_scratch->pixels();
    const std::uint32_t* back = m_backBuffer->pixels();
    const std::int64_t stride = m_backBuffer->width();
    const std::int64_t ox = m_origin.x;
    const std::int64_t oy = m_origin.y;
    // Visits the scratch pixels whose counterpart lies in the given bounds, with a reference to
    // the pixel and the back-buffer index. The bounds must lie inside the picture, as nothing else
    // guards the index. With left 5, bottom 50, h 30, origin (10, 20) and stride 200, i = 2 and u
    // = 3 give x = 7 and y = 46: scratch index 63, back-buffer index 66 * 200 + 17 = 13217.
    const auto forEachShared = [&](const UIA::PictureRect& within, auto&& visit) {
        for (std::int32_t i = 0; i < w; ++i) {
            const std::int64_t x = pixels.left + i;
            if (x < within.x0 || x >= within.x1)
                continue;
            for (std::int32_t u = 0; u < h; ++u) {
                const std::int64_t y = pixels.bottom - 1 - u;
                if (y < within.y0 || y >= within.y1)
                    continue;
                visit(scratch[std::size_t(i) * std::size_t(h) + std::size_t(u)],
                      std::size_t((y + oy) * stride + (x + ox)));
            }
        }
    };
    // The ground must be in place before the text is drawn, because the glyphs blend over it.
    forEachShared(area, [&](std::uint32_t& s, std::size_t b) { s = back[b]; });
    font.drawTextWrapped(*m_scratch, {0, 0, h, w}, text, colour, rotatedAlignment(flags), 0);
    std::uint32_t* target = m_backBuffer->pixels();
    forEachShared(clip, [&](std::uint32_t& s, std::size_t b) { target[b] = s; });
}

} // namespace OV::QWL
