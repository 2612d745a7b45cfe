#pragma once

// What every paint function receives.

#include "OV/QWL/Geometry.h"

#include <cstdint>
#include <functional>
#include <string>

namespace OV::UIA {
class Font;
class Picture;
} // namespace OV::UIA

namespace OV::QWL {

class Canvas;
class LazyPicture;

// Low two bits of PaintContext::phase.
inline constexpr std::int32_t kPaintBackground = 1;
inline constexpr std::int32_t kPaintForeground = 2;

struct PaintContext {
    // Drawn into in the widget's coordinates: the paint pass sets the origin to the widget's absolute position.
    Canvas* canvas = nullptr;
    // The pane coordinates this paint refreshes.
    const GP::Region* dirtyRegion = nullptr;
    // The painted widget's clip rectangle, in pane coordinates.
    const Rect* clipRect = nullptr;
    // The canvas scale at the time of painting.
    float scale = 1.0f;
    std::int32_t phase = kPaintBackground;

    // Canvas, region and clip from the arguments, the scale from the canvas, phase 1.
    void init(Canvas& target, const GP::Region& dirty, const Rect& clip);

    // --- drawing, in the widget's coordinates, only inside the dirty region and the clip rectangle ---

    // Calls piece for each part of the rectangle that lies in one rectangle of the dirty region (and the clip).
    void dirtyPieces(const Rect& rect, const std::function<void(const Rect& piece)>& piece) const;
    // Fills with the fill colour and outlines the whole rectangle with the frame colour; alpha 0 skips either.
    void fillAndFrame(const Rect& rect, std::uint32_t fill, std::uint32_t frame) const;
    void drawLine(const Point& a, const Point& b, std::uint32_t colour) const;
    void drawHorizontalLine(const Point& start, std::int32_t length, std::uint32_t colour) const;
    // Stretched over rect when the picture has fixed borders, else at rect's top-left.
    void drawPicture(const Rect& rect, const UIA::Picture& picture, std::int32_t frame, bool blend) const;
    // A resized copy at scales other than 1.
    void drawPictureScaled(const Rect& rect, const UIA::Picture& picture, std::int32_t frame) const;
    void drawText(const std::string& text, const Rect& rect, UIA::Font& font, std::uint32_t colour, std::int32_t flags,
                  bool rotated) const;
    // Colours rect through the mask's frame resolved at the paint scale; nothing when the mask gives no picture.
    void dye(const Rect& rect, std::uint32_t colour, const LazyPicture& mask, std::int32_t frame) const;
    void plotPixel(const Point& point, std::uint32_t colour) const;
    float getScale() const { return scale; }
};

} // namespace OV::QWL
