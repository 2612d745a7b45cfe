/*
 * Supplies what the MIDI backends share: error results, log lines and a send-only port built from
 * the virtual addPort, connect and removePort, plus the choice of the process's backend.
 */
#include "platform/midi/MidiBus.h"

#include "platform/midi/MidiAlsa.h"
#include "platform/midi/MidiLoopback.h"

#include <cstring>
#include <memory>

namespace OV::Platform {

std::string MidiBus::errorString(int code) const {
    return code == 0 ? std::string("no error") : std::string(std::strerror(code));
}

GP::Expected<MidiBus::SendingPort> MidiBus::addSendingPort(const std::string& bus, const std::string& port) {
    const GP::Expected<int> index = addPort(bus, port, port);
    if (!index) {
        return GP::unexpected(index.error());
    }
    // The callback does nothing, but connecting still takes the port's one connection and yields
    // the handle that send needs.
    const GP::Expected<Handle> handle = connect(bus, *index, 0, [](const uint8_t*, size_t) {});
    if (!handle) {
        static_cast<void>(removePort(bus, *index)); // the connect's error is the one to report
        return GP::unexpected(handle.error());
    }
    return SendingPort{*index, *handle};
}

// The text comes from the virtual errorString, so a backend's override also words the failures
// made here.
GP::Unexpected<GP::Error> MidiBus::failure(int code) const {
    return GP::unexpectedErrno(code, errorString(code));
}

void MidiBus::setLogSink(LogSink sink) {
    m_logSink = std::move(sink);
}

void MidiBus::log(const std::string& line) const {
    if (m_logSink) {
        m_logSink(line);
    }
}

MidiBus& processMidiBus() {
    // A function-local static is initialised once even when threads race on the first call, and is
    // destroyed at process exit.
    static const std::unique_ptr<MidiBus> bus = []() -> std::unique_ptr<MidiBus> {
        if (isAlsaSequencerUsable()) {
            return std::make_unique<AlsaSequencerBus>();
        }
        return std::make_unique<LoopbackMidiBus>();
    }();
    return *bus;
}

} // namespace OV::Platform
