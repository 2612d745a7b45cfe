#pragma once

// An LED store with its own output path: the store of the LED interface, written by clients at any time, whose
// flush is the model's update through the output path (see LEDOutputPath for the rules).

#include "outputs/LEDOutputPath.h"

namespace OV::QHL2::SERVER::Outputs {

class ServerLEDs : public Interfaces::LEDsV1 {
public:
    ServerLEDs(uint32_t count, const Interfaces::LEDSetup& setup, std::unique_ptr<LEDWriter> writer,
               std::shared_ptr<OutputPort> port);

    // updateLEDs: true when the update ran and every write succeeded.
    bool flush(bool force) override;
    bool updateLEDs(bool force) { return flush(force); }
    // Marks the store for the next update (a change beside the LED bytes, such as a digit).
    void markChanged() { markDirty(); }
    void forgetShadow() { m_output.forgetShadow(); }
    template <class Fn> auto withOutput(Fn&& fn) { return m_output.withOutput(std::forward<Fn>(fn)); }
    OutputPort& port() const { return m_output.port(); }
    LEDWriter& writer() const { return m_output.writer(); }

private:
    LEDOutputPath m_output;
};

} // namespace OV::QHL2::SERVER::Outputs
