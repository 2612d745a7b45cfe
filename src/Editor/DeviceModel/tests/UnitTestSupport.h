#pragma once

// What the instance, master and editor-controller tests share: a listener that applies device-change events as the
// application does, a controller manager that records registrations and answers the start-up window for a fixed
// moment, a small family over a recording map handler with its master and instance, and readers of what the
// recording test server received on one pipe.

#include "OV/TestSupport/ModelTestSupport.h"

#include "OV/Editor/IControllerManager.h"
#include "OV/Editor/MultiControllerMaster.h"
#include "OV/Editor/MultiControllerModelsImpl.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/Models/Spindra.h"
#include "OV/TestSupport/TestHardwareServer.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace OV::EditorTesting {

// Records every event and, like the application on its UI thread, applies device-change events to their model.
class ApplyingListener : public RecordingListener {
public:
    void onAsynchronousEvent(std::shared_ptr<AsynchronousEvent> event) override {
        if (auto* change = dynamic_cast<DeviceChangeEvent*>(event.get()))
            change->source->setConnected(change->connected);
        RecordingListener::onAsynchronousEvent(std::move(event));
    }
    size_t countOf(uint8_t type) const {
        const auto all = events();
        return size_t(std::count_if(all.begin(), all.end(), [type](const auto& e) { return e->type == type; }));
    }
};

// A manager whose start-up window is asked at a moment the test chooses.
class FakeControllerManager : public IControllerManager {
public:
    bool registerModel(IModel* master) override {
        std::lock_guard lock(m_mutex);
        registered.push_back(master);
        ++registrations;
        return true;
    }
    void unregisterModel(IModel* master) override {
        std::lock_guard lock(m_mutex);
        ++unregistrations;
        if (const auto found = std::find(registered.begin(), registered.end(), master); found != registered.end())
            registered.erase(found);
    }
    bool isWithinStartupWindow() const override { return window.contains(now); }

    // The manager started this long before the moment the window is asked at.
    void startedBefore(std::chrono::nanoseconds age) {
        now = StartupWindow::Clock::now();
        window = StartupWindow(now - age);
    }

    std::vector<IModel*> registered;
    int registrations = 0;
    int unregistrations = 0;
    StartupWindow window;
    StartupWindow::Clock::time_point now = StartupWindow::Clock::now();

private:
    std::mutex m_mutex;
};

// A recording map handler that fires each of its eight notifications on demand.
class FiringHandler : public RecordingHandler {
public:
    using RecordingHandler::RecordingHandler;

    void fireEveryNotification() {
        deviceChangedCallback(true);
        focusChangedCallback(true);
        pageChangedCallback(1, true);
        controlTouchedCallback(7, true, true);
        midiActivityCallback(0x90, 0);
        templateChangedCallback(true);
        propertyChangedCallback(QHL2::TemplateProperty::ofUnsigned(0x4C454430, 5));
        anyTouchChangedCallback(true);
    }
};

// A single-unit family over the Z1's proxy and a recording map handler.
class UnitTestFamily : public IModelWithControllerAndMap<Model, QHL2::Spindra::DirixZ1::Controller, FiringHandler, 1> {
public:
    static constexpr std::string_view kDisplayName = "Unit Test Family";
    explicit UnitTestFamily(uint32_t = 0) : IModelWithControllerAndMap(24, 0) {}
    std::string getDisplayName() const override { return std::string(kDisplayName); }
    bool initLinkedControls() override { return linksSucceed; }
    void selectDefaultControl() override { ++defaultSelections; }

    bool linksSucceed = true;
    int defaultSelections = 0;
};

using UnitTestProxy = QHL2::Spindra::DirixZ1::Controller;
using UnitTestMaster =
    ISingleController<UnitTestFamily, QHL2::Spindra::DirixZ1::Subscription, UnitTestProxy, FiringHandler>;
using UnitTestInstance = UnitTestMaster::InstanceType;

// Waits until the server recorded what the proxy sent before: the reply to a request comes after it on the pipe.
inline bool flushRequests(QHL2::Controller& proxy) {
    uint32_t version = 0;
    return proxy.getServiceVersion(version);
}

// The messages that one pipe of the recording server received, in order.
inline std::vector<QHL2::IPCTesting::ReceivedMessage> receivedOn(const QHL2::IPCTesting::TestHardwareServer& server,
                                                                 const std::string& pipe) {
    std::vector<QHL2::IPCTesting::ReceivedMessage> onPipe;
    for (const auto& message : server.received()) {
        if (message.pipe == pipe)
            onPipe.push_back(message);
    }
    return onPipe;
}

// What a received message says in a line: the code's three letters, and the mode word or the name it carries.
inline std::string describe(const QHL2::IPCTesting::ReceivedMessage& message) {
    const uint32_t code = message.code();
    std::string text;
    for (const int shift : {16, 8, 0}) {
        if (const char letter = char(code >> shift); letter != '\0')
            text += letter;
    }
    const QHL2::Message record = message.record();
    if (code == QHL2::Codes::ClientMode) {
        const uint32_t mode = record.word(16);
        text += std::string(" ") + char(mode >> 24) + char(mode >> 16) + char(mode >> 8) + char(mode);
    } else if (code == QHL2::Codes::ClientName) {
        text += " " + record.stringField();
    }
    return text;
}

inline std::vector<std::string> describeAll(const std::vector<QHL2::IPCTesting::ReceivedMessage>& messages) {
    std::vector<std::string> lines;
    for (const auto& message : messages)
        lines.push_back(describe(message));
    return lines;
}

} // namespace OV::EditorTesting
