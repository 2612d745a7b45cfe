// The V-OZ2 linked with Cubase end to end: the S-series remote plug-in runs on the remote host in process, and what
// it writes reaches the keyboard's DAW port; the keyboard's Cubase server creates the Cubase client on activation,
// the transport LEDs and the mixer page follow the plug-in's values, the keyboard's buttons answer with the control
// changes the plug-in's elements are bound to, and deactivation removes the client and shows the MIDI-control page.
// The S-MK1 with the plug-in's frames on its own MIDI interface: the client comes and goes, and its LEDs follow.

#include "AgentControllerFixture.h"
#include "KeyboardControllerFixture.h"

#include "OV/TestSupport/GoldenPngSupport.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/cubase/CubaseClient.h"
#include "OV/dawcontrol/cubase/CubaseServer.h"
#include "OV/dawcontrol/hw/DormantDawServer.h"

#include "remotehost/RecordingHost.h"
#include "remotehost/RemoteSession.h"
#include "remotehost/Transcript.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/SERVER/IPCServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace OV::dawcontrol::hw::testing {
namespace {

using namespace std::chrono_literals;
using ControlChange = std::array<uint8_t, 3>;

// Up to 20 s for the condition (the Cubase client's messages arrive on its delivery thread).
template <class Condition> bool withinDeadline(Condition condition) {
    return TestSupport::waitUntil(condition, 20s);
}

// The plug-in on its host up to a bound surface, with its output relayed into a port.
const char kSurfaceScript[] = R"(port "Plenara Dirix DAW - 1" in
port "Plenara Dirix DAW - 1" out
detector
detect
surface
)";

class CubaseLinkTest : public KeyboardControllerFixture {
protected:
    ~CubaseLinkTest() override {
        session.shutDown();
        if (keyboard != nullptr) {
            if (keyboard->isDevicePresent())
                keyboard->onDeviceRemoved();
            server.removeClientsOfDevice(keyboard.get());
            keyboard->setClientManager(nullptr);
            keyboard.reset();
        }
    }

    void SetUp() override {
        dawServerMaker = [this](IControllerHandle& handle) {
            DirixS_MK2::DawServers servers = dormantDawServers(handle);
            auto made = std::make_unique<cubase::CubaseServer>(handle);
            cubaseServer = made.get();
            servers.cubase = std::move(made);
            return servers;
        };
        ASSERT_NO_FATAL_FAILURE(startOnClientTable(server));

        ASSERT_TRUE(session.loadModule(OV_S_SERIES_MODULE)) << session.error();
        ASSERT_TRUE(session.runScript(std::string(kSurfaceScript))) << session.error();
        ASSERT_NE(session.surfaceHost(), nullptr);
        session.surfaceHost()->setOutput([this](const uint8_t* bytes, size_t count) {
            dawPort().receive(std::vector<uint8_t>(bytes, bytes + count));
        });
    }

    NamedPort& dawPort() { return dynamic_cast<NamedPort&>(*keyboard->dawMidiDevice()); }
    void run(const std::string& script) { ASSERT_TRUE(session.runScript(script)) << session.error(); }
    uint64_t cubaseClient() {
        return server.findClient(keyboard.get(), [](const QHL2::SERVER::ClientProperties& properties) {
            return properties.owner == cubase::CubaseClient::kAppId;
        });
    }
    std::vector<ControlChange> controlChanges() {
        std::vector<ControlChange> changes;
        for (const auto& packet : dawPort().sent())
            if (packet.size() == 5 && (packet[2] & 0xF0) == 0xB0)
                changes.push_back({packet[2], packet[3], packet[4]});
        return changes;
    }
    // The binding of each declared element as the host's transcript has it: status B0, channel 16, the number.
    std::map<std::string, ControlChange> declaredBindings() const {
        std::map<std::string, ControlChange> bindings;
        const std::regex declared(R"re(declareElement "([^"]+)" B0 15 (\d+) .*)re");
        for (const std::string& line : transcript.lines()) {
            std::smatch match;
            if (std::regex_match(line, match, declared))
                bindings[match[1]] = {0xBF, uint8_t(std::stoi(match[2])), 127};
        }
        return bindings;
    }
    void pressButton(uint32_t button) {
        QHL2::Message press = eventMessage(QHL2::Codes::ButtonEvents, {{button, 1}, {button, 0}});
        keyboard->handleButtons(press);
    }

    // Shift + the button; with shift still held, LED 12 is on in pan mode, LED 11 in volume mode.
    void switchMode(uint32_t button, bool toPan) {
        QHL2::Message shift = eventMessage(QHL2::Codes::ButtonEvents, {{15, 1}});
        keyboard->handleButtons(shift);
        pressButton(button);
        EXPECT_TRUE(withinDeadline([&] { return tick() && keyboard->layerValue(toPan ? 12 : 11, 0) != 0; })) << button;
        QHL2::Message shiftUp = eventMessage(QHL2::Codes::ButtonEvents, {{15, 0}});
        keyboard->handleButtons(shiftUp);
    }
    // Both screens against their goldens (name-left.png, name-right.png) once the page has settled: the meters
    // reach their levels over a few ticks, and the screens count as settled when, after a quiet second, further ticks
    // change neither of them.
    void expectScreens(const std::string& name) {
        std::array<UIA::Picture, 2> frames;
        std::array<std::vector<uint32_t>, 2> previous;
        for (int attempt = 0; attempt < 10; ++attempt) {
            for (int round = 0; round < 30; ++round)
                ASSERT_TRUE(tick());
            std::size_t seen = displays.handed().size();
            while (displays.waitForHanded(seen + 1, 1s))
                seen = displays.handed().size();
            bool same = true;
            for (unsigned display = 0; display < 2; ++display) {
                displays.copyFrame(display, frames[display]);
                std::vector<uint32_t> pixels(frames[display].pixels(), frames[display].pixels() + 480 * 272);
                same = same && pixels == previous[display];
                previous[display] = std::move(pixels);
            }
            if (same)
                break;
        }
        EXPECT_EQ(displays.brokenFrames(), 0u);
        for (unsigned display = 0; display < 2; ++display)
            QWL::Testing::expectGoldenPng(frames[display], name + (display == 0 ? "-left.png" : "-right.png"));
    }

    QHL2::SERVER::IPCServer server{nullptr};
    RemoteHost::Transcript transcript;
    RemoteHost::RemoteSession session{transcript, nullptr};
    cubase::CubaseServer* cubaseServer = nullptr;
};

TEST_F(CubaseLinkTest, ActivationCreatesTheClientAndThePlayLedFollowsCubase) {
    EXPECT_EQ(cubaseClient(), 0u);
    run("activate\nidle\n");
    ASSERT_NE(cubaseClient(), 0u) << "the plug-in's start message made the Cubase client";
    EXPECT_EQ(cubaseServer->clientId(), cubaseClient());
    EXPECT_TRUE(keyboard->hardwarePageManager().hasPage(kPageCubaseMixer));
    run("activate\nidle\n");
    EXPECT_EQ(cubaseClient(), cubaseServer->clientId()) << "a second activation keeps the one client";

    run("value \"Play LED\" 1\n");
    ASSERT_TRUE(tick());
    EXPECT_EQ(keyboard->layerValue(29, 0), ledByte(2, 31)) << "LED 29 lit";
    run("value \"Play LED\" 0\n");
    ASSERT_TRUE(tick());
    EXPECT_EQ(keyboard->layerValue(29, 0), ledByte(0, 31));

    run("deactivate\n");
    EXPECT_TRUE(withinDeadline([&] { return cubaseClient() == 0; })) << "the stop message removed the client";
    // The client goes once its delivery thread lets go of it.
    EXPECT_TRUE(withinDeadline([&] { return !keyboard->hardwarePageManager().hasPage(kPageCubaseMixer); }));
    EXPECT_EQ(keyboard->hardwarePageManager().currentPageId(), kPageMidiControl);
    EXPECT_EQ(keyboard->layerValue(29, 0), 0) << "its LEDs went off";
}

TEST_F(CubaseLinkTest, TheTransportButtonsSendTheBindingsOfThePluginsElements) {
    run("activate\nidle\n");
    ASSERT_NE(cubaseClient(), 0u);
    const std::map<std::string, ControlChange> bound = declaredBindings();
    ASSERT_TRUE(bound.contains("Play") && bound.contains("Stop") && bound.contains("Record") &&
                bound.contains("Shift"));
    const std::pair<uint32_t, std::vector<ControlChange>> cases[] = {
        {12, {bound.at("Play")}},
        {16, {bound.at("Stop")}},
        {17, {bound.at("Record")}},
        {19, {bound.at("Shift"), bound.at("Stop"), bound.at("Shift")}},
    };
    for (const auto& [button, expected] : cases) {
        dawPort().clearSent();
        pressButton(button);
        EXPECT_TRUE(withinDeadline([&, &expected = expected] { return controlChanges().size() >= expected.size(); }))
            << button;
        EXPECT_EQ(controlChanges(), expected) << "button " << button;
    }
}

TEST_F(CubaseLinkTest, TheMixerValuesFillTheCubaseMixerPage) {
    run("activate\nidle\n");
    ASSERT_NE(cubaseClient(), 0u);
    const char* names[] = {"Kick", "Snare", "Bass", "Lead Vocal", "Pad Strings"};
    const char* volumes[] = {"0.00", "-3.50", "-12.0", "-oo", "Off"};
    const int faders[] = {100, 90, 70, 0, 40};
    const int pans[] = {64, 20, 100, 64, 127};
    const int meters[] = {4400, 3800, 3000, 2000, 4800};
    std::string script;
    for (int k = 0; k < 5; ++k) {
        const std::string channel = std::to_string(k);
        script += "display \"Select LED " + channel + "\" \"" + names[k] + "\"\n";
        script += "value \"Select LED " + channel + "\" " + (k == 2 ? "1" : "0") + "\n";
        script += "text mixer " + std::to_string(896 + 128 * k) + " \"" + names[k] + "\"\n";
        script += "display \"Track Volume " + channel + "\" \"" + volumes[k] + "\"\n";
        script += "value \"Track Volume " + channel + "\" " + std::to_string(faders[k]) + "\n";
        script += "value \"Track Pan " + channel + "\" " + std::to_string(pans[k]) + "\n";
        script += "value \"Track Meter Left " + channel + "\" " + std::to_string(meters[k]) + "\n";
        script += "value \"Track Meter Right " + channel + "\" " + std::to_string(meters[k] - 300) + "\n";
    }
    script += "value \"Mute LED 1\" 1\nvalue \"Solo LED 4\" 1\n";
    run(script);
    pressButton(32);
    ASSERT_TRUE(withinDeadline([&] { return keyboard->hardwarePageManager().currentPageId() == kPageCubaseMixer; }));
    // Shift + 45: the knobs turn pan, and the strips show the pan positions; shift + 46 back to the volumes.
    switchMode(45, true);
    expectScreens("voz2-cubase-mixer-pan");
    switchMode(46, false);
    expectScreens("voz2-cubase-mixer");
}

// The S-MK1's Cubase server reads the frames that reach the keyboard's MIDI interface.
class CubaseOnTheSMK1Test : public AgentControllerFixture {
protected:
    ~CubaseOnTheSMK1Test() override {
        if (keyboard != nullptr) {
            if (keyboard->isDevicePresent())
                keyboard->onDeviceRemoved();
            server.removeClientsOfDevice(keyboard.get());
        }
    }
    void SetUp() override {
        DirixS_MK1::Parts parts;
        parts.device = QHL2::Plenara::DirixMK1::makeAgentDevice();
        parts.timerFactory = tick.factory();
        parts.dawServers = [](IControllerHandle& handle) {
            DawServerList servers;
            servers.push_back(std::make_unique<cubase::CubaseServer>(handle));
            return servers;
        };
        keyboard = std::make_shared<DirixS_MK1>(std::move(parts));
        keyboard->setClientManager(&server);
        keyboard->createInternalClients(keyboard); // as the device manager does: the controller knows its share
        controller = keyboard;
        plugAndStart();
    }
    void fromDaw(uint16_t command, uint32_t value) {
        std::vector<uint8_t> bytes = {
            0xF0, 0x00, 0x4F, 0x56, 'c', 'u', 'b', 'a', uint8_t(command), uint8_t(command >> 8)};
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(value >> shift));
        bytes.push_back(0xF7);
        keyboard->onMIDIInput(QHL2::SERVER::MIDIDevice::kSecondPort, 0, bytes.data(), uint32_t(bytes.size()), 0);
    }
    uint64_t cubaseClient() {
        return server.findClient(keyboard.get(), [](const QHL2::SERVER::ClientProperties& properties) {
            return properties.owner == cubase::CubaseClient::kAppId;
        });
    }
    int dawLevel(int led) {
        const auto entry = keyboard->ledLayers().entry(0, led);
        return entry ? int(entry->value) : -1;
    }

    QHL2::SERVER::IPCServer server{nullptr};
};

TEST_F(CubaseOnTheSMK1Test, ThePluginsClientComesAndGoesAndItsLedsFollowCubase) {
    constexpr int kDim = 128;    // level 0
    constexpr int kBright = 228; // level 2
    fromDaw(0, 0);
    ASSERT_NE(cubaseClient(), 0u) << "command 0 made the Cubase client";
    fromDaw(3, 1);
    fromDaw(4, 1);
    ASSERT_TRUE(tick());
    EXPECT_EQ(dawLevel(6), kBright) << "play";
    EXPECT_EQ(dawLevel(7), kBright) << "record";
    EXPECT_EQ(dawLevel(8), kDim) << "stop";
    QHL2::Message hold = eventMessage(QHL2::Codes::ButtonEvents, {{15, 1}});
    keyboard->handleButtons(hold);
    ASSERT_TRUE(tick());
    EXPECT_EQ(dawLevel(16), kBright) << "button 15 held";

    fromDaw(1, 0);
    EXPECT_TRUE(withinDeadline([&] { return cubaseClient() == 0 && dawLevel(6) == kDim && dawLevel(16) == 0; }))
        << "the client went: play and record dark, the navigation LED off";
    EXPECT_EQ(dawLevel(7), kDim);
}

} // namespace
} // namespace OV::dawcontrol::hw::testing
