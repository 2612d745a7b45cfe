#include "platform/files/UnnamedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace OV::Platform {

namespace {

constexpr const char* kOwnDescriptors = "/proc/self/fd";

} // namespace

int openUnnamedFile(int folder, mode_t mode) noexcept {
#ifdef O_TMPFILE
    // Naming the file goes through /proc (a link by descriptor alone needs a privilege); without it, no unnamed file.
    if (::access(kOwnDescriptors, X_OK) != 0) {
        errno = EOPNOTSUPP;
        return -1;
    }
    int descriptor;
    do {
        descriptor = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    } while (descriptor < 0 && errno == EINTR);
    // Older kernels and some file systems answer these for a folder that cannot hold unnamed files.
    if (descriptor < 0 && (errno == EISDIR || errno == EINVAL || errno == ENOENT))
        errno = EOPNOTSUPP;
    return descriptor;
#else
    (void)folder;
    (void)mode;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

int nameUnnamedFile(int file, int folder, const char* name) noexcept {
    // "/proc/self/fd/<file>", put together without the formatting functions, which a signal handler may not call.
    char own[64] = {};
    std::size_t length = 0;
    for (const char* c = kOwnDescriptors; *c != '\0'; ++c)
        own[length++] = *c;
    own[length++] = '/';
    char digits[16];
    std::size_t count = 0;
    for (unsigned value = file < 0 ? 0u : static_cast<unsigned>(file); count == 0 || value != 0; value /= 10)
        digits[count++] = static_cast<char>('0' + value % 10);
    while (count > 0)
        own[length++] = digits[--count];
    if (::linkat(AT_FDCWD, own, folder, name, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return errno;
}

std::string TemporaryNames::next() const {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = m_prefix;
    for (std::size_t i = 0; i < kRandomLength; ++i)
        name += digits[generator() % 36];
    return name + m_suffix;
}

bool TemporaryNames::matches(std::string_view name) const {
    if (name.size() != m_prefix.size() + kRandomLength + m_suffix.size() || !name.starts_with(m_prefix) ||
        !name.ends_with(m_suffix))
        return false;
    for (const char c : name.substr(m_prefix.size(), kRandomLength)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

} // namespace OV::Platform
