#pragma once

// Resizing of 32-bit pixels by nearest neighbour or by linear interpolation with edge replication, all four
// channels alike (alpha included). Picture::scaled uses it; a ResizeWork lives for one scaling.
//
// Pixel centres are mapped onto each other: destination column x samples source position
// (x + 0.5) * sourceWidth / destinationWidth - 0.5. Nearest takes the pixel that holds that position's centre;
// linear weighs the two neighbours in 1/256 steps, and positions beyond the first or last pixel repeat it.

#include <cstdint>
#include <vector>

namespace OV::UIA {

enum class ResizeInterpolation { Nearest, Linear };

class ResizeWork {
public:
    // Builds the column and row tables for sourceWidth x sourceHeight -> destinationWidth x destinationHeight.
    // Sizes are at least 0; an empty source or destination makes resize do nothing.
    ResizeWork(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t destinationWidth,
               std::int32_t destinationHeight, ResizeInterpolation interpolation);

    // Rows are back to back (stride = width pixels) in both blocks; they must not overlap.
    void resize(const std::uint32_t* source, std::uint32_t* destination);

    static constexpr int kChannels = 4;

private:
    struct Axis {
        std::vector<std::int32_t> first;   // first source index of each destination index
        std::vector<std::int32_t> second;  // its neighbour (linear only), limited to the last source index
        std::vector<std::uint32_t> weight; // weight of the neighbour, 0..255 of 256 (linear only)
    };
    static Axis buildAxis(std::int32_t sourceSize, std::int32_t destinationSize, ResizeInterpolation interpolation);
    void resizeNearest(const std::uint32_t* source, std::uint32_t* destination) const;
    void resizeLinear(const std::uint32_t* source, std::uint32_t* destination);
    // The source row interpolated along the columns, from a two-row cache.
    const std::uint32_t* columnsOfRow(const std::uint32_t* source, std::int32_t row);

    std::int32_t m_sourceWidth;
    std::int32_t m_sourceHeight;
    std::int32_t m_destinationWidth;
    std::int32_t m_destinationHeight;
    ResizeInterpolation m_interpolation;
    Axis m_columns;
    Axis m_rows;
    std::vector<std::uint32_t> m_work;       // interpolated or weighed rows
    std::int32_t m_cachedRows[2] = {-1, -1}; // source row held by each half of m_work
    std::int32_t m_nextSlot = 0;
};

} // namespace OV::UIA
