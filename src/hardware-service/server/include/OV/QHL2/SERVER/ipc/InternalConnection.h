#pragma once

// The in-process counterpart of a pipe connection: the server's handle on one in-service client. Messages reach the
// client either on the sender's thread (direct delivery) or through a bounded queue emptied by the connection's own
// thread "InternConn" (queued delivery), which runs while there is traffic and ends after a second without any. The
// server's keep-alive '@@' is answered with '@#' on the client's behalf and never reaches the client.
//
// Any thread may send at any time. A full queue drops the message, counts it and says so in the log.

#include "OV/QHL2/SERVER/Connection.h"

#include <cstdint>
#include <memory>

namespace OV::QHL2::SERVER {

class InternalClient;

class InternalConnection : public Connection {
public:
    enum class DeliveryMode : uint8_t { Direct = 0, Queued = 1 };

    static constexpr size_t kQueueCapacity = 256;

    // The connection is named "internal". A mode other than the two above refuses every message.
    InternalConnection(std::shared_ptr<InternalClient> receiver, DeliveryMode mode);
    // Closes the connection.
    ~InternalConnection() override;
    InternalConnection(const InternalConnection&) = delete;
    InternalConnection& operator=(const InternalConnection&) = delete;

    // An in-process client has no ports: the handlers are released, nothing is written, and the answer is true.
    bool openReceivePorts(Message& request, MessageHandler requestHandler, MessageHandler midiHandler,
                          uint32_t bufferSize) override;
    bool connect(Message& request, DropCallback dropHandler) override;
    // True while a receiver is set.
    bool isConnected() const override;
    // Stops the delivery thread once it delivered what is queued, releases the receiver and takes the server's
    // handler back from it.
    void close() override;
    // In process: delivered on the sender's thread or queued, never waiting for a peer.
    bool sendsWithoutWaiting() const override { return true; }
    void onConnectionDropped() override;
    // Installs the server's per-client handler as the receiver's way to the server; in queued mode the first call
    // turns delivery on, starting the delivery thread only when messages wait already (else the first write does).
    void setReceiver(MessageHandler sendToServer) override;
    std::string name() const override { return "internal"; }

    // Messages dropped because the queue was full, since the connection was made.
    uint64_t droppedCount() const;

protected:
    // False for a message without an id, without a receiver or in an unknown mode; true otherwise, also when a full
    // queue dropped the message.
    bool write(Message& message) override;

private:
    struct Core;
    std::shared_ptr<Core> m_core; // shared with the delivery thread, which may outlive a close from inside it
};

} // namespace OV::QHL2::SERVER
