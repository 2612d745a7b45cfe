/*
 * Adds and removes plug-in folders, treating paths that differ only in ASCII case or in one
 * trailing separator as the same folder.
 */
#include "OV/BRKCOMMON/HOSTING/PluginManager.h"

#include "OV/GP/KnownFolders.h"

#include <system_error>

namespace OV::BRKCOMMON::HOSTING {

namespace {

// Drops one separator at most: "/a//" becomes "/a/", and "/" becomes empty.
std::string_view withoutTrailingSeparator(std::string_view path) {
    if (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.remove_suffix(1);
    return path;
}

// Folds only a to z; bytes outside ASCII must match exactly.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char ca = a[i], cb = b[i];
        if (ca >= 'a' && ca <= 'z')
            ca = char(ca - 'a' + 'A');
        if (cb >= 'a' && cb <= 'z')
            cb = char(cb - 'a' + 'A');
        if (ca != cb)
            return false;
    }
    return true;
}

} // namespace

void PluginPathCollection::add(const std::filesystem::path& folder, bool force) {
    std::error_code error;
    if (!force && !std::filesystem::is_directory(folder, error))
        return;
    // Replaces an equal entry, so the newest spelling wins: adding "/Vst" after "/vst/" leaves
    // only "/Vst".
    remove(folder);
    paths.insert(std::filesystem::path(std::string(withoutTrailingSeparator(folder.native()))));
}

void PluginPathCollection::remove(const std::filesystem::path& folder) {
    const std::string_view wanted = withoutTrailingSeparator(folder.native());
    for (auto it = paths.begin(); it != paths.end(); ++it) {
        if (equalIgnoringCase(withoutTrailingSeparator(it->native()), wanted)) {
            paths.erase(it);
            // Erasing invalidates the iterator, so the loop must end here.
            return;
        }
    }
}

void PluginManager::addDefaultVST3Folder() {
    // Forced, so the folder is listed even if it does not exist.
    pathCollection.add(OV::GP::knownFolderPath(OV::GP::KnownFolderId::ProgramFiles) / "vst3", true);
}

} // namespace OV::BRKCOMMON::HOSTING
