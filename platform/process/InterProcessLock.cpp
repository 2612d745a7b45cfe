#include "platform/process/InterProcessLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace OV::Platform {

namespace fs = std::filesystem;

namespace {

constexpr auto kRetryInterval = std::chrono::milliseconds(5);

std::error_code lastError() {
    return std::error_code(errno, std::generic_category());
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int openLockFile(const fs::path& file, InterProcessLock::Mode mode, InterProcessLock::Open open) {
    // A shared holder only reads; an exclusive one writes its content. O_NONBLOCK: a FIFO planted at the path must
    // not block the open; it is refused below as not regular.
    int flags = (mode == InterProcessLock::Mode::Exclusive ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    if (open == InterProcessLock::Open::CreateIfMissing)
        flags |= O_CREAT;
    int descriptor = -1;
    do {
        descriptor = ::open(file.c_str(), flags, 0660);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

} // namespace

GP::Expected<InterProcessLock> InterProcessLock::acquire(const fs::path& file, Mode mode, Open open,
                                                         std::chrono::milliseconds timeout) {
    const auto failed = [&file](std::error_code error) { return GP::unexpected(error, "lock file " + file.string()); };
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const int operation = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    for (;;) {
        const int descriptor = openLockFile(file, mode, open);
        if (descriptor < 0) {
            if (errno == ELOOP)
                return failed(std::make_error_code(std::errc::too_many_symbolic_link_levels));
            return failed(lastError());
        }
        InterProcessLock candidate(file, descriptor);
        struct stat opened {};
        if (::fstat(descriptor, &opened) != 0) {
            return failed(lastError());
        }
        if (!S_ISREG(opened.st_mode)) {
            return failed(std::make_error_code(std::errc::invalid_argument));
        }
        // The holder before us removed the file between our open and now: open what the path names now.
        if (opened.st_nlink == 0)
            continue;
        // A file with a second name is a hard link planted at the path (the folder may be writable by a group):
        // locking it would let the holder write another file. Left untouched.
        if (opened.st_nlink != 1) {
            return failed(std::make_error_code(std::errc::too_many_links));
        }
        // Whoever creates the file makes it readable and writable for the folder's group, whatever the umask.
        if (opened.st_uid == ::geteuid() && (opened.st_mode & 0777) != 0660)
            (void)::fchmod(descriptor, 0660);

        int result = 0;
        do {
            result = ::flock(descriptor, operation);
        } while (result != 0 && errno == EINTR);
        if (result == 0) {
            struct stat named {};
            if (::lstat(file.c_str(), &named) == 0 && sameFile(named, opened))
                return candidate;
            // The holder before us removed or replaced the file: lock the file the path names now.
            if (open == Open::ExistingOnly && errno == ENOENT) {
                return failed(std::make_error_code(std::errc::no_such_file_or_directory));
            }
            continue;
        }
        if (errno != EWOULDBLOCK) {
            return failed(lastError());
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return failed(std::make_error_code(std::errc::timed_out));
        }
        std::this_thread::sleep_for(kRetryInterval);
    }
}

InterProcessLock::InterProcessLock(fs::path file, int descriptor) : m_path(std::move(file)), m_descriptor(descriptor) {}

InterProcessLock::InterProcessLock(InterProcessLock&& other) noexcept
    : m_path(std::move(other.m_path)), m_descriptor(std::exchange(other.m_descriptor, -1)) {}

InterProcessLock& InterProcessLock::operator=(InterProcessLock&& other) noexcept {
    if (this != &other) {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_path = std::move(other.m_path);
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

InterProcessLock::~InterProcessLock() {
    if (m_descriptor >= 0)
        ::close(m_descriptor); // closing the only descriptor of the open file releases the lock
}

GP::Status InterProcessLock::replaceContent(std::string_view text) {
    const auto failed = [this](std::error_code error) { return GP::unexpected(error, "writing " + m_path.string()); };
    if (m_descriptor < 0)
        return failed(std::make_error_code(std::errc::bad_file_descriptor));
    if (::ftruncate(m_descriptor, 0) != 0)
        return failed(lastError());
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n =
            ::pwrite(m_descriptor, text.data() + written, text.size() - written, static_cast<off_t>(written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(lastError());
        if (n == 0)
            return failed(std::make_error_code(std::errc::io_error));
        written += static_cast<size_t>(n);
    }
    return {};
}

GP::Status InterProcessLock::removeFile() {
    const auto failed = [this](std::error_code error) { return GP::unexpected(error, "removing " + m_path.string()); };
    struct stat opened {};
    struct stat named {};
    if (m_descriptor < 0)
        return failed(std::make_error_code(std::errc::bad_file_descriptor));
    if (::fstat(m_descriptor, &opened) != 0 || ::lstat(m_path.c_str(), &named) != 0)
        return failed(lastError());
    // The path names another file now: this lock's file is gone already.
    if (!sameFile(opened, named))
        return failed(std::make_error_code(std::errc::no_such_file_or_directory));
    if (::unlink(m_path.c_str()) != 0)
        return failed(lastError());
    return {};
}

} // namespace OV::Platform
