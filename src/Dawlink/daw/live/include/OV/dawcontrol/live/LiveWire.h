#pragma once

// The values of the Live link as they cross the wire: track types, meter levels and the limits of what the agent
// sends.

#include <cstdint>

namespace OV::dawcontrol::live {

// A track type that Live sends, as the kind the agent stores: 0 -> 2, 1 -> 1, 2 -> 3, 3 -> 4 (return), 4 -> 5
// (master), 5 -> 0, anything else -> 6 (no track).
int32_t fromWireTrackType(int32_t wireType);
// The inverse, for what the agent sends: 0 -> 5, 1 -> 1, 2 -> 0, 3 -> 2, 4 -> 3, 5 -> 4, anything else -> 6.
int32_t toWireTrackType(int32_t kind);

// A meter level as the mixer pages show it: two straight pieces that meet at 0.384 for 0.674674; 1 gives 1.
float displayedMeterLevel(float level);

// Volumes are sent within 0..1 and pans within -1..1; below the range, or not a number, gives the lower end.
float limitedVolume(float value);
float limitedPan(float value);

} // namespace OV::dawcontrol::live
