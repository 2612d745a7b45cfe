// Part masks: which of the nine parts of each frame are fully transparent, so that the nine-part drawing can skip
// them.

#include "OV/UIA/Picture.h"

#include <algorithm>
#include <array>

namespace OV::UIA {

void Picture::computePartMasks() {
    m_partMasks.clear();
    if (m_pixels == nullptr || m_width == 0 || m_height == 0 || m_fixedFlags == 0 || m_kind == kPictureOpaque) {
        return;
    }
    const std::int32_t fw = frameWidth();
    const std::int32_t fh = frameHeight();
    const bool columnsFixed = (m_fixedFlags & kFixedLeftRight) != 0;
    const bool rowsFixed = (m_fixedFlags & kFixedTopBottom) != 0;
    const std::int64_t left = columnsFixed ? m_fixedLeft : 0;
    const std::int64_t right = columnsFixed ? m_fixedRight : 0;
    const std::int64_t top = rowsFixed ? m_fixedTop : 0;
    const std::int64_t bottom = rowsFixed ? m_fixedBottom : 0;
    if (fw - left - right <= 0 || fh - top - bottom <= 0) {
        return;
    }
    const std::uint32_t frames = std::max<std::uint32_t>(m_frameCount, 1);
    m_partMasks.assign(frames, kAllParts);

    // Column ranges of the left, middle and right parts and row ranges of the three groups, kept inside the frame
    // (a negative border gives an empty part, never a column outside the frame).
    auto limit = [](std::int64_t value, std::int32_t size) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, size));
    };
    const std::array<std::int32_t, 4> columnEdges{0, limit(left, fw), limit(fw - right, fw), fw};
    const std::array<std::int32_t, 4> rowEdges{0, limit(top, fh), limit(fh - bottom, fh), fh};
    const std::size_t stride = static_cast<std::size_t>(m_width);

    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        const std::size_t frameX = m_frameLayout == kFramesStacked ? 0 : std::size_t(frame) * std::size_t(fw);
        const std::size_t frameY = m_frameLayout == kFramesStacked ? std::size_t(frame) * std::size_t(fh) : 0;
        std::int32_t mask = kAllParts;
        for (int group = 0; group < 3; ++group) {
            for (std::int32_t row = rowEdges[group]; row < rowEdges[group + 1]; ++row) {
                const std::int32_t groupBits = (mask >> (3 * group)) & 7;
                if (groupBits == 0) {
                    break; // every part of this group has a visible pixel: skip the rest of its rows
                }
                const std::uint32_t* line = m_pixels + (frameY + std::size_t(row)) * stride + frameX;
                for (int part = 0; part < 3; ++part) {
                    const std::int32_t bit = 1 << (3 * group + part);
                    if ((mask & bit) == 0) {
                        continue;
                    }
                    for (std::int32_t column = columnEdges[part]; column < columnEdges[part + 1]; ++column) {
                        if ((line[column] >> 24) != 0) {
                            mask &= ~bit;
                            break;
                        }
                    }
                }
            }
        }
        m_partMasks[frame] = mask;
    }
}

} // namespace OV::UIA
