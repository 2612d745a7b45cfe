#pragma once

// Reassembly of an ICC profile that a JPEG carries in numbered APP2 segments.

#include <cstdint>
#include <vector>

struct jpeg_marker_struct;

namespace OV::UIA {

// The profile from the saved markers: every APP2 marker that begins with "ICC_PROFILE\0", then its sequence number
// and the total count, joined in sequence order without their 14 header bytes. Empty when there is none, or when
// the numbering is inconsistent (another count, number 0 or above the count, a number twice or one missing).
std::vector<std::uint8_t> assembleIccProfile(const jpeg_marker_struct* markers);

} // namespace OV::UIA
