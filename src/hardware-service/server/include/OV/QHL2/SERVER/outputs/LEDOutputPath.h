#pragma once

// What turns an LED store into device writes: the model's writer, the port to its device and the output mutex,
// held around build, compare, write and shadow update, so two threads updating at once never leave a shadow that
// differs from what the device shows.
//
// An update does nothing while the device is closed (the store stays dirty, so the first update after opening
// writes it) and nothing when the store is clean and the update is not forced. The store's dirty flag is cleared
// before its bytes are read, so a value stored during an update marks it again. A failed write marks it again
// too, so the next update retries what did not arrive.

#include "OV/QHL2/SERVER/outputs/LEDWriter.h"

#include <memory>
#include <mutex>

namespace OV::QHL2::SERVER::Outputs {

class LEDOutputPath {
public:
    LEDOutputPath(std::unique_ptr<LEDWriter> writer, std::shared_ptr<OutputPort> port)
        : m_writer(std::move(writer)), m_port(std::move(port)) {}

    // begin: the store's start of a flush (false: clean and not forced; else the dirty flag cleared);
    // markDirty: marks the store for the next update.
    template <class Begin, class MarkDirty>
    bool update(Interfaces::LEDsV1& store, bool force, Begin&& begin, MarkDirty&& markDirty) {
        std::lock_guard lock(m_mutex);
        m_writer->prepare(store);
        if (!m_port->isOpen() || !begin(force))
            return false;
        if (m_writer->write(store, *m_port, force))
            return true;
        markDirty();
        return false;
    }
    // Every shadow byte back to "nothing sent".
    void forgetShadow() {
        std::lock_guard lock(m_mutex);
        m_writer->forgetShadow();
    }
    // Runs fn(writer, port) under the output mutex (model operations that write beside the LEDs).
    template <class Fn> auto withOutput(Fn&& fn) {
        std::lock_guard lock(m_mutex);
        return fn(*m_writer, *m_port);
    }
    OutputPort& port() const { return *m_port; }
    LEDWriter& writer() const { return *m_writer; }

private:
    std::mutex m_mutex;
    std::unique_ptr<LEDWriter> m_writer;
    std::shared_ptr<OutputPort> m_port;
};

} // namespace OV::QHL2::SERVER::Outputs
