/*
 * Connects the program to the ALSA sequencer, with the library loaded at run time through
 * alsaLibrary() so that a machine without it merely has no MIDI. AlsaSequencerBus offers ports to
 * other programs: addPort() opens the shared handle on first use and starts the input thread,
 * which reads events and hands their bytes to the callback given to connect(). Apart from the bus,
 * listAlsaSequencerPorts() finds other programs' ports and openAlsaSequencerOutput() makes a
 * sender to one of them, on handles of their own. Two locks guard the bus, taken in the order
 * mutex, then inputMutex.
 */
#include "platform/midi/MidiAlsa.h"

#include "platform/threads/OwnedThread.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace OV::Platform {

namespace {

constexpr const char* kSoname = "libasound.so.2";
constexpr const char* kSequencerDevice = "/dev/snd/seq";
// The system library folders; the library is never looked for elsewhere (no search path from the environment).
constexpr std::array<const char*, 5> kLibraryFolders = {"/usr/lib/x86_64-linux-gnu", "/lib/x86_64-linux-gnu",
                                                        "/usr/lib64", "/usr/lib", "/lib"};
constexpr size_t kCoderBufferSize = 64 * 1024 + 16; // a system-exclusive message of the loopback bus's limit

// The library's functions this backend calls.
struct AlsaLibrary {
    void* module = nullptr;
    decltype(&snd_seq_open) seqOpen = nullptr;
    decltype(&snd_seq_close) seqClose = nullptr;
    decltype(&snd_seq_set_client_name) setClientName = nullptr;
    decltype(&snd_seq_client_id) clientId = nullptr;
    decltype(&snd_seq_nonblock) nonblock = nullptr;
    decltype(&snd_seq_create_simple_port) createPort = nullptr;
    decltype(&snd_seq_delete_simple_port) deletePort = nullptr;
    decltype(&snd_seq_event_output_direct) outputDirect = nullptr;
    decltype(&snd_seq_event_input) input = nullptr;
    decltype(&snd_seq_poll_descriptors_count) pollCount = nullptr;
    decltype(&snd_seq_poll_descriptors) pollDescriptors = nullptr;
    decltype(&snd_midi_event_new) coderNew = nullptr;
    decltype(&snd_midi_event_free) coderFree = nullptr;
    decltype(&snd_midi_event_encode) encode = nullptr;
    decltype(&snd_midi_event_decode) decode = nullptr;
    decltype(&snd_midi_event_no_status) noStatus = nullptr;
    decltype(&snd_midi_event_reset_encode) coderReset = nullptr;
    decltype(&snd_strerror) strerror = nullptr;
    // Listing other clients' ports and writing into one.
    decltype(&snd_seq_client_info_malloc) clientInfoMalloc = nullptr;
    decltype(&snd_seq_client_info_free) clientInfoFree = nullptr;
    decltype(&snd_seq_client_info_set_client) clientInfoSetClient = nullptr;
    decltype(&snd_seq_client_info_get_client) clientInfoGetClient = nullptr;
    decltype(&snd_seq_query_next_client) queryNextClient = nullptr;
    decltype(&snd_seq_port_info_malloc) portInfoMalloc = nullptr;
    decltype(&snd_seq_port_info_free) portInfoFree = nullptr;
    decltype(&snd_seq_port_info_set_client) portInfoSetClient = nullptr;
    decltype(&snd_seq_port_info_set_port) portInfoSetPort = nullptr;
    decltype(&snd_seq_port_info_get_port) portInfoGetPort = nullptr;
    decltype(&snd_seq_port_info_get_capability) portInfoGetCapability = nullptr;
    decltype(&snd_seq_port_info_get_name) portInfoGetName = nullptr;
    decltype(&snd_seq_query_next_port) queryNextPort = nullptr;
    decltype(&snd_seq_connect_to) connectTo = nullptr;
    decltype(&snd_seq_set_output_buffer_size) setOutputBufferSize = nullptr;
    // Newer libraries only: the process of a client, to leave this process's own ports out of the listing.
    decltype(&snd_seq_client_info_get_pid) clientInfoGetPid = nullptr;

    // Leaves function null when the symbol is missing; for clientInfoGetPid that is a valid
    // lasting state.
    template <typename F> bool resolve(F& function, const char* name) {
        function = reinterpret_cast<F>(::dlsym(module, name));
        return function != nullptr;
    }

    // Takes the first folder whose copy is readable and loads. If that copy lacks a required
    // function, loading fails without a try of the later folders.
    bool load() {
        for (const char* folder : kLibraryFolders) {
            const std::string path = std::string(folder) + "/" + kSoname;
            if (::access(path.c_str(), R_OK) == 0 && (module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))) {
                break;
            }
        }
        if (module == nullptr) {
            return false;
        }
        // The chain stops at the first missing name, so after a failure the earlier pointers lead
        // into a module about to be unloaded. alsaLibrary() therefore hands out the object only
        // when load() returns true.
        const bool all =
            resolve(seqOpen, "snd_seq_open") && resolve(seqClose, "snd_seq_close") &&
            resolve(setClientName, "snd_seq_set_client_name") && resolve(clientId, "snd_seq_client_id") &&
            resolve(nonblock, "snd_seq_nonblock") && resolve(createPort, "snd_seq_create_simple_port") &&
            resolve(deletePort, "snd_seq_delete_simple_port") && resolve(outputDirect, "snd_seq_event_output_direct") &&
            resolve(input, "snd_seq_event_input") && resolve(pollCount, "snd_seq_poll_descriptors_count") &&
            resolve(pollDescriptors, "snd_seq_poll_descriptors") && resolve(coderNew, "snd_midi_event_new") &&
            resolve(coderFree, "snd_midi_event_free") && resolve(encode, "snd_midi_event_encode") &&
            resolve(decode, "snd_midi_event_decode") && resolve(noStatus, "snd_midi_event_no_status") &&
            resolve(coderReset, "snd_midi_event_reset_encode") && resolve(strerror, "snd_strerror") &&
            resolve(clientInfoMalloc, "snd_seq_client_info_malloc") &&
            resolve(clientInfoFree, "snd_seq_client_info_free") &&
            resolve(clientInfoSetClient, "snd_seq_client_info_set_client") &&
            resolve(clientInfoGetClient, "snd_seq_client_info_get_client") &&
            resolve(queryNextClient, "snd_seq_query_next_client") &&
            resolve(portInfoMalloc, "snd_seq_port_info_malloc") && resolve(portInfoFree, "snd_seq_port_info_free") &&
            resolve(portInfoSetClient, "snd_seq_port_info_set_client") &&
            resolve(portInfoSetPort, "snd_seq_port_info_set_port") &&
            resolve(portInfoGetPort, "snd_seq_port_info_get_port") &&
            resolve(portInfoGetCapability, "snd_seq_port_info_get_capability") &&
            resolve(portInfoGetName, "snd_seq_port_info_get_name") &&
            resolve(queryNextPort, "snd_seq_query_next_port") && resolve(connectTo, "snd_seq_connect_to") &&
            resolve(setOutputBufferSize, "snd_seq_set_output_buffer_size");
        // Resolved outside the chain so that an older library still loads;
        // listAlsaSequencerPorts() checks the pointer for null.
        if (all) {
            (void)resolve(clientInfoGetPid, "snd_seq_client_info_get_pid");
        }
        if (!all) {
            ::dlclose(module);
            module = nullptr;
        }
        return all;
    }
};

// Loaded once and kept for the life of the process.
const AlsaLibrary* alsaLibrary() {
    // The initialiser runs once, even with several threads calling, and its result sticks: after a
    // null answer the sequencer stays unusable until the process ends, even if the device appears
    // later.
    static const AlsaLibrary* library = []() -> const AlsaLibrary* {
        // Needs both directions, as the bus opens the sequencer for reading and writing.
        if (::access(kSequencerDevice, R_OK | W_OK) != 0) {
            return nullptr;
        }
        // Static, so the returned pointer stays valid after the lambda ends.
        static AlsaLibrary loaded;
        return loaded.load() ? &loaded : nullptr;
    }();
    return library;
}

} // namespace

bool isAlsaSequencerUsable() {
    return alsaLibrary() != nullptr;
}

struct AlsaSequencerBus::State {
    const AlsaLibrary* library = alsaLibrary();
    // The sequencer handle, the ports, the encoder. The library leaves serialising the calls on one handle to the
    // program, so every call on the handle takes this lock: the sends, port changes and the input thread's reads.
    std::mutex mutex;
    // Null until open() succeeds and again after close(); send() and clientId() take null as not
    // open.
    snd_seq_t* sequencer = nullptr;
    std::string busName;
    snd_midi_event_t* encoder = nullptr;
    std::map<int, std::string> ports; // port number: name
    // The input callbacks by port number. A callback runs with no lock held, so that it may send on the bus or
    // connect and remove ports; a disconnect or removal waits until a delivery to its port has ended (unless the
    // callback itself asked for it). The handle's lock may be held when this lock is taken, never the other way.
    std::mutex inputMutex;
    std::condition_variable deliveryEnded;
    std::map<int, std::shared_ptr<const InputCallback>> connected;
    int deliveringTo = -1; // the port whose callback runs now
    // Default-constructed until the thread runs, and so equal to no running thread's id.
    std::thread::id inputThreadId;
    // An eventfd that close() writes to, to end the input thread's poll(), which has no time-out.
    int wakeFd = -1;
    std::atomic<bool> stopping{false};
    OwnedThread inputThread;

    // Returns 0 or a positive errno value; the caller holds mutex. An object serves one bus name:
    // a second call with the same name succeeds without further work, another name gives EINVAL.
    int open(const std::string& bus) {
        if (sequencer != nullptr) {
            return bus == busName ? 0 : EINVAL;
        }
        if (library == nullptr) {
            return ENODEV;
        }
        snd_seq_t* handle = nullptr;
        if (const int error = library->seqOpen(&handle, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK); error < 0) {
            return -error;
        }
        library->setClientName(handle, bus.c_str());
        // sequencer is still null here, so after a failure a later addPort() can try again from
        // the start.
        if (const int error = library->coderNew(kCoderBufferSize, &encoder); error < 0) {
            library->seqClose(handle);
            return -error;
        }
        library->noStatus(encoder, 1); // every message with its status byte, as the loopback bus sends them
        sequencer = handle;
        busName = bus;
        wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        // The caller still holds mutex, so the new thread waits at its first use of the handle
        // until addPort() has finished.
        inputThread.start("MIDI sequencer", [this] { readInput(); });
        return 0;
    }

    // One message read from the handle, decoded into bytes, with the port it was sent to.
    struct Received {
        long length = 0; // 0: nothing to read now; below 0: nothing usable in this event
        int port = -1;
    };

    // Reads and decodes under the handle's lock. The event lives in the handle's input buffer and is used up here,
    // before the lock goes; the caller delivers the bytes without it.
    Received readOne(snd_midi_event_t* decoder, std::vector<uint8_t>& bytes) {
        std::lock_guard lock(mutex);
        snd_seq_event_t* event = nullptr;
        // The handle is non-blocking, so an empty queue shows up as a negative result and becomes
        // length 0, which sends readInput() back to poll().
        if (library->input(sequencer, &event) < 0 || event == nullptr) {
            return {};
        }
        const long length = library->decode(decoder, bytes.data(), long(bytes.size()), event);
        // A decode result of 0 turns into -1 as well, since length 0 would tell readInput() that
        // the queue is empty. Events that carry no MIDI bytes take this path.
        return {length > 0 ? length : -1, event->dest.port};
    }

    // Runs on the input thread. deliveringTo is set under the same lock as the lookup, so
    // dropConnection() either removes the entry before it is found here or sees the delivery and
    // waits for it.
    void deliver(const Received& received, const std::vector<uint8_t>& bytes) {
        std::shared_ptr<const InputCallback> callback;
        {
            std::lock_guard lock(inputMutex);
            const auto found = connected.find(received.port);
            // A connection made with an empty callback still occupies its port but receives
            // nothing.
            if (found == connected.end() || !*found->second) {
                return;
            }
            // The shared pointer keeps the callback alive if it disconnects its own port while
            // running, which erases the map entry.
            callback = found->second;
            deliveringTo = received.port;
        }
        (*callback)(bytes.data(), size_t(received.length));
        {
            std::lock_guard lock(inputMutex);
            deliveringTo = -1;
        }
        deliveryEnded.notify_all();
    }

    // Ends the port's connection; returns once no callback of it runs any more, or at once on the input thread.
    bool dropConnection(int port) {
        std::unique_lock lock(inputMutex);
        const bool dropped = connected.erase(port) != 0;
        // The input thread gets here only from inside a callback, and waiting there for its own
        // delivery would never end.
        if (std::this_thread::get_id() != inputThreadId) {
            deliveryEnded.wait(lock, [&] { return deliveringTo != port; });
        }
        return dropped;
    }

    void readInput() {
        {
            // Stored before the first event is read, so that dropConnection() recognises a
            // callback that disconnects its own port.
            std::lock_guard lock(inputMutex);
            inputThreadId = std::this_thread::get_id();
        }
        snd_midi_event_t* decoder = nullptr;
        if (library->coderNew(kCoderBufferSize, &decoder) < 0) {
            return;
        }
        library->noStatus(decoder, 1);
        std::vector<uint8_t> bytes(kCoderBufferSize);
        std::vector<pollfd> fds;
        {
            std::lock_guard lock(mutex);
            // One slot more than the sequencer needs: slot 0 is the wake descriptor and the
            // sequencer's own start at slot 1. With one sequencer descriptor, fds has two entries.
            fds.resize(size_t(library->pollCount(sequencer, POLLIN)) + 1);
            library->pollDescriptors(sequencer, fds.data() + 1, unsigned(fds.size() - 1), POLLIN);
        }
        fds[0] = {wakeFd, POLLIN, 0};
        while (!stopping.load()) {
            // Waiting on the descriptors is the kernel's business and needs no lock.
            if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
                break;
            }
            // Empties the queue before the next poll(), and checks stopping for each event so that
            // steady input cannot hold up close().
            while (!stopping.load()) {
                const Received received = readOne(decoder, bytes);
                if (received.length == 0) {
                    break;
                }
                // A negative length skips this event and goes on with the next one.
                if (received.length > 0) {
                    deliver(received, bytes);
                }
            }
        }
        library->coderFree(decoder);
    }

    // Called without the lock: the input thread takes it for each read, so it is stopped and joined first; then
    // nothing else uses the handle.
    void close() {
        if (sequencer == nullptr) {
            return;
        }
        // The flag goes first, because the write wakes poll() and the thread must then find
        // stopping set. The eventfd is never read, so it stays readable and a poll() that starts
        // later returns at once too.
        stopping.store(true);
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(wakeFd, &one, sizeof(one));
        // Joining with mutex held could hang, as readOne() may be waiting for it.
        inputThread.join();
        std::lock_guard lock(mutex);
        library->coderFree(encoder);
        library->seqClose(sequencer);
        ::close(wakeFd);
        sequencer = nullptr;
    }
};

AlsaSequencerBus::AlsaSequencerBus() : m_state(std::make_unique<State>()) {}

AlsaSequencerBus::~AlsaSequencerBus() {
    // Joins the input thread while the State it works on still exists.
    m_state->close();
}

// Any non-empty name counts as installed once the library is loaded; the name is first used when
// addPort() opens the bus under it.
bool AlsaSequencerBus::isBusInstalled(const std::string& bus) {
    return m_state->library != nullptr && !bus.empty();
}

// Before the first successful addPort() there are no ports and the result is -1. When two ports
// share a name, the lower number wins, as the map is sorted by number.
int AlsaSequencerBus::portIndexByName(const std::string& bus, const std::string& port) {
    std::lock_guard lock(m_state->mutex);
    if (bus != m_state->busName) {
        return -1;
    }
    for (const auto& [number, name] : m_state->ports) {
        if (name == port) {
            return number;
        }
    }
    return -1;
}

// Opens the bus on the first call. The library picks the port number, which becomes the key in
// ports and the index that connect() and removePort() take.
GP::Expected<int> AlsaSequencerBus::addPort(const std::string& bus, const std::string& port, const std::string&) {
    std::lock_guard lock(m_state->mutex);
    if (const int error = m_state->open(bus); error != 0) {
        return failure(error);
    }
    // One port serves both directions: the read pair lets other clients subscribe to what send()
    // emits, and the write pair lets them send into it.
    const int number = m_state->library->createPort(m_state->sequencer, port.c_str(),
                                                    SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ |
                                                        SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                                    SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    // The library returns negative errno values, while failure() is given positive ones.
    if (number < 0) {
        return failure(-number);
    }
    m_state->ports[number] = port;
    return number;
}

// A port takes one connection at a time: a second connect() gives EBUSY until disconnect() or
// removePort() frees it. Holding both locks keeps the port from vanishing between the check and
// the registration.
GP::Expected<MidiBus::Handle> AlsaSequencerBus::connect(const std::string& bus, int index, uint32_t,
                                                        InputCallback input) {
    std::lock_guard lock(m_state->mutex);
    if (bus != m_state->busName || m_state->ports.count(index) == 0) {
        return failure(ENOENT);
    }
    std::lock_guard inputLock(m_state->inputMutex);
    if (m_state->connected.count(index) != 0) {
        return failure(EBUSY);
    }
    m_state->connected[index] = std::make_shared<const InputCallback>(std::move(input));
    // Shifted by one so that 0 can mean no handle: port 0 gives handle 1, and send() and
    // disconnect() subtract the one again.
    return Handle(index) + 1;
}

GP::Status AlsaSequencerBus::send(Handle handle, const uint8_t* bytes, size_t length) {
    // Held for the whole buffer, so that calls from several threads do not mix their bytes in the
    // shared encoder.
    std::lock_guard lock(m_state->mutex);
    const int port = int(handle) - 1;
    if (handle == 0 || m_state->sequencer == nullptr || m_state->ports.count(port) == 0) {
        return failure(ENOTCONN);
    }
    size_t done = 0;
    while (done < length) {
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        // One call takes bytes up to the end of one event, so a buffer may hold several messages:
        // with two three-byte messages, used is 3 both times and done goes 0, 3, 6.
        const long used = m_state->library->encode(m_state->encoder, bytes + done, long(length - done), &event);
        if (used <= 0) {
            return failure(used < 0 ? int(-used) : EINVAL);
        }
        done += size_t(used);
        if (event.type == SND_SEQ_EVENT_NONE) {
            continue; // the message goes on in the next bytes
        }
        // Addresses the event to whoever is subscribed to this port, for delivery at once and not
        // through a queue.
        snd_seq_ev_set_source(&event, port);
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        if (const int error = m_state->library->outputDirect(m_state->sequencer, &event);
            error < 0 && error != -EAGAIN) {
            return failure(-error);
        }
    }
    return {};
}

// Does not take mutex, so a running callback that sends on the bus can finish while this waits for
// it.
GP::Status AlsaSequencerBus::disconnect(Handle handle, uint32_t) {
    if (handle == 0 || !m_state->dropConnection(int(handle) - 1)) {
        return failure(ENOTCONN);
    }
    return {};
}

// The port leaves ports first, so that send() and connect() refuse it from then on. Its connection
// goes next, then the sequencer's port, and an error from the library is reported only after the
// wait for a running callback.
GP::Status AlsaSequencerBus::removePort(const std::string& bus, int index) {
    int error = 0;
    {
        std::lock_guard lock(m_state->mutex);
        if (bus != m_state->busName || m_state->ports.erase(index) == 0) {
            return failure(ENOENT);
        }
        {
            std::lock_guard inputLock(m_state->inputMutex);
            m_state->connected.erase(index);
        }
        error = m_state->library->deletePort(m_state->sequencer, index);
    }
    // A delivery to the port that began before the removal ends first; it may send on the bus, so the handle's
    // lock is not held while waiting.
    m_state->dropConnection(index);
    if (error < 0) {
        return failure(-error);
    }
    return {};
}

std::string AlsaSequencerBus::errorString(int code) const {
    // Codes are kept positive here, while snd_strerror() expects them negative. Without the
    // library, or for a code of 0 or below, the base class supplies the text.
    if (m_state->library != nullptr && code > 0) {
        return m_state->library->strerror(-code);
    }
    return MidiBus::errorString(code);
}

int AlsaSequencerBus::clientId() const {
    std::lock_guard lock(m_state->mutex);
    // -1 stands for a bus that is not open.
    return m_state->sequencer != nullptr ? m_state->library->clientId(m_state->sequencer) : -1;
}

// ---------------------------------------------------------------------------------------------------------------
// Other clients' ports.

namespace {

// A sequencer handle of its own for one job, closed with the object.
class SequencerHandle {
public:
    // Keeps a reference, so the library must outlive the handle; alsaLibrary() provides one that
    // lasts as long as the process.
    explicit SequencerHandle(const AlsaLibrary& library) : m_library(library) {}
    ~SequencerHandle() {
        if (m_handle != nullptr) {
            m_library.seqClose(m_handle);
        }
    }
    SequencerHandle(const SequencerHandle&) = delete;
    SequencerHandle& operator=(const SequencerHandle&) = delete;

    // To be called once per object, as m_handle has room for a single handle. Failure returns the
    // library's negative code.
    int open(int streams) {
        const int error = m_library.seqOpen(&m_handle, "default", streams, SND_SEQ_NONBLOCK);
        if (error < 0) {
            m_handle = nullptr;
        }
        return error;
    }
    snd_seq_t* get() const { return m_handle; }

private:
    const AlsaLibrary& m_library;
    snd_seq_t* m_handle = nullptr;
};

// Reads "client:port" in decimal, each part from 0 to 255: "128:0" gives 128 and 0, while ":3",
// "12:", "12:3x" and "300:0" fail. client and port are written only on success.
bool parseAddress(const std::string& address, int& client, int& port) {
    const size_t colon = address.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == address.size()) {
        return false;
    }
    char* end = nullptr;
    const long c = std::strtol(address.c_str(), &end, 10);
    // The first number must run right up to the colon, which rejects "12a:0".
    if (end != address.c_str() + colon) {
        return false;
    }
    const long p = std::strtol(address.c_str() + colon + 1, &end, 10);
    if (*end != '\0' || c < 0 || c > 255 || p < 0 || p > 255) {
        return false;
    }
    client = int(c);
    port = int(p);
    return true;
}

} // namespace

// Without a usable sequencer the lists come back empty and no error is reported. Each call asks
// the sequencer afresh, through a handle that closes on every return path.
SystemMidiPorts listAlsaSequencerPorts() {
    SystemMidiPorts ports;
    const AlsaLibrary* library = alsaLibrary();
    if (library == nullptr) {
        return ports;
    }
    SequencerHandle sequencer(*library);
    if (sequencer.open(SND_SEQ_OPEN_OUTPUT) < 0) {
        return ports;
    }
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    if (library->clientInfoMalloc(&client) < 0) {
        return ports;
    }
    if (library->portInfoMalloc(&port) < 0) {
        library->clientInfoFree(client);
        return ports;
    }
    const int self = library->clientId(sequencer.get());
    const pid_t process = ::getpid();
    // The query moves to the entry after the stored one, so -1 starts with the first client. The
    // port loop below starts the same way for each client.
    library->clientInfoSetClient(client, -1);
    while (library->queryNextClient(sequencer.get(), client) >= 0) {
        const int number = library->clientInfoGetClient(client);
        // Leaves out the sequencer's system client, this listing's own handle and, where the
        // library can tell, the process's other clients such as the bus. The test against self
        // still matters for a library without the pid function.
        if (number == SND_SEQ_CLIENT_SYSTEM || number == self ||
            (library->clientInfoGetPid != nullptr && library->clientInfoGetPid(client) == process)) {
            continue;
        }
        library->portInfoSetClient(port, number);
        library->portInfoSetPort(port, -1);
        while (library->queryNextPort(sequencer.get(), port) >= 0) {
            const unsigned caps = library->portInfoGetCapability(port);
            // A port with this flag asks not to be connected by other programs.
            if ((caps & SND_SEQ_PORT_CAP_NO_EXPORT) != 0) {
                continue;
            }
            const char* name = library->portInfoGetName(port);
            // The address, such as "128:0", has the form that parseAddress() reads back when the
            // port is opened.
            SystemMidiPort found{name != nullptr ? name : "",
                                 std::to_string(number) + ":" + std::to_string(library->portInfoGetPort(port))};
            // Both bits of a pair are required, as a port must be open to subscriptions as well as
            // readable or writable.
            const unsigned readable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
            const unsigned writable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
            if ((caps & readable) == readable) {
                ports.inputs.push_back(found);
            }
            if ((caps & writable) == writable) {
                // The move comes last: a port with both pairs goes into both lists, and the input
                // list needs its copy first.
                ports.outputs.push_back(std::move(found));
            }
        }
    }
    library->portInfoFree(port);
    library->clientInfoFree(client);
    return ports;
}

namespace {

// A client of its own with one source port subscribed to the destination; a system-exclusive message goes as one
// variable-length event of exactly its bytes, any other message through the encoder.
class AlsaSequencerOutput final : public SystemMidiOutput {
public:
    explicit AlsaSequencerOutput(const AlsaLibrary& library) : m_library(library), m_sequencer(library) {}
    // Frees only the encoder; m_sequencer closes the handle afterwards, when the members are
    // destroyed.
    ~AlsaSequencerOutput() override {
        if (m_encoder != nullptr) {
            m_library.coderFree(m_encoder);
        }
    }

    // Returns a negative library code on failure, where State::open() returns positive ones. A
    // half-finished open needs no undoing here, as the destructor releases whatever exists by
    // then.
    int open(int client, int port) {
        if (const int error = m_sequencer.open(SND_SEQ_OPEN_OUTPUT); error < 0) {
            return error;
        }
        m_library.setClientName(m_sequencer.get(), "Orvanta MIDI output");
        m_port = m_library.createPort(m_sequencer.get(), "output", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                      SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (m_port < 0) {
            return m_port;
        }
        // Room for the largest message send() accepts plus 256 bytes: 65552 + 256 = 65808.
        if (const int error = m_library.setOutputBufferSize(m_sequencer.get(), kCoderBufferSize + 256); error < 0) {
            return error;
        }
        if (const int error = m_library.coderNew(kCoderBufferSize, &m_encoder); error < 0) {
            // Leaves the destructor nothing to free.
            m_encoder = nullptr;
            return error;
        }
        // This subscription is what makes the events of send(), addressed to subscribers, reach
        // the destination. A negative result means that the destination could not be connected.
        return m_library.connectTo(m_sequencer.get(), m_port, client, port);
    }

    GP::Status send(std::span<const uint8_t> message) override {
        // The lower limit protects message[0] below; the upper one is 65552 bytes, the size of the
        // encoder's buffer.
        if (message.empty() || message.size() > kCoderBufferSize) {
            return GP::unexpected(std::errc::invalid_argument,
                                  "MIDI message of " + std::to_string(message.size()) + " bytes");
        }
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        if (message[0] == 0xF0) {
            // The library only reads the bytes.
            snd_seq_ev_set_sysex(&event, unsigned(message.size()), const_cast<uint8_t*>(message.data()));
        } else {
            // Drops what an earlier incomplete message may have left, so that its bytes cannot
            // join this one.
            m_library.coderReset(m_encoder);
            const long used = m_library.encode(m_encoder, message.data(), long(message.size()), &event);
            // Bytes taken without a finished event mean that the message is cut short, such as a
            // note-on status with only one data byte.
            if (used <= 0 || event.type == SND_SEQ_EVENT_NONE) {
                return GP::unexpected(std::errc::invalid_argument, "incomplete MIDI message");
            }
        }
        snd_seq_ev_set_source(&event, m_port);
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        // The steady clock keeps a change of the system time from shortening or prolonging the
        // wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSendTimeoutMs);
        for (;;) {
            const int result = m_library.outputDirect(m_sequencer.get(), &event);
            if (result >= 0) {
                return {};
            }
            // The deadline is tested after a failed attempt, so at least one attempt is made. Once
            // it has passed, -EAGAIN itself becomes the reported error.
            if (result != -EAGAIN || std::chrono::steady_clock::now() >= deadline) {
                return GP::unexpectedErrno(-result, "MIDI sequencer output");
            }
            // The kernel's pool is full while the reader does not read: wait for room.
            std::vector<pollfd> fds(size_t(std::max(m_library.pollCount(m_sequencer.get(), POLLOUT), 1)));
            // The poll() that follows waits at most 50 ms a round, so the deadline is checked
            // again even when no room appears.
            m_library.pollDescriptors(m_sequencer.get(), fds.data(), unsigned(fds.size()), POLLOUT);
            (void)::poll(fds.data(), fds.size(), 50);
        }
    }

private:
    const AlsaLibrary& m_library;
    SequencerHandle m_sequencer;
    snd_midi_event_t* m_encoder = nullptr;
    int m_port = -1;
};

} // namespace

GP::Expected<std::unique_ptr<SystemMidiOutput>> openAlsaSequencerOutput(const SystemMidiPort& port) {
    const AlsaLibrary* library = alsaLibrary();
    int client = 0;
    int number = 0;
    if (library == nullptr) {
        return GP::unexpected(std::errc::no_such_device, "no MIDI sequencer");
    }
    if (!parseAddress(port.address, client, number)) {
        return GP::unexpected(std::errc::invalid_argument, "MIDI port address \"" + port.address + "\"");
    }
    auto output = std::make_unique<AlsaSequencerOutput>(*library);
    // A well-formed address can still fail here, for instance when the port has gone since it was
    // listed.
    if (const int error = output->open(client, number); error < 0) {
        return GP::unexpectedErrno(-error, "MIDI port " + port.address);
    }
    return std::unique_ptr<SystemMidiOutput>(std::move(output));
}

} // namespace OV::Platform
