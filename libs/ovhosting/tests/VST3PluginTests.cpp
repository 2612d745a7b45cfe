// The VST3 plug-in instance with the test module: class selection, single-object and split plug-ins, connection
// through proxies (and without connection points), the component's state in the controller, the integration
// standard's negotiation, set-up failures and teardown.

#include "OV/HOSTING/VST3/VST3Discovery.h"
#include "OV/HOSTING/VST3/VST3Modules.h"
#include "TestVST3Fixture.h"
#include "VST3ConnectionProxy.h"
#include "VST3HostContext.h"
#include "kit/ClassIdText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace OV::HOSTING {
namespace {

using namespace TestVST3;
using ::testing::HasSubstr;

class VST3PluginTests : public Testing::TestVST3Fixture {};

TEST_F(VST3PluginTests, ASplitPluginIsConnectedAndItsControllerGetsTheComponentsState) {
    const std::uint8_t state[] = {'S', 'T', 'A', 'T', 'E'};
    std::memcpy(control->componentState, state, sizeof state);
    control->componentStateSize = sizeof state;
    {
        auto plugin = load();
        EXPECT_EQ(plugin->name(), "OV Test Split");
        EXPECT_EQ(plugin->vendor(), "OV Test Vendor");
        EXPECT_EQ(plugin->format(), 2u);
        EXPECT_FALSE(plugin->isInstrument());
        EXPECT_TRUE(plugin->hasSeparateController());
        EXPECT_EQ(control->controllerClassIdCalls, 1);
        ASSERT_TRUE(plugin->isConnected());
        EXPECT_EQ(control->componentConnected, 1);
        EXPECT_EQ(control->controllerConnected, 1);
        // The controller must receive exactly the component's bytes while loading, so that both
        // halves start from the same values.
        ASSERT_EQ(control->controllerComponentStateSize, int(sizeof state));
        EXPECT_EQ(std::memcmp(control->controllerComponentState, state, sizeof state), 0);

        // The component's message (made by the host context) reaches the controller through the proxies.
        plugin->processing()->startAudio();
        EXPECT_EQ(control->messagesToController, 1);
        EXPECT_STREQ(control->lastMessageId, "activated");
        EXPECT_EQ(control->lastMessageValue, 42);
        plugin->processing()->stopAudio();

        // A connected proxy refuses a second peer.
        Steinberg::IPtr<VST3ConnectionProxy> other =
            Steinberg::owned(new VST3ConnectionProxy(plugin->componentProxy()));
        // Connecting needs a free proxy and a peer that is not null; disconnecting needs the very
        // peer that is connected, and this one never was.
        EXPECT_EQ(plugin->componentProxy()->connect(other), Steinberg::kResultFalse);
        EXPECT_EQ(plugin->componentProxy()->connect(nullptr), Steinberg::kInvalidArgument);
        EXPECT_EQ(plugin->componentProxy()->disconnect(other), Steinberg::kInvalidArgument);
        EXPECT_TRUE(plugin->componentProxy()->isTypeOf("VST3ConnectionProxy", false));
        EXPECT_TRUE(plugin->componentProxy()->isTypeOf("FObject", true));
        EXPECT_EQ(VST3Modules::useCount(path()), 1);
    }
    // Component and controller are separate objects here, so each is terminated, and only once.
    EXPECT_EQ(control->componentTerminateCalls, 1);
    EXPECT_EQ(control->controllerTerminateCalls, 1);
    // An object still alive here would point into a library that the last use has just unloaded.
    EXPECT_EQ(control->liveObjects, 0) << "every object the plug-in made is released";
    EXPECT_EQ(VST3Modules::useCount(path()), 0);
    EXPECT_EQ(control->exitDllCalls, 1);
}

TEST_F(VST3PluginTests, ASingleObjectPluginIsNotAskedForAControllerAndIsTerminatedOnce) {
    {
        auto plugin = load(kSingleId);
        EXPECT_TRUE(plugin->isInstrument());
        EXPECT_FALSE(plugin->hasSeparateController());
        // The controller is the component object itself, reached through another interface.
        // Terminating it as a controller too would end one object twice, hence the counts 1 and 0
        // below.
        EXPECT_NE(plugin->controller(), nullptr);
        EXPECT_FALSE(plugin->isConnected()) << "a single object offers no connection point";
    }
    EXPECT_EQ(control->controllerClassIdCalls, 0);
    EXPECT_EQ(control->componentTerminateCalls, 1);
    EXPECT_EQ(control->controllerTerminateCalls, 0);
    EXPECT_EQ(control->liveObjects, 0);
}

// One missing connection point is enough to leave both sides unconnected: the component is not
// connected either, and the message it sends when audio starts reaches nobody.
TEST_F(VST3PluginTests, AControllerWithoutConnectionPointLeavesThePluginUsableWithoutProxies) {
    control->controllerWithoutConnectionPoint = true;
    auto plugin = load();
    EXPECT_FALSE(plugin->isConnected());
    EXPECT_EQ(plugin->componentProxy(), nullptr);
    EXPECT_EQ(control->componentConnected, 0);
    plugin->processing()->startAudio();
    EXPECT_EQ(control->messagesToController, 0);
}

TEST_F(VST3PluginTests, AnAllZeroClassIdSelectsTheFirstAudioModuleClass) {
    const std::uint8_t zero[16] = {};
    auto plugin = load(zero);
    EXPECT_EQ(plugin->name(), "OV Test Split");
    // The plug-in reports the id of the class it selected and not the zeros it was asked with, so
    // a saved id leads back to the same class.
    EXPECT_EQ(plugin->classId(), Testing::classId(kSplitId));
}

// Each case breaks a later step of the set-up. Whatever was made up to that point must be
// released, and the module's use given up, before the error leaves the constructor.
TEST_F(VST3PluginTests, SetUpFailuresThrowTheirTextsAndGiveUpTheModule) {
    struct Case {
        const char* what;
        void (*arrange)(Control&);
        const std::uint8_t* id;
        std::string text;
    };
    const Case cases[] = {
        {"a class the factory does not create", [](Control&) {}, kBrokenId,
         std::string("): Failed to select component from VST3 plugin for UID: '") +
             "123456789ABCDEF04F56544553540006'."},
        {"a component that refuses to initialise", [](Control& c) { c.componentInitializeFails = true; }, kSplitId,
         "): Failed to initialize m_component with IComponentHandler using VST3HostContext."},
        {"no controller class id", [](Control& c) { c.controllerClassIdFails = true; }, kSplitId,
         "): Failed to get ClassId for an editController."},
    };
    for (const Case& c : cases) {
        control = [&] {
            // The record is reset in place, so control keeps its address and anything else that
            // holds it sees the new values.
            auto* reset = control;
            *reset = TestVST3::Control{};
            return reset;
        }();
        // The reset wiped these two settings as well, so they are made again before the case
        // arranges its own failure.
        control->viewMakesWindow = false;
        std::strcpy(control->factoryVendor, "OV Test Vendor");
        c.arrange(*control);
        // The case holds only a pointer, so the 16 bytes are copied into an array, the form in
        // which the other tests pass an id to load().
        std::uint8_t id[16];
        std::memcpy(id, c.id, 16);
        try {
            load(id);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const plugin_error& error) {
            EXPECT_THAT(error.what(), HasSubstr("VST3Plugin(")) << c.what;
            EXPECT_THAT(error.what(), HasSubstr(c.text)) << c.what;
        }
        EXPECT_EQ(VST3Modules::useCount(path()), 0) << c.what;
        EXPECT_EQ(control->liveObjects, 0) << c.what;
        EXPECT_EQ(control->componentTerminateCalls, 0) << c.what << ": interfaces are released, not terminated";
    }
    const VST2PluginDescriptor vst2(path());
    // The path is valid but the descriptor is of another plug-in format, so the failure is the
    // cast's own exception and not a plugin_error with a text.
    EXPECT_THROW(VST3Plugin(vst2, HostIdentity{}), std::bad_cast);
}

TEST_F(VST3PluginTests, TheIntegrationStandardIsNegotiatedThroughTheControllersInterface) {
    // A call code keeps its kind in the upper 16 bits, so shifting by 16 allows a comparison with
    // kODSSend whatever the lower half holds.
    const auto prefixOf = [](std::int32_t code) { return std::uint32_t(code) >> 16; };
    {
        control->odsInterface = true;
        control->odsAnswersQuery = true;
        control->odsQueryFlag = false;
        control->odsAcceptsRequest = true;
        auto plugin = load();
        ASSERT_GE(control->odsCallCount, 2);
        // The order is fixed: the query comes first, then the request, and a send follows only if
        // the query set its flag.
        EXPECT_EQ(control->odsCalls[0], odsIndex(kODSQuery, 0x20));
        EXPECT_EQ(control->odsCalls[1], odsIndex(kODSRequest, 0x20));
        for (int i = 2; i < control->odsCallCount; ++i)
            EXPECT_NE(prefixOf(control->odsCalls[i]), kODSSend) << "a false flag sends nothing";
        EXPECT_TRUE(plugin->isODSActive());
        // Being active and being an ODS plug-in are separate answers: the first follows from the
        // negotiation, while the second is false for this vendor.
        EXPECT_FALSE(plugin->isODSPlugin());
    }
    // The calls are recorded in control, which outlives the plug-in, so the count is cleared to
    // make the next instance's calls start at index 0 again.
    control->odsCallCount = 0;
    control->odsQueryFlag = true;
    {
        auto plugin = load();
        ASSERT_GE(control->odsCallCount, 3);
        EXPECT_EQ(control->odsCalls[2], odsIndex(kODSSend, 0x20));
        EXPECT_EQ(control->odsValues[2], 8);
    }
    control->odsInterface = false;
    // With the interface gone, the vendor text alone makes the plug-in count as an ODS one and as
    // active. Requests still fail, so isODSActive() does not promise that odsRequest() works.
    std::strcpy(control->factoryVendor, "Orvanta Instruments");
    auto plugin = load();
    EXPECT_TRUE(plugin->isODSPlugin());
    EXPECT_TRUE(plugin->isODSActive());
    EXPECT_FALSE(plugin->odsRequest(9, nullptr, 0)) << "no interface, no request";
}

} // namespace
} // namespace OV::HOSTING
