/*
 * Manages a picture's pixel block together with the origin and clip that drawing uses. setSize()
 * obtains storage and then resets origin and clip, so both have to be set again after a resize.
 * Clip rectangles are kept in drawing coordinates, which are pixel coordinates minus the origin; a
 * change of origin therefore has to move an active clip.
 */
#include "OV/UIA/Picture.h"

#include "PictureGeometry.h"

#include <algorithm>
#include <limits>

namespace OV::UIA {

namespace {

std::int32_t saturate(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace

Picture::Picture() = default;

Picture::~Picture() = default;

// Makes room without setting the new dimensions, which is left to setSize(). A negative or too
// large size is refused before anything changes, so the old picture survives. A block that is big
// enough is kept, unless force asks for one of exactly the needed size.
bool Picture::allocatePixels(std::int32_t width, std::int32_t height, bool force) {
    if (width < 0 || height < 0) {
        return false;
    }
    const std::uint64_t pixelCount = std::uint64_t(width) * std::uint64_t(height);
    if (pixelCount > (kMaxPictureBytes - kPictureHeaderBytes) / 4) {
        return false;
    }
    const std::uint64_t needed = pixelCount * 4 + kPictureHeaderBytes;
    if (needed != allocatedBytes_ && (allocatedBytes_ < needed || force)) {
        // The old block is released before the new one is requested, so the two never coexist, and
        // an allocation that throws leaves an empty picture. The new pixels are uninitialised.
        block_.reset();
        pixels_ = nullptr;
        width_ = 0;
        height_ = 0;
        allocatedBytes_ = 0;
        block_ = std::make_unique_for_overwrite<std::uint8_t[]>(needed);
        allocatedBytes_ = static_cast<std::uint32_t>(needed);
    }
    if (!block_) {
        allocatedBytes_ = 0;
        return false;
    }
    pixels_ = reinterpret_cast<std::uint32_t*>(block_.get() + kPictureHeaderBytes);
    return true;
}

bool Picture::setSize(std::int32_t width, std::int32_t height, bool force) {
    if (!allocatePixels(width, height, force)) {
        return false;
    }
    width_ = width;
    height_ = height;
    origin_ = {};
    resetClip();
    return true;
}

std::int32_t Picture::frameWidth() const {
    if (frameLayout_ == kFramesStacked) {
        return width_;
    }
    // A frame count of 0 is treated as 1, and a remainder is dropped: 100 pixels in 3 frames give
    // 33 each.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(width_) / std::max<std::uint32_t>(frameCount_, 1));
}

std::int32_t Picture::frameHeight() const {
    if (frameLayout_ != kFramesStacked) {
        return height_;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(height_) / std::max<std::uint32_t>(frameCount_, 1));
}

void Picture::setOrigin(PicturePoint origin) {
    if (!clipActive_) {
        origin_ = origin;
        return;
    }
    // Drawing point = pixel - origin: moving the clip by the change keeps it on the same pixels.
    const std::int64_t dx = std::int64_t(origin_.x) - origin.x;
    // Moving the origin from 0 to 10 turns a clip edge at 20 into 10, which is still pixel 20.
    const std::int64_t dy = std::int64_t(origin_.y) - origin.y;
    const PictureRect moved{saturate(clip_.x0 + dx), saturate(clip_.y0 + dy), saturate(clip_.x1 + dx),
                            saturate(clip_.y1 + dy)};
    // Must precede setClip(), which limits the rectangle by the area under the current origin.
    origin_ = origin;
    setClip(moved);
}

// The whole picture in drawing coordinates: width 100 with origin 10 runs from -10 to 90.
PictureRect Picture::area() const {
    return {saturate(-std::int64_t(origin_.x)), saturate(-std::int64_t(origin_.y)),
            saturate(std::int64_t(width_) - origin_.x), saturate(std::int64_t(height_) - origin_.y)};
}

// An active clip never reaches below drawing coordinate 0, even where area() does. If nothing is
// left the clip is empty but still active, which blocks drawing instead of lifting the limit.
void Picture::setClip(const PictureRect& rect) {
    clipActive_ = 1;
    PictureRect limit = area();
    if (limit.isEmpty() || limit.x1 <= 0 || limit.y1 <= 0) {
        clip_ = {};
        return;
    }
    limit.x0 = std::max(limit.x0, 0);
    limit.y0 = std::max(limit.y0, 0);
    clip_ = Geometry::intersect(rect, limit);
}

void Picture::resetClip() {
    clipActive_ = 0;
    clip_ = {0, 0, width_, height_};
}

PictureRect Picture::effectiveClip() const {
    return clipActive_ ? clip_ : area();
}

void Picture::flipVertically() {
    if (pixels_ == nullptr) {
        return;
    }
    const std::size_t rowPixels = static_cast<std::size_t>(width_);
    // With an odd height the indices meet at the middle row, which stays in place.
    for (std::int32_t top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
        std::uint32_t* topRow = pixels_ + static_cast<std::size_t>(top) * rowPixels;
        std::uint32_t* bottomRow = pixels_ + static_cast<std::size_t>(bottom) * rowPixels;
        std::swap_ranges(topRow, topRow + rowPixels, bottomRow);
    }
}

} // namespace OV::UIA
