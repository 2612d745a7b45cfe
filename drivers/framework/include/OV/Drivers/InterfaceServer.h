#pragma once

// Serves a device's interface as a listening socket of the pipe layer: each accepted connection (whose peer passed
// the pipe layer's credential check) is one file object, opened by its first frame; its request frames go to the
// device's default queue and each answer goes back as one frame. A malformed frame ends its connection (the
// handle's cleanup runs), never the driver. The connections are capped per peer process, per peer user and in all; a
// peer past a cap gets an open answer of STATUS_INSUFFICIENT_RESOURCES and the connection ends.

#include "OV/Drivers/Framework.h"
#include "platform/pipes/PipeSocket.h"
#include "platform/threads/OwnedThread.h"

#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace OV::Drivers {

class InterfaceServer {
public:
    InterfaceServer(std::shared_ptr<FrameworkDevice> device, std::string socketPath);
    ~InterfaceServer();
    InterfaceServer(const InterfaceServer&) = delete;
    InterfaceServer& operator=(const InterfaceServer&) = delete;

    Platform::PipeResult start();
    // Stops accepting, ends every connection (their handles are cleaned up and closed), joins the threads, and only
    // then removes the socket.
    void stop();

    const std::string& socketPath() const { return m_socketPath; }
    size_t connectionCount() const;

    class Connection;

private:
    void acceptLoop();
    // Joins the connections that ended (all of them when all is set); answers how many went.
    size_t reap(bool all);
    // Null while the peer may have one more connection; else the holder of the cap it reached, for the log.
    const char* capReachedBy(const Platform::PeerCredentials& peer) const;
    void refuse(Platform::PipeConnection& connection, const Platform::PeerCredentials& peer, const char* cap);

    std::shared_ptr<FrameworkDevice> m_device;
    const std::string m_socketPath;
    Platform::PipeListener m_listener;
    Platform::StopEvent m_stop;
    Platform::OwnedThread m_acceptThread;
    mutable std::mutex m_mutex;
    std::list<std::unique_ptr<Connection>> m_connections;
    bool m_refusing = false; // the accept thread's: a refusal was logged since the last connection was taken
};

} // namespace OV::Drivers
