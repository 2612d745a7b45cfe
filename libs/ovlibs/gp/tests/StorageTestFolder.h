/*
 * Makes a uniquely named directory in the constructor and deletes it with its contents in the
 * destructor, so paths taken from it are valid only while the object lives.
 */
#pragma once

// A private scratch folder for one test, removed with everything in it when the test ends.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace OV::GP::Testing {

class StorageTestFolder {
public:
    StorageTestFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/ovgp-storage-XXXXXX";
        // mkdtemp replaces the six X characters in place, so the string must be writable and holds
        // the real path afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a scratch folder");
        }
        m_path = pattern;
    }
    ~StorageTestFolder() {
        // Passing an error code keeps remove_all from throwing file system errors out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would delete the folder while the original still uses it.
    StorageTestFolder(const StorageTestFolder&) = delete;
    StorageTestFolder& operator=(const StorageTestFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    std::filesystem::path file(std::string_view name, std::string_view contents) const {
        const std::filesystem::path target = m_path / name;
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the path is returned.
        std::ofstream(target, std::ios::binary).write(contents.data(), static_cast<std::streamsize>(contents.size()));
        return target;
    }

    static std::string contents(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path m_path;
};

} // namespace OV::GP::Testing
