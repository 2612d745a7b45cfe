#pragma once

#include "OV/GP/Storage.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace OV::Platform {
class MappedFile;
}

namespace OV::GP {

// A storage over a mapped view of a byte range of a file. The range has a fixed size: reads and writes that do not
// fit copy what fits and end in the error state.
class MemoryMappedStorage : public IStorage {
public:
    static constexpr std::uint64_t kToEnd = ~std::uint64_t{0};

    MemoryMappedStorage();
    ~MemoryMappedStorage() override;

    // Maps length bytes of the file from offset (kToEnd: to the end of the file). Mode read gives a read-only view,
    // mode update a writable one; any other mode answers false and leaves the storage closed. A file that cannot be
    // opened or mapped (missing, not a regular file, an empty range) answers false with the error state.
    bool open(const std::filesystem::path& path, std::int32_t mode, std::uint64_t offset = 0,
              std::uint64_t length = kToEnd);
    // Unmaps the view and closes the file.
    void close();
    // Writes changed bytes of a writable view back to the file.
    bool flush();

    // True while a view is held.
    bool isOpen() const override;
    bool isWritable() const;
    // The size of the usable range.
    std::uint64_t size() const;

    std::size_t read(void* destination, std::size_t count) override;
    std::size_t write(const void* source, std::size_t count) override;
    std::int64_t position() override;
    // Origin kSeekFromEnd counts back from the end: the target is the size minus the offset. Only targets inside
    // the range (below its size) are accepted; a successful seek gives the ok state, any other target the error
    // state.
    void seek(std::int64_t offset, int origin) override;
    std::int64_t bytesRemaining() override;

private:
    std::unique_ptr<Platform::MappedFile> m_file;
    std::uint64_t m_position = 0;
};

} // namespace OV::GP
