/*
 * Reads and writes a memory-mapped file as a stream with a current position. A successful open
 * maps the requested range, and read, write and seek then move m_position and report the outcome
 * through the state: ok, at end or error. The size is that of the mapping, and a write does not
 * extend it.
 */
#include "OV/GP/MemoryMappedStorage.h"

#include "platform/mmap/MappedFile.h"

#include <cstring>

namespace OV::GP {

MemoryMappedStorage::MemoryMappedStorage() : m_file(std::make_unique<Platform::MappedFile>()) {}

MemoryMappedStorage::~MemoryMappedStorage() {
    close();
}

bool MemoryMappedStorage::open(const std::filesystem::path& path, std::int32_t mode, std::uint64_t offset,
                               std::uint64_t length) {
    // The former mapping goes first, whatever follows. A refused mode then leaves the storage
    // closed, and a failed mapping leaves it in the error state.
    close();
    if (mode != kStorageRead && mode != kStorageUpdate) {
        return false;
    }
    if (!m_file->open(path, mode == kStorageUpdate, offset, length)) {
        setState(kStorageError);
        return false;
    }
    m_position = 0;
    setOpenMode(mode);
    setState(kStorageOk);
    return true;
}

void MemoryMappedStorage::close() {
    m_file->close();
    m_position = 0;
    setOpenMode(0);
    setState(kStorageClosed);
}

bool MemoryMappedStorage::flush() {
    return m_file->flush().has_value();
}

bool MemoryMappedStorage::isOpen() const {
    return m_file->isOpen();
}

bool MemoryMappedStorage::isWritable() const {
    return m_file->isWritable();
}

std::uint64_t MemoryMappedStorage::size() const {
    return m_file->size();
}

std::size_t MemoryMappedStorage::read(void* destination, std::size_t count) {
    if (!canTransfer()) {
        return 0;
    }
    if (!m_file->isOpen()) {
        setState(kStorageError);
        return 0;
    }
    // open, read, write and seek keep m_position within the size, so this subtraction does not
    // wrap.
    const std::uint64_t remaining = m_file->size() - m_position;
    if (count <= remaining) {
        if (count > 0) {
            std::memcpy(destination, m_file->data() + m_position, count);
        }
        m_position += count;
        // Reaching the end exactly is a success: with 10 bytes left, asking for 10 returns 10 and
        // sets the at-end state, while asking for 11 copies 10 and sets the error state.
        if (m_position == m_file->size()) {
            setState(kStorageAtEnd);
        }
        return count;
    }
    std::memcpy(destination, m_file->data() + m_position, remaining);
    m_position += remaining;
    setState(kStorageError);
    return static_cast<std::size_t>(remaining);
}

std::size_t MemoryMappedStorage::write(const void* source, std::size_t count) {
    if (!canTransfer()) {
        return 0;
    }
    if (!m_file->isOpen() || !m_file->isWritable()) {
        setState(kStorageError);
        return 0;
    }
    const std::uint64_t remaining = m_file->size() - m_position;
    if (count <= remaining) {
        if (count > 0) {
            std::memcpy(m_file->data() + m_position, source, count);
        }
        m_position += count;
        if (m_position == m_file->size()) {
            setState(kStorageAtEnd);
        }
        return count;
    }
    std::memcpy(m_file->data() + m_position, source, remaining);
    m_position += remaining;
    setState(kStorageError);
    return 0;
}

std::int64_t MemoryMappedStorage::position() {
    return m_file->isOpen() ? static_cast<std::int64_t>(m_position) : -1;
}

void MemoryMappedStorage::seek(std::int64_t offset, int origin) {
    // A seek from the start or the end is accepted in the error state too, and clears it on
    // success. One from the current position needs canTransfer.
    if (state() == kStorageClosed || (origin == kSeekFromCurrent && !canTransfer())) {
        return;
    }
    if (!m_file->isOpen()) {
        setState(kStorageError);
        return;
    }
    const auto size = static_cast<std::int64_t>(m_file->size());
    std::int64_t target = 0;
    bool overflow = false;
    switch (origin) {
    case kSeekFromStart:
        target = offset;
        break;
    case kSeekFromCurrent:
        overflow = __builtin_add_overflow(static_cast<std::int64_t>(m_position), offset, &target);
        break;
    case kSeekFromEnd:
        // The offset counts backwards from the end: size 100 and offset 10 give position 90.
        overflow = __builtin_sub_overflow(size, offset, &target);
        break;
    default:
        return;
    }
    // A refused target leaves m_position as it was. The size itself is out of range here, so an
    // empty mapping has no valid target.
    if (overflow || target < 0 || target >= size) {
        setState(kStorageError);
        return;
    }
    m_position = static_cast<std::uint64_t>(target);
    setState(kStorageOk);
}

std::int64_t MemoryMappedStorage::bytesRemaining() {
    return m_file->isOpen() ? static_cast<std::int64_t>(m_file->size() - m_position) : -1;
}

} // namespace OV::GP
