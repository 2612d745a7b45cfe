#pragma once

// The server's end of one client: over pipes for applications (IPCConnection), in process for the service's own
// clients.

#include "OV/QHL2/IPCPort.h"
#include "OV/QHL2/Message.h"

#include <string>

namespace OV::QHL2::SERVER {

class Connection {
public:
    virtual ~Connection();

    // Creates the client's request pipe(s) and writes the attach reply into the request.
    virtual bool openReceivePorts(Message& request, MessageHandler requestHandler, MessageHandler midiHandler,
                                  uint32_t bufferSize) = 0;
    // Links to the client's notification pipe named in the request; the drop handler runs when it breaks.
    virtual bool connect(Message& request, DropCallback dropHandler) = 0;
    virtual bool isConnected() const = 0;
    virtual void close() = 0;
    // Sends a message to the client; true when written (and answered, when it asks for a reply).
    virtual bool send(Message& message) = 0;
    // A send hands the message over without waiting for a peer (an in-process client), so it may run while the
    // sender holds a lock; a pipe client's send may wait for its peer and never does.
    virtual bool sendsWithoutWaiting() const { return false; }
    virtual void onConnectionDropped() = 0;

    // In-process connections deliver the client's requests to this handler; pipe connections take their requests
    // from their pipes and ignore it.
    virtual void setReceiver(MessageHandler) {}

    // The connection's name in log lines.
    virtual std::string name() const = 0;
};

} // namespace OV::QHL2::SERVER
