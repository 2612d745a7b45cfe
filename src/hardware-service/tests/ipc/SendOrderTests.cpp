// Messages computed under a controller's lock reach each client in the order of the states they were computed from,
// although the writes run after the lock is let go: one thread's focus change must not overtake another's.

#include "OV/QHL2/SERVER/IPCServer.h"
#include "core/LockOrder.h"
#include "focus/FocusControl.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

namespace OV::QHL2::SERVER::Testing {
namespace {

// How long a test waits for a write to stall.
constexpr auto kStallDeadline = std::chrono::seconds(10);

// A pipe-like client (its writes may wait for the peer) that keeps the focus states it was sent. Armed, its next
// write stalls until the test lets it go, as a client that stopped reading would.
class FocusStateConnection : public Connection {
public:
    bool openReceivePorts(Message&, MessageHandler, MessageHandler, uint32_t) override { return true; }
    bool connect(Message&, DropCallback) override { return true; }
    bool isConnected() const override { return true; }
    void close() override {}
    void onConnectionDropped() override {}
    std::string name() const override { return "focus-state"; }

    void armStall() {
        std::lock_guard lock(m_mutex);
        m_stallArmed = true;
    }
    bool waitUntilStalled() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kStallDeadline, [this] { return m_stalled; });
    }
    void releaseStall() {
        std::lock_guard lock(m_mutex);
        m_stallArmed = false;
        m_changed.notify_all();
    }
    // The subject word of each 'CN' written: 'true' for focused, 0 for not.
    std::vector<uint32_t> focusStates() const {
        std::lock_guard lock(m_mutex);
        return m_states;
    }

protected:
    bool write(Message& message) override {
        std::unique_lock lock(m_mutex);
        if (m_stallArmed) {
            m_stalled = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return !m_stallArmed; });
        }
        if (message.code() == Codes::FocusState) {
            m_states.push_back(message.word(WordFrame::kSubjectOffset));
        }
        return true;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stallArmed = false;
    bool m_stalled = false;
    std::vector<uint32_t> m_states;
};

class SendOrderTest : public ::testing::Test {
protected:
    SendOrderTest() : m_server(std::make_shared<TestDeviceManager>()) { m_controller->setClientManager(&m_server); }
    ~SendOrderTest() override { m_controller->setClientManager(nullptr); }

    uint64_t addClient(const std::shared_ptr<FocusStateConnection>& connection) {
        ClientProperties properties;
        properties.owner = makeFourCC('T', 'e', 's', 't');
        properties.type = FourCC::Primary;
        m_server.addInternalClient(m_controller, properties, connection);
        return m_server.clients().back()->clientId;
    }
    FocusControl& focus() { return m_controller->focusControl(); }

    ServerEnvironment m_environment;
    IPCServer m_server;
    std::shared_ptr<TestController> m_controller = std::make_shared<TestController>("Pad Box 2");
};

TEST_F(SendOrderTest, AClientLosingTheFocusHearsItAfterHearingItGotItThoughTheFirstSenderIsHeldUp) {
    auto stalled = std::make_shared<FocusStateConnection>();
    auto middle = std::make_shared<FocusStateConnection>();
    auto last = std::make_shared<FocusStateConnection>();
    const uint64_t stalledId = addClient(stalled);
    const uint64_t middleId = addClient(middle);
    const uint64_t lastId = addClient(last);
    focus().changeFocus(stalledId, true);

    // Thread A moves the focus to the middle client: under the focus lock it computes "stalled: not focused" and
    // "middle: focused", and after the lock its write to the stalled client hangs.
    stalled->armStall();
    std::thread first([&] { focus().changeFocus(middleId, true); });
    ASSERT_TRUE(stalled->waitUntilStalled());
    // Meanwhile this thread moves the focus on to the last client: "middle: not focused", "last: focused".
    focus().changeFocus(lastId, true);

    // What this thread computed after A's state has been delivered behind it, without waiting for A's stalled write.
    EXPECT_EQ(middle->focusStates(), (std::vector<uint32_t>{FourCC::True, 0}))
        << "the middle client did not hear both states, in order, before the stalled write ended";
    stalled->releaseStall();
    first.join();
    m_server.waitForBackgroundWork();

    EXPECT_EQ(focus().focusClient(), lastId);
    EXPECT_EQ(middle->focusStates(), (std::vector<uint32_t>{FourCC::True, 0}))
        << "the middle client ended on an older focus state";
    EXPECT_EQ(last->focusStates(), (std::vector<uint32_t>{FourCC::True}));
    EXPECT_EQ(stalled->focusStates(), (std::vector<uint32_t>{FourCC::True, 0}));
}

} // namespace
} // namespace OV::QHL2::SERVER::Testing
