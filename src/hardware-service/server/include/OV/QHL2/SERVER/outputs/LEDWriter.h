#pragma once

// The part of a model's LED output that turns the LED store into device writes. ServerLEDs calls it with its
// output mutex held, so a writer keeps its shadow without a lock of its own.

#include "OV/QHL2/SERVER/outputs/OutputPort.h"

#include "OV/QHL2/LEDInterface.h"

namespace OV::QHL2::SERVER::Outputs {

class LEDWriter {
public:
    virtual ~LEDWriter() = default;
    // Runs at every update, also while the device is closed, before anything is written (a model that mirrors a
    // setting into an LED byte does it here).
    virtual void prepare(Interfaces::LEDsV1& /*store*/) {}
    // Writes the store to the open device; force is the update's force flag. False when a write failed.
    virtual bool write(const Interfaces::LEDsV1& store, OutputPort& port, bool force) = 0;
    // Makes the next write send everything (the shadow back to "nothing sent").
    virtual void forgetShadow() {}
};

} // namespace OV::QHL2::SERVER::Outputs
