#include "OV/QHL2/TemplateLock.h"

#include "platform/process/InterProcessLock.h"
#include "platform/process/ProcessIds.h"
#include "platform/process/ReplacementFile.h"

#include <cctype>
#include <charconv>
#include <string>

namespace OV::QHL2 {

namespace fs = std::filesystem;
using Platform::InterProcessLock;

class TemplateLock::Hold {
public:
    explicit Hold(InterProcessLock lock) : m_lock(std::move(lock)) {}
    InterProcessLock& lock() { return m_lock; }

private:
    InterProcessLock m_lock;
};

fs::path lockFilePath(const fs::path& templatePath) {
    fs::path lockPath = templatePath;
    return lockPath.replace_extension("lock");
}

bool lockFileExists(const fs::path& path, std::error_code& error) {
    const fs::file_status status = fs::symlink_status(path, error);
    if (error) {
        if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
            error.clear();
        return false;
    }
    return fs::exists(status);
}

bool readLockFilePid(const fs::path& lockPath, uint64_t& pid) {
    pid = 0xFFFFFFFFFFFFFFFFu;
    // A process id has at most 20 digits; a larger file is not a lock file of ours.
    const GP::Expected<Platform::RegularFileContent> read = Platform::readRegularFile(lockPath, 64);
    if (!read)
        return false;
    const std::string& content = read->bytes;
    const char* begin = content.data();
    const char* end = begin + content.size();
    while (begin != end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    uint64_t value = 0;
    const auto [next, result] = std::from_chars(begin, end, value);
    if (result != std::errc() || next == begin)
        return false;
    pid = value;
    return true;
}

TemplateLock TemplateLock::forReading(const fs::path& templatePath, std::chrono::milliseconds wait) {
    const fs::path lockPath = lockFilePath(templatePath);
    std::error_code error;
    if (!lockFileExists(lockPath, error))
        return TemplateLock(nullptr, false); // no writer at work
    GP::Expected<InterProcessLock> lock =
        InterProcessLock::acquire(lockPath, InterProcessLock::Mode::Shared, InterProcessLock::Open::ExistingOnly, wait);
    if (!lock) // gone meanwhile, still held after the wait, or not a lock file
        return TemplateLock(nullptr, false, lock.error() == std::errc::timed_out);
    // Held shared, so no writer is at work: a lock file whose writer has ended is left over and goes (unless
    // another reader took it away first).
    uint64_t pid = 0;
    if (readLockFilePid(lockPath, pid) && !Platform::isProcessRunning(pid))
        static_cast<void>(lock->removeFile());
    return TemplateLock(std::make_unique<Hold>(std::move(*lock)), false);
}

TemplateLock TemplateLock::forWriting(const fs::path& templatePath, std::chrono::milliseconds wait) {
    GP::Expected<InterProcessLock> lock = InterProcessLock::acquire(
        lockFilePath(templatePath), InterProcessLock::Mode::Exclusive, InterProcessLock::Open::CreateIfMissing, wait);
    if (!lock) {
        const GP::Error& error = lock.error();
        const bool planted = error == std::errc::too_many_symbolic_link_levels || error == std::errc::too_many_links ||
                             error == std::errc::invalid_argument;
        return TemplateLock(nullptr, true, error == std::errc::timed_out, planted);
    }
    // The process id is a hint for readers that find the file left over; the lock holds without it.
    static_cast<void>(lock->replaceContent(std::to_string(Platform::currentProcessId())));
    return TemplateLock(std::make_unique<Hold>(std::move(*lock)), true);
}

TemplateLock::TemplateLock(std::unique_ptr<Hold> hold, bool writer, bool busy, bool refused)
    : m_hold(std::move(hold)), m_writer(writer), m_busy(busy), m_refused(refused) {}

TemplateLock::TemplateLock(TemplateLock&&) noexcept = default;
TemplateLock& TemplateLock::operator=(TemplateLock&&) noexcept = default;

TemplateLock::~TemplateLock() {
    release();
}

bool TemplateLock::isHeld() const {
    return m_hold != nullptr;
}

bool TemplateLock::release() {
    if (!m_hold)
        return true;
    const bool removed = !m_writer || m_hold->lock().removeFile().has_value();
    m_hold.reset();
    return removed;
}

} // namespace OV::QHL2
