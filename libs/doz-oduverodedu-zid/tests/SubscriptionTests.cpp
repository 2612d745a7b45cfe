/*
 * Checks how a subscription attaches to a server, passes device notifications to its callables and
 * lets go again. Most tests start a `TestHardwareServer` on a port in a temporary pipe folder,
 * subscribe to the same port, send notifications from the server and compare the lines that
 * `Arrivals` has collected. Callables run on the connection's receive thread, so tests wait for a
 * number of lines before reading them. Objects used by a callable are declared before the
 * subscription, so that they outlive it. The last two tests share the connection with the
 * subscription, which keeps it open after a release.
 */
#include "DeviceProxyServerSupport.h"
#include "HeldDispatch.h"
#include "OV/TestSupport/DeviceProxyRecorder.h"

#include "OV/QHL2/Connection.h"
#include "OV/QHL2/DeviceSubscription.h"

#include "platform/servicelaunch/ServiceLauncher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Testing;

namespace {

// Server and subscription meet through this name, so both sides must be given the same one.
constexpr const char* kMainPort = "SubscriptionTestMain";

// Writes down the notifications the two callables get.
class Arrivals {
public:
    // The callable keeps a pointer to this object, which must therefore outlive the subscription.
    // Product ids are written in decimal: 0x1234 gives "+4660 name".
    DeviceNotification added() {
        return [this](const DeviceRecord& d, const std::string& name) { add("+" + std::to_string(d.productId), name); };
    }
    DeviceNotification removed() {
        return [this](const DeviceRecord& d, const std::string& name) { add("-" + std::to_string(d.productId), name); };
    }
    // Lines that came before the call count too, so no arrival is missed. False means the time ran
    // out, which some tests expect as proof that nothing more was delivered.
    bool waitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_lines.size() >= count; });
    }
    // Returns a copy, because the receive thread may append as soon as the lock is gone.
    std::vector<std::string> lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    void add(const std::string& what, const std::string& name) {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(what + " " + name);
        m_changed.notify_all();
    }
    // Mutable so that the const `lines()` can lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
};

// A 'DN+' or 'DN-' as a server sends it: product id at 20, the name as a string field at 24/28.
Message deviceNotification(uint32_t code, uint32_t productId, const std::string& name, bool protocol3 = true) {
    // The name is first stored in the current form. For the older protocol it is then set again as
    // UTF-16, after which the message carries the old protocol version.
    Message message;
    message.initWithString(code, name);
    if (!protocol3)
        message.setStringUTF16(name);
    message.setWord(20, productId);
    message.setReply(0, 0);
    return message;
}

// Counts start attempts and reports success without starting anything, so a test can prove that
// none was made.
class CountingLauncher : public OV::Platform::ServiceLauncher {
public:
    OV::GP::Status startService(const std::string&) override {
        ++starts;
        return {};
    }
    std::atomic<int> starts{0};
};

} // namespace

TEST(Subscription, AnnouncesPresentDevicesThenArrivalsAndRemovals) {
    IPCTesting::PipeFolderScope pipes;
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
    IPCTesting::TestHardwareServer server(serverOptions(kMainPort));
    // Answers only the request for devices. For other codes, such as the attach, it returns false,
    // and subscribing still has to succeed.
    server.setRequestHandler([&](Message& m) {
        if (m.code() != Codes::RequestDevices)
            return false;
        // The server answers from its request thread with one 'DN+' per present device.
        Message first = deviceNotification(Codes::DeviceAdded, 0x1234, "Dirix S8");
        Message second = deviceNotification(Codes::DeviceAdded, 0x1235, "Quill MK3");
        server.notify(first);
        server.notify(second);
        return true;
    });
    ASSERT_TRUE(server.start());
    Arrivals arrivals;
    AllFamiliesSubscription subscription(kMainPort);
    ASSERT_TRUE(subscription.subscribe(0xFFFF, FourCC::EditorApplication, FourCC::MidiClient, arrivals.added(),
                                       arrivals.removed()));
    EXPECT_TRUE(subscription.isSubscribed());
    // The words from 16 on hold the arguments of `subscribe` in their order: the product filter
    // 0xFFFF, then the two four-character codes.
    const Message request = lastAttachRequest(server);
    EXPECT_EQ(request.code(), Codes::SubscribeArrivals);
    EXPECT_EQ(request.version(), kProtocolVersion);
    EXPECT_EQ(request.word(16), 0xFFFFu);
    EXPECT_EQ(request.word(20), FourCC::EditorApplication);
    EXPECT_EQ(request.word(24), FourCC::MidiClient);
    EXPECT_EQ(request.word(28), 0u);
    EXPECT_EQ(request.requestSize(), 20u);
    // A second subscribe while subscribed is refused.
    EXPECT_FALSE(subscription.subscribe(0xFFFF, FourCC::EditorApplication, FourCC::MidiClient, arrivals.added(),
                                        arrivals.removed()));

    ASSERT_TRUE(subscription.requestDevices());
    // Both present devices must have arrived before the test thread sends its own notifications;
    // otherwise the two senders could mix and the order checked below would not be fixed.
    ASSERT_TRUE(arrivals.waitFor(2));
    Message gone = deviceNotification(Codes::DeviceRemoved, 0x1234, "Dirix S8");
    Message back = deviceNotification(Codes::DeviceAdded, 0x1234, "Dirix S8");
    ASSERT_TRUE(server.notify(gone));
    ASSERT_TRUE(server.notify(back));
    ASSERT_TRUE(arrivals.waitFor(4));
    // 0x1234 is 4660 and 0x1235 is 4661. The same device may be added again after its removal and
    // is announced a second time.
    EXPECT_EQ(arrivals.lines(),
              (std::vector<std::string>{"+4660 Dirix S8", "+4661 Quill MK3", "-4660 Dirix S8", "+4660 Dirix S8"}));

    subscription.release();
    EXPECT_FALSE(subscription.isSubscribed());
    // The server receives the detach on its own thread, so the test waits for it instead of
    // looking at once.
    ASSERT_TRUE(server.waitFor(Codes::Detach));
    // One request in total: subscribing alone does not ask for the present devices.
    EXPECT_EQ(server.countOf(Codes::RequestDevices), 1u);
}

TEST(Subscription, AProtocol2ServersUtf16NamesArriveAsUtf8) {
    IPCTesting::PipeFolderScope pipes;
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
    // The 2 makes the server speak the older protocol; the subscription must end up attached with
    // that version.
    IPCTesting::TestHardwareServer server(serverOptions(kMainPort, 2));
    ASSERT_TRUE(server.start());
    Arrivals arrivals;
    AllFamiliesSubscription subscription(kMainPort);
    ASSERT_TRUE(subscription.subscribe(0xFFFF, FourCC::EditorApplication, FourCC::MidiClient, arrivals.added(),
                                       arrivals.removed()));
    EXPECT_EQ(lastAttachRequest(server).version(), kOldProtocolVersion);
    // The last character, U+1F3B9, lies outside the 16-bit range and travels as the surrogate pair
    // D83C DFB9. Converting each UTF-16 unit by itself would not give back its four UTF-8 bytes.
    const std::string name = "M\xC3\xBCller \xE2\x98\x83 \xF0\x9F\x8E\xB9"; // two- three- and four-byte characters
    Message added = deviceNotification(Codes::DeviceAdded, 7, name, false);
    ASSERT_EQ(added.version(), kOldProtocolVersion);
    ASSERT_TRUE(server.notify(added));
    ASSERT_TRUE(arrivals.waitFor(1));
    EXPECT_EQ(arrivals.lines(), std::vector<std::string>{"+7 " + name});
}

TEST(Subscription, NotificationsAreCheckedBeforeUse) {
    IPCTesting::PipeFolderScope pipes;
    Arrivals arrivals;
    // Nothing listens: the subscription fails but keeps its callables, so its dispatcher can be fed directly.
    AllFamiliesSubscription onlyAdded("NoServerAtThisPort");
    // The removed callable is left empty on purpose; a case below depends on it.
    EXPECT_FALSE(onlyAdded.subscribe(0xFFFF, FourCC::EditorApplication, FourCC::MidiClient, arrivals.added(), {}));

    struct Case {
        const char* what;
        Message message;
        bool handled;
    };
    // The body starts at offset 16, so 9 is the product id at 20 and 40 the length at 24. Only
    // three bytes of text follow, and the name must end there as "Abc".
    Message unterminated = received(Codes::DeviceAdded, Bytes().u32(0).u32(9).u32(40).u8({'A', 'b', 'c'}).get());
    // The body ends after the word at 16, so there is no product id at 20 to read.
    Message shortNote = received(Codes::DeviceAdded, Bytes().u32(0).get());
    Message tiny = deviceNotification(Codes::DeviceAdded, 3, "x");
    // The id and name were written before, but the stated size of 3 no longer covers them. The
    // size has to decide, not what the buffer still holds.
    tiny.setRequestSize(3);
    std::vector<Case> cases;
    cases.push_back({"added", deviceNotification(Codes::DeviceAdded, 5, "Dirix"), true});
    cases.push_back({"a name cut at the bytes received", unterminated, true});
    cases.push_back(
        {"removed without a removed callable", deviceNotification(Codes::DeviceRemoved, 5, "Dirix"), false});
    cases.push_back({"another code", received(Codes::DeviceState, Bytes().u32(FourCC::True).get()), false});
    cases.push_back({"no product id", shortNote, false});
    cases.push_back({"fewer than 4 bytes", tiny, false});
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // True means that a callable was called. A known code with an empty callable answers
        // false, just like an unknown code or a message that is too short.
        EXPECT_EQ(onlyAdded.handleMessage(0, c.message), c.handled);
    }
    // Read without waiting, since the callables run inside `handleMessage` on this thread. The
    // four refused cases must leave no line.
    EXPECT_EQ(arrivals.lines(), (std::vector<std::string>{"+5 Dirix", "+9 Abc"}));
}

TEST(Subscription, ReleaseWithoutSubscribingSendsNothing) {
    IPCTesting::PipeFolderScope pipes;
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
    IPCTesting::TestHardwareServer server(serverOptions(kMainPort));
    ASSERT_TRUE(server.start());
    AllFamiliesSubscription subscription(kMainPort);
    subscription.release();
    // Without a connection the request fails, yet it leaves neither an error code nor a text
    // behind.
    EXPECT_FALSE(subscription.requestDevices());
    EXPECT_FALSE(subscription.isSubscribed());
    EXPECT_EQ(subscription.getLastError(), 0u);
    EXPECT_EQ(subscription.getErrorText(), "");
    // Gives a message sent by mistake time to reach the server, so that the empty list means
    // something.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(server.received().empty());
}

TEST(Subscription, AnAbsentAgentFailsWithoutStartingAService) {
    IPCTesting::PipeFolderScope pipes;
    auto launcher = std::make_shared<CountingLauncher>();
    auto connection = std::make_shared<IPCConnection>(agentPortName());
    // The launcher sits on the very connection passed to `subscribe`, so a start attempt made
    // through it would be counted.
    connection->setServiceLauncher(launcher);
    Arrivals arrivals;
    AllFamiliesSubscription subscription(agentPortName());
    EXPECT_FALSE(subscription.subscribe(0xFFFF, FourCC::EditorApplication, FourCC::MidiClient, arrivals.added(),
                                        arrivals.removed(), connection));
    EXPECT_FALSE(subscription.isSubscribed());
    // The absent agent is reported as a missing service, while the count of 0 shows that no start
    // was tried first.
    EXPECT_EQ(subscription.getLastError(), ErrorCode::ServiceNotFound);
    EXPECT_EQ(launcher->starts.load(), 0);
}

TEST(Subscription, AServerThatGoesAwayEndsTheSubscription) {
    IPCTesting::PipeFolderScope pipes;
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
    IPCTesting::TestHardwareServer server(serverOptions(kMainPort));
    ASSERT_TRUE(server.start());
    Arrivals arrivals;
    AllFamiliesSubscription subscription(kMainPort);
    ASSERT_TRUE(subscription.subscribe(0xFFFF, FourCC::EditorApplication, FourCC::MidiClient, arrivals.added(),
                                       arrivals.removed()));
    server.stop();
    bool failed = false;
    // The client may notice the closed connection late, and a request can still succeed until
    // then. The loop ends at the first failure and sleeps 400 ms at most (20 times 20 ms).
    for (int i = 0; i < 20 && !failed; ++i) {
        failed = !subscription.requestDevices();
        if (!failed)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(failed);
    EXPECT_FALSE(subscription.isSubscribed());
    EXPECT_EQ(subscription.getLastError(), 0u) << "the dropped connection is released";
}

// The owner releases (or destroys) a subscription and then frees what its callables use: the call must not return
// while a notification is still running on the receive thread. The connection is also held by someone else, so that
// nothing joins the receive thread on the way.
TEST(Subscription, ACallableIsNotRunningWhenReleaseOrTheDestructorReturns) {
    IPCTesting::PipeFolderScope pipes;
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
    IPCTesting::TestHardwareServer server(serverOptions(kMainPort));
    ASSERT_TRUE(server.start());
    const struct {
        const char* name;
        // Takes the owning pointer by reference, because two of the three ways destroy the
        // subscription through it.
        std::function<void(std::unique_ptr<AllFamiliesSubscription>&)> end;
    } ways[] = {
        {"released", [](std::unique_ptr<AllFamiliesSubscription>& held) { held->release(); }},
        {"released and destroyed",
         [](std::unique_ptr<AllFamiliesSubscription>& held) {
             held->release();
             held.reset();
         }},
        {"destroyed", [](std::unique_ptr<AllFamiliesSubscription>& held) { held.reset(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // A new connection for each way, since the previous one is closed at the end of its round.
        auto shared = std::make_shared<IPCConnection>(kMainPort);
        HeldDispatch held;
        auto subscription = std::make_unique<AllFamiliesSubscription>(kMainPort);
        // Holds the receive thread inside the callable. `held` is declared before the subscription
        // and so is still there when the subscription is destroyed.
        const DeviceNotification arrival = [&held](const DeviceRecord&, const std::string&) {
            held.holdUntilReleased();
            held.leave();
        };
        ASSERT_TRUE(
            subscription->subscribe(0xFFFF, FourCC::EditorApplication, FourCC::MidiClient, arrival, {}, shared));
        Message added = deviceNotification(Codes::DeviceAdded, 5, "Dirix");
        ASSERT_TRUE(server.notify(added));
        // The callable must be running before the subscription is ended; otherwise the ending
        // could win and there would be nothing to wait for.
        ASSERT_TRUE(held.waitUntilEntered());
        expectTheOwnerWaitsForTheDispatch(held, [&] { way.end(subscription); });
        // Ending the subscription leaves the shared connection open, so it is closed here, before
        // `held` goes out of scope.
        shared->close();
    }
}

// A subscription released (and then destroyed) while its connection lives on, held elsewhere: a notification that
// still arrives on it reaches neither its callables nor the freed subscription.
TEST(Subscription, AReleasedSubscriptionDispatchesNothingFromAConnectionThatLivesOn) {
    IPCTesting::PipeFolderScope pipes;
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
    IPCTesting::TestHardwareServer server(serverOptions(kMainPort));
    ASSERT_TRUE(server.start());
    // This second owner keeps the connection alive after the subscription has let go of it.
    auto shared = std::make_shared<IPCConnection>(kMainPort);
    Arrivals arrivals;
    auto subscription = std::make_unique<AllFamiliesSubscription>(kMainPort);
    ASSERT_TRUE(subscription->subscribe(0xFFFF, FourCC::EditorApplication, FourCC::MidiClient, arrivals.added(),
                                        arrivals.removed(), shared));
    Message first = deviceNotification(Codes::DeviceAdded, 5, "Dirix");
    ASSERT_TRUE(server.notify(first));
    // Shows that delivery works up to here, so the silence after the release comes from the
    // release.
    ASSERT_TRUE(arrivals.waitFor(1));
    subscription->release();
    // On a closed connection the later notifications could not arrive anyway, and the checks below
    // would prove nothing.
    ASSERT_TRUE(shared->isConnected()) << "the connection was released, not closed";
    Message second = deviceNotification(Codes::DeviceRemoved, 5, "Dirix");
    ASSERT_TRUE(server.notify(second));
    // One line is already there, so a second would be a delivery after the release. The wait is
    // expected to use its full time and is therefore kept short.
    EXPECT_FALSE(arrivals.waitFor(2, std::chrono::milliseconds(200))) << "released";
    subscription.reset();
    Message third = deviceNotification(Codes::DeviceAdded, 6, "Quill");
    // Sent after the subscription is destroyed, so a handler still registered on the connection
    // would now reach freed memory.
    ASSERT_TRUE(server.notify(third));
    EXPECT_FALSE(arrivals.waitFor(2, std::chrono::milliseconds(200))) << "destroyed";
    EXPECT_EQ(arrivals.lines(), std::vector<std::string>{"+5 Dirix"});
    shared->close();
}
