#include "outputs/ServerLEDs.h"

namespace OV::QHL2::SERVER::Outputs {

ServerLEDs::ServerLEDs(uint32_t count, const Interfaces::LEDSetup& setup, std::unique_ptr<LEDWriter> writer,
                       std::shared_ptr<OutputPort> port)
    : LEDsV1(count, setup.table, setup.palette, setup.maximum), m_writer(std::move(writer)), m_port(std::move(port)) {}

bool ServerLEDs::flush(bool force) {
    std::lock_guard lock(m_outputMutex);
    m_writer->prepare(*this);
    if (!m_port->isOpen() || !beginFlush(force))
        return false;
    if (m_writer->write(*this, *m_port, force))
        return true;
    markDirty();
    return false;
}

void ServerLEDs::forgetShadow() {
    std::lock_guard lock(m_outputMutex);
    m_writer->forgetShadow();
}

} // namespace OV::QHL2::SERVER::Outputs
