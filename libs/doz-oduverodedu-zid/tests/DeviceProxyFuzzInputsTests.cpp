#include "DeviceProxyFuzzHarness.h"
#include "OV/TestSupport/DeviceProxyRecorder.h"
#include "OV/TestSupport/IPCTestSupport.h"

#include "OV/QHL2/DeviceSubscription.h"
#include "OV/QHL2/IPCPort.h"
#include "OV/TestSupport/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Testing;

namespace {

std::vector<std::vector<uint8_t>> readInputs() {
    std::ifstream in(std::string(OV_TEST_DATA_DIR) + "/DeviceProxyDispatchInputs.txt");
    std::vector<std::vector<uint8_t>> inputs;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '#')
            continue;
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i + 1 < line.size(); i += 2)
            bytes.push_back(static_cast<uint8_t>(std::stoul(line.substr(i, 2), nullptr, 16)));
        inputs.push_back(std::move(bytes));
    }
    return inputs;
}

// A proxy and a subscription that write down everything they are told, fed like a receive port: the message sits
// in a buffer of the port's size whose bytes behind the received ones are left from earlier messages.
class StaleBufferReceiver {
public:
    explicit StaleBufferReceiver(uint8_t stale) : m_stale(stale), m_proxy("NoServerAtThisPort") {
        m_proxy.attach("Device", FourCC::EditorApplication, FourCC::MidiClient, &m_callback);
        auto note = [this](const char* what) {
            return [this, what](const DeviceRecord& d, const std::string& name) {
                m_subscriptionCalls.push_back(std::string(what) + std::to_string(d.productId) + " " + name);
            };
        };
        m_subscription.subscribe(0xFFFF, FourCC::EditorApplication, FourCC::MidiClient, note("+"), note("-"));
    }

    // What the two dispatchers did with the message: results, replies and calls, as text.
    std::string feed(const std::vector<uint8_t>& bytes) {
        std::string outcome;
        for (int target = 0; target < 2; ++target) {
            Message message(0, Message::kHeaderSize + kDefaultReceiveBufferLength);
            std::fill(message.data() + Message::kHeaderSize, message.data() + message.recordSize(), m_stale);
            std::copy(bytes.begin(), bytes.end(), message.data() + Message::kHeaderSize);
            message.setRequestSize(static_cast<uint32_t>(bytes.size()));
            message.setReply(0, 0);
            const bool handled =
                target == 0 ? m_proxy.handleMessage(0, message) : m_subscription.handleMessage(0, message);
            outcome += handled ? "handled" : "refused";
            if (message.replySize() != 0) {
                outcome += " reply@" + std::to_string(message.replyOffset()) + ":";
                const uint64_t end = uint64_t(message.replyOffset()) + message.replySize();
                if (end <= message.recordSize())
                    outcome += hexBytes({message.data() + message.replyOffset(), message.replySize()});
                else
                    outcome += "outside the record";
            }
            outcome += "\n";
        }
        for (const std::string& call : m_callback.calls())
            outcome += call + "\n";
        for (const std::string& call : m_subscriptionCalls)
            outcome += call + "\n";
        m_callback.clear();
        m_subscriptionCalls.clear();
        return outcome;
    }

private:
    const uint8_t m_stale;
    RecordingCallback m_callback;
    TestController m_proxy;
    AllFamiliesSubscription m_subscription{std::string("NoServerAtThisPort")};
    std::vector<std::string> m_subscriptionCalls;
};

} // namespace

// Each kept input reaches a distinct path of the dispatch. Whatever it announces, the dispatchers read only the bytes
// received: their outcome does not depend on what the rest of the receive buffer holds. (Built with
// OV_SANITIZE=address, the exact-size pass also turns any read past the received bytes into a failure.)
TEST(DeviceProxyFuzzInputs, DispatchReadsOnlyTheBytesReceived) {
    IPCTesting::PipeFolderScope pipes;
    const auto inputs = readInputs();
    ASSERT_GT(inputs.size(), 200u);

    DispatchHarness exact;
    StaleBufferReceiver zeros(0x00);
    StaleBufferReceiver ones(0xFF);
    size_t handledSomewhere = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE("input " + std::to_string(i) + ": " + hexBytes(inputs[i]));
        exact.feed(inputs[i].data(), inputs[i].size());
        const std::string withZeros = zeros.feed(inputs[i]);
        const std::string withOnes = ones.feed(inputs[i]);
        ASSERT_EQ(withZeros, withOnes);
        EXPECT_EQ(withZeros.find("outside the record"), std::string::npos);
        handledSomewhere += withZeros.find("handled") != std::string::npos ? 1 : 0;
    }
    // The kept inputs are not all refused at the door.
    EXPECT_GT(handledSomewhere, inputs.size() / 2);
}
