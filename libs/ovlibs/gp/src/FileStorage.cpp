#include "OV/GP/FileStorage.h"

#include "OV/GP/KnownFolders.h"
#include "OV/GP/MemoryMappedStorage.h"

#include <cerrno>
#include <system_error>

namespace OV::GP {

static_assert(sizeof(long) == 8, "file positions go through std::fseek and std::ftell");

FileStorage::FileStorage() = default;

FileStorage::~FileStorage() {
    close();
}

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

bool FileStorage::open(const std::filesystem::path& path, std::int32_t mode, std::int32_t lock) {
    if (isOpen()) {
        close();
    }
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error && error != std::errc::no_such_file_or_directory) {
        return false;
    }

    FileHandle file;
    switch (mode) {
    case kStorageRead:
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

    file_ = std::move(file);
    locked_ = locking;
    path_ = path;
    size_ = size;
    setOpenMode(mode);
    setState(kStorageOk);
    return true;
}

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
    size_ = view->size();
    view_ = std::move(view);
    locked_ = false;
    path_ = path;
    setOpenMode(mode);
    setState(kStorageOk);
    return true;
}

void FileStorage::close() {
    if (!isOpen()) {
        return;
    }
    if (file_) {
        if (locked_) {
            std::fflush(file_.get());
            unlockFile(-1, file_.get());
        }
        file_.reset();
    } else if (view_) {
        view_->flush();
        view_->close();
        view_.reset();
    }
    path_.clear();
    size_ = 0;
    locked_ = false;
    setOpenMode(0);
    setState(kStorageClosed);
}

std::size_t FileStorage::read(void* destination, std::size_t count) {
    if (!canTransfer()) {
        return 0;
    }
    if (view_) {
        const std::size_t done = view_->read(destination, count);
        setState(view_->state());
        return done;
    }
    // The file is open for reading and writing in every mode but read; a write-mode file refuses reads as a
    // write-only stream would.
    if (openMode() == kStorageWrite) {
        setState(kStorageError);
        return 0;
    }
    const std::size_t done = std::fread(destination, 1, count, file_.get());
    if (done == count) {
        setState(std::feof(file_.get()) != 0 ? kStorageAtEnd : kStorageOk);
    } else {
        setState(kStorageError);
    }
    return done;
}

std::size_t FileStorage::write(const void* source, std::size_t count) {
    if (!canTransfer()) {
        return 0;
    }
    if (view_) {
        const std::size_t done = view_->write(source, count);
        setState(view_->state());
        return done;
    }
    if (std::fwrite(source, 1, count, file_.get()) == count) {
        setState(kStorageOk);
        return count;
    }
    setState(kStorageError);
    return 0;
}

std::int64_t FileStorage::position() {
    if (view_) {
        return view_->position();
    }
    if (!file_) {
        return -1;
    }
    const long position = std::ftell(file_.get());
    if (position < 0) {
        setState(kStorageError);
    }
    return position;
}

void FileStorage::seek(std::int64_t offset, int origin) {
    if (state() == kStorageClosed || (origin == kSeekFromCurrent && !canTransfer())) {
        return;
    }
    if (view_) {
        view_->seek(offset, origin);
        if (view_->state() == kStorageError) {
            setState(kStorageError);
        } else if (!canTransfer()) {
            setState(kStorageOk);
        }
        return;
    }
    if (!file_) {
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
    if (std::fseek(file_.get(), offset, whence) != 0) {
        setState(kStorageError);
    } else if (state() == kStorageError) {
        setState(kStorageOk);
    }
}

std::int64_t FileStorage::bytesRemaining() {
    if (view_) {
        return view_->bytesRemaining();
    }
    if (!file_) {
        return -1;
    }
    if (openMode() != kStorageRead) {
        std::fflush(file_.get());
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path_, error);
    const long position = std::ftell(file_.get());
    if (error || position < 0) {
        return -1;
    }
    const auto end = static_cast<std::int64_t>(size);
    return end > position ? end - position : 0;
}

} // namespace OV::GP
