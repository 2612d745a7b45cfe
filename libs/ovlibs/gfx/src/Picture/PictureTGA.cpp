// TGA reading (uncompressed and run-length true colour, 16, 24 and 32 bits) and writing (uncompressed 32 bits).

#include "OV/GP/Storage.h"
#include "OV/GP/Stream.h"
#include "OV/UIA/Picture.h"

#include <array>
#include <cstring>

namespace OV::UIA {

namespace {

// Reads a TGA picture from a stream into 32-bit pixels and writes one back. Loading parses the
// header, turns away other image types and depths, skips the ID and colour map, and weighs the
// remaining data before sizing the pixel block. One converter then serves either the plain or the
// run-length reader and remembers whether it met transparency, which settles the picture's kind at
// the end. The header is read through the stream and the pixels straight from its storage, so both
// rely on one shared read position.
constexpr std::uint8_t kTrueColour = 2;
constexpr std::uint8_t kRunLengthTrueColour = 10;
constexpr std::uint8_t kTopRowFirst = 0x20;
constexpr std::int32_t kLargestTgaSide = 0xFFFF;

struct TgaHeader {
    std::uint8_t idLength = 0;
    std::uint8_t colourMapType = 0;
    std::uint8_t imageType = 0;
    std::uint16_t colourMapLength = 0;
    std::uint8_t colourMapEntryBits = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t depth = 0;
    std::uint8_t descriptor = 0;
};

// The reads follow the 18-byte file layout, so even the values that are dropped must be read to
// keep later fields in place. Failure is not reported here; the caller looks at the storage state
// afterwards.
TgaHeader readHeader(GP::Stream& stream) {
    TgaHeader header;
    header.idLength = stream.readU8();
    header.colourMapType = stream.readU8();
    header.imageType = stream.readU8();
    stream.readU16(); // first colour map entry
    header.colourMapLength = stream.readU16();
    header.colourMapEntryBits = stream.readU8();
    stream.readU16(); // x origin
    stream.readU16(); // y origin
    header.width = stream.readU16();
    header.height = stream.readU16();
    header.depth = stream.readU8();
    header.descriptor = stream.readU8();
    return header;
}

// Converts file pixels to 0xAARRGGBB and notes whether one of them is transparent.
class TgaPixels {
public:
    // Depth must be 16, 24 or 32, giving 2, 3 or 4 bytes; convert() treats any size other than 2
    // and 3 as 4.
    TgaPixels(std::uint8_t depth, bool swapped) : m_bytes(depth / 8), m_swapped(swapped) {}

    std::uint32_t bytesPerPixel() const { return m_bytes; }
    bool sawTransparent() const { return m_sawTransparent; }

    std::uint32_t convert(const std::uint8_t* data) {
        switch (m_bytes) {
        case 2: {
            std::uint16_t value;
            std::memcpy(&value, data, 2);
            if (m_swapped) {
                value = __builtin_bswap16(value);
            }
            // In 16-bit files only the all-zero value counts as transparent. Every other value
            // becomes opaque, whatever its top bit: 0x7FFF gives 0xFFF8F8F8, as each 5-bit channel
            // is shifted up by 3 and not stretched to 255.
            if (value == 0) {
                m_sawTransparent = true;
                return 0;
            }
            return 0xFF000000u | ((value >> 10 & 0x1Fu) << 19) | ((value >> 5 & 0x1Fu) << 11) | ((value & 0x1Fu) << 3);
        }
        case 3:
            // The file stores blue, green, red. Single bytes are picked out, so byte order plays
            // no part, and this depth never reports transparency.
            return 0xFF000000u | (std::uint32_t{data[2]} << 16) | (std::uint32_t{data[1]} << 8) | data[0];
        default: {
            std::uint32_t value;
            std::memcpy(&value, data, 4);
            if (m_swapped) {
                value = __builtin_bswap32(value);
            }
            if ((value >> 24) != 0xFF) {
                m_sawTransparent = true;
            }
            return value;
        }
        }
    }

private:
    std::uint32_t m_bytes;
    bool m_swapped;
    bool m_sawTransparent = false;
};

// Uncompressed data is read into the end of the pixel block and expanded in place, front to back: pixel i is
// written to bytes 4i..4i+3, below the unread file bytes of pixel i + 1.
bool readUncompressed(GP::IStorage& storage, std::uint32_t* pixels, std::size_t count, TgaPixels& converter) {
    const std::size_t fileBytes = count * converter.bytesPerPixel();
    auto* blockBytes = reinterpret_cast<std::uint8_t*>(pixels);
    // Four 24-bit pixels take 12 bytes of a 16-byte block, so the file data starts at byte 4. The
    // last pixel overlaps its own source, which works because convert() returns its value before
    // the store.
    std::uint8_t* fileData = blockBytes + count * 4 - fileBytes;
    if (storage.read(fileData, fileBytes) != fileBytes) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        pixels[i] = converter.convert(fileData + i * converter.bytesPerPixel());
    }
    return true;
}

bool readRunLength(GP::IStorage& storage, std::uint32_t* pixels, std::size_t count, TgaPixels& converter) {
    // Room for the longest packet: 128 pixels of 4 bytes.
    std::array<std::uint8_t, 128 * 4> packet{};
    const std::size_t bytesPerPixel = converter.bytesPerPixel();
    std::size_t filled = 0;
    while (filled < count) {
        std::uint8_t head = 0;
        if (storage.read(&head, 1) != 1) {
            return false;
        }
        // A packet never fills past the last pixel of the image.
        const std::size_t run = std::min<std::size_t>((head & 0x7Fu) + 1, count - filled);
        // The top bit marks a repeat packet, the low seven bits hold the length minus one. Head
        // 0x83 repeats one stored pixel 4 times; head 0x02 is followed by 3 separate pixels. The
        // length is at least 1, so the loop always advances.
        if ((head & 0x80u) != 0) {
            if (storage.read(packet.data(), bytesPerPixel) != bytesPerPixel) {
                return false;
            }
            std::fill_n(pixels + filled, run, converter.convert(packet.data()));
        } else {
            if (storage.read(packet.data(), run * bytesPerPixel) != run * bytesPerPixel) {
                return false;
            }
            for (std::size_t i = 0; i < run; ++i) {
                pixels[filled + i] = converter.convert(packet.data() + i * bytesPerPixel);
            }
        }
        filled += run;
    }
    return true;
}

} // namespace

bool Picture::loadTGA(GP::Stream& stream, bool detectTransparency) {
    GP::IStorage* storage = stream.storage();
    if (storage == nullptr) {
        return false;
    }
    const TgaHeader header = readHeader(stream);
    if (storage->state() == GP::kStorageError || storage->state() == GP::kStorageClosed) {
        return false;
    }
    if (header.imageType != kTrueColour && header.imageType != kRunLengthTrueColour) {
        return false;
    }
    if (header.depth != 16 && header.depth != 24 && header.depth != 32) {
        return false;
    }
    // Relative seeks continue from where the header reads stopped, so this needs a stream that
    // does not read ahead of its storage.
    storage->seek(header.idLength, GP::kSeekFromCurrent);
    if (header.colourMapType == 1) {
        // Entry sizes round up to whole bytes: 15 bits take 2 bytes, 24 bits take 3. The map is
        // only skipped, since true colour pixels do not index it.
        const std::int64_t entryBytes = (header.colourMapEntryBits + 7) / 8;
        storage->seek(std::int64_t{header.colourMapLength} * entryBytes, GP::kSeekFromCurrent);
    }
    if (storage->state() == GP::kStorageError) {
        return false;
    }

    // The data the header claims must be there before the picture is sized for it.
    const std::size_t count = std::size_t{header.width} * header.height;
    const std::uint64_t bytesPerPixel = header.depth / 8;
    // Run-length data is smallest when every packet repeats one pixel 128 times. For 200 x 100
    // pixels at 24 bits that is 157 packets of 4 bytes, 628 in all, against 60000 uncompressed.
    const std::uint64_t leastBytes =
        header.imageType == kTrueColour ? count * bytesPerPixel : (count + 127) / 128 * (1 + bytesPerPixel);
    const std::int64_t remaining = storage->bytesRemaining();
    // A negative count skips this test; the readers still return false on a short read.
    if (remaining >= 0 && leastBytes > static_cast<std::uint64_t>(remaining)) {
        return false;
    }
    if (!setSize(header.width, header.height, true)) {
        return false;
    }
    // Opaque is the starting assumption and is revised after the pixels are read. Without
    // detection the kind is not set here at all.
    if (detectTransparency) {
        setKind(kPictureOpaque);
    }

    // Pixel bytes bypass the stream's own integer reads, so the converter has to apply the
    // stream's byte order itself.
    TgaPixels converter(header.depth, stream.byteOrder() != GP::kNativeByteOrder);
    const bool complete = header.imageType == kTrueColour ? readUncompressed(*storage, m_pixels, count, converter)
                                                          : readRunLength(*storage, m_pixels, count, converter);
    if (!complete) {
        return false;
    }
    if (detectTransparency && converter.sawTransparent()) {
        setKind(kPictureTransparent);
    }
    // With this descriptor bit clear the file starts with the bottom row, whereas the readers fill
    // memory in file order.
    if ((header.descriptor & kTopRowFirst) == 0) {
        flipVertically();
    }
    return true;
}

std::size_t Picture::writeTGA(GP::Stream& stream) const {
    // Header sides are 16 bits wide, so 65535 is the largest that fits. Larger pictures return 0
    // before anything is written.
    if (m_width > kLargestTgaSide || m_height > kLargestTgaSide) {
        return 0;
    }
    std::size_t written = 0;
    written += stream.writeU8(0);           // image ID length
    written += stream.writeU8(0);           // colour map type
    written += stream.writeU8(kTrueColour); // image type
    written += stream.writeU16(0);          // first colour map entry
    written += stream.writeU16(0);          // colour map length
    written += stream.writeU8(0);           // colour map entry size
    written += stream.writeU16(0);          // x origin
    written += stream.writeU16(0);          // y origin
    written += stream.writeU16(static_cast<std::uint16_t>(m_width));
    written += stream.writeU16(static_cast<std::uint16_t>(m_height));
    written += stream.writeU8(32); // pixel depth
    written += stream.writeU8(0);  // bottom row first
    const std::size_t rowBytes = static_cast<std::size_t>(m_width) * 4;
    // Rows go out last to first to match the zero descriptor above, so loadTGA() flips them back.
    // A complete 2 x 3 picture adds up to 18 + 24 = 42 bytes.
    for (std::int32_t row = m_height - 1; row >= 0; --row) {
        written +=
            stream.writeBytes(m_pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(m_width), rowBytes);
    }
    return written;
}

} // namespace OV::UIA
