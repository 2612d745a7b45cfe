// The instance client against the IPC server itself: the list it builds from the server's answers, and the
// server's own list-changed notice.

#include "OV/QHL2/SERVER/IPCServer.h"
#include "clients/InstanceModeClient.h"
#include "clients/MappingClient.h"
#include "clients/SleepModeClient.h"
#include "ipc/InternalConnection.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

namespace OV::QHL2::SERVER::Testing {
namespace {

using Mode = InternalConnection::DeliveryMode;

// The controller model as the instance client asks it: the serial of the focus client.
class FocusSerialController : public InServiceController {
public:
    void refreshOutputs() override {}
    bool getValueU(uint32_t key, uint32_t& value) override {
        value = focusSerial;
        return key == FourCC::AtClients;
    }
    uint32_t focusSerial = 0;
};

class InstanceListServerTest : public ::testing::Test {
protected:
    // An application of the device; answers its serial.
    uint32_t addApplication(const std::string& name) {
        ClientProperties properties;
        properties.owner = makeFourCC('T', 'e', 's', 't');
        properties.type = FourCC::Primary;
        properties.name = name;
        server.addInternalClient(device, properties, std::make_shared<RecordingConnection>(name));
        return server.clients().back()->properties.serial;
    }
    void addInService(const std::shared_ptr<InternalClient>& client, Mode mode) {
        auto connection = std::make_shared<InternalConnection>(client, mode);
        connections.push_back(connection);
        server.addInternalClient(device, client->properties(), connection);
    }
    std::vector<std::string> listedNames() {
        std::vector<std::string> names;
        instance->updateThread().withList([&](const DisplayList& list, std::span<const uint32_t>) {
            for (uint32_t i = 0; i < list.count; ++i) {
                names.emplace_back(list.text(i));
            }
        });
        return names;
    }

    ServerEnvironment environment;
    std::shared_ptr<TestDeviceManager> devices = std::make_shared<TestDeviceManager>();
    IPCServer server{devices};
    std::shared_ptr<TestController> device = std::make_shared<TestController>("Pad Box");
    std::shared_ptr<FocusSerialController> controller = std::make_shared<FocusSerialController>();
    std::shared_ptr<InstanceModeClient> instance = std::make_shared<InstanceModeClient>(controller);
    std::vector<std::shared_ptr<InternalConnection>> connections;
};

TEST_F(InstanceListServerTest, TheServersClientsAreListedBySerialWithoutTheServiceClients) {
    addInService(std::make_shared<SleepModeClient>(controller.get()), Mode::Direct);
    addInService(std::make_shared<MappingClient>(nullptr), Mode::Queued);
    const uint32_t first = addApplication("First");
    const uint32_t second = addApplication("Second");
    addInService(instance, Mode::Direct);
    // The later application gets the focus: the table's order is no longer the serials' order.
    server.moveClient(device.get(), server.clients()[3]->clientId, false);
    ASSERT_EQ(server.clients()[0]->properties.serial, second);
    controller->focusSerial = second;

    instance->refreshInstances();
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"First", "Second"}));
    std::vector<uint32_t> serials;
    uint32_t marked = 0;
    instance->updateThread().withList([&](const DisplayList& list, std::span<const uint32_t> rows) {
        serials.assign(rows.begin(), rows.end());
        marked = list.selected;
    });
    EXPECT_EQ(serials, (std::vector<uint32_t>{first, second}));
    EXPECT_EQ(marked, 1u);

    // A new application: the server tells the instance client, which lists it.
    addApplication("Third");
    server.updateClients(device.get());
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"First", "Second", "Third"}));

    // Picking a row goes to the controller model as a value request.
    std::vector<uint32_t> picked;
    device->setOnRequest([&](const Message& request) {
        if (request.code() == Codes::SetValueU && request.word(16) == FourCC::AtClients) {
            picked.push_back(request.word(20));
        }
    });
    instance->updateThread().selectInstance(0, true);
    EXPECT_EQ(picked, std::vector<uint32_t>{first});
    for (const auto& connection : connections) {
        connection->close();
    }
}

// The controller model may go before its instance client (the server releases a client's connection later): the
// client then lists the applications with no focus row marked.
TEST_F(InstanceListServerTest, AClientWhoseControllerIsGoneListsWithoutAFocusRow) {
    const auto markedRow = [this] {
        uint32_t marked = 0;
        instance->updateThread().withList(
            [&](const DisplayList& list, std::span<const uint32_t>) { marked = list.selected; });
        return marked;
    };
    const uint32_t first = addApplication("First");
    addInService(instance, Mode::Direct);
    controller->focusSerial = first;
    instance->refreshInstances();
    EXPECT_EQ(markedRow(), 0u);

    controller.reset();
    instance->refreshInstances();
    EXPECT_EQ(listedNames(), std::vector<std::string>{"First"});
    EXPECT_EQ(markedRow(), InstanceModeClient::UpdateThread::kNoMarkedRow);
    for (const auto& connection : connections) {
        connection->close();
    }
}

} // namespace
} // namespace OV::QHL2::SERVER::Testing
