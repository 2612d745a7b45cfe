/*
 * Orders writes to one client: messages queued earlier go out before a direct send, and one writer
 * runs at a time. The write mutex is taken before the queue mutex.
 */
#include "OV/QHL2/SERVER/Connection.h"

namespace OV::QHL2::SERVER {

Connection::~Connection() = default;

bool Connection::send(Message& message) {
    if (sendsWithoutWaiting()) {
        return write(message);
    }
    std::lock_guard writing(m_writeMutex);
    writeQueued();
    return write(message);
}

void Connection::queue(std::shared_ptr<Message> message) {
    std::lock_guard lock(m_queueMutex);
    m_queued.push_back(std::move(message));
}

void Connection::sendQueued() {
    {
        // Empty: a writer took the messages and writes them before it lets the next writer in.
        std::lock_guard lock(m_queueMutex);
        if (m_queued.empty()) {
            return;
        }
    }
    std::lock_guard writing(m_writeMutex);
    writeQueued();
}

void Connection::writeQueued() {
    std::vector<std::shared_ptr<Message>> batch;
    {
        std::lock_guard lock(m_queueMutex);
        // Swapping the list out frees the queue mutex before the writes, so queue() does not wait
        // for a slow client.
        batch.swap(m_queued);
    }
    for (const std::shared_ptr<Message>& message : batch) {
        write(*message);
    }
}

} // namespace OV::QHL2::SERVER
