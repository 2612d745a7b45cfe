// Built into its own test program under ThreadSanitizer with the client and connection sources: three threads send
// events into a queued mapping client while the instance client rebuilds its list and draws it.

#include "clients/InstanceModeClient.h"
#include "clients/MappingClient.h"
#include "ipc/InternalConnection.h"

#include "OV/QHL2/ControllerMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace OV::QHL2::SERVER {
namespace {

// Counts the button messages it is given; everything else is ignored.
class CountingHandler : public MapHandler {
public:
    CountingHandler() : MapHandler("TestDevice", createTemplate(), nullptr) {}
    std::unique_ptr<ControllerMap> createTemplate() override { return std::make_unique<ControllerMap>("TestMap"); }
    bool loadTemplates() override { return true; }
    // Adds one per message and does not look at how many events the message carries, so the total
    // can be compared with the number of sends.
    void onButtonEvents(const Message&) override { ++buttons; }
    void onValueChangedU(uint32_t, uint32_t) override {}
    void onValueChangedF(uint32_t, float) override {}
    void onDeviceStateChanged(bool) override {}
    void onConnectionStateChanged(bool) override {}
    std::atomic<uint64_t> buttons{0};
};

class FocusController : public InServiceController {
public:
    void refreshOutputs() override {}
    // Gives the same value, 2, for every key and reports success, so the instance client never
    // meets a failed query here.
    bool getValueU(uint32_t, uint32_t& value) override {
        value = 2;
        return true;
    }
};

// Places the words one after another from byte 16, four bytes each. Five words end at offset 36,
// which gives a request size of 24.
Message simpleMessage(uint32_t code, std::initializer_list<uint32_t> words) {
    Message message(code);
    size_t offset = 16;
    for (const uint32_t word : words) {
        message.setWord(offset, word);
        offset += 4;
    }
    message.setRequestSize(uint32_t(offset - 12));
    message.setReply(16, 0);
    return message;
}

// The server's answers to the instance client's questions: three applications.
bool answer(uint64_t, Message& request) {
    // Both connections use this function, possibly at the same time. It touches nothing but the
    // message it is given, so it needs no lock.
    switch (request.code()) {
    case Codes::GetValueU:
        request.setWord(20, 3);
        return true;
    case makeCode('c', 'g', 'I'):
        // Maps index 0 to 1, 1 to 2 and 2 to 3, so each application gets a distinct number that is
        // not zero.
        request.setWord(20, request.word(16) + 1);
        return true;
    case Codes::ClientNameByIndex:
        request.setReplyStringUTF8("App " + std::to_string(request.word(16)));
        return true;
    default:
        return true;
    }
}

TEST(ClientThreadSafetyTest, ThreeSendersIntoAQueuedMappingClientWhileTheInstanceListRebuilds) {
    auto handler = std::make_unique<CountingHandler>();
    // Taken before the pointer is moved away. The handler then belongs to the mapping client,
    // which has to outlive the last use of this reference.
    CountingHandler& counting = *handler;
    auto mapping = std::make_shared<MappingClient>(std::move(handler));
    InternalConnection mappingConnection(mapping, InternalConnection::DeliveryMode::Queued);
    mappingConnection.setReceiver(answer);

    auto controller = std::make_shared<FocusController>();
    auto instance = std::make_shared<InstanceModeClient>(controller);
    InternalConnection instanceConnection(instance, InternalConnection::DeliveryMode::Queued);
    instanceConnection.setReceiver(answer);
    for (const uint32_t code : {Codes::DeviceState, Codes::FocusState}) {
        Message on = simpleMessage(code, {FourCC::True});
        instanceConnection.send(on);
    }

    constexpr int kSenders = 3;
    constexpr int kPerSender = 3000;
    std::atomic<bool> sending{true};
    std::thread lister([&] {
        // Runs until the senders are done, so list updates overlap with the button traffic for the
        // whole test.
        while (sending.load()) {
            Message update =
                simpleMessage(Codes::ValueChangedU, {InstanceModeClient::kListKey, InstanceModeClient::kListChanged});
            instanceConnection.send(update);
            Message wheel = simpleMessage(Codes::WheelEvents, {0, 0, 1, 0, 1});
            instanceConnection.send(wheel);
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([&] {
            for (int i = 0; i < kPerSender; ++i) {
                Message event = simpleMessage(Codes::ButtonEvents, {0, 0, 1, uint32_t(i), 1});
                // A failed ASSERT leaves only this lambda, ending one sender early while the
                // others go on.
                ASSERT_TRUE(mappingConnection.send(event));
            }
        });
    }
    for (std::thread& sender : senders) {
        sender.join();
    }
    // Cleared only after the senders have been joined, and both connections are closed only once
    // no thread can send any more.
    sending.store(false);
    lister.join();
    mappingConnection.close(); // delivers what is queued first
    instanceConnection.close();

    // The queue may drop messages, so handled and dropped ones together must make 9000, for
    // example 8900 and 100.
    EXPECT_EQ(counting.buttons.load() + mappingConnection.droppedCount(), uint64_t(kSenders * kPerSender));
    // The sum would also hold if everything had been dropped, so at least one message must have
    // arrived.
    EXPECT_GT(counting.buttons.load(), 0u);
    size_t rows = 0;
    instance->updateThread().withList([&](const DisplayList& list, std::span<const uint32_t>) { rows = list.count; });
    // Matches the three applications that answer reports.
    EXPECT_EQ(rows, 3u);
}

} // namespace
} // namespace OV::QHL2::SERVER
