#pragma once

// Holds back falling and steady meter values: a rise or a 0 passes at once, of the others one in seven passes (six
// are held, the seventh goes and restarts the count). A rise does not restart the count.

#include <array>
#include <cstdint>

namespace OV::DawRemote {

class MeterThinning {
public:
    static constexpr int kChannels = 8;
    static constexpr int32_t kHeldValues = 6;

    // Whether the new value of channel k goes out; records it either way. A channel outside 0-7 passes nothing.
    bool pass(int channel, int32_t value);

private:
    std::array<int32_t, kChannels> m_counters{};
    std::array<int32_t, kChannels> m_lastValues{};
};

// The left and right meter tables a module keeps for all its surfaces.
struct MeterThinningTables {
    MeterThinning left;
    MeterThinning right;
};

} // namespace OV::DawRemote
