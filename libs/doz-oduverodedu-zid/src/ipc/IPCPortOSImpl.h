#pragma once

// The operating-system part of a pipe port: the pipe's socket, the receive thread and its loops.

#include "OV/QHL2/IPCPort.h"

#include "RequestWorkers.h"

#include "platform/pipes/PipeHangupWatcher.h"
#include "platform/pipes/PipeSocket.h"
#include "platform/threads/OwnedThread.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace OV::QHL2 {

class IPCPort::OSImpl {
public:
    OSImpl(IPCPort* owner, std::string name);
    // Stops and joins the receive thread; on that thread itself, the thread owner joins it once it has ended.
    ~OSImpl();
    OSImpl(const OSImpl&) = delete;
    OSImpl& operator=(const OSImpl&) = delete;

    // The port is going away: the loop no longer calls it.
    void detachOwner();

    void setFolder(std::string folder);
    std::string folder() const;

    // Creates the listening end of the pipe for a receive port.
    bool createPipe();
    // Connects to a peer's pipe for a send port.
    bool openPipe();
    bool isOpen() const;
    // Closes the pipe when no receive loop runs on it.
    void closeHandle();

    // One transaction on an opened pipe.
    bool writeAndWait(const uint8_t* request, size_t requestSize, uint8_t* reply, size_t replySize);
    bool isDropped() const { return m_dropped.load(); }
    // See IPCSendPort::watchPeerHangup.
    bool watchPeerHangup(Platform::PipeHangupWatcher& watcher, std::function<void()> onHangup);
    // The process at the other end of an opened pipe.
    std::optional<PeerIdentity> connectedPeer() const;

    // Before the receive thread starts: see IPCReceivePort::setPeerGoneCallback.
    void setPeerGoneCallback(PeerGoneCallback callback, int acceptTimeoutMs);

    // Before the receive thread starts: see IPCReceivePort::setConcurrentRequests.
    void setConcurrentRequests(size_t limit) { m_concurrentRequests = limit; }
    // Before the receive thread starts: see IPCReceivePort::setQuickRequests.
    void setQuickRequests(IPCReceivePort::RequestFilter quick) { m_quickRequests = std::move(quick); }

    void startReceiveThread(const std::shared_ptr<OSImpl>& self, bool listening);
    // See IPCReceivePort::startWhenPeerArrives: false when the pipe does not exist, a loop runs or a watch is set.
    bool startOnPeerArrival(const std::shared_ptr<OSImpl>& self, Platform::PipeHangupWatcher& watcher);
    void stopReceiveThread();
    int state() const { return m_state.load(); }

private:
    void threadMain();
    // The arrival watch's callback, on the watcher's thread.
    void onPeerArrival(const std::shared_ptr<OSImpl>& self, bool arrived, int64_t deadline);
    // Ends the arrival watch, waiting for its callback when it runs on another thread.
    void endArrivalWatch();
    void serverLoop(Platform::PipeListener& listener);
    void readLoop(Platform::PipeListener& listener);
    void readRequests(Platform::PipeListener& listener, RequestWorkers& workers);
    // The buffer of the owning receive port, or false when the port went away.
    bool ownerBuffer(uint8_t*& buffer, size_t& length);
    // Hands n received bytes to the owning port and writes its reply back on the connection.
    void dispatch(Platform::PipeConnection& connection, const Platform::PeerCredentials& peer, size_t bytesRead);
    // Hands a copy of them to the port's separate handler on a worker; false when the port has none or no worker
    // could take it.
    bool dispatchSeparately(RequestWorkers& workers, std::unique_ptr<Platform::PipeConnection>& connection,
                            const Platform::PeerCredentials& peer, const uint8_t* bytes, size_t count);
    void logRefusedPeer(const Platform::PeerCredentials& peer);
    // The single-peer loop lost its peer (or none came) while it was still meant to serve.
    void reportPeerGone();
    // Under the handle lock: false when the port has no owner or already has a pipe; else fixes the folder (the
    // default one to create in, the one holding the pipe to open) and answers the socket path, nothing for a name
    // that is not a pipe name.
    bool mayTakePipe(bool creating, std::optional<std::string>& path);

    const std::string m_name;

    mutable std::mutex m_ownerMutex;
    IPCPort* m_owner;

    mutable std::mutex m_handleMutex;
    std::string m_folder;
    std::shared_ptr<Platform::PipeConnection> m_connection; // send port: the connected end
    std::shared_ptr<Platform::PipeListener> m_listener;     // receive port: the listening end
    // Send port: the watch on the peer of m_connection, ended before the connection is let go.
    std::unique_ptr<Platform::PipeHangupWatcher::Watch> m_hangupWatch;
    // Single-peer receive port started on its peer's arrival: the watch on m_listener until then.
    std::unique_ptr<Platform::PipeHangupWatcher::Watch> m_arrivalWatch;

    std::mutex m_writeMutex;       // one frame at a time on the connection
    std::mutex m_transactionMutex; // one request-reply transaction at a time
    bool m_replyAbandoned = false; // a reply timed out and may still arrive (guarded by m_transactionMutex)
    std::atomic<bool> m_dropped{false};

    std::mutex m_servedMutex;
    Platform::PipeConnection* m_served = nullptr; // the peer a single-peer loop is reading from

    size_t m_concurrentRequests = 0;               // set before the thread starts
    IPCReceivePort::RequestFilter m_quickRequests; // set before the thread starts
    std::mutex m_workersMutex;
    RequestWorkers* m_workers = nullptr;            // the listening loop's workers while it runs
    PeerGoneCallback m_peerGone;                    // set before the thread starts
    int m_acceptTimeoutMs = Platform::kWaitForever; // set before the thread starts

    std::atomic<int> m_state{kPortIdle};
    Platform::StopEvent m_stopEvent;
    std::mutex m_startMutex;
    std::condition_variable m_startCondition;
    bool m_started = false;
    Platform::OwnedThread m_thread;
};

} // namespace OV::QHL2
