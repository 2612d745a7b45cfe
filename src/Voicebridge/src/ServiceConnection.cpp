/*
 * Holds one connection to the named port and passes its two callbacks, message and drop, on to the
 * stored handlers. Both callbacks capture this object, so the destructor releases the connection
 * while the handlers still exist.
 */
#include "OV/Voicebridge/ServiceConnection.h"

#include "OV/QHL2/Connection.h"

#include <boost/asio/post.hpp>

namespace OV {

ServiceConnection::ServiceConnection(boost::asio::io_context& loop, std::string portName, RequestFactory requestFactory,
                                     MessageHandler messageHandler, DroppedHandler droppedHandler)
    : m_loop(loop), m_portName(std::move(portName)), m_requestFactory(std::move(requestFactory)),
      m_messageHandler(std::move(messageHandler)), m_droppedHandler(std::move(droppedHandler)) {
    // Runs last, as it calls the request factory stored above. The result is ignored here: after a
    // failed attempt the owner finds out through isConnected().
    connect();
}

ServiceConnection::~ServiceConnection() {
    if (m_connection && m_connection->isConnected()) {
        QHL2::Message goodbye(QHL2::Codes::Detach);
        if (m_connection->isConnected())
            m_connection->sendMessage(goodbye);
    }
    m_connection.reset();
}

bool ServiceConnection::isConnected() const {
    return m_connection && m_connection->isConnected();
}

bool ServiceConnection::connect() {
    if (isConnected())
        return false;
    // An earlier connection that is no longer connected is replaced here, before the new handshake
    // starts.
    m_connection = std::make_shared<QHL2::IPCConnection>(m_portName);
    QHL2::Message request = m_requestFactory();
    return m_connection->connect(
        request, [this](uint64_t clientId, QHL2::Message& message) { return forwardMessage(clientId, message); },
        [this](uint64_t clientId) { onDropped(clientId); }, false);
}

bool ServiceConnection::forwardMessage(uint64_t /*clientId*/, QHL2::Message& message) {
    return m_messageHandler(message);
}

void ServiceConnection::onDropped(uint64_t /*clientId*/) {
    m_droppedHandler();
    // The connection goes on the loop, holding itself until then; a later connect has replaced it by then or not.
    boost::asio::post(m_loop, [this, dropped = m_connection] {
        // If connect() stored a new connection before this ran, the pointers differ and the new
        // one stays.
        if (m_connection == dropped)
            m_connection.reset();
    });
}

} // namespace OV
