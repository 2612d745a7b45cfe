/*
 * Manages a picture's pixel block, its frame sizes, and the origin and clip that drawing goes
 * through. Drawing coordinates are pixel positions minus the origin, and the clip is kept in
 * drawing coordinates, so a change of origin has to move it. setSize puts origin and clip back to
 * their defaults, since the old ones belong to the old size.
 */
#include "OV/UIA/Picture.h"

#include "PictureGeometry.h"

#include <algorithm>
#include <limits>

namespace OV::UIA {

namespace {

// Limits a 64-bit result to the 32-bit range, so that extreme origins stop at the edge instead of
// wrapping round.
std::int32_t saturate(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace

Picture::Picture() = default;

Picture::~Picture() = default;

// Provides the memory only; on success the caller still has to set width and height, as setSize
// does. A refused size returns before anything is changed.
bool Picture::allocatePixels(std::int32_t width, std::int32_t height, bool force) {
    if (width < 0 || height < 0) {
        return false;
    }
    const std::uint64_t pixelCount = std::uint64_t(width) * std::uint64_t(height);
    if (pixelCount > (kMaxPictureBytes - kPictureHeaderBytes) / 4) {
        return false;
    }
    const std::uint64_t needed = pixelCount * 4 + kPictureHeaderBytes;
    // A block that is large enough is reused unless force is set, so a smaller picture keeps the
    // larger block. Neither a reused nor a new block is cleared.
    if (needed != m_allocatedBytes && (m_allocatedBytes < needed || force)) {
        // The old block is released and the fields are emptied first: both blocks never exist at
        // once, and if the allocation throws, the picture is left consistently empty.
        m_block.reset();
        m_pixels = nullptr;
        m_width = 0;
        m_height = 0;
        m_allocatedBytes = 0;
        m_block = std::make_unique_for_overwrite<std::uint8_t[]>(needed);
        m_allocatedBytes = static_cast<std::uint32_t>(needed);
    }
    if (!m_block) {
        m_allocatedBytes = 0;
        return false;
    }
    m_pixels = reinterpret_cast<std::uint32_t*>(m_block.get() + kPictureHeaderBytes);
    return true;
}

bool Picture::setSize(std::int32_t width, std::int32_t height, bool force) {
    if (!allocatePixels(width, height, force)) {
        return false;
    }
    m_width = width;
    m_height = height;
    m_origin = {};
    resetClip();
    return true;
}

std::int32_t Picture::frameWidth() const {
    if (m_frameLayout == kFramesStacked) {
        return m_width;
    }
    // The division rounds down: 100 pixels in 3 frames give 33 each, and the last column belongs
    // to no frame. A frame count of 0 is treated as 1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(m_width) / std::max<std::uint32_t>(m_frameCount, 1));
}

std::int32_t Picture::frameHeight() const {
    if (m_frameLayout != kFramesStacked) {
        return m_height;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(m_height) / std::max<std::uint32_t>(m_frameCount, 1));
}

void Picture::setOrigin(PicturePoint origin) {
    if (!m_clipActive) {
        m_origin = origin;
        return;
    }
    // Drawing point = pixel - origin: moving the clip by the change keeps it on the same pixels.
    const std::int64_t dx = std::int64_t(m_origin.x) - origin.x;
    const std::int64_t dy = std::int64_t(m_origin.y) - origin.y;
    const PictureRect moved{saturate(m_clip.x0 + dx), saturate(m_clip.y0 + dy), saturate(m_clip.x1 + dx),
                            saturate(m_clip.y1 + dy)};
    m_origin = origin;
    setClip(moved);
}

// The whole picture in drawing coordinates: with width 100 and origin 10, x runs from -10 to 90.
PictureRect Picture::area() const {
    return {saturate(-std::int64_t(m_origin.x)), saturate(-std::int64_t(m_origin.y)),
            saturate(std::int64_t(m_width) - m_origin.x), saturate(std::int64_t(m_height) - m_origin.y)};
}

void Picture::setClip(const PictureRect& rect) {
    m_clipActive = 1;
    PictureRect limit = area();
    // The clip is confined to drawing coordinates from 0 up. If the picture has no such part, the
    // clip stays active but empty, which is different from having no clip.
    if (limit.isEmpty() || limit.x1 <= 0 || limit.y1 <= 0) {
        m_clip = {};
        return;
    }
    limit.x0 = std::max(limit.x0, 0);
    limit.y0 = std::max(limit.y0, 0);
    m_clip = Geometry::intersect(rect, limit);
}

void Picture::resetClip() {
    m_clipActive = 0;
    m_clip = {0, 0, m_width, m_height};
}

PictureRect Picture::effectiveClip() const {
    return m_clipActive ? m_clip : area();
}

void Picture::flipVertically() {
    if (m_pixels == nullptr) {
        return;
    }
    const std::size_t rowPixels = static_cast<std::size_t>(m_width);
    // With an odd height the middle row stays in place: of 5 rows, 0 and 4 are swapped, then 1 and
    // 3.
    for (std::int32_t top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom) {
        std::uint32_t* topRow = m_pixels + static_cast<std::size_t>(top) * rowPixels;
        std::uint32_t* bottomRow = m_pixels + static_cast<std::size_t>(bottom) * rowPixels;
        std::swap_ranges(topRow, topRow + rowPixels, bottomRow);
    }
}

} // namespace OV::UIA
