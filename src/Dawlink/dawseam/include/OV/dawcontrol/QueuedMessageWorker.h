#pragma once

// Hands the messages a client receives on its connection's thread to the service thread: a push copies the message
// into one of 512 slots of a lock-free stack and triggers the worker; the worker's job takes every waiting message
// in one step and hands each, in arrival order, to the handler. With every slot waiting a push drops the message
// and triggers nothing.

#include "OV/dawcontrol/BoundedTaggedStack.h"
#include "OV/dawcontrol/QHL2MessageVariant.h"
#include "OV/dawcontrol/TimedEventWorker.h"

#include <functional>
#include <memory>

namespace OV::dawcontrol {

class QueuedMessageWorker {
public:
    static constexpr std::size_t kSlots = 512;
    using Handler = std::function<void(QHL2::Message&)>;

    // The worker is made by the factory (a TimedEventWorker when it is empty) from processMessages and no tick.
    QueuedMessageWorker(Handler handler, const TimedEventWorkerFactory& workerFactory);
    // The worker first, so that no job starts any more; then the waiting messages are discarded.
    ~QueuedMessageWorker();
    QueuedMessageWorker(const QueuedMessageWorker&) = delete;
    QueuedMessageWorker& operator=(const QueuedMessageWorker&) = delete;

    // Any thread. False when the message was dropped (every slot waiting).
    bool push(const QHL2::Message& message);
    // The worker's job: every waiting message to the handler in arrival order; answers how many. An empty handler
    // is std::bad_function_call.
    std::size_t processMessages();

private:
    Handler m_handler;
    std::unique_ptr<BoundedTaggedStack<QHL2MessageVariant, kSlots>> m_stack;
    std::unique_ptr<ITimedEventWorker> m_worker;
};

} // namespace OV::dawcontrol
