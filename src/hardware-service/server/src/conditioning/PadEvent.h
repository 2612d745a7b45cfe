#pragma once

// One pad event as the pad detector reports it and as the pad event message carries it: 12 bytes, pad index,
// kind, value.

#include <cstddef>
#include <cstdint>

namespace OV::QHL2 {

enum class PadEventKind : uint32_t {
    SwitchOn = 0,
    HitOn = 1,
    SwitchOff = 2,
    HitOff = 3,
    Pressure = 4,
};

struct PadEvent {
    uint32_t pad = 0; // 0-15, row x 4 + column
    PadEventKind kind = PadEventKind::Pressure;
    float value = 0.0f; // 0.0-1.0; 0.0 for the two release kinds
};

static_assert(sizeof(PadEvent) == 12);
static_assert(offsetof(PadEvent, pad) == 0 && offsetof(PadEvent, kind) == 4 && offsetof(PadEvent, value) == 8);

} // namespace OV::QHL2
