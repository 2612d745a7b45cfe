#pragma once

// The user-mode event interface: every open handle has its own FIFO of driver events and a queue of pending
// reads; events are broadcast to every handle in the order the handles were opened. One lock guards the handle
// list, every context in it and every FIFO.

#include "OV/Drivers/Device.h"
#include "OV/Drivers/Pool.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

namespace OV::Drivers {

// The I/O-control codes of the event interface.
namespace ICCode {
inline constexpr uint32_t kSetEventFifoLimit = 0x80892008;
inline constexpr uint32_t kAbortEventReads = 0x80892010;
inline constexpr uint32_t kReadNextEvent = 0x80892048;
} // namespace ICCode

// Event as delivered to user mode: 12-byte header, then the payload.
struct ICEventRecord {
    static constexpr size_t kValueOffset = 0;
    static constexpr size_t kKindOffset = 8;
    static constexpr size_t kZeroOffset = 9;
    static constexpr size_t kLengthOffset = 10;
    static constexpr size_t kHeaderSize = 12;
};

// A driver event. An event built by a producer holds its payload by pointer ('P'); every queued copy holds it
// inline behind the record ('E').
struct ICEvent {
    ICEvent* next = nullptr;
    ICEvent* previous = nullptr;
    uint64_t value = 0;
    uint16_t length = 0;
    char storage = 'P';
    uint8_t kind = 0;
    union {
        const uint8_t* pointer;
        uint8_t bytes[8];
    } payload{};

    ICEvent() = default;
    ICEvent(uint8_t eventKind, uint64_t eventValue, std::span<const uint8_t> data);

    // The payload bytes; empty for an unknown storage kind.
    std::span<const uint8_t> payloadBytes() const;
    // A copy with the payload inline, from the driver pool (40 bytes, or 32 + length for payloads of 9 bytes or
    // more); null (and a message) when out of memory.
    ICEvent* clone() const;
    static void free(ICEvent* event);
};
static_assert(offsetof(ICEvent, payload) == 32, "the inline payload starts 32 bytes into the record");

class ICFileContext {
public:
    ICFileContext() = default;
    ~ICFileContext();
    ICFileContext(const ICFileContext&) = delete;
    ICFileContext& operator=(const ICFileContext&) = delete;

    // Creates the notify queue.
    NTSTATUS init(FileObject* fileObject);
    // The handle's codes; called with the list lock held.
    void ioDeviceControl(const RequestPtr& request, uint32_t code);
    // Completes the read with the event. False when the read's buffer is too small for it (the read then fails
    // with STATUS_BUFFER_TOO_SMALL and the event is not consumed).
    bool completeRequest(const RequestPtr& request, const ICEvent& event);
    void deliverEvent(const ICEvent& event);
    void queueEvent(const ICEvent& event);
    // Queues a copy whatever the limit: an event a too-small read could not take stays for the next read.
    void keepEvent(const ICEvent& event);
    void freeEvents();

    // Fields, in the order of the record.
    ICFileContext* next = nullptr;
    ICFileContext* previous = nullptr;
    std::unique_ptr<IoQueue> notifyQueue;
    ICEvent* head = nullptr;
    ICEvent* tail = nullptr;
    uint32_t count = 0;
    bool active = false;
    uint32_t limit = 0;

    // Test hook: forwarding to the notify queue fails with this status.
    NTSTATUS forwardFailure = NtStatus::kSuccess;
};

class ICDevice : public Device {
public:
    ICDevice() = default;
    ~ICDevice() override;

    NTSTATUS init(DeviceInit* deviceInit) override;
    void fileObjectAttributes(ObjectAttributes& attributes) override;
    void ioDeviceControl(IoQueue& queue, const RequestPtr& request, size_t outputLength, size_t inputLength,
                         uint32_t code) override;
    void onFileCreate(FrameworkDevice& device, const RequestPtr& request, FileObject& fileObject) override;
    void onFileCleanup(FileObject& fileObject) override;
    void onFileClose(FileObject& fileObject) override;
    NTSTATUS selfManagedIoSuspend() override;
    NTSTATUS selfManagedIoRestart() override;

    // Hands the event to every open handle, the first opened first.
    void broadcastEvent(const ICEvent& event);
    size_t openHandleCount();
    // Reads waiting in the handles' notify queues.
    size_t pendingReadCount();

protected:
    // Forgets the open handles (release hardware); their contexts stay with their file objects.
    void forgetOpenHandles();

private:
    std::mutex m_listLock;
    ICFileContext* m_head = nullptr;
    ICFileContext* m_tail = nullptr;
};

} // namespace OV::Drivers
