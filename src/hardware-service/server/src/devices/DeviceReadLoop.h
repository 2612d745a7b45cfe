#pragma once

// What the device classes' read loops share: how many events the driver queues for a subscriber, and how long a
// loop waits after a refused read or a device that is gone before it tries again, so that nothing spins.

#include <cstdint>

namespace OV::QHL2::DeviceReadLoop {

inline constexpr uint32_t kEventQueueLimit = 10;
inline constexpr int kRetryDelayMs = 500;

} // namespace OV::QHL2::DeviceReadLoop
