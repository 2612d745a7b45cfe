#pragma once

// A page for the framework's tests: it records every hook call and every changed signal, in order, as a line of
// text, and tells a shared flag when it is destroyed. The record is guarded, so tests read it from any thread.

#include "ov/pic/Context.h"
#include "ov/pic/Page.h"
#include "ov/pic/Parameter.h"

#include "OV/UIA/Picture.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ov::pic::testing {

inline InternedString id(const char* text) {
    return InternedString::fromString(text);
}

inline std::string textOf(InternedString id) {
    return std::string(id.view().data(), id.view().size());
}

using Events = std::vector<std::string>;

// Waits until every task posted before has run: a look-up that fails is a task in the queue as well.
inline void drain(Context& context) {
    context.getView(id("no.such.view")).wait();
}

class RecordingPage : public Page {
public:
    explicit RecordingPage(const char* pageId, std::shared_ptr<std::atomic<bool>> destroyed = nullptr)
        : Page(testing::id(pageId)), m_destroyed(std::move(destroyed)),
          m_changedConnection(connectChanged([this] { record("changed"); })) {}
    ~RecordingPage() override {
        if (m_destroyed)
            m_destroyed->store(true);
    }

    void render(OV::UIA::Picture& picture, OV::GP::Rect& rectangle, bool fullRedraw) override {
        picture.fill(m_colour.load());
        rectangle = kRedrawn;
        record(std::string("render") + (fullRedraw ? " full" : ""));
    }
    void refreshStyle() override {}
    void shown() override { record("shown"); }
    void parameterAdded(const Parameter& parameter) override {
        record("parameterAdded " + textOf(parameter.id()) + " " + std::to_string(toInteger(parameter.value())));
    }
    void parameterChanged(InternedString parameterId, std::int64_t value) override {
        record("parameterChanged " + textOf(parameterId) + " " + std::to_string(value));
    }
    void parameterChanged(InternedString parameterId, double value, bool normalized) override {
        char number[32];
        std::snprintf(number, sizeof number, "%.3f", value);
        record("parameterChanged " + textOf(parameterId) + " " + number + (normalized ? " normalized" : " real"));
    }
    void textAdded(InternedString key, const std::string& text) override {
        record("textAdded " + textOf(key) + " " + text);
    }
    void textChanged(InternedString key, const std::string& text) override {
        record("textChanged " + textOf(key) + " " + text);
    }
    bool valueAdded(InternedString key, const boost::any&) override {
        record("valueAdded " + textOf(key));
        return false;
    }
    bool valueChanged(InternedString key, const boost::any&) override {
        record("valueChanged " + textOf(key));
        return m_redrawOnValueChange.load();
    }

    std::vector<std::string> events() const {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_events;
    }
    void clearEvents() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_events.clear();
    }

    std::atomic<bool> m_redrawOnValueChange{true};
    std::atomic<std::uint32_t> m_colour{0xFF2080C0};
    // What render reports as redrawn.
    static constexpr OV::GP::Rect kRedrawn{10, 20, 30, 40};

private:
    void record(std::string event) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_events.push_back(std::move(event));
    }

    mutable std::mutex m_lock;
    std::vector<std::string> m_events;
    std::shared_ptr<std::atomic<bool>> m_destroyed;
    OV::GP::ScopedConnection m_changedConnection;
};

} // namespace ov::pic::testing
