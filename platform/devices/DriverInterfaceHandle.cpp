/*
 * Carries I/O control requests to a driver over a socket, and finds, opens and watches such
 * sockets in a folder. Many threads may share a handle: each registers a waiting record under its
 * request id, and whichever gets m_readMutex reads answers for all, handing them over through
 * dispatch() until its own is there. The others sleep until their event fires or the reader's
 * place becomes free. m_mutex guards the records and the gone flag. The folder watcher runs on its
 * own thread and reports arrivals and removals through a callback.
 */
#include "platform/devices/DriverInterfaceHandle.h"

#include "platform/devices/DeviceStatus.h"
#include "platform/devices/DriverInterfaceProtocol.h"
#include "platform/devices/LittleEndian.h"
#include "platform/pipes/PipeFolder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <set>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OV::Platform {

namespace {

using namespace DriverInterface;

constexpr int kConnectTimeoutMs = 2000;
constexpr int kOpenAnswerTimeoutMs = 5000;
constexpr int kFrameWriteTimeoutMs = 5000;
constexpr uint32_t kStatusDeviceNotConnected = 0xC000009D;
constexpr int kMissingFolderRetryMs = 1000;
constexpr size_t kMaxAnswerOutput = 128 * 1024; // above the largest output the drivers answer (an event of 64 KiB)

// A steady clock, so deadlines do not move when the system time is set.
int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Each thread waits for one request at a time, so one event per thread serves every handle.
StopEvent& threadEvent() {
    thread_local StopEvent event;
    return event;
}

// Does not follow symbolic links: a link to a socket does not count, nor does a missing file.
bool isSocket(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Owns the descriptor and closes it on every way out of its scope; a negative one, from a failed
// call, is left alone.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::unique_ptr<DriverInterfaceHandle> DriverInterfaceHandle::open(const std::string& socketPath,
                                                                   const std::string& fileName, uint32_t* openStatus) {
    // Set first so that a failed connection or a malformed answer reports the device as not
    // connected; a valid answer replaces it with the driver's own status.
    if (openStatus != nullptr) {
        *openStatus = kStatusDeviceNotConnected;
    }
    std::unique_ptr<DriverInterfaceHandle> handle(new DriverInterfaceHandle());
    if (!handle->m_connection.connect(socketPath, kConnectTimeoutMs).ok()) {
        return nullptr;
    }
    const auto openFrame = makeOpenFrame(fileName, uint8_t(sizeof(void*)));
    // A driver that refuses the open (too many connections) answers before it reads the frame and hangs up: its
    // answer is read even when the frame could not be written.
    const bool written = handle->m_connection.writeFrame(openFrame.data(), openFrame.size(), kFrameWriteTimeoutMs).ok();
    uint8_t answer[OpenAnswerFrame::kSize] = {};
    const PipeResult read = handle->m_connection.readFrame(answer, sizeof answer, kOpenAnswerTimeoutMs);
    if (!read.ok() || read.bytes != OpenAnswerFrame::kSize || answer[0] != uint8_t(FrameKind::OpenAnswer)) {
        return nullptr;
    }
    const uint32_t status = loadLE32(&answer[OpenAnswerFrame::kStatusOffset]);
    if (openStatus != nullptr) {
        *openStatus = status;
    }
    if (!written || deviceStatusFromNtStatus(status) != DeviceStatus::kSuccess) {
        return nullptr;
    }
    // One receive buffer is enough for the handle because only the holder of m_readMutex reads
    // into it.
    handle->m_frame.resize(AnswerFrame::kOutputOffset + kMaxAnswerOutput);
    return handle;
}

DriverInterfaceHandle::~DriverInterfaceHandle() {
    m_connection.shutdown();
}

// Keeps the frames of concurrent callers whole. The lock is separate from m_readMutex, so requests
// can be sent while another thread is blocked reading.
PipeResult DriverInterfaceHandle::send(const std::vector<uint8_t>& frame, std::span<const int> descriptors) {
    std::lock_guard lock(m_writeMutex);
    return m_connection.writeFrame(frame.data(), frame.size(), descriptors, kFrameWriteTimeoutMs);
}

uint32_t DriverInterfaceHandle::ioControl(uint32_t code, std::span<const uint8_t> input, std::span<uint8_t> output,
                                          uint32_t& returned, int timeoutMs, const StopEvent* abort) {
    return ioControlWithDescriptors(code, input, {}, output, returned, timeoutMs, abort);
}

// Puts a record on this thread's stack into m_waiting, so no path may return while the map still
// points to it: dispatch() and markGone() remove it when they complete it, the other paths erase
// it here. The caller's output is filled under m_mutex only while the record is registered.
uint32_t DriverInterfaceHandle::ioControlWithDescriptors(uint32_t code, std::span<const uint8_t> input,
                                                         std::span<const int> descriptors, std::span<uint8_t> output,
                                                         uint32_t& returned, int timeoutMs, const StopEvent* abort) {
    returned = 0;
    if (input.size() + RequestFrame::kInputOffset > kMaxRequestFrame || output.size() > 0xFFFFFFFFu ||
        descriptors.size() > kMaxPassedDescriptors) {
        return DeviceStatus::kInvalidParameter;
    }
    StopEvent& event = threadEvent();
    // May still be set from this thread's last request, as a caller that read its own answer never
    // waited on it. A stale signal would wake the poll below again and again.
    event.reset();
    Waiting waiting;
    waiting.output = output;
    waiting.event = &event;
    uint32_t id = m_nextId.fetch_add(1);
    // The counter wraps to zero after 2^32 requests; that id is skipped.
    if (id == 0) {
        id = m_nextId.fetch_add(1);
    }
    {
        std::lock_guard lock(m_mutex);
        // Checked under the lock that registers the record: a request is either refused here or
        // completed by markGone(), never left waiting on a dead connection.
        if (m_gone) {
            return DeviceStatus::kDeviceNotConnected;
        }
        // Registered before sending, since another thread may read the answer before send()
        // returns.
        m_waiting.emplace(id, &waiting);
    }
    const PipeResult sent =
        send(makeRequestFrame(id, code, uint32_t(output.size()), input, uint8_t(descriptors.size())), descriptors);
    if (sent.status == PipeStatus::Failed && sent.error == EBADF && !descriptors.empty()) {
        // A descriptor of the caller's is not open: nothing left, and the connection is as it was.
        std::lock_guard lock(m_mutex);
        m_waiting.erase(id);
        return DeviceStatus::kInvalidHandle;
    }
    if (!sent.ok()) {
        // Completes this request along with all the others, so the loop below ends at its first
        // check with kDeviceNotConnected.
        markGone();
    }
    // A negative time-out means no deadline. The time spent sending is not counted: 500 ms
    // requested when the clock reads 10000 gives 10500.
    const int64_t deadline = timeoutMs < 0 ? -1 : nowMs() + timeoutMs;
    WaitOutcome outcome = WaitOutcome::TimedOut;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (waiting.done) {
                outcome = WaitOutcome::Answered;
                break;
            }
        }
        // Whoever gets the lock reads for everyone; the rest go on to the poll.
        if (m_readMutex.try_lock()) {
            m_readerFree.reset();
            outcome = readAsLeader(waiting, deadline, abort);
            m_readMutex.unlock();
            std::lock_guard lock(m_mutex);
            // Signals only if somebody else waits. For request 7, a map holding just 7 or nothing
            // needs no new reader, while one holding 7 and 9, or 9 alone, does.
            if (!m_waiting.empty() && !(m_waiting.size() == 1 && m_waiting.count(id) == 1)) {
                m_readerFree.set(); // the others wait for a reader: one of them takes over
            }
            if (outcome != WaitOutcome::Answered || waiting.done) {
                break;
            }
            continue;
        }
        // Another caller reads: wait for the answer it hands over, for the abort, or for the reader to leave.
        pollfd fds[3] = {
            {event.fd(), POLLIN, 0}, {abort != nullptr ? abort->fd() : -1, POLLIN, 0}, {m_readerFree.fd(), POLLIN, 0}};
        // Clamped because poll takes a negative time-out as endless: a deadline of 10500 seen at
        // 10520 must give 0, not -20.
        const int wait = deadline < 0 ? -1 : int(std::max<int64_t>(0, deadline - nowMs()));
        // poll ignores negative descriptors, which covers a caller without an abort event.
        const int ready = ::poll(fds, 3, wait);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            outcome = WaitOutcome::TimedOut;
            break;
        }
        // An answer that came together with the abort wins. Any other wake-up goes round again, to
        // find the answer or to try for the reader's place.
        if (fds[0].revents == 0 && fds[1].revents != 0) {
            outcome = WaitOutcome::Aborted;
            break;
        }
    }
    bool cancel = false;
    {
        std::lock_guard lock(m_mutex);
        // The answer may have arrived after the wait gave up; it is then returned as usual.
        // Otherwise erasing the record under the lock keeps dispatch() from writing to it after
        // this call returns.
        if (!waiting.done) {
            m_waiting.erase(id);
            waiting.status = outcome == WaitOutcome::Aborted ? DeviceStatus::kCancelled : DeviceStatus::kWaitTimeout;
            // Only noted here and sent after the lock is released, as a slow write would hold up
            // the delivery of other answers.
            cancel = !m_gone;
        }
    }
    if (cancel) {
        send(makeCancelFrame(id), {}); // a late answer finds nobody waiting and is dropped
    }
    returned = waiting.returned;
    return waiting.status;
}

// The caller must hold m_readMutex, since m_frame is shared. Answered is also returned for a
// broken connection, because markGone() has completed the record by then with its status.
DriverInterfaceHandle::WaitOutcome DriverInterfaceHandle::readAsLeader(const Waiting& waiting, int64_t deadline,
                                                                       const StopEvent* abort) {
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            // Checked again after each frame, which may have been for another caller.
            if (waiting.done) {
                return WaitOutcome::Answered;
            }
        }
        const int wait = deadline < 0 ? kWaitForever : int(std::max<int64_t>(0, deadline - nowMs()));
        const PipeResult read = m_connection.readFrame(m_frame.data(), m_frame.size(), wait, abort);
        switch (read.status) {
        case PipeStatus::Ok:
            dispatch(std::span<const uint8_t>(m_frame.data(), read.bytes));
            continue;
        case PipeStatus::TooLong:
            continue; // an answer larger than any output a caller asks for: nobody waits for it
        case PipeStatus::TimedOut:
            return WaitOutcome::TimedOut;
        case PipeStatus::Stopped:
            return WaitOutcome::Aborted;
        default:
            markGone();
            return WaitOutcome::Answered;
        }
    }
}

void DriverInterfaceHandle::dispatch(std::span<const uint8_t> frame) {
    if (frame.size() < AnswerFrame::kOutputOffset || frame[0] != uint8_t(FrameKind::Answer)) {
        markGone(); // the driver broke the protocol: treat the interface as gone
        m_connection.shutdown();
        return;
    }
    const uint32_t status = loadLE32(&frame[AnswerFrame::kStatusOffset]);
    // Stored before the lookup, so even an answer nobody waits for any more updates it.
    m_lastNtStatus.store(status);
    const auto output = frame.subspan(AnswerFrame::kOutputOffset);
    std::lock_guard lock(m_mutex);
    const auto found = m_waiting.find(loadLE32(&frame[AnswerFrame::kIdOffset]));
    if (found == m_waiting.end()) {
        return; // nobody waits for it any more
    }
    Waiting& waiting = *found->second;
    const size_t copied = std::min(output.size(), waiting.output.size());
    if (copied > 0) {
        std::memcpy(waiting.output.data(), output.data(), copied);
    }
    waiting.returned = uint32_t(copied);
    const uint32_t converted = deviceStatusFromNtStatus(status);
    // Output that does not fit is cut. With 100 bytes for a buffer of 64, 64 are copied and a
    // success turns into kInsufficientBuffer, while an error from the driver is kept.
    waiting.status =
        output.size() > waiting.output.size() && converted == 0 ? DeviceStatus::kInsufficientBuffer : converted;
    // Completed and signalled under m_mutex: the owner needs this lock to see done, so its record
    // cannot vanish from the stack during these steps.
    waiting.done = true;
    waiting.event->set();
    m_waiting.erase(found);
}

// Ends every waiting request and makes new ones fail at registration. It takes m_mutex itself, so
// callers must have released it. Repeating it is harmless.
void DriverInterfaceHandle::markGone() {
    std::lock_guard lock(m_mutex);
    m_gone = true;
    for (auto& [id, waiting] : m_waiting) {
        waiting->status = DeviceStatus::kDeviceNotConnected;
        waiting->returned = 0;
        waiting->done = true;
        waiting->event->set();
    }
    m_waiting.clear();
}

// Reports are not carried over these interfaces, only I/O controls; both report methods refuse
// without touching the connection.
uint32_t DriverInterfaceHandle::writeReport(std::span<const uint8_t>, int, const StopEvent*) {
    return DeviceStatus::kInvalidFunction;
}

uint32_t DriverInterfaceHandle::readReport(std::span<uint8_t>, size_t& length, int, const StopEvent*) {
    length = 0;
    return DeviceStatus::kInvalidFunction;
}

DriverInterfaces::DriverInterfaces(std::string folder)
    : m_folder(folder.empty() ? driverInterfaceFolder() : std::move(folder)) {}

DriverInterfaces::~DriverInterfaces() {
    watch(nullptr);
}

// Appends file names, not full paths, to whatever the list already holds. The set puts them in
// sorted order, as readdir promises none. A folder that cannot be opened adds nothing.
void DriverInterfaces::list(std::string_view interfaceClass, std::vector<std::string>& paths) const {
    if (m_folder.empty()) {
        return;
    }
    DIR* dir = ::opendir(m_folder.c_str());
    if (dir == nullptr) {
        return;
    }
    const std::string wanted = normalizeInterfaceClass(interfaceClass);
    std::set<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const auto interfaceClassOfName = driverInterfaceClassOf(name);
        if (interfaceClassOfName && *interfaceClassOfName == wanted && isSocket(m_folder + "/" + name)) {
            found.insert(name);
        }
    }
    ::closedir(dir);
    paths.insert(paths.end(), found.begin(), found.end());
}

bool DriverInterfaces::isDriverInterfacePath(std::string_view path) {
    return driverInterfaceClassOf(path).has_value();
}

std::unique_ptr<DeviceHandle> DriverInterfaces::open(std::string_view path) const {
    if (m_folder.empty() || !isDriverInterfacePath(path)) {
        return nullptr;
    }
    std::string name(path);
    // File names are case-sensitive here, so a path is accepted in any case and looked up in lower
    // case. The cast to uint8_t matters because tolower is undefined for negative characters.
    std::transform(name.begin(), name.end(), name.begin(), [](char c) { return char(std::tolower(uint8_t(c))); });
    const auto socketPath = pipeSocketPath(m_folder, name);
    if (!socketPath) {
        return nullptr;
    }
    return DriverInterfaceHandle::open(*socketPath);
}

// Replaces the callback; an empty one just stops watching. The old thread is joined first because
// it calls m_notify without a lock.
void DriverInterfaces::watch(Notify notify) {
    if (m_watcher.isStarted()) {
        m_stop.set();
        m_watcher.join();
    }
    m_notify = std::move(notify);
    if (m_notify && !m_folder.empty()) {
        // Without the reset a restarted watcher would see the old stop signal and leave at once.
        m_stop.reset();
        m_watcher.start("ovdrvwatch", [this] { watchLoop(); });
    }
}

// Watches the folder itself when it exists, otherwise its parent until the folder appears, and
// with neither retries on a timer. A negative watch number means not watched, and the top of the
// loop tries to set it again.
void DriverInterfaces::watchLoop() {
    const FileDescriptor inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (inotify.get() < 0) {
        return;
    }
    const std::string parent = m_folder.substr(0, m_folder.find_last_of('/'));
    const std::string leaf = m_folder.substr(m_folder.find_last_of('/') + 1);
    int folderWatch = -1;
    int parentWatch = -1;
    alignas(inotify_event) char buffer[16 * 1024];
    while (!m_stop.isSet()) {
        if (folderWatch < 0) {
            // The watch is added before the folder is read, so a socket created in between is not
            // missed; it may be announced twice, which the callback has to accept.
            folderWatch =
                ::inotify_add_watch(inotify.get(), m_folder.c_str(),
                                    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR);
            if (folderWatch >= 0) {
                // Sockets made before the watch began are announced as arrivals.
                DIR* dir = ::opendir(m_folder.c_str());
                while (dir != nullptr) {
                    const dirent* entry = ::readdir(dir);
                    if (entry == nullptr) {
                        ::closedir(dir);
                        break;
                    }
                    if (const auto interfaceClass = driverInterfaceClassOf(entry->d_name);
                        interfaceClass && isSocket(m_folder + "/" + entry->d_name)) {
                        m_notify({false, *interfaceClass, entry->d_name});
                    }
                }
            }
        }
        if (folderWatch < 0 && parentWatch < 0) {
            parentWatch = ::inotify_add_watch(inotify.get(), parent.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
        }
        pollfd fds[2] = {{inotify.get(), POLLIN, 0}, {m_stop.fd(), POLLIN, 0}};
        // Without the folder or its parent, look again now and then: the first driver creates them.
        const int wait = folderWatch < 0 && parentWatch < 0 ? kMissingFolderRetryMs : -1;
        const int ready = ::poll(fds, 2, wait);
        if (ready < 0 && errno != EINTR) {
            return;
        }
        // An interrupted or timed-out poll and a stop request all return to the loop's head, which
        // tests the stop event and retries missing watches.
        if (ready <= 0 || fds[1].revents != 0) {
            continue;
        }
        const ssize_t length = ::read(inotify.get(), buffer, sizeof buffer);
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Advanced before the event is handled, since the branches below use continue. Records
            // vary in length: 16 bytes plus a padded name, so a name field of 32 puts the next
            // record 48 bytes on.
            at += ssize_t(sizeof(inotify_event) + event->len);
            const std::string name = event->len > 0 ? event->name : "";
            if (event->wd == folderWatch) {
                // The folder is gone or the kernel dropped the watch; clearing the number makes
                // the next pass look for the folder again.
                if ((event->mask & (IN_DELETE_SELF | IN_IGNORED)) != 0) {
                    folderWatch = -1;
                    continue;
                }
                const auto interfaceClass = driverInterfaceClassOf(name);
                if (!interfaceClass) {
                    continue;
                }
                const bool removed = (event->mask & (IN_DELETE | IN_MOVED_FROM)) != 0;
                // A removed name can no longer be examined, so only arrivals are checked for being
                // sockets.
                if (removed || isSocket(m_folder + "/" + name)) {
                    m_notify({removed, *interfaceClass, name});
                }
            } else if (event->wd == parentWatch && name == leaf) {
                ::inotify_rm_watch(inotify.get(), parentWatch);
                // The folder has appeared, so the next pass watches it directly and announces the
                // sockets already inside.
                parentWatch = -1;
            }
        }
    }
}

} // namespace OV::Platform
