// The latency measurement: its record, its windows and the lost-resolution rule, by hand with an injected counter,
// and its timer running on the real clock.

#include "OV/Drivers/DPCLatencyCheck.h"
#include "OV/TestSupport/DriverTestSupport.h"
#include "OV/TestSupport/WaitTestSupport.h"

#include <atomic>

namespace OV::Drivers::Testing {
namespace {

using namespace std::chrono_literals;

constexpr int64_t kMs = 1000000; // counter units (ns) per millisecond

// A measurement without a timer, on a counter the test moves.
class ManualLatency : public ::testing::Test {
protected:
    void SetUp() override {
        LatencyClock clock;
        clock.counter = [this] { return m_now; };
        clock.frequency = 1000000000;
        clock.setTimerResolution = [this](uint32_t, bool set) {
            m_requests += set ? 1 : 0;
            return m_granted;
        };
        m_check.setClock(clock);
    }

    HostAnswer control(uint32_t code, uint32_t outputCapacity = 0) {
        HostAnswer answer;
        auto request =
            std::make_shared<Request>(code, std::vector<uint8_t>{}, outputCapacity, nullptr, [&answer](Request& done) {
                answer.status = done.status();
                answer.information = done.information();
                const auto out = done.completedOutput();
                answer.output.assign(out.begin(), out.end());
            });
        EXPECT_TRUE(m_check.ioDeviceControl(request, outputCapacity, code));
        return answer;
    }
    // One callback at the given counter value.
    void tickAt(int64_t now) {
        m_now = now;
        m_check.onTimer();
    }
    static int64_t entry(const HostAnswer& answer, size_t index) {
        return int64_t(Platform::loadLE64(&answer.output[32 + 8 * index]));
    }
    static int64_t overall(const HostAnswer& answer) { return int64_t(Platform::loadLE64(&answer.output[4])); }

    DPCLatencyCheck m_check;
    int64_t m_now = 1;
    uint32_t m_granted = 5000;
    int m_requests = 0;
};

TEST_F(ManualLatency, QuerySizesAndEntries) {
    EXPECT_EQ(control(LatencyCode::kQuery, 39).status, NtStatus::kBufferTooSmall);
    control(LatencyCode::kStart);
    HostAnswer answer = control(LatencyCode::kQuery, 40);
    EXPECT_EQ(answer.status, NtStatus::kSuccess);
    EXPECT_EQ(answer.information, 40u);
    EXPECT_EQ(Platform::loadLE16(&answer.output[0]), 1);
    EXPECT_EQ(answer.output[2], 1);
    EXPECT_EQ(Platform::loadLE32(&answer.output[28]), 1u);
    answer = control(LatencyCode::kQuery, 200);
    EXPECT_EQ(answer.information, 192u);
    EXPECT_EQ(Platform::loadLE32(&answer.output[28]), 20u);
}

TEST_F(ManualLatency, WindowsCloseAfterASecondAndTheHistoryReadsOldestFirst) {
    control(LatencyCode::kStart);
    EXPECT_EQ(m_requests, 1);
    // Window 1: the first tick records nothing; the worst interval is 0.5 ms + 3 ms.
    tickAt(1000 * kMs);
    tickAt(1000 * kMs + kMs / 2);
    tickAt(1000 * kMs + kMs + 3 * kMs);
    tickAt(2001 * kMs); // lateness 996.5 ms, more than a second after the window start: window 1 closes
    // Window 2 starts at the next tick and closes at the first tick more than a second later.
    tickAt(2001 * kMs + kMs / 2 + 2 * kMs);
    tickAt(3002 * kMs); // 998 ms late
    tickAt(3002 * kMs + kMs / 2);
    tickAt(3004 * kMs);
    HostAnswer answer = control(LatencyCode::kQuery, 56); // three entries
    ASSERT_EQ(Platform::loadLE32(&answer.output[28]), 3u);
    EXPECT_EQ(entry(answer, 0), 0) << "a window that never completed";
    EXPECT_EQ(entry(answer, 1), 996500);
    EXPECT_EQ(entry(answer, 2), 998000);
    EXPECT_EQ(overall(answer), 998000);

    control(LatencyCode::kReset);
    answer = control(LatencyCode::kQuery, 56);
    EXPECT_EQ(overall(answer), 0) << "reset clears only the overall maximum";
    EXPECT_EQ(entry(answer, 2), 998000);

    control(LatencyCode::kStop);
    answer = control(LatencyCode::kQuery, 200);
    EXPECT_EQ(answer.information, 40u);
    EXPECT_EQ(answer.output[2], 0);
    EXPECT_EQ(Platform::loadLE32(&answer.output[28]), 0u);
    tickAt(5000 * kMs);
    control(LatencyCode::kStart);
    tickAt(6000 * kMs); // first tick after a start: no lateness from the time stopped
    tickAt(6000 * kMs + kMs / 2);
    answer = control(LatencyCode::kQuery, 56);
    EXPECT_EQ(entry(answer, 2), 998000) << "a start keeps the history";
}

TEST_F(ManualLatency, LatenessFromALostResolutionCountsAsZero) {
    m_granted = 156250; // 15.625 ms
    control(LatencyCode::kStart);
    tickAt(1000 * kMs);
    tickAt(1000 * kMs + 15625000 + 15 * kMs); // 15 ms late
    tickAt(2100 * kMs);                       // closes the window; its own lateness is zeroed too
    HostAnswer answer = control(LatencyCode::kQuery, 40);
    EXPECT_EQ(entry(answer, 0), 0);
    EXPECT_EQ(m_requests, 3) << "start, then once for each sample above 10 ms";

    // With the resolution back at 0.5 ms, the same lateness counts.
    m_granted = 5000;
    control(LatencyCode::kStop);
    control(LatencyCode::kStart);
    tickAt(3000 * kMs);
    tickAt(3000 * kMs + kMs / 2 + 15 * kMs);
    tickAt(4100 * kMs);
    answer = control(LatencyCode::kQuery, 40);
    EXPECT_GE(entry(answer, 0), 15000);
}

TEST_F(ManualLatency, ALongStallDoesNotOverflowTheArithmetic) {
    control(LatencyCode::kStart);
    tickAt(1000 * kMs);
    tickAt(1000 * kMs + 20000 * kMs); // 20 s: (now - last) x 10^9 exceeds 64 bits
    const HostAnswer answer = control(LatencyCode::kQuery, 40);
    EXPECT_EQ(entry(answer, 0), 20000 * 1000 - 500);
}

TEST_F(KeyboardFixture, TheTimerRunsEveryHalfMillisecondUntilStopped) {
    plug(ovpdbdusbBuild());
    DPCLatencyCheck& check = m_device->keyboard()->latencyCheck();
    std::atomic<int> ticks{0};
    LatencyClock clock = LatencyClock::system();
    auto counter = clock.counter;
    clock.counter = [&ticks, counter] {
        ++ticks;
        return counter();
    };
    check.setClock(clock);
    EXPECT_EQ(call(LatencyCode::kStart).status, NtStatus::kSuccess);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return ticks.load() >= 20; }, 20s));
    EXPECT_EQ(call(LatencyCode::kQuery, {}, 40).output[2], 1);
    EXPECT_EQ(call(LatencyCode::kStop).status, NtStatus::kSuccess);
    const int stopped = ticks.load();
    EXPECT_EQ(call(LatencyCode::kQuery, {}, 40).output[2], 0);

    // Suspending the device stops it too; a callback never runs after stop returned.
    EXPECT_EQ(call(LatencyCode::kStart).status, NtStatus::kSuccess);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return ticks.load() >= stopped + 5; }, 20s));
    EXPECT_EQ(m_device->suspend(), NtStatus::kSuccess);
    const int suspended = ticks.load();
    EXPECT_FALSE(check.isRunning());
    std::this_thread::sleep_for(5ms); // nothing to wait for: any callback now would be a fault
    EXPECT_EQ(ticks.load(), suspended);
    check.setClock(LatencyClock::system());
}

} // namespace
} // namespace OV::Drivers::Testing
