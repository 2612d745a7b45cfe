// The editor's documents beside the program, its web pages and the locale tables behind them.

#include "OV/Assignery/EditorDocuments.h"

#include "OV/GP/Init.h"
#include "OV/GP/MessageBox.h"
#include "OV/GP/ModuleHandle.h"
#include "OV/GP/StringUtils.h"
#include "OV/UIA/CommandLineInfo.h"

#include <string>
#include <system_error>
#include <unordered_map>

namespace OV {

namespace {

constexpr const char* kDocumentationFolder = "Documentation";
constexpr const char* kEnglish = "English";
constexpr const char* kDocumentMessageTitle = "Assignery";
constexpr const char* kManualStem = "Assignery Manual ";
constexpr const char* kTemplateDocumentationStem = "Assignery Template Documentation ";
constexpr const char* kLiveTemplateManualStem = "Assignery Ableton Live Template Manual ";

// The table is a function-local static built on the first call, and its keys view string literals,
// so they stay valid for the whole run. Keys match exactly and by case: "DEU" gives "German",
// while "deu" or a locale without an entry falls back to English.
const std::unordered_map<std::string_view, const char*>& languageNames() {
    static const std::unordered_map<std::string_view, const char*> names = {
        {"DEU", "German"}, {"SPA", "Spanish"}, {"JPN", "Japanese"}, {"FRA", "French"}, {"ITA", "Italian"}};
    return names;
}

const std::unordered_map<std::string_view, const char*>& supportLocales() {
    static const std::unordered_map<std::string_view, const char*> codes = {
        {"DEU", "de"}, {"SPA", "es"}, {"JPN", "ja"}, {"FRA", "fr"}, {"ITA", "it"}};
    return codes;
}

const char* lookUp(const std::unordered_map<std::string_view, const char*>& table, std::string_view key,
                   const char* fallback) {
    const auto found = table.find(key);
    return found != table.end() ? found->second : fallback;
}

// A string_view must not be built from a null pointer, so a null name becomes an empty view. No
// table holds an empty key, which leads the callers to their fallback.
std::string_view currentLocale() {
    const char* name = GP::currentLocaleName();
    return name != nullptr ? std::string_view(name) : std::string_view();
}

// A document counts as present when any file-system entry of that name exists (a dangling link does not).
bool isPresent(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload returns false on a file-system error instead of throwing. An empty
    // path, which documentPath returns without a folder, counts as absent.
    return !path.empty() && std::filesystem::exists(path, error);
}

void warn(const char* text) {
    GP::showMessageBox(text, std::char_traits<char>::length(text), GP::kMessageBoxButtonsOk, GP::kMessageBoxResultOk,
                       GP::kMessageBoxIconWarning, kDocumentMessageTitle);
}

class DesktopDocumentOpener final : public DocumentOpener {
public:
    void openFile(const std::filesystem::path& path) override { UIA::CLI::openFileInShell(GP::toWide(path.string())); }
    void openLink(const std::string& address) override { UIA::CLI::openDocument(address.c_str()); }
};

} // namespace

DocumentOpener& desktopDocumentOpener() {
    static DesktopDocumentOpener opener;
    return opener;
}

std::string manualLanguageName(std::string_view localeName) {
    return lookUp(languageNames(), localeName, kEnglish);
}

std::string manualLanguageName() {
    return manualLanguageName(currentLocale());
}

std::string supportLocale(std::string_view localeName) {
    return lookUp(supportLocales(), localeName, "en-us");
}

std::string supportLocale() {
    return supportLocale(currentLocale());
}

std::filesystem::path documentationFolder() {
    const std::filesystem::path program = GP::moduleFilePathForward();
    // Without this check an empty program path would yield the relative path "Documentation", to
    // be looked up in whatever the current directory is.
    if (program.empty())
        return {};
    return program.parent_path() / kDocumentationFolder;
}

std::filesystem::path EditorDocuments::documentPath(const char* stem, std::string_view language) const {
    if (m_folder.empty())
        return {};
    // The stems end in a space, so the manual's stem and "German" give "Assignery Manual
    // German.pdf".
    return m_folder / (std::string(stem) + std::string(language) + ".pdf");
}

void EditorDocuments::openOrWarn(const std::filesystem::path& localised, const char* stem,
                                 const char* missingText) const {
    std::filesystem::path path = localised;
    // The order is the localised file, then the English one, then the warning. With English as the
    // language the same name is simply tested twice.
    if (!isPresent(path))
        path = documentPath(stem, kEnglish);
    if (!isPresent(path)) {
        warn(missingText);
        return;
    }
    // A relative folder is resolved against this process's current directory here, so the opener
    // gets a path that does not depend on its own.
    m_opener.openFile(std::filesystem::absolute(path));
}

void EditorDocuments::openManual() const {
    // Without a folder this command ends silently, while the two template commands go on to
    // openOrWarn and show their warning.
    if (m_folder.empty())
        return;
    openOrWarn(documentPath(kManualStem, m_language), kManualStem, "The documentation was not found!");
}

std::filesystem::path EditorDocuments::templateDocumentationPath() const {
    return documentPath(kTemplateDocumentationStem, m_language);
}

std::filesystem::path EditorDocuments::liveTemplateManualPath() const {
    // This manual is looked up under its English name whatever m_language holds.
    return documentPath(kLiveTemplateManualStem, kEnglish);
}

void EditorDocuments::openTemplateDocumentation() const {
    openOrWarn(templateDocumentationPath(), kTemplateDocumentationStem, "The template documentation was not found!");
}

void EditorDocuments::openLiveTemplateManual() const {
    openOrWarn(liveTemplateManualPath(), kLiveTemplateManualStem, "The Ableton Live template manual was not found!");
}

} // namespace OV
