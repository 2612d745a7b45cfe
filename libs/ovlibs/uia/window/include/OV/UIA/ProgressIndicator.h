#pragma once

// A progress display: shown and closed by its owner, which sets its title, text and value and may give it a cancel
// handler; and what a timer job tells it: that the job started and ended, and whether it may do the step of this
// tick.

#include <cstdint>
#include <functional>
#include <string>

namespace OV::UIA {

class ProgressIndicator {
public:
    virtual ~ProgressIndicator() = default;
    virtual void show() = 0;
    virtual void setText(const std::string& text) = 0;
    virtual void setValue(uint32_t value) = 0;
    virtual void close() = 0;
    virtual bool isVisible() const = 0;
    virtual void setCancelHandler(std::function<void()> handler) = 0;
    virtual void setTitle(const std::string& text) = 0;
    // The job registered its tick node.
    virtual void jobStarted() = 0;
    // The job stopped, or gave up its owner.
    virtual void jobEnded() = 0;
    // Asked before each tick's work with the tick event; false skips this tick.
    virtual bool mayStep(uint32_t code, void* data) = 0;
};

} // namespace OV::UIA
