#include "OV/QHL2/DisplayPacking.h"

#include <cstring>

namespace OV::QHL2 {

namespace {

void putBigEndian16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}

// Whether any pixel of the region differs between the two pictures (same size, region inside both).
bool regionDiffers(const UIA::Picture& picture, const UIA::Picture& previous, const Rect& rect) {
    if (picture.width() != previous.width() || picture.height() != previous.height() || !picture.pixels() ||
        !previous.pixels())
        return false;
    const int64_t px = int64_t(rect.x0) + picture.origin().x;
    const int64_t py = int64_t(rect.y0) + picture.origin().y;
    if (px < 0 || py < 0 || px + rect.width() > picture.width() || py + rect.height() > picture.height())
        return false;
    const std::size_t stride = std::size_t(picture.width());
    for (int64_t y = py; y < py + rect.height(); ++y) {
        const std::size_t at = std::size_t(y) * stride + std::size_t(px);
        if (std::memcmp(picture.pixels() + at, previous.pixels() + at, std::size_t(rect.width()) * 4) != 0)
            return true;
    }
    return false;
}

} // namespace

std::size_t buildColourFrame(std::span<uint8_t> frame, uint32_t screen, uint32_t pixelFormat,
                             const UIA::Picture& picture, const Rect& rect, const UIA::Picture* previous) {
    if (rect.isEmpty() || frame.size() < ColourFrame::kReserve + ColourFrame::kHeaderSize)
        return 0;
    uint8_t* block = frame.data();
    block[ColourFrame::kMarkerOffset] = ColourFrame::kMarker;
    block[ColourFrame::kMarkerOffset + 1] = 0x00;
    block[ColourFrame::kScreenOffset] = static_cast<uint8_t>(screen);
    block[ColourFrame::kFormatOffset] = static_cast<uint8_t>(pixelFormat);
    std::memset(block + ColourFrame::kReservedOffset, 0, 4);
    putBigEndian16(block + ColourFrame::kXOffset, uint32_t(rect.x0));
    putBigEndian16(block + ColourFrame::kYOffset, uint32_t(rect.y0));
    putBigEndian16(block + ColourFrame::kWidthOffset, uint32_t(rect.width()));
    putBigEndian16(block + ColourFrame::kHeightOffset, uint32_t(rect.height()));

    const std::size_t capacity = frame.size() - ColourFrame::kReserve;
    uint8_t* cursor = block + ColourFrame::kHeaderSize;
    auto encode = [&](const UIA::Picture* against) {
        return PixelEncoder::encodeRegion(picture, rect.x0, rect.y0, rect.width(), rect.height(), pixelFormat, cursor,
                                          capacity, against);
    };
    if (!encode(previous) && !(previous && regionDiffers(picture, *previous, rect) && encode(nullptr)))
        return 0;
    cursor[0] = ColourFrame::kClosing;
    cursor[1] = 0x00;
    cursor[2] = static_cast<uint8_t>(screen);
    cursor[3] = 0x00;
    cursor += ColourFrame::kClosingSize;
    return std::size_t(cursor - block);
}

} // namespace OV::QHL2
