#include "platform/settings/SettingsKey.h"

#include "platform/files/UnnamedFile.h"
#include "platform/files/WriteAll.h"
#include "platform/settings/SettingsValuesFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace OV::Platform {

namespace {

std::error_code lastError() {
    return {errno, std::system_category()};
}

// A failure of a key operation or of a value's, named by the key's path or the value's name.
GP::Unexpected<GP::Error> keyFailure(std::error_code error, std::string_view path) {
    return GP::unexpected(error,
                          path.empty() ? std::string("settings key") : "settings key '" + std::string(path) + "'");
}

GP::Unexpected<GP::Error> valueFailure(std::error_code error, std::string_view name) {
    return GP::unexpected(error, "settings value '" + std::string(name) + "'");
}

std::error_code errorOf(std::errc code) {
    return std::make_error_code(code);
}

// Owns one file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.m_fd, -1));
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd = -1) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

int flockRetrying(int fd, int operation) {
    int result;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

// An exclusive flock on a folder for the life of the object.
class FolderLock {
public:
    explicit FolderLock(int fd) : m_fd(fd) {
        if (flockRetrying(m_fd, LOCK_EX) != 0) {
            m_error = lastError();
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() {
        if (!m_error) {
            flockRetrying(m_fd, LOCK_UN);
        }
    }
    std::error_code error() const { return m_error; }

private:
    int m_fd;
    std::error_code m_error;
};

// Opens a folder inside `parent` without following a link in its place.
std::error_code openFolderAt(int parent, const std::string& name, UniqueFd& folder) {
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return lastError();
    }
    folder.reset(fd);
    return {};
}

struct FolderEntry {
    std::string name;
    bool isFolder = false;
};

std::error_code listFolder(int folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    const int listFd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) {
        return lastError();
    }
    DIR* dir = ::fdopendir(listFd);
    if (dir == nullptr) {
        const auto error = lastError();
        ::close(listFd);
        return error;
    }
    std::error_code error;
    while (true) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) {
                error = lastError();
            }
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status {};
            isFolder = ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
        }
        entries.push_back({name, isFolder});
    }
    ::closedir(dir);
    return error;
}

// Finds the folder of the sub-key `name` in `folder`: the exact spelling first, else the first (in byte order)
// folder whose name matches without regard to letter case.
std::error_code findSubKeyFolder(int folder, const std::string& name, std::string& actual) {
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode)) {
        actual = name;
        return {};
    }
    std::vector<FolderEntry> entries;
    if (auto error = listFolder(folder, entries)) {
        return error;
    }
    std::string best;
    for (const auto& entry : entries) {
        if (entry.isFolder && SettingsStore::isValidKeyName(entry.name) &&
            SettingsStore::namesEqual(entry.name, name) && (best.empty() || entry.name < best)) {
            best = entry.name;
        }
    }
    if (best.empty()) {
        return errorOf(std::errc::no_such_file_or_directory);
    }
    actual = best;
    return {};
}

std::error_code checkWritable(int folder) {
    if (::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0) {
        return lastError();
    }
    return {};
}

// The machine hives are read by every user whatever the umask of the process that writes them; the user hive
// follows the umask below its root, which is private to its owner.
bool sharedHive(SettingsHive hive) {
    return hive != SettingsHive::User;
}

constexpr mode_t sharedFolderMode = 0755;
constexpr mode_t sharedFileMode = 0644;

// Creates the folders of `path` that are missing, from the deepest one that exists down: where the root exists
// (every start but the first) that is one call.
std::error_code createRootFolders(const std::filesystem::path& path, SettingsHive hive) {
    const mode_t mode = sharedHive(hive) ? sharedFolderMode : 0700;
    const auto makeFolder = [&path, mode]() -> std::error_code {
        if (::mkdir(path.c_str(), mode) == 0) {
            ::chmod(path.c_str(), mode);
            return {};
        }
        return errno == EEXIST ? std::error_code() : lastError();
    };
    auto error = makeFolder();
    const std::filesystem::path parent = path.parent_path();
    if (error != std::errc::no_such_file_or_directory || parent.empty() || parent == path) {
        return error;
    }
    if (auto parentError = createRootFolders(parent, hive)) {
        return parentError;
    }
    return makeFolder();
}

std::error_code readValues(int folder, std::vector<NamedSettingsValue>& values) {
    values.clear();
    UniqueFd file(::openat(folder, SettingsStore::valuesFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        return errno == ENOENT ? std::error_code() : lastError();
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        return lastError();
    }
    if (!S_ISREG(status.st_mode)) {
        return errorOf(std::errc::bad_message);
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return lastError();
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    auto decoded = SettingsValuesFile::decode(bytes.data(), filled);
    if (!decoded) {
        return errorOf(std::errc::bad_message);
    }
    values = std::move(*decoded);
    return {};
}

std::error_code writeBytes(int fd, const std::vector<std::uint8_t>& bytes) {
    if (const int error = writeAll(fd, bytes.data(), bytes.size()); error != 0) {
        return std::error_code(error, std::generic_category());
    }
    return {};
}

// The temporary files of the values file: ".values.<pid>.<n>.tmp".
bool isValuesTemporaryName(std::string_view name) {
    const std::string_view prefix = std::string_view(SettingsStore::valuesFileName);
    const std::string_view suffix = ".tmp";
    if (name.size() <= prefix.size() + suffix.size() + 1 || !name.starts_with(prefix) || !name.ends_with(suffix) ||
        name[prefix.size()] != '.') {
        return false;
    }
    const std::string_view middle = name.substr(prefix.size() + 1, name.size() - prefix.size() - 1 - suffix.size());
    const std::size_t dot = middle.find('.');
    const auto digits = [](std::string_view part) {
        return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return dot != std::string_view::npos && digits(middle.substr(0, dot)) && digits(middle.substr(dot + 1));
}

// Removes the temporary files that writers left when they ended mid-save. Every writer holds the key's lock while
// its temporary file has a name, and the caller holds it now: any such file is a leftover.
void removeValuesLeftovers(int folder) {
    std::vector<FolderEntry> entries;
    if (listFolder(folder, entries)) {
        return;
    }
    for (const auto& entry : entries) {
        if (!entry.isFolder && isValuesTemporaryName(entry.name)) {
            ::unlinkat(folder, entry.name.c_str(), 0);
        }
    }
}

// A new temporary file of the values file: unnamed where the file system allows (a writer killed mid-save leaves
// nothing), else a new name. The name is the one the file has, or is to take before the rename.
std::error_code createValuesTemporary(int folder, UniqueFd& file, std::string& name, bool& named) {
    static std::atomic<unsigned> counter{0};
    const auto nextName = [] {
        return std::string(SettingsStore::valuesFileName) + "." + std::to_string(::getpid()) + "." +
               std::to_string(counter.fetch_add(1)) + ".tmp";
    };
    name = nextName();
    file.reset(openUnnamedFile(folder, 0644));
    if (file.valid()) {
        named = false;
        return {};
    }
    if (errno != EOPNOTSUPP) {
        return lastError();
    }
    named = true;
    for (int attempt = 0; attempt < 100; ++attempt, name = nextName()) {
        file.reset(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (file.valid()) {
            return {};
        }
        if (errno != EEXIST) {
            return lastError();
        }
    }
    return errorOf(std::errc::file_exists);
}

// Replaces the values file: the new contents go to a fresh temporary file in the same folder, reach the disk, and
// are renamed over the old file. On any failure the old file stays as it was. Called under the key's lock.
std::error_code writeValues(int folder, SettingsHive hive, const std::vector<NamedSettingsValue>& values) {
    removeValuesLeftovers(folder);
    if (values.empty()) {
        if (::unlinkat(folder, SettingsStore::valuesFileName, 0) != 0 && errno != ENOENT) {
            return lastError();
        }
        return {};
    }
    UniqueFd file;
    std::string temporaryName;
    bool named = false;
    if (auto error = createValuesTemporary(folder, file, temporaryName, named)) {
        return error;
    }
    std::error_code error;
    if (sharedHive(hive) && ::fchmod(file.get(), sharedFileMode) != 0) {
        error = lastError();
    }
    if (!error) {
        error = writeBytes(file.get(), SettingsValuesFile::encode(values));
    }
    if (!error && ::fsync(file.get()) != 0) {
        error = lastError();
    }
    if (!error && !named) {
        if (const int failed = nameUnnamedFile(file.get(), folder, temporaryName.c_str()); failed != 0) {
            error = std::error_code(failed, std::system_category());
        } else {
            named = true;
        }
    }
    if (!error && ::close(file.release()) != 0) {
        error = lastError();
    }
    if (!error && ::renameat(folder, temporaryName.c_str(), folder, SettingsStore::valuesFileName) != 0) {
        error = lastError();
    }
    if (error && named) {
        ::unlinkat(folder, temporaryName.c_str(), 0);
    }
    return error;
}

std::vector<NamedSettingsValue>::iterator findValue(std::vector<NamedSettingsValue>& values, std::string_view name) {
    return std::find_if(values.begin(), values.end(), [name](const NamedSettingsValue& entry) {
        return SettingsStore::namesEqual(entry.name, name);
    });
}

// Removes the folder `name` in `parent` with everything in it, each folder under its own lock so that no writer
// adds a file while it is emptied.
std::error_code removeFolderTree(int parent, const std::string& name) {
    UniqueFd folder;
    if (auto error = openFolderAt(parent, name, folder)) {
        return error;
    }
    {
        FolderLock lock(folder.get());
        if (lock.error()) {
            return lock.error();
        }
        std::vector<FolderEntry> entries;
        if (auto error = listFolder(folder.get(), entries)) {
            return error;
        }
        for (const auto& entry : entries) {
            if (entry.isFolder) {
                if (auto error = removeFolderTree(folder.get(), entry.name)) {
                    return error;
                }
            } else if (::unlinkat(folder.get(), entry.name.c_str(), 0) != 0) {
                return lastError();
            }
        }
    }
    folder.reset();
    if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0) {
        return lastError();
    }
    return {};
}

} // namespace

struct SettingsKey::State {
    State(UniqueFd openFolder, SettingsHive keyHive, SettingsAccess keyAccess)
        : folder(std::move(openFolder)), hive(keyHive), access(keyAccess) {}

    UniqueFd folder;
    SettingsHive hive;
    SettingsAccess access;
    std::recursive_mutex updateMutex;
    int lockDepth = 0;
};

SettingsKey::UpdateLock::UpdateLock(std::shared_ptr<State> state) : m_state(std::move(state)) {
    if (!m_state) {
        m_error = errorOf(std::errc::bad_file_descriptor);
        return;
    }
    m_state->updateMutex.lock();
    if (m_state->lockDepth == 0 && flockRetrying(m_state->folder.get(), LOCK_EX) != 0) {
        m_error = lastError();
        m_state->updateMutex.unlock();
        m_state.reset();
        return;
    }
    ++m_state->lockDepth;
}

SettingsKey::UpdateLock::UpdateLock(UpdateLock&& other) noexcept
    : m_state(std::move(other.m_state)), m_error(other.m_error) {}

SettingsKey::UpdateLock::~UpdateLock() {
    if (!m_state) {
        return;
    }
    if (--m_state->lockDepth == 0) {
        flockRetrying(m_state->folder.get(), LOCK_UN);
    }
    m_state->updateMutex.unlock();
}

SettingsKey::SettingsKey() = default;
SettingsKey::~SettingsKey() = default;
SettingsKey::SettingsKey(SettingsKey&&) noexcept = default;
SettingsKey& SettingsKey::operator=(SettingsKey&&) noexcept = default;
SettingsKey::SettingsKey(std::shared_ptr<State> state) : m_state(std::move(state)) {}

GP::Expected<SettingsKey> SettingsKey::open(SettingsHive hive, std::string_view path, SettingsAccess access) {
    UniqueFd root(::open(SettingsStore::hiveRoot(hive).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid()) {
        return keyFailure(lastError(), path);
    }
    const SettingsKey rootKey(std::make_shared<State>(std::move(root), hive, SettingsAccess::Read));
    return rootKey.openSubKey(path, access);
}

GP::Expected<SettingsKey> SettingsKey::create(SettingsHive hive, std::string_view path) {
    std::vector<std::string> names;
    if (auto error = SettingsStore::splitKeyPath(path, names)) {
        return keyFailure(error, path);
    }
    const auto rootPath = SettingsStore::hiveRoot(hive);
    if (auto error = createRootFolders(rootPath, hive)) {
        return keyFailure(error, path);
    }
    UniqueFd root(::open(rootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid()) {
        return keyFailure(lastError(), path);
    }
    const SettingsKey rootKey(std::make_shared<State>(std::move(root), hive, SettingsAccess::Full));
    return rootKey.createSubKey(path);
}

namespace {

// Walks from `start` down the names of a key path, each folder found without regard to letter case. With `create`,
// a missing folder is made under the lock of its parent: the lock of `startKey` for the first name, a folder lock
// below it. Looking again under the lock means that two processes creating one key in different letter cases end
// up with one folder. A folder this walk has just made holds nothing but what a concurrent creator made in it under
// its lock, so below it the walk looks only once, under the lock.
std::error_code walkKeyPath(const SettingsKey& startKey, int start, SettingsHive hive,
                            const std::vector<std::string>& names, bool create, UniqueFd& folder) {
    // The key at the end gets a descriptor of its own, so that its lock is its own too.
    UniqueFd current;
    if (auto error = openFolderAt(start, ".", current)) {
        return error;
    }
    bool inCreatedFolder = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string actual;
        bool created = false;
        auto error = inCreatedFolder ? errorOf(std::errc::no_such_file_or_directory)
                                     : findSubKeyFolder(current.get(), names[i], actual);
        if (create && error == std::errc::no_such_file_or_directory) {
            std::optional<SettingsKey::UpdateLock> parentLock;
            std::optional<FolderLock> folderLock;
            if (i == 0) {
                parentLock.emplace(startKey.lockForUpdate());
                error = parentLock->error();
            } else {
                folderLock.emplace(current.get());
                error = folderLock->error();
            }
            if (error) {
                return error;
            }
            error = findSubKeyFolder(current.get(), names[i], actual);
            if (error == std::errc::no_such_file_or_directory) {
                if (::mkdirat(current.get(), names[i].c_str(), sharedHive(hive) ? sharedFolderMode : 0777) != 0) {
                    return lastError();
                }
                actual = names[i];
                created = true;
                error = {};
            }
        }
        if (error) {
            return error;
        }
        UniqueFd next;
        if (auto openError = openFolderAt(current.get(), actual, next)) {
            return openError;
        }
        if (created && sharedHive(hive)) {
            ::fchmod(next.get(), sharedFolderMode);
        }
        current = std::move(next);
        inCreatedFolder = created;
    }
    folder = std::move(current);
    return {};
}

} // namespace

GP::Expected<SettingsKey> SettingsKey::openSubKey(std::string_view path, SettingsAccess access) const {
    return subKey(path, access, false);
}

GP::Expected<SettingsKey> SettingsKey::createSubKey(std::string_view path) const {
    return subKey(path, SettingsAccess::Full, true);
}

GP::Expected<SettingsKey> SettingsKey::subKey(std::string_view path, SettingsAccess access, bool create) const {
    if (!isOpen()) {
        return keyFailure(errorOf(std::errc::bad_file_descriptor), path);
    }
    if (create && m_state->access == SettingsAccess::Read) {
        return keyFailure(errorOf(std::errc::permission_denied), path);
    }
    std::vector<std::string> names;
    if (auto error = SettingsStore::splitKeyPath(path, names)) {
        return keyFailure(error, path);
    }
    UniqueFd folder;
    if (auto error = walkKeyPath(*this, m_state->folder.get(), m_state->hive, names, create, folder)) {
        return keyFailure(error, path);
    }
    if (access != SettingsAccess::Read) {
        if (auto error = checkWritable(folder.get())) {
            return keyFailure(error, path);
        }
    }
    return SettingsKey(std::make_shared<State>(std::move(folder), m_state->hive, access));
}

bool SettingsKey::isOpen() const {
    return m_state != nullptr;
}

SettingsHive SettingsKey::hive() const {
    return m_state ? m_state->hive : SettingsHive::User;
}

SettingsAccess SettingsKey::access() const {
    return m_state ? m_state->access : SettingsAccess::Read;
}

void SettingsKey::close() {
    m_state.reset();
}

GP::Expected<SettingsValue> SettingsKey::getValue(std::string_view name) const {
    if (!isOpen()) {
        return valueFailure(errorOf(std::errc::bad_file_descriptor), name);
    }
    if (!SettingsStore::isValidValueName(name)) {
        return valueFailure(errorOf(std::errc::invalid_argument), name);
    }
    std::vector<NamedSettingsValue> values;
    if (auto error = readValues(m_state->folder.get(), values)) {
        return valueFailure(error, name);
    }
    const auto found = findValue(values, name);
    if (found == values.end()) {
        return valueFailure(errorOf(std::errc::no_such_file_or_directory), name);
    }
    return std::move(found->value);
}

GP::Status SettingsKey::setValue(std::string_view name, const SettingsValue& value) {
    if (!isKnownSettingsValueType(static_cast<std::uint32_t>(value.type))) {
        return valueFailure(errorOf(std::errc::invalid_argument), name);
    }
    if (value.data.size() > UINT32_MAX) {
        return valueFailure(errorOf(std::errc::value_too_large), name);
    }
    return changeValues(name, [name, &value](std::vector<NamedSettingsValue>& values) {
        if (auto found = findValue(values, name); found != values.end()) {
            found->value = value;
        } else {
            values.push_back({std::string(name), value});
        }
        return std::error_code();
    });
}

GP::Status SettingsKey::deleteValue(std::string_view name) {
    return changeValues(name, [name](std::vector<NamedSettingsValue>& values) {
        const auto found = findValue(values, name);
        if (found == values.end()) {
            return errorOf(std::errc::no_such_file_or_directory);
        }
        values.erase(found);
        return std::error_code();
    });
}

GP::Status SettingsKey::changeValues(std::string_view name, const ValuesChange& change) {
    if (!isOpen()) {
        return valueFailure(errorOf(std::errc::bad_file_descriptor), name);
    }
    if (m_state->access == SettingsAccess::Read) {
        return valueFailure(errorOf(std::errc::permission_denied), name);
    }
    if (!SettingsStore::isValidValueName(name)) {
        return valueFailure(errorOf(std::errc::invalid_argument), name);
    }
    const UpdateLock lock = lockForUpdate();
    if (!lock) {
        return valueFailure(lock.error(), name);
    }
    std::vector<NamedSettingsValue> values;
    if (auto error = readValues(m_state->folder.get(), values)) {
        return valueFailure(error, name);
    }
    if (auto error = change(values)) {
        return valueFailure(error, name);
    }
    if (auto error = writeValues(m_state->folder.get(), m_state->hive, values)) {
        return valueFailure(error, name);
    }
    return {};
}

GP::Status SettingsKey::deleteTree(std::string_view path) {
    if (!isOpen()) {
        return keyFailure(errorOf(std::errc::bad_file_descriptor), path);
    }
    if (m_state->access == SettingsAccess::Read) {
        return keyFailure(errorOf(std::errc::permission_denied), path);
    }
    std::vector<std::string> names;
    if (auto error = SettingsStore::splitKeyPath(path, names)) {
        return keyFailure(error, path);
    }
    if (names.empty()) {
        return keyFailure(errorOf(std::errc::invalid_argument), path);
    }
    const std::string leaf = names.back();
    names.pop_back();
    UniqueFd parent;
    if (auto error = walkKeyPath(*this, m_state->folder.get(), m_state->hive, names, false, parent)) {
        return keyFailure(error, path);
    }
    std::string actual;
    if (auto error = findSubKeyFolder(parent.get(), leaf, actual)) {
        return keyFailure(error, path);
    }
    if (auto error = removeFolderTree(parent.get(), actual)) {
        return keyFailure(error, path);
    }
    return {};
}

GP::Expected<std::vector<std::string>> SettingsKey::enumerateSubKeys() const {
    std::vector<std::string> names;
    if (!isOpen()) {
        return keyFailure(errorOf(std::errc::bad_file_descriptor), "");
    }
    std::vector<FolderEntry> entries;
    if (auto error = listFolder(m_state->folder.get(), entries)) {
        return keyFailure(error, "");
    }
    for (auto& entry : entries) {
        if (entry.isFolder && SettingsStore::isValidKeyName(entry.name)) {
            names.push_back(std::move(entry.name));
        }
    }
    auto folded = [](const std::string& text) {
        std::string out = text;
        std::transform(out.begin(), out.end(), out.begin(),
                       [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
        return out;
    };
    std::sort(names.begin(), names.end(), [&folded](const std::string& left, const std::string& right) {
        const auto foldedLeft = folded(left);
        const auto foldedRight = folded(right);
        return foldedLeft != foldedRight ? foldedLeft < foldedRight : left < right;
    });
    return names;
}

GP::Status SettingsKey::flush() {
    if (!isOpen()) {
        return keyFailure(errorOf(std::errc::bad_file_descriptor), "");
    }
    if (::fsync(m_state->folder.get()) != 0) {
        return keyFailure(lastError(), "");
    }
    return {};
}

SettingsKey::UpdateLock SettingsKey::lockForUpdate() const {
    return UpdateLock(m_state);
}

} // namespace OV::Platform
