#pragma once

// Handles a client passes to a driver with a request (event handles as eventfds, a shared buffer as a memfd): an
// owned descriptor, an event the driver signals, and a shared mapping whose size is checked before it is mapped.

#include <cstdint>
#include <span>

namespace OV::Platform {

// One owned file descriptor, closed with the object.
class OwnedDescriptor {
public:
    OwnedDescriptor() = default;
    explicit OwnedDescriptor(int fd) : m_fd(fd) {}
    ~OwnedDescriptor();
    OwnedDescriptor(OwnedDescriptor&& other) noexcept : m_fd(other.release()) {}
    OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept;
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;

    // A duplicate of fd (close-on-exec); an invalid object when fd is not open.
    static OwnedDescriptor duplicate(int fd);

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    int release();

private:
    int m_fd = -1;
};

// An event the driver signals: a reference to a client's eventfd.
class SignalEvent {
public:
    SignalEvent() = default;
    // A reference to fd when it is an eventfd; false (nothing referenced) otherwise.
    bool reference(int fd);
    bool isValid() const { return m_fd.isValid(); }
    // Sets the event (adds 1 to its counter); never blocks.
    void signal() const;
    void release() { m_fd = OwnedDescriptor(); }

private:
    OwnedDescriptor m_fd;
};

// A client's shared buffer, mapped for reading and writing. The descriptor must be a memfd of at least size bytes,
// sealed against shrinking (F_SEAL_SHRINK), so that no page of the mapping can go away while the driver uses it.
class SharedMapping {
public:
    enum class Result { Mapped, NotAFile, TooSmall, NotSealed, Failed };

    SharedMapping() = default;
    ~SharedMapping();
    SharedMapping(const SharedMapping&) = delete;
    SharedMapping& operator=(const SharedMapping&) = delete;

    Result map(int fd, uint64_t size);
    void unmap();
    bool isMapped() const { return m_data != nullptr; }
    std::span<uint8_t> bytes() const { return {static_cast<uint8_t*>(m_data), size_t(m_size)}; }

private:
    void* m_data = nullptr;
    uint64_t m_size = 0;
};

// A memfd of size bytes, sealed against shrinking (tests and clients); invalid on failure.
OwnedDescriptor createSharedMemory(const char* name, uint64_t size);
// An eventfd (tests and clients); invalid on failure.
OwnedDescriptor createEventDescriptor();
// Takes the count of an eventfd without waiting; 0 when it was not set.
uint64_t takeEventCount(int fd);

} // namespace OV::Platform
