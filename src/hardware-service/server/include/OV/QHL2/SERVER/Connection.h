#pragma once

// The server's end of one client: over pipes for applications (IPCConnection), in process for the service's own
// clients.
//
// Every message for a pipe client goes through the connection's outgoing queue, one write at a time, so the client
// reads its messages in the order they were queued or sent. A thread holding a lock queues its message (which never
// waits) and writes what is queued once it let go of the lock: the order is fixed under the lock, where the state the
// message tells of was computed, while the write, which may wait for a slow peer, runs outside it.

#include "OV/QHL2/IPCPort.h"
#include "OV/QHL2/Message.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace OV::QHL2::SERVER {

class Connection {
public:
    virtual ~Connection();

    // Creates the client's request pipe(s) and writes the attach reply into the request.
    virtual bool openReceivePorts(Message& request, MessageHandler requestHandler, MessageHandler midiHandler,
                                  uint32_t bufferSize) = 0;
    // Links to the client's notification pipe named in the request; the drop handler runs when it breaks.
    virtual bool connect(Message& request, DropCallback dropHandler) = 0;
    virtual bool isConnected() const = 0;
    virtual void close() = 0;
    // Sends a message to the client after the messages queued for it before; true when written (and answered, when
    // it asks for a reply). Waits while another thread writes to this client.
    bool send(Message& message);
    // Puts a message at the end of the client's outgoing queue and returns at once. A message that asks for no
    // reply may sit in several connections' queues at once: it is only read.
    void queue(std::shared_ptr<Message> message);
    // Writes what is queued, in order. Whoever queued a message calls it once it holds no lock; when another thread
    // has already taken the message to write it, this returns at once. Results are not reported: nobody waits for
    // a queued message's answer.
    void sendQueued();
    // A send hands the message over without waiting for a peer (an in-process client), so it may run while the
    // sender holds a lock; such a connection delivers at once and queues nothing. A pipe client's send may wait for
    // its peer and never runs under a lock.
    virtual bool sendsWithoutWaiting() const { return false; }
    virtual void onConnectionDropped() = 0;

    // In-process connections deliver the client's requests to this handler; pipe connections take their requests
    // from their pipes and ignore it.
    virtual void setReceiver(MessageHandler) {}

    // The connection's name in log lines.
    virtual std::string name() const = 0;

protected:
    // Writes one message to the client. On a connection that waits for its peer, one write runs at a time.
    virtual bool write(Message& message) = 0;

private:
    // Writes the batch queued so far; the caller holds m_writeMutex.
    void writeQueued();

    std::mutex m_queueMutex; // guards m_queued; held only to add to it or take it
    std::vector<std::shared_ptr<Message>> m_queued;
    std::mutex m_writeMutex; // the one writer of the moment, so that the queue's order is the order written
};

} // namespace OV::QHL2::SERVER
