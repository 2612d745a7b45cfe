// Accessibility clients attach and drop on threads of their own while another thread sends them text after text:
// run under ThreadSanitizer with the server's sources instrumented. The clients never confirm their pipes, so the
// sends find them unconnected: what runs side by side is the server's table, its collection of the clients and the
// release of the dropped clients' connections (the last reference may go on the sending thread).

#include "OV/QHL2/SERVER/IPCServer.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace OV::QHL2::SERVER::Testing {
namespace {

TEST(AccessibilityThreadSafetyTest, TextsGoOutWhileAccessibilityClientsAttachAndDrop) {
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(ServerEnvironment().pipes());
    ServerEnvironment environment;
    auto devices = std::make_shared<TestDeviceManager>();
    IPCServer server(devices);

    std::atomic<bool> attaching{true};
    std::atomic<int> sends{0};
    std::atomic<int> attached{0};
    std::vector<std::thread> attachers;
    for (int t = 0; t < 3; ++t) {
        attachers.emplace_back([&] {
            for (int i = 0; i < 12; ++i) {
                Message attach;
                attach.initAttachRequest(Codes::AccessibilityAttach, 0, 0, FourCC::Primary);
                server.dispatchRequest(0, attach, "IPC");
                attached += attach.replyStatus() == FourCC::True ? 1 : 0;
            }
        });
    }
    // Drops as a broken pipe reports them: the removal runs on the server's worker thread.
    std::thread dropper([&] {
        while (attaching.load()) {
            const auto clients = server.clients();
            if (clients.size() > 3) {
                server.onConnectionDropped(clients[clients.size() / 2]);
            }
        }
    });
    std::thread speaker([&] {
        while (attaching.load() || sends.load() == 0) {
            Message text;
            text.initWithString(Codes::SpeechText, "Tempo 120");
            text.setReply(0, 0);
            server.sendToAccessibilityClients(text);
            ++sends;
        }
    });
    for (auto& thread : attachers) {
        thread.join();
    }
    attaching.store(false);
    dropper.join();
    speaker.join();
    server.waitForBackgroundWork();
    for (const auto& entry : server.clients()) {
        EXPECT_EQ(entry->kind, IPCServer::kAccessibilityClient);
        server.removeClient(entry);
    }
    server.waitForBackgroundWork();
    EXPECT_EQ(attached.load(), 36);
    EXPECT_GT(sends.load(), 0);
    EXPECT_TRUE(server.clients().empty());
}

} // namespace
} // namespace OV::QHL2::SERVER::Testing
