#pragma once

// A client's link to one hardware server.
//
// The handshake: query the server's protocol version at its main port (starting the hardware service once when the
// port is silent), send the attach or subscribe request there, open the request pipe (and for MIDI clients the MIDI
// pipe) that the reply names, create the notification pipe it names with its receive thread, and confirm. From then
// on requests go out on the request pipe from any thread, re-encoded for protocol-2 servers, and notifications run
// the message handler on the receive thread. A server's death is noticed on the next send: the connection clears
// its flag and calls the drop callback on the sending thread, once. Nothing reconnects by itself.

#include "OV/QHL2/IPCPort.h"
#include "OV/QHL2/Message.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace OV::Platform {
class ServiceLauncher;
}

namespace OV::QHL2 {

// The name of the hardware service that a silent main port starts.
inline constexpr const char* kHardwareServiceName = "Devicehost";

// The main port of the host-integration agent: its bundle identifier.
const std::string& agentPortName();

// Starts the hardware service when the port is exactly the hardware service's main port; any other port only logs.
// The launcher defaults to systemd's "systemctl start", or the service program named by the setting
// "HardwareServiceProgram" (default: the program "devicehost" beside the running program) where systemd does not run.
void startHardwareService(const std::string& portName, Platform::ServiceLauncher* launcher = nullptr);

// The launcher used when a connection was given none.
Platform::ServiceLauncher& defaultServiceLauncher();

class Connection {
public:
    virtual ~Connection() = default;
    virtual bool connect(Message& request, MessageHandler handler, DropCallback onDrop, bool withMidiPort) = 0;
    virtual bool isConnected() const = 0;
    virtual void disconnect() = 0;
    virtual bool sendMessage(Message& message) = 0;
    virtual uint32_t getLastError() const = 0;
    virtual std::string getErrorText() const = 0;
    virtual void onConnectionDropped(uint64_t value) = 0;
    virtual void close() = 0;
};

class IPCConnection : public Connection {
public:
    // An empty name means the hardware service's main port "OVHWMainHandler".
    explicit IPCConnection(std::string mainPortName = {});
    // Releases the ports; the receive thread is stopped and joined (unless this runs on it).
    ~IPCConnection() override;
    IPCConnection(const IPCConnection&) = delete;
    IPCConnection& operator=(const IPCConnection&) = delete;

    // The handshake with a 'DI', 'Du' or 'Au' request built by Message::initAttachRequest. True when linked; on
    // failure the connection stays closed with the last error set ('snfd', 'ecom' or the server's code; 0 for a
    // request the server's protocol cannot carry).
    bool connect(Message& request, MessageHandler handler, DropCallback onDrop, bool withMidiPort) override;
    bool isConnected() const override { return m_connected.load(); }
    // When linked: sends 'D-' and closes. Nothing otherwise.
    void disconnect() override;
    // True when sent and, when a reply is expected, answered. Refuses a request that expects a reply on a receive
    // thread. 'MS' goes on the MIDI pipe when there is one.
    bool sendMessage(Message& message) override;
    uint32_t getLastError() const override { return m_lastError.load(); }
    std::string getErrorText() const override { return errorText(getLastError()); }
    void onConnectionDropped(uint64_t value) override;
    void close() override;

    // 'SgV': on the request pipe when linked, else (or when that fails) as a one-shot call to the main port. False
    // only when the one-shot call fails. The protocol word stays 2 when the server answers the version alone.
    bool queryServiceVersion(uint32_t& serviceVersion, uint32_t& protocolVersion);

    const std::string& mainPortName() const { return m_mainPortName; }
    // The server's protocol version (2 or 3) found by the last handshake.
    uint32_t protocolVersion() const { return m_protocol.load(); }

    // The launcher that starts a silent hardware service; null restores the default one.
    void setServiceLauncher(std::shared_ptr<Platform::ServiceLauncher> launcher);

    // The user text of a connection error code; empty for 0 and 'true'.
    static std::string errorText(uint32_t code);

private:
    bool handshake(Message& request, const MessageHandler& handler, bool withMidiPort);
    // Converts the request for the server's protocol; false when it cannot be carried.
    bool adaptRequest(Message& request) const;
    void closePorts();

    const std::string m_mainPortName;
    std::shared_ptr<Platform::ServiceLauncher> m_launcher;

    mutable std::mutex m_portMutex; // guards the three port pointers and the drop callback
    std::shared_ptr<MessageSendPort> m_requestPort;
    std::shared_ptr<MessageSendPort> m_midiPort;
    std::shared_ptr<MessageReceivePort> m_receivePort;
    DropCallback m_onDrop;

    std::atomic<bool> m_connected{false};
    std::atomic<uint32_t> m_lastError{0};
    std::atomic<uint32_t> m_protocol{kOldProtocolVersion};
};

} // namespace OV::QHL2
