// Two simulated keyboards of the first generation, both stored as unit 0, on the hardware service's simulated bus,
// seen through the controller manager: the first is bound to unit 0 and only its controller reads connected; the
// second waits as a conflict until the first is unplugged, and then takes unit 0; a template edit goes to the service
// through the unit's worker.

#include "OV/TestSupport/DevicehostTestSupport.h"
#include "UnitTestSupport.h"

#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/PlenaraDirixControllers.h"
#include "platform/threads/OwnedThread.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

using namespace OV;
using namespace OV::EditorTesting;

namespace {

// Applies device-change events on a thread of its own, as the application does on its UI thread: never inside the
// call that posted them.
class UiThreadListener : public IAsynchronousEventListener {
public:
    UiThreadListener() : m_thread("TestUiThread", [this] { run(); }) {}
    ~UiThreadListener() override { stop(); }
    // Applies no event after this returns: the models may go then, as the application's models go on its UI thread
    // once nothing else applies events to them. Events posted later stay queued.
    void stop() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void onAsynchronousEvent(std::shared_ptr<AsynchronousEvent> event) override {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(event));
        }
        m_wake.notify_all();
    }
    size_t countOf(uint8_t type) const {
        std::lock_guard lock(m_mutex);
        return m_counts.contains(type) ? m_counts.at(type) : 0;
    }

private:
    void run() {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            std::shared_ptr<AsynchronousEvent> event = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_counts[event->type];
            lock.unlock();
            if (auto* change = dynamic_cast<DeviceChangeEvent*>(event.get()))
                change->source->setConnected(change->connected);
            lock.lock();
        }
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<AsynchronousEvent>> m_queue;
    std::map<uint8_t, size_t> m_counts;
    bool m_stop = false;
    Platform::OwnedThread m_thread;
};

class KeyboardDevicehost : public ::testing::Test {
protected:
    void SetUp() override {
        OV_ASSERT_SET_UP(session.start());
        manager = std::make_unique<ControllerManager>(makeMainPortProbe(QHL2::kHardwareServicePortName));
        manager->createFamilyControllers();
        manager->attachModels(&listener);
        manager->start();
        ASSERT_TRUE(manager->isWatcherRunning());
    }
    void TearDown() override {
        // The models must not go while the listener's thread applies an event to one of them.
        listener.stop();
        manager.reset();
    }

    // The names of the keyboard controllers whose model reads connected with a connected proxy.
    std::vector<std::string> connectedKeyboards() const {
        std::vector<std::string> names;
        for (uint32_t unit = 0; unit < PlenaraDirixModelBase::kMaxUnitCount; ++unit) {
            IController* controller = manager->findControllerByDisplayName("Plenara Dirix S", unit);
            if (controller != nullptr && controller->getModel()->isConnected() &&
                hasConnectedController(*controller->getModel()))
                names.push_back(controller->getName());
        }
        return names;
    }
    std::string serialOfUnit0() const {
        std::string serial;
        Model* model = manager->findControllerByDisplayName("Plenara Dirix S", 0)->getModel();
        if (QHL2::Controller* proxy = model->getController())
            static_cast<void>(proxy->getSerialNumber(serial)); // empty when it does not answer
        return serial;
    }
    // None before the family is built (its first keyboard's arrival builds it).
    size_t pendingKeyboards() const {
        auto* master = PlenaraDirixController::sharedMaster.get();
        if (master == nullptr)
            return 0;
        std::lock_guard lock(master->masterMutex);
        return master->pendingDevices.size();
    }

    DevicehostSession session;
    UiThreadListener listener;
    std::unique_ptr<ControllerManager> manager;
};

TEST_F(KeyboardDevicehost, TwoKeyboardsOfUnitZeroBindTheFirstAndTheSecondTakesOverWhenItIsUnplugged) {
    OV_ASSERT_SET_UP(session.plug("Plenara Dirix S61 MK1", "OVKBD0001"));
    ASSERT_TRUE(waitUntil([&] { return connectedKeyboards() == std::vector<std::string>{"Plenara Dirix S - 1"}; },
                          std::chrono::seconds(15)));
    EXPECT_EQ(serialOfUnit0(), "OVKBD0001");
    auto& unit0 =
        static_cast<PlenaraDirixModelBase&>(*manager->findControllerByDisplayName("Plenara Dirix S", 0)->getModel());
    unit0.setTemplateName(0, "Pushed");
    EXPECT_TRUE(waitUntil([&] { return !unit0.hasPendingDeviceUpdate(); })) << "saved and sent within its 2 s";

    OV_ASSERT_SET_UP(session.plug("Plenara Dirix S61 MK1", "OVKBD0002"));
    ASSERT_TRUE(waitUntil([&] { return pendingKeyboards() == 1; }, std::chrono::seconds(15)));
    EXPECT_TRUE(waitUntil([&] { return listener.countOf(DeviceConflictEvent::kType) == 1; }));
    EXPECT_EQ(connectedKeyboards(), std::vector<std::string>{"Plenara Dirix S - 1"}) << "the second one waits";

    session.unplug("OVKBD0001");
    ASSERT_TRUE(
        waitUntil([&] { return pendingKeyboards() == 0 && serialOfUnit0() == "OVKBD0002"; }, std::chrono::seconds(15)));
    EXPECT_TRUE(waitUntil([&] { return connectedKeyboards() == std::vector<std::string>{"Plenara Dirix S - 1"}; },
                          std::chrono::seconds(15)));
}

} // namespace
