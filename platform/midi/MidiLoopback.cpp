#include "platform/midi/MidiLoopback.h"

#include "platform/pipes/ListeningSocket.h"
#include "platform/pipes/PipeFolder.h"
#include "platform/pipes/PipeSocket.h"
#include "platform/threads/OwnedThread.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

namespace OV::Platform {

namespace {

constexpr size_t kFrameHeaderSize = 4;
constexpr unsigned kPortMode = 0660;
constexpr int kListenBacklog = 16;

void putLength(uint8_t* header, uint32_t length) {
    for (int i = 0; i < 4; ++i) {
        header[i] = uint8_t(length >> (8 * i));
    }
}

uint32_t getLength(const uint8_t* header) {
    return uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 | uint32_t(header[3]) << 24;
}

} // namespace

std::optional<std::string> loopbackPortPipeName(const std::string& bus, const std::string& port) {
    if (bus.empty() || port.empty() || bus.find('.') != std::string::npos) {
        return std::nullopt;
    }
    std::string name = bus + "." + port + kMidiPortSuffix;
    if (!isValidPipeName(name)) {
        return std::nullopt;
    }
    return name;
}

std::vector<LoopbackPortName> listLoopbackPorts() {
    std::vector<std::string> folders;
    if (const std::string override = pipeFolderOverride(); !override.empty()) {
        folders.push_back(override);
    } else {
        folders.push_back(systemPipeFolder());
        if (const std::string user = userPipeFolder(); !user.empty()) {
            folders.push_back(user);
        }
    }
    std::vector<LoopbackPortName> ports;
    const std::string suffix = kMidiPortSuffix;
    for (const std::string& folder : folders) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 ||
                !entry.is_socket(error)) {
                continue;
            }
            const size_t dot = name.find('.');
            ports.push_back({name.substr(0, dot), name.substr(dot + 1, name.size() - suffix.size() - dot - 1),
                             entry.path().string()});
        }
    }
    std::sort(ports.begin(), ports.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return ports;
}

// ---------------------------------------------------------------------------------------------------------------
// One port: its listening socket, its readers and the thread that accepts readers, reads what they send and
// empties the queues of readers whose sockets were full.

class LoopbackMidiBus::Port {
public:
    Port(std::string bus, std::string name, ListeningSocket listening, std::function<void(const std::string&)> log)
        : m_bus(std::move(bus)), m_name(std::move(name)), m_listening(std::move(listening)),
          m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_log(std::move(log)) {
        m_thread.start("MIDI loopback", [this] { run(); });
    }

    ~Port() { stop(); }

    const std::string& bus() const { return m_bus; }
    const std::string& name() const { return m_name; }

    // False when the port is connected already.
    bool connect(InputCallback input) {
        std::lock_guard lock(m_inputMutex);
        if (m_connected) {
            return false;
        }
        m_connected = true;
        m_input = std::move(input);
        return true;
    }

    // False when the port was not connected.
    bool disconnect() {
        std::lock_guard lock(m_inputMutex); // waits for a callback in progress
        if (!m_connected) {
            return false;
        }
        m_connected = false;
        m_input = nullptr;
        return true;
    }

    // False for a message longer than a frame holds; a reader that cannot take it is dropped or stalls alone.
    bool send(const uint8_t* bytes, size_t length) {
        if (length > kMaxFrameLength) {
            return false;
        }
        uint8_t header[kFrameHeaderSize];
        putLength(header, uint32_t(length));
        const size_t total = kFrameHeaderSize + length;
        std::unique_lock lock(m_mutex);
        // A reader whose connect has returned gets this message even when the port's thread has not come round to
        // accepting it yet: whoever connects and then has the port send (a peer answering, a test) misses nothing.
        // A reader taken in here is not in the set the port's thread polls, which may already have seen the
        // listening socket quiet again: the thread is woken to read from it too.
        const Accepted accepted = acceptWaitingReaders();
        const bool refusedFirst = accepted.refusedFirst;
        bool wake = accepted.readers;
        for (Reader& reader : m_readers) {
            if (reader.dead) {
                continue;
            }
            if (reader.queuedBytes() == 0) {
                iovec parts[2] = {{header, kFrameHeaderSize}, {const_cast<uint8_t*>(bytes), length}};
                msghdr message{};
                message.msg_iov = parts;
                message.msg_iovlen = length == 0 ? 1 : 2;
                const ssize_t written = ::sendmsg(reader.fd, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
                if (written == ssize_t(total)) {
                    continue;
                }
                if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                    reader.dead = true;
                    wake = true;
                    continue;
                }
                // The rest of the frame waits in the queue; the thread writes it when the socket has room.
                const size_t done = written < 0 ? 0 : size_t(written);
                for (size_t i = done; i < total; ++i) {
                    reader.queue.push_back(i < kFrameHeaderSize ? header[i] : bytes[i - kFrameHeaderSize]);
                }
                wake = true;
            } else if (reader.queuedBytes() + total > kReaderQueueBytes) {
                ++m_dropped;
                if (reader.droppedInStall++ == 0) {
                    log("MIDI port '" + m_name + "': a reader does not read; dropping messages for it");
                }
            } else {
                reader.queue.insert(reader.queue.end(), header, header + kFrameHeaderSize);
                reader.queue.insert(reader.queue.end(), bytes, bytes + length);
            }
        }
        closeDeadReaders(false);
        lock.unlock();
        if (refusedFirst) {
            logFirstRefusal();
        }
        if (wake) {
            signal();
        }
        return true;
    }

    void stop() {
        if (m_stopped.exchange(true)) {
            return;
        }
        signal();
        m_thread.join();
        std::lock_guard lock(m_mutex);
        for (Reader& reader : m_readers) {
            ::close(reader.fd);
        }
        m_readers.clear();
        m_listening.close();
        if (m_wakeFd >= 0) {
            ::close(m_wakeFd);
            m_wakeFd = -1;
        }
    }

    uint64_t dropped() const {
        std::lock_guard lock(m_mutex);
        return m_dropped;
    }
    size_t readers() const {
        std::lock_guard lock(m_mutex);
        return size_t(std::count_if(m_readers.begin(), m_readers.end(), [](const Reader& r) { return !r.dead; }));
    }
    uint64_t refused() const { return m_refused.load(); }

private:
    struct Reader {
        int fd = -1;
        bool dead = false;
        std::vector<uint8_t> queue; // bytes still to write, from queueBegin
        size_t queueBegin = 0;
        uint64_t droppedInStall = 0;
        bool polled = false;        // in the poll set of the port's thread, which alone may close it then
        std::vector<uint8_t> input; // bytes received, not yet a whole frame
        size_t queuedBytes() const { return queue.size() - queueBegin; }
    };

    void signal() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(m_wakeFd, &one, sizeof(one));
    }

    void log(const std::string& line) {
        if (m_log) {
            m_log(line);
        }
    }

    void run() {
        std::vector<pollfd> fds;
        std::vector<int> readerFds;
        while (!m_stopped.load()) {
            fds.clear();
            readerFds.clear();
            fds.push_back({m_wakeFd, POLLIN, 0});
            fds.push_back({m_listening.fd(), POLLIN, 0});
            {
                std::lock_guard lock(m_mutex);
                closeDeadReaders(true);
                for (Reader& reader : m_readers) {
                    fds.push_back({reader.fd, short(POLLIN | (reader.queuedBytes() != 0 ? POLLOUT : 0)), 0});
                    readerFds.push_back(reader.fd);
                    reader.polled = true;
                }
            }
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                break;
            }
            if (fds[0].revents & POLLIN) {
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t ignored = ::read(m_wakeFd, &count, sizeof(count));
            }
            if (fds[1].revents & POLLIN) {
                std::unique_lock lock(m_mutex);
                const bool refusedFirst = acceptWaitingReaders().refusedFirst;
                lock.unlock();
                if (refusedFirst) {
                    logFirstRefusal();
                }
            }
            for (size_t i = 0; i < readerFds.size(); ++i) {
                const short events = fds[i + 2].revents;
                if (events & POLLOUT) {
                    flush(readerFds[i]);
                }
                if (events & (POLLIN | POLLHUP | POLLERR)) {
                    receive(readerFds[i]);
                }
            }
        }
    }

    // What acceptWaitingReaders took: whether any reader, and whether it refused the port's first reader of another
    // user (to be logged outside the lock).
    struct Accepted {
        bool readers = false;
        bool refusedFirst = false;
    };

    // Takes every connection waiting on the listening socket, with m_mutex held, so that a connection is either
    // waiting there or a reader in m_readers, never between the two while a message goes out. Asks poll first: an
    // accept that finds nobody waiting costs ten times as much, and every send comes here.
    Accepted acceptWaitingReaders() {
        Accepted accepted;
        for (;;) {
            pollfd listening{m_listening.fd(), POLLIN, 0};
            if (listening.fd < 0 || ::poll(&listening, 1, 0) != 1 || (listening.revents & POLLIN) == 0) {
                return accepted;
            }
            const int fd = ::accept4(m_listening.fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) {
                    continue;
                }
                return accepted;
            }
            ucred credentials{};
            socklen_t size = sizeof(credentials);
            if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
                !isPeerAllowed(PeerCredentials{credentials.pid, credentials.uid, credentials.gid})) {
                ::close(fd);
                if (m_refused.fetch_add(1) == 0) {
                    m_firstRefusedUid = credentials.uid;
                    accepted.refusedFirst = true;
                }
                continue;
            }
            Reader reader;
            reader.fd = fd;
            m_readers.push_back(std::move(reader));
            accepted.readers = true;
        }
    }

    void logFirstRefusal() {
        log("MIDI port '" + m_name + "': refused a reader of user " + std::to_string(m_firstRefusedUid.load()));
    }

    Reader* findReader(int fd) {
        for (Reader& reader : m_readers) {
            if (reader.fd == fd) {
                return &reader;
            }
        }
        return nullptr;
    }

    // With m_mutex held: closes and drops the dead readers. The port's thread closes them all. Another thread
    // (a send) closes those that the port's thread has not polled yet, the ones it took and found gone, so that
    // readers connecting and leaving in a stream cannot pile up between the thread's rounds; a polled reader's
    // descriptor stays open until the thread closes it, lest a new connection take its number while it is polled.
    void closeDeadReaders(bool polledToo) {
        const auto gone = std::stable_partition(m_readers.begin(), m_readers.end(), [polledToo](const Reader& reader) {
            return !reader.dead || (reader.polled && !polledToo);
        });
        for (auto it = gone; it != m_readers.end(); ++it) {
            ::close(it->fd);
        }
        m_readers.erase(gone, m_readers.end());
    }

    void flush(int fd) {
        std::lock_guard lock(m_mutex);
        Reader* reader = findReader(fd);
        if (reader == nullptr || reader->dead) {
            return;
        }
        while (reader->queuedBytes() != 0) {
            const ssize_t written = ::send(fd, reader->queue.data() + reader->queueBegin, reader->queuedBytes(),
                                           MSG_DONTWAIT | MSG_NOSIGNAL);
            if (written < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK) {
                    reader->dead = true;
                }
                return;
            }
            reader->queueBegin += size_t(written);
            if (reader->queueBegin >= kReaderQueueBytes) {
                // Keeps the queue's storage bounded while a slow reader never quite catches up.
                reader->queue.erase(reader->queue.begin(), reader->queue.begin() + long(reader->queueBegin));
                reader->queueBegin = 0;
            }
        }
        reader->queue.clear();
        reader->queueBegin = 0;
        if (reader->droppedInStall != 0) {
            log("MIDI port '" + m_name + "': a reader caught up after " + std::to_string(reader->droppedInStall) +
                " dropped messages");
            reader->droppedInStall = 0;
        }
    }

    // Reads what a reader sent and passes each whole frame to the input callback, outside the readers' lock. One call
    // reads at most a longest frame's worth beyond what the reader's buffer holds (the poll wakes the thread again for
    // the rest): a reader that sends without pause is otherwise read for as long as it sends, into memory without
    // bound, and never meets a full socket while the owner's callback does not return.
    void receive(int fd) {
        std::vector<std::vector<uint8_t>> frames;
        {
            std::lock_guard lock(m_mutex);
            Reader* reader = findReader(fd);
            if (reader == nullptr || reader->dead) {
                return;
            }
            uint8_t chunk[4096];
            size_t budget = kFrameHeaderSize + kMaxFrameLength;
            while (budget > 0) {
                const ssize_t got = ::recv(fd, chunk, std::min(sizeof(chunk), budget), MSG_DONTWAIT);
                if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                    reader->dead = true;
                    break;
                }
                if (got < 0) {
                    break;
                }
                budget -= size_t(got);
                reader->input.insert(reader->input.end(), chunk, chunk + got);
                size_t at = 0;
                while (reader->input.size() - at >= kFrameHeaderSize) {
                    const uint32_t length = getLength(reader->input.data() + at);
                    if (length > kMaxFrameLength) {
                        log("MIDI port '" + m_name + "': disconnected a reader that sent a frame of " +
                            std::to_string(length) + " bytes");
                        reader->dead = true;
                        break;
                    }
                    if (reader->input.size() - at - kFrameHeaderSize < length) {
                        break;
                    }
                    if (length != 0) {
                        const auto begin = reader->input.begin() + long(at + kFrameHeaderSize);
                        frames.emplace_back(begin, begin + length);
                    }
                    at += kFrameHeaderSize + length;
                }
                if (reader->dead) {
                    reader->input.clear();
                    break; // the frames before the garbage still count
                }
                reader->input.erase(reader->input.begin(), reader->input.begin() + long(at));
            }
        }
        if (frames.empty()) {
            return;
        }
        std::lock_guard lock(m_inputMutex);
        for (const auto& frame : frames) {
            if (m_input) {
                m_input(frame.data(), frame.size());
            }
        }
    }

    const std::string m_bus;
    const std::string m_name;
    ListeningSocket m_listening;
    int m_wakeFd;
    std::function<void(const std::string&)> m_log;

    mutable std::mutex m_mutex; // the readers and their queues
    std::vector<Reader> m_readers;
    uint64_t m_dropped = 0;
    std::atomic<uint64_t> m_refused{0};
    std::atomic<uint32_t> m_firstRefusedUid{0};

    std::mutex m_inputMutex; // the connection and its callback
    bool m_connected = false;
    InputCallback m_input;

    std::atomic<bool> m_stopped{false};
    OwnedThread m_thread;
};

// ---------------------------------------------------------------------------------------------------------------

LoopbackMidiBus::LoopbackMidiBus() = default;

LoopbackMidiBus::~LoopbackMidiBus() {
    std::vector<std::shared_ptr<Port>> ports;
    {
        std::lock_guard lock(m_mutex);
        ports.swap(m_ports);
    }
    for (const auto& port : ports) {
        if (port) {
            port->stop();
        }
    }
}

bool LoopbackMidiBus::isBusInstalled(const std::string& bus) {
    return loopbackPortPipeName(bus, "port").has_value() && preparePipeFolder(defaultPipeFolder()).has_value();
}

int LoopbackMidiBus::portIndexByName(const std::string& bus, const std::string& port) {
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < m_ports.size(); ++i) {
        if (m_ports[i] && m_ports[i]->bus() == bus && m_ports[i]->name() == port) {
            return int(i);
        }
    }
    return -1;
}

GP::Expected<int> LoopbackMidiBus::addPort(const std::string& bus, const std::string& port, const std::string&) {
    const std::optional<std::string> name = loopbackPortPipeName(bus, port);
    if (!name) {
        return failure(EINVAL);
    }
    const std::string folder = defaultPipeFolder();
    if (const GP::Status prepared = preparePipeFolder(folder); !prepared) {
        return failure(prepared.error().errorNumber());
    }
    // Readers find a port by the names in its socket's file name: a folder too deep for the whole name (where the
    // pipe layer would shorten it) makes no port.
    const std::optional<std::string> path = pipeSocketPath(folder, *name);
    if (!path || !path->ends_with("/" + *name)) {
        return failure(ENAMETOOLONG);
    }
    if (portIndexByName(bus, port) >= 0) {
        return failure(EEXIST);
    }
    ListeningSocket listening;
    if (const GP::Status listened = listening.listenReplacingStale(*path, kPortMode, kListenBacklog); !listened) {
        return failure(listened.error().errorNumber());
    }
    auto created =
        std::make_shared<Port>(bus, port, std::move(listening), [this](const std::string& line) { log(line); });
    std::lock_guard lock(m_mutex);
    m_ports.push_back(std::move(created));
    return int(m_ports.size() - 1);
}

std::shared_ptr<LoopbackMidiBus::Port> LoopbackMidiBus::portAt(int index) const {
    std::lock_guard lock(m_mutex);
    return index >= 0 && size_t(index) < m_ports.size() ? m_ports[size_t(index)] : nullptr;
}

GP::Expected<MidiBus::Handle> LoopbackMidiBus::connect(const std::string& bus, int index, uint32_t,
                                                       InputCallback input) {
    const std::shared_ptr<Port> port = portAt(index);
    if (!port || port->bus() != bus) {
        return failure(ENOENT);
    }
    if (!port->connect(std::move(input))) {
        return failure(EBUSY);
    }
    return Handle(index) + 1;
}

GP::Status LoopbackMidiBus::send(Handle handle, const uint8_t* bytes, size_t length) {
    const std::shared_ptr<Port> port = handle == 0 ? nullptr : portAt(int(handle - 1));
    if (!port) {
        return failure(ENOTCONN);
    }
    if (!port->send(bytes, length)) {
        return failure(EMSGSIZE);
    }
    return {};
}

GP::Status LoopbackMidiBus::disconnect(Handle handle, uint32_t) {
    const std::shared_ptr<Port> port = handle == 0 ? nullptr : portAt(int(handle - 1));
    if (!port || !port->disconnect()) {
        return failure(ENOTCONN);
    }
    return {};
}

GP::Status LoopbackMidiBus::removePort(const std::string& bus, int index) {
    std::shared_ptr<Port> port;
    {
        std::lock_guard lock(m_mutex);
        if (index < 0 || size_t(index) >= m_ports.size() || !m_ports[size_t(index)] ||
            m_ports[size_t(index)]->bus() != bus) {
            return failure(ENOENT);
        }
        port = std::move(m_ports[size_t(index)]);
    }
    port->stop();
    return {};
}

uint64_t LoopbackMidiBus::droppedFrames(int index) const {
    const auto port = portAt(index);
    return port ? port->dropped() : 0;
}

size_t LoopbackMidiBus::readerCount(int index) const {
    const auto port = portAt(index);
    return port ? port->readers() : 0;
}

uint64_t LoopbackMidiBus::refusedReaders(int index) const {
    const auto port = portAt(index);
    return port ? port->refused() : 0;
}

// ---------------------------------------------------------------------------------------------------------------

LoopbackMidiReader::~LoopbackMidiReader() {
    close();
}

GP::Status LoopbackMidiReader::open(const std::string& path) {
    close();
    const auto address = socketAddress(path);
    if (!address) {
        return GP::unexpected(std::errc::filename_too_long, "loopback port " + path);
    }
    // Connected without blocking: a local connect completes at once or fails (EAGAIN while the owner's backlog is
    // full), so a stuck owner cannot hold the caller. The reads and writes then wait through poll.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return GP::unexpectedErrno(errno, "loopback port " + path);
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
        const int error = errno;
        ::close(fd);
        return GP::unexpectedErrno(error, "loopback port " + path);
    }
    m_fd = fd;
    return {};
}

GP::Status LoopbackMidiReader::fill(size_t wanted, int timeoutMs) {
    while (m_buffer.size() < wanted) {
        pollfd fd{m_fd, POLLIN, 0};
        const int ready = ::poll(&fd, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return GP::unexpectedErrno(errno, "reading the loopback port");
        }
        if (ready == 0) {
            return GP::unexpected(std::errc::timed_out, "reading the loopback port");
        }
        uint8_t chunk[4096];
        const ssize_t got = ::recv(m_fd, chunk, sizeof(chunk), 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            continue; // the socket does not block: a wake-up without bytes
        }
        if (got < 0) {
            return GP::unexpectedErrno(errno, "reading the loopback port");
        }
        if (got == 0) {
            return GP::unexpected(std::errc::connection_reset, "the loopback port closed the connection");
        }
        m_buffer.insert(m_buffer.end(), chunk, chunk + got);
    }
    return {};
}

GP::Expected<std::vector<uint8_t>> LoopbackMidiReader::read(int timeoutMs) {
    if (m_fd < 0) {
        return GP::unexpected(std::errc::bad_file_descriptor, "the loopback reader is not open");
    }
    if (GP::Status header = fill(kFrameHeaderSize, timeoutMs); !header) {
        return GP::unexpected(std::move(header).error());
    }
    const uint32_t length = getLength(m_buffer.data());
    if (length > LoopbackMidiBus::kMaxFrameLength) {
        return GP::unexpected(std::errc::message_size, "a loopback frame of " + std::to_string(length) + " bytes");
    }
    if (GP::Status body = fill(kFrameHeaderSize + length, timeoutMs); !body) {
        return GP::unexpected(std::move(body).error());
    }
    std::vector<uint8_t> message(m_buffer.begin() + kFrameHeaderSize,
                                 m_buffer.begin() + long(kFrameHeaderSize + length));
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + long(kFrameHeaderSize + length));
    return message;
}

bool LoopbackMidiReader::write(const uint8_t* bytes, size_t length, int timeoutMs) {
    if (m_fd < 0 || length > LoopbackMidiBus::kMaxFrameLength) {
        return false;
    }
    std::vector<uint8_t> frame(kFrameHeaderSize + length);
    putLength(frame.data(), uint32_t(length));
    std::copy(bytes, bytes + length, frame.begin() + kFrameHeaderSize);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t done = 0;
    while (done < frame.size()) {
        const ssize_t written = ::send(m_fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (written >= 0) {
            done += size_t(written);
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return false;
        }
        int waitMs = -1;
        if (timeoutMs >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            waitMs = int(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        pollfd fd{m_fd, POLLOUT, 0};
        const int ready = ::poll(&fd, 1, waitMs);
        if (ready == 0 || (ready < 0 && errno != EINTR)) {
            if (done > 0) {
                close();
            }
            return false;
        }
    }
    return true;
}

void LoopbackMidiReader::discardPending() {
    if (m_fd < 0) {
        return;
    }
    m_buffer.clear();
    uint8_t chunk[4096];
    while (::recv(m_fd, chunk, sizeof(chunk), MSG_DONTWAIT) > 0) {
    }
}

void LoopbackMidiReader::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_buffer.clear();
}

} // namespace OV::Platform
