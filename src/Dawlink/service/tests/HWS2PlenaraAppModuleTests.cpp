// The agent's application module in the test process: what init creates, without opening anything, and what release
// leaves (the program's own tests cover start, serving and the stop).

#include "OV/HWS2/HWS2PlenaraAppModule.h"
#include "OV/HWS2/PlenaraDeviceManager.h"
#include "OV/QHL2/Connection.h"
#include "OV/QHL2/IPCPort.h"
#include "OV/QHL2/SERVER/IPCServer.h"
#include "OV/QWL/WidgetLibrary.h"

#include "OV/DeviceIds.h"
#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/SettingsTestFolder.h"
#include "OV/TestSupport/SocketTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace OV::HWS2;
using namespace OV::QHL2;

namespace {

class AgentModuleTest : public ::testing::Test {
protected:
    void SetUp() override { OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path()); }

    bool mainPortExists() const { return std::filesystem::exists(pipes.socket(agentPortName())); }

    OV::QHL2::IPCTesting::PipeFolderScope pipes;
    OV::Platform::Testing::SettingsTestFolder settings;
};

TEST_F(AgentModuleTest, InitCreatesTheServerWithTheAgentsIdentityAndOpensNothing) {
    HWS2PlenaraAppModule module;
    ASSERT_TRUE(module.init());
    ASSERT_TRUE(module.mainPort() && module.ipcServer() && module.deviceManager());
    EXPECT_FALSE(mainPortExists());
    EXPECT_EQ(module.deviceManager()->ipcServer(), module.ipcServer().get());
    EXPECT_TRUE(OV::QWL::isWidgetLibraryInitialised()) << "the display pages' widget library";

    const auto server = module.ipcServer();
    EXPECT_EQ(server->getVersion(), 0x10C2Cu);
    EXPECT_EQ(server->getName(), "ovdawlinkservice_tests") << "the running program's name";
    EXPECT_EQ(server->families().at(SERVER::kFamilyDJControllers).count(OV::DeviceIds::Product::kSpindraDirixX1MK3),
              0u);
    EXPECT_EQ(server->families().at(SERVER::kFamilyDJControllers).size(), 15u);

    module.release(true);
    EXPECT_FALSE(module.mainPort() || module.ipcServer() || module.deviceManager());
    EXPECT_FALSE(mainPortExists());
    EXPECT_FALSE(OV::QWL::isWidgetLibraryInitialised());
}

} // namespace
