#include "OV/QHL2/LEDInterface.h"

#include <algorithm>

namespace OV::QHL2::Interfaces {

float levelMeterCurve(float value, int32_t curve) {
    const float v = value > 0.0f ? std::min(value, 1.0f) : 0.0f; // NaN counts as 0
    const float a = 1.0f - v;
    switch (curve) {
    case 0:
        return 1.0f - (0.9f * a * a + 0.1f) * a;
    case 1:
        return 1.0f - (0.6f * a * a + 0.4f) * a;
    case 2:
        return 1.0f - (0.3f * a * a + 0.7f) * a;
    case 4:
        return (0.3f * v * v + 0.7f) * v;
    case 5:
        return (0.6f * v * v + 0.4f) * v;
    case 6:
        return (0.9f * v * v + 0.1f) * v;
    case 7:
        return 1.0f;
    default:
        return v;
    }
}

} // namespace OV::QHL2::Interfaces
