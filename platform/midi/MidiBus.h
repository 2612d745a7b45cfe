#pragma once

// A MIDI bus on which this program offers named ports to other programs: a port has an output direction (what the
// program sends reaches every program reading the port) and an input direction (what those programs send into the
// port reaches the program's input callback).
//
// Two backends: the ALSA sequencer (MidiAlsa.h) where /dev/snd/seq exists and its library loads, otherwise the
// loopback bus of MidiLoopback.h. Which one serves the process is decided once (processMidiBus).
//
// Operations answer their result or the error: an errno value whose text is the backend's own description of it
// (errorString).

#include "OV/GP/Expected.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace OV::Platform {

class MidiBus {
public:
    using InputCallback = std::function<void(const uint8_t* bytes, size_t length)>;
    using Handle = uint64_t; // 0 is no connection
    using LogSink = std::function<void(const std::string& line)>;

    virtual ~MidiBus() = default;

    virtual const char* backendName() const = 0;
    // The bus exists and ports may be added.
    virtual bool isBusInstalled(const std::string& bus) = 0;
    // The index of a port this process added, -1 when there is none of that name.
    virtual int portIndexByName(const std::string& bus, const std::string& port) = 0;
    // Adds a port; answers its index.
    virtual GP::Expected<int> addPort(const std::string& bus, const std::string& port,
                                      const std::string& displayName) = 0;
    // Takes the port for this process: the input callback receives each MIDI message sent into the port (on the
    // backend's thread). The mode word is kept for the caller's bookkeeping. One connection per port (EBUSY).
    virtual GP::Expected<Handle> connect(const std::string& bus, int index, uint32_t mode, InputCallback input) = 0;
    // Sends one MIDI message to the port's readers. Never blocks on a reader that does not read.
    virtual GP::Status send(Handle handle, const uint8_t* bytes, size_t length) = 0;
    virtual GP::Status disconnect(Handle handle, uint32_t mode) = 0;
    virtual GP::Status removePort(const std::string& bus, int index) = 0;
    // The backend's description of an error number.
    virtual std::string errorString(int code) const;

    struct SendingPort {
        int index = -1;
        Handle handle = 0;
    };
    // Adds a port this process only sends on and connects it; what other programs send into it is dropped. A port
    // that cannot be connected is removed again.
    GP::Expected<SendingPort> addSendingPort(const std::string& bus, const std::string& port);

    // Where the backend reports what it drops; set by the program before it adds ports.
    void setLogSink(LogSink sink);

    // Set by the program once it found the bus installed; kept for the life of the bus.
    std::atomic<bool> ready{false};

protected:
    void log(const std::string& line) const;
    // The failure of an operation: the error number with the backend's description as its text.
    GP::Unexpected<GP::Error> failure(int code) const;

private:
    LogSink m_logSink;
};

// The bus that serves this process, chosen on the first call and kept for the life of the process.
MidiBus& processMidiBus();

} // namespace OV::Platform
