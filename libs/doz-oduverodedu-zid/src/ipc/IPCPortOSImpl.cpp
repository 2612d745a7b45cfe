/*
 * Owns a port's socket and, for receive ports, the thread that reads it. openPipe and writeAndWait
 * serve senders; createPipe, then startReceiveThread or startOnPeerArrival, serve receivers, and
 * m_state picks the loop: serverLoop stays with one accepted peer, readLoop takes one message per
 * connection. Both read into the owner port's buffer and pass the bytes on to a handler. The
 * thread holds a reference to this object and can outlive the port, so m_owner is looked up under
 * its mutex and is null once the port has gone. Stopping stores kPortIdle first, then wakes the
 * loop, then joins.
 */
#include "IPCPortOSImpl.h"

#include "IPCLog.h"

#include "platform/pipes/PipeFolder.h"
#include "platform/pipes/PipeRequestQueue.h"
#include "platform/threads/ThreadControl.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace OV::QHL2 {

namespace {

// Set by serverLoop once a peer is accepted; readLoop leaves it false.
thread_local bool t_isReceiveThread = false;
// The peer whose message this thread is handling; empty outside a CurrentPeerScope.
thread_local std::optional<PeerIdentity> t_currentPeer;

PeerIdentity identityOf(const Platform::PeerCredentials& peer) {
    return {peer.pid, peer.uid, peer.gid};
}

using Platform::PipeStatus;

int64_t steadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

bool isReceiveThread() {
    return t_isReceiveThread;
}

std::optional<PeerIdentity> currentPeer() {
    return t_currentPeer;
}

// Keeps the value it replaces, so scopes nest: with peer A set, an inner scope for B gives A back
// when it ends.
CurrentPeerScope::CurrentPeerScope(std::optional<PeerIdentity> peer) : m_outer(t_currentPeer) {
    t_currentPeer = peer;
}

CurrentPeerScope::~CurrentPeerScope() {
    t_currentPeer = m_outer;
}

IPCPort::OSImpl::OSImpl(IPCPort* owner, std::string name) : m_name(std::move(name)), m_owner(owner) {}

IPCPort::OSImpl::~OSImpl() {
    m_hangupWatch.reset();
    m_arrivalWatch.reset();
    // On the receive thread itself (it released the last reference on its way out) the thread owner joins it once
    // it has ended.
    if (m_thread.isStarted() && !m_thread.isCurrentThread()) {
        m_state.store(kPortIdle);
        m_stopEvent.set();
    }
    m_thread.join();
}

// A loop still running on its own reference finds no owner from here on: ownerBuffer fails and the
// loop ends.
void IPCPort::OSImpl::detachOwner() {
    std::lock_guard lock(m_ownerMutex);
    m_owner = nullptr;
}

void IPCPort::OSImpl::setFolder(std::string folder) {
    std::lock_guard lock(m_handleMutex);
    m_folder = std::move(folder);
}

std::string IPCPort::OSImpl::folder() const {
    std::lock_guard lock(m_handleMutex);
    return m_folder;
}

// ---------------------------------------------------------------------------------------------------------------
// Creating, opening and closing

bool IPCPort::OSImpl::mayTakePipe(bool creating, std::optional<std::string>& path) {
    {
        // Takes m_ownerMutex while the caller holds m_handleMutex. Taking the two in the other
        // order elsewhere could deadlock.
        std::lock_guard ownerLock(m_ownerMutex);
        if (m_owner == nullptr) {
            return false;
        }
    }
    if (m_listener || m_connection) {
        return false;
    }
    // The folder chosen is kept, so later opens of this port use it without a new search. Creating
    // takes the default folder, opening looks for one by the pipe's name.
    if (m_folder.empty()) {
        m_folder = creating ? Platform::defaultPipeFolder() : Platform::findPipeFolder(m_name);
    }
    path = Platform::pipeSocketPath(m_folder, m_name);
    return true;
}

bool IPCPort::OSImpl::createPipe() {
    std::unique_lock lock(m_handleMutex);
    std::optional<std::string> path;
    if (!mayTakePipe(true, path)) {
        return false;
    }
    const GP::Status prepared = Platform::preparePipeFolder(m_folder);
    int error = prepared ? 0 : prepared.error().errorNumber();
    if (error == 0) {
        auto listener = std::make_shared<Platform::PipeListener>();
        const Platform::PipeResult created =
            path ? listener->create(*path) : Platform::PipeResult{PipeStatus::Failed, EINVAL};
        if (created.ok()) {
            m_listener = std::move(listener);
            m_dropped.store(false);
            return true;
        }
        error = created.error;
    }
    lock.unlock();
    ipcLog(kLogDetail, "%s: Could create pipe %s (GetLastError() == %luL)\n", m_name.c_str(), (unsigned long)error);
    return false;
}

bool IPCPort::OSImpl::openPipe() {
    std::unique_lock lock(m_handleMutex);
    std::optional<std::string> path;
    if (!mayTakePipe(false, path)) {
        return false;
    }
    lock.unlock(); // opening may wait up to 10 s for a busy pipe

    // Local until the end, because the lock is off while connecting and the checks below may still
    // refuse it.
    auto connection = std::make_shared<Platform::PipeConnection>();
    const Platform::PipeResult opened =
        path ? connection->connect(*path, kBusyPipeTimeoutMs) : Platform::PipeResult{PipeStatus::Failed, EINVAL};
    if (opened.status == PipeStatus::Busy) {
        ipcLog(kLogDetail, "%s: Could not open pipe %s (busy for more than %d seconds)\n", m_name.c_str(),
               kBusyPipeTimeoutMs / 1000);
        return false;
    }
    if (!opened.ok()) {
        ipcLog(kLogDetail, "%s: Could not open pipe %s (GetLastError() == %luL)\n", m_name.c_str(),
               (unsigned long)opened.error);
        return false;
    }
    // Only a listener of this user, the super-user or the pipe group gets this process's messages: another user's
    // socket under the expected name is not the peer it was meant for.
    if (const Platform::PeerCredentials listener = connection->peerCredentials(); !Platform::isPeerAllowed(listener)) {
        ipcLog(kLogWarning, "%s: Refused pipe %s created by user %u\n", m_name.c_str(), listener.uid);
        return false;
    }
    // A reply is read in one call, which waits for it; without it the read polls first.
    static_cast<void>(connection->setBlockingReads(kReplyTimeoutMs));
    lock.lock();
    // Another thread may have opened the port while the lock was off. The first one wins, and this
    // connection goes with its last reference.
    if (m_listener || m_connection) {
        return false;
    }
    m_connection = std::move(connection);
    m_dropped.store(false);
    return true;
}

std::optional<PeerIdentity> IPCPort::OSImpl::connectedPeer() const {
    std::lock_guard lock(m_handleMutex);
    if (!m_connection) {
        return std::nullopt;
    }
    return identityOf(m_connection->peerCredentials());
}

bool IPCPort::OSImpl::isOpen() const {
    std::lock_guard lock(m_handleMutex);
    return m_listener != nullptr || m_connection != nullptr;
}

void IPCPort::OSImpl::closeHandle() {
    endArrivalWatch(); // no loop starts on the pipe once it is closed
    if (m_state.load() != kPortIdle) {
        return;
    }
    // A transaction still running on another thread keeps its own reference; the socket closes after it.
    std::unique_ptr<Platform::PipeHangupWatcher::Watch> watch;
    {
        std::lock_guard lock(m_handleMutex);
        watch = std::move(m_hangupWatch);
        m_connection.reset();
        m_listener.reset();
    }
    // Ended outside the lock: ending waits for a hang-up callback that is running now.
}

bool IPCPort::OSImpl::watchPeerHangup(Platform::PipeHangupWatcher& watcher, std::function<void()> onHangup) {
    // Declared before the lock so that it is destroyed after it: ending an old watch waits for a
    // callback that is running, which must not happen under m_handleMutex.
    std::unique_ptr<Platform::PipeHangupWatcher::Watch> replaced;
    std::lock_guard lock(m_handleMutex);
    if (!m_connection) {
        return false;
    }
    auto watch = watcher.watch(m_connection, std::move(onHangup));
    if (!watch) {
        return false;
    }
    replaced = std::exchange(m_hangupWatch, std::move(watch));
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Transactions

bool IPCPort::OSImpl::writeAndWait(const uint8_t* request, size_t requestSize, uint8_t* reply, size_t replySize) {
    std::shared_ptr<Platform::PipeConnection> connection;
    {
        std::lock_guard lock(m_handleMutex);
        connection = m_connection;
    }
    if (!connection || request == nullptr || requestSize == 0) {
        return false;
    }
    const bool expectsReply = reply != nullptr && replySize != 0;
    std::unique_lock<std::mutex> transaction;
    // Calls with a reply take turns from write to read, since nothing here matches a reply to its
    // request. One-way messages skip this mutex and can go out while another thread waits for its
    // reply.
    if (expectsReply) {
        transaction = std::unique_lock(m_transactionMutex);
        if (m_replyAbandoned) {
            // A reply that timed out earlier may have come in since; it is not the answer to this request.
            connection->discardArrivedFrames();
            m_replyAbandoned = false;
        }
    }

    Platform::PipeResult written;
    {
        // Held for the write alone, so that frames of different threads do not mix.
        std::lock_guard lock(m_writeMutex);
        written = connection->writeFrame(request, requestSize, kReplyTimeoutMs);
    }
    switch (written.status) {
    case PipeStatus::Ok:
        break;
    // A closed pipe marks the port dropped; after a time-out the connection stays in use.
    case PipeStatus::Closed:
        m_dropped.store(true);
        return false;
    case PipeStatus::TimedOut:
        ipcLog(kLogWarning, "%s: sendMessage on pipe %s timed out after %d ms\n", m_name.c_str(), kReplyTimeoutMs);
        return false;
    default:
        return false;
    }
    if (!expectsReply) {
        return true;
    }

    const Platform::PipeResult answered = connection->readFrame(reply, replySize, kReplyTimeoutMs);
    if (answered.status == PipeStatus::TimedOut) {
        ipcLog(kLogWarning, "%s: waitForReply on pipe %s timed out after %d ms)\n", m_name.c_str(), kReplyTimeoutMs);
        // If request 1 times out and its answer comes late, request 2 would read that answer as
        // its own. The flag makes the next call with a reply discard it before writing.
        m_replyAbandoned = true;
    }
    return answered.ok();
}

// ---------------------------------------------------------------------------------------------------------------
// Receive thread

void IPCPort::OSImpl::startReceiveThread(const std::shared_ptr<OSImpl>& self, bool listening) {
    // The exchange lets one caller through, and the state is set before the thread exists because
    // threadMain chooses its loop by it. A call while a loop runs returns without effect.
    int idle = kPortIdle;
    if (!m_state.compare_exchange_strong(idle, listening ? kPortListening : kPortServing)) {
        return;
    }
    // The thread of an earlier loop that was stopped from its own handler: joined here, or by the thread owner once
    // it has ended when this is that thread.
    m_thread.join();
    {
        std::lock_guard lock(m_startMutex);
        m_started = false;
    }
    try {
        // The captured reference keeps this object alive for as long as the loop runs, even if the
        // port is released from a handler.
        m_thread.start(m_name, [keep = self] { keep->threadMain(); });
    } catch (...) {
        // Back to idle, or the port would count as running and refuse a later start.
        m_state.store(kPortIdle);
        throw;
    }
    // Waits until threadMain has reset the stop event, so that a stop following this call is not
    // wiped out. A time-out is just logged; the thread goes on.
    std::unique_lock lock(m_startMutex);
    if (!m_startCondition.wait_for(lock, std::chrono::milliseconds(kReceiveThreadStartTimeoutMs),
                                   [this] { return m_started; })) {
        ipcLog(kLogDetail, "%s: Could not start receive thread for pipe %s\n", m_name.c_str());
    }
}

bool IPCPort::OSImpl::startOnPeerArrival(const std::shared_ptr<OSImpl>& self, Platform::PipeHangupWatcher& watcher) {
    if (m_state.load() != kPortIdle) {
        return false;
    }
    std::lock_guard lock(m_handleMutex);
    if (!m_listener || m_arrivalWatch) {
        return false;
    }
    // A point in time instead of a duration, so that the loop can later be given what is left; -1
    // stands for no limit.
    const int64_t deadline = m_acceptTimeoutMs < 0 ? -1 : steadyNowMs() + m_acceptTimeoutMs;
    // The callback holds a weak reference: this object owns the watch, and a strong one would keep
    // the object alive through its own watch.
    m_arrivalWatch = watcher.watchArrival(m_listener, m_acceptTimeoutMs,
                                          [weak = std::weak_ptr<OSImpl>(self), deadline](bool arrived) {
                                              if (const std::shared_ptr<OSImpl> impl = weak.lock()) {
                                                  impl->onPeerArrival(impl, arrived, deadline);
                                              }
                                          });
    return m_arrivalWatch != nullptr;
}

void IPCPort::OSImpl::onPeerArrival(const std::shared_ptr<OSImpl>& self, bool arrived, int64_t deadline) {
    if (!arrived) {
        ipcLog(kLogDetail, "%s: No peer connected to pipe %s within %d ms\n", m_name.c_str(), m_acceptTimeoutMs);
        if (m_peerGone) {
            try {
                m_peerGone();
            } catch (...) {
                ipcLog(kLogError, "%s: Peer-gone handler of pipe %s failed\n", m_name.c_str());
            }
        }
        return;
    }
    // The loop takes the waiting peer at once; refused peers leave it the rest of the time the port gave.
    if (deadline >= 0) {
        // With a deadline of 10000 and the peer arriving at 9200, serverLoop gets 800 ms. Past the
        // deadline it gets 0 and not a negative value, which would mean no limit.
        m_acceptTimeoutMs = int(std::max<int64_t>(0, deadline - steadyNowMs()));
    }
    try {
        startReceiveThread(self, false);
    } catch (...) {
        ipcLog(kLogError, "%s: Could not start receive thread for pipe %s\n", m_name.c_str());
        // The caller of startWhenPeerArrives was told long ago that the wait had begun, so this
        // callback is how it learns that no loop will serve the peer.
        if (m_peerGone) {
            m_peerGone();
        }
    }
}

void IPCPort::OSImpl::endArrivalWatch() {
    // A running callback waits in startReceiveThread for threadMain, which needs m_handleMutex
    // before it signals. Ending the watch with that mutex held would stall both.
    std::unique_ptr<Platform::PipeHangupWatcher::Watch> watch;
    {
        std::lock_guard lock(m_handleMutex);
        watch = std::move(m_arrivalWatch);
    }
    // Ended outside the lock: ending waits for a callback that is running now, which starts the loop.
}

void IPCPort::OSImpl::setPeerGoneCallback(PeerGoneCallback callback, int acceptTimeoutMs) {
    // Stored without a lock, while the loop and the arrival callback read both values: set them
    // before the port is started.
    m_peerGone = std::move(callback);
    m_acceptTimeoutMs = acceptTimeoutMs < 0 ? Platform::kWaitForever : acceptTimeoutMs;
}

void IPCPort::OSImpl::reportPeerGone() {
    if (m_state.load() != kPortServing || !m_peerGone) {
        return; // stopped: whoever stopped the port knows
    }
    try {
        m_peerGone();
    } catch (...) {
        ipcLog(kLogError, "%s: Peer-gone handler of pipe %s failed\n", m_name.c_str());
    }
}

void IPCPort::OSImpl::stopReceiveThread() {
    endArrivalWatch(); // a loop that starts meanwhile is stopped below
    int running = m_state.load();
    if (running != kPortIdle) {
        // State first, wake-ups after: a loop that wakes tests the state and must find it idle, or
        // it would wait again.
        m_state.store(kPortIdle);
        m_stopEvent.set();
        {
            std::lock_guard workers(m_workersMutex);
            if (m_workers != nullptr) {
                m_workers->interrupt(); // a loop waiting for a free worker ends
            }
        }
        std::lock_guard lock(m_servedMutex);
        if (m_served != nullptr) {
            m_served->shutdown(); // wakes the loop's read; the peer's pipe breaks as the loop ends
        }
    }
    // A handler that stops its own port may run on the receive thread, which cannot join itself;
    // the loop then ends after the handler returns.
    if (!m_thread.isCurrentThread()) {
        m_thread.join();
    }
}

void IPCPort::OSImpl::threadMain() {
    if (const GP::Status raised = Platform::raiseCurrentThreadPriority(); !raised) {
        ipcLog(kLogDetail, "%s: Could not raise the priority of the receive thread for pipe %s (errno == %d)\n",
               m_name.c_str(), raised.error().errorNumber());
    }
    std::shared_ptr<Platform::PipeListener> listener;
    {
        std::lock_guard lock(m_handleMutex);
        listener = m_listener;
    }
    // An earlier stop left the event set, which would end the new loop at its first wait.
    m_stopEvent.reset();
    {
        std::lock_guard lock(m_startMutex);
        m_started = true;
    }
    m_startCondition.notify_all();

    if (listener) {
        if (m_state.load() == kPortServing) {
            serverLoop(*listener);
        } else if (m_state.load() == kPortListening) {
            readLoop(*listener);
        }
    }
}

// Asked again before each read, as onMessage may have grown the record and moved the buffer.
bool IPCPort::OSImpl::ownerBuffer(uint8_t*& buffer, size_t& length) {
    std::lock_guard lock(m_ownerMutex);
    // The cast holds because the receive thread is started by receive ports alone.
    auto* port = static_cast<IPCReceivePort*>(m_owner);
    if (port == nullptr || port->buffer() == nullptr || port->bufferLength() == 0) {
        return false;
    }
    buffer = port->buffer();
    length = port->bufferLength();
    return true;
}

void IPCPort::OSImpl::dispatch(Platform::PipeConnection& connection, const Platform::PeerCredentials& peer,
                               size_t bytesRead) {
    IPCReceivePort* port;
    {
        // Released before the handler runs: the handler may destroy the port, and detachOwner
        // takes this mutex.
        std::lock_guard lock(m_ownerMutex);
        port = static_cast<IPCReceivePort*>(m_owner);
    }
    if (port == nullptr) {
        return;
    }
    // Only this thread destroys the port while a handler runs (other threads stop and join first), and then the
    // port answers no reply.
    const uint8_t* reply = nullptr;
    size_t replyLength = 0;
    const CurrentPeerScope peerScope(identityOf(peer));
    // An exception must not leave the thread function. It costs this message its reply, and the
    // loop goes on to the next.
    try {
        port->onMessage(bytesRead, reply, replyLength);
    } catch (const std::exception& error) {
        ipcLog(kLogError, "%s: Message handler of pipe %s failed: %s\n", m_name.c_str(), error.what());
        return;
    } catch (...) {
        ipcLog(kLogError, "%s: Message handler of pipe %s failed\n", m_name.c_str());
        return;
    }
    if (reply != nullptr && replyLength != 0 && connection.isOpen()) {
        const Platform::PipeResult written = connection.writeFrame(reply, replyLength, kReplyTimeoutMs);
        if (written.status == PipeStatus::Closed) {
            m_dropped.store(true);
        }
    }
}

void IPCPort::OSImpl::logRefusedPeer(const Platform::PeerCredentials& peer) {
    ipcLog(kLogWarning, "%s: Refused a peer on pipe %s (user %u, process %d)\n", m_name.c_str(), peer.uid, peer.pid);
}

void IPCPort::OSImpl::serverLoop(Platform::PipeListener& listener) {
    Platform::PipeConnection connection;
    Platform::PeerCredentials peer;
    // Refused peers do not extend the time a peer has to connect.
    const int64_t acceptDeadline = m_acceptTimeoutMs < 0 ? -1 : steadyNowMs() + m_acceptTimeoutMs;
    // With a limit of 5000 ms and a peer refused after 2000, the next accept waits at most 3000.
    for (;;) {
        const int acceptTimeout =
            acceptDeadline < 0 ? Platform::kWaitForever : int(std::max<int64_t>(0, acceptDeadline - steadyNowMs()));
        if (m_state.load() != kPortServing) {
            return;
        }
        const auto accepted = listener.accept(connection, acceptTimeout, &m_stopEvent);
        if (accepted) {
            peer = *accepted;
            break;
        }
        const Platform::PipeAcceptFailure& failure = accepted.error();
        if (failure.status == PipeStatus::Refused) {
            logRefusedPeer(failure.refusedPeer);
            continue;
        }
        if (failure.status == PipeStatus::TimedOut) {
            ipcLog(kLogDetail, "%s: No peer connected to pipe %s within %d ms\n", m_name.c_str(), m_acceptTimeoutMs);
            reportPeerGone();
            return;
        }
        if (failure.status != PipeStatus::Stopped) {
            ipcLog(kLogDetail, "%s: ConnectNamedPipe(%s) failed, giving up (GetLastError() == %luL)\n", m_name.c_str(),
                   (unsigned long)failure.error);
        }
        return;
    }

    // The loop waits inside its reads; stop wakes it by shutting the connection down.
    static_cast<void>(connection.setBlockingReads(Platform::kWaitForever)); // else each read polls first
    {
        // stopReceiveThread stores kPortIdle before it takes this mutex. So it either finds
        // m_served and shuts it down, or it came earlier and the while test below already fails.
        std::lock_guard lock(m_servedMutex);
        m_served = &connection;
    }
    t_isReceiveThread = true;
    bool peerGone = false;
    while (m_state.load() == kPortServing) {
        uint8_t* buffer;
        size_t length;
        if (!ownerBuffer(buffer, length)) {
            break;
        }
        const Platform::PipeResult read = connection.readFrame(buffer, length, Platform::kWaitForever);
        if (read.status == PipeStatus::TooLong) {
            ipcLog(kLogWarning, "%s: Dropped a message of %lu bytes on pipe %s (buffer of %lu bytes)\n",
                   (unsigned long)read.bytes, m_name.c_str(), (unsigned long)length);
            continue;
        }
        if (!read.ok()) {
            peerGone = read.status == PipeStatus::Closed || read.status == PipeStatus::Failed;
            break; // stopped, or the peer went away
        }
        if (read.bytes > 0) {
            dispatch(connection, peer, read.bytes);
        }
    }
    {
        // Cleared before the connection closes and leaves its scope, so that stopping cannot shut
        // down a dead object.
        std::lock_guard lock(m_servedMutex);
        m_served = nullptr;
    }
    connection.close();
    if (peerGone) {
        reportPeerGone();
    }
}

bool IPCPort::OSImpl::dispatchSeparately(RequestWorkers& workers, std::unique_ptr<Platform::PipeConnection>& connection,
                                         const Platform::PeerCredentials& peer, const uint8_t* bytes, size_t count) {
    IPCReceivePort::SeparateHandler handler;
    {
        // Held while the port builds the function, so the port cannot finish detaching meanwhile.
        // The function itself runs without the lock.
        std::lock_guard lock(m_ownerMutex);
        if (auto* port = static_cast<IPCReceivePort*>(m_owner)) {
            handler = port->separateHandler();
        }
    }
    if (!handler) {
        return false;
    }
    // Empties the caller's pointer even if run then declines the job; readRequests tests for that.
    std::shared_ptr<Platform::PipeConnection> shared(std::move(connection));
    // The request is copied because the loop reads the next one into the same buffer. The bare
    // this holds: the receive thread has a reference to the object, and readLoop joins the workers
    // before it returns.
    auto job = [this, handler = std::move(handler), shared, peer,
                request = std::vector<uint8_t>(bytes, bytes + count)] {
        std::vector<uint8_t> reply;
        {
            // The current peer is kept per thread, so a worker has to set it for itself.
            const CurrentPeerScope peerScope(identityOf(peer));
            try {
                handler(request.data(), request.size(), reply);
            } catch (const std::exception& error) {
                ipcLog(kLogError, "%s: Message handler of pipe %s failed: %s\n", m_name.c_str(), error.what());
                return;
            } catch (...) {
                ipcLog(kLogError, "%s: Message handler of pipe %s failed\n", m_name.c_str());
                return;
            }
        }
        if (!reply.empty() && shared->isOpen()) {
            shared->writeFrame(reply.data(), reply.size(), kReplyTimeoutMs);
        }
    };
    return workers.run(m_name, std::move(job));
}

// Even a limit of 0 creates a pool of size 1; readRequests then gives it no job.
void IPCPort::OSImpl::readLoop(Platform::PipeListener& listener) {
    // One message per connection, each with the reply time-out to arrive; pending connections are read side by
    // side. They are handled one at a time, the first whole message first, or, with concurrent requests, each on a
    // worker of its own.
    RequestWorkers workers(std::max<size_t>(m_concurrentRequests, 1));
    {
        std::lock_guard lock(m_workersMutex);
        m_workers = &workers;
    }
    readRequests(listener, workers);
    {
        // Withdrawn before the pool goes, so that stopping cannot interrupt one that no longer
        // exists.
        std::lock_guard lock(m_workersMutex);
        m_workers = nullptr;
    }
    workers.stopAndJoin();
}

void IPCPort::OSImpl::readRequests(Platform::PipeListener& listener, RequestWorkers& workers) {
    Platform::PipeRequestQueue requests(kReplyTimeoutMs);
    while (m_state.load() == kPortListening) {
        uint8_t* buffer;
        size_t length;
        if (!ownerBuffer(buffer, length)) {
            return;
        }
        // Made anew for each pass, so a connection that no job took closes at the end of it,
        // handled or not.
        std::unique_ptr<Platform::PipeConnection> connection;
        Platform::PeerCredentials peer;
        const Platform::PipeResult read = requests.next(listener, connection, peer, buffer, length, &m_stopEvent);
        if (read.status == PipeStatus::Stopped) {
            return;
        }
        if (read.status == PipeStatus::Refused) {
            logRefusedPeer(peer);
            continue;
        }
        if (read.status == PipeStatus::TooLong) {
            ipcLog(kLogWarning, "%s: Dropped a message of %lu bytes on pipe %s (buffer of %lu bytes)\n",
                   (unsigned long)read.bytes, m_name.c_str(), (unsigned long)length);
            continue;
        }
        if (!connection) {
            if (read.error == EBADF || read.error == EINVAL) {
                return; // the listening socket is gone
            }
            // Other failures without a connection may last, and without the pause the loop would
            // spin on them.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (read.ok() && read.bytes > 0) {
            // Quick requests stay on this thread even with workers, and need not wait for a free
            // one. A limit of 0 keeps all requests here.
            const bool quick = m_quickRequests && m_quickRequests(buffer, read.bytes);
            if (m_concurrentRequests > 0 && !quick &&
                dispatchSeparately(workers, connection, peer, buffer, read.bytes)) {
                continue;
            }
            // Null when the job was made but the workers turned it down: that request is dropped.
            // When the port had no separate handler, the connection is still here and dispatch
            // serves it.
            if (connection) {
                dispatch(*connection, peer, read.bytes);
            }
        }
    }
}

} // namespace OV::QHL2
