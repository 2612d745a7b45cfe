#pragma once

// The LED store of a server-side controller model: the store of the LED interface, written by clients at any
// time, and the model's update, which takes the output mutex around build, compare, write and shadow update, so
// two threads updating at once never leave a shadow that differs from what the device shows.
//
// An update does nothing while the device is closed (the store stays dirty, so the first update after opening
// writes it) and nothing when the store is clean and the update is not forced. The dirty flag is cleared before
// the bytes are read, so a value stored during an update marks the store again. A failed write marks it again too,
// so the next update retries what did not arrive.

#include "outputs/LEDWriter.h"

#include <memory>
#include <mutex>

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
    // Every shadow byte back to "nothing sent", under the output mutex.
    void forgetShadow();
    // Runs fn(writer, port) under the output mutex (model operations that write beside the LEDs).
    template <class Fn> auto withOutput(Fn&& fn) {
        std::lock_guard lock(m_outputMutex);
        return fn(*m_writer, *m_port);
    }
    OutputPort& port() const { return *m_port; }
    LEDWriter& writer() const { return *m_writer; }

private:
    std::mutex m_outputMutex;
    std::unique_ptr<LEDWriter> m_writer;
    std::shared_ptr<OutputPort> m_port;
};

} // namespace OV::QHL2::SERVER::Outputs
