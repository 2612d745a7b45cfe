#pragma once

// The drawing surface a window hands its owner while it paints: the owner presents its back buffer on it.

#include "OV/UIA/Picture.h"

#include <cstdint>

namespace OV::UIA {

class DeviceContext {
public:
    DeviceContext() = default;
    virtual ~DeviceContext() = default;
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    virtual void present(const Picture& picture) = 0;
    virtual float getScaleFactor() const = 0;
};

// The paint rectangle in physical client pixels.
struct PaintRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class DeviceContextImpl : public DeviceContext {
public:
    // The native window it paints; 0 draws nowhere.
    explicit DeviceContextImpl(uint64_t nativeWindow) : m_window(nativeWindow) {}

    // Copies the picture into the paint rectangle, stretched (bilinear) when its logical size at this DPI is not
    // its pixel size. Nothing outside a paint; never reads outside the picture.
    void present(const Picture& picture) override;
    float getScaleFactor() const override { return m_scaleFactor; }
    float getDpiScale() const { return m_dpiScale; }

    // The window sets these around one paint.
    void beginPaint(const PaintRect& rect, float scaleFactor, float dpiScale);
    void endPaint();
    bool painting() const { return m_painting; }
    const PaintRect& paintRect() const { return m_paintRect; }

private:
    uint64_t m_window = 0;
    bool m_painting = false;
    PaintRect m_paintRect;
    float m_scaleFactor = 1;
    float m_dpiScale = 1;
};

} // namespace OV::UIA
