/*
 * Serialises a Picture into the bytes of a complete image file, held in memory. The PNG path lays
 * out the rows, compresses them as one zlib stream and wraps the result in framed chunks; the TGA
 * path writes a fixed header and then the pixels uncompressed. Both take apart the same 0xAARRGGBB
 * words but store the channels in different orders.
 */
#include "PictureEncoder.h"

#include <zlib.h>

#include <stdexcept>
#include <string>

namespace OV::ResGen {

namespace {

void putU32BigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(std::uint8_t(value >> 24));
    out.push_back(std::uint8_t(value >> 16));
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

// The length counts the data alone, while the checksum covers the type and the data. The start of
// the type is kept as an index because the inserts may reallocate out, which would leave a pointer
// dangling.
void putChunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
    putU32BigEndian(out, std::uint32_t(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeAt, uInt(4 + data.size()));
    putU32BigEndian(out, std::uint32_t(crc));
}

} // namespace

std::vector<std::uint8_t> encodePng(const Picture& picture) {
    std::vector<std::uint8_t> raw;
    raw.reserve(std::size_t(picture.height) * (1 + 4 * std::size_t(picture.width)));
    for (int y = 0; y < picture.height; ++y) {
        raw.push_back(0); // filter: none
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t p = picture.at(x, y);
            // PNG stores red, green, blue, alpha: 0x80112233 becomes 11 22 33 80.
            raw.push_back(std::uint8_t(p >> 16));
            raw.push_back(std::uint8_t(p >> 8));
            raw.push_back(std::uint8_t(p));
            raw.push_back(std::uint8_t(p >> 24));
        }
    }
    // packedSize goes in as the capacity of the buffer and comes back as the bytes used, so packed
    // has to be cut to it before it becomes a chunk.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9) != Z_OK)
        throw std::runtime_error("PNG compression failed");
    packed.resize(packedSize);

    std::vector<std::uint8_t> header;
    putU32BigEndian(header, std::uint32_t(picture.width));
    putU32BigEndian(header, std::uint32_t(picture.height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, adaptive filtering, no interlace

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    return png;
}

std::vector<std::uint8_t> encodeTga(const Picture& picture) {
    if (picture.width > 0xffff || picture.height > 0xffff)
        throw std::runtime_error("TGA picture too large: " + std::to_string(picture.width) + " x " +
                                 std::to_string(picture.height));
    std::vector<std::uint8_t> tga(18, 0);
    tga[2] = 2; // uncompressed true colour
    // Sizes are stored low byte first, unlike in PNG: a width of 300 (0x012c) becomes 2c 01. The
    // two bytes per side are the reason for the limit checked above.
    tga[12] = std::uint8_t(picture.width);
    tga[13] = std::uint8_t(picture.width >> 8);
    tga[14] = std::uint8_t(picture.height);
    tga[15] = std::uint8_t(picture.height >> 8);
    tga[16] = 32;
    tga[17] = 0x20 | 8; // top row first, 8 alpha bits
    tga.reserve(tga.size() + picture.pixels.size() * 4);
    for (std::uint32_t p : picture.pixels) {
        tga.push_back(std::uint8_t(p));       // blue
        tga.push_back(std::uint8_t(p >> 8));  // green
        tga.push_back(std::uint8_t(p >> 16)); // red
        tga.push_back(std::uint8_t(p >> 24)); // alpha
    }
    return tga;
}

} // namespace OV::ResGen
