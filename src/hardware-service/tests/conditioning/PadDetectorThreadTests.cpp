// The detector's use from several threads the way its owners use it, and its allocations (counted on the calling
// thread by the test program's replaced allocation functions, OV/TestSupport/AllocationCounter.h).

#include "PadTestSupport.h"

#include "OV/TestSupport/AllocationCounter.h"
#include "conditioning/PadDetector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

using OV::TestSupport::AllocationCounter;
using namespace OV::QHL2;

namespace {

// Several pads striking, pressing and lifting in turn, so every rule of the detector runs.
const PadScript kBusyPads = [](int frame) {
    std::array<uint16_t, PadDetector::kPadCount> readings{};
    for (std::size_t pad = 0; pad < PadDetector::kPadCount; ++pad) {
        const int phase = (frame + int(pad) * 13) % 90;
        readings[pad] = phase < 40 ? uint16_t(600 + pad * 180) : 0;
    }
    return readings;
};

TEST(PadDetectorAllocationTest, ProcessingFramesAllocatesNothing) {
    PadDetector detector(1500.0f);
    detector.setCompensationData(std::array<uint16_t, PadDetector::kPadCount>{1100, 1200, 1000, 1150},
                                 std::array<uint16_t, PadDetector::kPadCount>{2400, 2300, 2500, 2350});
    std::size_t events = 0;
    std::size_t allocations = 0;
    for (bool compensated : {false, true}) {
        detector.setCompensation(compensated);
        std::vector<std::array<uint16_t, PadDetector::kWordsPerCall>> calls;
        for (int call = 0; call < 500; ++call) {
            calls.push_back(callWords(kBusyPads, call));
        }
        AllocationCounter counter;
        for (const auto& words : calls) {
            std::array<PadEvent, PadDetector::kEventCapacity> buffer;
            uint32_t count = 0;
            detector.processFrame(words, count, buffer);
            events += count;
        }
        detector.reset();
        allocations += counter.count();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_GT(events, 100u);

    // The counter does count.
    AllocationCounter counter;
    auto probe = std::make_unique<int>(1);
    EXPECT_EQ(counter.count(), 1u);
}

// Two devices' input threads each run their own detector, created at the same moment (the first use of the frame
// routine and of the filter tables happens on both at once). A settings thread changes the first detector between
// frames, serialised with that detector's input thread by the owner's mutex, as the pad control does. The second
// detector's events are those of a detector run alone.
TEST(PadDetectorThreadTest, DetectorsOnSeveralThreadsStayIndependent) {
    constexpr int kCalls = 3000;
    std::vector<std::vector<PadEvent>> alone;
    {
        PadDetector detector(1465.0f);
        alone = callEvents(detector, kBusyPads, kCalls);
    }

    std::barrier start(3);
    std::mutex inputMutex; // the owner's mutex around every call on the first detector
    PadDetector* shared = nullptr;
    std::atomic<bool> inputDone{false};
    std::vector<std::vector<PadEvent>> second;
    int firstCalls = 0;

    std::thread firstInput([&] {
        PadDetector detector(1500.0f);
        {
            std::lock_guard lock(inputMutex);
            shared = &detector;
        }
        start.arrive_and_wait();
        for (int call = 0; call < kCalls; ++call) {
            const auto words = callWords(kBusyPads, call);
            std::array<PadEvent, PadDetector::kEventCapacity> events;
            uint32_t count = 0;
            std::lock_guard lock(inputMutex);
            detector.processFrame(words, count, events);
            ++firstCalls;
        }
        std::lock_guard lock(inputMutex);
        inputDone = true;
        shared = nullptr;
    });
    std::thread secondInput([&] {
        start.arrive_and_wait();
        PadDetector detector(1465.0f);
        second = callEvents(detector, kBusyPads, kCalls);
    });
    std::thread settings([&] {
        start.arrive_and_wait();
        for (uint32_t round = 0; !inputDone; ++round) {
            std::lock_guard lock(inputMutex);
            if (shared == nullptr) {
                continue;
            }
            shared->setSensitivity(float(round % 11) / 10.0f);
            shared->setParameter(round % 8, 200 + round % 3000);
            EXPECT_EQ(shared->getParameter(round % 8), 200 + round % 3000);
            if (round % 7 == 0) {
                shared->reset();
            }
            if (round % 5 == 0) {
                shared->setCompensationData(std::array<uint16_t, PadDetector::kPadCount>{1000, 1100},
                                            std::array<uint16_t, PadDetector::kPadCount>{2400, 2300});
                shared->setCompensation(round % 2 == 0);
            }
        }
    });
    firstInput.join();
    secondInput.join();
    settings.join();

    // What the first detector reports depends on how the settings calls fall between its frames; that it ran
    // every frame beside them, and that the other detector saw nothing of them, does not.
    EXPECT_EQ(firstCalls, kCalls);
    ASSERT_EQ(second.size(), alone.size());
    for (std::size_t call = 0; call < alone.size(); ++call) {
        ASSERT_EQ(second[call].size(), alone[call].size()) << "call " << call;
        for (std::size_t i = 0; i < alone[call].size(); ++i) {
            EXPECT_EQ(second[call][i].pad, alone[call][i].pad);
            EXPECT_EQ(second[call][i].kind, alone[call][i].kind);
            EXPECT_EQ(second[call][i].value, alone[call][i].value);
        }
    }
}

} // namespace
