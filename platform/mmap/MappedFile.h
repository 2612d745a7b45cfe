#pragma once

#include "OV/GP/Expected.h"

#include <cstdint>
#include <filesystem>

namespace OV::Platform {

// One file mapped into memory: the descriptor and a shared view over a byte range of it. The view starts at the
// page boundary at or before the range, so the range begins viewOffset() bytes into the view.
class MappedFile {
public:
    static constexpr std::uint64_t kToEnd = ~std::uint64_t{0};

    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Opens the file (read-only, or for reading and writing) and maps length bytes from offset (kToEnd: to the end
    // of the file). An empty range, one past the end of the file and anything but a regular file cannot be mapped
    // (EINVAL). On failure the object holds nothing; the error names the file.
    GP::Status open(const std::filesystem::path& path, bool writable, std::uint64_t offset = 0,
                    std::uint64_t length = kToEnd);
    // Unmaps the view and closes the descriptor.
    void close();

    bool isOpen() const { return m_view != nullptr; }
    bool isWritable() const { return m_writable; }
    std::uint8_t* viewBase() const { return static_cast<std::uint8_t*>(m_view); }
    std::uint64_t viewOffset() const { return m_viewOffset; }
    std::uint8_t* data() const { return viewBase() + m_viewOffset; }
    std::uint64_t size() const { return m_size; }

    // Writes the changed pages of the range back to the file and waits for it. Fails with EBADF when nothing is
    // mapped.
    GP::Status flush();

private:
    int m_fd = -1;
    void* m_view = nullptr;
    std::uint64_t m_viewLength = 0;
    std::uint64_t m_viewOffset = 0;
    std::uint64_t m_size = 0;
    bool m_writable = false;
};

} // namespace OV::Platform
