/*
 * Holds a record's bytes inline up to kInlineSize and in a heap block beyond that. m_data points
 * at whichever storage is in use and m_capacity gives its size, so the two must change together,
 * as they do in copying, moving and growing.
 */
#include "OV/QHL2/RecordBytes.h"

#include <algorithm>
#include <cstring>

namespace OV::QHL2 {

RecordBytes::RecordBytes(std::size_t size) {
    if (size > kInlineSize) {
        m_heap = std::make_unique<uint8_t[]>(size); // zeroed
        m_data = m_heap.get();
        m_capacity = size;
    } else {
        std::memset(m_inline, 0, size);
    }
    m_size = size;
}

RecordBytes::RecordBytes(const RecordBytes& other) : RecordBytes(std::size_t(0)) {
    *this = other;
}

RecordBytes::RecordBytes(RecordBytes&& other) noexcept {
    take(other);
}

RecordBytes& RecordBytes::operator=(const RecordBytes& other) {
    if (this == &other)
        return *this;
    // Storage that is large enough is kept, so copying a small record into a large one does not
    // allocate.
    if (other.m_size > m_capacity) {
        m_heap = std::make_unique_for_overwrite<uint8_t[]>(other.m_size);
        m_data = m_heap.get();
        m_capacity = other.m_size;
    }
    std::memcpy(m_data, other.m_data, other.m_size);
    m_size = other.m_size;
    return *this;
}

RecordBytes& RecordBytes::operator=(RecordBytes&& other) noexcept {
    if (this != &other)
        take(other);
    return *this;
}

void RecordBytes::take(RecordBytes& other) noexcept {
    if (other.m_heap) {
        m_heap = std::move(other.m_heap);
        m_data = m_heap.get();
        m_capacity = other.m_capacity;
    } else {
        // Inline bytes cannot change owner, so they are copied. Either way the source ends up
        // empty on its own inline storage and can be reused.
        m_heap.reset();
        m_data = m_inline;
        m_capacity = kInlineSize;
        std::memcpy(m_inline, other.m_inline, other.m_size);
    }
    m_size = other.m_size;
    other.m_size = 0;
    other.m_capacity = kInlineSize;
    other.m_data = other.m_inline;
}

// size must not be below m_size, or the length of the final memset would wrap. The added bytes are
// zeroed.
void RecordBytes::grow(std::size_t size) {
    if (size > m_capacity) {
        // Doubling: a record written word by word past its end grows a few times, not once per word.
        const std::size_t capacity = std::max(size, 2 * m_capacity);
        auto block = std::make_unique_for_overwrite<uint8_t[]>(capacity);
        std::memcpy(block.get(), m_data, m_size);
        m_heap = std::move(block);
        m_data = m_heap.get();
        m_capacity = capacity;
    }
    std::memset(m_data + m_size, 0, size - m_size);
    m_size = size;
}

} // namespace OV::QHL2
