#pragma once

// Tests that run something as another user (the super-user's tests drop to "nobody"). The checkout and $TMPDIR may
// lie in folders only their owner can enter, so such tests put what the other user must reach (sockets, folders,
// helper programs) under a base that user can reach, and check that it can, so that "not reached" never passes as
// "refused".

#include "OV/TestSupport/FolderTestSupport.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace OV::TestSupport {

// An account id that is neither this process's user nor the super-user: "nobody", or the id below it when the tests
// themselves run as "nobody". For peers a test makes up as another user.
inline uid_t strangerId() {
    return geteuid() == NobodyId ? NobodyId - 1 : NobodyId;
}

// True when the user can enter the folder (search rights on it and on every folder above it). A child process
// that becomes the user asks; only the super-user can answer for another user.
inline bool userCanReach(const std::filesystem::path& folder, uid_t user = NobodyId) {
    if (geteuid() != 0)
        return geteuid() == user && access(folder.c_str(), X_OK) == 0;
    return runInChild([&] { return access(folder.c_str(), X_OK) == 0; }, user);
}

// The base for folders another user must reach: $TMPDIR (or /tmp) when "nobody" can enter it, else /tmp.
inline std::filesystem::path sharedTemporaryFolder() {
    const std::filesystem::path preferred = temporaryFolder();
    if (geteuid() != 0 || userCanReach(preferred))
        return preferred;
    return "/tmp";
}

// A scratch folder that another user can enter and read (mode 0755), removed with everything in it at the end.
class SharedScratchFolder : public ScratchFolder {
public:
    SharedScratchFolder() : ScratchFolder(sharedTemporaryFolder(), "ov-shared") {
        std::filesystem::permissions(path(), std::filesystem::perms(0755));
    }
};

// A copy of a program in a shared scratch folder, so that another user can run a program that lies inside a private
// checkout. The copy goes with the object.
class SharedProgramCopy {
public:
    explicit SharedProgramCopy(const std::filesystem::path& program) : m_path(m_folder / program.filename()) {
        std::filesystem::copy_file(program, m_path);
        std::filesystem::permissions(m_path, std::filesystem::perms(0755));
    }
    const std::filesystem::path& path() const { return m_path; }
    const SharedScratchFolder& folder() const { return m_folder; }

private:
    SharedScratchFolder m_folder;
    std::filesystem::path m_path;
};

} // namespace OV::TestSupport
