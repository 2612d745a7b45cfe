#pragma once

// Colour screens for benchmarks: every setting and picture is taken and nothing is sent. A benchmark that measures what
// an upload does overrides sendPictureChanges.

#include "OV/QHL2/Interfaces.h"

#include <cstdint>

namespace OV::QHL2::Bench {

class SilentScreens : public Interfaces::LCDDisplay {
public:
    explicit SilentScreens(uint32_t count = 2) : m_count(count) {}
    uint32_t getDisplayCount() const override { return m_count; }
    uint32_t getPixelFormat() const override { return Interfaces::kColourRunsFormat; }
    float getContrast(uint32_t) override { return 0.0f; }
    bool setContrast(uint32_t, float) override { return true; }
    uint32_t getBrightness(uint32_t) override { return 0; }
    bool setBrightness(uint32_t, uint32_t) override { return true; }
    bool isInverted(uint32_t) override { return false; }
    bool setInverted(uint32_t, bool) override { return true; }
    bool sendPicture(uint32_t, const UIA::Picture&, uint32_t, const Rect*) override { return true; }
    bool sendPictureChanges(uint32_t, const UIA::Picture&, const Rect*, const UIA::Picture*) override { return true; }
    bool auxiliaryUpload() override { return false; }

private:
    uint32_t m_count;
};

} // namespace OV::QHL2::Bench
