// The display path's threads meeting: page hooks changing widgets while the update thread renders, triggers from
// several threads, stops and starts with renders scheduled, and a manager destroyed while page values are queued.
// Built also under ThreadSanitizer and AddressSanitizer.

#include "DisplayTestSupport.h"

#include "OV/dawcontrol/hw/HardwarePageManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace OV::dawcontrol::hw::testing {
namespace {

using namespace std::chrono_literals;

// Puts one page manager under load from several threads at once, with a recording display at its
// far end. A Storm holds the controller, the LED handle and the manager with one bar page already
// current. moveBar posts a change to the context, whose worker applies it while the update thread
// renders, and the count of recorded pictures shows whether rendering goes on. A test must start
// the manager before it waits for pictures, and must join its own threads before the Storm goes.
class StormManager final : public plenara_dirix::mk2::PDS2HardwarePageManager<StandInController> {
public:
    using PDS2HardwarePageManager::PDS2HardwarePageManager;
    void show(GP::InternedString id, HardwarePage* page) {
        setCurrentPageId(id);
        pageShownHook()(page);
    }
};

struct Storm {
    Storm() : manager(std::make_unique<StormManager>(controller)) {
        auto page = std::make_unique<BarHardwarePage>(keys, kPageServer, PageButton{7, false, 107}, 0,
                                                      BarHardwarePage::Answers{});
        // Taken before the move, which leaves page empty; the manager owns the page from then on.
        HardwarePage* raw = page.get();
        manager->addPage(std::move(page));
        manager->show(kPageServer, raw);
    }
    void moveBar(int step) {
        // Keeps the bar inside the 960 wide page: x is at most 899, so the right edge is at most
        // 959. Step 12 gives 444 to 504, which crosses the seam at 480.
        const std::int32_t x = (step * 37) % 900;
        manager->context().setPageValue(kPageServer, kBarKey, boost::any(BarPlacement{{x, 10, x + 60, 40}}));
    }

    // The manager is declared last and so destroyed first: a page turns its LED off through keys
    // as it goes.
    StandInController controller;
    RecordingHandle keys;
    std::unique_ptr<StormManager> manager;
};

TEST(DisplayPathThreadTest, HooksChangeWidgetsWhileTheUpdateThreadRenders) {
    Storm storm;
    storm.manager->setRunning(true);
    ASSERT_TRUE(storm.controller.displays.waitForSent(2));
    const auto until = std::chrono::steady_clock::now() + 400ms;
    int step = 0;
    while (std::chrono::steady_clock::now() < until) {
        storm.moveBar(step++);
        std::this_thread::sleep_for(1ms);
    }
    // Counted before the extra change, so the wait needs a picture beyond those already recorded.
    const std::size_t before = storm.controller.displays.sent().size();
    storm.moveBar(step);
    EXPECT_TRUE(storm.controller.displays.waitForSent(before + 1)) << "renders go on";
    storm.manager->setRunning(false);
}

TEST(DisplayPathThreadTest, TriggersFromFourThreadsWhileTheManagerStopsAndStarts) {
    Storm storm;
    std::atomic<bool> done{false};
    std::vector<std::thread> triggering;
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop changes it; the rest is held by reference, so the threads
        // must be joined before this scope ends.
        triggering.emplace_back([&, t] {
            int step = t;
            while (!done.load()) {
                storm.manager->updateThread().redrawTrigger().trigger();
                if (t == 0)
                    storm.moveBar(step++);
                std::this_thread::sleep_for(200us);
            }
        });
    }
    for (int round = 0; round < 20; ++round) {
        storm.manager->setRunning(true);
        std::this_thread::sleep_for(5ms);
        storm.manager->setRunning(false);
    }
    // Started again while the triggers still come in, so that the last start also meets them.
    storm.manager->setRunning(true);
    done.store(true);
    for (std::thread& thread : triggering)
        thread.join();
    const std::size_t before = storm.controller.displays.sent().size();
    storm.moveBar(7);
    EXPECT_TRUE(storm.controller.displays.waitForSent(before + 1)) << "the running thread still renders";
    storm.manager->setRunning(false);
}

TEST(DisplayPathThreadTest, AManagerDestroyedWithPageValuesQueuedAndTheOutputRunning) {
    for (int round = 0; round < 5; ++round) {
        Storm storm;
        storm.manager->setRunning(true);
        // Nothing waits for these changes, so the manager can be destroyed with part of them still
        // queued.
        for (int step = 0; step < 300; ++step)
            storm.moveBar(step);
        storm.manager.reset(); // the controller stops the output before it goes; here the manager does
    }
}

// Events forwarded to the current page while another thread adds, shows and removes pages and ticks them: a page
// removed meanwhile ends the event it is handling before it goes.
TEST(DisplayPathThreadTest, EventsReachTheCurrentPageWhilePagesComeAndGo) {
    Storm storm;
    StormManager& manager = *storm.manager;
    std::atomic<bool> done{false};
    std::atomic<int> used{0};
    std::thread events([&] {
        for (std::uint32_t n = 0; !done.load(); ++n) {
            // 200 is even, so a button has the parity of n: even buttons are sent as presses, odd
            // ones, among them the page buttons 107 and 135, as releases.
            used += manager.onPageButton(n % 200, (n & 1) == 0) ? 1 : 0;
            static_cast<void>(manager.onWheel(0, 1));
            static_cast<void>(manager.onEncoder(7, 0.5));
            manager.updateCurrentPage();
            static_cast<void>(manager.currentPageYieldsToDaw());
        }
    });
    for (int round = 0; round < 200; ++round) {
        OwnedPageHandle setup(manager.addPage(std::make_unique<BarHardwarePage>(
            storm.keys, kPageSetup, PageButton{40, false, 135}, kFallBackToDefaultFlag, BarHardwarePage::Answers{})));
        static_cast<void>(manager.showPage(kPageSetup));
        std::this_thread::sleep_for(100us);
        manager.refreshCurrentPage();
        setup.release();
        // The Storm's page was added without the default flag, so there is no default to fall back
        // to and it must be shown by id.
        static_cast<void>(manager.showPage(kPageServer));
    }
    done.store(true);
    events.join();
    EXPECT_GT(used.load(), 0) << "the pages took events";
}

} // namespace
} // namespace OV::dawcontrol::hw::testing
