// The V-OZ2 controller while it runs: the first frames of both displays in MIDI mode, the teardown while the tick
// and the renders run (the ticks end before any DAW server goes), and many plug-unplug cycles leaving no thread or
// descriptor behind.

#include "KeyboardControllerFixture.h"

#include "OV/TestSupport/GoldenPngSupport.h"
#include "OV/dawcontrol/ServiceThread.h"

#include "OV/QHL2/MessageCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace OV::dawcontrol::hw::testing {
namespace {

using namespace std::chrono_literals;

std::size_t entriesIn(const char* folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

// What the process's descriptors refer to, one a line.
std::string descriptorTargets() {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        text += entry.path().filename().string() + " -> " +
                std::filesystem::read_symlink(entry.path(), error).string() + "\n";
    }
    return text;
}

class DirixS_MK2Lifecycle : public KeyboardControllerFixture {
protected:
    // Ticks on the service thread itself.
    KeyboardSetup serviceTicks() { return {boost::none, &DirixS_MK2::setTimer}; }
};

TEST_F(DirixS_MK2Lifecycle, InMidiModeBothDisplaysGetOneWholeFrameOfTheBlankGroundAtTheStart) {
    makeKeyboard();
    plugAndStart();
    ASSERT_EQ(keyboard->focusControl().mode(), QHL2::FourCC::MIDI);
    ASSERT_TRUE(displays.waitForHanded(2, 20s));
    EXPECT_FALSE(displays.waitForHanded(3, 300ms)) << "nothing changed after the start";
    EXPECT_EQ(displays.brokenFrames(), 0u);
    const std::vector<Handed> handed = displays.handed();
    ASSERT_EQ(handed.size(), 2u);
    for (unsigned display = 0; display < 2; ++display) {
        EXPECT_EQ(handed[display].display, display);
        EXPECT_EQ(handed[display].rectangle.x0, 0);
        EXPECT_EQ(handed[display].rectangle.y0, 0);
        EXPECT_EQ(handed[display].rectangle.x1, 480);
        EXPECT_EQ(handed[display].rectangle.y1, 272);
        // The ground 0x131313 as RGB565.
        const std::vector<uint16_t> shown = displays.shown(display);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), uint16_t(0x1082)), std::ptrdiff_t(shown.size()));
        UIA::Picture frame;
        displays.copyFrame(display, frame);
        QWL::Testing::expectGoldenPng(frame, display == 0 ? "voz2-start-left.png" : "voz2-start-right.png");
    }
}

// The class driver's bulk interface reported after the unit has started: the displays take it and get both frames
// whole through it, and the unit is not started again (no template, no DAW server connected twice).
TEST_F(DirixS_MK2Lifecycle, ABulkInterfaceArrivingAfterTheStartCarriesBothDisplaysWholeWithoutASecondStart) {
    makeKeyboard();
    plugAndStart(0, "KB-1", false);
    ASSERT_EQ(keyboard->focusControl().mode(), QHL2::FourCC::MIDI);
    const std::size_t templates = reports(0xAF, 3).size();
    plugBulkScreens("KB-1");
    EXPECT_TRUE(keyboard->openMIDIDevice(bulkUnit->description().path));
    ASSERT_TRUE(displays.waitForHanded(2, 20s)) << "no frame reached the bulk interface";
    // A render already under way may come before the whole ones: read once no frame came for a second.
    std::size_t frames = displays.handed().size();
    while (displays.waitForHanded(frames + 1, 1s))
        frames = displays.handed().size();
    const std::vector<Handed> handed = displays.handed();
    for (unsigned display = 0; display < 2; ++display) {
        EXPECT_TRUE(std::any_of(handed.begin(), handed.end(),
                                [display](const Handed& frame) {
                                    return frame.display == display && frame.rectangle.x0 == 0 &&
                                           frame.rectangle.y0 == 0 && frame.rectangle.x1 == 480 &&
                                           frame.rectangle.y1 == 272;
                                }))
            << "display " << display << " got no whole frame";
    }
    EXPECT_EQ(displays.brokenFrames(), 0u);
    EXPECT_EQ(reports(0xAF, 3).size(), templates) << "the template was not sent again";
    EXPECT_EQ(cubase->calls(), (std::vector<int>{RecordingDawServer::kClearClient, RecordingDawServer::kConnect}));
    EXPECT_EQ(subscriptions, 1);

    EXPECT_TRUE(keyboard->openMIDIDevice(bulkUnit->description().path)) << "the same interface again";
    EXPECT_FALSE(displays.waitForHanded(frames + 1, 300ms)) << "an open bulk interface changes nothing";
}

TEST_F(DirixS_MK2Lifecycle, DestroyingTheRunningControllerEndsTheTicksBeforeAnyDawServerGoes) {
    std::atomic<int> ticks{0};
    std::atomic<bool> tickAfterEnd{false};
    const auto service = ServiceThread::instance();
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        DirixS_MK2::Parts parts;
        parts.speech = std::make_unique<SilentSpeech>();
        parts.device = std::make_shared<QHL2::Plenara::DirixMK2::Device>();
        parts.device->bulkDisplay().setWait([](std::chrono::milliseconds) {});
        parts.timerFactory = &DirixS_MK2::setTimer;
        parts.dawPort = std::make_shared<NamedPort>("Plenara Dirix DAW - 1");
        parts.dawServers = [&](IControllerHandle& handle) {
            DirixS_MK2::DawServers servers;
            servers.cubase = std::make_unique<SlowTickingServer>(handle, ticks, tickAfterEnd);
            servers.live = std::make_unique<SlowTickingServer>(handle, ticks, tickAfterEnd);
            servers.generic = std::make_unique<SlowTickingServer>(handle, ticks, tickAfterEnd);
            servers.mackie = std::make_unique<SlowTickingServer>(handle, ticks, tickAfterEnd);
            return servers;
        };
        keyboard = std::make_shared<TestedKeyboard>(std::move(parts));
        keyboard->setClientManager(&clients);
        plugAndStart();
        const int before = ticks.load();
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (ticks.load() < before + 8 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(2ms);
        ASSERT_GE(ticks.load(), before + 8) << "the service thread ticks the servers";
        // Renders run meanwhile: the page manager was started by the mode.
        keyboard->setClientManager(nullptr);
        keyboard.reset(); // the unit is still there: destroyed while running
        const int after = ticks.load();
        service->sync();
        EXPECT_EQ(ticks.load(), after) << "no tick after the controller went";
        unplugAndDestroy();
    }
    EXPECT_FALSE(tickAfterEnd.load());
}

TEST_F(DirixS_MK2Lifecycle, UnpluggingDuringTicksAndRendersStopsInOrder) {
    makeKeyboard(serviceTicks());
    plugAndStart();
    ASSERT_TRUE(displays.waitForHanded(2, 20s));
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (cubase->ticks.load() < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    ASSERT_GE(cubase->ticks.load(), 5);
    keyboard->onDeviceRemoved();
    const int after = cubase->ticks.load();
    ServiceThread::instance()->sync();
    EXPECT_EQ(cubase->ticks.load(), after) << "the removal dropped the tick";
    EXPECT_EQ(cubase->calls().back(), RecordingDawServer::kDisconnect);
    EXPECT_FALSE(keyboard->isDevicePresent());
}

TEST_F(DirixS_MK2Lifecycle, FiftyPlugUnplugCyclesLeaveNoThreadOrDescriptor) {
    const auto service = ServiceThread::instance(); // held, so that its thread counts in both figures
    // A first cycle makes what lives for the process (the widget library, the bus's own threads).
    makeKeyboard(serviceTicks());
    plugAndStart();
    unplugAndDestroy();
    service->sync();
    const std::size_t threads = entriesIn("/proc/self/task");
    const std::size_t descriptors = entriesIn("/proc/self/fd");
    for (int cycle = 0; cycle < 50; ++cycle) {
        makeKeyboard(serviceTicks());
        plugAndStart(uint8_t(cycle % 4));
        unplugAndDestroy();
    }
    service->sync();
    // Threads that end are joined before their owners return, and the simulated bus lets go of an unplugged
    // unit's descriptors on its own thread: give the kernel's lists a moment to follow.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while ((entriesIn("/proc/self/task") > threads || entriesIn("/proc/self/fd") > descriptors + 2) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_LE(entriesIn("/proc/self/task"), threads);
    // A leak per cycle shows as 50 or more; under load a process-wide service may make one descriptor of its own
    // on demand after the first cycle (seen: one eventfd), which is not a cycle's.
    EXPECT_LE(entriesIn("/proc/self/fd"), descriptors + 2) << descriptorTargets();
}

} // namespace
} // namespace OV::dawcontrol::hw::testing
