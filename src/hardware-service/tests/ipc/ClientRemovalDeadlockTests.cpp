// A client removed while another thread sends it the focus state: the sender may end up holding the last reference
// to the client's connection, whose release joins the client's receive thread, and that thread waits for the
// controller's focus lock to hand the focus on. Neither the send nor the release may run under that lock.

#include "OV/QHL2/SERVER/IPCServer.h"
#include "core/LockOrder.h"
#include "focus/FocusControl.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

namespace OV::QHL2::SERVER::Testing {
namespace {

constexpr auto kDeadline = std::chrono::seconds(10);

class FocusingController : public ControllerBase {
public:
    FocusingController() : ControllerBase("Pad Box 2", 0) {}
};

// What the connection saw, shared with the test so that it outlives the connection.
struct Observations {
    std::mutex mutex;
    std::condition_variable changed;
    bool sendEntered = false;
    bool sendReleased = false;
    uint32_t levelAtSend = 0;
    uint32_t levelAtRelease = 0;
    bool released = false;
    bool receiveThreadJoined = false; // the stand-in for the receive thread got the focus lock and ended
    std::thread receiveThread;
};

// A client connection whose receiver stalls on the first message until the test lets it go, and whose release, like
// a pipe connection's, joins a receive thread that needs the controller's focus lock.
class StallingConnection : public Connection {
public:
    StallingConnection(Observations& seen, ControllerBase& controller) : m_seen(seen), m_controller(controller) {}
    ~StallingConnection() override {
        std::unique_lock lock(m_seen.mutex);
        m_seen.levelAtRelease = currentLockLevel();
        m_seen.released = true;
        m_seen.receiveThread = std::thread([this] {
            (void)m_controller.focusControl().focusProperties(); // takes the focus lock
            std::lock_guard done(m_seen.mutex);
            m_seen.receiveThreadJoined = true;
            m_seen.changed.notify_all();
        });
        // A real connection would join here for good; the stand-in gives up after the deadline, so that the fault
        // shows as a failure and not as a hung test.
        m_seen.changed.wait_for(lock, kDeadline, [this] { return m_seen.receiveThreadJoined; });
    }

    bool openReceivePorts(Message&, MessageHandler, MessageHandler, uint32_t) override { return true; }
    bool connect(Message&, DropCallback) override { return true; }
    bool isConnected() const override { return true; }
    void close() override {}
    bool write(Message&) override {
        std::unique_lock lock(m_seen.mutex);
        if (!m_seen.sendEntered) {
            m_seen.levelAtSend = currentLockLevel();
            m_seen.sendEntered = true;
            m_seen.changed.notify_all();
            m_seen.changed.wait(lock, [this] { return m_seen.sendReleased; });
        }
        return true;
    }
    void onConnectionDropped() override {}
    std::string name() const override { return "stalling"; }

private:
    Observations& m_seen;
    ControllerBase& m_controller;
};

TEST(ClientRemovalDeadlockTest, AClientRemovedWhileItsFocusStateIsSentIsReleasedOutsideTheFocusLock) {
    ServerEnvironment environment;
    auto devices = std::make_shared<TestDeviceManager>();
    IPCServer server(devices);
    auto controller = std::make_shared<FocusingController>();
    controller->setClientManager(&server);
    Observations seen;

    ClientProperties properties;
    properties.owner = makeFourCC('T', 'e', 's', 't');
    properties.type = FourCC::Primary;
    server.addInternalClient(controller, properties, std::make_shared<StallingConnection>(seen, *controller));
    const uint64_t clientId = server.clients().back()->clientId;

    // A controller thread gives the client the focus; its receiver stalls on the 'CN'.
    std::thread sender([&] { controller->focusControl().changeFocus(clientId, true); });
    {
        std::unique_lock lock(seen.mutex);
        ASSERT_TRUE(seen.changed.wait_for(lock, kDeadline, [&] { return seen.sendEntered; }));
    }
    // Meanwhile the client detaches on its own thread, and the server's worker lets go of its connection: the
    // sender now holds the last reference.
    std::thread detacher([&] { server.removeClientById(controller.get(), clientId); });
    ASSERT_TRUE(waitUntil([&] { return server.clients().empty(); }, kDeadline));
    server.waitForBackgroundWork();
    {
        std::lock_guard lock(seen.mutex);
        seen.sendReleased = true;
        seen.changed.notify_all();
    }
    sender.join();
    detacher.join();
    server.waitForBackgroundWork();
    if (seen.receiveThread.joinable()) {
        seen.receiveThread.join();
    }

    EXPECT_EQ(seen.levelAtSend, 0u) << "the focus state was sent under a leveled lock";
    EXPECT_TRUE(seen.released);
    EXPECT_EQ(seen.levelAtRelease, 0u) << "the connection was released under a leveled lock";
    EXPECT_TRUE(seen.receiveThreadJoined) << "the release waited for a thread that waits for the focus lock";
    EXPECT_EQ(controller->focusControl().focusClient(), 0u);
}

TEST(LockOrderTest, ActionsHandedInUnderALockRunInOrderOnceTheLastLockIsReleased) {
    std::recursive_mutex outer;
    std::recursive_mutex inner;
    std::vector<std::string> ran;
    {
        LeveledLock first(outer, kLockLevelFocusClient);
        runWhenUnlocked([&] { ran.push_back("a:" + std::to_string(currentLockLevel())); });
        {
            LeveledLock second(inner, kLockLevelClientTable);
            runWhenUnlocked([&] {
                ran.push_back("b:" + std::to_string(currentLockLevel()));
                // An action that locks again and hands in more: it runs in the same pass, after this one.
                LeveledLock again(inner, kLockLevelClientTable);
                runWhenUnlocked([&] { ran.push_back("c:" + std::to_string(currentLockLevel())); });
            });
        }
        EXPECT_TRUE(ran.empty()) << "ran while the outer lock was still held";
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"a:0", "b:0", "c:0"}));
    runWhenUnlocked([&] { ran.push_back("now"); });
    EXPECT_EQ(ran.back(), "now");
}

} // namespace
} // namespace OV::QHL2::SERVER::Testing
