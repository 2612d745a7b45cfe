/*
 * Gives access to a file through either a buffered C stream or a memory-mapped view, behind one
 * interface. Opening sets up one of the two; later calls test for the view first and otherwise use
 * the stream. Transfers record their outcome in a state value that is consulted before the next
 * one, and a seek can clear an error from it. Closing returns the object to its unopened state, so
 * it can be opened again.
 */
#include "OV/GP/FileStorage.h"

#include "OV/GP/FileLocks.h"
#include "OV/GP/KnownFolders.h"
#include "OV/GP/MemoryMappedStorage.h"

#include <cerrno>
#include <system_error>

namespace OV::GP {

// With a 32-bit long, positions would end at 2 GiB - 1 and the 64-bit offset given to std::fseek
// would be cut.
static_assert(sizeof(long) == 8, "file positions go through std::fseek and std::ftell");

FileStorage::FileStorage() = default;

FileStorage::~FileStorage() {
    close();
}

// The second round covers a file that appears between the two fopen calls: "r+b" fails with
// ENOENT, "w+bx" then fails with EEXIST, and the next "r+b" opens it. Any other error ends the
// attempt at once. Null is returned on failure, with errno left by the last fopen.
FileStorage::FileHandle FileStorage::openWithoutTruncating(const std::filesystem::path& path) {
    // An existing file is opened as it is; a missing one is created exclusively, so that a file another process
    // creates at the same moment is never emptied behind its back.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (FileHandle file{std::fopen(path.c_str(), "r+b")}) {
            return file;
        }
        if (errno != ENOENT) {
            return nullptr;
        }
        if (FileHandle file{std::fopen(path.c_str(), "w+bx")}) {
            return file;
        }
        if (errno != EEXIST) {
            return nullptr;
        }
    }
    return nullptr;
}

// An already open file is closed first, even if the new open then fails. A refused mode, a
// directory in read mode or a failed status query returns false without recording an error; a
// failed open, lock or truncation records kStorageError.
bool FileStorage::open(const std::filesystem::path& path, std::int32_t mode, std::int32_t lock) {
    if (isOpen()) {
        close();
    }
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // A missing file is let through because the write and update modes create it; in read mode the
    // fopen below fails instead.
    if (error && error != std::errc::no_such_file_or_directory) {
        return false;
    }

    FileHandle file;
    switch (mode) {
    case kStorageRead:
        // On Linux fopen with "rb" succeeds on a directory and only the later reads fail, so
        // directories are turned away here.
        if (std::filesystem::is_directory(status)) {
            return false;
        }
        file.reset(std::fopen(path.c_str(), "rb"));
        break;
    case kStorageWrite:
    case kStorageUpdate:
        file = openWithoutTruncating(path);
        break;
    default:
        return false;
    }
    if (!file) {
        setState(kStorageError);
        return false;
    }

    const bool locking = lock == kFileLockOrFail || lock == kFileLockAndWait;
    if (locking) {
        const bool locked =
            lock == kFileLockOrFail ? tryLockFileExclusive(-1, file.get()) : lockFileExclusive(-1, file.get());
        if (!locked) {
            setState(kStorageError);
            return false;
        }
    }
    // A write-mode file is emptied only now, under the lock, so that a holder of the lock never sees it emptied.
    if (mode == kStorageWrite) {
        std::filesystem::resize_file(path, 0, error);
        if (error) {
            setState(kStorageError);
            return false;
        }
    }
    const std::uint64_t size = std::filesystem::file_size(path);

    // Members change only from here on. Until now the stream belongs to the local handle, so an
    // early return, or an exception from file_size, closes it.
    m_file = std::move(file);
    m_locked = locking;
    m_path = path;
    m_size = size;
    setOpenMode(mode);
    setState(kStorageOk);
    return true;
}

// Takes only the read and update modes. No lock is requested here, so m_locked stays false.
bool FileStorage::openMapped(const std::filesystem::path& path, std::int32_t mode) {
    if (isOpen()) {
        close();
    }
    if (mode != kStorageRead && mode != kStorageUpdate) {
        return false;
    }
    auto view = std::make_unique<MemoryMappedStorage>();
    if (!view->open(path, mode)) {
        setState(kStorageError);
        return false;
    }
    m_size = view->size();
    m_view = std::move(view);
    m_locked = false;
    m_path = path;
    setOpenMode(mode);
    setState(kStorageOk);
    return true;
}

bool FileStorage::flush() {
    if (m_view) {
        return m_view->flush();
    }
    if (!m_file || std::fflush(m_file.get()) != 0) {
        return false;
    }
    // After the flush the file itself holds the written bytes, so its size is taken anew. If that
    // query fails, the old size stays and the flush still counts as done.
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(m_path, error);
    if (!error) {
        m_size = size;
    }
    return true;
}

void FileStorage::close() {
    if (!isOpen()) {
        return;
    }
    if (m_file) {
        if (m_locked) {
            // Buffered bytes have to reach the file while the lock is held; left to the fclose in
            // reset(), they would be written after another process could have taken the lock.
            std::fflush(m_file.get());
            unlockFile(-1, m_file.get());
        }
        m_file.reset();
    } else if (m_view) {
        m_view->flush();
        m_view->close();
        m_view.reset();
    }
    m_path.clear();
    m_size = 0;
    m_locked = false;
    setOpenMode(0);
    setState(kStorageClosed);
}

std::size_t FileStorage::read(void* destination, std::size_t count) {
    if (!canTransfer()) {
        return 0;
    }
    if (m_view) {
        const std::size_t done = m_view->read(destination, count);
        setState(m_view->state());
        return done;
    }
    // The file is open for reading and writing in every mode but read; a write-mode file refuses reads as a
    // write-only stream would.
    if (openMode() == kStorageWrite) {
        setState(kStorageError);
        return 0;
    }
    const std::size_t done = std::fread(destination, 1, count, m_file.get());
    if (done == count) {
        setState(std::feof(m_file.get()) != 0 ? kStorageAtEnd : kStorageOk);
    } else {
        setState(kStorageError);
    }
    return done;
}

std::size_t FileStorage::write(const void* source, std::size_t count) {
    if (!canTransfer()) {
        return 0;
    }
    if (m_view) {
        const std::size_t done = m_view->write(source, count);
        setState(m_view->state());
        return done;
    }
    // Success means that the stream accepted the bytes, which may still sit in its buffer; m_size
    // is not updated before flush(). A short write returns 0, although part of the data may have
    // been taken.
    if (std::fwrite(source, 1, count, m_file.get()) == count) {
        setState(kStorageOk);
        return count;
    }
    setState(kStorageError);
    return 0;
}

std::int64_t FileStorage::position() {
    if (m_view) {
        return m_view->position();
    }
    if (!m_file) {
        return -1;
    }
    const long position = std::ftell(m_file.get());
    if (position < 0) {
        setState(kStorageError);
    }
    return position;
}

void FileStorage::seek(std::int64_t offset, int origin) {
    // A seek from the current position needs a usable one, so it is refused when transfers are.
    // Seeks from the start or the end do not depend on it and can therefore recover from an error.
    if (state() == kStorageClosed || (origin == kSeekFromCurrent && !canTransfer())) {
        return;
    }
    if (m_view) {
        m_view->seek(offset, origin);
        if (m_view->state() == kStorageError) {
            setState(kStorageError);
        } else if (!canTransfer()) {
            setState(kStorageOk);
        }
        return;
    }
    if (!m_file) {
        return;
    }
    int whence = SEEK_SET;
    switch (origin) {
    case kSeekFromStart:
        whence = SEEK_SET;
        break;
    case kSeekFromCurrent:
        whence = SEEK_CUR;
        break;
    case kSeekFromEnd:
        whence = SEEK_END;
        break;
    default:
        return;
    }
    if (std::fseek(m_file.get(), offset, whence) != 0) {
        setState(kStorageError);
    } else if (state() == kStorageError) {
        setState(kStorageOk);
    }
}

std::int64_t FileStorage::bytesRemaining() {
    if (m_view) {
        return m_view->bytesRemaining();
    }
    if (!m_file) {
        return -1;
    }
    // Written bytes may still be in the stream's buffer, where file_size would miss them while
    // ftell already counts them.
    if (openMode() != kStorageRead) {
        std::fflush(m_file.get());
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(m_path, error);
    const long position = std::ftell(m_file.get());
    if (error || position < 0) {
        return -1;
    }
    const auto end = static_cast<std::int64_t>(size);
    // With 100 bytes in the file, position 30 leaves 70; a position beyond the end, such as 120,
    // gives 0 rather than a negative count.
    return end > position ? end - position : 0;
}

} // namespace OV::GP
