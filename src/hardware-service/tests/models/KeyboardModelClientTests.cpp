// The first keyboard generation keeps its own mapping client: the configuration requests reach it while its
// connection lives, and nothing is reached once the client is gone.

#include "OV/QHL2/SERVER/ModelFactory.h"
#include "devicemanager/ManagerTestSupport.h"
#include "models/KeyboardModels.h"

#include "OV/QHL2/SERVER/Connection.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace OV::QHL2::SERVER {
namespace {

// A client table that holds the registered connections (and so the clients).
class HoldingClients : public QHL2::Testing::RecordingClientManager {
public:
    void addInternalClient(const std::shared_ptr<ControllerBase>&, const ClientProperties&,
                           const std::shared_ptr<Connection>& connection) override {
        connections.push_back(connection);
    }
    std::vector<std::shared_ptr<Connection>> connections;
};

TEST(KeyboardModelClient, TheModelKeepsItsConfiguringMappingClient) {
    const std::shared_ptr<ControllerBase> controller = makeModelController("PlenaraDirixMK1");
    auto* keyboard = dynamic_cast<PlenaraDirixMK1*>(controller.get());
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->keyboardMappingClient(), nullptr) << "no clients yet";

    HoldingClients clients;
    controller->setClientManager(&clients);
    controller->createInternalClients(controller);
    ASSERT_EQ(clients.connections.size(), 1u);
    {
        const auto client = keyboard->keyboardMappingClient();
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(client->mapHandler()->getDeviceName(), "PlenaraDirix");
    }

    // The device is not open: the writes fail and nothing is kept as sent, nothing fails either.
    keyboard->setVelocityCurve(3);
    keyboard->configurePedals(std::array<uint8_t, 24>{});
    keyboard->configureTouchstrip(std::array<uint8_t, 40>{});

    for (const auto& connection : clients.connections)
        connection->close();
    clients.connections.clear();
    EXPECT_EQ(keyboard->keyboardMappingClient(), nullptr) << "the client went with its connection";
    keyboard->setVelocityCurve(3);
}

} // namespace
} // namespace OV::QHL2::SERVER
