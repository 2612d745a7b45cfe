// A section family's device settings written and read on the UI thread while the device watcher's thread attaches,
// replaces and releases the model's proxy: every call goes to the proxy held at its start (or to none), and nothing
// reaches the service once the proxy is released; and a deck family's pot calibration whose proxy the watcher releases
// while the wizard runs. Run under ThreadSanitizer and AddressSanitizer with the model's sources compiled in.

#include "OV/Editor/CalibrationSteps.h"
#include "OV/Editor/EditorController.h"
#include "OV/Editor/SpindraDirixControllers.h"
#include "OV/Editor/SpindraDirixModels.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/TestSupport/AttachedFamilyUnit.h"
#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/SocketTestSupport.h"
#include "OV/TestSupport/TestHardwareServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace OV;
namespace Codes = OV::QHL2::Codes;
namespace FourCC = OV::QHL2::FourCC;
using QHL2::makeFourCC;

namespace {

constexpr int kWatcherRounds = 10;
// Values the UI thread writes once the proxy is gone; the service must never see them.
constexpr uint32_t kAfterRelease = 0x5AFE0000u;

std::unique_ptr<QHL2::Spindra::DirixS8::Controller> attachedProxy() {
    auto proxy = std::make_unique<QHL2::Spindra::DirixS8::Controller>();
    if (!proxy->attach("Spindra Dirix S8 #1", FourCC::EditorApplication, FourCC::MidiClient, nullptr))
        return nullptr;
    return proxy;
}

TEST(DeckFamilySettingsThreads, TheUiThreadWritesAndReadsWhileTheWatcherReplacesAndReleasesTheProxy) {
    QHL2::IPCTesting::PipeFolderScope pipes;
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
    QHL2::IPCTesting::TestHardwareServer server;
    server.setRequestHandler([](QHL2::Message& message) {
        if (message.code() != Codes::GetDisplayBrightness && message.code() != Codes::GetStartMode)
            return false;
        message.setWord(20, 0);
        message.setReply(20, 4);
        return true;
    });
    ASSERT_TRUE(server.start());
    SpindraDirixS8ModelBase model;

    std::atomic<bool> watcherDone{false};
    std::atomic<bool> watcherFailed{false};
    // Each proxy stays until a write of the UI thread has reached the service through it.
    auto heldUntilUsed = [&](std::unique_ptr<QHL2::Spindra::DirixS8::Controller> proxy) {
        if (proxy == nullptr)
            return false;
        const size_t writes = server.countOf(Codes::SetValueU);
        model.setController(std::move(proxy)); // replaces the one held before, which goes once no call holds it
        return server.waitFor(Codes::SetValueU, writes + 1);
    };
    std::thread watcher([&] {
        for (int round = 0; round < kWatcherRounds && !watcherFailed.load(); ++round) {
            if (!heldUntilUsed(attachedProxy()) || !heldUntilUsed(attachedProxy()))
                watcherFailed.store(true);
            model.releaseController();
        }
        watcherDone.store(true);
    });

    uint64_t calls = 0;
    while (!watcherDone.load()) {
        model.setDeviceProperty(PropertyRecord::ofUnsigned(makeFourCC('E', 'T', '0', 'r'), 1));
        model.setDeviceProperty(PropertyRecord::ofUnsigned(makeFourCC('L', 'E', 'D', '1'), 5));
        model.setDeviceProperty(PropertyRecord::ofUnsigned(makeFourCC('S', 't', 'M', 'M'), 1));
        PropertyRecord pair = PropertyRecord::ofUnsigned(makeFourCC('P', 'T', '0', 'r'), 0);
        EXPECT_TRUE(model.getDeviceProperty(pair));
        PropertyRecord brightness = PropertyRecord::ofUnsigned(makeFourCC('D', 'i', 's', 'B'), 0);
        EXPECT_TRUE(model.getDeviceProperty(brightness));
        ++calls;
    }
    watcher.join();
    ASSERT_FALSE(watcherFailed.load()) << "a proxy was not attached, or no write reached the service through it";
    EXPECT_GT(calls, 0u);

    // Released: reads answer the presets and writes send nothing.
    ASSERT_EQ(model.getControllerShared(), nullptr);
    for (uint32_t i = 0; i < 20; ++i) {
        model.setDeviceProperty(PropertyRecord::ofUnsigned(makeFourCC('L', 'E', 'D', '0'), kAfterRelease + i));
        model.setDeviceProperty(PropertyRecord::ofUnsigned(makeFourCC('N', 'T', '0', 'l'), kAfterRelease + i));
        PropertyRecord pair = PropertyRecord::ofUnsigned(makeFourCC('N', 'T', '0', 'r'), 7);
        EXPECT_TRUE(model.getDeviceProperty(pair));
        EXPECT_EQ(pair.value, 1u);
    }
    // A proxy attached now settles its connection: anything sent before it is in by the time its read returns.
    auto witness = attachedProxy();
    ASSERT_NE(witness, nullptr);
    uint32_t answer = 0;
    ASSERT_TRUE(witness->getValueU(makeFourCC('S', 'y', 'n', 'c'), answer));
    for (const QHL2::IPCTesting::ReceivedMessage& message : server.received()) {
        if (message.code() == Codes::SetValueU) {
            EXPECT_LT(message.record().word(20), kAfterRelease) << "sent after the release";
        }
    }
}

// The wizard's moments as a user clicks through the crossfader's calibration (start, first end, second end, finish),
// with the device watcher releasing the model's proxy on its own thread after the start.
class WizardReleasingTheProxy final : public IMainWindowServices {
public:
    explicit WizardReleasingTheProxy(Model& model) : m_model(model) {}

    void showModelName(Model&) override {}
    void refreshListSelection() override {}
    void runMultiInstanceDialog(uint32_t, Model&, uint32_t) override {}
    void runJogwheelCalibrationDialog(const CalibrationSteps&) override {}
    void runPotiCalibrationDialog(const CalibrationSteps& steps) override {
        ++runs;
        const CalibrationSteps copy = steps; // as the wizard keeps them
        copy.actions().at(1)();
        std::thread([this] { m_model.releaseController(); }).join();
        for (const std::uint8_t key : {3, 4, 0})
            copy.actions().at(key)();
    }

    int runs = 0;

private:
    Model& m_model;
};

TEST(DeckFamilySettingsThreads, APotWizardWhoseProxyIsReleasedMeanwhileSendsNothingMore) {
    QHL2::Testing::AttachedFamilyUnit<SpindraDirixS4Controller> unit;
    OV_ASSERT_SET_UP(unit.attach());
    const std::shared_ptr<QHL2::Controller> attached = unit.model().getControllerShared();
    WizardReleasingTheProxy wizard(unit.model());
    unit.controller.setMainWindow(&wizard);
    unit.controller.startPotiCalibration(3);
    EXPECT_EQ(wizard.runs, 1);
    EXPECT_EQ(unit.model().getControllerShared(), nullptr);
    // Anything the steps sent is in by the time a read through the same proxy returns.
    std::uint32_t version = 0;
    ASSERT_TRUE(attached->getServiceVersion(version));
    std::vector<std::uint32_t> modes;
    for (const auto& message : unit.requests())
        if (message.code() == Codes::PotCalibration)
            modes.push_back(message.record().word(20));
    EXPECT_EQ(modes, std::vector<std::uint32_t>{41}) << "the start only";
}

} // namespace
