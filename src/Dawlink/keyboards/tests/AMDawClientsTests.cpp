// The A and M keyboards' DAW clients with their controller objects: the generic DAW client's buttons, wheel, knobs,
// LEDs and track display, and the Mackie Control client's, from the keyboard's messages to what they send back.

#include "AMTestSupport.h"
#include "DawLinkFixtures.h"

#include "OV/dawcontrol/hw/gui/MonoPages.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/AMDawControllers.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/TestSupport/GoldenPngSupport.h"
#include "OV/TestSupport/IPCTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM {
namespace {

using namespace std::chrono_literals;
using amtesting::eventMessage;
using amtesting::stateMessage;
using dawcontrol::testing::Bytes;
using dawcontrol::testing::dawControlChange;
using dawcontrol::testing::dcFrame;
using dawcontrol::testing::forwardedDawBytes;
using dawcontrol::testing::indexAndText;
using QHL2::Message;

// Registered during static initialization, before the tests run; googletest takes ownership of the
// object.
const ::testing::Environment* const kAMDawDisplayEnvironment =
    ::testing::AddGlobalTestEnvironment(new amtesting::DisplayEnvironment);

// What a DAW client sends to its keyboard (from the service thread and the display executor).
class KeyboardSide {
public:
    // The callback keeps a pointer to this object, so the object must outlive the client. Both
    // fixtures declare it before their client for that reason.
    void install(QHL2::SERVER::InternalClient& client) {
        client.setSendToServer([this](Message& message) {
            const std::lock_guard lock(m_mutex);
            m_sent.push_back(message);
            return true;
        });
    }
    // The control changes sent as 'MS' words since the last call, as (number, value).
    std::vector<std::pair<uint8_t, uint8_t>> takeCommands() {
        const std::lock_guard lock(m_mutex);
        std::vector<std::pair<uint8_t, uint8_t>> commands;
        for (const Message& message : m_sent)
            if (message.code() == QHL2::Codes::Midi) {
                // The lowest byte is the status, the next the number and the third the value:
                // number 48 with value 127 is 0x7F30 above the status byte. Only the first word of
                // a message is read.
                const uint32_t word = message.word(QHL2::MidiFrame::kWordsOffset);
                commands.emplace_back(uint8_t(word >> 8), uint8_t(word >> 16));
            }
        // Only the MIDI messages are dropped; LED updates and pictures stay for lastLeds and
        // countOf.
        std::erase_if(m_sent, [](const Message& m) { return m.code() == QHL2::Codes::Midi; });
        return commands;
    }
    // The raw three bytes of each 'MS' word since the last call.
    Bytes takeMidiBytes() {
        // This empties the same queue as takeCommands, so a message taken by one is no longer seen
        // by the other.
        const std::lock_guard lock(m_mutex);
        Bytes bytes;
        for (const Message& message : m_sent)
            if (message.code() == QHL2::Codes::Midi) {
                const uint32_t word = message.word(QHL2::MidiFrame::kWordsOffset);
                bytes.insert(bytes.end(), {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16)});
            }
        std::erase_if(m_sent, [](const Message& m) { return m.code() == QHL2::Codes::Midi; });
        return bytes;
    }
    // The bytes of the last 'lu'; empty when none went out.
    Bytes lastLeds() const {
        const std::lock_guard lock(m_mutex);
        // The search runs from the newest message back and removes nothing, so repeated calls give
        // the same bytes until another update is sent.
        for (auto it = m_sent.rbegin(); it != m_sent.rend(); ++it)
            if (it->code() == QHL2::Codes::LEDUpdate)
                return Bytes(it->data() + QHL2::LEDFrame::kBytesOffset,
                             it->data() + QHL2::LEDFrame::kBytesOffset + it->word(QHL2::LEDFrame::kCountOffset));
        return {};
    }
    // Counts everything kept so far, so tests compare a count from before a step with one from
    // after it.
    std::size_t countOf(uint32_t code) const {
        const std::lock_guard lock(m_mutex);
        return std::size_t(
            std::count_if(m_sent.begin(), m_sent.end(), [code](const Message& m) { return m.code() == code; }));
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Message> m_sent;
};

uint8_t brightness(const Bytes& leds, uint32_t led) {
    // The brightness is in the two lowest bits. With an empty list, as when no update went out,
    // at() throws and the test fails instead of reading past the end.
    return leds.at(led) & 0x03;
}

struct GenericAM {
    dawcontrol::testing::HandWorkers workers;
    KeyboardSide keyboard;
    // Declared last so that it is destroyed first, while the workers and the keyboard side that it
    // uses still exist.
    generic_daw::GenericDAWControlClient client{2, generic_daw::genericDawControllerFactory(2), workers.factory()};

    GenericAM() {
        keyboard.install(client);
        deliver(stateMessage(QHL2::Codes::DeviceState, true));
        deliver(stateMessage(QHL2::Codes::FocusState, true));
    }
    // Draining after each message lets a test look at the outcome straight away.
    void deliver(const Message& message) {
        client.deliver(message);
        workers.drain();
    }
    // The greeting is control change 1 with the protocol version as its value. It may be repeated
    // on one link to change the version.
    void greet(uint8_t version) {
        fromDaw(dawControlChange(1, version));
        // Discards what has been sent so far, so that a test compares only the commands that
        // follow.
        keyboard.takeCommands();
        deliver(stateMessage(QHL2::Codes::FocusState, true));
    }
    void fromDaw(const Bytes& bytes) { deliver(forwardedDawBytes(bytes)); }
    void button(uint32_t index, bool down) {
        deliver(eventMessage(QHL2::Codes::ButtonEvents, {{index, down ? 1u : 0u}}));
    }
    void click(uint32_t index) {
        button(index, true);
        button(index, false);
    }
    void knob(uint32_t index, float delta) {
        // The float travels as its bit pattern in the entry's word: 0.5 becomes 0x3F000000.
        deliver(eventMessage(QHL2::Codes::EncoderEvents, {{index, std::bit_cast<uint32_t>(delta)}}));
    }
    generic_daw::PDA1M1GenericDAWController<2>& controller() {
        // The cast is unchecked and holds because the client's factory was made for the same
        // number, 2.
        return static_cast<generic_daw::PDA1M1GenericDAWController<2>&>(client.controller());
    }
    // One periodic update, its picture sent.
    void update() {
        workers.tickAll();
        // Pictures are finished on another thread; without this wait, checks on the page or on the
        // number of pictures would race with it.
        EXPECT_TRUE(QHL2::IPCTesting::waitUntil([&] { return controller().pendingDisplayTasks() == 0; }, 20s));
    }
};

// The fixture has already reported the device and the focus, so the greeting is the only thing
// still missing here.
TEST(GenericDawAM, NothingBeforeTheGreeting) {
    GenericAM link;
    link.click(9);
    link.deliver(eventMessage(QHL2::Codes::WheelEvents, {{0, 1}}));
    link.knob(2, 0.5f);
    EXPECT_TRUE(link.keyboard.takeCommands().empty());
    EXPECT_FALSE(link.controller().handleButton(9, true));
}

TEST(GenericDawAM, ButtonsWheelAndKnobsAsCommands) {
    struct Case {
        uint8_t version;
        std::vector<uint32_t> held; // 0 is shift
        uint32_t button;
        std::vector<std::pair<uint8_t, uint8_t>> sent;
    };
    // A click is a press and a release, yet each row expects one command at most. Button 14 shows
    // the choices: nothing without shift, 67 with shift under version 2, and 102 under version 3.
    const std::vector<Case> cases = {
        {2, {}, 21, {{48, 127}}}, // up with the initial orientation 1: the previous track
        {2, {}, 22, {{50, 127}}}, {2, {}, 3, {{32, 1}}},    {2, {0}, 3, {{33, 1}}}, {2, {0}, 4, {{35, 1}}},
        {2, {0}, 11, {{21, 1}}},  {2, {}, 33, {{96, 1}}},   {2, {}, 14, {}},        {2, {0}, 14, {{67, 0}}},
        {3, {0}, 14, {{102, 1}}}, {3, {0}, 15, {{103, 1}}}, {2, {}, 6, {{22, 1}}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // A new link for each case keeps held buttons and the greeted version from reaching the
        // next one.
        GenericAM link;
        link.greet(cases[i].version);
        for (uint32_t held : cases[i].held)
            link.button(held, true);
        link.click(cases[i].button);
        EXPECT_EQ(link.keyboard.takeCommands(), cases[i].sent) << "case " << i;
    }

    GenericAM link;
    link.greet(1);
    link.knob(5, -0.25f);
    // The value is a signed seven-bit number, so 127 is -1: under version 1 a quarter turn back
    // arrives as a single step.
    EXPECT_EQ(link.keyboard.takeCommands(), (std::vector<std::pair<uint8_t, uint8_t>>{{85, 127}}));
    link.greet(2);
    link.knob(5, -0.25f);
    link.button(0, true);
    link.knob(5, 0.25f); // shift: the pan
    link.button(0, false);
    // Version 2 sends the size of the turn as well: 65 is 65 - 128 = -63 and the opposite turn is
    // 63. Shift changes the number from 85 to 93.
    EXPECT_EQ(link.keyboard.takeCommands(), (std::vector<std::pair<uint8_t, uint8_t>>{{85, 65}, {93, 63}}));

    // A plain click of button 6 sends command 22, as the table above shows. Here the wheel turns
    // while it is held and 22 must not appear, neither at the press nor at the release.
    link.button(6, true);
    link.deliver(eventMessage(QHL2::Codes::WheelEvents, {{0, 3}}));
    link.button(6, false);
    link.deliver(eventMessage(QHL2::Codes::WheelEvents, {{0, uint32_t(-2)}}));
    // The held button makes the wheel send 53 instead of 52; the turn of -2 goes out as 128 - 2 =
    // 126.
    EXPECT_EQ(link.keyboard.takeCommands(), (std::vector<std::pair<uint8_t, uint8_t>>{{53, 3}, {52, 126}}));
}

TEST(GenericDawAM, TouchedKnobsTrackStaysTwentyUpdates) {
    GenericAM link;
    link.greet(2);
    // Frame 72 carries a track's name, 70 its volume text and 71 its pan text, each for the track
    // index given with the text.
    link.fromDaw(dcFrame(72, 0, indexAndText(0, "Drums")));
    link.fromDaw(dcFrame(72, 0, indexAndText(2, "Bass")));
    link.fromDaw(dcFrame(70, 0, indexAndText(2, "-3.5 dB")));
    link.fromDaw(dcFrame(71, 0, indexAndText(2, "L12")));
    link.update();
    // With no knob touched, the page shows track 0.
    EXPECT_EQ(link.controller().displayPage().trackNameText, "Drums");
    link.button(27, true); // knob 2's touch
    link.update();
    EXPECT_EQ(link.controller().displayPage().trackNameText, "Bass");
    EXPECT_EQ(link.controller().displayPage().parameterNameText, "Vol");
    EXPECT_EQ(link.controller().displayPage().parameterValueText, "-3.5 dB");
    link.button(27, false);
    // The count starts at the release: twenty updates still show the touched track, and the
    // twenty-first goes back to track 0.
    for (int i = 0; i < 20; ++i) {
        link.update();
        EXPECT_EQ(link.controller().displayPage().trackNameText, "Bass") << i;
    }
    link.update();
    EXPECT_EQ(link.controller().displayPage().trackNameText, "Drums");

    // Shift goes down before the touch and stays down, so the same knob now shows the text from
    // frame 71.
    link.button(0, true); // shift: the pan
    link.button(27, true);
    link.update();
    EXPECT_EQ(link.controller().displayPage().parameterNameText, "Pan");
    EXPECT_EQ(link.controller().displayPage().parameterValueText, "L12");
}

TEST(GenericDawAM, TheTrackPageIsBuiltWithTheFirstUpdate) {
    // The controller is made with the keyboard's device class at the agent's start; its page, style sheet and fonts
    // wait for the keyboard to run.
    GenericAM link;
    link.greet(2);
    // Neither the greeting nor a button press may build the page; only the update below does.
    link.click(9);
    EXPECT_FALSE(link.controller().hasBuiltDisplayPage());
    link.update();
    EXPECT_TRUE(link.controller().hasBuiltDisplayPage());
    EXPECT_EQ(link.controller().displayPage().parameterNameText, "Vol");
}

TEST(GenericDawAM, TheTrackDisplay) {
    GenericAM link;
    link.greet(2);
    link.fromDaw(dcFrame(72, 0, indexAndText(1, "Lead Vocals")));
    link.fromDaw(dcFrame(70, 0, indexAndText(1, "-6.0 dB")));
    link.fromDaw(dcFrame(67, 1, {1}));
    link.fromDaw(dcFrame(66, 1, {1}));
    link.update();
    UIA::Picture shown;
    // update() has waited for the display tasks, so the front picture already holds all four
    // frames when it is copied.
    link.controller().copyFront(shown);
    QWL::Testing::expectGoldenPng(shown, "am-generic-track.png");
}

TEST(GenericDawAM, LedsFromTheDawState) {
    GenericAM link;
    link.greet(2);
    link.fromDaw(dawControlChange(16, 1));
    link.fromDaw(dawControlChange(32, 1));
    link.update();
    Bytes leds = link.keyboard.lastLeds();
    // The size is asserted, not merely expected, because the plain indexing below does no bounds
    // check.
    ASSERT_EQ(leds.size(), 21u);
    EXPECT_EQ(brightness(leds, 9), 2);
    EXPECT_EQ(brightness(leds, 11), 0);
    EXPECT_NE(leds[3], 0);              // undo available
    EXPECT_EQ(leds[4], 0);              // quantize not
    EXPECT_EQ(brightness(leds, 18), 2); // connected and holding the keyboard
    EXPECT_EQ(leds[14], 0);

    // Shift stays held for the second half, where LED 14, dark until now, is lit.
    link.button(0, true);
    link.fromDaw(dcFrame(64, 1, {0}));
    link.fromDaw(dcFrame(67, 1, {0}));
    link.update();
    // lastLeds returns a copy, so it has to be fetched again after the update.
    leds = link.keyboard.lastLeds();
    EXPECT_EQ(brightness(leds, 14), 2); // under version 2 the track list's flag
    EXPECT_EQ(brightness(leds, 15), 0);
    EXPECT_EQ(leds[9] & 0x03, 2);
}

TEST(GenericDawAM, FocusChangeRedrawsEverything) {
    GenericAM link;
    link.greet(2);
    link.update();
    // The first drawing is over by now, which makes this count a steady base for the two
    // comparisons below.
    const std::size_t pictures = link.keyboard.countOf(QHL2::Codes::DisplayData);
    link.update(); // nothing changed: no picture
    EXPECT_EQ(link.keyboard.countOf(QHL2::Codes::DisplayData), pictures);
    // The focus was already held; reporting it again is enough to have an unchanged page drawn
    // once more.
    link.deliver(stateMessage(QHL2::Codes::FocusState, true));
    link.update();
    // Only growth is checked, so the test does not depend on how many messages one picture takes.
    EXPECT_GT(link.keyboard.countOf(QHL2::Codes::DisplayData), pictures);
}

// --- Mackie Control ---

struct MackieAM {
    dawcontrol::testing::HandWorkers workers;
    KeyboardSide keyboard;
    mcu::DirixAM_MCU_Client client{mcu::mcuControllerFactory(2), workers.factory()};

    // Unlike the generic client, this one needs no greeting: the device state alone is enough for
    // isConnected() to be true.
    MackieAM() {
        keyboard.install(client);
        deliver(stateMessage(QHL2::Codes::DeviceState, true));
    }
    void deliver(const Message& message) {
        client.deliver(message);
        workers.drain();
    }
    void fromHost(const Bytes& bytes) {
        // Packs the status into the lowest byte: 0x90, 0x5D, 0x7F becomes 0x007F5D90. At least
        // three bytes must be given, as the indexing is unchecked.
        const uint32_t word = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16;
        deliver(Message::newMidiWords(0, 1, 0, std::span<const uint32_t>(&word, 1)));
    }
    void button(uint32_t index, bool down) {
        deliver(eventMessage(QHL2::Codes::ButtonEvents, {{index, down ? 1u : 0u}}));
    }
    mcu::DirixAM_MCU_Controller<2>& controller() {
        return static_cast<mcu::DirixAM_MCU_Controller<2>&>(client.controller());
    }
};

// Builds the message that reports a new value for the subject 'MCUe'; the value is kept as a whole
// word, so tests can pass zero or nonzero.
Message mackieEnabled(uint32_t value) {
    Message message(QHL2::Codes::ValueChangedU, QHL2::WordFrame::kValueOffset + 4);
    message.setWord(QHL2::WordFrame::kSubjectOffset, QHL2::makeFourCC('M', 'C', 'U', 'e'));
    message.setWord(QHL2::WordFrame::kValueOffset, value);
    message.setRequestSize(QHL2::WordFrame::kSubjectValueSize);
    return message;
}

TEST(MackieControlAM, ButtonsAndWheel) {
    MackieAM link;
    EXPECT_TRUE(link.client.isConnected());
    link.button(9, true);
    link.button(9, false);
    link.button(21, true);
    link.deliver(eventMessage(QHL2::Codes::WheelEvents, {{0, uint32_t(-3)}}));
    // A release is a note-on with velocity 0, hence 90 5E 00. Button 21 is only pressed, so it
    // adds one message. The wheel's -3 is sent as 0x43, the direction bit 0x40 plus the size 3.
    EXPECT_EQ(link.keyboard.takeMidiBytes(),
              (Bytes{0x90, 0x5E, 0x7F, 0x90, 0x5E, 0x00, 0x90, 0x60, 0x7F, 0xB0, 0x3C, 0x43}));
    link.button(0, true); // shift: nothing
    link.button(10, true);
    link.deliver(eventMessage(QHL2::Codes::WheelEvents, {{0, 1}}));
    // Nothing at all may go out, neither for shift itself nor for the button or the wheel turned
    // under it.
    EXPECT_TRUE(link.keyboard.takeMidiBytes().empty());
}

TEST(MackieControlAM, HostNotesLightTheLeds) {
    MackieAM link;
    link.fromHost({0x90, 0x5D, 0x7F});
    link.workers.tickAll();
    EXPECT_EQ(brightness(link.keyboard.lastLeds(), 11), 2);
    // A note-off status does not darken the LED, whatever its velocity; the note-on with velocity
    // 0 further down does.
    link.fromHost({0x80, 0x5D, 0x7F});
    link.workers.tickAll();
    EXPECT_EQ(brightness(link.keyboard.lastLeds(), 11), 2);
    link.fromHost({0x90, 0x5D, 0x00});
    link.workers.tickAll();
    EXPECT_EQ(brightness(link.keyboard.lastLeds(), 11), 0);
    link.button(0, true);
    link.workers.tickAll();
    // With shift held the whole byte must be 0, not just the two brightness bits checked above.
    EXPECT_EQ(link.keyboard.lastLeds()[11], 0);
}

TEST(MackieControlAM, EnabledValueRedrawsOnlyWhenNotZero) {
    MackieAM link;
    // After this first tick no full refresh is pending, so the checks below see only what the
    // messages cause.
    link.workers.tickAll();
    EXPECT_FALSE(link.controller().refreshAll());
    link.deliver(mackieEnabled(0));
    EXPECT_FALSE(link.controller().refreshAll());
    link.deliver(mackieEnabled(1));
    EXPECT_TRUE(link.controller().refreshAll());
    const std::size_t before = link.keyboard.countOf(QHL2::Codes::LEDUpdate);
    link.workers.tickAll();
    // Exactly one full update follows. The next tick adds none, which shows that the refresh
    // request is used up by the first.
    EXPECT_EQ(link.keyboard.countOf(QHL2::Codes::LEDUpdate), before + 1); // sent in full though nothing changed
    link.workers.tickAll();
    EXPECT_EQ(link.keyboard.countOf(QHL2::Codes::LEDUpdate), before + 1);
}

} // namespace
} // namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM
