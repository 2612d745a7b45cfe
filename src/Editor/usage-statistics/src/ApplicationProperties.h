#pragma once

// The properties the editor adds about its screens and its host.

#include <cstdint>
#include <utility>
#include <vector>

namespace ov::uret {

struct ScreenProperties {
    uint64_t count = 0;
    std::vector<std::pair<uint64_t, uint64_t>> resolutions; // (width, height) per monitor, in monitor-list order
};

// The monitor list of the UI layer, built first when it is empty. UI thread.
ScreenProperties screenProperties();

} // namespace ov::uret
