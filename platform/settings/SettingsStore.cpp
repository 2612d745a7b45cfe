/*
 * Finds the folder each settings hive lives in and judges and splits the names used inside it.
 * Roots are worked out from the environment again on every call, so a changed variable takes
 * effect at once and nothing is cached. Paths are cut at backslashes, and each piece has to pass
 * the key name check before the caller gets any names. No file or folder is touched here.
 */
#include "platform/settings/SettingsStore.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace OV::Platform {

namespace {

std::filesystem::path environmentPath(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset, so an empty override cannot turn into a root
    // relative to the working folder.
    if (value == nullptr || *value == '\0') {
        return {};
    }
    return std::filesystem::path(value);
}

std::filesystem::path homeFolder() {
    auto home = environmentPath("HOME");
    if (!home.empty()) {
        return home;
    }
    // Without HOME the passwd entry of the effective user decides, and "/" is the last resort, so
    // the result is never an empty path.
    if (const passwd* entry = getpwuid(geteuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return std::filesystem::path(entry->pw_dir);
    }
    return std::filesystem::path("/");
}

char foldAscii(char c) {
    // Works on bytes and ignores the locale: 'Q' becomes 'q', while digits and the bytes of
    // multi-byte UTF-8 characters stay as they are.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::filesystem::path SettingsStore::hiveRoot(SettingsHive hive) {
    const auto overrideRoot = environmentPath("OV_SETTINGS_DIR");
    switch (hive) {
    case SettingsHive::User:
        if (!overrideRoot.empty()) {
            return overrideRoot / "user";
        }
        // A relative XDG_CONFIG_HOME is passed over, as an unset one is; an empty path is not
        // absolute either, so one test covers both.
        if (auto config = environmentPath("XDG_CONFIG_HOME"); config.is_absolute()) {
            return config / "Orvanta";
        }
        return homeFolder() / ".config" / "Orvanta";
    case SettingsHive::Machine:
    case SettingsHive::Machine32: {
        const char* const leaf = hive == SettingsHive::Machine ? "machine" : "machine32";
        if (!overrideRoot.empty()) {
            return overrideRoot / leaf;
        }
        if (auto machine = environmentPath("OV_MACHINE_SETTINGS_DIR"); machine.is_absolute()) {
            return machine / leaf;
        }
        return std::filesystem::path("/etc/Orvanta") / leaf;
    }
    }
    return {};
}

bool SettingsStore::isValidKeyName(std::string_view name) {
    // The explicit length 3 keeps the zero byte in the searched set; a view built from the bare
    // literal would end before it.
    return !name.empty() && name.size() <= maxKeyNameLength && name.front() != '.' &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool SettingsStore::isValidValueName(std::string_view name) {
    return name.size() <= maxValueNameLength;
}

bool SettingsStore::namesEqual(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) {
        return false;
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (foldAscii(left[i]) != foldAscii(right[i])) {
            return false;
        }
    }
    return true;
}

std::error_code SettingsStore::splitKeyPath(std::string_view path, std::vector<std::string>& names) {
    names.clear();
    // Just one trailing separator is dropped: "a\b\" gives a and b, but "a\\" still ends in an
    // empty name and is refused below.
    if (!path.empty() && path.back() == '\\') {
        path.remove_suffix(1);
        if (path.empty()) {
            return std::make_error_code(std::errc::invalid_argument);
        }
    }
    if (path.empty()) {
        return {};
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find('\\', start);
        const std::string_view name = path.substr(start, end == std::string_view::npos ? path.npos : end - start);
        if (!isValidKeyName(name)) {
            // Names already collected are dropped, so a failed call leaves the list empty.
            names.clear();
            return std::make_error_code(std::errc::invalid_argument);
        }
        names.emplace_back(name);
        if (end == std::string_view::npos) {
            return {};
        }
        start = end + 1;
    }
}

} // namespace OV::Platform
