// Fills, spans, outlines, inversion and the single-pixel blend.

#include "OV/UIA/Picture.h"

#include "PictureGeometry.h"
#include "PixelKernels.h"

#include <algorithm>

namespace OV::UIA {

// Overwrites the whole picture, alpha included, whatever the clip and origin are.
void Picture::fill(std::uint32_t colour) {
    if (m_pixels == nullptr) {
        return;
    }
    std::fill_n(m_pixels, static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), colour);
}

// An opaque colour hides what is below it, so it can simply be stored; other colours need the old
// pixels. The run is contiguous memory and is not checked against the picture's bounds.
void Picture::fillSpan(std::uint32_t* start, std::size_t count, std::uint32_t colour) {
    if (Kernels::alphaOf(colour) == 255) {
        std::fill_n(start, count, colour);
    } else {
        Kernels::compositeColourRun(start, count, colour);
    }
}

// rect is in drawing coordinates and lies inside the picture.
void Picture::fillClippedRect(const PictureRect& rect, std::uint32_t colour) {
    // A colour with alpha 0 leaves the picture unchanged here; fillRectNoBlend is the way to store
    // such a colour.
    if (rect.isEmpty() || Kernels::alphaOf(colour) == 0) {
        return;
    }
    const std::size_t rowPixels = static_cast<std::size_t>(m_width);
    const std::size_t w = static_cast<std::size_t>(rect.width());
    const std::size_t h = static_cast<std::size_t>(rect.height());
    std::uint32_t* first = pixelAddress(rect.x0, rect.y0);
    // Rows have no padding between them, so a rectangle as wide as the picture is one run: 100 by
    // 20 becomes 2000 pixels.
    if (w == rowPixels || h == 1) {
        // Whole rows, or a single one: one run.
        fillSpan(first, w * h, colour);
        return;
    }
    for (std::size_t row = 0; row < h; ++row) {
        fillSpan(first + row * rowPixels, w, colour);
    }
}

void Picture::fillRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour) {
    fillClippedRect(Geometry::normalisedIntersect(x, y, w, h, effectiveClip()), colour);
}

// Ignores the clip but still keeps to the picture's area, so it cannot write outside the pixels.
void Picture::fillRectUnclipped(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour) {
    fillClippedRect(Geometry::normalisedIntersect(x, y, w, h, area()), colour);
}

// Stores the colour as it is, alpha included, and so can also make pixels transparent. The limit
// is the picture's area, not the clip.
void Picture::fillRectNoBlend(const PictureRect& rect, std::uint32_t colour) {
    const PictureRect limited = Geometry::intersect(rect, area());
    if (limited.isEmpty()) {
        return;
    }
    const std::size_t rowPixels = static_cast<std::size_t>(m_width);
    const std::size_t w = static_cast<std::size_t>(limited.width());
    const std::size_t h = static_cast<std::size_t>(limited.height());
    std::uint32_t* first = pixelAddress(limited.x0, limited.y0);
    if (w == rowPixels) {
        // Whole rows are contiguous: one run, as a clear of the whole picture is.
        std::fill_n(first, w * h, colour);
        return;
    }
    for (std::size_t row = 0; row < h; ++row) {
        std::fill_n(first + row * rowPixels, w, colour);
    }
}

// A line is a rectangle one pixel thick, so it blends and clips as a fill does. The end is
// computed in 64 bits because x + length may exceed 32; a length of 0 or less draws nothing.
void Picture::drawHorizontalLine(std::int32_t x, std::int32_t y, std::int32_t length, std::uint32_t colour) {
    if (length > 0) {
        fillClippedRect(Geometry::intersect(x, y, std::int64_t(x) + length, std::int64_t(y) + 1, effectiveClip()),
                        colour);
    }
}

void Picture::drawVerticalLine(std::int32_t x, std::int32_t y, std::int32_t length, std::uint32_t colour) {
    if (length > 0) {
        fillClippedRect(Geometry::intersect(x, y, std::int64_t(x) + 1, std::int64_t(y) + length, effectiveClip()),
                        colour);
    }
}

// The same line limited by the picture's area instead of the clip.
void Picture::drawHorizontalLineUnclipped(std::int32_t x, std::int32_t y, std::int32_t length, std::uint32_t colour) {
    if (length > 0) {
        fillClippedRect(Geometry::intersect(x, y, std::int64_t(x) + length, std::int64_t(y) + 1, area()), colour);
    }
}

void Picture::drawVerticalLineUnclipped(std::int32_t x, std::int32_t y, std::int32_t length, std::uint32_t colour) {
    if (length > 0) {
        fillClippedRect(Geometry::intersect(x, y, std::int64_t(x) + 1, std::int64_t(y) + length, area()), colour);
    }
}

namespace {

// The four edges of an outline with every pixel in exactly one of them.
template <class Horizontal, class Vertical>
void outline(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, Horizontal horizontal, Vertical vertical) {
    // Unlike fillRect, an outline does not normalise its size: a zero or negative width or height
    // draws nothing.
    if (w <= 0 || h <= 0) {
        return;
    }
    horizontal(x, y, w);
    // The horizontal edges own the corners, and a height of 1 has one edge only. A translucent
    // colour would otherwise be blended twice there and show as spots.
    if (h >= 2) {
        horizontal(x, static_cast<std::int32_t>(std::int64_t(y) + h - 1), w);
    }
    // The vertical edges cover just the rows between, so they need a height of 3. An outline of 4
    // by 3 has 4 + 4 + 1 + 1 = 10 pixels, the 12 of the rectangle less the 2 inside.
    if (h >= 3) {
        vertical(x, y + 1, h - 2);
        // With a width of 1 both vertical edges would be the same column, so only one is drawn.
        if (w >= 2) {
            vertical(static_cast<std::int32_t>(std::int64_t(x) + w - 1), y + 1, h - 2);
        }
    }
}

} // namespace

// The outline decides which pixels belong to the edges, and the line methods passed in apply the
// clip; drawRectUnclipped differs only in the methods it passes.
void Picture::drawRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour) {
    outline(
        x, y, w, h,
        [&](std::int32_t lx, std::int32_t ly, std::int32_t length) { drawHorizontalLine(lx, ly, length, colour); },
        [&](std::int32_t lx, std::int32_t ly, std::int32_t length) { drawVerticalLine(lx, ly, length, colour); });
}

void Picture::drawRectUnclipped(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour) {
    outline(
        x, y, w, h,
        [&](std::int32_t lx, std::int32_t ly, std::int32_t length) {
            drawHorizontalLineUnclipped(lx, ly, length, colour);
        },
        [&](std::int32_t lx, std::int32_t ly, std::int32_t length) {
            drawVerticalLineUnclipped(lx, ly, length, colour);
        });
}

// Inverts row by row inside the clip. The corners are passed on as they are, without the
// normalising step that fillRect uses.
void Picture::invertRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    const PictureRect rect = Geometry::intersect(x, y, std::int64_t(x) + w, std::int64_t(y) + h, effectiveClip());
    if (rect.isEmpty()) {
        return;
    }
    const std::size_t rowPixels = static_cast<std::size_t>(m_width);
    std::uint32_t* first = pixelAddress(rect.x0, rect.y0);
    for (std::int32_t row = 0; row < rect.height(); ++row) {
        Kernels::invertRun(first + static_cast<std::size_t>(row) * rowPixels, static_cast<std::size_t>(rect.width()));
    }
}

// Takes pixel positions, not drawing coordinates, and checks nothing: the caller must have made
// sure that the position is inside the picture.
void Picture::blendPixelAt(std::int32_t px, std::int32_t py, std::uint32_t colour) {
    std::uint32_t& pixel =
        m_pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(px)];
    pixel = Kernels::blendPixelStraight(colour, pixel);
}

// Adds the origin to get the pixel position, in 64 bits so that the sum cannot wrap into the valid
// range. The position is tested against the picture's edges; the clip is not consulted.
void Picture::blendPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) {
    const std::int64_t px = std::int64_t(x) + m_origin.x;
    const std::int64_t py = std::int64_t(y) + m_origin.y;
    if (px < 0 || py < 0 || px >= m_width || py >= m_height) {
        return;
    }
    blendPixelAt(static_cast<std::int32_t>(px), static_cast<std::int32_t>(py), colour);
}

} // namespace OV::UIA
