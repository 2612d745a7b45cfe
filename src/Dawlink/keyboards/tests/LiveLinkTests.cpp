// Live linked with the real keyboard controllers in process: the Live server among the controller's DAW servers, the
// agent's client table delivering to the Live client on its own thread, and Live's control script played by a UDP
// peer on 127.0.0.1. On the V-OZ2 the page button shows the Live mixer through the real page manager, the knobs and
// display buttons reach the page on the threads that deliver them, the transport LEDs follow Live in the keyboard's
// own LED bytes, and the script's shutdown gives the keyboard back to the MIDI-control page with the Live LEDs off,
// also while keys and the service tick keep running on their own threads. On the groove box MK3 the Live client in
// focus gets the mixer page, its column buttons and pads, and the column LEDs, and loses the page's updates with
// the focus.

#include "AgentControllerFixture.h"
#include "KeyboardControllerFixture.h"
#include "KeyboardTestHelpers.h"

#include "../../daw/live/tests/LiveTestSupport.h"

#include "OV/TestSupport/WaitTestSupport.h"
#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/live/LiveCallbacks.h"
#include "OV/dawcontrol/live/LiveServer.h"
#include "OV/dawcontrol/live/pages/Mixer.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/SERVER/IPCServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace OV::dawcontrol::hw::testing::live_link {
namespace {

using namespace std::chrono_literals;
using live::LivePorts;
using live::LiveServer;
using live::testing::oscMessage;
using live::testing::Packet;
using live::testing::UdpPeer;
using Texts = std::vector<std::string>;

constexpr uint8_t kOff = 0;
constexpr uint8_t kWhiteDim = ledByte(0, 31);
constexpr uint8_t kWhiteBright = ledByte(2, 31);
constexpr int32_t kWireTrack = 5;  // a normal track in the track-info and selection messages
constexpr int32_t kWireReturn = 3; // a return track
constexpr int32_t kWireMaster = 4;

// Live's control script on its own port, and what the agent sends it.
class Script {
public:
    // A free port for the server to receive on, and this peer's own for it to send to.
    LivePorts ports() const { return {m_serverPort, m_peer.port()}; }
    bool isBound() const { return m_peer.isBound(); }
    void send(const std::string& bytes) { m_peer.sendTo(m_serverPort, bytes); }

    // A session of `tracks` normal tracks and `returns` returns with the master, each track's info as the script
    // answers the client's requests: volume 0.5 and pan 0, except where `volumes` says otherwise.
    void reportSession(int32_t tracks, int32_t returns, const std::vector<std::pair<int32_t, float>>& volumes = {}) {
        send((Packet("/live/size") << tracks << int32_t(8) << returns).message());
        for (int32_t track = 0; track < tracks; ++track) {
            float volume = 0.5f;
            for (const auto& [index, value] : volumes)
                if (index == track)
                    volume = value;
            const std::string name = "Track " + std::to_string(track + 1);
            send((Packet("/live/track/info")
                  << kWireTrack << track << name.c_str() << int32_t(track) << 0 << 0 << 0 << volume << 0.0f)
                     .message());
        }
        for (int32_t track = 0; track < returns; ++track)
            send((Packet("/live/track/info") << kWireReturn << track << "Reverb" << 7 << 0 << 0 << 0 << 0.5f << 0.0f)
                     .message());
    }
    // Live's selection: a normal track (or the master, with its wire type).
    void select(int32_t index, int32_t type = kWireTrack) {
        send((Packet("/live/track") << type << index << "").message());
    }

    // What the agent sent since the last look, without its pings (answered, as the script does), state requests
    // and track-info requests.
    Texts actions() {
        Texts kept;
        for (std::string& text : m_peer.drainTexts()) {
            if (text == "/script/ping")
                send(oscMessage("/script/pong"));
            else if (text != "/script/init" && text.rfind("/live/track/info", 0) != 0)
                m_pending.push_back(std::move(text));
        }
        kept.swap(m_pending);
        return kept;
    }
    // The next `count` actions, waiting up to 20 s for them; what came by then otherwise.
    Texts nextActions(std::size_t count) {
        Texts collected;
        TestSupport::waitUntil(
            [&] {
                for (std::string& text : actions())
                    collected.push_back(std::move(text));
                return collected.size() >= count;
            },
            20s);
        return collected;
    }

private:
    UdpPeer m_peer;
    uint16_t m_serverPort = UdpPeer().port();
    Texts m_pending;
};

bool isLiveClient(const QHL2::SERVER::ClientProperties& properties) {
    return properties.owner == QHL2::makeFourCC('L', 'i', 'v', 'e');
}

// What both controllers' Live tests share over their fixtures: the agent's client table, the script, the Live
// server, the controller's ticks on the service thread (as the agent ticks it) and ticks until a condition holds,
// the Live client, the current page as the Live mixer page, and buttons.
template <class Fixture, class MixerPage> class LiveLinkTest : public Fixture {
protected:
    // One tick of the controller, run on the service thread; false when the controller has no tick subscribed.
    bool tick() {
        return onService([this] { return Fixture::tick(); });
    }
    // The controller under test and its current page.
    virtual QHL2::SERVER::ControllerBase& controllerUnderTest() = 0;
    virtual std::shared_ptr<HardwarePage> currentPage() = 0;

    template <class Condition> bool ticksUntil(Condition condition) {
        return TestSupport::waitUntil(
            [&] {
                static_cast<void>(this->tick());
                return condition();
            },
            20s);
    }
    uint64_t liveClient() { return server.findClient(&controllerUnderTest(), &isLiveClient); }
    // Reports the session, then Live's selection of `selected`, ticking until the page has each. The script selects
    // the last return first: the page may show the client's default selection (track 0) after the first drain,
    // before the tracks' infos came through, whereas a selection the page could not have had before proves that
    // everything the script sent ahead of it has come through.
    void reportSessionAndSelect(int32_t tracks, int32_t returns, int32_t selected,
                                const std::vector<std::pair<int32_t, float>>& volumes = {}) {
        ASSERT_GT(returns, 0);
        const uint64_t lastReturn = uint64_t(tracks + returns - 1);
        ASSERT_NE(lastReturn, uint64_t(selected));
        script.reportSession(tracks, returns, volumes);
        script.select(returns - 1, kWireReturn);
        ASSERT_TRUE(ticksUntil([&] {
            const auto page = mixer();
            return page != nullptr && page->bankCount() == uint32_t(tracks + returns + 8) / 8 &&
                   page->currentFocusedTrack() == lastReturn;
        })) << "the session did not arrive, or the page is not updated";
        script.select(selected);
        ASSERT_TRUE(ticksUntil([&] {
            const auto page = mixer();
            return page != nullptr && page->currentFocusedTrack() == uint64_t(selected);
        })) << "Live's selection did not arrive";
    }
    // The current page as the Live mixer page (none when another page is current).
    std::shared_ptr<MixerPage> mixer() { return std::dynamic_pointer_cast<MixerPage>(currentPage()); }
    // The unit's input: the controller keeps the button's state and hands the entries to the DAW side or the focus
    // client, each on its own delivery thread.
    void button(uint32_t id, bool pressed) {
        QHL2::Message message = eventMessage(QHL2::Codes::ButtonEvents, {{id, pressed ? 1u : 0u}});
        controllerUnderTest().handleButtons(message);
    }
    void press(uint32_t id) {
        button(id, true);
        button(id, false);
    }

    live::testing::ServiceThreadCalls onService;
    QHL2::SERVER::IPCServer server{nullptr};
    Script script;
    LiveServer* liveServer = nullptr;
};

// --- V-OZ2 ---

class LiveOnTheVOZ2Test : public LiveLinkTest<KeyboardControllerFixture, live::pages::MixerPDS2> {
protected:
    ~LiveOnTheVOZ2Test() override {
        if (keyboard == nullptr)
            return;
        if (keyboard->isDevicePresent())
            keyboard->onDeviceRemoved();
        server.removeClientsOfDevice(keyboard.get());
        server.waitForBackgroundWork(); // the clients go on the server's worker
        keyboard->setClientManager(nullptr);
        keyboard.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(script.isBound());
        dawServerMaker = [this](IControllerHandle& handle) {
            DirixS_MK2::DawServers servers = dormantDawServers(handle);
            auto made = std::make_unique<LiveServer>(handle, script.ports());
            liveServer = made.get();
            servers.live = std::move(made);
            return servers;
        };
        ASSERT_NO_FATAL_FAILURE(startOnClientTable(server));
        ASSERT_TRUE(liveServer->isReceiving()) << "the server's port " << script.ports().receive;
        ASSERT_EQ(pages().currentPageId(), kPageMidiControl);
    }

    // The script answers a ping: the server's tick makes the Live client, which adds its mixer page.
    void link() {
        script.send(oscMessage("/script/pong"));
        ASSERT_TRUE(ticksUntil([&] { return liveClient() != 0; })) << "no Live client";
        EXPECT_TRUE(pages().hasPage(kPageLiveMixer));
        static_cast<void>(script.actions());
    }
    // Links, shows the mixer page (button 32) and reports the session and Live's selection of `selected`.
    void linkAndShowMixer(int32_t tracks, int32_t returns, int32_t selected = 0,
                          const std::vector<std::pair<int32_t, float>>& volumes = {}) {
        ASSERT_NO_FATAL_FAILURE(link());
        press(32);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return pages().currentPageId() == kPageLiveMixer; }, 20s));
        ASSERT_NO_FATAL_FAILURE(reportSessionAndSelect(tracks, returns, selected, volumes));
    }

    QHL2::SERVER::ControllerBase& controllerUnderTest() override { return *keyboard; }
    std::shared_ptr<HardwarePage> currentPage() override { return pages().currentPage(); }
    plenara_dirix::mk2::PDS2HardwarePageManager<DirixS_MK2>& pages() { return keyboard->hardwarePageManager(); }
    void knob(uint32_t index, float delta) {
        QHL2::Message message = eventMessage(QHL2::Codes::EncoderEvents, {{index, std::bit_cast<uint32_t>(delta)}});
        keyboard->handleValues(message);
    }
    void wheel(int32_t steps) {
        QHL2::Message message = eventMessage(QHL2::Codes::WheelEvents, {{0, uint32_t(steps)}});
        keyboard->handleEncoders(message);
    }
    // The byte the keyboard's LEDs hold (what the last flush stored).
    uint8_t deviceLed(uint32_t led) { return keyboard->keyboardDevice()->getLEDs()->ledByte(led); }
    std::vector<uint8_t> lastPageMode() {
        const auto modes = reports(0xA0, 3);
        return modes.empty() ? std::vector<uint8_t>{} : modes.back();
    }

    // The service tick driven from a thread of its own, forty times as fast as the agent's, until the object goes.
    class ServiceTicks {
    public:
        explicit ServiceTicks(LiveOnTheVOZ2Test& test)
            : m_thread([this, &test] {
                  while (!m_done.load()) {
                      static_cast<void>(test.tick());
                      std::this_thread::sleep_for(1ms);
                  }
              }) {}
        ~ServiceTicks() {
            m_done = true;
            m_thread.join();
        }
        ServiceTicks(const ServiceTicks&) = delete;
        ServiceTicks& operator=(const ServiceTicks&) = delete;

    private:
        std::atomic<bool> m_done{false};
        std::thread m_thread;
    };
};

TEST_F(LiveOnTheVOZ2Test, ButtonThirtyTwoShowsTheLiveMixerAndTheBankButtonsStayWithinTheSession) {
    ASSERT_NO_FATAL_FAILURE(link());
    EXPECT_EQ(pages().currentPageId(), kPageMidiControl) << "registered, not shown";
    press(32);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return pages().currentPageId() == kPageLiveMixer; }, 20s));
    // The report follows the page's switch on the same thread.
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            return lastPageMode() == std::vector<uint8_t>{0xA0, 0x90, 0x00};
        },
        20s))
        << "the page-mode report of the mixer";

    // 17 tracks, 2 returns and the master: three banks.
    script.reportSession(17, 2);
    script.select(3);
    ASSERT_TRUE(ticksUntil([&] { return mixer()->bankCount() == 3 && mixer()->currentFocusedTrack() == 3; }));
    EXPECT_EQ(mixer()->currentBank(), 0u);
    press(21);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return mixer()->currentBank() == 1; }, 20s));
    press(21);
    press(21);
    press(23);
    // The bank buttons come in order on one thread: a third step right past bank 2 would leave bank 2 here.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return mixer()->currentBank() == 1; }, 20s));
    press(21);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return mixer()->currentBank() == 2; }, 20s));
    ASSERT_TRUE(tick());
    EXPECT_EQ(deviceLed(32), kWhiteDim) << "bank left available";
    EXPECT_EQ(deviceLed(33), kOff) << "no bank right of the last";
    // Bank 2 holds joined tracks 16 to 19 on columns 0 to 3 (LEDs 2-5); columns 4 to 7 have none.
    for (uint32_t column = 0; column < 8; ++column)
        EXPECT_EQ(deviceLed(2 + column), column < 4 ? kWhiteDim : kOff) << "column " << column;
}

TEST_F(LiveOnTheVOZ2Test, TheKnobsSendTheVolumeOrPanOfTheBanksTracks) {
    // Live selects track 11: the page follows it to bank 1, where knob 3 is joined track 11.
    ASSERT_NO_FATAL_FAILURE(linkAndShowMixer(17, 2, 11, {{12, 0.95f}, {8, 0.05f}}));
    ASSERT_EQ(mixer()->currentBank(), 1u);
    struct Case {
        uint32_t knob;
        float delta;
        bool shift;
        std::string sent;
    };
    const Case volumes[] = {{3, 0.02f, false, "/live/volume i5 i11 f0.6"},
                            {3, 0.02f, true, "/live/volume i5 i11 f0.52"},
                            {4, 0.02f, false, "/live/volume i5 i12 f1"},
                            {0, -0.02f, false, "/live/volume i5 i8 f0"},
                            {3, -0.02f, false, "/live/volume i5 i11 f0.4"}};
    const auto turn = [&](const Case& c) {
        SCOPED_TRACE(c.sent);
        button(15, c.shift);
        knob(c.knob, c.delta);
        EXPECT_EQ(script.nextActions(1), Texts{c.sent});
        button(15, false);
    };
    for (const Case& c : volumes)
        turn(c);

    // SHIFT + 45: the knobs turn the pan; with SHIFT still held LED 12 is bright and LED 11 dim.
    button(15, true);
    press(45);
    ASSERT_TRUE(ticksUntil([&] { return mixer()->currentFocus() == kMixerFocusPan; }));
    ASSERT_TRUE(tick());
    EXPECT_EQ(deviceLed(12), ledByte(2, 11));
    EXPECT_EQ(deviceLed(11), ledByte(0, 11));
    button(15, false);
    const Case pans[] = {{3, 0.02f, false, "/live/pan i5 i11 f0.16"}, {3, 0.02f, true, "/live/pan i5 i11 f0.06"}};
    for (const Case& c : pans)
        turn(c);

    button(15, true);
    press(46);
    ASSERT_TRUE(ticksUntil([&] { return mixer()->currentFocus() == kMixerFocusVolume; }));
    ASSERT_TRUE(tick());
    EXPECT_EQ(deviceLed(11), ledByte(2, 11));
    EXPECT_EQ(deviceLed(12), ledByte(0, 11));
    button(15, false);
    turn(volumes[0]);
}

TEST_F(LiveOnTheVOZ2Test, DisplayButtonsSelectTracksOrToggleMuteAndSoloWhileTheirButtonIsHeld) {
    ASSERT_NO_FATAL_FAILURE(linkAndShowMixer(17, 2, 11));
    press(5); // column 1 of bank 1
    EXPECT_EQ(script.nextActions(2), (Texts{"/live/track/view i9", "/live/midi_arm_exclusive"}));
    button(24, true);
    press(5);
    EXPECT_EQ(script.nextActions(1), Texts{"/live/mute i5 i9 i1"}) << "mute held";
    button(24, false);
    button(25, true);
    press(0); // column 4
    EXPECT_EQ(script.nextActions(1), Texts{"/live/solo i5 i12 i1"}) << "solo held";
    button(25, false);
    // While the page is current the wheel nudges the followed track (11) by 0.05.
    wheel(1);
    EXPECT_EQ(script.nextActions(1), Texts{"/live/volume i5 i11 f0.55"});
}

TEST_F(LiveOnTheVOZ2Test, TheTransportAndSelectedTrackLedsFollowLiveInTheKeyboardsLedBytes) {
    ASSERT_NO_FATAL_FAILURE(link());
    script.reportSession(4, 1);
    script.send((Packet("/live/play") << 2).message());
    ASSERT_TRUE(ticksUntil([&] { return deviceLed(29) == 126; })) << "LED 29 lit while Live plays";
    EXPECT_EQ(deviceLed(31), 124);
    script.send((Packet("/live/play") << 1).message());
    ASSERT_TRUE(ticksUntil([&] { return deviceLed(29) == 124; }));
    EXPECT_EQ(deviceLed(31), 126);

    // The master selected: the mute and solo LEDs off.
    script.select(0, kWireMaster);
    ASSERT_TRUE(ticksUntil([&] { return deviceLed(0) == kOff && deviceLed(1) == kOff; }));
    // Track 2 soloed and track 1 selected: LED 0 shows the selected track bright in white, in colour 4 once it is
    // muted itself.
    script.send((Packet("/live/solo") << 0 << 2 << 1).message());
    script.select(1);
    ASSERT_TRUE(ticksUntil([&] { return deviceLed(0) == ledByte(2, 31); })) << int(deviceLed(0));
    EXPECT_EQ(deviceLed(1), ledByte(0, 11)) << "the selected track is not soloed";
    script.send((Packet("/live/mute") << 0 << 1 << 1).message());
    ASSERT_TRUE(ticksUntil([&] { return deviceLed(0) == ledByte(2, 4); })) << int(deviceLed(0));
}

TEST_F(LiveOnTheVOZ2Test, TheScriptsShutdownShowsTheMidiControlPageAndTakesTheLiveLedsAndTheMixerAway) {
    ASSERT_NO_FATAL_FAILURE(linkAndShowMixer(10, 2, 3));
    script.send((Packet("/live/play") << 2).message());
    script.send((Packet("/live/loop") << 1).message());
    ASSERT_TRUE(ticksUntil([&] { return deviceLed(29) == kWhiteBright && deviceLed(24) == kWhiteBright; }));

    script.send(oscMessage("/script/shutdown"));
    ASSERT_TRUE(ticksUntil([&] { return liveClient() == 0; }));
    // The client goes on the client table's worker, and its mixer page with it.
    server.waitForBackgroundWork();
    EXPECT_FALSE(pages().hasPage(kPageLiveMixer));
    EXPECT_EQ(pages().currentPageId(), kPageMidiControl);
    EXPECT_EQ(lastPageMode(), (std::vector<uint8_t>{0xA0, 0x93, 0x00}));
    ASSERT_TRUE(tick());
    for (const uint32_t led : live::PDS2LiveCallback::kLiveLeds)
        EXPECT_EQ(deviceLed(led), kOff) << "LED " << led;
    for (uint32_t column = 0; column < 8; ++column)
        EXPECT_EQ(deviceLed(2 + column), kOff) << "the mixer's column " << column << " went with it";

    press(32);
    for (int round = 0; round < 3; ++round)
        ASSERT_TRUE(tick());
    EXPECT_EQ(pages().currentPageId(), kPageMidiControl) << "button 32 has no page to show";
    EXPECT_FALSE(pages().onPageButton(32, true));
    EXPECT_TRUE(script.actions().empty());
}

// Key, knob and wheel events through the controller (each entry to its delivery thread) while another thread runs
// the service tick, which updates the current mixer page and sets the callback's LEDs. Each round waits until both
// delivery threads have handled it (their queues drop what does not fit). Run under ThreadSanitizer as well.
TEST_F(LiveOnTheVOZ2Test, KeyEventsAndServiceTicksRunTogether) {
    // 30 tracks, 2 returns and the master: five banks. The followed track 0 has the volume 0.2.
    ASSERT_NO_FATAL_FAILURE(linkAndShowMixer(30, 2, 0, {{0, 0.2f}}));
    const ServiceTicks service(*this);
    uint32_t bank = 0;
    bool pan = false;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const bool left = round % 3 == 0;
        press(left ? 23 : 21);
        bank = left ? (bank == 0 ? 0 : bank - 1) : std::min(bank + 1, 4u);
        press(uint32_t(round % 8));
        knob(uint32_t(round % 8), 0.02f);
        const bool up = round % 2 == 0;
        wheel(up ? 1 : -1);
        // The wheel nudges track 0 by 0.01: its message comes after the knob's on the Live client's thread.
        const std::string nudged = pan ? (up ? "/live/pan i5 i0 f0.08" : "/live/pan i5 i0 f-0.08")
                                       : (up ? "/live/volume i5 i0 f0.25" : "/live/volume i5 i0 f0.15");
        Texts seen;
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] {
                for (std::string& text : script.actions())
                    seen.push_back(std::move(text));
                return std::find(seen.begin(), seen.end(), nudged) != seen.end() && mixer() != nullptr &&
                       mixer()->currentBank() == bank;
            },
            20s))
            << nudged << ", bank " << bank << "; seen " << ::testing::PrintToString(seen);
        if (round % 50 == 49) {
            pan = !pan;
            button(15, true);
            press(pan ? 45 : 46);
            ASSERT_TRUE(TestSupport::waitUntil(
                [&] { return mixer()->currentFocus() == (pan ? kMixerFocusPan : kMixerFocusVolume); }, 20s));
            button(15, false);
        }
    }
    EXPECT_EQ(pages().currentPageId(), kPageLiveMixer);
}

// The script goes away while the keys and the service tick keep running: the client, its callback and its page go on
// the client table's worker while the service thread may be inside the page's update.
TEST_F(LiveOnTheVOZ2Test, TheScriptsShutdownWhileKeysAndTicksRun) {
    for (int session = 0; session < 4; ++session) {
        SCOPED_TRACE(session);
        ASSERT_NO_FATAL_FAILURE(linkAndShowMixer(20, 2, 0));
        std::atomic<bool> done{false};
        std::optional<ServiceTicks> service(std::in_place, *this);
        std::thread keys([&] {
            for (int round = 0; !done.load(); ++round) {
                knob(uint32_t(round % 8), 0.01f);
                press(uint32_t(round % 8));
            }
        });
        script.send(oscMessage("/script/shutdown"));
        EXPECT_TRUE(TestSupport::waitUntil([&] { return liveClient() == 0; }, 20s));
        // The client, its callback and its page go on the table's worker, or on the thread of a key event that
        // still held the client when the worker let it go.
        server.waitForBackgroundWork();
        EXPECT_TRUE(TestSupport::waitUntil([&] { return !pages().hasPage(kPageLiveMixer); }, 20s));
        done = true;
        keys.join();
        service.reset();
        EXPECT_EQ(pages().currentPageId(), kPageMidiControl);
        ASSERT_TRUE(tick());
        for (const uint32_t led : live::PDS2LiveCallback::kLiveLeds)
            EXPECT_EQ(deviceLed(led), kOff) << "LED " << led << " lit again after the callback turned it off";
        static_cast<void>(script.actions());
    }
}

// --- groove box MK3 ---

class LiveOnTheMK3Test : public LiveLinkTest<AgentControllerFixture, live::pages::MixerBRK3> {
protected:
    ~LiveOnTheMK3Test() override {
        if (grooveBox == nullptr)
            return;
        if (grooveBox->isDevicePresent())
            grooveBox->onDeviceRemoved();
        server.removeClientsOfDevice(grooveBox.get());
        server.waitForBackgroundWork();
        grooveBox->setClientManager(nullptr);
    }

    void SetUp() override {
        ASSERT_TRUE(script.isBound());
        BrakkaMK3::Parts parts;
        parts.device = std::make_shared<QHL2::BrakkaMK3::Device>();
        parts.device->bulkDisplay().setWait([](std::chrono::milliseconds) {}); // no bulk interface to wait for
        parts.timerFactory = AgentControllerFixture::tick.factory();
        parts.dawServers = [this](IControllerHandle& handle) {
            DawServerList servers;
            auto made = std::make_unique<LiveServer>(handle, script.ports());
            liveServer = made.get();
            servers.push_back(std::move(made));
            return servers;
        };
        grooveBox = std::make_shared<TestedGrooveBox>(std::move(parts));
        grooveBox->setClientManager(&server);
        controller = grooveBox;
        grooveBox->createInternalClients(grooveBox);
        ASSERT_NO_FATAL_FAILURE(plugAndStart());
        ASSERT_TRUE(liveServer->isReceiving());
    }

    // The link, the Live client in focus with its mixer page, the session and Live's selection of `selected`.
    void linkAndFocus(int32_t tracks, int32_t returns, int32_t selected = 0) {
        script.send(oscMessage("/script/pong"));
        ASSERT_TRUE(ticksUntil([&] { return liveClient() != 0; })) << "no Live client";
        ASSERT_TRUE(grooveBox->hardwarePageManager().hasPage(kPageLiveMixer));
        grooveBox->changeFocus(liveClient(), true);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return pages().currentPageId() == kPageLiveMixer; }, 20s))
            << "the Live client in focus shows its mixer";
        ASSERT_NO_FATAL_FAILURE(this->reportSessionAndSelect(tracks, returns, selected));
        static_cast<void>(script.actions());
    }

    QHL2::SERVER::ControllerBase& controllerUnderTest() override { return *grooveBox; }
    std::shared_ptr<HardwarePage> currentPage() override { return pages().currentPage(); }
    brakka::mk3::HardwarePageManagerBRK3<BrakkaMK3>& pages() { return grooveBox->hardwarePageManager(); }
    void pad(uint32_t index, uint32_t kind) {
        QHL2::Message message = padMessage({{index, kind}});
        grooveBox->handlePads(message);
    }
};

TEST_F(LiveOnTheMK3Test, TheColumnButtonsSelectTracksAndShiftWithPadTwelveUndoes) {
    ASSERT_NO_FATAL_FAILURE(linkAndFocus(17, 2));
    press(70);
    EXPECT_EQ(script.nextActions(2), (Texts{"/live/track/view i6", "/live/midi_arm_exclusive"}));
    press(7);
    EXPECT_EQ(script.nextActions(2), (Texts{"/live/track/view i7", "/live/midi_arm_exclusive"}));
    press(50); // bank right
    ASSERT_TRUE(TestSupport::waitUntil([&] { return mixer()->currentBank() == 1; }, 20s));
    press(70);
    EXPECT_EQ(script.nextActions(2), (Texts{"/live/track/view i14", "/live/midi_arm_exclusive"}));

    // Button 41 and pad 12 without SHIFT send nothing: the stop after them is all that arrives.
    press(41);
    pad(12, 1);
    pad(12, 3);
    press(47);
    EXPECT_EQ(script.nextActions(1), Texts{"/live/stop"});
    button(6, true);
    pad(12, 1);
    pad(12, 3);
    EXPECT_EQ(script.nextActions(1), Texts{"/live/undo"});
    press(41);
    EXPECT_EQ(script.nextActions(1), Texts{"/live/loop i1"});
    button(6, false);
}

TEST_F(LiveOnTheMK3Test, TheMixersColumnLedsReachTheGrooveBoxsLedBytes) {
    // 10 tracks, 2 returns and the master; Live selects track 9, so bank 1 shows joined tracks 8 to 12.
    ASSERT_NO_FATAL_FAILURE(linkAndFocus(10, 2, 9));
    ASSERT_EQ(mixer()->currentBank(), 1u);
    ASSERT_TRUE(tick());
    const uint8_t columns[] = {kWhiteDim, kWhiteBright, kWhiteDim, kWhiteDim, kWhiteDim, kOff, kOff, kOff};
    for (uint32_t column = 0; column < 8; ++column)
        EXPECT_EQ(deviceLed(12 + column), columns[column]) << "column " << column;
    EXPECT_EQ(deviceLed(57), kWhiteDim) << "mute available";
    EXPECT_EQ(deviceLed(56), kWhiteDim) << "solo available";

    // Track 9 muted and the mute button held: the muted track's column bright, the master's (column 4) off.
    script.send((Packet("/live/mute") << 0 << 9 << 1).message());
    button(37, true);
    ASSERT_TRUE(ticksUntil([&] { return deviceLed(13) == kWhiteBright && deviceLed(57) == kWhiteBright; }));
    EXPECT_EQ(deviceLed(12), kWhiteDim);
    EXPECT_EQ(deviceLed(16), kOff) << "the master cannot be muted";
    button(37, false);
}

TEST_F(LiveOnTheMK3Test, WithTheFocusMovedAwayTheMixerIsNoLongerUpdated) {
    ASSERT_NO_FATAL_FAILURE(linkAndFocus(17, 2, 3));
    const std::weak_ptr<live::pages::MixerBRK3> page = mixer();
    // Another application takes the focus.
    auto application = std::make_shared<Application>(QHL2::makeFourCC('O', 'v', 'B', '2'), 1, "Groove box software");
    grooveBox->addInternalClient(grooveBox, application, 0);
    const uint64_t software = server.findClient(grooveBox.get(), [](const QHL2::SERVER::ClientProperties& properties) {
        return properties.name == "Groove box software";
    });
    ASSERT_NE(software, 0u);
    grooveBox->changeFocus(software, true);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return pages().currentPageId() != kPageLiveMixer; }, 20s));
    EXPECT_FALSE(pages().updateThread().isRunning());

    // Live selects a track in bank 2: a page that is still updated would follow it.
    script.select(17);
    for (int round = 0; round < 60; ++round)
        ASSERT_TRUE(tick());
    const std::shared_ptr<live::pages::MixerBRK3> kept = page.lock();
    ASSERT_NE(kept, nullptr) << "the page stays registered";
    EXPECT_EQ(kept->currentBank(), 0u);
    EXPECT_EQ(kept->currentFocusedTrack(), 3u);
}

} // namespace
} // namespace OV::dawcontrol::hw::testing::live_link
