/*
 * Delivers device events to the open handles that ask for them. Each handle has a context with a
 * manual queue of waiting reads and a FIFO of copied events, and the device links these contexts
 * in a list. A broadcast walks the list: waiting reads get the event at once, otherwise it is
 * stored if the handle's limit allows, and a later read takes it from the head. m_listLock guards
 * the list and the FIFOs, so the context methods that serve reads and events expect the caller to
 * hold it.
 */
#include "OV/Drivers/ICDevice.h"

#include "OV/Drivers/DebugPrint.h"
#include "platform/devices/LittleEndian.h"

#include <cstring>
#include <new>

namespace OV::Drivers {

using Platform::storeLE16;
using Platform::storeLE64;

ICEvent::ICEvent(uint8_t eventKind, uint64_t eventValue, std::span<const uint8_t> data)
    : value(eventValue), length(uint16_t(data.size())), storage('P'), kind(eventKind) {
    payload.pointer = data.data();
}

std::span<const uint8_t> ICEvent::payloadBytes() const {
    if (storage == 'P') {
        return {payload.pointer, length};
    }
    if (storage == 'E') {
        return {reinterpret_cast<const uint8_t*>(this) + offsetof(ICEvent, payload), length};
    }
    return {};
}

ICEvent* ICEvent::clone() const {
    // An embedded payload lies in the same block as the event, starting at the payload field and
    // running past its end when longer than 8 bytes. 20 bytes need 32 + 20 = 52; 8 or fewer take
    // the 40-byte minimum.
    const size_t size = length < 9 ? 40 : 32 + size_t(length);
    void* block = poolAllocate(size);
    if (block == nullptr) {
        driverPrint("ICEvent::clone: out of memory!\n");
        return nullptr;
    }
    auto* copy = new (block) ICEvent();
    copy->value = value;
    copy->length = length;
    copy->kind = kind;
    // 'E' makes payloadBytes() look inside the block, so the copy no longer depends on the
    // source's memory. The list links are not copied.
    copy->storage = 'E';
    const auto bytes = payloadBytes();
    if (!bytes.empty()) {
        std::memcpy(static_cast<uint8_t*>(block) + offsetof(ICEvent, payload), bytes.data(), bytes.size());
    }
    return copy;
}

void ICEvent::free(ICEvent* event) {
    if (event != nullptr) {
        // Undoes clone(): the object was built in a pool block, so it needs an explicit destructor
        // call and poolFree, not delete. An event that did not come from clone() must not be
        // passed.
        event->~ICEvent();
        poolFree(event);
    }
}

ICFileContext::~ICFileContext() {
    freeEvents();
}

NTSTATUS ICFileContext::init(FileObject* fileObject) {
    if (fileObject == nullptr) {
        driverPrint("ICFileContext::init: nullptr file object!\n");
        return NtStatus::kInvalidParameter;
    }
    const NTSTATUS injected = fileObject->device().init().injected(FrameworkCall::NotifyQueueCreate);
    if (!ntSuccess(injected)) {
        driverPrint("ICFileContext::init: IoQueueCreate(NotifyQueue) failed with 0x%08X!\n", injected);
        return injected;
    }
    // Manual and without callbacks: reads wait until retrieveNext() takes them, and a cancelled
    // one is completed by the queue itself.
    notifyQueue = std::make_unique<IoQueue>(IoQueue::Dispatch::Manual, nullptr, nullptr);
    return NtStatus::kSuccess;
}

void ICFileContext::freeEvents() {
    while (head != nullptr) {
        ICEvent* event = head;
        head = event->next;
        ICEvent::free(event);
    }
    tail = nullptr;
    count = 0;
}

void ICFileContext::ioDeviceControl(const RequestPtr& request, uint32_t code) {
    switch (code) {
    case ICCode::kSetEventFifoLimit: {
        std::span<const uint8_t> input;
        NTSTATUS status = request->retrieveInputBuffer(1, input);
        if (ntSuccess(status)) {
            const uint32_t wanted = input.size() >= 4 ? Platform::loadLE32(input.data()) : 0;
            // Accepted are 1 to 100, as four little-endian bytes: 0A 00 00 00 sets 10. One to
            // three bytes are an invalid parameter, while an empty input already failed as too
            // small. Lowering the limit keeps events already stored.
            if (input.size() < 4 || wanted < 1 || wanted > 100) {
                status = NtStatus::kInvalidParameter;
            } else {
                limit = wanted;
            }
        }
        request->complete(status);
        return;
    }
    case ICCode::kAbortEventReads:
        if (notifyQueue) {
            while (RequestPtr pending = notifyQueue->retrieveNext()) {
                pending->complete(NtStatus::kRequestAborted);
            }
        }
        // Zero stops storing for later until a new limit is set. Reads that are waiting when an
        // event arrives are still served.
        limit = 0;
        freeEvents();
        request->complete(NtStatus::kSuccess);
        return;
    case ICCode::kReadNextEvent: {
        if (!active) {
            request->complete(NtStatus::kInvalidDeviceState);
            return;
        }
        if (head != nullptr) {
            ICEvent* event = head;
            if (!completeRequest(request, *event)) {
                return; // too small: the event stays at the head for the next read
            }
            head = event->next;
            if (head != nullptr) {
                head->previous = nullptr;
            } else {
                tail = nullptr;
            }
            --count;
            ICEvent::free(event);
            return;
        }
        // forwardFailure, when it holds an error, takes the place of the forwarding result.
        NTSTATUS status = forwardFailure;
        if (ntSuccess(status)) {
            status = notifyQueue ? notifyQueue->forward(request) : NtStatus::kInvalidDeviceRequest;
        }
        if (!ntSuccess(status)) {
            if (status != NtStatus::kInvalidDeviceRequest) {
                driverPrint("ICFileContext::ioDeviceControl: WdfRequestForwardToIoQueue() failed with 0x%08X!\n",
                            status);
            }
            // Completed here only on failure. After a successful forward the queue owns the read,
            // which may even be complete already.
            request->complete(status);
        }
        return;
    }
    default:
        request->complete(NtStatus::kInvalidDeviceRequest);
        return;
    }
}

// Completes the request on every path. The result tells whether the event counts as taken, so the
// caller knows whether to drop or keep it.
bool ICFileContext::completeRequest(const RequestPtr& request, const ICEvent& event) {
    std::span<uint8_t> output;
    const NTSTATUS status = request->retrieveOutputBuffer(0, output);
    if (!ntSuccess(status)) {
        request->complete(status);
        return false;
    }
    // A read without an output buffer succeeds with 0 bytes and still uses up the event.
    if (output.empty()) {
        request->completeWithInformation(NtStatus::kSuccess, 0);
        return true;
    }
    std::span<const uint8_t> payloadBytes = event.payloadBytes();
    // payloadBytes() is empty for such an event, so the record goes out with its header and a
    // length of 0.
    if (event.storage != 'P' && event.storage != 'E') {
        driverPrint("ICFileContext::completeRequest: invalid event data!\n");
    }
    const uint16_t length = uint16_t(payloadBytes.size());
    // The record is all or nothing: a buffer that cannot hold header and payload together gets no
    // partial data.
    if (output.size() < ICEventRecord::kHeaderSize + size_t(length)) {
        request->complete(NtStatus::kBufferTooSmall);
        return false;
    }
    storeLE64(&output[ICEventRecord::kValueOffset], event.value);
    output[ICEventRecord::kKindOffset] = event.kind;
    output[ICEventRecord::kZeroOffset] = 0;
    storeLE16(&output[ICEventRecord::kLengthOffset], length);
    if (length > 0) {
        std::memcpy(&output[ICEventRecord::kHeaderSize], payloadBytes.data(), length);
    }
    request->completeWithInformation(NtStatus::kSuccess, ICEventRecord::kHeaderSize + size_t(length));
    return true;
}

void ICFileContext::deliverEvent(const ICEvent& event) {
    // Waiting reads are looked at only when the FIFO is empty; otherwise the new event would
    // overtake older ones.
    if (head == nullptr && notifyQueue) {
        RequestPtr pending = notifyQueue->retrieveNext();
        if (pending) {
            // Every read waiting on the handle gets the same event; when none could take it (too small), it waits
            // at the head of the FIFO for the next read.
            bool taken = false;
            do {
                // The call stands left of || on purpose: the other way round, once one read had
                // taken the event the rest would be skipped and never completed.
                taken = completeRequest(pending, event) || taken;
                pending = notifyQueue->retrieveNext();
            } while (pending);
            if (!taken) {
                // Goes past the limit check, so this event is kept even when the limit is 0.
                keepEvent(event);
            }
            return;
        }
    }
    queueEvent(event);
}

void ICFileContext::queueEvent(const ICEvent& event) {
    // A full FIFO drops the newest event and keeps the older ones. The limit is 0 after opening,
    // so nothing is stored here until the client sets one.
    if (count >= limit) {
        return;
    }
    keepEvent(event);
}

void ICFileContext::keepEvent(const ICEvent& event) {
    // A copy is needed because the event may borrow its payload from the broadcaster. If memory
    // runs out the event is lost for this handle.
    ICEvent* copy = event.clone();
    if (copy == nullptr) {
        return;
    }
    copy->previous = tail;
    if (tail != nullptr) {
        tail->next = copy;
    } else {
        head = copy;
    }
    tail = copy;
    ++count;
}

ICDevice::~ICDevice() = default;

NTSTATUS ICDevice::init(DeviceInit* deviceInit) {
    const NTSTATUS status = Device::init(deviceInit);
    if (!ntSuccess(status)) {
        return status;
    }
    // Creates nothing: m_listLock is a member, and this only passes on the status injected for the
    // call.
    const NTSTATUS lock = deviceInit->injected(FrameworkCall::SpinLockCreate);
    if (!ntSuccess(lock)) {
        driverPrint("ICDevice::init: WdfSpinLockCreate() failed with status %X (%s)!\n", lock, statusName(lock));
    }
    return lock;
}

void ICDevice::fileObjectAttributes(ObjectAttributes& attributes) {
    attributes.contextTypeName = "ICFileContext";
    attributes.contextSize = 56;
    // FileObject's constructor calls this, so every handle has its own context before onFileCreate
    // runs.
    attributes.createContext = [] { return std::make_shared<ICFileContext>(); };
}

void ICDevice::ioDeviceControl(IoQueue& queue, const RequestPtr& request, size_t outputLength, size_t inputLength,
                               uint32_t code) {
    if (code != ICCode::kSetEventFifoLimit && code != ICCode::kAbortEventReads && code != ICCode::kReadNextEvent) {
        Device::ioDeviceControl(queue, request, outputLength, inputLength, code);
        return;
    }
    FileObject* fileObject = request->fileObject();
    ICFileContext* context = fileObject != nullptr ? fileObject->context<ICFileContext>() : nullptr;
    if (context == nullptr) {
        request->complete(NtStatus::kInvalidParameter);
        return;
    }
    // Held while the context completes requests, so their completions run under it too.
    std::lock_guard lock(m_listLock);
    context->ioDeviceControl(request, code);
}

void ICDevice::onFileCreate(FrameworkDevice&, const RequestPtr& request, FileObject& fileObject) {
    if (!fileObject.fileName().empty()) {
        request->complete(NtStatus::kInvalidDeviceRequest);
        return;
    }
    ICFileContext* context = fileObject.context<ICFileContext>();
    if (context == nullptr) {
        request->complete(NtStatus::kInvalidParameter);
        return;
    }
    context->next = nullptr;
    context->previous = nullptr;
    context->freeEvents();
    context->active = true;
    context->limit = 0;
    // The queue is made before the context joins the list, so a broadcast never meets a half-built
    // handle, and a failure leaves nothing to unlink.
    const NTSTATUS status = context->init(&fileObject);
    if (!ntSuccess(status)) {
        context->active = false;
        request->complete(status);
        return;
    }
    {
        std::lock_guard lock(m_listLock);
        context->previous = m_tail;
        if (m_tail != nullptr) {
            m_tail->next = context;
        } else {
            m_head = context;
        }
        m_tail = context;
    }
    request->complete(NtStatus::kSuccess);
}

void ICDevice::onFileCleanup(FileObject& fileObject) {
    ICFileContext* context = fileObject.context<ICFileContext>();
    if (context == nullptr) {
        return;
    }
    std::unique_ptr<IoQueue> queue;
    {
        std::lock_guard lock(m_listLock);
        context->freeEvents();
        // A context with no predecessor that is not the head is in no list, as after a failed
        // create or forgetOpenHandles(), and the ends must stay untouched. In A-B-C, removing B
        // joins A and C; removing A makes B the head.
        const bool linked = context->previous != nullptr || m_head == context;
        if (linked) {
            (context->previous != nullptr ? context->previous->next : m_head) = context->next;
            (context->next != nullptr ? context->next->previous : m_tail) = context->previous;
        }
        context->next = nullptr;
        context->previous = nullptr;
        // Moved out so that it is destroyed after the lock is released: its end completes the
        // waiting reads, and their completions may call back into the device.
        queue = std::move(context->notifyQueue);
        context->active = false;
    }
    queue.reset(); // the handle's pending reads end with it (cancelled)
}

void ICDevice::onFileClose(FileObject& fileObject) {
    if (ICFileContext* context = fileObject.context<ICFileContext>()) {
        std::lock_guard lock(m_listLock);
        // Does nothing when cleanup has already taken the queue.
        context->notifyQueue.reset();
        context->active = false;
    }
}

NTSTATUS ICDevice::selfManagedIoSuspend() {
    {
        std::lock_guard lock(m_listLock);
        for (ICFileContext* context = m_head; context != nullptr; context = context->next) {
            // Stored events are discarded and new reads refused until restart, but reads already
            // waiting stay in their queue. The limit is kept as well.
            context->active = false;
            context->freeEvents();
        }
    }
    return Device::selfManagedIoSuspend();
}

NTSTATUS ICDevice::selfManagedIoRestart() {
    std::lock_guard lock(m_listLock);
    for (ICFileContext* context = m_head; context != nullptr; context = context->next) {
        context->active = true;
    }
    return NtStatus::kSuccess;
}

void ICDevice::broadcastEvent(const ICEvent& event) {
    // The lock is held for the whole walk, so no handle can leave the list midway. The event only
    // has to live for this call, since handles store copies.
    std::lock_guard lock(m_listLock);
    for (ICFileContext* context = m_head; context != nullptr; context = context->next) {
        context->deliverEvent(event);
    }
}

size_t ICDevice::openHandleCount() {
    std::lock_guard lock(m_listLock);
    size_t count = 0;
    for (ICFileContext* context = m_head; context != nullptr; context = context->next) {
        ++count;
    }
    return count;
}

size_t ICDevice::pendingReadCount() {
    std::lock_guard lock(m_listLock);
    size_t count = 0;
    for (ICFileContext* context = m_head; context != nullptr; context = context->next) {
        count += context->notifyQueue ? context->notifyQueue->heldCount() : 0;
    }
    return count;
}

void ICDevice::forgetOpenHandles() {
    std::lock_guard lock(m_listLock);
    for (ICFileContext* context = m_head; context != nullptr;) {
        // Read before the links are cleared, or the walk would stop after the first context.
        // Contexts are only unlinked, not freed, as their file objects still hold them.
        ICFileContext* next = context->next;
        context->next = nullptr;
        context->previous = nullptr;
        context = next;
    }
    m_head = nullptr;
    m_tail = nullptr;
}

} // namespace OV::Drivers
