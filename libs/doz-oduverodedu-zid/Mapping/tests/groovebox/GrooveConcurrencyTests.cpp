// A Studio handler with its event thread, an editor writing to it and two template builders at the same time (run
// under the thread sanitizer by OV_SANITIZE=thread), and templates whose build fails part way.

#include "GrooveTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <new>
#include <thread>

#include "FailingAllocations.h"
#include "OV/TestSupport/RoundThreads.h"

namespace OV::QHL2 {
namespace {

using namespace GrooveTesting;
using namespace std::chrono_literals;

TEST(GrooveConcurrency, EventThreadEditorAndTwoBuilders) {
    Rig<BrakkaStudio::MapHandler> rig;
    rig.online();
    // Read before the threads start, as the value every Studio build must see and the one that
    // must still stand at the end.
    const int32_t baseBehavior = defaultButtonBehavior();
    std::atomic<int> wrongDefaults{0};

    OV::TestSupport::RoundThreads threads;
    threads.start([&](uint64_t i) {
        rig.handler->onButtonEvents(Testing::buttonMessage({{static_cast<uint32_t>(i % 64), i % 2 == 0}}));
        rig.handler->onPadEvents(Testing::padMessage({{static_cast<uint32_t>(i % 16), 1, 0.5f}}));
        rig.handler->onEncoderEvents(Testing::valueMessage(Codes::EncoderEvents, {{8, 0.1f}}));
    });
    // Only the editor thread touches this copy; it lives outside the lambda so that its storage is
    // reused from round to round.
    Assignment copy;
    threads.start([&](uint64_t i) {
        if (rig.handler->getAssignmentCopyById("ButtonMute", copy)) {
            copy.setMcuNumberRecursive(static_cast<uint32_t>(i % 120));
            rig.handler->setAssignment(copy, false);
        }
        rig.handler->setKnobColumnColor(static_cast<uint32_t>(i % 8), static_cast<int32_t>(i % 19));
        rig.handler->setTemplateOptionEnabled(3, i % 2 == 0);
        rig.handler->getExplicitMcu();
    });
    auto builder = [&](bool rove) {
        return [&wrongDefaults, baseBehavior, rove](uint64_t i) {
            if (rove) {
                // The two builders expect different behaviours: Gate for this Rove control, the
                // process-wide default for the Studio's foot switch. A default set for one build
                // and seen by the other therefore raises the counter.
                const BrakkaRove::Map map(static_cast<uint8_t>(i % 4));
                if (map.findAssignmentById("BtnArrange")->behavior() != IButtonAssignment::BehaviorGate)
                    ++wrongDefaults;
            } else {
                const BrakkaStudio::Map map(0);
                if (map.findAssignmentById("FSw1")->behavior() != baseBehavior)
                    ++wrongDefaults;
            }
        };
    };
    threads.start(builder(false));
    threads.start(builder(true));
    EXPECT_TRUE(threads.waitForRounds(20));
    // The threads are stopped before the final checks, so the default is compared when no build
    // can still be changing it.
    threads.stop();
    EXPECT_EQ(wrongDefaults.load(), 0);
    EXPECT_EQ(defaultButtonBehavior(), baseBehavior);
}

TEST(GrooveBuildFailure, DefaultsAndTheBuilderLockSurviveFailedBuilds) {
    if (!FailingAllocations::available())
        GTEST_SKIP() << "the sanitizer's allocator cannot be made to fail here";
    setDefaultButtonBehavior(IButtonAssignment::BehaviorIncrement);
    setDefaultOnIfDown(false);
    int failures = 0;
    // Each pass lets 37 more allocations through, so the failure moves deeper into the build,
    // until a build needs no more than n and completes. More than ten failures means that even n =
    // 370 still failed, so the build makes at least 371 allocations.
    for (long n = 0;; n += 37) {
        bool built = false;
        FailingAllocations::failAfter(n);
        try {
            const BrakkaRove::Map map(2);
            built = true;
        } catch (const std::bad_alloc&) {
            ++failures;
        }
        // After a successful build the countdown is still armed, and the allocations of the checks
        // below could throw. It has to be disarmed before anything else runs.
        FailingAllocations::disarm();
        EXPECT_EQ(defaultButtonBehavior(), IButtonAssignment::BehaviorIncrement) << n;
        EXPECT_FALSE(defaultOnIfDown()) << n;
        if (built)
            break;
    }
    EXPECT_GT(failures, 10);
    // The builder lock was released on every failure: another thread builds.
    auto other = std::async(std::launch::async, [] { return BrakkaStudio::Map(0).assignmentCount(); });
    ASSERT_EQ(other.wait_for(5s), std::future_status::ready);
    EXPECT_GT(other.get(), 0u);
    // The defaults are shared by the whole process, so they are set again here for the tests that
    // run afterwards.
    setDefaultButtonBehavior(IButtonAssignment::BehaviorToggle);
    setDefaultOnIfDown(false);
}

} // namespace
} // namespace OV::QHL2
