#pragma once

// What the Live link's tests share: a UDP peer on 127.0.0.1 that sends raw bytes and reads OSC messages back as
// text ("/live/arm i1 i0 i0", "/live/volume i4 i0 f1"), OSC packets built as the script would send them, a
// controller handle with a client table that delivers messages to in-process clients at once, and calls run on the
// agent's service thread, where the link's ticks and OSC handlers run.

#include "../../../dawseam/tests/NeutralControllerHandle.h"
#include "OV/dawcontrol/ControllerHandle.h"
#include "OV/dawcontrol/ServiceThread.h"
#include "OV/dawcontrol/hw/HardwarePageManager.h"

#include "OV/GP/Signal.h"
#include "OV/QHL2/SERVER/ipc/InternalClient.h"
#include "OV/TestSupport/WaitTestSupport.h"

#include <oscpack/osc/OscOutboundPacketStream.h>
#include <oscpack/osc/OscReceivedElements.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace OV::dawcontrol::live::testing {

using namespace std::chrono_literals;
using boost::asio::ip::udp;

// One OSC message as text: the address, then each argument as its type tag and value.
inline std::string describe(const osc::ReceivedMessage& message) {
    std::ostringstream text;
    text << message.AddressPattern();
    for (auto argument = message.ArgumentsBegin(); argument != message.ArgumentsEnd(); ++argument) {
        text << ' ' << argument->TypeTag();
        if (argument->IsInt32())
            text << argument->AsInt32Unchecked();
        else if (argument->IsFloat())
            text << argument->AsFloatUnchecked();
        else if (argument->IsString())
            text << '"' << argument->AsStringUnchecked() << '"';
    }
    return text.str();
}

// OSC bytes as Live's control script sends them.
class Packet {
public:
    Packet() : m_stream(m_buffer.data(), m_buffer.size()) {}
    explicit Packet(const char* address) : Packet() { m_stream << osc::BeginMessage(address); }
    template <class T> Packet& operator<<(const T& value) {
        m_stream << value;
        return *this;
    }
    // The finished message's bytes.
    std::string message() {
        m_stream << osc::EndMessage;
        return bytes();
    }
    std::string bytes() const { return std::string(m_stream.Data(), m_stream.Size()); }
    osc::OutboundPacketStream& stream() { return m_stream; }

private:
    std::array<char, 16384> m_buffer;
    osc::OutboundPacketStream m_stream;
};

inline std::string oscMessage(const char* address) {
    return Packet(address).message();
}

// A UDP socket on 127.0.0.1: bound to the given port (0: any free port) to read what the agent sends, and
// sending raw datagrams to a port.
class UdpPeer {
public:
    explicit UdpPeer(uint16_t port = 0) : m_socket(m_context) {
        m_socket.open(udp::v4());
        boost::system::error_code error;
        m_socket.bind(udp::endpoint(boost::asio::ip::address_v4::loopback(), port), error);
        m_bound = !error;
        m_socket.non_blocking(true);
    }
    bool isBound() const { return m_bound; }
    uint16_t port() const { return m_socket.local_endpoint().port(); }

    void sendTo(uint16_t port, const std::string& bytes) {
        m_socket.send_to(boost::asio::buffer(bytes.data(), bytes.size()),
                         udp::endpoint(boost::asio::ip::address_v4::loopback(), port));
    }

    // The next datagram, waiting up to the limit.
    std::optional<std::string> receive(std::chrono::milliseconds limit = 10s) {
        std::optional<std::string> datagram;
        TestSupport::waitUntil([&] { return (datagram = tryReceive()).has_value(); }, limit);
        return datagram;
    }
    // The next message as text, or "(nothing)".
    std::string receiveText(std::chrono::milliseconds limit = 10s) {
        const std::optional<std::string> datagram = receive(limit);
        if (!datagram)
            return "(nothing)";
        try {
            return describe(osc::ReceivedMessage(osc::ReceivedPacket(datagram->data(), datagram->size())));
        } catch (const osc::Exception& failure) {
            return std::string("(malformed: ") + failure.what() + ")";
        }
    }
    // Every message waiting now, as text.
    std::vector<std::string> drainTexts() {
        std::vector<std::string> texts;
        while (const std::optional<std::string> datagram = tryReceive())
            texts.push_back(describe(osc::ReceivedMessage(osc::ReceivedPacket(datagram->data(), datagram->size()))));
        return texts;
    }

private:
    std::optional<std::string> tryReceive() {
        std::array<char, 65536> buffer;
        boost::system::error_code error;
        const std::size_t count = m_socket.receive(boost::asio::buffer(buffer), 0, error);
        if (error)
            return std::nullopt;
        return std::string(buffer.data(), count);
    }

    boost::asio::io_context m_context;
    udp::socket m_socket;
    bool m_bound = false;
};

// Calls run on the agent's service thread, each waited for: its answer, or what it threw, comes back to the caller.
// The tests make, tick and feed the link through it, as the agent does on that thread.
class ServiceThreadCalls {
public:
    static constexpr std::chrono::seconds kLimit{60};

    template <class Call> std::invoke_result_t<Call&> operator()(Call&& call) {
        using Result = std::invoke_result_t<Call&>;
        auto task = std::make_shared<std::packaged_task<Result()>>(std::ref(call));
        std::future<Result> answer = task->get_future();
        m_thread->post([task] { (*task)(); });
        if (answer.wait_for(kLimit) != std::future_status::ready) {
            // The call still refers to the caller's frame: the test cannot go on.
            std::fprintf(stderr, "the service thread did not run a test's call within %lld s\n",
                         static_cast<long long>(kLimit.count()));
            std::abort();
        }
        return answer.get();
    }
    ServiceThread& thread() { return *m_thread; }

private:
    std::shared_ptr<ServiceThread> m_thread = ServiceThread::instance();
};

// A page manager whose current page says whether a DAW may take the focus.
class FocusPageManager final : public hw::IHardwarePageManager {
public:
    bool yields = true;
    void setRunning(bool) override {}
    hw::PageHandle addPage(std::unique_ptr<hw::HardwarePage>) override { return {}; }
    bool currentPageYieldsToDaw() override { return yields; }
    bool removePage(GP::InternedString) override { return false; }
};

// A controller handle over a client table of its own. In-process clients get ids from 0x100 on and receive the
// messages sent to them at once, on the sender's thread.
class TableHandle final : public dawcontrol::testing::NeutralControllerHandle {
public:
    struct Sent {
        uint32_t code;
        uint32_t subject;
        uint32_t value;
        uint32_t requestSize;
        uint64_t clientId;
    };

    explicit TableHandle(int32_t type = kControllerTypeDirixS_MK2) : NeutralControllerHandle(type) {}
    ~TableHandle() override { clear(); }

    // Destroys the attached clients, the last first.
    void clear() {
        std::vector<Entry> entries;
        {
            const std::lock_guard lock(m_lock);
            entries.swap(m_entries);
        }
        while (!entries.empty())
            entries.pop_back();
    }

    uint64_t addClient(QHL2::SERVER::ClientProperties properties) {
        const std::lock_guard lock(m_lock);
        m_entries.push_back({m_nextId, std::move(properties), nullptr});
        return m_nextId++;
    }
    std::size_t clientCount() {
        const std::lock_guard lock(m_lock);
        return m_entries.size();
    }
    template <class Client> std::shared_ptr<Client> client() {
        const std::lock_guard lock(m_lock);
        for (const Entry& entry : m_entries)
            if (auto typed = std::dynamic_pointer_cast<Client>(entry.client))
                return typed;
        return nullptr;
    }
    std::vector<Sent> sent() {
        const std::lock_guard lock(m_lock);
        return m_sent;
    }
    void tick() { m_tick(); }

    bool deviceOpen = true;
    uint64_t focusClient = 0;
    std::vector<std::string> focusedByName;
    int midiControlPageShown = 0;
    hw::IHardwarePageManager* pages = nullptr;
    std::vector<QHL2::Message> fromClients; // what the in-process clients sent to the server
    // Told every removed id, as the device tells its DAW servers.
    std::function<void(uint64_t)> onRemoved;

    bool focusClientMatching(std::string_view text) override {
        focusedByName.emplace_back(text);
        return false;
    }
    void switchToMidiMode() override {}
    void sendToClients(QHL2::Message& message, uint64_t clientId, uint64_t excludedId) override {
        std::vector<std::shared_ptr<QHL2::SERVER::InternalClient>> receivers;
        {
            const std::lock_guard lock(m_lock);
            m_sent.push_back({message.code(), message.word(QHL2::WordFrame::kSubjectOffset),
                              message.word(QHL2::WordFrame::kValueOffset), message.requestSize(), clientId});
            for (const Entry& entry : m_entries)
                if ((clientId == 0 || entry.id == clientId) && entry.id != excludedId && entry.client)
                    receivers.push_back(entry.client);
        }
        for (const auto& receiver : receivers) {
            QHL2::Message copy = message;
            receiver->handleMessage(copy);
        }
    }
    QHL2::SERVER::MIDIDevice* midiDevice() override { return nullptr; }
    uint64_t focusClientId() override { return focusClient; }
    void setDawClient(std::shared_ptr<QHL2::SERVER::InternalClient> client) override {
        client->setSendToServer([this](QHL2::Message& request) {
            fromClients.push_back(request);
            return true;
        });
        const std::lock_guard lock(m_lock);
        m_entries.push_back({m_nextId++, client->properties(), std::move(client)});
    }
    void removeClient(uint64_t clientId) override {
        std::shared_ptr<QHL2::SERVER::InternalClient> removed;
        {
            const std::lock_guard lock(m_lock);
            for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry)
                if (entry->id == clientId) {
                    removed = std::move(entry->client);
                    m_entries.erase(entry);
                    break;
                }
        }
        if (onRemoved)
            onRemoved(clientId);
        removed.reset(); // outside the table's lock, as the device destroys its clients
    }
    GP::Connection connectTick(std::function<void()> function) override { return m_tick.connect(std::move(function)); }
    bool isDeviceOpen() override { return deviceOpen; }
    uint64_t findClientId(const ClientPredicate& predicate) override {
        const std::lock_guard lock(m_lock);
        for (const Entry& entry : m_entries)
            if (predicate(entry.properties))
                return entry.id;
        return 0;
    }
    hw::IHardwarePageManager* pageManager() override { return pages; }
    void showMidiControlPage() override { ++midiControlPageShown; }

private:
    struct Entry {
        uint64_t id;
        QHL2::SERVER::ClientProperties properties;
        std::shared_ptr<QHL2::SERVER::InternalClient> client;
    };

    std::mutex m_lock;
    std::vector<Entry> m_entries;
    uint64_t m_nextId = 0x100;
    std::vector<Sent> m_sent;
    GP::Signal<void()> m_tick;
};

} // namespace OV::dawcontrol::live::testing
