#pragma once

// The two 480 x 272 colour screens of a unit as they put together the colour frames they receive in the run-encoded
// 16-bit format (code 96, RGB565 high byte first, in pixel pairs), so that a test can look at what the screens
// show rather than at the bytes that were sent.

#include "OV/QHL2/DisplayPacking.h"
#include "OV/UIA/Picture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace OV::QHL2::Testing {

// The RGB565 values of a picture's pixels, row by row: what a screen of format 96 can show of it.
inline std::vector<uint16_t> rgb565Of(const UIA::Picture& picture) {
    std::vector<uint16_t> out;
    out.reserve(std::size_t(picture.width()) * std::size_t(picture.height()));
    for (int64_t i = 0; i < int64_t(picture.width()) * picture.height(); ++i) {
        const uint32_t p = picture.pixels()[i];
        out.push_back(uint16_t(((p >> 19) & 0x1F) << 11 | ((p >> 10) & 0x3F) << 5 | ((p >> 3) & 0x1F)));
    }
    return out;
}

class ColourScreenFrames {
public:
    static constexpr int32_t kWidth = 480;
    static constexpr int32_t kHeight = 272;
    static constexpr std::size_t kScreens = 2;
    static constexpr uint8_t kRunFormat = 96;

    ColourScreenFrames() {
        for (auto& screen : m_screens)
            screen.assign(std::size_t(kWidth) * kHeight, 0);
    }

    // Applies one colour frame, from its marker to its closing word and nothing behind it. False, and the screens
    // unchanged, when the frame is not a whole run-encoded frame of format 96 for screen 0 or 1 whose region of
    // whole pixel pairs lies inside the screen, or when its runs do not cover that region exactly.
    bool apply(std::span<const uint8_t> frame) {
        using F = ColourFrame;
        if (frame.size() < F::kHeaderSize + 4 + F::kClosingSize || frame[F::kMarkerOffset] != F::kMarker ||
            frame[F::kFormatOffset] != kRunFormat || frame[F::kScreenOffset] >= kScreens)
            return false;
        const uint8_t screen = frame[F::kScreenOffset];
        const auto be16 = [&](std::size_t at) { return int32_t(frame[at]) << 8 | frame[at + 1]; };
        const int32_t x = be16(F::kXOffset), y = be16(F::kYOffset);
        const int32_t width = be16(F::kWidthOffset), height = be16(F::kHeightOffset);
        if (width <= 0 || height <= 0 || width % 2 != 0 || x % 2 != 0 || x + width > kWidth || y + height > kHeight)
            return false;
        const std::size_t closing = frame.size() - F::kClosingSize;
        if (frame[closing] != F::kClosing || frame[closing + 2] != screen)
            return false;

        std::vector<uint16_t> shown = m_screens[screen];
        const int64_t units = int64_t(width) * height / 2;
        int64_t unit = 0;
        const auto put = [&](std::size_t at) {
            const int64_t px = x + unit * 2 % width, py = y + unit * 2 / width;
            const std::size_t to = std::size_t(py * kWidth + px);
            shown[to] = uint16_t(frame[at] << 8 | frame[at + 1]);
            shown[to + 1] = uint16_t(frame[at + 2] << 8 | frame[at + 3]);
            ++unit;
        };
        std::size_t at = F::kHeaderSize;
        while (at + 4 <= closing) {
            const uint8_t command = frame[at];
            const uint32_t count = uint32_t(frame[at + 1]) << 16 | uint32_t(frame[at + 2]) << 8 | frame[at + 3];
            at += 4;
            if (command == 0x03) {
                if (unit != units || at != closing)
                    return false;
                m_screens[screen] = std::move(shown);
                return true;
            }
            if (unit + count > units)
                return false;
            if (command == 0x00) { // count literal pairs
                if (at + 4 * std::size_t(count) > closing)
                    return false;
                for (uint32_t i = 0; i < count; ++i, at += 4)
                    put(at);
            } else if (command == 0x01) { // one pair, count times
                if (at + 4 > closing)
                    return false;
                for (uint32_t i = 0; i < count; ++i)
                    put(at);
                at += 4;
            } else if (command == 0x02) { // count pairs left as they were
                unit += count;
            } else {
                return false;
            }
        }
        return false; // no end command
    }

    // The screen and the region (right and bottom exclusive) a frame that apply() took draws on, from its header.
    struct Drawn {
        unsigned screen = 0;
        Rect rectangle;
    };
    static Drawn drawnBy(std::span<const uint8_t> frame) {
        using F = ColourFrame;
        const auto be16 = [&](std::size_t at) { return int32_t(frame[at]) << 8 | frame[at + 1]; };
        const int32_t x = be16(F::kXOffset), y = be16(F::kYOffset);
        return {frame[F::kScreenOffset], {x, y, x + be16(F::kWidthOffset), y + be16(F::kHeightOffset)}};
    }

    // The screen's RGB565 values, row by row.
    const std::vector<uint16_t>& screen(std::size_t index) const { return m_screens[index]; }

    // An opaque picture pixel of an RGB565 value, each channel widened from its bits (the top bits repeated below
    // them).
    static constexpr uint32_t pixelOf(uint16_t value) {
        const auto widen = [](uint32_t bits, int count) { return bits << (8 - count) | bits >> (2 * count - 8); };
        return 0xFF000000u | widen(uint32_t(value) >> 11, 5) << 16 | widen((uint32_t(value) >> 5) & 0x3F, 6) << 8 |
               widen(uint32_t(value) & 0x1F, 5);
    }

    // The screen as an opaque picture.
    std::unique_ptr<UIA::Picture> picture(std::size_t index) const {
        auto picture = std::make_unique<UIA::Picture>();
        if (!picture->setSize(kWidth, kHeight, true))
            return nullptr;
        for (std::size_t i = 0; i < m_screens[index].size(); ++i)
            picture->pixels()[i] = pixelOf(m_screens[index][i]);
        return picture;
    }

private:
    std::array<std::vector<uint16_t>, kScreens> m_screens;
};

} // namespace OV::QHL2::Testing
