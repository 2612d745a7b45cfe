/*
 * Implements the requests, queues and device objects that drivers work with. A request completes
 * once, whoever gets there first, and carries an optional cancel routine while a queue holds it. A
 * held request belongs to whoever removes it from the queue's list under the mutex: the driver
 * taking it, a cancel, or a purge. Callbacks and completions run after the mutexes they might need
 * are released.
 */
#include "OV/Drivers/Framework.h"

#include "OV/Drivers/Device.h"

#include <algorithm>

namespace OV::Drivers {

Request::Request(uint32_t code, std::vector<uint8_t> input, uint32_t outputCapacity, FileObject* fileObject,
                 Completion completion)
    : m_code(code), m_input(std::move(input)), m_outputCapacity(outputCapacity), m_fileObject(fileObject),
      m_completion(std::move(completion)) {}

Request::~Request() = default;

NTSTATUS Request::retrieveInputBuffer(size_t minimum, std::span<const uint8_t>& buffer) const {
    if (m_input.size() < minimum) {
        buffer = {};
        return NtStatus::kBufferTooSmall;
    }
    buffer = std::span<const uint8_t>(m_input);
    return NtStatus::kSuccess;
}

NTSTATUS Request::retrieveOutputBuffer(size_t minimum, std::span<uint8_t>& buffer) {
    if (m_outputCapacity < minimum) {
        buffer = {};
        return NtStatus::kBufferTooSmall;
    }
    // The buffer is allocated and zeroed on first use. Later calls find the size already right and
    // return the same bytes, so earlier writes survive.
    if (m_output.size() != m_outputCapacity) {
        m_output.assign(m_outputCapacity, 0);
    }
    buffer = std::span<uint8_t>(m_output);
    return NtStatus::kSuccess;
}

bool Request::completeWithInformation(NTSTATUS status, size_t information) {
    // The exchange lets one caller through; a later completion returns false and leaves the first
    // status and length alone.
    if (m_completed.exchange(true)) {
        return false;
    }
    clearCancelRoutine();
    m_status = status;
    m_information = information;
    if (m_completion) {
        // Moved to a local so that whatever the callback captured is released when this call ends,
        // not when the request dies.
        Completion completion = std::move(m_completion);
        completion(*this);
    }
    return true;
}

std::span<const uint8_t> Request::completedOutput() const {
    // The reported length is capped by the real buffer: 20 reported on 16 bytes yields 16, and a
    // buffer never retrieved yields nothing.
    return std::span<const uint8_t>(m_output).first(std::min(m_information, m_output.size()));
}

bool Request::setCancelRoutine(std::function<void()> routine) {
    std::lock_guard lock(m_cancelMutex);
    // False means the cancel came first and the routine was not stored, so the caller must end the
    // request itself. Sharing the mutex with cancel() ensures that one side sees the other.
    if (m_cancelled.load()) {
        return false;
    }
    m_cancelRoutine = std::move(routine);
    return true;
}

void Request::clearCancelRoutine() {
    std::lock_guard lock(m_cancelMutex);
    m_cancelRoutine = nullptr;
}

void Request::cancel() {
    std::function<void()> routine;
    {
        std::lock_guard lock(m_cancelMutex);
        m_cancelled.store(true);
        routine = std::move(m_cancelRoutine);
        m_cancelRoutine = nullptr;
    }
    // Runs unlocked, because the routine may complete the request, and completion takes
    // m_cancelMutex again to clear the routine.
    if (routine) {
        routine();
    }
}

struct IoQueue::Core {
    std::mutex mutex;
    std::deque<RequestPtr> held;
    bool accepting = true;
    IoQueue* owner = nullptr;
    CanceledCallback canceled;
    std::shared_mutex callbackLock; // shared while a cancel callback runs; the queue's end waits for it

    // The raw pointer is only compared with the held entries, never followed, so a late call for a
    // request already gone does no harm.
    void cancelHeld(Request* request) {
        std::shared_lock callback(callbackLock);
        RequestPtr found;
        IoQueue* queue = nullptr;
        {
            std::lock_guard lock(mutex);
            const auto at =
                std::find_if(held.begin(), held.end(), [request](const RequestPtr& r) { return r.get() == request; });
            if (at == held.end()) {
                return; // taken by the driver meanwhile
            }
            found = *at;
            held.erase(at);
            queue = owner;
        }
        // With no callback, or once the queue has let go of its core, the request is simply
        // completed as cancelled.
        if (queue != nullptr && canceled) {
            canceled(*queue, found);
        } else {
            found->complete(NtStatus::kCancelled);
        }
    }
};

IoQueue::IoQueue(Dispatch dispatch, IoControlCallback ioControl, CanceledCallback canceled)
    : m_dispatch(dispatch), m_ioControl(std::move(ioControl)), m_core(std::make_shared<Core>()) {
    m_core->owner = this;
    m_core->canceled = std::move(canceled);
}

IoQueue::~IoQueue() {
    purge(NtStatus::kCancelled);
    {
        std::lock_guard lock(m_core->mutex);
        m_core->owner = nullptr;
    }
    // Taken after the mutex is released, since a running cancelHeld holds this lock shared while
    // it waits for the mutex. For the same reason a cancel callback must not destroy its own
    // queue.
    std::unique_lock wait(m_core->callbackLock); // a cancel callback that still uses this queue ends first
}

void IoQueue::present(const RequestPtr& request) {
    // A manual queue takes requests through forward() only.
    if (m_dispatch != Dispatch::Parallel || !m_ioControl) {
        request->complete(NtStatus::kInvalidDeviceRequest);
        return;
    }
    m_ioControl(*this, request, request->outputLength(), request->inputLength(), request->code());
}

NTSTATUS IoQueue::forward(const RequestPtr& request) {
    {
        std::lock_guard lock(m_core->mutex);
        if (!m_core->accepting) {
            return NtStatus::kInvalidDeviceRequest;
        }
        m_core->held.push_back(request);
    }
    // The routine holds the core weakly and the request by raw pointer; a strong request pointer
    // stored inside that same request would keep it alive forever.
    std::weak_ptr<Core> core = m_core;
    Request* raw = request.get();
    if (!request->setCancelRoutine([core, raw] {
            if (auto alive = core.lock()) {
                alive->cancelHeld(raw);
            }
        })) {
        m_core->cancelHeld(raw); // cancelled before it was held
    }
    // Success also covers a request that was cancelled on the way in and is already complete, so
    // the caller must not complete it again.
    return NtStatus::kSuccess;
}

RequestPtr IoQueue::retrieveNext() {
    RequestPtr request;
    {
        std::lock_guard lock(m_core->mutex);
        if (m_core->held.empty()) {
            return nullptr;
        }
        request = std::move(m_core->held.front());
        m_core->held.pop_front();
    }
    request->clearCancelRoutine();
    return request;
}

void IoQueue::purge(NTSTATUS status) {
    std::deque<RequestPtr> held;
    {
        std::lock_guard lock(m_core->mutex);
        // Nothing here sets this back, so a purged queue refuses each later forward().
        m_core->accepting = false;
        held.swap(m_core->held);
    }
    for (const RequestPtr& request : held) {
        request->complete(status);
    }
}

size_t IoQueue::heldCount() const {
    std::lock_guard lock(m_core->mutex);
    return m_core->held.size();
}

FileObject::FileObject(FrameworkDevice& device, std::string fileName, uint8_t pointerWidth,
                       const ObjectAttributes& attributes)
    : m_device(device), m_fileName(std::move(fileName)), m_pointerWidth(pointerWidth),
      m_context(attributes.createContext ? attributes.createContext() : nullptr) {}

FrameworkDevice::FrameworkDevice(DeviceInit& init) : m_init(init), m_lowerDevice(init.lowerDevice) {}

FrameworkDevice::~FrameworkDevice() {
    // The queue goes first: its end completes held requests and waits for cancel callbacks while
    // the device object still exists.
    m_defaultQueue.reset();
    m_object.reset();
}

void FrameworkDevice::adoptObject(std::unique_ptr<Device> device) {
    m_object = std::move(device);
}

void FrameworkDevice::deleteObject() {
    m_context = nullptr;
    m_object.reset();
}

} // namespace OV::Drivers
