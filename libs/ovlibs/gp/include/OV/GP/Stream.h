#pragma once

// Typed reading and writing over any storage, in one of two byte orders. Streams never throw for storage
// failures: the storage's state carries them, and callers check it after a group of reads.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace OV::GP {

class IStorage;

// Byte-order flag: values are stored in the processor's own order; any other flag swaps every 16-bit and 32-bit
// value and every UTF-16 unit of a text.
inline constexpr std::int32_t kNativeByteOrder = 1;
inline constexpr std::int32_t kSwappedByteOrder = 2;

class Stream {
public:
    // The storage is not owned by the stream.
    explicit Stream(IStorage* storage = nullptr) : m_storage(storage) {}
    virtual ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void setByteOrder(std::int32_t flag) { m_byteOrder = flag; }
    std::int32_t byteOrder() const { return m_byteOrder; }
    // The storage, for raw byte reads; null when the stream has none.
    IStorage* storage() const { return m_storage; }

    // Bytes the storage does not deliver read as 0.
    std::uint8_t readU8();
    std::uint16_t readU16();
    std::int32_t readI32();
    // A 32-bit IEEE float in the stream's byte order.
    float readF32();
    // A 32-bit count of UTF-16 units, then the units, converted to UTF-8 (invalid units dropped). A count larger
    // than the bytes left in the storage puts the storage into the error state and gives the empty text, before
    // anything is allocated for it.
    std::string readString();

    // Answer the bytes the storage took.
    std::size_t writeU8(std::uint8_t value);
    std::size_t writeU16(std::uint16_t value);
    std::size_t writeI32(std::int32_t value);
    std::size_t writeF32(float value);
    // The bytes go out unchanged whatever the byte order.
    std::size_t writeBytes(const void* data, std::size_t count);

protected:
    void setStorage(IStorage* storage) { m_storage = storage; }

private:
    bool swaps() const { return m_byteOrder != kNativeByteOrder; }
    std::size_t readRaw(void* destination, std::size_t count);

    IStorage* m_storage;
    std::int32_t m_byteOrder = kNativeByteOrder;
};

// A stream over a storage given at construction, which it owns when it is handed over as a unique pointer.
template <class Base> class FileStreamBase : public Base {
public:
    explicit FileStreamBase(IStorage* borrowed) { this->setStorage(borrowed); }
    explicit FileStreamBase(std::unique_ptr<IStorage> owned) : m_owned(std::move(owned)) {
        this->setStorage(m_owned.get());
    }

    // Deletes an owned storage and forgets the storage; the stream has none afterwards.
    void releaseStorage() {
        this->setStorage(nullptr);
        m_owned.reset();
    }

private:
    std::unique_ptr<IStorage> m_owned;
};

// The memory stream shares the owning base of the file stream.
template <class Base> using MemoryStreamBase = FileStreamBase<Base>;

} // namespace OV::GP
