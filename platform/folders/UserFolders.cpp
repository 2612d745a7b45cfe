/*
 * Finds the folders of the user and of the suite, and opens or prepares folders and files that
 * must stay private. The lookups go from the environment or a configuration file to a default and
 * create nothing. The operations that change rights open first, then judge and change the open
 * descriptor, so the check and the change concern the same object even if the name is exchanged in
 * between. openPrivateFileBelow joins the two parts: openFolderBelow walks the folders, and the
 * file is opened relative to the folder it answers.
 */
#include "platform/folders/UserFolders.h"
#include "platform/folders/FolderChain.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace OV::Platform {

namespace fs = std::filesystem;

namespace {

// A variable that is set but empty counts as unset, so callers go on to their fallback.
std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

fs::path absoluteEnvironmentPath(const char* name, const fs::path& fallback) {
    const auto value = environmentValue(name);
    // A relative value would depend on the current folder of the process, so it is passed over
    // like an unset one.
    if (value && fs::path(*value).is_absolute())
        return *value;
    return fallback;
}

// Unlike absoluteEnvironmentPath this takes a relative value as it stands.
fs::path environmentPathOr(const char* name, const char* fallback) {
    const auto value = environmentValue(name);
    return value ? fs::path(*value) : fs::path(fallback);
}

std::optional<fs::path> passwordHome() {
    // sysconf answers -1 when the system names no size; the guess then only has to be a start,
    // since the loop below enlarges it.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // ERANGE means the buffer is too small. Doubling stops once it holds 1 MiB, which from 16384
    // takes six rounds. The strings of the entry lie inside the buffer, so the result is copied
    // into a path before the buffer goes away.
    while (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < 1 << 20)
        buffer.resize(buffer.size() * 2);
    if (found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0')
        return std::nullopt;
    return fs::path(found->pw_dir);
}

struct UserFolderNames {
    const char* userDirsKey; // the variable in user-dirs.dirs
    const char* defaultName; // the folder below home without that file
};

UserFolderNames namesOf(UserFolderKind kind) {
    switch (kind) {
    case UserFolderKind::Desktop:
        return {"XDG_DESKTOP_DIR", "Desktop"};
    case UserFolderKind::Documents:
        return {"XDG_DOCUMENTS_DIR", "Documents"};
    case UserFolderKind::Music:
        return {"XDG_MUSIC_DIR", "Music"};
    case UserFolderKind::Pictures:
        return {"XDG_PICTURES_DIR", "Pictures"};
    }
    // Serves only values outside the enumeration. As the switch has no default label, a compiler
    // can warn when a new kind lacks its case.
    return {"", ""};
}

// The text between double quotes with backslash escapes removed; nullopt when the quotes are not closed.
std::optional<std::string> unquote(std::string_view text) {
    if (text.empty() || text.front() != '"')
        return std::nullopt;
    std::string result;
    // Starts behind the opening quote and ends at the first unescaped one; text after the closing
    // quote is ignored.
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"')
            return result;
        // The character after a backslash is taken as it is, so an escaped quote does not end the
        // value.
        if (c == '\\' && i + 1 < text.size())
            result += text[++i];
        else
            result += c;
    }
    return std::nullopt;
}

// One value of user-dirs.dirs: "$HOME/relative" or an absolute path; anything else is not a valid entry.
std::optional<fs::path> userDirsValue(const std::string& value, const fs::path& home) {
    constexpr std::string_view homePrefix = "$HOME";
    if (value.starts_with(homePrefix)) {
        std::string_view rest = std::string_view(value).substr(homePrefix.size());
        if (rest.empty())
            return home;
        // The name goes on after the prefix, as in "$HOMEDIR/x", which leaves "DIR/x": that is
        // another variable, not the home folder.
        if (rest.front() != '/')
            return std::nullopt;
        // Joining a path that starts with a slash would replace home instead of extending it.
        // "$HOME//a" leaves "//a", which becomes "a" and then home/a; "$HOME/" leaves nothing and
        // means home itself.
        while (!rest.empty() && rest.front() == '/')
            rest.remove_prefix(1);
        return rest.empty() ? home : home / rest;
    }
    if (!value.empty() && value.front() == '/')
        return fs::path(value);
    return std::nullopt;
}

// Removes the carriage return of files with CRLF line ends as well as blanks. The answer is a view
// into the argument and must not outlive its text.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Answers nothing when the file cannot be opened or holds no valid entry for the kind. An invalid
// line is skipped, so it does not undo a valid one before it.
std::optional<fs::path> configuredUserFolder(UserFolderKind kind, const fs::path& home, const fs::path& configHome) {
    std::ifstream file(configHome / "user-dirs.dirs");
    if (!file)
        return std::nullopt;
    const std::string_view key = namesOf(kind).userDirsKey;
    std::optional<fs::path> result;
    std::string line;
    while (std::getline(file, line)) {
        const std::string_view text = trimmed(line);
        if (text.empty() || text.front() == '#')
            continue;
        // Splitting at the first equals sign keeps later ones as part of the folder name. The
        // whole key is compared, so XDG_DOCUMENTS_DIR_X does not pass for XDG_DOCUMENTS_DIR.
        const auto equals = text.find('=');
        if (equals == std::string_view::npos || trimmed(text.substr(0, equals)) != key)
            continue;
        const auto value = unquote(trimmed(text.substr(equals + 1)));
        if (!value)
            continue;
        if (auto folder = userDirsValue(*value, home))
            result = std::move(folder); // later lines win, as when the file is sourced by a shell
    }
    return result;
}

// Has to be called straight after the failing call, before anything else can change errno.
std::error_code lastError() {
    return {errno, std::generic_category()};
}

// Builds the path up element by element: for /a/b it skips the root, then makes /a and /a/b.
// Folders that exist keep their mode and owner.
std::error_code makeDirectoryChain(const fs::path& folder) {
    fs::path current;
    for (const auto& element : folder) {
        current /= element;
        // A trailing separator gives an empty last element, which names nothing new to make.
        if (element.empty() || element == current.root_path())
            continue;
        // EEXIST is accepted for whatever sits under the name, even a file or a link; the caller
        // finds out when it opens the folder.
        if (mkdir(current.c_str(), 0700) != 0 && errno != EEXIST)
            return lastError();
    }
    return {};
}

// Enlarges its buffer in the same way as passwordHome. A failed lookup and an unknown group both
// answer nothing.
std::optional<gid_t> groupId(const std::string& group) {
    long size = sysconf(_SC_GETGR_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    // The parameter named group hides the type of that name, so the type needs the word struct in
    // front.
    struct group entry {};
    struct group* found = nullptr;
    while (getgrnam_r(group.c_str(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < 1 << 20)
        buffer.resize(buffer.size() * 2);
    if (found == nullptr)
        return std::nullopt;
    return found->gr_gid;
}

// Accepts 1 to 32 lower-case letters, digits, underscores and hyphens, without a hyphen in front.
// "../etc" fails on its first dot and never reaches the group lookup.
bool isValidGroupName(const std::string& group) {
    if (group.empty() || group.size() > 32 || group.front() == '-')
        return false;
    for (char c : group) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

} // namespace

std::optional<fs::path> homeDirectory() {
    if (auto home = environmentValue("HOME"))
        return fs::path(*home);
    return passwordHome();
}

fs::path xdgConfigHome(const fs::path& home) {
    return absoluteEnvironmentPath("XDG_CONFIG_HOME", home / ".config");
}

fs::path xdgStateHome(const fs::path& home) {
    return absoluteEnvironmentPath("XDG_STATE_HOME", home / ".local" / "state");
}

fs::path xdgDataHome(const fs::path& home) {
    return absoluteEnvironmentPath("XDG_DATA_HOME", home / ".local" / "share");
}

// The answer is only a name; whether the folder exists is not checked.
fs::path userFolder(UserFolderKind kind, const fs::path& home, const fs::path& configHome) {
    if (auto configured = configuredUserFolder(kind, home, configHome))
        return *configured;
    return home / namesOf(kind).defaultName;
}

fs::path programDataDirectory() {
    return environmentPathOr("OV_PROGRAMDATA_DIR", "/var/lib/orvanta");
}

fs::path publicDocumentsDirectory() {
    return environmentPathOr("OV_PUBLIC_DOCUMENTS_DIR", "/var/lib/orvanta/public");
}

fs::path programFilesDirectory() {
    return environmentPathOr("OV_PROGRAMFILES_DIR", "/usr/local/lib");
}

fs::path commonFilesDirectory() {
    return environmentPathOr("OV_COMMONFILES_DIR", "/usr/local/share");
}

std::optional<fs::path> temporaryDirectory() {
    std::vector<std::string> candidates;
    if (auto tmpdir = environmentValue("TMPDIR"))
        candidates.push_back(*tmpdir);
    candidates.emplace_back("/tmp");
    for (std::string candidate : candidates) {
        // Stops at one character, so "/" stays "/" and the candidate is never empty when its front
        // is read below.
        while (candidate.size() > 1 && candidate.back() == '/')
            candidate.pop_back();
        struct stat info {};
        // stat follows links, so a link to a folder is accepted here.
        if (candidate.front() == '/' && stat(candidate.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            return fs::path(candidate);
    }
    return std::nullopt;
}

GP::Status makePrivateDirectory(const fs::path& folder) {
    const auto failure = [&folder](std::error_code code) {
        return GP::unexpected(code, "making the private folder " + folder.string());
    };
    if (folder.empty() || !folder.is_absolute())
        return failure(std::make_error_code(std::errc::invalid_argument));
    // Only the last folder is checked and tightened below; parents that were there already stay as
    // they are.
    if (auto error = makeDirectoryChain(folder))
        return failure(error);
    // O_NOFOLLOW concerns the last element only, so links among the parents are still followed.
    const OwnedDescriptor directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (directory.get() < 0)
        return failure(lastError());
    struct stat info {};
    if (fstat(directory.get(), &info) != 0)
        return failure(lastError());
    // Compared before the mode is touched: the super-user could change a foreign folder, so
    // without this check the fchmod below would succeed on it.
    if (info.st_uid != geteuid())
        return failure(std::make_error_code(std::errc::permission_denied));
    // The mask takes in the setuid, setgid and sticky bits, so a folder with mode 02700 is reset
    // to 0700 too.
    if ((info.st_mode & 07777) != 0700 && fchmod(directory.get(), 0700) != 0)
        return failure(lastError());
    return {};
}

namespace {

// The private file named inside an open folder (AT_FDCWD: as the path names it); shown names it in errors.
GP::Expected<OwnedDescriptor> openPrivateFileAt(int folder, const fs::path& name, bool append, const fs::path& shown) {
    const auto failure = [&shown](int error) { return GP::unexpectedErrno(error, "opening " + shown.string()); };
    // Opened without truncation and checked before anything changes: a regular file with one name, owned by the
    // effective user. A hard link planted under the name (a link to another file) is left untouched. O_NONBLOCK
    // keeps the open from waiting on a FIFO planted under the name; it is cleared once the file passed the check.
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (append ? O_APPEND : 0);
    // The mode counts only for a file made by this call, and the umask can narrow it further; the
    // fchmod below brings new and existing files alike to 0600.
    OwnedDescriptor fd(openat(folder, name.c_str(), flags, 0600));
    if (!fd.isValid())
        return failure(errno);
    struct stat info {};
    if (fstat(fd.get(), &info) != 0)
        return failure(errno);
    // The kind is judged first, then the number of names, then the owner: a foreign file with two
    // names is reported as EMLINK, not EACCES.
    if (!S_ISREG(info.st_mode) || info.st_uid != geteuid() || info.st_nlink != 1)
        return failure(!S_ISREG(info.st_mode) ? EINVAL : info.st_nlink != 1 ? EMLINK : EACCES);
    if (!append && ftruncate(fd.get(), 0) != 0)
        return failure(errno);
    if ((info.st_mode & 07777) != 0600 && fchmod(fd.get(), 0600) != 0)
        return failure(errno);
    // Only O_NONBLOCK is taken out of the flags as read, so O_APPEND stays in force.
    const int statusFlags = fcntl(fd.get(), F_GETFL);
    if (statusFlags < 0 || fcntl(fd.get(), F_SETFL, statusFlags & ~O_NONBLOCK) != 0)
        return failure(errno);
    return fd;
}

} // namespace

GP::Expected<OwnedDescriptor> openPrivateFile(const fs::path& file, bool append) {
    return openPrivateFileAt(AT_FDCWD, file, append, file);
}

GP::Expected<OwnedDescriptor> openFolderBelow(const fs::path& base, const fs::path& below, bool create) {
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    // The base may be a link and may belong to another user; the strict flags and the owner check
    // begin with the first element below it.
    OwnedDescriptor folder(open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isValid())
        return GP::unexpectedErrno(errno, "opening the folder " + base.string());
    fs::path reached = base;
    // relative_path drops a leading slash, so "/a" means a inside base. An empty path skips the
    // loop and answers base itself.
    for (const fs::path& element : below.relative_path()) {
        reached /= element;
        const auto failure = [&reached](int error) {
            return GP::unexpectedErrno(error, error == ELOOP ? "the folder " + reached.string() + " is a link"
                                                             : "opening the folder " + reached.string());
        };
        // ".." would climb out of the folder reached so far. A trailing separator yields an empty
        // element and is refused here too.
        if (element.empty() || element == "." || element == "..")
            return failure(EINVAL);
        // An existing entry is no failure yet: the open and the owner check below decide whether
        // it will do.
        if (create && mkdirat(folder.get(), element.c_str(), 0700) != 0 && errno != EEXIST)
            return failure(errno);
        OwnedDescriptor next(openat(folder.get(), element.c_str(), flags));
        if (!next.isValid()) {
            // A link to a folder fails with ELOOP, a link to anything else may fail with ENOTDIR: both are links.
            struct stat entry {};
            // Kept before fstatat, which may overwrite errno.
            const int error = errno;
            const bool link =
                fstatat(folder.get(), element.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode);
            return failure(link ? ELOOP : error);
        }
        struct stat info {};
        if (fstat(next.get(), &info) != 0)
            return failure(errno);
        // Holds for folders just made and folders found. A foreign folder ends the walk before
        // anything is made inside it.
        if (info.st_uid != geteuid())
            return failure(EACCES);
        folder = std::move(next);
    }
    return folder;
}

GP::Expected<OwnedDescriptor> openPrivateFileBelow(const fs::path& base, const fs::path& file, bool append) {
    const fs::path relative = file.relative_path();
    // A path that ends in a separator, such as "maker/logs/", names no file and is refused before
    // any folder is opened.
    if (relative.empty() || !relative.has_filename())
        return GP::unexpectedErrno(EINVAL, "opening " + (base / file).string());
    // For a bare file name the parent path is empty, so the file is opened in base itself.
    GP::Expected<OwnedDescriptor> folder = openFolderBelow(base, relative.parent_path(), false);
    if (!folder)
        return GP::unexpected(folder.error());
    return openPrivateFileAt(folder->get(), relative.filename(), append, base / relative);
}

GP::Status grantGroupWrite(const fs::path& folder, const std::string& group) {
    // Both checks of the group come before the folder is opened, so a wrong name leaves the folder
    // as it was.
    if (!isValidGroupName(group))
        return GP::unexpected(std::errc::invalid_argument, "not a group name: " + group);
    const auto gid = groupId(group);
    if (!gid)
        return GP::unexpected(std::errc::invalid_argument, "no group named " + group);
    const auto failure = [&folder](std::error_code code) {
        return GP::unexpected(code, "giving group write access to " + folder.string());
    };
    const OwnedDescriptor directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (directory.get() < 0)
        return failure(lastError());
    // The user id -1 keeps the owner. The group is changed first, and a failure there skips
    // fchmod, so the former group does not gain write access. The setgid bit in 02775 lets new
    // entries inherit the folder's group.
    if (fchown(directory.get(), static_cast<uid_t>(-1), *gid) != 0 || fchmod(directory.get(), 02775) != 0)
        return failure(lastError());
    return {};
}

} // namespace OV::Platform
