// libFuzzer target: arbitrary bytes as one datagram on the Live link's receive port, read as the receiver reads it
// and handed, inside a forwarding batch as the server's tick drains, to a linked Live server and a fresh Live client;
// then the client's tick (the paced track-info requests, a size that waited). All of it on the agent's service
// thread, where the link runs and its debug checks expect it. Built with clang, -fsanitize=fuzzer,
// address, by scripts/fuzz; its seeds are written by live_osc_seeds.py.

#include "../../../dawseam/tests/NeutralControllerHandle.h"

#include "OV/dawcontrol/ServiceThread.h"
#include "OV/dawcontrol/live/LiveClient.h"
#include "OV/dawcontrol/live/LiveServer.h"
#include "OV/dawcontrol/live/OSCDatagramReader.h"

#include "OV/GP/Signal.h"
#include "OV/QHL2/SERVER/ipc/InternalClient.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace {

using namespace OV::dawcontrol;
using boost::asio::ip::udp;

// A keyboard with one client slot, the Live client's, that keeps nothing it is told.
class LinkHandle final : public testing::NeutralControllerHandle {
public:
    void setDawClient(std::shared_ptr<OV::QHL2::SERVER::InternalClient> client) override {
        client->setSendToServer([](OV::QHL2::Message&) { return true; });
        m_client = std::move(client);
    }
    void removeClient(uint64_t clientId) override {
        if (clientId == kClientId)
            m_client.reset();
    }
    uint64_t findClientId(const ClientPredicate& predicate) override {
        return m_client != nullptr && predicate(m_client->properties()) ? kClientId : 0;
    }
    OV::GP::Connection connectTick(std::function<void()> function) override {
        return m_tick.connect(std::move(function));
    }
    void tick() { m_tick(); }

private:
    static constexpr uint64_t kClientId = 0x100;
    std::shared_ptr<OV::QHL2::SERVER::InternalClient> m_client;
    OV::GP::Signal<void()> m_tick;
};

// The link for the whole run: what it sends goes to a socket on 127.0.0.1 that nobody reads (the system drops what
// its buffer cannot hold), and it receives on a port the system chose.
struct Link {
    boost::asio::io_context context;
    udp::socket sink{context, udp::endpoint(boost::asio::ip::address_v4::loopback(), 0)};
    std::shared_ptr<ServiceThread> serviceThread = ServiceThread::instance();
    LinkHandle handle;
    live::LiveServer server{handle, live::LivePorts{0, sink.local_endpoint().port()}};
};

// One input, on the service thread.
void handleDatagram(Link& link, const uint8_t* data, size_t size) {
    link.server.setConnected(false);
    link.server.setConnected(true); // a fresh mirror for every input
    {
        const live::LiveServer::ForwardingBatch batch(link.server);
        try {
            live::readOscDatagram(reinterpret_cast<const char*>(data), size,
                                  [&link](const osc::ReceivedMessage& message) { link.server.onOscMessage(message); });
        } catch (const osc::Exception&) {
            // a malformed datagram: the receiver logs it and goes on
        } catch (const std::exception&) {
        }
    }
    link.handle.tick();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The receiver keeps at most 16 KiB of a datagram.
    if (size > live::OSCDatagram::kCapacity)
        return 0;
    static Link* link = new Link; // never torn down: the run ends with the process
    link->serviceThread->post([data, size] { handleDatagram(*link, data, size); });
    link->serviceThread->sync();
    return 0;
}
