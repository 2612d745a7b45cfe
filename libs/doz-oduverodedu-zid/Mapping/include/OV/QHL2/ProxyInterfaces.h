#pragma once

// The segment-display and level-meter interfaces of a device proxy, as far as the map handler writes into them.
// The handler reaches them through the proxy (ControllerBase::getLEDDisplay, getLevelMeter); the models' own
// implementations keep the values and send them.

#include <cstdint>

namespace OV::QHL2::Interfaces {

// A segment display of a few digits.
class LEDDisplay {
public:
    virtual ~LEDDisplay();
    virtual uint32_t digitCount() const = 0;
    virtual bool clearDigit(uint32_t digit) = 0;
    virtual bool setDigit(uint32_t digit, uint32_t value, bool dot) = 0;
};

// A level meter of one or two channels.
class LevelMeter {
public:
    virtual ~LevelMeter();
    // Level 0..1; full lights the top LED. True when the channel changed.
    virtual bool setLevel(uint32_t channel, float level, bool full) = 0;
};

} // namespace OV::QHL2::Interfaces
