#pragma once

// The connection a device proxy or a subscription holds: shared with whoever gave it, read from any thread, and
// released on a drop from the thread whose send failed.

#include "OV/QHL2/IPCPort.h"
#include "OV/QHL2/Message.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace OV::QHL2 {

class IPCConnection;

class HeldConnection {
public:
    HeldConnection() = default;
    // A connection this holder linked carries its owner's message handler. When someone else still holds it, it is
    // closed here, so that its receive thread can no longer call into the owner being destroyed.
    ~HeldConnection();
    HeldConnection(const HeldConnection&) = delete;
    HeldConnection& operator=(const HeldConnection&) = delete;

    // Holds the connection (a new one on the main port when none is given) and runs its handshake.
    bool link(std::shared_ptr<IPCConnection> connection, const std::string& mainPortName, Message& request,
              MessageHandler handler, DropCallback onDrop, bool withMidiPort);
    // Lets go of the connection.
    void release();

    // A connection is held and linked.
    bool isLinked() const;
    // Sends through the connection when it is linked.
    bool send(Message& message);
    // The connection's last error and its text; 0 and the empty text without a connection.
    uint32_t lastError() const;
    std::string errorText() const;

private:
    std::shared_ptr<IPCConnection> get() const;

    mutable std::mutex m_mutex; // guards the two members; sends happen outside it
    std::shared_ptr<IPCConnection> m_connection;
    bool m_linkedHere = false;
};

} // namespace OV::QHL2
