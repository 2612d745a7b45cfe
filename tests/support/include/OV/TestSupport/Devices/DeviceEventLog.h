#pragma once

// Collects the DeviceEvents a handler or a device sends, for the tests to compare.

#include "OV/QHL2/SERVER/devices/DeviceEvent.h"

#include <mutex>
#include <ostream>
#include <vector>

namespace OV::QHL2::Testing {

struct EventLog {
    std::mutex mutex;
    std::vector<DeviceEvent> events;

    DeviceEventCallback callback() {
        return [this](const DeviceEvent& event) {
            std::lock_guard lock(mutex);
            events.push_back(event);
        };
    }
    std::vector<DeviceEvent> take() {
        std::lock_guard lock(mutex);
        return std::exchange(events, {});
    }
    // The events of one type, in order.
    std::vector<DeviceEvent> ofType(uint32_t type) {
        std::lock_guard lock(mutex);
        std::vector<DeviceEvent> found;
        for (const auto& event : events) {
            if (event.type == type) {
                found.push_back(event);
            }
        }
        return found;
    }
};

// (type, index, value) of an event, for comparisons.
struct EventKey {
    uint32_t type;
    uint32_t index;
    uint32_t value;
    friend bool operator==(const EventKey&, const EventKey&) = default;
    friend std::ostream& operator<<(std::ostream& out, const EventKey& key) {
        return out << "{type " << key.type << ", index " << key.index << ", value 0x" << std::hex << key.value
                   << std::dec << "}";
    }
};

inline std::vector<EventKey> keys(const std::vector<DeviceEvent>& events) {
    std::vector<EventKey> result;
    for (const auto& event : events) {
        result.push_back({event.type, event.index, event.value});
    }
    return result;
}

// A float value's bits, as a device event carries them.
inline uint32_t fl(float x) {
    return DeviceEvent::floatBits(x);
}

} // namespace OV::QHL2::Testing
