#pragma once

// A storage is a byte container with a position: a file, a block of memory, a mapped view of a file or a resource
// compiled into the program. Every kind sits behind IStorage and carries one state value; callers check the state
// instead of catching errors.

#include <cstddef>
#include <cstdint>

namespace OV::GP {

// Storage state.
enum StorageState : std::int32_t {
    kStorageClosed = 0, // nothing is open
    kStorageOk = 1,
    kStorageAtEnd = 2, // the last read or write ended exactly at the end of the data
    kStorageError = 3, // a read, write, seek or open failed
};

// Open modes (0 while closed).
enum StorageMode : std::int32_t {
    kStorageRead = 1,
    kStorageWrite = 2,
    kStorageUpdate = 3,
};

// Seek origins.
enum SeekOrigin : int {
    kSeekFromStart = 0,
    kSeekFromCurrent = 1,
    kSeekFromEnd = 2,
};

class IStorage {
public:
    IStorage() = default;
    virtual ~IStorage();
    IStorage(const IStorage&) = delete;
    IStorage& operator=(const IStorage&) = delete;

    // True unless the state is closed.
    virtual bool isOpen() const;
    // Reads and writes happen only in the ok and at-end states; otherwise they answer 0 and change nothing.
    virtual std::size_t read(void* destination, std::size_t count) = 0;
    virtual std::size_t write(const void* source, std::size_t count) = 0;
    // The position, or -1 when nothing is open.
    virtual std::int64_t position() = 0;
    // Moves the position; origin is a SeekOrigin. A seek from the current position is ignored unless the state is
    // ok or at end; a closed storage ignores every seek.
    virtual void seek(std::int64_t offset, int origin) = 0;
    // The bytes between the position and the end of the data, or -1 when the storage cannot tell.
    virtual std::int64_t bytesRemaining();

    std::int32_t state() const { return m_state; }
    std::int32_t openMode() const { return m_openMode; }
    // Puts an open storage into the error state, for readers that find the data inconsistent.
    void markError();

protected:
    bool canTransfer() const { return m_state == kStorageOk || m_state == kStorageAtEnd; }
    void setState(std::int32_t state) { m_state = state; }
    void setOpenMode(std::int32_t mode) { m_openMode = mode; }

private:
    std::int32_t m_openMode = 0;
    std::int32_t m_state = kStorageClosed;
};

} // namespace OV::GP
