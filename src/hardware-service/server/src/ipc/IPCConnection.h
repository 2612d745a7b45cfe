#pragma once

// The server's end of one pipe client. From the client's port base name B it creates the client's request pipe
// B + "Request" (and B + "RequestMidi" for MIDI clients), and on the client's confirmation links to the client's
// notification pipe B + "Notification", in the server's own pipe folder; other names are refused, and so is a pipe
// created by another user than the one that attached the client. Device notifications to protocol-2 clients are
// converted to their UTF-16 form.

#include "OV/QHL2/IPCPort.h"
#include "OV/QHL2/SERVER/Connection.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace OV::Platform {
class PipeHangupWatcher;
}

namespace OV::QHL2::SERVER {

class IPCConnection : public Connection {
public:
    // owner: the peer that attached the client (nothing for a client of the service's own user). hangups, when
    // given, watches the request pipes until the client connects them (their receive threads start only then) and
    // the notification pipe once it is linked, so that a client closing only that pipe is a drop at once rather
    // than at the next notification; it must outlive the connection's ports.
    IPCConnection(std::string baseName, std::optional<PeerIdentity> owner,
                  Platform::PipeHangupWatcher* hangups = nullptr);
    // Drops the drop function and releases the ports (their receive threads are stopped and joined).
    ~IPCConnection() override;
    IPCConnection(const IPCConnection&) = delete;
    IPCConnection& operator=(const IPCConnection&) = delete;

    // Refused (false) on an established connection. Creates and starts the request pipe(s), writes the reply
    // ('true' and the request and notification pipe names) and keeps the request's protocol version. When a pipe
    // cannot be created (the name is held by another socket, no descriptors are left) the reply carries no names
    // and no 'true', the ports are released and the answer is false.
    bool openReceivePorts(Message& request, MessageHandler requestHandler, MessageHandler midiHandler,
                          uint32_t bufferSize) override;
    // The client's '@C': the name at 28 must be this connection's notification pipe name, terminated within the
    // received bytes. Answers word 16 'true' or 0 (reply at 16, 4 bytes). Refused on an established connection.
    bool connect(Message& request, DropCallback dropHandler) override;
    bool isConnected() const override { return m_established.load() != 0; }
    void close() override;
    void onConnectionDropped() override;
    std::string name() const override { return m_name; }

    // Runs once, on whichever thread sees it first, when the client's peer closes any of its pipes: the request or
    // MIDI pipe's peer went away, the request pipe stayed unconnected for the connect time-out, the notification
    // pipe's peer hung up (with a hang-up watcher) or a send found it broken. Set before openReceivePorts.
    void setDropFunction(std::function<void()> function);
    // How long the client has to connect its request pipe (negative: no limit). Set before openReceivePorts.
    void setConnectTimeout(int milliseconds) { m_connectTimeoutMs = milliseconds; }
    std::string requestPipeName() const { return m_name + "Request"; }
    std::string notificationPipeName() const { return m_name + "Notification"; }
    uint8_t clientProtocolVersion() const { return m_protocol.load(); }

protected:
    bool write(Message& message) override;

private:
    void reportDrop();

    const std::string m_name;
    const std::optional<PeerIdentity> m_owner;
    Platform::PipeHangupWatcher* const m_hangups;
    mutable std::mutex m_mutex; // guards the ports and the drop function
    std::shared_ptr<MessageSendPort> m_notificationPort;
    std::shared_ptr<MessageReceivePort> m_requestPort;
    std::shared_ptr<MessageReceivePort> m_midiPort;
    std::function<void()> m_dropFunction;
    std::atomic<bool> m_dropReported{false};
    int m_connectTimeoutMs = -1; // no limit unless set
    std::atomic<uint8_t> m_established{0};
    std::atomic<uint8_t> m_protocol{kProtocolVersion};
};

} // namespace OV::QHL2::SERVER
