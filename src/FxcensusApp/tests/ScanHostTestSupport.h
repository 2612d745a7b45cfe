#pragma once

// What the scanner tests do as the host of a scan section.

#include "OV/BRAKKA/HOSTING/ScanMediator.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace OV::BRAKKA::HOSTING::Testing {

// Pushes a path request onto an empty stack: the blob of the text's byte count and the text, then the 4-byte size
// entry, each with its length word.
inline void pushPathRequest(std::uint8_t* section, const std::string& path) {
    namespace Layout = ScanSectionLayout;
    const auto k = std::uint32_t(path.size());
    std::uint8_t* data = section + Layout::kDataOffset;
    std::memcpy(data, &k, 4);
    std::memcpy(data + 4, path.data(), k);
    const std::uint32_t n = k + 4, four = 4, top = n + 12;
    std::memcpy(data + n, &n, 4);
    std::memcpy(data + n + 4, &n, 4);
    std::memcpy(data + n + 8, &four, 4);
    std::memcpy(section + Layout::kStackTopOffset, &top, 4);
}

} // namespace OV::BRAKKA::HOSTING::Testing
