/*
 * Receives OSC datagrams on a loopback UDP port and sends OSC packets to endpoints a callback
 * supplies. On the receiving side one thread runs the io context and pushes datagrams into a ring;
 * whoever calls processOscPackets() drains that ring and runs the message handler on its own
 * thread. The ring is what separates the two threads, so the handler does not run on the receive
 * thread, while the arrival notification does. Sending is synchronous, with a context and socket
 * of its own.
 */
#include "OV/dawcontrol/live/OSCEndpoint.h"

#include "LiveLinkCodes.h"

#include "OV/QHL2/SERVER/ServerTrace.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/address_v4.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

namespace OV::dawcontrol::live {

namespace {

using boost::asio::ip::udp;

using detail::kLogChannel;

} // namespace

OSCDatagram& OSCDatagram::operator=(const OSCDatagram& other) {
    // The length is a plain field, so it is clamped again before it is used as a copy size.
    if (this != &other)
        assign(other.data.data(), std::size_t(std::min<uint64_t>(other.length, kCapacity)));
    return *this;
}

// Bytes past the capacity are cut off, and those past the new length keep their old content. A
// count of zero skips memcpy, so a null pointer is allowed then.
void OSCDatagram::assign(const char* bytes, std::size_t count) {
    const std::size_t kept = std::min(count, kCapacity);
    if (kept != 0)
        std::memcpy(data.data(), bytes, kept);
    length = kept;
}

// --- OSCClient ---

OSCClient::OSCClient(MessageHandler messageHandler, ArrivalNotification arrivalNotification)
    : m_messageHandler(std::move(messageHandler)), m_receiveBuffer(std::make_unique<OSCDatagram>()),
      m_arrivalNotification(std::move(arrivalNotification)), m_queue(kQueueCapacity),
      m_droppedLog(kLogChannel, "OSCClient::processOscPackets()") {}

OSCClient::~OSCClient() {
    close();
}

bool OSCClient::open(uint16_t port) {
    if (m_socket != nullptr)
        return false;
    m_localEndpoint = udp::endpoint(boost::asio::ip::address_v4::loopback(), port);
    auto socket = std::make_unique<udp::socket>(m_context);
    socket->open(udp::v4()); // throws when no socket can be had
    boost::system::error_code error;
    // When the bind fails, the local socket is dropped and m_socket stays null, so open() can be
    // tried again, with another port for instance.
    socket->bind(m_localEndpoint, error);
    if (error) {
        serverTrace(QHL2::SERVER::kTraceWarning, kLogChannel, "%s: OSCClient::open(): 127.0.0.1:%u: %s\n",
                    unsigned(port), error.message().c_str());
        return false;
    }
    m_socket = std::move(socket);
    // A context stopped by an earlier close() would make run() return at once, hence restart().
    // The socket is in place before the thread starts because startReceive() reads it there
    // without a lock.
    m_context.stop();
    m_receiveThread.join();
    m_context.restart();
    m_receiveThread.start("OSCClient", [this] { receiveLoop(); });
    return true;
}

void OSCClient::close() {
    // The thread ends before the socket goes, so that no completion of the thread touches a closed socket.
    m_context.stop();
    m_receiveThread.join();
    if (m_socket != nullptr) {
        boost::system::error_code ignored;
        m_socket->close(ignored);
        m_socket.reset();
    }
}

void OSCClient::receiveLoop() {
    // The guard keeps run() waiting even with no receive pending, so the thread ends by stop().
    auto guard = boost::asio::make_work_guard(m_context);
    startReceive();
    m_context.run();
    guard.reset();
}

void OSCClient::startReceive() {
    if (m_socket == nullptr)
        return;
    m_socket->async_receive(
        boost::asio::buffer(m_receiveBuffer->data.data(), kBufferSize), 0,
        [this](const boost::system::error_code& error, std::size_t byteCount) { receiveCallback(error, byteCount); });
}

void OSCClient::receiveCallback(const boost::system::error_code& error, std::size_t byteCount) {
    // An abort left over from close() may be delivered after a reopen; returning keeps it from
    // starting a second receive into the same buffer.
    if (error == boost::asio::error::operation_aborted)
        return; // the endpoint is closing
    // A datagram cut to the buffer counts as received.
    if (error && error != boost::asio::error::message_size) {
        serverTrace(QHL2::SERVER::kTraceWarning, kLogChannel, "%s: OSCClient::receiveCallback(): %s\n",
                    error.message().c_str());
    } else {
        m_receiveBuffer->length = std::min(byteCount, kBufferSize);
        static_cast<void>(m_queue.push(*m_receiveBuffer)); // a full ring drops the datagram
        // The notification also goes out when the ring was full.
        if (m_arrivalNotification)
            m_arrivalNotification();
    }
    // Any other error leaves the socket usable: receiving goes on with the next datagram.
    startReceive();
}

void OSCClient::processOscPackets() {
    // Bounded, so that a flood of full datagrams costs a tick a fixed share of its period.
    const auto handle = [this](const OSCDatagram& datagram) { handleDatagram(datagram); };
    // The count is tested first, so nothing is taken from the ring beyond the limit; the rest
    // waits for the next call.
    for (std::size_t handled = 0; handled < kDatagramsPerDrain && m_queue.consume_one(handle); ++handled) {
    }
    // Called even when nothing arrived, since the end of a burst shows by silence.
    m_droppedLog.idle(DroppedDatagramLog::Clock::now());
}

// Exceptions from the message handler end up here too. In a bundle, the messages before the
// failing one have been handled and those after it are skipped.
void OSCClient::handleDatagram(const OSCDatagram& datagram) {
    try {
        readOscDatagram(datagram.data.data(), std::size_t(datagram.length), m_messageHandler);
    } catch (const osc::Exception& failure) {
        m_droppedLog.dropped("osc::Exception", failure.what(), DroppedDatagramLog::Clock::now());
    } catch (const std::exception& failure) {
        m_droppedLog.dropped("std::exception", failure.what(), DroppedDatagramLog::Clock::now());
    }
}

// --- OSCSender ---

OSCSender::OSCSender(RemoteEndpoints remoteEndpoints)
    : m_socket(m_context, udp::v4()), m_remoteEndpoints(std::move(remoteEndpoints)) {}

void OSCSender::sendAddress(const char* address) {
    std::array<char, kBufferSize> buffer;
    osc::OutboundPacketStream packet(buffer.data(), buffer.size());
    packet << osc::BeginMessage(address) << osc::EndMessage;
    send(packet);
}

// The function passed on refers to the packet by reference, so it may be used only until this call
// returns.
void OSCSender::send(const osc::OutboundPacketStream& packet) {
    if (m_remoteEndpoints)
        m_remoteEndpoints([this, &packet](const Endpoint& endpoint) { sendToEndpoint(endpoint, packet); });
}

void OSCSender::sendToEndpoint(const Endpoint& endpoint, const osc::OutboundPacketStream& packet) {
    boost::system::error_code error;
    // The error code overload does not throw, so one failing endpoint does not keep the packet
    // from the next.
    m_socket.send_to(boost::asio::buffer(packet.Data(), packet.Size()), endpoint, 0, error);
    if (error)
        std::printf("%s\n", error.message().c_str());
}

OSCSender::RemoteEndpoints loopbackDestination(uint16_t port) {
    const OSCSender::Endpoint destination(boost::asio::ip::address_v4::loopback(), port);
    return [destination](const OSCSender::SendFunction& send) { send(destination); };
}

} // namespace OV::dawcontrol::live
