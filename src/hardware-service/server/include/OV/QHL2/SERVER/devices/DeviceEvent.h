#pragma once

// The record a newer controller device hands to its controller model for every change it sees, and the event
// types. Built on the stack for each call; the fields a type does not name are zero.

#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

namespace OV::QHL2 {

class HIDReport;

enum DeviceEventType : uint32_t {
    kRawReportEvent = 0,     // value and aux: pointer to the whole input report, valid during the call
    kBeginEvent = 1,         // index: report id (report begin) or 0 (handler begin, value = the handler's kind)
    kEndEvent = 2,           // as kBeginEvent
    kButtonEvent = 3,        // value: pressed (first byte)
    kEncoderEvent = 4,       // value: signed step count
    kERPEvent = 5,           // value: float change, 0.001 per position step
    kPotiEvent = 6,          // value: float position 0.0-1.0
    kFaderEvent = 7,         // value: float position 0.0-1.0
    kPedalEvent = 8,         // value: float position 0.0-1.0
    kJogwheelEvent = 14,     // value: signed position change; aux: time stamp or speed; tag; flag
    kTouchstripEvent = 15,   // value: two u16; aux: the block's first word
    kValueChangedEvent = 16, // index: four-character value id; value: the new u32 value
};

struct DeviceEvent {
    uint32_t type = 0;
    uint32_t index = 0;
    uint32_t value = 0;
    uint32_t aux = 0;
    uint8_t tag = 0;
    uint8_t flag = 0;

    bool boolValue() const { return (value & 0xFF) != 0; }
    int32_t intValue() const { return static_cast<int32_t>(value); }
    float floatValue() const {
        float result;
        std::memcpy(&result, &value, sizeof result);
        return result;
    }
    std::pair<uint16_t, uint16_t> pairValue() const {
        return {static_cast<uint16_t>(value & 0xFFFF), static_cast<uint16_t>(value >> 16)};
    }
    float floatAux() const {
        float result;
        std::memcpy(&result, &aux, sizeof result);
        return result;
    }
    // The raw report of a type-0 event: the pointer is split over value (low half) and aux (high half).
    const HIDReport* report() const {
        const uint64_t bits = uint64_t(value) | (uint64_t(aux) << 32);
        return reinterpret_cast<const HIDReport*>(static_cast<uintptr_t>(bits));
    }

    static uint32_t floatBits(float x) {
        uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return bits;
    }
    static uint32_t pairBits(uint16_t first, uint16_t second) { return uint32_t(first) | (uint32_t(second) << 16); }
    static DeviceEvent rawReport(const HIDReport& report) {
        const uint64_t bits = reinterpret_cast<uintptr_t>(&report);
        DeviceEvent event;
        event.type = kRawReportEvent;
        event.value = static_cast<uint32_t>(bits);
        event.aux = static_cast<uint32_t>(bits >> 32);
        return event;
    }
};

using DeviceEventCallback = std::function<void(const DeviceEvent&)>;

} // namespace OV::QHL2
