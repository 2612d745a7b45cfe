// A model bound to a unit of a running service: devicehost on the simulated device bus with a Brakka MK2 plugged by
// ovsim, the proxy attached as the editor's MIDI client.

#include "OV/TestSupport/DevicehostTestSupport.h"

#include "OV/Editor/BrakkaModels.h"
#include "OV/QHL2/MessageCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using namespace OV;
using namespace OV::EditorTesting;
namespace FourCC = OV::QHL2::FourCC;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kSerial = "EDMODEL1";
using RecordingMK2Model = TestFamilyModel<Recording<QHL2::BrakkaMK2::MapHandler>, QHL2::BrakkaMK2::Controller>;

class DevicehostBinding : public ::testing::Test {
protected:
    // The order matters: the service has to run before a unit can be plugged, and its notice shows
    // that it knows the serial number the test attaches by. An attach made before that could fail
    // for want of the unit.
    void SetUp() override {
        OV_ASSERT_SET_UP(session.start());
        OV_ASSERT_SET_UP(session.plug("Brakka MK2", kSerial));
        ASSERT_TRUE(session.awaitNotice(kSerial, true)) << "the service announces the unit";
    }
    void TearDown() override { model.reset(); }

    DevicehostSession session;
    std::unique_ptr<RecordingMK2Model> model = std::make_unique<RecordingMK2Model>();
};

TEST_F(DevicehostBinding, AnAttachedProxyIsAnsweredDetachedOnItsOwnThreadAndShutDownAfterASave) {
    auto& handler = model->getMapHandler();
    auto proxy = std::make_unique<QHL2::BrakkaMK2::Controller>();
    ASSERT_TRUE(proxy->attach(kSerial, FourCC::EditorApplication, FourCC::MidiClient, &handler))
        << proxy->getErrorText();
    model->setController(std::move(proxy));
    // The state comes in through the handler given to attach as callback, some time after attach
    // has returned, so it is polled.
    ASSERT_TRUE(waitUntil([&] { return handler.getDeviceState(); })) << "the service reports the unit running";
    model->setConnected(true);

    EXPECT_TRUE(model->sendToController(FourCC::Start));
    EXPECT_TRUE(model->sendToController(FourCC::Installed));

    handler.deviceOffDelay = std::chrono::milliseconds(800);
    const auto start = Clock::now();
    model->detachController(false);
    const auto took = Clock::now() - start;
    EXPECT_GE(took, Model::kAsynchronousDetachPause);
    // The device-off step alone takes 800 ms, so a return in under 750 ms shows that the caller
    // did not wait for it.
    EXPECT_LT(took, std::chrono::milliseconds(750));
    EXPECT_FALSE(model->isConnected()) << "while the detach runs";
    ASSERT_TRUE(waitUntil([&] { return !handler.isDetaching(); }));
    // The flag set by setConnected(true) survives the detach. The model answers false only while
    // the detach runs, so the proxy's own state has to be asked to learn that the connection is
    // gone.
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
    // The first detach left a "device off" among the recorded calls. Without clearing, the search
    // below would find that one, ahead of the save.
    handler.clearCalls();
    model->shutdown();
    const auto names = handler.callNames();
    const auto save = std::find(names.begin(), names.end(), "save");
    const auto off = std::find(names.begin(), names.end(), "device off");
    ASSERT_NE(save, names.end());
    ASSERT_NE(off, names.end());
    // Both iterators point into the same copy of the names, so comparing them compares the order
    // of the calls.
    EXPECT_LT(save, off);
    EXPECT_FALSE(model->getController()->isConnected());
}

} // namespace
