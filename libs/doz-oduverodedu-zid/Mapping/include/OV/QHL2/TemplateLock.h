#pragma once

// The lock file beside a template collection file (X.lock next to X.qcs), which the editor and the hardware service
// both respect. A writer holds it exclusively while it replaces the template file and writes its process id into
// it; readers hold it shared while they read. The hold is a whole-file lock that the kernel releases when its
// holder ends, so a writer that is killed never blocks anybody. Waits are bounded: the template file is always
// replaced whole, so a reader that gives up waiting still reads a complete file, and a writer that gives up writes
// its file unprotected.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>

namespace OV::QHL2 {

// The template file's path with its extension replaced by "lock".
std::filesystem::path lockFilePath(const std::filesystem::path& templatePath);
// True when anything exists at the path; a status that cannot be read answers false and sets error.
bool lockFileExists(const std::filesystem::path& path, std::error_code& error);
// The process id written in a lock file: a decimal number at its start. pid is 0xFFFFFFFFFFFFFFFF and the result
// false when the file cannot be read or does not start with a number.
bool readLockFilePid(const std::filesystem::path& lockPath, uint64_t& pid);

class TemplateLock {
public:
    static constexpr std::chrono::milliseconds kDefaultWait{2000};

    // Waits at most wait until no writer holds the lock, then holds it shared until released. A lock file whose
    // writer has ended is removed.
    static TemplateLock forReading(const std::filesystem::path& templatePath, std::chrono::milliseconds wait);
    // Holds the lock exclusively, waiting at most wait, and writes this process's id into the lock file.
    static TemplateLock forWriting(const std::filesystem::path& templatePath, std::chrono::milliseconds wait);

    TemplateLock(TemplateLock&&) noexcept;
    TemplateLock& operator=(TemplateLock&&) noexcept;
    ~TemplateLock(); // releases as release() does

    // Whether the lock is held (false: it could not be taken in time, or there was none to take).
    bool isHeld() const;
    // Whether another holder kept the lock past the wait (a reader that gave up, or a writer that goes on without).
    bool isBusy() const { return m_busy; }
    // Whether a writer found something planted under the lock file's name (a symbolic or hard link, not a regular
    // file) and left it untouched: the folder is not safe to write in, and the save fails.
    bool isRefused() const { return m_refused; }
    // A writer removes the lock file, then lets go; a reader lets go. False when a writer's lock file stays behind.
    bool release();

private:
    class Hold;
    TemplateLock(std::unique_ptr<Hold> hold, bool writer, bool busy = false, bool refused = false);

    std::unique_ptr<Hold> m_hold;
    bool m_writer = false;
    bool m_busy = false;
    bool m_refused = false;
};

} // namespace OV::QHL2
