#pragma once

// The canvas over a back-buffer picture of (logical size x scale) pixels, which the window host presents. Lines
// are the platform's plain one-pixel lines at scale 1.0 exactly and anti-aliased strokes as wide as the scale at
// any other scale. UI thread only.

#include "OV/QWL/Canvas.h"

#include <memory>

namespace OV::QWL {

struct PixelRect;

class BackgroundDrawingCanvas final : public Canvas {
public:
    BackgroundDrawingCanvas();
    ~BackgroundDrawingCanvas() override;
    BackgroundDrawingCanvas(const BackgroundDrawingCanvas&) = delete;
    BackgroundDrawingCanvas& operator=(const BackgroundDrawingCanvas&) = delete;

    void setPictureKind(std::uint8_t kind) override;
    void resetClipRect() override;
    void setClipRect(const Rect& rect) override;
    void resetOrigin() override;
    void setOrigin(const Point& origin) override;
    Point getOrigin() const override;
    // Nothing for the stored size; otherwise a new back buffer, cleared to transparent black.
    void resize(const Point& size) override;
    void fill(std::uint32_t value) override;
    void plotPixel(const Point& point, std::uint32_t colour) override;
    void drawLine(const Point& a, const Point& b, std::uint32_t colour) override;
    void drawVerticalLine(const Point& start, std::int32_t length, std::uint32_t colour) override;
    void drawHorizontalLine(const Point& start, std::int32_t length, std::uint32_t colour) override;
    void drawLineF(float x1, float y1, float x2, float y2, std::uint32_t colour) override;
    void drawRect(const Rect& rect, std::uint32_t colour) override;
    void fillRect(const Rect& rect, std::uint32_t colour) override;
    void fillRectNoBlend(const Rect& rect, std::uint32_t value) override;
    void invertRect(const Rect& rect) override;
    void drawPicture(const Point& point, const UIA::Picture& picture, std::int32_t frame, const OptionalRect& source,
                     bool blend) override;
    void drawLazyPicture(const Point& point, const LazyPicture& picture, std::int32_t frame, const OptionalRect& source,
                         bool blend) override;
    void drawPictureStretched(const Rect& destination, const UIA::Picture& picture, std::int32_t frame,
                              const OptionalRect& source, bool blend) override;
    void drawLazyPictureStretched(const Rect& destination, const LazyPicture& picture, std::int32_t frame,
                                  const OptionalRect& source, bool blend) override;
    void dyePicture(const Rect& destination, std::uint32_t colour, const UIA::Picture& mask, std::int32_t frame,
                    const OptionalRect& source) override;
    void dyeLazyPicture(const Rect& destination, std::uint32_t colour, const LazyPicture& mask, std::int32_t frame,
                        const OptionalRect& source) override;
    void drawText(const std::string& text, const Rect& rect, UIA::Font& font, std::uint32_t colour, std::int32_t flags,
                  bool rotated) override;
    // Nothing for the current scale; otherwise a new back buffer, cleared to transparent black.
    void setScale(float scale) override;
    float getScale() const override { return m_scale; }
    UIA::Picture& getPicture() override { return *m_backBuffer; }
    std::uint32_t* getPixels() override;

private:
    void reallocate();
    void drawRotatedText(const std::string& text, const PixelRect& pixels, UIA::Font& font, std::uint32_t colour,
                         std::int32_t flags);
    // The anti-aliased stroke between two pixel corners (drawing coordinates), as wide as the scale.
    void strokeLine(double x1, double y1, double x2, double y2, std::uint32_t colour);

    std::unique_ptr<UIA::Picture> m_backBuffer;
    Point m_origin;
    Size m_logicalSize;
    std::unique_ptr<UIA::Picture> m_scratch;
    float m_scale = 1.0f;
};

} // namespace OV::QWL
