#pragma once

// An in-memory IBStream: bytes in a growing buffer with a read and write position.

#include "FObject.h"

#include <cstdint>
#include <vector>

namespace Steinberg::Vst {

class BufferStream final : public FObject, public IBStream {
public:
    BufferStream() = default;
    BufferStream(const void* data, std::size_t size);

    OV_FOBJECT_REFCOUNT
    tresult PLUGIN_API queryInterface(const TUID iid, void** object) override;
    FClassID isA() const override { return "BufferStream"; }

    // Reads up to numBytes from the position; numBytesRead gets how many were read.
    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    // Writes at the position, growing the buffer.
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
    // kInvalidArgument for a position before the start; a position past the end grows the buffer with zeros.
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override;
    tresult PLUGIN_API tell(int64* pos) override;

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    std::vector<std::uint8_t>& bytes() { return m_bytes; }
    std::int64_t position() const { return m_position; }
    void rewind() { m_position = 0; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::int64_t m_position = 0;
};

} // namespace Steinberg::Vst
