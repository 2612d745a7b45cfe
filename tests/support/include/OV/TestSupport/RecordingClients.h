#pragma once

// A client table for controller tests: clients in focus order with their properties, and a record of every message
// the controller sends through it.

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ClientManager.h"

#include <memory>
#include <utility>
#include <vector>

namespace OV::QHL2::SERVER::Testing {

// A client table in focus order that records what the controller sends through it.
class RecordingClients : public ClientManager {
public:
    struct Sent {
        uint32_t code;
        uint32_t subject;
        uint32_t value;
        uint64_t onlyId;
        uint64_t exceptId;
        friend bool operator==(const Sent&, const Sent&) = default;
    };

    uint64_t add(uint32_t type, uint32_t number, uint32_t transport = 0) {
        ClientProperties properties;
        properties.serial = number;
        properties.type = type;
        properties.transport = transport;
        const uint64_t id = 0x1000 + number;
        m_clients.emplace_back(id, properties);
        return id;
    }
    std::vector<Sent> takeSent() { return std::exchange(m_sent, {}); }
    // Every message sent, with the one client it went to (0: all).
    std::vector<std::pair<uint64_t, Message>> takeMessages() { return std::exchange(m_messages, {}); }
    // The notifications of device values, leaving the focus and device states aside.
    std::vector<Sent> takeValueNotifications() {
        std::vector<Sent> values;
        for (const Sent& sent : takeSent()) {
            if (sent.code == Codes::ValueChangedU || sent.code == Codes::ValueChangedF) {
                values.push_back(sent);
            }
        }
        return values;
    }

    void addInternalClient(const std::shared_ptr<ControllerBase>&, const ClientProperties&,
                           const std::shared_ptr<Connection>&) override {}
    void removeClientById(const ControllerBase*, uint64_t) override {}
    uint64_t findClient(const ControllerBase*, const std::function<bool(const ClientProperties&)>& predicate) override {
        for (const auto& [id, properties] : m_clients) {
            if (predicate(properties)) {
                return id;
            }
        }
        return 0;
    }
    bool getClientProperties(const ControllerBase*, uint64_t id, ClientProperties& properties) override {
        for (const auto& entry : m_clients) {
            if (entry.first == id) {
                properties = entry.second;
                return true;
            }
        }
        return false;
    }
    void moveClient(const ControllerBase*, uint64_t, bool) override {}
    void sendToClients(const ControllerBase*, Message& message, uint64_t onlyId, uint64_t exceptId) override {
        m_messages.emplace_back(onlyId, message);
        m_sent.push_back({message.code(), message.word(WordFrame::kSubjectOffset),
                          message.word(WordFrame::kValueOffset), onlyId, exceptId});
    }
    void updateClients(const ControllerBase*) override {}
    void removeClientsOfDevice(const ControllerBase*) override {}
    void notifySubscribers(Message&) override {}

private:
    std::vector<std::pair<uint64_t, ClientProperties>> m_clients;
    std::vector<Sent> m_sent;
    std::vector<std::pair<uint64_t, Message>> m_messages;
};

} // namespace OV::QHL2::SERVER::Testing
