/*
 * Carries a finished picture to the window's pixels during a paint. beginPaint stores the paint
 * rectangle and two scales that present needs, and present does nothing outside a
 * beginPaint/endPaint pair, without pixels or without a window. A picture already of the target
 * size is copied as it is. Any other goes through a bilinear resize of the part that the paint
 * rectangle covers.
 */
#include "OV/UIA/DeviceContext.h"

#include "OV/UIA/PictureScale.h"

#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace OV::UIA {

void DeviceContextImpl::beginPaint(const PaintRect& rect, float scaleFactor, float dpiScale) {
    m_paintRect = rect;
    m_scaleFactor = scaleFactor;
    m_dpiScale = dpiScale;
    m_painting = true;
}

void DeviceContextImpl::endPaint() {
    m_painting = false;
}

void DeviceContextImpl::present(const Picture& picture) {
    if (!m_painting || picture.pixels() == nullptr || m_window == 0) {
        return;
    }
    const int32_t width = picture.width();
    const int32_t height = picture.height();
    // The picture's size goes from its own scale to logical units, then to the window's scale. 300
    // pixels at scale factor 1.5 are 200 logical units, and at a DPI scale of 2.0 the target is
    // 400.
    const int32_t logicalWidth = int32_t(std::lround(double(width) / double(m_scaleFactor)));
    const int32_t logicalHeight = int32_t(std::lround(double(height) / double(m_scaleFactor)));
    const int32_t targetWidth = int32_t(std::lround(double(logicalWidth) * double(m_dpiScale)));
    const int32_t targetHeight = int32_t(std::lround(double(logicalHeight) * double(m_dpiScale)));
    Platform::ScreenRect area{m_paintRect.left, m_paintRect.top, m_paintRect.right, m_paintRect.bottom};
    // A right or bottom edge of 0 stands for the whole picture: both edges are then taken from the
    // target size, while left and top stay.
    if (area.right == 0 || area.bottom == 0) {
        area.right = targetWidth;
        area.bottom = targetHeight;
    }
    Platform::WindowSystem& system = Platform::windowSystem();
    if (targetWidth == width && targetHeight == height) {
        // 1:1; only the picture's own pixels are read.
        const Platform::ScreenRect source{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, width),
                                          std::min(area.bottom, height)};
        // Clipping to the picture can leave nothing, for instance when the rectangle lies right of
        // it.
        if (source.left < source.right && source.top < source.bottom) {
            system.putPixels(m_window, {picture.pixels(), width, height, width}, source, {source.left, source.top});
        }
        return;
    }
    // Stretched: the paint rectangle's part of the picture, scaled bilinearly to the area.
    const double ratio = double(m_scaleFactor) / double(m_dpiScale);
    // The ratio leads from window pixels back to picture pixels: with 1.5 and 2.0 it is 0.75, so a
    // left edge of 100 reads from column 75.
    const int32_t sourceLeft = std::clamp(int32_t(std::lround(m_paintRect.left * ratio)), 0, width);
    const int32_t sourceTop = std::clamp(int32_t(std::lround(m_paintRect.top * ratio)), 0, height);
    int32_t sourceRight = int32_t(std::lround(m_paintRect.right * ratio));
    int32_t sourceBottom = int32_t(std::lround(m_paintRect.bottom * ratio));
    if (m_paintRect.right == 0 || m_paintRect.bottom == 0) {
        sourceRight = width;
        sourceBottom = height;
    }
    // The lower bound is the already clamped left or top edge, so the size can't turn negative and
    // clamp's bounds stay in order.
    sourceRight = std::clamp(sourceRight, sourceLeft, width);
    sourceBottom = std::clamp(sourceBottom, sourceTop, height);
    const int32_t sourceWidth = sourceRight - sourceLeft;
    const int32_t sourceHeight = sourceBottom - sourceTop;
    const int32_t areaWidth = area.right - area.left;
    const int32_t areaHeight = area.bottom - area.top;
    // Must come before the buffers are sized, since a negative extent cast to size_t would become
    // a huge allocation.
    if (sourceWidth <= 0 || sourceHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) {
        return;
    }
    // Rows of the whole width lie back to back in the picture; a narrower part is copied out first.
    std::vector<uint32_t> part;
    const uint32_t* source = picture.pixels() + size_t(sourceTop) * size_t(width);
    if (sourceWidth != width) {
        part.resize(size_t(sourceWidth) * size_t(sourceHeight));
        for (int32_t y = 0; y < sourceHeight; ++y) {
            const uint32_t* row = picture.pixels() + size_t(sourceTop + y) * size_t(width) + size_t(sourceLeft);
            std::copy_n(row, sourceWidth, part.begin() + ptrdiff_t(y) * sourceWidth);
        }
        source = part.data();
    }
    // Holds the area alone, so it is put from its own 0, 0 to the area's corner in the window.
    std::vector<uint32_t> scaled(size_t(areaWidth) * size_t(areaHeight));
    ResizeWork(sourceWidth, sourceHeight, areaWidth, areaHeight, ResizeInterpolation::Linear)
        .resize(source, scaled.data());
    system.putPixels(m_window, {scaled.data(), areaWidth, areaHeight, areaWidth}, {0, 0, areaWidth, areaHeight},
                     {area.left, area.top});
}

} // namespace OV::UIA
