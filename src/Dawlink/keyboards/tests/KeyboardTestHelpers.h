#pragma once

// Small helpers the V-OZ2 controller's tests share: waiting for a condition up to a deadline, an application of the
// maker attached in process (one that keeps its value notices), and a settings message as an editor sends it.

#include "OV/Dawlink/Settings/MK2Settings.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ipc/InternalClient.h"
#include "OV/TestSupport/WaitTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace OV::dawcontrol::hw::testing {

// Waits for the condition up to the deadline.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    return TestSupport::waitUntil(condition, deadline);
}

// An application of the maker attached to the keyboard in process, as a pipe client would be.
class Application final : public QHL2::SERVER::InternalClient {
public:
    Application(uint32_t owner, uint32_t kind, std::string name) : InternalClient(owner, 0, std::move(name)) {
        m_properties.transport = kind;
    }
    void handleMessage(QHL2::Message&) override {}
};

// An application of the maker attached in process that keeps the value notices it receives.
class NoticedApplication final : public QHL2::SERVER::InternalClient {
public:
    NoticedApplication(uint32_t owner, std::string name) : InternalClient(owner, 0, std::move(name)) {}
    void handleMessage(QHL2::Message& message) override {
        if (message.code() != QHL2::Codes::ValueChangedU || message.requestSize() < QHL2::WordFrame::kSubjectValueSize)
            return;
        const std::lock_guard lock(m_lock);
        m_notices.emplace_back(message.word(QHL2::WordFrame::kSubjectOffset),
                               message.word(QHL2::WordFrame::kValueOffset));
    }
    // The (value id, value) of each 'VNf' so far.
    std::vector<std::pair<uint32_t, uint32_t>> notices() const {
        const std::lock_guard lock(m_lock);
        return m_notices;
    }
    // Whether a 'VNf' of the value id came so far.
    bool noticed(uint32_t valueId) const {
        const std::lock_guard lock(m_lock);
        return std::any_of(m_notices.begin(), m_notices.end(),
                           [&](const auto& notice) { return notice.first == valueId; });
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::pair<uint32_t, uint32_t>> m_notices;
};

namespace cmm = plenara_dirix::mk2::cmm;

// A settings message: twelve unread payload bytes, then the record.
inline QHL2::Message settingsMessage(uint32_t code, const std::vector<uint8_t>& record) {
    const std::size_t start = QHL2::Message::kPayloadOffset + 12;
    QHL2::Message message(code, start + std::max<std::size_t>(record.size(), 4));
    for (std::size_t at = 0; at < record.size(); ++at)
        message.setByte(start + at, record[at]);
    message.setRequestSize(QHL2::RecordFrame::requestSizeTo(start + record.size()));
    message.setReply(0, 0);
    return message;
}

} // namespace OV::dawcontrol::hw::testing
