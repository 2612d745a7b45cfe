// The controllers' input entry points with their models' layouts: HID reports given to decodeInputReport and driver
// events given to the driver-device callbacks reach the event operations; value notifications go to every client.

#include "catalogue/ModelCatalogue.h"
#include "controllers/FX2Controller.h"
#include "controllers/HIDController.h"

#include "input/InputTestSupport.h"

#include "OV/QHL2/SERVER/ClientManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::QHL2::SERVER {
namespace {

class NotingClientManager : public ClientManager {
public:
    void addInternalClient(const std::shared_ptr<ControllerBase>&, const ClientProperties&,
                           const std::shared_ptr<Connection>&) override {}
    void removeClientById(const ControllerBase*, uint64_t) override {}
    uint64_t findClient(const ControllerBase*, const std::function<bool(const ClientProperties&)>&) override {
        return 0;
    }
    bool getClientProperties(const ControllerBase*, uint64_t, ClientProperties&) override { return false; }
    void moveClient(const ControllerBase*, uint64_t, bool) override {}
    void sendToClients(const ControllerBase*, Message& message, uint64_t onlyId, uint64_t) override {
        sent.push_back(std::to_string(onlyId) + " " + QHL2::Testing::describe(message));
    }
    void updateClients(const ControllerBase*) override {}
    void removeClientsOfDevice(const ControllerBase*) override {}
    void notifySubscribers(Message&) override {}

    std::vector<std::string> sent;
};

// Records what reaches the event operations.
template <class Base> class Recording : public Base {
public:
    using Base::Base;
    void handleButtons(Message& event) override { events.push_back(QHL2::Testing::describe(event)); }
    void handleEncoders(Message& event) override { events.push_back(QHL2::Testing::describe(event)); }
    void handleValues(Message& event) override { events.push_back(QHL2::Testing::describe(event)); }
    void handlePedals(Message& event) override { events.push_back(QHL2::Testing::describe(event)); }
    std::vector<std::string> events;
};

class TestHID : public Recording<HIDController> {
public:
    explicit TestHID(const char* displayName) : Recording(ModelDescription{}, displayName) {}
    void decode(const QHL2::Testing::Bytes& bytes) {
        HIDReport report(bytes.bytes.size() - 1, bytes.bytes[0]);
        std::copy(bytes.bytes.begin(), bytes.bytes.end(), report.buffer());
        decodeInputReport(report, 42);
    }
};

class TestFX2 : public Recording<FX2Controller> {
public:
    explicit TestFX2(const char* className) : Recording(*findModel(className)) {}
};

TEST(ControllerInputWiringTest, HIDReportsReachTheEventOperations) {
    TestHID quill("Brakka Quill");
    quill.decode(QHL2::Testing::Bytes(6, 0x01).set(5, 2));
    quill.decode(QHL2::Testing::Bytes(6, 0x01).set(5, 3).bit(1, 0));
    quill.decode(QHL2::Testing::Bytes(5, 0x01).set(1, 0xFF)); // short: dropped
    quill.decode(QHL2::Testing::Bytes(6, 0x07).set(1, 0xFF)); // not the model's
    EXPECT_EQ(quill.events, (std::vector<std::string>{"sN 0:1", "wN 0:+1"}));
}

TEST(ControllerInputWiringTest, DetectorsGoToEveryClient) {
    NotingClientManager clients;
    TestHID studio("Brakka Studio Controller");
    studio.decode(QHL2::Testing::Bytes(33, 0x01).bit(8, 6)); // without a client manager: nothing sent
    studio.setClientManager(&clients);
    studio.decode(QHL2::Testing::Bytes(33, 0x01).bit(8, 6).bit(8, 2));
    EXPECT_EQ(clients.sent, std::vector<std::string>{"0 VNf FS01=1"});
    EXPECT_EQ(studio.events, (std::vector<std::string>{"sN 62:1", "sN 58:1"}));
    studio.setClientManager(nullptr);
}

TEST(ControllerInputWiringTest, MIDIWithoutAFocusClientIsNotSent) {
    NotingClientManager clients;
    TestHID quill("Brakka Quill");
    quill.setClientManager(&clients);
    quill.connectDeviceCallbacks();
    const uint8_t notes[] = {0x90, 60, 100};
    quill.onMIDIInput(1, 0, notes, 3, 1);
    EXPECT_TRUE(clients.sent.empty());
    quill.setClientManager(nullptr);
}

TEST(ControllerInputWiringTest, ResetReportsHeldButtonsAgain) {
    TestHID quill("Brakka Quill");
    quill.decode(QHL2::Testing::Bytes(6, 0x01).bit(2, 1));
    quill.resetInputState();
    quill.decode(QHL2::Testing::Bytes(6, 0x01).bit(2, 1));
    EXPECT_EQ(quill.events, (std::vector<std::string>{"sN 9:1", "sN 9:1"}));
}

TEST(ControllerInputWiringTest, DriverEventsReachTheEventOperations) {
    TestFX2 tolvo("TolvoControl3");
    const uint8_t buttons[] = {0x00, 0x01};
    tolvo.onButtonData(buttons, sizeof buttons, 1);
    const uint8_t first[6] = {};
    const uint8_t pressed[6] = {0x0F, 0xFF, 0, 0, 0, 0};
    tolvo.onAnalogData(first, sizeof first, 2);
    tolvo.onAnalogData(pressed, sizeof pressed, 3);
    tolvo.onButtonData(buttons, 1, 4); // short: dropped
    EXPECT_EQ(tolvo.events, (std::vector<std::string>{"sN 8:1", "pN 0:1.0000"}));
}

TEST(ControllerInputWiringTest, ZeffaEndlessKnobsUseTheModelsWiperChannels) {
    TestFX2 zeffa("Zeffa1Dirix");
    zeffa.connectDeviceCallbacks();
    std::vector<uint8_t> payload(16, 0);
    // Knob 0 reads bytes 7 and 5: a first pair, then a turn well past the noise.
    payload[7] = 60;
    payload[5] = 200;
    zeffa.decodeERPs(payload.data(), payload.size(), 1);
    payload[7] = 90;
    payload[5] = 230;
    zeffa.decodeERPs(payload.data(), payload.size(), 2);
    ASSERT_EQ(zeffa.events.size(), 1u);
    EXPECT_EQ(zeffa.events[0].rfind("eN 0:", 0), 0u) << zeffa.events[0];
}

} // namespace
} // namespace OV::QHL2::SERVER
