#pragma once

// The speech companion's client of one server's main port: it connects once, hands every received message to its
// handler, and says goodbye ('D-') when it goes while still connected. A dropped connection is released on the
// event loop (releasing it on the thread that reports the drop could join that thread from itself); nothing
// reconnects.

#include "OV/QHL2/Message.h"

#include <boost/asio/io_context.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace OV::QHL2 {
class IPCConnection;
}

namespace OV {

class ServiceConnection {
public:
    using RequestFactory = std::function<QHL2::Message()>;
    using MessageHandler = std::function<bool(QHL2::Message&)>;
    using DroppedHandler = std::function<void()>;

    // Stores the handlers and connects at once. An empty port name is the hardware service's main port.
    ServiceConnection(boost::asio::io_context& loop, std::string portName, RequestFactory requestFactory,
                      MessageHandler messageHandler, DroppedHandler droppedHandler);
    // Sends 'D-' when still connected, then releases the connection (its receive thread is joined).
    ~ServiceConnection();
    ServiceConnection(const ServiceConnection&) = delete;
    ServiceConnection& operator=(const ServiceConnection&) = delete;

    // False at once when connected; otherwise a new connection and its handshake, true when it succeeded.
    bool connect();
    bool isConnected() const;

private:
    bool forwardMessage(uint64_t clientId, QHL2::Message& message);
    void onDropped(uint64_t clientId);

    boost::asio::io_context& m_loop;
    const std::string m_portName;
    const RequestFactory m_requestFactory;
    const MessageHandler m_messageHandler;
    const DroppedHandler m_droppedHandler;
    std::shared_ptr<QHL2::IPCConnection> m_connection;
};

} // namespace OV
