// A controller under load from several threads at once, as the service runs it: the device's input thread hands
// button events to the focus client while client request threads take and give up the focus, select the focus
// client by number and set values, and clients come and go. The leveled locks stop the process on an order
// violation; under ThreadSanitizer the same run checks the data races.

#include "OV/GP/Registry.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/SERVER/IPCServer.h"
#include "OV/QHL2/SERVER/ModelFactory.h"
#include "OV/TestSupport/RoundThreads.h"
#include "ServerTestSupport.h"
#include "catalogue/ModelCatalogue.h"
#include "focus/FocusControl.h"
#include "models/DeviceButtons.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace OV::QHL2::SERVER {
namespace {

using Testing::request;

class ControllerConcurrencyTest : public ::testing::Test {
protected:
    ControllerConcurrencyTest() { GP::setRegistryRoot("Controller Settings"); }
    ~ControllerConcurrencyTest() override { GP::shutdownRegistry(); }

    IPCServer::EntryPointer addClient(uint32_t type, const char* name) {
        ClientProperties properties;
        properties.owner = makeFourCC('A', 'p', 'p', '1');
        properties.type = type;
        properties.transport = 1;
        properties.name = name;
        m_server.addInternalClient(m_controller, properties, std::make_shared<Testing::RecordingConnection>(name));
        return m_server.clients().back();
    }

    Testing::ServerEnvironment m_environment;
    std::shared_ptr<Testing::TestDeviceManager> m_devices = std::make_shared<Testing::TestDeviceManager>();
    IPCServer m_server{m_devices};
    std::shared_ptr<ControllerBase> m_controller = makeModelController("SpindraDirixS2MK1");
};

TEST_F(ControllerConcurrencyTest, EventsFocusRequestsAndRemovalsRunTogether) {
    m_controller->setClientManager(&m_server);
    const IPCServer::EntryPointer first = addClient(kClientPrimary, "first");
    const IPCServer::EntryPointer second = addClient(kClientPrimary, "second");
    const IPCServer::EntryPointer midi = addClient(kClientMidi, "midi");
    const uint32_t numbers[] = {first->properties.serial, second->properties.serial, midi->properties.serial};

    OV::TestSupport::RoundThreads threads;
    // The device's input thread.
    threads.start([&](uint64_t) {
        const std::pair<uint32_t, bool> presses[] = {{1, true}, {2, false}, {31, true}, {31, false}};
        Message message = ButtonEventList::make(1, presses);
        m_controller->handleButtons(message);
    });
    // Request threads of the three clients.
    threads.start([&](uint64_t) {
        Message take = request(Codes::ClientMode, {kFocusRequestUser});
        m_server.handleClientMessage(0, take, first);
        Message release = request(makeCode('C', '-'));
        m_server.handleClientMessage(0, release, first);
    });
    threads.start([&](uint64_t i) {
        Message select = request(Codes::SetValueU, {FourCC::AtClients, numbers[i % 3]});
        m_server.handleClientMessage(0, select, second);
        Message level = request(Codes::SetValueU, {makeFourCC('L', 'E', 'D', '1'), static_cast<uint32_t>(i % 101)});
        m_server.handleClientMessage(0, level, second);
    });
    threads.start([&](uint64_t i) {
        Message transport = request(Codes::SetHostTransportControl, {i % 2 ? FourCC::True : 0});
        m_server.handleClientMessage(0, transport, midi);
        Message leds = request(Codes::LEDUpdate, {4, 0x01010101});
        m_server.handleClientMessage(0, leds, midi);
        Message mode = request(Codes::DeviceMode, {0, i % 2 ? kModeMIDI : kModeApp});
        m_server.handleClientMessage(0, mode, midi);
    });
    // Clients that come and go.
    threads.start([&](uint64_t) {
        const IPCServer::EntryPointer passing = addClient(kClientPrimary, "passing");
        Message take = request(Codes::ClientMode, {kFocusRequestUser});
        m_server.handleClientMessage(0, take, passing);
        m_server.removeClient(passing);
    });
    // Every thread has run a while beside the others.
    EXPECT_TRUE(threads.waitForRounds(50));
    threads.stop();

    // The focus is held by a client of the device, or by none.
    const uint64_t focus = m_controller->focusControl().focusClient();
    bool known = focus == 0;
    for (const IPCServer::EntryPointer& entry : m_server.clients()) {
        known = known || entry->clientId == focus;
    }
    EXPECT_TRUE(known);
    m_controller->setClientManager(nullptr);
}

} // namespace
} // namespace OV::QHL2::SERVER
