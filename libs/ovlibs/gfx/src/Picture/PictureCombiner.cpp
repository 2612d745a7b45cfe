/*
 * Combines a source picture into a destination, with the pixel arithmetic supplied by a rule type.
 * The free functions choose the rule, then select a frame, pass a rectangle on directly, or have a
 * frame fitted to a rectangle in nine parts that are repeated as tiles. Each path ends in
 * combineAt, which alone calls the rule, after cutting the rectangle to the destination's clip and
 * the source's edges. Callers may therefore pass rectangles that overhang either picture.
 */
#include "OV/UIA/PictureCombiner.h"

#include "OV/UIA/PictureClipScope.h"

#include "PictureGeometry.h"
#include "PixelKernels.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace OV::UIA {

namespace PictureCombinerFunctors {

// The rules share one signature so that combineAt can call whichever it was built with; a rule
// ignores the arguments it does not need.
void BlendUsingAlpha::operator()(std::uint32_t* destination, const std::uint32_t* source, std::size_t count,
                                 const Picture& /*sourcePicture*/, const std::uint32_t* /*ruleData*/) const {
    Kernels::blendRun(destination, source, count);
}

// The source picture's kind decides, not its pixels: one marked opaque is copied word for word,
// alpha byte included, and others are composited.
void CopySource::operator()(std::uint32_t* destination, const std::uint32_t* source, std::size_t count,
                            const Picture& sourcePicture, const std::uint32_t* /*ruleData*/) const {
    if (sourcePicture.kind() == kPictureOpaque) {
        std::memmove(destination, source, count * sizeof(std::uint32_t));
    } else {
        Kernels::compositeRun(destination, source, count);
    }
}

// The rule data is a single colour that applies to the whole run; without it the colour is 0.
void DyeUsingAlphaMask::operator()(std::uint32_t* destination, const std::uint32_t* source, std::size_t count,
                                   const Picture& /*sourcePicture*/, const std::uint32_t* ruleData) const {
    Kernels::dyeRun(destination, source, count, ruleData != nullptr ? *ruleData : 0u);
}

} // namespace PictureCombinerFunctors

namespace {

// The part of the source to read. It is not visible when the frame's start lies beyond the
// source's right or bottom edge, and the callers then draw nothing.
struct FrameRegion {
    PictureRect rect;
    bool visible = true;
};

// The frame the index selects: beyond the last frame, or negative, is the last frame.
std::uint32_t selectFrame(const Picture& source, std::int32_t frameIndex) {
    const std::uint32_t count = source.frameCount();
    if (count <= 1) {
        return 0;
    }
    // As an unsigned number a negative index becomes very large, so the one comparison below
    // handles both cases: with 3 frames, -1 and 7 both give frame 2.
    const auto index = static_cast<std::uint32_t>(frameIndex);
    return index >= count ? count - 1 : index;
}

// The region of the frame (or of the given source rectangle moved to that frame).
FrameRegion frameRegion(const Picture& source, std::int32_t frameIndex, const std::optional<PictureRect>& sourceRect) {
    FrameRegion region{sourceRect.value_or(PictureRect{0, 0, source.width(), source.height()})};
    const std::uint32_t count = source.frameCount();
    if (count <= 1) {
        return region;
    }
    const std::int64_t index = selectFrame(source, frameIndex);
    const auto width = static_cast<std::uint32_t>(source.width());
    const auto height = static_cast<std::uint32_t>(source.height());
    // Worked out in 64 bits, because a caller's rectangle plus the frame offset could pass the
    // 32-bit range.
    std::int64_t x0 = region.rect.x0;
    std::int64_t y0 = region.rect.y0;
    std::int64_t w = region.rect.width();
    std::int64_t h = region.rect.height();
    if (source.frameLayout() == kFramesStacked) {
        // A given rectangle is relative to its frame and keeps its size; only without one does the
        // region take the frame's size. For side-by-side frames, a 90-pixel width with 3 frames
        // and index 1 moves a rectangle at x 2 to x 32.
        y0 += index * (height / count);
        if (!sourceRect) {
            h = height / count;
        }
    } else {
        x0 += index * (width / count);
        if (!sourceRect) {
            w = width / count;
        }
    }
    if (x0 >= source.width() || y0 >= source.height()) {
        region.visible = false;
        return region;
    }
    region.rect = {static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(x0 + w),
                   static_cast<std::int32_t>(y0 + h)};
    return region;
}

// Draws the selected frame at its own size, with x and y as the destination of the region's top
// left corner.
template <class Rule>
void drawFrame(Picture& destination, std::int32_t x, std::int32_t y, const Picture& source, std::int32_t frameIndex,
               const std::optional<PictureRect>& sourceRect, const std::uint32_t* ruleData = nullptr) {
    const FrameRegion region = frameRegion(source, frameIndex, sourceRect);
    if (region.visible) {
        PictureCombiner<Rule>(destination, ruleData)
            .combineAt(x, y, region.rect.width(), region.rect.height(), source, region.rect.x0, region.rect.y0);
    }
}

} // namespace

// Works in three steps: cut the destination rectangle to the clip, shift the source start by the
// same amount, then cut again where the source has no pixels. With x = -5, w = 20, sx = 0 and a
// clip that starts at 0, the first source column read is 5 and 15 columns remain. From there on
// only pixel positions are used, with both origins added in.
template <class Rule>
void PictureCombiner<Rule>::combineAt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                      const Picture& source, std::int32_t sx, std::int32_t sy) {
    if (m_destination.pixels() == nullptr || source.pixels() == nullptr || w == 0 || h == 0) {
        return;
    }
    // The clip while one is set; otherwise the destination itself, so that a careless caller cannot write outside.
    const Geometry::WideRect whole = Geometry::normalise(x, y, w, h);
    const PictureRect target = Geometry::intersect(whole, m_destination.effectiveClip());
    if (target.isEmpty()) {
        return;
    }
    // Source pixel of the target's corner, then the cut that keeps the reads inside the source.
    std::int64_t sourceX = std::int64_t(sx) + (target.x0 - whole.x0) + source.origin().x;
    std::int64_t sourceY = std::int64_t(sy) + (target.y0 - whole.y0) + source.origin().y;
    std::int64_t destinationX = std::int64_t(target.x0) + m_destination.origin().x;
    std::int64_t destinationY = std::int64_t(target.y0) + m_destination.origin().y;
    std::int64_t width = target.width();
    std::int64_t height = target.height();
    // A source start left of the picture skips those columns on both sides: sourceX -3 with width
    // 10 leaves 7 columns, drawn 3 pixels further right. The width must be reduced before sourceX
    // is set to 0; the rows below follow the same pattern.
    if (sourceX < 0) {
        width += sourceX;
        destinationX -= sourceX;
        sourceX = 0;
    }
    if (sourceY < 0) {
        height += sourceY;
        destinationY -= sourceY;
        sourceY = 0;
    }
    // Must follow the cuts above, since the room left in the source is counted from the final
    // start. The result is zero or negative when the start lies beyond the source.
    width = std::min<std::int64_t>(width, source.width() - sourceX);
    height = std::min<std::int64_t>(height, source.height() - sourceY);
    if (width <= 0 || height <= 0) {
        return;
    }

    // The conversions to unsigned rely on the cuts above: the sizes are positive here and the
    // source positions are not negative.
    const auto count = static_cast<std::size_t>(width);
    const auto rows = static_cast<std::size_t>(height);
    const auto destinationStride = static_cast<std::size_t>(m_destination.width());
    std::size_t sourceStride = static_cast<std::size_t>(source.width());
    std::uint32_t* destinationRow = m_destination.pixels() +
                                    static_cast<std::size_t>(destinationY) * destinationStride +
                                    static_cast<std::size_t>(destinationX);
    const std::uint32_t* sourceRow =
        source.pixels() + static_cast<std::size_t>(sourceY) * sourceStride + static_cast<std::size_t>(sourceX);

    // A picture drawn onto itself with overlapping rectangles reads from a copy of its source rectangle.
    std::vector<std::uint32_t> copy;
    // The test covers one and the same Picture object. Without the copy, rows written early would
    // be read again as source further down, even though a single row could be moved in place.
    if (&source == &m_destination && sourceX < destinationX + width && destinationX < sourceX + width &&
        sourceY < destinationY + height && destinationY < sourceY + height) {
        copy.resize(count * rows);
        for (std::size_t row = 0; row < rows; ++row) {
            std::memcpy(copy.data() + row * count, sourceRow + row * sourceStride, count * sizeof(std::uint32_t));
        }
        sourceRow = copy.data();
        // The copy has no gaps between its rows, so the stride changes together with the pointer.
        sourceStride = count;
    }

    const Rule rule;
    for (std::size_t row = 0; row < rows; ++row) {
        rule(destinationRow + row * destinationStride, sourceRow + row * sourceStride, count, source, m_ruleData);
    }
}

// Fills the rectangle with repeats of the source rectangle, anchored at the rectangle's own corner
// rather than the clip's. The pattern thus stays in place when only part of it is redrawn. Only
// the part inside the clip is walked, so a huge rectangle costs no more than what is visible of
// it.
template <class Rule>
void PictureCombiner<Rule>::combineTiled(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                         const Picture& source, std::int32_t sx, std::int32_t sy, std::int32_t sw,
                                         std::int32_t sh) {
    if (m_destination.pixels() == nullptr || sw <= 0 || sh <= 0) {
        return;
    }
    const Geometry::WideRect whole = Geometry::normalise(x, y, w, h);
    const PictureRect target = Geometry::intersect(whole, m_destination.effectiveClip());
    if (target.isEmpty()) {
        return;
    }
    // The tiling phase of the unclipped rectangle at the clipped corner.
    const auto phaseX = static_cast<std::int32_t>((target.x0 - whole.x0) % sw);
    const auto phaseY = static_cast<std::int32_t>((target.y0 - whole.y0) % sh);

    std::int32_t bandY = target.y0;
    std::int32_t sourceY = sy + phaseY;
    // The phase is smaller than the tile, so each piece has at least one pixel and both loops
    // advance.
    std::int32_t bandHeight = std::min(sh - phaseY, target.y1 - bandY);
    while (bandY < target.y1) {
        std::int32_t pieceX = target.x0;
        std::int32_t sourceX = sx + phaseX;
        std::int32_t pieceWidth = std::min(sw - phaseX, target.x1 - pieceX);
        while (pieceX < target.x1) {
            combineAt(pieceX, bandY, pieceWidth, bandHeight, source, sourceX, sourceY);
            pieceX += pieceWidth;
            // Only the first piece of a band, and the first band, start inside a tile; later ones
            // begin at its edge.
            sourceX = sx;
            pieceWidth = std::min(sw, target.x1 - pieceX);
        }
        bandY += bandHeight;
        sourceY = sy;
        bandHeight = std::min(sh, target.y1 - bandY);
    }
}

// Fits a frame to a rectangle: the corners keep their size, and the edges and the centre are
// repeated, not scaled. A picture without fixed borders is drawn once at its own size from the
// rectangle's top left corner, so the rectangle's width and height have no effect on it.
template <class Rule>
void PictureCombiner<Rule>::combineNinePart(const PictureRect& destinationRect, const Picture& source,
                                            std::int32_t frameIndex, const std::optional<PictureRect>& clip) {
    if (source.pixels() == nullptr) {
        return;
    }
    if (source.fixedFlags() == 0) {
        const FrameRegion region = frameRegion(source, frameIndex, std::nullopt);
        if (!region.visible) {
            return;
        }
        // Held in an optional so that the clip changes only if the caller gave one, and is put
        // back on return.
        std::optional<PictureClipScope> scope;
        if (clip) {
            scope.emplace(m_destination, *clip);
        }
        combineAt(destinationRect.x0, destinationRect.y0, region.rect.width(), region.rect.height(), source,
                  region.rect.x0, region.rect.y0);
        return;
    }

    const std::int32_t fw = source.frameWidth();
    const std::int32_t fh = source.frameHeight();
    const std::int64_t index = selectFrame(source, frameIndex);
    const std::int64_t fx = source.frameLayout() == kFramesStacked ? 0 : index * fw;
    const std::int64_t fy = source.frameLayout() == kFramesStacked ? index * fh : 0;
    // Borders are fixed per direction: without the left and right flag those widths are 0, the
    // outer columns vanish and the middle column spans the whole frame.
    const bool columnsFixed = (source.fixedFlags() & kFixedLeftRight) != 0;
    const bool rowsFixed = (source.fixedFlags() & kFixedTopBottom) != 0;
    const std::int64_t left = columnsFixed ? source.fixedLeft() : 0;
    const std::int64_t right = columnsFixed ? source.fixedRight() : 0;
    const std::int64_t top = rowsFixed ? source.fixedTop() : 0;
    const std::int64_t bottom = rowsFixed ? source.fixedBottom() : 0;
    const std::int64_t middleWidth = fw - left - right;
    const std::int64_t middleHeight = fh - top - bottom;
    // The middle needs at least one pixel each way to repeat; borders that use up the whole frame
    // draw nothing.
    if (middleWidth <= 0 || middleHeight <= 0) {
        return;
    }
    const std::vector<std::int32_t>& masks = source.partMasks();
    // The mask is looked up by the index as requested, not by the frame chosen for it; an index
    // without an entry leaves out no part.
    const std::int32_t mask =
        frameIndex >= 0 && static_cast<std::size_t>(frameIndex) < masks.size() ? masks[frameIndex] : 0;
    auto wanted = [mask](std::int32_t part) { return (mask & part) == 0; };

    // Stays in force for the nine parts below; without a given clip the destination rectangle
    // itself is the limit.
    const PictureClipScope scope(m_destination, clip.value_or(destinationRect));

    const std::int64_t x0 = destinationRect.x0;
    const std::int64_t y0 = destinationRect.y0;
    const std::int64_t rightX = std::int64_t(destinationRect.x1) - right;
    const std::int64_t bottomY = std::int64_t(destinationRect.y1) - bottom;
    // In a rectangle narrower than both borders the right column begins inside the left one (and the bottom rows
    // inside the top ones): the left column and the top rows stop there, so that no pixel is combined twice.
    const std::int64_t leftWidth = std::max<std::int64_t>(0, std::min(left, rightX - x0));
    const std::int64_t topHeight = std::max<std::int64_t>(0, std::min(top, bottomY - y0));
    const std::int64_t middleX = x0 + left;
    const std::int64_t middleY = y0 + top;
    const std::int64_t centreWidth = rightX - middleX;
    const std::int64_t centreHeight = bottomY - middleY;
    const std::int64_t sourceRightX = fx + fw - right;
    const std::int64_t sourceMiddleX = fx + left;
    const std::int64_t sourceMiddleY = fy + top;
    const std::int64_t sourceBottomY = fy + top + middleHeight;

    // The three columns and three rows of the fit: where each starts in the destination, how long it is there, and
    // the source region it repeats. A corner is one piece of its region; a part of length 0 or less is not drawn.
    struct Span {
        std::int64_t start;
        std::int64_t length;
        std::int64_t source;
        std::int64_t sourceLength;
    };
    const Span columns[3] = {{x0, leftWidth, fx, left},
                             {middleX, centreWidth, sourceMiddleX, middleWidth},
                             {rightX, right, sourceRightX, right}};
    const Span rows[3] = {{y0, topHeight, fy, top},
                          {middleY, centreHeight, sourceMiddleY, middleHeight},
                          {bottomY, bottom, sourceBottomY, bottom}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const Span& across = columns[column];
            const Span& down = rows[row];
            // A set bit leaves its part out. Bits count along the rows from the top left, so mask
            // 16 (bit 4) omits the centre.
            if (!wanted(1 << (3 * row + column)) || across.length <= 0 || down.length <= 0) {
                continue;
            }
            combineTiled(static_cast<std::int32_t>(across.start), static_cast<std::int32_t>(down.start),
                         static_cast<std::int32_t>(across.length), static_cast<std::int32_t>(down.length), source,
                         static_cast<std::int32_t>(across.source), static_cast<std::int32_t>(down.source),
                         static_cast<std::int32_t>(across.sourceLength), static_cast<std::int32_t>(down.sourceLength));
        }
    }
}

// The template bodies are in this source file, so other source files can link only to the rules
// instantiated here; a further rule needs its own line.
template class PictureCombiner<PictureCombinerFunctors::BlendUsingAlpha>;
template class PictureCombiner<PictureCombinerFunctors::CopySource>;
template class PictureCombiner<PictureCombinerFunctors::DyeUsingAlphaMask>;

void blendPicture(Picture& destination, std::int32_t x, std::int32_t y, const Picture& source, std::int32_t frameIndex,
                  const std::optional<PictureRect>& sourceRect) {
    drawFrame<PictureCombinerFunctors::BlendUsingAlpha>(destination, x, y, source, frameIndex, sourceRect);
}

void copyPicture(Picture& destination, std::int32_t x, std::int32_t y, const Picture& source, std::int32_t frameIndex,
                 const std::optional<PictureRect>& sourceRect) {
    drawFrame<PictureCombinerFunctors::CopySource>(destination, x, y, source, frameIndex, sourceRect);
}

// Takes source coordinates directly and ignores frames, unlike copyPicture.
void copyPictureRect(Picture& destination, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                     const Picture& source, std::int32_t sx, std::int32_t sy) {
    CopyCombiner(destination).combineAt(x, y, w, h, source, sx, sy);
}

void blendPictureStretched(Picture& destination, const PictureRect& destinationRect, const Picture& source,
                           std::int32_t frameIndex, const std::optional<PictureRect>& clip) {
    BlendCombiner(destination).combineNinePart(destinationRect, source, frameIndex, clip);
}

void copyPictureStretched(Picture& destination, const PictureRect& destinationRect, const Picture& source,
                          std::int32_t frameIndex, const std::optional<PictureRect>& clip) {
    CopyCombiner(destination).combineNinePart(destinationRect, source, frameIndex, clip);
}

void dyePictureStretched(Picture& destination, std::uint32_t dyeColour, const PictureRect& destinationRect,
                         const Picture& mask, std::int32_t frameIndex, const std::optional<PictureRect>& clip) {
    // The rule data points to this function's own parameter, which is valid because the combiner
    // is a temporary that ends with the statement.
    DyeCombiner(destination, &dyeColour).combineNinePart(destinationRect, mask, frameIndex, clip);
}

} // namespace OV::UIA
