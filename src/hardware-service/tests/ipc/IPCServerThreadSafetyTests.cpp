// The IPC server's main-port requests run side by side (each on a worker of the main port), beside removals and
// focus changes that send to the same clients: run under ThreadSanitizer with the server's sources instrumented.

#include "OV/QHL2/SERVER/IPCServer.h"
#include "focus/FocusControl.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace OV::QHL2::SERVER::Testing {
namespace {

constexpr uint32_t kRoveType = 0x1121;

TEST(IPCServerThreadSafetyTest, AttachesQueriesRemovalsAndFocusChangesSideBySide) {
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(ServerEnvironment().pipes());
    ServerEnvironment environment;
    auto devices = std::make_shared<TestDeviceManager>();
    auto rove = std::make_shared<TestController>("Brakka Rove");
    rove->setSerial("RV1");
    rove->setDevicePresent(true);
    devices->addController(kRoveType, rove);
    IPCServer server(devices);
    rove->setClientManager(&server);

    std::atomic<bool> attaching{true};
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 15; ++i) {
                Message attach;
                attach.initAttachRequest(Codes::AttachDevice, kRoveType, makeFourCC('T', 's', 'a', 'n'),
                                         FourCC::Primary);
                attach.setName(i % 2 == 0 ? "RV1" : "");
                server.dispatchRequest(0, attach, "IPC");
                if (attach.replyStatus() != FourCC::True) {
                    ++refused;
                }
                Message version(Codes::ServiceVersion);
                server.dispatchRequest(0, version, "IPC");
            }
        });
    }
    std::thread focus([&] {
        while (attaching.load()) {
            for (const auto& entry : server.clients()) {
                rove->focusControl().changeFocus(entry->clientId, true);
            }
        }
    });
    std::thread remover([&] {
        while (attaching.load()) {
            const auto clients = server.clients();
            if (clients.size() > 4) {
                server.removeClient(clients[clients.size() / 2]);
            }
        }
    });
    for (auto& thread : threads) {
        thread.join();
    }
    attaching.store(false);
    focus.join();
    remover.join();
    for (const auto& entry : server.clients()) {
        server.removeClient(entry);
    }
    server.waitForBackgroundWork();
    rove->setClientManager(nullptr);
    EXPECT_EQ(refused.load(), 0);
    EXPECT_TRUE(server.clients().empty());
}

} // namespace
} // namespace OV::QHL2::SERVER::Testing
