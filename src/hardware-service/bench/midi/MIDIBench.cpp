// The MIDI parser over 1 MiB of channel messages (running status: a status byte every 32 messages) and over 1 MiB
// of system-exclusive data (messages of 60 KiB), each beside a bare loop that sums the same bytes, both timed in
// the same run; and a message through a loopback MIDI port to a reader and back, beside the same round trip over a
// bare socket pair.
//
// Goals: parsing at least 1/4 of the summing loop's speed (speed_vs_sum >= 0.25) with no heap allocation while
// parsing (allocations == 0); the loopback round trip within twice the bare one (times_bare <= 2).
//
// For context, callback_only_vs_sum is the speed of a loop that does nothing but call the same callback once per
// message the stream holds: the most any parser with one callback per message can reach on this machine.

#include "AllocationCount.h"
#include "midi/MIDIParser.h"

#include "platform/midi/MidiLoopback.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using OV::QHL2::MIDIParser;
namespace MIDI = OV::QHL2::MIDI;

constexpr std::size_t kStreamBytes = 1 << 20;

std::vector<uint8_t> channelStream() {
    std::vector<uint8_t> bytes;
    bytes.reserve(kStreamBytes);
    for (uint32_t message = 0; bytes.size() + 3 <= kStreamBytes; ++message) {
        if (message % 32 == 0) {
            bytes.push_back(uint8_t(0x90 | (message / 32) % 16));
        }
        bytes.push_back(uint8_t(message % 128));
        bytes.push_back(uint8_t((message * 7) % 128));
    }
    return bytes;
}

std::vector<uint8_t> sysExStream() {
    std::vector<uint8_t> bytes;
    bytes.reserve(kStreamBytes);
    while (bytes.size() + 60 * 1024 + 3 <= kStreamBytes) {
        bytes.push_back(0xF0);
        bytes.push_back(0x41);
        for (std::size_t i = 0; i < 60 * 1024; ++i) {
            bytes.push_back(uint8_t(i % 128));
        }
        bytes.push_back(0xF7);
    }
    return bytes;
}

// The reference: one pass over the bytes, adding each.
[[gnu::noinline]] uint64_t sumBytes(const uint8_t* bytes, std::size_t count) {
    uint64_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += bytes[i];
    }
    return sum;
}

double sumNsPerPass(const std::vector<uint8_t>& stream, int64_t passes) {
    const auto started = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < passes; ++i) {
        benchmark::DoNotOptimize(sumBytes(stream.data(), stream.size()));
        benchmark::ClobberMemory();
    }
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started)
                      .count()) /
           double(passes);
}

// Calls the callback `messages` times with one event, as a parser would once per message.
[[gnu::noinline]] void callOnly(const MIDIParser::EventCallback& callback, const MIDI::Event& event,
                                uint64_t messages) {
    for (uint64_t i = 0; i < messages; ++i) {
        callback(event);
    }
}

double callbackOnlyNsPerPass(const MIDIParser::EventCallback& callback, uint64_t messages, int64_t passes) {
    MIDI::Event event;
    event.bytes = {0x90, 0x3C, 0x64, 0};
    const auto started = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < passes; ++i) {
        callOnly(callback, event, messages);
        benchmark::ClobberMemory();
    }
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started)
                      .count()) /
           double(passes);
}

void parseStream(benchmark::State& state, const std::vector<uint8_t>& stream) {
    uint64_t events = 0;
    uint64_t sysExBytes = 0;
    uint64_t messages = 0;
    MIDIParser parser;
    parser.setCallbacks([&](const MIDI::Event&) { ++messages; }, [&](const MIDI::SysEx&) { ++messages; });
    parser.parse(stream.data(), stream.size(), true); // the system-exclusive buffer grows once, here
    const MIDIParser::EventCallback eventCallback = [&](const MIDI::Event& e) { events += e.bytes[1]; };
    parser.setCallbacks(eventCallback, [&](const MIDI::SysEx& s) { sysExBytes += s.data.size(); });

    OV::Bench::startCountingAllocations();
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        parser.parse(stream.data(), stream.size(), true);
        benchmark::DoNotOptimize(events);
        benchmark::DoNotOptimize(sysExBytes);
    }
    const double parseNs =
        double(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count()) /
        double(state.iterations());
    const uint64_t allocations = OV::Bench::stopCountingAllocations();
    const double sumNs = sumNsPerPass(stream, state.iterations());
    const double callbackOnlyNs = callbackOnlyNsPerPass(eventCallback, messages, state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
    state.counters["ns_per_byte"] = parseNs / double(stream.size());
    state.counters["sum_ns_per_byte"] = sumNs / double(stream.size());
    state.counters["speed_vs_sum"] = sumNs / parseNs;
    state.counters["callback_only_vs_sum"] = sumNs / callbackOnlyNs;
    state.counters["allocations"] = double(allocations);
    if (allocations != 0) {
        state.SkipWithError("parse allocated on the heap");
    }
}

void BM_ParseChannelMessages(benchmark::State& state) {
    parseStream(state, channelStream());
}
BENCHMARK(BM_ParseChannelMessages);

void BM_ParseSysEx(benchmark::State& state) {
    parseStream(state, sysExStream());
}
BENCHMARK(BM_ParseSysEx);

// ---------------------------------------------------------------------------------------------------------------

// A reader that sends every message it reads straight back into the port.
double loopbackRoundTripNs(int rounds) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ovmidibench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ::setenv("OV_PIPE_DIR", folder.c_str(), 1);
    double result = 0;
    {
        OV::Platform::LoopbackMidiBus bus;
        std::mutex mutex;
        std::condition_variable answered;
        int answers = 0;
        const int index = bus.addPort("Devicehost", "Bench", "Bench").value();
        const OV::Platform::MidiBus::Handle handle = bus.connect("Devicehost", index, 3,
                                                                 [&](const uint8_t*, size_t) {
                                                                     std::lock_guard lock(mutex);
                                                                     ++answers;
                                                                     answered.notify_one();
                                                                 })
                                                         .value();
        OV::Platform::LoopbackMidiReader reader;
        reader.open(OV::Platform::listLoopbackPorts().at(0).path).value();
        std::thread echo([&] {
            for (auto message = reader.read(2000); message; message = reader.read(2000)) {
                reader.write(message->data(), message->size());
            }
        });
        while (bus.readerCount(index) == 0) {
            std::this_thread::yield();
        }
        const uint8_t note[3] = {0x90, 0x3C, 0x64};
        const auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i) {
            bus.send(handle, note, 3).value();
            std::unique_lock lock(mutex);
            answered.wait(lock, [&] { return answers > i; });
        }
        result = double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started)
                            .count()) /
                 rounds;
        bus.disconnect(handle, 3).value();
        bus.removePort("Devicehost", index).value();
        echo.join();
    }
    std::filesystem::remove_all(folder);
    ::unsetenv("OV_PIPE_DIR");
    return result;
}

// The same exchange over a bare socket pair: a four-byte length and three bytes each way, an echo thread on the
// far end and the answer read on a thread of its own, as the port's thread reads it.
double bareRoundTripNs(int rounds) {
    int pair[2];
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
    int back[2];
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, back);
    std::thread echo([&] {
        uint8_t frame[7];
        for (int i = 0; i < rounds; ++i) {
            if (::recv(pair[1], frame, sizeof(frame), MSG_WAITALL) != ssize_t(sizeof(frame))) {
                return;
            }
            ::send(back[0], frame, sizeof(frame), MSG_NOSIGNAL);
        }
    });
    std::mutex mutex;
    std::condition_variable answered;
    int answers = 0;
    std::thread receiver([&] {
        uint8_t frame[7];
        for (int i = 0; i < rounds; ++i) {
            if (::recv(back[1], frame, sizeof(frame), MSG_WAITALL) != ssize_t(sizeof(frame))) {
                return;
            }
            std::lock_guard lock(mutex);
            ++answers;
            answered.notify_one();
        }
    });
    const uint8_t frame[7] = {3, 0, 0, 0, 0x90, 0x3C, 0x64};
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        ::send(pair[0], frame, sizeof(frame), MSG_NOSIGNAL);
        std::unique_lock lock(mutex);
        answered.wait(lock, [&] { return answers > i; });
    }
    const double ns =
        double(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count()) /
        rounds;
    echo.join();
    receiver.join();
    for (const int fd : {pair[0], pair[1], back[0], back[1]}) {
        ::close(fd);
    }
    return ns;
}

void BM_LoopbackRoundTrip(benchmark::State& state) {
    constexpr int kRounds = 20000;
    double loopback = 0;
    double bare = 0;
    for (auto _ : state) {
        loopback = loopbackRoundTripNs(kRounds);
        bare = bareRoundTripNs(kRounds);
    }
    state.counters["ns_per_round_trip"] = loopback;
    state.counters["bare_ns_per_round_trip"] = bare;
    state.counters["times_bare"] = loopback / bare;
}
BENCHMARK(BM_LoopbackRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
