#pragma once

// Pipe ports: one message pipe seen from one side.
//
// A send port opens a pipe that a peer created and performs transactions on it from any thread; request-reply
// transactions on one port are serialised so that each reply is read by the thread that sent its request. A receive
// port creates a pipe and runs one thread that reads one message at a time, hands it to the handler and writes the
// handler's reply back. A one-shot call performs a single transaction on a peer's listening pipe.
//
// Time-outs: 2000 ms for a write and for a reply, 2000 ms for a one-shot call, 10000 ms for a busy pipe to open,
// 5000 ms for a receive thread to start; none for a receive loop waiting for a peer or a message.

#include "OV/QHL2/Message.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OV::Platform {
class PipeHangupWatcher;
}

namespace OV::QHL2 {

// Called by a send port, on the sending thread, after a send that found the pipe broken; the value is 0.
using DropCallback = std::function<void(uint64_t value)>;

// Called by a single-peer receive port, on its receive thread, when its peer went away or never came.
using PeerGoneCallback = std::function<void()>;

// The hardware service's main port.
inline constexpr const char* kHardwareServicePortName = "OVHWMainHandler";

inline constexpr size_t kDefaultReceiveBufferLength = 32768;
inline constexpr int kReplyTimeoutMs = 2000;
inline constexpr int kBusyPipeTimeoutMs = 10000;
inline constexpr int kReceiveThreadStartTimeoutMs = 5000;

// Receive-port states.
inline constexpr int kPortIdle = 0;
inline constexpr int kPortServing = 1;   // a single-peer receive loop runs
inline constexpr int kPortListening = 3; // a listening loop runs, one message per connection

// True on a thread that runs the handlers of a single-peer receive port. Requests that wait for a reply are refused
// on such threads, because the peer may be waiting for that very thread.
bool isReceiveThread();

// Who is at the other end of a pipe, as the kernel recorded it when the connection was made (a listening peer: when
// it created its pipe).
struct PeerIdentity {
    int32_t pid = 0;
    uint32_t uid = 0;
    uint32_t gid = 0;
};

// While a receive port's handler runs: the peer whose message it handles. Nothing on any other thread, and nothing
// for messages that did not come through a pipe (the service's own in-process clients).
std::optional<PeerIdentity> currentPeer();

// Makes `currentPeer` answer the peer on this thread for the scope's life; scopes nest.
class CurrentPeerScope {
public:
    explicit CurrentPeerScope(std::optional<PeerIdentity> peer);
    ~CurrentPeerScope();
    CurrentPeerScope(const CurrentPeerScope&) = delete;
    CurrentPeerScope& operator=(const CurrentPeerScope&) = delete;

private:
    std::optional<PeerIdentity> m_outer;
};

// One transaction on a peer's listening pipe: writes the request and, when replySize is not 0, reads the reply (at
// most replySize bytes; a shorter reply is fine, a longer one fails). An empty name means "OVHWMainHandler".
bool callNamedPort(std::string_view portName, const uint8_t* request, size_t requestSize, uint8_t* reply,
                   size_t replySize);

class IPCPort {
public:
    class OSImpl;

    explicit IPCPort(std::string name);
    virtual ~IPCPort();
    IPCPort(const IPCPort&) = delete;
    IPCPort& operator=(const IPCPort&) = delete;

    const std::string& name() const { return m_name; }

    // The folder that holds the pipe. Unless set, a pipe is created in the default pipe folder and opened where it
    // is found; a client creates its notification pipe in the folder of the server's request pipe.
    void setPipeFolder(std::string folder);
    std::string pipeFolder() const;

    // The pipe exists (created) or is connected (opened).
    bool isOpen() const;

    // Closes the pipe, unless a receive loop still runs on it.
    virtual void close();

protected:
    std::shared_ptr<OSImpl> m_impl;

private:
    std::string m_name;
};

class IPCSendPort : public IPCPort {
public:
    explicit IPCSendPort(std::string name);
    ~IPCSendPort() override;

    // Stores the drop callback and opens the peer's pipe (waiting up to 10 s while it is busy).
    bool open(DropCallback onDrop);

    // One transaction: writes the requestSize bytes from the id and, when replySize is not 0, reads the reply into
    // the message at replyOffset. False at once when the pipe is not open. A write that found the pipe broken sets
    // the dropped flag; after every send while the flag is set the drop callback runs with 0.
    bool send(Message& message);

    bool isDropped() const;

    // Has the watcher call onHangup once, on its thread, when the peer of this open port closes its end, so that a
    // port nobody sends on learns of it without waiting for the next send. The watch ends when the port closes.
    // False when the port is not open.
    bool watchPeerHangup(Platform::PipeHangupWatcher& watcher, std::function<void()> onHangup);

    // The process that created the pipe this port opened; nothing while the port is not open.
    std::optional<PeerIdentity> peer() const;

private:
    DropCallback m_onDrop;
};

// A send port for `Message` records.
class MessageSendPort : public IPCSendPort {
public:
    explicit MessageSendPort(std::string name);
    ~MessageSendPort() override;
};

class IPCReceivePort : public IPCPort {
public:
    // Raw handler: the bytes read sit in the buffer; answers whether handled and may point at a reply.
    using RawHandler = std::function<bool(size_t bytesRead, const uint8_t*& reply, size_t& replyLength)>;

    // A listening port serves one message per connection (a server's main port); otherwise one peer is served
    // until it goes away.
    explicit IPCReceivePort(std::string name, bool listening = false);
    // Stops the receive loop and, unless called on the receive thread itself, joins it. A port may be destroyed
    // from inside its own handler: the handler finishes (without touching the message after that), no reply is
    // written and the loop ends.
    ~IPCReceivePort() override;

    // Creates the pipe; false when there is no buffer or the pipe cannot be created.
    virtual bool open();
    bool createPipe();

    // A single-peer port: the callback runs once, on the receive thread, when the connected peer closes its end or
    // breaks the stream, or when no peer connected within acceptTimeoutMs (negative: no limit); the loop then
    // ends. It does not run when the port is stopped. Set before start.
    void setPeerGoneCallback(PeerGoneCallback callback, int acceptTimeoutMs);

    // A listening port handles up to `limit` requests side by side, each on a thread of its own with its own copy
    // of the message, so that a peer whose request takes long (or a peer slow to send) delays no other peer; the
    // handler must allow calls from several threads at once. 0, the default, handles one request at a time on the
    // receive thread. Set before start.
    void setConcurrentRequests(size_t limit);
    // With concurrent requests: the requests that `quick` picks (it sees the received bytes, from the id on) are
    // handled on the receive thread itself, as they come, without a thread of their own. Only for requests that
    // take no time and wait for nothing (a version query): they never wait for a thread to take them. Set before
    // start.
    using RequestFilter = std::function<bool(const uint8_t* bytes, size_t count)>;
    void setQuickRequests(RequestFilter quick);

    // Stores the handler and, when the pipe exists, starts the receive thread.
    bool start(MessageHandler handler);
    // A single-peer port: stores the handler and has the watcher start the receive thread once a peer connects, so
    // that a pipe nobody connected to yet costs no thread. When no peer came within the accept time-out of
    // setPeerGoneCallback, the peer-gone callback runs on the watcher's thread. Stopping or closing the port ends
    // the watch. False when the pipe does not exist or cannot be watched.
    bool startWhenPeerArrives(Platform::PipeHangupWatcher& watcher, MessageHandler handler);
    // Ends the receive loop and joins its thread; on the receive thread itself it returns without joining and the
    // loop ends once the running handler returns.
    void stop();

    void close() override;

    bool isListening() const { return m_listening; }
    int state() const;

    void setRawHandler(RawHandler handler) { m_rawHandler = std::move(handler); }
    // Calls the raw handler.
    virtual bool onMessage(size_t bytesRead, const uint8_t*& reply, size_t& replyLength);

    // Handles one received message apart from the port's buffer, filling reply with the bytes to answer; it stays
    // usable after the port is gone.
    using SeparateHandler = std::function<void(const uint8_t* bytes, size_t count, std::vector<uint8_t>& reply)>;
    // The handler of side-by-side requests; nothing for a port that only handles in its own buffer.
    virtual SeparateHandler separateHandler() const { return nullptr; }

    uint8_t* buffer() const { return m_buffer; }
    size_t bufferLength() const { return m_bufferLength; }
    void setBuffer(uint8_t* buffer, size_t length) {
        m_buffer = buffer;
        m_bufferLength = length;
    }

protected:
    // Shared with a running call, so that a handler that destroys its port finishes on a live handler object.
    std::shared_ptr<const MessageHandler> m_handler;
    // Set by the destructor: tells a handler call that is still on the stack that its port is gone.
    bool* m_destroyedWatch = nullptr;

private:
    bool m_listening;
    RawHandler m_rawHandler;
    uint8_t* m_buffer = nullptr;
    size_t m_bufferLength = 0;
};

// A receive port whose buffer is a `Message` of 12 header bytes plus max(minimum, 32768) bytes; received bytes are
// placed behind the header and handed to the message handler.
class MessageReceivePort : public IPCReceivePort {
public:
    explicit MessageReceivePort(std::string name, size_t minimumBufferLength = kDefaultReceiveBufferLength);
    MessageReceivePort(std::string name, bool listening, size_t minimumBufferLength);
    ~MessageReceivePort() override;

    // Points the buffer behind the message header and creates the pipe.
    bool open() override;

    // Frames the received bytes as a message (requestSize bytesRead, replyOffset and replySize 0), calls the
    // handler with (0, message) and answers the part of the message that the handler named as its reply.
    bool onMessage(size_t bytesRead, const uint8_t*& reply, size_t& replyLength) override;

    Message& message() { return m_message; }

    // Frames the bytes in a message of its own (as large as the port's), calls the message handler with it and
    // answers the part the handler named as its reply.
    SeparateHandler separateHandler() const override;

private:
    Message m_message;
    size_t m_usedEnd = Message::kHeaderSize; // bytes of the record that may hold an earlier message's data
};

} // namespace OV::QHL2
