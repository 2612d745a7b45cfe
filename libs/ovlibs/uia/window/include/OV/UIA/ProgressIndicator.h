#pragma once

// What a timer job tells its owner (a progress display): that it started and ended, and whether it may do the
// step of this tick.

#include <cstdint>

namespace OV::UIA {

class ProgressIndicator {
public:
    virtual ~ProgressIndicator() = default;
    // The job registered its tick node.
    virtual void jobStarted() = 0;
    // The job stopped, or gave up its owner.
    virtual void jobEnded() = 0;
    // Asked before each tick's work with the tick event; false skips this tick.
    virtual bool mayStep(uint32_t code, void* data) = 0;
};

} // namespace OV::UIA
