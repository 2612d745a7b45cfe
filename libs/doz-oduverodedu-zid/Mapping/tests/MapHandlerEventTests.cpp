/*
 * Feeds hand-made device messages into the handler's event methods and checks what comes out: MIDI
 * words caught by the fake controller, change codes, callbacks and the live template. Each fixture
 * describes its controls in build(), which the shared SetUp runs through the handler's template
 * factory before the handler goes online. sent() and takeChanges() empty what they return, so each
 * check covers what happened since the previous one. Change codes come per message rather than per
 * entry. Later tests turn to device state, focus and the copies an editor works on.
 */
#include "MappingTestSupport.h"

#include "OV/TestSupport/WaitTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Testing;
using OV::TestSupport::waitUntil;

namespace {

using B = IButtonAssignment;

// A handler whose template is built by the derived fixture; the device is on and focused unless a test says
// otherwise. Records the touch, activity and property callbacks.
class EventHandling : public ::testing::Test {
protected:
    // Called from SetUp, not from a constructor, so the derived fixture's version is in effect
    // when the template is made.
    virtual void build(TestTemplate&) {}

    void SetUp() override {
        handler = std::make_unique<TestHandler>(
            [this] {
                return std::make_unique<TestTemplate>(1, 3, [this](TestTemplate& t) {
                    // Refers to the template the factory made last. The handler owns it, so the
                    // pointer must not be used once the handler is gone.
                    map = &t;
                    build(t);
                });
            },
            &proxy);
        // The callbacks are in place before the handler goes online. Each just records its
        // arguments; the tuple holds control id, enabled and pressed, in that order.
        handler->setControlTouchedCallback([this](uint32_t id, bool enabled, bool pressed) {
            touched.push_back(std::make_tuple(id, enabled, pressed));
        });
        handler->setMidiActivityCallback([this](uint8_t in, uint8_t out) { activity.emplace_back(in, out); });
        handler->setAnyTouchChangedCallback([this](bool on) { anyTouch.push_back(on); });
        handler->bringOnline();
        // Drops whatever going online has sent, so that a test sees only the output it causes
        // itself.
        proxy.takeSent();
    }

    Hex sent() { return proxy.takeSent(); }

    // Must stand before the handler, which holds a pointer to it: members are destroyed in reverse
    // order.
    FakeController proxy;
    TestTemplate* map = nullptr;
    std::unique_ptr<TestHandler> handler;
    std::vector<std::tuple<uint32_t, bool, bool>> touched;
    std::vector<std::pair<uint8_t, uint8_t>> activity;
    std::vector<bool> anyTouch;
};

// --- buttons ---

class ButtonEvents : public EventHandling {
protected:
    // The controller numbers reappear in hexadecimal in the expected words: 20 is 14, 21 is 15 and
    // 22 would be 16.
    void build(TestTemplate& t) override {
        Assignment& gate = t.add(KindButton, "Gate", ControlClass::Button | 1);
        gate.setBehavior(B::BehaviorGate, true);
        gate.midiNumber = 20;
        t.add(KindButton, "Toggle", ControlClass::Button | 2).midiNumber = 21;
        t.add(KindButton, "Off", ControlClass::Button | 3, false).midiNumber = 22;
        // Follows the gate's own output: same controller number.
        Assignment& follower = t.add(KindKnob, "Follower", ControlClass::Knob | 9);
        follower.midiNumber = 20;
    }
    // All pairs travel in one message and are handled in the order given.
    void buttons(std::vector<std::pair<uint32_t, bool>> entries) {
        Message message = buttonMessage(std::move(entries));
        handler->onButtonEvents(message);
    }
};

TEST_F(ButtonEvents, PressAndReleaseBecomeMidi) {
    buttons({{1, true}});
    // Control change on the first channel, controller 20, value 127.
    EXPECT_EQ(sent(), (Hex{"B0 14 7F"}));
    // One code for the message, although both the gate and its follower changed.
    EXPECT_EQ(handler->takeChanges(), "5");
    EXPECT_EQ(map->findAssignmentById("Follower")->lastValue, 127); // the template saw its own output
    EXPECT_EQ(activity.back(), (std::pair<uint8_t, uint8_t>{0, 0xB0}));
    buttons({{1, false}, {2, true}});
    EXPECT_EQ(sent(), (Hex{"B0 14 00", "B0 15 7F"}));
}

// The second press finds the control already down, so it yields neither MIDI nor a change code.
TEST_F(ButtonEvents, RepeatedStateIsIgnoredWhileFocused) {
    buttons({{1, true}});
    sent();
    handler->takeChanges();
    buttons({{1, true}});
    EXPECT_EQ(sent(), Hex{});
    EXPECT_EQ(handler->takeChanges(), "");
}

TEST_F(ButtonEvents, WithoutFocusThePressGoesOutAndTheControlStaysUp) {
    handler->setInService(true);
    handler->onConnectionStateChanged(false);
    // Clears codes left by the switch, so that the "5" below belongs to the press.
    handler->takeChanges();
    buttons({{1, true}});
    EXPECT_EQ(sent(), (Hex{"B0 14 7F"}));
    // The word was sent, yet the control is not marked as down. The release that follows therefore
    // meets a control that is up.
    EXPECT_EQ(map->findAssignmentById("Gate")->button.pressed, 0);
    EXPECT_EQ(handler->takeChanges(), "5");
    // A release of a control that is not down: its press is applied unseen first, so the release goes out.
    buttons({{1, false}});
    // Just the release is sent; the press applied beforehand leaves no second 7F word.
    EXPECT_EQ(sent(), (Hex{"B0 14 00"}));
    EXPECT_EQ(map->findAssignmentById("Gate")->button.pressed, 0);
}

TEST_F(ButtonEvents, ConsumedNavigationEntryIsRemovedOthersStay) {
    // Button 4 turns the page, from index 0 to 1, and is used up by that. Button 1 in the same
    // message still has to reach its assignment.
    handler->navigation[4] = NavigationControl{0, 0, 0, NavigationNextPage, 1};
    buttons({{4, true}, {1, true}});
    EXPECT_EQ(handler->getCurrentPageIndexOfCollection(0), 1);
    EXPECT_EQ(sent(), (Hex{"B0 14 7F"}));
}

TEST_F(ButtonEvents, DisabledAndUnknownControls) {
    buttons({{3, true}, {77, true}});
    EXPECT_EQ(sent(), Hex{});
    EXPECT_EQ(handler->takeChanges(), "");
    // The disabled control is still reported as touched; the unknown one is not.
    ASSERT_EQ(touched.size(), 1u);
    EXPECT_EQ(touched[0], std::make_tuple(ControlClass::Button | 3, false, true));
}

// The count runs: button 2 pressed, one; pressed again, still one; button 1 pressed, two; button 2
// pressed, three. Releases add nothing, and they do not make the same button count as new.
TEST_F(ButtonEvents, APressIsReportedOnceUntilAnotherControlIsPressed) {
    buttons({{2, true}});
    buttons({{2, false}});
    buttons({{2, true}});
    EXPECT_EQ(touched.size(), 1u);
    buttons({{1, true}});
    buttons({{2, false}});
    buttons({{2, true}});
    EXPECT_EQ(touched.size(), 3u);
    EXPECT_EQ(handler->getLastTouchedControl(), ControlClass::Button | 2);
}

TEST_F(ButtonEvents, SentOnTheTemplatePort) {
    map->setIntProperty(PropertyKey::MidiPort, 2, 0);
    buttons({{1, true}});
    // Looks at the stored messages directly, because the text form from sent() does not show the
    // port.
    ASSERT_EQ(proxy.sent.size(), 1u);
    EXPECT_EQ(proxy.sent[0].port, 2);
}

// A null controller is allowed: the value and the change code still arrive, and just the sending
// falls away.
TEST_F(ButtonEvents, WithoutProxyValuesStillChange) {
    handler->setController(nullptr);
    buttons({{2, true}});
    EXPECT_EQ(map->findAssignmentById("Toggle")->normalizedValue, 1.0f);
    EXPECT_EQ(handler->takeChanges(), "5");
    EXPECT_TRUE(proxy.sent.empty());
}

TEST_F(ButtonEvents, ModifiedMarkKeepsTheFirstKind) {
    // Clears any mark left by setup. The page change then marks first and the press second; one
    // take returns true and clears the mark for both, so the next take returns false.
    handler->takeModifiedFlag();
    handler->nextPage(0, false);
    buttons({{1, true}});
    EXPECT_TRUE(handler->isModified());
    EXPECT_TRUE(handler->takeModifiedFlag());
    EXPECT_FALSE(handler->isModified());
    EXPECT_FALSE(handler->takeModifiedFlag());
    handler->setPropertyInAllTemplates(TemplateProperty::ofUnsigned(PropertyKey::WrapMode, 1, PropertyFlagLocked));
    EXPECT_FALSE(handler->isModified()); // kind 0 never marks
}

TEST(ButtonTouchControls, TouchSensorsReportAnyTouch) {
    class TouchHandler : public TestHandler {
    public:
        using TestHandler::TestHandler;
        // Makes index 40 a touch sensor and leaves 41 an ordinary button, so the three entries
        // below give two reports, on and off, with none for 41.
        bool isTouchControl(uint32_t index) const override { return index == 40; }
    };
    FakeController proxy;
    TouchHandler handler([] { return std::make_unique<TestTemplate>(); }, &proxy);
    std::vector<bool> touches;
    handler.setAnyTouchChangedCallback([&](bool on) { touches.push_back(on); });
    Message message = buttonMessage({{40, true}, {41, true}, {40, false}});
    handler.onButtonEvents(message);
    EXPECT_EQ(touches, (std::vector<bool>{true, false}));
}

// --- pads ---

class PadEvents : public EventHandling {
protected:
    // Pad note 36 shows as 24 in the expected words and pressure note 48 as 30. The second pad is
    // disabled.
    void build(TestTemplate& t) override {
        Assignment& pad = t.add(KindPadTrigger, "Pad1", ControlClass::PadTrigger | 0);
        pad.setMessageType(MsgNote);
        pad.setBehavior(B::BehaviorGate, true);
        pad.setMcuNumberRecursive(36);
        Assignment& pressure = t.add(KindPadPressure, "Pressure1", ControlClass::PadPressure | 0);
        pressure.setMessageType(MsgNote);
        pressure.setMcuNumberRecursive(48);
        t.add(KindPadTrigger, "Pad2", ControlClass::PadTrigger | 1, false);
    }
    void pads(std::vector<PadEvent> entries) {
        Message message = padMessage(std::move(entries));
        handler->onPadEvents(message);
    }
};

// At half strength curve 3 gives 64, curve 4 gives 49 and curve 0 gives 106, while curve 7 gives
// 127 even for 0.1. Curve 9 behaves like curve 3: 0.25 times 127 is 31.75, sent as 32.
TEST_F(PadEvents, VelocityCurves) {
    struct Case {
        uint32_t curve;
        float value;
        const char* word;
    };
    const Case cases[] = {
        {3, 1.0f, "90 24 7F"}, {7, 0.1f, "90 24 7F"}, {3, 0.5f, "90 24 40"},
        {4, 0.5f, "90 24 31"}, {0, 0.5f, "90 24 6A"}, {9, 0.25f, "90 24 20"},
    };
    for (const Case& c : cases) {
        map->setIntProperty(PropertyKey::VelocityCurve, c.curve, 0);
        // The release in the same message brings the pad up again, so the next case starts with a
        // fresh press. It goes out as a note-on with velocity 0, which MIDI treats as note-off.
        pads({{0, 1, c.value}, {0, 3, 0.0f}});
        EXPECT_EQ(sent(), (Hex{c.word, "90 24 00"})) << "curve " << c.curve << " value " << c.value;
    }
}

TEST_F(PadEvents, KindsAndPressure) {
    // Entries of kind 0, 2 and 9 leave no trace even at full value: no MIDI, no touch report and
    // no change code.
    pads({{0, 0, 1.0f}, {0, 2, 1.0f}, {0, 9, 1.0f}});
    EXPECT_EQ(sent(), Hex{});
    EXPECT_TRUE(touched.empty());
    EXPECT_EQ(handler->takeChanges(), "");

    // Kind 4 goes to the pressure assignment of the same pad index. It acts as a switch here: 0.3
    // gives 127 and 0.05 gives 0, rather than values in proportion.
    pads({{0, 4, 0.3f}, {0, 4, 0.05f}});
    EXPECT_EQ(sent(), (Hex{"90 30 7F", "90 30 00"}));
    EXPECT_EQ(handler->getLastTouchedControl(), ControlClass::PadPressure | 0);

    pads({{1, 1, 1.0f}});
    EXPECT_EQ(sent(), Hex{});
    // The disabled pad sends nothing but is still reported as touched, with enabled set to false.
    EXPECT_EQ(touched.back(), std::make_tuple(ControlClass::PadTrigger | 1, false, true));
}

// --- knobs, pedals, wheels and jog wheels ---

class ValueEvents : public EventHandling {
protected:
    // Covers three ways of encoding a value: absolute for the pot and the pedal, two's complement
    // for the endless knob and the wheel, and an offset around 64 for the jog wheel. "Endless"
    // keeps the default controller number, 1.
    void build(TestTemplate& t) override {
        Assignment& pot = t.add(KindKnob, "Pot", ControlClass::Knob | 0);
        pot.knob.knobType = 1;
        pot.midiNumber = 7;
        t.add(KindKnob, "Endless", ControlClass::Knob | 2)
            .setControllerMode(IMidiAssignment::ControllerRelativeTwosComplement);
        t.add(KindPedal, "Pedal", ControlClass::Pedal | 0).midiNumber = 11;
        Assignment& wheel = t.add(KindWheel, "Wheel", ControlClass::Wheel | 0);
        wheel.setControllerMode(IMidiAssignment::ControllerRelativeTwosComplement);
        wheel.midiNumber = 60;
        Assignment& jog = t.add(KindWheel, "Jog", ControlClass::Jogwheel | 0);
        jog.setControllerMode(IMidiAssignment::ControllerRelativeOffset);
        jog.midiNumber = 61;
    }
};

TEST_F(ValueEvents, EachEventKindReachesItsAssignment) {
    Message encoders = valueMessage(Codes::EncoderEvents, {{0, 0.5f}, {2, 0.2f}});
    handler->onEncoderEvents(encoders);
    // The pot's 0.5 becomes 63.5, sent as 64. For the endless knob 0.2 is a movement, sent as one
    // step up.
    EXPECT_EQ(sent(), (Hex{"B0 07 40", "B0 01 01"}));

    Message pedal = valueMessage(Codes::PedalEvents, {{0, 1.0f}});
    handler->onPedalEvents(pedal);
    EXPECT_EQ(sent(), (Hex{"B0 0B 7F"}));

    Message wheel = wheelMessage({{0, -3}});
    handler->onWheelEvents(wheel);
    // Minus three in seven-bit two's complement is 128 - 3 = 125, or 7D.
    EXPECT_EQ(sent(), (Hex{"B0 3C 7D"}));

    Message jog = jogwheelMessage(0, 3);
    handler->onJogwheelEvents(jog);
    // Three steps up are sent as 64 + 3 = 67, or 43.
    EXPECT_EQ(sent(), (Hex{"B0 3D 43"}));
    // Four messages, four codes, although the first message moved two knobs.
    EXPECT_EQ(handler->takeChanges(), "5 5 5 5");
}

TEST_F(ValueEvents, FirstEncoderMessageAfterTransportUpdateSkipsNavigation) {
    handler->navigationEncoders[0] = true;
    Message first = valueMessage(Codes::EncoderEvents, {{0, 0.5f}});
    handler->onEncoderEvents(first);
    // Although encoder 0 is set up for navigation, the first message passes the hook by and its
    // value goes out as MIDI. From the second message on, the hook is asked and can use the entry
    // up, which is why nothing is sent then.
    EXPECT_EQ(handler->encoderHookCalls, 0);
    EXPECT_EQ(sent(), (Hex{"B0 07 40"}));

    Message second = valueMessage(Codes::EncoderEvents, {{0, 1.0f}});
    handler->onEncoderEvents(second);
    EXPECT_EQ(handler->encoderHookCalls, 1);
    EXPECT_EQ(sent(), Hex{});
}

TEST_F(ValueEvents, MessagesShorterThanTheirCountAreReadOnlyAsFarAsTheyGo) {
    Message encoders = valueMessage(Codes::EncoderEvents, {{0, 0.5f}});
    // The count claims 1000 entries where one is present. Reading must be bounded by the message's
    // real size as well as by the count.
    encoders.setWord(EventFrame::kCountOffset, 1000);
    handler->onEncoderEvents(encoders);
    EXPECT_EQ(sent(), (Hex{"B0 07 40"}));
}

// --- touch strips ---

class TouchstripEvents : public EventHandling {
protected:
    void build(TestTemplate& t) override {
        t.add(KindTouchstrip, "Strip", ControlClass::Touchstrip | 0).midiNumber = 9;
        // Button index 1000 stands for the finger on strip 0: the strip's own events press and
        // release it.
        Assignment& touch = t.add(KindButton, "StripTouch", ControlClass::Button | 1000);
        touch.setBehavior(B::BehaviorGate, true);
        touch.midiNumber = 10;
    }
    // One position per finger; an empty list means that no finger is on the strip.
    void strip(std::vector<uint16_t> positions) {
        Message message = touchstripMessage(0, std::move(positions));
        handler->onTouchstripEvents(message);
    }
};

TEST_F(TouchstripEvents, LandMoveAndLift) {
    Assignment& stripAssignment = *map->findAssignmentById("Strip");
    // Puts the strip in the middle first, so that landing at the low end is a change and gives a
    // word of its own.
    stripAssignment.normalizedValue = 0.5f;
    stripAssignment.lastValue = 64;
    strip({1});
    EXPECT_EQ(sent(), (Hex{"B0 0A 7F", "B0 09 00"})); // the touch presses, the strip goes to its low end
    strip({1024});
    EXPECT_EQ(sent(), (Hex{"B0 09 7F"}));
    strip({512});
    // Positions run from 1 to 1024, with 0 meaning no finger. Position 512 is therefore 511 / 1023
    // of the way, times 127 is 63.4, sent as 63 or 3F.
    EXPECT_EQ(sent(), (Hex{"B0 09 3F"}));
    strip({2000, 300}); // above the range counts as the range; only the first finger counts
    EXPECT_EQ(sent(), (Hex{"B0 09 7F"}));
    strip({0, 700}); // the first non-zero position
    // For 700 it is 699 / 1023 times 127, or 86.8, sent as 87.
    EXPECT_EQ(sent(), (Hex{"B0 09 57"}));
    strip({});
    // Lifting releases the touch button but sends no word for the strip, which keeps its last
    // value.
    EXPECT_EQ(sent(), (Hex{"B0 0A 00"}));
    EXPECT_EQ(map->findAssignmentById("Strip")->touchstripPosition, 0u);
}

TEST_F(TouchstripEvents, RelativeStripDoesNotRunAway) {
    map->findAssignmentById("Strip")->setControllerMode(IMidiAssignment::ControllerRelativeTwosComplement);
    // With positions 1 to 101 the strip is 100 units long, so a move of 20 is exactly a fifth.
    handler->setTouchstripRange(101);
    strip({1});
    // Discards what landing sent; the moves below are checked together.
    sent();
    // Three moves of a fifth of the strip: one step of 18 degrees per move at 20 steps a turn.
    strip({21});
    strip({41});
    strip({61});
    // Equal moves give equal words. The steps do not add up while the finger stays on the strip.
    EXPECT_EQ(sent(), (Hex{"B0 09 01", "B0 09 01", "B0 09 01"}));
}

// --- MIDI from the device's input ---

class MidiInput : public EventHandling {
protected:
    void build(TestTemplate& t) override { t.add(KindKnob, "Knob", ControlClass::Knob | 0).midiNumber = 7; }
};

TEST_F(MidiInput, HostWordsUpdateTheTemplate) {
    // The same word comes in twice, first on port 1 and then on port 0. On port 1 it is dropped
    // without even a sign of activity; on port 0 it sets the value.
    Message ownPort = midiMessage(1, {packMidiWord(0xB0, 7, 100)});
    handler->onMidiIn(ownPort);
    EXPECT_EQ(map->findAssignmentById("Knob")->lastValue, 0);
    EXPECT_TRUE(activity.empty());

    Message host = midiMessage(0, {packMidiWord(0xB0, 7, 100)});
    handler->onMidiIn(host);
    EXPECT_EQ(map->findAssignmentById("Knob")->lastValue, 100);
    EXPECT_EQ(handler->takeChanges(), "5");
    // The status byte now stands in the first place, for input, where the button tests find it in
    // the second.
    EXPECT_EQ(activity.back(), (std::pair<uint8_t, uint8_t>{0xB0, 0}));
}

TEST_F(MidiInput, SystemExclusiveWritesTheHostDisplay) {
    Message sysex = Message::newMidiBytes(0, 0, 0, SysExRecord{0x000066, {0x14, 0x12, 0, 'H', 'i', 0xF7}});
    handler->onMidiIn(sysex);
    // Compares three characters on purpose: the text starts at the beginning of the display, and
    // the closing F7 is not stored after it.
    EXPECT_EQ(std::string(map->mcuDisplayText().data(), 3), std::string("Hi\0", 3));
    EXPECT_EQ(activity.back(), (std::pair<uint8_t, uint8_t>{64, 0}));
}

TEST_F(MidiInput, SystemExclusiveLengthPastTheEndStopsTheWalk) {
    // A short word, then an entry whose length claims far more than the message holds.
    Message message = midiMessage(0, {packMidiWord(0xB0, 7, 55), 0x660000F0u, 0xFFFFFFF0u, 0x12345678u});
    handler->onMidiIn(message);
    EXPECT_EQ(map->findAssignmentById("Knob")->lastValue, 55);
    EXPECT_EQ(map->mcuDisplayText()[0], '\0');
    EXPECT_EQ(handler->takeChanges(), "5");
}

// --- device state, values and editor access ---

class DeviceAndEditor : public EventHandling {
protected:
    void build(TestTemplate& t) override {
        t.add(KindKnob, "Knob", ControlClass::Knob | 0).midiNumber = 7;
        Assignment& play = t.add(KindButton, "Play", ControlClass::Button | 1);
        // Gives "Play" one LED child, which the copy and the edit further down have to carry
        // along.
        t.addRGBLEDAssignments(play, RGBLEDMode{3, 1, false}, {0x10000050, 0, 0}, 0);
    }
};

TEST_F(DeviceAndEditor, DeviceValuesInTheTableReachTheEditor) {
    std::vector<TemplateProperty> reported;
    handler->setPropertyChangedCallback([&](const TemplateProperty& p) { reported.push_back(p); });
    handler->onValueChangedU(makeFourCC('M', 'I', 'C', ' '), 3);
    handler->onValueChangedF(makeFourCC('P', 'a', 'd', 'S'), 0.5f);
    // An unknown code and a zero code are both ignored. Once detaching is set, even a known code
    // is no longer reported, which leaves two reports out of five calls.
    handler->onValueChangedU(makeFourCC('N', 'o', 'p', 'e'), 1);
    handler->onValueChangedU(0, 1);
    handler->setDetaching(true);
    handler->onValueChangedU(makeFourCC('M', 'I', 'C', ' '), 4);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].value, 3u);
    EXPECT_EQ(reported[0].type, uint32_t(PropertyUnsigned));
    EXPECT_EQ(reported[1].type, uint32_t(PropertyFloat));
    EXPECT_FLOAT_EQ(reported[1].floatValue(), 0.5f);
}

TEST_F(DeviceAndEditor, DeviceAndFocusChanges) {
    std::vector<std::string> seen;
    handler->setDeviceChangedCallback([&](bool on) { seen.push_back(on ? "device on" : "device off"); });
    handler->setFocusChangedCallback([&](bool on) { seen.push_back(on ? "focus" : "no focus"); });
    FakeLEDs leds(8);
    proxy.leds = &leds;
    // Without this property set, the check on hostTransport below would not test the template's
    // own setting.
    handler->getCurrentTemplate()->setIntProperty(PropertyKey::HandleTransport, 1, 0);

    // SetUp has already brought the device online, so the first real change is to off.
    handler->onDeviceStateChanged(false);
    handler->onDeviceStateChanged(false); // the same state again does nothing
    handler->onDeviceStateChanged(true);
    EXPECT_EQ(seen, (std::vector<std::string>{"device off", "device on"}));
    // Counts both changes together: off and on again force a single flush of the LEDs.
    EXPECT_EQ(leds.forcedFlushes, 1);
    EXPECT_EQ(proxy.hostTransport.back(), true);
    EXPECT_EQ(handler->takeChanges(), "0 1");

    handler->onConnectionStateChanged(false);
    EXPECT_EQ(seen.back(), "no focus");
    EXPECT_EQ(handler->takeChanges(), "");
    // From here a connection state equal to the current one is dropped, so the list stays at three
    // entries.
    handler->setIgnoreRepeatedConnectionState(true);
    handler->onConnectionStateChanged(false);
    EXPECT_EQ(seen.size(), 3u);
}

// Holds the connection change inside its callback, starts the device change on another thread, and
// gives it time to run too early. The variables shared with the threads are declared before them,
// because a jthread joins when destroyed and must do so while these still exist.
TEST_F(DeviceAndEditor, ADeviceChangeThatArrivesDuringAConnectionChangeRunsOnceThatHasEnded) {
    std::mutex mutex;
    std::condition_variable released;
    bool focusMayEnd = false;
    std::atomic<bool> focusEntered{false};
    std::vector<std::string> seen;
    handler->setFocusChangedCallback([&](bool) {
        focusEntered = true;
        std::unique_lock lock(mutex);
        // Waiting gives up the mutex, so the device callback could record its entry now if the
        // handler let it through. That is what makes the early check meaningful.
        released.wait(lock, [&] { return focusMayEnd; });
        seen.push_back("connection change ended");
    });
    handler->setDeviceChangedCallback([&](bool) {
        std::lock_guard lock(mutex);
        seen.push_back("device change");
    });
    const auto release = [&] {
        {
            std::lock_guard lock(mutex);
            focusMayEnd = true;
        }
        released.notify_all();
    };

    std::jthread connection([&] { handler->onConnectionStateChanged(false); });
    // On a timeout the callback is let go before the assertion leaves the test. Otherwise joining
    // the connection thread could wait for ever.
    if (!waitUntil([&] { return focusEntered.load(); }, std::chrono::seconds(10)))
        release();
    ASSERT_TRUE(focusEntered.load());
    std::jthread device([&] { handler->onDeviceStateChanged(false); });
    // Here a timeout is the expected result: nothing may be recorded while the focus callback is
    // held.
    const bool ranEarly = waitUntil(
        [&] {
            std::lock_guard lock(mutex);
            return !seen.empty();
        },
        std::chrono::milliseconds(100));
    // Has to come before the joins, since the connection thread cannot finish until it is
    // released.
    release();
    connection.join();
    device.join();
    EXPECT_FALSE(ranEarly) << "the device change ran while the connection change did";
    EXPECT_EQ(seen, (std::vector<std::string>{"connection change ended", "device change"}));
}

TEST_F(DeviceAndEditor, EditorCopiesAndSettings) {
    Assignment copy;
    ASSERT_TRUE(handler->getAssignmentCopyById("Knob", copy));
    EXPECT_EQ(copy.controlId, ControlClass::Knob | 0u);
    EXPECT_FALSE(handler->getAssignmentCopyById("Missing", copy));
    // Refills the same object, so the edits below are made on a copy of "Play" and no longer of
    // "Knob".
    EXPECT_TRUE(handler->getAssignmentCopyByControlId(ControlClass::Button | 1, copy));
    EXPECT_EQ(copy.ledChildren.size(), 1u);
    EXPECT_EQ(handler->getAssignmentIdOfControl(ControlClass::Button | 1), "Play");
    EXPECT_EQ(handler->getAssignmentIdOfControl(0x10000099), "");
    EXPECT_TRUE(handler->hasAssignmentForControl(ControlClass::Knob | 0));
    EXPECT_TRUE(handler->hasAssignmentWithId("PageKnob"));

    // Changes just the copy; the live assignment follows with setAssignment, which finds it by id.
    copy.setMessageType(MsgNote);
    copy.name = "Play it";
    handler->setAssignment(copy, false);
    const Assignment* live = map->findAssignmentById("Play");
    EXPECT_EQ(live->messageType, MsgNote);
    EXPECT_EQ(live->name, "Play it");
    // The new message type must reach the LED child too, not just the button itself.
    EXPECT_EQ(live->ledChildren[0]->messageType, MsgNote);
    EXPECT_EQ(handler->takeChanges(), "5");

    // An id that is not in the template changes nothing and gives no change code.
    Assignment stranger(KindKnob, "NotHere");
    handler->setAssignment(stranger, true);
    EXPECT_EQ(handler->takeChanges(), "");
}

TEST_F(DeviceAndEditor, OnlyCurrentPagesAreEditable) {
    // An id that lives only on a page that is not current is not found.
    AssignmentMapCollBase* pages = map->getPageCollection(0, 0);
    pages->getPage(2)->addAssignment(std::make_unique<Assignment>(KindKnob, "Elsewhere"), 0x20000044, 0, true);
    Assignment edit(KindKnob, "Elsewhere");
    edit.midiNumber = 99;
    handler->setAssignment(edit, false);
    // Still the default number, 1, and not the 99 from the edit.
    EXPECT_EQ(pages->getPage(2)->findAssignmentById("Elsewhere")->midiNumber, 1);
    EXPECT_EQ(handler->takeChanges(), "");

    Assignment values;
    handler->getAssignmentCopyById("PageKnob", values);
    values.lastValue = 33;
    values.normalizedValue = 0.25f;
    // One entry can be applied and the other cannot. The missing one does not stop the list, and
    // the whole call gives a single code.
    const Assignment list[] = {values, edit};
    handler->setAssignments(list);
    EXPECT_EQ(handler->takeChanges(), "5");
    handler->setAssignment(values, true);
    EXPECT_EQ(map->findAssignmentById("PageKnob")->lastValue, 33);
}

TEST_F(DeviceAndEditor, VisitorChangesAssignmentsAndNotifies) {
    class Renamer : public AssignmentModifier {
    public:
        void visit(Assignment& assignment) override { assignment.name = "Seen"; }
    };
    // Counts notifications: one for the entire walk, however many assignments the visitor has
    // changed.
    int notes = 0;
    handler->setTemplateChangedCallback([&](bool) { ++notes; });
    Renamer renamer;
    handler->forEachAssignment(renamer);
    EXPECT_EQ(map->findAssignmentById("Knob")->name, "Seen");
    EXPECT_EQ(notes, 1);
}

} // namespace
