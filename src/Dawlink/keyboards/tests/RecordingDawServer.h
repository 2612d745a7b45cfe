#pragma once

// A DAW server that writes down the event messages the keyboard hands it, as (control id, value) entries with the
// message's code and request size, and that can be given a client; and one whose ticks take their time, for the
// teardown tests.

#include "OV/dawcontrol/DawControlServer.h"
#include "OV/dawcontrol/hw/EventForwarding.h"

#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageViews.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace OV::dawcontrol::hw::testing {

struct HandedMessage {
    uint32_t code = 0;
    uint32_t requestSize = 0;
    std::vector<std::pair<uint32_t, uint32_t>> entries;
};

inline HandedMessage describe(const QHL2::Message& message) {
    HandedMessage handed{message.code(), message.requestSize(), {}};
    for (std::size_t entry = 0; entry < eventEntryCount(message); ++entry) {
        const std::size_t offset = QHL2::EventFrame::kEntriesOffset + 8 * entry;
        handed.entries.emplace_back(message.word(offset), message.word(offset + 4));
    }
    return handed;
}

// An event message of the code with (control id, value) entries.
inline QHL2::Message eventMessage(uint32_t code, const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
    QHL2::Message message(code, QHL2::EventFrame::kEntriesOffset + 8 * entries.size());
    message.setWord(16, 0x1234);
    message.setWord(20, 0x5678);
    message.setWord(QHL2::EventFrame::kCountOffset, uint32_t(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        message.setWord(QHL2::EventFrame::kEntriesOffset + 8 * i, entries[i].first);
        message.setWord(QHL2::EventFrame::kEntriesOffset + 8 * i + 4, entries[i].second);
    }
    message.setRequestSize(uint32_t(16 + 8 * entries.size()));
    return message;
}

class RecordingDawServer final : public DawControlServer {
public:
    explicit RecordingDawServer(IControllerHandle& handle) : DawControlServer(handle) {}

    void connect() override { record(kConnect); }
    void disconnect() override { record(kDisconnect); }
    void clearClient() override { record(kClearClient); }
    void removeClient(uint64_t) override { record(kRemoveClient); }
    bool hasClient() override { return clientId() != 0; }
    bool onMidiFromDaw(std::span<const uint8_t>) override {
        ++midiOffered;
        return takesMidi;
    }
    void onButtons(QHL2::Message& message) override { keep(message); }
    void onWheels(QHL2::Message& message) override { keep(message); }
    void onEncoders(QHL2::Message& message) override { keep(message); }
    void tick() override { ++ticks; }
    uint64_t registerClient() override { return 0; }

    // The server's client (0: none).
    void giveClient(uint64_t id) { setClientId(id); }

    std::vector<HandedMessage> handed() const {
        const std::lock_guard lock(m_mutex);
        return m_handed;
    }
    std::vector<int> calls() const {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }

    static constexpr int kConnect = 1;
    static constexpr int kDisconnect = 2;
    static constexpr int kClearClient = 3;
    static constexpr int kRemoveClient = 4;

    std::atomic<int> ticks{0};
    std::atomic<int> midiOffered{0};
    bool takesMidi = false;

private:
    void keep(const QHL2::Message& message) {
        const std::lock_guard lock(m_mutex);
        m_handed.push_back(describe(message));
    }
    void record(int call) {
        const std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
    }

    mutable std::mutex m_mutex;
    std::vector<HandedMessage> m_handed;
    std::vector<int> m_calls;
};

// A DAW server that takes its time in every tick and checks that no tick runs into its destruction.
class SlowTickingServer final : public DawControlServer {
public:
    SlowTickingServer(IControllerHandle& handle, std::atomic<int>& ticks, std::atomic<bool>& tickAfterEnd)
        : DawControlServer(handle), m_ticks(ticks), m_tickAfterEnd(tickAfterEnd) {}
    ~SlowTickingServer() override {
        m_ending.store(true);
        if (m_inTick.load())
            m_tickAfterEnd.store(true);
    }
    void tick() override {
        m_inTick.store(true);
        if (m_ending.load())
            m_tickAfterEnd.store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // stands for a DAW server's work
        ++m_ticks;
        m_inTick.store(false);
    }
    uint64_t registerClient() override { return 0; }

private:
    std::atomic<int>& m_ticks;
    std::atomic<bool>& m_tickAfterEnd;
    std::atomic<bool> m_inTick{false};
    std::atomic<bool> m_ending{false};
};

} // namespace OV::dawcontrol::hw::testing
