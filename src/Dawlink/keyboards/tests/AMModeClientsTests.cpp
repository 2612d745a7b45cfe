// The A/M keyboards' in-process clients and their controller objects, with the hardware server replaced by a stub
// that answers the clients' questions and records what they send: the clients' properties, the LED flush, the
// picture pair and its sending task, the MIDI-mode buttons and navigation LEDs, the instance list with its wheel,
// selection and page, and the instance-selection announcements.

#include "AMTestSupport.h"

#include "OV/dawcontrol/hw/gui/MonoPages.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/AMModeClients.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/InstanceAnnouncements.h"

#include "OV/QWL/Label.h"
#include "OV/TestSupport/Devices/TraceCapture.h"
#include "OV/TestSupport/GoldenPngSupport.h"
#include "OV/TestSupport/IPCTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM {
namespace {

using namespace std::chrono_literals;
using amtesting::eventMessage;
using amtesting::HandWorkers;
using amtesting::RecordingSpeech;
using amtesting::stateMessage;
using QHL2::makeCode;
using QHL2::makeFourCC;

// Registering at namespace scope runs during static initialization, before the tests are started.
// GoogleTest owns the environment from then on, so the pointer must not be deleted; the variable
// exists only so that the call has an initializer to run in.
const ::testing::Environment* const kDisplayEnvironment =
    ::testing::AddGlobalTestEnvironment(new amtesting::DisplayEnvironment);

// The hardware server as a client sees it: the device's clients by id and name, and every message it was sent.
class ServerStub {
public:
    struct Listed {
        uint32_t id;
        std::string name;
    };

    // The handler keeps a pointer to this stub, so the stub must outlive the client and whatever
    // the client still sends while it is destroyed. The tests declare the server before the client
    // for that reason.
    void install(QHL2::SERVER::InternalClient& client) {
        client.setSendToServer([this](QHL2::Message& message) { return handle(message); });
    }
    // The position answers 'cgI' and the id answers the name question. handle() reads the list
    // without m_mutex, so a test fills it before it delivers the messages that make the client
    // ask.
    std::vector<Listed> clients;
    // While set, a picture upload waits until it is cleared.
    void holdPictures(bool hold) {
        {
            // The flag changes under the mutex that the waiting upload checks it with, so the
            // wake-up cannot fall between that check and the wait. The lock ends before the
            // notification, so a woken upload can go on at once.
            const std::lock_guard lock(m_mutex);
            m_hold = hold;
        }
        m_changed.notify_all();
    }

    // Returns copies in the order of arrival, so a test can examine them without the lock while a
    // sending task still adds messages.
    std::vector<QHL2::Message> sentOf(uint32_t code) const {
        const std::lock_guard lock(m_mutex);
        std::vector<QHL2::Message> found;
        for (const QHL2::Message& message : m_sent)
            if (message.code() == code)
                found.push_back(message);
        return found;
    }
    std::size_t countOf(uint32_t code) const { return sentOf(code).size(); }
    bool waitForCount(uint32_t code, std::size_t count) const {
        return QHL2::IPCTesting::waitUntil([&] { return countOf(code) >= count; }, 20s);
    }
    // The LED bytes of the last 'lu'.
    std::vector<uint8_t> lastLeds() const {
        // The count stands at byte 16 and the LED bytes follow from 20: with 21 LEDs they are
        // bytes 20 to 40. Without any 'lu' so far the result is empty, and a caller's at() then
        // throws.
        const auto all = sentOf(QHL2::Codes::LEDUpdate);
        if (all.empty())
            return {};
        const QHL2::Message& last = all.back();
        return std::vector<uint8_t>(last.data() + 20, last.data() + 20 + last.word(16));
    }

private:
    // Answers go into the message itself, and the return value tells the client whether the
    // question was answered. It may run on the test's thread and on the picture sending task's at
    // the same time.
    bool handle(QHL2::Message& message) {
        const uint32_t code = message.code();
        if (code == QHL2::Codes::DisplayData) {
            // The wait comes before the recording, so a held picture is not counted until it is
            // let go. Waiting releases the mutex, so other messages are still recorded and counted
            // meanwhile.
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_hold; });
        }
        {
            // Recorded before the answer is written, so the kept copy shows the request as the
            // client sent it.
            const std::lock_guard lock(m_mutex);
            m_sent.push_back(message);
        }
        // Read before any answer is written, because the picture's answer overwrites this same
        // word.
        const uint32_t subject = message.word(16);
        switch (code) {
        case QHL2::Codes::GetValueU:
            if (subject != QHL2::FourCC::ClientCount)
                return false;
            message.setWord(20, uint32_t(clients.size()));
            return true;
        case makeCode('c', 'g', 'I'):
            // The subject is a position here: with two clients, 0 and 1 are answered and 2 fails.
            if (subject >= clients.size())
                return false;
            message.setWord(20, clients[subject].id);
            return true;
        case makeCode('c', 'g', 'T'):
            message.setWord(20, 0);
            return true;
        case QHL2::Codes::ClientNameByIndex:
            // The subject is compared with the ids, not used as a position, whatever the code is
            // called. With {21, "One"} in the list, 21 gives "One" and 0 gives no answer.
            for (const Listed& listed : clients)
                if (listed.id == subject) {
                    message.setReplyStringUTF8(listed.name);
                    return true;
                }
            return false;
        case QHL2::Codes::DisplayData:
            message.setWord(16, QHL2::FourCC::True);
            return true;
        default:
            // Everything else, the LED updates and 'Ssi' among them, is accepted without reply
            // data; the tests look at the recorded request.
            return true;
        }
    }

    // Guards m_hold and m_sent; mutable because the const queries lock it too.
    mutable std::mutex m_mutex;
    // Signalled only when the hold changes. A newly recorded message wakes nobody, so waiting for
    // a count has to poll.
    std::condition_variable m_changed;
    bool m_hold = false;
    // Never cleared, so a test that wants the messages of one step takes the count before it and
    // compares.
    std::vector<QHL2::Message> m_sent;
};

QHL2::Message instancesChanged() {
    QHL2::Message message(QHL2::Codes::ValueChangedU, 24);
    // The request size counts from byte 12: 12 bytes reach to 24, the end of the message, and take
    // in the two words at 16 and 20. The reply is empty.
    message.setRequestSize(12);
    message.setReply(16, 0);
    message.setWord(16, makeFourCC('I', 'N', 'S', 'T'));
    message.setWord(20, makeFourCC('U', 'p', 'd', 't'));
    return message;
}

TEST(AMModeClients, TheClientsCarryThePropertiesTheControllerFindsThemBy) {
    HandWorkers workers;
    RecordingSpeech speech;
    MidiModeClient<2> midi({}, {}, {});
    InstanceModeClient<3> instance(&speech, workers.factory());
    // The expected codes are written out instead of being taken from the functions that supply the
    // properties, so a changed code, number or name fails here.
    const QHL2::SERVER::ClientProperties expectedMidi{makeFourCC('S', 'r', 'v', 'c'),
                                                      makeFourCC('M', 'a', 'p', 'H'),
                                                      makeFourCC('S', 'M', 'a', 'p'),
                                                      0,
                                                      0,
                                                      "MIDI Mapping"};
    const QHL2::SERVER::ClientProperties expectedInstance{makeFourCC('S', 'r', 'v', 'c'),
                                                          makeFourCC('I', 'n', 's', 't'),
                                                          makeFourCC('I', 'n', 's', 't'),
                                                          0,
                                                          4,
                                                          "Instance"};
    EXPECT_EQ(midi.properties(), expectedMidi);
    EXPECT_EQ(instance.properties(), expectedInstance);
}

// --- the controller objects ---

TEST(AMInternalController, AFlushWithoutChangeSendsNothingAndAForcedOneAllTwentyOneBytes) {
    ServerStub server;
    MidiModeClient<2> client({}, {}, {});
    server.install(client);
    MidiModeController<2>& controller = client.modeController();
    // The new controller still counts as changed. This flush uses that up, so that the next one
    // has nothing to send.
    static_cast<void>(controller.flush(false)); // dirty after construction
    const std::size_t before = server.countOf(QHL2::Codes::LEDUpdate);
    EXPECT_FALSE(controller.flush(false));
    EXPECT_EQ(server.countOf(QHL2::Codes::LEDUpdate), before);
    EXPECT_TRUE(controller.flush(true));
    const auto sent = server.sentOf(QHL2::Codes::LEDUpdate);
    ASSERT_EQ(sent.size(), before + 1);
    // 4 bytes before the payload, 4 for the count and 21 LED bytes make 29.
    EXPECT_EQ(sent.back().requestSize(), 29u);
    EXPECT_EQ(sent.back().word(16), 21u);
    EXPECT_EQ(sent.back().replySize(), 0u);
}

TEST(AMInternalController, DestructionWaitsForAPendingPictureAndThePictureStillGoesOut) {
    ServerStub server;
    HandWorkers workers;
    RecordingSpeech speech;
    auto client = std::make_unique<InstanceModeClient<2>>(&speech, workers.factory());
    server.install(*client);
    // The hold must be in place before the page is drawn; otherwise the picture could be out
    // before the destruction starts, and there would be nothing to wait for.
    server.holdPictures(true);
    ASSERT_TRUE(client->onMessage(stateMessage(QHL2::Codes::DeviceState, true)));
    ASSERT_TRUE(client->onMessage(stateMessage(QHL2::Codes::FocusState, true)));
    workers.worker(0).runPosted(); // the page is drawn and its sending queued; the upload waits
    std::atomic<bool> destroyed{false};
    // The destructor blocks until the picture is out, and this thread has to lift the hold, so the
    // destruction needs a thread of its own. The client is not touched here after this point.
    std::thread destroyer([&] {
        client.reset();
        destroyed.store(true);
    });
    std::this_thread::sleep_for(200ms); // long enough for a destructor that does not wait to finish
    EXPECT_FALSE(destroyed.load()) << "the sending task is still pending";
    // Must come before join(): with the hold still set, the destroying thread would never finish.
    server.holdPictures(false);
    destroyer.join();
    EXPECT_TRUE(destroyed.load());
    EXPECT_GE(server.countOf(QHL2::Codes::DisplayData), 1u) << "the held picture went out";
}

// --- MIDI mode ---

struct MidiModeSetup {
    // Declared first and so destroyed last: the client can still send while it goes. The client
    // comes after the values its callbacks use.
    ServerStub server;
    // The client asks through its callback, so a test can change this at any time, but the LEDs
    // show it only after the next refresh.
    bool canStep = true;
    int previous = 0;
    int next = 0;
    // The callbacks point into this object, so a setup is used where it was made and is not copied
    // or moved.
    MidiModeClient<2> client{[this] { return canStep; }, [this] { ++previous; }, [this] { ++next; }};
    MidiModeSetup() { server.install(client); }
};

TEST(AMMidiMode, WithShiftHeldButtons12And13AreLeftUnhandledAndStepNothing) {
    MidiModeSetup setup;
    // Button 0 is shift. The client remembers it as held from one message to the next, so the
    // direct calls below already see it.
    QHL2::Message shiftDown = eventMessage(QHL2::Codes::ButtonEvents, {{0, 1}});
    setup.client.onMessage(shiftDown);
    // handleButton() is called directly because its result, handled or not, does not show through
    // onMessage().
    for (const uint32_t button : {12u, 13u})
        EXPECT_FALSE(setup.client.modeController().handleButton(button, true)) << button;
    // Both counters only go up, so a sum of 0 means neither callback ran.
    EXPECT_EQ(setup.previous + setup.next, 0);
    QHL2::Message shiftUp = eventMessage(QHL2::Codes::ButtonEvents, {{0, 0}});
    setup.client.onMessage(shiftUp);
    QHL2::Message steps = eventMessage(QHL2::Codes::ButtonEvents, {{12, 1}, {12, 0}, {13, 1}});
    setup.client.onMessage(steps);
    EXPECT_EQ(setup.previous, 1) << "a press steps, a release does not";
    EXPECT_EQ(setup.next, 1);
    EXPECT_FALSE(setup.client.modeController().handleButton(5, true)) << "other buttons are not MIDI mode's";
}

TEST(AMMidiMode, TheNavigationLedsFollowTheHeldButtonsAndStayDarkWithoutStepsOrWithShift) {
    MidiModeSetup setup;
    // Only the two lowest bits of an LED byte are compared here: 2 for a held button, 0 for one
    // that is not.
    const auto brightness = [&](uint32_t led) { return setup.server.lastLeds().at(led) & 3; };
    QHL2::Message held = eventMessage(QHL2::Codes::ButtonEvents, {{14, 1}, {12, 1}});
    setup.client.onMessage(held);
    EXPECT_EQ(brightness(14), 2);
    EXPECT_EQ(brightness(12), 2);
    EXPECT_EQ(brightness(15), 0);
    // Changing the flag tells the client nothing, so the refresh is called by hand. Button 12 is
    // still held, which shows that a missing step outweighs the press.
    setup.canStep = false;
    setup.client.modeController().refreshNavigationLeds();
    // The whole byte is compared, not just its two lowest bits: the LED is entirely off.
    EXPECT_EQ(setup.server.lastLeds().at(12), 0) << "no step possible: 12 stays dark";
    EXPECT_EQ(setup.server.lastLeds().at(13), 0);
    EXPECT_EQ(brightness(14), 2);
    QHL2::Message shift = eventMessage(QHL2::Codes::ButtonEvents, {{0, 1}});
    setup.client.onMessage(shift);
    // 12 and 14 are still held from the first message, yet shift turns them off as well.
    for (const uint32_t led : {12u, 13u, 14u, 15u})
        EXPECT_EQ(setup.server.lastLeds().at(led), 0) << led;
    EXPECT_EQ(setup.server.sentOf(QHL2::Codes::LEDUpdate).back().requestSize(), 29u) << "forced, all bytes";
}

TEST(AMMidiMode, OnlyAChangedFocusOrDeviceStateRefreshesTheNavigationLeds) {
    MidiModeSetup setup;
    const auto refreshes = [&] { return setup.server.countOf(QHL2::Codes::LEDUpdate); };
    QHL2::Message focus = stateMessage(QHL2::Codes::FocusState, true);
    setup.client.onMessage(focus);
    // The number of updates for the first change is left open; the later checks count from here,
    // one update for each change.
    const std::size_t afterFirst = refreshes();
    EXPECT_GE(afterFirst, 1u);
    QHL2::Message again = stateMessage(QHL2::Codes::FocusState, true);
    setup.client.onMessage(again);
    EXPECT_EQ(refreshes(), afterFirst) << "the same state twice: one refresh";
    QHL2::Message lost = stateMessage(QHL2::Codes::FocusState, false);
    setup.client.onMessage(lost);
    EXPECT_EQ(refreshes(), afterFirst + 1);
    QHL2::Message device = stateMessage(QHL2::Codes::DeviceState, true);
    setup.client.onMessage(device);
    EXPECT_EQ(refreshes(), afterFirst + 2);
}

TEST(AMMidiMode, AButtonIdBeyondTheKeyboardEndsThatMessageAfterTheEarlierEntries) {
    MidiModeSetup setup;
    QHL2::Testing::TraceCapture trace({});
    // 37 is the first id out of range. The entries are handled in order: 13 steps next, 37 ends
    // the message, and 12 is never reached.
    QHL2::Message message = eventMessage(QHL2::Codes::ButtonEvents, {{13, 1}, {37, 1}, {12, 1}});
    setup.client.onMessage(message);
    EXPECT_EQ(setup.next, 1) << "the entry before the bad one";
    EXPECT_EQ(setup.previous, 0) << "the entry after it";
    EXPECT_NE(trace.text().find("MidiModeClient::onMessage(): bitset"), std::string::npos) << trace.text();
    QHL2::Message later = eventMessage(QHL2::Codes::ButtonEvents, {{12, 1}});
    setup.client.onMessage(later);
    EXPECT_EQ(setup.previous, 1) << "the client goes on";
}

// --- instance mode ---

class AMInstanceMode : public ::testing::Test {
protected:
    AMInstanceMode() { server.install(client); }

    // Queues the messages and runs the queue's job, as the service thread would.
    void deliver(std::initializer_list<QHL2::Message> messages) {
        // onMessage() only queues. The handling happens in runPosted() on the test's own thread,
        // so the client's list, selection and texts can be read directly once deliver() returns.
        for (const QHL2::Message& message : messages)
            ASSERT_TRUE(client.onMessage(message));
        workers.worker(0).runPosted();
    }
    // The device on, the list read, the focus taken.
    void enterInstanceMode() {
        // The focus comes last: taking it draws the page and speaks the announcement, and both
        // need the list that the message before it had read.
        deliver({stateMessage(QHL2::Codes::DeviceState, true), instancesChanged(),
                 stateMessage(QHL2::Codes::FocusState, true)});
    }
    // A negative step travels as its two's complement: -7 goes out as 0xFFFFFFF9 and must be read
    // back as signed.
    void wheel(int32_t steps) { deliver({eventMessage(QHL2::Codes::WheelEvents, {{0, uint32_t(steps)}})}); }
    InstanceModeController<2>& modeController() {
        // The cast is unchecked and holds only as long as the client creates exactly this
        // controller type.
        return static_cast<InstanceModeController<2>&>(client.modeController());
    }
    // Every picture drawn so far is out; how many went out.
    std::size_t picturesOut() {
        // Drawing is finished when deliver() returns, but the uploads run elsewhere. Without this
        // wait a count taken as a baseline could still grow by an earlier picture.
        EXPECT_TRUE(QHL2::IPCTesting::waitUntil([&] { return modeController().pendingDisplayTasks() == 0; }, 20s));
        return server.countOf(QHL2::Codes::DisplayData);
    }

    ServerStub server;
    HandWorkers workers;
    RecordingSpeech speech;
    // Declared last and so destroyed first, while the server, the workers and the speech it uses
    // still exist.
    InstanceModeClient<2> client{&speech, workers.factory()};
};

TEST_F(AMInstanceMode, ThePageIsBuiltWithItsFirstDraw) {
    // The client and its controller exist from the agent's start; the page, its style sheet and its fonts wait
    // until the keyboard shows it.
    EXPECT_FALSE(modeController().page.isBuilt());
    enterInstanceMode();
    EXPECT_TRUE(modeController().page.isBuilt());
    EXPECT_GE(picturesOut(), 1u);
}

TEST_F(AMInstanceMode, WithoutInstancesThePageSaysSoAndTheAnnouncementToo) {
    enterInstanceMode();
    EXPECT_TRUE(client.instanceList.empty());
    EXPECT_EQ(client.currentInstanceTitle(), "Instance");
    EXPECT_EQ(client.currentInstanceDetail(), "No Instances");
    // The whole list is compared: the device state and the list change spoke nothing, and only
    // taking the focus did.
    EXPECT_EQ(speech.spoken(), (std::vector<std::string>{"Instance Selection. No instance available"}));
    const std::vector<uint8_t> leds = server.lastLeds();
    EXPECT_EQ(leds, std::vector<uint8_t>(21, 0)) << "every LED off on entry";
    EXPECT_GE(picturesOut(), 1u) << "drawn on entry";
}

TEST_F(AMInstanceMode, TheListLeavesTheServiceClientsOutAndSplitsTheKeyboardSoftwaresNames) {
    // 12 and 13 are dropped, so three of five remain. "OVPB12Piano - Grand" loses its prefix and
    // number and splits at the dash; "Beat Maker" has no prefix and stays whole as the second
    // text; "OVPB3" has nothing after its number and gets "No Instrument".
    server.clients = {
        {11, "OVPB12Piano - Grand"}, {12, "Sleep Mode"}, {13, "MCU DAW"}, {14, "Beat Maker"}, {15, "OVPB3"}};
    enterInstanceMode();
    ASSERT_EQ(client.instanceList.size(), 3u);
    EXPECT_EQ(client.instanceList[0].clientId, 11u);
    EXPECT_EQ(client.instanceList[0].firstText, "Piano");
    EXPECT_EQ(client.instanceList[0].secondText, "Grand");
    EXPECT_EQ(client.instanceList[1].firstText, "Brakka");
    EXPECT_EQ(client.instanceList[1].secondText, "Beat Maker");
    EXPECT_EQ(client.instanceList[2].secondText, "No Instrument");
    EXPECT_EQ(speech.spoken().back(), "Instance Selection. Piano Grand");
}

TEST_F(AMInstanceMode, TheWheelStopsAtBothEndsSpeaksEachMoveAndZeroOnlyRedraws) {
    server.clients = {{21, "One"}, {22, "Two"}};
    enterInstanceMode();
    const std::size_t spokenBefore = speech.spoken().size();
    // From 0 in a list of two: +3 stops at 1, +1 stays at 1, -7 stops at 0, and -1 stays at 0.
    wheel(3);
    wheel(1);
    EXPECT_EQ(client.selectedIndex, 1u) << "the last entry stays";
    wheel(-7);
    EXPECT_EQ(client.selectedIndex, 0u);
    wheel(-1);
    EXPECT_EQ(client.selectedIndex, 0u);
    // All four turns spoke, including the two that left the selection where it was.
    EXPECT_EQ(speech.spoken().size(), spokenBefore + 4);
    EXPECT_EQ(speech.spoken()[spokenBefore], "Brakka Two");
    const std::size_t pictures = picturesOut();
    wheel(0);
    EXPECT_EQ(picturesOut(), pictures + 1) << "steps 0 redraws";
    EXPECT_EQ(speech.spoken().size(), spokenBefore + 4) << "and says nothing";
}

TEST_F(AMInstanceMode, Button33SelectsTheHighlightedInstanceAndARefreshStartsAtTheTop) {
    server.clients = {{31, "First"}, {32, "Second"}};
    enterInstanceMode();
    wheel(1);
    // Three entries, but only the press of 33 selects: its release and button 5 send nothing.
    deliver({eventMessage(QHL2::Codes::ButtonEvents, {{33, 1}, {33, 0}, {5, 1}})});
    const auto selections = server.sentOf(makeCode('S', 's', 'i'));
    ASSERT_EQ(selections.size(), 1u) << "a press only";
    // The message carries the client's id, 32, not its position in the list, 1.
    EXPECT_EQ(selections[0].word(16), 32u);
    // The list is read again and replaced: the size stays 2 instead of growing to 4, and the
    // selection returns from 1 to 0.
    deliver({instancesChanged()});
    EXPECT_EQ(client.selectedIndex, 0u);
    EXPECT_EQ(client.instanceList.size(), 2u);
}

TEST_F(AMInstanceMode, TheInstancePageWithThreeEntriesAndTheSecondSelected) {
    server.clients = {{41, "OVPB12Piano - Grand"}, {42, "OVPB12Strings - Ensemble"}, {43, "Beat Maker"}};
    enterInstanceMode();
    wheel(1);
    ASSERT_EQ(client.selectedIndex, 1u);
    static_cast<void>(picturesOut());
    auto& controller = modeController();
    UIA::Picture shown;
    // A copy of the picture, so the comparison does not depend on the controller's own buffers.
    controller.copyFront(shown);
    EXPECT_EQ(controller.page->titleLabel->getText(), "Strings");
    QWL::Testing::expectGoldenPng(shown, "am-instance-selection.png");
}

// --- the announcements ---

TEST(InstanceAnnouncements, TheTextsOfBothKeyboardKinds) {
    HandWorkers workers;
    InstanceModeClient<2> client(nullptr, workers.factory());
    EXPECT_EQ(instanceSelectionAnnouncementA(client).get(), "Instance Selection. No instance available");
    // The list is set directly; no server is installed, because the announcement reads only the
    // client's own list and selection.
    client.instanceList = {{1, "X", "Y"}};
    EXPECT_EQ(instanceSelectionAnnouncementA(client).get(), "Instance Selection. X Y");
    // This kind gets only a number: it says whether there are instances and never names one.
    EXPECT_EQ(instanceSelectionAnnouncementB([] { return std::size_t(2); }).get(), "Instance Selection");
    EXPECT_EQ(instanceSelectionAnnouncementB([] { return std::size_t(0); }).get(),
              "Instance Selection. No instance available");
}

TEST(InstanceAnnouncements, WithSpokenFeedbackOffNoTextIsComputed) {
    int computed = 0;
    RecordingSpeech off(false);
    // The text is worked out only when someone asks the future for it. Speech that is off does not
    // ask, so the counting function never runs.
    off.speakResult(instanceSelectionAnnouncementB([&] {
        ++computed;
        return std::size_t(0);
    }));
    EXPECT_EQ(computed, 0);
    RecordingSpeech on(true);
    on.speakResult(instanceSelectionAnnouncementB([&] {
        ++computed;
        return std::size_t(1);
    }));
    EXPECT_EQ(computed, 1);
    EXPECT_EQ(on.spoken(), (std::vector<std::string>{"Instance Selection"}));
}

} // namespace
} // namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM
