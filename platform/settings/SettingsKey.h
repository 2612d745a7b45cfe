#pragma once

#include "OV/GP/Expected.h"
#include "platform/settings/SettingsStore.h"
#include "platform/settings/SettingsValue.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace OV::Platform {

struct NamedSettingsValue;

// One open key of the settings store: a folder below a hive root, held open by a descriptor so that every later
// operation stays inside it. Nothing below the hive root is reached through a symbolic link.
//
// Values are read from the key's values file on every call; a change rewrites that file whole into a temporary
// file in the same folder and renames it into place, under an exclusive flock on the key's folder. Readers take no
// lock (a rename is atomic), so a reader sees either the old or the new file. A values file that is not well formed
// is refused (bad_message) for reads and writes alike and is left as it is.
//
// Errors carry errno values: no_such_file_or_directory for a missing key or value, permission_denied for a change
// without the rights (from the key's access or from the files), invalid_argument for a bad name, bad_message for a
// damaged values file, bad_file_descriptor on a closed key.
//
// Reads and changes through one object may come from several threads; closing, moving or assigning it must not
// overlap them. Two objects for the same folder in one thread must not hold update locks at once: the second lock
// would wait for the first. The machine hives are written readable for every user (folders 0755, files 0644),
// whatever the umask; the user hive's root is created private (0700).
class SettingsKey {
    struct State;

public:
    // Holds the key's exclusive lock: every change made through the key while it lives, and the reads between them,
    // form one step that no other process or key object interleaves with. Nested locks on one key are allowed.
    class UpdateLock {
    public:
        UpdateLock(UpdateLock&& other) noexcept;
        UpdateLock& operator=(UpdateLock&&) = delete;
        ~UpdateLock();

        std::error_code error() const { return m_error; }
        explicit operator bool() const { return !m_error; }

    private:
        friend class SettingsKey;
        explicit UpdateLock(std::shared_ptr<State> state);

        std::shared_ptr<State> m_state;
        std::error_code m_error;
    };

    SettingsKey();
    ~SettingsKey();
    SettingsKey(SettingsKey&&) noexcept;
    SettingsKey& operator=(SettingsKey&&) noexcept;

    // Opens an existing key of a hive with the given access. Write and Full need write rights on the key's folder.
    static GP::Expected<SettingsKey> open(SettingsHive hive, std::string_view path, SettingsAccess access);
    // Opens a key with full access, creating it, the keys above it and the hive root where they are missing.
    static GP::Expected<SettingsKey> create(SettingsHive hive, std::string_view path);

    GP::Expected<SettingsKey> openSubKey(std::string_view path, SettingsAccess access) const;
    GP::Expected<SettingsKey> createSubKey(std::string_view path) const;

    bool isOpen() const;
    SettingsHive hive() const;
    SettingsAccess access() const;
    void close();

    GP::Expected<SettingsValue> getValue(std::string_view name) const;
    GP::Status setValue(std::string_view name, const SettingsValue& value);
    GP::Status deleteValue(std::string_view name);
    // Deletes the sub-key at `path` with everything below it. Stops at the first failure and reports it.
    GP::Status deleteTree(std::string_view path);
    // The names of the sub-keys, sorted without regard to letter case.
    GP::Expected<std::vector<std::string>> enumerateSubKeys() const;
    // Makes the changes made so far durable.
    GP::Status flush();

    UpdateLock lockForUpdate() const;

private:
    explicit SettingsKey(std::shared_ptr<State> state);
    using ValuesChange = std::function<std::error_code(std::vector<NamedSettingsValue>&)>;
    // Reads the values file, applies `change` and writes the result, all under the update lock.
    GP::Status changeValues(std::string_view name, const ValuesChange& change);
    GP::Expected<SettingsKey> subKey(std::string_view path, SettingsAccess access, bool create) const;

    std::shared_ptr<State> m_state;
};

} // namespace OV::Platform
