// A Brakka MK2 model attached to a unit of a running service (devicehost on the simulated device bus, the unit
// plugged by ovsim), destroyed while its handler's update thread draws to the proxy's screens: by its owner and on
// another thread, without the controller manager's shut-down first. Run under AddressSanitizer, a proxy freed
// before the handler's thread stopped shows as a use after free.

#include "OV/TestSupport/DevicehostTestSupport.h"

#include "OV/Editor/BrakkaModels.h"
#include "OV/QHL2/MessageCodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace OV;
using namespace OV::EditorTesting;
namespace FourCC = OV::QHL2::FourCC;

namespace {

constexpr const char* kSerial = "EDMODEL2";

class ModelDestruction : public ::testing::Test {
protected:
    void SetUp() override {
        OV_ASSERT_SET_UP(session.start());
        OV_ASSERT_SET_UP(session.plug("Brakka MK2", kSerial));
        ASSERT_TRUE(session.awaitNotice(kSerial, true)) << "the service announces the unit";
    }

    // A model whose proxy is attached to the unit, its handler focused and its update thread running.
    std::unique_ptr<BrakkaMK2ModelBase> attachedModel() {
        auto model = std::make_unique<BrakkaMK2ModelBase>();
        auto& handler = model->getMapHandler();
        auto proxy = std::make_unique<QHL2::BrakkaMK2::Controller>();
        EXPECT_TRUE(proxy->attach(kSerial, FourCC::EditorApplication, FourCC::MidiClient, &handler))
            << proxy->getErrorText();
        model->setController(std::move(proxy));
        EXPECT_TRUE(waitUntil([&] { return handler.getDeviceState(); })) << "the service reports the unit running";
        handler.onConnectionStateChanged(true); // the focus, as the service gives it to the editor
        EXPECT_TRUE(waitUntil([&] { return handler.updateThread().isRunning(); })) << "the screens are kept";
        return model;
    }

    DevicehostSession session;
};

TEST_F(ModelDestruction, AnAttachedModelStopsItsHandlersThreadsBeforeItsProxyGoesWhoeverDestroysIt) {
    for (const bool onAnotherThread : {false, true}) {
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(onAnotherThread ? "on another thread" : "by its owner");
            std::unique_ptr<BrakkaMK2ModelBase> model = attachedModel();
            ASSERT_TRUE(model->getController()->isConnected());
            // The whole screen and every LED are drawn again while the model goes.
            model->getMapHandler().refreshAll();
            if (onAnotherThread) {
                std::thread destroyer([owned = std::move(model)]() mutable { owned.reset(); });
                destroyer.join();
            } else {
                model.reset();
            }
        }
    }
}

} // namespace
