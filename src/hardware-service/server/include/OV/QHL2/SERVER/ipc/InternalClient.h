#pragma once

// A client that lives inside the service (the mapping, sleep and instance clients of a controller). The server
// keeps it in its client table like an application and sends it the same messages; the client talks back only
// through `sendToServer`, whose requests come back with their replies filled in, as over a pipe.

#include "OV/QHL2/Message.h"
#include "OV/QHL2/SERVER/ClientProperties.h"

#include <functional>
#include <mutex>

namespace OV::QHL2::SERVER {

class InternalClient {
public:
    using SendToServer = std::function<bool(Message& request)>;

    // Owner, client code (replaced by the serial when the server registers the client), type 'prmy', transport 0,
    // flags 0 and the name, in the order the server copies them.
    InternalClient(uint32_t owner, uint32_t clientCode, std::string name);
    virtual ~InternalClient();
    InternalClient(const InternalClient&) = delete;
    InternalClient& operator=(const InternalClient&) = delete;

    // One message from the server.
    virtual void handleMessage(Message& message) = 0;

    const ClientProperties& properties() const { return m_properties; }

    // Installed by the connection when the server adds the client.
    void setSendToServer(SendToServer function);
    // Sends a request to the server; false when no function is installed or the server did not handle it.
    bool sendToServer(Message& request) const;

protected:
    ClientProperties m_properties;

private:
    mutable std::mutex m_sendMutex; // guards the function, which the server installs while the client may send
    SendToServer m_sendToServer;
};

} // namespace OV::QHL2::SERVER
