#pragma once

#include "OV/GP/Storage.h"

#include <cstdint>
#include <memory>

namespace OV::GP {

// A storage over a block of memory: either bytes it does not own (read-only, as a resource storage uses it), or an
// owned buffer that grows on writes past its end.
class MemoryStorage : public IStorage {
public:
    MemoryStorage() = default;
    ~MemoryStorage() override = default;

    // Opens over bytes the storage does not own: mode read, position 0, state ok. The bytes are never written.
    bool open(const void* data, std::uint64_t size);
    // Opens an owned buffer of size bytes (zero-filled) that grows by growthFactor times its size; position 0,
    // state ok. A failed allocation leaves the storage closed and answers false.
    bool open(std::int32_t mode, std::uint64_t size, float growthFactor);
    // Frees an owned buffer and returns to the closed state.
    void close();

    // With a block, an owned buffer grows to the needed size rounded up to a multiple of it (0: no block).
    void setGrowthBlock(std::uint64_t block) { m_growthBlock = block; }
    // A fixed-size owned buffer never grows.
    void setFixedSize(bool fixed) { m_fixedSize = fixed; }

    // The buffer and the number of bytes it holds (for an owned buffer, its capacity).
    const std::uint8_t* data() const { return m_data; }
    std::uint64_t size() const { return m_size; }
    bool ownsBuffer() const { return m_ownsBuffer; }

    std::size_t read(void* destination, std::size_t count) override;
    std::size_t write(const void* source, std::size_t count) override;
    std::int64_t position() override;
    void seek(std::int64_t offset, int origin) override;
    std::int64_t bytesRemaining() override;

private:
    bool grow(std::uint64_t needed);

    bool m_ownsBuffer = false;
    bool m_fixedSize = false;
    const std::uint8_t* m_data = nullptr;
    std::uint64_t m_size = 0;
    std::uint64_t m_growthBlock = 0;
    float m_growthFactor = 0.0f;
    std::uint64_t m_position = 0;
    std::unique_ptr<std::uint8_t[]> m_owned;
};

} // namespace OV::GP
