// Real model controllers used from every thread the service runs them on at once: a simulated unit's input
// reports decoded into events and pad frames on the device's read thread, while client threads take and give up
// the focus, switch modes, change the pad settings, set LEDs and send MIDI, an update thread flushes the LEDs, the
// unit leaves and arrives again, and clients come and go. Built into its own program under ThreadSanitizer; the
// leveled locks stop the process on a lock-order violation.

#include "OV/GP/Registry.h"
#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/SERVER/IPCServer.h"
#include "OV/QHL2/SERVER/ModelFactory.h"
#include "OV/QHL2/Timestamp.h"
#include "OV/TestSupport/Devices/DeviceTestSupport.h"
#include "OV/TestSupport/Devices/ModelTestSupport.h"
#include "OV/TestSupport/RoundThreads.h"
#include "ServerTestSupport.h"
#include "catalogue/ModelCatalogue.h"
#include "focus/FocusControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace OV::QHL2::SERVER {
namespace {

using Testing::request;

constexpr auto kRunTime = std::chrono::milliseconds(600);

// The reports of a simulated Brakka MK2: its control report 0x01 (buttons in bytes 1-6, eight knobs as
// little-endian words from byte 9) and its pad report 0x20 (32 words: pad number in the top four bits, the 12-bit
// reading below).
class GrooveBoxInput {
public:
    GrooveBoxInput() { m_control[0] = 0x01; }

    std::vector<uint8_t> controls(uint32_t step) {
        // Button 2 and a knob move every step; every 64th step shift+8 (buttons 39 and 8) switches the mode.
        m_control[1] ^= 0x04;
        const bool switching = step % 64 == 0;
        m_control[5] = switching ? uint8_t(m_control[5] | 0x80) : uint8_t(m_control[5] & ~0x80);
        m_control[2] = switching ? uint8_t(m_control[2] | 0x01) : uint8_t(m_control[2] & ~0x01);
        const uint16_t knob = uint16_t((step * 7) % 1000);
        m_control[9 + 2 * (step % 8)] = uint8_t(knob);
        m_control[10 + 2 * (step % 8)] = uint8_t(knob >> 8);
        return m_control;
    }
    // Pad 12 struck and released over a few reports, the others at rest.
    std::vector<uint8_t> pads(uint32_t step) const {
        std::vector<uint8_t> report(65, 0);
        report[0] = 0x20;
        const uint32_t phase = step % 24;
        const uint16_t level = phase < 6 ? uint16_t(600 * (phase + 1)) : 0;
        for (uint32_t word = 0; word < 32; ++word) {
            const uint32_t pad = word % 16;
            const uint16_t value = uint16_t(pad << 12 | (pad == 12 ? level : 0));
            report[1 + 2 * word] = uint8_t(value);
            report[2 + 2 * word] = uint8_t(value >> 8);
        }
        return report;
    }

private:
    std::vector<uint8_t> m_control = std::vector<uint8_t>(25, 0);
};

class ControllerThreadSafetyTest : public QHL2::Testing::SimulatedBusFixture {
protected:
    ControllerThreadSafetyTest() { GP::setRegistryRoot("Controller Settings"); }
    ~ControllerThreadSafetyTest() override {
        GP::shutdownRegistry();
        for (const ModelEntry& model : modelCatalogue()) {
            lockForAppFlag(model).store(false);
        }
    }

    // A controller bound as the device class binds it: callbacks, client table, in-service clients. Like the
    // device class, the fixture keeps it until the client table and its in-service clients are gone.
    std::shared_ptr<ControllerBase> bind(const char* className) {
        std::shared_ptr<ControllerBase> controller = makeModelController(className);
        if (controller) {
            controller->connectDeviceCallbacks();
            controller->setClientManager(&m_server);
            controller->createInternalClients(controller);
            m_controllers.push_back(controller);
        }
        return controller;
    }

    IPCServer::EntryPointer addClient(const std::shared_ptr<ControllerBase>& controller, uint32_t type,
                                      const char* name) {
        ClientProperties properties;
        properties.owner = makeFourCC('A', 'p', 'p', '1');
        properties.type = type;
        properties.transport = 1;
        properties.name = name;
        auto connection = std::make_shared<Testing::RecordingConnection>(name);
        m_connections.push_back(connection);
        m_server.addInternalClient(controller, properties, connection);
        return m_server.clients().back();
    }

    // How many messages with the code the recorded clients received.
    size_t received(uint32_t code) const {
        size_t count = 0;
        for (const auto& connection : m_connections) {
            for (const uint32_t sent : connection->sentCodes()) {
                count += sent == code ? 1 : 0;
            }
        }
        return count;
    }

    // The load of a running service on one controller, with the unit's input from unitInput: an application takes
    // and gives up the focus and switches modes; a MIDI application changes the pad settings, sets LEDs and sends
    // MIDI; the input is reset; an update thread flushes the LEDs; the unit leaves and arrives; applications come
    // and go. Afterwards the controller still answers and its focus client is one of its clients (or none), and,
    // unless the unit's own input moves the focus to an in-service client (eventsReachApplications false), control
    // events reached the applications.
    void runUnderLoad(const std::shared_ptr<ControllerBase>& model, const std::string& path,
                      const std::function<void(uint32_t)>& unitInput,
                      const std::function<void(uint32_t, const IPCServer::EntryPointer&)>& modelRequests = {},
                      bool eventsReachApplications = true) {
        ASSERT_TRUE(model->onDeviceAdded(path));
        const IPCServer::EntryPointer app = addClient(model, kClientPrimary, "app");
        const IPCServer::EntryPointer midi = addClient(model, kClientMidi, "midi");
        std::atomic<bool> present{true};
        runTogether({
            [&](uint32_t step) {
                unitInput(step);
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            },
            [&](uint32_t step) {
                Message take = request(Codes::ClientMode, {kFocusRequestUser});
                m_server.handleClientMessage(0, take, app);
                Message mode = request(Codes::DeviceMode, {0, step % 2 ? kModeMIDI : kModeApp});
                m_server.handleClientMessage(0, mode, app);
                Message release = request(makeCode('C', '-'));
                m_server.handleClientMessage(0, release, app);
            },
            [&](uint32_t step) {
                Message sensitivity = request(Codes::SetValueU, {makeFourCC('P', 'a', 'd', 'S'), step % 1001});
                m_server.handleClientMessage(0, sensitivity, midi);
                Message curve = request(Codes::SetValueU, {makeFourCC('P', 'a', 'd', 'V'), step % 7});
                m_server.handleClientMessage(0, curve, midi);
                Message threshold = request(Codes::SetValueU, {makeFourCC('H', 'i', 't', '0'), 200 + step % 300});
                m_server.handleClientMessage(0, threshold, midi);
                Message read = request(Codes::GetValueU, {makeFourCC('P', 'a', 'd', 'S')});
                m_server.handleClientMessage(0, read, midi);
                if (step % 16 == 0) {
                    model->resetInputState();
                }
            },
            [&](uint32_t step) {
                Message leds = request(Codes::LEDUpdate, {2, step % 2 ? 0x7F7F7F7Fu : 0u});
                m_server.handleClientMessage(0, leds, midi);
                const std::vector<uint32_t> notes{0x00403090u | (step % 16), 0x00003080u};
                Message notesOut = Message::newMidiWords(Timestamp::now(), 1, 0, notes);
                m_server.handleClientMessage(0, notesOut, midi);
            },
            [&](uint32_t step) {
                if (Interfaces::LEDs* leds = model->getLEDs()) {
                    leds->setLED(step % 50, uint8_t(step));
                    leds->flush(step % 8 == 0);
                }
            },
            [&](uint32_t step) {
                if (step % 2 == 0) {
                    model->onDeviceRemoved();
                    present = false;
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                } else {
                    present = model->onDeviceAdded(path);
                    std::this_thread::sleep_for(std::chrono::milliseconds(60));
                }
            },
            [&](uint32_t) {
                const IPCServer::EntryPointer passing = addClient(model, kClientPrimary, "passing");
                Message take = request(Codes::ClientMode, {kFocusRequestUser});
                m_server.handleClientMessage(0, take, passing);
                m_server.removeClient(passing);
            },
            [&](uint32_t step) {
                if (modelRequests) {
                    modelRequests(step, app);
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            },
        });

        // The unit arrives once more and the controller answers.
        if (!present) {
            ASSERT_TRUE(model->onDeviceAdded(path));
        }
        Message read = request(Codes::GetValueU, {makeFourCC('@', 'C', 'l', 'n')});
        EXPECT_TRUE(m_server.handleClientMessage(0, read, midi));
        const uint64_t focus = model->focusControl().focusClient();
        bool known = focus == 0;
        for (const IPCServer::EntryPointer& entry : m_server.clients()) {
            known = known || entry->clientId == focus;
        }
        EXPECT_TRUE(known);
        if (eventsReachApplications) {
            // On a loaded machine the unit can be away, or the focus with a passing client, for the whole run. Then
            // the application takes the focus once more and the unit's input goes on until an event reaches it.
            if (received(Codes::ButtonEvents) == 0) {
                Message take = request(Codes::ClientMode, {kFocusRequestUser});
                m_server.handleClientMessage(0, take, app);
                Message mode = request(Codes::DeviceMode, {0, kModeApp});
                m_server.handleClientMessage(0, mode, app);
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                for (uint32_t step = 1;
                     received(Codes::ButtonEvents) == 0 && std::chrono::steady_clock::now() < deadline; ++step) {
                    unitInput(step);
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            }
            EXPECT_GT(received(Codes::ButtonEvents), 0u) << "no control event was handed on";
        }
        model->onDeviceRemoved();
    }

    // Runs every body on its own thread for the run time and until each has run a few rounds beside the others.
    static void runTogether(const std::vector<std::function<void(uint32_t)>>& bodies) {
        OV::TestSupport::RoundThreads threads;
        for (const auto& body : bodies) {
            threads.start([&body](uint64_t step) { body(static_cast<uint32_t>(step)); });
        }
        std::this_thread::sleep_for(kRunTime);
        EXPECT_TRUE(threads.waitForRounds(4)) << "a thread never had its turn";
    }

    Testing::ServerEnvironment m_environment;
    std::vector<std::shared_ptr<ControllerBase>> m_controllers;
    std::vector<std::shared_ptr<Testing::RecordingConnection>> m_connections;
    std::shared_ptr<Testing::TestDeviceManager> m_devices = std::make_shared<Testing::TestDeviceManager>();
    IPCServer m_server{m_devices};
};

QHL2::Testing::SimulatedDeviceDescription grooveBoxDevice() {
    auto description = QHL2::Testing::hidDevice("MK2TSAN");
    description.productId = DeviceIds::Product::kBrakkaMK2;
    description.product = "Brakka MK2";
    // Input reports 0x01 (63 data bytes) and 0x20 (64), output report 0x80 (63), feature report 0xD0 (32).
    description.reportDescriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x01, 0x75, 0x08, 0x95,
                                    0x3F, 0x81, 0x02, 0x85, 0x80, 0x95, 0x3F, 0x91, 0x02, 0x85, 0xD0, 0x95,
                                    0x20, 0xB1, 0x02, 0x85, 0x20, 0x95, 0x40, 0x81, 0x02, 0xC0};
    return description;
}

TEST_F(ControllerThreadSafetyTest, AGrooveBoxOnHIDDecodesWhileClientsTheUnitAndItsPadSettingsChange) {
    auto device = plug(grooveBoxDevice());
    std::shared_ptr<ControllerBase> mk2 = bind("BrakkaMK2");
    ASSERT_NE(mk2, nullptr);
    GrooveBoxInput input;
    // The unit's input, through the simulated bus and the HID read thread.
    runUnderLoad(mk2, device->description().path, [&](uint32_t step) {
        device->sendInputReport(input.controls(step));
        device->sendInputReport(input.pads(step));
    });
}

TEST_F(ControllerThreadSafetyTest, AGrooveBoxOnTheDriverDecodesWhileClientsTheUnitAndItsPadSettingsChange) {
    auto device = plug(QHL2::Testing::driverDevice(Platform::SimulatedEventFormat::FX2Current, "MK1TSAN",
                                                   DeviceIds::Product::kBrakkaMK1));
    std::shared_ptr<ControllerBase> mk1 = bind("BrakkaMK1");
    ASSERT_NE(mk1, nullptr);
    mk1->setDeviceWait([](std::chrono::milliseconds) {});
    // The unit's events, through the simulated bus and the driver device's event thread: a button field with
    // button 2 toggling and every 64th event shift+24 (buttons 11 and 24), and pad event 0xE0 (four header bytes,
    // then 32 pad words) striking pad 3.
    runUnderLoad(mk1, device->description().path, [&](uint32_t step) {
        std::vector<uint8_t> buttons(7, 0);
        buttons[0] = 4;
        buttons[1] = step % 2 ? 0x04 : 0x00;
        buttons[2] = step % 64 == 0 ? 0x08 : 0x00;
        buttons[4] = step % 64 == 0 ? 0x01 : 0x00;
        device->queueEvent(buttons);
        std::vector<uint8_t> pads(69, 0);
        pads[0] = 0xE0;
        const uint16_t level = step % 24 < 6 ? uint16_t(600 * (step % 24 + 1)) : 0;
        for (uint32_t word = 0; word < 32; ++word) {
            const uint32_t pad = word % 16;
            const uint16_t value = uint16_t(pad << 12 | (pad == 3 ? level : 0));
            pads[5 + 2 * word] = uint8_t(value);
            pads[6 + 2 * word] = uint8_t(value >> 8);
        }
        device->queueEvent(pads);
    });
}

// The Z2's LED output settles its mixer mode byte from the cue switches that its input thread decodes. An update
// runs under the output mutex, which a focus change takes while it holds the focus lock and which the input thread
// reaches (through its mode-switch combination) while it holds the input mutex: the mode byte must be settled
// without either of those locks. Here the unit's reports flip the cue switches and the combination while clients
// change the focus, the LEDs and the mixer values.
TEST_F(ControllerThreadSafetyTest, AMixerSettlesItsModeByteFromItsCueSwitchesWhileItsInputRuns) {
    using QHL2::Testing::ReportKind;
    auto device = plug(QHL2::Testing::modelDevice(DeviceIds::Product::kSpindraDirixZ2,
                                                  QHL2::Testing::descriptorOf({{ReportKind::Input, 1, 9},
                                                                               {ReportKind::Input, 2, 52},
                                                                               {ReportKind::Output, 0x80, 94},
                                                                               {ReportKind::Output, 0x81, 40},
                                                                               {ReportKind::Feature, 0xF1, 2},
                                                                               {ReportKind::Feature, 0xF3, 1}}),
                                                  "Z2TSAN"));
    std::shared_ptr<ControllerBase> z2 = bind("SpindraDirixZ2");
    ASSERT_NE(z2, nullptr);
    // Report 1: button 1 toggling; every 32nd report buttons 32 and 3 together (the mode switch); the switch byte's
    // cue bits 1 and 2 counting.
    runUnderLoad(
        z2, device->description().path,
        [&](uint32_t step) {
            std::vector<uint8_t> controls(10, 0);
            controls[0] = 1;
            controls[3] = uint8_t((step % 2 ? 0x02 : 0x00) | (step % 32 == 0 ? 0x08 : 0x00));
            controls[7] = step % 32 == 0 ? 0x01 : 0x00;
            controls[9] = uint8_t((step % 4) << 1);
            device->sendInputReport(controls);
        },
        [&](uint32_t step, const IPCServer::EntryPointer& app) {
            const uint32_t ids[] = {makeFourCC('M', 'x', 'A', 'x'), makeFourCC('U', 'L', 'A', ' '),
                                    makeFourCC('U', 'L', 'C', 'D')};
            Message value = request(Codes::SetValueU, {ids[step % 3], step % 2});
            m_server.handleClientMessage(0, value, app);
            Message leds = request(Codes::LEDUpdate, {2, step % 2 ? 0xE4E4E4E4u : 0u});
            m_server.handleClientMessage(0, leds, app);
        },
        // The mode-switch buttons hand the focus to the mixer's in-service client at any moment; on a slow run it
        // can stay there until the end.
        false);
}

TEST_F(ControllerThreadSafetyTest, AWrappedDeviceModelHandsOnItsEventsWhileClientsAndTheUnitChange) {
    using QHL2::Testing::ReportKind;
    auto device = plug(QHL2::Testing::modelDevice(
        DeviceIds::Product::kSpindraDirixS2MK3,
        QHL2::Testing::descriptorOf(
            {{ReportKind::Input, 1, 19}, {ReportKind::Input, 2, 38}, {ReportKind::Output, 0x80, 61}}),
        "S2MK3TSAN"));
    std::shared_ptr<ControllerBase> s2 = bind("SpindraDirixS2MK3");
    ASSERT_NE(s2, nullptr);
    // The wrapped device's reading thread turns report 1 (buttons, encoders, jog wheels) and report 2 (analog
    // controls) into events that the controller batches and hands on.
    runUnderLoad(s2, device->description().path, [&](uint32_t step) {
        std::vector<uint8_t> controls(20, 0);
        controls[0] = 1;
        controls[1] = step % 2 ? 0x01 : 0x00;
        controls[9] = uint8_t(step % 16);
        controls[12] = uint8_t(step * 3);
        device->sendInputReport(controls);
        std::vector<uint8_t> analog(39, 0);
        analog[0] = 2;
        analog[1 + 2 * (step % 19)] = uint8_t(step * 13);
        device->sendInputReport(analog);
    });
}

} // namespace
} // namespace OV::QHL2::SERVER
