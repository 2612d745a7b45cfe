#pragma once

// The folders the editor's file dialogs start in: the last configuration folder, per user, and the last template
// folder of each device family, per user and family. Both are kept in the user's product settings
// ("ConfigurationDir", and "<display name without spaces>TemplateDir") and cached for the rest of the run once a
// dialog or the command line chose one. Without a usable setting the dialogs start in the user's documents folder,
// "<documents>/Orvanta/Assignery", which is created when missing.
//
// The application owns one instance, so the caches start empty at every program start. UI thread only.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace OV {

class IModel;

class EditorFolders {
public:
    static constexpr const char* kConfigurationFolderSetting = "ConfigurationDir";
    static constexpr const char* kTemplateFolderSettingSuffix = "TemplateDir";

    // The cached folder (true); else the setting, with a file name stripped when it names an existing file (true,
    // the value read is not cached); else the default documents folder (false). A setting whose path cannot be
    // tested gives the default as well.
    bool lastConfigurationFolder(std::filesystem::path& folder) const;
    // Stores the path's folder (the path itself unless it names an existing file) in the setting and the cache.
    // A failure is swallowed.
    void rememberConfigurationFolder(const std::filesystem::path& path);

    // The same for the family of the model, keyed by its display name.
    bool lastTemplateFolder(const IModel& model, std::filesystem::path& folder) const;
    void rememberTemplateFolder(const IModel& model, const std::filesystem::path& path);

    // "Brakka Controller MK2" -> "BrakkaControllerMK2TemplateDir": names that differ only in spaces share one.
    static std::string templateFolderSetting(std::string_view displayName);

private:
    std::filesystem::path m_configurationFolder;
    std::map<std::string, std::filesystem::path> m_templateFolders;
};

// "<documents>/Orvanta/Assignery", created when missing (a failure to create it is ignored). When the documents
// folder cannot be named the folder is left empty: a dialog then opens without an initial folder.
void defaultDocumentsFolder(std::filesystem::path& folder);

} // namespace OV
