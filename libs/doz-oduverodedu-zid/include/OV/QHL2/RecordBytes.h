#pragma once

// The bytes of one message record. A record of up to kInlineSize bytes (a device event with its frame and one entry,
// the short requests and answers) is held inside the object, so building and dropping one allocates nothing; a
// longer one lives in one heap block. Bytes are zero when they come into being; the record grows on request and never
// shrinks. A moved-from record is empty.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace OV::QHL2 {

class RecordBytes {
public:
    static constexpr std::size_t kInlineSize = 64;

    // size zero bytes.
    explicit RecordBytes(std::size_t size);
    RecordBytes(const RecordBytes& other);
    RecordBytes(RecordBytes&& other) noexcept;
    RecordBytes& operator=(const RecordBytes& other);
    RecordBytes& operator=(RecordBytes&& other) noexcept;
    ~RecordBytes() = default;

    uint8_t* data() { return m_data; }
    const uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    // At least size bytes; the added ones are zero.
    void growTo(std::size_t size) {
        if (size > m_size)
            grow(size);
    }

private:
    void grow(std::size_t size);
    // Takes other's bytes (its block, or a copy of its inline bytes) and leaves it empty.
    void take(RecordBytes& other) noexcept;

    std::size_t m_size = 0;
    std::size_t m_capacity = kInlineSize;
    std::unique_ptr<uint8_t[]> m_heap; // null while the bytes are inline
    uint8_t* m_data = m_inline;        // m_inline or m_heap's block
    alignas(8) uint8_t m_inline[kInlineSize];
};

} // namespace OV::QHL2
