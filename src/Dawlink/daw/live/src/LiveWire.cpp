/*
 * Converts track types, meter levels, volume and pan between Live's values and the ones used here,
 * with functions that keep no state.
 */
#include "OV/dawcontrol/live/LiveWire.h"

#include <cmath>

namespace OV::dawcontrol::live {

namespace {

constexpr int32_t kNoTrack = 6;
constexpr float kMeterKnee = 0.674674f;
constexpr float kMeterKneeShown = 0.384f;
constexpr float kMeterUpperSlope = 1.8934852f;
constexpr float kMeterLowerSlope = 0.5691638f;

// NaN fails both comparisons, so without its own test it would come back unchanged.
float limited(float value, float lowest, float highest) {
    if (std::isnan(value) || value < lowest)
        return lowest;
    return value > highest ? highest : value;
}

} // namespace

// Inverse of toWireTrackType for 0 to 5: wire 3 becomes 4, which goes back to 3.
int32_t fromWireTrackType(int32_t wireType) {
    switch (wireType) {
    case 0:
        return 2;
    case 1:
        return 1;
    case 2:
        return 3;
    case 3:
        return 4;
    case 4:
        return 5;
    case 5:
        return 0;
    default:
        return kNoTrack;
    }
}

int32_t toWireTrackType(int32_t kind) {
    switch (kind) {
    case 0:
        return 5;
    case 1:
        return 1;
    case 2:
        return 0;
    case 3:
        return 2;
    case 4:
        return 3;
    case 5:
        return 4;
    default:
        return kNoTrack;
    }
}

// Two straight lines that meet at the knee: 0.674674 gives 0.384 on either one, and 1.0 gives 1.0.
float displayedMeterLevel(float level) {
    if (level >= kMeterKnee)
        return (level - kMeterKnee) * kMeterUpperSlope + kMeterKneeShown;
    return level * kMeterLowerSlope;
}

float limitedVolume(float value) {
    return limited(value, 0.0f, 1.0f);
}

float limitedPan(float value) {
    return limited(value, -1.0f, 1.0f);
}

} // namespace OV::dawcontrol::live
