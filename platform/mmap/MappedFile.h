#pragma once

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
    // of the file). An empty range or one past the end of the file cannot be mapped. False with errno set on
    // failure; the object then holds nothing.
    bool open(const std::filesystem::path& path, bool writable, std::uint64_t offset = 0,
              std::uint64_t length = kToEnd);
    // Unmaps the view and closes the descriptor.
    void close();

    bool isOpen() const { return view_ != nullptr; }
    bool isWritable() const { return writable_; }
    std::uint8_t* viewBase() const { return static_cast<std::uint8_t*>(view_); }
    std::uint64_t viewOffset() const { return viewOffset_; }
    std::uint8_t* data() const { return viewBase() + viewOffset_; }
    std::uint64_t size() const { return size_; }

    // Writes the changed pages of the range back to the file and waits for it.
    bool flush();

private:
    int fd_ = -1;
    void* view_ = nullptr;
    std::uint64_t viewLength_ = 0;
    std::uint64_t viewOffset_ = 0;
    std::uint64_t size_ = 0;
    bool writable_ = false;
};

} // namespace OV::Platform
