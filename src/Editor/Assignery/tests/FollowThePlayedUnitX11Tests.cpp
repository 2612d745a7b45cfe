// The editor follows the unit that is played, as a person sees it on the screen: the editor in this process on an
// X server of its own (Xvfb with openbox) beside the real hardware service on the simulated bus, a Brakka MK2 plugged
// by two ovsims as `make run` plugs it (its controls, and its MIDI function on the class interface), whose input
// the test writes. The window is read back from the X server (ImageMagick's import) and its pixels are checked:
// the Connect switch shows that the editor holds the unit, a knob turned and a pad struck on the unit get the
// selection frame on the picture, and the "Out" lamp lights for the MIDI the editor sends, the "In" lamp for the MIDI
// the unit plays to the host. Every wait has a deadline; the test is the UI thread, so that the window keeps what it
// showed while its picture is taken. Without an X server of its own, or without xdotool and import, it skips.

#include "PlayedUnitTestSupport.h"

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/DeviceHeader.h"
#include "OV/Assignery/InspectorHeader.h"
#include "OV/Assignery/MainWidget.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/Model.h"
#include "OV/GP/FileStream.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Switcher.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/WindowImpl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

using namespace OV;
using namespace OV::AssigneryTesting;
using Clock = std::chrono::steady_clock;

namespace {

// Between two plays of the same control while the test waits for the editor's answer: the unit's clients may still
// be starting when the first one goes out, and a lamp is lit only until the next timer pass after the MIDI.
constexpr std::chrono::milliseconds kPlayAgainAfter{300};
// Between two pictures of the window while a check waits for what it shows.
constexpr std::chrono::milliseconds kLookAgainAfter{150};

// The look's colours (docs/look.md) as 0xRRGGBB.
constexpr std::uint32_t kAccent = 0xf5a03c;
constexpr std::uint32_t kMidiIn = 0x4cd964;
constexpr std::uint32_t kMidiOut = 0xf5a03c;

constexpr const char* kSerial = "OVSIM0167";

bool near(std::uint32_t pixel, std::uint32_t colour) {
    const auto channel = [](std::uint32_t value, int shift) { return int((value >> shift) & 0xffu); };
    for (const int shift : {0, 8, 16})
        if (std::abs(channel(pixel, shift) - channel(colour, shift)) > 12)
            return false;
    return true;
}

// The window's client area as the X server shows it: the picture of the whole X window, whose menu bar lies above
// the client area.
class WindowShot {
public:
    bool take(const TestSupport::XvfbSession& screen, std::uint64_t window, std::int32_t clientHeight,
              const std::filesystem::path& file) {
        if (screen.run("import -window " + std::to_string(window) + " png:'" + file.string() + "'").status != 0)
            return false;
        GP::FileStream stream;
        if (!stream.fileStorage()->open(file, GP::kStorageRead) || !m_picture.loadPNG(stream, false))
            return false;
        m_top = m_picture.height() - clientHeight;
        return m_top >= 0;
    }
    // The height of the menu bar above the client area.
    std::int32_t top() const { return m_top; }
    // Pixels of the colour within the rectangle of client coordinates (right and bottom exclusive).
    int count(const QWL::Rect& rect, std::uint32_t colour) const {
        int found = 0;
        for (std::int32_t y = std::max(rect.top, 0); y < rect.bottom && y + m_top < m_picture.height(); ++y)
            for (std::int32_t x = std::max(rect.left, 0); x < rect.right && x < m_picture.width(); ++x)
                found += near(m_picture.pixels()[std::size_t(y + m_top) * std::size_t(m_picture.width()) + x],
                              colour & 0xffffffu)
                             ? 1
                             : 0;
        return found;
    }
    // Of the pixels on the rectangle's edge, how many have the colour, and how many there are.
    std::pair<int, int> edge(const QWL::Rect& rect, std::uint32_t colour) const {
        const int top = count({rect.left, rect.top, rect.right, rect.top + 1}, colour);
        const int bottom = count({rect.left, rect.bottom - 1, rect.right, rect.bottom}, colour);
        const int left = count({rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1}, colour);
        const int right = count({rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1}, colour);
        const int all = 2 * (rect.right - rect.left) + 2 * (rect.bottom - rect.top - 2);
        return {top + bottom + left + right, all};
    }

private:
    UIA::Picture m_picture;
    std::int32_t m_top = 0;
};

class FollowThePlayedUnitX11 : public ::testing::Test {
protected:
    void SetUp() override {
        screen = screenOfThisProcess();
        if (screen == nullptr)
            GTEST_SKIP() << "needs an X server of its own: run alone, with Xvfb and openbox installed";
        for (const char* tool : {"import", "xdotool"})
            if (TestSupport::findProgram(tool).empty())
                GTEST_SKIP() << tool << " is not installed (scripts/packages.txt)";
        OV_ASSERT_SET_UP(session.start());
        world.environment().set("OV_WINDOW_SYSTEM", "x11").set("DISPLAY", screen->display());
        midiFunction.emplace("Brakka MK2", kSerial, std::vector<std::string>{"--interface", "class"});
        controls.emplace("Brakka MK2", kSerial);
        ASSERT_TRUE(midiFunction->started() && controls->started()) << "both ovsims with their input";
        start.emplace();
        ASSERT_TRUE(start->started());
    }
    void TearDown() override {
        if (HasFailure() && screen != nullptr)
            screen->keepScreenshot("assignery-follow-the-unit-failure");
        start.reset();
        controls.reset();
        midiFunction.reset();
    }

    // Takes pictures of the window until the check passes on one of them, or the deadline; play runs now and then,
    // so that what the check waits for is played again; a picture is taken only while the window is worth a look
    // (a lamp that the window shows lit for a moment).
    bool seenOnScreen(const std::function<bool(const WindowShot&)>& check, const std::function<void()>& play = {},
                      const std::function<bool()>& worthALook = {}) {
        AssigneryWindow& window = *start->app().mainWindow();
        const std::filesystem::path file = scratch.path() / "window.png";
        auto lastLook = Clock::now() - kLookAgainAfter;
        auto lastPlay = Clock::now() - kPlayAgainAfter;
        bool seen = false;
        loopUntil(start->app(), [&] {
            if (play && Clock::now() - lastPlay >= kPlayAgainAfter) {
                play();
                lastPlay = Clock::now();
            }
            if (worthALook ? !worthALook() : Clock::now() - lastLook < kLookAgainAfter)
                return false;
            lastLook = Clock::now();
            // What the window has to show goes to the X server now, as the loop would send it before its next wait:
            // a lamp lit by the last MIDI goes dark at the next timer pass, which may come first.
            window.updateAndRepaint();
            window.impl()->update();
            WindowShot shot;
            seen = shot.take(*screen, window.nativeHandle(), window.size(UIA::kRectClient).height, file) && check(shot);
            return seen;
        });
        return seen;
    }

    EditorWorld world;
    EditorTesting::DevicehostSession session;
    TestSupport::ScratchFolder scratch{TestSupport::temporaryFolder(), "ovfollow"};
    TestSupport::XvfbSession* screen = nullptr;
    std::optional<ScriptedUnit> midiFunction;
    std::optional<ScriptedUnit> controls;
    std::optional<EditorStart> start;
};

QWL::Rect rectOf(const QWL::Widget& widget) {
    return widget.getAbsoluteRect();
}

TEST_F(FollowThePlayedUnitX11, TheConnectedUnitsKnobPadAndMidiShowOnTheScreen) {
    AssigneryApp& app = start->app();
    Model* connected = connectedBrakkaMK2(app);
    ASSERT_NE(connected, nullptr);
    Model& model = *connected;
    MainWidget& widget = *app.mainWindow()->mainWidget();
    LargeHeader& header = *widget.header;
    InspectorHeader& lamps = *widget.inspectorHeader;

    // The header: Connect shows "on", the accent ring round its face.
    EXPECT_TRUE(seenOnScreen([&](const WindowShot& shot) {
        return shot.count(rectOf(*header.connectButton), kAccent) >= 100;
    })) << "the Connect switch in its on frame";

    // A knob turned on the unit: selected, its frame round its label on the picture, and the MIDI out lamp lit.
    int direction = 1;
    const auto turnKnobOne = [&] {
        EXPECT_TRUE(controls->say("knob 0 " + std::to_string(20 * direction)));
        direction = -direction;
    };
    const auto framed = [&](const std::string& id, const WindowShot& shot) {
        if (firstSelectedId(model) != id || widget.selectionFrames.empty() || !widget.selectionFrames[0]->isVisible())
            return false;
        const auto [accent, all] = shot.edge(rectOf(*widget.selectionFrames[0]), kAccent);
        return all > 0 && accent * 10 >= all * 9;
    };
    EXPECT_TRUE(seenOnScreen([&](const WindowShot& shot) { return framed("Knob1", shot); }, turnKnobOne))
        << "the turned knob framed on the picture; selected: " << firstSelectedId(model);
    const auto lit = [&](const QWL::Label& lamp, std::uint32_t colour, const WindowShot& shot) {
        const QWL::Rect rect = rectOf(lamp);
        const int area = (rect.right - rect.left) * (rect.bottom - rect.top);
        return area > 0 && shot.count(rect, colour) * 2 >= area;
    };
    EXPECT_TRUE(seenOnScreen([&](const WindowShot& shot) { return lit(*lamps.midiOutLamp, kMidiOut, shot); },
                             turnKnobOne, [&] { return lamps.midiOutLamp->isSelected(); }))
        << "the Out lamp lit by the knob's MIDI";

    // A pad struck on the unit: the pad selected and framed instead.
    EXPECT_TRUE(seenOnScreen([&](const WindowShot& shot) { return framed("Pad2", shot); },
                             [&] { EXPECT_TRUE(controls->say("pad 13 3000")); }))
        << "the struck pad framed on the picture; selected: " << firstSelectedId(model);

    // MIDI the unit's MIDI function plays to the host: the In lamp, not the Out lamp.
    EXPECT_TRUE(seenOnScreen(
        [&](const WindowShot& shot) {
            return lit(*lamps.midiInLamp, kMidiIn, shot) && !lit(*lamps.midiOutLamp, kMidiOut, shot);
        },
        [&] { EXPECT_TRUE(midiFunction->say("midi 2 90 0c 57")); }, [&] { return lamps.midiInLamp->isSelected(); }))
        << "the In lamp lit by the unit's MIDI";
}

} // namespace
