#pragma once

// The drawing surface of the widget library. Every paint function draws through it in logical coordinates (the
// units of widget geometry); the implementation turns them into pixels by its scale factor: a coordinate v becomes
// lroundf(v * scale), each rectangle edge on its own, so that rectangles that meet in logical units still meet in
// pixels. Colours are 0xAARRGGBB; alpha 0 draws nothing.

#include "OV/QWL/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace OV::UIA {
class Font;
class Picture;
} // namespace OV::UIA

namespace OV::QWL {

class LazyPicture;

using OptionalRect = std::optional<Rect>;

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void setPictureKind(std::uint8_t kind) = 0;
    virtual void resetClipRect() = 0;
    // Relative to the origin.
    virtual void setClipRect(const Rect& rect) = 0;
    virtual void resetOrigin() = 0;
    virtual void setOrigin(const Point& origin) = 0;
    virtual Point getOrigin() const = 0;
    // size.x by size.y logical units.
    virtual void resize(const Point& size) = 0;
    // Every pixel, ignoring the clip.
    virtual void fill(std::uint32_t value) = 0;
    virtual void plotPixel(const Point& point, std::uint32_t colour) = 0;
    virtual void drawLine(const Point& a, const Point& b, std::uint32_t colour) = 0;
    virtual void drawVerticalLine(const Point& start, std::int32_t length, std::uint32_t colour) = 0;
    virtual void drawHorizontalLine(const Point& start, std::int32_t length, std::uint32_t colour) = 0;
    virtual void drawLineF(float x1, float y1, float x2, float y2, std::uint32_t colour) = 0;
    // One pixel wide at every scale.
    virtual void drawRect(const Rect& rect, std::uint32_t colour) = 0;
    virtual void fillRect(const Rect& rect, std::uint32_t colour) = 0;
    // Stores the value, alpha included.
    virtual void fillRectNoBlend(const Rect& rect, std::uint32_t value) = 0;
    virtual void invertRect(const Rect& rect) = 0;
    // Pictures are drawn pixel for pixel: they must already match the scale. The source rectangle is in logical
    // units for a picture and in pixels of the resolved picture for a lazy one.
    virtual void drawPicture(const Point& point, const UIA::Picture& picture, std::int32_t frame,
                             const OptionalRect& source, bool blend) = 0;
    virtual void drawLazyPicture(const Point& point, const LazyPicture& picture, std::int32_t frame,
                                 const OptionalRect& source, bool blend) = 0;
    virtual void drawPictureStretched(const Rect& destination, const UIA::Picture& picture, std::int32_t frame,
                                      const OptionalRect& source, bool blend) = 0;
    virtual void drawLazyPictureStretched(const Rect& destination, const LazyPicture& picture, std::int32_t frame,
                                          const OptionalRect& source, bool blend) = 0;
    // Colours the destination through the alpha of the mask's frame.
    virtual void dyePicture(const Rect& destination, std::uint32_t colour, const UIA::Picture& mask, std::int32_t frame,
                            const OptionalRect& source) = 0;
    virtual void dyeLazyPicture(const Rect& destination, std::uint32_t colour, const LazyPicture& mask,
                                std::int32_t frame, const OptionalRect& source) = 0;
    // The text up to its first NUL, with the platform's alignment flags; rotated reads upwards.
    virtual void drawText(const std::string& text, const Rect& rect, UIA::Font& font, std::uint32_t colour,
                          std::int32_t flags, bool rotated) = 0;
    virtual void setScale(float scale) = 0;
    virtual float getScale() const = 0;
    virtual UIA::Picture& getPicture() = 0;
    virtual std::uint32_t* getPixels() = 0;
};

// A pixel point back in logical units: lroundf of each coordinate times 1/scale.
Point scaleToLogical(const Point& pixels, float scale);

} // namespace OV::QWL
