// The controller models: each class builds its base with the catalogue's counts and name, its LED interface with the
// model's count and cap, its MIDI ports and MIDI device, and answers the transport LEDs; the driver-device models
// describe their device when bound.

#include "OV/QHL2/SERVER/Connection.h"
#include "OV/QHL2/SERVER/ModelFactory.h"
#include "ServerTestSupport.h"
#include "catalogue/ModelCatalogue.h"
#include "controllers/ControllerDeviceProxy.h"
#include "controllers/FX2Controller.h"
#include "controllers/HIDController.h"
#include "devicemanager/ManagerTestSupport.h"
#include "devices/ControllerDevice.h"
#include "focus/FocusControl.h"

#include "OV/GP/Registry.h"
#include "OV/QHL2/LEDInterface.h"

#include <gtest/gtest.h>

namespace OV::QHL2::SERVER {
namespace {

// Runs its tests once for each catalogue row. Building a model can set that model's LockForApp
// flag, which outlives the controller, so the destructor clears the flags of all rows and shuts
// the registry down for the next test.
class ControllerModelTest : public ::testing::TestWithParam<ModelEntry> {
protected:
    ControllerModelTest() { GP::setRegistryRoot("Controller Settings"); }
    ~ControllerModelTest() override {
        GP::shutdownRegistry();
        for (const ModelEntry& model : modelCatalogue()) {
            lockForAppFlag(model).store(false);
        }
    }

    Testing::ServerEnvironment m_environment;
};

ModelDescription descriptionOf(const ControlCounts& c) {
    // The values are matched by position, so this order has to follow the fields of
    // ModelDescription.
    return {c.leds, c.buttons, c.pedals, c.encoders, c.potentiometers, c.stepEncoders, c.pads, c.touchStrips};
}

bool sameCounts(const ModelDescription& a, const ModelDescription& b) {
    // Each field is compared by name, which leaves a mismatch visible only as false; the row's
    // class name in the test name tells which model it was.
    return a.leds == b.leds && a.buttons == b.buttons && a.pedals == b.pedals && a.knobs == b.knobs &&
           a.potentiometers == b.potentiometers && a.encoders == b.encoders && a.pads == b.pads &&
           a.touchstrips == b.touchstrips;
}

TEST_P(ControllerModelTest, BuildsItsBaseFromItsCatalogueRow) {
    const ModelEntry& row = GetParam();
    const std::shared_ptr<ControllerBase> controller = makeModelController(row.className);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->name(), row.name);
    EXPECT_FALSE(controller->isDevicePresent());
    EXPECT_EQ(controller->potentiometerNumberBase(), row.potentiometerNumberBase);
    // This is the state without a StartInMidiMode setting; the construction test below covers a
    // model that has one.
    EXPECT_EQ(controller->focusControl().mode(), kModeApp);
    EXPECT_EQ(controller->focusControl().savedMode(), kModeMIDI);

    // A proxy has no counts of its own to compare with the row, so it is checked against the
    // device it wraps, down to the same LED interface pointer.
    if (row.base == ControllerKind::Proxy) {
        auto* const proxy = dynamic_cast<ControllerDeviceProxy*>(controller.get());
        ASSERT_NE(proxy, nullptr);
        EXPECT_TRUE(sameCounts(controller->modelDescription(), proxy->wrappedDevice()->modelDescription()))
            << "a proxy takes the wrapped device's record";
        EXPECT_EQ(controller->getLEDs(), proxy->wrappedDevice()->getLEDs());
        EXPECT_EQ(proxy->midiDevice() != nullptr, row.midiDevice != MIDIDeviceKind::None);
    } else {
        EXPECT_TRUE(sameCounts(controller->modelDescription(), descriptionOf(row.counts)));
        Interfaces::LEDs* const leds = controller->getLEDs();
        ASSERT_NE(leds, nullptr);
        EXPECT_EQ(leds->ledCount(), row.counts.leds);
        // Both getters must lead to one object. The cast brings the V1 pointer to the common type
        // first, so that the addresses can be compared.
        EXPECT_EQ(static_cast<Interfaces::LEDs*>(controller->getLEDsV1()), leds);
        // A negative maximum in the row gives no cap to compare.
        if (row.ledMaximum >= 0) {
            EXPECT_EQ(uint32_t(controller->getLEDsV1()->ledMaximum()), uint32_t(row.ledMaximum));
        }
    }
    // Both HID kinds must be built on HIDController, and only a row with OSMIDI may own a MIDI
    // device.
    if (row.base == ControllerKind::HID || row.base == ControllerKind::HIDPads) {
        auto* const hid = dynamic_cast<HIDController*>(controller.get());
        ASSERT_NE(hid, nullptr);
        EXPECT_EQ(hid->midiDevice() != nullptr, row.midiDevice == MIDIDeviceKind::OSMIDI);
    }
    // Zero is right for FX2 here because connectDeviceCallbacks has not been called yet;
    // DriverDeviceModelTest makes that call and checks the counts after it.
    EXPECT_EQ(controller->midiInputPortCount(), row.base == ControllerKind::FX2 ? 0u : row.midiInputPorts)
        << "driver-device models take their ports from the description when bound";
    EXPECT_EQ(controller->midiOutputPortCount(), row.base == ControllerKind::FX2 ? 0u : row.midiOutputPorts);

    // The index runs over a fixed range, not the model's LED count, so the method and the
    // catalogue's function of the same name must also agree on indexes a model does not have.
    for (uint32_t index = 0; index < 320; ++index) {
        EXPECT_EQ(controller->isTransportLED(index), isTransportLED(row, index)) << "LED " << index;
    }
}

std::vector<ModelEntry> driverDeviceModels() {
    std::vector<ModelEntry> rows;
    for (const ModelEntry& row : modelCatalogue()) {
        // Only FX2 rows are kept, because the test that uses them casts each controller to
        // FX2Controller and fails on any other kind.
        if (row.base == ControllerKind::FX2) {
            rows.push_back(row);
        }
    }
    return rows;
}

// A suite name of its own lets the test below run on the FX2 rows alone; the TEST_P cases of the
// base class are not repeated for it.
class DriverDeviceModelTest : public ControllerModelTest {};

TEST_P(DriverDeviceModelTest, TakesItsPortsFromTheDescriptionWhenBound) {
    const ModelEntry& row = GetParam();
    const std::shared_ptr<ControllerBase> controller = makeModelController(row.className);
    auto* const fx2 = dynamic_cast<FX2Controller*>(controller.get());
    ASSERT_NE(fx2, nullptr);
    // This call is what gives the controller its ports, so the counts may be compared only after
    // it.
    EXPECT_TRUE(controller->connectDeviceCallbacks());
    const auto description = describeFX2Device(row);
    ASSERT_TRUE(description.has_value());
    EXPECT_EQ(controller->midiInputPortCount(), description->midiInputs);
    EXPECT_EQ(controller->midiOutputPortCount(), description->midiOutputs);
    for (uint32_t encoder = 0; encoder < 16; ++encoder) {
        uint8_t first = 0;
        uint8_t second = 0;
        const auto expected = erpChannels(row, encoder);
        // The result must be false exactly where the catalogue has no channels for the encoder;
        // first and second mean something only when it is true.
        ASSERT_EQ(fx2->getERPChannels(encoder, first, second), expected.has_value()) << encoder;
        if (expected) {
            EXPECT_EQ(first, expected->first);
            EXPECT_EQ(second, expected->second);
        }
    }
}

// The class name becomes part of the test name, so it has to be unique in the catalogue and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Models, ControllerModelTest,
                         ::testing::ValuesIn(modelCatalogue().begin(), modelCatalogue().end()),
                         [](const auto& info) { return std::string(info.param.className); });
INSTANTIATE_TEST_SUITE_P(Models, DriverDeviceModelTest, ::testing::ValuesIn(driverDeviceModels()),
                         [](const auto& info) { return std::string(info.param.className); });

TEST(ControllerModelFactoryTest, UnknownClassNamesMakeNothing) {
    // The lookup is case-sensitive: BrakkaMK2 is a known class, but its lower-case spelling is
    // not.
    EXPECT_EQ(makeModelController("brakkamk2"), nullptr);
    EXPECT_EQ(makeModelController(""), nullptr);
}

TEST(ControllerModelConstructionTest, StartModeSettingAndERPThresholds) {
    Testing::ServerEnvironment environment;
    GP::setRegistryRoot("Controller Settings");
    // The key starts with the model's display name, not its class name, so the setting reaches the
    // S5 alone and the S8 keeps the App mode. It must be written before the model is built.
    ASSERT_TRUE(GP::registrySetInt("Spindra Dirix S5 StartInMidiMode", 1, 1));
    EXPECT_EQ(makeModelController("SpindraDirixS5")->focusControl().startMode(), kModeMIDI);
    EXPECT_EQ(makeModelController("SpindraDirixS8")->focusControl().startMode(), kModeApp);
    ASSERT_TRUE(GP::registrySetInt("Spindra Dirix S8 LockForApp", 1, 1));
    // The controller is dropped at once. Building it is enough to take over the setting, and the
    // flag stays set after it is gone.
    makeModelController("SpindraDirixS8");
    EXPECT_TRUE(lockForAppFlag(*findModel("SpindraDirixS8")).load());
    // This test has no fixture to clear the flag, so it is reset here for the tests that follow in
    // the same process.
    lockForAppFlag(*findModel("SpindraDirixS8")).store(false);
    GP::shutdownRegistry();

    const struct {
        const char* className;
        uint32_t threshold;
    } cases[] = {
        {"AudioDirix1", 0}, {"Zeffa1Dirix", 9}, {"Zeffa2Dirix", 9}, {"BrakkaMK1", 5}, {"SpindraDirixX1MK1", 0}};
    for (const auto& c : cases) {
        auto controller = makeModelController(c.className);
        auto* const fx2 = dynamic_cast<FX2Controller*>(controller.get());
        ASSERT_NE(fx2, nullptr) << c.className;
        EXPECT_EQ(fx2->getERPThreshold(), c.threshold) << c.className;
    }
}

} // namespace
} // namespace OV::QHL2::SERVER

namespace OV::QHL2::SERVER {
namespace {

// A client table that keeps the in-service clients a model registers, in order.
class ClientRegister : public QHL2::Testing::RecordingClientManager {
public:
    void addInternalClient(const std::shared_ptr<ControllerBase>& device, const ClientProperties& properties,
                           const std::shared_ptr<Connection>& connection) override {
        // The three lists grow together, so one index describes one client. The device is kept as
        // a plain pointer for comparing only, while the shared connection stays alive until the
        // test closes it.
        devices.push_back(device.get());
        types.push_back(properties.type);
        connections.push_back(connection);
    }
    std::vector<const ControllerBase*> devices;
    std::vector<uint32_t> types;
    std::vector<std::shared_ptr<Connection>> connections;
};

uint32_t typeOf(InServiceClient client) {
    // Five kinds of client share three types: a model's own mapping or sleep client registers
    // under the same type as the general one.
    switch (client) {
    case InServiceClient::Mapping:
    case InServiceClient::ModelMapping:
        return kClientServiceMapping;
    case InServiceClient::InstanceMode:
        return kClientInstance;
    case InServiceClient::SleepMode:
    case InServiceClient::ModelSleep:
        return kClientSleep;
    }
    // Reached only by a value outside the enumeration.
    return 0;
}

TEST_P(ControllerModelTest, RegistersItsInServiceClientsInCatalogueOrder) {
    const ModelEntry& row = GetParam();
    const std::shared_ptr<ControllerBase> controller = makeModelController(row.className);
    ClientRegister clients;
    controller->setClientManager(&clients);
    // The controller is passed its own shared pointer, which it hands on to the client table with
    // each client.
    controller->createInternalClients(controller);
    std::vector<uint32_t> expected;
    for (const InServiceClient client : row.clients) {
        expected.push_back(typeOf(client));
    }
    // Comparing whole lists checks number and order together; a row without clients expects an
    // empty list.
    EXPECT_EQ(clients.types, expected);
    for (const ControllerBase* device : clients.devices) {
        EXPECT_EQ(device, controller.get());
    }
    for (const auto& connection : clients.connections) {
        EXPECT_EQ(connection->name(), "internal");
        // The register only stores the connections, so the test closes them itself.
        connection->close();
    }

    // Without a client table nothing is registered and nothing fails.
    const std::shared_ptr<ControllerBase> detached = makeModelController(row.className);
    detached->createInternalClients(detached);
}

} // namespace
} // namespace OV::QHL2::SERVER
