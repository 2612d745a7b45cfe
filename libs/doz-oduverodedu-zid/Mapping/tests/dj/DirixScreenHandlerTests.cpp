// The screen models' handlers with their update threads running: the worker shows the current template, the
// settings button switches the thread's screen, the settings screen's touches, encoders and wheels reach the thread
// (touch groups, gains, the Reset/Undo selection kept in the template), the S5's arrows and wheels step its settings,
// and the event thread, an editor thread and the worker all at once (run under the thread sanitizer by
// OV_SANITIZE=thread).

#include "DirixScreenRig.h"
#include "DirixTestRig.h"

#include "../ScreenTestSupport.h"
#include "OV/QHL2/MapHandlerDisplay.h"
#include "OV/QHL2/TemplateProperties.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "dj/DirixUpdateThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace OV::QHL2 {
namespace {

using namespace Testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Spindra::DirixModel;
using Spindra::DirixUpdateThread;

constexpr uint32_t kButton = ControlClass::Button;

// A screen model's handler on a device with LEDs and a recording screen (unless made without), device up and
// connected.
class ScreenHandlerRig {
public:
    explicit ScreenHandlerRig(DirixModel model, bool withScreen = true) : leds(dirixLedSetup(model)) {
        proxy.leds = &leds;
        proxy.withScreen = withScreen;
        handler = Spindra::makeDirixMapHandler(model, &proxy, 0);
        // Every reading of the clock is 10 s later: no settings press counts as early.
        handler->setClock([clock = std::make_shared<std::atomic<uint64_t>>(0)] { return clock->fetch_add(10000); });
        handler->setInService(true);
        handler->attachController(&proxy, true);
        handler->onConnectionStateChanged(true);
    }
    ~ScreenHandlerRig() { handler.reset(); }

    DirixUpdateThread& thread() { return *handler->screenThread(); }
    // Waits until the worker sent something, and answers what it sent.
    std::vector<PictureSend> awaitSends() {
        std::vector<PictureSend> sends;
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (sends.empty() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(2ms);
            sends = proxy.screen.takeSends();
        }
        return sends;
    }
    // Waits until every screen was sent whole (sends of other compositions may come between).
    bool awaitWholeScreens(size_t screens) {
        std::vector<bool> whole(screens, false);
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (std::find(whole.begin(), whole.end(), false) != whole.end() &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(2ms);
            for (const PictureSend& send : proxy.screen.takeSends())
                if (!send.rect.has_value() && send.screen < screens)
                    whole[send.screen] = true;
        }
        return std::find(whole.begin(), whole.end(), false) == whole.end();
    }
    bool button(uint32_t n, bool pressed) { return handler->handleNavigationButton(kButton + n, pressed); }
    void press(uint32_t n) {
        button(n, true);
        button(n, false);
    }

    ScreenProxy proxy;
    RecordingLEDs leds;
    std::unique_ptr<Spindra::DirixMapHandler> handler;
};

class ScreenHandlers : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ScreenTesting::registerResources(); }
};

TEST_F(ScreenHandlers, TheWorkerShowsTheCurrentTemplateAndTheSettingsButtonSwitchesItsScreen) {
    ScreenHandlerRig rig(DirixModel::S8);
    ASSERT_TRUE(rig.thread().isRunning());
    ASSERT_TRUE(rig.awaitWholeScreens(2));
    const Spindra::DirixScreenCells cells = rig.thread().cells();
    EXPECT_EQ(screenText(cells.templateNumber), "01");
    EXPECT_EQ(screenText(cells.templateName),
              rig.handler->getCurrentTemplate()->templateName().empty()
                  ? std::string_view("<unnamed>")
                  : std::string_view(rig.handler->getCurrentTemplate()->templateName()));
    EXPECT_NE(screenText(cells.upper[0].text), "");

    rig.press(5); // settings
    EXPECT_EQ(rig.handler->displayMode(), DirixUpdateThread::kSettingsScreen);
    EXPECT_EQ(rig.thread().screenMode, DirixUpdateThread::kSettingsScreen);
    EXPECT_TRUE(rig.awaitWholeScreens(2)) << "a screen change sends whole screens";
}

TEST_F(ScreenHandlers, SettingsScreenControlsReachTheThreadAndTheSelectionIsKeptInTheTemplate) {
    ScreenHandlerRig rig(DirixModel::D2);
    rig.awaitSends();
    EXPECT_FALSE(rig.button(56, true)) << "a touch in the template screen reaches its assignment";
    EXPECT_FALSE(rig.thread().controlGroupState().hasActiveMember(0));
    rig.button(56, false);
    rig.press(5);
    ASSERT_EQ(rig.thread().screenMode, DirixUpdateThread::kSettingsScreen);

    EXPECT_TRUE(rig.button(61, true));
    EXPECT_TRUE(rig.thread().controlGroupState().hasActiveMember(0));
    EXPECT_TRUE(rig.button(61, false));
    EXPECT_FALSE(rig.thread().controlGroupState().hasActiveMember(0));

    rig.proxy.log.take();
    EXPECT_TRUE(rig.handler->handleNavigationEncoder(0, 0.2f));
    const Lines sent = rig.proxy.log.take();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().substr(0, 4), "C64=");

    EXPECT_TRUE(rig.handler->handleNavigationWheel(1, 1));
    EXPECT_EQ(rig.handler->getCurrentTemplate()->getIntProperty(PropertyKey::ResetUndoSelection, 0), 1u);
    EXPECT_FALSE(rig.handler->handleNavigationWheel(0, 1));
    EXPECT_TRUE(rig.handler->handleNavigationWheel(ControlClass::Wheel + 1, -1)) << "with its control class";
    EXPECT_EQ(rig.handler->getCurrentTemplate()->getIntProperty(PropertyKey::ResetUndoSelection, 0), 0u);

    rig.press(5); // back to the template screen: the gain change is committed
    EXPECT_EQ(rig.thread().screenMode, DirixUpdateThread::kTemplateScreen);
    const Lines after = rig.proxy.log.take();
    EXPECT_EQ(std::count(after.begin(), after.end(), "set FUsr=1"), 1);
}

TEST_F(ScreenHandlers, EachTouchControlMarksItsOwnGroupInTheSettingsScreen) {
    struct Touch {
        uint32_t button;
        uint32_t group;
    };
    struct Case {
        DirixModel model;
        uint32_t settings;
        std::vector<Touch> touches;
    };
    const Case cases[] = {
        {DirixModel::D2, 5, {{56, 0}, {61, 0}, {57, 1}, {60, 1}, {62, 2}, {69, 2}, {64, 3}, {67, 3}}},
        {DirixModel::S5, 38, {{84, 0}, {87, 0}, {0, 1}, {7, 1}}},
        {DirixModel::S8, 5, {{48, 0}, {117, 0}, {49, 1}, {116, 1}, {54, 2}, {125, 2}, {56, 3}, {123, 3}}},
    };
    for (const Case& c : cases) {
        ScreenHandlerRig rig(c.model);
        rig.press(c.settings);
        ASSERT_EQ(rig.thread().screenMode, DirixUpdateThread::kSettingsScreen);
        for (const Touch& t : c.touches) {
            SCOPED_TRACE(t.button);
            EXPECT_TRUE(rig.button(t.button, true));
            for (uint32_t group = 0; group < 4; ++group)
                EXPECT_EQ(rig.thread().controlGroupState().hasActiveMember(group), group == t.group);
            EXPECT_TRUE(rig.button(t.button, false));
            EXPECT_FALSE(rig.thread().controlGroupState().hasActiveMember(t.group));
        }
    }
}

TEST_F(ScreenHandlers, S5ArrowsAndWheelsStepTheSettingsOfTheirSide) {
    ScreenHandlerRig rig(DirixModel::S5);
    rig.awaitSends();
    rig.proxy.screen.parameters[128] = 0.5f;
    rig.press(38); // settings
    ASSERT_EQ(rig.thread().screenMode, DirixUpdateThread::kSettingsScreen);
    rig.press(26); // next, left side
    rig.press(79); // previous, right side: wraps to the brightness
    EXPECT_EQ(rig.thread().selectedColumns(), (std::array<uint32_t, 2>{1, 3}));
    rig.proxy.log.take();
    EXPECT_TRUE(rig.handler->handleNavigationWheel(1, 1)); // left: green gain of screen 0
    const Lines left = rig.proxy.log.take();
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left.front().substr(0, 4), "C65=");
    EXPECT_TRUE(rig.handler->handleNavigationWheel(0, 1)); // the Reset/Undo selection
    EXPECT_TRUE(rig.thread().undoSelected());
    EXPECT_FALSE(rig.handler->handleNavigationWheel(2, 1));
}

// Everything the template screen's cells show, a line a cell, so that a difference names its cell.
std::string cellLines(const Spindra::DirixScreenCells& cells) {
    std::ostringstream out;
    const auto button = [&](const char* row, size_t i, const ButtonValueRecord& cell) {
        out << row << i << " '" << screenText(cell.text) << "' flags " << cell.flags << " value " << cell.value
            << " level " << cell.level << '\n';
    };
    const auto knob = [&](const char* row, size_t i, const KnobValueRecord& cell) {
        out << row << i << " '" << screenText(cell.text) << "' flags " << cell.flags << " value " << cell.value
            << " centre " << cell.centre << " level " << cell.level << '\n';
    };
    for (size_t i = 0; i < Spindra::DirixScreenCells::kRowCells; ++i) {
        button("upper", i, cells.upper[i]);
        button("lower", i, cells.lower[i]);
        out << "colours" << i << ' ' << cells.ledColours[i] << ' ' << cells.backgrounds[i] << '\n';
    }
    for (size_t i = 0; i < Spindra::DirixScreenCells::kValueCells; ++i) {
        knob("fader", i, cells.faders[i]);
        knob("knob", i, cells.knobs[i]);
    }
    for (size_t i = 0; i < cells.encoders.size(); ++i)
        button("encoder", i, cells.encoders[i]);
    out << "undo " << cells.undoSelected << '\n';
    return out.str();
}

// Controls of each screen model that its template screen's cells show.
struct CellControls {
    DirixModel model;
    size_t screens;
    uint32_t upper; // a button of the upper row
    uint32_t pad;   // a button of the lower row, on the deck pages
    size_t padCell; // its cell
    int32_t knob;   // a knob with a value cell; -1 none
};
constexpr CellControls kCellControls[] = {
    {DirixModel::D2, 1, 0x07, 0x2b, 0, 4},
    {DirixModel::S5, 2, 0x12, 0x34, 0, -1},
    {DirixModel::S8, 2, 0x07, 0x18, 2, 8},
};

// Control events refresh the cells of the template screen; whatever way they take, the cells are then what a whole
// refill from the template shows: after presses and knob moves, after a deck page was switched with no change
// reported (the handler does so without the focus), and in another template.
TEST_F(ScreenHandlers, ControlEventsLeaveTheCellsAsAWholeRefillWould) {
    for (const CellControls& c : kCellControls) {
        SCOPED_TRACE(static_cast<int>(c.model));
        ScreenHandlerRig rig(c.model);
        rig.awaitSends();
        MapHandler& handler = *rig.handler;
        const auto expectAsRefill = [&](const char* after) {
            const std::string shown = cellLines(rig.thread().cells());
            handler.refreshAll();
            EXPECT_EQ(shown, cellLines(rig.thread().cells())) << after;
        };

        handler.onButtonEvents(buttonMessage({{c.pad, true}}));
        expectAsRefill("a pad held");
        handler.onButtonEvents(buttonMessage({{c.pad, false}, {c.upper, true}}));
        expectAsRefill("the pad released and a button held");
        if (c.knob >= 0) {
            handler.onEncoderEvents(valueMessage(Codes::EncoderEvents, {{static_cast<uint32_t>(c.knob), 0.8f}}));
            expectAsRefill("a knob moved");
        }
        // The editor makes the pad light while held: the press moves its cell's lit state.
        Assignment lit(*handler.getCurrentTemplate()->findAssignmentByControlId(kButton + c.pad));
        lit.button.onIfDown = 1;
        handler.setAssignment(lit, false);
        handler.onButtonEvents(buttonMessage({{c.pad, true}}));
        EXPECT_EQ(rig.thread().cells().lower[c.padCell].value, 1);
        expectAsRefill("a pad that lights while held, held");
        handler.onButtonEvents(buttonMessage({{c.pad, false}}));
        expectAsRefill("a pad that lights while held, released");

        AssignmentMapCollBase& pages = *handler.getCurrentTemplate()->getPageCollection(0, 0);
        ASSERT_GE(pages.pageCount(), 2u);
        Assignment* onSecond = pages.getPage(1)->findAssignmentByControlId(kButton + c.pad);
        ASSERT_NE(onSecond, nullptr);
        onSecond->name = "Second page";
        pages.selectPage(1);
        handler.onButtonEvents(buttonMessage({{c.pad, true}}));
        EXPECT_EQ(screenText(rig.thread().cells().lower[c.padCell].text), "Second page");
        expectAsRefill("a press after a deck page switch");

        handler.addTemplate("Second", true);
        handler.onButtonEvents(buttonMessage({{c.pad, false}}));
        EXPECT_EQ(screenText(rig.thread().cells().lower[c.padCell].text), screenText([&] {
                      ButtonValueRecord fresh;
                      fresh.setFromAssignment(handler.getCurrentTemplate()->findAssignmentByControlId(kButton + c.pad));
                      return fresh.text;
                  }()));
        expectAsRefill("a release in another template");
    }
}

// On a device proxy without a screen interface the worker composes nothing, however many events move values; a
// screen interface that comes later is sent whole screens, drawn from cells that show every value moved meanwhile.
TEST_F(ScreenHandlers, WithoutAScreenNothingIsComposedAndAScreenThatComesShowsEveryMovedValue) {
    for (const CellControls& c : kCellControls) {
        SCOPED_TRACE(static_cast<int>(c.model));
        ScreenHandlerRig rig(c.model, false);
        MapHandler& handler = *rig.handler;
        ASSERT_TRUE(rig.thread().isRunning());
        for (int i = 0; i < 200; ++i) {
            handler.onButtonEvents(buttonMessage({{c.pad, i % 2 == 0}}));
            if (c.knob >= 0)
                handler.onEncoderEvents(valueMessage(
                    Codes::EncoderEvents, {{static_cast<uint32_t>(c.knob), 0.001f * static_cast<float>(i)}}));
        }
        handler.onButtonEvents(buttonMessage({{c.upper, true}}));
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(rig.thread().compositions(), 0u);
        EXPECT_TRUE(rig.thread().fullRefreshPending());

        rig.proxy.withScreen = true;
        handler.setController(&rig.proxy);
        handler.onButtonEvents(buttonMessage({{c.pad, true}}));
        const std::string shown = cellLines(rig.thread().cells());
        handler.refreshAll();
        EXPECT_EQ(shown, cellLines(rig.thread().cells()));
        EXPECT_TRUE(rig.awaitWholeScreens(c.screens));
    }
}

TEST_F(ScreenHandlers, EventEditorAndWorkerThreadsAtOnce) {
    for (const DirixModel model : {DirixModel::D2, DirixModel::S5, DirixModel::S8}) {
        ScreenHandlerRig rig(model);
        rig.awaitSends();
        rig.handler->setPropertyInAllTemplates(TemplateProperty::ofUnsigned(PropertyKey::ResetUndoSelection, 0, 1));
        std::atomic<bool> stop{false};
        std::thread editor([&] {
            while (!stop.load()) {
                rig.handler->nextTemplate(false);
                rig.handler->previousTemplate(false);
                rig.handler->refreshAll();
            }
        });
        const uint32_t settings = model == DirixModel::S5 ? 38 : 5;
        const uint32_t touch = model == DirixModel::S5 ? 84 : model == DirixModel::S8 ? 48 : 56;
        const auto until = std::chrono::steady_clock::now() + 300ms;
        for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
            if (i % 50 == 0)
                rig.press(settings);
            rig.button(touch, i % 2 == 0);
            rig.handler->handleNavigationEncoder(static_cast<uint32_t>(i % 4), (i % 3 == 0) ? 0.02f : -0.02f);
            rig.handler->handleNavigationWheel(model == DirixModel::S5 ? 1 : 1, i % 2 == 0 ? 1 : -1);
            rig.handler->onValueChangedU(makeFourCC('D', 'i', 's', 'B'), static_cast<uint32_t>(i % 100));
        }
        stop.store(true);
        editor.join();
        const auto before = std::chrono::steady_clock::now();
        rig.handler->updateTransportState(true, false);
        EXPECT_FALSE(rig.thread().isRunning());
        EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
        EXPECT_GT(rig.thread().compositions(), 1u);
    }
}

// --- screenshots ---

// Screenshots on (written as TGA) into the folder, for the life of the object.
class ScopedScreenshots {
public:
    explicit ScopedScreenshots(const fs::path& folder) : m_saved(screenshotSettings()) {
        ScreenshotSettings settings;
        settings.active = true;
        settings.folder = folder;
        setScreenshotSettings(settings);
    }
    ~ScopedScreenshots() { setScreenshotSettings(m_saved); }

private:
    ScreenshotSettings m_saved;
};

// What Pillow reads of each TGA of the folder: "name WIDTHxHEIGHT colours r,g,b" a line, the colour count of the
// picture and the pixel at (x, y).
std::string readWithPillow(const std::string& python, const fs::path& folder, int x, int y) {
    const fs::path report = folder / "report.txt";
    const std::string command =
        python +
        " -c \"import sys, pathlib\nfrom PIL import Image\nfor p in sorted(pathlib.Path(sys.argv[1]).glob('*.tga')):\n"
        "    im = Image.open(p).convert('RGB'); x, y = int(sys.argv[2]), int(sys.argv[3])\n"
        "    print(p.name, '%dx%d' % im.size, len(im.getcolors(1 << 20)), '%d,%d,%d' % im.getpixel((x, y)))\" '" +
        folder.string() + "' " + std::to_string(x) + " " + std::to_string(y) + " > '" + report.string() + "'";
    if (std::system(command.c_str()) != 0)
        return "pillow failed";
    std::ifstream in(report);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ScreenHandlers, TheScreenshotButtonSavesWhatTheScreensShowAndStillReachesItsAssignment) {
    const std::string python = ScreenTesting::pythonWithPillow();
    if (python.empty())
        GTEST_SKIP() << "python3 with Pillow (python3-pil) is not installed";
    struct Case {
        DirixModel model;
        uint32_t button;
        int width;
    };
    for (const Case c : {Case{DirixModel::D2, 6, 480}, Case{DirixModel::S8, 6, 960}, Case{DirixModel::S5, 54, 960}}) {
        TestSupport::ScratchFolder folder;
        ScreenHandlerRig rig(c.model);
        rig.awaitSends();
        ScopedScreenshots screenshots(folder.path()); // after the start, which reads the user's settings
        EXPECT_FALSE(rig.button(c.button, true));
        rig.button(c.button, false);
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (!fs::exists(folder / "screenshot.tga") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(2ms);
        rig.handler->updateTransportState(true, false); // the worker stopped: its pictures are still
        auto& drawer = dynamic_cast<Spindra::DirixScreen&>(rig.thread());
        // A pixel of the last screen's first upper cell, as the worker drew it.
        const uint32_t pixel = ScreenTesting::pixelAt(drawer.screen(drawer.screenCount() - 1), 10, 10);
        const std::string report = readWithPillow(python, folder.path(), c.width - 480 + 10, 10);
        std::istringstream line(report);
        std::string name, size, rgb;
        size_t colours = 0;
        std::string listing;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            listing += entry.path().filename().string() + " ";
        ASSERT_TRUE(line >> name >> size >> colours >> rgb) << report << " files: " << listing;
        EXPECT_EQ(name, "screenshot.tga");
        EXPECT_EQ(size, std::to_string(c.width) + "x272");
        EXPECT_GT(colours, 4u) << "a drawn screen, not a plain fill";
        EXPECT_EQ(rgb, std::to_string((pixel >> 16) & 0xFF) + "," + std::to_string((pixel >> 8) & 0xFF) + "," +
                           std::to_string(pixel & 0xFF));
    }
}

TEST_F(ScreenHandlers, NoScreenshotWhileScreenshotsAreOff) {
    TestSupport::ScratchFolder folder;
    const ScreenshotSettings saved = screenshotSettings();
    {
        ScreenHandlerRig rig(DirixModel::D2);
        rig.awaitSends();
        ScreenshotSettings off;
        off.folder = folder.path();
        setScreenshotSettings(off);
        const uint32_t before = rig.thread().compositions();
        rig.press(6);
        rig.handler->refreshAll();
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (rig.thread().compositions() == before && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
        rig.handler->updateTransportState(true, false);
        EXPECT_GT(rig.thread().compositions(), before);
    }
    setScreenshotSettings(saved);
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

} // namespace
} // namespace OV::QHL2
