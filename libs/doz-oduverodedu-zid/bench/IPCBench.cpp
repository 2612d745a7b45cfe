// Round trips and event streams over the pipe ports, beside bare local-socket ping-pong of the same sizes.
//
// RequestReply/<n>: a request of n bytes from the id on, answered with 4 bytes, through a send port and a
// single-peer receive port. BareRoundTrip/<n>: n bytes written and 4 bytes read back on a plain socket pair.
// Events/<n>: fire-and-forget messages of n bytes; BareStream/<n>: the same bytes on a plain socket pair.

#include "OV/QHL2/IPCPort.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace OV::QHL2;

namespace {

// A private pipe folder for the run.
class BenchPipeFolder {
public:
    BenchPipeFolder() {
        // A writable array, because mkdtemp puts the name it chose over the six X characters in
        // place.
        char pattern[] = "/tmp/ovipc-bench-XXXXXX";
        m_path = ::mkdtemp(pattern) ? pattern : "/tmp";
        ::setenv("OV_PIPE_DIR", m_path.c_str(), 1);
    }
    ~BenchPipeFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

private:
    std::string m_path;
};

// The folder is made on the first call and shared by every port pair until the program exits.
BenchPipeFolder& pipeFolder() {
    static BenchPipeFolder folder;
    return folder;
}

// A stream socket may hand over fewer bytes than asked for, so this loops until all have come. A
// closed peer reads as 0 and returns false, which is how the server threads below learn to stop.
bool readAll(int fd, void* buffer, size_t size) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        const ssize_t got = ::read(fd, bytes, size);
        if (got <= 0) {
            return false;
        }
        bytes += got;
        size -= size_t(got);
    }
    return true;
}

// The counterpart of readAll: a short write goes on from where it stopped, and true means that all
// the bytes were accepted.
bool writeAll(int fd, const void* buffer, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    while (size > 0) {
        const ssize_t put = ::write(fd, bytes, size);
        if (put <= 0) {
            return false;
        }
        bytes += put;
        size -= size_t(put);
    }
    return true;
}

// A receive port answering every request with 4 bytes, and a send port on it.
struct PortPair {
    // The order matters: the folder sets OV_PIPE_DIR before a port is opened, and the receiving
    // end is open and started before the sender opens the same name. The handler keeps this
    // object's address, so the pair must stay where it was built; the atomic member rules out
    // copying and moving.
    explicit PortPair(const std::string& name) {
        pipeFolder();
        receive = std::make_shared<MessageReceivePort>(name);
        receive->open();
        receive->start([this](uint64_t, Message& message) {
            // Relaxed order is enough, since the counter carries a number and no other data is
            // read on the strength of it.
            received.fetch_add(1, std::memory_order_relaxed);
            // Only value requests are answered, in the same place, 20 and 4, that RequestReply
            // names on its side. Button events are just counted.
            if (message.code() == Codes::GetValueU) {
                message.setWord(20, 1);
                message.setReply(20, 4);
            }
            return true;
        });
        send = std::make_shared<MessageSendPort>(name);
        send->open({});
    }
    std::shared_ptr<MessageReceivePort> receive;
    std::shared_ptr<MessageSendPort> send;
    std::atomic<int64_t> received{0};
};

void RequestReply(benchmark::State& state) {
    const auto size = uint32_t(state.range(0));
    PortPair ports("BenchRequests");
    // Room for the header, the request bytes and 4 more. The message is built once and sent again
    // in each iteration, so its allocation is not measured.
    Message request(Codes::GetValueU, Message::kHeaderSize + size + 4);
    request.setRequestSize(size);
    request.setReply(20, 4);
    for (auto _ : state) {
        if (!ports.send->send(request)) {
            state.SkipWithError("send failed");
            // SkipWithError only marks the run as failed, so the loop has to be left explicitly.
            break;
        }
    }
    // Counts the request bytes and not the 4 of the reply, as BareRoundTrip does, so the two rates
    // compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void BareRoundTrip(benchmark::State& state) {
    const auto size = size_t(state.range(0));
    int fds[2];
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds);
    // Answers each complete request until a read or write fails, which the shutdown below brings
    // about.
    std::thread server([fd = fds[1], size] {
        std::vector<uint8_t> buffer(size);
        const uint32_t reply = 1;
        while (readAll(fd, buffer.data(), size) && writeAll(fd, &reply, sizeof reply)) {
        }
    });
    std::vector<uint8_t> request(size, 0x5A);
    uint32_t reply = 0;
    for (auto _ : state) {
        if (!writeAll(fds[0], request.data(), size) || !readAll(fds[0], &reply, sizeof reply)) {
            state.SkipWithError("socket failed");
            break;
        }
    }
    ::shutdown(fds[0], SHUT_RDWR);
    // The shutdown has to come first, or the server would stay blocked in its read and the join
    // would never return. The descriptors are closed only after the join, when the server no
    // longer uses them.
    server.join();
    ::close(fds[0]);
    ::close(fds[1]);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void Events(benchmark::State& state) {
    const auto size = uint32_t(state.range(0));
    PortPair ports("BenchEvents");
    Message event(Codes::ButtonEvents, Message::kHeaderSize + size);
    event.setRequestSize(size);
    int64_t sent = 0;
    for (auto _ : state) {
        ports.send->send(event);
        ++sent;
    }
    while (ports.received.load() < sent) { // every event handled before the clock stops
        std::this_thread::yield();
    }
    state.SetBytesProcessed(sent * size);
}

void BareStream(benchmark::State& state) {
    const auto size = size_t(state.range(0));
    int fds[2];
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds);
    std::atomic<int64_t> received{0};
    // The stream keeps no message boundaries, so an event counts once its full size has been read.
    // The counter is captured by reference and must live until the join.
    std::thread server([fd = fds[1], size, &received] {
        std::vector<uint8_t> buffer(size);
        while (readAll(fd, buffer.data(), size)) {
            received.fetch_add(1, std::memory_order_relaxed);
        }
    });
    std::vector<uint8_t> event(size, 0x5A);
    int64_t sent = 0;
    for (auto _ : state) {
        writeAll(fds[0], event.data(), size);
        ++sent;
    }
    // Waits like Events does, so the connection is not shut down while events are still unread.
    while (received.load() < sent) {
        std::this_thread::yield();
    }
    ::shutdown(fds[0], SHUT_RDWR);
    server.join();
    ::close(fds[0]);
    ::close(fds[1]);
    state.SetBytesProcessed(sent * int64_t(size));
}

} // namespace

// The work is split between two threads, so rates are taken from wall-clock time; the calling
// thread's CPU time would leave out its waiting. Each bare benchmark runs with the same sizes as
// its port counterpart.
BENCHMARK(BareRoundTrip)->Arg(8)->Arg(540)->Arg(8192)->UseRealTime();
BENCHMARK(RequestReply)->Arg(8)->Arg(540)->Arg(8192)->UseRealTime();
BENCHMARK(BareStream)->Arg(28)->Arg(540)->UseRealTime();
BENCHMARK(Events)->Arg(28)->Arg(540)->UseRealTime();
