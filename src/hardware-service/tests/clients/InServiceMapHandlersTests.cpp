// The models' in-service clients against the model catalogue: every model whose clients include a mapping client
// gets its family's map handler (with the unit number where the family takes one), the others none; every model
// with a model sleep client has a sleep screen and no other model has one; the deliveries of the older devices.

#include "clients/InServiceMapHandlers.h"
#include "clients/ModelSleepScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace OV::QHL2::SERVER {
namespace {

bool hasClient(const ModelEntry& model, InServiceClient client) {
    return std::find(model.clients.begin(), model.clients.end(), client) != model.clients.end();
}

TEST(InServiceHandlers, EveryMappingClientHasItsFamilyHandler) {
    std::set<std::string> names;
    for (const ModelEntry& model : modelCatalogue()) {
        auto handler = makeInServiceMapHandler(model, nullptr, 1);
        EXPECT_EQ(handler != nullptr, hasClient(model, InServiceClient::Mapping)) << model.className;
        if (handler == nullptr)
            continue;
        EXPECT_FALSE(handler->getDeviceName().empty()) << model.className;
        names.insert(handler->getDeviceName());
        if (mapHandlerTakesUnit(model)) {
            EXPECT_EQ(handler->getUnitIndex(), 1u) << model.className;
        }
    }
    // The older devices' handlers name their template files.
    for (const char* name : {"Zeffa1", "Zeffa2", "AudioDirix1", "TolvoDirix3"})
        EXPECT_EQ(names.count(name), 1u) << name;
}

TEST(InServiceHandlers, TheKeyboardMakesItsOwnHandler) {
    const ModelEntry* keyboard = findModel("PlenaraDirixMK1");
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(hasClient(*keyboard, InServiceClient::ModelMapping));
    EXPECT_EQ(makeInServiceMapHandler(*keyboard, nullptr, 0), nullptr);
}

TEST(InServiceSleep, ModelSleepClientsAndSleepScreensMatch) {
    for (const ModelEntry& model : modelCatalogue()) {
        EXPECT_EQ(findSleepScreen(model.className) != nullptr, hasClient(model, InServiceClient::ModelSleep))
            << model.className;
    }
}

TEST(InServiceDeliveries, OlderDevicesMapDirectlyAndListInstancesQueued) {
    struct Row {
        const char* model;
        ClientDelivery mapping;
    };
    for (const Row& row :
         {Row{"AudioDirix1", ClientDelivery::Direct}, Row{"TolvoControl3", ClientDelivery::Direct},
          Row{"Zeffa1Dirix", ClientDelivery::Direct}, Row{"BrakkaMK2", ClientDelivery::Queued},
          Row{"SpindraDirixF1", ClientDelivery::Direct}, Row{"SpindraDirixS4MK2", ClientDelivery::Queued}}) {
        const ModelEntry* model = findModel(row.model);
        ASSERT_NE(model, nullptr) << row.model;
        EXPECT_EQ(inServiceDelivery(*model, InServiceClient::Mapping), row.mapping) << row.model;
        EXPECT_EQ(inServiceDelivery(*model, InServiceClient::InstanceMode), ClientDelivery::Queued) << row.model;
        EXPECT_EQ(inServiceDelivery(*model, InServiceClient::ModelSleep), ClientDelivery::Direct) << row.model;
    }
}

} // namespace
} // namespace OV::QHL2::SERVER
