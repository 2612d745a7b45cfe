/*
 * Joins the LED store to its output path: flush hands over the store itself and two callbacks, one
 * to begin the flush and one to mark the store dirty again.
 */
#include "outputs/ServerLEDs.h"

namespace OV::QHL2::SERVER::Outputs {

ServerLEDs::ServerLEDs(uint32_t count, const Interfaces::LEDSetup& setup, std::unique_ptr<LEDWriter> writer,
                       std::shared_ptr<OutputPort> port)
    : LEDsV1(count, setup.table, setup.palette, setup.maximum), m_output(std::move(writer), std::move(port)) {}

bool ServerLEDs::flush(bool force) {
    return m_output.update(
        *this, force, [this](bool f) { return beginFlush(f); }, [this] { markDirty(); });
}

} // namespace OV::QHL2::SERVER::Outputs
