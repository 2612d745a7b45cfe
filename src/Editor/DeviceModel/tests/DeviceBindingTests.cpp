// A model bound to a device proxy attached to the recording test server: client mode, detaching (synchronously, on
// its own thread, overlapping) and shutdown.

#include "OV/TestSupport/ModelTestSupport.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/TestHardwareServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

using namespace OV;
using namespace OV::EditorTesting;
namespace Codes = OV::QHL2::Codes;
namespace FourCC = OV::QHL2::FourCC;
using Clock = std::chrono::steady_clock;

namespace {

class DeviceBinding : public ::testing::Test {
protected:
    void SetUp() override {
        OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
        ASSERT_TRUE(server.start());
        model = std::make_unique<RecordingModel>();
    }
    void TearDown() override { model.reset(); }

    // A proxy attached as the editor's MIDI client, with the model's handler as its callback, given to the model.
    void attach() {
        auto proxy = std::make_unique<QHL2::Spindra::DirixZ1::Controller>();
        ASSERT_TRUE(proxy->attach("Z1 #1", FourCC::EditorApplication, FourCC::MidiClient, &handler()));
        ASSERT_TRUE(waitUntil([this] { return handler().getDeviceState(); })) << "the server reports the device on";
        model->setController(std::move(proxy));
        model->setConnected(true);
        handler().clearCalls();
    }
    RecordingHandler& handler() { return model->getMapHandler(); }
    bool handlerSaw(const std::string& what) {
        const auto names = handler().callNames();
        return std::find(names.begin(), names.end(), what) != names.end();
    }

    QHL2::IPCTesting::PipeFolderScope pipes;
    QHL2::IPCTesting::TestHardwareServer server;
    std::unique_ptr<RecordingModel> model;
};

TEST_F(DeviceBinding, TheClientModeIsSentThroughTheProxyAndNothingAfterTheProxyIsReleased) {
    OV_ASSERT_SET_UP(attach());
    ASSERT_TRUE(model->sendToController(FourCC::Start));
    ASSERT_TRUE(server.waitFor(Codes::ClientMode));
    const auto received = server.received();
    const auto mode =
        std::find_if(received.begin(), received.end(), [](const auto& r) { return r.code() == Codes::ClientMode; });
    EXPECT_EQ(mode->record().word(16), FourCC::Start);

    model->releaseController();
    EXPECT_FALSE(model->sendToController(FourCC::Installed));
    EXPECT_EQ(server.countOf(Codes::ClientMode), 1u);
}

TEST_F(DeviceBinding, AnAsynchronousDetachReturnsAfterItsPauseAndTheModelIsNotConnectedUntilItEnds) {
    OV_ASSERT_SET_UP(attach());
    handler().deviceOffDelay = std::chrono::milliseconds(1000);
    const auto start = Clock::now();
    model->detachController(false);
    const auto took = Clock::now() - start;
    EXPECT_GE(took, Model::kAsynchronousDetachPause);
    EXPECT_LT(took, std::chrono::milliseconds(900)) << "the caller does not wait for the detach";
    EXPECT_TRUE(handler().isDetaching());
    EXPECT_FALSE(model->isConnected()) << "while the detach runs";
    EXPECT_TRUE(model->connected.load());

    model->detachController(false); // a second request while one runs returns at once
    ASSERT_TRUE(waitUntil([this] { return !handler().isDetaching(); }));
    EXPECT_TRUE(server.waitFor(Codes::Detach));
    EXPECT_EQ(server.countOf(Codes::Detach), 1u);
    EXPECT_FALSE(model->getController()->isConnected());
    EXPECT_TRUE(model->isConnected()) << "the application clears the flag from the device-change event";
    EXPECT_TRUE(handlerSaw("device off done"));

    model->detachController(true); // a proxy whose connection is down is not detached again
    EXPECT_EQ(server.countOf(Codes::Detach), 1u);
}

TEST_F(DeviceBinding, ASynchronousDetachWaitsForOneThatRunsButNotForever) {
    OV_ASSERT_SET_UP(attach());
    handler().deviceOffDelay = std::chrono::milliseconds(300);
    model->detachController(false);
    const auto start = Clock::now();
    model->detachController(true);
    const auto took = Clock::now() - start;
    EXPECT_FALSE(handler().isDetaching()) << "it returned after the other detach ended";
    EXPECT_LT(took, std::chrono::milliseconds(1100));
}

TEST_F(DeviceBinding, ASynchronousDetachGivesUpAfterAboutOneSecond) {
    OV_ASSERT_SET_UP(attach());
    handler().deviceOffDelay = std::chrono::milliseconds(2500);
    model->detachController(false);
    const auto start = Clock::now();
    model->detachController(true);
    const auto took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_TRUE(handler().isDetaching()) << "the detach still runs";
    // The model's destruction joins the detach thread (TearDown).
}

TEST_F(DeviceBinding, ShutdownSavesTheTemplatesBeforeDetaching) {
    OV_ASSERT_SET_UP(attach());
    model->addLinkedControl("PotiGain1", "PotiGain2");
    model->shutdown();
    const auto names = handler().callNames();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "save");
    EXPECT_EQ(names[1], "device off");
    EXPECT_TRUE(server.waitFor(Codes::Detach));
    EXPECT_TRUE(model->linkedControls.empty());
    EXPECT_FALSE(handler().isDetaching());
}

// A device removed just before exit: the detach runs on its own thread with a slow device-off when the model is
// destroyed. The destructor waits for the detach to end; nothing is used after it is freed.
TEST_F(DeviceBinding, AModelDestroyedDuringAnAsynchronousDetachWaitsForIt) {
    std::mutex mutex;
    std::vector<std::string> seen;
    handler().observer = [&](const std::string& what) {
        std::lock_guard lock(mutex);
        seen.push_back(what);
    };
    OV_ASSERT_SET_UP(attach());
    handler().deviceOffDelay = std::chrono::milliseconds(1500);
    const auto start = Clock::now();
    model->detachController(false);
    model.reset();
    const auto took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(1500));
    std::lock_guard lock(mutex);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "device off done"), seen.end()) << "the detach ended first";
    // The detach request is on its way when the detach thread ends; the server's receive thread counts it a moment
    // later.
    EXPECT_TRUE(server.waitFor(Codes::Detach));
    EXPECT_EQ(server.countOf(Codes::Detach), 1u);
}

} // namespace
