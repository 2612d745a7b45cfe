#pragma once

// What the device-manager tests (the hardware service's and the agent's) read of the subscriber notifications: a
// 'DN+' or 'DN-' as code, type id and serial text, and a connection that keeps those a manager lists to a new
// subscriber.

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/Connection.h"
#include "OV/QHL2/SERVER/core/RequestText.h"

#include <ostream>
#include <string>
#include <vector>

namespace OV::QHL2::Testing {

// What a 'DN+' or 'DN-' said.
struct Announcement {
    uint32_t code = 0;
    uint32_t deviceType = 0;
    std::string serial;

    friend bool operator==(const Announcement&, const Announcement&) = default;
};

inline Announcement announcementOf(const Message& message) {
    return {message.code(), message.word(StringFrame::kDeviceTypeOffset),
            SERVER::receivedText(message, Message::kStringOffset, Message::kMaxStringCount).value_or("?")};
}

inline void PrintTo(const Announcement& a, std::ostream* os) {
    *os << (a.code == Codes::DeviceAdded     ? "DN+ "
            : a.code == Codes::DeviceRemoved ? "DN- "
                                             : "other ")
        << std::hex << a.deviceType << std::dec << " \"" << a.serial << "\"";
}

inline Announcement added(uint32_t type, const std::string& serial) {
    return {Codes::DeviceAdded, type, serial};
}
inline Announcement removed(uint32_t type, const std::string& serial) {
    return {Codes::DeviceRemoved, type, serial};
}

// A connection that keeps the notifications the manager lists to it.
class ListConnection : public SERVER::Connection {
public:
    bool openReceivePorts(Message&, MessageHandler, MessageHandler, uint32_t) override { return true; }
    bool connect(Message&, DropCallback) override { return true; }
    bool isConnected() const override { return true; }
    void close() override {}
    bool write(Message& message) override {
        m_sent.push_back(announcementOf(message));
        return true;
    }
    void onConnectionDropped() override {}
    std::string name() const override { return "list"; }

    std::vector<Announcement> m_sent;
};

} // namespace OV::QHL2::Testing
