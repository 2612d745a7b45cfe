/*
 * Gives stream access to bytes in memory, in two forms. One open wraps bytes that belong to the
 * caller, which can be read but not written; the other allocates a buffer that write may enlarge
 * through grow. Reads go through m_data in both forms, while writes go to m_owned. m_position
 * stays between 0 and m_size, and the sums of remaining bytes rely on that.
 */
#include "OV/GP/MemoryStorage.h"

#include <cstring>
#include <limits>
#include <new>

namespace OV::GP {

bool MemoryStorage::open(const void* data, std::uint64_t size) {
    // Null is refused before close, so the storage keeps what it had open.
    if (data == nullptr) {
        return false;
    }
    close();
    // The bytes are not copied: they must stay valid for as long as the storage reads them.
    m_data = static_cast<const std::uint8_t*>(data);
    m_size = size;
    setOpenMode(kStorageRead);
    setState(kStorageOk);
    return true;
}

bool MemoryStorage::open(std::int32_t mode, std::uint64_t size, float growthFactor) {
    close();
    try {
        // make_unique zeroes the buffer, so bytes not yet written read as 0. If it fails, the
        // storage stays closed.
        m_owned = std::make_unique<std::uint8_t[]>(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_ownsBuffer = true;
    m_data = m_owned.get();
    m_size = size;
    // With a block size of 0, grow goes by the factor, and a factor of 0 or less means that the
    // buffer cannot grow.
    m_growthBlock = 0;
    m_growthFactor = growthFactor;
    setOpenMode(mode);
    setState(kStorageOk);
    return true;
}

void MemoryStorage::close() {
    m_owned.reset();
    m_ownsBuffer = false;
    m_data = nullptr;
    m_size = 0;
    m_position = 0;
    m_growthFactor = 0.0f;
    setOpenMode(0);
    setState(kStorageClosed);
}

std::size_t MemoryStorage::read(void* destination, std::size_t count) {
    if (!canTransfer()) {
        return 0;
    }
    std::uint64_t copied = count;
    const std::uint64_t remaining = m_size - m_position;
    if (copied > remaining) {
        // The bytes that are left are still delivered. The error state also keeps the check below
        // from reporting a plain end.
        setState(kStorageError);
        copied = remaining;
    }
    if (copied > 0) {
        std::memcpy(destination, m_data + m_position, copied);
    }
    m_position += copied;
    if (m_position == m_size && state() != kStorageError) {
        setState(kStorageAtEnd);
    }
    return static_cast<std::size_t>(copied);
}

std::size_t MemoryStorage::write(const void* source, std::size_t count) {
    if (!canTransfer()) {
        return 0;
    }
    // Bytes the storage does not own are constant data (a resource): never written.
    if (!m_ownsBuffer) {
        setState(kStorageError);
        return 0;
    }
    std::uint64_t copied = count;
    // Tested first, so that m_position + copied is used only when it does not wrap.
    const bool overflows = copied > std::numeric_limits<std::uint64_t>::max() - m_position;
    if (overflows || m_position + copied > m_size) {
        if (overflows || !grow(m_position + copied)) {
            setState(kStorageError);
            // Without growth the write is cut to the room left: 20 bytes at position 90 of 100
            // store 10 and set the error state.
            copied = m_size - m_position;
        }
    }
    if (copied > 0) {
        std::memcpy(m_owned.get() + m_position, source, copied);
    }
    m_position += copied;
    if (m_position == m_size && state() != kStorageClosed && state() != kStorageError) {
        setState(kStorageAtEnd);
    }
    return static_cast<std::size_t>(copied);
}

bool MemoryStorage::grow(std::uint64_t needed) {
    if (!m_ownsBuffer || m_fixedSize) {
        return false;
    }
    std::uint64_t newSize = m_size;
    if (m_growthBlock > 0) {
        // Rounds up to whole blocks: 1000 bytes in blocks of 256 need 4 blocks, so 1024 bytes. The
        // remainder is tested apart because adding to needed first could wrap.
        const std::uint64_t blocks = needed / m_growthBlock + (needed % m_growthBlock != 0 ? 1 : 0);
        if (blocks > std::numeric_limits<std::uint64_t>::max() / m_growthBlock) {
            return false;
        }
        newSize = blocks * m_growthBlock;
    } else if (m_growthFactor > 0.0f) {
        // Each step is the size times the factor, truncated to 32 bits.
        constexpr std::uint64_t kMaxStep = std::numeric_limits<std::uint32_t>::max();
        // The steps compound: size 100, factor 0.5 and 180 needed go to 150, then by 75 to 225.
        while (newSize < needed) {
            const double exactStep = static_cast<double>(newSize) * m_growthFactor;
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
    // Only the bytes before the position are carried over. The write that asked for room runs past
    // the old end, so it overwrites the rest.
    if (m_position > 0) {
        std::memcpy(buffer.get(), m_owned.get(), m_position);
    }
    m_owned = std::move(buffer);
    // m_data must follow the new buffer, or reads would use the released one.
    m_data = m_owned.get();
    m_size = newSize;
    setState(kStorageOk);
    return true;
}

std::int64_t MemoryStorage::position() {
    return isOpen() ? static_cast<std::int64_t>(m_position) : -1;
}

void MemoryStorage::seek(std::int64_t offset, int origin) {
    if (state() == kStorageClosed || (origin == kSeekFromCurrent && !canTransfer())) {
        return;
    }
    std::int64_t target = static_cast<std::int64_t>(m_position);
    bool overflow = false;
    switch (origin) {
    case kSeekFromStart:
        target = offset;
        break;
    case kSeekFromCurrent:
        overflow = __builtin_add_overflow(static_cast<std::int64_t>(m_position), offset, &target);
        break;
    case kSeekFromEnd:
        // The offset is added to the size, so going back from the end takes a negative one: size
        // 100 and -10 give 90.
        overflow = __builtin_add_overflow(static_cast<std::int64_t>(m_size), offset, &target);
        break;
    default:
        break;
    }
    // A target equal to m_size is valid and sets the at-end state.
    if (overflow || target < 0 || static_cast<std::uint64_t>(target) > m_size) {
        setState(kStorageError);
        return;
    }
    m_position = static_cast<std::uint64_t>(target);
    setState(m_position == m_size ? kStorageAtEnd : kStorageOk);
}

std::int64_t MemoryStorage::bytesRemaining() {
    return isOpen() ? static_cast<std::int64_t>(m_size - m_position) : -1;
}

} // namespace OV::GP
