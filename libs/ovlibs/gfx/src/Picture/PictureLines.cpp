// Bresenham and anti-aliased lines. Both end every pixel in the straight pixel blend.

#include "OV/UIA/Picture.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace OV::UIA {

namespace {

// The right and bottom edges are exclusive. The 64-bit parameters let callers test positions
// outside the 32-bit range.
bool inside(const PictureRect& r, std::int64_t x, std::int64_t y) {
    return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
}

// Coordinates beyond this are past float's whole-number precision and past any picture.
constexpr float kLargestCoordinate = 16777216.0f;

bool usableCoordinate(float value) {
    // NaN and infinity are refused first. The limit also keeps the fixed-point products of
    // drawLineAntialiased inside 64 bits: a delta of at most 2^25 times an alpha of 255 stays
    // below 2^33, and that times a position of 2^24 below 2^57.
    return std::isfinite(value) && std::fabs(value) <= kLargestCoordinate;
}

// Rounds towards minus infinity, where the division operator rounds towards zero. For -1 / 4 it
// gives -1, leaving a remainder of 3, so the fraction taken from it stays within 0 and b - 1 for a
// positive b.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

// The end point is not drawn, so joined segments do not blend their shared pixel twice, and a line
// whose two ends coincide draws nothing. Coordinates are tested against the clip first; m_origin
// is added only when a pixel is written.
void Picture::drawLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint32_t colour) {
    const PictureRect bounds = effectiveClip();
    if (bounds.isEmpty()) {
        return;
    }
    // Both ends beyond the same edge means no pixel can be visible. A slanted line that merely
    // misses a corner passes this test and is sorted out pixel by pixel.
    if ((x0 < bounds.x0 && x1 < bounds.x0) || (x0 >= bounds.x1 && x1 >= bounds.x1) ||
        (y0 < bounds.y0 && y1 < bounds.y0) || (y0 >= bounds.y1 && y1 >= bounds.y1)) {
        return;
    }
    // A rectangle is convex, so with both ends inside it every pixel between them is inside too
    // and the tests can be skipped.
    const bool unchecked = inside(bounds, x0, y0) && inside(bounds, x1, y1);
    // Doubling the deltas keeps the halves in the error terms whole, and widening first keeps the
    // differences from overflowing 32 bits.
    const std::int64_t dx2 = 2 * std::llabs(std::int64_t(x1) - x0);
    const std::int64_t dy2 = 2 * std::llabs(std::int64_t(y1) - y0);
    const std::int64_t sx = x1 >= x0 ? 1 : -1;
    const std::int64_t sy = y1 >= y0 ? 1 : -1;
    std::int64_t x = x0;
    std::int64_t y = y0;

    auto plot = [&] {
        if (unchecked || inside(bounds, x, y)) {
            blendPixelAt(static_cast<std::int32_t>(x + m_origin.x), static_cast<std::int32_t>(y + m_origin.y), colour);
        }
    };
    // Once the line has passed the bounds towards its end point, nothing more of it can be inside.
    auto leftBounds = [&] {
        return (sx > 0 && x >= bounds.x1) || (sx < 0 && x < bounds.x0) || (sy > 0 && y >= bounds.y1) ||
               (sy < 0 && y < bounds.y0);
    };

    // Shallow lines step in x and move y when the error reaches zero. From (0, 0) to (4, 2), dx2
    // is 8, dy2 is 4 and err starts at 0, which plots (0, 0), (1, 1), (2, 1) and (3, 2).
    if (dy2 < dx2) {
        std::int64_t err = dy2 - dx2 / 2;
        do {
            plot();
            x += sx;
            if (err >= 0) {
                y += sy;
                err -= dx2;
            }
            err += dy2;
        } while (x != x1 && (unchecked || !leftBounds()));
    } else if (dy2 > 0) {
        // Steep and exactly diagonal lines step in y instead. When both deltas are zero neither
        // branch runs.
        std::int64_t err = dx2 - dy2 / 2;
        while (y != y1 && (unchecked || !leftBounds())) {
            plot();
            if (err >= 0) {
                x += sx;
                err -= dy2;
            }
            err += dx2;
            y += sy;
        }
    }
}

// Steps along the longer axis and splits the alpha at each step between the two pixels nearest to
// the line on the other axis.
void Picture::drawLineAntialiased(float x0, float y0, float x1, float y1, std::uint32_t colour) {
    if (!usableCoordinate(x0) || !usableCoordinate(y0) || !usableCoordinate(x1) || !usableCoordinate(y1)) {
        return;
    }
    const PictureRect bounds = effectiveClip();
    if (bounds.isEmpty()) {
        return;
    }
    if (m_clipActive) {
        const float left = std::fmin(x0, x1);
        const float top = std::fmin(y0, y1);
        const float right = left + std::fabs(x1 - x0) + 1;
        const float bottom = top + std::fabs(y1 - y0) + 1;
        if (right <= bounds.x0 || left >= bounds.x1 || bottom <= bounds.y0 || top >= bounds.y1) {
            return;
        }
    }
    const std::int64_t alpha = colour >> 24;
    if (alpha == 0) {
        return;
    }
    // The deltas scaled by the alpha are the fixed-point unit of the minor positions.
    const auto scaledDx = static_cast<std::int64_t>(static_cast<double>(x1 - x0) * static_cast<double>(alpha));
    const auto scaledDy = static_cast<std::int64_t>(static_cast<double>(y1 - y0) * static_cast<double>(alpha));
    const bool yMajor = std::llabs(scaledDx) < std::llabs(scaledDy);

    // Major (a) and minor (b) coordinates, ordered so that the major coordinate grows.
    double a0 = yMajor ? y0 : x0;
    double b0 = yMajor ? x0 : y0;
    double a1 = yMajor ? y1 : x1;
    double b1 = yMajor ? x1 : y1;
    std::int64_t majorDelta = yMajor ? scaledDy : scaledDx;
    std::int64_t minorDelta = yMajor ? scaledDx : scaledDy;
    // Swapping both ends and negating both deltas leaves the slope unchanged.
    if (a1 < a0) {
        std::swap(a0, a1);
        std::swap(b0, b1);
        majorDelta = -majorDelta;
        minorDelta = -minorDelta;
    }
    const std::int64_t unit = std::llabs(majorDelta);
    // A line so short that its scaled delta truncates to zero draws nothing; this also guards the
    // divisions by unit below.
    if (unit == 0) {
        return;
    }

    const double firstCentre = a0 + 0.5;
    const double lastCentre = a1 + 0.5;
    const auto first = static_cast<std::int64_t>(std::floor(firstCentre));
    const auto last = static_cast<std::int64_t>(std::floor(lastCentre));
    // End-point coverage along the major axis in units of 1/unit.
    const auto firstGap = static_cast<std::int64_t>((firstCentre - std::floor(firstCentre)) * double(unit));
    const auto lastCover = static_cast<std::int64_t>((lastCentre - std::floor(lastCentre)) * double(unit));

    const std::int64_t majorMin = yMajor ? bounds.y0 : bounds.x0;
    const std::int64_t majorMax = (yMajor ? bounds.y1 : bounds.x1) - 1;
    // Clipping the major axis here spares the loop the invisible steps; the minor axis is checked
    // in plot.
    const std::int64_t start = std::max(first, majorMin);
    const std::int64_t end = std::min(last, majorMax);
    if (start > end) {
        return;
    }
    // u / unit is the ideal minor position; it grows by minorDelta per major step.
    std::int64_t u =
        static_cast<std::int64_t>(std::floor((double(start) - a0) * double(minorDelta) + double(unit) * b0));

    const std::uint32_t rgb = colour & 0x00FFFFFFu;
    auto plot = [&](std::int64_t major, std::int64_t minor, std::int64_t weight) {
        if (weight <= 0) {
            return;
        }
        const std::int64_t x = yMajor ? minor : major;
        const std::int64_t y = yMajor ? major : minor;
        if (inside(bounds, x, y)) {
            blendPixelAt(static_cast<std::int32_t>(x + m_origin.x), static_cast<std::int32_t>(y + m_origin.y),
                         (static_cast<std::uint32_t>(weight) << 24) | rgb);
        }
    };

    for (std::int64_t i = start; i <= end; ++i, u += minorDelta) {
        const std::int64_t v = floorDiv(u, unit);
        // fraction is the distance past pixel v. At a quarter of unit and alpha 200, near becomes
        // 150 and far 50.
        const std::int64_t fraction = u - v * unit;
        std::int64_t near = alpha * (unit - fraction) / unit;
        std::int64_t far = alpha * fraction / unit;
        std::int64_t cover = unit;
        // The comparison is with first and last, not start and end, so a line cut by the clip
        // keeps full strength at the clip edge.
        if (i == first && i == last) {
            cover = std::max<std::int64_t>(0, lastCover - firstGap);
        } else if (i == first) {
            cover = unit - firstGap;
        } else if (i == last) {
            cover = lastCover;
        }
        if (cover != unit) {
            near = near * cover / unit;
            far = far * cover / unit;
        }
        plot(i, v, near);
        plot(i, v + 1, far);
    }
}

} // namespace OV::UIA
