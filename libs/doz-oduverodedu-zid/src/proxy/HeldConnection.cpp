/*
 * Holds one shared connection and forwards calls to it. The mutex guards only the pointer and the
 * m_linkedHere flag; connect, close, send and the status queries run on a local copy outside it,
 * so a drop callback can call release meanwhile without waiting for them.
 */
#include "OV/QHL2/HeldConnection.h"

#include "OV/QHL2/Connection.h"

#include <utility>

namespace OV::QHL2 {

HeldConnection::~HeldConnection() {
    std::shared_ptr<IPCConnection> connection;
    bool linkedHere = false;
    {
        std::lock_guard lock(m_mutex);
        connection = std::exchange(m_connection, nullptr);
        linkedHere = std::exchange(m_linkedHere, false);
    }
    // Closed explicitly only when this holder linked it and someone else still shares it; a sole
    // reference ends the connection by being destroyed.
    if (connection && linkedHere && connection.use_count() > 1)
        connection->close();
}

std::shared_ptr<IPCConnection> HeldConnection::get() const {
    std::lock_guard lock(m_mutex);
    return m_connection;
}

bool HeldConnection::link(std::shared_ptr<IPCConnection> connection, const std::string& mainPortName, Message& request,
                          MessageHandler handler, DropCallback onDrop, bool withMidiPort) {
    if (!connection)
        connection = std::make_shared<IPCConnection>(mainPortName);
    {
        std::lock_guard lock(m_mutex);
        // Stored before connect, so a drop during that call can already release it, and after a
        // failed connect lastError and errorText still have a connection to ask.
        m_connection = connection;
        m_linkedHere = false;
    }
    const bool linked = connection->connect(request, std::move(handler), std::move(onDrop), withMidiPort);
    if (linked) {
        std::lock_guard lock(m_mutex);
        m_linkedHere = m_connection == connection; // unless a drop released it meanwhile
    }
    return linked;
}

void HeldConnection::release() {
    std::shared_ptr<IPCConnection> released;
    {
        std::lock_guard lock(m_mutex);
        m_linkedHere = false;
        released = std::exchange(m_connection, nullptr);
    }
    // The last reference may go here, outside the lock: destroying a connection stops its receive thread.
}

bool HeldConnection::isLinked() const {
    const auto held = get();
    return held && held->isConnected();
}

bool HeldConnection::send(Message& message) {
    // The local copy keeps the connection alive through a drop that releases the holder's reference.
    const auto held = get();
    return held && held->isConnected() && held->sendMessage(message);
}

uint32_t HeldConnection::lastError() const {
    const auto held = get();
    // Also 0 when nothing is held, so read the error before calling release.
    return held ? held->getLastError() : 0;
}

std::string HeldConnection::errorText() const {
    const auto held = get();
    return held ? held->getErrorText() : std::string();
}

} // namespace OV::QHL2
