#pragma once

// Report lengths of a HID device, read from its report descriptor. Each length counts the report id byte, which
// is always there (0 on devices that number no reports), and is the longest report of its kind.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace OV::Platform {

inline constexpr uint32_t kMaxHidReportLength = 4096;

struct HidReportLengths {
    uint32_t input = 0;   // 0 when the device has no input report
    uint32_t output = 0;  // 0 when the device has no output report
    uint32_t feature = 0; // 0 when the device has no feature report
    bool usesReportIds = false;
};

// Nothing when the descriptor does not parse: an item runs past the end, a report id of 0, a push or pop that
// the global-state stack cannot take. Sizes are computed in 64 bits and each length is capped at 4096 bytes.
std::optional<HidReportLengths> parseHidReportLengths(std::span<const uint8_t> descriptor);

} // namespace OV::Platform
