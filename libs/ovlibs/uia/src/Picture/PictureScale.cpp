/*
 * Resizes 32-bit pixel images by nearest pixel or linear interpolation. ResizeWork computes one
 * table per axis up front, giving the source indices and blend weight for each destination index,
 * and resize() then only follows these tables. Linear work blends rows before columns when the
 * height shrinks or stays, and columns before rows when it grows, which keeps repeated work low.
 * Picture::scaled() applies this to a whole picture and scales its fixed borders along with it.
 */
#include "OV/UIA/PictureScale.h"

#include "OV/UIA/Picture.h"

#include "PixelKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace OV::UIA {

namespace {

// Division in C++ truncates towards zero, so -2 / 8 gives 0 where -1 is needed. Negative positions
// occur at the start of an axis that is being enlarged.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

// A size of zero or less yields empty tables, which resize() takes as the sign that there is
// nothing to do. For Nearest only first is filled; second and weight stay empty and must not be
// read.
ResizeWork::Axis ResizeWork::buildAxis(std::int32_t sourceSize, std::int32_t destinationSize,
                                       ResizeInterpolation interpolation) {
    Axis axis;
    if (sourceSize <= 0 || destinationSize <= 0) {
        return axis;
    }
    const auto count = static_cast<std::size_t>(destinationSize);
    axis.first.resize(count);
    const std::int64_t last = sourceSize - 1;
    // Position of destination index i in source pixels, times 2 * destinationSize: (2i + 1) * source - destination
    // (for the centre mapping (i + 0.5) * s / d - 0.5), or (2i + 1) * source for the nearest centre.
    const std::int64_t denominator = 2 * std::int64_t(destinationSize);
    if (interpolation == ResizeInterpolation::Nearest) {
        for (std::size_t i = 0; i < count; ++i) {
            // Shrinking 4 pixels to 2 gives 1 * 4 / 4 = 1 and 3 * 4 / 4 = 3, so source pixels 1
            // and 3 are taken.
            const std::int64_t index = (2 * std::int64_t(i) + 1) * sourceSize / denominator;
            axis.first[i] = static_cast<std::int32_t>(std::min(index, last));
        }
        return axis;
    }
    axis.second.resize(count);
    axis.weight.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Enlarging 2 pixels to 4 has denominator 8. For i = 1 the numerator is 3 * 2 - 4 = 2, so
        // index 0, remainder 2 and weight (512 + 4) / 8 = 64: a quarter of pixel 1 mixed into
        // pixel 0. For i = 0 it is -2, giving index -1 and weight 192.
        const std::int64_t numerator = (2 * std::int64_t(i) + 1) * sourceSize - destinationSize;
        std::int64_t index = floorDiv(numerator, denominator);
        const std::int64_t remainder = numerator - index * denominator;
        std::int64_t weight = (remainder * 256 + denominator / 2) / denominator;
        // Rounding can reach a full 256 when the denominator is 512 or more. That equals the next
        // pixel with weight 0, and it keeps weights within 0 to 255.
        if (weight == 256) {
            ++index;
            weight = 0;
        }
        // Beyond either edge both indices clamp to the same pixel, so the weight no longer matters
        // and the edge colour is repeated.
        axis.first[i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(index, 0, last));
        axis.second[i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(index + 1, 0, last));
        axis.weight[i] = static_cast<std::uint32_t>(weight);
    }
    return axis;
}

ResizeWork::ResizeWork(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t destinationWidth,
                       std::int32_t destinationHeight, ResizeInterpolation interpolation)
    : sourceWidth_(std::max(sourceWidth, 0)), sourceHeight_(std::max(sourceHeight, 0)),
      destinationWidth_(std::max(destinationWidth, 0)), destinationHeight_(std::max(destinationHeight, 0)),
      interpolation_(interpolation), columns_(buildAxis(sourceWidth_, destinationWidth_, interpolation)),
      rows_(buildAxis(sourceHeight_, destinationHeight_, interpolation)) {
    // Nearest copies straight from the source and needs no work buffer.
    if (interpolation == ResizeInterpolation::Linear && !columns_.first.empty() && !rows_.first.empty()) {
        // Two interpolated rows, or one weighed source row when shrinking.
        work_.resize(destinationHeight_ <= sourceHeight_ ? static_cast<std::size_t>(sourceWidth_)
                                                         : 2 * static_cast<std::size_t>(destinationWidth_));
    }
}

// Both buffers are read and written as tightly packed rows of the sizes given to the constructor.
// With an empty axis or a null pointer the destination is left untouched. Linear resizing writes
// to the object's own buffer and row cache, so one object must not run in two threads at once.
void ResizeWork::resize(const std::uint32_t* source, std::uint32_t* destination) {
    if (columns_.first.empty() || rows_.first.empty() || source == nullptr || destination == nullptr) {
        return;
    }
    if (interpolation_ == ResizeInterpolation::Nearest) {
        resizeNearest(source, destination);
    } else {
        resizeLinear(source, destination);
    }
}

void ResizeWork::resizeNearest(const std::uint32_t* source, std::uint32_t* destination) const {
    const auto width = static_cast<std::size_t>(destinationWidth_);
    const auto sourceStride = static_cast<std::size_t>(sourceWidth_);
    const std::int32_t* columns = columns_.first.data();
    for (std::size_t y = 0; y < rows_.first.size(); ++y) {
        std::uint32_t* out = destination + y * width;
        // When enlarging, neighbouring rows often come from the same source row; the finished
        // output row is copied instead of gathered again.
        if (y > 0 && rows_.first[y] == rows_.first[y - 1]) {
            std::memcpy(out, out - width, width * sizeof(std::uint32_t));
            continue;
        }
        Kernels::gatherRun(out, source + static_cast<std::size_t>(rows_.first[y]) * sourceStride, columns, width);
    }
}

// Returns a source row already interpolated to the destination width, from a cache of two slots
// filled in turn. Going from pair (0, 1) to (1, 2), row 1 is found and row 2 replaces row 0. This
// relies on rows being requested in ascending order, so that loading the lower row does not
// overwrite the upper one. Rows are known by number only, which is why resizeLinear() clears the
// cache first: a later call may pass another source.
const std::uint32_t* ResizeWork::columnsOfRow(const std::uint32_t* source, std::int32_t row) {
    const auto width = static_cast<std::size_t>(destinationWidth_);
    for (int slot = 0; slot < 2; ++slot) {
        if (cachedRows_[slot] == row) {
            return work_.data() + static_cast<std::size_t>(slot) * width;
        }
    }
    const int slot = nextSlot_;
    nextSlot_ ^= 1;
    cachedRows_[slot] = row;
    std::uint32_t* out = work_.data() + static_cast<std::size_t>(slot) * width;
    const std::uint32_t* in = source + static_cast<std::size_t>(row) * static_cast<std::size_t>(sourceWidth_);
    Kernels::lerpGatherRun(out, in, columns_.first.data(), columns_.second.data(), columns_.weight.data(), width);
    return out;
}

void ResizeWork::resizeLinear(const std::uint32_t* source, std::uint32_t* destination) {
    const auto width = static_cast<std::size_t>(destinationWidth_);
    const auto sourceStride = static_cast<std::size_t>(sourceWidth_);
    if (destinationHeight_ <= sourceHeight_) {
        // Each destination row needs its own pair of source rows: weigh the pair first, over the source width, then
        // interpolate along the columns.
        for (std::size_t y = 0; y < rows_.first.size(); ++y) {
            const std::uint32_t* upper = source + static_cast<std::size_t>(rows_.first[y]) * sourceStride;
            const std::uint32_t* lower = source + static_cast<std::size_t>(rows_.second[y]) * sourceStride;
            const std::uint32_t* row = upper;
            // With weight 0, or at a clamped edge, the source row is used directly and the blend
            // is saved.
            if (rows_.weight[y] != 0 && upper != lower) {
                Kernels::lerpRun(work_.data(), upper, lower, rows_.weight[y], sourceStride);
                row = work_.data();
            }
            Kernels::lerpGatherRun(destination + y * width, row, columns_.first.data(), columns_.second.data(),
                                   columns_.weight.data(), width);
        }
        return;
    }
    // Source rows serve several destination rows: interpolate each along the columns once, then weigh the pair.
    cachedRows_[0] = cachedRows_[1] = -1;
    for (std::size_t y = 0; y < rows_.first.size(); ++y) {
        std::uint32_t* out = destination + y * width;
        const std::uint32_t w = rows_.weight[y];
        const std::uint32_t* upper = columnsOfRow(source, rows_.first[y]);
        // The lower row would contribute nothing, so it is not even interpolated.
        if (w == 0 || rows_.first[y] == rows_.second[y]) {
            std::memcpy(out, upper, width * sizeof(std::uint32_t));
            continue;
        }
        const std::uint32_t* lower = columnsOfRow(source, rows_.second[y]);
        Kernels::lerpRun(out, upper, lower, w, width);
    }
}

// Returns a new picture and never null; a failed scaling shows as size 0 by 0. Kind, frame
// settings and fixed flags are copied in both cases, while the fixed border sizes are set only on
// success. The source's origin and clip play no part.
std::unique_ptr<Picture> Picture::scaled(float factor, bool nearest) const {
    auto result = std::make_unique<Picture>();
    result->kind_ = kind_;
    result->frameLayout_ = frameLayout_;
    result->frameCount_ = frameCount_;
    result->fixedFlags_ = fixedFlags_;

    // lroundf rounds halves away from zero; sizes that are not finite or do not fit give an empty picture.
    auto scale = [factor](std::int32_t value, std::int32_t& out) {
        const float product = static_cast<float>(value) * factor;
        // 2147483520 is the largest float below 2^31, so whatever passes fits a 32-bit integer
        // after rounding.
        if (!std::isfinite(product) || std::fabs(product) >= 2147483520.0f) {
            return false;
        }
        out = static_cast<std::int32_t>(std::lroundf(product));
        return true;
    };
    std::int32_t newWidth = 0;
    std::int32_t newHeight = 0;
    // A negative factor ends here too, because setSize() refuses negative dimensions.
    if (!scale(width_, newWidth) || !scale(height_, newHeight) || !result->setSize(newWidth, newHeight, true)) {
        result->setSize(0, 0, true);
        return result;
    }
    std::int32_t border = 0;
    // A border that cannot be scaled becomes 0 and does not fail the whole picture. For example, a
    // border of 5 at factor 0.5 gives 2.5 and is rounded to 3.
    result->setFixedTop(scale(fixedTop_, border) ? border : 0);
    result->setFixedBottom(scale(fixedBottom_, border) ? border : 0);
    result->setFixedLeft(scale(fixedLeft_, border) ? border : 0);
    result->setFixedRight(scale(fixedRight_, border) ? border : 0);

    ResizeWork work(width_, height_, newWidth, newHeight,
                    nearest ? ResizeInterpolation::Nearest : ResizeInterpolation::Linear);
    // If either picture has a zero dimension, the axis tables are empty and this returns without
    // touching pixels.
    work.resize(pixels_, result->pixels_);
    return result;
}

} // namespace OV::UIA
