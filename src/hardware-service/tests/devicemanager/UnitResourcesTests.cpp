// Units of the models of which several may be attached come and go with new serial numbers: their controllers stay
// (they keep the serial and its settings), but hold nothing while their unit is away.

#include "devicemanager/ManagerTestSupport.h"

#include "OV/QHL2/SERVER/IPCServer.h"
#include "ServerTestSupport.h"

#include <gtest/gtest.h>

namespace OV::QHL2::Testing {
namespace {

namespace P = DeviceIds::Product;

// The service's manager with the models' own controllers, reaching their clients through an IPC server.
class UnitResourcesTest : public DeviceManagerFixture {
protected:
    UnitResourcesTest() {
        m_manager->setIPCServer(nullptr);
        m_manager = std::make_shared<VAR1::DeviceManager>();
        m_server = std::make_shared<SERVER::IPCServer>(m_manager);
        m_manager->setIPCServer(m_server.get());
        m_manager->registerDeviceClasses();
    }
    ~UnitResourcesTest() override {
        m_manager->shutdown();
        m_manager->setIPCServer(nullptr);
    }

    void plugAndRemove(uint16_t product, const std::string& serial) {
        const SimulatedDeviceDescription description = unit(product, serial);
        auto device = std::make_shared<SimulatedDevice>(description);
        ASSERT_TRUE(m_bus->plug(device));
        m_manager->onDeviceInterfaceEvent(true, description.interfaceClass, description.path);
        m_bus->unplug(description.path);
        m_manager->onDeviceInterfaceEvent(false, description.interfaceClass, description.path);
    }

    SERVER::Testing::ServerEnvironment m_serverEnvironment;
    std::shared_ptr<SERVER::IPCServer> m_server;
};

TEST_F(UnitResourcesTest, FiftyNewSerialsOfAMultiUnitModelLeaveThreadsAndDescriptorsAsBefore) {
    for (const uint16_t product : {P::kBrakkaRove, P::kSpindraDirixF1}) {
        SCOPED_TRACE(product);
        plugAndRemove(product, "FIRST"); // what the first unit of a model starts once (its class's own threads)
        m_server->waitForBackgroundWork();
        const size_t threads = SERVER::Testing::settledThreadCount();
        const size_t descriptors = SERVER::Testing::openDescriptorCount();
        for (int i = 0; i < 50; ++i) {
            plugAndRemove(product, "SN" + std::to_string(i));
        }
        m_server->waitForBackgroundWork();
        // The in-service clients' delivery threads end a second after their last message, and give back what
        // they held as they go.
        EXPECT_TRUE(
            waitUntil([&] { return SERVER::Testing::processThreadCount() <= threads; }, std::chrono::seconds(20)))
            << SERVER::Testing::processThreadCount() << " threads, " << threads << " before";
        EXPECT_TRUE(
            waitUntil([&] { return SERVER::Testing::openDescriptorCount() <= descriptors; }, std::chrono::seconds(20)))
            << SERVER::Testing::openDescriptorCount() << " descriptors, " << descriptors << " before";
    }
}

TEST_F(UnitResourcesTest, DontCareFindsOnlyAUnitThatIsPresent) {
    const auto gone = unit(P::kBrakkaRove, "GONE");
    plugAndRemove(P::kBrakkaRove, "GONE");
    Message request;
    request.initAttachRequest(Codes::AttachDevice, P::kBrakkaRove, 0, FourCC::Primary);
    request.setName("Don't care");
    EXPECT_EQ(m_manager->findDevice(request), nullptr) << "only a unit that left";

    const auto present = unit(P::kBrakkaRove, "HERE");
    auto device = std::make_shared<SimulatedDevice>(present);
    ASSERT_TRUE(m_bus->plug(device));
    m_manager->onDeviceInterfaceEvent(true, present.interfaceClass, present.path);
    const auto found = m_manager->findDevice(request);
    ASSERT_NE(found, nullptr);
    std::string serial;
    found->getSerialString(serial);
    EXPECT_EQ(serial, "HERE");
    EXPECT_TRUE(found->isDevicePresent());
}

} // namespace
} // namespace OV::QHL2::Testing
