#pragma once

// The loopback MIDI bus: each port is a local stream socket in the pipe folder named after the bus and the port
// ("<bus>.<port>.midiport"), open to the processes the pipes' peer check admits (this user, the super-user, the
// group "orvanta"). Any number of readers may connect, and a reader gets every message sent once its connect has
// returned; each MIDI message travels as one frame: a 32-bit little-endian byte count and the bytes. Readers send
// frames of the same form into the port's input direction.
// Readers find the ports by their sockets' file names, so a port whose pipe name does not fit whole in a socket
// address in the folder is refused (ENAMETOOLONG) rather than made under a shortened name.
//
// The sender never waits for a reader: a frame goes straight into the reader's socket when it has room, otherwise
// into that reader's bounded queue, which the port's thread empties; a frame that does not fit is dropped and
// counted. A reader that sends a frame longer than kMaxFrameLength is disconnected.

#include "platform/midi/MidiBus.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace OV::Platform {

inline constexpr const char* kMidiPortSuffix = ".midiport";

// The pipe name of a loopback port, or nothing when bus or port make no valid pipe name (a "/" or a control
// character, too long, a bus name with a ".").
std::optional<std::string> loopbackPortPipeName(const std::string& bus, const std::string& port);

struct LoopbackPortName {
    std::string bus;
    std::string port;
    std::string path;
};
// The loopback ports whose sockets lie in the pipe folder ($OV_PIPE_DIR, else the system and the user folder).
std::vector<LoopbackPortName> listLoopbackPorts();

class LoopbackMidiBus : public MidiBus {
public:
    // Bytes a reader's queue holds before frames are dropped.
    static constexpr size_t kReaderQueueBytes = 64 * 1024;
    // The longest frame a reader may send into a port.
    static constexpr uint32_t kMaxFrameLength = 64 * 1024;

    LoopbackMidiBus();
    ~LoopbackMidiBus() override;

    const char* backendName() const override { return "loopback"; }
    bool isBusInstalled(const std::string& bus) override;
    int portIndexByName(const std::string& bus, const std::string& port) override;
    GP::Expected<int> addPort(const std::string& bus, const std::string& port, const std::string& displayName) override;
    GP::Expected<Handle> connect(const std::string& bus, int index, uint32_t mode, InputCallback input) override;
    GP::Status send(Handle handle, const uint8_t* bytes, size_t length) override;
    GP::Status disconnect(Handle handle, uint32_t mode) override;
    GP::Status removePort(const std::string& bus, int index) override;

    // Frames dropped for full reader queues on the port, since it was added; readers connected now; readers
    // refused by the peer check.
    uint64_t droppedFrames(int index) const;
    size_t readerCount(int index) const;
    uint64_t refusedReaders(int index) const;

    class Port;

private:
    std::shared_ptr<Port> portAt(int index) const;

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Port>> m_ports; // by index; null after removal
};

// A reader of a loopback port, for tools and tests: connects, reads frames and sends frames into the port.
class LoopbackMidiReader {
public:
    LoopbackMidiReader() = default;
    ~LoopbackMidiReader();
    LoopbackMidiReader(const LoopbackMidiReader&) = delete;
    LoopbackMidiReader& operator=(const LoopbackMidiReader&) = delete;

    // Connects to the socket at path; a port whose owner no longer takes connections fails at once.
    GP::Status open(const std::string& path);
    bool isOpen() const { return m_fd >= 0; }
    // One MIDI message, waiting up to timeoutMs (-1: no limit). Fails with timed_out, with connection_reset at the
    // end of the stream and with message_size for a frame longer than LoopbackMidiBus::kMaxFrameLength.
    GP::Expected<std::vector<uint8_t>> read(int timeoutMs);
    // Sends one message into the port's input direction, waiting up to timeoutMs (-1: no limit) for an owner that
    // does not read. A frame cut off by the time-out would garble the stream: the connection is closed then.
    bool write(const uint8_t* bytes, size_t length, int timeoutMs = -1);
    // Throws away what the port sent and nobody read, without waiting: for a connection that only writes, so that
    // the port never drops frames for it.
    void discardPending();
    void close();

private:
    GP::Status fill(size_t wanted, int timeoutMs);

    int m_fd = -1;
    std::vector<uint8_t> m_buffer;
};

} // namespace OV::Platform
