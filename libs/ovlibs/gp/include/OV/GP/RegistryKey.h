#pragma once

// A key anywhere under the user hive or the machine hive, in the machine's 64-bit or 32-bit view, with an elevated
// path for machine keys the process may not write. Key paths use backslashes and are matched without regard to
// letter case. `open`, `getDword`, `getString`, `setString` and `setBool` hold the registry mutex (OV/GP/Registry.h)
// for their whole run.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace OV::Platform {
class ElevatedSettingsWriter;
struct SettingsValue;
} // namespace OV::Platform

namespace OV::GP {

class RegistryKey {
public:
    // Open flags.
    static constexpr uint32_t kRead = 0x001;         // read; with kAllScopes, read from all scopes
    static constexpr uint32_t kWrite = 0x002;        // read, set values, create sub-keys
    static constexpr uint32_t kCreate = 0x004;       // full access; create the key when it does not exist
    static constexpr uint32_t kCurrentUser = 0x008;  // the current user's hive
    static constexpr uint32_t kLocalMachine = 0x010; // the machine hive
    static constexpr uint32_t kElevated = 0x020;     // machine key through the elevated writer; dropped when the
                                                     // process runs elevated
    static constexpr uint32_t kView32 = 0x040;       // the machine hive's 32-bit view (else the 64-bit view)
    static constexpr uint32_t kAllScopes = 0x080;    // with kRead: open the key in all three places, for reading
    static constexpr uint32_t kNoUser = 0x100;       // with kRead | kAllScopes: leave the user hive out

    // Views.
    static constexpr uint32_t kViewUser = 0;
    static constexpr uint32_t kViewMachine = 1;
    static constexpr uint32_t kViewMachine32 = 2;
    static constexpr uint32_t kViewNone = 3;

    enum class Root { None, CurrentUser, LocalMachine };

    RegistryKey();
    ~RegistryKey();
    RegistryKey(RegistryKey&&) noexcept;
    RegistryKey& operator=(RegistryKey&&) noexcept;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    bool open(const std::string& path, uint32_t flags);
    // Flushes and closes the key (or closes the three all-scopes handles); clears the texts, the flags and the
    // elevated marks; view becomes kViewNone.
    void close();
    // Closes, then clears the whole object.
    void reset();
    // Flushes the key when it was opened with kWrite or kCreate.
    void flush();

    // Reads a 32-bit number value of exactly 4 bytes; the output is written only when found.
    bool getDword(const char* name, uint32_t& value);
    bool getDword(const std::string& name, uint32_t& value);
    // getDword, then "not 0".
    bool getBool(const char* name, bool& value);
    bool getBool(const std::string& name, bool& value);
    // Reads a text, expandable text or multi-text value (its first text) as UTF-8.
    bool getString(const char* name, std::string& value);
    bool getString(const std::string& name, std::string& value);

    bool setString(const std::string& name, const std::string& value);
    // Writes the number 1 or 0.
    bool setBool(const std::string& name, bool value);

    bool isOpen() const;
    const std::string& path() const { return m_path; }
    const std::string& parentPath() const { return m_parentPath; }
    const std::string& leafName() const { return m_leafName; }
    Root root() const { return m_root; }
    uint32_t flags() const { return m_flags; }
    uint32_t view() const { return m_view; }
    bool isElevated() const { return m_elevated; }
    bool elevatedOpenDone() const { return m_elevatedOpenDone; }

private:
    struct Handles;

    bool openAllScopes();
    bool openElevated();
    void releaseElevated();
    // Looks for the value in the open key, or in the all-scopes places in order, and answers the first that
    // `accepts` takes.
    bool findStored(const char* name, bool (*accepts)(const Platform::SettingsValue&),
                    Platform::SettingsValue& stored) const;
    bool readNumber(const char* name, uint32_t& value);
    bool readText(const char* name, std::string& value);
    // Writes to the open key, or through the elevated writer for an elevated key.
    bool writeValue(const std::string& name, const Platform::SettingsValue& stored,
                    const std::function<bool(Platform::ElevatedSettingsWriter&)>& writeElevated);

    std::string m_path;
    std::string m_parentPath;
    std::string m_leafName;
    std::unique_ptr<Handles> m_handles; // the key, the three all-scopes handles, the elevated writer while in use
    Root m_root = Root::None;
    uint32_t m_flags = 0;
    uint32_t m_view = kViewNone;
    bool m_elevated = false;
    bool m_elevatedOpenDone = false;
};

namespace DETAIL {

// This thread's elevated writer: the same one again for a thread that holds one (counted), else the one shared by
// the process, else a newly connected one that becomes the shared one. Null when none could be connected.
std::shared_ptr<Platform::ElevatedSettingsWriter> getElevatedRegistryObject();
// Gives back one use of this thread's writer. The last use drops the thread's entry; when this thread connected
// the shared writer and is not the thread that opened the product settings, the shared writer is dropped too.
void releaseElevatedRegistryObject();

} // namespace DETAIL

} // namespace OV::GP
