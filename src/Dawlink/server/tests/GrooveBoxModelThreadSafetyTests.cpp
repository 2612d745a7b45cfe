// A groove-box model under load from every side at once: the input thread's buttons (shortcuts, transport and
// ordinary buttons), an application's focus requests and releases, and the in-process clients' delivery threads
// (the sleep client's screens on the sender's thread). Also built under ThreadSanitizer.

#include "OV/HWS2/BrakkaGrooveBoxModels.h"

#include "OV/HWS2/PlenaraDeviceManager.h"
#include "OV/QHL2/SERVER/IPCServer.h"
#include "OV/QHL2/SERVER/catalogue/ModelCatalogue.h"
#include "OV/QHL2/SERVER/focus/FocusControl.h"
#include "OV/QHL2/SERVER/ipc/InternalClient.h"
#include "OV/QHL2/SERVER/models/DeviceButtons.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace OV::QHL2::SERVER {
namespace {

// An application attached in process, which counts the button events it is given.
class CountingApplication : public InternalClient {
public:
    CountingApplication() : InternalClient(makeFourCC('T', 'e', 's', 't'), 0, "application") {
        m_properties.type = kClientPrimary;
    }
    void handleMessage(Message& message) override {
        if (message.code() == Codes::ButtonEvents) {
            buttons.fetch_add(1);
        }
    }
    std::atomic<int> buttons{0};
};

Message clientModeRequest(uint32_t request) {
    Message message(Codes::ClientMode, WordFrame::kSubjectOffset + 4);
    message.setWord(WordFrame::kSubjectOffset, request);
    message.setRequestSize(RecordFrame::requestSizeTo(WordFrame::kSubjectOffset + 4));
    message.setReply(0, 0);
    return message;
}

Message releaseRequest() {
    Message message(makeCode('C', '-'), Message::kPayloadOffset);
    message.setRequestSize(4);
    message.setReply(0, 0);
    return message;
}

TEST(GrooveBoxModelThreadsTest, ButtonsFocusRequestsAndDeliveriesAtOnce) {
    constexpr int kRounds = 300;
    IPCServer server(std::make_shared<HWS2::PlenaraDeviceManager>());
    const auto model = std::make_shared<BrakkaMK3>();
    model->setClientManager(&server);
    model->createInternalClients(model);
    const auto application = std::make_shared<CountingApplication>();
    model->addInternalClient(model, application, 1);
    const uint64_t applicationId =
        model->findClient([](const ClientProperties& properties) { return properties.name == "application"; });
    ASSERT_NE(applicationId, 0u);
    model->focusControl().setTransportEnabled(true);

    std::thread input([&] {
        for (int round = 0; round < kRounds; ++round) {
            const std::vector<std::pair<uint32_t, bool>> entries = {
                {6, round % 2 == 0}, {56, round % 4 == 0}, {53, round % 3 == 0}, {41, true}, {10, round % 2 == 1}};
            Message event = ButtonEventList::make(uint64_t(round), entries);
            model->handleButtons(event);
        }
    });
    std::thread requests([&] {
        for (int round = 0; round < kRounds; ++round) {
            Message focus = clientModeRequest(makeFourCC('u', 's', 'e', 'r'));
            model->handleClientMessage(applicationId, focus);
            Message release = releaseRequest();
            model->handleClientMessage(applicationId, release);
        }
    });
    input.join();
    requests.join();
    EXPECT_LE(application->buttons.load(), 2 * kRounds) << "at most its routed and forwarded messages";
    server.removeClientsOfDevice(model.get());
    server.waitForBackgroundWork(); // the clients' connections are closed before the model goes
    model->setClientManager(nullptr);
}

} // namespace
} // namespace OV::QHL2::SERVER
