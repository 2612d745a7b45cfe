#include "platform/process/ReplacementFile.h"

#include "platform/files/UnnamedFile.h"
#include "platform/files/WriteAll.h"
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace OV::Platform {

namespace fs = std::filesystem;

namespace {

std::error_code lastError() {
    return std::error_code(errno, std::generic_category());
}

GP::Unexpected<GP::Error> failure(std::error_code code, const char* doing, const fs::path& file) {
    return GP::unexpected(code, std::string(doing) + " " + file.string());
}

// ".<name>." and ".tmp" around a random part: hidden, and recognisable as belonging to the target.
TemporaryNames temporaryNames(const fs::path& target) {
    return TemporaryNames("." + target.filename().string() + ".", ".tmp");
}

fs::path folderOf(const fs::path& target) {
    return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}

uint64_t stampOf(const struct stat& status) {
    const uint64_t nanoseconds =
        static_cast<uint64_t>(status.st_mtim.tv_sec) * 1000000000u + static_cast<uint64_t>(status.st_mtim.tv_nsec);
    // Every replacement is a new file, so the identity changes even when two saves share a clock tick.
    const uint64_t stamp = nanoseconds ^ (static_cast<uint64_t>(status.st_ino) * 0x9E3779B97F4A7C15u);
    return stamp == 0 ? 1 : stamp;
}

bool syncFolder(const fs::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

// A name that holds a symbolic link, a hard link (a file with a second name) or anything but a regular file is not
// replaced: a link planted there by another user of a shared folder fails the save instead of passing unnoticed.
std::error_code refusedTarget(const fs::path& target) {
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) != 0)
        return errno == ENOENT ? std::error_code() : lastError();
    if (S_ISLNK(existing.st_mode))
        return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    if (!S_ISREG(existing.st_mode))
        return std::make_error_code(std::errc::invalid_argument);
    if (existing.st_nlink != 1)
        return std::make_error_code(std::errc::too_many_links);
    return {};
}

// The permission bits of the regular file that the new version replaces; none when there is none (a new file).
std::optional<mode_t> replacedMode(const fs::path& target) {
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode))
        return std::nullopt;
    return existing.st_mode & 0777;
}

} // namespace

GP::Expected<ReplacementFile> ReplacementFile::create(const fs::path& target) {
    const fs::path folder = folderOf(target);
    const TemporaryNames names = temporaryNames(target);
    // What saves that ended early left goes first: a target never has more than the temporary of a save in flight.
    removeLeftovers(target);
    const int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor < 0)
        return failure(lastError(), "opening the folder of", target);
    const std::optional<mode_t> keptMode = replacedMode(target);
    // Locked from the start, so that once named it is passed by as a file being written, as a named one is.
    const auto lockedAndKept = [&](int descriptor) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
            return false;
        // A replaced file keeps its permissions: a file the user made private stays private.
        if (keptMode)
            (void)::fchmod(descriptor, *keptMode);
        return true;
    };
    // An unnamed file first: a writer killed before the rename leaves nothing. Created 0666 less the umask (or as the
    // folder's default access list says), as other programs make files.
    if (const int descriptor = openUnnamedFile(folderDescriptor, 0666); descriptor >= 0) {
        if (lockedAndKept(descriptor))
            return ReplacementFile(target, folder / names.next(), folderDescriptor, descriptor, false);
        ::close(descriptor);
    } else if (errno != EOPNOTSUPP) {
        const std::error_code error = lastError();
        ::close(folderDescriptor);
        return failure(error, "creating a temporary file beside", target);
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        fs::path temporary = folder / names.next();
        const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            // The lock marks the file as being written until it is renamed: removeLeftovers passes it by. A file
            // that a remover took between its creation and the lock is given up for a new one.
            struct stat created {};
            if (!lockedAndKept(descriptor)) {
                ::unlink(temporary.c_str());
                ::close(descriptor);
                continue;
            }
            if (::fstat(descriptor, &created) != 0 || created.st_nlink == 0) {
                ::close(descriptor);
                continue;
            }
            return ReplacementFile(target, std::move(temporary), folderDescriptor, descriptor, true);
        }
        if (errno != EEXIST) {
            const std::error_code error = lastError();
            ::close(folderDescriptor);
            return failure(error, "creating", temporary);
        }
    }
    ::close(folderDescriptor);
    return failure(std::make_error_code(std::errc::file_exists), "creating a temporary file beside", target);
}

ReplacementFile::ReplacementFile(fs::path target, fs::path temporary, int folder, int descriptor, bool named)
    : m_target(std::move(target)), m_temporary(std::move(temporary)), m_folder(folder), m_descriptor(descriptor),
      m_named(named) {}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : m_target(std::move(other.m_target)), m_temporary(std::move(other.m_temporary)),
      m_folder(std::exchange(other.m_folder, -1)), m_descriptor(std::exchange(other.m_descriptor, -1)),
      m_named(std::exchange(other.m_named, false)), m_writeError(other.m_writeError),
      m_committed(std::exchange(other.m_committed, true)) {}

ReplacementFile::~ReplacementFile() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    if (m_folder >= 0)
        ::close(m_folder);
    if (!m_committed && m_named)
        ::unlink(m_temporary.c_str());
}

std::error_code ReplacementFile::giveName() {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int error = nameUnnamedFile(m_descriptor, m_folder, m_temporary.filename().c_str());
        if (error == 0) {
            m_named = true;
            return {};
        }
        if (error != EEXIST)
            return std::error_code(error, std::generic_category());
        m_temporary = m_temporary.parent_path() / temporaryNames(m_target).next();
    }
    return std::make_error_code(std::errc::file_exists);
}

bool ReplacementFile::write(const void* data, size_t size) {
    if (m_writeError || m_descriptor < 0)
        return false;
    if (const int error = writeAll(m_descriptor, data, size); error != 0) {
        m_writeError = std::error_code(error, std::generic_category());
        return false;
    }
    return true;
}

GP::Status ReplacementFile::commit() {
    std::error_code error = m_writeError;
    if (!error && m_descriptor < 0)
        error = std::make_error_code(std::errc::bad_file_descriptor);
    if (!error && ::fsync(m_descriptor) != 0)
        error = lastError();
    struct stat written {};
    if (!error && ::fstat(m_descriptor, &written) != 0)
        error = lastError();
    const char* doing = "writing";
    if (!error) {
        doing = "replacing";
        error = refusedTarget(m_target);
    }
    // An unnamed file is named only now, whole and on the disk, for the rename (which takes a name).
    if (!error && !m_named)
        error = giveName();
    // Renamed while still open, so that the file keeps its writer's lock until it has its final name.
    if (!error && ::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        error = lastError();
    if (m_descriptor >= 0)
        ::close(std::exchange(m_descriptor, -1)); // the bytes were flushed above
    if (error)
        return failure(error, doing, m_target);
    m_committed = true;
    m_versionStamp = stampOf(written); // a rename keeps the file's identity and time
    syncFolder(folderOf(m_target));
    return {};
}

void ReplacementFile::removeLeftovers(const fs::path& target) {
    const TemporaryNames names = temporaryNames(target);
    std::error_code error;
    for (fs::directory_iterator it(folderOf(target), error), end; !error && it != end; it.increment(error)) {
        if (names.matches(it->path().filename().string())) {
            // A file whose writer still holds its lock is mid-save (a writer that went on without the target's
            // lock): only files of writers that ended are removed.
            const int descriptor = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (descriptor < 0)
                continue;
            if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
                ::unlink(it->path().c_str());
            ::close(descriptor);
        }
    }
}

GP::Expected<uint64_t> fileVersionStamp(const fs::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        return failure(lastError(), "examining", file);
    return stampOf(status);
}

GP::Expected<RegularFileContent> readRegularFile(const fs::path& file, size_t maxBytes) {
    int descriptor = -1;
    do {
        descriptor = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return failure(lastError(), "opening", file);
    std::error_code error;
    RegularFileContent content;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        error = lastError();
    else if (!S_ISREG(status.st_mode))
        error = std::make_error_code(std::errc::invalid_argument);
    else if (static_cast<uint64_t>(status.st_size) > maxBytes)
        error = std::make_error_code(std::errc::file_too_large);
    if (!error) {
        content.bytes.resize(static_cast<size_t>(status.st_size));
        size_t done = 0;
        while (done < content.bytes.size()) {
            const ssize_t n = ::read(descriptor, content.bytes.data() + done, content.bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = lastError();
                break;
            }
            if (n == 0)
                break; // the file shrank while it was read: what is there is the content
            done += static_cast<size_t>(n);
        }
        content.bytes.resize(done);
        content.versionStamp = stampOf(status);
    }
    ::close(descriptor);
    if (error)
        return failure(error, "reading", file);
    return content;
}

} // namespace OV::Platform
