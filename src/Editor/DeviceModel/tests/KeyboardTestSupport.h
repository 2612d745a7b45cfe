#pragma once

// What the keyboard model tests share: a clock that moves only when the test moves it, and a keyboard unit bound to
// the recording test server, whose answers for the firmware version, the hardware revision and the device values
// the test scripts.

#include "UnitTestSupport.h"

#include "OV/Editor/DeviceUpdateWorker.h"
#include "OV/Editor/PlenaraDirixControllers.h"
#include "OV/QHL2/Connection.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/TestSupport/IPCTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace OV::EditorTesting {

// A clock for one worker that stands still until advanced. advance returns once a worker that the step woke is
// blocked in its next wait, so that the test and the worker take turns.
class SteppedClock : public DeviceUpdateClock {
public:
    Clock::time_point now() const override {
        std::lock_guard lock(m_mutex);
        return m_now;
    }
    void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, Clock::time_point deadline,
                   const std::function<bool()>& done) override {
        {
            std::lock_guard own(m_mutex);
            m_workerMutex = lock.mutex();
            m_workerWake = &wake;
            m_deadline = deadline;
            m_waiting = true;
            ++m_waits;
        }
        m_changed.notify_all();
        wake.wait(lock, [&] { return now() >= deadline || done(); });
        std::lock_guard own(m_mutex);
        m_waiting = false;
    }

    // Moves the time on; a worker whose deadline it reaches runs its pass, and this returns when it waits again.
    void advance(Clock::duration step) {
        std::unique_lock own(m_mutex);
        const uint64_t before = m_waits;
        std::mutex* workerMutex = m_workerMutex;
        own.unlock();
        if (workerMutex == nullptr) {
            std::lock_guard again(m_mutex);
            m_now += step;
            return;
        }
        bool wakes = false;
        {
            std::lock_guard worker(*workerMutex);
            std::lock_guard again(m_mutex);
            m_now += step;
            wakes = m_waiting && m_now >= m_deadline;
        }
        m_workerWake->notify_all();
        if (wakes)
            awaitWaits(before + 1);
    }
    // Blocks until the worker entered its count-th wait (10 s at most); false when it did not.
    bool awaitWaits(uint64_t count) {
        std::unique_lock own(m_mutex);
        return m_changed.wait_for(own, std::chrono::seconds(10), [&] { return m_waits >= count && m_waiting; });
    }
    uint64_t waits() const {
        std::lock_guard lock(m_mutex);
        return m_waits;
    }
    // Time since the clock's start.
    Clock::duration elapsed() const { return now() - Clock::time_point{}; }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    Clock::time_point m_now{};
    Clock::time_point m_deadline{};
    std::mutex* m_workerMutex = nullptr;
    std::condition_variable* m_workerWake = nullptr;
    bool m_waiting = false;
    uint64_t m_waits = 0;
};

// A keyboard family's master with unit 0 attached to the test server through the editor's attach sequence.
class KeyboardUnit : public ::testing::Test {
protected:
    using Master = PlenaraDirixMasterModel;
    using Proxy = Master::ControllerType;

    // Called by the fixture before the unit connects: the clock its worker runs by (none: the steady clock).
    virtual DeviceUpdateClock* workerClock() { return nullptr; }

    void SetUp() override {
        OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
        server.setRequestHandler([this](QHL2::Message& message) { return answer(message); });
        ASSERT_TRUE(server.start());
        PlenaraDirixInstanceModel& model = unit();
        ASSERT_TRUE(model.initLinkedControls());
        model.setEventListener(&listener);
        model.setManager(&manager);
        model.attachMapHandler();
        if (DeviceUpdateClock* clock = workerClock())
            model.deviceWorker.setClock(*clock);
    }
    void TearDown() override {
        // The worker stops with the unit's connection, before the server goes.
        if (master != nullptr)
            unit().setConnected(false);
    }

    PlenaraDirixInstanceModel& unit() { return *master->getInstanceModel(0); }

    // Binds a keyboard to unit 0 and waits until the model read its firmware facts.
    void connect() {
        auto proxy = std::make_unique<Proxy>();
        ASSERT_TRUE(proxy->attach("KBD", QHL2::FourCC::EditorApplication, QHL2::FourCC::MidiClient, nullptr,
                                  std::make_shared<QHL2::IPCConnection>(QHL2::kHardwareServicePortName)));
        master->addInstance(std::move(proxy), "KBD", 0);
        // The application applies the device's connection on its UI thread, never inside the proxy's
        // installation (which holds the model mutex): here the test thread does.
        ASSERT_TRUE(waitUntil([&] { return hasConnectedController(unit()); }));
        unit().setConnected(true);
    }
    // Reconnects the model (the device stays bound): it reads the firmware facts again.
    void reconnect() {
        unit().setConnected(false);
        unit().setConnected(true);
    }

    // The messages of a code the test server received.
    size_t countOf(uint32_t code) const { return server.countOf(code); }

    QHL2::IPCTesting::PipeFolderScope pipes;
    QHL2::IPCTesting::TestHardwareServer server;
    // The scripted answers: firmware version, hardware revision ('CgF', 'CgR'; -1: unanswered), screen 0's
    // brightness, the unit number and device values.
    std::atomic<int64_t> firmware{71};
    std::atomic<int64_t> revision{3};
    std::atomic<uint32_t> screenBrightness{80};
    std::atomic<uint32_t> unitNumber{0};
    std::mutex valuesMutex;
    std::map<uint32_t, uint32_t> values{{PlenaraDirixModelBase::kKeys, 61}, {PlenaraDirixModelBase::kPedalMode, 1}};
    FakeControllerManager manager;
    RecordingListener listener;
    std::unique_ptr<Master> master = std::make_unique<Master>();

private:
    bool answer(QHL2::Message& message) {
        using Frame = QHL2::WordFrame;
        auto word = [&](size_t offset, uint32_t value) {
            message.setWord(offset, value);
            message.setReply(offset, Frame::kWordSize);
            return true;
        };
        switch (message.code()) {
        case QHL2::Codes::FirmwareVersion:
            return firmware >= 0 && word(Frame::kSubjectOffset, uint32_t(firmware.load()));
        case QHL2::Codes::HardwareRevision:
            return revision >= 0 && word(Frame::kSubjectOffset, uint32_t(revision.load()));
        case QHL2::Codes::GetValueU: {
            std::lock_guard lock(valuesMutex);
            const auto found = values.find(message.word(Frame::kSubjectOffset));
            return found != values.end() && word(Frame::kValueOffset, found->second);
        }
        case QHL2::Codes::GetDisplayBrightness:
            return word(Frame::kValueOffset, screenBrightness.load());
        case QHL2::Codes::GetUnitNumber:
            return word(Frame::kSubjectOffset, unitNumber.load());
        case QHL2::Codes::SetDisplayBrightness:
        case QHL2::Codes::SetUnitNumber:
        case QHL2::Codes::SetValueU:
            message.setReply(QHL2::Message::kPayloadOffset, 0);
            return true;
        case QHL2::Codes::TemplatesSaved:
        case QHL2::Codes::StoreStandaloneDefault:
        case QHL2::Codes::StoreDeviceSettings:
            return word(Frame::kStatusOffset, QHL2::FourCC::True);
        default:
            return false;
        }
    }
};

} // namespace OV::EditorTesting
