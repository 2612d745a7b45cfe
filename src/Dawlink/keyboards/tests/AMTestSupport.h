#pragma once

// What the A/M keyboard tests share: timed workers that the test runs by hand, a speech switch that records what it
// was asked to speak (and whether it computed it), messages the way the server sends them, and the widget library
// started with the display resources for the pages.

#include "OV/dawcontrol/TimedEventWorker.h"
#include "OV/dawcontrol/accessibility/SpeechAssistance.h"
#include "OV/dawcontrol/hw/gui/DisplayResources.h"

#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QWL/WidgetLibrary.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace OV::dawcontrol::hw::amtesting {

class DisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!QWL::isWidgetLibraryInitialised())
            QWL::Init_QWL();
        gui::registerDisplayResources();
    }
};

// Workers whose posts are counted and whose event functions run when the test says so.
class HandWorkers {
public:
    class Worker final : public ITimedEventWorker {
    public:
        Worker(HandWorkers& owner, std::function<void()> event) : m_owner(owner), m_event(std::move(event)) {}
        void post() override {
            const std::lock_guard lock(m_owner.m_mutex);
            ++m_posts;
        }
        void start() override {}
        void stop() override {}
        int posts() const {
            const std::lock_guard lock(m_owner.m_mutex);
            return m_posts;
        }
        // Runs the event function once per post not yet run.
        void runPosted() {
            int pending = 0;
            {
                const std::lock_guard lock(m_owner.m_mutex);
                pending = m_posts - m_ran;
                m_ran = m_posts;
            }
            for (int i = 0; i < pending; ++i)
                m_event();
        }

    private:
        HandWorkers& m_owner;
        std::function<void()> m_event;
        int m_posts = 0;
        int m_ran = 0;
    };

    TimedEventWorkerFactory factory() {
        return
            [this](TimedEventWorker::Function event, TimedEventWorker::Function) -> std::unique_ptr<ITimedEventWorker> {
                auto worker = std::make_unique<Worker>(*this, std::move(event));
                const std::lock_guard lock(m_mutex);
                m_workers.push_back(worker.get());
                return worker;
            };
    }
    // The n-th worker made.
    Worker& worker(std::size_t n) {
        const std::lock_guard lock(m_mutex);
        return *m_workers.at(n);
    }
    std::size_t made() const {
        const std::lock_guard lock(m_mutex);
        return m_workers.size();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Worker*> m_workers;
};

class RecordingSpeech final : public accessibility::ISpeechAssistance {
public:
    explicit RecordingSpeech(bool enabled = true) : m_enabled(enabled) {}
    void toggle() override { m_enabled = !m_enabled; }
    bool isEnabled() const override { return m_enabled; }
    void speakResult(std::future<std::string> text) override {
        if (!m_enabled)
            return;
        const std::string spoken = text.get();
        const std::lock_guard lock(m_mutex);
        m_spoken.push_back(spoken);
    }
    void speak(const std::string& text) override {
        if (!m_enabled)
            return;
        const std::lock_guard lock(m_mutex);
        m_spoken.push_back(text);
    }
    std::vector<std::string> spoken() const {
        const std::lock_guard lock(m_mutex);
        return m_spoken;
    }

private:
    bool m_enabled;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_spoken;
};

// 'CN' or 'DN' with 'true' or 0.
inline QHL2::Message stateMessage(uint32_t code, bool on) {
    QHL2::Message message(code, QHL2::Message::kPayloadOffset + 4);
    message.setRequestSize(8);
    message.setReply(QHL2::Message::kPayloadOffset, 0);
    message.setWord(QHL2::WordFrame::kSubjectOffset, on ? QHL2::FourCC::True : 0);
    return message;
}

// An event message ('sN', 'wN', ...) of (id, value) entries; a button's value is its state byte.
inline QHL2::Message eventMessage(uint32_t code, const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
    QHL2::Message message(code, QHL2::EventFrame::kEntriesOffset + 8 * entries.size());
    message.setRequestSize(uint32_t(16 + 8 * entries.size()));
    message.setReply(QHL2::Message::kPayloadOffset, 0);
    message.setWord(QHL2::EventFrame::kCountOffset, uint32_t(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        message.setWord(QHL2::EventFrame::kEntriesOffset + 8 * i, entries[i].first);
        message.setWord(QHL2::EventFrame::kEntriesOffset + 8 * i + 4, entries[i].second);
    }
    return message;
}

// An 'lu' with the bytes (its count and request size saying so).
inline QHL2::Message ledMessage(const std::vector<uint8_t>& bytes) {
    QHL2::Message message(QHL2::Codes::LEDUpdate, QHL2::LEDFrame::kBytesOffset + bytes.size());
    message.setRequestSize(uint32_t(8 + bytes.size()));
    message.setReply(QHL2::Message::kPayloadOffset, 0);
    message.setWord(QHL2::LEDFrame::kCountOffset, uint32_t(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        message.setByte(QHL2::LEDFrame::kBytesOffset + i, bytes[i]);
    return message;
}

} // namespace OV::dawcontrol::hw::amtesting
