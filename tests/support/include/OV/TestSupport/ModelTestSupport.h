#pragma once

// What the model tests share: a listener that records every event, a map handler that records what the model hands
// it, a family model over that handler, and a count of the calling thread's allocations.

#include "OV/Editor/AsynchronousEvents.h"
#include "OV/Editor/IModelWithControllerAndMap.h"
#include "OV/Editor/Model.h"
#include "OV/QHL2/Models/Spindra.h"
#include "OV/QHL2/SpindraDirix.h"
#include "OV/TestSupport/WaitTestSupport.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace OV::EditorTesting {

class RecordingListener : public IAsynchronousEventListener {
public:
    void onAsynchronousEvent(std::shared_ptr<AsynchronousEvent> event) override {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    std::vector<std::shared_ptr<AsynchronousEvent>> events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::shared_ptr<AsynchronousEvent> last() const {
        std::lock_guard lock(m_mutex);
        return m_events.empty() ? nullptr : m_events.back();
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_events.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<AsynchronousEvent>> m_events;
};

// A family's map handler that records what reaches its property operations, its saves and its device state, and
// can be made slow to take the device off.
template <class Handler> class Recording : public Handler {
public:
    template <class... Args>
    requires std::is_constructible_v<Handler, Args...>
    explicit Recording(Args&&... args) : Handler(std::forward<Args>(args)...) {}

    struct Call {
        std::string what;
        uint32_t key = 0;
        uint32_t flags = 0;
    };

    void setPropertyInAllTemplates(const QHL2::TemplateProperty& property) override {
        record({"all templates", property.key, property.flags});
        Handler::setPropertyInAllTemplates(property);
    }
    void setIntProperty(uint32_t key, uint32_t value, uint32_t flags) override {
        record({"set int", key, flags});
        Handler::setIntProperty(key, value, flags);
    }
    void setFloatProperty(uint32_t key, float value, uint32_t flags) override {
        record({"set float", key, flags});
        Handler::setFloatProperty(key, value, flags);
    }
    uint32_t getIntProperty(uint32_t key, uint32_t flags) const override {
        record({"get int", key, flags});
        return Handler::getIntProperty(key, flags);
    }
    float getFloatProperty(uint32_t key, uint32_t flags) const override {
        record({"get float", key, flags});
        return Handler::getFloatProperty(key, flags);
    }
    bool hasProperty(uint32_t key, uint32_t flags) const override {
        record({"has", key, flags});
        return Handler::hasProperty(key, flags);
    }
    bool saveTemplates() override {
        record({"save"});
        return Handler::saveTemplates();
    }
    void onDeviceStateChanged(bool on) override {
        record({on ? "device on" : "device off"});
        if (const std::chrono::milliseconds delay = deviceOffDelay.load(); !on && delay.count() > 0)
            std::this_thread::sleep_for(delay);
        Handler::onDeviceStateChanged(on);
        if (!on)
            record({"device off done"});
    }

    std::vector<Call> calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    std::vector<std::string> callNames() const {
        std::vector<std::string> names;
        for (const Call& call : calls())
            names.push_back(call.what);
        return names;
    }
    void clearCalls() {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }

    std::atomic<std::chrono::milliseconds> deviceOffDelay{std::chrono::milliseconds(0)};
    // Also told of every call; for a test that watches the handler beyond the model's life. Set before a proxy is
    // attached.
    std::function<void(const std::string&)> observer;

private:
    void record(Call call) const {
        if (observer)
            observer(call.what);
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }

    mutable std::mutex m_mutex;
    mutable std::vector<Call> m_calls;
};

template <class Handler, class Proxy = QHL2::Spindra::DirixZ1::Controller>
class TestFamilyModel : public IModelWithControllerAndMap<Model, Proxy, Handler, 1> {
public:
    explicit TestFamilyModel(uint32_t units = 1)
        : IModelWithControllerAndMap<Model, Proxy, Handler, 1>(24, 0), m_units(units) {}
    std::string getDisplayName() const override { return "Test Family"; }
    uint32_t getMaxUnitCount() const override { return m_units; }
    // The description file lookups that reached the disk.
    mutable int descriptionLookups = 0;
    std::string deviceFileName;
    std::string getDeviceFileName() const override { return deviceFileName; }

protected:
    bool findDeviceDescriptionFile(const std::string& name) const override {
        ++descriptionLookups;
        return Model::findDeviceDescriptionFile(name);
    }

private:
    uint32_t m_units;
};

using RecordingHandler = Recording<QHL2::Spindra::DirixZ1::MapHandler>;
using RecordingModel = TestFamilyModel<RecordingHandler>;

// Waits for the condition up to the deadline.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return OV::TestSupport::waitUntil(condition, timeout);
}

} // namespace OV::EditorTesting
