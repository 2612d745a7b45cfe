#pragma once

// Small helpers for tests that work with files, environment variables and other users.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace OV::TestSupport {

// $TMPDIR when set and not empty, else /tmp.
inline std::filesystem::path temporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    return base != nullptr && *base != '\0' ? base : "/tmp";
}

// The text as one part of a file name: every '/' (a parameterised test's name holds one) and NUL becomes '-'.
inline std::string fileNamePart(std::string text) {
    for (char& c : text) {
        if (c == '/' || c == '\0')
            c = '-';
    }
    return text.empty() ? std::string("unnamed") : text;
}

// A new folder of the caller's alone (mode 0700) under the temporary folder, named "<name>-XXXXXX", which stays after
// the test: where a failed run leaves what it keeps to look at. Empty when it could not be made.
inline std::filesystem::path keptFolder(const std::string& name) {
    std::string pattern = (temporaryFolder() / (fileNamePart(name) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        return {};
    return pattern;
}

// A private folder under $TMPDIR (or /tmp, or the base given), removed with everything in it at the end of the test.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::filesystem::path& base = temporaryFolder(), const char* prefix = "ov-test") {
        std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed in " + base.string());
        m_path = std::filesystem::canonical(pattern);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        if (!m_kept.empty() && std::filesystem::exists(m_kept, ignored)) {
            for (const auto& entry : std::filesystem::directory_iterator(m_path, ignored)) {
                if (entry.path() != m_kept)
                    std::filesystem::remove_all(entry.path(), ignored);
            }
            return;
        }
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return m_path / relative; }
    // What a failed test leaves to look at: at the end the folder stays with this one file of it (directly inside
    // it), everything else removed; a file that was never written keeps nothing.
    void keepOnly(const std::filesystem::path& file) { m_kept = file; }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_kept;
};

// Sets or unsets environment variables for the life of the object and restores the old values after.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    ScopedEnvironment& set(const std::string& name, const std::string& value) {
        save(name);
        setenv(name.c_str(), value.c_str(), 1);
        return *this;
    }
    ScopedEnvironment& unset(const std::string& name) {
        save(name);
        unsetenv(name.c_str());
        return *this;
    }

private:
    void save(const std::string& name) {
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Writes the text to the file, creating its parent folders.
inline void writeTextFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << text;
}

inline std::string readTextFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// The user id tests drop to when they need a user without rights.
inline constexpr uid_t NobodyId = 65534;

// Runs check in a forked child, optionally as another user (and that user's id as group); true when it answered
// true. Assertions do not cross the process boundary, so the check reports through its result.
inline bool runInChild(const std::function<bool()>& check, std::optional<uid_t> asUser = std::nullopt) {
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        int code = 1;
        try {
            if (asUser && (setgroups(0, nullptr) != 0 || setgid(*asUser) != 0 || setuid(*asUser) != 0))
                _exit(3);
            code = check() ? 0 : 1;
        } catch (...) {
            code = 2;
        }
        _exit(code);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace OV::TestSupport
