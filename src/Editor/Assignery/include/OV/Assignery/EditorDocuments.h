#pragma once

// The editor's documents and web pages: the manual, the template documentation and the Ableton Live template
// manual as PDF files in the folder "Documentation" beside the program, each in the user's language when there is
// one of it and in English otherwise, and the maker's home and knowledge-base pages. A missing document ends in a
// warning box titled "Assignery"; nothing else is reported.
//
// Also the two tables that turn the locale name ("Locale" setting) into a language name for the documents' file
// names and into a locale code for the support site's links.
//
// UI thread only.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace OV {

inline constexpr const char* kHomePageAddress = "https://www.orvanta.example/";
inline constexpr const char* kKnowledgeBaseAddress = "https://www.orvanta.example/knowledge/";

// How documents and links reach the desktop; tests record them instead.
class DocumentOpener {
public:
    virtual ~DocumentOpener() = default;
    // Opens a file with its associated program.
    virtual void openFile(const std::filesystem::path& path) = 0;
    // Opens a web address with the desktop's handler.
    virtual void openLink(const std::string& address) = 0;
};

// The desktop's handlers (xdg-open, no shell).
DocumentOpener& desktopDocumentOpener();

// "English", "German", "Spanish", "Japanese", "French" or "Italian" for the locale name; English for an empty or
// unknown one. Keys compare exactly.
std::string manualLanguageName(std::string_view localeName);
std::string manualLanguageName(); // for the current locale
// "en-us", "de", "es", "ja", "fr" or "it", keyed as above.
std::string supportLocale(std::string_view localeName);
std::string supportLocale();

// The folder "Documentation" beside the running program; empty when the program's path is unknown.
std::filesystem::path documentationFolder();

// The documents of one documentation folder in one language.
class EditorDocuments {
public:
    EditorDocuments(std::filesystem::path folder, std::string languageName, DocumentOpener& opener)
        : m_folder(std::move(folder)), m_language(std::move(languageName)), m_opener(opener) {}

    // "Assignery Manual <language>.pdf", else the English one, else "The documentation was not found!". Nothing
    // without a folder.
    void openManual() const;
    // "Assignery Template Documentation <language>.pdf", else English, else "The template documentation was not
    // found!".
    void openTemplateDocumentation() const;
    // "Assignery Ableton Live Template Manual English.pdf", else "The Ableton Live template manual was not found!".
    void openLiveTemplateManual() const;

    // The paths in the user's language (empty without a folder).
    std::filesystem::path templateDocumentationPath() const;
    std::filesystem::path liveTemplateManualPath() const;

private:
    // The localised file of that stem when it exists, else the English one, else the warning.
    void openOrWarn(const std::filesystem::path& localised, const char* stem, const char* missingText) const;
    std::filesystem::path documentPath(const char* stem, std::string_view language) const;

    std::filesystem::path m_folder;
    std::string m_language;
    DocumentOpener& m_opener;
};

} // namespace OV
