#pragma once

#include "OV/GP/Expected.h"

#include <chrono>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace OV::Platform {

// A whole-file lock that processes sharing a folder take on a lock file: many shared holders or one exclusive
// holder. The kernel releases it when its holder ends, however it ends. The lock file is opened without following
// a link at the last element and without truncation, and must be a regular file with one name (not a hard link);
// a file that fails is left as it was. After the lock is granted the path is checked to still
// name the locked file, so a holder that removes the lock file (removeFile) never leaves two holders behind.
class InterProcessLock {
public:
    enum class Mode { Shared, Exclusive };
    enum class Open { ExistingOnly, CreateIfMissing };

    // Waits at most timeout for the lock, trying again every few milliseconds. Fails with
    // errc::no_such_file_or_directory when the file is missing (ExistingOnly) or was removed while waiting,
    // errc::timed_out when another holder kept it, and with the system's error otherwise (a symbolic link at the path
    // gives errc::too_many_symbolic_link_levels, a hard link errc::too_many_links).
    static GP::Expected<InterProcessLock> acquire(const std::filesystem::path& file, Mode mode, Open open,
                                                  std::chrono::milliseconds timeout);

    InterProcessLock(InterProcessLock&& other) noexcept;
    InterProcessLock& operator=(InterProcessLock&& other) noexcept;
    InterProcessLock(const InterProcessLock&) = delete;
    InterProcessLock& operator=(const InterProcessLock&) = delete;
    ~InterProcessLock(); // releases the lock

    // Replaces the file's whole content.
    GP::Status replaceContent(std::string_view text);
    // Removes the lock file from its folder while the lock is held; the lock goes when this object does.
    GP::Status removeFile();

    const std::filesystem::path& path() const { return m_path; }

private:
    InterProcessLock(std::filesystem::path file, int descriptor);

    std::filesystem::path m_path;
    int m_descriptor = -1;
};

} // namespace OV::Platform
