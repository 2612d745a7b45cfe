#pragma once

#include "OV/GP/Storage.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace OV::GP {

class MemoryMappedStorage;

// File locks taken at open.
enum FileLock : std::int32_t {
    kFileNoLock = 0,
    kFileLockOrFail = 1,  // exclusive, fails at once when another holder has it
    kFileLockAndWait = 2, // exclusive, waits until it is granted
};

// A storage over a file, read and written through a C stream, or over a mapped view of the whole file.
class FileStorage : public IStorage {
public:
    FileStorage();
    ~FileStorage() override;

    // Opens the file: mode read (a directory is refused), write (created or emptied) or update (created when
    // missing). A write-mode file is emptied only once the lock is held. A path whose status cannot be queried, or
    // an unknown mode, answers false and leaves the storage closed; a file that cannot be opened or locked answers
    // false with the error state. Throws std::filesystem::filesystem_error when the size of a file that was just
    // opened cannot be queried.
    bool open(const std::filesystem::path& path, std::int32_t mode, std::int32_t lock = kFileNoLock);
    // Opens the whole file as a mapped view: mode read (read-only) or update (writable, fixed size). No lock.
    bool openMapped(const std::filesystem::path& path, std::int32_t mode);
    // Flushes and unlocks a locked file before closing it; flushes a mapped view before unmapping it.
    void close();
    // Hands the written bytes to the operating system (a mapped view: writes its pages back) and refreshes the
    // cached file size. False when nothing is open or the flush fails.
    bool flush();

    const std::filesystem::path& path() const { return m_path; }
    // The size of the file when it was opened.
    std::uint64_t fileSize() const { return m_size; }
    bool isLocked() const { return m_locked; }

    std::size_t read(void* destination, std::size_t count) override;
    std::size_t write(const void* source, std::size_t count) override;
    std::int64_t position() override;
    void seek(std::int64_t offset, int origin) override;
    std::int64_t bytesRemaining() override;

private:
    struct StreamCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    using FileHandle = std::unique_ptr<std::FILE, StreamCloser>;

    static FileHandle openWithoutTruncating(const std::filesystem::path& path);

    std::filesystem::path m_path;
    FileHandle m_file;
    std::unique_ptr<MemoryMappedStorage> m_view;
    std::uint64_t m_size = 0;
    bool m_locked = false;
};

} // namespace OV::GP
