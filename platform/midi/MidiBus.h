#pragma once

// A MIDI bus on which this program offers named ports to other programs: a port has an output direction (what the
// program sends reaches every program reading the port) and an input direction (what those programs send into the
// port reaches the program's input callback).
//
// Two backends: the ALSA sequencer (MidiAlsa.h) where /dev/snd/seq exists and its library loads, otherwise the
// loopback bus of MidiLoopback.h. Which one serves the process is decided once (processMidiBus).
//
// Operations answer 0 or an error number (errno values); errorString names one.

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
    virtual int addPort(const std::string& bus, const std::string& port, const std::string& displayName,
                        int& index) = 0;
    // Takes the port for this process: the input callback receives each MIDI message sent into the port (on the
    // backend's thread). The mode word is kept for the caller's bookkeeping. One connection per port.
    virtual int connect(const std::string& bus, int index, uint32_t mode, InputCallback input, Handle& handle) = 0;
    // Sends one MIDI message to the port's readers. Never blocks on a reader that does not read.
    virtual int send(Handle handle, const uint8_t* bytes, size_t length) = 0;
    virtual int disconnect(Handle handle, uint32_t mode) = 0;
    virtual int removePort(const std::string& bus, int index) = 0;
    virtual std::string errorString(int code) const;

    // Where the backend reports what it drops; set by the program before it adds ports.
    void setLogSink(LogSink sink);

    // Set by the program once it found the bus installed; kept for the life of the bus.
    std::atomic<bool> ready{false};

protected:
    void log(const std::string& line) const;

private:
    LogSink m_logSink;
};

// The bus that serves this process, chosen on the first call and kept for the life of the process.
MidiBus& processMidiBus();

} // namespace OV::Platform
