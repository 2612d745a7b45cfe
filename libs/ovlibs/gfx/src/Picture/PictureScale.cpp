/*
 * Resamples 32-bit pixels by nearest or linear interpolation, and builds scaled copies of pictures
 * with it. The constructor works out, for each axis, which source pixels every destination index
 * draws on and with what weight; resize then only follows these tables, so one object can serve
 * many images of the same sizes. Linear resizing orders its two passes by whether the height grows
 * or shrinks. It keeps rows in a buffer shared by all calls on the object, so two linear resizes
 * must not run on it at once.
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

// The first destination positions can fall left of source pixel 0 when enlarging, giving a
// negative numerator. Rounding down keeps the remainder, and so the weight, from going negative.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

// For linear, second is the neighbour after first and weight its share in 256ths. Enlarging 2 to 4
// gives the pairs 0/0, 0/1, 0/1 and 1/1 with weights 192, 64, 192 and 64; at the ends both indices
// are clamped to the same pixel, so the weight has no effect there.
ResizeWork::Axis ResizeWork::buildAxis(std::int32_t sourceSize, std::int32_t destinationSize,
                                       ResizeInterpolation interpolation) {
    Axis axis;
    // Empty tables are the sign by which resize knows that there is nothing to do.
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
            // Enlarging 2 to 4 yields 0, 0, 1, 1, and shrinking 5 to 2 yields 1 and 3.
            const std::int64_t index = (2 * std::int64_t(i) + 1) * sourceSize / denominator;
            axis.first[i] = static_cast<std::int32_t>(std::min(index, last));
        }
        return axis;
    }
    axis.second.resize(count);
    axis.weight.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t numerator = (2 * std::int64_t(i) + 1) * sourceSize - destinationSize;
        std::int64_t index = floorDiv(numerator, denominator);
        const std::int64_t remainder = numerator - index * denominator;
        std::int64_t weight = (remainder * 256 + denominator / 2) / denominator;
        // Rounding can reach a full 256, for example with a remainder of 1999 out of 2000. That is
        // the next pixel with weight 0, and carrying it over keeps weights within 0 to 255.
        if (weight == 256) {
            ++index;
            weight = 0;
        }
        axis.first[i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(index, 0, last));
        axis.second[i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(index + 1, 0, last));
        axis.weight[i] = static_cast<std::uint32_t>(weight);
    }
    return axis;
}

// Negative sizes become 0. The axis tables are built from the size members, which must therefore
// be declared before them in the class.
ResizeWork::ResizeWork(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t destinationWidth,
                       std::int32_t destinationHeight, ResizeInterpolation interpolation)
    : m_sourceWidth(std::max(sourceWidth, 0)), m_sourceHeight(std::max(sourceHeight, 0)),
      m_destinationWidth(std::max(destinationWidth, 0)), m_destinationHeight(std::max(destinationHeight, 0)),
      m_interpolation(interpolation), m_columns(buildAxis(m_sourceWidth, m_destinationWidth, interpolation)),
      m_rows(buildAxis(m_sourceHeight, m_destinationHeight, interpolation)) {
    if (interpolation == ResizeInterpolation::Linear && !m_columns.first.empty() && !m_rows.first.empty()) {
        // Two interpolated rows, or one weighed source row when shrinking.
        m_work.resize(m_destinationHeight <= m_sourceHeight ? static_cast<std::size_t>(m_sourceWidth)
                                                            : 2 * static_cast<std::size_t>(m_destinationWidth));
    }
}

// Both arrays are tightly packed rows of the sizes given to the constructor. They must not
// overlap, because source rows are still read after destination rows have been written.
void ResizeWork::resize(const std::uint32_t* source, std::uint32_t* destination) {
    if (m_columns.first.empty() || m_rows.first.empty() || source == nullptr || destination == nullptr) {
        return;
    }
    if (m_interpolation == ResizeInterpolation::Nearest) {
        resizeNearest(source, destination);
    } else {
        resizeLinear(source, destination);
    }
}

void ResizeWork::resizeNearest(const std::uint32_t* source, std::uint32_t* destination) const {
    const auto width = static_cast<std::size_t>(m_destinationWidth);
    const auto sourceStride = static_cast<std::size_t>(m_sourceWidth);
    const std::int32_t* columns = m_columns.first.data();
    for (std::size_t y = 0; y < m_rows.first.size(); ++y) {
        std::uint32_t* out = destination + y * width;
        // When enlarging, neighbouring rows often share a source row, and the finished row above
        // is copied instead of gathered again.
        if (y > 0 && m_rows.first[y] == m_rows.first[y - 1]) {
            std::memcpy(out, out - width, width * sizeof(std::uint32_t));
            continue;
        }
        Kernels::gatherRun(out, source + static_cast<std::size_t>(m_rows.first[y]) * sourceStride, columns, width);
    }
}

// Returns a source row already interpolated to the destination width, from one of two slots filled
// in turn. Rows are requested in ascending order, so a miss for the lower row replaces the older
// slot and the upper row's pointer stays valid.
const std::uint32_t* ResizeWork::columnsOfRow(const std::uint32_t* source, std::int32_t row) {
    const auto width = static_cast<std::size_t>(m_destinationWidth);
    for (int slot = 0; slot < 2; ++slot) {
        if (m_cachedRows[slot] == row) {
            return m_work.data() + static_cast<std::size_t>(slot) * width;
        }
    }
    const int slot = m_nextSlot;
    m_nextSlot ^= 1;
    m_cachedRows[slot] = row;
    std::uint32_t* out = m_work.data() + static_cast<std::size_t>(slot) * width;
    const std::uint32_t* in = source + static_cast<std::size_t>(row) * static_cast<std::size_t>(m_sourceWidth);
    Kernels::lerpGatherRun(out, in, m_columns.first.data(), m_columns.second.data(), m_columns.weight.data(), width);
    return out;
}

void ResizeWork::resizeLinear(const std::uint32_t* source, std::uint32_t* destination) {
    const auto width = static_cast<std::size_t>(m_destinationWidth);
    const auto sourceStride = static_cast<std::size_t>(m_sourceWidth);
    // This condition must match the one in the constructor, which sizes m_work for one source row
    // here and for two destination rows below.
    if (m_destinationHeight <= m_sourceHeight) {
        // Each destination row needs its own pair of source rows: weigh the pair first, over the source width, then
        // interpolate along the columns.
        for (std::size_t y = 0; y < m_rows.first.size(); ++y) {
            const std::uint32_t* upper = source + static_cast<std::size_t>(m_rows.first[y]) * sourceStride;
            const std::uint32_t* lower = source + static_cast<std::size_t>(m_rows.second[y]) * sourceStride;
            const std::uint32_t* row = upper;
            // With weight 0, or both indices clamped to the last row, the source row is used in
            // place and m_work is not touched.
            if (m_rows.weight[y] != 0 && upper != lower) {
                Kernels::lerpRun(m_work.data(), upper, lower, m_rows.weight[y], sourceStride);
                row = m_work.data();
            }
            Kernels::lerpGatherRun(destination + y * width, row, m_columns.first.data(), m_columns.second.data(),
                                   m_columns.weight.data(), width);
        }
        return;
    }
    // Source rows serve several destination rows: interpolate each along the columns once, then weigh the pair.
    m_cachedRows[0] = m_cachedRows[1] = -1;
    for (std::size_t y = 0; y < m_rows.first.size(); ++y) {
        std::uint32_t* out = destination + y * width;
        const std::uint32_t w = m_rows.weight[y];
        const std::uint32_t* upper = columnsOfRow(source, m_rows.first[y]);
        // The lower row contributes nothing here, so it is not interpolated at all.
        if (w == 0 || m_rows.first[y] == m_rows.second[y]) {
            std::memcpy(out, upper, width * sizeof(std::uint32_t));
            continue;
        }
        const std::uint32_t* lower = columnsOfRow(source, m_rows.second[y]);
        Kernels::lerpRun(out, upper, lower, w, width);
    }
}

// Scales the whole pixel area and the fixed borders by one factor, while the frame count stays as
// it is. The result is never null; sizes that cannot be used give an empty picture.
std::unique_ptr<Picture> Picture::scaled(float factor, bool nearest) const {
    auto result = std::make_unique<Picture>();
    result->m_kind = m_kind;
    result->m_frameLayout = m_frameLayout;
    result->m_frameCount = m_frameCount;
    result->m_fixedFlags = m_fixedFlags;

    // lroundf rounds halves away from zero; sizes that are not finite or do not fit give an empty picture.
    auto scale = [factor](std::int32_t value, std::int32_t& out) {
        const float product = static_cast<float>(value) * factor;
        // 2147483520 is the largest float below 2^31; the next one no longer fits the 32-bit
        // result. The finite test also catches 0 times infinity, which is NaN.
        if (!std::isfinite(product) || std::fabs(product) >= 2147483520.0f) {
            return false;
        }
        out = static_cast<std::int32_t>(std::lroundf(product));
        return true;
    };
    std::int32_t newWidth = 0;
    std::int32_t newHeight = 0;
    if (!scale(m_width, newWidth) || !scale(m_height, newHeight) || !result->setSize(newWidth, newHeight, true)) {
        result->setSize(0, 0, true);
        return result;
    }
    std::int32_t border = 0;
    // A border that cannot be scaled falls back to 0 instead of failing the copy. At factor 1.5 a
    // border of 5 becomes 7.5 and rounds to 8.
    result->setFixedTop(scale(m_fixedTop, border) ? border : 0);
    result->setFixedBottom(scale(m_fixedBottom, border) ? border : 0);
    result->setFixedLeft(scale(m_fixedLeft, border) ? border : 0);
    result->setFixedRight(scale(m_fixedRight, border) ? border : 0);

    ResizeWork work(m_width, m_height, newWidth, newHeight,
                    nearest ? ResizeInterpolation::Nearest : ResizeInterpolation::Linear);
    // If either picture has a zero dimension, the axis tables are empty and this call returns
    // without touching any pixels.
    work.resize(m_pixels, result->m_pixels);
    return result;
}

} // namespace OV::UIA
