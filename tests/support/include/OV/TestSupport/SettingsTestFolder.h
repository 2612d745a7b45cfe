#pragma once

// Test support shared by the settings store tests and the tests of the settings users: a private settings folder
// per test, and a child process that runs without super-user rights (tests run as root in CI, and root ignores
// file modes).

#include "OV/TestSupport/OtherUser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace OV::Platform::Testing {

// A fresh folder named in OV_SETTINGS_DIR for the life of the object. It is reachable by every user, so that a
// child dropped to "nobody" can reach the hives inside it.
class SettingsTestFolder {
public:
    SettingsTestFolder() {
        std::string pattern = (OV::TestSupport::sharedTemporaryFolder() / "ovsettings-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
            return;
        }
        m_path = pattern;
        ::chmod(m_path.c_str(), 0755);
        if (const char* previous = std::getenv("OV_SETTINGS_DIR")) {
            m_previous = previous;
            m_hadPrevious = true;
        }
        ::setenv("OV_SETTINGS_DIR", m_path.c_str(), 1);
    }
    SettingsTestFolder(const SettingsTestFolder&) = delete;
    SettingsTestFolder& operator=(const SettingsTestFolder&) = delete;
    ~SettingsTestFolder() {
        if (m_hadPrevious) {
            ::setenv("OV_SETTINGS_DIR", m_previous.c_str(), 1);
        } else {
            ::unsetenv("OV_SETTINGS_DIR");
        }
        if (!m_path.empty()) {
            setWritable(m_path, true);
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
    }

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path user() const { return m_path / "user"; }
    std::filesystem::path machine() const { return m_path / "machine"; }
    std::filesystem::path machine32() const { return m_path / "machine32"; }

    // Makes the machine hives unwritable for the child of runWithoutRights and the user hive writable by it.
    void prepareForUnprivilegedChild() {
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            ASSERT_NE(nobody, nullptr);
            std::filesystem::create_directories(user());
            chownTree(user(), nobody->pw_uid, nobody->pw_gid);
        } else {
            setWritable(machine(), false);
            setWritable(machine32(), false);
        }
    }

private:
    static void chownTree(const std::filesystem::path& root, uid_t uid, gid_t gid) {
        ::lchown(root.c_str(), uid, gid);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            ::lchown(entry.path().c_str(), uid, gid);
        }
    }

    static void setWritable(const std::filesystem::path& root, bool writable) {
        std::error_code error;
        if (!std::filesystem::is_directory(root, error)) {
            return;
        }
        const auto apply = [writable](const std::filesystem::path& folder) {
            ::chmod(folder.c_str(), writable ? 0755 : 0555);
        };
        apply(root);
        for (auto it = std::filesystem::recursive_directory_iterator(root, error);
             it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error)) {
                apply(it->path());
            }
        }
    }

    std::filesystem::path m_path;
    std::string m_previous;
    bool m_hadPrevious = false;
};

// Runs `body` in a forked child and answers its exit code: 0 when the body ran without a failed expectation (the
// child prints its failures itself).
inline int runInChildProcess(const std::function<void()>& body, bool dropRights = false) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (dropRights && ::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (nobody == nullptr || ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
                ::setuid(nobody->pw_uid) != 0) {
                ::_exit(3);
            }
        }
        body();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// runInChildProcess in a child that, as root, first becomes "nobody".
inline int runWithoutRights(const std::function<void()>& body) {
    return runInChildProcess(body, true);
}

} // namespace OV::Platform::Testing
