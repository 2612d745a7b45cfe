// A model bound to a unit of a running service: devicehost on the simulated device bus with a Brakka MK2 plugged by
// ovsim, the proxy attached as the editor's MIDI client.

#include "ModelTestSupport.h"

#include "OV/Editor/BrakkaModels.h"
#include "OV/GP/Registry.h"
#include "OV/QHL2/DeviceSubscription.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>

using namespace OV;
using namespace OV::EditorTesting;
namespace FourCC = OV::QHL2::FourCC;
using OV::QHL2::IPCTesting::ChildProcess;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kSerial = "EDMODEL1";
const std::string kDevicehost = std::string(OV_TEST_BIN_DIR) + "/devicehost";
const std::string kOvsim = std::string(OV_TEST_BIN_DIR) + "/ovsim";
using RecordingMK2Model = TestFamilyModel<Recording<QHL2::BrakkaMK2::MapHandler>, QHL2::BrakkaMK2::Controller>;

class DevicehostBinding : public ::testing::Test {
protected:
    void SetUp() override {
        OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
        for (const std::string& program : {kDevicehost, kOvsim}) {
            if (!std::filesystem::exists(program))
                GTEST_SKIP() << program << " was not built";
        }
        for (const char* sub : {"common", "state", "config", "settings", "programdata"})
            std::filesystem::create_directories(m_root.path() / sub);
        m_environment.set("OV_DEVICE_BUS", "simulated")
            .set("OV_COMMONFILES_DIR", (m_root.path() / "common").string())
            .set("XDG_STATE_HOME", (m_root.path() / "state").string())
            .set("XDG_CONFIG_HOME", (m_root.path() / "config").string())
            .set("OV_SETTINGS_DIR", (m_root.path() / "settings").string())
            .set("OV_PROGRAMDATA_DIR", (m_root.path() / "programdata").string());
        // A port that falls silent must not start another service.
        GP::setRegistryRoot("Assignery");
        ASSERT_TRUE(GP::registrySetString("HardwareServiceProgram", "/bin/true", GP::kRegistryScopeUser));

        m_service.emplace(kDevicehost, std::vector<std::string>{});
        ASSERT_TRUE(m_service->started());
        ASSERT_TRUE(waitUntil([this] {
            return std::filesystem::exists(pipes.socket("OVHWMainHandler")) &&
                   std::filesystem::exists(pipes.socket("OVDeviceBus"));
        })) << "the service's main port and device bus";
        m_unit.emplace(kOvsim, std::vector<std::string>{"--model", "Brakka MK2", "--serial", kSerial});
        ASSERT_TRUE(m_unit->started());

        ASSERT_TRUE(m_arrivals.subscribe(0xFFFF, FourCC::EditorApplication, FourCC::Primary,
                                         [this](const QHL2::DeviceRecord&, const std::string& name) {
                                             std::lock_guard lock(m_mutex);
                                             m_arrived.insert(name);
                                         },
                                         {}));
        ASSERT_TRUE(m_arrivals.requestDevices());
        ASSERT_TRUE(waitUntil([this] {
            std::lock_guard lock(m_mutex);
            return m_arrived.contains(kSerial);
        })) << "the service announces the unit";
    }
    void TearDown() override {
        model.reset();
        m_arrivals.release();
        if (m_service) {
            m_service->kill(SIGTERM);
            m_service->wait();
        }
        GP::shutdownRegistry();
    }

    QHL2::IPCTesting::PipeFolderScope pipes;
    std::unique_ptr<RecordingMK2Model> model = std::make_unique<RecordingMK2Model>();

private:
    TestSupport::ScratchFolder m_root{TestSupport::temporaryFolder(), "oveditor"};
    TestSupport::ScopedEnvironment m_environment;
    std::optional<ChildProcess> m_service;
    std::optional<ChildProcess> m_unit;
    QHL2::AllFamiliesSubscription m_arrivals;
    std::mutex m_mutex;
    std::set<std::string> m_arrived;
};

} // namespace

TEST_F(DevicehostBinding, AnAttachedProxyIsAnsweredDetachedOnItsOwnThreadAndShutDownAfterASave) {
    auto& handler = model->getMapHandler();
    auto proxy = std::make_unique<QHL2::BrakkaMK2::Controller>();
    ASSERT_TRUE(proxy->attach(kSerial, FourCC::EditorApplication, FourCC::MidiClient, &handler))
        << proxy->getErrorText();
    model->setController(std::move(proxy));
    ASSERT_TRUE(waitUntil([&] { return handler.getDeviceState(); })) << "the service reports the unit running";
    model->setConnected(true);

    EXPECT_TRUE(model->sendToController(FourCC::Start));
    EXPECT_TRUE(model->sendToController(FourCC::Installed));

    handler.deviceOffDelay = std::chrono::milliseconds(800);
    const auto start = Clock::now();
    model->detachController(false);
    const auto took = Clock::now() - start;
    EXPECT_GE(took, Model::kAsynchronousDetachPause);
    EXPECT_LT(took, std::chrono::milliseconds(750));
    EXPECT_FALSE(model->isConnected()) << "while the detach runs";
    ASSERT_TRUE(waitUntil([&] { return !handler.isDetaching(); }));
    EXPECT_TRUE(model->isConnected());
    EXPECT_FALSE(model->getController()->isConnected());
    EXPECT_FALSE(model->sendToController(FourCC::Start)) << "the detached proxy sends nothing";

    // Attached again, then shut down: the templates are saved before the device goes.
    handler.deviceOffDelay = std::chrono::milliseconds(0);
    auto again = std::make_unique<QHL2::BrakkaMK2::Controller>();
    ASSERT_TRUE(again->attach(kSerial, FourCC::EditorApplication, FourCC::MidiClient, &handler))
        << again->getErrorText();
    model->setController(std::move(again));
    ASSERT_TRUE(waitUntil([&] { return handler.getDeviceState(); }));
    handler.clearCalls();
    model->shutdown();
    const auto names = handler.callNames();
    const auto save = std::find(names.begin(), names.end(), "save");
    const auto off = std::find(names.begin(), names.end(), "device off");
    ASSERT_NE(save, names.end());
    ASSERT_NE(off, names.end());
    EXPECT_LT(save, off);
    EXPECT_FALSE(model->getController()->isConnected());
}
