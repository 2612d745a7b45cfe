#pragma once

#include "OV/GP/Expected.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace OV::Platform {

// A new version of a file shared between processes, written beside it and renamed over it: readers see the old
// file or the new one, never a part. The temporary file is created new (never following or reusing anything at its
// name) with the permissions of the file it replaces, or, for a new file, 0666 less the umask. Where the file system
// allows, it has no name until commit, so that a writer killed mid-save leaves nothing; elsewhere it is a hidden file
// beside the target, and each create first removes what earlier saves of the target left: a target never has more
// beside it than the temporary file of a save in flight.
class ReplacementFile {
public:
    // Each error names the temporary file or the target.
    static GP::Expected<ReplacementFile> create(const std::filesystem::path& target);

    ReplacementFile(ReplacementFile&& other) noexcept;
    ReplacementFile& operator=(ReplacementFile&&) = delete;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    // Removes the temporary file unless it was committed.
    ~ReplacementFile();

    // Appends bytes; a failure is kept and makes commit fail.
    bool write(const void* data, size_t size);
    // Flushes the bytes to the disk and renames the file over the target, then flushes the folder. A target that is
    // a symbolic link, a hard link (a file with a second name) or not a regular file is not replaced
    // (too_many_symbolic_link_levels, too_many_links, invalid_argument). On failure the target is untouched and the
    // temporary file is removed.
    GP::Status commit();

    // The temporary file's name; for an unnamed file, the name it takes at commit, just before the rename.
    const std::filesystem::path& temporaryPath() const { return m_temporary; }
    bool isNamed() const { return m_named; }
    // The fileVersionStamp of the committed file; 0 before commit.
    uint64_t versionStamp() const { return m_versionStamp; }

    // Removes the temporary files of the target that writers left behind when they ended during a save. A writer
    // holds an advisory lock on its temporary file until the file is renamed, so a file still being written is
    // left alone, also when its writer went on without the target's writer lock.
    static void removeLeftovers(const std::filesystem::path& target);

private:
    ReplacementFile(std::filesystem::path target, std::filesystem::path temporary, int folder, int descriptor,
                    bool named);
    // Links the unnamed file at m_temporary (a new random name when that is taken).
    std::error_code giveName();

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    int m_folder = -1;
    int m_descriptor = -1;
    bool m_named = false;
    std::error_code m_writeError;
    bool m_committed = false;
    uint64_t m_versionStamp = 0;
};

// A value that changes whenever the file at the path is replaced or written (its modification time and identity),
// never 0; the error when the path cannot be examined.
GP::Expected<uint64_t> fileVersionStamp(const std::filesystem::path& file);

struct RegularFileContent {
    std::string bytes;
    uint64_t versionStamp = 0; // the fileVersionStamp of exactly what was read
};

// The whole content of a regular file, opened without following a link at the last element. Fails with
// errc::invalid_argument for anything but a regular file and with errc::file_too_large when the file holds more
// than maxBytes; each error names the file.
GP::Expected<RegularFileContent> readRegularFile(const std::filesystem::path& file, size_t maxBytes);

} // namespace OV::Platform
