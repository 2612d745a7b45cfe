#include "OV/dawcontrol/QueuedMessageWorker.h"

#include "OV/QHL2/SERVER/ServerTrace.h"

#include <exception>
#include <utility>

namespace OV::dawcontrol {

QueuedMessageWorker::QueuedMessageWorker(Handler handler, const TimedEventWorkerFactory& workerFactory)
    : m_handler(std::move(handler)), m_stack(std::make_unique<BoundedTaggedStack<QHL2MessageVariant, kSlots>>()),
      m_worker(makeTimedEventWorker(workerFactory, [this] { processMessages(); }, {})) {}

QueuedMessageWorker::~QueuedMessageWorker() {
    m_worker.reset();
    m_stack.reset();
}

bool QueuedMessageWorker::push(const QHL2::Message& message) {
    // A message of a kind that is not kept leaves the empty message, which is queued like any other.
    QHL2MessageVariant copy;
    static_cast<void>(copy.assign(message));
    const bool pushed = m_stack->push([&](QHL2MessageVariant& slot) { slot = std::move(copy); });
    if (pushed)
        m_worker->post();
    return pushed;
}

std::size_t QueuedMessageWorker::processMessages() {
    if (!m_handler)
        throw std::bad_function_call();
    return m_stack->drain([this](QHL2MessageVariant& slot) {
        QHL2::Message message = slot.message();
        slot.clear();
        // A message whose handling fails must not cost the messages behind it, nor their slots.
        try {
            m_handler(message);
        } catch (const std::exception& failure) {
            serverTrace(QHL2::SERVER::kTraceWarning, "Dlnk", "%s: QueuedMessageWorker::processMessages(): %s\n",
                        failure.what());
        }
    });
}

} // namespace OV::dawcontrol
