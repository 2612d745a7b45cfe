#pragma once

// The 32-bit picture every widget, window and device screen is drawn with.
//
// A pixel is one 32-bit value 0xAARRGGBB (bytes blue, green, red, alpha in memory) with straight, not premultiplied,
// colour. The pixels lie in one block behind 40 reserved header bytes, rows top to bottom and back to back, so that
// pixel (px, py) is pixels()[py * width() + px]. Drawing operations take drawing coordinates: point (x, y) is pixel
// (x + origin.x, y + origin.y). While a clip rectangle is set every primitive stays inside it; otherwise inside the
// picture. A picture has no lock: one thread uses it at a time.

#include "OV/UIA/PictureProperties.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace OV::GP {
class Stream;
}

namespace OV::UIA {

struct PicturePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend constexpr bool operator==(const PicturePoint&, const PicturePoint&) = default;
};

// Covers x0 <= x < x1, y0 <= y < y1.
struct PictureRect {
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;

    constexpr std::int32_t width() const { return x1 - x0; }
    constexpr std::int32_t height() const { return y1 - y0; }
    constexpr bool isEmpty() const { return x0 >= x1 || y0 >= y1; }
    friend constexpr bool operator==(const PictureRect&, const PictureRect&) = default;
};

// The largest pixel block a picture allocates, header included. Sizes are computed in 64 bits and checked against
// it before anything is allocated, so that a size read from a file can never wrap into a short block.
inline constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{1} << 30;
// Bytes reserved in front of the pixels for the presentation's bitmap header.
inline constexpr std::uint32_t kPictureHeaderBytes = 40;

// Bits of a part mask: the nine parts of a frame, set while the part is fully transparent.
enum PicturePart : std::int32_t {
    kPartTopLeft = 1 << 0,
    kPartTop = 1 << 1,
    kPartTopRight = 1 << 2,
    kPartLeft = 1 << 3,
    kPartCentre = 1 << 4,
    kPartRight = 1 << 5,
    kPartBottomLeft = 1 << 6,
    kPartBottom = 1 << 7,
    kPartBottomRight = 1 << 8,
    kAllParts = 511,
};

class Picture : public PictureProperties {
public:
    Picture();
    ~Picture() override;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // --- life cycle and geometry ---

    // Makes the block hold width x height pixels. A block that is large enough is kept unless force is set; a
    // different size with force, or a larger one, replaces it (new pixels are not initialised). A negative size or
    // one above kMaxPictureBytes is refused: false, and the picture stays as it was. False also when no block
    // could be had.
    virtual bool allocatePixels(std::int32_t width, std::int32_t height, bool force);
    // allocatePixels, then the new size with origin (0, 0) and no clip. On false nothing else changes.
    bool setSize(std::int32_t width, std::int32_t height, bool force = false);

    std::int32_t width() const { return m_width; }
    std::int32_t height() const { return m_height; }
    std::uint32_t* pixels() { return m_pixels; }
    const std::uint32_t* pixels() const { return m_pixels; }
    // The whole block: the 40 header bytes, then the pixels.
    std::uint8_t* block() { return m_block.get(); }
    std::uint32_t allocatedBytes() const { return m_allocatedBytes; }
    std::uint32_t headerBytes() const { return m_headerBytes; }

    // Frame size: the whole width (stacked layout) or width / max(frameCount, 1); the whole height (side by side)
    // or height / max(frameCount, 1).
    std::int32_t frameWidth() const;
    std::int32_t frameHeight() const;

    // With a clip, the clip is moved so that it keeps covering the same pixels.
    void setOrigin(PicturePoint origin);
    PicturePoint origin() const { return m_origin; }
    // Limits drawing to rect (drawing coordinates) intersected with the picture, and never to negative drawing
    // coordinates. An empty result suppresses all drawing.
    void setClip(const PictureRect& rect);
    void resetClip();
    bool clipActive() const { return m_clipActive != 0; }
    // The clip rectangle; (0, 0, width, height) while none is set.
    const PictureRect& clip() const { return m_clip; }
    // What the primitives are limited to: the clip while one is set, else the picture in drawing coordinates.
    PictureRect effectiveClip() const;
    // The picture's pixels in drawing coordinates.
    PictureRect area() const;

    void setFastBlend(std::uint8_t fastBlend) { m_fastBlend = fastBlend; }
    std::uint8_t fastBlend() const { return m_fastBlend; }

    void flipVertically();

    // --- drawing primitives (drawing coordinates, colours 0xAARRGGBB) ---
    //
    // The fill rule: alpha 255 stores the colour, alpha 0 writes nothing, anything else composites the colour over
    // each pixel (Porter-Duff over with straight inputs; over a transparent pixel the stored colour is the colour
    // times its alpha).

    // Every pixel, ignoring origin, clip and alpha.
    void fill(std::uint32_t colour);
    // (x, y) to (x + w, y + h), normalised when w or h is negative, limited to the effective clip.
    void fillRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour);
    // Stores the colour without blending; ignores the clip, limited to the picture.
    void fillRectNoBlend(const PictureRect& rect, std::uint32_t colour);
    void drawHorizontalLine(std::int32_t x, std::int32_t y, std::int32_t length, std::uint32_t colour);
    void drawVerticalLine(std::int32_t x, std::int32_t y, std::int32_t length, std::uint32_t colour);
    // The outline, each pixel drawn once; with a clip only the parts of the edges inside it.
    void drawRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour);
    // Bresenham; the end point itself is not drawn. Every pixel goes through blendPixel.
    void drawLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint32_t colour);
    // Wu's anti-aliased line with the colour's alpha as the fixed-point unit. A line with a coordinate that is not
    // finite or lies beyond +-2^24 draws nothing.
    void drawLineAntialiased(float x0, float y0, float x1, float y1, std::uint32_t colour);
    // XORs the colour channels with 0xFFFFFF, alpha unchanged.
    void invertRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    // Over with a straight result. The point is not clipped, but a point outside the picture writes nothing.
    void blendPixel(std::int32_t x, std::int32_t y, std::uint32_t colour);

    // For callers that have clipped already: the same work without the clip. They still never write outside the
    // picture.
    void drawHorizontalLineUnclipped(std::int32_t x, std::int32_t y, std::int32_t length, std::uint32_t colour);
    void drawVerticalLineUnclipped(std::int32_t x, std::int32_t y, std::int32_t length, std::uint32_t colour);
    void drawRectUnclipped(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour);
    void fillRectUnclipped(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour);

    // One mask per frame of the parts (PicturePart bits) that are fully transparent, for the nine-part drawing.
    // Left empty for an opaque picture (kind 0), one without fixed borders, or one whose middle part is empty.
    void computePartMasks();
    const std::vector<std::int32_t>& partMasks() const { return m_partMasks; }

    // --- files (PictureFile.h has the JPEG loader and the resource helpers) ---

    // PNG, then JPEG, then TGA, each from the stream position at the call.
    bool load(GP::Stream& stream, bool detectTransparency);
    bool loadPNG(GP::Stream& stream, bool detectTransparency);
    bool loadTGA(GP::Stream& stream, bool detectTransparency);
    // Uncompressed 32-bit TGA, bottom row first. Answers the bytes written (width * height * 4 + 18); a picture
    // wider or higher than a TGA header can say (65535) is not written and gives 0.
    std::size_t writeTGA(GP::Stream& stream) const;

    // --- scaling ---

    // A new picture of lroundf(size * factor) with the same description and borders scaled alike; nearest
    // neighbour or linear with edge replication. A factor that gives no valid size gives an empty picture.
    std::unique_ptr<Picture> scaled(float factor, bool nearest) const;

private:
    void fillSpan(std::uint32_t* start, std::size_t count, std::uint32_t colour);
    void fillClippedRect(const PictureRect& rect, std::uint32_t colour);
    void blendPixelAt(std::int32_t px, std::int32_t py, std::uint32_t colour);
    // The pixel under drawing point (x, y), which lies inside the picture.
    std::uint32_t* pixelAddress(std::int32_t x, std::int32_t y) {
        return m_pixels + static_cast<std::size_t>(y + m_origin.y) * static_cast<std::size_t>(m_width) +
               static_cast<std::size_t>(x + m_origin.x);
    }

    std::unique_ptr<std::uint8_t[]> m_block;
    std::uint32_t* m_pixels = nullptr;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::uint32_t m_allocatedBytes = 0;
    std::uint32_t m_headerBytes = kPictureHeaderBytes;
    std::uint8_t m_fastBlend = 0;
    std::uint8_t m_clipActive = 0;
    PictureRect m_clip;
    PicturePoint m_origin;
    std::vector<std::int32_t> m_partMasks;
};

} // namespace OV::UIA
