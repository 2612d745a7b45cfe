#include "OV/GP/MemoryStorage.h"

#include <cstring>
#include <limits>
#include <new>

namespace OV::GP {

bool MemoryStorage::open(const void* data, std::uint64_t size) {
    if (data == nullptr) {
        return false;
    }
    close();
    data_ = static_cast<const std::uint8_t*>(data);
    size_ = size;
    setOpenMode(kStorageRead);
    setState(kStorageOk);
    return true;
}

bool MemoryStorage::open(std::int32_t mode, std::uint64_t size, float growthFactor) {
    close();
    try {
        owned_ = std::make_unique<std::uint8_t[]>(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    ownsBuffer_ = true;
    data_ = owned_.get();
    size_ = size;
    growthBlock_ = 0;
    growthFactor_ = growthFactor;
    setOpenMode(mode);
    setState(kStorageOk);
    return true;
}

void MemoryStorage::close() {
    owned_.reset();
    ownsBuffer_ = false;
    data_ = nullptr;
    size_ = 0;
    position_ = 0;
    growthFactor_ = 0.0f;
    setOpenMode(0);
    setState(kStorageClosed);
}

std::size_t MemoryStorage::read(void* destination, std::size_t count) {
    if (!canTransfer()) {
        return 0;
    }
    std::uint64_t copied = count;
    const std::uint64_t remaining = size_ - position_;
    if (copied > remaining) {
        setState(kStorageError);
        copied = remaining;
    }
    if (copied > 0) {
        std::memcpy(destination, data_ + position_, copied);
    }
    position_ += copied;
    if (position_ == size_ && state() != kStorageError) {
        setState(kStorageAtEnd);
    }
    return static_cast<std::size_t>(copied);
}

std::size_t MemoryStorage::write(const void* source, std::size_t count) {
    if (!canTransfer()) {
        return 0;
    }
    // Bytes the storage does not own are constant data (a resource): never written.
    if (!ownsBuffer_) {
        setState(kStorageError);
        return 0;
    }
    std::uint64_t copied = count;
    const bool overflows = copied > std::numeric_limits<std::uint64_t>::max() - position_;
    if (overflows || position_ + copied > size_) {
        if (overflows || !grow(position_ + copied)) {
            setState(kStorageError);
            copied = size_ - position_;
        }
    }
    if (copied > 0) {
        std::memcpy(owned_.get() + position_, source, copied);
    }
    position_ += copied;
    if (position_ == size_ && state() != kStorageClosed && state() != kStorageError) {
        setState(kStorageAtEnd);
    }
    return static_cast<std::size_t>(copied);
}

bool MemoryStorage::grow(std::uint64_t needed) {
    if (!ownsBuffer_ || fixedSize_) {
        return false;
    }
    std::uint64_t newSize = size_;
    if (growthBlock_ > 0) {
        const std::uint64_t blocks = needed / growthBlock_ + (needed % growthBlock_ != 0 ? 1 : 0);
        if (blocks > std::numeric_limits<std::uint64_t>::max() / growthBlock_) {
            return false;
        }
        newSize = blocks * growthBlock_;
    } else if (growthFactor_ > 0.0f) {
        // Each step is the size times the factor, truncated to 32 bits.
        constexpr std::uint64_t kMaxStep = std::numeric_limits<std::uint32_t>::max();
        while (newSize < needed) {
            const double exactStep = static_cast<double>(newSize) * growthFactor_;
            // A buffer of size 0, or a factor too small to add a whole byte, would never get there: grow to what is
            // needed instead.
            if (exactStep < 1.0) {
                newSize = needed;
                break;
            }
            const std::uint64_t step =
                exactStep < static_cast<double>(kMaxStep) ? static_cast<std::uint64_t>(exactStep) : kMaxStep;
            // Once the step is at its cap it stays there: take all remaining steps at once.
            const std::uint64_t steps = step == kMaxStep ? (needed - newSize + step - 1) / step : 1;
            if (steps > (std::numeric_limits<std::uint64_t>::max() - newSize) / step) {
                return false;
            }
            newSize += steps * step;
        }
    } else {
        return false;
    }

    std::unique_ptr<std::uint8_t[]> buffer;
    try {
        buffer = std::make_unique<std::uint8_t[]>(newSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (position_ > 0) {
        std::memcpy(buffer.get(), owned_.get(), position_);
    }
    owned_ = std::move(buffer);
    data_ = owned_.get();
    size_ = newSize;
    setState(kStorageOk);
    return true;
}

std::int64_t MemoryStorage::position() {
    return isOpen() ? static_cast<std::int64_t>(position_) : -1;
}

void MemoryStorage::seek(std::int64_t offset, int origin) {
    if (state() == kStorageClosed || (origin == kSeekFromCurrent && !canTransfer())) {
        return;
    }
    std::int64_t target = static_cast<std::int64_t>(position_);
    bool overflow = false;
    switch (origin) {
    case kSeekFromStart:
        target = offset;
        break;
    case kSeekFromCurrent:
        overflow = __builtin_add_overflow(static_cast<std::int64_t>(position_), offset, &target);
        break;
    case kSeekFromEnd:
        overflow = __builtin_add_overflow(static_cast<std::int64_t>(size_), offset, &target);
        break;
    default:
        break;
    }
    if (overflow || target < 0 || static_cast<std::uint64_t>(target) > size_) {
        setState(kStorageError);
        return;
    }
    position_ = static_cast<std::uint64_t>(target);
    setState(position_ == size_ ? kStorageAtEnd : kStorageOk);
}

std::int64_t MemoryStorage::bytesRemaining() {
    return isOpen() ? static_cast<std::int64_t>(size_ - position_) : -1;
}

} // namespace OV::GP
