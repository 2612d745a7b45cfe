// The groove-box update threads running: requests collapse while the worker draws, stopping joins promptly, the
// handler's event thread changes settings and values while the worker draws (run under the thread sanitizer by
// OV_SANITIZE=thread), and every screen mode of the MK2 and the Studio drawn into pictures that Pillow opens.

#include "GrooveScreenProxy.h"
#include "GrooveTestSupport.h"

#include "../ScreenTestSupport.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "PngWriter.h"
#include "groovebox/BrakkaUpdateThreads.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

namespace OV::QHL2 {
namespace {

using namespace GrooveTesting;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The resources are registered once, before the first test of the suite, since every test here
// draws screens. The fixture keeps no state per test, so each test builds its own proxy, handler
// or thread.
class GrooveWorker : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ScreenTesting::registerResources(); }
};

// A Studio thread whose first draw waits until the test lets it go.
class GatedStudioThread : public BrakkaStudio::MapUpdateThread {
public:
    using MapUpdateThread::MapUpdateThread;
    // Stopping here, and not just in a base destructor, matters because the worker calls the
    // drawScreen override and uses the mutex and condition variable below. By the time a base
    // destructor runs, those members and the override are already gone.
    ~GatedStudioThread() override { ControllerUpdateThread::setRunning(false); }

    // The counter goes up before the gate, so it counts draws begun, not draws finished. Only the
    // call that finds 0 waits; later calls go straight to the real drawing.
    void drawScreen(uint32_t mode) override {
        if (draws.fetch_add(1) == 0) {
            std::unique_lock<std::mutex> hold(m_mutex);
            m_entered = true;
            m_changed.notify_all();
            // The wait gives up the mutex while it sleeps, which is what lets open() take it from
            // the test thread. The predicate covers spurious wake-ups and an open() that came
            // first.
            m_changed.wait(hold, [&] { return m_open; });
        }
        MapUpdateThread::drawScreen(mode);
    }
    // There is no time limit here. The entered flag is never reset, so a call made after the first
    // draw began returns at once.
    void waitUntilDrawing() {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_changed.wait(hold, [&] { return m_entered; });
    }
    void open() {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

    // Atomic because the test thread polls it while the worker increments it.
    std::atomic<int> draws{0};

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
};

// The predicate is tried before the clock is looked at, so a condition that already holds succeeds
// whatever the limit. Otherwise it is polled about once a millisecond until the deadline on the
// steady clock, which changes to the system time do not move.
template <class Predicate> bool waitFor(Predicate predicate, std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST_F(GrooveWorker, ABurstOfRequestsWhileDrawingGivesOneMoreDrawAndStoppingJoinsPromptly) {
    SettingsProxy proxy;
    GatedStudioThread thread(&proxy);
    thread.setRunning(true);
    thread.wake();
    thread.waitUntilDrawing();
    // The first draw is still held at the gate, so all 1000 requests arrive during one draw. They
    // must collapse into a single further draw, taking the counter from 1 to 2 and not to 1001.
    for (int i = 0; i < 1000; ++i) {
        thread.requestUpdate(0);
        thread.wake();
    }
    thread.open();
    ASSERT_TRUE(waitFor([&] { return thread.draws.load() >= 2; }));
    // Reaching 2 does not show that the draws have ended. The pause gives a surplus third draw
    // time to begin before the exact count is checked.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(thread.draws.load(), 2);
    EXPECT_GT(proxy.screen.pictures.load(), 0);

    // Stopping in the middle of a stream of draws.
    std::atomic<bool> stop{false};
    std::thread requests([&] {
        while (!stop.load()) {
            thread.requestUpdate(0);
            thread.wake();
        }
    });
    // The burst left the counter at 2, so 4 means that at least two draws came from the request
    // stream and the worker is busy when it is told to stop.
    ASSERT_TRUE(waitFor([&] { return thread.draws.load() >= 4; }));
    const auto before = std::chrono::steady_clock::now();
    // Requests keep coming during this call, because the flag that ends them is set only
    // afterwards. The stop must therefore get through against a steady stream of wakes, and return
    // within a second.
    thread.setRunning(false);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_FALSE(thread.isRunning());
    stop = true;
    requests.join();
}

// The handler's event thread works the settings pages and reports device values while the worker draws; now and then
// a template list's display settings are read.
template <class Handler> void runEventsWhileDrawing(uint32_t settingsMode, uint32_t encoderBase) {
    // The document is built once, outside the event loop, and names the same settings mode the
    // test uses. Reading it during the run therefore applies a display mode that the worker may be
    // drawing at that moment.
    pugi::xml_document displaySettings;
    const std::string settingsXml = "<list><display_state><display_mode>" + std::to_string(settingsMode) +
                                    "</display_mode><knob_mode>0</knob_mode></display_state></list>";
    ASSERT_TRUE(displaySettings.load_string(settingsXml.c_str()));
    SettingsProxy proxy;
    proxy.valuesF[ScreenSettings::PadS] = 0.5f;
    auto handler = std::make_unique<Handler>(nullptr);
    // The worker is expected to run only after these three steps: in service, controller attached,
    // connection reported. The assertion on isRunning() checks that before the event thread
    // starts, as the test would otherwise race with nothing.
    handler->setInService(true);
    handler->attachController(&proxy, true);
    handler->onConnectionStateChanged(true);
    auto& thread = handler->updateThread();
    ASSERT_TRUE(thread.isRunning());
    handler->setDisplayMode(settingsMode, true);

    std::thread events([&] {
        for (int i = 0; i < 400; ++i) {
            // The sign follows the parity of i and the encoder follows i % 4, so one encoder
            // always turns the same way. The base encoder and base + 2 get +0.07 a hundred times,
            // the other two -0.05 a hundred times, which pushes a setting far in one direction.
            const float delta = i % 2 == 0 ? 0.07f : -0.05f;
            thread.handleScreenEncoder(encoderBase + static_cast<uint32_t>(i % 4), delta);
            handler->onValueChangedU(ScreenSettings::DisB, static_cast<uint32_t>(i % 100));
            handler->onValueChangedF(ScreenSettings::PadS, static_cast<float>(i % 10) / 10.0f);
            handler->onEncoderEvents(
                Testing::valueMessage(Codes::EncoderEvents, {{static_cast<uint32_t>(i % 8), 0.1f}}));
            // The screen changes on passes 0, 50, 100 and so on: multiples of 100 show the values
            // page, the passes halfway between return to the settings page. The XML is read 25
            // passes after each change.
            if (i % 50 == 0)
                handler->setDisplayMode(i % 100 == 0 ? ScreenValues : settingsMode, true);
            if (i % 50 == 25)
                handler->readDisplaySettingsXml(displaySettings.child("list"));
            thread.requestUpdate(0);
            thread.wake();
        }
    });
    // Joining first leaves the test thread as the only one that drives the handler before it is
    // taken down.
    events.join();
    ASSERT_TRUE(waitFor([&] { return proxy.screen.pictures.load() > 0; }));
    // The controller is detached before the handler is destroyed. The proxy was declared earlier
    // than the handler, so it would outlive it on an early return as well. The thread reference
    // must not be used after the reset.
    handler->setController(nullptr);
    handler.reset();
}

TEST_F(GrooveWorker, MK2EventThreadChangesSettingsAndValuesWhileTheWorkerDraws) {
    runEventsWhileDrawing<BrakkaMK2::MapHandler>(ScreenDeviceSettings, 1);
}

TEST_F(GrooveWorker, StudioEventThreadChangesSettingsAndValuesWhileTheWorkerDraws) {
    runEventsWhileDrawing<BrakkaStudio::MapHandler>(ScreenCalibration, 0);
}

// --- pictures ---

// What Pillow says of each file: "name WIDTHxHEIGHT colours" a line, where colours is the number of distinct colours.
std::string describeWithPillow(const std::string& python, const fs::path& folder) {
    const fs::path report = folder / "report.txt";
    // Image.open reads little more than the header, so load() is needed to decode the pixels.
    // getcolors returns None above 1048576 colours, but a 480x272 picture has only 130560 pixels.
    // The report lies in the same folder and is passed over by the *.png pattern.
    const std::string command =
        python +
        " -c \"import sys, pathlib\nfrom PIL import Image\nfor p in sorted(pathlib.Path(sys.argv[1]).glob('*.png')):\n"
        "    im = Image.open(p); im.load()\n"
        "    print(p.name, '%dx%d' % im.size, len(im.convert('RGB').getcolors(1 << 20)))\" '" +
        folder.string() + "' > '" + report.string() + "'";
    // One unreadable picture ends the script with an error. The text returned then does not parse
    // as a report line, so the counts stay at 0 and the test fails with this text in its message.
    if (std::system(command.c_str()) != 0)
        return "pillow failed";
    std::ifstream in(report);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(GrooveWorker, EveryModeOfTheMK2AndTheStudioIsSavedAsAPictureThatPillowOpens) {
    const std::string python = ScreenTesting::pythonWithPillow();
    if (python.empty())
        GTEST_SKIP() << "python3 with Pillow (python3-pil) is not installed";
    TestSupport::ScratchFolder folder;

    {
        BrakkaMK2::MapHandler handler(nullptr);
        // The cast to a reference throws if the handler made another kind of thread. The drawing
        // calls below are made directly from the test thread.
        auto& thread = dynamic_cast<BrakkaMK2::MapUpdateThread&>(handler.updateThread());
        MapHandlerUpdateThread::TemplateList templates;
        templates.push_back(handler.createTemplate());
        templates.front()->setTemplateName("Drums");
        for (const uint32_t kind : {ScreenValues, ScreenPads, ScreenTemplateList, ScreenPageList})
            thread.drawList(kind, templates, 0);
        thread.editSharedState([&](auto& s) { s.brightness = 0.6f; });
        thread.editSharedState([&](auto& s) { s.contrastLeft = 0.3f; });
        for (const uint32_t mode : {0u, 1u, 2u, 4u, 5u, 6u, 7u, 8u, 9u}) {
            // The member and the argument are set to the same mode, so code that reads either one
            // draws the same page.
            thread.screenMode = mode;
            thread.drawScreen(mode);
            UIA::Picture picture;
            thread.copyScreens(picture, false);
            const std::string name = "mk2-mode" + std::to_string(mode) + ".png";
            ASSERT_TRUE(ScreenPages::writePNG(picture, folder / name));
        }
    }
    {
        BrakkaStudio::MapHandler handler(nullptr);
        auto& thread = dynamic_cast<BrakkaStudio::MapUpdateThread&>(handler.updateThread());
        MapHandlerUpdateThread::TemplateList templates;
        templates.push_back(handler.createTemplate());
        for (const uint32_t kind : {ScreenValues, ScreenTemplateList, ScreenPageList})
            thread.drawList(kind, templates, 0);
        for (const uint32_t mode : {0u, 3u, 4u, 6u, 7u, 8u, 9u}) {
            thread.screenMode = mode;
            thread.drawScreen(mode);
            // Seven modes with two screens each give the 14 colour pictures counted at the end.
            for (size_t screen = 0; screen < 2; ++screen) {
                const std::string name = "studio-mode" + std::to_string(mode) + "-" + std::to_string(screen) + ".png";
                ASSERT_TRUE(ScreenPages::writePNG(thread.screen(screen), folder / name));
            }
        }
    }

    const std::string report = describeWithPillow(python, folder.path());
    std::istringstream lines(report);
    std::string name, size;
    size_t colours = 0;
    int mono = 0;
    int colour = 0;
    while (lines >> name >> size >> colours) {
        SCOPED_TRACE(name);
        // rfind with position 0 can match only at the start, so this asks whether the name begins
        // with "mk2".
        const bool isMono = name.rfind("mk2", 0) == 0;
        (isMono ? mono : colour) += 1;
        EXPECT_EQ(size, isMono ? "512x64" : "480x272");
        EXPECT_GT(colours, 1u) << "a drawn page, not a plain fill";
    }
    // Without the two counts, an empty report would skip the loop and pass.
    EXPECT_EQ(mono, 9) << report;
    EXPECT_EQ(colour, 14) << report;
}

} // namespace
} // namespace OV::QHL2
