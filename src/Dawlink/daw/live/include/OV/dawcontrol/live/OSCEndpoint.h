#pragma once

// The two ends of the agent's OSC link over UDP on the local host. `OSCClient` receives: it is bound to one port
// of 127.0.0.1, receives datagrams on its own thread "OSCClient" and queues them in a ring made once; its owner
// drains the ring on its own thread, where every message reaches the message handler. `OSCSender` sends one OSC
// packet at a time, synchronously, from an unbound socket to the destinations its owner names. Neither end sends
// or receives anything on its own initiative.

#include "OV/dawcontrol/live/OSCDatagramReader.h"

#include "platform/threads/OwnedThread.h"

#include <oscpack/osc/OscOutboundPacketStream.h>
#include <oscpack/osc/OscReceivedElements.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/lockfree/spsc_queue.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace OV::dawcontrol::live {

// One slot of the receive ring: a datagram of at most 16 KiB.
struct OSCDatagram {
    static constexpr std::size_t kCapacity = 16384;

    OSCDatagram() = default;
    OSCDatagram(const OSCDatagram& other) { *this = other; }
    OSCDatagram& operator=(const OSCDatagram& other);

    // Takes the first min(count, 16384) bytes.
    void assign(const char* bytes, std::size_t count);

    std::array<char, kCapacity> data;
    uint64_t length = 0;
};

// The receiving end.
class OSCClient {
public:
    using MessageHandler = std::function<void(const osc::ReceivedMessage&)>;
    using ArrivalNotification = std::function<void()>;

    static constexpr std::size_t kQueueCapacity = 256;    // datagrams waiting at most
    static constexpr std::size_t kDatagramsPerDrain = 64; // handed over by one processOscPackets at most
    static constexpr std::size_t kBufferSize = OSCDatagram::kCapacity;

    // Creates neither socket nor thread; the ring is allocated here, once.
    OSCClient(MessageHandler messageHandler, ArrivalNotification arrivalNotification);
    // Closes the endpoint; datagrams still queued are discarded unparsed.
    ~OSCClient();
    OSCClient(const OSCClient&) = delete;
    OSCClient& operator=(const OSCClient&) = delete;

    // Binds 127.0.0.1:port and starts the receive thread. False when the endpoint is open already (nothing
    // changes) or the port cannot be bound (logged; no socket, no thread). Throws a system error when no socket
    // can be created.
    bool open(uint16_t port);
    // Stops and joins the receive thread and closes the socket.
    void close();
    bool isOpen() const { return m_socket != nullptr; }

    // The datagrams queued at the moment of the call, oldest first and at most kDatagramsPerDrain of them (the rest
    // wait for the next call), to the message handler: a message as it is, a bundle's messages in order (nested bundles
    // skipped, time tags ignored; see readOscDatagram). A malformed datagram, or an exception out of the handler, ends
    // that datagram and is logged ("Dlnk.osc") once per burst. Only one thread may call it.
    void processOscPackets();

private:
    void receiveLoop();
    void startReceive();
    void receiveCallback(const boost::system::error_code& error, std::size_t byteCount);
    void handleDatagram(const OSCDatagram& datagram);

    boost::asio::io_context m_context;
    Platform::OwnedThread m_receiveThread;
    std::unique_ptr<boost::asio::ip::udp::socket> m_socket;
    boost::asio::ip::udp::endpoint m_localEndpoint;
    const MessageHandler m_messageHandler;
    std::unique_ptr<OSCDatagram> m_receiveBuffer; // the target of every receive, queued from there
    const ArrivalNotification m_arrivalNotification;
    boost::lockfree::spsc_queue<OSCDatagram> m_queue;
    DroppedDatagramLog m_droppedLog; // on the draining thread
};

// The sending end.
class OSCSender {
public:
    using Endpoint = boost::asio::ip::udp::endpoint;
    // Called once for every destination.
    using SendFunction = std::function<void(const Endpoint&)>;
    using RemoteEndpoints = std::function<void(const SendFunction&)>;

    static constexpr std::size_t kBufferSize = 16384;

    // Opens an IPv4 socket that is never bound: the system picks the source port at the first send. Throws a
    // system error when no socket can be created.
    explicit OSCSender(RemoteEndpoints remoteEndpoints);
    OSCSender(const OSCSender&) = delete;
    OSCSender& operator=(const OSCSender&) = delete;

    // One message with this address and no arguments.
    void sendAddress(const char* address);
    // The finished packet to every destination, one blocking send each. A failed send is printed to standard
    // output and lost; the caller learns nothing.
    void send(const osc::OutboundPacketStream& packet);

private:
    void sendToEndpoint(const Endpoint& endpoint, const osc::OutboundPacketStream& packet);

    boost::asio::io_context m_context;
    boost::asio::ip::udp::socket m_socket;
    const RemoteEndpoints m_remoteEndpoints;
};

// The one destination 127.0.0.1:port.
OSCSender::RemoteEndpoints loopbackDestination(uint16_t port);

} // namespace OV::dawcontrol::live
