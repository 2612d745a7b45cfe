#include "OV/GP/MemoryMappedStorage.h"

#include "mmap/MappedFile.h"

#include <cstring>

namespace OV::GP {

MemoryMappedStorage::MemoryMappedStorage() : file_(std::make_unique<Platform::MappedFile>()) {}

MemoryMappedStorage::~MemoryMappedStorage() {
    close();
}

bool MemoryMappedStorage::open(const std::filesystem::path& path, std::int32_t mode, std::uint64_t offset,
                               std::uint64_t length) {
    close();
    if (mode != kStorageRead && mode != kStorageUpdate) {
        return false;
    }
    if (!file_->open(path, mode == kStorageUpdate, offset, length)) {
        setState(kStorageError);
        return false;
    }
    position_ = 0;
    setOpenMode(mode);
    setState(kStorageOk);
    return true;
}

void MemoryMappedStorage::close() {
    file_->close();
    position_ = 0;
    setOpenMode(0);
    setState(kStorageClosed);
}

bool MemoryMappedStorage::flush() {
    return file_->flush();
}

bool MemoryMappedStorage::isOpen() const {
    return file_->isOpen();
}

bool MemoryMappedStorage::isWritable() const {
    return file_->isWritable();
}

std::uint64_t MemoryMappedStorage::size() const {
    return file_->size();
}

std::size_t MemoryMappedStorage::read(void* destination, std::size_t count) {
    if (!canTransfer()) {
        return 0;
    }
    if (!file_->isOpen()) {
        setState(kStorageError);
        return 0;
    }
    const std::uint64_t remaining = file_->size() - position_;
    if (count <= remaining) {
        if (count > 0) {
            std::memcpy(destination, file_->data() + position_, count);
        }
        position_ += count;
        if (position_ == file_->size()) {
            setState(kStorageAtEnd);
        }
        return count;
    }
    std::memcpy(destination, file_->data() + position_, remaining);
    position_ += remaining;
    setState(kStorageError);
    return static_cast<std::size_t>(remaining);
}

std::size_t MemoryMappedStorage::write(const void* source, std::size_t count) {
    if (!canTransfer()) {
        return 0;
    }
    if (!file_->isOpen() || !file_->isWritable()) {
        setState(kStorageError);
        return 0;
    }
    const std::uint64_t remaining = file_->size() - position_;
    if (count <= remaining) {
        if (count > 0) {
            std::memcpy(file_->data() + position_, source, count);
        }
        position_ += count;
        if (position_ == file_->size()) {
            setState(kStorageAtEnd);
        }
        return count;
    }
    std::memcpy(file_->data() + position_, source, remaining);
    position_ += remaining;
    setState(kStorageError);
    return 0;
}

std::int64_t MemoryMappedStorage::position() {
    return file_->isOpen() ? static_cast<std::int64_t>(position_) : -1;
}

void MemoryMappedStorage::seek(std::int64_t offset, int origin) {
    if (state() == kStorageClosed || (origin == kSeekFromCurrent && !canTransfer())) {
        return;
    }
    if (!file_->isOpen()) {
        setState(kStorageError);
        return;
    }
    const auto size = static_cast<std::int64_t>(file_->size());
    std::int64_t target = 0;
    bool overflow = false;
    switch (origin) {
    case kSeekFromStart:
        target = offset;
        break;
    case kSeekFromCurrent:
        overflow = __builtin_add_overflow(static_cast<std::int64_t>(position_), offset, &target);
        break;
    case kSeekFromEnd:
        overflow = __builtin_sub_overflow(size, offset, &target);
        break;
    default:
        return;
    }
    if (overflow || target < 0 || target >= size) {
        setState(kStorageError);
        return;
    }
    position_ = static_cast<std::uint64_t>(target);
    setState(kStorageOk);
}

std::int64_t MemoryMappedStorage::bytesRemaining() {
    return file_->isOpen() ? static_cast<std::int64_t>(file_->size() - position_) : -1;
}

} // namespace OV::GP
